/*
 * Checks two ways of spreading work over threads: cutting a count of items into consecutive
 * ranges, and handing out single items. The work functions record what they were given, under a
 * mutex or in atomics because they may run at the same time, and the tests read the records after
 * the call has returned. The tests also fix how an exception thrown by the work comes back to the
 * caller.
 */
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ParallelRanges, CoverEveryItemOnceInConsecutiveRanges) {
  for (std::size_t count : {0u, 1u, 5u, 999u, 1000u, 100000u}) {
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    parallel::ForRanges(count, 100, 0, [&](std::size_t range, std::size_t begin, std::size_t end) {
      EXPECT_LE(begin, end);
      const std::lock_guard<std::mutex> guard(lock);
      // Ranges may finish in any order, so each is stored under its own number and the list grows
      // to fit. Growing can move the elements, which is why it happens under the lock.
      if (seen.size() <= range) seen.resize(range + 1);
      seen[range] = {begin, end};
    });
    // The count has to be asked for with the same arguments as the run, or the two could differ.
    ASSERT_EQ(seen.size(), parallel::RangeCount(count, 100, 0)) << count << " items";
    std::size_t next = 0;
    for (const auto& [begin, end] : seen) {
      EXPECT_EQ(begin, next) << count << " items";
      // The minimum of 100 holds only once the work is split: five items make a single range from
      // 0 to 5.
      if (seen.size() > 1) {
        EXPECT_GE(end - begin, 100u) << count << " items";
      }
      next = end;
    }
    EXPECT_EQ(next, count);
  }
}

TEST(ParallelRanges, AFailureComesBackAfterEveryRangeHasRun) {
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> failed{0};
  const auto work = [&](std::size_t range, std::size_t begin, std::size_t end) {
    // The first and the last range fail. Each adds its items to the failed count before it throws,
    // so both counts together reach 100000 only if no range was skipped after a failure.
    if (range == 0 || range + 1 == parallel::RangeCount(100000, 10, 0)) {
      failed += end - begin;
      throw std::runtime_error("range failed");
    }
    done += end - begin;
  };
  EXPECT_THROW(parallel::ForRanges(100000, 10, 0, work), std::runtime_error);
  EXPECT_EQ(done + failed, 100000u);
}

TEST(ParallelEach, RunsEveryItemOnceOnAtMostTheThreadsAskedFor) {
  for (const unsigned threads : {1u, 2u, 7u}) {
    for (const std::size_t count : {0u, 1u, 3u, 1000u}) {
      std::vector<std::atomic<int>> calls(count);
      std::mutex lock;
      std::vector<std::thread::id> ids;
      parallel::ForEach(count, threads, [&](std::size_t i) {
        ++calls[i];
        const std::lock_guard<std::mutex> guard(lock);
        if (std::find(ids.begin(), ids.end(), std::this_thread::get_id()) == ids.end())
          ids.push_back(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(calls[i], 1) << threads << " threads, item " << i;
      // An upper bound, not an exact number: with few items, or one quick thread, some threads may
      // never get an item.
      EXPECT_LE(ids.size(), threads) << count << " items";
      // One thread asked for is the caller's own, whatever the machine has.
      if (threads == 1 && count > 0) {
        EXPECT_EQ(ids, std::vector<std::thread::id>{std::this_thread::get_id()});
      }
    }
  }
}

TEST(ParallelEach, AFailureOnAnyThreadReachesTheCaller) {
  for (const unsigned threads : {1u, 4u}) {
    // The first, a middle and the last item, so the failure comes before, among and after the
    // others.
    for (const std::size_t failing : {0u, 500u, 999u}) {
      std::atomic<std::size_t> after{0};
      std::atomic<bool> thrown{false};
      const auto work = [&](std::size_t i) {
        // Looked at before the flag is set below, so the failing item does not count itself. With
        // several threads an item may already be under way when another fails, so the count is
        // checked for one thread only.
        if (thrown) ++after;
        if (i == failing) {
          thrown = true;
          throw std::runtime_error("item failed");
        }
      };
      EXPECT_THROW(parallel::ForEach(1000, threads, work), std::runtime_error)
          << threads << " threads";
      // The threads stop taking items; on one thread, none runs after it.
      if (threads == 1) {
        EXPECT_EQ(after, 0u) << "item " << failing;
      }
    }
  }
}

}  // namespace
