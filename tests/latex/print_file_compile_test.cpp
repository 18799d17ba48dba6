// The print file as LaTeX and BibTeX read it. Runs only where both programs
// are installed (scripts/install-deps.sh installs them).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "latex/print_file.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

// Looks for an executable file of that name in the PATH folders, in order, and stops at the first
// hit. An unset PATH counts as not found.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  std::string folder;
  // An empty entry is skipped, since joining it with "/" would look in the root folder.
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

/// Runs a command in folder; true when it ended with status 0.
bool RunIn(const std::filesystem::path& folder, const std::string& command) {
  // The quotes keep a folder name with spaces together, and the command runs only if cd succeeded.
  // Input comes from /dev/null so that a program asking a question can't hang the test.
  const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1 </dev/null";
  return std::system(line.c_str()) == 0;
}

// The print file has to get through both programs in this order: pdflatex writes the .aux file
// with the citations, and bibtex reads it to write print.bbl. One LaTeX pass is enough, because
// only the .bbl is inspected.
TEST(PrintFileCompile, BibliographyHoldsEveryChosenKey) {
  if (!OnPath("pdflatex") || !OnPath("bibtex")) GTEST_SKIP() << "pdflatex and bibtex are not on the PATH";

  TempFolder folder;
  WriteBytes(folder / "Litmark.bib", std::string(kDefaultDefinitions));
  WriteBytes(folder / "refs.bib",
             "@article{smith99, author={Anna Smith}, title={One}, journal={J}, year={1999}}\n"
             "@book{jones01, author={Bert Jones}, title={Two}, publisher={P}, year={2001}}\n"
             "@article{brown03, author={Carl Brown}, title={Three}, journal={J}, year={2003}}\n");
  CSettingsFile settings(folder / "litmark.ini");
  RecordingMessages messages;
  FakeFileChooser chooser;
  CountingWaitCursor wait;
  CLitmarkDoc doc(settings, messages, chooser, wait, folder / "Litmark.bib");
  ASSERT_TRUE(doc.OnOpenDocument(folder / "refs.bib"));
  doc.SetPathName(folder / "refs.bib", false);

  // An empty selection stands for the whole database, so the second case expects the three keys
  // and leaves none out.
  const struct {
    std::vector<std::string> selected;
    std::vector<std::string> printed;
    std::vector<std::string> left;
  } cases[] = {
      {{"smith99", "brown03"}, {"smith99", "brown03"}, {"jones01"}},
      {{}, {"smith99", "jones01", "brown03"}, {}},
  };
  for (const auto& c : cases) {
    // Otherwise the .bbl of the case before could pass for the result of this one.
    std::filesystem::remove(folder / "print.bbl");
    // The callback supplies the file name and style. The commands below depend on the name print.
    ASSERT_TRUE(CreatePrintFile(doc, c.selected, [&](PrintFileChoice& choice) {
      choice.m_strFileName = folder / "print.tex";
      choice.m_strStyle = "plain";
      return true;
    }));
    ASSERT_TRUE(RunIn(folder.Path(), "pdflatex -interaction=nonstopmode print.tex"));
    ASSERT_TRUE(RunIn(folder.Path(), "bibtex print"));
    const std::string bbl = ReadBytes(folder / "print.bbl");
    for (const std::string& key : c.printed)
      EXPECT_NE(bbl.find("\\bibitem{" + key + "}"), std::string::npos) << key;
    // A key left out must not occur anywhere in the .bbl, not just in a \bibitem.
    for (const std::string& key : c.left) EXPECT_EQ(bbl.find(key), std::string::npos) << key;
  }
  // Covers opening the database as well as both print files.
  EXPECT_TRUE(messages.m_entries.empty());
}

}  // namespace
