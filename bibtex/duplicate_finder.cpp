#include "bibtex/duplicate_finder.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "bibtex/bibtex_names.h"
#include "bibtex/comparable_text.h"
#include "model/bib_database.h"
#include "model/field_values.h"
#include "model/parallel.h"
#include "model/text.h"

namespace {

// Titles shorter than this are compared only whole: short titles such as
// "Introduction" or "Editorial" are shared by many works.
constexpr std::size_t kMinSimilarLength = 20;
// The most edits any two similar titles may be apart; the pigeonhole search
// below cuts titles into one piece more than this.
constexpr std::size_t kMostEdits = 3;
constexpr std::size_t kPieces = kMostEdits + 1;

std::size_t EditsAllowed(std::size_t shorterLength) {
  if (shorterLength < kMinSimilarLength) return 0;
  if (shorterLength < 30) return 1;
  if (shorterLength < 45) return 2;
  return kMostEdits;
}

// What the search compares of one record.
struct Features {
  std::string key;
  std::string doi;
  std::string title;
  std::string year;
  std::string author;
  std::u32string titleChars;  // for the similar titles, when long enough
  std::u32string digits;      // the title's digits
};

std::string YearOf(std::string_view year) {
  const std::size_t start = year.find_first_of("0123456789");
  if (start == std::string_view::npos) return ComparableText(year);
  const std::size_t end = year.find_first_not_of("0123456789", start);
  return std::string(year.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::u32string Utf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(utf8.size());) {
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, static_cast<std::int32_t>(utf8.size()), c);
    if (c >= 0) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

class FeatureReader {
 public:
  explicit FeatureReader(const CBibDatabase& records)
      : m_records(records),
        m_doi(records, "doi"),
        m_title(records, "title"),
        m_year(records, "year"),
        m_author(records, "author"),
        m_editor(records, "editor") {}

  Features Read(const CBibRecord& record) const {
    Features f;
    f.key = text::ToLower(record.m_strKey);
    f.doi = ComparableDoi(Value(m_doi, record));
    f.title = ComparableText(Value(m_title, record));
    f.year = YearOf(Value(m_year, record));
    f.author = FirstLastName(m_author, record);
    if (f.author.empty()) f.author = FirstLastName(m_editor, record);
    if (f.title.size() >= kMinSimilarLength) {
      f.titleChars = Utf32(f.title);
      for (const char32_t c : f.titleChars)
        if (c >= U'0' && c <= U'9') f.digits.push_back(c);
    }
    return f;
  }

 private:
  std::string Value(const FieldSlots& field, const CBibRecord& record) const {
    const std::string_view value = field.ValueOf(record);
    if (!value.empty() && value.front() == '#') return ExpandedValue(m_records, value);
    return std::string(value);
  }

  std::string FirstLastName(const FieldSlots& field, const CBibRecord& record) const {
    const std::string names = Value(field, record);
    if (names.empty()) return {};
    for (const std::string_view name : SplitNames(names))
      if (!name.empty()) return ComparableText(ParseName(name).last);
    return {};
  }

  const CBibDatabase& m_records;
  FieldSlots m_doi;
  FieldSlots m_title;
  FieldSlots m_year;
  FieldSlots m_author;
  FieldSlots m_editor;
};

class UnionFind {
 public:
  explicit UnionFind(std::size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), 0); }
  int Find(int x) {
    while (m_parent[static_cast<std::size_t>(x)] != x) {
      int& parent = m_parent[static_cast<std::size_t>(x)];
      parent = m_parent[static_cast<std::size_t>(parent)];
      x = parent;
    }
    return x;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) m_parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }

 private:
  std::vector<int> m_parent;
};

// Each pair of records found linked, with its reason.
struct Link {
  int a;
  int b;
  DuplicateReason reason;
};

// Links the records that same() tells are alike, looking only at records
// with the same hash: hashOf gives each record's, or nothing when the
// record has nothing to compare.
template <typename HashOf, typename Same>
void LinkEqual(std::size_t count, DuplicateReason reason, const HashOf& hashOf, const Same& same,
               std::vector<Link>& links) {
  std::vector<std::pair<std::size_t, int>> order;
  for (std::size_t i = 0; i < count; ++i)
    if (const std::optional<std::size_t> h = hashOf(i)) order.emplace_back(*h, static_cast<int>(i));
  std::sort(order.begin(), order.end());
  for (std::size_t run = 0; run < order.size();) {
    std::size_t end = run + 1;
    while (end < order.size() && order[end].first == order[run].first) ++end;
    // Within a run of one hash, each record joins the first before it that
    // is alike; records of a run are nearly always all alike.
    for (std::size_t k = run + 1; k < end; ++k) {
      for (std::size_t m = run; m < k; ++m) {
        if (same(order[m].second, order[k].second)) {
          links.push_back({order[m].second, order[k].second, reason});
          break;
        }
      }
    }
    run = end;
  }
}

