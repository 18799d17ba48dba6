// Reads every real-world file of the shared corpus, writes it, reads the
// result and writes again: the two writes must be equal, and every entry of
// the original must still be in the written file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/text.h"
#include "read_and_write.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The reader's "@" that starts an entry: a name, then "{" or "(", white
// space allowed around the name.
bool IsNameChar(char c) {
  static constexpr std::string_view kNotInNames = " \t\r\n{}(),=\"#%'@\\";
  return kNotInNames.find(c) == std::string_view::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

/// Every entry start of a UTF-8 text as (lower-case type, key), counted.
std::map<std::pair<std::string, std::string>, int> EntryStarts(std::string_view text) {
  std::map<std::pair<std::string, std::string>, int> entries;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t i = at + 1;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    if (i == nameStart) continue;
    const std::string type = AsciiLower(std::string(text.substr(nameStart, i - nameStart)));
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size() || (text[i] != '{' && text[i] != '(')) continue;
    ++i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t keyStart = i;
    while (i < text.size() && !IsSpace(text[i]) && std::string_view(",{}()=").find(text[i]) == std::string_view::npos) ++i;
    ++entries[{type, std::string(text.substr(keyStart, i - keyStart))}];
  }
  return entries;
}

/// Where two texts first differ, with the lines around that place.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const std::size_t at = static_cast<std::size_t>(ia - a.begin());
  const std::size_t from = at < 200 ? 0 : at - 200;
  std::ostringstream out;
  out << "first difference at byte " << at << "\n--- first write:\n"
      << a.substr(from, 400) << "\n--- second write:\n"
      << b.substr(from, 400) << "\n";
  return out.str();
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += "  [" + t + "]\n";
  return out;
}

TEST(CorpusRoundTrip, SecondWriteEqualsFirstAndNoEntryIsLost) {
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus beside the checkout";

  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = ReadBytes(file);
    const Written first = ReadAndWrite(original);
    const Written second = ReadAndWrite(first.bytes);
    EXPECT_TRUE(first.bytes == second.bytes)
        << FirstDifference(first.bytes, second.bytes) << "messages of the first read:\n"
        << Joined(first.messages) << "messages of the second read:\n"
        << Joined(second.messages);

    const auto before = EntryStarts(text::DecodeFileBytes(original).text);
    const auto after = EntryStarts(text::DecodeFileBytes(first.bytes).text);
    for (const auto& [entry, count] : before) {
      const auto found = after.find(entry);
      const int written = found == after.end() ? 0 : found->second;
      EXPECT_GE(written, count) << "entry @" << entry.first << "{" << entry.second
                                << " is missing from the written file";
    }
  }
}

// Two files whose code page is not plain UTF-8: a Windows-1251 file must
// read as Cyrillic and be written back in its code page, and a UTF-8 file
// with stray bytes must keep its dashes and its stray bytes.
TEST(CorpusRoundTrip, FilesInOtherCodePagesKeepTheirText) {
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  const fs::path gost = corpus / "texlive-lang-cyrillic__gost-cp1251-ex24.bib";
  const fs::path afp = corpus / "texlive-publishers-doc__afparticle-afpsample.bib";
  if (!fs::exists(gost) || !fs::exists(afp)) GTEST_SKIP() << "no shared corpus beside the checkout";

  const std::string cyrillic = ReadBytes(gost);
  const text::Decoded read = text::DecodeFileBytes(cyrillic);
  EXPECT_EQ(read.encoding.DisplayName(), "Windows-1251");
  EXPECT_NE(read.text.find("\xD0\x93\xD0\xBE\xD0\xB9\xD1\x87\xD1\x83\xD0\xBA"), std::string::npos)
      << "the author name reads as Cyrillic";
  const std::string written = ReadAndWrite(cyrillic).bytes;
  EXPECT_EQ(text::DecodeFileBytes(written).encoding.DisplayName(), "Windows-1251");
  EXPECT_NE(written.find("\xC3\xEE\xE9\xF7\xF3\xEA"), std::string::npos) << "written in its code page";

  const std::string mixed = ReadBytes(afp);
  const text::Decoded decoded = text::DecodeFileBytes(mixed);
  EXPECT_TRUE(decoded.encoding.IsUtf8());
  EXPECT_GT(decoded.strayBytes, 0u);
  const std::string saved = ReadAndWrite(mixed).bytes;
  EXPECT_NE(saved.find("\xE2\x80\x93"), std::string::npos) << "the en dash stays UTF-8";
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\xBF'), std::count(mixed.begin(), mixed.end(), '\xBF'));
}

}  // namespace
