#include "bibtex/bib_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bibtex/bib_writer.h"
#include "bibtex/layout_source.h"
#include "bibtex/parallel_read.h"
#include "bibtex/reader_messages.h"
#include "bibtex/reader_scan.h"
#include "bibtex/tex_accents.h"
#include "bibtex/text_reader.h"
#include "bibtex/value_syntax.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

using reader::kNone;

// Longest name, key or type a read accepts, in characters.
constexpr std::int64_t kNameLimit = 10000;

void Warn(const CBibDatabase& db, const std::string& text) {
  if (Messages* messages = db.GetMessages()) messages->Warning(text);
}

// Free text between entries waits in the database's trailing text for the
// record after it, which takes it as its leading text (TakeTextBefore);
// what no record takes is the text after the last record.
void AddTextBetween(CBibDatabase& db, std::string_view text) {
  std::string& waiting = db.m_strTrailingText;
  if (!waiting.empty()) waiting += db.LineBreak();
  waiting += text;
}

void TakeTextBefore(CBibDatabase& db, CBibRecord& record) {
  if (db.m_strTrailingText.empty()) return;
  record.m_strLeading = std::move(db.m_strTrailingText);
  db.m_strTrailingText.clear();
}

// Without anyone to ask, the read goes on as if every answer were Yes.
bool AskToContinue(const CBibDatabase& db, const std::string& text) {
  Messages* messages = db.GetMessages();
  return !messages || messages->AskYesNo(text);
}

// The ASCII characters a field name may hold, each with its lower case; 0
// for any other byte (white space, those CheckKey refuses, and the bytes of
// other characters).
struct PlainNameChars {
  char lower[256] = {};
  constexpr PlainNameChars() {
    for (int c = 0x21; c < 0x7F; ++c)
      if (!reader::IsForbiddenInKey(static_cast<char>(c)))
        lower[c] = text::AsciiLower(static_cast<char>(c));
  }
};
constexpr PlainNameChars kPlainNameChars;

// The extent of the entry whose "@" is at position at, as ReadFile and Paste
// take it: up to the bracket that closes the entry's opening bracket, where
// only brackets of the entry's own kind count.
struct EntrySpan {
  std::size_t end = 0;  // one past the closing bracket, or the text's size
  bool closed = false;
  bool parenthesis = false;
  std::size_t bracket = 0;
};

// The entry's opening bracket is at bracket. Of an entry in brace form,
// braces gets its top-level braces, as positions from at.
EntrySpan FindEntrySpan(std::string_view text, std::size_t at, std::size_t bracket,
                        reader::TopLevelBraces& braces) {
  EntrySpan span;
  span.bracket = bracket;
  span.parenthesis = text[span.bracket] == '(';
  const char open = span.parenthesis ? '(' : '{';
  const char close = span.parenthesis ? ')' : '}';
  braces.Clear();
  int depth = 1;
  for (std::size_t i = span.bracket + 1;; ++i) {
    i = reader::FindEither(text, i, open, close);
    if (i >= text.size()) break;
    if (text[i] == open) {
      if (depth == 1 && !span.parenthesis) braces.Open(i - at);
      ++depth;
    } else if (--depth == 1) {
      if (!span.parenthesis) braces.CloseLast(i - at);
    } else if (depth == 0) {
      span.end = i + 1;
      span.closed = true;
      return span;
    }
  }
  span.end = text.size();
  return span;
}

// The entry text handed to the parser: an entry in parenthesis form is given
// braces in place of its own brackets.
std::string_view EntryText(std::string_view text, std::size_t at, const EntrySpan& span,
                           std::string& buffer) {
  const std::string_view entry = text.substr(at, span.end - at);
  if (!span.parenthesis) return entry;
  buffer.assign(entry);
  buffer[span.bracket - at] = '{';
  if (span.closed) buffer.back() = '}';
  return buffer;
}

// Parses entry texts into a database. An entry text runs from the "@" of one
// entry to its closing "}" (an entry in parenthesis form has been given
// braces); it may hold further entries where a record's closing brace was
// forgotten. Positions are byte offsets into the entry text, which stays
// untouched while it is parsed.
class EntryParser {
 public:
  explicit EntryParser(CBibDatabase& db) : m_db(db), m_definitions(db.m_pTypes == nullptr) {}

  /// entry begins with the "@" of an entry. False when the user chose to
  /// stop; stoppedAt is then the position of the "@" of the entry that was
  /// being read. asWritten is the entry as the file has it (its own
  /// brackets), of the same length; entries kept as text are taken from it.
  bool ParseEntryText(std::string_view entry, std::size_t& stoppedAt,
                      std::string_view asWritten, const reader::TopLevelBraces& braces) {
    const std::string_view written = asWritten.size() == entry.size() ? asWritten : entry;
    m_text = entry;
    m_braces = &braces;
    m_asWritten = written;
    m_pos = 0;
    m_bUnclosedParenthesis = false;
    m_resumeAt = kNone;
    while (m_pos != kNone) {
      const std::size_t at = m_pos;
      m_entryStart = at;
      bool goOn = true;
      if (at > 0 && entry[reader::EntryBracketAt(entry, at)] == '(') {
        goOn = ParseParenthesisEntryInside(entry, at, stoppedAt);
        m_text = entry;
        m_braces = &braces;
        m_asWritten = written;
        if (!goOn) return false;
      } else {
        // An entry that begins inside another one is read up to its own
        // closing brace, as it is read once it stands on its own in a saved
        // file; the text after it is text between entries.
        m_text = entry.substr(0, at > 0 ? OwnEnd(entry, at) : entry.size());
        goOn = ParseEntry();
        m_text = entry;
        if (!goOn) {
          stoppedAt = at;
          return false;
        }
      }
      const std::size_t next = FindEntryInside(m_pos);
      if (m_resumeAt != kNone) {
        KeepTextBetween(m_pos, m_resumeAt);
        return true;
      }
      KeepTextBetween(m_pos, next);
      m_pos = next;
    }
    return true;
  }

  /// After ParseEntryText: where the file is to be read on as text outside
  /// entries (see FindEntryInside), as a position in the entry text; kNone
  /// when the whole entry text has been read.
  std::size_t ResumeAt() const { return m_resumeAt; }

