// The live filter on a large file: building the records' search index, at
// once and a part at a time as the list builds it between events, and one
// keystroke, the query grown by one letter (or one word), as the list
// runs it: the previous query's result narrowed, the rows to show copied
// out.
//
// The file is named by the environment variable LITMARK_BENCH_FILE
// (scripts/bench-filter.sh generates files of 100,000 and 1,000,000
// entries).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/record_filter.h"

namespace {

std::string ReadBytes(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) throw std::runtime_error(std::string("cannot open ") + path);
  std::string bytes;
  char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

struct Document {
  SilentMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};
  filter::RecordIndex index;

  explicit Document(const std::string& bytes) {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    ReadFile(records, bytes);
    index.Build(records);
  }
};

Document* Shared() {
  static const std::unique_ptr<Document> document = []() -> std::unique_ptr<Document> {
    const char* path = std::getenv("LITMARK_BENCH_FILE");
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_unique<Document>(ReadBytes(path));
  }();
  return document.get();
}

void BM_BuildIndex(benchmark::State& state) {
  Document* document = Shared();
  if (!document) {
    state.SkipWithError("LITMARK_BENCH_FILE names no file");
    return;
  }
  for (auto _ : state) {
    filter::RecordIndex index;
    index.Build(document->records);
    benchmark::DoNotOptimize(index.Count());
  }
  state.counters["records"] = document->records.GetCount();
  state.counters["index_MB"] = static_cast<double>(document->index.Bytes()) / 1e6;
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// The build as the list runs it, a part of about 8 ms at a time between two
// events: the whole time, and the longest part, which is the longest a
// keystroke waits while the index is built.
void BM_BuildIndexInParts(benchmark::State& state) {
  Document* document = Shared();
  if (!document) {
    state.SkipWithError("LITMARK_BENCH_FILE names no file");
    return;
  }
  using Clock = std::chrono::steady_clock;
  filter::RecordIndex index;
  std::size_t parts = 0;
  Clock::duration longest{};
  while (state.KeepRunning()) {
    index.Begin(document->records);
    parts = 0;
    for (bool complete = false; !complete; ++parts) {
      const Clock::time_point start = Clock::now();
      complete = index.ContinueFor(document->records, std::chrono::milliseconds(8));
      longest = std::max(longest, Clock::now() - start);
    }
  }
  state.counters["parts"] = static_cast<double>(parts);
  state.counters["longest_part_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}
BENCHMARK(BM_BuildIndexInParts)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fixed number of keystrokes: one that matches nothing takes microseconds,
// and the untimed typing before each would otherwise be repeated without
// end.
void Timing(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
}

// The keystroke that turns before into after, with before's result in
// place as the typing left it.
void Keystroke(benchmark::State& state, const char* before, const char* after) {
  Document* document = Shared();
  if (!document) {
    state.SkipWithError("LITMARK_BENCH_FILE names no file");
    return;
  }
  filter::LiveFilter live(std::move(document->index));
  std::size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    live.Apply("");
    live.Apply(before);
    state.ResumeTiming();
    const std::optional<std::vector<int>> rows = live.Apply(after);
    shown = rows ? rows->size() : 0;
    benchmark::DoNotOptimize(shown);
  }
  document->index = filter::RecordIndex();
  document->index.Build(document->records);
  state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK_CAPTURE(Keystroke, first_letter, "", "k")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, second_letter, "k", "kn")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, fifth_letter, "knut", "knuth")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, accented, "m\xC3\xBCl", "m\xC3\xBCll")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, field, "author:mu", "author:mul")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, range, "year:1990..200", "year:1990..2000")
    ->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, exclusion, "memory -energ", "memory -energy")
    ->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, second_word, "algorithm", "algorithm q")->Apply(Timing);
// A letter taken back: nothing to narrow, every record tried again.
BENCHMARK_CAPTURE(Keystroke, backspace, "knuthx", "knuth")->Apply(Timing);
BENCHMARK_CAPTURE(Keystroke, no_match, "zqxj", "zqxjw")->Apply(Timing);

}  // namespace

BENCHMARK_MAIN();
