// The record form on a large file: one PageDown (the record stored, the
// next one loaded and shown), one key typed into a field, Last Record and
// First Record, each with the repaint it causes; and the Select Record
// dialog's list of every record. The whole program runs as
// `litmark FILE` starts it, on Qt's offscreen display unless another is set.
//
// The file is named by LITMARK_BENCH_FILE (scripts/bench-form.sh generates
// one); without it every benchmark is skipped.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/desktop_interfaces.h"
#include "app/file_bytes.h"
#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "model/messages.h"
#include "ui/command_ids.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/select_record_dialog.h"

namespace {

class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

// The program with the bench file open in the form, started once.
struct Program {
  QTemporaryDir home;
  SilentMessages messages;
  NoChooser chooser;
  NoWaitCursor cursor;
  std::unique_ptr<CLitmarkApp> app;
  std::unique_ptr<CMainFrame> frame;

  CLitmarkView& Form() { return *static_cast<CLitmarkView*>(frame->FormView()); }
  CBibDatabase& Db() { return app->Document().m_records; }
  QWidget* FirstField() { return Form().FieldEdit(0)->Widget(); }
  void Settle() { QApplication::processEvents(); }
};

// Ends before the QApplication does: the windows go while it stands.
std::unique_ptr<Program> g_program;

std::unique_ptr<Program> StartProgram() {
  const char* path = std::getenv("LITMARK_BENCH_FILE");
  if (path == nullptr || *path == '\0') return nullptr;
  auto p = std::make_unique<Program>();
  qputenv("LITMARK_HOME", p->home.path().toUtf8());
  p->app = std::make_unique<CLitmarkApp>(p->messages, p->chooser, p->cursor);
  p->frame = InitInstance(*p->app, p->messages, p->chooser, {QString::fromUtf8(path)},
                          CLitmarkView::Factory());
  // A file that could not be read (or one not there, which the program
  // takes for a file to make) leaves a document without records.
  if (!p->frame || p->app->Document().RecordCount() == 0) return nullptr;
  p->frame->RunCommand(cmd::ViewRecord);
  p->Settle();
  return p;
}

Program* TheProgram() {
  static const bool started = [] {
    g_program = StartProgram();
    return true;
  }();
  return started ? g_program.get() : nullptr;
}

void BM_PageDown(benchmark::State& state) {
  Program* p = TheProgram();
  if (!p) return state.SkipWithError("LITMARK_BENCH_FILE names no readable file");
  for (auto _ : state) {
    if (p->Db().IsLast()) {
      state.PauseTiming();
      p->frame->RunCommand(cmd::FirstRecord);
      p->Settle();
      state.ResumeTiming();
    }
    QTest::keyClick(p->FirstField(), Qt::Key_PageDown);
    p->Settle();
  }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
  Program* p = TheProgram();
  if (!p) return state.SkipWithError("LITMARK_BENCH_FILE names no readable file");
  p->FirstField()->setFocus();
  int typed = 0;
  for (auto _ : state) {
    if (++typed % 200 == 0) {  // keep the field short, as a user's is
      state.PauseTiming();
      p->frame->RunCommand(cmd::RecordRestore);
      p->Settle();
      state.ResumeTiming();
    }
    QTest::keyClick(p->FirstField(), Qt::Key_A);
    p->Settle();
  }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_LastRecord(benchmark::State& state) {
  Program* p = TheProgram();
  if (!p) return state.SkipWithError("LITMARK_BENCH_FILE names no readable file");
  for (auto _ : state) {
    state.PauseTiming();
    p->frame->RunCommand(cmd::FirstRecord);
    p->Settle();
    state.ResumeTiming();
    p->frame->RunCommand(cmd::LastRecord);
    p->Settle();
  }
}
BENCHMARK(BM_LastRecord)->Unit(benchmark::kMillisecond);

void BM_FirstRecord(benchmark::State& state) {
  Program* p = TheProgram();
  if (!p) return state.SkipWithError("LITMARK_BENCH_FILE names no readable file");
  for (auto _ : state) {
    state.PauseTiming();
    p->frame->RunCommand(cmd::LastRecord);
    p->Settle();
    state.ResumeTiming();
    p->frame->RunCommand(cmd::FirstRecord);
    p->Settle();
  }
}
BENCHMARK(BM_FirstRecord)->Unit(benchmark::kMillisecond);

// Opening Select Record lists every record.
void BM_SelectRecordDialog(benchmark::State& state) {
  Program* p = TheProgram();
  if (!p) return state.SkipWithError("LITMARK_BENCH_FILE names no readable file");
  for (auto _ : state) {
    CSelectRecordDlg dialog(p->Db(), &p->Form());
    benchmark::DoNotOptimize(dialog.m_nRecord);
  }
}
BENCHMARK(BM_SelectRecordDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static_cast<void>(GuardMappedFiles());  // as the programs do
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Without its document every benchmark would measure nothing.
  if (!TheProgram()) {
    std::fprintf(stderr, "LITMARK_BENCH_FILE names no readable file\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_program.reset();
  return 0;
}