  /// An entry in parenthesis form at position at inside entry, closed
  /// there (see FindEntryInside), read as an entry text of its own, with
  /// braces for its brackets, as it is read from a saved file; the cursor
  /// then follows it in entry. False when the user chose to stop.
  bool ParseParenthesisEntryInside(std::string_view entry, std::size_t at, std::size_t& stoppedAt) {
    reader::TopLevelBraces braces;
    const EntrySpan span = FindEntrySpan(entry, at, reader::EntryBracketAt(entry, at), braces);
    std::string buffer;
    const std::string_view text = EntryText(entry, at, span, buffer);
    ++m_nDepth;
    std::size_t stoppedInside = 0;
    // The inner read points the parser at this function's text and braces;
    // it points back at the outer entry's before they go.
    const std::string_view outerText = m_text;
    const reader::TopLevelBraces* const outerBraces = m_braces;
    const std::string_view outerWritten = m_asWritten;
    const bool goOn =
        ParseEntryText(text, stoppedInside, m_asWritten.substr(at, span.end - at), braces);
    m_text = outerText;
    m_braces = outerBraces;
    m_asWritten = outerWritten;
    --m_nDepth;
    m_bUnclosedParenthesis = false;
    if (!goOn) {
      stoppedAt = at + stoppedInside;
      return false;
    }
    m_pos = span.end;
    return true;
  }

  /// One past the closing brace of the entry in brace form whose "@" is at
  /// position at of text; the text's size when it has none.
  static std::size_t OwnEnd(std::string_view text, std::size_t at) {
    const std::size_t bracket = reader::EntryBracketAt(text, at);
    if (bracket == kNone) return text.size();
    const std::size_t close = reader::FindUnmatchedClose(text, bracket + 1);
    return close == kNone ? text.size() : close + 1;
  }

  /// The record this parser stored last, if any.
  CBibRecord* LastRead() const { return m_lastRead; }
  /// For a read that goes on after records read before it.
  void SetLastRead(CBibRecord* record) { m_lastRead = record; }

 private:
  // One entry at the "@" at m_pos. False when the user chose to stop.
  bool ParseEntry() {
    ++m_pos;
    std::size_t typeStart = 0;
    const std::string type = text::ToLower(ReadName('{', typeStart));
    if (type == "string") {
      ParseStrings();
      return true;
    }
    if (m_definitions) {
      m_db.AddRecord(false, false);
      m_db.m_work.m_strTypeName = type;
    } else {
      const int index = m_db.TypeIndex(type);
      if (index < 0) {
        KeepAsText();
        return true;
      }
      if (m_db.m_bAppend)
        m_db.AddRecord(false, false);
      else
        m_db.InsertRecord(false);
      m_db.m_work.m_nType = index;
      m_db.SyncTypes();
    }
    m_db.m_work.m_strKey = ReadKey();
    m_bKeepAsWritten = false;
    m_bInsideComma = false;
    if (!m_definitions) CheckKeyReadsBack();
    m_seen.assign(static_cast<std::size_t>(std::max(m_db.SlotCount(), 0)), 0);

    for (int n = 0;; ++n) {
      const bool more = ParseField(n);
      if (!AskAboutPendingError()) return false;
      if (!more) break;
    }
    // The closing brace of an entry read inside another one is its own; the
    // one of the entry around it follows.
    if (m_entryStart > 0 && m_pos < m_text.size() && m_text[m_pos] == '}') ++m_pos;
    if (!m_definitions) {
      if (!m_bKeepAsWritten && !BracesBalance(m_db.m_work.m_strInside.str())) {
        KeepAsWritten(reader::kInsideTextUnbalanced);
        if (!AskAboutPendingError()) return false;
      }
      if (m_bKeepAsWritten) DropKeyAndFields();
      // A record without key and fields keeps its whole entry as text, which
      // holds what was kept inside it too.
      RareText inside = std::move(m_db.m_work.m_strInside);
      if (IsEmptyRecord(m_db))
        KeepEmptyEntry();
      else
        m_db.m_work.m_strInside = std::move(inside);
    }
    m_db.StoreRecord();
    m_lastRead = m_db.GetCurrent();
    if (!m_definitions && m_lastRead) TakeTextBefore(m_db, *m_lastRead);
    if (!m_db.m_bAppend) m_db.GoNext(true);
    return true;
  }

  // Asks about the pending error, if there is one, and clears it. False when
  // the user chose to stop: the record stays in the list as it was created,
  // and the working record follows it so that a later store cannot fill it.
  bool AskAboutPendingError() {
    if (m_db.m_strError.empty()) return true;
    const std::string question =
        reader::PossibleErrorQuestion(m_db.m_nRecord, m_db.m_work.m_strKey, m_db.m_strError);
    m_db.m_strError.clear();
    if (AskToContinue(m_db, question)) return true;
    m_db.LoadRecord(true);
    return false;
  }

  // A key BibTeX cannot read (more text before its comma, or braces that do
  // not pair up) cannot be written back as a record's key and read the same:
  // the entry is kept as the file has it, as other unreadable entries are.
  void CheckKeyReadsBack() {
    const std::string& key = m_db.m_work.m_strKey;
    if (m_nameRest.empty() && BracesBalance(key)) return;
    KeepAsWritten(reader::UnbalancedKeyError(key));
    m_pos = FieldListEnd(m_pos);
  }

  // The record being read cannot be written back as it was read and read the
  // same: its entry is kept as text, as written. reason is the pending error
  // unless one is pending already.
  void KeepAsWritten(std::string_view reason) {
    std::string& error = m_db.m_strError;
    if (error.empty()) error = reason;
    if (!m_bKeepAsWritten) error += reader::kKeptAsWritten;
    m_bKeepAsWritten = true;
  }

  void DropKeyAndFields() {
    CBibRecord& work = m_db.m_work;
    const int type = work.m_nType;
    work.Reset();
    work.m_strKey.clear();
    work.m_nType = type;
  }

  // A record without key and fields is not written; the entry it was read
  // from stays as its text, as the file had it (an entry whose key begins
  // with its closing bracket would otherwise lose its type and brackets).
  // Of a whole entry text all of it is kept, including what follows the
  // bracket that ended the record.
  void KeepEmptyEntry() {
    std::size_t end = m_text.size();
    if (m_entryStart > 0) end = m_pos;  // past the entry's closing brace, if it has one
    const std::string_view from = m_entryStart == 0 ? m_asWritten : m_text;
    std::string entry(reader::TrimTrailingWhite(from.substr(m_entryStart, end - m_entryStart)));
    RareText& extra = m_db.m_work.m_strExtra;
    if (!extra.empty()) {
      entry += m_db.LineBreak();
      entry += extra;
    }
    extra = std::move(entry);
    m_pos = end;
  }

