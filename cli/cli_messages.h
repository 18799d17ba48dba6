#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "app/desktop_interfaces.h"
#include "model/messages.h"

/// What the program would show goes to standard error as plain text and,
/// when a record stream is given, as one JSON object per line:
/// {"kind":"warning"|"message"|"question","text":"..."}. Questions get the
/// answer chosen on the command line.
class CliMessages final : public Messages {
 public:
  CliMessages(std::ostream& plain, std::ostream* jsonLines, bool answerYes)
      : m_plain(plain), m_json(jsonLines), m_bAnswerYes(answerYes) {}

  void Warning(const std::string& text) override { Emit("warning", text); }
  void Message(const std::string& text) override { Emit("message", text); }
  bool AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;

 private:
  void Emit(std::string_view kind, const std::string& text);

  std::ostream& m_plain;
  std::ostream* m_json;
  bool m_bAnswerYes;
};

/// A front end without dialogs: every file chooser is cancelled.
class NoFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};
