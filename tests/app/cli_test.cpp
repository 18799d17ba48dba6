/*
 * Runs the command-line front end inside the test process, handing RunLitmarkCli a list of
 * arguments and two string streams, and checks the status and both outputs. Usage errors,
 * normalize and find are covered, along with the JSON quoting used for recorded messages. Status 2
 * stands for wrong usage and 1 for a run that failed or, with find, matched nothing. Tests that
 * need files work in a temporary folder held by their fixture. One test also changes the working
 * directory and LITMARK_HOME, which belong to the whole process, and has to put both back.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/json_text.h"
#include "temp_folder.h"

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// The list starts with the command or option; no program name goes before it.
CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunLitmarkCli(args, out, err);
  return {status, out.str(), err.str()};
}

// The keys stand out of order, b, a, c, so that sorting shows. Smith and SMITH differ only in
// case, so that matching the case shows.
const std::string kRecords =
    "@article{b, author={Bea Smith}, title={Two}, journal={J}, year=2002}\n"
    "@article{a, author={Al Jones}, title={One}, journal={J}, year=2001}\n"
    "@article{c, author={Cy SMITH}, title={Three}, journal={J}, year=2003}\n";

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsUtf8) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"plain", "\"plain\""},
               {"say \"hi\"", "\"say \\\"hi\\\"\""},
               {"C:\\dir", "\"C:\\\\dir\""},
               {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
               {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
               {"M\xC3\xBCller \xE2\x82\xAC", "\"M\xC3\xBCller \xE2\x82\xAC\""},
               {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
               {"cut \xC3", "\"cut \xEF\xBF\xBD\""},
               {"", "\"\""}};
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(Cli, WrongUsageGivesStatusTwoAndTheUsage) {
  // A file that can't be opened gives 1, so the 2 expected here shows that the arguments are
  // judged first. No row needs its files to exist.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"normalize"},
      {"normalize", "a.bib", "b.bib"},
      {"normalize", "--bogus", "a.bib"},
      {"normalize", "a.bib", "-o"},
      {"normalize", "--answer", "maybe", "a.bib"},
      {"normalize", "--buffer-size", "lots", "a.bib"},
      {"find", "text"},
      {"find", "--nope", "text", "a.bib"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find(kCliUsage), std::string::npos);
    // The usage goes to the error stream only, so that a pipe reading the output never takes it
    // for records.
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, HelpAndVersion) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kCliUsage);
  // After a command, --help wins over the missing file name, which alone would be wrong usage.
  EXPECT_EQ(RunCli({"normalize", "--help"}).out, kCliUsage);
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the start, so this tests what the text begins with;
  // the version itself is left open.
  EXPECT_EQ(version.out.rfind("litmark-cli ", 0), 0u);
}

// googletest makes a new fixture object for each test, so no test sees the files of another.
class CliFiles : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_folder / name;
    WriteBytes(path, bytes);
    return path;
  }
  TempFolder m_folder;
};

TEST_F(CliFiles, NormalizeWritesToStandardOutputOrSafelyToAFile) {
  const std::string in = Write("in.bib", kRecords);
  const CliRun toStdout = RunCli({"normalize", in});
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out.rfind("@article{b,\n\tauthor={Bea Smith},\n", 0), 0u) << toStdout.out;
  EXPECT_EQ(toStdout.err, "");

  const std::string out = m_folder / "out.bib";
  const CliRun toFile = RunCli({"normalize", in, "-o", out});
  ASSERT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  // The file must hold the same bytes that went to standard output.
  EXPECT_EQ(ReadBytes(out), toStdout.out);

  // In place: the input is replaced by its normalized text.
  ASSERT_EQ(RunCli({"normalize", "-o", in, in}).status, 0);
  // With one file as input and output, the text must be read before the file is replaced; emptying
  // it first would lose the records.
  EXPECT_EQ(ReadBytes(in), toStdout.out);
}

TEST_F(CliFiles, MessagesFileNamingTheInputOrOutputIsRefusedBeforeAnythingIsWritten) {
  const std::string in = Write("in.bib", kRecords);
  const std::string out = Write("out.bib", kRecords);
  // The third row spells the input's path with an extra "./", so comparing the paths as plain text
  // would not be enough to refuse it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"normalize", in, "--messages", in},
        std::vector<std::string>{"normalize", in, "-o", out, "--messages", out},
        std::vector<std::string>{"normalize", in, "--messages", m_folder.WithSeparator() + "./in.bib"}}) {
    EXPECT_EQ(RunCli(args).status, 2) << testing::PrintToString(args);
    EXPECT_EQ(ReadBytes(in), kRecords);
    EXPECT_EQ(ReadBytes(out), kRecords);
  }
}

TEST_F(CliFiles, NormalizeSortsByKeyOnRequest) {
  const std::string in = Write("in.bib", kRecords);
  const CliRun run = RunCli({"normalize", "--sort", in});
  ASSERT_EQ(run.status, 0);
  const std::size_t a = run.out.find("@article{a,");
  const std::size_t b = run.out.find("@article{b,");
  const std::size_t c = run.out.find("@article{c,");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // A key that isn't found gives npos, the largest value, which would pass as the last in order.
  // With c known to be found, a < b < c proves the other two as well.
  EXPECT_NE(c, std::string::npos);
}

TEST_F(CliFiles, NormalizeOfAMissingFileWritesNothingAndReportsAsJson) {
  const std::string out = m_folder / "out.bib";
  const std::string messages = m_folder / "messages.jsonl";
  const std::string missing = m_folder / "missing.bib";
  const CliRun run = RunCli({"normalize", missing, "-o", out, "--messages", messages});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The desktop program's text: the path and the reason on a second line.
  EXPECT_EQ(run.err, "Could not open file\n" + missing + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(out));
  // The line break inside the text is written as \n in the JSON, so that each message keeps to one
  // line of the file.
  EXPECT_EQ(ReadBytes(messages), "{\"kind\":\"warning\",\"text\":\"Could not open file\\n" + missing +
                                     ": No such file or directory\"}\n");

  // The input is fine here; a messages file that can't be created is enough to fail the run.
  EXPECT_EQ(RunCli({"normalize", Write("in.bib", kRecords), "--messages", m_folder / "no/such/dir"}).status, 1);
}

TEST_F(CliFiles, NormalizeIntoAMissingFolderGivesTheDesktopsTextWithPathAndReason) {
  const std::string out = m_folder / "no/such/folder/out.bib";
  const CliRun run = RunCli({"normalize", Write("in.bib", kRecords), "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            out + " could not be saved: No such file or directory. No file was written.\n");
}

TEST_F(CliFiles, NormalizeReadsTheDefinitionsGiven) {
  const std::string definitions = Write("types.bib", "@book{Book,title=R,author=O}");
  const std::string in = Write("in.bib", "@book{k, author={A}, title={T}}\n");
  const CliRun run = RunCli({"normalize", "--definitions", definitions, in});
  ASSERT_EQ(run.status, 0) << run.err;
  // The record gives the author first and the definitions list the title first. The output follows
  // the definitions, which shows that the given file was used.
  EXPECT_EQ(run.out, "@book{k,\n\ttitle={T},\n\tauthor={A}\n}\n\n");

  const std::string missing = m_folder / "none.bib";
  const CliRun failed = RunCli({"normalize", "--definitions", missing, in});
  EXPECT_EQ(failed.status, 1);
  // Without its definitions the run stops before any record is written.
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Could not open field definition file: " + missing + ", check litmark.ini\n");
}

// The front end must work on a machine where the editor never ran, and
// leave no trace there.
TEST_F(CliFiles, NormalizeCreatesNoSettingsOrDefinitionsFile) {
  const std::string in = Write("in.bib", kRecords);
  const auto cwd = std::filesystem::current_path();
  // The input is named relative to this folder, so a file created in the working directory would
  // show up in the listing below.
  std::filesystem::current_path(m_folder.Path());
  const char* oldHome = std::getenv("LITMARK_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer serves only to tell whether the variable was set, since unset and empty are restored
  // differently.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("LITMARK_HOME", (m_folder / "home").c_str(), 1);
  const CliRun run = RunCli({"normalize", "in.bib"});
  if (oldHome) {
    ::setenv("LITMARK_HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("LITMARK_HOME");
  }
  // Both settings are restored before the first check, so a failure can't leave them changed for
  // later tests.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.status, 0);
  // The listing would also show the "home" folder that LITMARK_HOME named, so not even that may be
  // created.
  EXPECT_EQ(m_folder.Entries(), std::vector<std::string>{"in.bib"});
}

TEST_F(CliFiles, NoTranslateKeepsAccentSequences) {
  const std::string in = Write("in.bib", "@article{m, author={J. M\\\"uller}}\n");
  const CliRun translated = RunCli({"normalize", in});
  const CliRun kept = RunCli({"normalize", "--no-translate", in});
  ASSERT_EQ(translated.status, 0);
  ASSERT_EQ(kept.status, 0);
  EXPECT_NE(kept.out.find("J. M\\\"uller"), std::string::npos) << kept.out;
  // Says only that the sequence is translated by default, not into what.
  EXPECT_NE(translated.out, kept.out);
}

TEST_F(CliFiles, QuestionsAreAnsweredAsToldAndRecordedAsJsonLines) {
  // The second author raises the question; the record z after it shows whether the reading went
  // on.
  const std::string in =
      Write("in.bib", "@article{k, author={A}, author={B}}\n@article{z, author={Z}}\n");
  const std::string messages = m_folder / "messages.jsonl";

  const CliRun yes = RunCli({"normalize", in, "--messages", messages});
  ASSERT_EQ(yes.status, 0);
  // No --answer was given, so this is the result of the default, yes. The first value is written
  // as a field with its tab, the second as plain text without one.
  EXPECT_NE(yes.out.find("\tauthor={A},\nauthor={B}\n}\n"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("@article{z,"), std::string::npos);
  const std::string line = ReadBytes(messages);
  EXPECT_EQ(line.rfind("{\"kind\":\"question\",\"text\":\"", 0), 0u) << line;
  EXPECT_NE(line.find("\\nField appears twice: author\\nThe first value is kept; the other is "
                      "kept as text inside the record."),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one message, one line";
  EXPECT_NE(yes.err.find("\nField appears twice: author\n"), std::string::npos) << "plain text";

  // No stops the reading; the text not read is kept as it was.
  const CliRun no = RunCli({"normalize", "--answer", "no", in, "--messages", messages});
  ASSERT_EQ(no.status, 0);
  EXPECT_NE(no.out.find("@article{k, author={A}, author={B}}"), std::string::npos) << no.out;
  // The same question gives the same single line, so the messages file is written anew on each run
  // and not added to.
  EXPECT_EQ(ReadBytes(messages), line);
}

TEST_F(CliFiles, FindPrintsNumberAndKeyOfEveryMatch) {
  const std::string in = Write("in.bib", kRecords);
  const CliRun anyCase = RunCli({"find", "smith", in});
  EXPECT_EQ(anyCase.status, 0);
  // The number is the record's place in the file counted from 1, not its place among the matches:
  // 1 and 3.
  EXPECT_EQ(anyCase.out, "1\tb\n3\tc\n");

  EXPECT_EQ(RunCli({"find", "--match-case", "SMITH", in}).out, "3\tc\n");
  EXPECT_EQ(RunCli({"find", "--in-selection", "Jones", in}).out, "2\ta\n");

  const CliRun none = RunCli({"find", "--match-case", "smith", in});
  // Status 1 means no match here and an unreadable file below, so the status alone doesn't tell
  // them apart.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(RunCli({"find", "x", m_folder / "missing.bib"}).status, 1);
  EXPECT_EQ(RunCli({"find", "--", "--bogus", in}).status, 1) << "a text after -- is not an option";
}

}  // namespace
