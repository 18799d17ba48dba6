/*
 * Checks the command that writes a small LaTeX file citing the records of a BibTeX database, so
 * that pdflatex and bibtex can print them. The first three tests call the functions that build its
 * text directly; the others run CreatePrintFile on an opened document in a temporary folder. Run
 * stands in for the dialog, so Answer and m_selectedOnly must be set before it, and m_shown keeps
 * what the dialog was offered. Results are read back from the written file, the settings and the
 * recorded messages, which pile up over several runs unless a test clears them.
 */
#include "latex/print_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;
using Keys = std::vector<std::string>;

// An empty key list is written as \nocite{*}, which cites every record. It therefore cannot stand
// for "nothing to cite", and CreatePrintFile has to refuse that case before the text is built.
TEST(PrintFileText, CitesTheKeysOrEveryRecord) {
  EXPECT_EQ(PrintFileText({"smith99", "jones01"}, "plain", "refs"),
            "\\documentclass{article}\n\\begin{document}\n\\nocite{smith99,jones01}\n"
            "\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n");
  EXPECT_EQ(PrintFileText({}, "abbrv", "/data/refs"),
            "\\documentclass{article}\n\\begin{document}\n\\nocite{*}\n"
            "\\bibliographystyle{abbrv}\n\\bibliography{/data/refs}\n\\end{document}\n");
}

// Only the final ".bst" goes: "my.style.bst" keeps its inner dot and becomes "my.style", and the
// folder part stays as typed. A name without the suffix, the empty one included, comes back
// unchanged.
TEST(PrintFileText, StyleAsTypedOrStyleFileWithoutItsSuffix) {
  EXPECT_EQ(StyleArgument("plain"), "plain");
  EXPECT_EQ(StyleArgument("/usr/share/styles/my.style.bst"), "/usr/share/styles/my.style");
  EXPECT_EQ(StyleArgument("local/alpha.bst"), "local/alpha");
  EXPECT_EQ(StyleArgument(""), "");
}

