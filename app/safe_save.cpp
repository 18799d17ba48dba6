#include "app/safe_save.h"

#include <fcntl.h>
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
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return false;
  }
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

namespace {

bool Save(const std::string& path, const std::function<void(ByteSink&)>& produce,
          std::error_code& error) {
  if (path.empty()) {
    error = SystemError(ENOENT);
    return false;
  }
  const std::string target = ResolveSymlinks(path);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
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

  std::string tempPath;
  const int fd = CreateTemporaryBeside(target, tempPath);
  if (fd < 0) {
    error = SystemError(errno);
    return false;
  }

  // The first step that fails gives the reason; the clean-up after it
  // must not replace it.
  auto step = [&error](bool done) {
    if (!done && !error) error = SystemError(errno);
    return done;
  };
  bool ok = Produce(fd, produce, error);
  if (ok && exists) {
    // Owner first: changing it may clear the set-id bits that fchmod restores.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* keep our own ownership */ }
    ok = step(::fchmod(fd, old.st_mode & 07777) == 0);
  }
  if (ok) ok = step(::fsync(fd) == 0);
  if (::close(fd) != 0 && ok) ok = step(false);
  if (ok) ok = step(::rename(tempPath.c_str(), target.c_str()) == 0);
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  SyncFolder(ParentOf(target));
  return true;
}

}  // namespace

bool SaveFileSafely(const std::string& path, const std::function<void(ByteSink&)>& produce,
                    std::error_code* errorOut) {
  std::error_code error;
  const bool saved = Save(path, produce, error);
  if (errorOut) *errorOut = saved ? std::error_code() : error;
  return saved;
}