std::optional<std::size_t> HashOfText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return std::hash<std::string>{}(text);
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Hashes of every substring of a title in constant time each: a polynomial
// hash of each prefix, modulo 2^64.
class SubstringHashes {
 public:
  static constexpr std::uint64_t kBase = 0x100000001b3ULL;

  explicit SubstringHashes(std::u32string_view text) : m_prefix(text.size() + 1), m_power(text.size() + 1) {
    m_power[0] = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      m_prefix[i + 1] = m_prefix[i] * kBase + text[i] + 1;
      m_power[i + 1] = m_power[i] * kBase;
    }
  }
  std::uint64_t Of(std::size_t start, std::size_t length) const {
    return m_prefix[start + length] - m_prefix[start] * m_power[length];
  }

 private:
  std::vector<std::uint64_t> m_prefix;
  std::vector<std::uint64_t> m_power;
};

// The key of piece i of a title of length characters in a year's titles.
std::uint64_t PieceKey(std::uint64_t year, std::size_t length, std::size_t piece, std::uint64_t textHash) {
  return Mix(textHash ^ Mix((year << 24) + (length << 4) + piece));
}

// Where piece i of a title of length begins.
std::size_t PieceStart(std::size_t length, std::size_t i) { return i * length / kPieces; }

// Records by piece key, in an open-addressing table: a look-up nearly
// always reads one place of memory, which matters with a few dozen
// look-ups for every title.
class PieceIndex {
 public:
  explicit PieceIndex(std::size_t entries) {
    std::size_t size = 16;
    while (size < 2 * entries) size *= 2;
    m_slots.assign(size, Slot{0, -1});
    m_mask = size - 1;
  }
  void Add(std::uint64_t key, int record) {
    std::size_t at = key & m_mask;
    while (m_slots[at].record >= 0) at = (at + 1) & m_mask;
    m_slots[at] = {key, record};
  }
  /// Appends the records added with key (and, rarely, a few others that
  /// the caller tells apart anyway).
  void Find(std::uint64_t key, std::vector<int>& records) const {
    for (std::size_t at = key & m_mask; m_slots[at].record >= 0; at = (at + 1) & m_mask)
      if (m_slots[at].key == key) records.push_back(m_slots[at].record);
  }

 private:
  struct Slot {
    std::uint64_t key;
    int record;  // -1 for an empty slot
  };
  std::vector<Slot> m_slots;
  std::size_t m_mask = 0;
};

// Titles within a few edits of each other, by the pigeonhole principle:
// cut into kPieces pieces, a title at most kMostEdits edits from another
// holds one of the other's pieces unchanged, near where the other holds it.
// Each title's pieces are indexed by year, title length and place, and
// every title looks up the substrings it could share with titles no longer
// than itself.
void LinkSimilarTitles(const std::vector<Features>& features, std::vector<Link>& links,
                       unsigned threads) {
  std::unordered_map<std::string_view, std::uint64_t> years;
  std::vector<std::uint64_t> yearOf(features.size());
  std::vector<int> titled;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (features[i].titleChars.empty()) continue;
    yearOf[i] = years.emplace(features[i].year, years.size()).first->second;
    titled.push_back(static_cast<int>(i));
  }

  PieceIndex index(titled.size() * kPieces);
  for (const int r : titled) {
    const std::u32string& t = features[static_cast<std::size_t>(r)].titleChars;
    const SubstringHashes hashes(t);
    for (std::size_t i = 0; i < kPieces; ++i) {
      const std::size_t start = PieceStart(t.size(), i);
      const std::size_t length = PieceStart(t.size(), i + 1) - start;
      index.Add(PieceKey(yearOf[static_cast<std::size_t>(r)], t.size(), i, hashes.Of(start, length)), r);
    }
  }

  std::mutex linksLock;
  const std::size_t count = titled.size();
  parallel::ForRanges(count, 512, threads, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::vector<Link> found;
    std::vector<int> candidates;
    for (std::size_t k = begin; k < end; ++k) {
      const int r = titled[k];
      const Features& probe = features[static_cast<std::size_t>(r)];
      const std::u32string_view s = probe.titleChars;
      const SubstringHashes hashes(s);
      const std::uint64_t year = yearOf[static_cast<std::size_t>(r)];
      candidates.clear();
      const std::size_t shortest = std::max(kMinSimilarLength, s.size() - std::min(s.size(), kMostEdits));
      for (std::size_t shorter = shortest; shorter <= s.size(); ++shorter) {
        const auto delta = static_cast<std::ptrdiff_t>(s.size() - shorter);
        for (std::size_t i = 0; i < kPieces; ++i) {
          const std::size_t start = PieceStart(shorter, i);
          const std::size_t length = PieceStart(shorter, i + 1) - start;
          // The places piece i can have in s when the titles are at most
          // kMostEdits apart: shifted by at most i edits before it and at
          // most kMostEdits - i after it.
          const auto p = static_cast<std::ptrdiff_t>(start);
          const auto before = static_cast<std::ptrdiff_t>(i);
          const auto after = static_cast<std::ptrdiff_t>(kMostEdits - i);
          const std::ptrdiff_t from = std::max({p - before, p + delta - after, std::ptrdiff_t{0}});
          const std::ptrdiff_t to =
              std::min({p + before, p + delta + after, static_cast<std::ptrdiff_t>(s.size() - length)});
          for (std::ptrdiff_t q = from; q <= to; ++q)
            index.Find(PieceKey(year, shorter, i, hashes.Of(static_cast<std::size_t>(q), length)), candidates);
        }
      }
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      for (const int c : candidates) {
        const Features& other = features[static_cast<std::size_t>(c)];
        // Each pair once: from the longer title, or the later of two as long.
        const std::size_t otherLength = other.titleChars.size();
        if (otherLength > s.size() || (otherLength == s.size() && c >= r)) continue;
        if (other.year != probe.year || other.digits != probe.digits) continue;
        if (other.title == probe.title && other.author == probe.author)
          continue;  // the same title already
        const std::size_t allowed = EditsAllowed(otherLength);
        if (EditDistanceWithin(other.titleChars, s, allowed) <= allowed)
          found.push_back({c, r, DuplicateReason::kSimilarTitle});
      }
    }
    const std::lock_guard<std::mutex> lock(linksLock);
    links.insert(links.end(), found.begin(), found.end());
  });
}

}  // namespace

