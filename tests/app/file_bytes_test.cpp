#include "app/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "bibtex/parallel_read.h"
#include "model/bib_database.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

// Some megabytes of entries, so that a read in pieces has many pages to
// fault on, on every thread.
std::string LargeBib() {
  std::string content;
  for (int i = 0; content.size() < 3 * 1024 * 1024 + 123; ++i)
    content += "@misc{k" + std::to_string(i) + ", title = {T " + std::to_string(i * 7) + "}}\n";
  return content;
}

// A file's pages given back after a read has passed them are fetched again
// when looked at: the bytes stay the file's, however much was given back,
// ranges that do not fall on page bounds and ranges beyond the end included.
TEST(FileBytes, BytesGivenBackReadAsTheFile) {
  ASSERT_TRUE(GuardMappedFiles());
  TempFolder folder;
  const std::string path = folder / "large.bib";
  const std::string content = LargeBib();
  WriteBytes(path, content);

  std::optional<FileBytes> bytes = FileBytes::Open(path);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->View(), content);
  bytes->Passed(1, 100000);
  bytes->Passed(4096, 2 * 1024 * 1024);
  bytes->Passed(0, content.size());
  bytes->Passed(content.size() - 10, content.size() + 5000);
  EXPECT_EQ(bytes->View(), content);
  EXPECT_FALSE(bytes->Trouble());

  // A moved object owns the bytes; the old one is left empty.
  FileBytes moved(std::move(*bytes));
  EXPECT_EQ(moved.View(), content);
  EXPECT_TRUE(bytes->View().empty());
  WriteBytes(folder / "small.bib", "@misc{a}");
  std::optional<FileBytes> small = FileBytes::Open(folder / "small.bib");
  ASSERT_TRUE(small);
  moved = std::move(*small);
  EXPECT_EQ(moved.View(), "@misc{a}");
}

TEST(FileBytes, EmptyMissingAndFolder) {
  TempFolder folder;
  WriteBytes(folder / "empty.bib", "");
  std::optional<FileBytes> empty = FileBytes::Open(folder / "empty.bib");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->View().empty());
  empty->Passed(0, 0);

  const struct {
    std::string path;
    std::error_code reason;
  } failures[] = {{folder / "missing.bib", std::make_error_code(std::errc::no_such_file_or_directory)},
                  {folder.Path().string(), NotARegularFile()}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    std::error_code reason;
    EXPECT_FALSE(FileBytes::Open(f.path, &reason));
    EXPECT_EQ(reason, f.reason);
  }
}

// Tells the file's bytes of what a read has passed and shortens the file at
// the first tell: early in the read, while the other pieces' threads go on.
class ShortenDuringRead final : public reader::PassedBytes {
 public:
  ShortenDuringRead(FileBytes& bytes, int fd, off_t to) : m_bytes(bytes), m_fd(fd), m_to(to) {}
  void Passed(std::size_t from, std::size_t to) override {
    if (!m_shortened.exchange(true)) {
      EXPECT_EQ(::ftruncate(m_fd, m_to), 0);
    }
    m_bytes.Passed(from, to);
  }
  bool Shortened() const { return m_shortened; }

 private:
  FileBytes& m_bytes;
  const int m_fd;
  const off_t m_to;
  std::atomic<bool> m_shortened{false};
};