// The argument is relative only when the database lies in the print file's folder or below it.
// "bib/refs.bib" with "print.tex" gives "bib/refs", while "refs.bib" with "sub/print.tex" lies one
// folder above and gets its absolute path.
TEST(PrintFileText, DatabaseRelativeToThePrintFilesFolderWhenItLiesThere) {
  // Paths relative to the working folder; a database outside the print
  // file's folder is named by its absolute path.
  const auto absolute = [](const char* path) {
    // lexically_normal works on the text of the path alone, so "../data/refs" is resolved without
    // the file or its folder having to exist.
    return (std::filesystem::current_path() / path).lexically_normal().generic_string();
  };
  const struct {
    const char* database;
    const char* printFile;
    std::string argument;
  } cases[] = {
      {"refs.bib", "print.tex", "refs"},
      {"bib/refs.bib", "print.tex", "bib/refs"},
      {"a/b/refs.bib", "print.tex", "a/b/refs"},
      {"../data/refs.bib", "print.tex", absolute("../data/refs")},
      {"refs.bib", "sub/print.tex", absolute("refs")},
      // A folder whose name only begins like the print file's is not in it.
      {"docs-old/refs.bib", "docs/print.tex", absolute("docs-old/refs")},
      {"./bib/../refs.bib", "print.tex", "refs"},
      {"Thesis.Refs.bib", "print.tex", "Thesis.Refs"},
      // BibTeX itself appends ".bib"; another ending stays (and is warned of).
      {"Thesis.Refs.BIB", "print.tex", "Thesis.Refs.BIB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BibliographyArgument(c.database, c.printFile), c.argument) << c.database;
}

/// A saved document of three records in a folder of its own, and a Print
/// File dialog that answers from a script and keeps what it was shown.
class CreatePrintFileTest : public testing::Test {
 protected:
  // The definitions file is written before the document that is handed its path. A failed ASSERT
  // here makes GoogleTest skip the test body, so no test runs on a document that did not open.
  void SetUp() override {
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    m_doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                          m_folder / "Litmark.bib");
    ASSERT_TRUE(m_doc->OnNewDocument());
    WriteBytes(m_database, "@article{smith99, title={One}}\n@book{jones01, title={Two}}\n"
                           "@article{brown03, title={Three}}\n");
    ASSERT_TRUE(m_doc->OnOpenDocument(m_database));
    // The path is set separately after opening, here and wherever a test opens another database.
    // The command goes by it: with an empty path it refuses to run, as the untitled test shows.
    m_doc->SetPathName(m_database, false);
  }

  /// Runs the command; the dialog sets answer's file name and style when it
  /// is confirmed.
  bool Run(const Keys& selected, const Keys* shown = nullptr) {
    return CreatePrintFile(
        *m_doc, selected,
        [this](PrintFileChoice& choice) {
          // The choice is kept before the answer is looked at, so cancelled dialogs are recorded
          // too and an empty m_shown means that the dialog was never opened.
          m_shown.push_back(choice);
          if (!m_answer) return false;
          choice.m_strFileName = m_answer->m_strFileName;
          choice.m_strStyle = m_answer->m_strStyle;
          // Left unset, the value the command proposed stands: true for two selected rows, false
          // for one or none.
          if (m_selectedOnly) choice.m_bSelectedOnly = *m_selectedOnly;
          return true;
        },
        shown);
  }
  void Answer(const std::string& fileName, const std::string& style) {
    // Only the file name and the style reach the dialog's choice. The false given here is not
    // copied by Run; a test that needs a fixed value sets m_selectedOnly.
    m_answer = PrintFileChoice{fileName, style, false, {}};
  }

  // Declared first because m_database and m_settings are initialised from it. Members are
  // destroyed in reverse order, so the folder outlives them, and m_doc goes before the settings,
  // messages, chooser and wait cursor it was constructed with.
  TempFolder m_folder;
  std::string m_database = m_folder / "refs.bib";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  std::unique_ptr<CLitmarkDoc> m_doc;

  // Without a value the dialog counts as cancelled.
  std::optional<PrintFileChoice> m_answer;
  std::optional<bool> m_selectedOnly;
  std::vector<PrintFileChoice> m_shown;
};

TEST_F(CreatePrintFileTest, DialogStartsFromTheSettingsAndTicksSelectedOnlyForSeveralRows) {
  // The fixture has already constructed m_settings when this file is written, so the test expects
  // the values to be read when the dialog is prepared, not once at construction.
  WriteBytes(m_folder / "litmark.ini",
             "[Files]\nPrint File=/tmp/p.tex\nPrint Style=alpha\nBibTeX Directory=/styles\n");
  const std::string ini = ReadBytes(m_folder / "litmark.ini");
  for (const Keys& selected : {Keys{}, Keys{"smith99"}, Keys{"smith99", "jones01"}}) {
    // Emptied on each pass so that entry 0 is the dialog of this selection.
    m_shown.clear();
    EXPECT_FALSE(Run(selected));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].m_strFileName, "/tmp/p.tex");
    EXPECT_EQ(m_shown[0].m_strStyle, "alpha");
    EXPECT_EQ(m_shown[0].m_strBibTeXDir, "/styles");
    EXPECT_EQ(m_shown[0].m_bSelectedOnly, selected.size() > 1);
  }
  // Cancel writes nothing, neither file nor settings.
  EXPECT_EQ(ReadBytes(m_folder / "litmark.ini"), ini);
  EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"Litmark.bib", "litmark.ini", "refs.bib"}));
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// No settings file exists here, so what the dialog shows are the values used when nothing is
// stored: "abbrv" as the style and no file name.
TEST_F(CreatePrintFileTest, WithoutAPrintStyleTheCitationStyleIsProposed) {
  EXPECT_FALSE(Run({}));
  ASSERT_EQ(m_shown.size(), 1u);
  EXPECT_EQ(m_shown[0].m_strStyle, "abbrv");
  EXPECT_EQ(m_shown[0].m_strFileName, "");
}

