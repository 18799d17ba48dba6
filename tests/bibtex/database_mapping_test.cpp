// The mode mapping made in a database's records: exactly the planned
// changes, in the planned records, and none for a record that changed since.

#include "model/database_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/biblatex_definitions.h"
#include "model/bib_database.h"

namespace {

// Runs against the biblatex definitions, through which m_records finds its types. m_types is
// declared first, so it is destroyed last and the address kept in m_pTypes stays valid for as long
// as m_records lives.
class DatabaseMapping : public testing::Test {
 protected:
  void SetUp() override {
    ReadFile(m_types, kBiblatexDefinitions);
    m_records.m_pTypes = &m_types;
  }
  void Read(std::string_view file) {
    ReadFile(m_records, file);
    m_records.GoFirst(true);
  }
  // Stores the working record before writing, so that an edit still held in m_work is part of the
  // text.
  std::string Written() {
    m_records.StoreRecord();
    return WriteFileToString(m_records);
  }
  CBibDatabase m_types;
  CBibDatabase m_records;
};

// Indexes 0, 1 and 2: the thesis changes its type and one field name, the misc nothing, the
// article two field names (journal to journaltitle, address to location).
constexpr char kClassic[] =
    "@phdthesis{t, author={A}, title={T}, school={S}, year=1990}\n"
    "@misc{m, title={Plain}}\n"
    "@article{a, author={B}, title={U}, journal={J}, address={Berlin}, year=2000}\n";

TEST_F(DatabaseMapping, ThePlanIsMadeInTheRecords) {
  Read(kClassic);
  const std::vector<RecordMapping> plan = PlanDatabaseMapping(m_records, DatabaseMode::kBiblatex);
  ASSERT_EQ(plan.size(), 2u) << "the misc record has nothing to change";
  EXPECT_EQ(plan[0].key, "t");
  EXPECT_EQ(plan[0].mapping.toType, "thesis");
  // The plan skips unchanged records, so its second entry carries index 2, counted from zero, and
  // not its own position 1.
  EXPECT_EQ(plan[1].index, 2);
  m_records.GoToNumber(2, true);  // the current record stays current
  EXPECT_EQ(ApplyDatabaseMapping(m_records, DatabaseMode::kBiblatex, plan), 2);
  EXPECT_EQ(m_records.m_nRecord, 2);
  // Planning again finds nothing left, so applying a mapping twice does no further harm to the
  // names.
  EXPECT_TRUE(PlanDatabaseMapping(m_records, DatabaseMode::kBiblatex).empty());
  const std::string written = Written();
  EXPECT_NE(written.find("@thesis{t,"), std::string::npos) << written;
  // The old type name is kept as a field, since "thesis" alone would not say which classic type to
  // go back to.
  EXPECT_NE(written.find("\ttype={phdthesis}"), std::string::npos) << written;
  EXPECT_NE(written.find("\tinstitution={S}"), std::string::npos) << written;
  EXPECT_NE(written.find("\tjournaltitle={J}"), std::string::npos) << written;
  EXPECT_NE(written.find("\tlocation={Berlin}"), std::string::npos) << written;
  // "journal=" has its equals sign because "journaltitle=" also begins with "journal";
  // "@phdthesis" has its "@" because type={phdthesis} stays.
  for (const char* gone : {"school", "journal=", "address", "@phdthesis"})
    EXPECT_EQ(written.find(gone), std::string::npos) << gone << " in " << written;
}

TEST_F(DatabaseMapping, BackToClassicGivesTheFirstFieldsAgain) {
  Read(kClassic);
  ApplyDatabaseMapping(m_records, DatabaseMode::kBiblatex,
                       PlanDatabaseMapping(m_records, DatabaseMode::kBiblatex));
  const std::vector<RecordMapping> back = PlanDatabaseMapping(m_records, DatabaseMode::kBibTeX);
  EXPECT_EQ(ApplyDatabaseMapping(m_records, DatabaseMode::kBibTeX, back), 2);
  const std::string written = Written();
  EXPECT_NE(written.find("@phdthesis{t,"), std::string::npos) << written;
  EXPECT_NE(written.find("\tschool={S}"), std::string::npos) << written;
  EXPECT_NE(written.find("\tjournal={J}"), std::string::npos) << written;
  // The type field was made by the first mapping, so the way back has to use it up.
  EXPECT_EQ(written.find("type={phdthesis}"), std::string::npos) << written;
}

TEST_F(DatabaseMapping, ARecordChangedSinceThePlanIsLeftAlone) {
  Read(kClassic);
  const std::vector<RecordMapping> plan = PlanDatabaseMapping(m_records, DatabaseMode::kBiblatex);
  // The article's journal is edited after the user saw the plan; a record
  // that came in between (as a read of a new mode's types may give) has
  // no planned mapping either.
  m_records.GoToNumber(3, true);
  // An empty name marks the end of the fields.
  for (int i = 0; !m_records.FieldName(i).empty(); ++i)
    if (m_records.FieldName(i) == "journal") m_records.m_work.SetField(i, "K");
  m_records.StoreRecord();
  m_records.GoToNumber(1, true);
  m_records.InsertRecord(true);
  m_records.m_work.m_strKey = "new";
  m_records.StoreRecord();
  // Only the thesis still matches its planned change. The article holds "K" where the plan saw
  // "J", so it is skipped and keeps its classic field name.
  EXPECT_EQ(ApplyDatabaseMapping(m_records, DatabaseMode::kBiblatex, plan), 1);
  const std::string written = Written();
  EXPECT_NE(written.find("\tjournal={K}"), std::string::npos) << written;
  EXPECT_NE(written.find("@thesis{t,"), std::string::npos) << written;
}

}  // namespace
