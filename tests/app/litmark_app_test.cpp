/*
 * Drives CLitmarkApp through start-up, the command line, the choice of program directory, the
 * recent files and several documents open at once. AppTest gives each test a temporary folder and
 * an app wired to recorded messages and a fake file chooser: a test prepares files and answers,
 * calls the app, then compares what was said with what lies on disk. Start goes through the whole
 * start-up, while tests that need just the settings call InitSettings and, where wanted,
 * LoadRecentFiles. A second CLitmarkApp on the same folder plays a later or a parallel run and
 * learns of the first through the files there.
 */
#include "app/litmark_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "ended_process.h"
#include "model/text.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;

/// Sets (or, with nothing, removes) an environment variable for the life of
/// the object.
class ScopedEnv {
 public:
  // The old value is copied, because the pointer getenv returns may go stale once the variable is
  // set. Nothing in m_old means the variable was not set, which is not the same as set to empty.
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Objects for one variable may be nested: the inner one, destroyed first, restores the outer
  // one's value.
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }
  // A copy would restore the variable a second time, perhaps over a later value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Not a copy of the text: the name must outlive the object, as the string literals passed here
  // do.
  const char* m_name;
  std::optional<std::string> m_old;
};

class AppTest : public testing::Test {
 protected:
  std::string Dir() const { return m_folder.WithSeparator(); }
  std::string Ini() const { return ReadBytes(m_folder / "litmark.ini"); }

  // The whole litmark.ini of a first start, compared byte for byte. It names the temporary folder,
  // so it is put together at run time. MissingFieldDefinitionsRewritesTheFirstRunKeysOnly spells
  // out the same defaults, so a changed default has to be changed in both.
  std::string FirstRunIni() const {
    return "[Files]\nField Definitions=" + Dir() + "Litmark.bib\nStyle Directory=" + Dir() +
           "\nBibTeX Directory=" + Dir() +
           "\nKeep "
           "Layout=FALSE\n\n[Settings]\nWindowPos=0,1,-1,-1,-4,-4,-2,1,641,452\nTranslate=TRUE\n"
           "Keep Together=FALSE\n\n[List Headings]\nKey=Key\nKeyLength=110\nField1=Author\n"
           "FieldLength1=200\nField2=Title\nFieldLength2=400\n";
  }

  TempFolder m_folder;
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  // Declared last so that it is built after the objects it is given and destroyed before them, and
  // before the folder goes.
  CLitmarkApp m_app{m_messages, m_chooser, m_wait};
};

TEST_F(AppTest, FirstStartInAnEmptyFolderCreatesBothFiles) {
  // The folder goes in as Path() gives it, not through WithSeparator, yet the program directory
  // has to come out equal to Dir().
  ASSERT_TRUE(m_app.Start(m_folder.Path().string(), {}));
  EXPECT_EQ(m_app.m_strProgramDirectory, Dir());
  EXPECT_EQ(m_app.m_strDefinitionsPath, Dir() + "Litmark.bib");
  EXPECT_EQ(ReadBytes(m_folder / "Litmark.bib"), std::string(kDefaultDefinitions));
  EXPECT_EQ(Ini(), FirstRunIni());
  EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"Litmark.bib", "litmark.ini"}));

  CLitmarkDoc& doc = m_app.Document();
  EXPECT_EQ(doc.m_records.GetCount(), 1);
  EXPECT_EQ(doc.m_records.TypeName(), "article");
  EXPECT_TRUE(doc.m_bNewDocument);
  EXPECT_TRUE(doc.m_records.m_bTranslate);
  EXPECT_FALSE(doc.m_records.m_bKeepTogether);  // Edit Labels exchanges the texts
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(AppTest, ExistingDefinitionsFileIsReadAndNeverRewritten) {
  // An empty file counts as existing: it stays empty and is not filled with the defaults. The
  // second text shows that the file is really read, as the untitled document's type becomes book
  // instead of article.
  for (const std::string& text : {std::string(), std::string("@book{Book,title=R,author=O}")}) {
    WriteBytes(m_folder / "Litmark.bib", text);
    ASSERT_TRUE(m_app.Start(Dir(), {}));
    EXPECT_EQ(ReadBytes(m_folder / "Litmark.bib"), text);
    if (!text.empty()) {
      EXPECT_EQ(m_app.Document().m_records.TypeName(), "book");
    }
  }
}

