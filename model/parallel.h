#pragma once

#include <cstddef>
#include <functional>

namespace parallel {

/// Number of processors this process may run on: those of its affinity mask
/// where the system tells them, at least 1.
unsigned UsableCores();

/// threads itself, or UsableCores() for 0: a caller that lets the machine
/// decide passes 0.
unsigned ThreadsOr(unsigned threads);

/// Number of ranges ForRanges cuts count items into with up to threads
/// threads (0: ThreadsOr).
std::size_t RangeCount(std::size_t count, std::size_t minChunk, unsigned threads);

/// Cuts [0, count) into RangeCount(count, minChunk, threads) consecutive
/// ranges of about equal size, each of at least minChunk items where there
/// are enough, and calls
/// work(range, begin, end) for each, range counting from 0, on its own thread
/// (the calling thread takes range 0). Returns when every call has returned;
/// the first exception thrown by a call is thrown again here after the others
/// have finished.
void ForRanges(std::size_t count, std::size_t minChunk, unsigned threads,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

/// ForRanges with the number of ranges given, for a caller that sized its
/// arrays by RangeCount: counted twice, the processors the process may use
/// could have changed in between.
void ForRangeCount(std::size_t count, std::size_t ranges,
                   const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

/// Calls work(i) for i = 0 .. count - 1 on up to threads threads (0:
/// ThreadsOr), this one among them; each thread takes the next i when it is
/// done with one, so items of uneven cost even out. Returns when every call
/// has returned. After a call throws, no thread takes a new item, and the
/// first exception is thrown again here.
void ForEach(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

}  // namespace parallel
