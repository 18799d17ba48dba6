// libFuzzer target for the BibTeX reader.
//
// The first byte of an input chooses how it is read, the rest is the text:
//   bit 0   Translate on
//   bit 1   import: into a database that holds records, inserting
//   bit 2   paste: ParseRecords on the text instead of ReadFile
//   bit 3   definitions mode (no entry types linked)
//   bit 4   a small buffer size, so that the limits are reached
//   bits 5-7  the number of the question answered No (0: every answer Yes)

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/messages.h"

namespace {

// Answers No to one chosen question and Yes to all others.
class ScriptedMessages final : public Messages {
 public:
  explicit ScriptedMessages(int noAt) : m_noAt(noAt) {}
  void Warning(const std::string&) override {}
  void Message(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return ++m_asked != m_noAt; }
  Answer AskYesNoCancel(const std::string&) override { return Answer::Yes; }

 private:
  int m_noAt;
  int m_asked = 0;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool definitionsMode = flags & 0x08;

  ScriptedMessages messages(flags >> 5);
  CBibDatabase definitions(&messages);
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase db(&messages);
  if (!definitionsMode) db.m_pTypes = &definitions;
  db.m_bTranslate = flags & 0x01;
  if (flags & 0x10) db.m_nBufferSize = 64;
  if (flags & 0x02) {
    ReadFile(db, "@article{a, title = {x}}\n@book{b}\n");
    db.GoToNumber(2, true);
    db.m_bAppend = false;
  }

  try {
    if (flags & 0x04)
      ParseRecords(db, text);
    else
      ReadFile(db, text);
  } catch (const ReadAbandoned&) {
    return 0;
  }

  if (!(flags & 0x04)) Check(db.GetCount() >= 1);
  for (int i = 0; i < db.GetCount(); ++i) {
    const CBibRecord& record = *db.RecordAt(i);
    if (!definitionsMode) Check(record.m_nType >= 0 && record.m_nType < definitions.GetCount());
  }
  return 0;
}