TEST_F(AppTest, DefinitionsFileThatCannotBeCreatedEndsTheProgram) {
  std::filesystem::create_directory(m_folder / "Litmark.bib");  // not a file, cannot be one
  // Two ways to fail: in the first folder the name is taken by a directory, and the second folder
  // does not exist.
  for (const std::string& dir : {Dir(), m_folder / "missing/"}) {
    m_messages.Clear();
    EXPECT_FALSE(m_app.InitSettings(dir)) << dir;
    EXPECT_EQ(m_messages.m_entries,
              (std::vector<Entry>{{Kind::Warning, "Error in creating Litmark.bib, exiting."}}));
  }
  // Nothing of litmark.ini is written when the definitions fail, so the next start is still a
  // first run.
  EXPECT_FALSE(std::filesystem::exists(m_folder / "litmark.ini"));
}

TEST_F(AppTest, MissingFieldDefinitionsRewritesTheFirstRunKeysOnly) {
  // A litmark.ini without Field Definitions is treated as a first run. WindowPos and Translate go
  // back to the defaults and Keep Together is added, while Default Style, List Edit and the user's
  // own Key heading stay.
  WriteBytes(m_folder / "litmark.ini",
             "[Files]\nDefault Style=plain\n\n[Settings]\nWindowPos=1,1,0,0,0,0,10,10,500,400\n"
             "Translate=FALSE\nList Edit=TRUE\n\n[List Headings]\nKey=Citation\n");
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  EXPECT_EQ(
      Ini(),
      "[Files]\nDefault Style=plain\nField Definitions=" + Dir() + "Litmark.bib\n" +
          "Style Directory=" + Dir() + "\nBibTeX Directory=" + Dir() +
          "\nKeep "
          "Layout=FALSE\n\n[Settings]\nWindowPos=0,1,-1,-1,-4,-4,-2,1,641,452\nTranslate=TRUE\n"
          "List Edit=TRUE\nKeep Together=FALSE\n\n[List Headings]\nKey=Citation\n");

  // Once the key is there, a start writes nothing.
  WriteBytes(m_folder / "litmark.ini", "[files]\nfield definitions = x.bib\n");
  // The names are in lower case here: sections and keys have to match without regard to case, or
  // this start would count as a first run and rewrite the file.
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  EXPECT_EQ(Ini(), "[files]\nfield definitions = x.bib\n");
}

TEST_F(AppTest, FirstRunColumnsOnlyWhereTheFileHasNoListHeadings) {
  // An empty section is the user's too: the list then shows its one column.
  WriteBytes(m_folder / "litmark.ini", "[List Headings]\n");
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  // Field Definitions being there shows that the first-run writing did take place and still left
  // the empty section alone.
  EXPECT_FALSE(m_app.Settings().GetProfileString("Files", "Field Definitions").empty());
  // Getting the given default back means that no Key was written.
  EXPECT_EQ(m_app.Settings().GetProfileString("List Headings", "Key", "missing"), "missing");

  WriteBytes(m_folder / "litmark.ini", "[Settings]\nList Edit=TRUE\n");
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  EXPECT_EQ(m_app.Settings().GetProfileString("List Headings", "Field2"), "Title");
  EXPECT_EQ(m_app.Settings().GetProfileInt("List Headings", "FieldLength2", 0), 400);
  EXPECT_EQ(m_app.Settings().GetProfileString("Settings", "List Edit"), "TRUE");
}

