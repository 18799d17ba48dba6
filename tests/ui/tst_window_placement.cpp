// "Settings"/"WindowPos": read at start, applied to the window, written back
// in the ten-number format at every close.

#include <QScreen>
#include <QtTest>

#include "frame_fixture.h"
#include "ui/screen_fit.h"
#include "ui/window_placement.h"

namespace {

/// Starts with a settings file past its first run that holds this placement.
CMainFrame* StartWithPlacement(FrameFixture& fixture, const std::string& windowPos) {
  fixture.WriteFile("litmark.ini", "[Files]\nField Definitions=" + fixture.Path("Litmark.bib") +
                                       "\n[Settings]\nWindowPos=" + windowPos + "\n");
  return fixture.Start();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake: parse() runs once for every row of parse_data(). The tests that open a window
// build a FrameFixture of their own, so none depends on settings another has left.
class TestWindowPlacement : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void firstStartGeometry_data();
  void firstStartGeometry();
  void firstStartOpensCentredAtTwoThirdsOfTheScreen();
  void nineNumbersAreIgnored();
  void maximizedWindowKeepsItsNormalRectangle();
  void minimizedWindowStartsMinimized();
};

// The second number is the show command and the last four are the left, top, right and bottom
// edges. The expected rectangles hold width and height instead, so 10,20,650,470 becomes 640 by
// 450 at (10, 20).
void TestWindowPlacement::parse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QRect>("normal");  // left, top, width, height
  QTest::addColumn<int>("showCmd");
  QTest::newRow("first run") << QStringLiteral("0,1,-1,-1,-4,-4,-2,1,641,452") << true
                             << QRect(-2, 1, 643, 451) << 1;
  QTest::newRow("blanks after commas") << QStringLiteral("2,3, -1, -1, -4, -4, 10, 20, 650, 470")
                                       << true << QRect(10, 20, 640, 450) << 3;
  QTest::newRow("nine numbers") << QStringLiteral("0,1,-1,-1,-4,-4,-2,1,641") << false << QRect() << 0;
  QTest::newRow("empty") << QString() << false << QRect() << 0;
  QTest::newRow("words") << QStringLiteral("left,top") << false << QRect() << 0;
  // Ten numbers are present here, but the doubled comma makes an eleventh, empty piece. The row
  // shows that an empty piece is refused rather than skipped.
  QTest::newRow("gap") << QStringLiteral("0,1,-1,-1,-4,,-4,-2,1,641,452") << false << QRect() << 0;
}

void TestWindowPlacement::parse() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  QFETCH(QRect, normal);
  QFETCH(int, showCmd);
  const std::optional<WindowPlacement> p = ParseWindowPlacement(ToStdString(text));
  QCOMPARE(p.has_value(), valid);
  // Rows that must not parse end here; their empty rectangle and zero command only fill the
  // columns.
  if (!p) return;
  // The width is right minus left. QRect::right() would not serve for the comparison, as it is one
  // less than left plus width.
  QCOMPARE(QRect(p->left, p->top, p->right - p->left, p->bottom - p->top), normal);
  QCOMPARE(static_cast<int>(p->showCmd), showCmd);
  // Formatting and parsing again must give an equal placement, whatever blanks the first text had.
  QCOMPARE(ParseWindowPlacement(FormatWindowPlacement(*p)), p);
}

void TestWindowPlacement::firstStartGeometry_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QRect>("window");
  // Two thirds of 1920 by 1053 is 1280 by 702. The spare height of 351 is odd: 176 pixels go above
  // the window, giving 27 + 176 = 203, and 175 below.
  QTest::newRow("full HD under a top panel") << QRect(0, 27, 1920, 1053) << QRect(320, 203, 1280, 702);
  // The screen's own left edge counts: 1920 + 213 = 2133. Two thirds of 1024 is 682.67, and the
  // fraction is dropped.
  QTest::newRow("second screen to the right") << QRect(1920, 0, 1280, 1024) << QRect(2133, 171, 853, 682);
  QTest::newRow("small") << QRect(0, 0, 800, 600) << QRect(133, 100, 533, 400);
}

