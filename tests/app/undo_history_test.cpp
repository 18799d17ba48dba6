// The undo history: every kind of change taken back and made again exactly
// (the saved bytes prove it), its limits, and the modified flag that follows
// it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/undo_history.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

// Four records whose order in the file differs from their order by key (abel, knuth, lamport,
// zed), so a sort has something to move. The tests count on the positions: knuth is record 1,
// lamport 2, abel 3 and zed 4. Record 1 is an Article, and jacm is the one macro.
const std::string kFour =
    "@string{jacm = {Journal of the ACM}}\n"
    "@article{knuth, author={Donald Knuth}, title={Art}, journal=jacm, year=1968}\n"
    "@book{lamport, author={Leslie Lamport}, title={LaTeX}, publisher={AW}, year=1986}\n"
    "@article{abel, author={Niels Abel}, title={Quintic}, journal={J}, year=1824}\n"
    "@misc{zed, title={Last}}\n";

// Gives each test a new document in a temporary folder. The helpers edit the document between
// building a StepRecorder and calling its Finish; the tests then compare keys, saved bytes and the
// modified flag across undo and redo.
class UndoHistoryTest : public testing::Test {
 protected:
  // m_settings is built with the fixture, before this runs. The document is built here instead,
  // once the definitions file it is given exists.
  void SetUp() override {
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    WriteBytes(m_folder / "litmark.ini", "");
    m_doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                          m_folder / "Litmark.bib");
    m_doc->SetStampsFiles(false);
  }

  // A failed ASSERT returns from this helper alone, not from the test that called it, so the
  // test's later lines still run on a document that was not opened.
  void Open(const std::string& path) {
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path, false);
  }
  void OpenText(const std::string& text) {
    const std::string path = m_folder / "refs.bib";
    WriteBytes(path, text);
    Open(path);
  }

  /// The bytes a save writes now.
  std::string Saved() {
    // Each call writes to a new name (save0.bib, save1.bib and so on), so no save overwrites an
    // earlier one. A save also makes the present state the unmodified one, which moves the point
    // IsModified measures from.
    const std::string path = m_folder / ("save" + std::to_string(m_nSaves++) + ".bib");
    EXPECT_TRUE(m_doc->OnSaveDocument(path));
    return ReadBytes(path);
  }

  // Reads the stored records, not m_work: a key changed in the working record shows here once it
  // has been stored.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < m_doc->m_records.GetCount(); ++i)
      keys.push_back(m_doc->m_records.RecordAt(i)->m_strKey);
    return keys;
  }

  CBibDatabase& Db() { return m_doc->m_records; }
  /// The number of fields of the current record's type.
  int FieldsOfType() {
    // Counts up to the first empty name and stops at 30 at the latest. As names are numbered from
    // 0, the result is also the index where a further field name goes.
    int n = 0;
    while (n < 30 && !Db().FieldName(n).empty()) ++n;
    return n;
  }

  // The changes as the commands make them, each through its recorder.
  void TypeIntoField(int field, const std::string& text) {
    // The recorder is built before the edit and finished after the store, so the whole change lies
    // between the two. An edit made before it would belong to no step.
    StepRecorder step(*m_doc, StepScope::kCurrentRecord,
                      "Typing in " + std::string(Db().FieldName(field)));
    Db().m_work.SetField(field, text);
    Db().StoreRecordCheckingKey();
    step.Finish();
  }
  void ChangeKey(const std::string& key) {
    StepRecorder step(*m_doc, StepScope::kCurrentRecord, "Change key");
    Db().m_work.m_strKey = key;
    Db().StoreRecordCheckingKey();
    step.Finish();
  }
  void ChangeType(int type) {
    StepRecorder step(*m_doc, StepScope::kCurrentRecord, "Change type");
    Db().ChangeType(type);
    Db().StoreRecord();
    step.Finish();
  }
  // An inserted record goes before the current one: at record 3 of four, the new empty record
  // becomes the third. The step covers the record list because the number of records changes.
  void AddRecord(bool insert) {
    StepRecorder step(*m_doc, StepScope::kRecordList, insert ? "Insert record" : "Add record");
    if (insert)
      Db().InsertRecord(true);
    else
      Db().AddRecord(true, false);
    step.Finish();
  }
  /// Deletes the records at indexes (ascending) as the list does: one by
  /// one, walking on; returns their text, as Cut puts it on the clipboard.
  std::string DeleteRecords(const std::vector<int>& indexes) {
    StepRecorder step(*m_doc, StepScope::kRecordList, "Delete records");
    std::string text;
    // Going from the last index to the first keeps the smaller indexes valid while records
    // disappear. For {0, 2} record 3 goes first, then record 1. The returned text is therefore in
    // reverse order, and no indexes give an empty text and no deletion.
    for (std::size_t k = indexes.size(); k-- > 0;) {
      Db().GoToNumber(indexes[k] + 1, true);
      text += RecordText(Db());
      Db().DeleteRecord();
    }
    step.Finish();
    return text;
  }
  void SortByTitle(bool descending) {
    StepRecorder step(*m_doc, StepScope::kRecordList, "Sort");
    // Edits still held in the working record are stored first, so that the sort compares and moves
    // the current values.
    Db().StoreRecord();
    // Field 1 is the second field of the record's type, which is the title for an Article. The
    // view points into the record, so nothing is copied for each comparison.
    Db().SortByText([](const CBibRecord& r) -> std::string_view { return r.FieldRef(1); },
                    descending);
    step.Finish();
  }
  void SortByKey() {
    StepRecorder step(*m_doc, StepScope::kRecordList, "Sort");
    Db().StoreRecord();
    Db().SortByKey();
    Db().GoFirst(true);
    step.Finish();
  }
  // Names and values are two lists matched by index, so both must grow together. The step has the
  // scope of the current record, yet undoing it takes the macro back too, as the test on step
  // names shows.
  void DefineMacro(const std::string& name, const std::string& text) {
    StepRecorder step(*m_doc, StepScope::kCurrentRecord, "Define macro " + name);
    Db().m_astrMacroNames.push_back(name);
    Db().m_astrMacroValues.push_back(text);
    step.Finish();
  }

  /// One random change of the kinds the commands make.
  void RandomStep(std::mt19937& random, std::string& clipboard) {
    // Gives a number from 0 to n - 1. For n of 0 or less it gives 0, since a distribution whose
    // upper bound lies below its lower one is not allowed.
    auto pick = [&](int n) {
      return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(random);
    };
    CBibDatabase& db = Db();
    db.GoToNumber(pick(db.GetCount()) + 1, true);
    int fields = 0;
    while (fields < 30 && !db.FieldName(fields).empty()) ++fields;
    // About one word in three carries a TeX accent, so that undo and the byte comparison also meet
    // text with braces and a backslash.
    const std::string word =
        "w" + std::to_string(pick(100000)) + (pick(3) == 0 ? " {\\\"u}ber" : "");
    switch (pick(11)) {
      case 0:
        if (fields > 0) TypeIntoField(pick(fields), word);
        break;
      case 1:
        // Takes up to five characters after the "w": "w42317" gives "k42317". After a short number
        // the piece reaches into the accent, so "w42" with the accent gives a key holding a space,
        // a brace and a backslash.
        ChangeKey("k" + word.substr(1, 5));
        break;
      case 2:
        // The argument is one less than the number of labels, so the last label is not picked.
        ChangeType(pick(static_cast<int>(db.TypeLabels().size()) - 1));
        break;
      case 3:
        AddRecord(false);
        break;
      case 4:
        AddRecord(true);
        break;
      case 5:
      case 6: {
        std::vector<int> chosen;
        // Each record is chosen with odds of one in a third of the count, but at best one in two.
        // A list of 90 loses about three records, so repeated deletions do not empty a long list
        // at once. The indexes come out ascending, as DeleteRecords needs them.
        for (int i = 0; i < db.GetCount(); ++i)
          if (pick(std::max(2, db.GetCount() / 3)) == 0) chosen.push_back(i);
        const std::string text = DeleteRecords(chosen);
        // When no record was chosen the clipboard keeps its earlier text, so a later paste still
        // has something to insert.
        if (!text.empty()) clipboard = text;
        break;
      }
      case 7:
        if (!clipboard.empty()) static_cast<void>(m_doc->PasteText(clipboard));
        break;
      case 8:
        if (pick(2) == 0)
          SortByKey();
        else
          SortByTitle(pick(2) == 0);
        break;
      case 9:
        DefineMacro("m" + std::to_string(pick(1000)), word);
        break;
      case 10:
        // A batch change as the other commands run them.
        RunDocumentStep(*m_doc, "Replace All", [&] {
          // Changes records 0, 3, 6 and so on directly in the list, without going through m_work,
          // and then the preamble, so one step spans several records and a part outside them.
          for (int i = 0; i < db.GetCount(); i += 3) {
            CBibRecord& record = *db.RecordAt(i);
            record.SetField(0, word + record.GetField(0));
          }
          if (db.GetCount() > 1) db.m_strPreamble += word;
        });
        break;
    }
  }

  // The order of these members matters. m_settings takes its path from m_folder, so the folder
  // comes first; m_doc comes after the objects handed to it, so it is destroyed before them.
  TempFolder m_folder;
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  std::unique_ptr<CLitmarkDoc> m_doc;
  int m_nSaves = 0;
};

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  // With an error code a missing folder gives an empty range instead of an exception, and the
  // caller then skips its test.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(corpus, error))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  // A directory is listed in no particular order; sorting makes the files run in the same order
  // each time.
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(UndoHistoryTest, TwoHundredRandomStepsOnEveryCorpusFileUndoAndRedoToTheSameBytes) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    m_messages.Clear();
    Open(file.string());
    const std::string before = Saved();
    // The seed comes from the file's name, so a failing file meets the same random steps again
    // when run with the same standard library.
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(file.filename().string())));
    std::string clipboard = RecordText(Db());
    for (int i = 0; i < 200; ++i) RandomStep(random, clipboard);
    // Some of the 200 calls change nothing, such as deleting no records or sorting a sorted list,
    // and leave no step. More than 100 must remain for the test to mean something.
    ASSERT_GT(m_doc->History().StepCount(), 100u);
    ASSERT_LE(m_doc->History().StepCount(), 200u);
    const std::string after = Saved();

    while (UndoDocumentStep(*m_doc)) {
    }
    // The save that filled "after" moved the saved state to the last step, so the opened state now
    // counts as modified.
    EXPECT_TRUE(m_doc->IsModified()) << "the file holds the changes now";
    EXPECT_EQ(Saved(), before);
    while (RedoDocumentStep(*m_doc)) {
    }
    EXPECT_EQ(Saved(), after);
  }
}

