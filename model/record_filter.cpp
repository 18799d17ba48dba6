/*
 * Filters a database's records by a typed query. RecordIndex flattens records into searchable
 * strings, built at once by Build or in parts by Begin and repeated Continue calls; Query::Parse
 * turns the typed words into terms, and Match tests the terms against the strings on several
 * threads. LiveFilter sits on top and keeps the last query with its hits, so that a query that
 * only became stricter is searched among those hits alone. Single edits come in through Update,
 * which shadows a record's old text instead of rewriting it.
 */
#include "model/record_filter.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "model/bib_database.h"
#include "model/parallel.h"
#include "model/search_fold.h"

namespace filter {
namespace {

// A record's search text is its key, then for each field with text a mark,
// two bytes naming the field and the field's text. Search forms hold no byte
// below 0x20, so no word matches across a mark; the name bytes are UTF-8
// continuation bytes after a byte that is none, so no word typed can begin
// in them or reach into them either.
constexpr char kFieldMark = '\x01';
constexpr std::size_t kMarkSize = 3;
// Each of the two name bytes carries six bits, so the numbers run from 0 to 4095.
constexpr int kMaxFieldNames = 64 * 64;

// The records of a build's first part, and the bounds of every part.
constexpr int kFirstPartSize = 2048;
constexpr int kSmallestPart = 512;
constexpr int kLargestPart = 1 << 20;

// A term's field as the index numbers it.
constexpr int kAnywhere = -1;
// The special values are negative so that they never equal a number read from a mark.
constexpr int kKey = -2;
constexpr int kNoSuchField = -3;

// The id must be below kMaxFieldNames. For 70 the bytes after the mark are 0x81 (70 >> 6 is 1) and
// 0x86 (70 & 0x3F is 6); FieldIdAt puts them together again as 1 * 64 + 6.
void AppendFieldMark(int id, std::string& out) {
  out += kFieldMark;
  out += static_cast<char>(0x80 | (id >> 6));
  out += static_cast<char>(0x80 | (id & 0x3F));
}

int FieldIdAt(std::string_view record, std::size_t mark) {
  return ((static_cast<unsigned char>(record[mark + 1]) & 0x3F) << 6) |
         (static_cast<unsigned char>(record[mark + 2]) & 0x3F);
}

bool IsNameCharacter(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // A name cannot begin with a digit, so "10:30" is always searched as a plain word.
  return !first && ((c >= '0' && c <= '9') || c == '_' || c == '-');
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool ParseNumber(std::string_view digits, std::int64_t& value) {
  // Eighteen digits always fit in 64 bits, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 18) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// "1990..2000", "1990..", "..2000".
bool ParseRange(std::string_view value, Term& term) {
  // Splits at the first "..", and both bounds are inclusive. A missing side is left open, but ".."
  // alone is no range. Since "1990...2000" leaves ".2000" as the upper part, it fails and is
  // searched as text.
  const std::size_t dots = value.find("..");
  if (dots == std::string_view::npos) return false;
  const std::string_view low = value.substr(0, dots);
  const std::string_view high = value.substr(dots + 2);
  if (low.empty() && high.empty()) return false;
  term.low = std::numeric_limits<std::int64_t>::min();
  term.high = std::numeric_limits<std::int64_t>::max();
  if (!low.empty() && !ParseNumber(low, term.low)) return false;
  if (!high.empty() && !ParseNumber(high, term.high)) return false;
  // Set only once both sides have parsed; until then the term remains a text term, and low and
  // high are not consulted.
  term.range = true;
  return true;
}

// The first number in a search text, if it has one.
std::optional<std::int64_t> FirstNumber(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto begin = std::find_if(text.begin(), text.end(), digit);
  if (begin == text.end()) return std::nullopt;
  const auto end = std::find_if_not(begin, text.end(), digit);
  std::int64_t value = 0;
  // A run of more than 18 digits counts as the largest number, so it falls within ranges open at
  // the top, such as "1990..".
  if (!ParseNumber(std::string_view(&*begin, static_cast<std::size_t>(end - begin)), value))
    return std::numeric_limits<std::int64_t>::max();
  return value;
}

// True when a record that passes narrower is sure to pass wider. Going from "smi" to "smith"
// narrows, as does 1990..2000 to 1995..2000. For excluded terms the direction turns round: "-smi"
// rejects everything "-smith" rejects and more.
bool Implies(const Term& narrower, const Term& wider) {
  if (narrower.field != wider.field || narrower.exclude != wider.exclude || narrower.range != wider.range)
    return false;
  if (narrower.range) {
    const bool inside = narrower.low >= wider.low && narrower.high <= wider.high;
    const bool around = narrower.low <= wider.low && narrower.high >= wider.high;
    return narrower.exclude ? around : inside;
  }
  return narrower.exclude ? wider.text.find(narrower.text) != std::string::npos
                          : narrower.text.find(wider.text) != std::string::npos;
}

// A range looks at the first number alone, and a text without digits is outside every range.
bool TextMatches(const Term& term, std::string_view text) {
  if (!term.range) return text.find(term.text) != std::string_view::npos;
  const std::optional<std::int64_t> number = FirstNumber(text);
  return number && *number >= term.low && *number <= term.high;
}

struct ResolvedTerm {
  const Term* term;
  int field;
};

bool TermMatches(const ResolvedTerm& resolved, std::string_view record) {
  const Term& term = *resolved.term;
  // The whole record can be searched in one go because the marks keep a word from matching across
  // two fields.
  if (resolved.field == kAnywhere) return record.find(term.text) != std::string_view::npos;
  std::size_t mark = record.find(kFieldMark);
  // The key is what stands before the first mark; with no mark, substr takes the whole record.
  if (resolved.field == kKey) return TextMatches(term, record.substr(0, mark));
  while (mark != std::string_view::npos) {
    const std::size_t next = record.find(kFieldMark, mark + kMarkSize);
    if (FieldIdAt(record, mark) == resolved.field) {
      const std::size_t begin = mark + kMarkSize;
      // The first field with this number decides. kNoSuchField equals no number, so such a term
      // runs through the marks and ends in false.
      return TextMatches(term, record.substr(begin, next == std::string_view::npos ? next : next - begin));
    }
    mark = next;
  }
  return false;
}

}  // namespace

// Reads blank-separated terms of the form [-][field:]word, where the word may be a quoted phrase.
// For example, -year:1990..2000 gives an excluded range on year, and author:"van dam" a text term
// with its blank kept.
Query Query::Parse(std::string_view typed, const std::function<bool(std::string_view)>& isField) {
  Query query;
  std::size_t i = 0;
  while (true) {
    while (i < typed.size() && IsBlank(typed[i])) ++i;
    if (i == typed.size()) break;
    Term term;
    if (typed[i] == '-') {
      term.exclude = true;
      ++i;
    }
    std::size_t name = i;
    while (name < typed.size() && IsNameCharacter(typed[name], name == i)) ++name;
    if (name > i && name < typed.size() && typed[name] == ':') {
      std::string field = text::SearchForm(typed.substr(i, name - i));
      // "key" is accepted whatever isField says, and without an isField every well-formed name is.
      if (field == "key" || !isField || isField(field)) {
        term.field = std::move(field);
        i = name + 1;
      }
    }
    // A name that is no field stays in the word, which then runs to the
    // next blank.
    std::string_view value;
    if (i < typed.size() && typed[i] == '"') {
      const std::size_t close = typed.find('"', i + 1);
      // A quote not closed yet runs to the end, so a phrase still being typed already filters.
      value = typed.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      i = close == std::string_view::npos ? typed.size() : close + 1;
    } else {
      const std::size_t start = i;
      while (i < typed.size() && !IsBlank(typed[i])) ++i;
      value = typed.substr(start, i - start);
    }
    // Ranges need a field: 1990..2000 on its own is searched as text.
    if (!term.field.empty() && ParseRange(value, term)) {
      query.terms.push_back(std::move(term));
      continue;
    }
    term.text = text::SearchForm(value);
    // A half-typed "author:" or a lone "-" adds no term and so does not empty the list.
    if (!term.text.empty()) query.terms.push_back(std::move(term));
  }
  return query;
}

// Compares terms position by position; further terms at the end can only reject more records. The
// test is cautious: the same words in another order may give false, which costs a full search but
// no hits.
bool Query::Narrows(const Query& previous) const {
  if (terms.size() < previous.terms.size()) return false;
  for (std::size_t i = 0; i < previous.terms.size(); ++i)
    if (!Implies(terms[i], previous.terms[i])) return false;
  return true;
}

// The texts of consecutive records in one string: record k of the piece spans starts[k] to
// starts[k + 1], and the extra last entry closes the final record.
struct RecordIndex::Piece {
  std::string text;
  std::vector<std::size_t> starts;  // one per record and one past the last
};

// Defaulted here rather than in the class because handling the pieces needs Piece to be a complete
// type.
RecordIndex::RecordIndex() = default;
RecordIndex::~RecordIndex() = default;
RecordIndex::RecordIndex(RecordIndex&&) noexcept = default;
RecordIndex& RecordIndex::operator=(RecordIndex&&) noexcept = default;

void RecordIndex::Build(const CBibDatabase& db) {
  Begin(db);
  Continue(db, m_count);
}

// Resets everything and numbers the field names, but reads no record. Continue relies on these
// numbers, so a change to the type definitions calls for a new Begin.
void RecordIndex::Begin(const CBibDatabase& db) {
  m_pieces.clear();
  m_pieceStarts.clear();
  m_updated.assign(static_cast<std::size_t>(db.GetCount()), false);
  m_updates.clear();
  m_fieldNames.assign(1, std::string());  // 0: a slot its type does not name
  m_slotIds.clear();
  m_count = db.GetCount();
  m_taken = 0;
  m_partSize = kFirstPartSize;
  m_threads = db.m_nThreads;

  // A field of one name has one number whatever its slot in each type.
  const CBibDatabase* types = db.m_pTypes;
  for (int t = 0; types && t < types->GetCount(); ++t) {
    const CBibRecord& type = *types->RecordAt(t);
    std::vector<int>& ids = m_slotIds.emplace_back();
    for (int i = 0; i < type.FieldCount(); ++i) {
      const std::string name = text::SearchForm(type.FieldRef(i));
      auto found = std::find(m_fieldNames.begin(), m_fieldNames.end(), name);
      // Once the table is full, further names share number 0: their text is still found by a plain
      // word, but not through the field name.
      if (found == m_fieldNames.end() && m_fieldNames.size() < kMaxFieldNames)
        found = m_fieldNames.insert(m_fieldNames.end(), name);
      ids.push_back(found == m_fieldNames.end() ? 0 : static_cast<int>(found - m_fieldNames.begin()));
    }
  }
}

bool RecordIndex::Continue(const CBibDatabase& db, int count) {
  const std::size_t first = static_cast<std::size_t>(m_taken);
  // Records the database no longer has are never read; a caller that lost
  // records builds again.
  const int left = std::min(m_count, db.GetCount()) - m_taken;
  const std::size_t todo = static_cast<std::size_t>(std::clamp(count, 0, std::max(left, 0)));
  if (todo == 0) return IsComplete();
  // A part of a build is small: its pieces are too, so that every core
  // takes some of it.
  const std::size_t ranges =
      parallel::RangeCount(todo, todo < static_cast<std::size_t>(m_count) ? 512 : 4096, m_threads);
  const std::size_t before = m_pieces.size();
  // Resized before the threads start, so that no piece moves while they run and each thread writes
  // to its own piece.
  m_pieces.resize(before + ranges);
  parallel::ForRangeCount(todo, ranges, [&](std::size_t range, std::size_t begin, std::size_t end) {
    Piece& piece = m_pieces[before + range];
    piece.starts.reserve(end - begin + 1);
    for (std::size_t k = first + begin; k < first + end; ++k) {
      piece.starts.push_back(piece.text.size());
      AppendRecordText(db, static_cast<int>(k), piece.text);
    }
    piece.starts.push_back(piece.text.size());
    piece.text.shrink_to_fit();
  });
  for (std::size_t r = 0; r < ranges; ++r)
    m_pieceStarts.push_back(static_cast<int>(first + todo * r / ranges));
  m_taken += static_cast<int>(todo);
  return IsComplete();
}

// Takes one part and then fits the size of the next to the time allowed. If 2048 records took 2 ms
// of 8 ms, the next part is 8192. The time is a goal, not a limit: a part once begun runs to its
// end.
bool RecordIndex::ContinueFor(const CBibDatabase& db, std::chrono::microseconds time) {
  const auto start = std::chrono::steady_clock::now();
  const bool complete = Continue(db, m_partSize);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  // At most fourfold either way: one part slowed by chance is no measure.
  const double scale = std::clamp(
      static_cast<double>(time.count()) / std::max<double>(static_cast<double>(took.count()), 1.0),
      0.25, 4.0);
  m_partSize = std::clamp(static_cast<int>(m_partSize * scale), kSmallestPart, kLargestPart);
  return complete;
}

int RecordIndex::Taken() const { return m_taken; }

void RecordIndex::AppendRecordText(const CBibDatabase& db, int index, std::string& out) const {
  const CBibRecord& r = *db.RecordAt(index);
  // A record of a type the definitions lack is named by the first type, as
  // loading it would name its fields.
  static const std::vector<int> kUnnamed;
  const std::vector<int>& ids = r.m_nType >= 0 && r.m_nType < static_cast<int>(m_slotIds.size())
                                    ? m_slotIds[static_cast<std::size_t>(r.m_nType)]
                                    : (m_slotIds.empty() ? kUnnamed : m_slotIds.front());
  text::AppendSearchForm(r.m_strKey, out);
  for (int i = 0; i < r.FieldCount(); ++i) {
    const std::string_view value = r.FieldRef(i);
    // Empty fields leave no mark, so a field term on one fails just as on a record that lacks the
    // field.
    if (value.empty()) continue;
    AppendFieldMark(i < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(i)] : 0, out);
    text::AppendSearchForm(value, out);
  }
}

void RecordIndex::Update(const CBibDatabase& db, int index) {
  // A record not taken yet needs no update, since Continue will read it as it is by then.
  if (index < 0 || index >= m_taken || index >= db.GetCount()) return;
  std::string& text = m_updates[index];
  text.clear();
  AppendRecordText(db, index, text);
  m_updated[static_cast<std::size_t>(index)] = true;
}

// Counts the reserved memory of the pieces; updated texts and field names are not included.
std::size_t RecordIndex::Bytes() const {
  std::size_t bytes = 0;
  for (const Piece& piece : m_pieces)
    bytes += piece.text.capacity() + piece.starts.capacity() * sizeof(std::size_t);
  return bytes;
}

int RecordIndex::Count() const { return m_count; }

bool RecordIndex::IsField(std::string_view name) const {
  // The empty name has to be refused because entry 0 of the table is empty.
  return !name.empty() && std::find(m_fieldNames.begin(), m_fieldNames.end(), name) != m_fieldNames.end();
}

Query RecordIndex::Parse(std::string_view typed) const {
  return Query::Parse(typed, [this](std::string_view name) { return IsField(name); });
}

// Needs 0 <= index < m_taken. The view lasts only until the index is next changed.
std::string_view RecordIndex::RecordText(int index) const {
  if (m_updated[static_cast<std::size_t>(index)]) return m_updates.find(index)->second;
  // The piece is the last one starting at or before index. With starts 0, 1365 and 2730, index
  // 2000 gives piece 1 and its record 635.
  const auto after = std::upper_bound(m_pieceStarts.begin(), m_pieceStarts.end(), index);
  const auto p = static_cast<std::size_t>(after - m_pieceStarts.begin() - 1);
  const Piece& piece = m_pieces[p];
  const auto k = static_cast<std::size_t>(index - m_pieceStarts[p]);
  return std::string_view(piece.text).substr(piece.starts[k], piece.starts[k + 1] - piece.starts[k]);
}

// Returns the matching indices in the order they were searched, or nothing when cancelled. A query
// without terms matches every record searched. Indices in among must lie below m_taken.
std::optional<std::vector<int>> RecordIndex::Match(const Query& query, const std::vector<int>* among,
                                                   const std::atomic<bool>* cancel) const {
  std::vector<ResolvedTerm> terms;
  for (const Term& term : query.terms) {
    int field = kAnywhere;
    if (term.field == "key") {
      field = kKey;
    } else if (!term.field.empty()) {
      const auto found = std::find(m_fieldNames.begin() + 1, m_fieldNames.end(), term.field);
      field = found == m_fieldNames.end() ? kNoSuchField : static_cast<int>(found - m_fieldNames.begin());
    }
    if (field == kAnywhere && term.range) field = kNoSuchField;
    terms.push_back({&term, field});
  }
  // The most telling terms first: one that fails early spares the others.
  std::stable_sort(terms.begin(), terms.end(), [](const ResolvedTerm& a, const ResolvedTerm& b) {
    // Included terms go before excluded ones, then longer texts before shorter; ranges have no
    // text and end up last in their group. The order affects speed, not the result, as all terms
    // must hold.
    if (a.term->exclude != b.term->exclude) return b.term->exclude;
    return a.term->text.size() > b.term->text.size();
  });

  const std::size_t count = among ? among->size() : static_cast<std::size_t>(m_taken);
  const std::size_t ranges = parallel::RangeCount(count, 8192, m_threads);
  std::vector<std::vector<int>> found(ranges);
  // Set only when a range really stopped early, so a cancel that arrives after the last check
  // still returns the complete result.
  std::atomic<bool> cancelled{false};
  parallel::ForRangeCount(count, ranges, [&](std::size_t range, std::size_t begin, std::size_t end) {
    std::vector<int>& hits = found[range];
    for (std::size_t k = begin; k < end; ++k) {
      if ((k - begin) % 4096 == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
        cancelled = true;
        return;
      }
      const int index = among ? (*among)[k] : static_cast<int>(k);
      const std::string_view record = RecordText(index);
      const bool match = std::all_of(terms.begin(), terms.end(), [&](const ResolvedTerm& t) {
        // An excluded term passes when it does not match, so excluding a field that does not exist
        // lets every record through.
        return TermMatches(t, record) != t.term->exclude;
      });
      if (match) hits.push_back(index);
    }
  });
  if (cancelled) return std::nullopt;
  std::size_t total = 0;
  for (const std::vector<int>& hits : found) total += hits.size();
  std::vector<int> result;
  result.reserve(total);
  // Joining the hits range by range keeps the record order, whichever thread finished first.
  for (const std::vector<int>& hits : found) result.insert(result.end(), hits.begin(), hits.end());
  return result;
}

void LiveFilter::Update(const CBibDatabase& db, int index) {
  m_index.Update(db, index);
  // The edited record may now match where it did not before, so the stored hits can no longer
  // serve as the starting set.
  m_lastQuery.reset();
}

std::optional<std::vector<int>> LiveFilter::Apply(std::string_view typed, const std::atomic<bool>* cancel) {
  Query query = m_index.Parse(typed);
  const bool narrows = m_lastQuery && query.Narrows(*m_lastQuery);
  if (narrows && query == *m_lastQuery) return m_lastResult;
  std::optional<std::vector<int>> result = m_index.Match(query, narrows ? &m_lastResult : nullptr, cancel);
  // A cancelled search leaves the stored query and hits as they were, still belonging together, so
  // the next call can build on them.
  if (!result) return result;
  m_lastQuery = std::move(query);
  m_lastResult = *result;
  return result;
}

}  // namespace filter
