#include "app/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>

#include "bibtex/bib_writer.h"

namespace {

std::nullopt_t Failed(std::error_code* error, int code) {
  if (error) *error = std::error_code(code, std::generic_category());
  return std::nullopt;
}

// A mapped file that another program shortens under us faults (SIGBUS) at
// the first look at a page past its new end, on whichever thread looks, and
// would end the program with the user's unsaved work; so does a page the
// system fails to read (an input/output error). The handler below puts a
// page of zeros in place of such a page of one of our mappings and notes the
// fault; the look is then made again and the read goes on, on zeros, for its
// caller to throw away.
//
// The handler may run at any moment on any thread, so it can take no lock
// and allocate nothing: the live mappings are a fixed table of atomics.
struct MappedSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the slot holds no mapping
  std::atomic<std::size_t> size{0};
  std::atomic<bool> faulted{false};
};

// More files than this mapped at once are read into memory instead.
constexpr int kMappedSlots = 64;
MappedSlot g_mapped[kMappedSlots];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Written once, before the handler is installed.
struct sigaction g_previousBus {};
std::size_t g_pageSize = 4096;

// Whether a SIGBUS at address was one of our mappings' faults, now replaced
// by a page of zeros.
bool ZeroOurPage(std::uintptr_t address) {
  for (MappedSlot& slot : g_mapped) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address - begin >= slot.size.load(std::memory_order_relaxed))
      continue;
    // mmap is not on POSIX's list of functions safe in a handler, but on
    // Linux it is a bare system call: no lock, no allocation in user space.
    void* const page = reinterpret_cast<void*>(address & ~(g_pageSize - 1));
    if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      return false;
    slot.faulted.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  // Only a fault names an address; a SIGBUS another process sent does not.
  if (info && info->si_code > 0 && ZeroOurPage(reinterpret_cast<std::uintptr_t>(info->si_addr)))
    return;
  // Anything else is handled as it would have been without us.
  const struct sigaction& previous = g_previousBus;
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN && info && info->si_code <= 0) return;
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // The default action: the signal, blocked while this runs, ends the
  // program as soon as the handler returns (a fault cannot be ignored).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(SIGBUS);
}

// Whether the handler is installed: until then no file is mapped.
std::atomic<bool> g_guarded{false};

// A free slot holding [begin, begin + size), or -1 when all are taken.
int TakeSlot(const char* begin, std::size_t size) {
  for (int i = 0; i < kMappedSlots; ++i) {
    MappedSlot& slot = g_mapped[i];
    if (slot.taken.exchange(true, std::memory_order_acquire)) continue;
    slot.faulted.store(false, std::memory_order_relaxed);
    slot.size.store(size, std::memory_order_relaxed);
    slot.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    return i;
  }
  return -1;
}

// Unmaps a mapping and frees its slot; no fault can be ours once it is gone.
void Unmap(const char* mapped, std::size_t size, int slot) {
  g_mapped[slot].begin.store(0, std::memory_order_release);
  ::munmap(const_cast<char*>(mapped), size);
  g_mapped[slot].taken.store(false, std::memory_order_release);
}

enum class FileProblem { NotARegularFile = 1, ChangedWhileRead };

class FileProblemCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "litmark.file"; }
  std::string message(int problem) const override {
    return static_cast<FileProblem>(problem) == FileProblem::NotARegularFile
               ? "not a regular file"
               : "changed by another program while it was read";
  }
};

const std::error_category& FileProblems() {
  static const FileProblemCategory category;
  return category;
}

std::int64_t ModifiedNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Opens path for reading when it names a regular file; -1, with the reason
// in error, when not. The open does not wait (a pipe without a writer
// would hold it for ever) and takes no terminal as the program's own; for
// a regular file neither flag changes anything.
int OpenRegularFile(const std::string& path, std::error_code* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A socket, or a device without its driver, refuses to open at all.
    const int code = errno;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      if (error) *error = NotARegularFile();
    } else {
      Failed(error, code);
    }
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    Failed(error, code);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = NotARegularFile();
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag is cleared so that
  // nothing that takes the descriptor over meets EAGAIN.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// How far past the size it had when opened a read follows a file that
// grows (or one that, like the system's own files, tells no size): enough
// for an append under way, and a bound on one that never ends.
constexpr std::size_t kGrowthAllowance = std::size_t{64} << 20;

// Everything fd gives from where it stands, and closes it. A file that
// gives more than kGrowthAllowance past its size fails (EFBIG). atEnd, when
// given, is told how the file stood when all was read.
std::optional<std::string> ReadAndClose(int fd, std::error_code* error,
                                        struct stat* atEnd = nullptr) {
  std::string bytes;
  std::size_t limit = kGrowthAllowance;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    limit += static_cast<std::size_t>(st.st_size);
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return Failed(error, code);
    }
    if (static_cast<std::size_t>(n) > limit - bytes.size()) {
      ::close(fd);
      return Failed(error, EFBIG);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (atEnd && ::fstat(fd, atEnd) != 0) *atEnd = st;
  ::close(fd);
  return bytes;
}

}  // namespace

