// Times the record list view on a large file: how long after the end of
// reading the list is on screen, and how long Select All, scrolling,
// clicking, moving with the keys, Find, Copy and Sort take with it.
//
//   list_view_bench [FILE.bib]
//
// Without a file, 100,000 synthetic entries are written to a temporary file
// first. Run it with QT_QPA_PLATFORM=offscreen, or on a display (Xvfb).
// Every figure is the median of several runs in milliseconds, each run
// including the repaint it causes.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/find_values.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/desktop_interfaces.h"
#include "bibtex/default_definitions.h"
#include "model/messages.h"
#include "ui/bib_list.h"
#include "ui/find_list_dialog.h"
#include "ui/list_view_host.h"
#include "ui/qt_text.h"
#include "ui/record_table_model.h"

namespace {

// Drives a real record list over a real document, with stub objects where the program would have a
// host window, a file chooser or a wait cursor. main writes definitions and settings to a
// temporary directory, opens the bibliography, shows the list, then passes each operation as a
// lambda to Median or Milliseconds and prints the result with Report. One document and one list
// serve the whole run, so the steps depend on their order: the selection, scroll position and
// current row left by one are where the next begins. Sort and Cut, which change the records
// themselves, come last.
class NullHost final : public ListViewHost {
 public:
  void OnViewRecord() override {}
  void ShowLoadedCount(bool) override {}
  void PutClipboardText(const std::string& text, bool) override { m_strClipboard = text; }
  std::string GetClipboardText() override { return m_strClipboard; }
  std::string m_strClipboard;
};

// Answers each request at once with no file, so no dialog can stop the run to wait for a user.
class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

// Replaces the file's content with the bytes of text, line ends unchanged because QIODevice::Text
// is not given. The file is closed when the function returns, so callers can hand the path on at
// once.
bool WriteText(const QString& path, const std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(text.data(), static_cast<qint64>(text.size())) ==
         static_cast<qint64>(text.size());
}

// The text depends on count alone, so runs without a file argument read the same data. Entry 123,
// for example, has the key key123, the authors Miller (123 % 10 = 3) and Jones (861 % 10 = 1),
// Journal 26 and the year 2003 (1950 + 53).
std::string SyntheticEntries(int count) {
  static const char* const kNames[] = {"Smith", "Jones", "Brown", "Miller", "Davis",
                                       "Garcia", "Wilson", "Moore", "Taylor", "Clark"};
  std::string text;
  // An entry with a five-digit number takes under 150 bytes, so the text for 100,000 entries grows
  // without being reallocated.
  text.reserve(static_cast<std::size_t>(count) * 160);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "@article{key" + n + ",\n  author = {" + kNames[i % 10] + ", A. and " +
            kNames[(i * 7) % 10] + ", B.},\n  title = {On the subject number " + n +
            "},\n  journal = {Journal " + std::to_string(i % 97) + "},\n  year = {" +
            std::to_string(1950 + i % 70) + "}\n}\n\n";
  }
  return text;
}

