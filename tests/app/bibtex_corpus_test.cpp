// Saving must not change the bibliography LaTeX users get. For every file of
// the shared corpus, BibTeX (style plain, every entry cited) is run on the
// file and on its litmark-cli normalization, and the two .bbl files must
// hold the same items once TeX accent forms are read as letters and braces
// and runs of white space are ignored. Runs only where bibtex is installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bibtex/tex_accents.h"
#include "model/text.h"
#include "spawn_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / program;
    std::error_code error;
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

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

// The items of a .bbl, each as a reader of the typeset list sees it: TeX
// accent forms as letters, without braces, white space runs as one blank.
// BibTeX ends a line it has to break where there is no blank with "%".
std::vector<std::string> Items(std::string_view bbl) {
  std::string joined;
  for (std::size_t i = 0; i < bbl.size(); ++i) {
    if (bbl[i] == '%' && i + 1 < bbl.size() && bbl[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined.push_back(bbl[i]);
  }
  std::string letters;
  FromTeX(text::DecodeFileBytes(joined).text, true, letters);

  std::vector<std::string> items;
  constexpr std::string_view kItem = "\\bibitem";
  for (std::size_t at = letters.find(kItem); at != std::string::npos;) {
    const std::size_t next = letters.find(kItem, at + kItem.size());
    std::string item;
    for (const char c : letters.substr(at, next == std::string::npos ? std::string::npos : next - at)) {
      if (c == '{' || c == '}') continue;
      if (c == ' ' && (item.empty() || item.back() == ' ')) continue;
      item.push_back(c);
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    items.push_back(item);
    at = next;
  }
  std::sort(items.begin(), items.end());
  return items;
}

std::string Difference(const std::vector<std::string>& original,
                       const std::vector<std::string>& normalized) {
  std::vector<std::string> onlyOriginal;
  std::vector<std::string> onlyNormalized;
  std::set_difference(original.begin(), original.end(), normalized.begin(), normalized.end(),
                      std::back_inserter(onlyOriginal));
  std::set_difference(normalized.begin(), normalized.end(), original.begin(), original.end(),
                      std::back_inserter(onlyNormalized));
  std::string out;
  for (const std::string& item : onlyOriginal) out += "  original only:   " + item + "\n";
  for (const std::string& item : onlyNormalized) out += "  normalized only: " + item + "\n";
  return out;
}

TEST(BibTeXCorpus, SavedFileGivesTheSameBibliography) {
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  const std::optional<fs::path> bibtex = FindOnPath("bibtex");
  if (!bibtex) GTEST_SKIP() << "bibtex is not on the PATH";

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  const std::string cli = LITMARK_CLI_PATH;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TempFolder folder;
    WriteBytes(folder / "original.bib", ReadBytes(file));
    ASSERT_EQ(SpawnProgram({cli, "normalize", file.string(), "-o", folder / "normalized.bib",
                            "--messages", folder / "messages.jsonl"},
                           folder / "cli.out", folder / "cli.err"),
              0)
        << ReadBytes(folder / "cli.err");

    const std::string original = RunBibTeX(*bibtex, folder, "original");
    if (original.empty()) continue;  // BibTeX makes nothing of the file itself
    const std::string normalized = RunBibTeX(*bibtex, folder, "normalized");
    ASSERT_FALSE(normalized.empty()) << ReadBytes(folder / "normalized.blg");
    const std::vector<std::string> before = Items(original);
    const std::vector<std::string> after = Items(normalized);
    EXPECT_TRUE(before == after) << Difference(before, after) << "BibTeX on the saved file said:\n"
                                 << ReadBytes(folder / "normalized.blg");
  }
}

}  // namespace
