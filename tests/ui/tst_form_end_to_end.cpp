// The whole program as `litmark FILE.bib` starts it, driven only by keys
// sent to whatever has the focus, as a user types them: Enter on the list,
// Tab into a field, a text typed, Ctrl+S. The file then holds the text and
// every record it held before, which a second Open reads back.

#include <QtTest>
#include <tuple>

#include "form_fixture.h"

namespace {

using Snapshot = std::vector<std::tuple<std::string, int, std::vector<std::string>>>;

Snapshot TakeSnapshot(CBibDatabase& db) {
  db.StoreRecord();
  Snapshot records;
  for (int i = 0; i < db.GetCount(); ++i) {
    const CBibRecord& record = *db.RecordAt(i);
    std::vector<std::string> fields;
    for (int f = 0; f < record.FieldCount(); ++f) fields.emplace_back(record.FieldRef(f));
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    records.emplace_back(record.m_strKey, record.m_nType, fields);
  }
  return records;
}

void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

void TypeOnFocus(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClicks(focus, text);
}

}  // namespace

class TestFormEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void editAndSave_data();
  void editAndSave();
};

void TestFormEndToEnd::editAndSave_data() {
  QTest::addColumn<QString>("source");
  QTest::newRow("records, macros and text between them") << QString();
  const QString corpus =
      QStringLiteral(LITMARK_SHARED_DIR "/corpus/texlive-base__bibtex-xampl.bib");
  if (QFile::exists(corpus)) QTest::newRow("xampl.bib from the corpus") << corpus;
}

void TestFormEndToEnd::editAndSave() {
  QFETCH(QString, source);
  FormFixture fixture;
  std::string text = std::string("Text before the records.\n") + kThreeRecords +
                     "@misc{last, note = {The end}}\n";
  if (!source.isEmpty()) {
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    text = file.readAll().toStdString();
  }
  const std::string path = fixture.WriteFile("work.bib", text);
  QVERIFY(fixture.StartForm({ToQString(path)}) != nullptr);
  fixture.Activate();
  QVERIFY(fixture.Frame().IsListViewActive());
  CBibDatabase& db = fixture.Doc().m_records;
  Snapshot before = TakeSnapshot(db);
  QVERIFY(before.size() >= 2);

  PressOnFocus(Qt::Key_Return);  // the first record in the form
  QVERIFY(!fixture.Frame().IsListViewActive());
  QCOMPARE(QApplication::focusWidget(), fixture.KeyWidget());
  PressOnFocus(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), fixture.Edit(0));
  TypeOnFocus(QStringLiteral("Typed by hand "));
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QVERIFY(!fixture.Doc().IsModified());

  const std::string saved = fixture.ReadFile("work.bib");
  QVERIFY(saved.find("Typed by hand ") != std::string::npos);
  if (source.isEmpty()) {
    QVERIFY(saved.find("Text before the records.") != std::string::npos);
    QVERIFY(saved.find("ACM Press") != std::string::npos);  // the macros
  }
  std::get<2>(before[0]).resize(std::max<std::size_t>(std::get<2>(before[0]).size(), 1));
  std::get<2>(before[0])[0] = "Typed by hand " + std::get<2>(before[0])[0];

  fixture.m_chooser.m_answers.push_back(path);
  fixture.Trigger(cmd::FileOpen);
  QCOMPARE(TakeSnapshot(db), before);
}

QTEST_MAIN(TestFormEndToEnd)
#include "tst_form_end_to_end.moc"
