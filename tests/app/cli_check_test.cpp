// litmark-cli check: one line per finding and the exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "temp_folder.h"

namespace {

struct CheckRun {
  int status;
  std::string out;
  std::string err;
};

class CliCheck : public testing::Test {
 protected:
  // Puts "check" in front of the given arguments, so a test lists only what follows the command,
  // and an empty list runs a bare "check". The list is taken by value because it is changed here.
  CheckRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunLitmarkCli(args, out, err);
    return {status, out.str(), err.str()};
  }
  // The name is the same on each call, so a second Write in one test replaces the first text. A
  // run on the earlier text has to be finished by then.
  std::string Write(const std::string& bytes) {
    const std::string path = m_folder / "in.bib";
    WriteBytes(path, bytes);
    return path;
  }
  TempFolder m_folder;
};

TEST_F(CliCheck, PrintsOneLinePerFindingAndSaysSoInItsStatus) {
  const std::string path = Write(
      "@article{good, author={A}, title={T}, journal={J}, year=1986, pages={1--2}}\n"
      "@article{bad, author={A}, title={T}, journal={J}, year=1986, pages={12-14}}\n"
      "@book{bad, title={T}, publisher={P}, year={soon}}\n");
  const CheckRun run = Run({path});
  EXPECT_EQ(run.status, 1);
  // A line holds the record's number counted from 1, its key, the field or (key), and the text,
  // with tabs between. Both holders of a repeated key get a line, each naming the other: record 2
  // points to 3 and record 3 to 2.
  EXPECT_EQ(run.out,
            "2\tbad\t(key)\tThe key bad is also used by record 3.\n"
            "2\tbad\tpages\tThe page range \"12-14\" is not written with \"--\". Suggested: 12--14\n"
            "3\tbad\t(key)\tThe key bad is also used by record 2.\n"
            "3\tbad\tyear\tThe year \"soon\" is not a year.\n"
            "3\tbad\tauthor\tThe required field author or editor is missing.\n");
  EXPECT_EQ(run.err, "");

  const CheckRun clean = Run({Write("@article{good, author={A}, title={T}, journal={J}, year=1986}\n")});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
}

TEST_F(CliCheck, ABiblatexFileIsCheckedWithBiblatexTypesUnlessTheModeIsGiven) {
  const std::string path = Write(
      "@online{site, author={A}, title={Site}, date={2024-02-30}}\n"
      "@article{a, author={A}, title={T}, journaltitle={J}, date={2024}}\n");
  const CheckRun detected = Run({path});
  EXPECT_EQ(detected.status, 1);
  // The date 2024-02-30 has the right shape, but February has no 30th day, so the days of the
  // month are checked too.
  EXPECT_EQ(detected.out,
            "1\tsite\tdate\tThe date \"2024-02-30\" is not a date (such as 2024, 2024-03-15, 2020/2022).\n"
            "1\tsite\tdoi\tThe required field doi, eprint or url is missing.\n");
  EXPECT_NE(detected.err.find("biblatex database (the field journaltitle)"), std::string::npos)
      << detected.err;

  // As BibTeX sees it: @online is no type of its own (kept as text), and the
  // article lacks a journal and a year.
  const CheckRun classic = Run({"--mode", "bibtex", path});
  // The article is the second entry in the file yet is reported as 1, because an entry kept as
  // text takes no record number.
  EXPECT_EQ(classic.out,
            "1\ta\tjournal\tThe required field journal is missing.\n"
            "1\ta\tyear\tThe required field year is missing.\n");
}

TEST_F(CliCheck, TextTheReaderCouldNotReadIsAFinding) {
  // The macro is used only in the text that is not read: it is not called
  // unused.
  const CheckRun run = Run({Write(
      "@string{m = \"M\"}\n@misc{a, note={fine}}\n@misc{b, note={never closed}\n@misc{c, note=m}\n")});
  EXPECT_EQ(run.status, 1);
  // A finding about the whole file has record number 0 and an empty key, which leaves two tabs
  // side by side and keeps the column count.
  EXPECT_EQ(run.out,
            "0\t\t(file)\tThe file's text from \"@misc{b, note={never closed}\" on could not be read as "
            "records; it is kept as it stands, unchecked.\n");
}

TEST_F(CliCheck, WrongUsageAndUnreadableInputGiveStatusTwo) {
  // Each row fails on its arguments: no file, two files, a mode without its value, an unknown
  // mode, an unknown option.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"a.bib", "b.bib"}, {"--mode"}, {"--mode", "biber", "a.bib"}, {"--bogus", "a.bib"}}) {
    const CheckRun run = Run(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
  // A file that can't be read gives 2 here, since 1 already means that findings were printed.
  const CheckRun missing = Run({m_folder / "missing.bib"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.bib"), std::string::npos) << missing.err;
}

TEST_F(CliCheck, EveryCorpusFileIsChecked) {
  const std::filesystem::path corpus = LITMARK_SHARED_DIR "/corpus";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "the shared corpus is not there";
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bib") continue;
    const CheckRun run = Run({entry.path().string()});
    // Real files may well have findings, so 0 and 1 both pass; only a run that could not check the
    // file fails.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << entry.path() << run.err;
    // Every line has its four columns.
    std::istringstream lines(run.out);
    // Four columns need exactly three tabs. A tab or line break let through from a key or a value
    // would upset the count on some line.
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << entry.path() << ": " << line;
  }
}

}  // namespace
