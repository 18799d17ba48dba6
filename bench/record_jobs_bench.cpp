// Jobs over every record of a large file: the search for duplicates, new
// keys proposed for every record by the default pattern, and Replace All
// and Find Next over every field.
//
// The file is named by the environment variable LITMARK_BENCH_FILE
// (scripts/bench-record-jobs.sh generates one); without it every benchmark
// is skipped.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "bibtex/duplicate_finder.h"
#include "bibtex/key_proposals.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/record_replace.h"
#include "model/text_pattern.h"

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

// The two databases of a document with the bench file read, once.
struct Document {
  SilentMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};

  explicit Document(std::string_view bytes) {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    ReadFile(records, bytes);
  }
};

Document* BenchDocument() {
  static const std::unique_ptr<Document> document = []() -> std::unique_ptr<Document> {
    const char* path = std::getenv("LITMARK_BENCH_FILE");
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_unique<Document>(ReadBytes(path));
  }();
  return document.get();
}

bool HaveFile(benchmark::State& state) {
  if (BenchDocument()) return true;
  state.SkipWithError("set LITMARK_BENCH_FILE to a .bib file (scripts/bench-record-jobs.sh makes one)");
  return false;
}

// The search runs on every core, so it is timed in wall-clock time.
void BM_FindDuplicates(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const CBibDatabase& records = BenchDocument()->records;
  std::size_t groups = 0;
  for (auto _ : state) groups = FindDuplicates(records).size();
  state.counters["records"] = records.GetCount();
  state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_FindDuplicates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProposeKeysForEveryRecord(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const CBibDatabase& records = BenchDocument()->records;
  std::vector<int> all(static_cast<std::size_t>(records.GetCount()));
  std::iota(all.begin(), all.end(), 0);
  for (auto _ : state) {
    const KeyGenerator generator(records, kDefaultKeyPattern, KeyFolding::kPlain);
    benchmark::DoNotOptimize(ProposeKeys(records, all, generator).size());
  }
  state.counters["records"] = records.GetCount();
}
BENCHMARK(BM_ProposeKeysForEveryRecord)->Unit(benchmark::kMillisecond);

// Replace All worked out over every field of every record: a plain word in
// any case, and an expression with a group.
void BM_PlanReplaceAll(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const CBibDatabase& records = BenchDocument()->records;
  std::vector<int> all(static_cast<std::size_t>(records.GetCount()));
  std::iota(all.begin(), all.end(), 0);
  const TextPattern pattern(state.range(0) ? "(\\w+)ing\\b" : "the",
                            state.range(0) ? "$1ed" : "THE",
                            PatternOptions{state.range(0) != 0, false, false});
  std::size_t changes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    changes = PlanReplaceAll(records, pattern, all).changes.size();
  }
  state.counters["records"] = records.GetCount();
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_PlanReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Find Next through every field without a match: the longest wait for it.
void BM_FindNextWithoutMatch(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const CBibDatabase& records = BenchDocument()->records;
  std::vector<int> all(static_cast<std::size_t>(records.GetCount()));
  std::iota(all.begin(), all.end(), 0);
  const TextPattern pattern("zqxj", "", PatternOptions{});
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    benchmark::DoNotOptimize(FindNextMatch(records, pattern, all, TextHit{}));
  }
  state.counters["records"] = records.GetCount();
}
BENCHMARK(BM_FindNextWithoutMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
