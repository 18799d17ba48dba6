#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/messages.h"

/// Keeps every message and question in order and answers questions from a
/// script; when the script runs out, questions are answered with
/// m_defaultAnswer. Status texts, which ask nothing of the user, are kept
/// apart in m_statuses.
class RecordingMessages final : public Messages {
 public:
  enum class Kind { Warning, Message, Question };
  struct Entry {
    Kind kind;
    std::string text;
    bool operator==(const Entry&) const = default;
  };

  void Warning(const std::string& text) override { m_entries.push_back({Kind::Warning, text}); }
  void Message(const std::string& text) override { m_entries.push_back({Kind::Message, text}); }
  bool AskYesNo(const std::string& text) override {
    m_entries.push_back({Kind::Question, text});
    return NextAnswer() == Answer::Yes;
  }
  Messages::Answer AskYesNoCancel(const std::string& text) override {
    m_entries.push_back({Kind::Question, text});
    return NextAnswer();
  }
  void Status(const std::string& text) override {
    m_statuses.push_back(text);
    if (m_onStatus) m_onStatus(text);
  }

  /// Queues answers for the next questions.
  void QueueAnswers(std::initializer_list<Messages::Answer> answers) {
    m_answers.insert(m_answers.end(), answers);
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Entry& e : m_entries) texts.push_back(e.text);
    return texts;
  }
  void Clear() {
    m_entries.clear();
    m_statuses.clear();
  }

  std::vector<Entry> m_entries;
  std::vector<std::string> m_statuses;
  /// Also told of every status text (a status bar that shows them).
  std::function<void(const std::string&)> m_onStatus;
  Messages::Answer m_defaultAnswer = Messages::Answer::Yes;

 private:
  Messages::Answer NextAnswer() {
    if (m_answers.empty()) return m_defaultAnswer;
    Messages::Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  std::deque<Messages::Answer> m_answers;
};