TEST_F(AppTest, CommandLineIsPathThenSearchText) {
  const struct {
    std::vector<std::string> args;
    const char* path;
    const char* search;
  } cases[] = {{{}, "", ""},
               {{"refs.bib"}, "refs.bib", ""},
               {{"refs.bib", "Smith"}, "refs.bib", "Smith"},
               {{"refs.bib", "  Smith  "}, "refs.bib", "Smith"},
               {{"refs.bib", "", "Smith", ""}, "refs.bib", "Smith"},
               {{"refs.bib", "van", "der", "Berg"}, "refs.bib", "van der Berg"},
               {{"my refs.bib", "x"}, "my refs.bib", "x"}};
  for (const auto& c : cases) {
    // Both outputs begin with a stale value, so a case without a path or search text shows that
    // ParseCommandLine clears them.
    m_app.m_strGoToText = "stale";
    std::string path = "stale";
    // The arguments after the path are joined with blanks and the ends trimmed: van, der and Berg
    // give "van der Berg", and Smith between two empty arguments gives "Smith".
    m_app.ParseCommandLine(c.args, path);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(m_app.m_strGoToText, c.search);
  }
}

TEST_F(AppTest, CommandLineOpensTheFileAndKeepsTheSearchText) {
  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n@article{s, author={Sam Smith}}\n");
  ASSERT_TRUE(m_app.Start(Dir(), {refs, " Smith "}));
  CLitmarkDoc& doc = m_app.Document();
  EXPECT_EQ(doc.GetPathName(), refs);
  EXPECT_EQ(doc.GetTitle(), "refs.bib");
  EXPECT_TRUE(doc.m_bJustOpened);
  EXPECT_EQ(m_app.m_strGoToText, "Smith");
  EXPECT_EQ(m_app.RecentFiles(), std::vector<std::string>{refs});
  // Start just keeps the search text; the search is a call of its own. It finds Smith in the
  // author of s and makes that record current.
  doc.GoToText(m_app.m_strGoToText);
  EXPECT_EQ(doc.m_records.m_work.m_strKey, "s");
}

// The program directory's recovery folder holds the text of an untitled
// document whose program crashed: a start without a file offers it.
TEST_F(AppTest, StartOffersAnUntitledDocumentsRecoveredTextUnlessAFileIsGiven) {
  std::filesystem::create_directory(m_folder / "recovery");
  const std::string left =
      m_folder / ("recovery/untitled-" + std::to_string(EndedProcess()) + ".bib");
  // The number in the name comes from EndedProcess, since the file has to pass for one left by a
  // program that no longer runs.
  WriteBytes(left, "@article{unsaved, title={T}}\n");
  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");

  ASSERT_TRUE(m_app.Start(Dir(), {refs}));
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_TRUE(std::filesystem::exists(left));
  // Not asked about, but not kept silent either.
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{"Changes to an untitled document that were not saved are kept in " +
                                     left + "; start Litmark without a file to recover them."});

  // A second start in the same folder, this time without a file. No answer is queued, so the
  // question gets the default Yes and the text is recovered. The one entry counted below is of
  // this start, since the first left none.
  CLitmarkApp again{m_messages, m_chooser, m_wait};
  ASSERT_TRUE(again.Start(Dir(), {}));
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].text.rfind("Litmark found changes to untitled that were not saved (", 0),
            0u);
  EXPECT_EQ(again.Document().m_records.RecordAt(0)->m_strKey, "unsaved");
  EXPECT_TRUE(again.Document().IsModified());
}

// No to "does not look like a BibTeX file" is the user's choice, not a
// failure: the program goes on, and the file stays a recent one.
TEST_F(AppTest, ABinaryFileTheUserDoesNotOpenIsNoFailure) {
  const std::string program = m_folder / "program";
  // The literal is split because E is a hexadecimal digit and would be taken into the escape after
  // 7f. The zero bytes are added by count, as a literal converted to a string ends at its first
  // zero.
  WriteBytes(program, std::string("\x7f" "ELF") + std::string(4, '\0'));
  m_messages.m_defaultAnswer = Messages::Answer::No;
  ASSERT_TRUE(m_app.Start(Dir(), {program}));
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{program + " does not look like a BibTeX file. Open it anyway?"});
  EXPECT_EQ(m_app.Document().GetPathName(), "");

  // The user's No makes OpenRecentFile return false without removing the entry, unlike the missing
  // file in RecentFileThatCannotBeOpenedLeavesTheList.
  m_app.AddToRecentFiles(program);
  EXPECT_FALSE(m_app.OpenRecentFile(0));
  EXPECT_EQ(m_app.RecentFiles(), std::vector<std::string>{program});
}

