// Every window and dialog fits the screen it opens on, with its contents at
// no less than their least size, and the status bar cuts its texts short
// rather than widening the window or laying one pane over another. Run at
// each desktop scale on the screen sizes users have (see CMakeLists.txt).

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "form_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/desktop_services.h"
#include "ui/find_list_dialog.h"
#include "ui/help_window.h"
#include "ui/main_frame.h"

namespace {

// Long keys, names and titles, as real files have, for the dialogs that list
// or show a record's texts.
const std::string kLongRecords = [] {
  std::string text = "@string{jacm = {Journal of the Association for Computing Machinery}}\n";
  for (int i = 0; i < 40; ++i)
    text += "@article{averyveryverylongkeyofarecord" + std::to_string(i) +
            ", author = {Anna Maria Smith-Johnson and Bertrand Jones and Carl Friedrich Brown "
            "and Dorothea Evans}, title = {On the Extraordinarily Long Titles that Some "
            "Journals Accept Without Any Hesitation at All}, journal = jacm, year = {1999}}\n";
  return text;
}();

/// What keeps window from fitting the room of its screen: a frame outside
/// the available area, or contents squeezed below their least size (which
/// lays them over each other or cuts them). Empty when it fits.
QString FitFault(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return QStringLiteral("no screen");
  const QRect available = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (!available.contains(frame))
    return QStringLiteral("frame %1,%2 %3x%4 outside the available %5x%6")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(available.width())
        .arg(available.height());
  if (const QLayout* layout = window.layout()) {
    QSize least = layout->totalMinimumSize();
    if (layout->hasHeightForWidth())
      least.setHeight(std::max(least.height(), layout->totalHeightForWidth(window.width())));
    if (least.width() > window.width() || least.height() > window.height())
      return QStringLiteral("contents need %1x%2 in %3x%4")
          .arg(least.width())
          .arg(least.height())
          .arg(window.width())
          .arg(window.height());
  }
  return {};
}

/// Every fault of a shown dialog, on each of its pages.
QStringList FaultsOfShown(QWidget& dialog) {
  QApplication::processEvents();
  QStringList faults;
  const QList<QTabWidget*> tabs = dialog.findChildren<QTabWidget*>();
  if (tabs.isEmpty()) {
    const QString fault = FitFault(dialog);
    if (!fault.isEmpty()) faults << fault;
    return faults;
  }
  for (int page = 0; page < tabs.first()->count(); ++page) {
    tabs.first()->setCurrentIndex(page);
    QApplication::processEvents();
    const QString fault = FitFault(dialog);
    if (!fault.isEmpty()) faults << tabs.first()->tabText(page) + QStringLiteral(": ") + fault;
  }
  return faults;
}

/// The screen the test runs on, for the failure texts.
QString ScreenName() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return QStringLiteral("at scale %1 on %2x%3")
      .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")))
      .arg(screen->availableGeometry().width())
      .arg(screen->availableGeometry().height());
}

/// Faults as a failure text, with the screen they were found on.
QString Described(const QStringList& faults) {
  return ScreenName() + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
}

enum class Opener { Frame, Form, List };

}  // namespace

class TestScreenFit : public QObject {
  Q_OBJECT

 private slots:
  void everyDialogFits_data();
  void everyDialogFits();
  void helpWindowFits();
  void mainWindowFitsWhateverWasStored_data();
  void mainWindowFitsWhateverWasStored();
  void statusBarCutsTextsShortInsteadOfOverlapping();
  void messageBoxAndFileDialogFit();
};

void TestScreenFit::everyDialogFits_data() {
  QTest::addColumn<int>("opener");
  QTest::addColumn<int>("command");
  const auto row = [](const char* name, Opener opener, int command) {
    QTest::newRow(name) << static_cast<int>(opener) << command;
  };
  row("macros", Opener::Frame, cmd::EditMacro);
  row("preamble", Opener::Frame, cmd::EditPreamble);
  row("options", Opener::Frame, cmd::EditOptions);
  row("copy citation", Opener::Frame, cmd::EditCopyCitation);
  row("print file", Opener::Frame, cmd::PrintFile);
  row("find record", Opener::Form, cmd::Find);
  row("edit field", Opener::Form, cmd::EditField);
  row("add field", Opener::Form, cmd::EditAddField);
  row("select record", Opener::Form, cmd::SelectRecord);
  row("find in list", Opener::List, cmd::Find);
}

