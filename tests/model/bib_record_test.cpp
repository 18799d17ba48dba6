// A record's slots live in one block of memory; these tests hold its slots,
// texts and marks to what a plain array of strings with a mark beside each
// gives for the same operations, whatever the block does underneath (texts
// moved in place, put after the others, or packed into a new block).

#include "model/bib_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The slots of a record as an array of strings and marks, with the
// record's rules for each operation.
struct SlotModel {
  std::vector<std::string> values;
  std::vector<bool> marks;

  int Count() const { return static_cast<int>(values.size()); }
  std::string Value(int i) const { return i >= 0 && i < Count() ? values[static_cast<std::size_t>(i)] : ""; }
  bool Mark(int i) const { return i >= 0 && i < Count() && marks[static_cast<std::size_t>(i)]; }

  void Set(int i, const std::string& value, bool mark) {
    if (i == Count()) {
      values.emplace_back();
      marks.push_back(false);
    }
    values[static_cast<std::size_t>(i)] = value;
    marks[static_cast<std::size_t>(i)] = mark;
  }
  void SetField(int i, const std::string& value) {
    if (i >= 0 && i <= Count()) Set(i, value, value.empty() && Mark(i));
  }
  void MarkPresentEmpty(int i, bool present) {
    if (i < 0 || i > Count()) return;
    if (present || i == Count())
      Set(i, "", present);
    else
      marks[static_cast<std::size_t>(i)] = false;
  }
  void CopyField(int i, const SlotModel& from, int j) {
    if (i >= 0 && i <= Count()) Set(i, from.Value(j), from.Mark(j));
  }
  void CopyFields(const SlotModel& from, int count, int clearTo) {
    const SlotModel source = from;  // from may be this model
    for (int k = 0; k < count; ++k) CopyField(k, source, k);
    for (int k = count; k < clearTo && k < Count(); ++k) Set(k, "", false);
  }
  void SwapFields(int i, int j) {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
    const bool mark = marks[static_cast<std::size_t>(i)];
    marks[static_cast<std::size_t>(i)] = marks[static_cast<std::size_t>(j)];
    marks[static_cast<std::size_t>(j)] = mark;
  }
};

void ExpectSame(const CBibRecord& record, const SlotModel& model, const std::string& step) {
  ASSERT_EQ(record.FieldCount(), model.Count()) << step;
  for (int i = -1; i <= model.Count(); ++i) {
    ASSERT_EQ(record.FieldRef(i), model.Value(i)) << step << ", slot " << i;
    ASSERT_EQ(record.IsPresentEmpty(i), model.Mark(i)) << step << ", slot " << i;
  }
}

CBibRecord RecordOf(const std::vector<std::string>& values) {
  CBibRecord record;
  for (const std::string& value : values) record.SetField(record.FieldCount(), value);
  return record;
}

SlotModel ModelOf(const std::vector<std::string>& values) {
  SlotModel model;
  for (const std::string& value : values) model.SetField(model.Count(), value);
  return model;
}

// A value given to a slot may be a text of the same record, also of the
// same slot, on each of the block's ways: written over the old text, put
// after the others, or carried into a new block; in a block of narrow slots
// and in one too large for them.
TEST(BibRecordBlockTest, ValueMayBeATextOfTheSameRecord) {
  for (const std::size_t longSize : {300, 40000}) {
    const std::string longText(longSize, 'L');
    struct Case {
      const char* name;
      int slot;
      int source;
      std::size_t from;  // the value is the source slot's text from here on
    };
    const Case cases[] = {
        {"own text, shortened in place", 1, 1, 2},
        {"another slot's shorter text, in place", 0, 2, 0},
        {"a longer text of another slot", 2, 0, 0},
        {"a text of the record into a new slot", 3, 1, 1},
        {"the long text into a short slot", 1, 4, 0},
        {"the long text into a new slot", 5, 4, 10},
    };
    for (const Case& c : cases) {
      CBibRecord record = RecordOf({"alpha", "beta gamma", "de", "", longText});
      SlotModel model = ModelOf({"alpha", "beta gamma", "de", "", longText});
      record.SetField(c.slot, record.FieldRef(c.source).substr(c.from));
      model.SetField(c.slot, model.Value(c.source).substr(c.from));
      ExpectSame(record, model, c.name);
      record.CopyField(c.source, record, c.slot);
      model.CopyField(c.source, model, c.slot);
      ExpectSame(record, model, std::string(c.name) + ", copied back");
    }
  }
}

