// Every corpus file that opens in biblatex mode, shown record by record in
// the form as a user pages through it: each record has a type the biblatex
// definitions know, and each field that holds text has a visible row of
// its own with that text.

#include <QDir>
#include <QLabel>
#include <QtTest>
#include <set>

#include "bibtex/bib_reader.h"
#include "bibtex/biblatex_definitions.h"
#include "form_fixture.h"
#include "ui/command_ids.h"

namespace {

// Parses the biblatex definitions as a database, one record for each type, and gathers the type
// names. The set is built apart from doc.m_definitions, which the test looks types up in.
std::set<std::string> BiblatexTypeNames() {
  CBibDatabase types;
  ReadFile(types, kBiblatexDefinitions);
  std::set<std::string> names;
  for (int t = 0; t < types.GetCount(); ++t) names.insert(types.RecordAt(t)->m_strTypeName);
  return names;
}

}  // namespace

class TestBiblatexCorpusForm : public QObject {
  Q_OBJECT

 private slots:
  void everyRecordHasAKnownTypeAndEveryFieldARow();
};

void TestBiblatexCorpusForm::everyRecordHasAKnownTypeAndEveryFieldARow() {
  const QDir corpus(QStringLiteral(LITMARK_SHARED_DIR "/corpus"));
  // A missing folder skips the test; a folder without a biblatex file fails it at the end.
  if (!corpus.exists()) QSKIP("the shared corpus is not there");
  const std::set<std::string> known = BiblatexTypeNames();
  QStringList biblatexFiles;
  for (const QString& name : corpus.entryList({QStringLiteral("*.bib")}, QDir::Files)) {
    FormFixture fixture;
    fixture.StartForm({corpus.filePath(name)});
    CLitmarkDoc& doc = fixture.Doc();
    // The mode is known only once the file is open.
    if (doc.Mode() != DatabaseMode::kBiblatex) continue;
    biblatexFiles.append(name);
    fixture.Activate();
    // Home makes the first row current and Return opens the form on it, so the paging below starts
    // at record 1.
    QTest::keyClick(fixture.Frame().ListView(), Qt::Key_Home);
    QTest::keyClick(fixture.Frame().ListView(), Qt::Key_Return);
    CLitmarkView& form = fixture.Form();
    const CBibDatabase& records = doc.m_records;
    for (int i = 0; i < records.GetCount(); ++i) {
      // Record numbers count from 1. This also checks that the last Page Down moved on by one
      // record.
      QCOMPARE(records.m_nRecord, i + 1);
      const CBibRecord& record = *records.RecordAt(i);
      // A record and its type's definition share slot numbers: the record's slot holds the text,
      // the definition's slot the field name.
      const CBibRecord& type = *doc.m_definitions.RecordAt(record.m_nType);
      const QString where = name + QStringLiteral(": ") + ToQString(record.m_strKey);
      QVERIFY2(known.contains(type.m_strTypeName.str()),
               qPrintable(where + ToQString(" is @" + type.m_strTypeName.str())));
      for (int slot = 0; slot < record.FieldCount(); ++slot) {
        if (record.FieldRef(slot).empty()) continue;
        const QString field = where + QStringLiteral(", field ") + ToQString(type.FieldRef(slot));
        QVERIFY2(slot < form.m_nVisibleRows, qPrintable(field + QStringLiteral(" has no row")));
        QVERIFY2(form.FieldEdit(slot) && form.FieldEdit(slot)->Widget()->isVisible(),
                 qPrintable(field));
        QVERIFY2(!form.FieldEdit(slot)->Text().isEmpty(),
                 qPrintable(field + QStringLiteral(" is not shown")));
        QCOMPARE(form.Label(slot)->text().toLower(), ToQString(type.FieldRef(slot)));
      }
      // The key goes to whatever holds the focus, as a user's would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    }
  }
  // Without this check the test would pass after skipping every file.
  QVERIFY2(!biblatexFiles.isEmpty(), "no corpus file opened in biblatex mode");
  qInfo() << "in biblatex mode:" << biblatexFiles;
}

QTEST_MAIN(TestBiblatexCorpusForm)
#include "tst_biblatex_corpus_form.moc"
