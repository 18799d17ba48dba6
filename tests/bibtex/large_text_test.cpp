// Text the reader cannot take into records (a file of one long line, an
// entry that is never closed) can be as large as the file: it is held once,
// in the database, and neither reading nor saving makes a second whole copy.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/text_reader.h"
#include "model/bib_database.h"
#include "read_and_write.h"

namespace {

const std::string kLongText = [] {
  std::string s;
  while (s.size() < std::size_t{12} * 1024 * 1024)
    s += "a line of text that no entry ever closes, ";
  return s;
}();

// Notes how much of the unread rest the database held each time the read
// let bytes of the file go.
class PassedWhileCopying final : public reader::PassedBytes {
 public:
  explicit PassedWhileCopying(const CBibDatabase& db) : m_db(db) {}
  void Passed(std::size_t, std::size_t) override {
    m_heldThen.push_back(m_db.m_strUnreadText.size());
  }
  std::vector<std::size_t> m_heldThen;

 private:
  const CBibDatabase& m_db;
};

TEST(LargeText, TheFileIsLetGoWhileItsUnreadRestIsCopied) {
  const std::string file = "@article{k, title = {" + kLongText;
  CBibDatabase definitions;
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records;
  records.m_pTypes = &definitions;
  PassedWhileCopying passed(records);
  reader::PieceOptions options = reader::PieceOptions::InOneGo();
  options.passed = &passed;
  ReadFile(records, file, std::nullopt, options);

  const std::size_t rest = records.m_strUnreadText.size();
  ASSERT_EQ(records.m_strUnreadText, file.substr(0, file.size() - 1));  // without its last blank
  bool whileCopying = false;
  for (const std::size_t held : passed.m_heldThen)
    whileCopying = whileCopying || (held > 0 && held < rest);
  EXPECT_TRUE(whileCopying) << "the file's bytes were let go only after the whole rest was copied";
}

// Tells whether the sink was given any bytes that lie in the texts of the
// database themselves, and keeps everything it was given.
class SharingSink final : public ByteSink {
 public:
  explicit SharingSink(std::vector<std::string_view> held) : m_held(std::move(held)) {}
  void Write(std::string_view bytes) override {
    for (const std::string_view text : m_held)
      if (bytes.data() >= text.data() && bytes.data() + bytes.size() <= text.data() + text.size())
        ++m_fromHeld;
    m_all += bytes;
  }
  int m_fromHeld = 0;
  std::string m_all;

 private:
  std::vector<std::string_view> m_held;
};

TEST(LargeText, ALargePreambleAndUnreadRestGoToTheFileAsTheyAreHeld) {
  CBibDatabase definitions;
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records;
  records.m_pTypes = &definitions;
  ReadFile(records, "% before\n@article{a, title = {T}}\n");
  records.m_strPreamble = kLongText;
  records.m_strUnreadText = kLongText;
  records.StoreRecord();

  SharingSink sink({records.m_strPreamble, records.m_strUnreadText});
  WriteFile(records, sink);
  EXPECT_EQ(sink.m_fromHeld, 2) << "copied into the writer's buffer first";
  EXPECT_EQ(sink.m_all, WriteFileToString(records));
  EXPECT_EQ(sink.m_all.substr(0, kLongText.size()), kLongText);
  EXPECT_EQ(sink.m_all.substr(sink.m_all.size() - kLongText.size() - 1), kLongText + "\n");
}

}  // namespace
