#include "bibtex/layout_writer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/entry_places.h"
#include "bibtex/layout_source.h"
#include "bibtex/reader_scan.h"
#include "bibtex/value_syntax.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/parallel.h"
#include "model/text.h"

namespace {

using layout::CanStandInQuotes;
using layout::Edit;
using layout::EntryPlaces;
using layout::FieldPlace;
using layout::LineIndent;
using layout::OwnLineEnd;
using layout::OwnLineStart;
using layout::ScanEntry;
using reader::kNone;

// The place of a record without bytes of its own.
constexpr std::uint64_t kNoBytes = std::numeric_limits<std::uint64_t>::max();

// The output as pieces: bytes of the file's text, which are never copied,
// and texts made here. Pieces of the file's text that follow each other
// there become one.
class Pieces {
 public:
  void Source(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!m_pieces.empty() && m_bLastIsSource &&
        m_pieces.back().data() + m_pieces.back().size() == bytes.data()) {
      m_pieces.back() = {m_pieces.back().data(), m_pieces.back().size() + bytes.size()};
    } else {
      m_pieces.push_back(bytes);
    }
    m_bLastIsSource = true;
  }
  void Made(std::string text) {
    if (text.empty()) return;
    m_made.push_back(std::move(text));
    m_pieces.emplace_back(m_made.back());
    m_bLastIsSource = false;
  }
  /// A line break unless the output is empty or ends with one.
  void BreakLine(std::string_view lineBreak) {
    if (!m_pieces.empty() && m_pieces.back().back() != '\n') Made(std::string(lineBreak));
  }
  const std::vector<std::string_view>& All() const { return m_pieces; }
  const std::deque<std::string>& MadeTexts() const { return m_made; }

 private:
  std::vector<std::string_view> m_pieces;
  std::deque<std::string> m_made;
  bool m_bLastIsSource = false;
};

// A changed value as the writer writes it, in the delimiters the old one
// stood in: quotes stay quotes where the new text can stand in them.
std::string ValueInPlace(const CBibDatabase& db, std::string_view name, std::string_view value,
                         std::string_view old, bool texForms) {
  std::string out;
  AppendWrittenValue(db, name, value, out, texForms);
  if (!out.empty() && out.front() == ' ') out.erase(0, 1);  // a bare value's blank after "="
  if (!old.empty() && old.front() == '"' && out.size() >= 2 && out.front() == '{' &&
      out.back() == '}') {
    const std::string_view inner = std::string_view(out).substr(1, out.size() - 2);
    if (CanStandInQuotes(inner)) return '"' + std::string(inner) + '"';
  }
  return out;
}

// Reads one entry text into a database of its own, as the file's read took
// it; nothing unless it makes exactly one record. The read moves the
// definitions to the types it meets; they are moved back to the working
// record's type.
class EntryReader {
 public:
  explicit EntryReader(CBibDatabase& db) : m_db(db) {}

  std::optional<CBibRecord> Read(std::string_view entry) const {
    CBibDatabase scratch;
    scratch.Settings() = m_db.Settings();
    scratch.m_bAppend = true;
    scratch.m_bKeepLayout = false;
    scratch.Form() = m_db.Form();
    scratch.m_pTypes = m_db.m_pTypes;
    scratch.m_nThreads = 1;
    const bool read = ParseRecords(scratch, entry);
    m_db.SyncTypes();
    if (!read || scratch.GetCount() != 1 || !scratch.m_strTrailingText.empty()) return std::nullopt;
    return *scratch.RecordAt(0);
  }

 private:
  CBibDatabase& m_db;
};

class LayoutWriter {
 public:
  LayoutWriter(CBibDatabase& db, const LayoutSource& source)
      : m_db(db),
        m_source(source),
        m_text(source.text),
        m_lineBreak(db.LineBreak()),
        m_insertMacrosAt(source.headEnd) {}

  /// False when the layout cannot be kept: the whole file is then written
  /// as WriteFile writes it.
  bool Build() {
    const bool preambleSame = layout::TextHash(m_db.m_strPreamble) == m_source.preambleHash;
    FindStates();
    const bool macrosSame = m_db.m_astrMacroNames == m_source.macroNames &&
                            m_db.m_astrMacroValues == m_source.macroValues;
    if (macrosSame && preambleSame && Unchanged()) {
      m_out.Source(m_text);
      return true;
    }
    // Macros defined in the text before a record that is gone would go
    // with it: they are written again, as new ones are.
    if ((!macrosSame || !EveryMacroEntryGoesOut()) && !PlanMacroEdits()) return false;
    if (preambleSame) {
      AddSource(0, m_insertMacrosAt);
      if (!m_newMacros.empty()) m_out.Made(std::move(m_newMacros));
      AddSource(m_insertMacrosAt, m_source.headEnd);
    } else if (!AddHeadWithNewPreamble(macrosSame)) {
      return false;
    }
    m_used.assign(m_source.records, false);
    for (int k = 0; k < m_db.GetCount(); ++k)
      if (!AddRecord(k)) return false;
    return AddTail();
  }

