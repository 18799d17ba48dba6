/*
 * Ties each record back to the bytes it was read from and keeps hashes that later show whether it
 * changed. During a read, places gather in parts in the database, where PartRead, NoteTexts and
 * ShiftPlaces work on them. KeepLayoutOfRead then moves the parts into a LayoutSource, numbers
 * them and sorts an index of their ids. PlaceOf depends on that index, so it gives answers only
 * after that step. A save compares the stored hashes with new ones from the same functions.
 */
#include "bibtex/layout_source.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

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

// A hash of a tag and texts: their lengths go in first, then each text
// that is not empty seeds the next with the hash so far, so that texts next
// to each other cannot be taken for others and an empty one costs nothing.
// A record's hashes are taken as it is read: few steps.
template <std::size_t N>
std::uint64_t HashOf(std::uint64_t tag, const std::array<std::string_view, N>& texts) {
  // The tag and the lengths lie side by side, so one call hashes them all: for N = 4 that is five
  // numbers, 40 bytes.
  std::array<std::uint64_t, N + 1> head{tag};
  for (std::size_t i = 0; i < N; ++i) head[i + 1] = texts[i].size();
  std::uint64_t hash = XXH3_64bits(head.data(), sizeof head);
  for (const std::string_view text : texts)
    if (!text.empty()) hash = XXH3_64bits_withSeed(text.data(), text.size(), hash);
  return hash;
}

}  // namespace

std::uint32_t NewPlacePart() {
  static std::atomic<std::uint32_t> last{0};
  // The atomic increment gives parallel callers different numbers.
  std::uint32_t part = ++last;
  while (part == 0) part = ++last;  // 0 is no part
  return part;
}

void ShiftPlaces(std::vector<PlacePart>& parts, std::size_t offset) {
  for (PlacePart& part : parts)
    for (SourceSpan& place : part.places) {
      // from also carries flag bits such as kTexts, so the offset is added to the packed value and
      // the flags stay as they were.
      place.from += offset;
      place.end += offset;
    }
}

PlacePart* PartRead(CBibDatabase& db, const CBibRecord& record) {
  if (!record.m_source) return nullptr;
  // Ids are unique, so the first match decides, even when the index lies outside that part. The
  // pointer returned goes stale once m_placesRead grows or is moved away.
  for (PlacePart& part : db.m_placesRead)
    if (part.id == record.m_source.part)
      return record.m_source.index < part.places.size() ? &part : nullptr;
  return nullptr;
}

// The index must lie within part.places; it is not checked here. Only records with free texts get
// a hash, so textsHashes stays short, and it is kept sorted by index for the binary searches.
void NoteTexts(PlacePart& part, std::uint32_t index, const CBibRecord& record) {
  SourceSpan& place = part.places[index];
  auto& hashes = part.textsHashes;
  const auto at = std::lower_bound(hashes.begin(), hashes.end(), index,
                                   [](const std::pair<std::uint32_t, std::uint64_t>& h,
                                      std::uint32_t i) { return h.first < i; });
  const bool noted = at != hashes.end() && at->first == index;
  if (record.m_strLeading.empty() && record.m_strExtra.empty()) {
    // Flag and hash change together: TextsAsRead looks for a hash only where the flag is set.
    place.from &= ~SourceSpan::kTexts;
    if (noted) hashes.erase(at);
    return;
  }
  place.from |= SourceSpan::kTexts;
  if (noted)
    at->second = TextsHash(record);
  else
    hashes.insert(at, {index, TextsHash(record)});
}

// found must hold a place. A record read without texts has no hash, so it is unchanged just while
// both texts are still empty.
bool TextsAsRead(const RecordPlace& found, const CBibRecord& record) {
  if (!found.place->HadTexts()) return record.m_strLeading.empty() && record.m_strExtra.empty();
  const auto& hashes = found.part->textsHashes;
  // The place points into the part's own vector, so its distance from the start is the record's
  // index.
  const auto index = static_cast<std::uint32_t>(found.place - found.part->places.data());
  const auto at = std::lower_bound(hashes.begin(), hashes.end(), index,
                                   [](const std::pair<std::uint32_t, std::uint64_t>& h,
                                      std::uint32_t i) { return h.first < i; });
  return at != hashes.end() && at->first == index && at->second == TextsHash(record);
}

