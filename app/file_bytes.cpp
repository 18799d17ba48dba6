#include "app/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

std::nullopt_t Failed(std::error_code* error, int code) {
  if (error) *error = std::error_code(code, std::generic_category());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, std::error_code* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(error, errno);
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;  // a folder opens, and says so at its first read
      ::close(fd);
      return Failed(error, code);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::optional<FileBytes> FileBytes::Open(const std::string& path, std::error_code* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(error, errno);
  struct stat st {};
  FileBytes bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      ::close(fd);
      bytes.m_mapped = static_cast<const char*>(mapped);
      bytes.m_size = size;
      return bytes;
    }
  }
  ::close(fd);
  std::optional<std::string> read = ReadFileBytes(path, error);
  if (!read) return std::nullopt;
  bytes.m_read = std::move(*read);
  return bytes;
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_mapped(std::exchange(other.m_mapped, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_read(std::move(other.m_read)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    if (m_mapped) ::munmap(const_cast<char*>(m_mapped), m_size);
    m_mapped = std::exchange(other.m_mapped, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_read = std::move(other.m_read);
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (m_mapped) ::munmap(const_cast<char*>(m_mapped), m_size);
}

void FileBytes::Passed(std::size_t from, std::size_t to) {
  if (!m_mapped || to > m_size) return;
  // Only whole pages, inside the range, leave.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (from + page - 1) / page * page;
  const std::size_t last = to / page * page;
  if (first < last) ::madvise(const_cast<char*>(m_mapped) + first, last - first, MADV_DONTNEED);
}
