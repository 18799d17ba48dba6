/*
 * Checks how the user's options pass between a UserOptions value and the settings file.
 * ReadUserOptions fills the value, putting defaults in place of missing keys and bringing column
 * widths into range; WriteUserOptions stores it under the sections for files, settings and list
 * headings. WriteChangedUserOptions also takes the options as they were first shown, so that it
 * can leave alone what the user did not touch. Tests that need real bytes or a failing write use a
 * temporary folder, the others a file in memory.
 */
#include "app/user_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

// Backup is the one flag that is on by default. The list starts with a single column, the one for
// the key, with an empty heading and a width of 50.
TEST(UserOptions, MissingKeysReadAsTheirDefaults) {
  const UserOptions options = ReadUserOptions(CSettingsFile::InMemory());
  EXPECT_EQ(options.m_strFieldDefinitions, "");
  EXPECT_FALSE(options.m_bTranslate);
  EXPECT_EQ(options.m_strAddFields, "Crossref");
  EXPECT_EQ(options.m_strDefaultStyle, "abbrv");
  EXPECT_EQ(options.m_strBibTeXDir, "");
  EXPECT_FALSE(options.m_bTciClipboard);
  EXPECT_FALSE(options.m_bSortOnSave);
  EXPECT_FALSE(options.m_bListEdit);
  EXPECT_TRUE(options.m_bBackup);
  EXPECT_FALSE(options.m_bAccentsAsUtf8);
  EXPECT_EQ(options.m_strVerbatimFields,
            "url, doi, eprint, file, pdf, urldate, isbn, issn, verba, verbb, verbc");
  EXPECT_FALSE(options.m_bKeepLayout);
  EXPECT_EQ(options.m_listColumns, (std::vector<ListColumn>{{"", 50}}));
}