  const Pieces& Out() const { return m_out; }

  /// Build again with every changed character written as it is.
  bool BuildWithoutTeXForms() {
    LayoutWriter again(m_db, m_source);
    again.m_bTexForms = false;
    if (!again.Build()) return false;
    m_out = std::move(again.m_out);
    return true;
  }

  /// The entry of record k as Build writes it; nothing for a record without
  /// bytes of its own or whose bytes cannot take its changes.
  std::optional<std::string> EntryOf(int k) const {
    const CBibRecord* record = m_db.RecordAt(k);
    const SourceSpan* place = record ? layout::PlaceOf(m_source, *record).place : nullptr;
    if (!place || !place->OwnBytes() ||
        !(place->Start() < place->end && place->end <= m_text.size()))
      return std::nullopt;
    const std::string_view entry = m_text.substr(place->Start(), place->end - place->Start());
    if (layout::QuickHash(*record) == place->quickHash) return std::string(entry);
    return Spliced(*record, entry);
  }

 private:
  // What a save needs of each record, found on every core: a save looks at
  // every record, most have not changed, and the pass that puts the output
  // together then reads only these.
  struct State {
    std::uint64_t before = 0;
    std::uint64_t at = kNoBytes;  // kNoBytes: no bytes of its own
    std::uint64_t end = 0;
    std::uint32_t ordinal = 0;
    bool read = false;         // the record was read from the file
    bool entrySame = false;    // its entry is as read
    bool textsSame = false;    // and its free texts
    bool empty = false;        // WriteFile leaves it out
    bool breakBefore = false;  // no line break begins the text before it
  };
  void FindStates() {
    const auto count = static_cast<std::size_t>(m_db.GetCount());
    m_states.assign(count, State());
    parallel::ForRanges(
        count, 1024, m_db.m_nThreads, [this](std::size_t, std::size_t begin, std::size_t end) {
          for (std::size_t k = begin; k < end; ++k) {
            const CBibRecord& record = *m_db.RecordAt(static_cast<int>(k));
            State& state = m_states[k];
            state.empty = IsRecordEmpty(record);
            const layout::RecordPlace found = layout::PlaceOf(m_source, record);
            const SourceSpan* place = found.place;
            // A place that does not lie in this file's text is no place of it.
            if (!place || found.ordinal >= m_source.records ||
                (place->OwnBytes() &&
                 !(found.before <= place->Start() && place->Start() < place->end &&
                   place->end <= m_text.size())))
              continue;
            state.read = true;
            state.at = place->OwnBytes() ? place->Start() : kNoBytes;
            state.before = place->OwnBytes() ? found.before : kNoBytes;
            state.end = place->end;
            state.ordinal = static_cast<std::uint32_t>(found.ordinal);
            // Looked at here, on every core: the file's text is touched once.
            state.breakBefore = place->OwnBytes() && (found.before == place->Start() ||
                                                      !reader::IsWhite(m_text[found.before]));
            // Most records are untouched, and their memory says so at once; a
            // record touched but not changed (edited back, or copied) is found
            // unchanged field by field, and written as its own bytes then.
            state.entrySame = layout::QuickHash(record) == place->quickHash;
            state.textsSame = layout::TextsAsRead(found, record);
          }
        });
  }

  bool Unchanged() const {
    if (static_cast<std::size_t>(m_db.GetCount()) != m_source.records) return false;
    if (layout::TextHash(m_db.m_strTrailingText) != m_source.trailingHash ||
        layout::TextHash(m_db.m_strUnreadText) != m_source.unreadHash)
      return false;
    for (std::size_t k = 0; k < m_states.size(); ++k) {
      const State& state = m_states[k];
      if (!state.read || state.ordinal != k || !state.entrySame || !state.textsSame) return false;
    }
    return true;
  }

