// Reading and writing a large BibTeX file: the reader from the file's bytes
// in memory, the writer into a sink that drops the bytes, and both in turn.
// Throughput is given in bytes of the input file per second.
//
// The file is named by the environment variable LITMARK_BENCH_FILE
// (scripts/bench-io.sh generates one). With the arguments
//   --read-write-once INPUT OUTPUT
// the program instead reads INPUT from disk, writes it to OUTPUT and prints
// the times and its peak memory, for measuring a whole save cycle.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/run_length.h"
#include "app/file_bytes.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "bibtex/text_reader.h"
#include "cli/heap_growth.h"
#include "model/bib_database.h"
#include "model/messages.h"

namespace {

const std::string* BenchFile() {
  static const std::unique_ptr<std::string> bytes = []() -> std::unique_ptr<std::string> {
    const char* path = std::getenv("LITMARK_BENCH_FILE");
    if (path == nullptr || *path == '\0') return nullptr;
    std::error_code reason;
    std::optional<std::string> read = ReadFileBytes(path, &reason);
    if (!read) throw std::runtime_error(std::string("cannot read ") + path + ": " + reason.message());
    return std::make_unique<std::string>(std::move(*read));
  }();
  return bytes.get();
}

// The two databases of a document, read as the document reads them.
struct Document {
  SilentMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};

  /// inPieces false: the file's text is read in one go (the file must be
  /// UTF-8, which the benchmark file is).
  explicit Document(std::string_view fileBytes, bool inPieces = true) {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    if (inPieces)
      ReadFile(records, fileBytes);
    else
      reader::ReadText(records, fileBytes, true);
  }
  /// Read from a mapped file as the programs read one, giving back the
  /// file's pages behind the read.
  explicit Document(FileBytes& file) {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    reader::PieceOptions pieces;
    pieces.passed = &file;
    ReadFile(records, file.View(), std::nullopt, pieces);
    if (const std::error_code trouble = file.Trouble()) throw std::runtime_error(trouble.message());
  }
};

class DroppingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    m_size += bytes.size();
  }
  std::size_t m_size = 0;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(const char* path) : m_file(std::fopen(path, "wb")) {
    if (!m_file) throw std::runtime_error(std::string("cannot create ") + path);
  }
  ~FileSink() override {
    if (m_file) std::fclose(m_file);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(std::string_view bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
      throw std::runtime_error("write failed");
  }
  void Close() {
    const int result = std::fclose(m_file);
    m_file = nullptr;
    if (result != 0) throw std::runtime_error("close failed");
  }

 private:
  std::FILE* m_file;
};

bool HaveFile(benchmark::State& state) {
  if (BenchFile()) return true;
  state.SkipWithError("set LITMARK_BENCH_FILE to a .bib file (scripts/bench-io.sh makes one)");
  return false;
}

void BM_Read(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const std::string& bytes = *BenchFile();
  for (auto _ : state) {
    auto document = std::make_unique<Document>(bytes);
    benchmark::DoNotOptimize(document->records.GetCount());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
// Reading uses every core, so its throughput is counted in wall-clock time.
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3>)->UseRealTime();

// The same read from the file, mapped and given back as the programs read it
// (the file's pages come from the system's cache, as after any recent read).
void BM_ReadMapped(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const char* path = std::getenv("LITMARK_BENCH_FILE");
  std::size_t size = 0;
  for (auto _ : state) {
    std::optional<FileBytes> file = FileBytes::Open(path);
    if (!file) {
      state.SkipWithError("cannot open LITMARK_BENCH_FILE");
      return;
    }
    size = file->View().size();
    auto document = std::make_unique<Document>(*file);
    benchmark::DoNotOptimize(document->records.GetCount());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_ReadMapped)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3>)->UseRealTime();

// The same read in one go on one thread, for comparison.
void BM_ReadInOneGo(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const std::string& bytes = *BenchFile();
  for (auto _ : state) {
    auto document = std::make_unique<Document>(bytes, false);
    benchmark::DoNotOptimize(document->records.GetCount());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadInOneGo)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3>)->UseRealTime();

void BM_Write(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const std::string& bytes = *BenchFile();
  Document document(bytes);
  std::size_t written = 0;
  for (auto _ : state) {
    DroppingSink sink;
    WriteFile(document.records, sink);
    written = sink.m_size;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["records"] = document.records.GetCount();
  state.counters["written_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

void BM_ReadWrite(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const std::string& bytes = *BenchFile();
  for (auto _ : state) {
    auto document = std::make_unique<Document>(bytes);
    DroppingSink sink;
    WriteFile(document->records, sink);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadWrite)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3>)->UseRealTime();

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One read of INPUT and one write to OUTPUT, as a save cycle does it: INPUT
// is mapped and read as the programs read a file.
int ReadWriteOnce(const char* input, const char* output) {
  const auto start = std::chrono::steady_clock::now();
  std::error_code reason;
  std::optional<FileBytes> file = FileBytes::Open(input, &reason);
  if (!file) throw std::runtime_error(std::string("cannot open ") + input + ": " + reason.message());
  const std::string_view bytes = file->View();
  const double loaded = SecondsSince(start);
  Document document(*file);
  const double read = SecondsSince(start);
  FileSink sink(output);
  WriteFile(document.records, sink);
  sink.Close();
  const double total = SecondsSince(start);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double mb = static_cast<double>(bytes.size()) / 1e6;
  std::printf("file_bytes %zu\nrecords %d\n", bytes.size(), document.records.GetCount());
  std::printf("load_s %.3f\nread_s %.3f\nwrite_s %.3f\ntotal_s %.3f\n", loaded, read - loaded,
              total - read, total);
  std::printf("read_MBps %.1f\nwrite_MBps %.1f\nread_write_MBps %.1f\n", mb / (read - loaded),
              mb / (total - read), mb / (total - loaded));
  std::printf("peak_rss_bytes %ld\npeak_per_file_size %.2f\n", usage.ru_maxrss * 1024L,
              static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(bytes.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GrowHeapsInLargeSteps();  // as the programs do
  static_cast<void>(GuardMappedFiles());
  if (argc == 4 && std::strcmp(argv[1], "--read-write-once") == 0) {
    try {
      return ReadWriteOnce(argv[2], argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Every benchmark reads the file: without it they would measure nothing.
  try {
    if (!BenchFile()) {
      std::fprintf(stderr, "set LITMARK_BENCH_FILE to a .bib file (scripts/bench-io.sh makes one)\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
