/*
 * Exercises the ini settings class and the typed readers of the settings namespace that sit on top
 * of it. Parsing, number and flag tests run on text held in memory, so a case is an ini string and
 * the answer expected from it. Write tests use a real file in a fresh TempFolder and compare its
 * bytes, and often the folder's entries, afterwards. Where another program is needed, a second
 * CSettingsFile on the same path or a direct WriteBytes plays its part, so the change can reach
 * the first object only through the disk.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <filesystem>
#include <optional>

#include "app/settings_keys.h"
#include "temp_folder.h"

namespace {

// No row stores DEF as a value, so an expected "DEF" means the key was not found, while an
// expected "" means it was found with nothing after the equals sign.
struct LookupCase {
  const char* name;
  const char* ini;
  const char* section;
  const char* key;
  const char* expected;  // what GetProfileString gives with the default "DEF"
};

class SettingsLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SettingsLookup, FindsTrimmedValueOrGivesDefault) {
  const LookupCase& c = GetParam();
  const CSettingsFile file = CSettingsFile::InMemory(c.ini);
  EXPECT_EQ(file.GetProfileString(c.section, c.key, "DEF"), c.expected);
}

// The name of a row becomes part of the test's name, so it must be unique and made of letters and
// digits. A line is split at its first equals sign, which is why Cite=a=b gives a=b. Names match
// without regard to case, so in FirstOfTwoKeysCounts the line a=2 is a duplicate of A=1 and the
// answer stays 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLookup,
    testing::Values(
        LookupCase{"Plain", "[Files]\nDefault Style=plain\n", "Files", "Default Style", "plain"},
        LookupCase{"SectionAndKeyIgnoreCase", "[fILES]\nDEFAULT style=plain\n", "Files",
                   "Default Style", "plain"},
        LookupCase{"BlanksAroundEverything", "  [ Files ]  \n\t Default Style  =   plain  \t\n",
                   "Files", "Default Style", "plain"},
        LookupCase{"CrLfLines", "[Files]\r\nDefault Style=plain\r\n", "Files", "Default Style",
                   "plain"},
        LookupCase{"NoFinalLineEnd", "[Files]\nDefault Style=plain", "Files", "Default Style",
                   "plain"},
        LookupCase{"ByteOrderMark", "\xEF\xBB\xBF[Files]\nDefault Style=plain\n", "Files",
                   "Default Style", "plain"},
        LookupCase{"EmptyValueIsNotMissing", "[Files]\nDefault Style=\n", "Files",
                   "Default Style", ""},
        LookupCase{"EqualsInsideValue", "[Clipboard]\nCite=a=b\n", "Clipboard", "Cite", "a=b"},
        LookupCase{"KeyOfAnotherSection", "[Settings]\nDefault Style=plain\n", "Files",
                   "Default Style", "DEF"},
        LookupCase{"KeyBeforeAnySection", "Default Style=plain\n[Files]\n", "Files",
                   "Default Style", "DEF"},
        LookupCase{"MissingSection", "[Settings]\nTranslate=TRUE\n", "Files", "Translate", "DEF"},
        LookupCase{"CommentLine", "[Files]\n;Default Style=plain\n", "Files", "Default Style",
                   "DEF"},
        LookupCase{"FirstOfTwoSectionsCounts", "[Files]\nA=1\n[Files]\nA=2\nB=3\n", "Files", "A",
                   "1"},
        LookupCase{"FirstOfTwoKeysCounts", "[Files]\nA=1\na=2\n", "Files", "A", "1"},
        LookupCase{"EmptyFile", "", "Files", "A", "DEF"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Conversion stops at the first character that cannot continue a decimal number: 12abc gives 12,
// and 0x10 gives 0 because it stops at the x. A value without a leading number gives 0, not the
// default of 50, and one too large for an int ends at INT_MAX or INT_MIN.
TEST(SettingsFile, IntegerReadConvertsLeadingDecimalNumber) {
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"42", 42},       {"  17 lines", 17}, {"-3", -3},     {"+8", 8},
               {"12abc", 12},    {"abc", 0},         {"", 0},        {"0x10", 0},
               {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  for (const auto& c : cases) {
    const CSettingsFile file =
        CSettingsFile::InMemory(std::string("[List Headings]\nKeyLength=") + c.value + "\n");
    EXPECT_EQ(file.GetProfileInt("List Headings", "KeyLength", 50), c.expected) << c.value;
  }
  // The default is for a missing key: here the section exists without KeyLength and 50 comes back,
  // where the empty value above gave 0.
  EXPECT_EQ(CSettingsFile::InMemory("[List Headings]\n").GetProfileInt("List Headings", "KeyLength", 50), 50);
}

// Numbers typed by hand or written by another program come back within the
// range their use can bear; the file keeps what it holds, and the other
// settings read as written.
TEST(SettingsFile, NumbersAreReadIntoTheirRange) {
  // The rows pin the limits: 1 to 20 for a height, 0 to 16384 for a width, 0 to 86400 for the
  // autosave time. A number outside goes to the nearest limit, not to the default. So 21 becomes
  // 20 as a height but stays 21 as a width, and 16385 becomes 16384 as a width but stays as it is
  // in seconds.
  const struct {
    const char* value;
    int height;    // of form row 1, in lines
    int width;     // of the key column and of field column 1, in pixels
    int autosave;  // seconds
  } cases[] = {{"2147483647", 20, 16384, 86400},  {"99999999999", 20, 16384, 86400},
               {"-2147483648", 1, 0, 0},          {"0", 1, 0, 0},
               {"7", 7, 7, 7},                    {"21", 20, 21, 21},
               {"16385", 20, 16384, 16385}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = c.value;
    // The same value goes into four keys, so one text tests all the ranges. Field1 stands in two
    // sections, as a heading in List Headings and as a height in Field Heights, so a reader that
    // mixed up the sections would fail here.
    const std::string ini = "[Settings]\nAutosave Seconds=" + v + "\nTranslate=TRUE\n[List Headings]\nKey=Key\n" +
                            "KeyLength=" + v + "\nField1=Author\nFieldLength1=" + v +
                            "\nFieldLength2=60\n[Field Heights]\nField1=" + v + "\nField2=3\n";
    const CSettingsFile file = CSettingsFile::InMemory(ini);
    EXPECT_EQ(settings::FieldHeight(file, 1), c.height);
    EXPECT_EQ(settings::Get(file, settings::kKeyLength), c.width);
    EXPECT_EQ(settings::FieldLength(file, 1), c.width);
    EXPECT_EQ(settings::Get(file, settings::kAutosaveSeconds), c.autosave);
    // Neighbours and missing keys are untouched by the range.
    EXPECT_EQ(settings::FieldHeight(file, 2), 3);
    // Field 3 has neither a height nor a length in the text, so 1 and 100 are the defaults.
    EXPECT_EQ(settings::FieldHeight(file, 3), 1);
    EXPECT_EQ(settings::FieldLength(file, 2), 60);
    EXPECT_EQ(settings::FieldLength(file, 3), 100);
    EXPECT_TRUE(settings::IsSet(file, settings::kTranslate));
    EXPECT_EQ(file.GetProfileString("Field Heights", "Field1"), v);
  }
}

// The value is trimmed before it is compared, so "  TRUE " counts. The comparison itself respects
// case, unlike the matching of section and key names.
TEST(SettingsFile, FlagCountsOnlyWhenExactlyTrue) {
  const struct {
    const char* value;
    bool set;
  } cases[] = {{"TRUE", true}, {"  TRUE ", true}, {"true", false}, {"True", false},
               {"1", false},   {"FALSE", false},  {"", false}};
  for (const auto& c : cases) {
    const CSettingsFile file =
        CSettingsFile::InMemory(std::string("[Settings]\nTranslate=") + c.value + "\n");
    EXPECT_EQ(settings::IsSet(file, settings::kTranslate), c.set) << c.value;
  }
  EXPECT_FALSE(settings::IsSet(CSettingsFile::InMemory(), settings::kTranslate));
}

// The default stands in for a missing key only. Once there is a Backup line its text decides, so
// "true" and even an empty value switch off a flag whose default is on.
TEST(SettingsFile, FlagWithTrueDefaultIsSetOnlyWhenMissingOrTrue) {
  EXPECT_TRUE(settings::IsSet(CSettingsFile::InMemory(), settings::kBackup));
  for (const char* value : {"FALSE", "true", ""}) {
    const CSettingsFile file =
        CSettingsFile::InMemory(std::string("[Files]\nBackup=") + value + "\n");
    EXPECT_FALSE(settings::IsSet(file, settings::kBackup)) << value;
  }
}

TEST(SettingsFile, MissingFileGivesDefaults) {
  TempFolder folder;
  const CSettingsFile file(folder / "litmark.ini");
  EXPECT_EQ(settings::Get(file, settings::kDefaultStyle), "abbrv");
  EXPECT_EQ(settings::Get(file, settings::kBufferSize), 1000000);
  // Neither constructing the object nor reading through it may create the file.
  EXPECT_TRUE(folder.Entries().empty());
}

// Both before and after are the whole content of the file, so a row also shows that the lines
// around the key stay byte for byte the same.
struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class SettingsWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(SettingsWrite, ChangesOnlyTheKeyLine) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder / "litmark.ini";
  // An empty before means that there is no file at all, so those rows also test that the write
  // creates it.
  if (*c.before) WriteBytes(path, c.before);
  CSettingsFile file(path);
  ASSERT_TRUE(file.WriteProfileString(c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(path), c.after);
  // Entries lists names that begin with a dot too, so a hidden leftover would show up here.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"litmark.ini"}) << "no temporary file left";
}

// A replaced line keeps the key as the file spells it but loses the blanks around it: "  DEFAULT
// style = abbrv " becomes "DEFAULT style=plain". A new key goes after the last line of its section
// that has text, before the blank line that parts it from the next. A new section first ends an
// unfinished last line, then leaves a blank line. Line breaks in a value would otherwise start new
// lines in the file; each character of them becomes one blank, so "\r\n" gives two.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWrite,
    testing::Values(
        WriteCase{"CreatesFileAndSection", "", "Files", "Default Style", "plain",
                  "[Files]\nDefault Style=plain\n"},
        WriteCase{"ReplacesInPlaceKeepingOtherLines",
                  "; my settings\n[files]\nUnknown = keep  me\n  DEFAULT style = abbrv \n\n"
                  "[Settings]\nTranslate=TRUE\n",
                  "Files", "Default Style", "plain",
                  "; my settings\n[files]\nUnknown = keep  me\nDEFAULT style=plain\n\n"
                  "[Settings]\nTranslate=TRUE\n"},
        WriteCase{"AddsKeyAtEndOfItsSection",
                  "[Files]\nPrint File=a.tex\n\n[Settings]\nTranslate=TRUE\n", "FILES",
                  "Print Style", "plain",
                  "[Files]\nPrint File=a.tex\nPrint Style=plain\n\n[Settings]\nTranslate=TRUE\n"},
        WriteCase{"AddsKeyToEmptySection", "[Files]\n[Settings]\n", "Files", "A", "1",
                  "[Files]\nA=1\n[Settings]\n"},
        WriteCase{"AddsSectionAtEnd", "[Files]\nA=1", "Settings", "Translate", "FALSE",
                  "[Files]\nA=1\n\n[Settings]\nTranslate=FALSE\n"},
        WriteCase{"KeepsCrLfLineEnds", "[Files]\r\nA=1\r\n", "Files", "B", "2",
                  "[Files]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"ReplacesInCrLfFile", "[Files]\r\nA=1\r\nB=2\r\n", "Files", "A", "9",
                  "[Files]\r\nA=9\r\nB=2\r\n"},
        WriteCase{"LineBreaksInValueBecomeBlanks", "", "Settings", "Add Fields", "a\nb\r\nc",
                  "[Settings]\nAdd Fields=a b  c\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(SettingsFile, WriteIntAndReadBackWithoutCaching) {
  TempFolder folder;
  CSettingsFile file(folder / "litmark.ini");
  ASSERT_TRUE(file.WriteProfileInt("List Headings", "KeyLength", -5));
  EXPECT_EQ(file.GetProfileInt("List Headings", "KeyLength", 50), -5);
  // Another program changes the file: the next read sees it.
  WriteBytes(folder / "litmark.ini", "[List Headings]\nKeyLength=77\n");
  // The new text is as long as the old, since -5 and 77 both take two characters, so the size of
  // the file cannot reveal the change.
  EXPECT_EQ(file.GetProfileInt("List Headings", "KeyLength", 50), 77);
}

/// The number of times the file at path is opened while work runs.
int OpensDuring(const std::string& path, const std::function<void()>& work) {
  // Non-blocking, so that the read loop below ends when no events are left instead of waiting for
  // more.
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The watch needs an existing file and stays with that file, not with its name: opens of another
  // file later renamed to this path would not be reported.
  EXPECT_GE(::inotify_add_watch(fd, path.c_str(), IN_OPEN), 0);
  work();
  int opens = 0;
  // Events are read in place through a cast pointer, so the buffer must be aligned for them.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) ++opens;
      // One read can return several events, each followed by len bytes of name, so the step to the
      // next one must include both.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  ::close(fd);
  return opens;
}

// Settings asked for again and again (the enabling of commands, at every
// key) are read from the disk only when the file has changed: a change in
// place that keeps the size and puts the time back, and a file replaced by
// another, are both seen at the next read.
TEST(SettingsFile, AnUnchangedFileIsNotReadAgain) {
  TempFolder folder;
  const std::string path = folder / "litmark.ini";
  WriteBytes(path, "[Settings]\nList Edit=FALSE\n");
  // Only a file left alone for a moment is trusted to tell its next change
  // by its times.
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  const CSettingsFile file(path);
  // This read comes before the watch begins, so the first loading of the file is not among the
  // opens counted below.
  EXPECT_FALSE(settings::IsSet(file, settings::kListEdit));
  // Asking for the file's size and times does not open it, so such a check at every read still
  // leaves the count at 0.
  EXPECT_EQ(OpensDuring(path,
                        [&] {
                          for (int i = 0; i < 100; ++i) EXPECT_FALSE(settings::IsSet(file, settings::kListEdit));
                        }),
            0);

  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // TRUE_ has five characters like FALSE, so the size stays the same, and WriteBytes rewrites the
  // existing file instead of replacing it.
  WriteBytes(path, "[Settings]\nList Edit=TRUE_\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // This puts back the access and modification times, but the system sets the status change time
  // itself, and that still moves.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // The text is compared, not the flag, because IsSet is false for FALSE and for TRUE_ alike and
  // could not show a stale answer.
  EXPECT_EQ(file.GetProfileString("Settings", "List Edit"), "TRUE_");

  ASSERT_TRUE(CSettingsFile(path).WriteProfileString("Settings", "List Edit", "TRUE"));
  EXPECT_TRUE(settings::IsSet(file, settings::kListEdit));
}

TEST(SettingsFile, UnwritablePlacesFailAndLeaveNothingBehind) {
  TempFolder folder;
  CSettingsFile inMissingFolder(folder / "missing/litmark.ini");
  EXPECT_FALSE(inMissingFolder.WriteProfileString("Files", "A", "1"));
  std::filesystem::create_directory(folder / "a folder");
  CSettingsFile isAFolder(folder / "a folder");
  EXPECT_FALSE(isAFolder.WriteProfileString("Files", "A", "1"));
  // The one entry is the folder made above: the failed writes neither created the missing folder
  // nor left a partial file.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a folder"});
  // An object constructed without a path has nowhere to write and reports failure, whereas one
  // made by InMemory accepts writes.
  EXPECT_FALSE(CSettingsFile().WriteProfileString("Files", "A", "1"));
}

TEST(SettingsFile, WriteKeepsPermissionsAndSymbolicLink) {
  TempFolder folder;
  const std::string real = folder / "real.ini";
  const std::string link = folder / "litmark.ini";
  WriteBytes(real, "[Files]\nA=1\n");
  ::chmod(real.c_str(), 0640);
  // The target is relative and is resolved from the folder that holds the link.
  std::filesystem::create_symlink("real.ini", link);

  CSettingsFile file(link);
  ASSERT_TRUE(file.WriteProfileString("Files", "A", "2"));
  // Renaming a new file onto the link's own name would put a plain file here and leave A=1 in
  // real.ini, so the write has to go to the link's target.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "[Files]\nA=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Two programs (here two threads, each with its own view of the file, as two
// programs have) change settings at the same time: each write merges with
// what the other stored, so every key of both is in the file at the end.
TEST(SettingsFile, TwoWritersAtOnceKeepEachOthersChanges) {
  TempFolder folder;
  const std::string path = folder / "litmark.ini";
  WriteBytes(path, "[Settings]\nTranslate=TRUE\n");
  constexpr int kKeysEach = 150;
  auto writer = [&](const std::string& section) {
    // Each thread builds its own object, so the two share nothing but the file.
    CSettingsFile file(path);
    for (int n = 0; n < kKeysEach; ++n)
      EXPECT_TRUE(file.WriteProfileInt(section, "Key" + std::to_string(n), n));
  };
  std::thread first(writer, "First");
  std::thread second(writer, "Second");
  first.join();
  second.join();

  const CSettingsFile file(path);
  // The stored numbers run from 0 to 149, so the default of -1 can never pass for one of them and
  // each lost key is counted.
  int missing = 0;
  for (const char* section : {"First", "Second"})
    for (int n = 0; n < kKeysEach; ++n)
      if (file.GetProfileInt(section, "Key" + std::to_string(n), -1) != n) ++missing;
  EXPECT_EQ(missing, 0);
  EXPECT_TRUE(settings::IsSet(file, settings::kTranslate));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"litmark.ini"}) << "the lock leaves no file";
}

// A write of several keys that depend on the file's text sees what another
// writer stored since the last read.
TEST(SettingsFile, UpdateTextStartsFromTheFileOnDisk) {
  TempFolder folder;
  const std::string path = folder / "litmark.ini";
  CSettingsFile mine(path);
  ASSERT_TRUE(mine.WriteProfileString("Files", "A", "1"));
  ASSERT_TRUE(CSettingsFile(path).WriteProfileString("Files", "B", "2"));
  std::string seen;
  // The function gets the current text and returns the whole new text. The object mine last wrote
  // the file with A alone, so finding B in seen proves a fresh read before the call.
  ASSERT_TRUE(mine.UpdateText([&](const std::string& text) {
    seen = text;
    return text + "C=3\n";
  }));
  EXPECT_EQ(seen, "[Files]\nA=1\nB=2\n");
  // The added line falls under Files because that is the last section of the text.
  EXPECT_EQ(mine.GetProfileString("Files", "C"), "3");
}

TEST(SettingsFile, InMemorySettingsNeverTouchTheDisk) {
  TempFolder folder;
  const auto cwd = std::filesystem::current_path();
  // An attempt to write under a relative name would land in this empty folder and be seen at the
  // end. The working folder belongs to the whole process, so it is put back before the TempFolder
  // is removed; the checks between are EXPECT, which do not leave the test early.
  std::filesystem::current_path(folder.Path());
  CSettingsFile file = CSettingsFile::InMemory("[Files]\nA=1\n");
  EXPECT_TRUE(file.WriteProfileString("Settings", "Translate", "TRUE"));
  EXPECT_TRUE(settings::IsSet(file, settings::kTranslate));
  EXPECT_EQ(file.GetProfileString("Files", "A"), "1");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