// Another program shortens a mapped file before or during a read (through
// its own descriptor): the pages past the new end, which would fault and
// end the program, read as zeros on whichever thread looks, the read
// finishes, and the file says it shrank. A file left alone says not.
TEST(FileBytes, AFileShortenedUnderTheReadIsReadOnZerosAndSaysSo) {
  ASSERT_TRUE(GuardMappedFiles());
  const std::string content = LargeBib();
  const struct {
    const char* name;
    bool duringRead;  // else before it
    off_t to;
    bool inPieces;
  } cases[] = {{"to nothing before a read in pieces", false, 0, true},
               {"to half during a read in pieces", true, static_cast<off_t>(content.size() / 2), true},
               {"to some bytes during a read in one go", true, 100, false},
               {"not at all", false, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "shrinking.bib";
    WriteBytes(path, content);
    std::optional<FileBytes> bytes = FileBytes::Open(path);
    ASSERT_TRUE(bytes);
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ShortenDuringRead shortening(*bytes, other, c.to);
    if (!c.duringRead && c.to >= 0) {
      ASSERT_EQ(::ftruncate(other, c.to), 0);
    }

    RecordingMessages messages;
    CBibDatabase definitions(&messages);
    ReadFile(definitions, kDefaultDefinitions);
    CBibDatabase records(&messages);
    records.m_pTypes = &definitions;
    reader::PieceOptions options;
    if (c.inPieces) {
      options.threads = 4;
      options.piecesPerThread = 4;
      options.measureCores = false;
    } else {
      options = reader::PieceOptions::InOneGo();
    }
    options.passed = c.duringRead ? static_cast<reader::PassedBytes*>(&shortening) : &*bytes;
    ReadFile(records, bytes->View(), std::nullopt, options);
    ::close(other);

    EXPECT_EQ(shortening.Shortened(), c.duringRead);
    EXPECT_EQ(bytes->Trouble(), c.to >= 0 ? ChangedWhileRead() : std::error_code());
    if (c.to < 0) {
      EXPECT_EQ(bytes->View(), content);
      EXPECT_GT(records.GetCount(), 1000);
    }
  }
}

// The handler stands in only for faults in the live mappings: any other
// SIGBUS goes where it went without it, to the handler installed before
// (which here leaves with code 3) or to the default (which ends the
// program). Both are tried in a fresh program, in which no mapping has
// installed the handler yet.
void FaultOutsideTheMappings(bool ownHandler, const std::string& folder) {
  if (ownHandler) {
    struct sigaction before {};
    before.sa_flags = SA_SIGINFO;
    before.sa_sigaction = [](int, siginfo_t*, void*) { std::_Exit(3); };
    sigemptyset(&before.sa_mask);
    ::sigaction(SIGBUS, &before, nullptr);
  }
  if (!GuardMappedFiles()) std::_Exit(9);
  WriteBytes(folder + "/ours.bib", std::string(20000, 'a'));
  WriteBytes(folder + "/other.bib", std::string(20000, 'b'));
  std::optional<FileBytes> ours = FileBytes::Open(folder + "/ours.bib");
  if (!ours) std::_Exit(10);
  const int fd = ::open((folder + "/other.bib").c_str(), O_RDWR);
  void* other = ::mmap(nullptr, 20000, PROT_READ, MAP_PRIVATE, fd, 0);
  if (other == MAP_FAILED || ::ftruncate(fd, 0) != 0) std::_Exit(11);
  // Ours shrinks too, and is still caught.
  const int oursFd = ::open((folder + "/ours.bib").c_str(), O_RDWR);
  if (::ftruncate(oursFd, 0) != 0 || ours->View()[12345] != 0 || ours->Trouble() != ChangedWhileRead())
    std::_Exit(12);
  const volatile char* bytes = static_cast<const char*>(other);
  (void)bytes[12345];
  std::_Exit(0);
}

TEST(FileBytesDeathTest, AFaultOutsideTheMappingsGoesWhereItWentBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  const std::string path = folder.Path().string();
  EXPECT_EXIT(FaultOutsideTheMappings(false, path), testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(FaultOutsideTheMappings(true, path), testing::ExitedWithCode(3), "");
}

// Sets the modification time of path a minute back, so that any later
// write gives it another, however coarse the file system's clock.
bool MakeOlder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// What a mapped file says of the bytes it gave, by what happened to the
// file meanwhile. A file rewritten in place keeps its size, but its pages
// not yet looked at read as the new bytes. A page that faults while the
// file keeps its size and time is one the system could not read (which is
// what a failing disk or a lost network file system does; here a page is
// made to fault and the file's size and time are put back).
TEST(FileBytes, TroubleSaysWhetherTheFileChangedOrCouldNotBeRead) {
  ASSERT_TRUE(GuardMappedFiles());
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string content(3 * page + 10, 'N');
  enum class Then { LeftAlone, RewrittenInPlace, GrownAtTheEnd, PageUnreadable };
  const struct {
    const char* name;
    Then then;
    std::error_code trouble;
  } cases[] = {{"left alone", Then::LeftAlone, {}},
               {"rewritten in place at the same size", Then::RewrittenInPlace, ChangedWhileRead()},
               {"grown at the end", Then::GrownAtTheEnd, ChangedWhileRead()},
               {"a page that cannot be read", Then::PageUnreadable, std::error_code(EIO, std::generic_category())}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "file.bib";
    WriteBytes(path, content);
    ASSERT_TRUE(MakeOlder(path));
    std::optional<FileBytes> bytes = FileBytes::Open(path);
    ASSERT_TRUE(bytes);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    switch (c.then) {
      case Then::LeftAlone:
        break;
      case Then::RewrittenInPlace:
        ASSERT_EQ(::pwrite(other, "M", 1, static_cast<off_t>(2 * page)), 1);
        break;
      case Then::GrownAtTheEnd:
        ASSERT_EQ(::pwrite(other, "\n", 1, static_cast<off_t>(content.size())), 1);
        break;
      case Then::PageUnreadable: {
        ASSERT_EQ(::ftruncate(other, 0), 0);
        const volatile char* mapped = bytes->View().data();
        EXPECT_EQ(mapped[2 * page + 1], 0);
        ASSERT_EQ(::ftruncate(other, static_cast<off_t>(content.size())), 0);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(other, times), 0);
        break;
      }
    }
    ::close(other);
    EXPECT_EQ(bytes->Trouble(), c.trouble);
  }
}

// Nothing but a program's main sets a handler of the whole process: until
// it guards them, files are read into memory, never mapped, and SIGBUS
// keeps the handler it had. Tried in a fresh program, which no test has
// guarded.
void OpenWithoutTheGuard(const std::string& folder) {
  const std::string path = folder + "/unguarded.bib";
  WriteBytes(path, std::string(20000, 'a'));
  std::optional<FileBytes> bytes = FileBytes::Open(path);
  if (!bytes) std::_Exit(10);
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
    std::_Exit(11);
  // Mapped, the look past the new end would end the program.
  if (::truncate(path.c_str(), 0) != 0) std::_Exit(12);
  const volatile char* view = bytes->View().data();
  if (view[12345] != 'a' || bytes->Trouble()) std::_Exit(13);
  std::_Exit(0);
}

TEST(FileBytesDeathTest, WithoutTheGuardNothingIsMappedNorAnyHandlerSet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  EXPECT_EXIT(OpenWithoutTheGuard(folder.Path().string()), testing::ExitedWithCode(0), "");
}

}  // namespace
