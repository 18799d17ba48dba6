#include "model/text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "model/parallel.h"

namespace text {
namespace {

const icu::Collator& KeyCollator() {
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    // The C and POSIX locales collate by code point; they mean "no locale
    // chosen", so the root collation serves instead.
    if (std::string_view(locale.getName()).starts_with("en_US_POSIX") || locale.isBogus())
      locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !c) {
      status = U_ZERO_ERROR;
      c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    c->setStrength(icu::Collator::TERTIARY);
    return c;
  }();
  return *collator;
}

icu::StringPiece Piece(std::string_view utf8) {
  return icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()));
}

// Appends the collation key of a UTF-16 text to out, without its final zero.
void AppendSortKey(const icu::Collator& collator, const UChar* chars, int32_t length, std::string& out) {
  const std::size_t start = out.size();
  std::size_t room = 64;
  for (;;) {
    out.resize(start + room);
    const int32_t needed = collator.getSortKey(chars, length, reinterpret_cast<uint8_t*>(out.data() + start),
                                               static_cast<int32_t>(room));
    if (needed <= static_cast<int32_t>(room)) {
      out.resize(start + (needed > 0 ? static_cast<std::size_t>(needed - 1) : 0));
      return;
    }
    room = static_cast<std::size_t>(needed);
  }
}

// Appends the collation key of a UTF-8 text to out, without its final zero.
// Short ASCII texts, most keys, are widened on the stack.
void AppendSortKey(const icu::Collator& collator, std::string_view utf8, std::string& out) {
  UChar chars[64];
  if (utf8.size() <= std::size(chars) &&
      std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (std::size_t i = 0; i < utf8.size(); ++i) chars[i] = static_cast<UChar>(utf8[i]);
    AppendSortKey(collator, chars, static_cast<int32_t>(utf8.size()), out);
    return;
  }
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(Piece(utf8));
  AppendSortKey(collator, u.getBuffer(), u.length(), out);
}

// One text's place in the sort: its first eight key bytes as a number, so
// that most comparisons need no memory but the entry itself.
struct KeyEntry {
  uint64_t head;
  const char* key;
  uint32_t size;
  uint32_t index;
};

uint64_t HeadOf(std::string_view key) {
  // Keys hold no zero byte, so padding a short key with zeros keeps a key
  // before every longer key it begins.
  uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

bool Before(const KeyEntry& a, const KeyEntry& b) {
  if (a.head != b.head) return a.head < b.head;
  const uint32_t common = std::min(a.size, b.size);
  if (common > 8) {
    const int byBytes = std::memcmp(a.key + 8, b.key + 8, common - 8);
    if (byBytes != 0) return byBytes < 0;
  }
  if (a.size != b.size) return a.size < b.size;
  return a.index < b.index;  // equal keys keep their order
}

}  // namespace

int CompareKeys(std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = KeyCollator().compareUTF8(Piece(a), Piece(b), status);
  if (U_FAILURE(status)) return a.compare(b);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string CollationKey(std::string_view utf8) {
  std::string key;
  AppendSortKey(KeyCollator(), utf8, key);
  return key;
}

std::vector<std::size_t> CollationOrder(const std::vector<std::string_view>& texts,
                                        unsigned threads) {
  const std::size_t count = texts.size();
  std::vector<KeyEntry> entries(count);
  // Each range of texts writes its keys into a block of its own, with its
  // own copy of the collator, and sorts its own entries; the sorted ranges
  // are then merged pairwise.
  constexpr std::size_t kMinChunk = 4096;
  const std::size_t ranges = parallel::RangeCount(count, kMinChunk, threads);
  std::vector<std::string> blocks(ranges);
  std::vector<std::size_t> ends(ranges);
  parallel::ForRangeCount(count, ranges, [&](std::size_t r, std::size_t begin, std::size_t end) {
    std::string& block = blocks[r];
    const std::unique_ptr<icu::Collator> collator(KeyCollator().clone());
    if (!collator) throw std::bad_alloc();
    std::vector<uint32_t> offsets;
    offsets.reserve(end - begin + 1);
    for (std::size_t i = begin; i < end; ++i) {
      offsets.push_back(static_cast<uint32_t>(block.size()));
      AppendSortKey(*collator, texts[i], block);
    }
    offsets.push_back(static_cast<uint32_t>(block.size()));
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view key(block.data() + offsets[i - begin], offsets[i - begin + 1] - offsets[i - begin]);
      entries[i] = KeyEntry{HeadOf(key), key.data(), static_cast<uint32_t>(key.size()), static_cast<uint32_t>(i)};
    }
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin), entries.begin() + static_cast<std::ptrdiff_t>(end),
              Before);
    ends[r] = end;
  });

  while (ends.size() > 1) {
    const std::size_t pairs = ends.size() / 2;
    parallel::ForRanges(pairs, 1, threads, [&](std::size_t, std::size_t first, std::size_t last) {
      for (std::size_t p = first; p < last; ++p) {
        const std::size_t begin = 2 * p == 0 ? 0 : ends[2 * p - 1];
        const auto at = [&](std::size_t offset) { return entries.begin() + static_cast<std::ptrdiff_t>(offset); };
        std::inplace_merge(at(begin), at(ends[2 * p]), at(ends[2 * p + 1]), Before);
      }
    });
    std::vector<std::size_t> merged;
    for (std::size_t i = 1; i < ends.size(); i += 2) merged.push_back(ends[i]);
    if (ends.size() % 2 == 1) merged.push_back(ends.back());
    ends = std::move(merged);
  }

  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = entries[i].index;
  return order;
}

}  // namespace text
