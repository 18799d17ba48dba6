#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "model/database_check.h"
#include "model/text.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

const CBibRecord* TypeNamed(const CBibDatabase& types, std::string_view name) {
  for (int t = 0; t < types.GetCount(); ++t)
    if (types.RecordAt(t)->m_strTypeName == name) return types.RecordAt(t);
  return nullptr;
}

bool HasField(const CBibRecord& type, std::string_view name) {
  for (int i = 0; i < type.FieldCount(); ++i)
    if (type.FieldRef(i) == name) return true;
  return false;
}

/// The text of the field name in record, whose type is type.
std::string FieldOf(const CBibRecord& record, const CBibRecord& type, std::string_view name) {
  for (int i = 0; i < type.FieldCount() && i < record.FieldCount(); ++i)
    if (type.FieldRef(i) == name) return record.GetField(i);
  return "(none)";
}

std::size_t Occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

/// A document whose definitions file is the built-in BibTeX set, as the
/// program writes it at its first start, with the user's own types after it.
class DatabaseModeDocument : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GuardMappedFiles());
    UseDefinitions("");
  }

  void UseDefinitions(const std::string& ownTypes) {
    WriteBytes(m_definitionsPath, ownTypes + std::string(kDefaultDefinitions));
    m_doc =
        std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait, m_definitionsPath);
    ASSERT_TRUE(m_doc->OnNewDocument());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_folder / name;
    WriteBytes(path, bytes);
    return path;
  }

  /// Opens bytes as a file, named as the document names it afterwards.
  void Open(const std::string& bytes) {
    const std::string path = Write("refs.bib", bytes);
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path);
  }

  const CBibRecord& Record(int index) { return *m_doc->m_records.RecordAt(index); }
  std::string TypeOf(int index) {
    return m_doc->m_definitions.RecordAt(Record(index).m_nType)->m_strTypeName;
  }

  TempFolder m_folder;
  std::string m_definitionsPath = m_folder / "Litmark.bib";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  std::unique_ptr<CLitmarkDoc> m_doc;
};

