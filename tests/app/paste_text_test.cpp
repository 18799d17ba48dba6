// Pasting a BibTeX text into the document: what comes in, what is said, and
// that a text the reader cannot read leaves the document as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Keys = std::vector<std::string>;

// Three keys in a known order and one macro. The fixture makes the middle record, b, the current
// one, so text inserted before it can be mistaken neither for an append nor for a prepend: pasting
// p gives a, p, b, c.
const std::string kThree =
    "@string{acm = {ACM Press}}\n"
    "@article{a, author={Ann}, title={One}, journal=acm, year=2001}\n"
    "@article{b, author={Bob}, title={Two}, journal={J}, year=2002}\n"
    "@article{c, author={Cy}, title={Three}, journal={J}, year=2003}\n";

/// A record whose key is longer than any name the reader takes.
std::string RecordWithTooLongKey() { return "@article{" + std::string(10050, 'k') + ", title={T}}\n"; }

// Opens a real file of three records, stands on the second and empties the message log, so what a
// test finds afterwards comes from its own calls. m_folder is declared first because the recovery
// path and the settings are built from it. m_doc comes last and is therefore destroyed before the
// settings, messages, chooser and wait cursor it was given.
class PasteTextTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    // Written before the document is made, though m_settings already holds the path. The autosave
    // test moves its clock in whole hours, far past these 60 seconds.
    WriteBytes(m_folder / "litmark.ini", "[Settings]\nAutosave Seconds=60\n");
    m_doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                          m_folder / "Litmark.bib");
    m_doc->SetRecoveryFolder(m_recovery);
    const std::string path = m_folder / "refs.bib";
    WriteBytes(path, kThree);
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path, false);
    // GoToNumber counts from one, so this is b; RecordAt, used in KeysNow, counts from zero.
    m_doc->m_records.GoToNumber(2, true);
    m_messages.Clear();
  }

  // Reads the keys of the stored records in document order. The working copy in m_work is not
  // looked at here, so tests check it separately.
  Keys KeysNow() const {
    Keys keys;
    for (int i = 0; i < m_doc->m_records.GetCount(); ++i) keys.push_back(m_doc->m_records.RecordAt(i)->m_strKey);
    return keys;
  }

  // A recovery folder that does not exist yet counts as zero files. The check has to come first,
  // because a directory_iterator made without an error code throws when the folder is missing.
  std::size_t RecoveryFiles() const {
    std::error_code error;
    if (!std::filesystem::is_directory(m_recovery, error)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_recovery),
                                                  std::filesystem::directory_iterator()));
  }

  TempFolder m_folder;
  std::string m_recovery = m_folder / "recovery";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  std::unique_ptr<CLitmarkDoc> m_doc;
};

// One text to paste and everything expected of it. pasted serves twice: as PasteText's return
// value and as the distance by which the current record moves down.
struct PastedCase {
  const char* name;
  std::string text;
  int pasted;
  Keys keys;
  std::vector<std::string> statuses;
};

class PasteCases : public PasteTextTest, public testing::WithParamInterface<PastedCase> {};

TEST_P(PasteCases, InsertsBeforeTheCurrentRecordAndSaysHowMany) {
  const PastedCase& c = GetParam();
  EXPECT_EQ(m_doc->PasteText(c.text), c.pasted);
  EXPECT_EQ(KeysNow(), c.keys);
  // The record that was current stays current, behind the new ones.
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "b");
  // Two pasted records take numbers 2 and 3, which moves b from 2 to 4.
  EXPECT_EQ(m_doc->m_records.m_nRecord, 2 + c.pasted);
  EXPECT_TRUE(m_doc->m_records.m_bAppend);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_EQ(m_messages.m_statuses, c.statuses);
}

// In the last case the pasted c takes number 2 and pushes the document's own c from 3 to 4. The
// status names that new number, so the duplicate has to be looked up after the insertion. The
// duplicate is kept, not refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasteCases,
    testing::Values(
        PastedCase{"OneRecord", "@book{p, title={P}, publisher={Q}, year=1999}", 1, {"a", "p", "b", "c"},
                   {"Pasted 1 record."}},
        PastedCase{"TwoRecordsInTheirOrder", "@misc{p, note={P}}\n\n@misc{q, note={Q}}\n", 2,
                   {"a", "p", "q", "b", "c"}, {"Pasted 2 records."}},
        PastedCase{"AKeyTheDocumentHasIsPointedOut", "@misc{c, note={C too}}", 1, {"a", "c", "b", "c"},
                   {"Pasted 1 record.", "Key c is also used by record 4."}}),
    [](const testing::TestParamInfo<PastedCase>& info) { return std::string(info.param.name); });