std::error_code NotARegularFile() {
  return {static_cast<int>(FileProblem::NotARegularFile), FileProblems()};
}

std::error_code ChangedWhileRead() {
  return {static_cast<int>(FileProblem::ChangedWhileRead), FileProblems()};
}

bool GuardMappedFiles() {
  static const bool installed = [] {
    g_pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction ours {};
    ours.sa_sigaction = OnBusError;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    return ::sigaction(SIGBUS, &ours, &g_previousBus) == 0;
  }();
  if (installed) g_guarded.store(true, std::memory_order_release);
  return installed;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::error_code* error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return std::nullopt;
  return ReadAndClose(fd, error);
}

std::optional<FileBytes> FileBytes::Open(const std::string& path, std::error_code* error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  FileBytes bytes;
  const bool stood = ::fstat(fd, &st) == 0;
  if (stood) bytes.m_modifiedNs = ModifiedNs(st);
  if (stood && S_ISREG(st.st_mode) && st.st_size > 0 && g_guarded.load(std::memory_order_acquire)) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      const int slot = TakeSlot(static_cast<const char*>(mapped), size);
      if (slot >= 0) {
        bytes.m_fd = fd;
        bytes.m_mapped = static_cast<const char*>(mapped);
        bytes.m_size = size;
        bytes.m_slot = slot;
        return bytes;
      }
      ::munmap(mapped, size);
    }
  }
  // Read from the descriptor already open: opened again, the path could by
  // then name another file.
  struct stat atEnd {};
  std::optional<std::string> read = ReadAndClose(fd, error, &atEnd);
  if (!read) return std::nullopt;
  // Only a file that told its size has one to keep (the system's own files
  // tell none and change as they like).
  bytes.m_changedDuringCopy = stood && st.st_size > 0 &&
                              (atEnd.st_size != st.st_size || ModifiedNs(atEnd) != bytes.m_modifiedNs);
  bytes.m_read = std::move(*read);
  return bytes;
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_mapped(std::exchange(other.m_mapped, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_slot(std::exchange(other.m_slot, -1)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_modifiedNs(other.m_modifiedNs),
      m_changedDuringCopy(other.m_changedDuringCopy),
      m_read(std::move(other.m_read)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    if (m_mapped) Unmap(m_mapped, m_size, m_slot);
    if (m_fd >= 0) ::close(m_fd);
    m_mapped = std::exchange(other.m_mapped, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_slot = std::exchange(other.m_slot, -1);
    m_fd = std::exchange(other.m_fd, -1);
    m_modifiedNs = other.m_modifiedNs;
    m_changedDuringCopy = other.m_changedDuringCopy;
    m_read = std::move(other.m_read);
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (m_mapped) Unmap(m_mapped, m_size, m_slot);
  if (m_fd >= 0) ::close(m_fd);
}

std::error_code FileBytes::Trouble() const {
  if (!m_mapped) return m_changedDuringCopy ? ChangedWhileRead() : std::error_code();
  // A fault may be either; the file tells which. (The rest of the page a
  // file now ends in reads as zeros without a fault; so does all of a file
  // shortened after its pages were looked at. A file rewritten in place
  // keeps its size, but not its time, and its pages not looked at yet read
  // as the new bytes.)
  struct stat st {};
  if (::fstat(m_fd, &st) == 0 &&
      (static_cast<std::size_t>(st.st_size) != m_size || ModifiedNs(st) != m_modifiedNs))
    return ChangedWhileRead();
  if (g_mapped[m_slot].faulted.load(std::memory_order_relaxed)) return {EIO, std::generic_category()};
  return {};
}

void FileBytes::Passed(std::size_t from, std::size_t to) {
  if (!m_mapped || to > m_size) return;
  // Only whole pages, inside the range, leave. (The page size was taken
  // before anything was mapped.)
  const std::size_t page = g_pageSize;
  const std::size_t first = (from + page - 1) / page * page;
  const std::size_t last = to / page * page;
  if (first < last) ::madvise(const_cast<char*>(m_mapped) + first, last - first, MADV_DONTNEED);
}

void FileBytes::WriteTo(ByteSink& out) {
  constexpr std::size_t kStep = 4 << 20;
  const std::string_view all = View();
  for (std::size_t at = 0; at < all.size(); at += kStep) {
    const std::size_t step = std::min(kStep, all.size() - at);
    out.Write(all.substr(at, step));
    Passed(at, at + step);
  }
}