TEST_F(UndoHistoryTest, EachKindOfStepGoesBackAndForthWithItsCursor) {
  OpenText(kFour);
  const std::string opened = Saved();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"Sort", [&] { SortByKey(); }, {"abel", "knuth", "lamport", "zed"}},
      {"Delete records",
       [&] {
         DeleteRecords({0, 2});
       },
       {"lamport", "zed"}},
      {"Paste",
       [&] {
         // Pasted records go before the current one: with lamport current, p1 and p2 land between
         // knuth and lamport.
         Db().GoToNumber(2, true);
         m_doc->PasteText("@misc{p1, title={A}}\n@misc{p2, title={B}}\n");
       },
       {"knuth", "p1", "p2", "lamport", "abel", "zed"}},
      {"Insert record",
       [&] {
         Db().GoToNumber(3, true);
         AddRecord(true);
       },
       {"knuth", "lamport", "", "abel", "zed"}},
      {"Change key",
       [&] {
         Db().GoToNumber(4, true);
         ChangeKey("omega");
       },
       {"knuth", "lamport", "abel", "omega"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Db().GoToNumber(2, true);
    c.change();
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_TRUE(m_doc->IsModified());
    ASSERT_TRUE(UndoDocumentStep(*m_doc));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"knuth", "lamport", "abel", "zed"}));
    EXPECT_FALSE(m_doc->IsModified()) << "back where the file stands";
    ASSERT_TRUE(RedoDocumentStep(*m_doc));
    EXPECT_EQ(Keys(), c.keys);
    ASSERT_TRUE(UndoDocumentStep(*m_doc));
    // Besides comparing bytes, this save makes the restored state the unmodified one, from which
    // the next case starts.
    EXPECT_EQ(Saved(), opened);
  }
  // The cursor goes back to the record the change was made on.
  Db().GoToNumber(3, true);
  ChangeKey("third");
  // Moving away first shows that undo itself brings the cursor back, here from record 1 to record
  // 3, counted from 1.
  Db().GoToNumber(1, true);
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  EXPECT_EQ(Db().m_nRecord, 3);
  EXPECT_EQ(Db().m_work.m_strKey, "abel");
}

