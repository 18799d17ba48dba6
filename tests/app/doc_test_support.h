#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/document_base.h"
#include "app/desktop_interfaces.h"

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