// The Options dialog shows column widths as the list uses them: within
// range, whatever the file holds.
// Anything but exactly "UTF-8" keeps accents written as TeX forms, the
// default, and Ok writes one of the two names.
TEST(UserOptions, WriteAccentsAsIsTeXUnlessExactlyUtf8) {
  // Each row gives the stored text, the flag read from it and the text written back. "utf8" reads
  // as false and is then stored as "TeX", so a near miss does not survive a write.
  const struct {
    const char* stored;
    bool utf8;
    const char* rewritten;
  } cases[] = {
      {"UTF-8", true, "UTF-8"},
      {"TeX", false, "TeX"},
      {"utf8", false, "TeX"},
      {"", false, "TeX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    CSettingsFile file =
        CSettingsFile::InMemory(std::string("[Files]\nWrite Accents As=") + c.stored + "\n");
    const UserOptions options = ReadUserOptions(file);
    EXPECT_EQ(options.m_bAccentsAsUtf8, c.utf8);
    ASSERT_TRUE(WriteUserOptions(file, options));
    EXPECT_EQ(file.GetProfileString("Files", "Write Accents As"), c.rewritten);
  }
}

TEST(UserOptions, ColumnWidthsAreReadIntoTheirRange) {
  // A width is brought into the range 0 to 16384: 2147483647 becomes 16384, -40 becomes 0, and 300
  // stays as it is.
  const UserOptions options = ReadUserOptions(CSettingsFile::InMemory(
      "[List Headings]\nKey=Key\nKeyLength=2147483647\nField1=Author\nFieldLength1=-40\n"
      "Field2=Title\nFieldLength2=300\n"));
  EXPECT_EQ(options.m_listColumns,
            (std::vector<ListColumn>{{"Key", 16384}, {"Author", 0}, {"Title", 300}}));
}

// The whole file is compared byte for byte, so the order of keys and sections, the blank line
// between them and the spelling of TRUE and FALSE are all fixed here. Options at their defaults
// are written out too.
TEST(UserOptions, OkOnAnEmptyFileWritesTheEightKeysInOrderThenTheFileOptions) {
  TempFolder folder;
  CSettingsFile file(folder / "litmark.ini");
  UserOptions options = ReadUserOptions(file);
  options.m_listColumns.clear();  // the list's columns are written after these
  ASSERT_TRUE(WriteUserOptions(file, options));
  EXPECT_EQ(
      ReadBytes(folder / "litmark.ini"),
      "[Files]\nField Definitions=\nSort on save=FALSE\nBibTeX Directory=\n"
      "Default Style=abbrv\nBackup=TRUE\nWrite Accents As=TeX\n"
      "Verbatim Fields=url, doi, eprint, file, pdf, urldate, isbn, issn, verba, verbb, verbc\n"
      "Keep Layout=FALSE\n\n[Settings]\nList Edit=FALSE\n"
      "TCI Clipboard=FALSE\nTranslate=FALSE\nAdd Fields=Crossref\n");
}

// The comparison is by exact case after trimming: "true" and "True" read as false, " TRUE " as
// true. Backup shows that a default stands in for a missing key, not for an unknown value, since
// "no" turns it off.
TEST(UserOptions, FlagsCountOnlyAsExactlyTrueAndAreRewrittenAsTrueOrFalse) {
  CSettingsFile file = CSettingsFile::InMemory(
      "[Files]\nSort on save=true\nBackup=no\n[Settings]\nTranslate=TRUE\nList Edit=True\n"
      "TCI Clipboard= TRUE \n");
  UserOptions options = ReadUserOptions(file);
  EXPECT_FALSE(options.m_bSortOnSave);
  EXPECT_FALSE(options.m_bBackup);
  EXPECT_TRUE(options.m_bTranslate);
  EXPECT_FALSE(options.m_bListEdit);
  EXPECT_TRUE(options.m_bTciClipboard);  // the value is read trimmed
  ASSERT_TRUE(WriteUserOptions(file, options));
  EXPECT_EQ(file.GetProfileString("Files", "Sort on save"), "FALSE");
  EXPECT_EQ(file.GetProfileString("Files", "Backup"), "FALSE");
  EXPECT_EQ(file.GetProfileString("Settings", "Translate"), "TRUE");
  EXPECT_EQ(file.GetProfileString("Settings", "List Edit"), "FALSE");
  EXPECT_EQ(file.GetProfileString("Settings", "TCI Clipboard"), "TRUE");
}

// Each option is set to something other than its default. One that was not written, or not read
// back, would return as the default and make the comparison fail.
TEST(UserOptions, RoundTripOfEveryValue) {
  CSettingsFile file = CSettingsFile::InMemory();
  UserOptions options;
  options.m_strFieldDefinitions = "/defs/Litmark.bib";
  options.m_bTranslate = true;
  options.m_strAddFields = "isbn, url doi";
  options.m_strDefaultStyle = "plain";
  options.m_strBibTeXDir = "/bib";
  options.m_bTciClipboard = true;
  options.m_bSortOnSave = true;
  options.m_bListEdit = true;
  options.m_bBackup = false;
  options.m_bAccentsAsUtf8 = true;
  options.m_strVerbatimFields = "url doi";
  options.m_bKeepLayout = true;
  options.m_listColumns = {{"Citation", 90}, {"Author", 150}, {"Year", 40}};
  ASSERT_TRUE(WriteUserOptions(file, options));
  EXPECT_EQ(ReadUserOptions(file), options);
}

TEST(UserOptions, FieldColumnsBeyondAGapAreKeptAndShown) {
  // The list shows Author only; Year is still the user's, after the gap.
  CSettingsFile file = CSettingsFile::InMemory(
      "[List Headings]\nKey=K\nKeyLength=60\nField1=Author\nFieldLength1=150\nField3=Year\n");
  UserOptions options = ReadUserOptions(file);
  EXPECT_EQ(options.m_listColumns,
            (std::vector<ListColumn>{{"K", 60}, {"Author", 150}, {"", 100}, {"Year", 100}}));

  // Emptying a heading hides the column but keeps its place and its width of 150, so the columns
  // after it do not move up.
  options.m_listColumns[1].heading.clear();
  options.m_listColumns[2] = {"Title", 333};
  // Field3 must be overwritten with an empty heading, or Year would come back at the next read.
  // The fallback "missing" below tells an empty stored value from an absent key.
  options.m_listColumns.resize(3);  // Year goes
  ASSERT_TRUE(WriteUserOptions(file, options));
  EXPECT_EQ(file.GetProfileString("List Headings", "Field1", "missing"), "");
  EXPECT_EQ(file.GetProfileInt("List Headings", "FieldLength1", 0), 150);
  EXPECT_EQ(file.GetProfileString("List Headings", "Field2"), "Title");
  EXPECT_EQ(file.GetProfileInt("List Headings", "FieldLength2", 0), 333);
  EXPECT_EQ(file.GetProfileString("List Headings", "Field3", "missing"), "");
  // The empty Field1 is kept because Title follows it; the empty Field3 has nothing after it and
  // is not read as a column.
  EXPECT_EQ(ReadUserOptions(file).m_listColumns,
            (std::vector<ListColumn>{{"K", 60}, {"", 150}, {"Title", 333}}));
}

// Options that cannot be saved (here the settings file's folder is gone)
// say so, but only once: a file that cannot be written fails at every
// change, and a message at each would be noise. A writable file says
// nothing.
TEST(UserOptions, OptionsThatCannotBeSavedSaySoOnce) {
  TempFolder folder;
  UserOptions options;
  options.m_strAddFields = "url";
  options.m_listColumns = {{"Key", 12}, {"Author", 30}};
  // The folder "gone" is not created, so each write fails. Three failed writes must lead to one
  // message, which names the file.
  CSettingsFile unwritable(folder / "gone/litmark.ini");
  RecordingMessages messages;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(WriteUserOptions(unwritable, options));
    TellOfFailedSettingsWrite(unwritable, messages);
  }
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"The settings could not be saved in " + unwritable.Path() + "."});

  CSettingsFile writable(folder / "litmark.ini");
  EXPECT_TRUE(WriteUserOptions(writable, options));
  EXPECT_EQ(ReadUserOptions(writable).m_strAddFields, "url");
}

