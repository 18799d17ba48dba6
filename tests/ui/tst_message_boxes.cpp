// The message boxes that answer the core's questions: the key a user
// presses without looking (Enter, Escape) gives the answer each question
// is meant to default to.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "ui/desktop_services.h"

namespace {

// Passed through the data table as int, which a column can hold without a type registration of its
// own.
enum class Question { YesNo, YesNoDefaultNo, YesNoCancel };

/// Presses key on the message box once it is shown, and remembers its text.
void PressOnTheBox(Qt::Key key, QString* text) {
  QTimer::singleShot(0, [key, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failure here returns from the lambda alone, and no key is pressed.
    QVERIFY(box);
    *text = box->text();
    QTest::keyClick(box, key);
  });
}

}  // namespace

class TestMessageBoxes : public QObject {
  Q_OBJECT

 private slots:
  void defaultAnswers_data();
  void defaultAnswers();
  void statusGivenBeforeTheWindowReachesItOnceItIsThere();
};

// The same key must give different answers: Enter means yes until the default is no, and Escape
// means no until there is a Cancel.
void TestMessageBoxes::defaultAnswers_data() {
  QTest::addColumn<int>("question");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("answer");  // Messages::Answer
  using A = Messages::Answer;
  QTest::newRow("yes/no, Enter") << int(Question::YesNo) << int(Qt::Key_Return) << int(A::Yes);
  QTest::newRow("yes/no, Escape") << int(Question::YesNo) << int(Qt::Key_Escape) << int(A::No);
  QTest::newRow("default no, Enter") << int(Question::YesNoDefaultNo) << int(Qt::Key_Return)
                                     << int(A::No);
  QTest::newRow("default no, Y") << int(Question::YesNoDefaultNo) << int(Qt::Key_Y) << int(A::Yes);
  QTest::newRow("yes/no/cancel, Enter") << int(Question::YesNoCancel) << int(Qt::Key_Return)
                                        << int(A::Yes);
  QTest::newRow("yes/no/cancel, Escape") << int(Question::YesNoCancel) << int(Qt::Key_Escape)
                                         << int(A::Cancel);
}

void TestMessageBoxes::defaultAnswers() {
  QFETCH(int, question);
  QFETCH(int, key);
  QFETCH(int, answer);
  QtMessages messages;
  QString shown;
  // Scheduled ahead of the switch, whose calls do not return until the box is closed.
  PressOnTheBox(static_cast<Qt::Key>(key), &shown);
  const std::string text = "Open it anyway?";
  Messages::Answer given = Messages::Answer::Cancel;
  switch (static_cast<Question>(question)) {
    case Question::YesNo:
      given = messages.AskYesNo(text) ? Messages::Answer::Yes : Messages::Answer::No;
      break;
    case Question::YesNoDefaultNo:
      given = messages.AskYesNoDefaultNo(text) ? Messages::Answer::Yes : Messages::Answer::No;
      break;
    case Question::YesNoCancel:
      given = messages.AskYesNoCancel(text);
      break;
  }
  // Shows that the key went to the box with this question.
  QCOMPARE(shown, QStringLiteral("Open it anyway?"));
  QCOMPARE(int(given), answer);
}

// What start-up says (a file to be created, a recovery file kept) comes
// before the main window exists; the window's status bar still gets it.
void TestMessageBoxes::statusGivenBeforeTheWindowReachesItOnceItIsThere() {
  QtMessages messages;
  messages.Status("first");
  messages.Status("refs.bib does not exist yet; it will be created when you save.");
  std::vector<std::string> shown;
  messages.SetStatusSink([&shown](const std::string& text) { shown.push_back(text); });
  QCOMPARE(shown, std::vector<std::string>{
                      "refs.bib does not exist yet; it will be created when you save."});
  messages.Status("later");
  QCOMPARE(shown.back(), std::string("later"));
  messages.SetStatusSink({});
  messages.SetStatusSink([&shown](const std::string& text) { shown.push_back(text); });
  QCOMPARE(shown.size(), std::size_t{2});  // nothing is shown twice
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
