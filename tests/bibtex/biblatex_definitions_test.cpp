// The built-in biblatex entry types, read as the definitions file is, and
// telling a biblatex database from a classic one.

#include "bibtex/biblatex_definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "bibtex/definitions_merge.h"
#include "model/bib_database.h"
#include "model/database_mode.h"

namespace {

// Searches in order and returns the first type whose name matches exactly, so callers must pass
// the name as m_strTypeName holds it. An unknown name gives null, which the tests check before
// they use the pointer.
const CBibRecord* TypeNamed(const CBibDatabase& types, std::string_view name) {
  for (int t = 0; t < types.GetCount(); ++t)
    if (types.RecordAt(t)->m_strTypeName == name) return types.RecordAt(t);
  return nullptr;
}

// "author=R,title=R,..." of a type.
std::string Fields(const CBibRecord& type) {
  std::string s;
  for (int i = 0; i < type.FieldCount(); ++i) {
    if (i) s += ',';
    s += type.FieldRef(i);
    s += '=';
    // substr gives an empty string when i is just past the last letter, so a type one letter short
    // shows up as "field=" in the comparison.
    s += type.m_strExtra.str().substr(static_cast<std::size_t>(i), 1);
  }
  return s;
}

// Keeps only the fields of kind R or r, in the type's own order. Fields author, title, date, note
// with the letters RRrO give "author title date?". The index into m_strExtra has no range check,
// so the type must have a letter for each field.
std::string Required(const CBibRecord& type) {
  std::string s;
  for (int i = 0; i < type.FieldCount(); ++i) {
    const char kind = type.m_strExtra.str()[static_cast<std::size_t>(i)];
    if (kind != 'R' && kind != 'r') continue;
    if (!s.empty()) s += ' ';
    s += type.FieldRef(i);
    if (kind == 'r') s += '?';
  }
  return s;
}

// A definitions file is read as a database in which each record is a type: its fields are the
// type's field names, m_strExtra holds their kinds and m_strKey the label. Each test gets its own
// freshly read m_types.
class BiblatexDefinitions : public testing::Test {
 protected:
  void SetUp() override { ReadFile(m_types, kBiblatexDefinitions); }
  CBibDatabase m_types;
};

// The table is looked up by name, so the order of its rows is free, but the field order inside
// each string must match the definitions. A type with no required fields, such as xdata, expects
// the empty string.
TEST_F(BiblatexDefinitions, HoldEveryTypeWithItsRequiredFields) {
  // "?" marks a field that another "?" field may stand in for.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"article", "author title journaltitle date? year?"},
      {"book", "author title date? year?"},
      {"mvbook", "author title date? year?"},
      {"inbook", "author title booktitle date? year?"},
      {"bookinbook", "author title booktitle date? year?"},
      {"suppbook", "author title booktitle date? year?"},
      {"booklet", "author? editor? title date? year?"},
      {"collection", "editor title date? year?"},
      {"mvcollection", "editor title date? year?"},
      {"incollection", "author title editor booktitle date? year?"},
      {"suppcollection", "author title editor booktitle date? year?"},
      {"dataset", "author? editor? title date? year?"},
      {"manual", "author? editor? title date? year?"},
      {"misc", "author? editor? title date? year?"},
      {"online", "author? editor? title date? year? doi? eprint? url?"},
      {"patent", "author title number date? year?"},
      {"periodical", "editor title date? year?"},
      {"suppperiodical", "author title journaltitle date? year?"},
      {"proceedings", "title date? year?"},
      {"mvproceedings", "title date? year?"},
      {"inproceedings", "author title booktitle date? year?"},
      {"reference", "editor title date? year?"},
      {"mvreference", "editor title date? year?"},
      {"inreference", "author title editor booktitle date? year?"},
      {"report", "author title type institution date? year?"},
      {"set", "entryset"},
      {"software", "author? editor? title date? year?"},
      {"thesis", "author title type institution date? year?"},
      {"unpublished", "author title date? year?"},
      {"xdata", ""},
  };
  for (const auto& [name, required] : expected) {
    const CBibRecord* type = TypeNamed(m_types, name);
    // Stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(Required(*type), required) << name;
  }
  // Each type has each field once, a kind letter for each, and a label
  // without white space.
  for (int t = 0; t < m_types.GetCount(); ++t) {
    const CBibRecord& type = *m_types.RecordAt(t);
    // Fields and Required both pair letter i with field i, so a missing or extra letter would
    // shift or drop a kind.
    EXPECT_EQ(type.m_strExtra.size(), static_cast<std::size_t>(type.FieldCount())) << type.m_strTypeName;
    EXPECT_EQ(type.m_strKey.find_first_of(" \t"), std::string::npos);
    std::vector<std::string_view> seen;
    for (int i = 0; i < type.FieldCount(); ++i) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), type.FieldRef(i)), 0)
          << type.m_strTypeName << " has " << type.FieldRef(i) << " twice";
      seen.push_back(type.FieldRef(i));
    }
  }
  // The 30 types above, the 15 printed as misc and the 6 aliases make 51. A type added to the
  // definitions without a row in one of these tables is noticed here, and the count must then be
  // raised together with the table.
  EXPECT_EQ(m_types.GetCount(), 51);
}

