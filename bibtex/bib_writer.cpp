#include "bibtex/bib_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bibtex/reader_scan.h"
#include "bibtex/tex_accents.h"
#include "bibtex/value_syntax.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/parallel.h"
#include "model/text.h"

namespace {

// True when a value that begins with a quote, written without enclosing,
// reads back as itself: a concatenation that begins with a quoted part does;
// a braced text that merely begins with a quote ({"Quoted"}, {"a, b} ...)
// would lose its quotes or take the fields after it.
bool ReadsBackBare(std::string_view value) {
  std::string entryEnd(value);
  entryEnd.push_back('}');
  const reader::ScannedValue read = reader::ScanValue(entryEnd, 0);
  return !read.error && !read.marked && read.next == value.size() && read.text == value;
}

// (Looked for in every value written: memchr is many times faster than a
// search for either byte at once.)
bool HasLineBreak(std::string_view text) {
  return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

// Text with each of its line breaks (CR LF, CR or LF) as the file's own:
// a file never gets a line of another kind from a value.
void AppendWithLineBreaks(std::string_view text, std::string_view lineBreak, std::string& out) {
  while (!text.empty()) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) break;
    out.append(text.substr(0, at));
    out.append(lineBreak);
    const std::size_t length = text.substr(at).starts_with("\r\n") ? 2 : 1;
    text.remove_prefix(at + length);
  }
  out.append(text);
}

// White space that ends a value is written as it is held, never folded into
// a line break, so that it reads back the same.
void AppendBraced(std::string_view value, const ValueForm& form, std::string& out) {
  const std::string_view body = reader::TrimTrailingWhite(value);
  out.push_back('{');
  AppendValueText(body, form, out);
  AppendWithLineBreaks(value.substr(body.size()), form.lineBreak, out);
  out.push_back('}');
}

// A raw value that BibTeX cannot read can still be enclosed as a text when
// its braces balance, unless that text would begin with "#": read back, it
// would be taken for a raw value again.
bool CanEncloseRaw(std::string_view raw) {
  const std::string_view text = reader::TrimLeadingWhite(raw);
  return BracesBalance(raw) && (text.empty() || text.front() != '#');
}

}  // namespace

ValueForm ValueFormOf(const CBibDatabase& db, std::string_view name) {
  return {db.m_bAccentsAsTeX, db.m_verbatimFields.Contains(name), db.LineBreak()};
}

void AppendValueText(std::string_view text, const ValueForm& form, std::string& out,
                     std::size_t charsBefore) {
  if (form.verbatim) {
    AppendWithLineBreaks(text, form.lineBreak, out);
    return;
  }
  // A line break the text holds (typed, pasted or set from a script) is
  // made the file's own first; the folds are made so already.
  std::string scratch;
  if (HasLineBreak(text)) {
    AppendWithLineBreaks(text, form.lineBreak, scratch);
    text = scratch;
  }
  if (form.texForms)
    AppendToTeX(text, out, charsBefore, form.lineBreak);
  else
    AppendFolded(text, out, charsBefore, form.lineBreak);
}

// A raw value (a number, a macro name or a concatenation) and a
// concatenation that starts with a quoted part are written bare, the raw
// marker turned into a blank, when BibTeX reads them so; a raw value it
// cannot read goes in braces where it can. Anything else goes in braces.
void AppendFieldValue(std::string_view value, const ValueForm& form, std::string& out) {
  if (value.empty()) {
    out.append("{}");
    return;
  }
  const std::size_t start = out.size();
  if (value.front() == '#') {
    const std::string_view raw = value.substr(1);
    out.push_back(' ');
    AppendValueText(raw, form, out, 1);
    const std::string_view bare = std::string_view(out).substr(start + 1);
    // A TeX form in braces at its start would make it read back as a braced
    // text, not as the raw value it is.
    const bool braceAdded =
        !bare.empty() && bare.front() == '{' && (raw.empty() || raw.front() != '{');
    if ((IsBibTeXValue(bare) && !braceAdded) || !CanEncloseRaw(raw)) return;
    out.resize(start);
    AppendBraced(raw, form, out);
    return;
  }
  if (value.front() == '"' && ReadsBackBare(value)) {
    AppendValueText(value, form, out);
    if (IsBibTeXValue(std::string_view(out).substr(start))) return;
    out.resize(start);
  }
  AppendBraced(value, form, out);
}

