/*
 * Exercises SaveFileSafely against a real file system, handing it a target path and a producer
 * callback that writes the content into a ByteSink. The tests then look at what the folder holds:
 * the target's bytes and mode, which names remain beside it, and whether links and pipes survived.
 * TempFolder supplies the scratch folders, so the tests share no files. Where the effective user
 * matters, a test skips itself for the superuser.
 */
#include "app/safe_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "bibtex/bib_writer.h"
#include "ended_process.h"
#include "temp_folder.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask keeps the permission, set-id and sticky bits and drops the file type, so results
  // compare directly with values such as 0604. If stat fails, the check above is recorded but does
  // not stop the test, and the zeroed struct yields 0.
  return st.st_mode & 07777;
}

// The returned producer owns its bytes, so it stays valid after the argument is gone.
auto Writes(std::string bytes) {
  return [bytes = std::move(bytes)](ByteSink& sink) { sink.Write(bytes); };
}

TEST(SafeSave, ReplacesContentKeepingPermissions) {
  TempFolder folder;
  const std::string path = folder / "refs.bib";
  // The old text is longer on purpose: overwriting in place without truncating would leave its
  // tail behind "new".
  WriteBytes(path, "old text that is longer than the new one");
  ::chmod(path.c_str(), 0604);
  ASSERT_TRUE(SaveFileSafely(path, Writes("new")));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ModeOf(path), 0604u);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"refs.bib"});
}

TEST(SafeSave, CreatesMissingFile) {
  TempFolder folder;
  ASSERT_TRUE(SaveFileSafely(folder / "new.bib", Writes("x")));
  EXPECT_EQ(ReadBytes(folder / "new.bib"), "x");
}

// Guards against a save that dies half-way destroying the file it replaces:
// the producer has already written more than the sink's buffer (so bytes
// reached the temporary file) when it fails.
TEST(SafeSave, FailureHalfWayLeavesOldFileIntactAndNoTemporary) {
  // Zero fails with no content produced, 10 after a small write. A new folder each round keeps one
  // round's leftovers out of the next.
  for (const std::size_t before : {std::size_t{0}, std::size_t{10}, std::size_t{300000}}) {
    TempFolder folder;
    const std::string path = folder / "refs.bib";
    WriteBytes(path, "the old file");
    const bool saved = SaveFileSafely(path, [before](ByteSink& sink) {
      sink.Write(std::string(before, 'x'));
      throw std::runtime_error("disk full");
    });
    EXPECT_FALSE(saved) << before;
    EXPECT_EQ(ReadBytes(path), "the old file") << before;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"refs.bib"}) << before;
  }
}

// A save killed while writing must leave nothing beside the target: the new
// content has no name until it is complete.
TEST(SafeSave, WritesWithoutAnyNewNameInTheFolderUntilTheContentIsComplete) {
  TempFolder folder;
  const std::string path = folder / "refs.bib";
  WriteBytes(path, "old");
  // Filled from inside the producer, since a listing taken after the save returns could not show a
  // name that existed only during writing.
  std::vector<std::string> seenWhileWriting;
  ASSERT_TRUE(SaveFileSafely(path, [&](ByteSink& sink) {
    sink.Write(std::string(200000, 'x'));
    seenWhileWriting = folder.Entries();
  }));
  EXPECT_EQ(seenWhileWriting, std::vector<std::string>{"refs.bib"});
  EXPECT_EQ(ReadBytes(path), std::string(200000, 'x'));
}

TEST(SafeSave, RemovesTemporariesOfKilledSavesOfTheSameTargetOnly) {
  TempFolder folder;
  const std::string path = folder / "refs.bib";
  WriteBytes(path, "old");
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  // Most of these miss the removable form in one detail. With dead as 4321, ".refs.bib.tmp-4321-9"
  // must go, while ".refs.bib.tmp-x4321-17" must stay.
  const std::vector<std::string> kept = {
      "." + std::string("refs.bib.tmp-") + alive + "-17",  // a save still running
      ".other.bib.tmp-" + dead + "-17",                    // another target's
      ".refs.bib.tmp-" + dead,                             // not our pattern
      ".refs.bib.tmp-x" + dead + "-17",
      "refs.bib.tmp-" + dead + "-17",
  };
  for (const std::string& name : kept) WriteBytes(folder / name, "mine");
  // Two leftovers, with final numbers of different lengths, show that the cleanup does not stop at
  // the first match.
  WriteBytes(folder / (".refs.bib.tmp-" + dead + "-123456"), "left by a killed save");
  WriteBytes(folder / (".refs.bib.tmp-" + dead + "-9"), "another");

  ASSERT_TRUE(SaveFileSafely(path, Writes("new")));
  std::vector<std::string> expected = kept;
  expected.push_back("refs.bib");
  // Vector equality depends on order, and "refs.bib" was appended last.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Entries(), expected);
}

