/*
 * Checks how citation keys are built from a record by a pattern, how unique keys are proposed for
 * many records, and how chosen proposals are written back. Each test reads BibTeX text into the
 * fixture's m_records, and a KeyGenerator then works on those records. Two tables of cases cover
 * the generator alone: the keys it gives, and the errors it reports for bad patterns. The later
 * tests pass its keys through ProposeKeys, which yields record index, old key and new key, and
 * ApplyKeys, which renames records and the crossrefs that name them. Record indexes are zero-based
 * and follow the order of entries in the text.
 */
#include "bibtex/key_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "bibtex/key_proposals.h"
#include "model/text.h"
#include "reader_fixture.h"

namespace {

struct KeyCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores and must be unique in its table.
  const char* label;
  const char* entry;  // one entry in BibTeX
  const char* pattern;
  const char* key;
  // Has a default so that rows may leave it out; only the row that expects "Mueller" for "Müller"
  // sets it.
  KeyFolding folding = KeyFolding::kPlain;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// otherwise a failing case is shown as raw bytes, not by its label.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class KeyForTest : public ReaderTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyForTest, GivesTheExpectedKey) {
  // The macro goes before every entry so that a row can write journal = jacm without braces; the
  // inner braces in its value are what keep "ACM" in capitals within the expected
  // "JournalOfTheACM".
  Read(std::string("@string{jacm = \"Journal of the {ACM}\"}\n") + GetParam().entry);
  ASSERT_EQ(m_records.GetCount(), 1);
  const KeyGenerator generator(m_records, GetParam().pattern, GetParam().folding);
  // A pattern error stops the case here, so a mistyped pattern in the table shows its message
  // instead of an unexplained wrong key.
  ASSERT_FALSE(generator.Error()) << generator.Error()->message;
  EXPECT_EQ(generator.KeyFor(*m_records.RecordAt(0)), GetParam().key) << GetParam().entry;
}