TEST_F(DatabaseModeDocument, OpenTakesTheModeTheFileShowsAndReadsBiblatexTypesAsRecords) {
  struct Case {
    const char* file;
    DatabaseMode mode;
    const char* reason;
    int records;             // records read (entries kept as text are not counted)
    const char* secondType;  // the type of the second record, when there is one
  };
  const std::vector<Case> cases = {
      {"@article{a, author={A}, title={T}, journal={J}, year=2001}\n"
       "@online{o, title={Site}, url={https://example.org}}\n",
       DatabaseMode::kBiblatex, "the entry type online", 2, "online"},
      {"@article{a, author={A}, title={T}, journaltitle={J}, date={2024-03}}\n"
       "@thesis{t, author={B}, title={Th}, type={phdthesis}, institution={U}, date=2020}\n",
       DatabaseMode::kBiblatex, "the field journaltitle", 2, "thesis"},
      {"@comment{litmark-mode: biblatex}\n@article{a, author={A}, title={T}, journal={J}, "
       "year=2001}\n"
       "@report{r, author={C}, title={R}, type={techreport}, institution={I}, date=2021}\n",
       DatabaseMode::kBiblatex, "the litmark-mode comment", 2, "report"},
      // The user's word wins over what the records show: the entry stays text.
      {"@comment{litmark-mode: bibtex}\n@article{a, author={A}, title={T}, journal={J}, "
       "year=2001}\n"
       "@online{o, title={Site}}\n",
       DatabaseMode::kBibTeX, "", 1, nullptr},
      {"@article{a, author={A}, title={T}, journal={J}, year=2001}\n"
       "@book{b, author={B}, title={Bk}, publisher={P}, year=2002}\n",
       DatabaseMode::kBibTeX, "", 2, "book"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    m_messages.Clear();
    Open(c.file);
    EXPECT_EQ(m_doc->Mode(), c.mode);
    EXPECT_EQ(m_doc->ModeReason(), c.reason);
    ASSERT_EQ(m_doc->m_records.GetCount(), c.records);
    EXPECT_EQ(TypeOf(0), "article");
    if (c.secondType) {
      EXPECT_EQ(TypeOf(1), c.secondType);
    }
    EXPECT_EQ(TypeNamed(m_doc->m_definitions, "online") != nullptr,
              c.mode == DatabaseMode::kBiblatex);
    const std::string loaded = m_doc->LoadedCountText();
    const std::string said = std::string(" refs.bib opened in biblatex mode (") + c.reason + ").";
    EXPECT_EQ(loaded.find(c.mode == DatabaseMode::kBiblatex ? said : std::string("biblatex")) !=
                  std::string::npos,
              c.mode == DatabaseMode::kBiblatex)
        << loaded;
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(m_messages.m_entries.empty()) << m_messages.Texts().front();
  }
  // New forgets the mode and the biblatex types.
  ASSERT_TRUE(m_doc->OnNewDocument());
  Open("@online{o, title={Site}, url={https://example.org}}\n");
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_EQ(m_doc->Mode(), DatabaseMode::kBibTeX);
  EXPECT_EQ(TypeNamed(m_doc->m_definitions, "online"), nullptr);
  EXPECT_TRUE(HasField(*TypeNamed(m_doc->m_definitions, "article"), "journal"));
}

TEST_F(DatabaseModeDocument, InBiblatexModeTheUsersChangedTypesWinAndCopiesOfTheBuiltInOnesDoNot) {
  // The user's own online type, and an article whose fields the user changed
  // (it stands before the built-in copy, which the reader then ignores).
  UseDefinitions("@online{MyOnline,title=R,url=R,archive=O}\n");
  Open(
      "@online{o, title={Site}, url={https://example.org}, archive={W}}\n"
      "@book{b, author={B}, title={Bk}, location={Here}, date={2020}}\n");
  ASSERT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
  const CBibRecord& online = *TypeNamed(m_doc->m_definitions, "online");
  EXPECT_EQ(online.m_strKey, "MyOnline");
  EXPECT_TRUE(HasField(online, "archive"));
  EXPECT_FALSE(HasField(online, "urldate"));
  // The book was the built-in BibTeX one: it has biblatex's fields now, so
  // that location and date have their places in the form.
  const CBibRecord& book = *TypeNamed(m_doc->m_definitions, "book");
  EXPECT_TRUE(HasField(book, "location"));
  EXPECT_TRUE(HasField(book, "date"));
  ASSERT_EQ(m_doc->m_records.GetCount(), 2);
  EXPECT_EQ(TypeOf(0), "online");
  EXPECT_EQ(FieldOf(Record(1), book, "location"), "Here");
}

TEST_F(DatabaseModeDocument, TheSecondReadOfABiblatexFileTellsTheUserNothingTwice) {
  // The reader warns about the entry it cannot finish, once.
  Open(
      "@online{o, title={Site}, url={https://example.org}}\n"
      "@misc{m, title={A}, note={never closed}\n");
  ASSERT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
  ASSERT_FALSE(m_messages.m_entries.empty());
  const std::vector<std::string> texts = m_messages.Texts();
  for (const std::string& text : texts)
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text;
  EXPECT_EQ(TypeOf(0), "online");
}

TEST_F(DatabaseModeDocument, ChangingTheModeWritesTheCommentOnceAndAPlainSaveNever) {
  const std::string classic = "@article{a, author={A}, title={T}, journal={J}, year=2001}\n";
  Open(classic);
  const std::string path = m_doc->GetPathName();
  ASSERT_EQ(m_doc->Mode(), DatabaseMode::kBibTeX);
  EXPECT_FALSE(m_doc->ChangeDatabaseMode(DatabaseMode::kBibTeX)) << "the mode it is in";
  EXPECT_FALSE(m_doc->IsModified());

  // A plain save of a modified document in either mode adds nothing.
  m_doc->SetModifiedFlag(true);
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  EXPECT_EQ(ReadBytes(path).find("litmark-mode"), std::string::npos);
  Open("@online{o, title={Site}, url={https://example.org}}\n");
  m_doc->SetModifiedFlag(true);
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  EXPECT_EQ(ReadBytes(path).find("litmark-mode"), std::string::npos);

  Open(classic);
  ASSERT_TRUE(m_doc->ChangeDatabaseMode(DatabaseMode::kBiblatex));
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
  EXPECT_NE(TypeNamed(m_doc->m_definitions, "online"), nullptr);
  EXPECT_TRUE(HasField(*TypeNamed(m_doc->m_definitions, "article"), "journaltitle"));
  ASSERT_EQ(m_doc->m_records.GetCount(), 1);
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "a");
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  std::string saved = ReadBytes(path);
  EXPECT_EQ(saved.rfind("@comment{litmark-mode: biblatex}\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("journal={J}"), std::string::npos) << saved;

  // Read again, the comment decides; changed back, the one comment says so.
  ASSERT_TRUE(m_doc->OnOpenDocument(path));
  EXPECT_EQ(m_doc->ModeReason(), "the litmark-mode comment");
  ASSERT_TRUE(m_doc->ChangeDatabaseMode(DatabaseMode::kBibTeX));
  EXPECT_TRUE(HasField(*TypeNamed(m_doc->m_definitions, "article"), "journal"));
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  saved = ReadBytes(path);
  EXPECT_EQ(Occurrences(saved, "litmark-mode"), 1u) << saved;
  EXPECT_NE(saved.find("@comment{litmark-mode: bibtex}"), std::string::npos) << saved;
  ASSERT_TRUE(m_doc->OnOpenDocument(path));
  EXPECT_EQ(m_doc->Mode(), DatabaseMode::kBibTeX);
}

TEST_F(DatabaseModeDocument, GoingBackToBibTeXKeepsTheRecordsOfBiblatexTypes) {
  Open(
      "@online{o, title={Site}, url={https://example.org}}\n"
      "@article{a, author={A}, title={T}, journaltitle={J}, date={2024}}\n");
  ASSERT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
  m_doc->m_records.GoToNumber(2, true);
  ASSERT_TRUE(m_doc->ChangeDatabaseMode(DatabaseMode::kBibTeX));
  ASSERT_EQ(m_doc->m_records.GetCount(), 2);
  EXPECT_EQ(TypeOf(0), "online");
  EXPECT_EQ(m_doc->m_records.m_nRecord, 2) << "the current record stays";
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "a");
  // journaltitle has no place in BibTeX's article, and is kept.
  ASSERT_TRUE(m_doc->OnSaveDocument(m_doc->GetPathName()));
  EXPECT_NE(ReadBytes(m_doc->GetPathName()).find("journaltitle={J}"), std::string::npos);
}

/// The names that type holds more than once.
std::vector<std::string> RepeatedNames(const CBibRecord& type) {
  std::vector<std::string> names, repeated;
  for (int i = 0; i < type.FieldCount(); ++i) {
    const std::string name(type.FieldRef(i));
    if (name.empty()) continue;
    if (std::find(names.begin(), names.end(), name) != names.end()) repeated.push_back(name);
    names.push_back(name);
  }
  return repeated;
}

TEST_F(DatabaseModeDocument, BiblatexTypesReplaceTheClassicOnesWholeAndEachFieldKeepsItsName) {
  // Read first with the classic types, the article meets journaltitle and
  // date; in biblatex mode it is biblatex's article all the same, with all
  // its 39 fields, and number stays number.
  const std::string file =
      "@article{a, author={A}, title={T}, journaltitle={J}, date={2019}, number={3}, "
      "isbn={0-306-40615-2}}\n"
      "@book{b, author={B}, title={Bk}, publisher={P}, date={2002}, pagetotal={9}}\n";
  for (const bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "File > Database Mode" : "opened");
    if (switched) {
      Open("@comment{litmark-mode: bibtex}\n" + file);
      ASSERT_TRUE(m_doc->ChangeDatabaseMode(DatabaseMode::kBiblatex));
    } else {
      Open(file);
    }
    ASSERT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
    const CBibRecord& article = *TypeNamed(m_doc->m_definitions, "article");
    EXPECT_TRUE(RepeatedNames(article).empty()) << RepeatedNames(article).front();
    EXPECT_FALSE(HasField(article, "journal"));
    EXPECT_TRUE(RepeatedNames(*TypeNamed(m_doc->m_definitions, "book")).empty());
    EXPECT_EQ(FieldOf(Record(0), article, "number"), "3");
    EXPECT_EQ(FieldOf(Record(0), article, "isbn"), "0-306-40615-2");
    EXPECT_EQ(FieldOf(Record(0), article, "journaltitle"), "J");
    // The date stands for the year biblatex requires with it.
    for (const Finding& finding : CheckDatabase(m_doc->m_records, m_doc->Mode()))
      ADD_FAILURE() << finding.key << " " << finding.field << ": " << finding.problem;
  }
  // And back: the classic article again, its fields by their names.
  ASSERT_TRUE(m_doc->ChangeDatabaseMode(DatabaseMode::kBibTeX));
  const CBibRecord& classic = *TypeNamed(m_doc->m_definitions, "article");
  EXPECT_TRUE(HasField(classic, "journal"));
  EXPECT_TRUE(RepeatedNames(classic).empty()) << RepeatedNames(classic).front();
  EXPECT_EQ(FieldOf(Record(0), classic, "number"), "3");
  EXPECT_EQ(FieldOf(Record(0), classic, "journaltitle"), "J");
}

