// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// glibc moves the size from which it maps a block of its own up to the largest block freed, so
// that a history's bytes, read and written a few times over, come from the heap at one run and
// from the system at another, and the heap keeps what it once held. With the size fixed, every
// block of a history's size goes back to the system when freed, and the peak is the same at every
// run. Called once at start, before the first such block.
void returnLargeBlocksWhenFreed();
