#include "app/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <string_view>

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

/// Buffers the bytes and writes them to a file descriptor; throws when the
/// system refuses a write.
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
        throw std::runtime_error("write failed");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int m_fd;
  std::string m_buffer;
};

/// Creates a new file next to target whose name no other file has.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
  static std::mt19937_64 generator{std::random_device{}()};
  const std::string stem = ParentOf(target) + "/." + NameOf(target) + ".tmp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = stem + std::to_string(generator() % 1000000000ULL);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

/// Writes everything produce gives to fd; false when a write failed.
bool Produce(int fd, const std::function<void(ByteSink&)>& produce) {
  try {
    DescriptorSink sink(fd);
    produce(sink);
    sink.Flush();
  } catch (...) {
    return false;
  }
  return true;
}

bool WriteDirectly(const std::string& target, const std::function<void(ByteSink&)>& produce) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = Produce(fd, produce);
  return ::close(fd) == 0 && ok;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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

bool SaveFileSafely(const std::string& path, const std::function<void(ByteSink&)>& produce) {
  if (path.empty()) return false;
  const std::string target = ResolveSymlinks(path);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return false;
    if (!S_ISREG(old.st_mode)) return WriteDirectly(target, produce);
    if (::access(target.c_str(), W_OK) != 0) return false;
  }

  std::string tempPath;
  const int fd = CreateTemporaryBeside(target, tempPath);
  if (fd < 0) return false;

  bool ok = Produce(fd, produce);
  if (ok && exists) {
    // Owner first: changing it may clear the set-id bits that fchmod restores.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* keep our own ownership */ }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  SyncFolder(ParentOf(target));
  return true;
}