TEST_F(UndoHistoryTest, NamesTheStepsAndSaysNothingWhenNothingChanged) {
  OpenText(kFour);
  EXPECT_FALSE(m_doc->History().CanUndo());
  DefineMacro("cacm", "Communications of the ACM");
  Db().GoToNumber(1, true);
  // Neither this nor the empty batch may leave a step, or the count below would exceed 1 and the
  // macro would not be the next thing to undo.
  ChangeKey("knuth");  // the key it has: no step
  RunDocumentStep(*m_doc, "Replace All", [] {});
  EXPECT_EQ(m_doc->History().StepCount(), 1u);
  EXPECT_EQ(m_doc->History().UndoName(), "Define macro cacm");
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  EXPECT_EQ(m_doc->History().RedoName(), "Define macro cacm");
  EXPECT_EQ(Db().m_astrMacroNames, std::vector<std::string>{"jacm"});
}

TEST_F(UndoHistoryTest, ModifiedFollowsTheHistoryAcrossSaves) {
  OpenText(kFour);
  Db().GoToNumber(1, true);
  ChangeKey("one");
  ChangeKey("two");
  static_cast<void>(Saved());  // saved at "two"
  EXPECT_FALSE(m_doc->IsModified());
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  EXPECT_TRUE(m_doc->IsModified());
  ASSERT_TRUE(RedoDocumentStep(*m_doc));
  EXPECT_FALSE(m_doc->IsModified());
  // A new step after an undo past the save: the saved state cannot come
  // back, and nothing clears the mark.
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  // The document stands at "one" here, so this step replaces the undone "two", which is the saved
  // state. The loop below then passes "one" and "knuth", and both count as modified.
  ChangeKey("three");
  EXPECT_FALSE(m_doc->History().CanRedo());
  while (UndoDocumentStep(*m_doc)) EXPECT_TRUE(m_doc->IsModified());
  // New and Open empty the history; Save does not.
  EXPECT_TRUE(m_doc->History().CanRedo());
  static_cast<void>(Saved());
  EXPECT_TRUE(m_doc->History().CanRedo());
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_FALSE(m_doc->History().CanRedo());
  EXPECT_FALSE(m_doc->History().CanUndo());
}