namespace {

// A record as the writer sees it: its type name, key, trailing text, and
// field i's name and value. Names end at the first empty one.
//
// WorkingRecord reads the working record through the database, as the
// record clipboard commands need it. StoredRecord reads a record of the list
// directly, giving exactly what the working record would hold after
// LoadRecord(true) made it current: loading a hundred thousand records one
// by one only to write them costs more than writing them.
class WorkingRecord {
 public:
  explicit WorkingRecord(const CBibDatabase& db) : m_db(db) {}
  const std::string& TypeName() const { return m_db.TypeName(); }
  const CBibRecord& Record() const { return m_db.m_work; }
  int Slots() const { return m_db.SlotCount(); }
  std::string_view Name(int i) const { return m_db.FieldName(i); }
  std::string_view Value(int i) const { return m_db.FieldValue(i); }
  bool PresentEmpty(int i) const { return m_db.m_work.IsPresentEmpty(i); }

 private:
  const CBibDatabase& m_db;
};

class StoredRecord {
 public:
  StoredRecord(const CBibDatabase& db, const CBibRecord& record)
      : m_record(record), m_type(TypeOf(db, record)), m_slots(db.SlotCount()) {}
  const std::string& TypeName() const { return m_type.m_strTypeName; }
  const CBibRecord& Record() const { return m_record; }
  int Slots() const { return m_slots; }
  std::string_view Name(int i) const { return i < m_slots ? m_type.FieldRef(i) : std::string_view(); }
  std::string_view Value(int i) const { return i < m_slots ? m_record.FieldRef(i) : std::string_view(); }
  bool PresentEmpty(int i) const { return i < m_slots && m_record.IsPresentEmpty(i); }

 private:
  // The entry type SyncTypes would make current: the definition record of
  // the record's type, the first one for a type out of range. Without
  // definitions the record names its own fields.
  static const CBibRecord& TypeOf(const CBibDatabase& db, const CBibRecord& record) {
    if (!db.m_pTypes) return record;
    const CBibDatabase& types = *db.m_pTypes;
    if (const CBibRecord* type = types.RecordAt(record.m_nType)) return *type;
    if (const CBibRecord* first = types.RecordAt(0)) return *first;
    return types.m_work;
  }