std::string_view ReasonText(DuplicateReason reason) {
  switch (reason) {
    case DuplicateReason::kSameKey:
      return "Same key";
    case DuplicateReason::kSameDoi:
      return "Same DOI";
    case DuplicateReason::kSameTitle:
      return "Same title, year and first author";
    case DuplicateReason::kSimilarTitle:
      return "Similar title, same year";
  }
  return {};
}

std::vector<DuplicateGroup> FindDuplicates(const CBibDatabase& records) {
  const auto count = static_cast<std::size_t>(records.GetCount());
  const unsigned threads = records.m_nThreads;
  std::vector<Features> features(count);
  const FeatureReader reader(records);
  parallel::ForRanges(count, 1024, threads, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      features[i] = reader.Read(*records.RecordAt(static_cast<int>(i)));
  });

  const auto feature = [&](int i) -> const Features& { return features[static_cast<std::size_t>(i)]; };
  std::vector<Link> links;
  LinkEqual(
      count, DuplicateReason::kSameKey, [&](std::size_t i) { return HashOfText(features[i].key); },
      [&](int a, int b) { return feature(a).key == feature(b).key; }, links);
  LinkEqual(
      count, DuplicateReason::kSameDoi, [&](std::size_t i) { return HashOfText(features[i].doi); },
      [&](int a, int b) { return feature(a).doi == feature(b).doi; }, links);
  // The same title links only with the same year and first author.
  LinkEqual(
      count, DuplicateReason::kSameTitle,
      [&](std::size_t i) -> std::optional<std::size_t> {
        const Features& f = features[i];
        if (f.title.empty()) return std::nullopt;
        const std::hash<std::string> hash;
        return hash(f.title) ^ Mix(hash(f.year) + 0x9e3779b97f4a7c15ULL * hash(f.author));
      },
      [&](int a, int b) {
        return feature(a).title == feature(b).title && feature(a).year == feature(b).year &&
               feature(a).author == feature(b).author;
      },
      links);
  LinkSimilarTitles(features, links, threads);

  UnionFind groups(count);
  for (const Link& link : links) groups.Join(link.a, link.b);
  std::unordered_map<int, std::size_t> groupOfRoot;
  std::vector<DuplicateGroup> result;
  std::vector<std::array<bool, 4>> reasons;
  for (std::size_t i = 0; i < count; ++i) {
    const int root = groups.Find(static_cast<int>(i));
    if (root == static_cast<int>(i)) continue;  // a root is the first record of its group
    auto [it, added] = groupOfRoot.emplace(root, result.size());
    if (added) {
      result.push_back({{root}, {}});
      reasons.emplace_back();
    }
    result[it->second].records.push_back(static_cast<int>(i));
  }
  for (const Link& link : links)
    reasons[groupOfRoot.at(groups.Find(link.a))][static_cast<std::size_t>(link.reason)] = true;
  for (std::size_t g = 0; g < result.size(); ++g)
    for (std::size_t r = 0; r < 4; ++r)
      if (reasons[g][r]) result[g].reasons.push_back(static_cast<DuplicateReason>(r));
  std::sort(result.begin(), result.end(),
            [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.records.front() < b.records.front(); });
  return result;
}
