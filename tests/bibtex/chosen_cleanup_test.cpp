// Clean Up with several actions chosen at once: one change per field, from
// its text to what all of them give, and a preview that is what applying it
// gives.

#include "bibtex/chosen_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/field_values.h"

namespace {

using A = CleanupAction;

// Accents are left alone unless a case asks for a conversion, so most cases need to name only
// their actions.
CleanupChoice Choose(std::vector<A> actions, AccentCleanup accents = AccentCleanup::kNone) {
  CleanupChoice choice;
  choice.actions = std::move(actions);
  choice.accents = accents;
  return choice;
}

class ChosenCleanup : public testing::Test {
 protected:
  // The types must be read and linked before Read is called, since the records are read against
  // them.
  void SetUp() override {
    ReadFile(m_types, kDefaultDefinitions);
    m_records.m_pTypes = &m_types;
  }
  void Read(std::string_view file) {
    ReadFile(m_records, file);
    m_records.GoFirst(true);
  }
  /// Puts a text into a record as an edit does: the reader would have
  /// tidied it already.
  void Set(int index, const char* field, const char* value) {
    // A field is stored at a slot that depends on the record's type, so the name is translated
    // first. A negative slot means the type lacks the field. The assertion then leaves only this
    // helper, not the calling test, but marks the test as failed.
    CBibRecord& record = *m_records.RecordAt(index);
    const int slot = FieldSlots(m_records, field).SlotOf(record.m_nType);
    ASSERT_GE(slot, 0) << field;
    record.SetField(slot, value);
  }
  // The choice of records is a list of indexes counted from 0; this one takes in the whole
  // database.
  std::vector<int> All() const {
    std::vector<int> all;
    for (int i = 0; i < m_records.GetCount(); ++i) all.push_back(i);
    return all;
  }
  // Turns each previewed change into "key.field: before -> after", so that the tables can state a
  // change as one string. Nothing is applied here.
  std::vector<std::string> Lines(const CleanupChoice& choice,
                                 DatabaseMode mode = DatabaseMode::kBibTeX) {
    std::vector<std::string> lines;
    for (const CleanupChange& c : PreviewChosenCleanup(m_records, choice, mode, All()))
      lines.push_back(c.key + "." + c.field + ": " + c.before + " -> " + c.after);
    return lines;
  }
  // Declared before m_records, which points to it, so that it is destroyed after it.
  CBibDatabase m_types;
  CBibDatabase m_records;
};

TEST_F(ChosenCleanup, EveryChosenActionGoesIntoOneChangePerField) {
  Read(
      "@article{a, author={x}, pages={x}, month={July}, note={x}, title={x}, url={x},"
      " doi={https://doi.org/10.1/X}}\n"
      "@article{b, title={Tidy}, note={}}\n");
  Set(0, "author", " Donald E.  Knuth ");
  Set(0, "pages", " 12-14");
  Set(0, "note", "   ");
  Set(0, "title", "M{\\\"u}ller's  Law");
  // The accent in this address is there to be left alone: no case expects a change to url, not
  // even the one that turns accents into characters.
  Set(0, "url", "https://x.org/M{\\\"u}");
  struct Case {
    CleanupChoice choice;
    DatabaseMode mode;
    std::vector<std::string> lines;
  };
  // In the first case pages goes from " 12-14" to "12--14" in a single change, trimmed and with
  // its dash doubled. The second case does not trim, so the title gets its character but keeps its
  // two blanks.
  const std::vector<Case> cases = {
      {Choose({A::kTrimWhiteSpace, A::kPageRanges, A::kNameOrder}),
       DatabaseMode::kBibTeX,
       {"a.author:  Donald E.  Knuth  -> Knuth, Donald E.",
        "a.title: M{\\\"u}ller's  Law -> M{\\\"u}ller's Law", "a.pages:  12-14 -> 12--14"}},
      // Trimming leaves a blanks-only note (it is not for removing fields);
      // Remove empty fields takes it, with or without the trim.
      {Choose({A::kRemoveEmpty, A::kMonths}, AccentCleanup::kToCharacters),
       DatabaseMode::kBiblatex,
       {"a.title: M{\\\"u}ller's  Law -> M\xC3\xBCller's  Law", "a.month: July -> 7",
        "a.note:     -> ", "b.note:  -> "}},
      {Choose({A::kDoiFromLink}),
       DatabaseMode::kBibTeX,
       {"a.doi: https://doi.org/10.1/X -> 10.1/X"}},
      {Choose({}), DatabaseMode::kBibTeX, {}},
  };
  // The cases share one set of records, which works only because a preview leaves them as they
  // were.
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(c.choice, c.mode);
    // Both lists are sorted because the test is about which changes are made, not the order they
    // come in.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = c.lines;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(ChosenCleanup, ThePreviewIsWhatApplyingItGivesAndNothingIsLeftToDo) {
  // The title's literal is cut after \x9F because a hex escape takes in every hex digit that
  // follows, and the "e" would become part of it.
  Read(
      "@article{a, author={Leslie Lamport and Donald E. Knuth}, pages={1-4}, month={Sept.},"
      " title={  Stra\xC3\x9F"
      "e  }, doi={doi:10.1/y}, note={}}\n"
      "@inproceedings{c, crossref={p}, organization={}, pages={3-5}}\n"
      "@proceedings{p, organization={O}, title={P}}\n");
  const CleanupChoice all = Choose({A::kPageRanges, A::kMonths, A::kNameOrder, A::kRemoveEmpty,
                                    A::kTrimWhiteSpace, A::kDoiFromLink},
                                   AccentCleanup::kToAccents);
  const std::vector<CleanupChange> changes =
      PreviewChosenCleanup(m_records, all, DatabaseMode::kBibTeX, All());
  // The returned count must equal the number of changes, so none of the previewed ones may be
  // skipped.
  ASSERT_EQ(ApplyCleanup(m_records, changes), static_cast<int>(changes.size()));
  // A change counts its record from 1 while RecordAt counts from 0, hence the subtraction.
  for (const CleanupChange& change : changes)
    EXPECT_EQ(m_records.RecordAt(change.record - 1)->FieldRef(change.slot), change.after)
        << change.key << "." << change.field;
  // The results must themselves be tidy: "1--4" must not gain more dashes, nor "Lamport, Leslie"
  // be turned round again.
  EXPECT_TRUE(PreviewChosenCleanup(m_records, all, DatabaseMode::kBibTeX, All()).empty());
  m_records.StoreRecord();
  // The empty note of a is removed, but the empty organization of c stays: c refers to p, which
  // has an organization, and without its own empty field c would take over that value.
  EXPECT_EQ(WriteFileToString(m_records),
            "@article{a,\n\tauthor={Lamport, Leslie and Knuth, Donald E.},\n"
            "\ttitle={Stra{\\ss}e},\n\tmonth= sep,\n\tpages={1--4},\n\tdoi={10.1/y}\n}\n\n"
            "@inproceedings{c,\n\tpages={3--5},\n\torganization={},\n\tcrossref={p}\n}\n\n"
            "@proceedings{p,\n\ttitle={P},\n\torganization={O}\n}\n\n");
}

TEST_F(ChosenCleanup, OnlyTheChosenRecordsChange) {
  Read("@article{a, pages={1-2}}\n@article{b, pages={3-4}}\n@article{c, pages={5-6}}\n");
  const std::vector<CleanupChange> changes =
      PreviewChosenCleanup(m_records, Choose({A::kPageRanges}), DatabaseMode::kBibTeX, {0, 2});
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].key, "a");
  EXPECT_EQ(changes[1].key, "c");
}

}  // namespace