// Without a list of shown rows, "all records" is written as "*". Rows with an empty key are left
// out of the list, so three selected rows with one blank key give "smith99,brown03".
TEST_F(CreatePrintFileTest, WritesTheSelectedOrAllRecordsAndStoresFileAndStyle) {
  const struct {
    Keys selected;
    bool selectedOnly;
    const char* cited;
  } cases[] = {
      {{"smith99"}, true, "smith99"},
      {{"smith99", "", "brown03"}, true, "smith99,brown03"},
      {{"smith99", "jones01"}, false, "*"},
      {{}, false, "*"},
  };
  const std::string printFile = m_folder / "print.tex";
  for (const auto& c : cases) {
    WriteBytes(printFile, "an old and much longer text that must not survive the write\n");
    Answer(printFile, "plain");
    // Overrides the dialog's proposal. In the third case two rows are selected, so true would be
    // proposed, yet the answer false decides and every record is cited.
    m_selectedOnly = c.selectedOnly;
    EXPECT_TRUE(Run(c.selected));
    EXPECT_EQ(ReadBytes(printFile), "\\documentclass{article}\n\\begin{document}\n\\nocite{" +
                                        std::string(c.cited) +
                                        "}\n\\bibliographystyle{plain}\n\\bibliography{refs}\n"
                                        "\\end{document}\n");
  }
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print File"), printFile);
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print Style"), "plain");
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// Passing the shown rows changes what "all" means: their keys are cited one by one instead of "*".
// Of the three rows shown one has no key, so the status speaks of 2 records, counting the keys
// cited and not the rows.
TEST_F(CreatePrintFileTest, AllRecordsOfAFilteredListAreTheRowsShown) {
  const Keys shown{"smith99", "", "brown03"};
  const struct {
    Keys selected;
    bool selectedOnly;
    const char* cited;
    const char* printed;
  } cases[] = {
      {{}, false, "smith99,brown03", "the 2 records shown"},
      {{"smith99", "brown03"}, false, "smith99,brown03", "the 2 records shown"},
      {{"brown03"}, true, "brown03", "the database"},
  };
  const std::string printFile = m_folder / "print.tex";
  for (const auto& c : cases) {
    m_messages.m_statuses.clear();
    Answer(printFile, "plain");
    m_selectedOnly = c.selectedOnly;
    EXPECT_TRUE(Run(c.selected, &shown));
    EXPECT_NE(ReadBytes(printFile).find("\\nocite{" + std::string(c.cited) + "}\n"),
              std::string::npos)
        << c.cited;
    // Has to be an ASSERT, as calling back() on an empty vector is undefined.
    ASSERT_FALSE(m_messages.m_statuses.empty());
    EXPECT_EQ(m_messages.m_statuses.back(),
              "Wrote " + printFile + ". Run pdflatex, bibtex and pdflatex twice on it to print " +
                  c.printed + ".");
  }
  EXPECT_TRUE(m_messages.m_entries.empty());

  // Rows shown without a key give nothing to cite.
  std::filesystem::remove(printFile);
  const Keys keyless{""};
  m_selectedOnly = false;
  // The one row shown has no key, which leaves an empty list. Handed on to PrintFileText it would
  // become \nocite{*} and print the whole database instead of nothing, so the command must stop
  // here with a message.
  EXPECT_FALSE(Run({}, &keyless));
  EXPECT_FALSE(std::filesystem::exists(printFile));
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{
                "None of the records shown has a key, so no print file was written."}));
}

TEST_F(CreatePrintFileTest, StyleFileAndDatabaseInAnotherFolder) {
  std::filesystem::create_directory(m_folder / "out");
  const std::string printFile = m_folder / "out/print.tex";
  Answer(printFile, "/usr/share/mine/thesis.bst");
  EXPECT_TRUE(Run({}));
  const std::string text = ReadBytes(printFile);
  EXPECT_NE(text.find("\\bibliographystyle{/usr/share/mine/thesis}\n"), std::string::npos);
  EXPECT_NE(text.find("\\bibliography{" + m_folder.Path().string() + "/refs}\n"), std::string::npos);
  // The setting keeps the style as typed, with ".bst", though the print file names it without. The
  // dialog can then offer the same text again.
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print Style"), "/usr/share/mine/thesis.bst");
}

// A relative name is taken from the database's folder, not from the working folder of the process.
// The setting still stores the name as typed.
TEST_F(CreatePrintFileTest, RelativeNameGoesBesideTheDatabase) {
  std::filesystem::create_directory(m_folder / "out");
  Answer("out/print.tex", "plain");
  EXPECT_TRUE(Run({}));
  EXPECT_NE(ReadBytes(m_folder / "out/print.tex").find("\\bibliography{" + m_folder.Path().string() +
                                                       "/refs}"),
            std::string::npos);
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print File"), "out/print.tex");
  // The user learns where the file went and what to do with it.
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{"Wrote " + (m_folder / "out/print.tex") +
                                     ". Run pdflatex, bibtex and pdflatex twice on it to print the database."});
}

