// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/memory_use.h"

#include <malloc.h>

namespace {

// glibc's own starting size: the window's small objects stay on the heap.
constexpr int kMappedFrom = 128 * 1024;

} // namespace

void returnLargeBlocksWhenFreed()
{
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}