  bool AddRecord(int k) {
    const State& state = m_states[static_cast<std::size_t>(k)];
    if (!state.read || state.at == kNoBytes || state.ordinal >= m_used.size() ||
        m_used[state.ordinal]) {
      AddAsWriterWrites(k, true);
      return true;
    }
    m_used[state.ordinal] = true;
    // A record that stood first in the file has no line break before it.
    const bool breakBefore = state.breakBefore;
    if (state.textsSame && state.entrySame && !breakBefore) {
      AddSource(state.before, state.end);
      return true;
    }
    const std::string_view before = m_text.substr(state.before, state.at - state.before);
    const std::string_view entry = m_text.substr(state.at, state.end - state.at);
    const CBibRecord& record = *m_db.RecordAt(k);
    if (state.textsSame) {
      if (breakBefore) {
        m_out.BreakLine(m_lineBreak);
        if (!before.empty() || k > 0) m_out.Made(std::string(m_lineBreak));
      }
      AddSource(state.before, state.at);
    } else {
      // The text before it holds macros, which the record's own texts do
      // not: it cannot be replaced by them.
      if (reader::FindEntryStart(before, 0) != kNone) return false;
      m_out.BreakLine(m_lineBreak);
      if (!record.m_strLeading.empty()) {
        m_out.Made(m_lineBreak + record.m_strLeading.str() + m_lineBreak + m_lineBreak);
      } else {
        m_out.Made(std::string(m_lineBreak));
      }
    }
    // A record that was read empty (an entry kept as the file had it) is its
    // bytes still; one the user emptied is left out, as WriteFile does.
    if (state.entrySame) {
      m_out.Source(entry);
    } else if (state.empty) {
      return true;
    } else if (std::optional<std::string> spliced = Spliced(record, entry)) {
      m_out.Made(std::move(*spliced));
    } else {
      AddAsWriterWrites(k, false);
    }
    if (!state.textsSame && !record.m_strExtra.empty())
      m_out.Made(m_lineBreak + m_lineBreak + record.m_strExtra.str());
    return true;
  }

  // What WriteFile leaves out: no key, no text kept inside, no field.
  static bool IsRecordEmpty(const CBibRecord& record) {
    if (!record.m_strKey.empty() || !record.m_strInside.empty()) return false;
    for (int i = 0; i < record.FieldCount(); ++i)
      if (!record.FieldRef(i).empty() || record.IsPresentEmpty(i)) return false;
    return true;
  }

  // The record as WriteFile writes it, ending at its closing bracket.
  void AddAsWriterWrites(int k, bool withLeading) {
    std::string text;
    AppendWrittenRecord(m_db, k, withLeading, text);
    if (text.empty()) return;
    while (!text.empty() && reader::IsWhite(text.back())) text.pop_back();
    m_out.BreakLine(m_lineBreak);
    m_out.Made(m_lineBreak + text);
  }

  bool AddTail() {
    if (layout::TextHash(m_db.m_strTrailingText) == m_source.trailingHash &&
        layout::TextHash(m_db.m_strUnreadText) == m_source.unreadHash) {
      AddSource(m_source.tailStart, m_text.size());
      return true;
    }
    // Macros defined there would be lost with the text.
    if (reader::FindEntryStart(m_text.substr(m_source.tailStart), 0) != kNone) return false;
    m_out.BreakLine(m_lineBreak);
    std::string tail = m_lineBreak;
    if (!m_db.m_strTrailingText.empty()) tail += m_db.m_strTrailingText + m_lineBreak + m_lineBreak;
    if (!m_db.m_strUnreadText.empty()) tail += m_db.m_strUnreadText + m_lineBreak;
    m_out.Made(std::move(tail));
    return true;
  }

  // A changed preamble replaces the text before the records, as the
  // normalising writer writes it: its free text, the macros, then its
  // entries; the macros stay the @STRING entries the file had there.
  bool AddHeadWithNewPreamble(bool macrosSame) {
    if (macrosSame) {
      std::vector<MacroPlace> places;
      if (!FindMacros(0, m_source.headEnd, true, true, places)) return false;
      for (const MacroPlace& place : places)
        if (m_headEntries.empty() || m_headEntries.back().first != place.entryStart)
          m_headEntries.emplace_back(place.entryStart, place.entryEnd);
    }
    const std::string_view preamble = m_db.m_strPreamble;
    const std::size_t firstEntry = reader::FindEntryStart(preamble, 0);
    const std::string_view freeText = reader::TrimTrailingWhite(preamble.substr(0, firstEntry));
    // Each part on lines of its own; the text before the first record
    // brings the line breaks after the last.
    bool first = true;
    const auto nextPart = [&] {
      if (!first) m_out.Made(std::string(m_lineBreak));
      first = false;
    };
    if (!freeText.empty()) {
      nextPart();
      m_out.Made(std::string(freeText));
    }
    for (const auto& [start, end] : m_headEntries) {
      if (m_goneEntries.contains(start)) continue;
      nextPart();
      AddSource(start, end);
    }
    if (!m_addedMacros.empty()) {
      nextPart();
      m_out.Made(m_addedMacros);
    }
    if (firstEntry != kNone) {
      nextPart();
      m_out.Made(std::string(reader::TrimTrailingWhite(preamble.substr(firstEntry))));
    }
    return true;
  }

