#include "bibtex/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bibtex/layout_source.h"
#include "bibtex/reader_scan.h"
#include "bibtex/text_reader.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/messages.h"
#include "model/parallel.h"
#include "model/text.h"

namespace reader {
namespace {

// Below this many cores on average for the threads, a text is read in one
// go.
constexpr double kFewestCores = 1.2;

// How often the pieces after a piece whose field names were guessed wrong
// are read again before the rest of the text is read in one go.
constexpr int kMaxRounds = 4;

// What a read changes in the definitions database besides its cursor: the
// field names of each entry type (a record's field names that its type lacks
// are added to it) and the number of slots of the definitions' working
// record, which is how many slots each new record is loaded with.
struct TypeFields {
  std::vector<std::vector<std::string>> names;
  int width = 0;
  bool operator==(const TypeFields&) const = default;
};

TypeFields FieldsOf(const CBibDatabase& types) {
  TypeFields fields;
  fields.names.resize(static_cast<std::size_t>(types.GetCount()));
  for (int t = 0; t < types.GetCount(); ++t) {
    const CBibRecord& type = *types.RecordAt(t);
    std::vector<std::string>& names = fields.names[static_cast<std::size_t>(t)];
    for (int i = 0; i < type.FieldCount(); ++i) names.emplace_back(type.FieldRef(i));
  }
  fields.width = types.m_work.FieldCount();
  return fields;
}

using AddedNames = std::vector<std::vector<std::string>>;

// The names a read added to each type: after is before with names appended.
// False when after is not of that form, which no read is expected to give.
bool NamesAdded(const TypeFields& before, const TypeFields& after, AddedNames& added) {
  if (before.names.size() != after.names.size()) return false;
  added.assign(before.names.size(), {});
  for (std::size_t t = 0; t < before.names.size(); ++t) {
    const std::vector<std::string>& was = before.names[t];
    const std::vector<std::string>& is = after.names[t];
    if (is.size() < was.size() || !std::equal(was.begin(), was.end(), is.begin())) return false;
    added[t].assign(is.begin() + static_cast<std::ptrdiff_t>(was.size()), is.end());
  }
  return true;
}

// The field names a read leaves when it starts with fields and then meets
// the added names in this order: a name a type already has is not added
// again, and the working record grows with the widest type.
TypeFields WithNames(TypeFields fields, const AddedNames& added) {
  for (std::size_t t = 0; t < added.size() && t < fields.names.size(); ++t) {
    std::vector<std::string>& names = fields.names[t];
    for (const std::string& name : added[t])
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    fields.width = std::max(fields.width, static_cast<int>(names.size()));
  }
  return fields;
}

// Says nothing to anyone: it notes that the read of a piece wanted to say or
// ask something, and answers No so that the read stops there. Such a piece
// is read again, in one go, with the real messages.
class PieceMessages final : public Messages {
 public:
  void Warning(const std::string&) override { m_bSpoke = true; }
  void Message(const std::string&) override { m_bSpoke = true; }
  bool AskYesNo(const std::string&) override {
    m_bSpoke = true;
    return false;
  }
  Answer AskYesNoCancel(const std::string&) override {
    m_bSpoke = true;
    return Answer::Cancel;
  }
  void Status(const std::string&) override { m_bSpoke = true; }
  bool m_bSpoke = false;
};

// What a read changes in the definitions besides their records: the
// cursor, the working record and the type caches.
void CopyCursorAndCaches(const CBibDatabase& from, CBibDatabase& to) {
  to.Cursor() = from.Cursor();
  to.m_work = from.m_work;
  to.m_astrTypeNames = from.m_astrTypeNames;
  to.m_astrTypeLabels = from.m_astrTypeLabels;
}

// A copy of the definitions database for the read of one piece, which
// changes its cursor, its working record and its types' field names.
void CopyTypes(const CBibDatabase& from, CBibDatabase& to) {
  for (int i = 0; i < from.GetCount(); ++i) {
    CBibRecord* type = to.AppendNew(0);
    if (!type) throw std::bad_alloc();
    *type = *from.RecordAt(i);
  }
  CopyCursorAndCaches(from, to);
}

// The definitions database takes over the state a piece's read left in its
// copy.
void TakeOverTypes(CBibDatabase& types, const CBibDatabase& copy) {
  for (int i = 0; i < types.GetCount() && i < copy.GetCount(); ++i) *types.RecordAt(i) = *copy.RecordAt(i);
  CopyCursorAndCaches(copy, types);
}

// Gives a copy of the definitions the field names that the pieces before
// the piece read with it added.
void GiveFields(CBibDatabase& types, const TypeFields& fields) {
  if (FieldsOf(types) == fields) return;
  for (int t = 0; t < types.GetCount(); ++t) {
    CBibRecord& type = *types.RecordAt(t);
    const std::vector<std::string>& names = fields.names[static_cast<std::size_t>(t)];
    for (std::size_t i = static_cast<std::size_t>(type.FieldCount()); i < names.size(); ++i)
      type.SetField(static_cast<int>(i), std::string_view(names[i]));
  }
  while (types.m_work.FieldCount() < fields.width) types.m_work.SetField(types.m_work.FieldCount(), "");
  types.LoadRecord(false);
}

// The settings and the state a read starts from: the reader's settings and
// the file's form, which ReadFile sets before the read. Every piece starts
// with the database's working record: a piece's records write every slot the
// records before it wrote, so the working record a piece leaves is the one
// the whole read leaves there. Only the first piece starts with the pending error; the
// others are taken over only where none is pending.
void CopyReadStart(const CBibDatabase& from, CBibDatabase& to, bool first) {
  to.Settings() = from.Settings();
  to.Form() = from.Form();
  to.m_work = from.m_work;
  if (first) to.m_strError = from.m_strError;
}

// A piece read with the layout kept gives the places of its records and
// macros in its own text; they are counted from the whole text's start,
// here, on the piece's own thread.
void CountPlacesFromTheStart(CBibDatabase& piece, std::size_t begin) {
  layout::ShiftPlaces(piece.m_placesRead, begin);
  for (auto& [start, end] : piece.m_macroEntriesRead) {
    start += begin;
    end += begin;
  }
}

// The outcome of reading one piece on its own.
struct PieceRun {
  PieceMessages messages;
  CBibDatabase types{&messages};
  CBibDatabase records{&messages};
  TypeFields base;  // the field names the piece was read with
  TypeFields end;   // and those it left
  int entries = 0;
  bool failed = false;
};

struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  AddedNames guessed;  // the names this piece is expected to add to each type
  TypeFields base;     // the field names for its next read
  std::unique_ptr<PieceRun> run;
  bool copied = false;  // into PieceOptions::copyInto
};

// The bytes of text from begin to end copied to the same positions of copy,
// on every core; passed, when given, is told of each step copied, so that
// bytes already given back are not held again.
void CopyOnEveryCore(std::string_view text, std::size_t begin, std::size_t end, char* copy,
                     unsigned threads, PassedBytes* passed) {
  constexpr std::size_t kChunk = 1 << 20;
  const std::size_t chunks = (end - begin + kChunk - 1) / kChunk;
  parallel::ForEach(chunks, threads, [&](std::size_t k) {
    const std::size_t from = begin + k * kChunk;
    const std::size_t size = std::min(kChunk, end - from);
    std::memcpy(copy + from, text.data() + from, size);
    if (passed) passed->Passed(from, from + size);
  });
}

// Runs work(i) for i = 0 .. count - 1 as parallel::ForEach does, and gives the
// number of cores the threads had on average: the processor time they took
// over the time that passed. (Threads started afresh are spread over the
// idle cores; threads woken together tend to be kept on the waker's core
// for a while, which would say "one".)
double CoresFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  const std::clock_t cpuStart = std::clock();
  const auto wallStart = std::chrono::steady_clock::now();
  parallel::ForEach(count, threads, work);
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return wall > 0 ? cpu / wall : threads;
}

