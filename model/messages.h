#pragma once

#include <string>

/// What the core says to the user and asks of the user. The desktop answers
/// with message boxes captioned "Litmark"; tests answer with a recorder.
class Messages {
 public:
  enum class Answer { Yes, No, Cancel };

  virtual ~Messages() = default;

  /// A message with the warning icon and an OK button.
  virtual void Warning(const std::string& text) = 0;
  /// A message with an OK button and no icon.
  virtual void Message(const std::string& text) = 0;
  /// A question with the warning icon and the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  /// AskYesNo with No as the default button, for a question whose Yes
  /// risks the user's data.
  virtual bool AskYesNoDefaultNo(const std::string& text) { return AskYesNo(text); }
  /// A question with the buttons Yes, No and Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  /// A question between two courses, on buttons named first and second,
  /// and Cancel: Yes stands for first, No for second. Cancel is the default
  /// button. Front ends without named buttons ask AskYesNoCancel.
  virtual Answer AskChoice(const std::string& text, const std::string& /*first*/,
                           const std::string& /*second*/) {
    return AskYesNoCancel(text);
  }
  /// A passing note that needs no answer (what a command did); the desktop
  /// shows it in the status bar. Front ends without one may drop it.
  virtual void Status(const std::string& /*text*/) {}
};

/// Says nothing and answers every question with Yes. For databases that have
/// no one to talk to (scratch copies, benchmarks).
class SilentMessages final : public Messages {
 public:
  void Warning(const std::string&) override {}
  void Message(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return true; }
  Answer AskYesNoCancel(const std::string&) override { return Answer::Yes; }
};