// Modifiers work from left to right: [auth:upper:(3)] takes "Smith" to "SMITH" and then to "SMI".
// The short title takes at most three words after leaving out stop words, and a hyphen joins its
// two halves: "Graphs: a non-linear view, part~{II}" gives Graphs, Nonlinear, View. Literal text
// is filtered too: the colon in "[auth]:[year]" stays, while the blank, "#" and braces in "[auth]
// #{[year]}" vanish. When no field of the pattern has a value the whole key is empty, so "key-"
// does not survive on its own.
INSTANTIATE_TEST_SUITE_P(
    Entries, KeyForTest,
    ::testing::Values(
        KeyCase{"FirstLast", "@article{x, author = {Donald E. Knuth}, year = 1974}", "[auth][year]", "Knuth1974"},
        KeyCase{"VonIsNotLast", "@article{x, author = {Ludwig van Beethoven}, year = 1800}", "[auth][year]",
                "Beethoven1800"},
        KeyCase{"VonCommaForm", "@article{x, author = {de la Fontaine, Jean}, year = 1668}", "[auth][year]",
                "Fontaine1668"},
        KeyCase{"JrIsNotLast", "@article{x, author = {Ford, Jr., Henry}, year = 1922}", "[auth][year]", "Ford1922"},
        KeyCase{"CorporateInBraces", "@article{x, author = {{IEEE Computer Society} and Smith, J.}, year = 2001}",
                "[auth][year]", "IEEEComputerSociety2001"},
        KeyCase{"AndInsideBraces", "@article{x, author = {{Barnes and Noble} and Smith, J.}, year = 2001}",
                "[authors2]", "BarnesandNobleSmith"},
        KeyCase{"TwoAuthors", "@article{x, author = {Smith, John and Mary Jones}}", "[authors2]", "SmithJones"},
        KeyCase{"ThreeAuthors", "@article{x, author = {Smith, John and Mary Jones and Li, W.}}", "[authors2]",
                "SmithEtAl"},
        KeyCase{"AndOthers", "@article{x, author = {Smith, John and Mary Jones and others}}", "[authors2]",
                "SmithEtAl"},
        KeyCase{"OneAuthorAndOthers", "@article{x, author = {Smith, John and others}}", "[authors2]", "SmithEtAl"},
        KeyCase{"EtAlAfterOne", "@article{x, author = {Smith, John and Mary Jones}}", "[authEtAl]", "SmithEtAl"},
        KeyCase{"EtAlAlone", "@article{x, author = {Smith, John}}", "[authEtAl]", "Smith"},
        KeyCase{"Umlaut", "@article{x, author = {M{\\\"u}ller, Hans}, year = 2001}", "[auth][year]", "Muller2001"},
        KeyCase{"UmlautGerman", "@article{x, author = {M{\\\"u}ller, Hans}, year = 2001}", "[auth][year]",
                "Mueller2001", KeyFolding::kGerman},
        KeyCase{"Utf8Accents", "@article{x, author = {Ørsted, Hans Christian and Łukasiewicz, J.}}", "[authors2]",
                "OrstedLukasiewicz"},
        KeyCase{"TeXFormsBeyondLatin1", "@article{x, author = {{\\v{C}}apek, Karel and Erd{\\H{o}}s, Paul}}",
                "[authors2]", "CapekErdos"},
        KeyCase{"SharpS", "@article{x, author = {Stra{\\ss}mann, Ute}}", "[auth]", "Strassmann"},
        KeyCase{"OtherScript", "@article{x, author = {Παπαδόπουλος, Γιώργος}}", "[auth]", "Papadopoulos"},
        KeyCase{"Apostrophe", "@article{x, author = {O'Brien, Pat}, year = 1990}", "[auth][year]", "OBrien1990"},
        KeyCase{"EditorWhenNoAuthor", "@book{x, editor = {Knuth, Donald}, year = 1990}", "[auth][year]", "Knuth1990"},
        KeyCase{"Editor", "@book{x, author = {Smith, J.}, editor = {Knuth, Donald}}", "[editor]", "Knuth"},
        KeyCase{"YearDigitsOnly", "@article{x, author = {Smith, J.}, year = {circa 1850}}", "[auth][year]",
                "Smith1850"},
        KeyCase{"ShortTitleSkipsStopWords", "@article{x, title = {The Art of Computer Programming}}", "[shorttitle]",
                "ArtComputerProgramming"},
        KeyCase{"VeryShortTitle", "@article{x, title = {On the Art of Computer Programming}}", "[veryshorttitle]",
                "Art"},
        KeyCase{"WholeTitle", "@article{x, title = {The art of programming}}", "[title]", "TheArtOfProgramming"},
        KeyCase{"TitleTeXAndBraces", "@article{x, title = {On the {\\em Fast} {Fourier} {T}ransform}}",
                "[shorttitle]", "FastFourierTransform"},
        KeyCase{"TitlePunctuation", "@article{x, title = {Graphs: a non-linear view, part~{II}}}", "[shorttitle]",
                "GraphsNonlinearView"},
        KeyCase{"JournalMacro", "@article{x, journal = jacm}", "[journal]", "JournalOfTheACM"},
        KeyCase{"Type", "@inproceedings{x, author = {Smith, J.}}", "[type]-[auth]", "inproceedings-Smith"},
        KeyCase{"Lower", "@article{x, author = {Smith, J.}, year = 2001}", "[auth:lower][year]", "smith2001"},
        KeyCase{"UpperAndCut", "@article{x, author = {Smith, J.}, year = 2001}", "[auth:upper:(3)][year]",
                "SMI2001"},
        KeyCase{"CutTitle", "@article{x, title = {Programming Pearls}}", "[shorttitle:(6):lower]", "progra"},
        KeyCase{"LiteralText", "@article{x, author = {Smith, J.}, year = 2001}", "[auth]:[year]", "Smith:2001"},
        KeyCase{"LiteralForbiddenDropped", "@article{x, author = {Smith, J.}, year = 2001}", "[auth] #{[year]}",
                "Smith2001"},
        KeyCase{"NothingToUse", "@article{x, note = {none}}", "key-[auth][year]", ""}),
    [](const auto& info) { return std::string(info.param.label); });

