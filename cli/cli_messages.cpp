/*
 * Sends messages and questions through Emit, which flushes after each text, so nothing reported
 * waits in a buffer; AskYesNoCancel answers Yes or No, never Cancel.
 */
#include "cli/cli_messages.h"

#include "cli/json_text.h"

bool CliMessages::AskYesNo(const std::string& text) {
  Emit("question", text);
  return m_bAnswerYes;
}

Messages::Answer CliMessages::AskYesNoCancel(const std::string& text) {
  Emit("question", text);
  return m_bAnswerYes ? Answer::Yes : Answer::No;
}

void CliMessages::Emit(std::string_view kind, const std::string& text) {
  m_plain << text << '\n' << std::flush;
  if (!m_json) return;
  *m_json << "{\"kind\":\"" << kind << "\",\"text\":" << JsonString(text) << "}\n" << std::flush;
}
