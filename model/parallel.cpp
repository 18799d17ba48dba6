#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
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

unsigned ThreadsOr(unsigned threads) { return threads != 0 ? threads : UsableCores(); }

std::size_t RangeCount(std::size_t count, std::size_t minChunk, unsigned threads) {
  if (count == 0) return 0;
  const std::size_t byChunk = std::max<std::size_t>(1, count / std::max<std::size_t>(1, minChunk));
  return std::min<std::size_t>(ThreadsOr(threads), byChunk);
}

void ForRanges(std::size_t count, std::size_t minChunk, unsigned threads,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  ForRangeCount(count, RangeCount(count, minChunk, threads), work);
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

void ForEach(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::exception_ptr failure;
  const auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(lock);
        if (!failure) failure = std::current_exception();
        next = count;  // the items not taken yet stay undone
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(ThreadsOr(threads), count) - 1;
  {
    std::vector<std::jthread> pool;
    try {
      pool.reserve(helpers);
      for (std::size_t h = 0; h < helpers; ++h) pool.emplace_back(worker);
    } catch (...) {
      // No more threads to be had: the ones started and this one do the rest.
    }
    worker();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace parallel
