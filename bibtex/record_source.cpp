#include "bibtex/record_source.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/layout_source.h"
#include "bibtex/layout_writer.h"
#include "bibtex/reader_scan.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

using reader::kNone;

struct Fault {
  std::size_t offset;
  std::string message;
};

// The characters a key cannot hold, as the record form checks them; white
// space too, which ends a key for the reader.
constexpr std::string_view kKeyRefused = " \t\r\n{}\",#%@\\=";
// The characters a field name cannot hold, as the reader checks them.
constexpr std::string_view kNameRefused = " \t\r\n{}()\",#%@'\\=";

bool IsNameEnd(char c) {
  return reader::IsWhite(c) || c == '=' || c == ',' || c == '{' || c == '}';
}

// Whether a line of text begins at pos with a field name and "=": the start
// of a field, which no value spans when its braces are right.
bool FieldStartsAt(std::string_view text, std::size_t pos) {
  pos = reader::SkipWhite(text, pos);
  const std::size_t nameStart = pos;
  while (pos < text.size() && !IsNameEnd(text[pos])) ++pos;
  return pos > nameStart && reader::SkipWhite(text, pos) < text.size() &&
         text[reader::SkipWhite(text, pos)] == '=';
}

// The reader takes an entry to end at the bracket that closes its opening
// one, counting only brackets of that kind. When none does, braces count
// alike wherever they stand, so the one left open is found by what it
// spans: a value's brace whose text runs over the start of another field
// is the one the user forgot to close; failing that, the entry's own.
std::optional<Fault> FindEntryEnd(std::string_view text, std::size_t bracket, std::size_t& end) {
  const char open = text[bracket];
  const char close = open == '(' ? ')' : '}';
  std::vector<std::size_t> opened{bracket};
  std::optional<std::size_t> spansField;
  for (std::size_t i = bracket + 1; i < text.size(); ++i) {
    if (text[i] == open) {
      opened.push_back(i);
    } else if (text[i] == close) {
      opened.pop_back();
      if (opened.empty()) {
        end = i + 1;
        return std::nullopt;
      }
    } else if (text[i] == '\n' && opened.size() >= 2 && !spansField && FieldStartsAt(text, i + 1)) {
      spansField = opened[1];
    }
  }
  if (spansField)
    return Fault{*spansField, "This brace is never closed, so the record does not end."};
  if (opened.size() == 1)
    return Fault{bracket, "The record has no closing bracket: this one is never closed."};
  return Fault{opened.back(), "This brace is never closed, so the record does not end."};
}

// The fields of an entry in brace form (entry runs from its "@" to its
// closing brace), checked in the order the reader reads them. Offsets are
// those of entry.
std::optional<Fault> CheckFields(std::string_view entry, std::size_t bracket) {
  const std::size_t close = entry.size() - 1;
  std::size_t pos = reader::SkipWhite(entry, bracket + 1);
  // The key runs to the first comma, or to the closing brace of an entry
  // without fields.
  std::size_t keyEnd = pos;
  int depth = 0;
  for (; keyEnd < close; ++keyEnd) {
    const char c = entry[keyEnd];
    if (c == ',' && depth == 0) break;
    if (c == '{') ++depth;
    if (c == '}') --depth;
  }
  const std::string_view key = reader::TrimTrailingWhite(entry.substr(pos, keyEnd - pos));
  if (const std::size_t bad = key.find_first_of(kKeyRefused); bad != kNone)
    return Fault{pos + bad, "A key cannot hold white space or any of the characters {}\",#%@\\=."};
  pos = keyEnd < close ? keyEnd + 1 : close;

  std::set<std::string> names;
  for (;;) {
    pos = reader::SkipWhite(entry, pos);
    if (pos >= close) return std::nullopt;
    if (entry[pos] == '@' && reader::EntryBracketAt(entry, pos) != kNone)
      return Fault{pos, "Another entry begins inside this record; one record only can stand here."};
    const std::size_t nameStart = pos;
    while (pos < close && !IsNameEnd(entry[pos])) ++pos;
    const std::string_view name = entry.substr(nameStart, pos - nameStart);
    if (name.empty()) return Fault{nameStart, "A field name is expected here."};
    if (const std::size_t bad = name.find_first_of(kNameRefused); bad != kNone)
      return Fault{nameStart + bad, "A field name cannot hold this character."};
    pos = reader::SkipWhite(entry, pos);
    if (pos >= close || entry[pos] != '=')
      return Fault{pos, "An \"=\" must follow the field name " + std::string(name) + "."};
    if (!names.insert(text::ToLower(name)).second)
      return Fault{nameStart, "The field " + std::string(name) + " stands twice in the record."};
    const std::size_t valueStart = reader::SkipWhite(entry, pos + 1);
    if (valueStart >= close)
      return Fault{valueStart, "The field " + std::string(name) + " has no value."};
    const reader::ScannedValue value = reader::ScanValue(entry, valueStart);
    if (value.error) return Fault{valueStart, value.error};
    pos = reader::SkipWhite(entry, value.next);
    if (pos >= close) return std::nullopt;
    if (entry[pos] != ',')
      return Fault{pos, "A comma or the record's closing brace must follow the value of " +
                            std::string(name) + "."};
    ++pos;
  }
}

