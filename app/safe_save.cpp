#include "app/safe_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>
#include <system_error>

#include "bibtex/bib_writer.h"

namespace {

constexpr int kMaxLinks = 40;

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::error_code SystemError(int code) { return {code, std::generic_category()}; }

/// Buffers the bytes and writes them to a file descriptor; throws
/// std::system_error when the system refuses a write.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : m_fd(fd) {}

  void Write(std::string_view bytes) override {
    if (m_buffer.size() + bytes.size() > kCapacity) Flush();
    if (bytes.size() >= kCapacity) {
      WriteAll(bytes);
      return;
    }
    m_buffer.append(bytes);
  }

  void Flush() {
    WriteAll(m_buffer);
    m_buffer.clear();
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(SystemError(errno), "write");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int m_fd;
  std::string m_buffer;
};

constexpr std::string_view kTemporaryMark = ".tmp-";

/// The start of the name of every temporary file a save of target makes
/// beside it; the writing process's id and a random number follow.
std::string TemporaryStem(const std::string& target) {
  return "." + NameOf(target) + std::string(kTemporaryMark);
}

std::string TemporaryName(const std::string& target) {
  static std::mt19937_64 generator{std::random_device{}()};
  return ParentOf(target) + "/" + TemporaryStem(target) + std::to_string(::getpid()) + "-" +
         std::to_string(generator() % 1000000000ULL);
}

/// Creates a new named file next to target whose name no other file has.
int CreateNamedTemporary(const std::string& target, std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryName(target);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

/// A file without a name in target's folder: a save that is killed while
/// writing leaves nothing behind. -1 where the file system cannot make one.
int CreateUnnamedTemporary(const std::string& target) {
#ifdef O_TMPFILE
  return ::open(ParentOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)target;
  return -1;
#endif
}

/// Gives the unnamed file fd a temporary name beside target, so that it can
/// be renamed over target.
bool LinkUnnamed(int fd, const std::string& target, std::string& tempPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryName(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST) break;
  }
  tempPath.clear();
  return false;
}

/// The id of the process that wrote a temporary file of ours, from the name
/// after the stem ("<pid>-<random>"); 0 when the name is not one of ours.
pid_t WriterOf(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  pid_t pid = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : rest.substr(dash + 1))
    if (c < '0' || c > '9') return 0;
  return pid;
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

/// RemoveLeftoverTemporaries for a target that is not a link.
void RemoveLeftoversBeside(const std::string& target);

/// Writes everything produce gives to fd; false when a write failed, with
/// the system's reason in error when it was the system's.
bool Produce(int fd, const std::function<void(ByteSink&)>& produce, std::error_code& error) {
  try {
    DescriptorSink sink(fd);
    produce(sink);
    sink.Flush();
  } catch (const std::system_error& failure) {
    error = failure.code();
    return false;
  } catch (...) {
    return false;
  }
  return true;
}

bool WriteDirectly(const std::string& target, const std::function<void(ByteSink&)>& produce,
                   std::error_code& error) {
  // Without waiting: a pipe that no one reads would hold the save for ever
  // (it fails instead, ENXIO). The writes may wait, as on any file.
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool ok = Produce(fd, produce, error);
  if (::close(fd) != 0 && ok) {
    error = SystemError(errno);
    ok = false;
  }
  return ok;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class TemporaryResult { Written, Failed, Unsupported };

/// Writes the new content into a temporary file beside target, with old's
/// owner and permissions when given, flushed to disk and named tempPath.
/// Unsupported: an unnamed file was asked for and could not be made or
/// named. On failure error holds the first step's reason.
TemporaryResult WriteTemporary(const std::string& target,
                               const std::function<void(ByteSink&)>& produce,
                               const struct stat* old, bool unnamed, std::string& tempPath,
                               std::error_code& error) {
  tempPath.clear();
  const int fd = unnamed ? CreateUnnamedTemporary(target) : CreateNamedTemporary(target, tempPath);
  if (fd < 0) {
    if (unnamed) return TemporaryResult::Unsupported;
    error = SystemError(errno);
    return TemporaryResult::Failed;
  }
  // The first step that fails gives the reason; the clean-up after it
  // must not replace it.
  auto step = [&error](bool done) {
    if (!done && !error) error = SystemError(errno);
    return done;
  };
  bool ok = Produce(fd, produce, error);
  if (ok && old) {
    // Owner first: changing it may clear the set-id bits that fchmod restores.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) { /* keep our own ownership */ }
    ok = step(::fchmod(fd, old->st_mode & 07777) == 0);
  }
  if (ok) ok = step(::fsync(fd) == 0);
  bool linked = true;
  if (ok && unnamed) linked = LinkUnnamed(fd, target, tempPath);
  if (::close(fd) != 0 && ok) ok = step(false);
  if (!ok) return TemporaryResult::Failed;
  return linked ? TemporaryResult::Written : TemporaryResult::Unsupported;
}

}  // namespace

std::string ResolveSymlinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    current = (!link.empty() && link.front() == '/') ? link : ParentOf(current) + "/" + link;
  }
  return path;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  RemoveLeftoversBeside(ResolveSymlinks(path));
}