// Pairs of a type and a field name seen by a guess, as 64-bit hashes: two
// pairs with one hash only make the guess miss a name.
class SeenNames {
 public:
  /// True when the key was not there yet.
  bool Insert(std::uint64_t key) {
    if (key == 0) key = 1;  // 0 marks a free slot
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    for (std::size_t i = Slot(key);; i = (i + 1) & (m_slots.size() - 1)) {
      if (m_slots[i] == key) return false;
      if (m_slots[i] == 0) {
        m_slots[i] = key;
        ++m_count;
        return true;
      }
    }
  }

 private:
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>(key >> 20) & (m_slots.size() - 1);
  }
  void Grow() {
    std::vector<std::uint64_t> old(m_slots.size() * 2, 0);
    old.swap(m_slots);
    m_count = 0;
    for (const std::uint64_t key : old)
      if (key != 0) Insert(key);
  }
  std::vector<std::uint64_t> m_slots = std::vector<std::uint64_t>(1024, 0);
  std::size_t m_count = 0;
};

// The hash of a type and a field name in lower case; lower is a scratch
// buffer for names that are not plain ASCII.
std::uint64_t NameKey(int type, std::string_view name, std::string& lower) {
  std::uint64_t hash = 14695981039346656037ull ^ (static_cast<std::uint64_t>(type) * 0x9E3779B97F4A7C15ull);
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      text::LowerInto(name, lower);
      hash = 14695981039346656037ull ^ (static_cast<std::uint64_t>(type) * 0x9E3779B97F4A7C15ull);
      for (const char l : lower) hash = (hash ^ static_cast<unsigned char>(l)) * 1099511628211ull;
      return hash;
    }
    const char l = text::AsciiLower(c);
    hash = (hash ^ static_cast<unsigned char>(l)) * 1099511628211ull;
  }
  return hash;
}