// CopyFields is CopyField slot by slot and then emptying slots up to
// clearTo, whether the record's block takes the texts in place or a new
// one is made: the record may have fewer or more slots than the count, texts
// or marks beyond it, and too little room. A source whose every slot is
// taken goes over in one piece, which must come out the same: one without
// any slots, as a new record has, and one whose block still holds texts its
// slots have left.
TEST(BibRecordBlockTest, CopyFieldsIsCopyFieldSlotBySlot) {
  const std::vector<std::string> from = {"one", "", "three three", "", "five"};
  struct Case {
    const char* name;
    std::vector<std::string> own;
    int markedOwn;  // a slot of own marked present-empty, or -1
    int count;
    int clearTo;
  };
  const Case cases[] = {
      {"into an empty record", {}, -1, 5, 0},
      {"into a record with fewer slots", {"x"}, -1, 4, 0},
      {"over longer texts, in place", {"xxxxxxxxxxxxxxxx", "yyyyyyyyyyyy", "zzzzzzzzzzzzzzzzzzz"}, -1, 3, 0},
      {"keeping the texts after the count", {"a", "b", "c", "d", "e", "f", "g"}, -1, 3, 0},
      {"emptying slots up to clearTo", {"a", "b", "c", "d", "e", "f", "g"}, -1, 2, 5},
      {"clearTo beyond the slots", {"a", "b", "c"}, 2, 1, 10},
      {"keeping a mark after the count", {"", "", "", "", "", ""}, 5, 3, 0},
      {"every slot, in place", {"xxxxxxxxxxxxxxxxxxxxxxxx", "yyyyyyyyyyyy", "z", "w", "v"}, -1, 5, 0},
      {"every slot, keeping a mark after", {"xxxxxxxxxxxxxxxxxxxxxxxx", "", "", "", "", "", ""}, 6, 5, 0},
      {"every slot, clearing a mark after", {"xxxxxxxxxxxxxxxxxxxxxxxx", "", "", "", "", "", ""}, 6, 6, 7},
      {"every slot, keeping texts after", {"a", "b", "c", "d", "e", "f", "g", "h"}, -1, 5, 0},
      {"more slots than the source has", {"xxxxxxxxxxxxxxxxxxxxxxxx", "y", "z", "w", "v", "u", "t"}, -1, 7, 0},
      {"clearing a mark after the count", {"", "", "", "", "", ""}, 4, 3, 6},
      {"nothing copied", {"a", "b"}, 0, 0, 1},
      {"nothing at all", {}, -1, 0, 0},
  };
  for (const Case& c : cases) {
    for (const int variant : {0, 1, 2, 3}) {
      const bool roomy = variant == 1;
      const bool emptySource = variant == 2;
      const bool staleSource = variant == 3;
      CBibRecord source = RecordOf(emptySource ? std::vector<std::string>{} : from);
      SlotModel sourceModel = ModelOf(emptySource ? std::vector<std::string>{} : from);
      if (!emptySource) {
        source.MarkPresentEmpty(3, true);
        sourceModel.MarkPresentEmpty(3, true);
      }
      if (staleSource) {
        // A longer text takes a new place; the old one stays in the block.
        source.SetField(0, "one, longer");
        sourceModel.SetField(0, "one, longer");
      }

      CBibRecord record = RecordOf(c.own);
      SlotModel model = ModelOf(c.own);
      if (roomy) {
        // A long text put in and taken away leaves the block room for more.
        record.SetField(record.FieldCount(), std::string(200, 'r'));
        record.SetField(record.FieldCount() - 1, "");
        model.SetField(model.Count(), "");
      }
      if (c.markedOwn >= 0) {
        record.MarkPresentEmpty(c.markedOwn, true);
        model.MarkPresentEmpty(c.markedOwn, true);
      }
      record.CopyFields(source, c.count, c.clearTo);
      model.CopyFields(sourceModel, c.count, c.clearTo);
      const std::string variantName = roomy         ? ", with room"
                                      : emptySource ? ", from no slots"
                                      : staleSource ? ", from a block with old texts"
                                                    : "";
      ExpectSame(record, model, std::string(c.name) + variantName);
      ExpectSame(source, sourceModel, std::string(c.name) + ", the source");

      record.CopyFields(record, c.count, c.clearTo);
      model.CopyFields(model, c.count, c.clearTo);
      ExpectSame(record, model, std::string(c.name) + ", from itself");
    }
  }
}