TEST_F(UndoHistoryTest, HoldsTheNewestThousandSteps) {
  OpenText(kFour);
  Db().GoToNumber(1, true);
  // The keys run from k0 to k1004. The five oldest steps drop out, so a thousand undos lead back
  // to k4, not to knuth.
  for (int i = 0; i < 1005; ++i) ChangeKey("k" + std::to_string(i));
  EXPECT_EQ(m_doc->History().StepCount(), UndoHistory::kMaxSteps);
  int undone = 0;
  while (UndoDocumentStep(*m_doc)) ++undone;
  EXPECT_EQ(undone, 1000);
  EXPECT_EQ(Db().RecordAt(0)->m_strKey, "k4");
  EXPECT_TRUE(m_doc->IsModified()) << "the opened state was dropped with the oldest steps";
}

TEST_F(UndoHistoryTest, DropsTheOldestStepsPastTheMemoryLimit) {
  OpenText(kFour);
  Db().GoToNumber(1, true);
  // A limit of 1 MB, so that the test stays small; steps of about 200 KB
  // (both texts) each: the history keeps four or five of them.
  m_doc->History().SetLimits(UndoHistory::kMaxSteps, std::size_t{1} << 20);
  const std::string big(100000, 'x');
  // Each text ends in another digit, so each call is a real change. A step holds the old and the
  // new text, about 200 KB, and 1,048,576 bytes have room for about five.
  for (int i = 0; i < 10; ++i) TypeIntoField(1, big + std::to_string(i));
  EXPECT_LE(m_doc->History().Bytes(), std::size_t{1} << 20);
  EXPECT_GE(m_doc->History().StepCount(), 4u);
  EXPECT_LT(m_doc->History().StepCount(), 10u);
  // One step larger than the whole limit is still kept: the last change can
  // always be taken back.
  TypeIntoField(1, std::string(2u << 20, 'y'));
  EXPECT_EQ(m_doc->History().UndoName(), "Typing in title") << m_doc->History().StepCount();
  EXPECT_EQ(Db().RecordAt(0)->FieldRef(1).size(), 2u << 20);
  EXPECT_EQ(m_doc->History().StepCount(), 1u);
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  // Storing the 2 MB step pushed out the others, but it carries the text it replaced, so the last
  // of the ten values returns.
  EXPECT_EQ(Db().RecordAt(0)->FieldRef(1), big + "9");
}