// Tells of a piece's passed bytes at their places in the whole text.
class ShiftedPassed final : public PassedBytes {
 public:
  ShiftedPassed(PassedBytes* whole, std::size_t pieceBegin) : m_whole(whole), m_pieceBegin(pieceBegin) {}
  void Passed(std::size_t from, std::size_t to) override {
    m_whole->Passed(m_pieceBegin + from, m_pieceBegin + to);
  }

 private:
  PassedBytes* m_whole;
  std::size_t m_pieceBegin;
};

class PieceReader {
 public:
  PieceReader(CBibDatabase& db, std::string_view text, bool intoEmpty, const PieceOptions& options,
              unsigned threads)
      : m_db(db),
        m_text(text),
        m_intoEmpty(intoEmpty),
        m_threads(threads),
        m_measureCores(options.measureCores),
        m_passed(options.passed),
        m_copyInto(options.copyInto) {
    // The type names as TypeIndex sees them, without filling the cache that
    // the read itself fills.
    for (int t = 0; t < db.m_pTypes->GetCount(); ++t) {
      const std::string& name = db.m_pTypes->RecordAt(t)->m_strTypeName;
      if (name.empty()) break;
      m_typeNames.push_back(name);
    }
  }

  PieceReport Read(std::size_t pieceCount) {
    const PieceReport report = ReadPieces(pieceCount);
    CopyWhatIsLeft();
    return report;
  }

 private:
  PieceReport ReadPieces(std::size_t pieceCount) {
    PieceReport report;
    Cut(pieceCount);
    report.pieces = m_pieces.size();
    if (m_pieces.size() < 2 || !GuessBases()) {
      ReadStart start;
      start.passed = m_passed;
      ReadText(m_db, m_text, m_intoEmpty, start);
      return report;
    }
    std::vector<std::size_t> toRead(m_pieces.size());
    for (std::size_t k = 0; k < toRead.size(); ++k) toRead[k] = k;

    TypeFields current = FieldsOf(*m_db.m_pTypes);
    std::size_t k = 0;
    for (;;) {
      ++report.rounds;
      parallel::ForEach(toRead.size(), m_threads, [&](std::size_t i) { ReadPiece(toRead[i]); });
      for (; k < m_pieces.size() && m_pieces[k].run; ++k) {
        PieceRun& run = *m_pieces[k].run;
        if (!(run.base == current)) break;
        if (!CanTakeOver(k)) break;
        TakeOver(run);
        current = run.end;
        ++report.taken;
      }
      if (k == m_pieces.size()) break;
      if (!m_pieces[k].run || report.rounds == kMaxRounds || m_pieces[k].run->base == current) {
        ReadRestInOneGo(k);
        return report;
      }
      toRead = GuessAgain(k, current);
    }
    if (m_lastTaken) TakeOverTypes(*m_db.m_pTypes, m_lastTaken->types);
    return report;
  }

  // The pieces no read copied (the text read in one go) are copied now.
  void CopyWhatIsLeft() {
    if (!m_copyInto) return;
    if (m_pieces.empty())
      return CopyOnEveryCore(m_text, 0, m_text.size(), m_copyInto, m_threads, m_passed);
    for (const Piece& piece : m_pieces)
      if (!piece.copied)
        CopyOnEveryCore(m_text, piece.begin, piece.end, m_copyInto, m_threads, m_passed);
  }

