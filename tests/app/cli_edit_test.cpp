// litmark-cli edit: changes made from the command line, saved with the
// layout kept (only what changed differs from the file) or normalised.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "cli/cli.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/text.h"
#include "temp_folder.h"

namespace {

// What one run of the edit command left behind, copied out of its folder so that a test needs no
// paths.
struct EditRun {
  int status;
  std::string written;  // the output file; empty when none was written
  std::string err;
};

// Writes the input to a new folder, runs edit with a separate output file and reads that file
// back. Each call starts from the text it is given, so edits in successive calls never add up.
EditRun Edit(const std::string& input, std::vector<std::string> changes, bool keepLayout = true) {
  TempFolder folder;
  const std::string in = folder / "in.bib";
  const std::string out = folder / "out.bib";
  WriteBytes(in, input);
  std::vector<std::string> args = {"edit", in, "-o", out};
  if (keepLayout) args.emplace_back("--keep-layout");
  args.insert(args.end(), changes.begin(), changes.end());
  std::ostringstream stdOut;
  std::ostringstream stdErr;
  const int status = RunLitmarkCli(args, stdOut, stdErr);
  // A refused edit leaves no output file, and reading one that isn't there is avoided. An empty
  // string therefore stands for both no file and an empty file; the status tells more.
  const std::string written = std::filesystem::exists(out) ? ReadBytes(out) : std::string();
  return {status, written, stdErr.str()};
}

// Mixes layouts on purpose: aligned and unaligned fields, two fields on one line, quoted, braced
// and bare values, a record in parentheses, a last field with and without a comma, and text
// between the records. The cases below quote pieces of it byte for byte, so a change here must be
// made there too.
const std::string kFile =
    "% Kept by hand; see the README.\n"
    "@string{jx = \"Journal of K{\\\"o}lodziejska Studies\"}\n"
    "\n"
    "@Article{knuth84,\n"
    "  author    = \"Donald E. Knuth\",\n"
    "  title     = {Literate Programming},\n"
    "  journal   = jx,\n"
    "  year      = 1984,\n"
    "  pages = {97--111}, volume = {27},\n"
    "}\n"
    "\n"
    "@comment{The next one came from a colleague.}\n"
    "@book( lamport94 ,\n"
    "\ttitle={\\LaTeX: A Document Preparation System},\n"
    "\tauthor={Leslie Lamport},\n"
    "\tyear={1994}\n"
    ")\n"
    "\n"
    "% the end\n";

// Changes the first occurrence only, so the piece given should be unique in the text. A piece that
// isn't found is recorded as a failure and the text comes back unchanged, which keeps a mistyped
// case from passing unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(CliEdit, KeepingTheLayoutChangesOnlyWhatWasChanged) {
  const struct {
    const char* what;
    std::vector<std::string> changes;
    std::string from;  // the bytes of kFile that change ...
    std::string to;    // ... and what they become
  } cases[] = {
      {"nothing", {}, "", ""},
      {"the same text again", {"--set", "knuth84.title=Literate Programming"}, "", ""},
      {"a braced value",
       {"--set", "knuth84.title=Literate Programs"},
       "{Literate Programming}",
       "{Literate Programs}"},
      {"a quoted value stays quoted",
       {"--set", "knuth84.author=D. E. Knuth"},
       "\"Donald E. Knuth\"",
       "\"D. E. Knuth\""},
      {"a quoted value that cannot stay so",
       {"--set", "knuth84.author=Donald \"Don\" Knuth"},
       "\"Donald E. Knuth\"",
       "{Donald \"Don\" Knuth}"},
      {"an accented letter as TeX",
       {"--set", "knuth84.title=Caf\xC3\xA9"},
       "{Literate Programming}",
       "{Caf{\\'e}}"},
      {"a number", {"--set", "knuth84.year=#1985"}, "= 1984,", "= 1985,"},
      {"a field on its own line", {"--clear", "knuth84.journal"}, "  journal   = jx,\n", ""},
      {"a field beside another", {"--clear", "knuth84.pages"}, "pages = {97--111}, ", ""},
      {"a new field after a last comma",
       {"--set", "knuth84.note=Reprinted"},
       "  pages = {97--111}, volume = {27},\n",
       "  pages = {97--111}, volume = {27},\n  note = {Reprinted},\n"},
      {"a new field where the last has no comma",
       {"--set", "lamport94.note=Second edition"},
       "\tyear={1994}\n",
       "\tnote={Second edition},\n\tyear={1994}\n"},
      {"a key in parentheses form",
       {"--rename", "lamport94=Lamport1994"},
       "lamport94 ,",
       "Lamport1994 ,"},
      {"a value in parentheses form", {"--set", "lamport94.year=1986"}, "{1994}", "{1986}"},
      {"two fields of two records",
       {"--set", "knuth84.volume=28", "--set", "lamport94.author=L. Lamport"},
       "{27}",
       "{28}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EditRun run = Edit(kFile, c.changes);
    ASSERT_EQ(run.status, 0) << run.err;
    // An empty "from" marks a case in which the output must equal kFile byte for byte.
    std::string expected = c.from.empty() ? kFile : Replaced(kFile, c.from, c.to);
    // A row has room for one replacement, so the second one of this case is made here. The row is
    // found by its description: rewording it there without doing so here makes the case fail.
    if (std::string(c.what) == "two fields of two records")
      expected = Replaced(expected, "{Leslie Lamport}", "{L. Lamport}");
    EXPECT_EQ(run.written, expected);
  }
}

TEST(CliEdit, KeepsCrLfAndTheCodePage) {
  std::string crlf = kFile;
  // The search goes on two places further, past the pair just written. A line feed at 5 becomes CR
  // at 5 and LF at 6, and the search resumes at 7; from 6 it would find the same line feed again
  // and never end.
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
    crlf.replace(at, 1, "\r\n");
  EditRun run = Edit(crlf, {"--set", "lamport94.note=Second edition"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The line made for the new field must end in CR LF like its neighbours, and it goes before the
  // last field, which has no comma after it.
  EXPECT_EQ(run.written,
            Replaced(crlf, "\tyear={1994}\r\n", "\tnote={Second edition},\r\n\tyear={1994}\r\n"));

  // Windows-1252: the untouched bytes stay those of the code page.
  const std::string latin1 = "@book{m,\n  title = {M\xFCnchen},\n  year = {1990},\n}\n";
  // The byte FC for the u with umlaut is not valid UTF-8 by itself. Only the year may differ
  // afterwards, so the title must not come back as UTF-8 or as a TeX sequence.
  run = Edit(latin1, {"--set", "m.year=1991"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.written, Replaced(latin1, "{1990}", "{1991}"));

  // UTF-16 is kept as its decoded text and encoded again: the same bytes.
  const auto utf16 = [](const std::string& utf8) {
    // FF FE is the byte order mark of little-endian UTF-16, put before the encoded text.
    return "\xFF\xFE" + text::Encode(utf8, *text::Encoding::Named("UTF-16LE")).value();
  };
  const std::string cyrillic =
      "@book{i,\r\n  author = {\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2},\r\n  year = "
      "{1990},\r\n}\r\n";
  run = Edit(utf16(cyrillic), {});
  ASSERT_EQ(run.status, 0) << run.err;
  // Compared inside EXPECT_TRUE so that a failure doesn't print the UTF-16 bytes.
  EXPECT_TRUE(run.written == utf16(cyrillic));
  run = Edit(utf16(cyrillic), {"--set", "i.year=1991"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.written == utf16(Replaced(cyrillic, "{1990}", "{1991}")));
}

TEST(CliEdit, AnUnknownKeyOrFieldWritesNothing) {
  // The last row begins with a change that would succeed alone. It must be dropped with the
  // failing one, as edits are saved all together or not at all.
  const std::vector<std::vector<std::string>> cases = {
      {"--set", "nobody.title=X"},
      {"--set", "knuth84.nosuchfield=X"},
      {"--clear", "knuth84.nosuchfield"},
      {"--rename", "nobody=somebody"},
      {"--rename", "knuth84=has space"},
      {"--set", "knuth84.title=Fine", "--set", "nobody.title=X"},
  };
  for (const auto& changes : cases) {
    // Shows the first change of the row, which in the last row is the valid one.
    SCOPED_TRACE(changes[1]);
    const EditRun run = Edit(kFile, changes);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.written.empty());
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
  }
  // A change that lacks its "=" is wrong usage and gives 2, while a well-formed change that can't
  // be carried out gives 1.
  EXPECT_EQ(Edit(kFile, {"--set", "knuth84"}).status, 2);
  EXPECT_EQ(Edit(kFile, {"--rename", "knuth84"}).status, 2);
}

TEST(CliEdit, WithoutKeepLayoutSavesNormalised) {
  const EditRun run = Edit(kFile, {"--set", "knuth84.volume=28"}, false);
  ASSERT_EQ(run.status, 0) << run.err;
  // Normalising reaches what the edit did not touch: @Article becomes lower case, the quoted
  // author gets braces, and the aligned fields are indented with a tab.
  EXPECT_NE(run.written.find("@article{knuth84,\n\tauthor={Donald E. Knuth},"), std::string::npos)
      << run.written;
  EXPECT_NE(run.written.find("volume={28}"), std::string::npos);
}

// ---- The shared corpus ----------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line feed but leaves a carriage return on the line, so a changed line ending
  // shows as a changed line. A missing line feed at the very end does not show.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines in which two texts differ, a run in each, found from both ends.
struct LineChange {
  std::vector<std::string> removed;
  std::vector<std::string> added;
};

// Skips the equal lines at the start, then those at the end, and returns what is left of each
// text. Two changes far apart come out as one run with the equal lines between them, so a run of
// one added line also shows that nothing else was touched.
LineChange Differ(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = Lines(a);
  const std::vector<std::string> y = Lines(b);
  std::size_t head = 0;
  while (head < x.size() && head < y.size() && x[head] == y[head]) ++head;
  std::size_t tail = 0;
  // The tail may not reach back into the head. For a, b, b against a, b the head is 2, which
  // leaves no line of the second text for the tail: one b is removed and none added. Without the
  // limit the tail would be 1 and the second range would end before it begins.
  while (tail < x.size() - head && tail < y.size() - head &&
         x[x.size() - 1 - tail] == y[y.size() - 1 - tail])
    ++tail;
  return {
      {x.begin() + static_cast<std::ptrdiff_t>(head), x.end() - static_cast<std::ptrdiff_t>(tail)},
      {y.begin() + static_cast<std::ptrdiff_t>(head), y.end() - static_cast<std::ptrdiff_t>(tail)}};
}

// Only the line is put in lower case, so the word must be given that way; one with a capital is
// never found. It matches inside longer words too.
bool HasWord(const std::string& line, const std::string& word) {
  return text::ToLower(line).find(word) != std::string::npos;
}

// The first record with a key no other record holds and a field, the
// field's name, and a field its type has that it lacks.
struct Target {
  std::string key;
  std::string field;
  std::string lacking;
};

// Looks for a record that can safely be named on the command line and offers one field to change
// or clear and one to add. Returns nothing when no record in the file has both.
std::optional<Target> FirstTarget(const std::string& bytes) {
  CBibDatabase definitions;
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records;
  // The records are read by these types, so the pointer is set before the reading. It refers to a
  // local declared earlier, which is destroyed later than the records.
  records.m_pTypes = &definitions;
  ReadFile(records, bytes);
  std::map<std::string, int> keys;
  // All keys are counted before one is chosen, since a duplicate may come later in the file.
  for (int k = 0; k < records.GetCount(); ++k) ++keys[records.RecordAt(k)->m_strKey];
  for (int k = 0; k < records.GetCount(); ++k) {
    // GoToNumber counts from 1 and RecordAt from 0, hence k + 1. The key is then taken from
    // m_work.
    records.GoToNumber(k + 1, true);
    const std::string& key = records.m_work.m_strKey;
    // A change is addressed as key.field, which needs a key that is there and belongs to one
    // record only.
    if (key.empty() || keys[key] != 1) continue;
    Target target{key, {}, {}};
    // An empty name marks the end of the fields. A field with an empty value counts as lacking.
    for (int i = 0; !records.FieldName(i).empty(); ++i) {
      const bool has = !records.FieldValue(i).empty();
      if (has && target.field.empty()) target.field = records.FieldName(i);
      if (!has && target.lacking.empty()) target.lacking = records.FieldName(i);
    }
    if (!target.field.empty() && !target.lacking.empty()) return target;
  }
  return std::nullopt;
}

TEST(CliEditCorpus, KeepingTheLayoutChangesOnlyTheEditedField) {
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bib") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string original = ReadBytes(entry.path().string());

    // This comes before the search for a target, so files that offer none are still checked for a
    // save that changes nothing.
    EditRun run = Edit(original, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.written == original) << "a save without changes changed the file";

    const std::optional<Target> target = FirstTarget(original);
    if (!target) continue;
    SCOPED_TRACE(target->key + "." + target->field);

    run = Edit(original,
               {"--set", target->key + "." + target->field + "=Changed from the command line"});
    ASSERT_EQ(run.status, 0) << run.err;
    LineChange change = Differ(original, run.written);
    // The old value may run over several lines, so their number is left open; the field's name
    // must stand on the first of them. The new value is short and must take exactly one line.
    ASSERT_FALSE(change.removed.empty());
    EXPECT_TRUE(HasWord(change.removed.front(), target->field)) << change.removed.front();
    ASSERT_EQ(change.added.size(), 1u);
    EXPECT_TRUE(HasWord(change.added[0], target->field) &&
                HasWord(change.added[0], "changed from the command line"))
        << change.added[0];

    run = Edit(original, {"--clear", target->key + "." + target->field});
    ASSERT_EQ(run.status, 0) << run.err;
    change = Differ(original, run.written);
    ASSERT_FALSE(change.removed.empty());
    EXPECT_TRUE(HasWord(change.removed.front(), target->field)) << change.removed.front();
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(change.added.empty()) << change.added.front();

    run = Edit(original,
               {"--set", target->key + "." + target->lacking + "=Added from the command line"});
    ASSERT_EQ(run.status, 0) << run.err;
    change = Differ(original, run.written);
    // Adding a field must leave the existing lines alone, even the one before it; a comma added
    // there would show as a removed line.
    EXPECT_TRUE(change.removed.empty()) << change.removed.front();
    ASSERT_EQ(change.added.size(), 1u);
    EXPECT_TRUE(HasWord(change.added[0], target->lacking)) << change.added[0];
  }
  // A corpus folder without .bib files would otherwise pass with nothing tested.
  EXPECT_GT(files, 0);
}

}  // namespace
