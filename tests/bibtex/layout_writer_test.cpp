// Saving with the layout kept: records that did not change are the bytes
// they were read from, wherever they now stand; changed ones change only
// where they changed; the rest goes as the normalising writer writes it.

#include "bibtex/layout_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "bibtex/parallel_read.h"
#include "bibtex/record_source.h"
#include "model/bib_database.h"

namespace {

class KeptLayout : public ::testing::Test {
 protected:
  void SetUp() override { ReadFile(m_definitions, kDefaultDefinitions); }

  CBibDatabase& Open(std::string_view bytes, const reader::PieceOptions& pieces = {}) {
    m_records.Clear();
    m_records.m_pTypes = &m_definitions;
    m_records.m_bKeepLayout = true;
    ReadFile(m_records, bytes, std::nullopt, pieces);
    return m_records;
  }

  // Sets field name of the record with key to value, as the form does.
  void Set(const std::string& key, std::string_view name, std::string_view value) {
    for (int k = 0; k < m_records.GetCount(); ++k) {
      if (m_records.RecordAt(k)->m_strKey != key) continue;
      m_records.GoToNumber(k + 1, true);
      for (int i = 0; !m_records.FieldName(i).empty(); ++i)
        if (m_records.FieldName(i) == name) {
          m_records.m_work.SetField(i, value);
          if (value.empty()) m_records.m_work.MarkPresentEmpty(i, false);
          m_records.StoreRecord();
          return;
        }
    }
    ADD_FAILURE() << "no field " << name << " in " << key;
  }

  std::string Saved() { return WriteFileKeepingLayoutToString(m_records); }