  // The file's text from from to to, with the macro edits in it made.
  void AddSource(std::size_t from, std::size_t to) {
    auto edit = std::lower_bound(m_macroEdits.begin(), m_macroEdits.end(), from,
                                 [](const Edit& e, std::size_t at) { return e.from < at; });
    for (; edit != m_macroEdits.end() && edit->to <= to; ++edit) {
      m_out.Source(m_text.substr(from, edit->from - from));
      m_out.Made(edit->text);
      from = edit->to;
    }
    m_out.Source(m_text.substr(from, to - from));
  }

  // A macro definition of the file: a name = value pair of an @STRING entry
  // outside the records.
  struct MacroPlace {
    std::size_t entryStart = 0;  // the entry's "@"
    std::size_t entryEnd = 0;    // one past its closing bracket
    std::size_t nameStart = 0;
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
    std::size_t pairEnd = 0;  // after the value and the comma after it, if any
    std::size_t pairs = 0;    // pairs in its entry
    bool written = false;     // in text that goes out
    bool inHead = false;
  };

  // The macro definitions of the @STRING entries in the text from from to
  // to; false when one cannot be taken apart.
  bool FindMacros(std::size_t from, std::size_t to, bool written, bool inHead,
                  std::vector<MacroPlace>& places) const {
    const std::string_view region = m_text.substr(0, to);
    for (std::size_t bracket = 0, at = reader::FindEntryStart(region, from, &bracket); at != kNone;
         at = reader::FindEntryStart(region, at + 1, &bracket)) {
      const std::string_view type = reader::TrimTrailingWhite(
          reader::TrimLeadingWhite(region.substr(at + 1, bracket - at - 1)));
      if (text::ToLower(type) != "string") continue;
      const char open = region[bracket];
      const char close = open == '(' ? ')' : '}';
      std::size_t end = kNone;
      for (std::size_t i = bracket + 1, depth = 1; i < region.size(); ++i) {
        if (region[i] == open) ++depth;
        if (region[i] == close && --depth == 0) {
          end = i;
          break;
        }
      }
      if (end == kNone) return false;
      std::string entry(region.substr(0, end + 1));  // in brace form, positions kept
      entry[bracket] = '{';
      entry[end] = '}';
      const std::size_t first = places.size();
      std::size_t i = bracket + 1;
      for (;;) {
        i = reader::SkipWhite(entry, i);
        if (i >= end) break;
        MacroPlace place;
        place.entryStart = at;
        place.entryEnd = end + 1;
        place.written = written;
        place.inHead = inHead;
        place.nameStart = i;
        while (i < end && reader::IsNameChar(entry[i])) ++i;
        if (i == place.nameStart) return false;
        i = reader::SkipWhite(entry, i);
        if (entry[i] != '=') return false;
        place.valueStart = reader::SkipWhite(entry, i + 1);
        const reader::ScannedValue value =
            reader::ScanValue(std::string_view(entry).substr(0, end + 1), place.valueStart);
        if (value.error || value.next <= place.valueStart) return false;
        place.valueEnd =
            place.valueStart +
            reader::TrimTrailingWhite(
                std::string_view(entry).substr(place.valueStart, value.next - place.valueStart))
                .size();
        i = reader::SkipWhite(entry, value.next);
        place.pairEnd = place.valueEnd;
        if (i < end && entry[i] == ',')
          place.pairEnd = ++i;
        else if (i != end)
          return false;
        places.push_back(place);
        if (i == end) break;
        i = reader::SkipWhite(entry, i);
        if (i == end) break;
      }
      for (std::size_t k = first; k < places.size(); ++k) places[k].pairs = places.size() - first;
      at = end;
    }
    return true;
  }

