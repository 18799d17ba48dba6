// Clean Up: each action's cases, and a preview that is what applying it
// gives.

#include "model/cleanup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bibtex/accent_cleanup.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "bibtex/tex_accents.h"
#include "model/bib_database.h"

namespace {

// One row of the table below: an action applied to a single field value, with no database behind
// it. The mode has a default member initializer, so a row names a mode when the result depends on
// it and otherwise runs as classic BibTeX.
struct CleanCase {
  CleanupAction action;
  const char* field;
  const char* value;
  std::optional<std::string> cleaned;  // nothing: the field stays as it is
  DatabaseMode mode = DatabaseMode::kBibTeX;
};

// Nothing and an empty string are different results: "  " under kRemoveEmpty gives "", a change
// that empties the field, while "x" gives nothing, meaning no change to offer. A leading # marks a
// raw macro expression instead of text, so July becomes #jul in BibTeX mode but the plain number 7
// for biblatex. Rows with a wrong field, such as 12-14 in note, check that an action keeps to its
// own fields.
TEST(Cleanup, EachActionChangesOnlyWhatItIsFor) {
  using A = CleanupAction;
  const DatabaseMode biblatex = DatabaseMode::kBiblatex;
  const std::vector<CleanCase> cases = {
      {A::kPageRanges, "pages", "12-14", "12--14"},
      {A::kPageRanges, "pages", "1-4, 7-9", "1--4, 7--9"},
      {A::kPageRanges, "pages", "12\u201314", "12--14"},
      {A::kPageRanges, "pages", "12--14", std::nullopt},
      {A::kPageRanges, "pages", "see text", std::nullopt},
      {A::kPageRanges, "note", "12-14", std::nullopt},
      {A::kPageRanges, "pages", "#pp", std::nullopt},

      {A::kMonths, "month", "July", "#jul"},
      {A::kMonths, "month", "Sept.", "#sep"},
      {A::kMonths, "month", "3", "#mar"},
      {A::kMonths, "month", "#mar", std::nullopt},
      {A::kMonths, "month", "July", "7", biblatex},
      {A::kMonths, "month", "#mar", "3", biblatex},
      {A::kMonths, "month", "3", std::nullopt, biblatex},
      {A::kMonths, "month", "summer", std::nullopt},
      {A::kMonths, "month", "#jun # \"-\" # aug", std::nullopt},

      {A::kNameOrder, "author", "Donald E. Knuth", "Knuth, Donald E."},
      {A::kNameOrder, "author", "Donald E. Knuth and Leslie Lamport", "Knuth, Donald E. and Lamport, Leslie"},
      {A::kNameOrder, "author", "Ludwig van Beethoven", "van Beethoven, Ludwig"},
      {A::kNameOrder, "author", "Jean de la Fontaine", "de la Fontaine, Jean"},
      {A::kNameOrder, "author", "\xC3\x89mile Zola", "Zola, \xC3\x89mile"},
      {A::kNameOrder, "author", "John Smith Jr.", "Smith, Jr., John"},
      {A::kNameOrder, "editor", "A. B. Lipcoll AND C. Lawrie", "Lipcoll, A. B. AND Lawrie, C."},
      {A::kNameOrder, "author", "A. Aamport and\n  B. Brand", "Aamport, A. and\n  Brand, B."},
      {A::kNameOrder, "author", "Knuth, Donald E.", std::nullopt},
      {A::kNameOrder, "author", "{Barnes and Noble}", std::nullopt},
      {A::kNameOrder, "author", "Plato", std::nullopt},
      {A::kNameOrder, "author", "A. Aamport and others", "Aamport, A. and others"},
      {A::kNameOrder, "title", "Donald E. Knuth", std::nullopt},

      {A::kRemoveEmpty, "note", "  ", ""},
      {A::kRemoveEmpty, "note", "x", std::nullopt},

      {A::kTrimWhiteSpace, "title", "  The  Title ", "The Title"},
      {A::kTrimWhiteSpace, "abstract", "Line one  \n   line two", "Line one\nline two"},
      {A::kTrimWhiteSpace, "url", " https://x.org/a  b ", "https://x.org/a  b"},
      {A::kTrimWhiteSpace, "title", "Tidy", std::nullopt},
      {A::kTrimWhiteSpace, "title", "#  jacm", std::nullopt},

      {A::kDoiFromLink, "doi", "https://doi.org/10.1000/xyz", "10.1000/xyz"},
      {A::kDoiFromLink, "doi", "doi:10.1000/xyz", "10.1000/xyz"},
      {A::kDoiFromLink, "doi", "10.1000/xyz", std::nullopt},
      {A::kDoiFromLink, "url", "https://doi.org/10.1000/xyz", std::nullopt},
  };
  // The failure message carries the action as its number, since the same field and value can
  // appear under one action in two modes.
  for (const CleanCase& c : cases)
    EXPECT_EQ(CleanValue(c.action, c.field, c.value, c.mode), c.cleaned)
        << static_cast<int>(c.action) << " " << c.field << "=" << c.value;
}

// Holds definitions and records as a pair for tests that need whole records. The records keep a
// plain pointer to the definitions, so m_types is declared first and therefore destroyed last.
class CleanupOfRecords : public testing::Test {
 protected:
  // The definitions are loaded and linked here, before a test calls Read, because the records are
  // read and written in terms of those types and their fields.
  void SetUp() override {
    ReadFile(m_types, kDefaultDefinitions);
    m_records.m_pTypes = &m_types;
  }
  // Going to the first record makes it the current one with a working copy, which
  // TheCurrentRecordsWorkingCopyFollows depends on.
  void Read(std::string_view file) {
    ReadFile(m_records, file);
    m_records.GoFirst(true);
  }
  // These indices count from 0, as RecordAt does, whereas CleanupChange::record counts from 1.
  // That is why the tests subtract 1 from a change's record but pass these numbers as they are.
  std::vector<int> All() const {
    std::vector<int> all;
    for (int i = 0; i < m_records.GetCount(); ++i) all.push_back(i);
    return all;
  }
  // Stores the working copy first, as a save from the form would. If a cleanup had changed the
  // record but not its working copy, the old text would come back here and show in the output.
  std::string Written() {
    m_records.StoreRecord();
    return WriteFileToString(m_records);
  }
  CBibDatabase m_types;
  CBibDatabase m_records;
};

// Runs the six actions one after another on the same records. For each one it checks the preview
// against the stored fields, applies it, checks the fields again and previews once more. The
// collected previews and the written file then pin down the whole result, including what had to
// stay.
TEST_F(CleanupOfRecords, ThePreviewIsWhatApplyingItGives) {
  Read(
      "@article{a, author={Donald E. Knuth}, pages={12-14}, month={July}, note={}, doi={doi:10.1/x}}\n"
      "@article{b, author={Lamport, Leslie}, pages={1--2}, title={  Spaced  }}\n"
      "@inproceedings{c, crossref={p}, organization={}}\n"
      "@proceedings{p, organization={O}, title={P}}\n");
  // The order matters to the expected list below: previews are gathered action by action, and each
  // action sees the records as the earlier ones left them.
  const std::vector<CleanupAction> actions = {CleanupAction::kPageRanges,     CleanupAction::kMonths,
                                              CleanupAction::kNameOrder,      CleanupAction::kRemoveEmpty,
                                              CleanupAction::kTrimWhiteSpace, CleanupAction::kDoiFromLink};
  std::vector<std::string> previews;
  for (const CleanupAction action : actions) {
    const std::vector<CleanupChange> changes =
        PreviewCleanup(m_records, action, DatabaseMode::kBibTeX, All());
    for (const CleanupChange& change : changes) {
      // The text before the arrow is kept exactly. For b.title it is "Spaced" with two trailing
      // spaces, and the arrow adds one more, hence three spaces in the expected line.
      previews.push_back(change.key + "." + change.field + ": " + change.before + " -> " + change.after);
      // The reference is taken before anything is applied, so this compares the preview with the
      // untouched record.
      const CBibRecord& record = *m_records.RecordAt(change.record - 1);
      EXPECT_EQ(record.FieldRef(change.slot), change.before);
    }
    // The count returned is of changes made, so equality means that none was skipped as out of
    // date.
    EXPECT_EQ(ApplyCleanup(m_records, changes), static_cast<int>(changes.size()));
    // What the preview said is now in the records, and nothing else moved.
    for (const CleanupChange& change : changes) {
      EXPECT_EQ(m_records.RecordAt(change.record - 1)->FieldRef(change.slot), change.after);
      // Matters for a.note, whose new value is empty: the field must be gone, not still present
      // with an empty value, or it would be written as note={} and found again by the next
      // preview.
      EXPECT_FALSE(m_records.RecordAt(change.record - 1)->IsPresentEmpty(change.slot));
    }
    EXPECT_TRUE(PreviewCleanup(m_records, action, DatabaseMode::kBibTeX, All()).empty())
        << "a second run finds nothing left to do";
  }
  EXPECT_EQ(previews, (std::vector<std::string>{
                          "a.pages: 12-14 -> 12--14",
                          "a.month: July -> #jul",
                          "a.author: Donald E. Knuth -> Knuth, Donald E.",
                          // The crossref child's empty organization stays: it
                          // keeps the parent's out.
                          "a.note:  -> ",
                          "b.title: Spaced   -> Spaced",
                          "a.doi: doi:10.1/x -> 10.1/x",
                      }));
  // Fields come out in the order of the type's definition, not of the input, so month precedes
  // pages in record a. The macro is written without braces, and c keeps its organization={} while
  // a has lost its note.
  EXPECT_EQ(
      Written(),
      "@article{a,\n\tauthor={Knuth, Donald E.},\n\tmonth= jul,\n\tpages={12--14},\n\tdoi={10.1/x}\n}\n\n"
      "@article{b,\n\tauthor={Lamport, Leslie},\n\ttitle={Spaced},\n\tpages={1--2}\n}\n\n"
      "@inproceedings{c,\n\torganization={},\n\tcrossref={p}\n}\n\n"
      "@proceedings{p,\n\ttitle={P},\n\torganization={O}\n}\n\n");
}

// A preview may be applied some time after it was made, so each change carries the text it was
// based on and is dropped when the field no longer holds that text.
TEST_F(CleanupOfRecords, AChangeWhoseFieldChangedSinceIsLeftOut) {
  Read("@article{a, pages={12-14}}\n@article{b, pages={1-2}}\n");
  // The list {1} chooses record b, counted from 0. Record a has a range that the action would
  // change too, so leaving it alone shows that the choice is respected.
  const std::vector<CleanupChange> changes =
      PreviewCleanup(m_records, CleanupAction::kPageRanges, DatabaseMode::kBibTeX, {1});
  ASSERT_EQ(changes.size(), 1u) << "only the chosen record";
  // The new text is again a range with a single hyphen. Cleaning the field afresh would give 3--4,
  // so finding 3-4 afterwards proves that the stale change was refused and not worked out again.
  m_records.RecordAt(1)->SetField(changes[0].slot, "3-4");
  EXPECT_EQ(ApplyCleanup(m_records, changes), 0);
  EXPECT_EQ(m_records.RecordAt(1)->FieldRef(changes[0].slot), "3-4");
  EXPECT_EQ(m_records.RecordAt(0)->FieldRef(changes[0].slot), "12-14");
}

// Record 1 is current after Read, so its text exists twice: in the list and in the working copy.
// Applying a change has to reach both.
TEST_F(CleanupOfRecords, TheCurrentRecordsWorkingCopyFollows) {
  Read("@article{a, pages={12-14}}\n");
  const std::vector<CleanupChange> changes =
      PreviewCleanup(m_records, CleanupAction::kPageRanges, DatabaseMode::kBibTeX, All());
  ASSERT_EQ(ApplyCleanup(m_records, changes), 1);
  // Storing the form's record afterwards must not bring the old text back.
  m_records.StoreRecord();
  EXPECT_EQ(m_records.RecordAt(0)->FieldRef(changes[0].slot), "12--14");
}

}  // namespace

