// Saving must not change what biber, the bibliography program of biblatex,
// makes of a file. For every judged file (judged_files.h), pdflatex
// (biblatex with backend=biber, every entry cited) and biber are run on the
// file and on its litmark-cli normalization, and the two .bbl files must
// hold the same entries with the same fields, once white space is folded and
// braces that hold one character are dropped (biber keeps Vo{ß} from
// Vo{\ss}, which typesets the same). Each prints "biber alike: yes" or
// "no". Runs only where biber, pdflatex and biblatex are installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "find_program.h"
#include "judged_files.h"
#include "model/encoding.h"
#include "spawn_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool BiblatexInstalled(const fs::path& kpsewhich) {
  const TempFolder folder;
  return SpawnProgram({kpsewhich.string(), "biblatex.sty"}, folder / "out", folder / "err") == 0;
}

// The value of biblatex's bibencoding option for a file in that encoding.
std::string BibEncoding(const text::Encoding& encoding) {
  return encoding.IsUtf8() ? "UTF-8" : encoding.CodePageName();
}

struct BiberRun {
  bool ran = false;  // pdflatex wrote biber's control file and biber ran on it
  std::string bbl;   // empty when biber wrote none
  std::string log;   // what pdflatex and biber said
};

// pdflatex and biber on a database in the given encoding, in a folder of its
// own under folder.
BiberRun RunBiber(const fs::path& pdflatex, const fs::path& biber, const TempFolder& folder,
                  const std::string& name, std::string_view bib, const text::Encoding& encoding) {
  const fs::path work = folder.Path() / name;
  fs::create_directory(work);
  WriteBytes(work / "data.bib", bib);
  WriteBytes(work / "doc.tex",
             "\\documentclass{article}\n"
             "\\usepackage[backend=biber,bibencoding=" + BibEncoding(encoding) + "]{biblatex}\n"
             "\\addbibresource{data.bib}\n"
             "\\begin{document}\n\\nocite{*}\n\\end{document}\n");
  BiberRun run;
  const int latex = SpawnProgram({pdflatex.string(), "-interaction=batchmode", "-halt-on-error", "doc"},
                                 work / "latex.out", work / "latex.err", work.string());
  if (latex != 0) {
    run.log = "pdflatex failed:\n" + ReadBytes(work / "doc.log");
    return run;
  }
  // biber exits with 2 on errors in the data; what it wrote is compared
  // either way.
  run.ran = SpawnProgram({biber.string(), "doc"}, work / "biber.out", work / "biber.err", work.string()) >= 0;
  run.bbl = ReadBytes(work / "doc.bbl");
  run.log = ReadBytes(work / "biber.out") + ReadBytes(work / "biber.err");
  return run;
}

// A field's text as a reader of the typeset list sees it: white space runs
// as one blank, no line-end "%", no braces around a single character.
std::string Folded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && (i == 0 || text[i - 1] != '\\') && (i + 1 == text.size() || text[i + 1] == '\n'))
      continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
      continue;
    }
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();

  // "{x}" becomes "x" for a single character x (of one or more bytes) that
  // is no brace or backslash, until none is left: "{{ß}}" is "ß".
  for (bool changed = true; changed;) {
    changed = false;
    std::string next;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '{' && i + 2 < out.size() && out[i + 1] != '{' && out[i + 1] != '}' &&
          out[i + 1] != '\\' && (i == 0 || out[i - 1] != '\\')) {
        std::size_t length = 1;
        const auto continues = [&](std::size_t at) {
          return at < out.size() && (static_cast<unsigned char>(out[at]) & 0xC0) == 0x80;
        };
        while (continues(i + 1 + length)) ++length;
        if (i + 1 + length < out.size() && out[i + 1 + length] == '}') {
          next.append(out, i + 1, length);
          i += length + 1;
          changed = true;
          continue;
        }
      }
      next.push_back(out[i]);
    }
    out = std::move(next);
  }
  return out;
}

// Hashes biber computes from names: they differ where the names' braces do,
// which typesets the same.
std::string WithoutHashes(std::string text) {
  for (std::size_t at = text.find("hash="); at != std::string::npos; at = text.find("hash=", at)) {
    std::size_t end = at + 5;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.erase(at, end - at);
  }
  return text;
}

using Fields = std::map<std::string, std::string>;  // item ("\field{title}") -> its text

bool Judged(std::string_view item) {
  // Hashes of names and biber's remarks about the data are not typeset.
  return !item.starts_with("\\strng{") && item != "\\field{sortinithash}" && !item.starts_with("\\warn{");
}

// A command and its first argument: "\\field{title}", "\\name{author}", or
// "\\keyw{...}" with the whole of its text, which may hold braces.
std::string ItemName(std::string_view line) {
  std::size_t end = 1;
  while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
  if (end < line.size() && line[end] == '{') {
    int depth = 0;
    for (; end < line.size(); ++end) {
      if (line[end] == '\\') {
        ++end;
      } else if (line[end] == '{') {
        ++depth;
      } else if (line[end] == '}' && --depth == 0) {
        ++end;
        break;
      }
    }
  }
  return Folded(line.substr(0, std::min(end, line.size())));
}

