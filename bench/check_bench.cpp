// Check Database on a large file, in each mode. The file is named by the
// environment variable LITMARK_BENCH_FILE (scripts/bench-io.sh generates
// one; a file of 100,000 entries is the size the check must manage in
// under a second).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bibtex/bib_reader.h"
#include "bibtex/biblatex_definitions.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/database_check.h"
#include "model/messages.h"

namespace {

std::string ReadBytes(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) throw std::runtime_error(std::string("cannot open ") + path);
  std::string bytes;
  char chunk[1 << 16];
  // Only the n bytes just read are appended, since the last chunk is usually short: 100,000 bytes
  // arrive as 65,536 and 34,464, and the following read of 0 ends the loop.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

// The order of members matters: both databases hold the address of messages, and records points to
// definitions, so each is built after what it refers to and destroyed before it.
struct Document {
  SilentMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};

  Document(const std::string& fileBytes, DatabaseMode mode) {
    // The definitions must match the mode being checked, and they are loaded and linked before the
    // records are read.
    ReadFile(definitions, mode == DatabaseMode::kBiblatex ? kBiblatexDefinitions : kDefaultDefinitions);
    records.m_pTypes = &definitions;
    ReadFile(records, fileBytes);
    records.StoreRecord();
  }
};

void BM_CheckDatabase(benchmark::State& state, DatabaseMode mode) {
  const char* path = std::getenv("LITMARK_BENCH_FILE");
  if (path == nullptr || *path == '\0') {
    state.SkipWithError("LITMARK_BENCH_FILE names no file");
    return;
  }
  // Loading stays outside the loop, so the time covers the check alone.
  const auto document = std::make_unique<Document>(ReadBytes(path), mode);
  std::size_t findings = 0;
  for (auto _ : state) {
    const std::vector<Finding> found = CheckDatabase(document->records, mode);
    // Each round overwrites the count, so the counter shows one check's findings, not a sum over
    // the rounds.
    findings = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["records"] = document->records.GetCount();
  state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK_CAPTURE(BM_CheckDatabase, bibtex, DatabaseMode::kBibTeX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckDatabase, biblatex, DatabaseMode::kBiblatex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
