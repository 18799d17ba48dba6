/*
 * Open and save requests share one log and one answer queue, so answers must be queued in the
 * order the program asks.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_interfaces.h"

/// Answers file choosers from a script and keeps every request; an empty
/// script cancels.
class ScriptedChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request& request) override {
    m_requests.push_back(request);
    return Next();
  }
  std::optional<std::string> ChooseFileToSave(const Request& request) override {
    m_requests.push_back(request);
    return Next();
  }
  // A queued nullopt cancels just that one request; later answers stay in line.
  std::deque<std::optional<std::string>> m_answers;
  std::vector<Request> m_requests;

 private:
  std::optional<std::string> Next() {
    if (m_answers.empty()) return std::nullopt;
    // Copied first, since pop_front destroys the element.
    std::optional<std::string> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
};
