#include "HeapPolicy.h"

#include <malloc.h>

void HeapPolicy::KeepWorkingMemory()
{
    // A mapping threshold cannot be set above 32 MB, less than one 4096² float plane:
    // mapping is switched off instead. Freed space at the top of the heap is kept up to
    // 1 GB; below the top it is kept anyway, and reused before the heap grows.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void HeapPolicy::ReturnFreePages(std::size_t freedBytes)
{
    if (freedBytes >= TrimWorthBytes)
        malloc_trim(0);
}
