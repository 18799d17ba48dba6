// Keys held by more than one record: pointed out in the status bar, never
// refused, and found through an index rather than a walk over the records.

#include <gtest/gtest.h>

#include "model/bib_database.h"
#include "model_fixture.h"

namespace {

class SharedKeyTest : public ::testing::Test, public ModelFixture {
 protected:
  /// Gives record number n (from 1) a new key as an edit in the form does.
  void StoreKey(int number, const std::string& key) {
    records.GoToNumber(number, true);
    records.m_work.m_strKey = key;
    records.StoreRecordCheckingKey();
  }
};

TEST_F(SharedKeyTest, StoringAKeyAnotherRecordHasSaysWhichRecordAndKeepsBoth) {
  MakeRecords({"smith99", "jones01", "brown03"});
  StoreKey(3, "smith99");
  EXPECT_EQ(messages.m_statuses,
            std::vector<std::string>{"Key smith99 is also used by record 1."});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"smith99", "jones01", "smith99"}));
  EXPECT_TRUE(messages.m_entries.empty()) << "a note, not a box to click away";
}

TEST_F(SharedKeyTest, OnlyAChangedKeyIsPointedOut) {
  MakeRecords({"a", "b"});
  StoreKey(2, "a");
  messages.Clear();
  // Storing the record again, or with another field changed, says nothing
  // more: the user has been told.
  StoreKey(2, "a");
  records.m_work.SetField(1, "A title");
  records.StoreRecordCheckingKey();
  StoreKey(1, "fresh");
  EXPECT_TRUE(messages.m_statuses.empty());
}

TEST_F(SharedKeyTest, EmptyKeysAreNeverShared) {
  MakeRecords({"", "", "x"});
  StoreKey(3, "");
  EXPECT_TRUE(messages.m_statuses.empty());
  EXPECT_FALSE(records.OtherRecordWithKey(0));
}

TEST_F(SharedKeyTest, TheIndexFollowsRenamesDeletesAndRefills) {
  MakeRecords({"a", "b", "c"});
  StoreKey(3, "a");  // builds the index
  StoreKey(3, "c");  // away again
  messages.Clear();
  StoreKey(2, "c");
  EXPECT_EQ(messages.m_statuses, std::vector<std::string>{"Key c is also used by record 3."});

  // Record 1 "a" goes; a later "a" is the only one.
  records.GoToNumber(1, true);
  records.DeleteRecord();
  messages.Clear();
  StoreKey(1, "a");
  EXPECT_TRUE(messages.m_statuses.empty());

  // A database filled afresh is counted afresh.
  MakeRecords({"p", "q"});
  StoreKey(2, "p");
  EXPECT_EQ(messages.m_statuses, std::vector<std::string>{"Key p is also used by record 1."});
}

TEST_F(SharedKeyTest, TheRecordNumberIsTheOtherRecordsWhereverItStands) {
  MakeRecords({"x", "y", "z", "w"});
  StoreKey(1, "w");
  EXPECT_EQ(messages.m_statuses, std::vector<std::string>{"Key w is also used by record 4."});
  // Records inserted before the other one move it; the number follows.
  records.GoToNumber(1, true);
  records.InsertRecord(true);
  records.InsertRecord(true);
  EXPECT_EQ(records.OtherRecordWithKey(2), 6);
  EXPECT_EQ(records.OtherRecordWithKey(5), 3);
}

TEST_F(SharedKeyTest, AKeyWrittenStraightIntoARecordCannotCauseAFalseNote) {
  MakeRecords({"a", "b", "c"});
  StoreKey(3, "c2");                 // the index is built
  records.RecordAt(0)->m_strKey = "gone";  // behind its back
  messages.Clear();
  StoreKey(2, "a");
  EXPECT_TRUE(messages.m_statuses.empty()) << "no record holds \"a\" any more";
  // The index was built again from the records and sees the new key.
  StoreKey(3, "gone");
  EXPECT_EQ(messages.m_statuses, std::vector<std::string>{"Key gone is also used by record 1."});
}

TEST_F(SharedKeyTest, TheFirstSharedKeyOfAddedRecordsIsReported) {
  MakeRecords({"old1", "old2"});
  EXPECT_FALSE(records.ReportFirstSharedKey(0, 2));  // builds the index
  // Two records put before "old2" the way a paste stores them.
  records.GoToNumber(2, true);
  for (const char* key : {"old2", "new1"}) {
    records.InsertRecord(true);
    records.m_work.m_strKey = key;
    records.StoreRecord();
  }
  ASSERT_EQ(Keys(), (std::vector<std::string>{"old1", "new1", "old2", "old2"}));
  EXPECT_TRUE(records.ReportFirstSharedKey(1, 3));
  EXPECT_EQ(messages.m_statuses, std::vector<std::string>{"Key old2 is also used by record 4."});
  EXPECT_FALSE(records.ReportFirstSharedKey(0, 2));
  EXPECT_TRUE(records.ReportFirstSharedKey(-3, 99)) << "a range past the ends is cut";
}

}  // namespace