  // An entry of a type the definitions lack (@comment and @preamble among
  // them) is kept as written. Among the records it is text between them,
  // which goes with the record after it; one that comes before the first
  // record of a file goes to the preamble. An entry that begins inside another one (whose closing brace
  // was forgotten) ends at its own closing brace, so that it does not take
  // the closing brace or the text of the entry around it.
  void KeepAsText() {
    std::size_t end = m_text.size();
    if (m_entryStart > 0) {
      const std::size_t close = reader::FindUnmatchedClose(m_text, m_pos);
      if (close != kNone) end = close + 1;
    }
    // Only an entry that is the whole entry text has brackets of its own in
    // the file; one inside another entry is in brace form and may end at the
    // bracket of the entry around it.
    const std::string_view from = m_entryStart == 0 ? m_asWritten : m_text;
    const std::string_view entry = from.substr(m_entryStart, end - m_entryStart);
    m_pos = end;
    if (m_lastRead || m_db.m_nRecord != 0) {
      AddTrailingText(entry);
      return;
    }
    std::string& preamble = m_db.m_strPreamble;
    preamble += entry;
    preamble += m_db.LineBreak();
    preamble += m_db.LineBreak();
  }

  // The next entry at or after pos. One in parenthesis form is read as an
  // entry when its brackets close inside the entry text (not deeper than a
  // few inside each other, and none after one that does not close: looking
  // for each one's end could take long); otherwise it is text. One that does
  // not close inside an entry text of the file is where the file is read on
  // (m_resumeAt), as it is read once the text before it is saved.
  std::size_t FindEntryInside(std::size_t pos) {
    constexpr int kDeepest = 32;
    for (;;) {
      std::size_t bracket = 0;
      const std::size_t at = reader::FindEntryStart(m_text, pos, &bracket);
      if (at == kNone || m_text[bracket] == '{') return at;
      if (!m_bUnclosedParenthesis && m_nDepth < kDeepest) {
        reader::TopLevelBraces unused;
        const EntrySpan span = FindEntrySpan(m_text, at, bracket, unused);
        if (span.closed && span.end < m_text.size()) return at;
        if (m_nDepth == 0) {
          m_resumeAt = at;
          return at;
        }
        m_bUnclosedParenthesis = true;
      }
      pos = at + 1;
    }
  }

  // Text after an entry that began inside another one, up to the next entry
  // or to the closing brace of the entry text, belongs to no entry: like the
  // text between entries of a file it goes with the record after it.
  void KeepTextBetween(std::size_t from, std::size_t to) {
    if (to == kNone) {
      to = m_text.size();
      if (to > from && m_text[to - 1] == '}') --to;
    }
    if (from >= to) return;
    std::string_view between =
        reader::TrimTrailingWhite(reader::TrimLeadingWhite(m_text.substr(from, to - from)));
    // An "@" at its end, alone or with a name, would begin an entry with
    // the text kept after it: the closing brace of the entry text that
    // followed it stays with it.
    if (to < m_text.size() && m_text[to] == '}' && EndsLikeAnEntryStart(between)) {
      const auto start = static_cast<std::size_t>(between.data() - m_text.data());
      between = m_text.substr(start, to + 1 - start);
    }
    if (!between.empty()) AddTrailingText(between);
  }

  // True when t ends with an "@", then perhaps white space and a name: the
  // beginning of an entry that lacks only its bracket.
  static bool EndsLikeAnEntryStart(std::string_view t) {
    const std::size_t at = t.rfind('@');
    if (at == std::string_view::npos) return false;
    if (t.size() - at == 1) return true;
    const std::string probe = std::string(t.substr(at)) + "{";
    return reader::EntryBracketAt(probe, 0) == probe.size() - 1;
  }

  void AddTrailingText(std::string_view t) {
    if (m_definitions) return;
    if (!m_lastRead && m_db.m_nRecord == 0) {
      // Before the first record of a file it is text before the records, as
      // between entries of the file itself.
      m_db.m_strPreamble += t;
      m_db.m_strPreamble += m_db.LineBreak();
      return;
    }
    AddTextBetween(m_db, t);
  }

  // One pair name = value. False at the end of the field list or when the
  // rest of the record cannot be read.
  bool ParseField(int n) {
    m_pos = reader::SkipWhite(m_text, m_pos);
    if (m_pos >= m_text.size() || m_text[m_pos] == '}') return false;

    std::size_t nameStart = 0;
    const bool plain = ReadPlainFieldName(nameStart);
    const std::string& name = plain ? m_lowerName : Lower(ReadName('=', nameStart));
    if (!plain && (name.empty() || !CheckKey(m_db, name))) return RefuseName(name, nameStart);
    if (!m_bDelimiterFound) {
      // No "=" follows in the entry: the rest is no field but text.
      KeepRestOfEntry(nameStart);
      return false;
    }
    if (!m_nameRest.empty() && !m_definitions) {
      // More text between the name and its "=": BibTeX reads no further
      // here, so neither does the reader.
      KeepRestOfEntry(nameStart);
      return false;
    }

    bool keptInside = false;
    if (m_definitions)
      ReadDefinitionField(n, name);
    else
      keptInside = ReadRecordField(name, nameStart);

    m_pos = reader::SkipWhite(m_text, m_pos);
    if (m_pos < m_text.size()) {
      // A "}" ends the field list; the next step finds it there.
      const char c = m_text[m_pos];
      if (c == ',') {
        m_pos = reader::SkipWhite(m_text, m_pos + 1);
        if (keptInside) m_bInsideComma = true;
      } else if (c != '}') {
        m_db.SetError(reader::CharactersRemainedError(m_db.m_work.m_strTypeName, name));
      }
    }
    return true;
  }