struct PatternErrorCase {
  const char* label;
  const char* pattern;
  // Counted in characters, not bytes: in "ü-[auth]]" the stray bracket is at 8, though "ü" takes
  // two bytes in UTF-8 and its byte offset would be 9. For an unknown field or modifier it is the
  // place of the opening bracket, not of the wrong word.
  std::size_t position;
  const char* message;
};

void PrintTo(const PatternErrorCase& c, std::ostream* os) { *os << c.label; }

class KeyPatternErrorTest : public ReaderTest, public ::testing::WithParamInterface<PatternErrorCase> {};

TEST_P(KeyPatternErrorTest, SaysWhatAndWhere) {
  // Nothing is read first, so m_records is empty: the pattern is checked on construction, before
  // any key is asked for.
  const KeyGenerator generator(m_records, GetParam().pattern, KeyFolding::kPlain);
  ASSERT_TRUE(generator.Error());
  EXPECT_EQ(generator.Error()->position, GetParam().position);
  EXPECT_EQ(generator.Error()->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, KeyPatternErrorTest,
    ::testing::Values(
        PatternErrorCase{"Unclosed", "[auth][year", 6, "The key pattern has a \"[\" without its \"]\"."},
        PatternErrorCase{"Unopened", "ü-[auth]]", 8, "The key pattern has a \"]\" without its \"[\"."},
        PatternErrorCase{"UnknownField", "x[author]", 1, "The key pattern has an unknown field [author]."},
        PatternErrorCase{"UnknownModifier", "[auth:small]", 0,
                         "The key pattern has an unknown modifier \":small\" in [auth:small]."},
        PatternErrorCase{"CutWithoutNumber", "[auth:()]", 0,
                         "The key pattern has an unknown modifier \":()\" in [auth:()]."}),
    [](const auto& info) { return std::string(info.param.label); });

// Records of one type with these authors and years, keyed as given.
class KeyProposalTest : public ReaderTest {
 protected:
  // Holds bare pointers and owns nothing; the strings need to live until ReadEntries has copied
  // them into its text.
  struct Entry {
    const char* key;
    const char* author;
    const char* year;
  };
  // The year is written without braces or quotes, so it must be a plain number. A failed ASSERT
  // here leaves only this helper, and the calling test goes on.
  void ReadEntries(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries)
      text += std::string("@article{") + e.key + ", author = {" + e.author + "}, year = " + e.year + "}\n";
    Read(text);
    // Makes sure that record i is entries[i], which the tests rely on when they pass indexes;
    // entries with the same key must still count as separate records.
    ASSERT_EQ(m_records.GetCount(), static_cast<int>(entries.size()));
  }

  // Gives only the proposed keys, in the order of the proposals; no record is changed.
  std::vector<std::string> NewKeys(const std::vector<int>& indexes) {
    const KeyGenerator generator(m_records, kDefaultKeyPattern, KeyFolding::kPlain);
    std::vector<std::string> keys;
    for (const KeyProposal& p : ProposeKeys(m_records, indexes, generator)) keys.push_back(p.newKey);
    return keys;
  }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < m_records.GetCount(); ++i) keys.push_back(m_records.RecordAt(i)->m_strKey);
    return keys;
  }
};

TEST_F(KeyProposalTest, AKeyAnotherRecordHoldsGetsASuffix) {
  // Record 0 holds a key its own year would not give, and it is not among the indexes asked for,
  // so its key is simply taken. Smith of 2001 therefore gets "a", while Jones meets no other key
  // and gets no suffix.
  ReadEntries({{"Smith2001", "Smith, A.", "1999"}, {"x", "Smith, B.", "2001"}, {"y", "Jones, C.", "2001"}});
  EXPECT_EQ(NewKeys({1, 2}), (std::vector<std::string>{"Smith2001a", "Jones2001"}));
}

TEST_F(KeyProposalTest, KeysDifferingOnlyInCaseCollide) {
  ReadEntries({{"smith2001", "Smith, A.", "1999"}, {"x", "Smith, B.", "2001"}});
  EXPECT_EQ(NewKeys({1}), (std::vector<std::string>{"Smith2001a"}));
}

