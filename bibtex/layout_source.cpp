#include "bibtex/layout_source.h"

#include <xxhash.h>

#include "bibtex/reader_scan.h"

namespace layout {

namespace {

// Each text goes in with its length, so that texts next to each other
// cannot be taken for others; each step seeds the next with the hash so far.
class Hasher {
 public:
  void Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(text.size()));
    m_hash = XXH3_64bits_withSeed(text.data(), text.size(), m_hash);
  }
  void Add(std::uint64_t n) { m_hash = XXH3_64bits_withSeed(&n, sizeof n, m_hash); }
  std::uint64_t Digest() const { return m_hash; }

 private:
  std::uint64_t m_hash = 0;
};

}  // namespace

void ShiftSource(SourceSpan& source, std::size_t offset) {
  for (std::uint64_t* place : {&source.before, &source.at, &source.end})
    if (*place != kNoBytes) *place += offset;
}

std::uint64_t EntryHash(const CBibRecord& record) {
  Hasher hash;
  hash.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(record.m_nType)));
  hash.Add(record.m_strKey);
  hash.Add(record.m_strTypeName.str());
  hash.Add(record.m_strInside.str());
  const int count = record.FieldCount();
  for (int i = 0; i < count; ++i) {
    const std::string_view value = record.FieldRef(i);
    const bool present = record.IsPresentEmpty(i);
    if (value.empty() && !present) continue;
    hash.Add(static_cast<std::uint64_t>(i) << 1 | (present ? 1 : 0));
    hash.Add(value);
  }
  return hash.Digest();
}

std::uint64_t QuickHash(const CBibRecord& record) {
  Hasher hash;
  hash.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(record.m_nType)));
  hash.Add(record.m_strKey);
  hash.Add(record.m_strTypeName.str());
  hash.Add(record.m_strInside.str());
  hash.Add(record.SlotBytes());
  return hash.Digest();
}

std::uint64_t TextsHash(const CBibRecord& record) {
  Hasher hash;
  hash.Add(record.m_strLeading.str());
  hash.Add(record.m_strExtra.str());
  return hash.Digest();
}

std::uint64_t TextHash(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

void KeepLayoutOfRead(CBibDatabase& db, std::shared_ptr<LayoutSource> source) {
  const std::string_view text = source->text;
  const auto count = static_cast<std::size_t>(db.GetCount());
  // The text before a record begins where the record before it ended; the
  // first record's is the white space before it, and the preamble and the
  // macros stand before that.
  std::uint64_t after = kNoBytes;
  source->headEnd = text.size();
  for (std::size_t k = 0; k < count; ++k) {
    SourceSpan* place = db.RecordAt(static_cast<int>(k))->m_pSource.get();
    if (!place) continue;
    place->ordinal = static_cast<std::uint32_t>(k);
    // The first record's entry (its own, or the one it shares with
    // others) begins the records.
    if (after == kNoBytes) {
      const std::size_t first = place->at == kNoBytes ? place->end : place->at;
      after = reader::TrimTrailingWhite(text.substr(0, first)).size();
      source->headEnd = after;
    }
    if (place->at == kNoBytes) {
      after = place->before;
      place->before = kNoBytes;
      continue;
    }
    place->before = after;
    after = place->end;
  }
  source->tailStart = after == kNoBytes ? text.size() : after;
  if (source->headEnd > source->tailStart) source->headEnd = source->tailStart;
  source->records = count;
  source->preambleHash = TextHash(db.m_strPreamble);
  source->trailingHash = TextHash(db.m_strTrailingText);
  source->unreadHash = TextHash(db.m_strUnreadText);
  source->macroNames = db.m_astrMacroNames;
  source->macroValues = db.m_astrMacroValues;
  source->macroEntries = std::move(db.m_macroEntriesRead);
  db.m_macroEntriesRead.clear();
  db.m_pLayout = std::move(source);
}

}  // namespace layout