// Where the text fails to be one entry with nothing but white space around
// it (or free text after it, when allowed). at and end are the entry's
// extent when it is found.
std::optional<Fault> CheckStructure(std::string_view text, bool textAfter,
                                    const std::function<int(std::string_view)>& typeIndex,
                                    std::size_t& at, std::size_t& end) {
  at = reader::SkipWhite(text, 0);
  if (at >= text.size()) return Fault{at, "The text holds no record: a record begins with \"@\"."};
  if (text[at] != '@') return Fault{at, "Only white space may stand before the record's \"@\"."};
  const std::size_t bracket = reader::EntryBracketAt(text, at);
  if (bracket == kNone)
    return Fault{at, "An entry type and an opening brace must follow the \"@\"."};
  const std::size_t typeStart = reader::SkipWhite(text, at + 1);
  const std::string_view type =
      reader::TrimTrailingWhite(text.substr(typeStart, bracket - typeStart));
  const std::string lowerType = text::ToLower(type);
  if (lowerType == "string")
    return Fault{at, "A @STRING entry defines a macro, not a record: Edit > Macro edits macros."};
  if (typeIndex(lowerType) < 0)
    return Fault{typeStart,
                 "@" + std::string(type) +
                     " is not an entry type of the definitions; choose one the Type list holds."};
  if (auto fault = FindEntryEnd(text, bracket, end)) return fault;
  std::string entry(text.substr(at, end - at));
  // The fields are checked in brace form, as the reader reads them.
  entry[bracket - at] = '{';
  entry.back() = '}';
  if (auto fault = CheckFields(entry, bracket - at))
    return Fault{fault->offset + at, fault->message};
  if (const std::size_t next = reader::FindEntryStart(text, end); next != kNone)
    return Fault{next, "Another entry begins after the record; one record only can stand here."};
  const std::size_t after = reader::SkipWhite(text, end);
  if (after < text.size() && !textAfter)
    return Fault{after, "Only white space may follow the record's closing bracket."};
  return std::nullopt;
}

// Keeps the reader's first complaint and stops the read there.
class FirstComplaint final : public Messages {
 public:
  void Warning(const std::string& text) override { Keep(text); }
  void Message(const std::string& text) override { Keep(text); }
  bool AskYesNo(const std::string& text) override {
    Keep(ReasonOf(text));
    return false;
  }
  Answer AskYesNoCancel(const std::string& text) override {
    Keep(text);
    return Answer::Cancel;
  }
  const std::string& Text() const { return m_text; }

 private:
  void Keep(const std::string& text) {
    if (m_text.empty()) m_text = text.empty() ? std::string("The record cannot be read.") : text;
  }
  // The reader's question names the record and asks whether to go on; the
  // reason stands between those two.
  static std::string ReasonOf(const std::string& question) {
    std::size_t from = question.find('\n');
    if (from == std::string::npos) return question;
    const std::size_t to = question.find("\n\nDo you want");
    while (from < question.size() && question[from] == '\n') ++from;
    return question.substr(from,
                           to == std::string::npos || to < from ? std::string::npos : to - from);
  }

  std::string m_text;
};

RecordSourceRead Failed(std::string_view text, std::size_t offset, std::string message) {
  RecordSourceRead read;
  read.error.message = std::move(message);
  read.error.offset = std::min(offset, text.size());
  LineAndColumn(text, read.error.offset, read.error.line, read.error.column);
  return read;
}

}  // namespace

std::string RecordSourceText(CBibDatabase& records) {
  // With the file's layout kept, a record read from it is shown as it
  // stands there (with the working record's changes made in it).
  if (records.m_pLayout && records.IsOnRecord()) {
    const CBibRecord* stored = records.GetCurrent();
    if (stored && stored->m_source &&
        layout::EntryHash(*stored) == layout::EntryHash(records.m_work) &&
        stored->m_strExtra.str() == records.m_work.m_strExtra.str())
      if (std::optional<std::string> entry = LaidOutEntry(records, records.m_posCurrent)) {
        const std::string_view lineBreak = records.LineBreak();
        if (!stored->m_strExtra.empty())
          ((entry->append(lineBreak)).append(lineBreak)).append(stored->m_strExtra.str());
        return entry->append(lineBreak);
      }
  }
  return RecordText(records);
}

RecordSourceRead ReadRecordSource(const CBibDatabase& records, std::string_view text,
                                  bool keepsTextAfter) {
  FirstComplaint complaint;
  CBibDatabase scratch(&complaint);
  scratch.m_pTypes = records.m_pTypes;
  std::size_t at = 0;
  std::size_t end = 0;
  const auto typeIndex = [&scratch](std::string_view type) { return scratch.TypeIndex(type); };
  if (auto fault = CheckStructure(text, keepsTextAfter, typeIndex, at, end))
    return Failed(text, fault->offset, std::move(fault->message));

  scratch.m_bTranslate = records.m_bTranslate;
  scratch.m_bAccentsAsTeX = records.m_bAccentsAsTeX;
  scratch.m_verbatimFields = records.m_verbatimFields;
  scratch.m_bKeepTogether = records.m_bKeepTogether;
  scratch.m_nBufferSize = records.m_nBufferSize;
  scratch.m_bCrLf = records.m_bCrLf;
  scratch.m_encoding = records.m_encoding;
  try {
    static_cast<void>(ParseRecords(scratch, text));
  } catch (const ReadAbandoned& abandoned) {
    return Failed(text, at, abandoned.what());
  }
  if (!complaint.Text().empty()) return Failed(text, at, complaint.Text());
  if (scratch.GetCount() != 1 || !scratch.m_astrMacroNames.empty())
    return Failed(text, at, "The text does not read as one record.");
  RecordSourceRead read;
  read.record = *scratch.RecordAt(0);
  read.record->m_strLeading.clear();
  return read;
}

void LineAndColumn(std::string_view text, std::size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
}