TEST(SafeSave, FollowsSymbolicLinksToTheRealFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  WriteBytes(folder / "data/real.bib", "old");
  // A relative link target is resolved from the link's own folder, not the working directory. The
  // chain runs refs.bib, hop.bib, data/real.bib.
  std::filesystem::create_symlink("data/real.bib", folder / "hop.bib");
  std::filesystem::create_symlink("hop.bib", folder / "refs.bib");
  std::filesystem::create_symlink("data/not-yet.bib", folder / "dangling.bib");

  ASSERT_TRUE(SaveFileSafely(folder / "refs.bib", Writes("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "refs.bib"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "hop.bib"));
  EXPECT_EQ(ReadBytes(folder / "data/real.bib"), "new");

  ASSERT_TRUE(SaveFileSafely(folder / "dangling.bib", Writes("made")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling.bib"));
  EXPECT_EQ(ReadBytes(folder / "data/not-yet.bib"), "made");
}

// A file the program makes for itself puts a new file in place of whatever
// link, pipe or socket holds its name; what a link named stays as it was,
// and the new file takes nothing of it, not even its permissions.
TEST(SafeSave, ReplacingALinkOrAPipeLeavesWhatItNamed) {
  TempFolder folder;
  TempFolder elsewhere;
  const std::string victim = elsewhere / "victim.txt";
  WriteBytes(victim, "kept");
  ASSERT_EQ(::chmod(victim.c_str(), 0604), 0);
  std::filesystem::create_directory(elsewhere / "dir");
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"link to a file", [&](const std::string& at) { std::filesystem::create_symlink(victim, at); }},
      {"link to a missing file",
       [&](const std::string& at) { std::filesystem::create_symlink(elsewhere / "none", at); }},
      {"link to a folder",
       [&](const std::string& at) { std::filesystem::create_symlink(elsewhere / "dir", at); }},
      {"link to a link", [&](const std::string& at) {
         std::filesystem::create_symlink(victim, elsewhere / "hop");
         std::filesystem::create_symlink(elsewhere / "hop", at);
       }},
      {"pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
  };
  // The umask belongs to the whole process, so the old one is kept for restoring. Under 022 a file
  // requested with 0666 gets 0644, which differs from the victim's 0604 and so exposes copied
  // permissions.
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = folder / "made.bak";
    // Planting fails if the name is taken, so the previous round's file goes first. Removing a
    // link does not touch its target, and removing a missing name is no error.
    std::filesystem::remove(target);
    std::filesystem::remove(elsewhere / "hop");
    c.plant(target);
    ASSERT_TRUE(SaveFileSafely(target, Writes("new"), nullptr, AtLink::Replace));
    // symlink_status looks at the name itself; following it would let a surviving link to a
    // regular file pass.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(ReadBytes(victim), "kept");
    EXPECT_EQ(ModeOf(victim), 0604u);
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "none"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "dir"));
  }
  ::umask(mask);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"made.bak"});
}

TEST(SafeSave, RefusesFoldersAndMissingFolders) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  EXPECT_FALSE(SaveFileSafely(folder / "sub", Writes("x")));
  EXPECT_FALSE(SaveFileSafely(folder / "missing/refs.bib", Writes("x")));
  EXPECT_FALSE(SaveFileSafely("", Writes("x")));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "sub"));
}

TEST(SafeSave, RefusesWriteProtectedFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempFolder folder;
  const std::string path = folder / "refs.bib";
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0444);
  // Renaming over a file needs write permission on its folder, not on the file, so mode 0444 would
  // not by itself prevent a replacement.
  EXPECT_FALSE(SaveFileSafely(path, Writes("new")));
  EXPECT_EQ(ReadBytes(path), "old");
}

// A pipe (or a device) cannot be replaced by a file: it is written into and
// stays what it was.
TEST(SafeSave, WritesIntoAPipeInsteadOfReplacingIt) {
  TempFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader must be open before the save, as both ends are used from one thread. O_NONBLOCK
  // lets this open return without waiting for a writer.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(SaveFileSafely(pipe, Writes("through")));
  char buffer[16] = {};
  // "through" is 7 bytes; the zeroed 16-byte buffer leaves it terminated for the string
  // comparison.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), "through");
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));

  // With no one to read it the save fails at once instead of waiting.
  std::error_code error;
  // The only reader is closed by now. A non-blocking open for writing then fails with ENXIO, which
  // is the error compared below.
  EXPECT_FALSE(SaveFileSafely(pipe, Writes("lost"), &error));
  EXPECT_EQ(error, std::make_error_code(std::errc::no_such_device_or_address));
}

}  // namespace
