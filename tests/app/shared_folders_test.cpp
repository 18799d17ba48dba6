// Nothing the program writes goes to a folder that other users share (the
// temporary folders, shared memory): a file there under a name another
// user can foresee could be planted in advance, or read. Every job that
// writes a file is run in a process of its own whose shared folders are
// fresh and empty, and those folders must stay empty.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "latex/print_file.h"
#include "recording_messages.h"
#include "spawn_program.h"
#include "temp_folder.h"

namespace {

constexpr int kCannotIsolate = 77;
const char* const kSharedFolders[] = {"/tmp", "/var/tmp", "/dev/shm"};
/// The user's own folder inside the fresh /tmp: the program directory and
/// the documents. What is written there is the user's to see.
const std::string kHome = "/tmp/home";

bool WriteText(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

/// Gives this process a view of the file system of its own in which each
/// shared folder is a fresh, empty one. False where the system allows no
/// such view (then the test cannot be made).
bool IsolateSharedFolders() {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const char* folder : kSharedFolders) {
    struct stat st {};
    if (::stat(folder, &st) != 0) continue;
    if (::mount("tmpfs", folder, "tmpfs", 0, "mode=1777") != 0) return false;
  }
  return true;
}

/// Every name under folder, at any depth, except those under skip.
void CollectNames(const std::string& folder, const std::string& skip, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    if (path == skip) continue;
    names.push_back(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) CollectNames(path, skip, names);
  }
  ::closedir(dir);
}

/// Runs job in a child process whose shared folders are fresh, with the
/// folder kHome made for it; gives what the job and the shared folders
/// left (one line for each problem), or nothing when all is well. Skips
/// the test where the isolation cannot be made.
std::string RunIsolated(const std::function<std::string()>& job) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (!IsolateSharedFolders()) ::_exit(kCannotIsolate);
    std::string report;
    if (::mkdir(kHome.c_str(), 0700) != 0) report = "cannot make " + kHome + "\n";
    ::setenv("TMPDIR", "/tmp", 1);
    if (report.empty()) report = job();
    std::vector<std::string> names;
    for (const char* folder : kSharedFolders) CollectNames(folder, kHome, names);
    for (const std::string& name : names) report += "written to a shared folder: " + name + "\n";
    const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the job did not end";
  if (WEXITSTATUS(status) == kCannotIsolate) return "cannot isolate";
  if (WEXITSTATUS(status) != 0) return "the job ended with " + std::to_string(WEXITSTATUS(status));
  return report;
}

const std::string kRecords =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n"
    "@book{b, author={Bob Baker}, title={Two}, publisher={P}, year=2002}\n";

std::string Check(bool done, const std::string& what) { return done ? std::string() : what + " failed\n"; }

/// The document's jobs that write files: the settings, saves with their
/// backup, Save As, recovery files, the print file.
std::string DocumentJobs() {
  std::string report;
  WriteBytes(kHome + "/Litmark.bib", std::string(kDefaultDefinitions));
  WriteBytes(kHome + "/refs.bib", kRecords);
  WriteBytes(kHome + "/more.bib", "@misc{m, title={More}}\n");
  CSettingsFile settings(kHome + "/litmark.ini");
  report += Check(settings.WriteProfileString("Files", "Sort on save", "TRUE"), "a settings write");
  RecordingMessages messages;
  FakeFileChooser chooser;
  CountingWaitCursor wait;
  CLitmarkDoc doc(settings, messages, chooser, wait, kHome + "/Litmark.bib");
  doc.SetRecoveryFolder(kHome + "/recovery");
  report += Check(doc.OnOpenDocument(kHome + "/refs.bib"), "Open");
  doc.SetPathName(kHome + "/refs.bib", false);
  chooser.m_openAnswer = kHome + "/more.bib";
  doc.ImportFile();
  report += Check(doc.WriteRecoveryFile(), "a recovery file");
  doc.SetModifiedFlag(true);
  report += Check(doc.SaveDocument(), "Save");
  doc.SetModifiedFlag(true);
  report += Check(doc.SaveDocument(), "a second Save");
  chooser.m_saveAnswer = kHome + "/copy.bib";
  report += Check(doc.SaveDocumentAs(), "Save As");
  report += Check(CreatePrintFile(doc, {},
                                  [](PrintFileChoice& choice) {
                                    choice.m_strFileName = "print.tex";
                                    choice.m_strStyle = "plain";
                                    return true;
                                  }),
                  "the print file");
  for (const std::string& text : messages.Texts()) report += "said: " + text + "\n";
  return report;
}

std::string CliJobs() {
  WriteBytes(kHome + "/refs.bib", kRecords);
  std::string report;
  const std::string cli = LITMARK_CLI_PATH;
  const std::string out = kHome + "/out.txt";
  const std::string err = kHome + "/err.txt";
  report += Check(SpawnProgram({cli, "normalize", "--sort", "-o", kHome + "/normal.bib", "--messages",
                                kHome + "/messages.json", kHome + "/refs.bib"},
                               out, err) == 0,
                  "litmark-cli normalize");
  report += Check(SpawnProgram({cli, "find", "Alder", kHome + "/refs.bib"}, out, err) == 0, "litmark-cli find");
  return report;
}

TEST(SharedFolders, NothingIsWrittenToAFolderOtherUsersShare) {
  // The shared folders are replaced by empty ones for the jobs, so a build
  // that lies in one of them (a checkout in /tmp) has no litmark-cli to run.
  const std::string cli = LITMARK_CLI_PATH;
  for (const char* folder : kSharedFolders)
    if (cli.rfind(std::string(folder) + "/", 0) == 0)
      GTEST_SKIP() << "the build lies in " << folder << ", which the test replaces";
  const struct {
    const char* name;
    std::function<std::string()> job;
    std::vector<std::string> left;  // in kHome, sorted
  } cases[] = {
      {"document", DocumentJobs,
       {"Litmark.bib", "copy.bib", "litmark.ini", "more.bib", "print.tex", "recovery", "refs.bib",
        "refs.bib.bak"}},
      {"litmark-cli", CliJobs, {"err.txt", "messages.json", "normal.bib", "out.txt", "refs.bib"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = RunIsolated([&c] {
      std::string said = c.job();
      // What the jobs leave in the user's own folder is theirs to leave,
      // and nothing else: no temporary file outlives its save.
      std::vector<std::string> names;
      DIR* dir = ::opendir(kHome.c_str());
      while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        else if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
          said += "left in the folder: " + std::string(entry->d_name) + "\n";
      if (dir) ::closedir(dir);
      std::sort(names.begin(), names.end());
      if (names != c.left) {
        said += "the folder holds:";
        for (const std::string& name : names) said += " " + name;
        said += "\n";
      }
      return said;
    });
    if (report == "cannot isolate") GTEST_SKIP() << "no file system view of its own can be made here";
    EXPECT_EQ(report, "");
  }
}

}  // namespace
