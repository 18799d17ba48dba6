// The frame's clipboard operations: plain text, and the citation format that
// is offered under its registered name alone.

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QtTest>

#include "frame_fixture.h"

// The clipboard is shared by the whole process, so each test puts its own content there before
// reading. The second argument of PutClipboardText chooses the form: true for the citation format,
// false for plain text.
class TestClipboard : public QObject {
  Q_OBJECT

 private slots:
  void citationFormatIsTheOnlyFormat_data();
  void citationFormatIsTheOnlyFormat();
  void citationFormatNamedBySetting();
  void plainTextRoundTrip();
  void pictureGivesEmptyText();
};

// The bytes end in a NUL that belongs to the data, so each length is given explicitly:
// "\cite{smith99}" has 14 characters and makes 15 bytes. In the last row the d is written as \x64,
// since a plain d after \xf3 would be read as part of that escape.
void TestClipboard::citationFormatIsTheOnlyFormat_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("cite") << QStringLiteral("\\cite{smith99}")
                        << QByteArray("\\cite{smith99}\0", 15);
  // Even an empty text puts the terminating NUL on the clipboard.
  QTest::newRow("empty") << QString() << QByteArray("\0", 1);
  // Each letter becomes one byte: ü is FC and the euro sign 80.
  QTest::newRow("Windows-1252 letters")
      << QString::fromUtf8("\\cite{M\u00fcller\u20ac}") << QByteArray("\\cite{M\xfcller\x80}\0", 15);
  // What the code page cannot hold is marked, not dropped or mistranslated.
  QTest::newRow("beyond Windows-1252")
      << QString::fromUtf8("\\cite{\u0141\u00f3d\u017a}") << QByteArray("\\cite{?\xf3\x64?}\0", 12);
}

void TestClipboard::citationFormatIsTheOnlyFormat() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  // Put there first, so that a text left over from before would be noticed.
  QGuiApplication::clipboard()->setText(QStringLiteral("old text"));
  frame->PutClipboardText(ToStdString(text), true);

  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QVERIFY(data);
  QCOMPARE(data->formats(), QStringList({QStringLiteral("TCITeX")}));
  QCOMPARE(data->data(QStringLiteral("TCITeX")), bytes);
  // A plain-text paste elsewhere finds nothing, the old text included.
  QVERIFY(!data->hasText());
  // Reading back gives an empty text without a message, as the citation format does not count as
  // text.
  QCOMPARE(frame->GetClipboardText(), std::string());
  QVERIFY(fixture.m_messages.m_entries.empty());
}

void TestClipboard::citationFormatNamedBySetting() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  // Changed while the frame is running, so the name has to be looked up when the text is put.
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "TCI Clipboard Format", "SWPCite"));
  frame->PutClipboardText("\\nocite{a}", true);
  QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(),
           QStringList({QStringLiteral("SWPCite")}));

  // A blank name names no format: the default one is used.
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "TCI Clipboard Format", " "));
  frame->PutClipboardText("\\nocite{a}", true);
  QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(),
           QStringList({QStringLiteral("TCITeX")}));
}

void TestClipboard::plainTextRoundTrip() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  // Holds two-byte UTF-8 letters and CRLF line ends, which must come back byte for byte.
  const std::string text = "@article{m\xc3\xbcller,\r\n  title = {\xce\xa9}\r\n}\r\n";
  frame->PutClipboardText(text, false);
  QCOMPARE(QGuiApplication::clipboard()->text(), ToQString(text));
  QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("TCITeX")));
  QCOMPARE(frame->GetClipboardText(), text);
}

void TestClipboard::pictureGivesEmptyText() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  // A clipboard without text is an ordinary case: the result is empty and no message appears.
  QCOMPARE(frame->GetClipboardText(), std::string());
  QVERIFY(fixture.m_messages.m_entries.empty());
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