  // A name that cannot be a field name ends the field list. When it is the
  // beginning of another entry (a record whose closing brace was forgotten)
  // nothing is reported, and that entry is read next; one in parenthesis
  // form only where it can be (see FindEntryInside). Otherwise the rest of
  // the entry is kept inside the record.
  bool RefuseName(const std::string& name, std::size_t nameStart) {
    if (!name.empty() && name.front() == '@') {
      const std::size_t bracket = reader::EntryBracketAt(m_text, nameStart);
      if (bracket != kNone) {
        m_db.SetError("");
        if (m_text[bracket] == '{' || FindEntryInside(nameStart) == nameStart) {
          m_pos = nameStart;
          return false;
        }
        KeepRestOfEntry(nameStart);
        return false;
      }
    }
    m_db.SetError(reader::InvalidFieldNameError(name));
    KeepRestOfEntry(nameStart);
    return false;
  }

  // The rest of the entry from nameStart to its closing bracket is kept
  // inside the record as it stands; the cursor moves past that bracket.
  void KeepRestOfEntry(std::size_t nameStart) {
    const std::size_t end = FieldListEnd(nameStart);
    if (!m_definitions) {
      if (!m_db.m_strError.empty() &&
          m_db.m_strError.find(reader::kRestKeptInside) == std::string::npos)
        m_db.m_strError += reader::kRestKeptInside;
      AddInside(reader::TrimTrailingWhite(m_text.substr(nameStart, end - nameStart)));
    }
    m_pos = end < m_text.size() ? end + 1 : end;
  }

  // The position of the bracket that closes the entry being read, seen from
  // pos inside its field list; the text's size when there is none. The text
  // ends with the entry, at its last character, even where a "}" before it
  // closes nothing (in parenthesis form, or after a key that opened a brace).
  std::size_t FieldListEnd(std::size_t pos) const {
    if (m_text.back() == '}') return m_text.size() - 1;
    const std::size_t close = reader::FindUnmatchedClose(m_text, pos);
    return close == kNone ? m_text.size() : close;
  }

  // Text of the record being read that the reader did not take into its
  // fields: kept inside the record, in the order read, each piece on a line
  // of its own after the comma that followed the one before, if any.
  void AddInside(std::string_view t) {
    if (t.empty()) return;
    RareText& inside = m_db.m_work.m_strInside;
    if (!inside.empty()) {
      if (m_bInsideComma) inside += ',';
      inside += m_db.LineBreak();
    }
    inside += t;
    m_bInsideComma = false;
  }

  void ReadDefinitionField(int n, const std::string& name) {
    m_db.m_work.SetField(n, name);
    const reader::ScannedValue value = NextValue();
    // The kind letter; a field without one (or with a letter that takes more
    // than one byte) gets a blank, so that letter i stays with field i.
    const char first = value.text.empty() ? ' ' : value.text.front();
    m_db.m_work.m_strExtra += static_cast<unsigned char>(first) < 0x80 ? first : ' ';
  }

  // True when the whole pair was kept inside the record as text.
  bool ReadRecordField(const std::string& name, std::size_t nameStart) {
    const int i = SlotOfName(name);
    const bool known = !m_db.FieldName(i).empty();
    if (known && Seen(i)) {
      // BibTeX takes the first value of a field named twice, biber the last:
      // the later one stays inside the record, after the first, where both
      // find it again.
      m_db.SetError(reader::FieldTwiceError(name));
      NextValue();
      // A value left open takes the text up to the entry's bracket, not
      // the bracket itself.
      const std::size_t end = std::min(m_pos, FieldListEnd(m_pos));
      AddInside(reader::TrimTrailingWhite(m_text.substr(nameStart, end - nameStart)));
      return true;
    }

    const std::size_t valueStart = reader::SkipWhite(m_text, m_pos);
    const reader::ScannedValue value = NextValue();
    if (!known) m_db.SetFieldName(i, name);
    MarkSeen(i);
    if (!value.marked && value.text.empty()) {
      // A field the file has with an empty value is kept: it can matter
      // (an empty key stops one being taken over through crossref).
      m_db.m_work.MarkPresentEmpty(i, true);
      return false;
    }
    const std::string_view text = value.text;
    // Braces that do not pair up would end the entry early, or never, when
    // written back in braces.
    // (In parenthesis form a braced value may close only at the entry's own
    // bracket, which it then took.)
    const bool tookTheBracket = valueStart < m_text.size() && m_text[valueStart] == '{' &&
                                value.next == m_text.size() && m_text.back() == '}';
    if (value.error == reader::kUnmatchedBraces || tookTheBracket ||
        (!value.balanced && !BracesBalance(text)))
      KeepAsWritten(reader::UnbalancedValueError(name));
    // A text left open that begins with "#" cannot be told from a raw value
    // once stored.
    if (value.error && !value.marked && !text.empty() && text.front() == '#')
      KeepAsWritten(value.error);
    std::string_view source = text;
    if (value.marked || LooksRaw(value, value.text)) {
      m_marked.assign(1, '#');
      m_marked += value.marked ? text : Written(value, valueStart);
      source = m_marked;
    }
    // A link, a file name or an identifier is kept as the file wrote it,
    // its white space too.
    if (m_db.m_verbatimFields.Contains(name)) {
      m_db.m_work.SetField(i, source);
      return false;
    }
    // White space at the end of a text is kept as read: other programs keep
    // it, and a single blank in its place is not what the file held.
    const std::string_view trailing =
        source.front() == '#' ? std::string_view() : TrailingWhite(source);
    const bool translate = m_db.TranslatesAccents();
    if (trailing.empty()) {
      m_db.m_work.SetField(i, FromTeXView(source, translate, m_folded));
      return false;
    }
    const std::string_view body = source.substr(0, source.size() - trailing.size());
    std::string withTrailing(FromTeXView(body, translate, m_folded));
    withTrailing += trailing;
    m_db.m_work.SetField(i, withTrailing);
    return false;
  }

  static std::string_view TrailingWhite(std::string_view s) {
    return s.substr(reader::TrimTrailingWhite(s).size());
  }

  // The slot of the record's entry type that holds the field name, or the
  // first empty one. The slot a name had last time in a record of the type is
  // tried first, from a small table by the name's length and outer letters.
  // (A slot found holds the first match for good: during a read names are
  // only added, in empty slots after all others.)
  int SlotOfName(std::string_view name) {
    // The names of the record's entry type: FieldName(i) for each i.
    const CBibRecord& names = m_db.m_pTypes->m_work;
    const auto type = static_cast<std::size_t>(m_db.m_work.m_nType);
    if (type >= m_slotGuesses.size()) m_slotGuesses.resize(type + 1);
    SlotGuesses& guesses = m_slotGuesses[type];
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    int& guess = guesses[(name.size() * 7 + first * 3 + last) % guesses.size()];
    if (names.FieldRef(guess) == name) return guess;
    const int count = names.FieldCount();
    int i = 0;
    while (i < count && !names.FieldRef(i).empty() && names.FieldRef(i) != name) ++i;
    guess = i;
    return i;
  }