// A name that does not exist is a file to be made; one that cannot be read
// is said once, with its reason, and the program goes on untitled.
TEST_F(AppTest, CommandLineNamingAMissingFileStartsThatFileAndNeverEnds) {
  const std::string missing = m_folder / "missing.bib";
  ASSERT_TRUE(m_app.Start(Dir(), {missing, "Smith"}));
  CLitmarkDoc& doc = m_app.Document();
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{missing + " does not exist yet; it will be created when you save."});
  EXPECT_EQ(doc.GetPathName(), missing);
  EXPECT_EQ(doc.GetTitle(), "missing.bib");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.RecordCount(), 0);
  EXPECT_EQ(m_app.m_strGoToText, "") << "nothing to look for in an empty document";
  EXPECT_TRUE(m_app.RecentFiles().empty()) << "not a recent file before it exists";
  EXPECT_FALSE(std::filesystem::exists(missing));

  // The first Save writes it there, without asking for a name.
  doc.m_records.m_work.m_strKey = "first";
  doc.SetModifiedFlag(true);
  // The key was set in m_work without StoreRecord, so SaveDocument has to take the work record in
  // before it writes.
  ASSERT_TRUE(doc.SaveDocument());
  EXPECT_TRUE(m_chooser.m_saveRequests.empty());
  EXPECT_NE(ReadBytes(missing).find("{first"), std::string::npos) << ReadBytes(missing);
  EXPECT_EQ(m_app.RecentFiles(), std::vector<std::string>{missing});
}

TEST_F(AppTest, CommandLineNamingSomethingUnreadableSaysWhyOnceAndGoesOnUntitled) {
  std::filesystem::create_directory(m_folder / "folder.bib");
  // What is said, with %1 for the path.
  std::vector<std::pair<std::string, std::string>> cases = {
      {m_folder / "folder.bib", "%1 is not a regular file."}};
  // Mode 0 on this file shuts out even its owner. It can still be deleted afterwards, as that
  // takes rights on the folder, not on the file.
  const std::string locked = m_folder / "locked.bib";
  WriteBytes(locked, "@article{a, title={T}}\n");
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) cases.push_back({locked, "Could not open file\n%1: Permission denied"});  // root reads anything
  for (const auto& [path, said] : cases) {
    m_messages.Clear();
    // An app of its own for each case, so path, title and search text are what this start left,
    // not the one before.
    CLitmarkApp app{m_messages, m_chooser, m_wait};
    ASSERT_TRUE(app.Start(Dir(), {path, "Smith"})) << path;
    // Comparing the whole list shows that the reason is said once and that nothing else is asked.
    EXPECT_EQ(m_messages.m_entries, (std::vector<Entry>{{Kind::Warning, text::FillIn(said, {path})}}));
    EXPECT_EQ(app.Document().GetPathName(), "");
    EXPECT_EQ(app.Document().GetTitle(), "untitled");
    EXPECT_EQ(app.m_strGoToText, "");
  }
}

TEST_F(AppTest, ProgramDirectoryFollowsEnvironmentThenExecutableThenConfigFolder) {
  const std::string exeDir = m_folder / "bin";
  std::filesystem::create_directory(exeDir);
  const std::string missingExeDir = m_folder / "no-such-bin";
  // HOME points into the temporary folder for the whole test, so that the last fallback does not
  // create folders in the real home.
  ScopedEnv home("HOME", m_folder / "home");
  {
    // LITMARK_HOME wins although exeDir exists, and its folder is created when missing.
    ScopedEnv litmarkHome("LITMARK_HOME", m_folder / "portable");
    EXPECT_EQ(CLitmarkApp::FindProgramDirectory(exeDir), m_folder / "portable/");
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "portable"));
  }
  // The block above gave LITMARK_HOME back whatever value the test was run with, so it has to be
  // removed before the other choices can show.
  ScopedEnv noLitmarkHome("LITMARK_HOME", std::nullopt);
  EXPECT_EQ(CLitmarkApp::FindProgramDirectory(exeDir), exeDir + "/");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", m_folder / "config");
    EXPECT_EQ(CLitmarkApp::FindProgramDirectory(missingExeDir), m_folder / "config/litmark/");
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "config/litmark"));
  }
  // Unset and relative are treated alike: both fall through to .config below HOME.
  for (const std::optional<std::string>& xdg : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    ScopedEnv scoped("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(CLitmarkApp::FindProgramDirectory(missingExeDir), m_folder / "home/.config/litmark/");
  }
  // The home folder itself was not there before, so the whole chain of folders has been created.
  EXPECT_TRUE(std::filesystem::is_directory(m_folder / "home/.config/litmark"));
}

