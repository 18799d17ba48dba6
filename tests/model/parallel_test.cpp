/*
 * Checks how parallel::ForRanges splits a number of items among calls to a work function. One test
 * records the bounds handed to each call and verifies that they join without gap or overlap; the
 * other makes two of the calls throw and counts the items handed out.
 */
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

TEST(ParallelRanges, CoverEveryItemOnceInConsecutiveRanges) {
  for (std::size_t count : {0u, 1u, 5u, 999u, 1000u, 100000u}) {
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    parallel::ForRanges(count, 100, [&](std::size_t range, std::size_t begin, std::size_t end) {
      EXPECT_LE(begin, end);
      const std::lock_guard<std::mutex> guard(lock);
      if (seen.size() <= range) seen.resize(range + 1);
      seen[range] = {begin, end};
    });
    ASSERT_EQ(seen.size(), parallel::RangeCount(count, 100)) << count << " items";
    std::size_t next = 0;
    for (const auto& [begin, end] : seen) {
      EXPECT_EQ(begin, next) << count << " items";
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
    // The first and the last range fail after adding their items to failed, so done and failed
    // together reach 100000 only if no range was skipped.
    if (range == 0 || range + 1 == parallel::RangeCount(100000, 10)) {
      failed += end - begin;
      throw std::runtime_error("range failed");
    }
    done += end - begin;
  };
  EXPECT_THROW(parallel::ForRanges(100000, 10, work), std::runtime_error);
  EXPECT_EQ(done + failed, 100000u);
}

}  // namespace