  reader::ScannedValue NextValue() {
    const reader::ScannedValue value = reader::ScanValue(m_text, m_pos, m_braces);
    m_pos = value.next;
    if (value.error) m_db.SetError(value.error);
    return value;
  }

  // The body of an @STRING entry: name = value pairs separated by commas.
  void ParseStrings() {
    const std::size_t body = m_pos;
    const std::size_t macros = m_db.m_astrMacroNames.size();
    for (;;) {
      m_pos = reader::SkipWhite(m_text, m_pos);
      if (m_pos >= m_text.size()) return;
      if (m_text[m_pos] == '}') {
        // An entry that defines no macro (@string{}, or one whose body
        // begins with a closing brace) stays as its text.
        if (m_db.m_astrMacroNames.size() == macros && !m_definitions) {
          m_pos = body;
          KeepAsText();
          return;
        }
        EndMacroEntry();
        return;
      }
      std::string name(ReadMacroName());
      if (!m_nameRest.empty()) {
        KeepMacroEntry(body, macros, reader::MacroKeptAsTextWarning(name, m_nameRest));
        return;
      }
      if (!CanBeMacroName(name)) {
        KeepMacroEntry(body, macros, reader::UnreadableMacroWarning(name));
        return;
      }
      const std::size_t valueStart = reader::SkipWhite(m_text, m_pos);
      const reader::ScannedValue value = NextValue();
      // A macro's text is used as it stands, inside a field and beside other
      // texts: its white space is kept exactly, even at its start.
      std::string stored;
      const std::string_view inside = InsideBrackets(value, valueStart);
      if (value.marked) stored = '#';
      if (LooksRaw(value, inside)) {
        stored = '#';
        stored += Written(value, valueStart);
      } else if (BracesBalance(inside)) {
        stored += inside;
      } else {
        // Written back in braces, it would end the entry early or never.
        KeepMacroEntry(body, macros, reader::UnreadableMacroWarning(name));
        return;
      }
      std::string asWritten = stored;
      if (m_db.TranslatesAccents()) {
        TranslateAccents(stored, m_folded);
        stored = m_folded;
      }
      m_db.m_macrosAsRead.push_back({name, stored, std::move(asWritten)});
      m_db.m_astrMacroNames.push_back(std::move(name));
      m_db.m_astrMacroValues.push_back(std::move(stored));

      m_pos = reader::SkipWhite(m_text, m_pos);
      if (m_pos >= m_text.size()) return;
      if (m_text[m_pos] == '}') {
        EndMacroEntry();
        return;
      }
      if (m_text[m_pos] == ',') ++m_pos;
    }
  }

  // At a "}" that ends the macros of an @STRING entry. In an entry in
  // parenthesis form it may come before the entry's own bracket: the cursor
  // stays at it, and the text from it on is kept as text between entries.
  void EndMacroEntry() {
    if (m_entryStart > 0 || m_pos + 1 >= m_text.size()) ++m_pos;
  }

  // A name BibTeX takes as a macro name: none of the characters it refuses
  // there (white space is cut off already).
  static bool CanBeMacroName(std::string_view name) {
    return !name.empty() && name.find_first_of("\"#%'(),={}") == std::string_view::npos;
  }

  // A macro that cannot be written back as it was read (a name followed by
  // more text before its "=", a name BibTeX cannot read, a value whose braces
  // do not pair up): the entry's macros are dropped again and the whole entry
  // is kept as text, where it stands in the file.
  void KeepMacroEntry(std::size_t body, std::size_t macros, const std::string& warning) {
    m_db.SetError("");
    m_db.m_astrMacroNames.resize(macros);
    m_db.m_astrMacroValues.resize(std::min(m_db.m_astrMacroValues.size(), macros));
    Warn(m_db, warning);
    m_pos = body;
    if (m_definitions) {
      const std::size_t close = reader::FindUnmatchedClose(m_text, body);
      m_pos = m_entryStart == 0 || close == kNone ? m_text.size() : close + 1;
      return;
    }
    KeepAsText();
  }

  // A braced or quoted text that begins with "#" would be stored like a raw
  // value (whose marker that is) and be written without its brackets, which
  // BibTeX reads differently ({#1} would become the number 1). Such a value
  // is kept as a raw value with its own brackets, which BibTeX reads alike.
  static bool LooksRaw(const reader::ScannedValue& value, std::string_view stored) {
    return !value.marked && !value.error && !stored.empty() && stored.front() == '#';
  }

  // A value as the file has it, from valueStart on, brackets included.
  std::string_view Written(const reader::ScannedValue& value, std::size_t valueStart) const {
    return reader::TrimTrailingWhite(m_text.substr(valueStart, value.next - valueStart));
  }

  // The whole text inside the braces or quotes of a value that starts at
  // valueStart, leading white space included; any other value as scanned.
  std::string_view InsideBrackets(const reader::ScannedValue& value, std::size_t valueStart) const {
    if (value.marked || valueStart >= m_text.size()) return value.text;
    const char open = m_text[valueStart];
    if (open != '{' && open != '"') return value.text;
    const char* const inside = m_text.data() + valueStart + 1;
    const char* const end = value.text.data() + value.text.size();
    // A concatenation that begins with a quoted part starts at its quote.
    if (value.text.data() < inside || end < inside) return value.text;
    return {inside, static_cast<std::size_t>(end - inside)};
  }

  // A macro name ends at "=", or before the entry's closing brace when no
  // "=" follows in the entry (@string{a}): that brace is not part of the name,
  // or the name written back would end the entry early.
  std::string_view ReadMacroName() {
    m_pos = reader::SkipWhite(m_text, m_pos);
    const std::size_t equals = m_text.find('=', m_pos);
    const std::size_t close = reader::FindUnmatchedClose(m_text, m_pos);
    std::size_t nameStart = 0;
    if (close == kNone || (equals != kNone && equals < close)) return ReadName('=', nameStart);
    const std::string_view token = m_text.substr(m_pos, close - m_pos);
    CheckNameLength(token);
    m_pos = close;
    return NameOf(token);
  }

