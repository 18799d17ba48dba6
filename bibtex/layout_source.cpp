#include "bibtex/layout_source.h"

#include <vector>

#include <xxhash.h>

#include "bibtex/reader_scan.h"
#include "model/parallel.h"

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
  const auto placeOf = [&db](std::size_t k) { return db.RecordAt(static_cast<int>(k))->m_pSource.get(); };
  // Where the text after each record begins, found first, so that each
  // record can then be given the place where the text before it begins (the
  // end of the record before it) on every core.
  std::vector<std::uint64_t> after(count, kNoBytes);
  parallel::ForRanges(count, 4096, db.m_nThreads, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k)
      if (const SourceSpan* place = placeOf(k)) after[k] = place->at == kNoBytes ? place->before : place->end;
  });
  // The first record's entry (its own, or the one it shares with others)
  // begins the records; the preamble and the macros stand before it, and
  // the white space before it is the text before it.
  source->headEnd = text.size();
  for (std::size_t k = 0; k < count; ++k)
    if (const SourceSpan* place = placeOf(k)) {
      const std::size_t first = place->at == kNoBytes ? place->end : place->at;
      source->headEnd = reader::TrimTrailingWhite(text.substr(0, first)).size();
      break;
    }
  parallel::ForRanges(count, 4096, db.m_nThreads, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      SourceSpan* place = placeOf(k);
      if (!place) continue;
      place->ordinal = static_cast<std::uint32_t>(k);
      if (place->at == kNoBytes) {
        place->before = kNoBytes;
        continue;
      }
      std::size_t j = k;
      while (j > 0 && after[j - 1] == kNoBytes) --j;
      place->before = j > 0 ? after[j - 1] : source->headEnd;
    }
  });
  source->tailStart = text.size();
  for (std::size_t k = count; k > 0; --k)
    if (after[k - 1] != kNoBytes) {
      source->tailStart = after[k - 1];
      break;
    }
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