TEST_F(DatabaseModeDocument, TheBiblatexCorpusFileOpensInBiblatexModeWithEveryRecordOfAKnownType) {
  const std::filesystem::path file =
      LITMARK_SHARED_DIR "/corpus/texlive-bibtex-extra__biblatex-dw-examples-dw.bib";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the shared corpus is not there";
  ASSERT_TRUE(m_doc->OnOpenDocument(file.string()));
  EXPECT_EQ(m_doc->Mode(), DatabaseMode::kBiblatex);
  EXPECT_FALSE(m_doc->ModeReason().empty());
  // Every entry of the file but its @string and @preamble is a record.
  const std::string bytes = ReadBytes(file.string());
  int entries = 0;
  for (std::size_t at = bytes.find("\n@"); at != std::string::npos;
       at = bytes.find("\n@", at + 1)) {
    const std::string name = text::ToLower(bytes.substr(at + 2, 8));
    if (name.rfind("string", 0) != 0 && name.rfind("preamble", 0) != 0 &&
        name.rfind("comment", 0) != 0)
      ++entries;
  }
  EXPECT_EQ(m_doc->m_records.GetCount(), entries);
  EXPECT_EQ(m_doc->m_records.m_strUnreadText, "");
  for (int i = 0; i < m_doc->m_records.GetCount(); ++i) {
    const CBibRecord& record = Record(i);
    EXPECT_EQ(record.m_strExtra.str().find('@'), std::string::npos) << record.m_strKey;
    EXPECT_EQ(record.m_strLeading.str().find('@'), std::string::npos) << record.m_strKey;
  }
}

}  // namespace
