// Pictures of the filter bar above the record list and of the record's
// source view, for looking at them by eye: the list narrowed by a query with
// "%1 of %2 records" in the status bar, a record's BibTeX text, and a text
// that does not read with its message and "Discard changes". Each picture
// NAME.png shows the window alone; NAME-screen.png the whole screen. Not a
// test; run by scripts/form-screenshots.sh on a virtual display.
//
//   filter_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "model/messages.h"
#include "ui/command_ids.h"
#include "ui/filter_bar.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/record_source_view.h"
#include "ui/screen_fit.h"
#include "screenshot_pictures.h"

namespace {

const char kSample[] =
    "@article{mueller95, author = {M{\\\"u}ller, Hans}, title = {Graphen und B{\\\"a}ume}, "
    "journal = {Mathematische Annalen}, year = {1995}, volume = {12}, pages = {1--20}}\n"
    "@article{muller01, author = {Muller, Anna}, title = {Trees in Practice}, "
    "journal = {Journal of Algorithms}, year = {2001}}\n"
    "@book{knuth68, author = {Donald E. Knuth}, title = {The Art of Computer Programming}, "
    "publisher = {Addison-Wesley}, year = {1968}}\n"
    "@inproceedings{mueller99, author = {Eva M\xC3\xBCller}, title = {Shortest Paths}, "
    "booktitle = {Proceedings of the Symposium on Graphs}, year = {1999}}\n"
    "@article{smith90, author = {Anna Smith}, title = {Sorting}, journal = {Acta Informatica}, "
    "year = {1990}}\n";

/// A key pressed where the focus is, as the user presses it.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: filter_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  pictures::Folder() = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(pictures::Folder());
  QTemporaryDir home;
  qputenv("LITMARK_HOME", home.path().toUtf8());
  const QString file = QDir(home.path()).filePath(QStringLiteral("sample.bib"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(kSample);
    QFile ini(QDir(home.path()).filePath(QStringLiteral("litmark.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(
        "[List Headings]\nKey=Key\nKeyLength=110\nField1=Author\nFieldLength1=160\n"
        "Field2=Title\nFieldLength2=260\nField3=Year\nFieldLength3=60\n");
  }

  SilentMessages messages;
  pictures::NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkApp app(messages, chooser, cursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, {file}, CLitmarkView::Factory());
  if (!frame) return 1;
  const QRect room = RoomForWindow(*frame);
  frame->resize(QSize(760, 480).boundedTo(room.size()));
  frame->move(room.topLeft());
  frame->activateWindow();  // keys reach only the active window
  if (!QTest::qWaitForWindowActive(frame.get()))
    std::fprintf(stderr, "the window did not become active; the keys may go nowhere\n");

  // The filter: Ctrl+K on the list, a query typed letter by letter.
  frame->RunCommand(cmd::ViewList);
  Press(Qt::Key_K, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("muller year:1990..2005"));
  pictures::Save(frame.get(), QStringLiteral("filter-bar"));
  Press(Qt::Key_Escape);

  // The record's source: the first record, then a text whose brace is
  // never closed, left with PgDn.
  Press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  pictures::Save(frame.get(), QStringLiteral("record-source"));
  Press(Qt::Key_Down);
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Press(Qt::Key_Backspace);
  Press(Qt::Key_PageDown);
  pictures::Save(frame.get(), QStringLiteral("record-source-broken"));
  if (frame->SourceView()) frame->SourceView()->DiscardChanges();
  frame.reset();
  return 0;
}