  // Gives each piece the field names the pieces before it are guessed to
  // leave. False when the threads turn out to have about one core between
  // them (the program held to one, or the others busy): they would take
  // turns on it, and pieces would only add work. The guesses for the first
  // pieces, one a thread, tell how many cores the threads get.
  bool GuessBases() {
    TypeFields fields = FieldsOf(*m_db.m_pTypes);
    // A guess that runs out of memory is no guess; the read finds the names.
    const auto guess = [&](std::size_t k) {
      try {
        Guess(m_pieces[k], fields);
      } catch (...) {
        m_pieces[k].guessed.clear();
      }
    };
    const std::size_t first = std::min<std::size_t>(m_threads, m_pieces.size());
    if (!m_measureCores)
      parallel::ForEach(first, m_threads, guess);
    else if (CoresFor(first, m_threads, guess) < kFewestCores)
      return false;
    parallel::ForEach(m_pieces.size() - first, m_threads, [&](std::size_t i) { guess(first + i); });
    for (Piece& piece : m_pieces) {
      piece.base = fields;
      fields = WithNames(std::move(fields), piece.guessed);
    }
    return true;
  }

  // Cuts before records that start a line, near equal distances apart.
  void Cut(std::size_t count) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < count; ++i) {
      const std::size_t target = std::max(m_text.size() / count * i, cuts.back() + 1);
      const std::size_t at = RecordStartAfter(target);
      if (at == kNone) break;
      if (at > cuts.back()) cuts.push_back(at);
    }
    cuts.push_back(m_text.size());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      Piece piece;
      piece.begin = cuts[i];
      piece.end = cuts[i + 1];
      m_pieces.push_back(std::move(piece));
    }
  }

  // The first "@" at or after pos that starts a line and begins an entry
  // of a defined type other than a macro entry.
  std::size_t RecordStartAfter(std::size_t pos) const {
    for (;;) {
      const std::size_t lineFeed = m_text.find("\n@", pos == 0 ? 0 : pos - 1);
      if (lineFeed == kNone) return kNone;
      const std::size_t at = lineFeed + 1;
      if (TypeAt(at) >= 0) return at;
      pos = at + 1;
    }
  }

  // The index of the record type of the entry whose "@" is at position at;
  // -1 when no entry begins there or it is not a record.
  int TypeAt(std::size_t at) const {
    const std::size_t bracket = EntryBracketAt(m_text, at);
    if (bracket == kNone) return -1;
    std::string type;
    text::LowerInto(TrimTrailingWhite(TrimLeadingWhite(m_text.substr(at + 1, bracket - at - 1))),
                    type);
    if (type == "string") return -1;
    const auto found = std::find(m_typeNames.begin(), m_typeNames.end(), type);
    return found == m_typeNames.end() ? -1 : static_cast<int>(found - m_typeNames.begin());
  }

  // A quick look at the lines of a piece that begin with "name =" inside a
  // record: the names its records are likely to add to their types, so that
  // each piece can be read with the names the pieces before it add. A wrong
  // guess costs a second read of the pieces after it, never a wrong result.
  void Guess(Piece& piece, const TypeFields& fields) const {
    SeenNames known;
    std::string name;
    for (std::size_t t = 0; t < fields.names.size(); ++t)
      for (const std::string& n : fields.names[t]) known.Insert(NameKey(static_cast<int>(t), n, name));
    piece.guessed.assign(fields.names.size(), {});
    const char* const text = m_text.data();
    int type = -1;
    for (std::size_t line = piece.begin; line < piece.end;) {
      const void* lineFeed = std::memchr(text + line, '\n', piece.end - line);
      const std::size_t end =
          lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) : piece.end;
      std::size_t i = line;
      while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
      line = end + 1;
      if (i == end) continue;
      if (text[i] == '@') {
        type = TypeAt(i);
        if (static_cast<std::size_t>(type) >= fields.names.size()) type = -1;
        continue;
      }
      if (type < 0) continue;
      std::size_t nameEnd = i;
      while (nameEnd < end && IsNameChar(text[nameEnd])) ++nameEnd;
      std::size_t equals = nameEnd;
      while (equals < end && (text[equals] == ' ' || text[equals] == '\t')) ++equals;
      if (nameEnd == i || equals == end || text[equals] != '=') continue;
      const std::string_view written = m_text.substr(i, nameEnd - i);
      if (!known.Insert(NameKey(type, written, name))) continue;
      text::LowerInto(written, name);
      piece.guessed[static_cast<std::size_t>(type)].push_back(name);
    }
  }

  void ReadPiece(std::size_t k) {
    Piece& piece = m_pieces[k];
    if (m_copyInto && !piece.copied) {
      std::memcpy(m_copyInto + piece.begin, m_text.data() + piece.begin, piece.end - piece.begin);
      piece.copied = true;
    }
    std::unique_ptr<PieceRun> run;
    try {
      run = std::make_unique<PieceRun>();
      CopyTypes(*m_db.m_pTypes, run->types);
      GiveFields(run->types, piece.base);
      run->base = piece.base;
      CopyReadStart(m_db, run->records, k == 0);
      run->records.m_pTypes = &run->types;
      const std::string_view text = m_text.substr(piece.begin, piece.end - piece.begin);
      ShiftedPassed passed(m_passed, piece.begin);
      ReadStart start;
      if (m_passed) start.passed = &passed;
      run->entries = ReadText(run->records, text, m_intoEmpty, start) - 1;
      if (run->records.m_bKeepLayout) CountPlacesFromTheStart(run->records, piece.begin);
      run->end = FieldsOf(run->types);
    } catch (...) {
      if (run) run->failed = true;  // without one, the piece is read in one go
    }
    piece.run = std::move(run);
    if (m_passed) m_passed->Passed(piece.begin, piece.end);
  }

  // Whether the result of piece k, read with the right field names, is what
  // the read in one go gives there. Anything the reader said or asked, and
  // anything that depends on what came before the piece, is left to it.
  bool CanTakeOver(std::size_t k) const {
    const PieceRun& run = *m_pieces[k].run;
    AddedNames added;
    if (run.failed || run.messages.m_bSpoke || !run.records.m_strUnreadText.empty() ||
        !NamesAdded(run.base, run.end, added))
      return false;
    if (k == 0) return true;
    // A later piece starts with a record (see Cut), so everything after it
    // is read as it is after the records before the piece, but only when no
    // error is pending. The reader only ever appends to the preamble (an
    // entry of an undefined type), so what a piece appends follows the
    // pieces before it.
    return !run.records.IsEmpty() && m_db.m_strError.empty();
  }

  // The piece's records follow those taken over before, with the cursor
  // where its read left it; its macros and preamble text follow theirs. The
  // text after the records before belongs to the piece's first record, and
  // the piece's own end text waits for the next piece's.
  void TakeOver(PieceRun& run) {
    const int before = m_db.GetCount();
    std::string& waiting = m_db.m_strTrailingText;
    if (!run.records.IsEmpty() && !waiting.empty()) {
      RareText& leading = run.records.RecordAt(0)->m_strLeading;
      if (!leading.empty()) waiting += m_db.LineBreak();
      waiting += leading.str();
      leading = std::move(waiting);
      waiting.clear();
      const CBibRecord& first = *run.records.RecordAt(0);
      if (PlacePart* part = layout::PartRead(run.records, first))
        layout::NoteTexts(*part, first.m_source.index, first);
    }
    if (!run.records.m_strTrailingText.empty()) {
      if (!waiting.empty()) waiting += m_db.LineBreak();
      waiting += run.records.m_strTrailingText;
    }
    if (!run.records.IsEmpty()) {
      m_db.m_posCurrent = run.records.m_posCurrent < 0 ? -1 : before + run.records.m_posCurrent;
      m_db.m_nRecord = before + run.records.m_nRecord;
      m_db.m_bBOF = run.records.m_bBOF;
      m_db.m_bEOF = run.records.m_bEOF;
    }
    m_db.TakeRecords(run.records);
    m_db.m_work = std::move(run.records.m_work);
    MoveAppend(run.records.m_astrMacroNames, m_db.m_astrMacroNames);
    MoveAppend(run.records.m_astrMacroValues, m_db.m_astrMacroValues);
    MoveAppend(run.records.m_macrosAsRead, m_db.m_macrosAsRead);
    MoveAppend(run.records.m_macroEntriesRead, m_db.m_macroEntriesRead);
    // The piece's places follow those taken over before; its records keep
    // the part and index they were noted under.
    MoveAppend(run.records.m_placesRead, m_db.m_placesRead);
    m_db.m_strPreamble += run.records.m_strPreamble;
    m_db.m_strError = std::move(run.records.m_strError);
    m_nextEntry += run.entries;
    m_lastTaken = &run;
  }

  template <class T>
  static void MoveAppend(std::vector<T>& from, std::vector<T>& to) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }

  // The pieces from k on were read with field names that the pieces before
  // them did not leave. Each gets the names the pieces before it added in
  // their last reads; those that were read with other names are read again.
  std::vector<std::size_t> GuessAgain(std::size_t k, TypeFields fields) {
    std::vector<std::size_t> toRead;
    for (std::size_t j = k; j < m_pieces.size(); ++j) {
      Piece& piece = m_pieces[j];
      if (!piece.run || !(piece.run->base == fields)) {
        piece.base = fields;
        toRead.push_back(j);
      }
      AddedNames added;
      if (piece.run && !piece.run->failed && NamesAdded(piece.run->base, piece.run->end, added))
        fields = WithNames(std::move(fields), added);
      else
        fields = WithNames(std::move(fields), piece.guessed);
    }
    return toRead;
  }

  // From piece k on, the text is read in one go, after the pieces taken over.
  void ReadRestInOneGo(std::size_t k) {
    if (m_lastTaken) TakeOverTypes(*m_db.m_pTypes, m_lastTaken->types);
    ReadStart start;
    start.offset = m_pieces[k].begin;
    start.entryNumber = m_nextEntry;
    start.lastRead = m_db.IsEmpty() ? nullptr : m_db.RecordAt(m_db.GetCount() - 1);
    start.passed = m_passed;
    ReadText(m_db, m_text, m_intoEmpty, start);
  }

  CBibDatabase& m_db;
  const std::string_view m_text;
  const bool m_intoEmpty;
  const unsigned m_threads;
  const bool m_measureCores;
  PassedBytes* const m_passed;
  char* const m_copyInto;
  std::vector<std::string> m_typeNames;
  std::vector<Piece> m_pieces;
  PieceRun* m_lastTaken = nullptr;
  int m_nextEntry = 1;
};

}  // namespace