RecordPlace PlaceOf(const LayoutSource& source, const CBibRecord& record) {
  RecordPlace found;
  if (!record.m_source) return found;
  const auto byId =
      std::lower_bound(source.partsById.begin(), source.partsById.end(), record.m_source.part,
                       [](const std::pair<std::uint32_t, std::size_t>& p, std::uint32_t id) {
                         return p.first < id;
                       });
  // An id that is not in the index belongs to another read.
  if (byId == source.partsById.end() || byId->first != record.m_source.part) return found;
  const std::size_t p = byId->second;
  const PlacePart& part = source.parts[p];
  const std::size_t index = record.m_source.index;
  if (index >= part.places.size()) return found;
  found.place = &part.places[index];
  found.part = &part;
  // With parts of 3 and 2 places, first is 0 and 3, so index 1 in the second part gives ordinal 4.
  found.ordinal = part.first + index;
  found.before = source.headEnd;
  if (index > 0) {
    found.before = part.places[index - 1].end;
  } else {
    // The first record of a part follows the last record of the nearest earlier part that has
    // places; with no such part, headEnd stands.
    for (std::size_t q = p; q > 0; --q)
      if (!source.parts[q - 1].places.empty()) {
        found.before = source.parts[q - 1].places.back().end;
        break;
      }
  }
  return found;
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
    // Unused slots are skipped, so the number of empty slots does not affect the hash.
    if (value.empty() && !present) continue;
    // Slot number and mark share one number: slot 3 gives 6 without the mark and 7 with it.
    hash.Add(static_cast<std::uint64_t>(i) << 1 | (present ? 1 : 0));
    hash.Add(value);
  }
  return hash.Digest();
}

std::uint64_t QuickHash(const CBibRecord& record) {
  return HashOf<4>(static_cast<std::uint64_t>(static_cast<std::int64_t>(record.m_nType)),
                   {record.m_strKey, record.m_strTypeName, record.m_strInside, record.SlotBytes()});
}

std::uint64_t TextsHash(const CBibRecord& record) {
  return HashOf<2>(0, {record.m_strLeading, record.m_strExtra});
}

std::uint64_t TextHash(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

// The source must come with its text filled in and partsById empty, and the parts must be in file
// order, since the first and last places set the bounds of head and tail.
void KeepLayoutOfRead(CBibDatabase& db, std::shared_ptr<LayoutSource> source) {
  const std::string_view text = source->text;
  source->parts = std::move(db.m_placesRead);
  db.m_placesRead.clear();
  std::vector<PlacePart>& parts = source->parts;
  // With empty parts gone, front() and back() of the places below are valid.
  std::erase_if(parts, [](const PlacePart& part) { return part.places.empty(); });
  source->records = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    parts[p].first = source->records;
    source->records += parts[p].places.size();
    source->partsById.emplace_back(parts[p].id, p);
  }
  // Parts stay in file order while their ids may not, so PlaceOf's binary search needs this sorted
  // list.
  std::sort(source->partsById.begin(), source->partsById.end());
  // The first record's entry (its own, or the one it shares with others)
  // begins the records; the preamble and the macros stand before it, and
  // the white space before it is the text before it.
  source->headEnd = text.size();
  // Without records the whole text counts as head and the tail is empty.
  source->tailStart = text.size();
  if (!parts.empty()) {
    source->headEnd =
        reader::TrimTrailingWhite(text.substr(0, parts.front().places.front().Start())).size();
    source->tailStart = parts.back().places.back().end;
  }
  if (source->headEnd > source->tailStart) source->headEnd = source->tailStart;
  source->preambleHash = TextHash(db.m_strPreamble);
  source->trailingHash = TextHash(db.m_strTrailingText);
  source->unreadHash = TextHash(db.m_strUnreadText);
  source->macroNames = db.m_astrMacroNames;
  source->macroValues = db.m_astrMacroValues;
  source->macroEntries = std::move(db.m_macroEntriesRead);
  db.m_macroEntriesRead.clear();
  // Moved last, as source is used up to here; the text itself stays where it is.
  db.m_pLayout = std::move(source);
}

}  // namespace layout