  // The text from the cursor (after white space) to the delimiter or the end
  // of the text; the cursor moves past the delimiter.
  std::string_view ReadToken(char delimiter, std::size_t& tokenStart) {
    m_pos = reader::SkipWhite(m_text, m_pos);
    tokenStart = m_pos;
    std::size_t end = m_text.find(delimiter, m_pos);
    if (end == kNone) end = m_text.size();
    const std::string_view token = m_text.substr(m_pos, end - m_pos);
    CheckNameLength(token);
    m_bDelimiterFound = end < m_text.size();
    m_pos = m_bDelimiterFound ? end + 1 : m_text.size();
    return token;
  }

  std::string_view ReadName(char delimiter, std::size_t& tokenStart) {
    return NameOf(ReadToken(delimiter, tokenStart));
  }

  // The key ends at the first comma, or before the entry's closing brace
  // when the entry has no fields, or before another entry; the cursor then
  // stays at that brace or "@".
  std::string ReadKey() {
    m_pos = reader::SkipWhite(m_text, m_pos);
    std::size_t i = m_pos;
    int depth = 0;
    for (; i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == ',') break;
      // Another entry begins where the key's comma and closing brace were
      // forgotten.
      if (c == '@' && depth == 0 && reader::BeginsEntry(m_text, i)) break;
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) break;
        --depth;
      }
    }
    const std::string_view token = m_text.substr(m_pos, i - m_pos);
    CheckNameLength(token);
    m_pos = i < m_text.size() && m_text[i] == ',' ? i + 1 : i;
    return std::string(NameOf(token));
  }

  // A token cut at its first white space; anything after it is reported.
  std::string_view NameOf(std::string_view token) {
    std::size_t cut = 0;
    while (cut < token.size() && !reader::IsWhite(token[cut])) ++cut;
    const std::string_view name = token.substr(0, cut);
    const std::string_view rest = reader::TrimLeadingWhite(token.substr(cut));
    m_nameRest = reader::TrimTrailingWhite(rest);
    if (!rest.empty()) m_db.SetError(reader::TextAfterNameError(name, rest));
    return name;
  }

  void CheckNameLength(std::string_view token) {
    if (!reader::LongerThan(token, kNameLimit)) return;
    const std::string message(reader::kNameBufferFull);
    Warn(m_db, message);
    throw ReadAbandoned(message);
  }

  // Nearly every field name is ASCII letters and the like up to white space
  // and "=": such a name is read, checked (it passes CheckKey) and lowered in
  // one pass, into the buffer Lower uses. False, with nothing read, for any
  // other name.
  bool ReadPlainFieldName(std::size_t& nameStart) {
    const std::size_t start = m_pos;
    const char* const data = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t end = start;
    while (end < size && kPlainNameChars.lower[static_cast<unsigned char>(data[end])] != 0) ++end;
    const std::size_t equals = reader::SkipWhite(m_text, end);
    if (end == start || equals >= size || data[equals] != '=' ||
        static_cast<std::int64_t>(equals - start) > kNameLimit)
      return false;
    m_lowerName.assign(data + start, end - start);
    for (char& c : m_lowerName) c = kPlainNameChars.lower[static_cast<unsigned char>(c)];
    nameStart = start;
    m_nameRest = {};
    m_bDelimiterFound = true;
    m_pos = equals + 1;
    return true;
  }

  // The name in lower case, in a buffer reused from field to field.
  const std::string& Lower(std::string_view name) {
    text::LowerInto(name, m_lowerName);
    return m_lowerName;
  }

  bool Seen(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return k < m_seen.size() && m_seen[k] != 0;
  }
  void MarkSeen(int i) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= m_seen.size()) m_seen.resize(k + 1, 0);
    m_seen[k] = 1;
  }

  CBibDatabase& m_db;
  const bool m_definitions;
  std::string_view m_text;
  std::string_view m_asWritten;  // m_text with the entry's own brackets
  const reader::TopLevelBraces* m_braces = nullptr;  // those of m_text
  std::size_t m_pos = 0;
  std::size_t m_entryStart = 0;  // the "@" of the entry being read
  CBibRecord* m_lastRead = nullptr;
  int m_nDepth = 0;                     // entries in parenthesis form being read inside others
  bool m_bUnclosedParenthesis = false;  // one inside this entry text does not close in it
  std::size_t m_resumeAt = kNone;       // see ResumeAt
  bool m_bKeepAsWritten = false;        // the record being read is kept as its entry's text
  bool m_bInsideComma = false;          // a comma followed the text last kept inside the record
  std::vector<unsigned char> m_seen;  // fields of the current record already read
  using SlotGuesses = std::array<int, 64>;
  std::vector<SlotGuesses> m_slotGuesses;  // by entry type: slots that held names
  std::string m_marked;                    // scratch: an unbraced value with its "#"
  std::string_view m_nameRest;        // what followed the name NameOf cut last
  bool m_bDelimiterFound = false;     // whether ReadToken's token ended at its delimiter
  std::string m_folded;               // scratch: a value after FromTeX
  std::string m_lowerName;            // scratch: a field name in lower case
};

// Reads a whole decoded file entry by entry.
class FileReader {
 public:
  FileReader(CBibDatabase& db, std::string_view text, bool intoEmpty, const reader::ReadStart& start)
      : m_db(db), m_text(text), m_intoEmpty(intoEmpty), m_parser(db), m_start(start) {
    m_parser.SetLastRead(start.lastRead);
  }

  /// Once the read is over: the rest of the text is passed too, however the
  /// read ended.
  void TellRest() {
    if (m_start.passed && m_passedTo < m_text.size()) m_start.passed->Passed(m_passedTo, m_text.size());
    m_passedTo = m_text.size();
  }

