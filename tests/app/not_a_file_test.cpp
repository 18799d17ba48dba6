// Names that lead to something other than a regular file (a device, a pipe,
// a socket, a folder): reading one could take memory without end or wait
// for ever, so none is read, and the user is told what it is.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/file_bytes.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;

/// A folder holding one of each kind of thing that is not a regular file.
class NotAFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    m_socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(m_socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(m_socket.size(), sizeof address.sun_path);
    m_socket.copy(address.sun_path, m_socket.size());
    ASSERT_EQ(::bind(m_socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(m_subfolder);
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
  }
  void TearDown() override { ::close(m_socketFd); }

  struct Thing {
    const char* what;
    std::string path;
  };
  std::vector<Thing> Things() const {
    return {{"an endless device", "/dev/zero"},
            {"an empty device", "/dev/null"},
            {"a pipe without a writer", m_fifo},
            {"a socket", m_socket},
            {"a folder", m_subfolder}};
  }

  /// Runs work, which must return at once. Should it wait on the pipe
  /// instead, a writer comes and goes so that the test can go on, and
  /// fails.
  void WithoutWaiting(const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return done.get();
    ADD_FAILURE() << "waited on the pipe";
    const int writer = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    done.get();
  }

  TempFolder m_folder;
  std::string m_fifo = m_folder / "pipe.bib";
  std::string m_socket = m_folder / "socket.bib";
  std::string m_subfolder = m_folder / "folder.bib";
  int m_socketFd = -1;
};

TEST_F(NotAFileTest, ReadsRefuseAnythingButARegularFile) {
  for (const Thing& thing : Things()) {
    SCOPED_TRACE(thing.what);
    WithoutWaiting([&] {
      std::error_code reason;
      EXPECT_FALSE(FileBytes::Open(thing.path, &reason));
      EXPECT_EQ(reason, NotARegularFile());
      reason.clear();
      EXPECT_FALSE(ReadFileBytes(thing.path, &reason));
      EXPECT_EQ(reason, NotARegularFile());
    });
  }
  EXPECT_EQ(NotARegularFile().message(), "not a regular file");
}

// Open (also of the file named on the command line), Import and the
// definitions file all say what the name leads to, and nothing waits.
TEST_F(NotAFileTest, TheDocumentSaysTheNameIsNotARegularFile) {
  for (const Thing& thing : Things()) {
    SCOPED_TRACE(thing.what);
    const std::string said = thing.path + " is not a regular file.";
    CSettingsFile settings(m_folder / "litmark.ini");
    RecordingMessages messages;
    FakeFileChooser chooser;
    CountingWaitCursor wait;
    CLitmarkDoc doc(settings, messages, chooser, wait, m_folder / "Litmark.bib");
    ASSERT_TRUE(doc.OnNewDocument());

    WithoutWaiting([&] { EXPECT_FALSE(doc.OnOpenDocument(thing.path)); });
    EXPECT_EQ(messages.m_entries, (std::vector<Entry>{{Kind::Warning, said}}));
    EXPECT_FALSE(doc.DeclinedLastOpen());

    messages.Clear();
    chooser.m_openAnswer = thing.path;
    WithoutWaiting([&] { doc.ImportFile(); });
    EXPECT_EQ(messages.m_entries, (std::vector<Entry>{{Kind::Warning, said}}));
    EXPECT_FALSE(doc.IsModified());

    messages.Clear();
    ASSERT_TRUE(settings.WriteProfileString("Files", "Field Definitions", thing.path));
    WithoutWaiting([&] { EXPECT_FALSE(doc.OnNewDocument()); });
    EXPECT_EQ(messages.m_entries,
              (std::vector<Entry>{{Kind::Warning, "Could not open field definition file: " + thing.path +
                                                      ", check litmark.ini\n" + said}}));
    EXPECT_EQ(wait.m_begins, wait.m_ends);
    std::filesystem::remove(m_folder / "litmark.ini");
  }
}

// The settings file itself replaced by a pipe or a device: its values read
// as missing, and nothing waits.
TEST_F(NotAFileTest, SettingsFromAPipeOrADeviceReadAsMissing) {
  for (const std::string& path : {m_fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const CSettingsFile settings(path);
    WithoutWaiting([&] {
      EXPECT_EQ(settings.GetProfileString("Files", "Default Style", "abbrv"), "abbrv");
      EXPECT_EQ(settings.GetProfileInt("Settings", "Buffer Size", 17), 17);
    });
  }
}

}  // namespace