namespace {

void RemoveLeftoversBeside(const std::string& target) {
  const std::string folder = ParentOf(target);
  const std::string stem = TemporaryStem(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) continue;
    const pid_t writer = WriterOf(name.substr(stem.size()));
    if (writer <= 0 || writer == ::getpid() || !ProcessIsGone(writer)) continue;
    const std::string leftover = folder + "/" + std::string(name);
    struct stat st {};
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(leftover.c_str());
  }
  ::closedir(dir);
}

bool Save(const std::string& path, const std::function<void(ByteSink&)>& produce,
          const struct stat* like, AtLink atLink, std::error_code& error) {
  if (path.empty()) {
    error = SystemError(ENOENT);
    return false;
  }
  const bool follow = atLink == AtLink::Follow;
  const std::string target = follow ? ResolveSymlinks(path) : path;

  struct stat old {};
  bool exists = (follow ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0;
  // What is to be replaced, link or not, gives the new file nothing of its
  // own: its owner and permissions could be any file's.
  if (exists && !follow && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) exists = false;
  if (exists) {
    if (S_ISDIR(old.st_mode)) {
      error = SystemError(EISDIR);
      return false;
    }
    if (!S_ISREG(old.st_mode)) return WriteDirectly(target, produce, error);
    if (::access(target.c_str(), W_OK) != 0) {
      error = SystemError(errno);
      return false;
    }
  }

  RemoveLeftoversBeside(target);

  // The new content gets a name only once it is complete, just before it
  // replaces the target. A named file all the way is the fallback where the
  // file system has no unnamed files or one cannot be given a name.
  const struct stat* keep = like ? like : exists ? &old : nullptr;
  std::string tempPath;
  TemporaryResult result = WriteTemporary(target, produce, keep, true, tempPath, error);
  if (result == TemporaryResult::Unsupported)
    result = WriteTemporary(target, produce, keep, false, tempPath, error);
  bool ok = result == TemporaryResult::Written;
  if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
    error = SystemError(errno);
    ok = false;
  }
  if (!ok) {
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    return false;
  }
  SyncFolder(ParentOf(target));
  return true;
}

}  // namespace

bool SaveFileSafely(const std::string& path, const std::function<void(ByteSink&)>& produce,
                    std::error_code* errorOut, AtLink atLink) {
  std::error_code error;
  const bool saved = Save(path, produce, nullptr, atLink, error);
  if (errorOut) *errorOut = saved ? std::error_code() : error;
  return saved;
}

bool SaveCopySafely(const std::string& path, const std::string& original,
                    const std::function<void(ByteSink&)>& produce, std::error_code* errorOut,
                    AtLink atLink) {
  std::error_code error;
  struct stat like {};
  bool saved = false;
  if (::stat(original.c_str(), &like) != 0)
    error = SystemError(errno);
  else
    saved = Save(path, produce, &like, atLink, error);
  if (errorOut) *errorOut = saved ? std::error_code() : error;
  return saved;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