  /// The number the entry after the last one read would have had.
  int Run() {
    // Limits count characters: the text between entries, and one entry.
    const std::int64_t limit = std::max<std::int64_t>(std::int64_t{m_db.m_nBufferSize} - 10, 0);
    int entryNumber = m_start.entryNumber;
    std::size_t pos = m_start.offset;
    for (;;) {
      const std::size_t start = reader::SkipWhite(m_text, pos);
      std::size_t bracket = 0;
      const std::size_t at = reader::FindEntryStart(m_text, start, &bracket);
      const std::string_view between =
          m_text.substr(start, (at == kNone ? m_text.size() : at) - start);
      if (!between.empty() && reader::LongerThan(between, limit + 1)) {
        if (m_intoEmpty) KeepUnread(start);
        Warn(m_db, std::string(m_intoEmpty ? reader::kTextBetweenTooLong
                                           : reader::kTextBetweenTooLongImport));
        return entryNumber;
      }
      const std::string_view leading = reader::TrimTrailingWhite(between);
      if (!leading.empty()) {
        if (m_db.m_nRecord == 0) {
          m_db.m_strPreamble += leading;
          m_db.m_strPreamble += m_db.LineBreak();
        } else {
          SetTrailingText(leading);
        }
      }
      if (at == kNone) return entryNumber;

      const EntrySpan span = FindEntrySpan(m_text, at, bracket, m_braces);
      const std::string_view read = m_text.substr(at, span.end - at);
      const bool tooLong = reader::LongerThan(read, limit + 1);
      if (tooLong || !span.closed) {
        reader::StoppedEntry stopped;
        stopped.entry = entryNumber;
        stopped.line = 1 + std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        stopped.start = read;
        // An entry that runs to the end of the text lacks its bracket,
        // however long it is.
        stopped.tooLong = span.closed;
        stopped.length = span.closed ? reader::CountChars(read) : 0;
        stopped.bufferSize = m_db.m_nBufferSize;
        stopped.kept = m_intoEmpty;
        Warn(m_db, reader::StoppedEntryWarning(stopped) + m_db.GetError());
        if (m_intoEmpty) KeepUnread(at);
        return entryNumber;
      }
      std::size_t stoppedAt = 0;
      const int countBefore = m_db.GetCount();
      const std::size_t macrosBefore = m_db.m_astrMacroNames.size();
      if (!m_parser.ParseEntryText(EntryText(m_text, at, span, m_buffer), stoppedAt, read, m_braces)) {
        if (m_intoEmpty) KeepUnread(at + stoppedAt);
        return entryNumber;
      }
      ++entryNumber;
      const std::size_t resume = m_parser.ResumeAt();
      pos = resume == kNone ? span.end : at + resume;
      if (m_db.m_bKeepLayout && m_intoEmpty) {
        NoteSources(countBefore, at, pos, resume == kNone);
        if (m_db.m_astrMacroNames.size() > macrosBefore)
          m_db.m_macroEntriesRead.emplace_back(at, pos);
      }
      TellPassed(pos);
    }
  }

 private:
  // Text between entries goes with the record after it. In definitions mode
  // it has no place (a definition's extra text holds its kind letters).
  void SetTrailingText(std::string_view t) {
    if (m_db.m_pTypes) AddTextBetween(m_db, t);
  }

  // The records the entry text from at to end made, while the layout is
  // kept: the one record of a whole entry gets its place; several (where a
  // closing brace was forgotten) share the entry text's. Each is hashed
  // here, where the read has it at hand, and noted under this read's own
  // part of the places.
  void NoteSources(int countBefore, std::size_t at, std::size_t end, bool whole) {
    const int count = m_db.GetCount();
    if (count == countBefore) return;
    if (m_placePart == 0) {
      m_placePart = layout::NewPlacePart();
      m_placeIndex = m_db.m_placesRead.size();
      m_db.m_placesRead.emplace_back().id = m_placePart;
    }
    PlacePart& part = m_db.m_placesRead[m_placeIndex];
    const bool own = whole && count == countBefore + 1;
    for (int k = countBefore; k < count; ++k) {
      CBibRecord& record = *m_db.RecordAt(k);
      SourceSpan place;
      place.from = own ? at : at | SourceSpan::kShared;
      place.end = end;
      place.quickHash = layout::QuickHash(record);
      const auto index = static_cast<std::uint32_t>(part.places.size());
      record.m_source = {m_placePart, index};
      part.places.push_back(place);
      if (!record.m_strLeading.empty() || !record.m_strExtra.empty())
        layout::NoteTexts(part, index, record);
    }
  }

  // In steps large enough that telling costs nothing against the reading.
  void TellPassed(std::size_t pos) {
    constexpr std::size_t kStep = 256 * 1024;
    if (!m_start.passed || pos - m_passedTo < kStep) return;
    m_start.passed->Passed(m_passedTo, pos);
    m_passedTo = pos;
  }

  // The file's own text from where the read stopped, kept so that saving the
  // database loses nothing of the file.
  // It is copied a step at a time, each step of the file let go once
  // copied, so that a large rest is held once, not twice.
  void KeepUnread(std::size_t from) {
    const std::string_view rest = reader::TrimTrailingWhite(m_text.substr(from));
    std::string& unread = m_db.m_strUnreadText;
    unread.clear();
    unread.reserve(rest.size());
    constexpr std::size_t kStep = 4 << 20;
    for (std::size_t at = 0; at < rest.size(); at += kStep) {
      unread.append(rest.substr(at, kStep));
      const std::size_t copied = from + std::min(rest.size(), at + kStep);
      if (m_start.passed && copied > m_passedTo) {
        m_start.passed->Passed(m_passedTo, copied);
        m_passedTo = copied;
      }
    }
  }

  CBibDatabase& m_db;
  std::string_view m_text;
  const bool m_intoEmpty;
  EntryParser m_parser;
  const reader::ReadStart m_start;
  std::size_t m_passedTo = m_start.offset;
  std::uint32_t m_placePart = 0;  // this read's part of the places, once it notes one
  std::size_t m_placeIndex = 0;   // and its index in the database's places read
  std::string m_buffer;  // an entry in parenthesis form, given braces
  reader::TopLevelBraces m_braces;  // those of the entry being read
};

// A read that inserts records among a database's own (an import, a paste)
// keeps the database's end text where it is, and leaves the free text after
// the last record it read after that record.
class InsertedTextScope {
 public:
  explicit InsertedTextScope(CBibDatabase& db) : m_db(db), m_ownEnd(std::move(db.m_strTrailingText)) {
    m_db.m_strTrailingText.clear();
  }
  ~InsertedTextScope() { m_db.m_strTrailingText = std::move(m_ownEnd); }
  InsertedTextScope(const InsertedTextScope&) = delete;
  InsertedTextScope& operator=(const InsertedTextScope&) = delete;

