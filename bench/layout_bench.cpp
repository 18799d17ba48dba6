// Keeping a file's layout, timed on a large file (a timed program, not a
// Google Benchmark):
//
//   layout_bench read on|off INPUT
//     reads INPUT as Open does, with Keep Layout on or off, and prints the
//     read's time and the process's peak memory (one read per process, so
//     that the peak is that read's);
//   layout_bench save INPUT OUTPUT
//     reads INPUT with Keep Layout on and prints the best of five saves with
//     the layout kept into OUTPUT, unchanged and after one field of the
//     record in the middle changed, beside the best of five copies of INPUT
//     by cp.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/file_bytes.h"
#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "bibtex/layout_writer.h"
#include "cli/heap_growth.h"
#include "model/bib_database.h"
#include "model/messages.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

struct Document {
  SilentMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};

  Document(const char* path, bool keepLayout) {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    records.m_bKeepLayout = keepLayout;
    std::error_code reason;
    std::optional<FileBytes> file = FileBytes::Open(path, &reason);
    if (!file)
      throw std::runtime_error(std::string("cannot open ") + path + ": " + reason.message());
    reader::PieceOptions pieces;
    pieces.passed = &*file;
    ReadFile(records, file->View(), std::nullopt, pieces);
    if (const std::error_code trouble = file->Trouble())
      throw std::runtime_error(trouble.message());
  }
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

int Read(bool keepLayout, const char* input) {
  const long before = PeakBytes();
  const auto start = std::chrono::steady_clock::now();
  const Document document(input, keepLayout);
  const double seconds = SecondsSince(start);
  std::printf(
      "keep_layout %s\nrecords %d\nread_s %.3f\npeak_rss_bytes %ld\npeak_before_read_bytes %ld\n",
      keepLayout ? "on" : "off", document.records.GetCount(), seconds, PeakBytes(), before);
  return 0;
}

constexpr int kRounds = 5;

// The best of kRounds saves of records into output with the layout kept.
double BestSave(CBibDatabase& records, const char* output) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    // Each round writes a new file, as cp below does: emptying the old one
    // first would be timed too.
    std::remove(output);
    const auto start = std::chrono::steady_clock::now();
    FileSink sink(output);
    WriteFileKeepingLayout(records, sink);
    sink.Close();
    best = std::min(best, SecondsSince(start));
  }
  return best;
}

int Save(const char* input, const char* output) {
  Document document(input, true);
  CBibDatabase& records = document.records;
  const double unchanged = BestSave(records, output);
  records.GoToNumber(records.GetCount() / 2, true);
  records.m_work.SetField(0, "Changed for the benchmark");
  records.StoreRecord();
  const double save = BestSave(records, output);
  const std::string copied = std::string(output) + ".cp";
  const std::string copy = std::string("cp '") + input + "' '" + copied + "'";
  double cp = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    std::remove(copied.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(copy.c_str()) != 0) throw std::runtime_error("cp failed");
    cp = std::min(cp, SecondsSince(start));
  }
  std::printf(
      "records %d\nsave_unchanged_s %.4f\nsave_one_changed_s %.4f\ncp_s %.4f\nsave_per_cp %.2f\n",
      records.GetCount(), unchanged, save, cp, save / cp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GrowHeapsInLargeSteps();  // as the programs do
  static_cast<void>(GuardMappedFiles());
  try {
    if (argc == 4 && std::strcmp(argv[1], "read") == 0 &&
        (std::strcmp(argv[2], "on") == 0 || std::strcmp(argv[2], "off") == 0))
      return Read(std::strcmp(argv[2], "on") == 0, argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "save") == 0) return Save(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: layout_bench read on|off INPUT\n       layout_bench save INPUT OUTPUT\n");
  return 2;
}
