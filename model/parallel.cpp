#include "model/parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace parallel {

unsigned UsableCores() {
#if defined(__linux__)
  // A process started under taskset or in a limited container may run on
  // fewer processors than the machine has; more threads than those only
  // take turns.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t RangeCount(std::size_t count, std::size_t minChunk) {
  if (count == 0) return 0;
  const std::size_t byChunk = std::max<std::size_t>(1, count / std::max<std::size_t>(1, minChunk));
  return std::min<std::size_t>(UsableCores(), byChunk);
}

void ForRanges(std::size_t count, std::size_t minChunk,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  ForRangeCount(count, RangeCount(count, minChunk), work);
}

void ForRangeCount(std::size_t count, std::size_t ranges,
                   const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  if (ranges == 0 || count == 0) return;
  if (ranges == 1) {
    work(0, 0, count);
    return;
  }

  std::vector<std::exception_ptr> failures(ranges);
  const auto run = [&](std::size_t r) {
    try {
      work(r, count * r / ranges, count * (r + 1) / ranges);
    } catch (...) {
      failures[r] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(ranges - 1);
  try {
    for (std::size_t r = 1; r < ranges; ++r) threads.emplace_back(run, r);
  } catch (...) {
    // No thread to be had: the ranges not started run here instead.
    for (std::size_t r = threads.size() + 1; r < ranges; ++r) run(r);
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace parallel