  // Where the macros stand in the file, and what becomes of each: a changed
  // value is replaced in place, a removed macro is taken out (its entry with
  // its line when it defined no other), and new ones go after the last
  // @STRING entry before the records, or just before the first record.
  // False when the file's macros cannot be told apart.
  // The texts before records that go out with them, each from its start to
  // the record's "@", in file order.
  std::vector<std::pair<std::size_t, std::size_t>> RegionsGoingOut() const {
    std::vector<std::pair<std::size_t, std::size_t>> regions;
    std::vector<bool> seen(m_source.records, false);
    for (const State& state : m_states) {
      if (!state.read || state.at == kNoBytes || seen[state.ordinal]) continue;
      seen[state.ordinal] = true;
      regions.emplace_back(state.before, state.at);
    }
    std::sort(regions.begin(), regions.end());
    return regions;
  }

  // Whether the @STRING entry from start to end goes out with the text
  // around it.
  bool GoesOut(std::size_t start, std::size_t end,
               const std::vector<std::pair<std::size_t, std::size_t>>& regions) const {
    if (end <= m_source.headEnd || start >= m_source.tailStart) return true;
    auto region = std::upper_bound(regions.begin(), regions.end(), std::make_pair(start, kNone));
    if (region == regions.begin()) return false;
    --region;
    return region->first <= start && end <= region->second;
  }

  bool EveryMacroEntryGoesOut() const {
    if (m_source.macroEntries.empty()) return true;
    const auto regions = RegionsGoingOut();
    return std::all_of(
        m_source.macroEntries.begin(), m_source.macroEntries.end(),
        [&](const auto& entry) { return GoesOut(entry.first, entry.second, regions); });
  }

  bool PlanMacroEdits() {
    std::vector<MacroPlace> places;
    const auto regions = RegionsGoingOut();
    for (const auto& [start, end] : m_source.macroEntries)
      if (!FindMacros(start, end, GoesOut(start, end, regions), end <= m_source.headEnd, places))
        return false;
    if (places.size() != m_source.macroNames.size()) return false;
    // Regions in file order give the macros in the order the read met them.
    std::vector<std::size_t> order(places.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return places[a].nameStart < places[b].nameStart;
    });
    std::vector<MacroPlace> inFileOrder;
    for (const std::size_t k : order) inFileOrder.push_back(places[k]);
    places = std::move(inFileOrder);
    for (std::size_t k = 0; k < places.size(); ++k) {
      const MacroPlace& place = places[k];
      std::size_t nameEnd = place.nameStart;
      while (nameEnd < m_text.size() && reader::IsNameChar(m_text[nameEnd])) ++nameEnd;
      if (m_text.substr(place.nameStart, nameEnd - place.nameStart) != m_source.macroNames[k])
        return false;
    }