  /// The text left after lastRead, the last record read (none: a read
  /// without records, whose text has nothing to go with).
  void KeepAfter(CBibRecord* lastRead) {
    std::string& left = m_db.m_strTrailingText;
    if (lastRead && !left.empty()) {
      RareText& extra = lastRead->m_strExtra;
      if (!extra.empty()) extra += m_db.LineBreak();
      extra += left;
      if (lastRead == m_db.GetCurrent()) m_db.m_work.m_strExtra = extra;
    }
    left.clear();
  }

 private:
  CBibDatabase& m_db;
  std::string m_ownEnd;
};

// The record read last by an insert-mode read that added some: the cursor
// stays on the record they were put in front of. In append mode, the last.
CBibRecord* LastInserted(CBibDatabase& db, int countBefore) {
  if (db.GetCount() <= countBefore) return nullptr;
  if (db.m_bAppend) return db.RecordAt(db.GetCount() - 1);
  return db.IsOnRecord() ? db.RecordAt(db.m_posCurrent - 1) : db.RecordAt(db.GetCount() - 1);
}

// True when the file's first line feed follows a carriage return.
bool BreaksLinesWithCrLf(std::string_view bytes) {
  const std::size_t lineFeed = bytes.find('\n');
  return lineFeed != std::string_view::npos && lineFeed > 0 && bytes[lineFeed - 1] == '\r';
}

// The options with the database's threads where they name none.
reader::PieceOptions WithThreadsOf(const CBibDatabase& db, reader::PieceOptions options) {
  if (options.threads == 0) options.threads = db.m_nThreads;
  return options;
}

}  // namespace

int ReadFile(CBibDatabase& db, std::string_view fileBytes,
             const std::optional<text::Encoding>& encoding, const reader::PieceOptions& pieces) {
  // A read into a database that already holds records is an import: it
  // neither changes the database's encoding nor keeps an unread rest, since
  // the imported file is not the one that will be written.
  const bool intoEmpty = db.IsEmpty();
  // Valid UTF-8 is read in place (unless another encoding is asked for);
  // only other files need a decoded copy.
  const bool inPlace = (!encoding || encoding->IsUtf8()) &&
                       reader::IsValidUtf8InPieces(fileBytes, WithThreadsOf(db, pieces));
  text::Decoded decoded;
  if (!inPlace)
    decoded = encoding ? text::DecodeFileBytes(fileBytes, *encoding) : text::DecodeFileBytes(fileBytes);
  if (intoEmpty) {
    db.m_encoding = inPlace ? text::Encoding::Utf8() : decoded.encoding;
    db.m_nStrayBytes = inPlace ? 0 : decoded.strayBytes;
    // In the text: a line end of UTF-16 is more than one byte.
    db.m_bCrLf = BreaksLinesWithCrLf(inPlace ? fileBytes : std::string_view(decoded.text));
  }
  // A decoded copy is read instead of the file's bytes, which are then done
  // with; its positions are not theirs.
  reader::PieceOptions readOptions = pieces;
  if (!inPlace && pieces.passed) {
    pieces.passed->Passed(0, fileBytes.size());
    readOptions.passed = nullptr;
  }
  std::string_view text = inPlace ? fileBytes : std::string_view(decoded.text);
  if (intoEmpty && db.m_bKeepLayout) {
    // The records' places are kept in a copy of the text that lives as long
    // as the records do; a decoded copy is taken over, not copied again.
    auto source = std::make_shared<LayoutSource>();
    db.m_placesRead.clear();
    // The file's bytes are read as they are, and copied as they are read.
    if (inPlace) {
      source->bytes = std::make_unique_for_overwrite<char[]>(fileBytes.size());
      source->text = {source->bytes.get(), fileBytes.size()};
      readOptions.copyInto = source->bytes.get();
    } else {
      source->decoded = std::move(decoded.text);
      source->text = source->decoded;
      text = source->text;
    }
    reader::ReadTextInPieces(db, text, intoEmpty, readOptions);
    layout::KeepLayoutOfRead(db, std::move(source));
  } else if (intoEmpty) {
    reader::ReadTextInPieces(db, text, intoEmpty, readOptions);
  } else {
    InsertedTextScope inserted(db);
    const int countBefore = db.GetCount();
    reader::ReadTextInPieces(db, text, intoEmpty, readOptions);
    inserted.KeepAfter(LastInserted(db, countBefore));
  }
  if (db.IsEmpty()) db.AddRecord(false, false);
  return 1;
}

int reader::ReadText(CBibDatabase& db, std::string_view text, bool intoEmpty, const ReadStart& start) {
  FileReader reader(db, text, intoEmpty, start);
  const int next = reader.Run();
  reader.TellRest();
  return next;
}

bool ParseRecords(CBibDatabase& db, std::string_view text) {
  std::size_t bracket = 0;
  std::size_t at = reader::FindEntryStart(text, 0, &bracket);
  if (at == kNone) {
    db.SetError(reader::kNoRecordFound);
    return false;
  }
  // Each entry is taken as a file's entry is, so that entries in parenthesis
  // form, @STRING entries and entries of undefined types end at their own
  // closing bracket and the entries after them are read too. The text
  // between them goes with the records as a file's does.
  InsertedTextScope inserted(db);
  EntryParser parser(db);
  const auto keepBetween = [&](std::size_t from, std::size_t to) {
    const std::string_view between =
        reader::TrimTrailingWhite(reader::TrimLeadingWhite(text.substr(from, to - from)));
    if (!between.empty() && db.m_pTypes) AddTextBetween(db, between);
  };
  keepBetween(0, at);
  std::string buffer;
  reader::TopLevelBraces braces;
  while (at != kNone) {
    const EntrySpan span = FindEntrySpan(text, at, bracket, braces);
    std::size_t stoppedAt = 0;
    if (!parser.ParseEntryText(EntryText(text, at, span, buffer), stoppedAt,
                               text.substr(at, span.end - at), braces)) {
      inserted.KeepAfter(parser.LastRead());
      return false;
    }
    const std::size_t resume = parser.ResumeAt();
    const std::size_t from = resume == kNone ? span.end : at + resume;
    at = reader::FindEntryStart(text, from, &bracket);
    keepBetween(from, at == kNone ? text.size() : at);
  }
  inserted.KeepAfter(parser.LastRead());
  return true;
}

bool CheckKey(CBibDatabase& db, std::string_view text) {
  const bool ok = std::none_of(text.begin(), text.end(), reader::IsForbiddenInKey);
  if (ok) return true;
  db.SetError(reader::kInvalidKey);
  return false;
}