TEST_F(AppTest, RecentFilesAreNewestFirstAtMostFourWithoutDoubles) {
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  // File2 is empty: the gap is skipped and File3 still read, giving a list of two.
  WriteBytes(m_folder / "litmark.ini",
             Ini() + "\n[Recent File List]\nFile1=/d/one.bib\nFile2=\nFile3=/d/three.bib\n");
  m_app.LoadRecentFiles();
  EXPECT_EQ(m_app.RecentFiles(), (std::vector<std::string>{"/d/one.bib", "/d/three.bib"}));

  // From one, three: adding a and b gives b, a, one, three; three then moves to the front instead
  // of appearing twice; c makes five, so one drops off the end.
  for (const char* path : {"/d/a.bib", "/d/b.bib", "/d/three.bib", "/d/c.bib"})
    m_app.AddToRecentFiles(path);
  EXPECT_EQ(m_app.RecentFiles(),
            (std::vector<std::string>{"/d/c.bib", "/d/three.bib", "/d/b.bib", "/d/a.bib"}));

  m_app.SaveRecentFiles();
  CLitmarkApp again(m_messages, m_chooser, m_wait);
  ASSERT_TRUE(again.InitSettings(Dir()));
  again.LoadRecentFiles();
  EXPECT_EQ(again.RecentFiles(), m_app.RecentFiles());

  // A shorter list leaves no stale entry behind.
  again.RemoveFromRecentFiles(0);
  // The list has moved up, so index 0 is now /d/three.bib; b and a are left.
  again.RemoveFromRecentFiles(0);
  again.SaveRecentFiles();
  // m_app still holds its four paths: loading has to replace them, not add to them.
  m_app.LoadRecentFiles();
  EXPECT_EQ(m_app.RecentFiles(), (std::vector<std::string>{"/d/b.bib", "/d/a.bib"}));
}

TEST_F(AppTest, RecentFileThatCannotBeOpenedLeavesTheList) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");
  m_app.AddToRecentFiles(m_folder / "gone.bib");
  m_app.AddToRecentFiles(refs);
  // refs was added last, so it is at 0 and gone.bib at 1. Opening refs leaves it at the top, so
  // index 1 below still means gone.bib.
  EXPECT_TRUE(m_app.OpenRecentFile(0));
  EXPECT_EQ(m_app.Document().GetPathName(), refs);
  EXPECT_FALSE(m_app.OpenRecentFile(1));
  EXPECT_EQ(m_app.RecentFiles(), std::vector<std::string>{refs});
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"Could not open file\n" + (m_folder / "gone.bib") +
                                     ": No such file or directory"});
}