    // Each macro of the database takes the first definition of its name
    // not yet taken.
    const std::vector<std::string>& names = m_db.m_astrMacroNames;
    std::vector<bool> taken(places.size(), false);
    std::vector<std::size_t> removed;  // definitions whose pair goes
    std::string added;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string value =
          i < m_db.m_astrMacroValues.size() ? m_db.m_astrMacroValues[i] : std::string();
      std::size_t found = kNone;
      for (std::size_t k = 0; k < places.size() && found == kNone; ++k)
        if (!taken[k] && m_source.macroNames[k] == names[i]) found = k;
      if (found == kNone || !places[found].written) {
        if (found != kNone) taken[found] = true;
        AppendWrittenMacro(m_db, names[i], value, added);
        continue;
      }
      taken[found] = true;
      if (m_source.macroValues[found] == value) continue;
      const MacroPlace& place = places[found];
      m_macroEdits.push_back(
          {place.valueStart, place.valueEnd,
           MacroValueInPlace(names[i], value,
                             m_text.substr(place.valueStart, place.valueEnd - place.valueStart))});
    }
    for (std::size_t k = 0; k < places.size(); ++k)
      if (!taken[k] && places[k].written) removed.push_back(k);
    for (const std::size_t k : removed) {
      const MacroPlace& place = places[k];
      std::size_t gone = 0;
      for (const std::size_t other : removed)
        gone += places[other].entryStart == place.entryStart ? 1 : 0;
      if (gone == place.pairs) {
        if (!m_goneEntries.insert(place.entryStart).second) continue;  // the entry goes once
        const std::optional<std::size_t> lineStart = OwnLineStart(m_text, place.entryStart);
        const std::optional<std::size_t> lineEnd = OwnLineEnd(m_text, place.entryEnd);
        if (lineStart && lineEnd) {
          // The line goes with the line break before it, where there is
          // one: the one after it may begin the text before a record.
          std::size_t start = *lineStart;
          std::size_t stop = *lineEnd;
          if (start > 0) {
            --start;
            if (start > 0 && m_text[start - 1] == '\r') --start;
            --stop;
            if (stop > 0 && m_text[stop - 1] == '\r') --stop;
          }
          m_macroEdits.push_back({start, stop, {}});
        } else {
          m_macroEdits.push_back({place.entryStart, place.entryEnd, {}});
        }
      } else {
        // A pair of an entry that keeps others: a last pair takes the comma
        // before it with it.
        std::size_t from = place.nameStart;
        if (place.pairEnd == place.valueEnd && k > 0 &&
            places[k - 1].entryStart == place.entryStart)
          from = places[k - 1].valueEnd;
        m_macroEdits.push_back({from,
                                reader::SkipWhite(m_text, place.pairEnd) < place.entryEnd - 1
                                    ? reader::SkipWhite(m_text, place.pairEnd)
                                    : place.pairEnd,
                                {}});
      }
    }
    std::sort(m_macroEdits.begin(), m_macroEdits.end(),
              [](const Edit& a, const Edit& b) { return a.from < b.from; });
    for (std::size_t k = 1; k < m_macroEdits.size(); ++k)
      if (m_macroEdits[k].from < m_macroEdits[k - 1].to) return false;

    // New macros go after the last @STRING entry before the records.
    m_insertMacrosAt = m_source.headEnd;
    const MacroPlace* last = nullptr;
    for (const MacroPlace& place : places) {
      if (!place.inHead) continue;
      last = &place;
      if (m_headEntries.empty() || m_headEntries.back().first != place.entryStart)
        m_headEntries.emplace_back(place.entryStart, place.entryEnd);
    }
    if (!added.empty()) {
      while (!added.empty() && reader::IsWhite(added.back())) added.pop_back();
      m_addedMacros = added;
      if (last) {
        m_insertMacrosAt = last->entryEnd;
        m_newMacros = m_lineBreak + added;
      } else {
        m_newMacros = (m_source.headEnd > 0 ? m_lineBreak : std::string()) + added;
        if (m_source.headEnd == 0) m_newMacros += m_lineBreak;
      }
    }
    return true;
  }

  // A changed macro value as the writer writes it, in the delimiters the
  // old one stood in where it can stand in them.
  std::string MacroValueInPlace(std::string_view name, std::string_view value,
                                std::string_view old) const {
    std::string line;
    AppendWrittenMacro(m_db, name, value, line);
    const std::string prefix = "@STRING{ " + std::string(name) + " = ";
    std::string written =
        line.substr(prefix.size(), line.size() - prefix.size() - 1 - m_lineBreak.size());
    while (!written.empty() && written.front() == ' ') written.erase(0, 1);
    if (written.size() >= 2 && !old.empty()) {
      const std::string inner = written.substr(1, written.size() - 2);
      if (old.front() == '{' && written.front() == '"' && BracesBalance(inner))
        return '{' + inner + '}';
      if (old.front() == '"' && written.front() == '{' && CanStandInQuotes(inner))
        return '"' + inner + '"';
    }
    return written;
  }

  // Field i's name in entry type type.
  std::string_view FieldNameOf(int type, int i) const {
    if (!m_db.m_pTypes) return {};
    const CBibRecord* definition = m_db.m_pTypes->RecordAt(type);
    return definition ? definition->FieldRef(i) : std::string_view();
  }
  int SlotOf(int type, std::string_view name) const {
    for (int i = 0;; ++i) {
      const std::string_view field = FieldNameOf(type, i);
      if (field.empty()) return -1;
      if (field == name) return i;
    }
  }

  // The entry's bytes with the record's changes made in them, found by
  // reading the bytes again and comparing field by field; nothing when they
  // cannot take them. What the changed bytes read as is the record, or they
  // are not used.
  std::optional<std::string> Spliced(const CBibRecord& record, std::string_view written) const {
    std::string entry(written);
    const std::size_t bracket = reader::EntryBracketAt(entry, 0);
    if (bracket == kNone || entry.empty()) return std::nullopt;
    const bool parenthesis = entry[bracket] == '(';
    if (parenthesis) {
      entry[bracket] = '{';
      entry.back() = '}';
    }
    const EntryReader reader(m_db);
    const std::optional<CBibRecord> old = reader.Read(entry);
    if (!old) return std::nullopt;
    if (old->m_strInside.str() != record.m_strInside.str() || !m_db.m_pTypes) return std::nullopt;
    const std::optional<EntryPlaces> places = ScanEntry(entry);
    if (!places) return std::nullopt;

    std::vector<Edit> edits;
    if (old->m_nType != record.m_nType) {
      const CBibRecord* type = m_db.m_pTypes->RecordAt(record.m_nType);
      if (!type) return std::nullopt;
      edits.push_back({places->typeStart, places->typeEnd, type->m_strTypeName.str()});
    }
    if (old->m_strKey != record.m_strKey)
      edits.push_back({places->keyStart, places->keyEnd, record.m_strKey});

    std::vector<bool> placed;
    for (const FieldPlace& field : places->fields) {
      const int was = SlotOf(old->m_nType, field.name);
      const int is = SlotOf(record.m_nType, field.name);
      if (was < 0 || is < 0) return std::nullopt;
      if (static_cast<std::size_t>(is) >= placed.size())
        placed.resize(static_cast<std::size_t>(is) + 1);
      placed[static_cast<std::size_t>(is)] = true;
      const std::string_view value = record.FieldRef(is);
      const bool present = record.IsPresentEmpty(is);
      if (value == old->FieldRef(was) && present == old->IsPresentEmpty(was)) continue;
      if (value.empty() && !present) {
        edits.push_back(Removal(entry, field));
        continue;
      }
      const std::string_view oldValue =
          std::string_view(entry).substr(field.valueStart, field.valueEnd - field.valueStart);
      edits.push_back({field.valueStart, field.valueEnd,
                       ValueInPlace(m_db, field.name, value, oldValue, m_bTexForms)});
    }
    for (int i = 0; i < record.FieldCount(); ++i) {
      if (static_cast<std::size_t>(i) < placed.size() && placed[static_cast<std::size_t>(i)])
        continue;
      const std::string_view value = record.FieldRef(i);
      if (value.empty() && !record.IsPresentEmpty(i)) continue;
      if (places->fields.empty()) return std::nullopt;
      edits.push_back(
          Addition(entry, places->fields.back(), FieldNameOf(record.m_nType, i), value));
    }

    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string out;
    out.reserve(entry.size() + 64);
    std::size_t at = 0;
    for (const Edit& edit : edits) {
      if (edit.from < at) return std::nullopt;  // edits that overlap
      out.append(entry, at, edit.from - at);
      out.append(edit.text);
      at = edit.to;
    }
    out.append(entry, at, std::string::npos);

    // What the changed bytes read as must be the record: otherwise they are
    // not used.
    const std::optional<CBibRecord> check = reader.Read(out);
    if (!check || layout::EntryHash(*check) != layout::EntryHash(record)) return std::nullopt;
    if (parenthesis) {
      out[reader::EntryBracketAt(out, 0)] = '(';
      out.back() = ')';
    }
    return out;
  }

  // A field taken out with its line when it has one of its own, else with
  // the comma after it.
  static Edit Removal(std::string_view e, const FieldPlace& field) {
    const std::size_t end = field.comma != kNone ? field.comma + 1 : field.valueEnd;
    const std::optional<std::size_t> lineStart = OwnLineStart(e, field.nameStart);
    const std::optional<std::size_t> lineEnd = OwnLineEnd(e, end);
    if (lineStart && lineEnd) return {*lineStart, *lineEnd, {}};
    return {field.nameStart,
            reader::SkipWhite(e, end) < e.size() - 1 ? reader::SkipWhite(e, end) : end,
            {}};
  }

  // A new field on a line of its own like the last field's: its indentation
  // and the spacing around its "=". After the last field when that one ends
  // its line with a comma; otherwise before it, so that no line but the new
  // one changes.
  Edit Addition(std::string_view e, const FieldPlace& last, std::string_view name,
                std::string_view value) const {
    const std::optional<std::size_t> lineStart = OwnLineStart(e, last.nameStart);
    const std::string indent(LineIndent(e, last.nameStart));
    const std::string_view equals = e.substr(last.nameEnd, last.valueStart - last.nameEnd);
    const std::string_view oldValue = e.substr(last.valueStart, last.valueEnd - last.valueStart);
    std::string field = std::string(name) + std::string(equals) +
                        ValueInPlace(m_db, name, value, oldValue, m_bTexForms);
    if (last.comma != kNone && OwnLineEnd(e, last.comma + 1)) {
      const std::size_t after = last.comma + 1;
      return {after, after, m_lineBreak + indent + field + ","};
    }
    if (lineStart) return {*lineStart, *lineStart, indent + field + "," + m_lineBreak};
    return {last.valueEnd, last.valueEnd, "," + m_lineBreak + indent + field};
  }

  CBibDatabase& m_db;
  const LayoutSource& m_source;
  std::string_view m_text;
  std::string m_lineBreak;
  Pieces m_out;
  std::vector<bool> m_used;          // by ordinal: the file's records whose bytes went out
  std::vector<State> m_states;       // by index in the list
  bool m_bTexForms = true;           // changed values get TeX forms
  std::vector<Edit> m_macroEdits;    // in the file's text, in order
  std::size_t m_insertMacrosAt = 0;  // where new macros go
  std::string m_newMacros;           // with the line break before them
  std::string m_addedMacros;         // the new macros' lines alone
  std::vector<std::pair<std::size_t, std::size_t>>
      m_headEntries;                    // @STRING entries before the records
  std::set<std::size_t> m_goneEntries;  // @STRING entries taken out whole, by their "@"
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : m_out(out) {}
  void Write(std::string_view bytes) override { m_out.append(bytes); }

 private:
  std::string& m_out;
};