// Compares the whole field list, so optional fields, their kinds and their order must agree with
// misc as well, not just the required ones. A change to misc has to be repeated in all of these
// types.
TEST_F(BiblatexDefinitions, TypesPrintedAsMiscHaveMiscsFields) {
  const CBibRecord* misc = TypeNamed(m_types, "misc");
  ASSERT_NE(misc, nullptr);
  for (const char* name :
       {"artwork", "audio", "bibnote", "commentary", "image", "jurisdiction", "legal",
        "legislation", "letter", "movie", "music", "performance", "review", "standard", "video"}) {
    const CBibRecord* type = TypeNamed(m_types, name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(Fields(*type), Fields(*misc)) << name;
  }
}

TEST_F(BiblatexDefinitions, AliasesHaveTheFieldsOfTheTypeTheyStandFor) {
  const std::vector<std::pair<const char*, const char*>> aliases = {
      {"conference", "inproceedings"}, {"electronic", "online"}, {"www", "online"},
      {"mastersthesis", "thesis"},     {"phdthesis", "thesis"},  {"techreport", "report"}};
  for (const auto& [alias, target] : aliases) {
    const CBibRecord* a = TypeNamed(m_types, alias);
    const CBibRecord* t = TypeNamed(m_types, target);
    // Checks both pointers in one go, as both are dereferenced below.
    ASSERT_TRUE(a && t) << alias;
    std::string expected = Fields(*t);
    // The alias says the thesis or report type itself.
    if (std::string_view(target) == "thesis" || std::string_view(target) == "report")
      expected.replace(expected.find("type=R"), 6, "type=O");
    EXPECT_EQ(Fields(*a), expected) << alias;
  }
}

class ModeDetection : public testing::Test {
 protected:
  // The classic definitions are read and linked before the records, so that the file is read
  // against the classic types, as the @online case needs. Declaring types first also means it is
  // destroyed after records, which points to it.
  DetectedMode Detect(std::string_view file) {
    CBibDatabase types;
    ReadFile(types, kDefaultDefinitions);
    CBibDatabase records;
    records.m_pTypes = &types;
    ReadFile(records, file);
    return DetectDatabaseMode(records);
  }
};

// An empty reason stands for a classic database, so each row gives the expected mode and the
// expected reason in one string.
TEST_F(ModeDetection, TellsBiblatexFromItsTypesFieldsOrComment) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"@article{a, author={A}, title={T}, journal={J}, year=1986}", ""},
      {"@article{a, author={A}, journaltitle={J}}", "the field journaltitle"},
      {"@book{b, title={T}, date={2024-03}}", "the field date"},
      // Kept as text by the classic types, an @online entry still counts.
      {"@book{b, title={T}}\n@online{o, url={https://x.org}}", "the entry type online"},
      {"@online{o, url={https://x.org}}\n@book{b, title={T}}", "the entry type online"},
      {"@comment{litmark-mode: biblatex}\n@book{b, title={T}}", "the litmark-mode comment"},
      {"@book{b, title={T}}\n@comment{litmark-mode: biblatex}", "the litmark-mode comment"},
      // The user's choice of BibTeX wins over the contents.
      {"@comment{litmark-mode: bibtex}\n@book{b, date={2024}}", ""},
      // Names that classic files use too do not count.
      {"@book{b, title={T}, subtitle={S}, location={L}}\n@periodical{p, title={P}}", ""},
      {"@book{b, title={T}, note={see @online{x} in the text}}", ""},
  };
  for (const auto& [file, reason] : cases) {
    const DetectedMode mode = Detect(file);
    EXPECT_EQ(mode.reason, reason) << file;
    // A reason whose first character is the terminating zero is empty, and then BibTeX is
    // expected.
    EXPECT_EQ(mode.mode, *reason ? DatabaseMode::kBiblatex : DatabaseMode::kBibTeX) << file;
  }
  // The line written for biblatex has the same text as the comment recognised in the cases above,
  // so a saved choice is found again on reading.
  EXPECT_EQ(ModeCommentLine(DatabaseMode::kBiblatex), "@comment{litmark-mode: biblatex}");
}

}  // namespace

namespace {

TEST(DefinitionsMerge, TheUsersOwnTypesWinAndTheRestAreAdded) {
  CBibDatabase definitions;
  // This article differs from the built-in one on purpose, with journaltitle optional and pages
  // required, so a merge that overwrote it would show.
  ReadFile(definitions, "@article{MyArticle,author=R,title=R,journaltitle=O,pages=R}@mine{Mine,what=R}");
  definitions.GoFirst(false);
  // Looking up a type here matters for the later lookups: they find the added types only if the
  // merge also brings the already built list up to date.
  ASSERT_EQ(definitions.TypeIndex("online"), -1);  // the type list is built before the merge
  // Of the 51 built-in types only article is already there, which leaves 50 to add; mine has no
  // built-in counterpart.
  EXPECT_EQ(AddMissingTypes(definitions, kBiblatexDefinitions), 50);
  EXPECT_EQ(definitions.m_nRecord, 1) << "the cursor stays";
  EXPECT_EQ(definitions.TypeIndex("article"), 0);
  EXPECT_EQ(definitions.TypeIndex("mine"), 1);
  // The user's two types keep places 0 and 1, so the added ones start at 2.
  EXPECT_EQ(definitions.TypeIndex("book"), 2);
  const CBibRecord& article = *definitions.RecordAt(0);
  EXPECT_EQ(article.m_strKey, "MyArticle");
  EXPECT_EQ(Fields(article), "author=R,title=R,journaltitle=O,pages=R");
  const int online = definitions.TypeIndex("online");
  ASSERT_GE(online, 0);
  EXPECT_EQ(definitions.RecordAt(online)->m_strKey, "Online");
  CBibDatabase builtIn;
  ReadFile(builtIn, kBiblatexDefinitions);
  // A separate reading of the definitions serves as the reference, to show that the merge carries
  // over each field and kind unchanged.
  EXPECT_EQ(Fields(*definitions.RecordAt(online)), Fields(*TypeNamed(builtIn, "online")));
  EXPECT_EQ(AddMissingTypes(definitions, kBiblatexDefinitions), 0) << "a second merge adds nothing";
}

}  // namespace