namespace {

// Unlike the actions above, these conversions take no action or mode, just a field name and a
// value. The name decides whether the text is verbatim, as for url, and a value starting with # is
// left alone as a macro expression.
TEST(AccentCleanup, AccentFormsBecomeCharactersButNotInVerbatimFields) {
  // The expected text for the second title is split before its last letter because a hex escape
  // takes in all hex digits that follow, and "a" is one: \xA7a would be read as a single, too
  // large escape.
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases = {
      {"author", "M{\\\"u}ller", "M\xC3\xBCller"},
      {"title", "Caf\\'e and {\\c{c}}a",
       "Caf\xC3\xA9 and \xC3\xA7"
       "a"},
      {"title", "The \\TeX{}book", std::nullopt},  // a command that is no accent
      {"title", "Plain", std::nullopt},
      {"url", "https://x.org/~{\\\"u}", std::nullopt},
      {"title", "#M{\\\"u}ller", std::nullopt},
  };
  for (const auto& [field, value, result] : cases)
    EXPECT_EQ(AccentsAsCharacters(field, value), result) << value;
}

// The table holds just the cases that stay as they are. The positive case compares with ToTeX
// instead of a fixed spelling, so the cleanup and the writer cannot drift apart unnoticed.
TEST(AccentCleanup, CharactersBecomeTheFormsASaveWrites) {
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases = {
      {"title", "Plain", std::nullopt},
      {"title", "\xE2\x82\xAC 5", std::nullopt},  // no TeX form
      {"url", "https://x.org/M\xC3\xBCller", std::nullopt},
      {"title", "#M\xC3\xBCller", std::nullopt},
  };
  for (const auto& [field, value, result] : cases)
    EXPECT_EQ(CharactersAsAccents(field, value), result) << value;
  // As the writer writes them, which reads back as the same characters.
  const std::string text = "M\xC3\xBCller and Caf\xC3\xA9";
  std::string written;
  ToTeX(text, written);
  // The two directions are checked as inverses: text to TeX must match the writer, and that TeX
  // must lead back to the very same bytes.
  EXPECT_EQ(CharactersAsAccents("author", text), written);
  EXPECT_EQ(AccentsAsCharacters("author", written), text);
}

TEST_F(CleanupOfRecords, AccentPreviewIsWhatApplyingItGives) {
  // Has to come before Read, since that is when the fields are filled: the preview needs an author
  // that still holds the TeX form.
  m_records.m_bTranslate = false;
  Read("@article{a, author={M{\\\"u}ller}, url={https://x.org/{\\\"u}}, title={Plain}}\n");
  const std::vector<CleanupChange> changes = PreviewAccentsAsCharacters(m_records, All());
  // One change out of three fields: the url holds the same accent form but is verbatim, and the
  // title has nothing to convert.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].field, "author");
  EXPECT_EQ(ApplyCleanup(m_records, changes), 1);
  EXPECT_EQ(m_records.RecordAt(0)->FieldRef(changes[0].slot), changes[0].after);
  EXPECT_EQ(changes[0].after, "M\xC3\xBCller");
  EXPECT_TRUE(PreviewAccentsAsCharacters(m_records, All()).empty());
}

}  // namespace
