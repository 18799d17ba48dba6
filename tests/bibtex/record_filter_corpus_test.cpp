// The live filter on a real file: the queries a user types and the records
// each must leave in the list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/record_filter.h"
#include "recording_messages.h"

namespace {

namespace fs = std::filesystem;

class RecordFilterCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path path = fs::path(LITMARK_SHARED_DIR) / "corpus" / "texlive-base__bibtex-xampl.bib";
    if (!fs::exists(path)) GTEST_SKIP() << "no shared corpus beside the checkout";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    ReadFile(records, bytes.str());
    index.Build(records);
  }

  std::string Matched(std::string_view typed) const {
    const std::optional<std::vector<int>> found = index.Match(index.Parse(typed));
    if (!found) return "(cancelled)";
    std::string keys;
    for (int i : *found) keys += (keys.empty() ? "" : " ") + records.RecordAt(i)->m_strKey;
    return keys;
  }

  RecordingMessages messages;
  CBibDatabase definitions{&messages};
  CBibDatabase records{&messages};
  filter::RecordIndex index;
};

TEST_F(RecordFilterCorpusTest, QueriesLeaveTheRecordsTheyDescribe) {
  const struct {
    const char* typed;
    const char* keys;
  } cases[] = {
      {"author:knuth", "inbook-minimal inbook-full book-minimal book-full whole-set"},
      // A note names Knuth too.
      {"KNUTH -seminumerical -fundamental", "whole-set random-note-crossref"},
      {"knvth", "booklet-full"},
      {"key:crossref", "article-crossref inbook-crossref book-crossref incollection-crossref "
                       "inproceedings-crossref random-note-crossref"},
      // The crossing references name whole-set in a field.
      {"whole-set", "inbook-crossref book-crossref whole-set"},
      {"key:whole-set", "whole-set"},
      // Written with TeX accents in the file, read as accented letters.
      {"edouard", "mastersthesis-minimal mastersthesis-full"},
      {"\xC3\x89" "douard masterly", "mastersthesis-minimal mastersthesis-full"},
      {"author:terrific", "techreport-minimal techreport-full"},
      {"\xC3\xBCnderwood \"ned net\"", "unpublished-minimal unpublished-full"},
      // The whole journal's note is devoted to gnats and gnus.
      {"\"gnats and gnus\" -key:crossref", "article-minimal article-full whole-journal"},
      {"\"gnus and gnats\"", ""},
      {"year:1981", "book-minimal book-full book-crossref"},
      {"year:1986..1987", "article-minimal article-full whole-journal manual-full"},
      {"year:..1975 algorithms", "inbook-minimal inbook-full inbook-crossref"},
      {"title:vlsi -key:full -key:crossref", "inproceedings-minimal"},
      // A word matches inside words: "Mastering Thesis" holds "the".
      {"key:minimal -author:knuth -title:the", "incollection-minimal misc-minimal inproceedings-minimal "
                                               "proceedings-minimal phdthesis-minimal techreport-minimal "
                                               "unpublished-minimal"},
  };
  for (const auto& c : cases) EXPECT_EQ(Matched(c.typed), c.keys) << c.typed;
}

}  // namespace
