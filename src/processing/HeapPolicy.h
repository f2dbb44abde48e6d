#pragma once

#include <cstddef>

// How freed working memory goes back to the system.
class HeapPolicy
{
public:
    // Call first thing in main. The generators free and ask again for planes of up to
    // hundreds of megabytes, call after call and set after set; mapped afresh each
    // time, every page is faulted in and zeroed again by the kernel, which at 4096²
    // costs more than the work itself. Every block therefore comes from the heap,
    // which keeps freed memory for the next call instead of handing it back, and every
    // thread shares one heap.
    static void KeepWorkingMemory();
    // Before many small sets are worked on side by side: other threads get heaps of
    // their own. Their blocks are small, and on one heap every allocation of every
    // worker waits for the same lock. Only works before any thread but the main one has
    // allocated: the C library fixes the number of heaps at that moment, for good.
    static void HeapPerThread();
    // After `freedBytes` were freed that a run will not ask for again in the same shape:
    // hands the free pages back, wherever they lie in the heap. Kept, a freed plane
    // between live ones still counts as resident and the next, differently sized planes
    // go on top. Small amounts are left: a trim walks every thread's heap, which costs
    // more than it saves when many small sets run side by side.
    static void ReturnFreePages(std::size_t freedBytes);
    static constexpr std::size_t TrimWorthBytes = 32u << 20;
    // Before this thread allocates about `bytes` in large blocks: faults their pages in
    // with every worker and gives them back to the heap, which hands the same pages to
    // those allocations. A fresh page is faulted in and zeroed by the kernel on first
    // touch, about a gigabyte a second for one thread, so one thread filling a new
    // buffer waits on the kernel far longer than on its own writes.
    static void FaultInAhead(std::size_t bytes);
    static constexpr std::size_t FaultAheadFromBytes = 4u << 20;
};
