#include "HeapPolicy.h"

#include <malloc.h>

void HeapPolicy::KeepWorkingMemory()
{
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