void TestScreenFit::everyDialogFits() {
  QFETCH(int, opener);
  QFETCH(int, command);
  FormFixture fixture;
  fixture.OpenInForm(kLongRecords);
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);  // Edit Field edits the field last focused
  CMainFrame& frame = fixture.Frame();
  frame.showMaximized();  // a dialog may be as large as the screen, never larger

  int shown = 0;
  QStringList faults;
  const auto check = [&](QDialog& dialog) {
    ++shown;
    dialog.show();
    faults << FaultsOfShown(dialog);
    dialog.reject();
    return false;
  };
  frame.SetDialogRunner(check);
  fixture.m_dialogAnswer = check;
  if (static_cast<Opener>(opener) == Opener::List) {
    frame.OnViewList();
    frame.ListView()->SetFindDialogRunner([&](CFindListDlg& dialog) { return check(dialog); });
  }
  QVERIFY(frame.RunCommand(command));
  QCOMPARE(shown, 1);
  QVERIFY2(faults.isEmpty(), qPrintable(Described(faults)));
}

void TestScreenFit::helpWindowFits() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  frame.ShowHelp({});
  QVERIFY(frame.Help());
  QVERIFY(frame.Help()->isVisible());
  const QStringList faults = FaultsOfShown(*frame.Help());
  QVERIFY2(faults.isEmpty(), qPrintable(Described(faults)));
}

void TestScreenFit::mainWindowFitsWhateverWasStored_data() {
  QTest::addColumn<QString>("windowPos");
  QTest::newRow("first start") << QStringLiteral("0,1,-1,-1,-4,-4,-2,1,641,452");
  QTest::newRow("larger than any screen") << QStringLiteral("0,1,-1,-1,-4,-4,0,0,4000,3000");
  QTest::newRow("hanging off the bottom right")
      << QStringLiteral("0,1,-1,-1,-4,-4,1000,600,2200,1400");
}

void TestScreenFit::mainWindowFitsWhateverWasStored() {
  QFETCH(QString, windowPos);
  FrameFixture fixture;
  fixture.WriteFile("litmark.ini", "[Files]\nField Definitions=" + fixture.Path("Litmark.bib") +
                                       "\n[Settings]\nWindowPos=" + ToStdString(windowPos) + "\n");
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  const QString fault = FitFault(*frame);
  QVERIFY2(fault.isEmpty(), qPrintable(ScreenName() + QStringLiteral(": ") + fault));
}

void TestScreenFit::statusBarCutsTextsShortInsteadOfOverlapping() {
  // A long folder name in the message pane used to make the pane, and with
  // it the window, as wide as the text: wider than the screen, or over the
  // other panes in a maximized window.
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  frame.showMaximized();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  const QString message =
      QStringLiteral("/home/someone/Documents/Research/Bibliographies/Shared with the group/"
                     "2026/Long titled collection of references.bib does not exist yet; it "
                     "will be created when you save.");
  frame.ShowStatusText(message);
  frame.UpdateStatusPanes();
  QApplication::processEvents();

  // The desktop sizes a maximized window; what is the program's is that the
  // window may be as narrow as the screen.
  QVERIFY2(frame.minimumSizeHint().width() <= frame.screen()->availableGeometry().width(),
           qPrintable(ScreenName()));

  QList<QLabel*> panes;
  for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
    if (label->isVisible() && label->width() > 0) panes << label;
  QVERIFY(panes.size() >= 3);
  const QRect bar = frame.statusBar()->rect();
  for (QLabel* pane : panes) {
    const QRect at(pane->mapTo(frame.statusBar(), QPoint(0, 0)), pane->size());
    QVERIFY2(bar.contains(at), qPrintable(pane->text()));
    for (QLabel* other : panes) {
      if (other == pane) continue;
      const QRect otherAt(other->mapTo(frame.statusBar(), QPoint(0, 0)), other->size());
      QVERIFY2(!at.intersects(otherAt),
               qPrintable(pane->text() + QStringLiteral(" / ") + other->text()));
    }
  }
  // The text cut short is there whole for whoever points at it.
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), message);
  for (QLabel* pane : panes)
    if (pane->text() == message) QCOMPARE(pane->toolTip(), message);
}

void TestScreenFit::messageBoxAndFileDialogFit() {
  // Qt's own boxes and file dialogs open through the same path as ours.
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  frame.showMaximized();
  QStringList faults;
  int shown = 0;
  const auto checkModal = [&] {
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) {
        faults << QStringLiteral("no dialog");
        return;
      }
      ++shown;
      faults << FaultsOfShown(*modal);
      modal->close();
    });
  };

  QtMessages messages;
  messages.SetParent(&frame);
  checkModal();
  messages.Warning(
      "/home/someone/Documents/Research/Bibliographies/Shared-with-the-group/2026/"
      "A-long-titled-collection-of-references-kept-for-the-group.bib cannot be written: "
      "Permission denied. Choose another name or folder.");

  QtFileChooser chooser;
  chooser.SetParent(&frame);
  checkModal();
  (void)chooser.ChooseFileToOpen({});

  QCOMPARE(shown, 2);
  QVERIFY2(faults.isEmpty(), qPrintable(Described(faults)));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
