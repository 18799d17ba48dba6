#pragma once

// Heap tuning for the programs (not the core): a large file is read on
// every core, and each thread's heap then grows many times; every growth
// holds up the page faults of all the other threads. Growing in large steps
// keeps them from waiting on each other. A process held to one processor
// reads in one go, where large steps only cost time, so it keeps the
// allocator's own steps.

#include "model/parallel.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
  if (parallel::UsableCores() > 1) mallopt(M_TOP_PAD, 64 << 20);
#endif
}
