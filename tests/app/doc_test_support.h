#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/document_base.h"
#include "app/desktop_interfaces.h"
#include "app/file_opener.h"

/// Answers file choosers from prepared paths and keeps every request.
class FakeFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request& request) override {
    m_openRequests.push_back(request);
    return m_openAnswer;
  }
  std::optional<std::string> ChooseFileToSave(const Request& request) override {
    m_saveRequests.push_back(request);
    if (!m_saveAnswers.empty()) {
      std::optional<std::string> answer = m_saveAnswers.front();
      m_saveAnswers.erase(m_saveAnswers.begin());
      return answer;
    }
    return m_saveAnswer;
  }

  std::optional<std::string> m_openAnswer;
  /// Answers the next save choosers, one each; then m_saveAnswer.
  std::vector<std::optional<std::string>> m_saveAnswers;
  std::optional<std::string> m_saveAnswer;
  std::vector<Request> m_openRequests;
  std::vector<Request> m_saveRequests;
};

/// Counts the wait cursor's begins and ends, so that tests can see it shown
/// and always taken away again.
class CountingWaitCursor final : public WaitCursor {
 public:
  void Begin() override { ++m_begins; }
  void End() override { ++m_ends; }
  int m_begins = 0;
  int m_ends = 0;
};

class CountingView final : public DocumentView {
 public:
  void OnUpdate(DocumentView*) override { ++m_updates; }
  int m_updates = 0;
};

/// Opens files as the system does and, standing for another program,
/// changes a file it opens at one moment of its read: once it is open, or
/// just before its text is read.
class ChangingOpener final : public FileOpener {
 public:
  enum class Moment { Opened, BeforeRead };
  /// Changes the file at path; false when it could not.
  using Change = std::function<bool(const std::string& path)>;

  ChangingOpener(Moment moment, Change change) : m_moment(moment), m_change(std::move(change)) {}

  std::optional<FileBytes> Open(const std::string& path, std::error_code* error) override {
    m_opened.push_back(path);
    std::optional<FileBytes> bytes = FileBytes::Open(path, error);
    if (bytes) At(Moment::Opened, path);
    return bytes;
  }
  void ReadingNext(const std::string& path) override { At(Moment::BeforeRead, path); }

  std::optional<std::string> m_only;    // the one file changed, when set
  std::vector<std::string> m_opened;    // every path opened
  std::vector<std::string> m_failures;  // the paths that could not be changed

 private:
  void At(Moment moment, const std::string& path) {
    if (moment != m_moment || (m_only && path != *m_only)) return;
    if (!m_change(path)) m_failures.push_back(path);
  }

  Moment m_moment;
  Change m_change;
};

/// Shortens a file to size.
inline ChangingOpener::Change ShortenTo(off_t size) {
  return [size](const std::string& path) { return ::truncate(path.c_str(), size) == 0; };
}

/// Writes over a file's bytes in place, keeping its size, as a program that
/// rewrites a file without truncating it does: its small letters become
/// capitals.
/// The file's time moves on by a second, as a write a moment later moves
/// it on a file system whose clock is coarse.
inline ChangingOpener::Change RewriteInPlace() {
  return [](const std::string& path) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return false;
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (char& c : bytes)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool written = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) ==
                                        static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    const struct timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    return written && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  };
}