// The print file names the database's keys: it is no easier to read than
// the database, also when a file of that name was there before.
TEST_F(CreatePrintFileTest, PrintFileTakesThePermissionsOfTheDatabase) {
  const std::string printFile = m_folder / "print.tex";
  // The print file is left in place between passes: the first creates it with 0600, and the second
  // finds that file and must bring it to 0640.
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
    ASSERT_EQ(::chmod(m_database.c_str(), mode), 0);
    Answer(printFile, "plain");
    EXPECT_TRUE(Run({}));
    struct stat st {};
    ASSERT_EQ(::stat(printFile.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, which would otherwise make the
    // comparison fail.
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST_F(CreatePrintFileTest, UntitledDocumentIsRefusedBeforeTheDialog) {
  ASSERT_TRUE(m_doc->OnNewDocument());
  m_doc->SetPathName("", false);
  // The document is modified as well, yet the warning expected is the one about the missing name.
  // That check must come before the question about saving changes.
  m_doc->SetModifiedFlag();
  // An answer is ready so that a dialog opened by mistake would go through and show in m_shown and
  // on disk, rather than look like a cancelled one.
  Answer(m_folder / "print.tex", "plain");
  EXPECT_FALSE(Run({}));
  EXPECT_TRUE(m_shown.empty());
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{{Kind::Warning, "Save the database before creating a print file."}}));
  EXPECT_FALSE(std::filesystem::exists(m_folder / "print.tex"));
}

TEST_F(CreatePrintFileTest, ModifiedDocumentIsOfferedForSavingFirst) {
  m_doc->m_records.GoFirst(true);
  m_doc->m_records.m_work.m_strKey = "renamed";
  m_doc->m_records.StoreRecord();
  // The question about saving depends on this flag, and the new key lets the saved file be told
  // from the old one.
  m_doc->SetModifiedFlag();
  Answer(m_folder / "print.tex", "plain");

  // Cancel at the question ends the command before the dialog opens, and the document stays
  // modified. That is why the second run asks again and the same text is expected twice below.
  m_messages.QueueAnswers({Messages::Answer::Cancel});
  EXPECT_FALSE(Run({}));
  EXPECT_TRUE(m_shown.empty());
  EXPECT_FALSE(std::filesystem::exists(m_folder / "print.tex"));

  m_messages.QueueAnswers({Messages::Answer::Yes});
  EXPECT_TRUE(Run({}));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Save changes to refs.bib?",
                                                          "Save changes to refs.bib?"}));
  EXPECT_FALSE(m_doc->IsModified());
  // The cleared flag alone would not show that anything reached the disk; the new key in the file
  // does.
  EXPECT_NE(ReadBytes(m_database).find("renamed"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(m_folder / "print.tex"));
}

TEST_F(CreatePrintFileTest, FileThatCannotBeCreatedIsReported) {
  // One path lies in a folder that does not exist, which the command does not make; the other is
  // an existing folder. Both must end in the same warning and without a status text.
  for (const std::string& path : {m_folder / "missing/print.tex", m_folder.Path().string()}) {
    m_messages.Clear();
    Answer(path, "plain");
    EXPECT_FALSE(Run({}));
    EXPECT_EQ(m_messages.m_entries,
              (std::vector<Entry>{{Kind::Warning, "Could not create the file " + path + "."}}));
    EXPECT_TRUE(m_messages.m_statuses.empty());
  }
  // The style is stored all the same: the user chose it.
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print Style"), "plain");
}

// Relative names are joined to the database's folder, so an empty one would come out as that
// folder itself. It gets a message of its own instead of the one for a file that cannot be
// created.
TEST_F(CreatePrintFileTest, EmptyFileNameWritesNothingAndSaysWhy) {
  Answer("", "plain");
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{{Kind::Warning, "The print file has no name, so no print file was written."}}));
  EXPECT_EQ(m_settings.GetProfileString("Files", "Print Style"), "plain");
}

TEST_F(CreatePrintFileTest, DatabaseItselfIsNeverOverwritten) {
  const std::string before = ReadBytes(m_database);
  Answer(m_database, "plain");
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(ReadBytes(m_database), before);
  // Stops the test before entry 0 is read if no message was recorded.
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].text,
            "Could not create the file " + m_database + ". It is the database itself.");
}