TEST_F(AppTest, NewAndOpenAskToSaveAModifiedDocumentFirst) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  CLitmarkDoc& doc = m_app.Document();
  doc.m_records.m_work.m_strKey = "kept";
  // Puts the key set in m_work into the record list, where RecordAt(0) below can see it.
  doc.m_records.StoreRecord();
  doc.SetModifiedFlag(true);
  const Entry question{Kind::Question, "Save changes to untitled?"};

  // This one answer is used up by FileNew; FileOpen then gets the default.
  m_messages.QueueAnswers({Messages::Answer::Cancel});
  EXPECT_FALSE(m_app.FileNew());
  EXPECT_FALSE(m_app.FileOpen());  // the default answer Yes finds the Save As cancelled
  EXPECT_EQ(doc.m_records.RecordAt(0)->m_strKey, "kept");
  EXPECT_TRUE(m_chooser.m_openRequests.empty());

  // No lets FileOpen go on without saving, so the file chooser is reached now and was not before.
  m_messages.QueueAnswers({Messages::Answer::No});
  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");
  m_chooser.m_openAnswer = refs;
  EXPECT_TRUE(m_app.FileOpen());
  ASSERT_EQ(m_chooser.m_openRequests.size(), 1u);
  EXPECT_EQ(m_chooser.m_openRequests[0].filter, "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||");
  EXPECT_EQ(doc.GetPathName(), refs);
  // One question each from FileNew, the first FileOpen and the second.
  EXPECT_EQ(m_messages.m_entries, (std::vector<Entry>{question, question, question}));

  m_messages.Clear();
  EXPECT_TRUE(m_app.FileNew()) << "an unmodified document is not asked about";
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_EQ(doc.GetTitle(), "untitled");
}

TEST_F(AppTest, SaveAsPutsTheFileAtTheTopOfTheRecentFiles) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  m_app.AddToRecentFiles("/d/older.bib");
  const std::string saved = m_folder / "saved.bib";
  m_chooser.m_saveAnswer = saved;
  ASSERT_TRUE(m_app.Document().SaveDocumentAs());
  EXPECT_EQ(m_app.RecentFiles(), (std::vector<std::string>{saved, "/d/older.bib"}));
}

// Two programs running at once each add to the recent files: neither loses
// what the other added, whichever ends last.
TEST_F(AppTest, TwoProgramsAddToOneRecentFileList) {
  ASSERT_TRUE(m_app.InitSettings(Dir()));
  m_app.LoadRecentFiles();
  CLitmarkApp other(m_messages, m_chooser, m_wait);
  ASSERT_TRUE(other.InitSettings(Dir()));
  other.LoadRecentFiles();

  // The adds alternate between the two apps, and the expected order is that of adding, newest
  // first, not that of the two saves: mine-too, theirs, mine.
  m_app.AddToRecentFiles("/d/mine.bib");
  other.AddToRecentFiles("/d/theirs.bib");
  m_app.AddToRecentFiles("/d/mine-too.bib");
  other.SaveRecentFiles();
  m_app.SaveRecentFiles();

  CLitmarkApp next(m_messages, m_chooser, m_wait);
  ASSERT_TRUE(next.InitSettings(Dir()));
  next.LoadRecentFiles();
  EXPECT_EQ(next.RecentFiles(),
            (std::vector<std::string>{"/d/mine-too.bib", "/d/theirs.bib", "/d/mine.bib"}));
  EXPECT_TRUE(m_messages.Texts().empty());
}

// Every window's document is a document of its own: its own file, its own
// changes and, while untitled, its own recovery file, with the settings and
// the recent files shared.
TEST_F(AppTest, EachDocumentHasItsOwnFileAndRecoveryFile) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  CLitmarkDoc& first = m_app.Document();
  CLitmarkDoc& second = m_app.CreateDocument();
  ASSERT_TRUE(second.OnNewDocument());
  EXPECT_EQ(&m_app.Document(), &first);
  ASSERT_EQ(m_app.Documents().size(), 2u);

  for (CLitmarkDoc* doc : {&first, &second}) {
    doc->m_records.m_work.m_strKey = doc == &first ? "one" : "two";
    doc->m_records.StoreRecord();
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->WriteRecoveryFile());
  }
  std::vector<std::string> recovered;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder / "recovery"))
    recovered.push_back(ReadBytes(entry.path().string()));
  ASSERT_EQ(recovered.size(), 2u) << "two untitled documents, two recovery files";
  // A directory_iterator gives its entries in no set order, so the texts are sorted before each is
  // matched with its document.
  std::sort(recovered.begin(), recovered.end());
  EXPECT_NE(recovered[0].find("one"), std::string::npos);
  EXPECT_NE(recovered[1].find("two"), std::string::npos);

  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");
  ASSERT_TRUE(m_app.OpenDocumentFile(second, refs));
  EXPECT_EQ(m_app.RecentFiles(), std::vector<std::string>{refs});
  EXPECT_EQ(first.GetPathName(), "");
  EXPECT_EQ(m_app.FindDocument(refs), &second);
  // There is no folder sub, so the path has to be tidied as text; looking it up on disk would
  // fail.
  EXPECT_EQ(m_app.FindDocument(m_folder / "sub/../refs.bib"), &second);
  std::filesystem::create_symlink(refs, m_folder / "link.bib");
  EXPECT_EQ(m_app.FindDocument(m_folder / "link.bib"), &second) << "the same file by another name";
  EXPECT_EQ(m_app.FindDocument(m_folder / "other.bib"), nullptr);

  m_app.CloseDocument(second);
  EXPECT_EQ(m_app.Documents().size(), 1u);
  EXPECT_EQ(m_app.FindDocument(refs), nullptr);
}