TEST_F(UndoHistoryTest, RecordsChangedBehindTheHistorysBackEmptyItInsteadOfBreakingThem) {
  OpenText(kFour);
  SortByKey();
  DeleteRecords({1});
  Db().GoToNumber(1, true);
  // Removes abel without a recorder. The last recorded step, the deletion of knuth, was made on a
  // list of another length.
  Db().DeleteRecord();  // no step: the history no longer fits the records
  const std::vector<std::string> now = Keys();
  m_messages.Clear();
  // The undo must fail as a whole: no record changes, the history is emptied and one message tells
  // the user.
  EXPECT_FALSE(UndoDocumentStep(*m_doc));
  EXPECT_EQ(Keys(), now);
  EXPECT_FALSE(m_doc->History().CanUndo());
  EXPECT_TRUE(m_doc->IsModified());
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_NE(m_messages.Texts().front().find("undo history"), std::string::npos);
}

TEST_F(UndoHistoryTest, BatchStepTakesBackEveryRecordItTouchedAndThePartsBeside) {
  OpenText(kFour);
  const std::string opened = Saved();
  RunDocumentStep(*m_doc, "Clean up 4 records", [&] {
    CBibDatabase& db = Db();
    for (int i = 0; i < db.GetCount(); ++i) db.RecordAt(i)->m_strKey += "X";
    db.GoToNumber(2, false);
    // The key became lamportX earlier in the same step, so undo must restore the record as it was
    // before the step, not as it was when deleted.
    db.DeleteRecord();  // changed first, then removed
    db.m_astrMacroValues[0] = "J. ACM";
    db.m_strPreamble = "\\def\\x{}";
    db.GoToNumber(1, true);  // an Article: it gains a field
    // The index just past the last name adds a name to the type. Type definitions are thus part of
    // what the step takes back and makes again.
    db.SetFieldName(FieldsOfType(), "isbn");
  });
  EXPECT_EQ(Keys(), (std::vector<std::string>{"knuthX", "abelX", "zedX"}));
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  EXPECT_EQ(Saved(), opened);
  Db().GoToNumber(1, true);
  // Counted after the undo: if undo had left isbn in the type, the count after redo could not be
  // one higher.
  const int fields = FieldsOfType();
  ASSERT_TRUE(RedoDocumentStep(*m_doc));
  Db().GoToNumber(1, true);
  EXPECT_EQ(Db().FieldName(fields), "isbn");
  EXPECT_EQ(FieldsOfType(), fields + 1);
}

}  // namespace
