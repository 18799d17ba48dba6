/*
 * Writes, finds and removes the recovery copies of documents in one folder. PathFor decides the
 * name, and Write, Remove, Find and Adopt go through it, so they agree on the file as long as
 * docPath is spelled the same. For untitled documents the process id in the name is also what
 * LeftByUntitled reads back to tell whether the writer still runs. A copy found that way is meant
 * to go to Adopt, after which it lies under this object's own untitled name.
 */
#include "app/recovery_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "app/document_base.h"
#include "app/file_stamp.h"
#include "app/safe_save.h"

namespace {

constexpr std::string_view kUntitledPrefix = "untitled-";
constexpr std::string_view kSuffix = ".bib";

std::optional<std::int64_t> ModifiedNs(const std::string& path) {
  struct stat st {};
  // stat follows links, and anything that is not a regular file counts as no file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

/// The process id in a name "untitled-<pid>.bib" or "untitled-<pid>-<n>.bib";
/// 0 for any other name.
pid_t UntitledWriter(std::string_view name) {
  // At least one character must stand between prefix and suffix; the subtraction below then cannot
  // wrap around.
  if (name.size() <= kUntitledPrefix.size() + kSuffix.size() ||
      name.substr(0, kUntitledPrefix.size()) != kUntitledPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return 0;
  std::string_view digits =
      name.substr(kUntitledPrefix.size(), name.size() - kUntitledPrefix.size() - kSuffix.size());
  // "untitled-123-4.bib" leaves "123-4": the "4" is only checked for form, and 123 is the result.
  if (const std::size_t dash = digits.find('-'); dash != std::string_view::npos) {
    const std::string_view number = digits.substr(dash + 1);
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
      return 0;
    digits = digits.substr(0, dash);
  }
  // Nine digits reach at most 999999999, which fits a 32-bit pid_t, so the sum below cannot
  // overflow.
  if (digits.empty() || digits.size() > 9) return 0;
  pid_t pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

RecoveryFiles::RecoveryFiles(std::string folder, int untitledNumber)
    : m_strFolder(std::move(folder)), m_nUntitled(untitledNumber) {
  if (!m_strFolder.empty() && m_strFolder.back() != '/') m_strFolder += '/';
}

std::string RecoveryFiles::PathFor(const std::string& docPath) const {
  if (docPath.empty()) {
    std::string name = std::string(kUntitledPrefix) + std::to_string(::getpid());
    if (m_nUntitled > 0) name += "-" + std::to_string(m_nUntitled);
    return m_strFolder + name + std::string(kSuffix);
  }
  char hash[17];
  // Sixteen hex digits and the terminating zero fill the 17 bytes. As the name starts with a hex
  // digit, it cannot be mistaken for one that starts with "untitled-".
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(HashBytes(docPath)));
  return m_strFolder + hash + "-" + FileNameOfPath(docPath);
}

bool RecoveryFiles::MakeFolderPrivate() const {
  // The folder itself, not what a link planted in its place names.
  std::string folder = m_strFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ::mkdir(folder.c_str(), 0700);  // one that exists already is checked below
  // O_NOFOLLOW applies to the last component only, and a trailing slash would make the system
  // follow a link there, which is why the slashes were taken off. The owner and mode are then
  // checked and set through fd, on the very folder that was opened.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                  ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  return ok;
}

bool RecoveryFiles::Write(const std::string& docPath,
                          const std::function<void(ByteSink&)>& produce) const {
  if (!MakeFolderPrivate()) return false;
  const std::string path = PathFor(docPath);
  // A copy of a database is no easier to read than the database.
  struct stat st {};
  // An untitled document, or one whose database is no longer there as a regular file, has no
  // permissions to copy and takes the plain save.
  if (!docPath.empty() && ::stat(docPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return SaveCopySafely(path, docPath, produce);
  return SaveFileSafely(path, produce);
}

// A file that is already gone is no error here; the result of unlink is ignored.
void RecoveryFiles::Remove(const std::string& docPath) const { ::unlink(PathFor(docPath).c_str()); }

std::optional<RecoveryFiles::Found> RecoveryFiles::Find(const std::string& docPath) const {
  const std::string path = PathFor(docPath);
  const std::optional<std::int64_t> recovered = ModifiedNs(path);
  if (!recovered) return std::nullopt;
  return Found{path, *recovered};
}

std::optional<RecoveryFiles::Found> RecoveryFiles::LeftByUntitled() const {
  DIR* dir = ::opendir(m_strFolder.c_str());
  if (!dir) return std::nullopt;
  std::optional<Found> newest;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = UntitledWriter(entry->d_name);
    // The process's own copies belong to its open windows. Zero stands for a foreign name and must
    // not reach kill, where it would mean the whole process group.
    if (writer <= 0 || writer == ::getpid()) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH says that it is
    // gone; EPERM, for example, means that it runs under another user.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // its program still runs
    const std::string path = m_strFolder + entry->d_name;
    const std::optional<std::int64_t> modified = ModifiedNs(path);
    if (modified && (!newest || *modified > newest->modifiedNs)) newest = Found{path, *modified};
  }
  ::closedir(dir);
  return newest;
}

bool RecoveryFiles::Adopt(const Found& found) const {
  const std::string own = PathFor(std::string());
  // rename replaces a file already at own, and after success found.path no longer names anything.
  return found.path == own || ::rename(found.path.c_str(), own.c_str()) == 0;
}

// The text is empty when the time cannot be converted to local time.
std::string RecoveryFiles::TimeText(std::int64_t modifiedNs) {
  const std::time_t seconds = static_cast<std::time_t>(modifiedNs / 1000000000);
  std::tm local {};
  if (!::localtime_r(&seconds, &local)) return std::string();
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, n);
}