// Measures elapsed time, not processor time, and only what happens before run returns. That is why
// the callers use repaint(), which paints at once, where update() would leave the painting to a
// later event.
double Milliseconds(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// setUp runs before each run and is not timed. The middle of the sorted times is returned: the
// fifth of 9, the second of 3, and the higher of the two middle ones if runs is even. runs must be
// at least 1, as an empty list has no middle.
double Median(int runs, const std::function<void()>& setUp, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    setUp();
    times.push_back(Milliseconds(run));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* what, double ms) { std::printf("%-52s %10.2f ms\n", what, ms); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;

  // With an argument the user's file is read where it is; the synthetic one lives in dir, which
  // removes its contents when main returns.
  QString bibPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("synthetic.bib"));
  if (argc <= 1 && !WriteText(bibPath, SyntheticEntries(100000))) return 1;
  if (!WriteText(dir.filePath(QStringLiteral("Litmark.bib")), std::string(kDefaultDefinitions)) ||
      !WriteText(dir.filePath(QStringLiteral("litmark.ini")),
                 "[List Headings]\nKey=Key\nKeyLength=120\nField1=Author\nFieldLength1=200\n"
                 "Field2=Title\nFieldLength2=300\nField3=Journal\nField4=Year\n"))
    return 1;

  CSettingsFile settings(ToStdString(dir.filePath(QStringLiteral("litmark.ini"))));
  SilentMessages messages;
  NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkDoc document(settings, messages, chooser, cursor,
                       ToStdString(dir.filePath(QStringLiteral("Litmark.bib"))));
  FindValues findValues;
  NullHost host;

  if (!document.OnNewDocument()) return 1;
  bool opened = false;
  // The lambda returns nothing, so success comes out through the captured opened.
  const double read = Milliseconds([&] { opened = document.OnOpenDocument(ToStdString(bibPath)); });
  if (!opened) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(bibPath));
    return 1;
  }
  CBibDatabase& db = document.m_records;
  std::printf("%d records in %s\n", db.GetCount(), qPrintable(bibPath));
  Report("read the file (OnOpenDocument, for reference)", read);

  // Declared after the document, the find values and the host it refers to, so it is destroyed
  // before them.
  CBibList list(document, findValues, host);
  list.resize(1000, 700);
  // The list is shown but no event loop runs here, so processEvents delivers the events that
  // showing it has queued, and repaint then forces a complete paint inside the timing.
  const double shown = Milliseconds([&] {
    list.OnInitialUpdate();
    list.show();
    QApplication::processEvents();
    list.viewport()->repaint();
  });
  Report("end of reading to list on screen (fill, show, paint)", shown);

  constexpr int kRuns = 9;
  auto none = [] {};
  Report("full fill again (OnInitialUpdate + paint)", Median(kRuns, none, [&] {
           list.OnInitialUpdate();
           list.viewport()->repaint();
         }));
  // Clearing is left to the untimed part. Without it, every run after the first would select rows
  // that are selected already.
  Report("Select All (+ paint)", Median(kRuns, [&] { list.ClearSelection(); }, [&] {
           list.SelectAllRows();
           list.viewport()->repaint();
         }));
  Report("scroll to the end (+ paint)", Median(kRuns, [&] { list.scrollToTop(); }, [&] {
           list.scrollToBottom();
           list.viewport()->repaint();
         }));
  Report("scroll one page with everything selected (+ paint)",
         Median(kRuns, none, [&] {
           list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
           list.viewport()->repaint();
         }));
  // The point is fixed in the viewport, so the row it hits depends on how far the list is scrolled
  // at that moment.
  const QPoint middle = list.viewport()->rect().center();
  Report("click a row (select, make current, paint)", Median(kRuns, none, [&] {
           QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, middle);
         }));
  // The untimed part sets the anchor with a plain click near the top and then brings row 50,000
  // into view, so only the extension of the selection is timed. Rows count from 0, so that row
  // exists when there are more than 50,000 records. Its rectangle is asked for after the
  // scrolling, because visualRect gives viewport coordinates.
  Report("Shift+click 50,000 rows away", Median(kRuns, [&] {
           list.scrollToTop();
           QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, middle);
           list.scrollTo(list.Model().index(50000, 0));
         }, [&] {
           QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                             list.visualRect(list.Model().index(50000, 0)).center());
         }));
  // Nothing puts the current row back, so each run moves on from the row where the one before
  // stopped.
  Report("arrow key down (move, make current, paint)", Median(kRuns, none, [&] {
           QTest::keyClick(&list, Qt::Key_Down);
           list.viewport()->repaint();
         }));
  // Home goes back to the top untimed; otherwise only the first run would have any distance to
  // cover.
  Report("End key (to the last row)", Median(kRuns, [&] { QTest::keyClick(&list, Qt::Key_Home); },
                                             [&] {
                                               QTest::keyClick(&list, Qt::Key_End);
                                               list.viewport()->repaint();
                                             }));

  // Takes the dialog's place with a function that fills in the text and returns true, so
  // FindRecords runs without waiting for input. The function stays set in the list and holds only
  // the pointer, so text must outlive it, as the string literals below do.
  auto findText = [&](const char* text) {
    list.SetFindDialogRunner([text](CFindListDlg& dialog) {
      dialog.m_strText = text;
      dialog.m_bInSelection = false;
      return true;
    });
    return Median(3, [&] { list.ClearSelection(); }, [&] {
      list.FindRecords();
      list.viewport()->repaint();
    });
  };
  // A range can cover many neighbouring rows, so this differs from the row count: rows 3, 4, 5 and
  // 9 can be two ranges.
  auto selectedRanges = [&] { return static_cast<int>(list.selectionModel()->selection().size()); };
  auto selectedRows = [&] {
    const std::vector<char> mask = list.SelectedRowMask();
    return static_cast<int>(std::count(mask.begin(), mask.end(), 1));
  };
  // The search has to come first, because the label reports the rows and ranges its last run left
  // selected. The scrolling afterwards keeps that selection.
  auto reportFind = [&](const char* text) {
    const double ms = findText(text);
    char label[128];
    std::snprintf(label, sizeof label, "Find \"%s\" (%d rows, %d ranges)", text, selectedRows(),
                  selectedRanges());
    Report(label, ms);
    Report("  then scroll one page (+ paint)", Median(kRuns, none, [&] {
             list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
             list.viewport()->repaint();
           }));
  };
  // In the synthetic file 1987 is the year of one entry in 70 and also turns up inside entry
  // numbers, Smith is an author of every tenth entry, and the letter a is in every entry.
  reportFind("1987");
  reportFind("smith");
  reportFind("a");

  // A filter's keystroke as the list takes it: the rows of the records that
  // match put in place of the others.
  for (const int step : {2, 40}) {
    char label[96];
    std::snprintf(label, sizeof label, "filter: show 1 record in %d (+ paint)", step);
    // The full list is put back untimed. Building the vector of record numbers is timed with the
    // filter: 50,000 numbers for step 2 and 2,500 for step 40, out of 100,000 records.
    Report(label, Median(kRuns, [&] { list.ShowOnly(std::nullopt); }, [&] {
             std::vector<int> records;
             for (int index = 0; index < db.GetCount(); index += step) records.push_back(index);
             list.ShowOnly(std::move(records));
             list.viewport()->repaint();
           }));
  }
  // The rows below are counted up to db.GetCount(), so the model must hold a row for every record
  // again.
  list.ShowOnly(std::nullopt);

  // The worst case for painting: every other row selected, 50,000 ranges.
  QItemSelection alternate;
  // Each range runs from the first column to the last and so covers a whole row. The unselected
  // row between two ranges keeps them from joining.
  const int lastColumn = list.Model().columnCount() - 1;
  for (int row = 0; row < db.GetCount(); row += 2)
    alternate.append(QItemSelectionRange(list.Model().index(row, 0),
                                         list.Model().index(row, lastColumn)));
  Report("select every other row at once (50,000 ranges)", Milliseconds([&] {
           list.ClearSelection();
           list.selectionModel()->select(alternate, QItemSelectionModel::Select);
           list.viewport()->repaint();
         }));
  Report("  then scroll one page (+ paint)", Median(kRuns, none, [&] {
           list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
           list.viewport()->repaint();
         }));
  Report("  then click a row", Median(kRuns, none, [&] {
           QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, middle);
         }));

  // The clicks before this changed the selection; the copy is to cover every record.
  list.SelectAllRows();
  std::string text;
  Report("Copy of every record (TakeSelectedRecords)",
         Milliseconds([&] { list.TakeSelectedRecords(text, true); }));
  std::printf("  (%zu bytes of BibTeX text)\n", text.size());
  // Timed once, since a second run would find the records already in order.
  Report("Sort (by key, then full fill + paint)", Milliseconds([&] {
           list.SortRecords();
           list.viewport()->repaint();
         }));

  // Starts from an empty selection so that only the chosen rows are cut: 0, 100, 200 and so on,
  // 1,000 of 100,000. Selecting them one by one is not timed.
  list.ClearSelection();
  std::vector<int> rows;
  for (int row = 0; row < db.GetCount(); row += 100) rows.push_back(row);
  for (int row : rows)
    list.selectionModel()->select(list.Model().index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  char label[96];
  std::snprintf(label, sizeof label, "Cut of every 100th row (%zu rows)", rows.size());
  // Cutting takes the records out of the document, so this too is timed once, after everything
  // that needs the full list.
  Report(label, Milliseconds([&] {
           list.CutRecords();
           list.viewport()->repaint();
         }));
  return 0;
}
