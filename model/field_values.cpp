/*
 * Finds a field's slot for every entry type in advance, and turns stored values into the text they
 * stand for. FieldSlots scans the type definitions once, after which each lookup is an index by
 * the record's type. ExpandedValue cuts a raw value into pieces, and AppendPiece and
 * AppendExpanded call each other for macros within macros, adding to one output string.
 */
#include "model/field_values.h"

#include "model/bib_database.h"
#include "model/text.h"

namespace {

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Macro names match in any letter case.
bool SameMacroName(std::string_view a, std::string_view b) {
  // Names beyond ASCII are lowered as whole strings before any length is compared, since lowering
  // can change the number of bytes.
  if (!text::IsAscii(a) || !text::IsAscii(b)) return text::ToLower(a) == text::ToLower(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::AsciiLower(a[i]) != text::AsciiLower(b[i])) return false;
  return true;
}

// Macros may name macros; a file whose macros name each other in a circle
// must not take the expansion round it for ever.
constexpr int kMacroDepth = 16;

void AppendExpanded(const CBibDatabase& records, std::string_view value, int depth, std::string& out);

void AppendPiece(const CBibDatabase& records, std::string_view piece, int depth, std::string& out) {
  piece = Trimmed(piece);
  if (piece.empty()) return;
  if ((piece.front() == '{' && piece.back() == '}') || (piece.front() == '"' && piece.back() == '"')) {
    // A lone quote is both front and back of its piece; the size test keeps size - 2 from wrapping
    // round, and the piece adds nothing.
    if (piece.size() >= 2) out += piece.substr(1, piece.size() - 2);
    return;
  }
  if (piece.find_first_not_of("0123456789") == std::string_view::npos) {
    out += piece;
    return;
  }
  // Quoted, braced and numeric pieces are done by now, so the limit stops macros only, and a
  // circle ends without adding more text.
  if (depth >= kMacroDepth) return;
  // The two lists run in parallel, and the first of several macros with the same name wins.
  for (std::size_t m = 0; m < records.m_astrMacroNames.size() && m < records.m_astrMacroValues.size(); ++m) {
    if (SameMacroName(records.m_astrMacroNames[m], piece)) {
      AppendExpanded(records, records.m_astrMacroValues[m], depth + 1, out);
      return;
    }
  }
}

void AppendExpanded(const CBibDatabase& records, std::string_view value, int depth, std::string& out) {
  if (value.empty() || value.front() != '#') {
    out += value;
    return;
  }
  value.remove_prefix(1);
  int braces = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '{') ++braces;
    if (c == '}' && braces > 0) --braces;
    if (c == '"' && braces == 0) quoted = !quoted;
    // A "#" inside braces or quotes is text. `#jan # {a#b}` splits once, into "jan" and "{a#b}",
    // and gives jan's text followed by "a#b".
    if (c == '#' && braces == 0 && !quoted) {
      AppendPiece(records, value.substr(start, i - start), depth, out);
      start = i + 1;
    }
  }
  AppendPiece(records, value.substr(start), depth, out);
}

}  // namespace

FieldSlots::FieldSlots(const CBibDatabase& records, std::string_view name) {
  const CBibDatabase* types = records.m_pTypes;
  if (!types) return;
  // Types without the field keep -1.
  m_slots.assign(static_cast<std::size_t>(types->GetCount()), -1);
  for (int t = 0; t < types->GetCount(); ++t) {
    const CBibRecord& type = *types->RecordAt(t);
    for (int i = 0; i < type.FieldCount() && !type.FieldRef(i).empty(); ++i) {
      // The comparison is exact, unlike the one in SlotOfField, so name must be in the letter case
      // of the definition.
      if (type.FieldRef(i) == name) {
        m_slots[static_cast<std::size_t>(t)] = i;
        break;
      }
    }
  }
}

int FieldSlots::SlotOf(int type) const {
  // Types added after construction are out of range here and give -1; build a new object to see
  // them.
  if (type < 0 || static_cast<std::size_t>(type) >= m_slots.size()) return -1;
  return m_slots[static_cast<std::size_t>(type)];
}

std::string_view FieldSlots::ValueOf(const CBibRecord& record) const {
  const int slot = SlotOf(record.m_nType);
  return slot < 0 ? std::string_view() : record.FieldRef(slot);
}

std::string ExpandedValue(const CBibDatabase& records, std::string_view value) {
  std::string out;
  AppendExpanded(records, value, 0, out);
  return out;
}