TEST_F(KeyProposalTest, NewKeysAreUniqueAmongThemselvesAndTheFile) {
  // The first "Smith2001" is free, so "p" gets it bare. "q" would be next with "a", but the file
  // already holds that, so it moves on to "b", and "r" to "c".
  ReadEntries({{"Smith2001a", "Smith, A.", "1999"},
               {"p", "Smith, B.", "2001"},
               {"q", "Smith, C.", "2001"},
               {"r", "Smith, D.", "2001"}});
  EXPECT_EQ(NewKeys({1, 2, 3}), (std::vector<std::string>{"Smith2001", "Smith2001b", "Smith2001c"}));
}

TEST_F(KeyProposalTest, SuffixesGoOnPastZ) {
  // 28 is the smallest count that reaches two letters: one bare key, 26 with a to z, then "aa" at
  // index 27.
  std::vector<Entry> entries(28, Entry{"k", "Smith, A.", "2001"});
  // Sized in full before any c_str() is taken: if the vector grew in the loop, its strings would
  // move and the pointers stored in entries could dangle.
  std::vector<std::string> keys(28);
  for (int i = 0; i < 28; ++i) {
    keys[static_cast<std::size_t>(i)] = "k" + std::to_string(i);
    entries[static_cast<std::size_t>(i)].key = keys[static_cast<std::size_t>(i)].c_str();
  }
  ReadEntries(entries);
  std::vector<int> all(28);
  for (int i = 0; i < 28; ++i) all[static_cast<std::size_t>(i)] = i;
  const std::vector<std::string> proposed = NewKeys(all);
  EXPECT_EQ(proposed[0], "Smith2001");
  EXPECT_EQ(proposed[1], "Smith2001a");
  EXPECT_EQ(proposed[26], "Smith2001z");
  EXPECT_EQ(proposed[27], "Smith2001aa");
}

TEST_F(KeyProposalTest, ARecordThatHoldsItsKeyAloneKeepsIt) {
  // Record 0 already has the key its fields give, and its own hold on that key does not count as a
  // collision.
  ReadEntries({{"Smith2001", "Smith, A.", "2001"}, {"Jones2001", "Jones, B.", "2001"}, {"Jones2001", "Jones, C.", "2001"}});
  // The second and third share their key: each must move off it, since
  // either may be left as it is.
  EXPECT_EQ(NewKeys({0, 1, 2}), (std::vector<std::string>{"Smith2001", "Jones2001a", "Jones2001b"}));
}

TEST_F(KeyProposalTest, AKeyWithASuffixOfItsOwnIsKept) {
  // One or more letters after the base count as a suffix, so "Smith2001c" and "Smith2001cd" stay.
  // "-2" does not, so that record gets a new key. The bare key is held by record 0, which leaves
  // "a" for "x" and "b" for the last record.
  ReadEntries({{"Smith2001", "Smith, A.", "2001"}, {"Smith2001c", "Smith, B.", "2001"}, {"x", "Smith, C.", "2001"},
               {"Smith2001cd", "Smith, D.", "2001"}, {"Smith2001-2", "Smith, E.", "2001"}});
  EXPECT_EQ(NewKeys({0, 1, 2, 3, 4}),
            (std::vector<std::string>{"Smith2001", "Smith2001c", "Smith2001a", "Smith2001cd", "Smith2001b"}));
}

TEST_F(KeyProposalTest, EachIndexIsProposedOnceAndUnknownOnesAreSkipped) {
  ReadEntries({{"x", "Smith, A.", "2001"}});
  const KeyGenerator generator(m_records, kDefaultKeyPattern, KeyFolding::kPlain);
  // Index 0 is asked for twice and gives one proposal; 5 is past the end and -1 before the start,
  // and neither gives an entry or an error.
  const std::vector<KeyProposal> proposals = ProposeKeys(m_records, {0, 0, 5, -1}, generator);
  EXPECT_EQ(proposals, (std::vector<KeyProposal>{{0, "x", "Smith2001"}}));
}

