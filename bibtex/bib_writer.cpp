#include "bibtex/bib_writer.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "bibtex/tex_accents.h"
#include "model/bib_database.h"
#include "model/text.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlankLine = "\r\n\r\n";

// A field value, enclosed as the reader expects it back: a raw value (a
// number, a macro name or a concatenation) bare with its marker turned into
// a blank, a value that starts with a quote bare, anything else in braces.
void AppendFieldValue(std::string_view value, std::string& out) {
  if (value.front() == '#') {
    out.push_back(' ');
    AppendToTeX(value.substr(1), out, 1);
    return;
  }
  if (value.front() == '"') {
    AppendToTeX(value, out);
    return;
  }
  out.push_back('{');
  AppendToTeX(value, out);
  out.push_back('}');
}

void AppendRecordText(const CBibDatabase& db, std::string& out) {
  out.push_back('@');
  out.append(db.TypeName());
  out.push_back('{');
  out.append(db.m_work.m_strKey);
  for (int i = 0;; ++i) {
    const std::string& name = db.FieldName(i);
    if (name.empty()) break;
    const std::string& value = db.FieldValue(i);
    if (value.empty()) continue;
    out.append(",\r\n\t");
    out.append(name);
    out.push_back('=');
    AppendFieldValue(value, out);
  }
  out.append("\r\n}\r\n\r\n");
  if (!db.m_work.m_strExtra.empty()) {
    out.append(db.m_work.m_strExtra);
    out.append(kBlankLine);
  }
}

// Macro values are written as stored; the enclosing is chosen so that the
// reader gets the same value back: raw values and values that begin with a
// quote bare (as fields), a value holding a quote in braces, others quoted.
void AppendMacro(std::string_view name, std::string_view value, std::string& out) {
  out.append("@STRING{ ");
  out.append(name);
  out.append(" = ");
  if (!value.empty() && value.front() == '#') {
    out.push_back(' ');
    out.append(value.substr(1));
  } else if (!value.empty() && value.front() == '"') {
    out.append(value);
  } else if (value.find('"') != std::string_view::npos) {
    out.push_back('{');
    out.append(value);
    out.push_back('}');
  } else {
    out.push_back('"');
    out.append(value);
    out.push_back('"');
  }
  out.append("}\r\n");
}

// True when every character of a UTF-8 text has a Windows-1252 byte.
bool FitsWindows1252(std::string_view utf8) {
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = text::SequenceLength(b);
    // U+00A0..U+00FF (lead bytes C2 A0.. and C3) are the code page's own
    // upper half; everything else is looked up.
    if (length == 2 && i + 1 < n && (b == 0xC3 || (b == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) >= 0xA0))) {
      i += 2;
      continue;
    }
    if (!text::Encode(utf8.substr(i, length), text::Encoding::Windows1252)) return false;
    i += length;
  }
  return true;
}

// Whether everything WriteFile would write fits Windows-1252. Walks the list
// directly, naming fields as FieldName does after SyncTypes, so that the
// cursor and the working records stay untouched.
bool DatabaseFitsWindows1252(const CBibDatabase& db) {
  if (!FitsWindows1252(db.m_strPreamble) || !FitsWindows1252(db.m_strUnreadText)) return false;
  for (const std::string& name : db.m_astrMacroNames)
    if (!FitsWindows1252(name)) return false;
  for (const std::string& value : db.m_astrMacroValues)
    if (!FitsWindows1252(value)) return false;
  const int slots = db.SlotCount();
  for (int k = 0; k < db.GetCount(); ++k) {
    const CBibRecord& r = *db.RecordAt(k);
    if (!FitsWindows1252(r.m_strExtra) || !FitsWindows1252(r.m_strKey)) return false;
    const CBibRecord* type = db.m_pTypes ? db.m_pTypes->RecordAt(r.m_nType) : &r;
    if (type == nullptr) continue;
    if (!FitsWindows1252(type->m_strTypeName)) return false;
    for (int i = 0; i < slots; ++i) {
      const std::string& name = type->FieldRef(i);
      if (name.empty()) break;
      if (!FitsWindows1252(name) || !FitsWindows1252(r.FieldRef(i))) return false;
    }
  }
  return true;
}