// A link planted under the print file's name (to a file, or to a name
// where none is yet) is replaced by the print file, and the file it named
// is neither written nor made.
TEST_F(CreatePrintFileTest, APlantedLinkIsReplacedNotWrittenThrough) {
  // A second folder, so that the link leads out of the one holding the database and the print
  // file.
  TempFolder elsewhere;
  const std::string victim = elsewhere / "victim.txt";
  for (const bool victimExists : {true, false}) {
    SCOPED_TRACE(victimExists ? "link to a file" : "link to a missing file");
    // The second pass needs the file from the first one gone; remove does nothing when there is
    // none.
    std::filesystem::remove(victim);
    if (victimExists) {
      WriteBytes(victim, "someone's text");
      ASSERT_EQ(::chmod(victim.c_str(), 0640), 0);
    }
    const std::string print = m_folder / "print.tex";
    // After the first pass an ordinary file stands here, and create_symlink fails on a name that
    // exists.
    std::filesystem::remove(print);
    std::filesystem::create_symlink(victim, print);
    m_messages.Clear();
    Answer(print, "plain");
    ASSERT_TRUE(Run({}));

    // is_symlink looks at the name itself, whereas ReadBytes on the next line would read through a
    // link just as well. Both checks are needed to show that the print file took the link's place.
    EXPECT_FALSE(std::filesystem::is_symlink(print));
    EXPECT_NE(ReadBytes(print).find("\\bibliography{refs}"), std::string::npos);
    // Opening a link to a missing file for writing would create that file, so in the second pass
    // it must still be absent.
    EXPECT_EQ(std::filesystem::exists(victim), victimExists);
    if (victimExists) {
      EXPECT_EQ(ReadBytes(victim), "someone's text");
      struct stat st {};
      ASSERT_EQ(::stat(victim.c_str(), &st), 0);
      // The print file takes the database's permissions, and chmod follows links. A mode set
      // through the link would show here as a change from 0640.
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_TRUE(m_messages.m_entries.empty());
    EXPECT_EQ(m_messages.m_statuses,
              std::vector<std::string>{print + " was a link to " + victim +
                                       ". The print file took the link's place; " + victim +
                                       " was not changed. Wrote " + print +
                                       ". Run pdflatex, bibtex and pdflatex twice on it to print the database."});
  }
}

TEST_F(CreatePrintFileTest, SelectedRowsWithoutKeysWriteNothing) {
  Answer(m_folder / "print.tex", "plain");
  // Two rows are selected but neither has a key. As with the shown rows, an empty list must not
  // turn into \nocite{*}.
  m_selectedOnly = true;
  EXPECT_FALSE(Run({"", ""}));
  EXPECT_FALSE(std::filesystem::exists(m_folder / "print.tex"));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{
                                    "None of the selected records has a key, so no print file "
                                    "was written."}));
}

// A blank in a path is only warned of: the command still returns true and writes the file. The
// database's warning comes first and the style's second, and each names the argument as it stands
// in the print file.
TEST_F(CreatePrintFileTest, PathsBibTeXCannotReadAreWrittenAndWarnedOf) {
  std::filesystem::create_directory(m_folder / "my refs");
  const std::string database = m_folder / "my refs/refs.bib";
  WriteBytes(database, "@article{a, title={T}}\n");
  ASSERT_TRUE(m_doc->OnOpenDocument(database));
  m_doc->SetPathName(database, false);

  Answer(m_folder / "print.tex", "my style");
  EXPECT_TRUE(Run({}));
  EXPECT_NE(ReadBytes(m_folder / "print.tex").find("\\bibliography{my refs/refs}"), std::string::npos);
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{
                {Kind::Warning,
                 "LaTeX will not find the database under the path my refs/refs: BibTeX cannot "
                 "read a path that holds a blank."},
                {Kind::Warning,
                 "BibTeX will not find the style my style: a style name or path cannot hold a "
                 "blank."}}));

  // The print file beside the database needs no blank to name it.
  m_messages.Clear();
  Answer(m_folder / "my refs/print.tex", "plain");
  EXPECT_TRUE(Run({}));
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// The suffix is matched by exact case, so ".BIB" stays in the argument and BibTeX, adding its own
// ending, would look for "Thesis.Refs.BIB.bib". The file is written all the same, and the warning
// gives the database's full path.
TEST_F(CreatePrintFileTest, DatabaseNameBibTeXWouldNotFindIsWarnedOf) {
  const std::string database = m_folder / "Thesis.Refs.BIB";
  WriteBytes(database, "@article{a, title={T}}\n");
  ASSERT_TRUE(m_doc->OnOpenDocument(database));
  m_doc->SetPathName(database, false);
  Answer(m_folder / "print.tex", "plain");
  EXPECT_TRUE(Run({}));
  EXPECT_NE(ReadBytes(m_folder / "print.tex").find("\\bibliography{Thesis.Refs.BIB}"),
            std::string::npos);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{"LaTeX will not find the database " + database +
                                      ": BibTeX reads only files whose names end in \".bib\"."}));
}

}  // namespace