// A new key may not depend on another record giving up its old one. If only record 1 is chosen,
// record 0 still holds "Smith2001", so record 1 must have been offered something else.
TEST_F(KeyProposalTest, AnyChoiceOfProposalsLeavesEveryKeyUnique) {
  ReadEntries({{"Smith2001", "Smith, A.", "1999"},
               {"a", "Smith, B.", "2001"},
               {"Smith2001a", "Smith, C.", "2001"},
               {"b", "smith, D.", "2001"},
               {"c", "Jones, E.", "1999"}});
  const KeyGenerator generator(m_records, kDefaultKeyPattern, KeyFolding::kPlain);
  const std::vector<KeyProposal> proposals = ProposeKeys(m_records, {0, 1, 2, 3, 4}, generator);
  const std::vector<std::string> before = Keys();
  // Bit i of subset chooses proposals[i], so the loop runs from no proposal at all, 0, to all of
  // them.
  for (unsigned subset = 0; subset < (1u << proposals.size()); ++subset) {
    std::vector<KeyProposal> chosen;
    for (std::size_t i = 0; i < proposals.size(); ++i)
      if (subset & (1u << i)) chosen.push_back(proposals[i]);
    ApplyKeys(m_records, chosen);
    std::set<std::string> folded;
    // Folding to lower case makes keys that differ only in case fall together in the set, which
    // then comes out smaller than the number of records.
    for (const std::string& key : Keys()) folded.insert(text::ToLower(key));
    // The number of proposals stands for the number of records here, since every record was asked
    // for and gets one proposal.
    EXPECT_EQ(folded.size(), proposals.size()) << "subset " << subset;
    // Back to the keys of the file for the next choice.
    std::vector<KeyProposal> back;
    // Old and new key change places because ApplyKeys skips a proposal whose old key is not the
    // one the record holds now.
    for (const KeyProposal& p : chosen) back.push_back({p.record, p.newKey, p.oldKey});
    ApplyKeys(m_records, back);
    // Fatal, since each later subset assumes that it starts from the keys of the file.
    ASSERT_EQ(Keys(), before);
  }
}

TEST_F(KeyProposalTest, RenameListHasOneLinePerChangedKey) {
  // Covers the four cases: a changed key gets a line, an unchanged one and an empty new key get
  // none, and an empty old key still gets a line with nothing before the separator.
  const std::vector<KeyProposal> proposals = {{0, "old1", "Smith2001"}, {1, "same", "same"}, {2, "old3", ""},
                                              {3, "", "Jones1999"}};
  EXPECT_EQ(RenameList(proposals), "old1 \xE2\x86\x92 Smith2001\n \xE2\x86\x92 Jones1999\n");
}

class ApplyKeysTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Records 1 and 2 refer to record 0, the second in capitals. Record 3 refers to "dup", which
    // records 4 and 5 both hold. The tests use these indexes directly, so a new entry belongs at
    // the end, with the count below raised.
    Read("@proceedings{conf01, editor = {Lee, K.}, title = {Proceedings}, year = 2001}\n"
         "@inproceedings{talk, author = {Smith, A.}, title = {Talk}, crossref = {conf01}, year = 2001}\n"
         "@inproceedings{other, author = {Jones, B.}, title = {Other}, crossref = {CONF01}, year = 2001}\n"
         "@inproceedings{shared, author = {Li, C.}, title = {Shared}, crossref = {dup}, year = 2001}\n"
         "@misc{dup, author = {Wu, D.}, year = 2002}\n"
         "@misc{dup, author = {Xu, E.}, year = 2003}\n");
    ASSERT_EQ(m_records.GetCount(), 6);
  }

  // Reads the stored record, not the working one. The record's type lists the field names and the
  // record holds the values at the same positions, so the name is looked up in one and the value
  // taken from the other.
  std::string Crossref(int index) {
    const CBibRecord& r = *m_records.RecordAt(index);
    const CBibRecord& type = *m_definitions.RecordAt(r.m_nType);
    for (int i = 0; i < type.FieldCount(); ++i)
      if (type.FieldRef(i) == "crossref") return std::string(r.FieldRef(i));
    return "(no crossref)";
  }

  // Goes through the fields of the current record as loaded for editing; an empty name marks the
  // end of the list.
  std::string ValueOfWorkingField(std::string_view name) const {
    for (int i = 0; !m_records.FieldName(i).empty(); ++i)
      if (m_records.FieldName(i) == name) return std::string(m_records.FieldValue(i));
    return "(no such field)";
  }
};

