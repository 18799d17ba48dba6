// The undo history on a large file: what recording one step and taking it
// back costs for the changes the commands make most (a run of typing, a
// record added, a sort, a batch change of one record).
//
// The file is named by the environment variable LITMARK_BENCH_FILE
// (python3 gen_bib.py N writes one); without it every benchmark is skipped.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_interfaces.h"
#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/undo_history.h"
#include "bibtex/default_definitions.h"
#include "model/messages.h"

namespace {

class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

class NoWaitCursor final : public WaitCursor {
 public:
  void Begin() override {}
  void End() override {}
};

// A document with the bench file open, once.
struct Bench {
  SilentMessages messages;
  NoChooser chooser;
  NoWaitCursor wait;
  CSettingsFile settings{
      (std::filesystem::temp_directory_path() / "litmark-undo-bench.ini").string()};
  CLitmarkDoc document{settings, messages, chooser, wait, std::string()};

  explicit Bench(const std::string& path) {
    document.SetBuiltInDefinitions(std::string(kDefaultDefinitions));
    document.SetStampsFiles(false);
    if (!document.OnOpenDocument(path)) std::abort();
  }
};

Bench* TheBench() {
  static const std::unique_ptr<Bench> bench = []() -> std::unique_ptr<Bench> {
    const char* path = std::getenv("LITMARK_BENCH_FILE");
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_unique<Bench>(path);
  }();
  return bench.get();
}

CLitmarkDoc* Document(benchmark::State& state) {
  Bench* bench = TheBench();
  if (!bench) state.SkipWithError("LITMARK_BENCH_FILE is not set");
  return bench ? &bench->document : nullptr;
}

void BM_TypingStepAndUndo(benchmark::State& state) {
  CLitmarkDoc* doc = Document(state);
  if (!doc) return;
  CBibDatabase& db = doc->m_records;
  db.GoToNumber(db.GetCount() / 2, true);
  int n = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    StepRecorder step(*doc, StepScope::kCurrentRecord, "Typing in title");
    db.m_work.SetField(1, "A title typed " + std::to_string(n++));
    db.StoreRecord();
    step.Finish();
    UndoDocumentStep(*doc);
  }
}
BENCHMARK(BM_TypingStepAndUndo)->Unit(benchmark::kMillisecond);

void BM_AddRecordStepAndUndo(benchmark::State& state) {
  CLitmarkDoc* doc = Document(state);
  if (!doc) return;
  CBibDatabase& db = doc->m_records;
  db.GoToNumber(db.GetCount() / 2, true);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    StepRecorder step(*doc, StepScope::kRecordList, "Insert record");
    db.InsertRecord(true);
    step.Finish();
    UndoDocumentStep(*doc);
  }
}
BENCHMARK(BM_AddRecordStepAndUndo)->Unit(benchmark::kMillisecond);

void BM_SortStepAndUndo(benchmark::State& state) {
  CLitmarkDoc* doc = Document(state);
  if (!doc) return;
  CBibDatabase& db = doc->m_records;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    StepRecorder step(*doc, StepScope::kRecordList, "Sort");
    db.SortByKey();
    db.GoFirst(true);
    step.Finish();
    UndoDocumentStep(*doc);
  }
}
BENCHMARK(BM_SortStepAndUndo)->Unit(benchmark::kMillisecond);

void BM_BatchStepOfOneRecordAndUndo(benchmark::State& state) {
  CLitmarkDoc* doc = Document(state);
  if (!doc) return;
  CBibDatabase& db = doc->m_records;
  int n = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
    RunDocumentStep(*doc, "Replace All",
                    [&] { db.RecordAt(0)->m_strKey = "k" + std::to_string(n++); });
    UndoDocumentStep(*doc);
  }
}
BENCHMARK(BM_BatchStepOfOneRecordAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