  CBibDatabase m_definitions;
  CBibDatabase m_records;
};

const std::string kThree =
    "Free text at the top.\n"
    "@string{ams = {American Mathematical Society}}\n"
    "\n"
    "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n"
    "\n"
    "% about b\n"
    "@book{b,\n  title = {Second},\n}\n"
    "\n"
    "@book{a,\n  title = {First},\n}\n"
    "\n"
    "% the end\n";

TEST_F(KeptLayout, SortMovesEachRecordWithTheTextBeforeIt) {
  Open(kThree);
  m_records.SortByKey();
  EXPECT_EQ(Saved(),
            "Free text at the top.\n"
            "@string{ams = {American Mathematical Society}}\n"
            "\n"
            "@book{a,\n  title = {First},\n}\n"
            "\n"
            "% about b\n"
            "@book{b,\n  title = {Second},\n}\n"
            "\n"
            "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n"
            "\n"
            "% the end\n");
}

TEST_F(KeptLayout, ADeletedRecordTakesItsBytesAndTheTextBeforeIt) {
  Open(kThree);
  m_records.GoToNumber(2, true);
  m_records.DeleteRecord();
  EXPECT_EQ(Saved(),
            "Free text at the top.\n"
            "@string{ams = {American Mathematical Society}}\n"
            "\n"
            "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n"
            "\n"
            "@book{a,\n  title = {First},\n}\n"
            "\n"
            "% the end\n");
}

TEST_F(KeptLayout, ANewRecordIsWrittenAsTheNormalisingWriterWritesIt) {
  Open(kThree);
  m_records.GoToNumber(3, true);
  m_records.AddRecord(true, false);
  m_records.m_work.m_strKey = "d";
  m_records.m_work.SetField(0, "X. Writer");
  m_records.StoreRecord();
  const std::string saved = Saved();
  const std::size_t a = saved.find("@book{a,\n  title = {First},\n}\n");
  ASSERT_NE(a, std::string::npos) << saved;
  EXPECT_EQ(saved.substr(0, a), kThree.substr(0, kThree.find("@book{a")));
  EXPECT_NE(saved.find("}\n\n@book{d,\n\tauthor={X. Writer}\n}\n\n% the end\n"), std::string::npos)
      << saved;
}

// A record copied in from another file read with its layout kept stood
// in that file's text, not this one's, even where the two texts have the
// same shape; so does a copy of a record of this file beside it.
TEST_F(KeptLayout, ACopiedRecordUsesNoPlaceOfAnotherText) {
  std::string otherText = kThree;
  otherText.replace(otherText.find("Third"), 5, "Other");
  CBibDatabase other;
  other.m_pTypes = &m_definitions;
  other.m_bKeepLayout = true;
  ReadFile(other, otherText);
  Open(kThree);
  *m_records.RecordAt(0) = *other.RecordAt(0);
  m_records.GoToNumber(3, true);
  m_records.InsertRecord(true);
  *m_records.GetCurrent() = *m_records.RecordAt(1);
  m_records.LoadRecord(true);
  const std::string saved = Saved();
  EXPECT_EQ(saved.find("Third"), std::string::npos) << saved;
  EXPECT_NE(saved.find("@book{c,\n\ttitle={Other},\n\tpublisher= ams\n}"), std::string::npos)
      << saved;
  // The copy of b is written as the writer writes it, b itself as read.
  EXPECT_NE(saved.find("% about b\n@book{b,\n  title = {Second},\n}\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("@book{b,\n\ttitle={Second}\n}"), std::string::npos) << saved;
}

// A record deleted and put back from a copy, as Undo does, is the record
// read again: its bytes and the text before it go wherever it now stands.
TEST_F(KeptLayout, ARecordPutBackFromACopyHasItsPlaceAgain) {
  Open(kThree);
  const CBibRecord kept = *m_records.RecordAt(1);
  m_records.GoToNumber(2, true);
  m_records.DeleteRecord();
  m_records.SortByKey();
  m_records.GoToNumber(2, true);
  m_records.InsertRecord(true);
  *m_records.GetCurrent() = kept;
  m_records.LoadRecord(true);
  EXPECT_EQ(Saved(),
            "Free text at the top.\n"
            "@string{ams = {American Mathematical Society}}\n"
            "\n"
            "@book{a,\n  title = {First},\n}\n"
            "\n"
            "% about b\n"
            "@book{b,\n  title = {Second},\n}\n"
            "\n"
            "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n"
            "\n"
            "% the end\n");
}

// An entry the reader keeps as the file has it (here its key is two words)
// is a record without key or fields; it stays, whatever else changes.
TEST_F(KeptLayout, AnEntryKeptAsWrittenStays) {
  const std::string file =
      "@book{a,\n  title = {First},\n}\n\n@misc{two words, title = {T}}\n\n@book{b,\n  title = "
      "{B},\n}\n";
  Open(file);
  Set("a", "title", "One");
  std::string expected = file;
  expected.replace(expected.find("{First}"), 7, "{One}");
  EXPECT_EQ(Saved(), expected);
}

// Records read from one entry text (a closing brace forgotten) have no bytes
// of their own: they are written as the normalising writer writes them, once,
// wherever they stand.
TEST_F(KeptLayout, RecordsSharingAnEntryTextAreWrittenOnce) {
  for (const std::string before : {"", "% first\n"}) {
    SCOPED_TRACE(before);
    const std::string file = before +
                             "@book{a, title = {Alpha},\n@book{b, title = {Beta}}\n}\n\n@book{c,\n "
                             " title = {Gamma},\n}\n";
    Open(file);
    ASSERT_EQ(m_records.GetCount(), 3);
    Set("c", "title", "Delta");
    const std::string saved = Saved();
    for (const char* text : {"Alpha", "Beta", "Delta"}) {
      const std::size_t at = saved.find(text);
      EXPECT_NE(at, std::string::npos) << text << " in\n" << saved;
      EXPECT_EQ(saved.find(text, at + 1), std::string::npos) << text << " twice in\n" << saved;
    }
    EXPECT_EQ(saved.find("Gamma"), std::string::npos);
    EXPECT_NE(saved.find("@book{c,\n  title = {Delta},\n}\n"), std::string::npos) << saved;
  }
}

TEST_F(KeptLayout, ATypeChangeIsMadeInPlace) {
  Open(kThree);
  m_records.GoToNumber(2, true);
  m_records.m_work.m_nType = m_records.TypeIndex("misc");
  m_records.StoreRecord();
  std::string expected = kThree;
  expected.replace(expected.find("@book{b"), 7, "@misc{b");
  EXPECT_EQ(Saved(), expected);
}

TEST_F(KeptLayout, ChangingBackGivesTheBytesReadAgain) {
  Open(kThree);
  Set("b", "title", "Changed");
  EXPECT_NE(Saved(), kThree);
  Set("b", "title", "Second");
  EXPECT_EQ(Saved(), kThree);
  Set("c", "publisher", "");
  EXPECT_EQ(Saved().find("publisher"), std::string::npos);
  Set("c", "publisher", "#ams");
  EXPECT_EQ(Saved(), kThree);
}

TEST_F(KeptLayout, MacrosChangeInPlace) {
  const std::string file =
      "% macros\n"
      "@string{ams = {American Mathematical Society}}\n"
      "@String( siam = \"SIAM\", acm = \"ACM\" )\n"
      "\n"
      "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n"
      "\n"
      "@string{late = {Defined between records}}\n"
      "@book{b,\n  title = {Second},\n}\n";
  const struct {
    const char* what;
    std::function<void(CBibDatabase&)> change;
    std::string from;
    std::string to;
  } cases[] = {
      {"a value", [](CBibDatabase& db) { db.m_astrMacroValues[0] = "AMS"; },
       "{American Mathematical Society}", "{AMS}"},
      {"a quoted value with an accent",
       [](CBibDatabase& db) { db.m_astrMacroValues[1] = "Soci\xC3\xA9t\xC3\xA9"; }, "\"SIAM\"",
       "\"Soci{\\'e}t{\\'e}\""},
      {"one between records", [](CBibDatabase& db) { db.m_astrMacroValues[3] = "Later"; },
       "{Defined between records}", "{Later}"},
      {"a new one after the last before the records",
       [](CBibDatabase& db) {
         db.m_astrMacroNames.push_back("ieee");
         db.m_astrMacroValues.push_back("IEEE");
       },
       "\"ACM\" )\n", "\"ACM\" )\n@STRING{ ieee = \"IEEE\"}\n"},
      {"one removed with its line",
       [](CBibDatabase& db) {
         db.m_astrMacroNames.erase(db.m_astrMacroNames.begin());
         db.m_astrMacroValues.erase(db.m_astrMacroValues.begin());
       },
       "@string{ams = {American Mathematical Society}}\n", ""},
      {"the last entry before the records removed",
       [](CBibDatabase& db) {
         db.m_astrMacroNames.erase(db.m_astrMacroNames.begin() + 1,
                                   db.m_astrMacroNames.begin() + 3);
         db.m_astrMacroValues.erase(db.m_astrMacroValues.begin() + 1,
                                    db.m_astrMacroValues.begin() + 3);
       },
       "@String( siam = \"SIAM\", acm = \"ACM\" )\n", ""},
      {"one of two in an entry removed",
       [](CBibDatabase& db) {
         db.m_astrMacroNames.erase(db.m_astrMacroNames.begin() + 1);
         db.m_astrMacroValues.erase(db.m_astrMacroValues.begin() + 1);
       },
       "siam = \"SIAM\", ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(file);
    c.change(m_records);
    std::string expected = file;
    expected.replace(expected.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(Saved(), expected);
  }
}

// A macro defined in the text before a record that is deleted is not lost:
// it goes where new macros go.
TEST_F(KeptLayout, AMacroBeforeADeletedRecordStays) {
  const std::string file =
      "@string{ams = {AMS}}\n\n@book{c,\n  title = {Third},\n}\n\n"
      "@string{late = {Defined between records}}\n@book{b,\n  title = {Second},\n}\n";
  Open(file);
  m_records.GoToNumber(2, true);
  m_records.DeleteRecord();
  EXPECT_EQ(Saved(),
            "@string{ams = {AMS}}\n@STRING{ late = \"Defined between records\"}\n\n"
            "@book{c,\n  title = {Third},\n}\n");
}

TEST_F(KeptLayout, AChangedPreambleReplacesTheTextBeforeTheRecords) {
  Open(kThree);
  m_records.m_strPreamble = "Other text.\n@preamble{\"\\newcommand{\\x}{x}\"}";
  std::string expected = kThree;
  expected.replace(0, expected.find("\n\n@book{c"),
                   "Other text.\n@string{ams = {American Mathematical "
                   "Society}}\n@preamble{\"\\newcommand{\\x}{x}\"}");
  EXPECT_EQ(Saved(), expected);
}

TEST_F(KeptLayout, PlacesReadOnEveryCoreAreTheFilesOwn) {
  std::string text;
  for (int k = 0; k < 4000; ++k)
    text += "% record " + std::to_string(k) + "\n@article{key" + std::to_string(k) +
            ",\n  author = {A. Author and B. Author},\n  title  = \"A title of record " +
            std::to_string(k) + "\",\n  year   = 2000,\n}\n\n";
  reader::PieceOptions pieces;
  pieces.threads = 4;
  pieces.minPieceBytes = 4096;
  pieces.measureCores = false;
  Open(text, pieces);
  ASSERT_EQ(m_records.GetCount(), 4000);
  EXPECT_EQ(Saved(), text);
  Set("key2999", "year", "#2001");
  std::string expected = text;
  const std::size_t at = expected.find("year   = 2000", expected.find("@article{key2999,"));
  expected.replace(at, 13, "year   = 2001");
  EXPECT_EQ(Saved(), expected);
  m_records.SortByText([](const CBibRecord& r) -> std::string_view { return r.FieldRef(0); }, true);
  EXPECT_EQ(Saved().size(), expected.size());
}

// The record's source shows the record as the file has it, with what was
// changed in it made there.
TEST_F(KeptLayout, RecordSourceIsTheRecordsOwnBytes) {
  Open(kThree);
  m_records.GoToNumber(1, true);
  EXPECT_EQ(RecordSourceText(m_records), "@book{c,\n  title = {Third},\n  publisher = ams,\n}\n");
  Set("c", "title", "3rd");
  m_records.GoToNumber(1, true);
  EXPECT_EQ(RecordSourceText(m_records), "@book{c,\n  title = {3rd},\n  publisher = ams,\n}\n");
  m_records.m_bKeepLayout = false;
  Open(kThree).m_pLayout.reset();
  m_records.GoToNumber(1, true);
  EXPECT_EQ(RecordSourceText(m_records), RecordText(m_records));
}

TEST_F(KeptLayout, OffKeepsNothingOfTheFile) {
  m_records.m_pTypes = &m_definitions;
  ReadFile(m_records, kThree);
  EXPECT_EQ(m_records.m_pLayout, nullptr);
  for (int k = 0; k < m_records.GetCount(); ++k) EXPECT_FALSE(m_records.RecordAt(k)->m_source);
  EXPECT_EQ(Saved(), WriteFileToString(m_records));
}

// A macro's text is written back as the file had it, by either writer,
// until the user changes the macro's value.
TEST_F(KeptLayout, MacroTextsStayAsWritten) {
  const std::string file =
      "@string{kol = \"K{\\\"o}lodziejska\"}\n@string{yr = {1999}}\n@misc{m, author = kol}\n";
  m_records.m_pTypes = &m_definitions;
  ReadFile(m_records, file);
  ASSERT_EQ(m_records.m_astrMacroValues[0], "K\xC3\xB6lodziejska");
  std::string saved = WriteFileToString(m_records);
  EXPECT_NE(saved.find("@STRING{ kol = {K{\\\"o}lodziejska}}\n@STRING{ yr = \"1999\"}\n"),
            std::string::npos)
      << saved;
  m_records.m_astrMacroValues[0] = "K\xC3\xB6lodziejski";
  saved = WriteFileToString(m_records);
  EXPECT_NE(saved.find("@STRING{ kol = {K{\\\"o}lodziejski}}"), std::string::npos) << saved;
}

// ---- Random edits of the corpus ---------------------------------------

// What a database says, record by record: type, key and each field by name,
// and the macros; the text between records aside, which the two writers
// place alike but space differently.
std::vector<std::string> Contents(const CBibDatabase& definitions, std::string_view bytes) {
  CBibDatabase types;
  ReadFile(types, kDefaultDefinitions);
  static_cast<void>(definitions);
  CBibDatabase records;
  records.m_pTypes = &types;
  ReadFile(records, bytes);
  // A new macro goes before the records with the layout kept, after the
  // others when normalised: macros are compared as a set.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < records.m_astrMacroNames.size(); ++i)
    out.push_back("@string " + records.m_astrMacroNames[i] + " = " + records.m_astrMacroValues[i]);
  std::sort(out.begin(), out.end());
  for (int k = 0; k < records.GetCount(); ++k) {
    records.GoToNumber(k + 1, true);
    if (IsEmptyRecord(records)) continue;
    std::map<std::string, std::string> fields;
    for (int i = 0; !records.FieldName(i).empty(); ++i)
      if (!records.FieldValue(i).empty() || records.m_work.IsPresentEmpty(i))
        fields[std::string(records.FieldName(i))] = records.FieldValue(i);
    std::string line = "@" + records.TypeName() + "{" + records.m_work.m_strKey;
    for (const auto& [name, value] : fields) line += ", " + name + "=" + value;
    line += " | " + records.m_work.m_strInside.str();
    out.push_back(line);
  }
  return out;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whatever is changed, a save with the layout kept reads back as the same
// database as the normalising writer's save of it.
TEST_F(KeptLayout, RandomEditsOfTheCorpusReadBackAsTheNormalisedSaveDoes) {
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  std::mt19937 random(22);
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bib") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = ReadAll(entry.path());
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(trial);
      Open(bytes);
      if (m_records.GetCount() < 2) break;
      for (int edit = 0; edit < 12; ++edit) {
        const int number =
            1 + static_cast<int>(random() % static_cast<unsigned>(m_records.GetCount()));
        m_records.GoToNumber(number, true);
        CBibRecord& work = m_records.m_work;
        const int fields = m_records.SlotCount();
        const int i = fields > 0 ? static_cast<int>(random() % static_cast<unsigned>(fields)) : 0;
        switch (random() % 8) {
          case 0:
          case 1:
          case 2:
            if (fields > 0)
              work.SetField(i, "Edited " + std::to_string(edit) + " {with} \"quotes\"");
            break;
          case 3:
          case 4:
            if (fields > 0) {
              work.SetField(i, "");
              work.MarkPresentEmpty(i, false);
            }
            break;
          case 5:
            work.m_strKey += "x";
            break;
          case 6:
            if (fields > 0) work.SetField(i, "#1999");
            break;
          default:
            if (m_records.GetCount() > 2) {
              m_records.DeleteRecord();
              continue;
            }
        }
        m_records.StoreRecord();
      }
      if (trial % 2 == 1) m_records.SortByKey();
      if (trial % 4 == 3 && !m_records.m_astrMacroNames.empty()) {
        m_records.m_astrMacroValues[0] = "Changed macro";
        m_records.m_astrMacroNames.push_back("added");
        m_records.m_astrMacroValues.push_back("Added macro");
      }
      if (trial % 4 == 2 && m_records.m_astrMacroNames.size() > 1) {
        m_records.m_astrMacroNames.erase(m_records.m_astrMacroNames.begin() + 1);
        m_records.m_astrMacroValues.erase(m_records.m_astrMacroValues.begin() + 1);
      }
      if (trial % 3 == 2) m_records.m_strPreamble += "% one more line";
      const std::string kept = Saved();
      const std::string normalised = WriteFileToString(m_records);
      EXPECT_EQ(Contents(m_definitions, kept), Contents(m_definitions, normalised));
    }
  }
}

}  // namespace
