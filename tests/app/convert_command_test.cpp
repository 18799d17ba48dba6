/*
 * Checks the convert command from its arguments to the bytes it writes, running it through
 * RunLitmarkCli as a user would. One RIS sample and its expected BibTeX text serve several tests,
 * so a change to one of them must be carried over to the other. The BibTeX output is also compared
 * with what normalize gives, because both must write a file alike. Malformed input, an existing
 * output file and a format that has to be found from the text are covered as well.
 */
#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "temp_folder.h"

namespace {

struct ConvertRun {
  int status;
  std::string out;
  std::string err;
};

ConvertRun Cli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunLitmarkCli(args, out, err);
  return {status, out.str(), err.str()};
}

// The first record has no ID, so its key is made from author and year, Muller2019; the second
// brings its own. M3 has no BibTeX field here and must survive as ris-m3. The sample is 14 lines
// long, which a line number below depends on.
const char kRis[] =
    "TY  - JOUR\r\nAU  - M\xC3\xBCller, J\xC3\xBCrgen\r\nTI  - Caf\xC3\xA9 & co\r\nT2  - J\r\nPY  - 2019\r\n"
    "M3  - Kept\r\nER  - \r\n\r\nTY  - BOOK\r\nID  - knuth84\r\nAU  - Knuth, Donald E.\r\nTI  - The "
    "TeXbook\r\n"
    "PY  - 1984\r\nER  - \r\n";
// Letters with accents become TeX sequences and & becomes \&, while the made key has the plain
// letter u.
const char kMullerBib[] =
    "@article{Muller2019,\n\tauthor={M{\\\"u}ller, J{\\\"u}rgen},\n\ttitle={Caf{\\'e} \\& "
    "co},\n\tjournal={J},\n"
    "\tyear={2019},\n\tris-m3={Kept}\n}\n\n"
    "@book{knuth84,\n\tauthor={Knuth, Donald E.},\n\ttitle={The TeXbook},\n\tyear={1984}\n}\n\n";

TEST(Convert, WrongUsageGivesStatusTwoAndTheUsage) {
  // The input files named here need not exist, because each row already fails on its arguments: a
  // missing --to or file, an unknown format or option, a second file, or -o without a name.
  const std::vector<std::vector<std::string>> cases = {
      {"convert"},
      {"convert", "a.ris"},
      {"convert", "--to", "ris"},
      {"convert", "--to", "pdf", "a.ris"},
      {"convert", "--from", "word", "--to", "ris", "a.ris"},
      {"convert", "--to", "ris", "a.ris", "b.ris"},
      {"convert", "--to", "ris", "a.ris", "-o"},
      {"convert", "--bogus", "--to", "ris", "a.ris"},
  };
  for (const auto& args : cases) {
    const ConvertRun run = Cli(args);
    EXPECT_EQ(run.status, kExitUsage) << args.size();
    EXPECT_NE(run.err.find(kCliUsage), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Convert, RisBecomesBibTeXAsSaveWritesItAndSaysWhatItKept) {
  TempFolder folder;
  WriteBytes(folder / "in.ris", kRis);
  const ConvertRun toOut = Cli({"convert", "--from", "ris", "--to", "bibtex", folder / "in.ris"});
  EXPECT_EQ(toOut.status, kExitSuccess) << toOut.err;
  EXPECT_EQ(toOut.out, kMullerBib);
  EXPECT_NE(toOut.err.find("Imported 2 records from " + (folder / "in.ris") + " (1 fields kept as ris-m3)."),
            std::string::npos)
      << toOut.err;

  // Saved with -o, and read back by normalize as the editor opens it.
  const ConvertRun toFile = Cli({"convert", "--to", "bibtex", folder / "in.ris", "-o", folder / "out.bib"});
  // No --from was given this time; the format is found without it.
  EXPECT_EQ(toFile.status, kExitSuccess) << toFile.err;
  EXPECT_EQ(ReadBytes(folder / "out.bib"), kMullerBib);
  // Normalizing the converted file changes nothing, so opening and saving it in the editor would
  // not alter it.
  EXPECT_EQ(Cli({"normalize", folder / "out.bib"}).out, kMullerBib);
}

TEST(Convert, BibTeXToBibTeXIsWhatNormalizeSaves) {
  TempFolder folder;
  WriteBytes(
      folder / "in.bib",
      "% a comment\n@string{acm={Comm. ACM}}\n@ARTICLE{k, title = \"{\\\"O}l\", journal = acm, year = 2001}\n"
      "@comment{kept}\n");
  const ConvertRun converted = Cli({"convert", "--to", "bibtex", folder / "in.bib"});
  EXPECT_EQ(converted.status, kExitSuccess) << converted.err;
  // The input holds a comment, a macro and a quoted value, and the two commands must agree on all
  // of it, whatever normalize makes of them.
  EXPECT_EQ(converted.out, Cli({"normalize", folder / "in.bib"}).out);
}

TEST(Convert, MalformedInputWritesNothingUnlessPartialIsAsked) {
  TempFolder folder;
  const std::string broken = std::string(kRis) + "\r\nTY  - JOUR\r\nTI  - never ended\r\n";
  WriteBytes(folder / "in.ris", broken);
  // An output file that is already there shows whether a refused run touches it.
  WriteBytes(folder / "out.json", "old contents");

  const ConvertRun refused =
      Cli({"convert", "--to", "csl-json", folder / "in.ris", "-o", folder / "out.json"});
  EXPECT_EQ(refused.status, kExitFailure);
  EXPECT_NE(
      refused.err.find(folder / "in.ris" + ", line 16: the record that begins here does not end with ER"),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadBytes(folder / "out.json"), "old contents");

  const ConvertRun partial =
      Cli({"convert", "--partial", "--to", "csl-json", folder / "in.ris", "-o", folder / "out.json"});
  EXPECT_EQ(partial.status, kExitSuccess) << partial.err;
  const std::string json = ReadBytes(folder / "out.json");
  EXPECT_NE(json.find("\"id\": \"Muller2019\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"id\": \"knuth84\""), std::string::npos) << json;
  // With --partial the two complete records are written and the unfinished one is left out
  // entirely.
  EXPECT_EQ(json.find("never ended"), std::string::npos) << json;
}

TEST(Convert, FindsTheFormatFromTheTextWhenTheNameSaysNothing) {
  TempFolder folder;
  // The name has no extension, so only the RIS text itself can give the format.
  WriteBytes(folder / "download", kRis);
  WriteBytes(folder / "notes.txt", "nothing to see\n");
  const ConvertRun detected = Cli({"convert", "--to", "text", folder / "download"});
  EXPECT_EQ(detected.status, kExitSuccess) << detected.err;
  EXPECT_EQ(detected.out,
            "[1] J\xC3\xBCrgen M\xC3\xBCller. Caf\xC3\xA9 & co. J, 2019.\n\n[2] Donald E. Knuth. The "
            "TeXbook. 1984.\n");

  const ConvertRun unknown = Cli({"convert", "--to", "ris", folder / "notes.txt"});
  EXPECT_EQ(unknown.status, kExitFailure);
  // When neither name nor text tells the format, the message has to point to the option that
  // settles it.
  EXPECT_NE(unknown.err.find("--from"), std::string::npos) << unknown.err;
  const ConvertRun missing = Cli({"convert", "--to", "ris", folder / "absent.ris"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("cannot read " + folder / "absent.ris"), std::string::npos);
}

}  // namespace