// Collects UTF-8 text and hands it to the sink in large pieces, encoded.
// Pieces are only cut between whole texts, never inside a character.
class ChunkedOutput {
 public:
  ChunkedOutput(ByteSink& sink, text::Encoding encoding) : m_sink(sink), m_encoding(encoding) {
    m_buffer.reserve(kChunkSize + kChunkSize / 4);
  }

  std::string& Buffer() { return m_buffer; }

  void FlushWhenFull() {
    if (m_buffer.size() >= kChunkSize) Flush();
  }

  void Flush() {
    if (m_buffer.empty()) return;
    if (m_encoding == text::Encoding::Utf8) {
      m_sink.Write(m_buffer);
    } else {
      const std::optional<std::string> bytes = text::Encode(m_buffer, m_encoding);
      if (!bytes) throw std::logic_error("text changed its encoding while being written");
      m_sink.Write(*bytes);
    }
    m_buffer.clear();
  }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  ByteSink& m_sink;
  text::Encoding m_encoding;
  std::string m_buffer;
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : m_out(out) {}
  void Write(std::string_view bytes) override { m_out.append(bytes); }

 private:
  std::string& m_out;
};

void WriteAll(CBibDatabase& db, ByteSink& sink, text::Encoding encoding) {
  ChunkedOutput out(sink, encoding);
  std::string& buffer = out.Buffer();
  if (!db.m_strPreamble.empty()) {
    buffer.append(db.m_strPreamble);
    buffer.append(kLineEnd);
  }
  for (std::size_t i = 0; i < db.m_astrMacroNames.size(); ++i) {
    const std::string& value = i < db.m_astrMacroValues.size() ? db.m_astrMacroValues[i] : std::string();
    AppendMacro(db.m_astrMacroNames[i], value, buffer);
  }
  out.FlushWhenFull();

  if (!db.IsEmpty()) {
    db.GoFirst(true);
    for (;;) {
      if (!IsEmptyRecord(db)) {
        AppendRecordText(db, buffer);
      } else if (!db.m_work.m_strExtra.empty()) {
        // The text that followed an empty record in the file stays.
        buffer.append(db.m_work.m_strExtra);
        buffer.append(kBlankLine);
      }
      out.FlushWhenFull();
      if (db.IsLast()) break;
      db.GoNext(true);
    }
  }

  if (!db.m_strUnreadText.empty()) {
    buffer.append(db.m_strUnreadText);
    buffer.append(kLineEnd);
  }
  out.Flush();
}

}  // namespace

bool IsEmptyRecord(const CBibDatabase& db) {
  if (!db.m_work.m_strKey.empty()) return false;
  const int slots = db.SlotCount();
  for (int i = 0; i < slots; ++i)
    if (!db.FieldValue(i).empty()) return false;
  return true;
}

std::string RecordText(CBibDatabase& db) {
  std::string out;
  if (IsEmptyRecord(db)) return out;
  AppendRecordText(db, out);
  return out;
}

void WriteFile(CBibDatabase& db, ByteSink& sink) {
  // The encoding is settled before the first byte goes out, so a file is
  // never written partly in one encoding and partly in another.
  text::Encoding encoding = db.m_encoding;
  if (encoding != text::Encoding::Utf8 && !DatabaseFitsWindows1252(db)) encoding = text::Encoding::Utf8;

  db.SaveCursor();
  // Whatever happens to the sink, the cursor and the working record end as
  // they began.
  const auto restore = [&db] {
    db.RestoreCursor();
    db.LoadRecord(false);
    db.LoadRecord(true);
  };
  try {
    WriteAll(db, sink, encoding);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

std::string WriteFileToString(CBibDatabase& db) {
  std::string bytes;
  StringSink sink(bytes);
  WriteFile(db, sink);
  return bytes;
}