// Another window or program changes an option while the Options dialog is
// open; OK there keeps that change when the user left the option alone.
TEST(UserOptions, OkKeepsWhatAnotherWriterStoredInAnOptionLeftAlone) {
  CSettingsFile file = CSettingsFile::InMemory("[Files]\nDefault Style=abbrv\n");
  // The options as the dialog first showed them. The comparison of this value with the edited one
  // tells which options the user changed, here the sort flag alone.
  const UserOptions shown = ReadUserOptions(file);
  UserOptions edited = shown;
  edited.m_bSortOnSave = true;
  ASSERT_TRUE(file.WriteProfileString("Files", "Default Style", "plain"));  // meanwhile, elsewhere
  ASSERT_TRUE(WriteChangedUserOptions(file, shown, edited));
  EXPECT_EQ(file.GetProfileString("Files", "Default Style"), "plain");
  EXPECT_TRUE(settings::IsSet(file, settings::kSortOnSave));
  // Translate is not in the file and was not edited, yet it is written with its default. Keeping
  // the other writer's value does not mean that untouched options are skipped altogether.
  EXPECT_EQ(file.GetProfileString("Settings", "Translate", "missing"), "FALSE")
      << "left alone here and elsewhere: written as always";
}

// Only the last extension is cut, so "my.thesis.bst" gives "my.thesis", and a name without one
// stays whole. The folder of a file at the root is "/", while a bare file name has an empty
// folder.
TEST(UserOptions, StyleNameAndFolderOfAStyleFile) {
  const struct {
    const char* path;
    const char* style;
    const char* folder;
  } cases[] = {
      {"/usr/share/bst/plain.bst", "plain", "/usr/share/bst"},
      {"/home/me/my.thesis.bst", "my.thesis", "/home/me"},
      {"/styles/noextension", "noextension", "/styles"},
      {"/top.bst", "top", "/"},
      {"relative.bst", "relative", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleNameOfFile(c.path), c.style) << c.path;
    EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
  }
}

}  // namespace
