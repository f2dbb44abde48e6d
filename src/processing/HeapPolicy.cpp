#include "HeapPolicy.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

void HeapPolicy::KeepWorkingMemory()
{
    // A mapping threshold cannot be set above 32 MB, less than one 4096² float plane:
    // mapping is switched off instead. Freed space at the top of the heap is kept up to
    // 1 GB; below the top it is kept anyway, and reused before the heap grows.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // One heap for every thread: a block a worker freed (a decoded member, a band being
    // saved) is then reused by the next allocation of any thread, where a heap per
    // thread kept it aside while the main thread faulted in fresh pages. The large
    // blocks are few, and small ones come from each thread's own cache.
    mallopt(M_ARENA_MAX, 1);
}

void HeapPolicy::HeapPerThread()
{
    // The C library's own limit.
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    mallopt(M_ARENA_MAX, static_cast<int>(8 * (cores > 0 ? cores : 1)));
}

void HeapPolicy::ReturnFreePages(std::size_t freedBytes)
{
    if (freedBytes >= TrimWorthBytes)
        malloc_trim(0);
}

void HeapPolicy::FaultInAhead(std::size_t bytes)
{
    if (bytes < FaultAheadFromBytes)
        return;
    void* block = std::malloc(bytes);
    if (!block)
        return; // the allocation itself will say so
    const long page = sysconf(_SC_PAGESIZE);
    const long long pages = static_cast<long long>(bytes / static_cast<std::size_t>(page));
    // Volatile: stores into a block that is freed next could otherwise be dropped.
    volatile char* bytesOf = static_cast<char*>(block);
#pragma omp parallel for schedule(static)
    for (long long p = 0; p < pages; ++p)
        bytesOf[p * page] = 0;
    std::free(block);
}
