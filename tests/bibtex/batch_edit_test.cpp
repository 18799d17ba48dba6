/*
 * Checks edits made to many records at once. PlanBatchEdit works out the field changes without
 * making them, DescribeBatchPlan puts the plan into the sentence shown to the user, and
 * ApplyFieldChanges then carries it out. The tests compare all three on one small file, so the
 * preview cannot promise something other than what happens. An edit that cannot be made gives a
 * reason and an empty plan, and the plan must come out the same for one thread or several.
 */
#include "model/batch_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {

// Misc has no journal field; the third record holds a journaltitle
// already (its type gained one from the file).
constexpr char kFixture[] = R"(
@article{a, author = {Ann Graph}, title = {Graph colouring}, journal = {J. Graphs}, year = 1999}
@misc{b, title = {Notes on graphs}, note = {draft}, year = 2001}
@article{c, title = {Trees}, journal = {J. Trees}, journaltitle = {Journal of Trees}, year = {2003}}
)";

// Fills the parts that set, clear and rename use. A replacement needs its search text and options
// set afterwards, as the tests do.
BatchEdit Edit(BatchAction action, std::string field = {}, std::string text = {}) {
  BatchEdit edit;
  edit.action = action;
  edit.field = std::move(field);
  edit.text = std::move(text);
  return edit;
}

class BatchEditTest : public ReaderTest {
 protected:
  // Describe counts records from 1, while the lists of chosen records below count from 0.
  std::vector<std::string> Records() const { return {Describe(1), Describe(2), Describe(3)}; }
};

