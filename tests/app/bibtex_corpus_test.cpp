// Saving must not change the bibliography LaTeX users get. For every judged
// file (judged_files.h), BibTeX (style plain, every entry cited) is run on
// the file and on its litmark-cli normalization, and the two .bbl files must
// hold the same items once TeX accent forms are read as letters and braces
// and runs of white space are ignored. Each prints "BibTeX alike: yes" or
// "no". The same holds for a save with the layout kept after one title was
// changed, but for that title. Runs only where bibtex is installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <cctype>
#include <map>
#include <set>
#include <utility>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "bibtex/tex_accents.h"
#include "find_program.h"
#include "judged_files.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/text.h"
#include "spawn_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The .bbl of a database that lies in folder under name.bib; empty when
// BibTeX wrote none.
std::string RunBibTeX(const fs::path& bibtex, const TempFolder& folder, const std::string& name) {
  WriteBytes(folder / (name + ".aux"),
             "\\relax\n\\citation{*}\n\\bibstyle{plain}\n\\bibdata{" + name + "}\n");
  // BibTeX exits with 1 on warnings and 2 on errors; what it wrote is
  // compared either way.
  SpawnProgram({bibtex.string(), name}, folder / (name + ".out"), folder / (name + ".err"),
               folder.Path().string());
  return ReadBytes(folder / (name + ".bbl"));
}