PieceReport ReadTextInPieces(CBibDatabase& db, std::string_view text, bool intoEmpty,
                             const PieceOptions& options) {
  const unsigned threads =
      parallel::ThreadsOr(options.threads != 0 ? options.threads : db.m_nThreads);
  const std::size_t minPiece = std::max<std::size_t>(options.minPieceBytes, 1);
  const std::size_t pieces = std::min<std::size_t>(
      text.size() / minPiece, std::size_t{threads} * std::max(options.piecesPerThread, 1u));
  // Only a read into an empty records database, appending, starts each piece
  // as the read in one go would: an import inserts before a record that was
  // there, and definitions have no types to copy. One thread would read the
  // pieces one after the other, with only more work.
  if (pieces < 2 || threads < 2 || !intoEmpty || !db.IsEmpty() || !db.m_pTypes || !db.m_bAppend) {
    ReadStart start;
    start.passed = options.passed;
    ReadText(db, text, intoEmpty, start);
    if (options.copyInto)
      CopyOnEveryCore(text, 0, text.size(), options.copyInto, threads, options.passed);
    return {};
  }
  return PieceReader(db, text, intoEmpty, options, threads).Read(pieces);
}

bool IsValidUtf8InPieces(std::string_view bytes, const PieceOptions& options) {
  const unsigned threads = parallel::ThreadsOr(options.threads);
  // The bytes checked are not given back (options.passed): the read that
  // follows looks at them all again, and gives them back as it goes, while
  // its records grow by at least as much. Given back here, they would only
  // have to be fetched again.
  const std::size_t pieces =
      std::min<std::size_t>(bytes.size() / std::max<std::size_t>(options.minPieceBytes, 1), threads);
  if (pieces < 2) return text::IsValidUtf8(bytes);
  // A byte below 0x80 is never part of a longer sequence: the pieces are cut
  // after one.
  std::vector<std::size_t> cuts{0};
  for (std::size_t i = 1; i < pieces; ++i) {
    std::size_t at = std::max(bytes.size() / pieces * i, cuts.back());
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80) ++at;
    if (at > cuts.back() && at < bytes.size()) cuts.push_back(at);
  }
  cuts.push_back(bytes.size());
  std::atomic<bool> valid{true};
  parallel::ForEach(cuts.size() - 1, threads, [&](std::size_t k) {
    if (valid && !text::IsValidUtf8(bytes.substr(cuts[k], cuts[k + 1] - cuts[k]))) valid = false;
  });
  return valid;
}

}  // namespace reader