// A text the reader abandons (a key longer than the name limit) used to
// throw out of the paste and end the program.
TEST_F(PasteTextTest, AnUnreadableTextSaysWhyAndChangesNothing) {
  const CBibDatabase& db = m_doc->m_records;
  // The first text fails on its only record. The second has a good macro and a good record before
  // the fault, so both must be taken out again: ieee may not remain among the macros, nor p among
  // the keys.
  for (const std::string& text : {RecordWithTooLongKey(),
                                  "@string{ieee = {IEEE}}\n@misc{p, note={P}}\n" + RecordWithTooLongKey()}) {
    m_messages.Clear();
    EXPECT_EQ(m_doc->PasteText(text), 0);
    EXPECT_EQ(KeysNow(), (Keys{"a", "b", "c"}));
    EXPECT_EQ(db.m_astrMacroNames, std::vector<std::string>{"acm"});
    EXPECT_EQ(db.m_nRecord, 2);
    EXPECT_EQ(db.m_work.m_strKey, "b");
    EXPECT_TRUE(db.m_bAppend) << "later reads append again";
    EXPECT_FALSE(m_doc->IsModified());
    // back() on an empty vector is undefined, hence the fatal check. Only the last entry is
    // compared, which leaves room for messages the reader gives before the paste is given up.
    ASSERT_FALSE(m_messages.m_entries.empty());
    EXPECT_EQ(m_messages.m_entries.back().kind, Kind::Warning);
    EXPECT_EQ(m_messages.m_entries.back().text,
              "Nothing was pasted: a key or name in the text on the clipboard is longer than "
              "the longest one a record can hold. The document is unchanged.");
    EXPECT_TRUE(m_messages.m_statuses.empty());
  }
}

TEST_F(PasteTextTest, ATextWithoutRecordsSaysSoAndChangesNothing) {
  // The third text does define a macro, yet without a record nothing of it is kept: the macro list
  // must still be acm alone.
  for (const std::string text : {"", "just some words", "@string{ieee = {IEEE}}", "@comment{a note}"}) {
    m_messages.Clear();
    EXPECT_EQ(m_doc->PasteText(text), 0) << text;
    EXPECT_EQ(KeysNow(), (Keys{"a", "b", "c"}));
    EXPECT_EQ(m_doc->m_records.m_astrMacroNames, std::vector<std::string>{"acm"});
    EXPECT_EQ(m_doc->m_records.m_strPreamble, "");
    EXPECT_EQ(m_doc->m_records.GetError(), "");
    EXPECT_FALSE(m_doc->IsModified()) << text;
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"The clipboard holds no BibTeX record to paste."});
  }
}

// The reader asks whether to go on after a fault in a record; while that
// question is open the program's event loop runs its timers, and an
// autosave then would write a database half read.
TEST_F(PasteTextTest, NoAutosaveRunsWhileTheReaderAsks) {
  using std::chrono::hours;
  // The timer takes the time as an argument, so the test can jump ahead by hours without sleeping.
  const auto start = std::chrono::steady_clock::now();
  m_doc->SetModifiedFlag(true);
  m_doc->OnAutosaveTimer(start);  // the interval starts
  ASSERT_EQ(RecoveryFiles(), 0u);

  // Answers each yes/no question with yes, but first runs the callback. That puts a timer tick in
  // the middle of the read, as an event loop running under an open question would.
  class AutosavingMessages final : public Messages {
   public:
    explicit AutosavingMessages(std::function<void()> onQuestion) : m_onQuestion(std::move(onQuestion)) {}
    void Warning(const std::string&) override {}
    void Message(const std::string&) override {}
    bool AskYesNo(const std::string&) override {
      ++m_questions;
      m_onQuestion();
      return true;
    }
    Answer AskYesNoCancel(const std::string&) override { return Answer::Yes; }
    int m_questions = 0;

   private:
    std::function<void()> m_onQuestion;
  };
  // No expected count equals 99, so the check below also fails when the callback never ran.
  std::size_t filesDuringQuestion = 99;
  AutosavingMessages asking([&] {
    m_doc->OnAutosaveTimer(start + hours(1));
    filesDuringQuestion = RecoveryFiles();
  });
  // Only the database's messages are redirected. They must be set back before the test ends,
  // because asking is a local and is destroyed before m_doc.
  m_doc->m_records.SetMessages(&asking);
  // The blank inside the field name is the fault that raises the question. The answer yes lets the
  // reader go on, so the record still counts as pasted.
  EXPECT_EQ(m_doc->PasteText("@misc{p, no te = {P}}"), 1);
  m_doc->m_records.SetMessages(&m_messages);
  EXPECT_EQ(asking.m_questions, 1);
  EXPECT_EQ(filesDuringQuestion, 0u);

  // Once the paste is over the autosave goes on as before.
  m_doc->OnAutosaveTimer(start + hours(2));
  // Only the count after both ticks is checked, so the first may merely restart the interval.
  m_doc->OnAutosaveTimer(start + hours(3));
  EXPECT_EQ(RecoveryFiles(), 1u);
}

}  // namespace