// What a store keeps of a record is told by these two, which read the slots
// directly: they must agree with the slots as FieldRef and IsPresentEmpty
// give them, wide slots included.
TEST(BibRecordBlockTest, LeadingTextsAndUsedSlotsFollowTheSlots) {
  struct Case {
    const char* name;
    std::vector<std::string> slots;
    int marked;  // a slot marked present-empty, or -1
    int limit;
  };
  const std::string wide(40000, 'w');
  const Case cases[] = {
      {"no slots", {}, -1, 5},
      {"all with text", {"a", "b", "c"}, -1, 3},
      {"a gap", {"a", "", "c", "", ""}, -1, 5},
      {"first slot empty", {"", "b"}, -1, 2},
      {"a mark is no text but is used", {"a", "", ""}, 2, 3},
      {"the limit cuts", {"a", "b", "c", "d"}, -1, 2},
      {"limit beyond the slots", {"a", "", "c"}, -1, 10},
      {"limit zero", {"a"}, -1, 0},
      {"wide slots", {wide, "", "x", ""}, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBibRecord record = RecordOf(c.slots);
    if (c.marked >= 0) record.MarkPresentEmpty(c.marked, true);
    int leading = 0;
    while (!record.FieldRef(leading).empty()) ++leading;
    int used = 0;
    for (int k = 0; k < std::min(c.limit, record.FieldCount()); ++k)
      if (!record.FieldRef(k).empty() || record.IsPresentEmpty(k)) used = k + 1;
    EXPECT_EQ(record.LeadingTexts(), leading);
    EXPECT_EQ(record.UsedSlotsBelow(c.limit), used);
  }
}

TEST(BibRecordBlockTest, CopiesAreIndependentAndMovesTakeTheSlots) {
  CBibRecord record = RecordOf({"a", "", "c"});
  record.MarkPresentEmpty(1, true);
  record.m_strKey = "key";
  record.m_nType = 3;
  record.m_bSelected = false;

  CBibRecord copy(record);
  copy.SetField(0, "changed in the copy");
  EXPECT_EQ(record.FieldRef(0), "a");
  EXPECT_TRUE(copy.IsPresentEmpty(1));
  EXPECT_EQ(copy.m_strKey, "key");
  EXPECT_EQ(copy.m_nType, 3);
  EXPECT_FALSE(copy.m_bSelected);

  CBibRecord assigned = RecordOf({"1", "2", "3", "4", "5"});
  assigned = record;
  EXPECT_EQ(assigned.FieldCount(), 3) << "assigning takes the slots, not only the first ones";
  EXPECT_EQ(assigned.FieldRef(2), "c");
  assigned = assigned;
  EXPECT_EQ(assigned.FieldRef(2), "c");

  CBibRecord moved(std::move(copy));
  EXPECT_EQ(moved.FieldRef(0), "changed in the copy");
  EXPECT_EQ(copy.FieldCount(), 0);  // NOLINT(bugprone-use-after-move): a moved record has no slots
  assigned = std::move(moved);
  EXPECT_EQ(assigned.FieldRef(0), "changed in the copy");
  EXPECT_TRUE(assigned.IsPresentEmpty(1));

  CBibRecord empty;
  CBibRecord emptyCopy(empty);
  EXPECT_EQ(emptyCopy.FieldCount(), 0);
  EXPECT_EQ(emptyCopy.FieldRef(0), "");
}

// Many changes in a row, as editing and reading make them, with texts of
// every length and values taken from the record itself.
TEST(BibRecordBlockTest, ManyChangesKeepEverySlot) {
  std::mt19937 random(7);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto text = [&]() {
    // Now and then a text too long for a block of narrow slots.
    if (below(200) == 0) return std::string(static_cast<std::size_t>(32767 + below(3)), 'w');
    static const int lengths[] = {0, 0, 1, 5, 15, 16, 40, 300};
    std::string s(static_cast<std::size_t>(lengths[below(8)]), ' ');
    for (char& c : s) c = static_cast<char>('a' + below(26));
    return s;
  };
  CBibRecord records[2];
  SlotModel models[2];
  for (int step = 0; step < 20000; ++step) {
    const int r = below(2);
    CBibRecord& record = records[r];
    SlotModel& model = models[r];
    const int other = below(2);
    const int i = below(record.FieldCount() + 3) - 1;
    const int j = below(records[other].FieldCount() + 2) - 1;
    switch (below(10)) {
      case 0:
      case 1:
      case 2: {
        const std::string value = text();
        record.SetField(i, value);
        model.SetField(i, value);
        break;
      }
      case 3: {
        // A piece of a text of either record.
        const std::string_view whole = records[other].FieldRef(j);
        const std::size_t from =
            whole.empty() ? 0 : static_cast<std::size_t>(below(static_cast<int>(whole.size())));
        const std::string expected(whole.substr(from));
        record.SetField(i, whole.substr(from));
        model.SetField(i, expected);
        break;
      }
      case 4: {
        const bool present = below(2) == 0;
        record.MarkPresentEmpty(i, present);
        model.MarkPresentEmpty(i, present);
        break;
      }
      case 5:
        record.CopyField(i, records[other], j);
        model.CopyField(i, models[other], j);
        break;
      case 6: {
        const int count = below(records[other].FieldCount() + 2);
        const int clearTo = below(record.FieldCount() + 3);
        record.CopyFields(records[other], count, clearTo);
        model.CopyFields(models[other], count, clearTo);
        break;
      }
      case 7: {
        const int k = below(record.FieldCount() + 1);
        record.SwapFields(i, k);
        model.SwapFields(i, k);
        break;
      }
      case 8:
        if (below(20) == 0) {
          record.Reset();
          model = SlotModel();
        } else if (other != r) {
          record = records[other];
          model = models[other];
        }
        break;
      default: {
        const int last = record.FieldCount();
        const std::string value = text();
        record.SetField(last, value);
        model.SetField(last, value);
        break;
      }
    }
    ExpectSame(record, model, "step " + std::to_string(step));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

namespace {

// The record's rarely used texts behave as strings: appending to an empty
// one, taking a text from itself, and copies that do not share.
TEST(RareTextTest, ChangesLikeAString) {
  RareText text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.str(), "");
  text += 'a';
  text += "bc";
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(text.size(), 3u);

  RareText copy(text);
  copy += "d";
  EXPECT_EQ(text, "abc") << "a copy has its own text";
  text = copy;
  copy = "";
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(text, "abcd");

  text = std::string_view(text.str()).substr(1);
  EXPECT_EQ(text, "bcd");
  text += std::string_view(text.str());
  EXPECT_EQ(text, "bcdbcd");
  text = std::string("moved");
  EXPECT_EQ(text, "moved");
  text = std::string();
  EXPECT_TRUE(text.empty());

  RareText moved(std::move(copy = "x"));
  EXPECT_EQ(moved, "x");
  moved.clear();
  EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
