#pragma once

// A benchmark's own MinTime or Iterations overrides --benchmark_min_time.
// The benchmarks here set their own run length through these instead, which
// leave it to the command line when it names a minimum time:
//   BENCHMARK(BM_Sort)->Apply(bench::Iterations<3>);

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace bench {

/// Whether the program's command line names --benchmark_min_time. Read from
/// the system, because benchmarks are registered before main runs.
inline bool MinTimeGiven() {
  static const bool given = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return line.find(std::string("\0--benchmark_min_time", 21)) != std::string::npos;
  }();
  return given;
}

template <int kSeconds>
void MinTime(benchmark::internal::Benchmark* b) {
  if (!MinTimeGiven()) b->MinTime(kSeconds);
}

template <int kCount>
void Iterations(benchmark::internal::Benchmark* b) {
  if (!MinTimeGiven()) b->Iterations(kCount);
}

}  // namespace bench