// Save As never makes a second document of a file another window has
// open: that name is refused, and another one asked for.
TEST_F(AppTest, SaveAsRefusesAFileOpenInAnotherWindow) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");
  CLitmarkDoc& other = m_app.CreateDocument();
  ASSERT_TRUE(m_app.OpenDocumentFile(other, refs));

  CLitmarkDoc& doc = m_app.Document();
  const std::string elsewhere = m_folder / "elsewhere.bib";
  // The first call uses refs, which is refused, and then the nullopt, a cancel; the second uses
  // refs again and then elsewhere, which is accepted. A refusal thus leads to another request
  // within the same call.
  m_chooser.m_saveAnswers = {refs, std::nullopt, refs, elsewhere};
  EXPECT_FALSE(doc.SaveDocumentAs()) << "cancelled after the refusal";
  EXPECT_TRUE(doc.SaveDocumentAs());
  const std::string refused =
      refs + " is open in another window. Save it there, or choose another name.";
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(doc.GetPathName(), elsewhere);
  EXPECT_EQ(ReadBytes(refs), "@article{a, author={Ann}}\n");
  // With the queued answers used up, the chooser falls back on this one.
  m_chooser.m_saveAnswer = refs;
  EXPECT_TRUE(other.SaveDocumentAs()) << "its own file is no other window's";
}

// Open goes to a new window from a window that holds a file or changes,
// unless "Open In New Window" is "FALSE".
TEST_F(AppTest, OpenGoesToANewWindowFromAWindowInUse) {
  ASSERT_TRUE(m_app.Start(Dir(), {}));
  CLitmarkDoc& doc = m_app.Document();
  EXPECT_FALSE(m_app.OpensInNewWindow(doc)) << "an empty untitled window takes the file";
  std::string typed;
  // Plays the part of the form, whose text is not yet in the document. The modified flag is still
  // off when OpensInNewWindow is called, so that method has to run the collector before it
  // decides.
  doc.SetEditsCollector([&] {
    if (typed.empty()) return;
    doc.m_records.m_work.m_strKey = typed;
    doc.SetModifiedFlag(true);
  });
  typed = "typed";
  EXPECT_TRUE(m_app.OpensInNewWindow(doc)) << "text typed into the form counts as a change";
  // The collector goes first: while it is set, a further run would turn the flag on again. It also
  // refers to typed, a local of this test.
  doc.SetEditsCollector(nullptr);
  doc.SetModifiedFlag(false);

  const std::string refs = m_folder / "refs.bib";
  WriteBytes(refs, "@article{a, author={Ann}}\n");
  ASSERT_TRUE(m_app.OpenDocumentFile(refs));
  EXPECT_TRUE(m_app.OpensInNewWindow(doc)) << "a window with a file keeps it";
  // The setting has to be looked up at the time of the call, since it must hold at once for a
  // document already open.
  ASSERT_TRUE(m_app.Settings().WriteProfileString("Settings", "Open In New Window", "FALSE"));
  EXPECT_FALSE(m_app.OpensInNewWindow(doc));
}

}  // namespace
