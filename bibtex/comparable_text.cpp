/*
 * Turns field texts into forms that can be compared directly, and measures how far two texts are
 * apart. Titles and names lose their TeX and then take a quick ASCII path or a Unicode one, both
 * keeping just folded letters and digits. DOIs are stripped and lowered separately, since their
 * punctuation matters. The functions share no state.
 */
#include "bibtex/comparable_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <vector>

#include "bibtex/tex_plain_text.h"
#include "model/text.h"

namespace {

std::string FoldedUnicode(std::string_view plain) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString folded =
      icu::UnicodeString::fromUTF8(icu::StringPiece(plain.data(), static_cast<int32_t>(plain.size())));
  folded.foldCase();
  // Decomposing splits an accented letter into its base and a combining mark, so the loop can drop
  // the mark: "Ü" folds to "ü", splits into "u" and U+0308, and leaves "u".
  const icu::UnicodeString decomposed = nfd->normalize(folded, status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    // Characters beyond U+FFFF take two UTF-16 units, so the step depends on c.
    i += U16_LENGTH(c);
    if (u_charType(c) == U_NON_SPACING_MARK || !u_isalnum(c)) continue;
    kept.append(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

}  // namespace

std::string ComparableText(std::string_view tex) {
  const std::string plain = PlainText(tex);
  if (!text::IsAscii(plain)) return FoldedUnicode(plain);
  std::string out;
  out.reserve(plain.size());
  for (char c : plain) {
    c = text::AsciiLower(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

std::string ComparableDoi(std::string_view doi) {
  std::string bare;
  for (std::size_t i = 0; i < doi.size(); ++i) {
    const char c = doi[i];
    if (c == '{' || c == '}' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // Drops just the backslash; the underscore is added on the next pass.
    if (c == '\\' && i + 1 < doi.size() && doi[i + 1] == '_') continue;
    bare += c;
  }
  // Lowering comes before the prefix test, so "DOI: 10.1000/A\_b" becomes "doi:10.1000/a_b" and
  // then "10.1000/a_b".
  std::string lower = text::ToLower(bare);
  static constexpr std::array<std::string_view, 6> kPrefixes = {
      "https://doi.org/", "http://doi.org/", "https://dx.doi.org/", "http://dx.doi.org/", "doi.org/", "doi:",
  };
  for (std::string_view prefix : kPrefixes) {
    if (std::string_view(lower).starts_with(prefix)) {
      lower.erase(0, prefix.size());
      break;
    }
  }
  return lower;
}

std::size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  if (a.size() > b.size()) std::swap(a, b);
  // Each edit changes the length by at most one, so lengths 20 and 23 with limit 2 give 3 at once.
  if (b.size() - a.size() > limit) return limit + 1;
  // One row of the distance table, only the band of width 2 * limit + 1
  // around its diagonal counted: a cell outside it is above the limit.
  const std::size_t over = limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, over);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // With limit 2, row 5 covers columns 3 to 7.
    const std::size_t from = i > limit ? i - limit : 1;
    const std::size_t to = std::min(b.size(), i + limit);
    // Saved before the next line overwrites it: this is the previous row's value, needed for a
    // match or substitution.
    std::size_t diagonal = row[from - 1];
    row[from - 1] = from - 1 == 0 ? std::min(i, over) : over;
    std::size_t best = row[from - 1];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t up = row[j];
      const std::size_t cost = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({cost, up + 1, row[j - 1] + 1, over});
      diagonal = up;
      best = std::min(best, row[j]);
    }
    if (to < b.size()) row[to + 1] = over;
    // Later rows cannot fall below this row's minimum, so the answer is already settled.
    if (best > limit) return over;
  }
  return std::min(row[b.size()], over);
}