// The items of a .bbl by cite key, each as a reader of the typeset list sees
// it: TeX accent forms as letters, without braces, white space runs as one
// blank. A tie is a blank to the reader (BibTeX places ties in names by the
// length of their parts, which a TeX form changes). BibTeX ends a line it
// has to break where there is no blank with "%".
std::map<std::string, std::string> Items(std::string_view bbl, const text::Encoding& encoding) {
  std::string joined;
  for (std::size_t i = 0; i < bbl.size(); ++i) {
    if (bbl[i] == '%' && i + 1 < bbl.size() && bbl[i + 1] == '\n') {
      ++i;
      continue;
    }
    const bool tie = bbl[i] == '~' && (i == 0 || bbl[i - 1] != '\\');
    joined.push_back(tie ? ' ' : bbl[i]);
  }
  std::string letters;
  FromTeX(text::DecodeFileBytes(joined, encoding).text, true, letters);
  constexpr std::string_view kEnd = "\\end{thebibliography}";
  if (const std::size_t end = letters.rfind(kEnd); end != std::string::npos) letters.resize(end);

  std::map<std::string, std::string> items;
  constexpr std::string_view kItem = "\\bibitem{";
  for (std::size_t at = letters.find(kItem); at != std::string::npos;) {
    const std::size_t keyStart = at + kItem.size();
    const std::size_t keyEnd = letters.find('}', keyStart);
    const std::size_t next = letters.find(kItem, keyStart);
    const std::size_t textStart = keyEnd == std::string::npos ? keyStart : keyEnd + 1;
    std::string item;
    for (const char c : letters.substr(textStart, next == std::string::npos ? std::string::npos
                                                                            : next - textStart)) {
      if (c == '{' || c == '}') continue;
      if (c == ' ' && (item.empty() || item.back() == ' ')) continue;
      item.push_back(c);
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    items[letters.substr(keyStart, keyEnd - keyStart)] = item;
    at = next;
  }
  return items;
}

// The key of every entry of a .bib file that BibTeX, by its log, stopped
// reading part way ("I'm skipping whatever remains of this entry"). The
// writer keeps the text BibTeX skipped, where BibTeX can read it, so such an
// item is expected to differ.
std::set<std::string> EntriesBibTeXSkipped(std::string_view bib, std::string_view blg,
                                           std::string_view bibName) {
  // Line number (from 1) and key of every entry start.
  std::vector<std::pair<int, std::string>> starts;
  int line = 1;
  for (std::size_t i = 0; i < bib.size(); ++i) {
    if (bib[i] == '\n') ++line;
    if (bib[i] != '@') continue;
    std::size_t j = i + 1;
    while (j < bib.size() && std::isspace(static_cast<unsigned char>(bib[j]))) ++j;
    while (j < bib.size() && (std::isalnum(static_cast<unsigned char>(bib[j])) || bib[j] == '-')) ++j;
    while (j < bib.size() && std::isspace(static_cast<unsigned char>(bib[j]))) ++j;
    if (j >= bib.size() || (bib[j] != '{' && bib[j] != '(')) continue;
    ++j;
    while (j < bib.size() && std::isspace(static_cast<unsigned char>(bib[j]))) ++j;
    std::size_t k = j;
    while (k < bib.size() && std::string_view(",}) \t\r\n").find(bib[k]) == std::string_view::npos) ++k;
    starts.emplace_back(line, std::string(bib.substr(j, k - j)));
  }

  std::set<std::string> skipped;
  const std::string where = " of file " + std::string(bibName);
  int errorLine = 0;
  std::istringstream lines{std::string(blg)};
  for (std::string text; std::getline(lines, text);) {
    const std::size_t at = text.find("---line ");
    if (at != std::string::npos && text.find(where) != std::string::npos) {
      errorLine = std::atoi(text.c_str() + at + 8);
      continue;
    }
    if (text.find("I'm skipping whatever remains of this entry") == std::string::npos) continue;
    std::string key;
    for (const auto& [startLine, startKey] : starts)
      if (startLine <= errorLine) key = startKey;
    skipped.insert(key);
  }
  return skipped;
}

std::string Difference(const std::map<std::string, std::string>& original,
                       const std::map<std::string, std::string>& normalized) {
  std::string out;
  for (const auto& [key, item] : original) {
    const auto found = normalized.find(key);
    if (found == normalized.end()) {
      out += "  " + key + " only in the original: " + item + "\n";
    } else if (found->second != item) {
      out += "  " + key + "\n    original:   " + item + "\n    normalized: " + found->second + "\n";
    }
  }
  for (const auto& [key, item] : normalized)
    if (!original.contains(key)) out += "  " + key + " only in the normalized copy: " + item + "\n";
  return out;
}

class BibTeXJudge : public ::testing::TestWithParam<JudgedFile> {};

TEST_P(BibTeXJudge, SavedFileGivesTheSameBibliography) {
  const std::optional<fs::path> bibtex = FindOnPath("bibtex");
  if (!bibtex) GTEST_SKIP() << "bibtex is not on the PATH";

  const JudgedFile& file = GetParam();
  const std::string bytes = file.Bytes();
  // BibTeX reads the bytes of a file as they are: a .bbl is in the code page
  // of its database.
  const text::Encoding originalEncoding = file.codePage.empty()
                                              ? text::DecodeFileBytes(bytes).encoding
                                              : *text::Encoding::Named(file.codePage);
  if (!originalEncoding.ByteOrderMark().empty()) {
    std::cout << "BibTeX alike: - (BibTeX reads no UTF-16) " << file.name << '\n';
    return;
  }
  TempFolder folder;
  const std::string saved = NormalizedCopy(folder, bytes);
  const text::Encoding savedEncoding = text::IsValidUtf8(saved) ? text::Encoding::Utf8() : originalEncoding;

  const std::string original = RunBibTeX(*bibtex, folder, "original");
  if (original.empty()) {
    std::cout << "BibTeX alike: - (no bibliography from the original) " << file.name << '\n';
    return;
  }
  const std::string normalized = RunBibTeX(*bibtex, folder, "normalized");
  ASSERT_FALSE(normalized.empty()) << ReadBytes(folder / "normalized.blg");
  std::map<std::string, std::string> before = Items(original, originalEncoding);
  std::map<std::string, std::string> after = Items(normalized, savedEncoding);
  for (const std::string& key :
       EntriesBibTeXSkipped(bytes, ReadBytes(folder / "original.blg"), "original.bib")) {
    before.erase(key);
    after.erase(key);
  }
  std::cout << "BibTeX alike: " << (before == after ? "yes " : "no ") << file.name << '\n';
  EXPECT_TRUE(before == after) << Difference(before, after) << "BibTeX on the saved file said:\n"
                               << ReadBytes(folder / "normalized.blg");
}

// The key of the first record whose key no other record holds and which has
// a title; empty when there is none.
std::string FirstKeyWithATitle(std::string_view bytes, const text::Encoding& encoding) {
  CBibDatabase definitions;
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records;
  records.m_pTypes = &definitions;
  ReadFile(records, bytes, encoding);
  std::map<std::string, int> keys;
  for (int k = 0; k < records.GetCount(); ++k) ++keys[records.RecordAt(k)->m_strKey];
  for (int k = 0; k < records.GetCount(); ++k) {
    records.GoToNumber(k + 1, true);
    const std::string& key = records.m_work.m_strKey;
    if (key.empty() || keys[key] != 1 || key.find_first_of("{}") != std::string::npos) continue;
    for (int i = 0; !records.FieldName(i).empty(); ++i)
      if (records.FieldName(i) == "title" && !records.FieldValue(i).empty()) return key;
  }
  return {};
}

TEST_P(BibTeXJudge, KeptLayoutSaveAfterOneEditGivesTheSameBibliographyButThatField) {
  const std::optional<fs::path> bibtex = FindOnPath("bibtex");
  if (!bibtex) GTEST_SKIP() << "bibtex is not on the PATH";

  const JudgedFile& file = GetParam();
  const std::string bytes = file.Bytes();
  const text::Encoding encoding = file.codePage.empty() ? text::DecodeFileBytes(bytes).encoding
                                                        : *text::Encoding::Named(file.codePage);
  if (!encoding.ByteOrderMark().empty()) GTEST_SKIP() << "BibTeX reads no UTF-16";
  const std::string key = FirstKeyWithATitle(bytes, encoding);
  if (key.empty()) GTEST_SKIP() << "no record with a key of its own and a title";

  TempFolder folder;
  WriteBytes(folder / "original.bib", bytes);
  constexpr std::string_view kTitle = "A title changed by the test";
  ASSERT_EQ(
      SpawnProgram({LITMARK_CLI_PATH, "edit", folder / "original.bib", "-o", folder / "kept.bib",
                    "--keep-layout", "--set", key + ".title=" + std::string(kTitle)},
                   folder / "cli.out", folder / "cli.err"),
      0)
      << ReadBytes(folder / "cli.err");
  const std::string kept = ReadBytes(folder / "kept.bib");
  const text::Encoding keptEncoding = text::IsValidUtf8(kept) ? text::Encoding::Utf8() : encoding;

  const std::string original = RunBibTeX(*bibtex, folder, "original");
  if (original.empty()) GTEST_SKIP() << "no bibliography from the original";
  const std::string edited = RunBibTeX(*bibtex, folder, "kept");
  ASSERT_FALSE(edited.empty()) << ReadBytes(folder / "kept.blg");
  std::map<std::string, std::string> before = Items(original, encoding);
  std::map<std::string, std::string> after = Items(edited, keptEncoding);
  ASSERT_TRUE(after.contains(key)) << key;
  EXPECT_NE(text::ToLower(after[key]).find(text::ToLower(kTitle)), std::string::npos) << after[key];
  before.erase(key);
  after.erase(key);
  std::cout << "BibTeX alike after one edit with the layout kept: "
            << (before == after ? "yes " : "no ") << file.name << '\n';
  EXPECT_TRUE(before == after) << Difference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BibTeXJudge, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(SmallFiles, BibTeXJudge, ::testing::ValuesIn(SmallFiles()),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BibTeXJudge);

}  // namespace