TEST_F(BatchEditTest, EachEditChangesWhatItsPreviewSaid) {
  struct Case {
    const char* label;
    BatchEdit edit;
    std::vector<int> chosen;
    const char* said;
    std::vector<std::string> records;
  };
  // The name is given with a capital but stored as "keywords": field names are folded to lower
  // case.
  BatchEdit set = Edit(BatchAction::kSet, "Keywords", "graphs");
  BatchEdit clear = Edit(BatchAction::kClear, "year");
  // Of the three records, a has its journal renamed, b has none and is not mentioned, and c
  // already holds a journaltitle. Renaming in c would overwrite that value, so it stays and is
  // counted apart.
  BatchEdit rename = Edit(BatchAction::kRename, "journal", "JournalTitle");
  BatchEdit replace = Edit(BatchAction::kReplace);
  replace.fields = {"Title"};
  // The group keeps the plural: "graphs" becomes "networks" and "Graph" becomes "network". With
  // the options left as they are, case is ignored in the search.
  replace.find = "graph(s?)";
  replace.replacement = "network$1";
  replace.options.regex = true;
  BatchEdit everywhere = replace;
  // No fields listed means every field. That gives author, title and journal in record a and title
  // in record b, four fields in two records.
  everywhere.fields.clear();
  const Case cases[] = {
      {"set a field the types lack",
       set,
       {0, 1},
       "2 fields of 2 records will change.",
       {"article|a|author=Ann Graph|title=Graph colouring|journal=J. "
        "Graphs|year=#1999|keywords=graphs",
        "misc|b|title=Notes on graphs|note=draft|year=#2001|keywords=graphs",
        "article|c|title=Trees|journal=J. Trees|year=2003|journaltitle=Journal of Trees"}},
      {"clear only in the chosen records",
       clear,
       {0, 2},
       "2 fields of 2 records will change.",
       {"article|a|author=Ann Graph|title=Graph colouring|journal=J. Graphs",
        "misc|b|title=Notes on graphs|note=draft|year=#2001",
        "article|c|title=Trees|journal=J. Trees|journaltitle=Journal of Trees"}},
      {"rename, keeping a field the record has",
       rename,
       {0, 1, 2},
       "1 field of 1 record will change. 1 record holds a field of the new name already and stays "
       "as "
       "it is.",
       {"article|a|author=Ann Graph|title=Graph colouring|year=#1999|journaltitle=J. Graphs",
        "misc|b|title=Notes on graphs|note=draft|year=#2001",
        "article|c|title=Trees|journal=J. Trees|year=2003|journaltitle=Journal of Trees"}},
      {"replace in the chosen field",
       replace,
       {0, 1, 2},
       "2 fields of 2 records will change.",
       {"article|a|author=Ann Graph|title=network colouring|journal=J. Graphs|year=#1999",
        "misc|b|title=Notes on networks|note=draft|year=#2001",
        "article|c|title=Trees|journal=J. Trees|year=2003|journaltitle=Journal of Trees"}},
      {"replace in every field",
       everywhere,
       {0, 1, 2},
       "4 fields of 2 records will change.",
       {"article|a|author=Ann network|title=network colouring|journal=J. networks|year=#1999",
        "misc|b|title=Notes on networks|note=draft|year=#2001",
        "article|c|title=Trees|journal=J. Trees|year=2003|journaltitle=Journal of Trees"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Setting or renaming a field can add its name to an entry type. The definitions are therefore
    // read afresh for each case, before the records, or one case would see the names added by
    // another.
    m_records.Clear();
    m_definitions.Clear();
    ReadFile(m_definitions, kDefaultDefinitions);
    Read(kFixture);
    const BatchPlan plan = PlanBatchEdit(m_records, c.edit, c.chosen);
    EXPECT_EQ(DescribeBatchPlan(plan), c.said);
    // The number returned must equal the number planned: each planned change is made, none is
    // passed over.
    EXPECT_EQ(ApplyFieldChanges(m_records, plan.changes), static_cast<int>(plan.changes.size()));
    EXPECT_EQ(Records(), c.records);
  }
}

TEST_F(BatchEditTest, AnEditThatCannotBeMadeSaysWhyAndPlansNothing) {
  Read(kFixture);
  BatchEdit badPattern = Edit(BatchAction::kReplace);
  badPattern.find = "(graph";
  badPattern.options.regex = true;
  struct Case {
    BatchEdit edit;
    const char* said;
  };
  // Each row breaks one rule: an empty field name, an empty text, an open brace, a space in the
  // new name, a new name that differs from the old only in case, and a pattern with an open
  // parenthesis.
  const Case cases[] = {
      {Edit(BatchAction::kSet, "", "x"), "Name the field."},
      {Edit(BatchAction::kSet, "note", ""), "Type the text to set; Clear removes a field."},
      {Edit(BatchAction::kSet, "note", "{open"), "The text's braces or quotes do not match."},
      {Edit(BatchAction::kRename, "journal", "journal title"),
       "The new name cannot hold spaces or any of {}\",#%@\\=."},
      {Edit(BatchAction::kRename, "Journal", "journal"), "The new name is the field's own."},
      {badPattern,
       "At character 1 of the text to find: a parenthesis is not closed, or closes none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const BatchPlan plan = PlanBatchEdit(m_records, c.edit, {0, 1, 2});
    EXPECT_EQ(DescribeBatchPlan(plan), c.said);
    EXPECT_TRUE(plan.changes.empty());
  }
}

TEST_F(BatchEditTest, TheStepIsNamedByItsRecords) {
  Read(kFixture);
  // All three records have a title, so all three change and are counted in the name of the step.
  const BatchPlan plan = PlanBatchEdit(m_records, Edit(BatchAction::kClear, "title"), {0, 1, 2});
  EXPECT_EQ(BatchStepName(plan), "Edit 3 records");
}

}  // namespace

namespace {

TEST_F(BatchEditTest, APlanWorkedOutOnEveryCoreIsTheOneOfOneCore) {
  std::string file;
  // Three records in four also get a note. Its value "n" holds no digits, so the pattern leaves it
  // alone and 9000 titles remain as the changes.
  for (int i = 0; i < 9000; ++i)
    file += "@misc{m" + std::to_string(i) + ", title = {Notes " + std::to_string(i) + "}" +
            (i % 4 ? ", note = {n}" : "") + "}\n";
  Read(file);
  BatchEdit edit = Edit(BatchAction::kReplace);
  edit.fields = {"note", "title"};
  // Matches the digits that end a value, and $0 puts the whole match back: "Notes 8999" becomes
  // "Notes [8999]".
  edit.find = "\\d+$";
  edit.replacement = "[$0]";
  edit.options.regex = true;
  std::vector<int> all(9000);
  for (int i = 0; i < 9000; ++i) all[i] = i;
  // Plans the same edit with the given number of threads. The changes are compared as an ordered
  // list, so work split among threads must also be joined again in record order.
  const auto plan = [&](unsigned threads) {
    m_records.m_nThreads = threads;
    const BatchPlan batch = PlanBatchEdit(m_records, edit, all);
    std::vector<std::string> changes;
    for (const FieldChange& change : batch.changes)
      changes.push_back(std::to_string(change.record) + change.after);
    return std::pair{changes, DescribeBatchPlan(batch)};
  };
  const auto one = plan(1);
  EXPECT_EQ(plan(4), one);
  EXPECT_EQ(one.second, "9000 fields of 9000 records will change.");
  // The first 8999 is the record's index, put before the new text without a space.
  EXPECT_EQ(one.first[8999], "8999Notes [8999]");
}

}  // namespace