// A file that keeps bytes that are not UTF-8 is read as UTF-8 again only
// while its characters of several bytes are at least as many as those
// bytes (see WriteFile).
bool StrayBytesStayReadable(const Pieces& pieces) {
  const char32_t strayFirst = text::StrayByteCharacter(0x80);
  const char32_t strayLast = text::StrayByteCharacter(0xFF);
  std::size_t stray = 0;
  std::size_t multiByte = 0;
  for (const std::string_view piece : pieces.All()) {
    for (std::size_t i = 0; i < piece.size();) {
      const auto lead = static_cast<unsigned char>(piece[i]);
      if (lead < 0x80) {
        ++i;
        continue;
      }
      const std::size_t length = std::min(text::SequenceLength(lead), piece.size() - i);
      char32_t c = lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(piece[i + k]) & 0x3F);
      i += length;
      ++(c >= strayFirst && c <= strayLast ? stray : multiByte);
    }
  }
  return stray <= multiByte;
}

void WritePieces(const Pieces& pieces, const text::Encoding& encoding, ByteSink& sink) {
  if (const std::string_view mark = encoding.ByteOrderMark(); !mark.empty()) sink.Write(mark);
  const bool asIs = encoding == text::Encoding::Utf8();
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (std::string_view piece : pieces.All()) {
    if (asIs) {
      sink.Write(piece);
      continue;
    }
    // Encoded a piece at a time, cut between characters.
    while (!piece.empty()) {
      std::size_t cut = std::min(piece.size(), kChunk);
      while (cut < piece.size() && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) ++cut;
      const std::optional<std::string> bytes = text::Encode(piece.substr(0, cut), encoding);
      if (!bytes) throw std::logic_error("text changed its encoding while being written");
      sink.Write(*bytes);
      piece.remove_prefix(cut);
    }
  }
}

}  // namespace