TEST_F(ApplyKeysTest, OnlyChosenRecordsChangeAndCrossrefsFollow) {
  // Numbers count from 1, unlike the indexes in proposals: number 2 is record 1, "talk", whose
  // crossref is about to change.
  m_records.GoToNumber(2, true);
  const AppliedKeys applied = ApplyKeys(m_records, {{0, "conf01", "Lee2001"}});
  EXPECT_EQ(m_records.RecordAt(0)->m_strKey, "Lee2001");
  EXPECT_EQ(m_records.RecordAt(1)->m_strKey, "talk");
  EXPECT_EQ(Crossref(1), "Lee2001");
  EXPECT_EQ(Crossref(2), "Lee2001") << "a crossref names its key in any letter case";
  EXPECT_EQ(applied.renamed.size(), 1u);
  // Each change keeps the old text as it was written, so record 2 reports "CONF01" and not the key
  // of the record it named.
  EXPECT_EQ(applied.crossrefs,
            (std::vector<CrossrefChange>{{1, "conf01", "Lee2001"}, {2, "CONF01", "Lee2001"}}));
  // The current record is still the second, loaded with its new crossref.
  EXPECT_EQ(m_records.m_nRecord, 2);
  EXPECT_EQ(m_records.m_work.m_strKey, "talk");
  EXPECT_EQ(ValueOfWorkingField("crossref"), "Lee2001");
}

TEST_F(ApplyKeysTest, ACrossrefStaysWhileAnotherRecordHoldsTheOldKey) {
  // Record 5 still holds "dup" after this, so the crossref of record 3 still has a target and must
  // not move. The second call builds on this state and takes the last holder away.
  ApplyKeys(m_records, {{4, "dup", "Wu2002"}});
  EXPECT_EQ(m_records.RecordAt(4)->m_strKey, "Wu2002");
  EXPECT_EQ(Crossref(3), "dup");
  ApplyKeys(m_records, {{5, "dup", "Xu2003"}});
  EXPECT_EQ(Crossref(3), "Xu2003") << "once no record holds the old key, the last one renamed is followed";
}

TEST_F(ApplyKeysTest, AProposalForAChangedRecordIsSkipped) {
  // The first proposal names an old key that record 1 does not hold. The second matches its record
  // but changes nothing, so it is not reported as renamed either.
  const AppliedKeys applied = ApplyKeys(m_records, {{1, "not its key", "Smith2001"}, {2, "other", "other"}});
  EXPECT_TRUE(applied.renamed.empty());
  EXPECT_EQ(m_records.RecordAt(1)->m_strKey, "talk");
}

TEST_F(ApplyKeysTest, AKeyAnotherRecordHoldsIsNeverGiven) {
  // As a proposal made before the list changed could ask.
  const AppliedKeys applied = ApplyKeys(m_records, {{1, "talk", "OTHER"}, {2, "other", "talk"}, {0, "conf01", "x"},
                                                    {4, "dup", "X"}});
  EXPECT_EQ(m_records.RecordAt(1)->m_strKey, "talk");
  EXPECT_EQ(m_records.RecordAt(2)->m_strKey, "other");
  EXPECT_EQ(m_records.RecordAt(0)->m_strKey, "x");
  EXPECT_EQ(m_records.RecordAt(4)->m_strKey, "dup") << "x was taken by the rename before it";
  EXPECT_EQ(applied.renamed, (std::vector<KeyProposal>{{0, "conf01", "x"}}));
}

TEST_F(ApplyKeysTest, TheWorkingRecordsEditsAreKept) {
  m_records.GoToNumber(2, true);
  // The edit is only in the working copy when ApplyKeys runs. The rename also changes this
  // record's crossref, so reloading it without storing the edit first would lose "edited".
  m_records.m_work.m_strKey = "edited";
  ApplyKeys(m_records, {{0, "conf01", "Lee2001"}});
  EXPECT_EQ(m_records.RecordAt(1)->m_strKey, "edited");
  EXPECT_EQ(m_records.m_work.m_strKey, "edited");
}

}  // namespace