  const CBibRecord& m_record;
  const CBibRecord& m_type;
  int m_slots;
};

template <class Record>
bool IsEmpty(const Record& record) {
  if (!record.Record().m_strKey.empty() || !record.Record().m_strInside.empty()) return false;
  const int slots = record.Slots();
  for (int i = 0; i < slots; ++i)
    if (!record.Value(i).empty() || record.PresentEmpty(i)) return false;
  return true;
}

void AppendBlankLine(std::string_view lineBreak, std::string& out) {
  out.append(lineBreak);
  out.append(lineBreak);
}

// formsAllowed is false where the file's encoding rules TeX forms out.
template <class Record>
void AppendRecordText(const Record& record, const CBibDatabase& db, bool formsAllowed,
                      std::string& out) {
  const std::string_view lineBreak = db.LineBreak();
  out.push_back('@');
  out.append(record.TypeName());
  out.push_back('{');
  out.append(record.Record().m_strKey);
  for (int i = 0;; ++i) {
    const std::string_view name = record.Name(i);
    if (name.empty()) break;
    const std::string_view value = record.Value(i);
    if (value.empty() && !record.PresentEmpty(i)) continue;
    out.push_back(',');
    out.append(lineBreak);
    out.push_back('\t');
    out.append(name);
    out.push_back('=');
    ValueForm form = ValueFormOf(db, name);
    form.texForms = form.texForms && formsAllowed;
    AppendFieldValue(value, form, out);
  }
  // What the reader could not take stays where other programs met it: after
  // the fields, the comma before it kept.
  const std::string& inside = record.Record().m_strInside;
  if (!inside.empty()) {
    out.push_back(',');
    out.append(lineBreak);
    out.append(inside);
  }
  out.append(lineBreak);
  out.push_back('}');
  AppendBlankLine(lineBreak, out);
  const std::string& extra = record.Record().m_strExtra;
  if (!extra.empty()) {
    out.append(extra);
    AppendBlankLine(lineBreak, out);
  }
}

// Macro values are written as stored; the enclosing is chosen so that the
// reader gets the same value back: raw values and concatenations that begin
// with a quoted part bare (as fields) when BibTeX reads them so, a value
// holding a quote in braces, others quoted. A raw value BibTeX cannot read
// is enclosed as a text where it can.
void AppendMacro(std::string_view name, std::string_view value, std::string_view lineBreak,
                 std::string& out) {
  out.append("@STRING{ ");
  out.append(name);
  out.append(" = ");
  if (!value.empty() && value.front() == '#' &&
      (IsBibTeXValue(value.substr(1)) || !CanEncloseRaw(value.substr(1)))) {
    out.push_back(' ');
    out.append(value.substr(1));
    out.append("}");
    out.append(lineBreak);
    return;
  }
  if (!value.empty() && value.front() == '#') value.remove_prefix(1);
  if (!value.empty() && value.front() == '"' && ReadsBackBare(value) && IsBibTeXValue(value)) {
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
  out.push_back('}');
  out.append(lineBreak);
}

// A file that keeps bytes that are not UTF-8 is read as UTF-8 only while
// its characters of several bytes are at least as many as those bytes.
// Whether it still is when the listed characters of its values are written
// as TeX forms (so also when no stray byte is left); if not, every
// character is written as it is, else the next read would take the file for
// one of a code page and change its stray bytes.
bool FormsKeepStrayBytesReadable(const CBibDatabase& db) {
  const char32_t strayFirst = text::StrayByteCharacter(0x80);
  const char32_t strayLast = text::StrayByteCharacter(0xFF);
  std::size_t stray = 0;
  std::size_t multiByte = 0;
  auto count = [&](std::string_view utf8, bool value) {
    for (std::size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      const std::size_t length = std::min(text::SequenceLength(lead), utf8.size() - i);
      char32_t c = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += length;
      if (c < 0x80 || (value && HasTeXForm(c))) continue;
      ++(c >= strayFirst && c <= strayLast ? stray : multiByte);
    }
  };
  count(db.m_strPreamble, false);
  count(db.m_strTrailingText, false);
  count(db.m_strUnreadText, false);
  for (const std::string& name : db.m_astrMacroNames) count(name, false);
  for (const std::string& value : db.m_astrMacroValues) count(value, false);
  for (int k = 0; k < db.GetCount(); ++k) {
    const StoredRecord record(db, *db.RecordAt(k));
    count(record.Record().m_strExtra, false);
    count(record.Record().m_strLeading, false);
    count(record.Record().m_strInside, false);
    if (IsEmpty(record)) continue;
    count(record.Record().m_strKey, false);
    for (int i = 0; !record.Name(i).empty(); ++i)
      count(record.Value(i), !db.m_verbatimFields.Contains(record.Name(i)));
  }
  return stray <= multiByte;
}

// Whether everything WriteFile would write fits the encoding.
bool DatabaseFits(const CBibDatabase& db, const text::Encoding& encoding) {
  auto fits = [&encoding](std::string_view utf8) { return text::CanEncode(utf8, encoding); };
  // Field values written with accented Latin letters as TeX forms fit when
  // their written form does.
  std::string written;
  auto valueFits = [&](std::string_view name, std::string_view value) {
    if (fits(value)) return true;
    const ValueForm form = ValueFormOf(db, name);
    if (!form.texForms || form.verbatim) return false;
    ToTeX(value, written);
    return fits(written);
  };
  if (!fits(db.m_strPreamble) || !fits(db.m_strTrailingText) || !fits(db.m_strUnreadText)) return false;
  for (const std::string& name : db.m_astrMacroNames)
    if (!fits(name)) return false;
  for (const std::string& value : db.m_astrMacroValues)
    if (!fits(value)) return false;
  for (int k = 0; k < db.GetCount(); ++k) {
    const StoredRecord record(db, *db.RecordAt(k));
    if (!fits(record.Record().m_strExtra) || !fits(record.Record().m_strLeading) ||
        !fits(record.Record().m_strInside))
      return false;
    if (IsEmpty(record)) continue;
    if (!fits(record.Record().m_strKey) || !fits(record.TypeName())) return false;
    for (int i = 0; !record.Name(i).empty(); ++i)
      if (!fits(record.Name(i)) || !valueFits(record.Name(i), record.Value(i))) return false;
  }
  return true;
}

// Collects UTF-8 text and hands it to the sink in large pieces, encoded.
// Pieces are only cut between whole texts, never inside a character.
class ChunkedOutput {
 public:
  ChunkedOutput(ByteSink& sink, const text::Encoding& encoding)
      : m_sink(sink), m_encoding(encoding), m_bAsIs(encoding == text::Encoding::Utf8()) {
    m_buffer.reserve(kChunkSize + kChunkSize / 4);
  }

  std::string& Buffer() { return m_buffer; }

  void FlushWhenFull() {
    if (m_buffer.size() >= kChunkSize) Flush();
  }

  void Flush() {
    if (m_buffer.empty()) return;
    WriteEncoded(m_buffer);
    m_buffer.clear();
  }

  /// Adds whole texts made elsewhere: in the buffer while they are small
  /// beside a piece, else straight after it.
  void AppendWhole(std::string_view text) {
    if (m_buffer.size() + text.size() <= kChunkSize) {
      m_buffer.append(text);
      FlushWhenFull();
      return;
    }
    Flush();
    WriteEncoded(text);
  }

 private:
  void WriteEncoded(std::string_view text) {
    if (m_bAsIs) {
      m_sink.Write(text);
      return;
    }
    // A large text is encoded a piece at a time, cut between characters, so
    // that it is never held a second time whole.
    while (!text.empty()) {
      std::size_t cut = std::min(text.size(), kChunkSize);
      while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
      const std::optional<std::string> bytes = text::Encode(text.substr(0, cut), m_encoding);
      if (!bytes) throw std::logic_error("text changed its encoding while being written");
      m_sink.Write(*bytes);
      text.remove_prefix(cut);
    }
  }

  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  ByteSink& m_sink;
  text::Encoding m_encoding;
  bool m_bAsIs;  // UTF-8 written as it is held
  std::string m_buffer;
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : m_out(out) {}
  void Write(std::string_view bytes) override { m_out.append(bytes); }

 private:
  std::string& m_out;
};

// The text a macro was written as in the file read, when it still has the
// value read from that text; null otherwise. i is where it is looked for
// first: unless macros were added or removed, at its own place.
const MacroAsRead* MacroAsWritten(const CBibDatabase& db, std::size_t i, std::string_view name,
                                  std::string_view value) {
  const std::vector<MacroAsRead>& read = db.m_macrosAsRead;
  const auto same = [&](const MacroAsRead& macro) {
    return macro.name == name && macro.value == value;
  };
  if (i < read.size() && same(read[i])) return &read[i];
  for (const MacroAsRead& macro : read)
    if (same(macro)) return &macro;
  return nullptr;
}

// A macro keeps the text the file wrote it with while its value is the one
// read from that text; a new or changed one holding characters beyond
// ASCII has them written as the writer writes text.
void AppendMacroAt(const CBibDatabase& db, std::size_t i, std::string_view name,
                   std::string_view value, std::string& out) {
  if (const MacroAsRead* read = MacroAsWritten(db, i, name, value)) {
    AppendMacro(name, read->written, db.LineBreak(), out);
    return;
  }
  const bool ascii =
      std::all_of(value.begin(), value.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || value.front() == '#') {
    AppendMacro(name, value, db.LineBreak(), out);
    return;
  }
  std::string text;
  AppendValueText(value, ValueForm{db.m_bAccentsAsTeX, false, db.LineBreak()}, text);
  AppendMacro(name, text, db.LineBreak(), out);
}

void AppendMacros(const CBibDatabase& db, std::string& out) {
  for (std::size_t i = 0; i < db.m_astrMacroNames.size(); ++i) {
    const std::string& value = i < db.m_astrMacroValues.size() ? db.m_astrMacroValues[i] : std::string();
    AppendMacroAt(db, i, db.m_astrMacroNames[i], value, out);
  }
}

// The preamble text with the macros inside it: after the free text it
// begins with and before its first entry. An entry there (one of a type
// the definitions lack, such as @preamble) may use the macros, and BibTeX
// knows a macro only from its definition on. (A large preamble goes out
// as it is held, never copied.)
void AppendPreambleAndMacros(const CBibDatabase& db, ChunkedOutput& out) {
  const std::string_view preamble = db.m_strPreamble;
  const std::string_view lineBreak = db.LineBreak();
  const std::size_t firstEntry = reader::FindEntryStart(preamble, 0);
  if (firstEntry == reader::kNone) {
    if (!preamble.empty()) {
      out.AppendWhole(preamble);
      out.AppendWhole(lineBreak);
    }
    AppendMacros(db, out.Buffer());
    return;
  }
  const std::string_view freeText = preamble.substr(0, firstEntry);
  out.AppendWhole(freeText);
  if (!freeText.empty() && freeText.back() != '\n' && !db.m_astrMacroNames.empty())
    out.AppendWhole(lineBreak);
  AppendMacros(db, out.Buffer());
  out.AppendWhole(preamble.substr(firstEntry));
  out.AppendWhole(lineBreak);
}

void AppendStoredRecord(const CBibDatabase& db, int k, bool formsAllowed, std::string& out) {
  const StoredRecord record(db, *db.RecordAt(k));
  // The free text that stood before the record in the file goes before it
  // wherever the record now stands.
  const std::string& leading = record.Record().m_strLeading;
  if (!leading.empty()) {
    out.append(leading);
    AppendBlankLine(db.LineBreak(), out);
  }
  if (!IsEmpty(record)) {
    AppendRecordText(record, db, formsAllowed, out);
  } else if (!record.Record().m_strExtra.empty()) {
    // The text that followed an empty record in the file stays.
    out.append(record.Record().m_strExtra);
    AppendBlankLine(db.LineBreak(), out);
  }
}

// A record's text depends on nothing but the record and its type, so the
// records are written on every core: a round of ranges at a time, each
// range into a text of its own, which go out in their order. Only a round's
// text is ever held beside the records.
void AppendRecordsOnEveryCore(const CBibDatabase& db, bool formsAllowed, ChunkedOutput& out) {
  constexpr std::size_t kRecordsPerRange = 1024;
  const auto count = static_cast<std::size_t>(db.GetCount());
  const unsigned threads = parallel::ThreadsOr(db.m_nThreads);
  const std::size_t round = threads * kRecordsPerRange;
  std::vector<std::string> texts;
  for (std::size_t first = 0; first < count; first += round) {
    const std::size_t inRound = std::min(round, count - first);
    // The texts keep their room from round to round.
    texts.resize(parallel::RangeCount(inRound, kRecordsPerRange, threads));
    for (std::string& text : texts) text.clear();
    parallel::ForRangeCount(inRound, texts.size(), [&](std::size_t r, std::size_t begin, std::size_t end) {
      for (std::size_t k = first + begin; k < first + end; ++k)
        AppendStoredRecord(db, static_cast<int>(k), formsAllowed, texts[r]);
    });
    for (const std::string& text : texts) out.AppendWhole(text);
  }
}

void WriteAll(const CBibDatabase& db, ByteSink& sink, const text::Encoding& encoding) {
  const std::string_view lineBreak = db.LineBreak();
  // A UTF-16 file begins with its byte order mark, which its text lacks.
  if (const std::string_view mark = encoding.ByteOrderMark(); !mark.empty()) sink.Write(mark);
  ChunkedOutput out(sink, encoding);
  std::string& buffer = out.Buffer();
  AppendPreambleAndMacros(db, out);
  out.FlushWhenFull();

  const bool formsAllowed = !encoding.KeepsStrayBytes() || FormsKeepStrayBytesReadable(db);

  if (parallel::ThreadsOr(db.m_nThreads) > 1) {
    AppendRecordsOnEveryCore(db, formsAllowed, out);
  } else {
    for (int k = 0; k < db.GetCount(); ++k) {
      AppendStoredRecord(db, k, formsAllowed, buffer);
      out.FlushWhenFull();
    }
  }

  if (!db.m_strTrailingText.empty()) {
    buffer.append(db.m_strTrailingText);
    AppendBlankLine(lineBreak, buffer);
  }
  if (!db.m_strUnreadText.empty()) {
    out.AppendWhole(db.m_strUnreadText);
    out.AppendWhole(lineBreak);
  }
  out.Flush();
}

}  // namespace

bool IsEmptyRecord(const CBibDatabase& db) { return IsEmpty(WorkingRecord(db)); }

std::string RecordText(CBibDatabase& db) {
  std::string out;
  const WorkingRecord record(db);
  if (IsEmpty(record)) return out;
  AppendRecordText(record, db, true, out);
  return out;
}

void WriteFile(CBibDatabase& db, ByteSink& sink, text::Encoding* written) {
  // The encoding is settled before the first byte goes out, so a file is
  // never written partly in one encoding and partly in another.
  text::Encoding encoding = db.m_encoding;
  if (!encoding.IsUtf8() && !DatabaseFits(db, encoding)) encoding = text::Encoding::Utf8();
  if (written) *written = encoding;

  // The records are read straight from the list, so the cursor never moves
  // and a failed write leaves the database as it was. After a write the
  // working record is the current record again, with the definitions on its
  // type, as the caller stored it.
  WriteAll(db, sink, encoding);
  db.LoadRecord(true);
}

std::string WriteFileToString(CBibDatabase& db) {
  std::string bytes;
  StringSink sink(bytes);
  WriteFile(db, sink);
  return bytes;
}

void AppendWrittenValue(const CBibDatabase& db, std::string_view name, std::string_view value,
                        std::string& out, bool texForms) {
  ValueForm form = ValueFormOf(db, name);
  form.texForms = form.texForms && texForms;
  AppendFieldValue(value, form, out);
}

void AppendWrittenRecord(const CBibDatabase& db, int k, bool withLeading, std::string& out) {
  if (withLeading) {
    AppendStoredRecord(db, k, true, out);
    return;
  }
  const StoredRecord record(db, *db.RecordAt(k));
  if (!IsEmpty(record)) AppendRecordText(record, db, true, out);
}

void AppendWrittenMacro(const CBibDatabase& db, std::string_view name, std::string_view value,
                        std::string& out) {
  AppendMacroAt(db, db.m_macrosAsRead.size(), name, value, out);
}