void TestWindowPlacement::firstStartGeometry() {
  QFETCH(QRect, available);
  QFETCH(QRect, window);
  QCOMPARE(FirstStartGeometry(available), window);
}

// The first run writes a placement of 643 by 451 pixels in the top left
// corner; as long as it stands, the window opens where a new user expects
// it, and what the user leaves is written back as before.
void TestWindowPlacement::firstStartOpensCentredAtTwoThirdsOfTheScreen() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "WindowPos"),
           std::string("0,1,-1,-1,-4,-4,-2,1,641,452"));
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QCOMPARE(frame->geometry(), FirstStartGeometry(available));
  QVERIFY(!frame->isMaximized());

  // Without the move, the second start below could pass merely by centring the window again.
  frame->move(frame->pos() + QPoint(10, 20));
  const QRect left = frame->geometry();
  QVERIFY(fixture.Close());
  const std::optional<WindowPlacement> p =
      ParseWindowPlacement(fixture.Settings().GetProfileString("Settings", "WindowPos"));
  QVERIFY(p);
  QCOMPARE(QRect(p->left, p->top, p->right - p->left, p->bottom - p->top), left);

  // The next start takes the placement the user left.
  fixture.Destroy();
  frame = fixture.Start();
  QVERIFY(frame);
  QCOMPARE(frame->geometry(), left);
}

void TestWindowPlacement::nineNumbersAreIgnored() {
  FrameFixture fixture;
  CMainFrame* frame = StartWithPlacement(fixture, "0,1,-1,-1,-4,-4,30,40,330");
  QVERIFY(frame);
  QVERIFY(frame->isVisible());
  QVERIFY(!frame->isMaximized());
  // The default size, as far as the screen has room for it.
  QCOMPARE(frame->geometry().size(), QSize(900, 620).boundedTo(RoomForWindow(*frame).size()));
  const QRect normal = frame->geometry();
  QVERIFY(fixture.Close());
  // Written back as ten numbers: the window as it was, nothing of the nine.
  const std::string written = fixture.Settings().GetProfileString("Settings", "WindowPos");
  const std::optional<WindowPlacement> p = ParseWindowPlacement(written);
  QVERIFY2(p, written.c_str());
  QCOMPARE(QRect(p->left, p->top, p->right - p->left, p->bottom - p->top), normal);
  QCOMPARE(p->flags, 0u);
  QCOMPARE(p->showCmd, 1u);
}

void TestWindowPlacement::maximizedWindowKeepsItsNormalRectangle() {
  FrameFixture fixture;
  CMainFrame* frame = StartWithPlacement(fixture, "0,3,-1,-1,-4,-4,10,20,650,470");
  QVERIFY(frame);
  QVERIFY(frame->isMaximized());
  QCOMPARE(frame->normalGeometry(), QRect(10, 20, 640, 450));
  QVERIFY(fixture.Close());
  // The first number goes in as 0 and comes back as 2; the other nine return unchanged. The last
  // four still describe the normal rectangle, not the screen-filling one.
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "WindowPos"),
           std::string("2,3,-1,-1,-4,-4,10,20,650,470"));
}

void TestWindowPlacement::minimizedWindowStartsMinimized() {
  FrameFixture fixture;
  CMainFrame* frame = StartWithPlacement(fixture, "0,2,-1,-1,-4,-4,10,20,650,470");
  QVERIFY(frame);
  QVERIFY(frame->windowState().testFlag(Qt::WindowMinimized));
  QVERIFY(fixture.Close());
  // Closing while minimized keeps both the show command 2 and the normal rectangle.
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "WindowPos"),
           std::string("0,2,-1,-1,-4,-4,10,20,650,470"));
}

// The test class is declared in this source file, so its moc output has to be included below for
// the Q_OBJECT members to be defined.
QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