// The entries of a .bbl by key, each with its items: the lines from a line
// at the entry's top level that starts with a command to the next one.
std::map<std::string, Fields> Entries(std::string_view bbl) {
  std::map<std::string, Fields> entries;
  Fields* entry = nullptr;
  std::string item;
  std::string itemText;
  int depth = 0;
  const auto finishItem = [&] {
    if (entry && !item.empty() && Judged(item)) (*entry)[item] += Folded(WithoutHashes(itemText));
    item.clear();
    itemText.clear();
  };
  std::size_t start = 0;
  while (start < bbl.size()) {
    std::size_t end = bbl.find('\n', start);
    if (end == std::string_view::npos) end = bbl.size();
    const std::string_view line = bbl.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string_view trimmed = first == std::string_view::npos ? "" : line.substr(first);
    if (trimmed.starts_with("\\entry{")) {
      const std::size_t close = trimmed.find('}');
      entry = &entries[std::string(trimmed.substr(7, close - 7))];
      (*entry)["\\entry"] = Folded(trimmed.substr(close + 1));
      depth = 0;
      continue;
    }
    if (!entry) continue;
    if (trimmed == "\\endentry") {
      finishItem();
      entry = nullptr;
      continue;
    }
    // The lines of a URL or another verbatim field hold raw text.
    const bool verbatim = trimmed.starts_with("\\verb ") || trimmed.starts_with("\\lverb ") ||
                          trimmed == "\\endverb" || trimmed == "\\endlverb";
    if (depth == 0 && !verbatim && trimmed.starts_with('\\')) {
      finishItem();
      item = ItemName(trimmed);
    }
    itemText.append(line);
    itemText.push_back('\n');
    if (verbatim) continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line[i] == '{') {
        ++depth;
      } else if (line[i] == '}') {
        --depth;
      }
    }
  }
  return entries;
}

std::string Difference(const std::map<std::string, Fields>& original,
                       const std::map<std::string, Fields>& normalized) {
  std::string out;
  for (const auto& [key, fields] : original) {
    const auto found = normalized.find(key);
    if (found == normalized.end()) {
      out += "  " + key + " only in the original\n";
      continue;
    }
    for (const auto& [item, text] : fields) {
      const auto other = found->second.find(item);
      if (other == found->second.end())
        out += "  " + key + " " + item + " only in the original: " + text + "\n";
      else if (other->second != text)
        out += "  " + key + " " + item + "\n    original:   " + text + "\n    normalized: " + other->second +
               "\n";
    }
    for (const auto& [item, text] : found->second)
      if (!fields.contains(item))
        out += "  " + key + " " + item + " only in the normalized copy: " + text + "\n";
  }
  for (const auto& [key, fields] : normalized)
    if (!original.contains(key)) out += "  " + key + " only in the normalized copy\n";
  return out;
}

class BiberJudge : public ::testing::TestWithParam<JudgedFile> {};

TEST_P(BiberJudge, SavedFileGivesTheSameEntries) {
  const std::optional<fs::path> biber = FindOnPath("biber");
  const std::optional<fs::path> pdflatex = FindOnPath("pdflatex");
  const std::optional<fs::path> kpsewhich = FindOnPath("kpsewhich");
  if (!biber || !pdflatex || !kpsewhich) GTEST_SKIP() << "biber or pdflatex is not on the PATH";
  if (!BiblatexInstalled(*kpsewhich)) GTEST_SKIP() << "biblatex is not installed";

  const JudgedFile& file = GetParam();
  const std::string bytes = file.Bytes();
  TempFolder folder;
  const std::string normalized = NormalizedCopy(folder, bytes);

  // The original in its own code page; the saved copy in the same one,
  // unless the editor had to write it as UTF-8.
  const text::Encoding originalEncoding = file.codePage.empty()
                                              ? text::DecodeFileBytes(bytes).encoding
                                              : *text::Encoding::Named(file.codePage);
  const text::Encoding savedEncoding =
      text::IsValidUtf8(normalized) ? text::Encoding::Utf8() : originalEncoding;

  // The two runs side by side: biber takes seconds on a large file.
  std::future<BiberRun> original = std::async(std::launch::async, [&] {
    return RunBiber(*pdflatex, *biber, folder, "original", bytes, originalEncoding);
  });
  const BiberRun after = RunBiber(*pdflatex, *biber, folder, "normalized", normalized, savedEncoding);
  const BiberRun before = original.get();
  ASSERT_TRUE(before.ran) << before.log;
  ASSERT_TRUE(after.ran) << after.log;
  if (before.bbl.empty()) {
    // Nothing to compare with: biber rejects the file itself.
    std::cout << "biber alike: - (no bibliography from the original, " << Entries(after.bbl).size()
              << " entries from the saved copy) " << file.name << '\n';
    return;
  }
  const std::string difference = Difference(Entries(before.bbl), Entries(after.bbl));
  std::cout << "biber alike: " << (difference.empty() ? "yes " : "no ") << file.name << '\n';
  EXPECT_TRUE(difference.empty() && !after.bbl.empty())
      << difference << "biber on the saved file said:\n" << after.log;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BiberJudge, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(SmallFiles, BiberJudge, ::testing::ValuesIn(SmallFiles()),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BiberJudge);

}  // namespace
