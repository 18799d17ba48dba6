#pragma once

#include <cstddef>
#include <functional>

namespace parallel {

/// Number of processors this process may run on: those of its affinity mask
/// where the system tells them, at least 1.
unsigned UsableCores();

/// Number of ranges ForRanges cuts count items into.
std::size_t RangeCount(std::size_t count, std::size_t minChunk);

/// Cuts [0, count) into RangeCount consecutive ranges of about equal size,
/// each of at least minChunk items where there are enough, and calls
/// work(range, begin, end) for each, range counting from 0, on its own thread
/// (the calling thread takes range 0). Returns when every call has returned;
/// the first exception thrown by a call is thrown again here after the others
/// have finished.
void ForRanges(std::size_t count, std::size_t minChunk,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

/// ForRanges with the number of ranges given, for a caller that sized its
/// arrays by RangeCount: counted twice, the processors the process may use
/// could have changed in between.
void ForRangeCount(std::size_t count, std::size_t ranges,
                   const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

}  // namespace parallel
