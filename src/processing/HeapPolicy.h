#pragma once

// How freed working memory goes back to the system.
class HeapPolicy
{
public:
    // Call first thing in main. The stages of a mid-size image each free blocks of a
    // few megabytes that the next stage asks for again; returned to the system every
    // time, they are faulted in anew page by page. Blocks up to 16 MB now stay in the
    // heap for reuse, and at most 64 MB of free heap is kept; larger blocks are mapped
    // and returned at once as before, so peak memory at large sizes does not grow.
    static void KeepWorkingMemory();
};