void WriteFileKeepingLayout(CBibDatabase& db, ByteSink& sink, text::Encoding* written) {
  // The source is held for the write: a read during it could drop it.
  const std::shared_ptr<const LayoutSource> source = db.m_pLayout;
  if (!source) return WriteFile(db, sink, written);
  LayoutWriter writer(db, *source);
  if (!writer.Build()) return WriteFile(db, sink, written);
  // TeX forms in changed values could have the file read in a code page
  // next time, and its stray bytes with it; without them, or when even the
  // file's own TeX forms are too many then, the normalising writer (which
  // writes every character as it is) keeps them readable.
  if (db.m_encoding.KeepsStrayBytes() && !StrayBytesStayReadable(writer.Out()) &&
      (!writer.BuildWithoutTeXForms() || !StrayBytesStayReadable(writer.Out())))
    return WriteFile(db, sink, written);
  // The file's own bytes are in its encoding; only the texts made here may
  // not be.
  text::Encoding encoding = db.m_encoding;
  if (!encoding.IsUtf8())
    for (const std::string& made : writer.Out().MadeTexts())
      if (!text::CanEncode(made, encoding)) {
        encoding = text::Encoding::Utf8();
        break;
      }
  if (written) *written = encoding;
  WritePieces(writer.Out(), encoding, sink);
  db.LoadRecord(true);
}

std::optional<std::string> LaidOutEntry(CBibDatabase& db, int k) {
  const std::shared_ptr<const LayoutSource> source = db.m_pLayout;
  if (!source) return std::nullopt;
  return LayoutWriter(db, *source).EntryOf(k);
}

std::string WriteFileKeepingLayoutToString(CBibDatabase& db) {
  std::string bytes;
  StringSink sink(bytes);
  WriteFileKeepingLayout(db, sink);
  return bytes;
}
