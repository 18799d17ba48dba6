#pragma once

#include <sys/types.h>
#include <unistd.h>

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
    return m_saveAnswer;
  }

  std::optional<std::string> m_openAnswer;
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
/// shortens a file it opens to a size at one moment of its read: once it is
/// open, or just before its text is read.
class ShorteningOpener final : public FileOpener {
 public:
  enum class Moment { Opened, BeforeRead };

  ShorteningOpener(Moment moment, off_t size) : m_moment(moment), m_size(size) {}

  std::optional<FileBytes> Open(const std::string& path, std::error_code* error) override {
    m_opened.push_back(path);
    std::optional<FileBytes> bytes = FileBytes::Open(path, error);
    if (bytes) At(Moment::Opened, path);
    return bytes;
  }
  void ReadingNext(const std::string& path) override { At(Moment::BeforeRead, path); }

  std::optional<std::string> m_only;     // the one file shortened, when set
  std::vector<std::string> m_opened;     // every path opened
  std::vector<std::string> m_failures;   // the paths that could not be shortened

 private:
  void At(Moment moment, const std::string& path) {
    if (moment != m_moment || (m_only && path != *m_only)) return;
    if (::truncate(path.c_str(), m_size) != 0) m_failures.push_back(path);
  }

  Moment m_moment;
  off_t m_size;
};
