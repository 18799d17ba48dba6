/*
 * Recognises and tidies the text of dates, months, page lists and identifiers by scanning it
 * character by character. The helpers in the unnamed namespace judge one date, page or number; the
 * functions after them split ranges and lists, hand each part down and combine the answers. No
 * state is kept between calls, so they can come in any order. An empty optional means that the
 * text has another form or needs no change, but in IsbnProblem and IssnProblem it means that the
 * text passed.
 */
#include "model/field_forms.h"

#include <array>
#include <cctype>
#include <tuple>

#include "model/text.h"

namespace forms {

namespace {

constexpr std::string_view kEnDash = "\xE2\x80\x93";
constexpr std::string_view kEmDash = "\xE2\x80\x94";

// Compares plain byte values, so the locale plays no part and the bytes of a UTF-8 sequence never
// count as digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  // Empty text is no number, so a missing part of a date, time or page fails instead of being read
  // as 0.
  if (s.empty()) return false;
  for (const char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// Expects digits only and does not check for overflow. The callers test the digits first and pass
// four at most.
int Number(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it becomes an index; ParseSingle lets no day through with a
  // season or an unspecified month. 2000 has 29 days in February, 1900 has 28.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// One date of a range, parsed: year, month and day (0 when not given or
// unspecified) for the order of a range's ends.
struct DatePoint {
  int year = 0;
  int month = 0;
  int day = 0;
  // When false, IsEdtfDate skips the order check of a range, because the numbers here are not
  // comparable: "199X" is held as year 199.
  bool exact = true;  // no unspecified digits and no season
};

bool ParseTime(std::string_view t) {
  // hh:mm:ss, then Z or +hh:mm / -hh:mm (or +hh).
  if (t.size() < 8 || !AllDigits(t.substr(0, 2)) || t[2] != ':' || !AllDigits(t.substr(3, 2)) ||
      t[5] != ':' || !AllDigits(t.substr(6, 2)))
    return false;
  // A second of 60 is let through for leap seconds.
  if (Number(t.substr(0, 2)) > 23 || Number(t.substr(3, 2)) > 59 || Number(t.substr(6, 2)) > 60) return false;
  std::string_view zone = t.substr(8);
  if (zone.empty() || zone == "Z") return true;
  if (zone.front() != '+' && zone.front() != '-') return false;
  zone.remove_prefix(1);
  if (zone.size() == 2) return AllDigits(zone) && Number(zone) <= 14;
  return zone.size() == 5 && AllDigits(zone.substr(0, 2)) && zone[2] == ':' && AllDigits(zone.substr(3)) &&
         Number(zone.substr(0, 2)) <= 14 && Number(zone.substr(3)) <= 59;
}

// Takes the text apart from both ends: first a qualifier and a sign, then the time after "T", then
// four characters of year and three each for "-MM" and "-DD". The parse ends well wherever nothing
// is left after a complete part. "2024-03-15T10:30:00Z" has its time checked first, and then
// "2024-03-15" gives 2024, 3 and 15.
std::optional<DatePoint> ParseSingle(std::string_view s) {
  if (!s.empty() && (s.back() == '?' || s.back() == '~' || s.back() == '%')) s.remove_suffix(1);
  DatePoint point;
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  std::string_view time;
  if (const std::size_t t = s.find('T'); t != std::string_view::npos) {
    time = s.substr(t + 1);
    s = s.substr(0, t);
    if (!ParseTime(time)) return std::nullopt;
  }
  if (s.size() < 4) return std::nullopt;
  const std::string_view year = s.substr(0, 4);
  // Unspecified digits come last: "199X", "19XX".
  std::size_t digits = 0;
  while (digits < 4 && IsDigit(year[digits])) ++digits;
  for (std::size_t i = digits; i < 4; ++i)
    if (year[i] != 'X') return std::nullopt;
  // The century has to be known: "19XX" passes, "1XXX" does not.
  if (digits < 2) return std::nullopt;
  if (digits < 4) point.exact = false;
  point.year = Number(year.substr(0, digits));
  if (negative) point.year = -point.year;
  s.remove_prefix(4);
  // A time needs a day before it, so "2024T10:30:00" is refused here and "2024-03T10:30:00" after
  // the month.
  if (s.empty()) return time.empty() ? std::optional(point) : std::nullopt;

  if (s.size() < 3 || s[0] != '-') return std::nullopt;
  const std::string_view month = s.substr(1, 2);
  s.remove_prefix(3);
  if (month == "XX") {
    // The month stays 0, which makes a numeric day fail further down: "2024-XX-XX" passes,
    // "2024-XX-15" does not.
    point.exact = false;
  } else {
    // A numeric month needs a complete year, so "199X-05" is refused while "199X-XX" passes.
    if (!AllDigits(month) || digits < 4) return std::nullopt;
    point.month = Number(month);
    // Seasons share the month's place and keep their number in point.month, so callers that want a
    // real month must sort out values above 12. A season takes no day: "2024-21" passes,
    // "2024-21-05" does not.
    const bool season = point.month >= 21 && point.month <= 24;
    if (season) {
      point.exact = false;
      if (!s.empty()) return std::nullopt;
    } else if (point.month < 1 || point.month > 12) {
      return std::nullopt;
    }
  }
  if (s.empty()) return time.empty() ? std::optional(point) : std::nullopt;

  if (s.size() != 3 || s[0] != '-') return std::nullopt;
  const std::string_view day = s.substr(1, 2);
  if (day == "XX") {
    point.exact = false;
    return point;
  }
  if (!AllDigits(day) || point.month == 0) return std::nullopt;
  point.day = Number(day);
  if (point.day < 1 || point.day > DaysIn(point.year, point.month)) return std::nullopt;
  return point;
}

// Looks at the letters only, not at their order or value, so "iiii" counts as a roman numeral.
bool IsRoman(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (std::string_view("ivxlcdmIVXLCDM").find(c) == std::string_view::npos) return false;
  return true;
}

// A page: "12", "xiv", "S12", "e1234", "12a", "A-1" is a range.
bool IsPage(std::string_view s) {
  if (IsRoman(s)) return true;
  std::size_t i = 0;
  while (i < s.size() && IsAsciiLetter(s[i])) ++i;
  // At most three letters may stand before the digits, and at least one digit must follow. "S12a"
  // is read as prefix "S", digits "12" and suffix "a".
  if (i > 3) return false;
  const std::size_t digitsStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == digitsStart) return false;
  // "12:3" (article number and page) or a one-letter suffix.
  if (i < s.size() && s[i] == ':') {
    const std::size_t after = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == after) return false;
  }
  if (i < s.size() && IsAsciiLetter(s[i])) ++i;
  return i == s.size();
}

// The dash that joins a range at pos: its length, or 0.
std::size_t DashAt(std::string_view s, std::size_t pos) {
  // The longest dash is tried first; otherwise "---" would be taken for "--" and leave a "-" in
  // front of the second page. Lengths are in bytes, and both Unicode dashes take three in UTF-8.
  if (s.substr(pos, 3) == "---") return 3;
  if (s.substr(pos, 2) == "--") return 2;
  if (s[pos] == '-') return 1;
  if (s.substr(pos, kEnDash.size()) == kEnDash || s.substr(pos, kEmDash.size()) == kEmDash) return 3;
  return 0;
}

// A page or range in item; the dashes of a range are reported through
// dashes (for the mend to "--").
bool IsPageItem(std::string_view item, std::string* doubled) {
  item = Trim(item);
  // One final "+" is dropped and does not reach doubled, so a caller that rebuilds the text has to
  // put it back.
  if (!item.empty() && item.back() == '+') item = Trim(item.substr(0, item.size() - 1));
  if (item.empty()) return false;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const std::size_t dash = DashAt(item, i);
    // A dash at the very start joins nothing, as a range needs a page before it.
    if (dash == 0 || i == 0) continue;
    const std::string_view from = Trim(item.substr(0, i));
    const std::string_view to = Trim(item.substr(i + dash));
    // A dash that does not part two pages is passed over and the search goes on to the next one,
    // so doubled is written only once a split is certain.
    if (!IsPage(from) || !IsPage(to)) continue;
    if (doubled) {
      *doubled += from;
      *doubled += "--";
      *doubled += to;
    }
    return true;
  }
  // The item is appended before it is judged, so doubled may have grown even when the result is
  // false; the caller must then throw it away.
  if (doubled) *doubled += item;
  return IsPage(item);
}

// Splits a page list at its separators, each kept with the item before it.
template <class F>
bool ForEachPageItem(std::string_view text, F&& item) {
  std::size_t start = 0;
  // Runs one step past the end so that the last item is delivered too, with an empty separator.
  // "12-14, 20" gives "12-14" with "," and then " 20" with nothing. A trailing comma yields a
  // final empty item, which the callbacks of IsPages and PagesWithDoubleDash refuse.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != ',' && text[i] != ';') {
      // "+" between two pages separates them ("xi + 346"); one at the end
      // of an item means "and following".
      if (text[i] != '+') continue;
      std::size_t next = i + 1;
      while (next < text.size() && text[next] == ' ') ++next;
      // In "12+, 15" the next character after the "+" is a comma, so the "+" stays in the item; in
      // "xi + 346" it is "3", so the "+" separates.
      if (next == text.size() || text[next] == ',' || text[next] == ';') continue;
    }
    if (!item(text.substr(start, i - start), end ? std::string_view() : text.substr(i, 1))) return false;
    start = i + 1;
  }
  return true;
}

bool IsIsbn10(std::string_view s) {
  if (s.size() != 10) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    int digit = 0;
    if (IsDigit(s[i]))
      digit = s[i] - '0';
    else if (i == 9 && (s[i] == 'X' || s[i] == 'x'))
      digit = 10;
    else
      return false;
    // The weights fall from 10 to 1 and the sum must divide by 11; X stands for 10 in the last
    // place only. For 0201134489 the sum is 18+7+6+15+16+12+16+9 = 99, which passes.
    sum += digit * static_cast<int>(10 - i);
  }
  return sum % 11 == 0;
}

bool IsIsbn13(std::string_view s) {
  if (s.size() != 13 || !AllDigits(s)) return false;
  int sum = 0;
  // The weights alternate between 1 and 3 and the sum must divide by 10: 9780201134483 gives 90.
  for (std::size_t i = 0; i < 13; ++i) sum += (s[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return sum % 10 == 0;
}

// The parts of a field that holds one or more numbers separated by commas
// or semicolons, each without its remark in parentheses and its label
// ("ISBN 0-201-13448-9 (pbk.)").
std::vector<std::string> ListedNumbers(std::string_view text, std::string_view label) {
  std::vector<std::string> numbers;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';') continue;
    std::string_view part = Trim(text.substr(start, i - start));
    start = i + 1;
    if (const std::size_t remark = part.find('('); remark != std::string_view::npos)
      part = Trim(part.substr(0, remark));
    // The label must be passed in lower case, as it is compared with lowered text.
    if (part.size() >= label.size() && text::ToLower(part.substr(0, label.size())) == label) {
      part.remove_prefix(label.size());
      if (!part.empty() && part.front() == ':') part.remove_prefix(1);
    }
    std::string compact;
    for (const char c : part)
      if (c != '-' && c != ' ' && c != '\t') compact += c;
    // "ISBN 0-201-13448-9 (pbk.)" arrives here as "0201134489". Empty parts are kept as well, so
    // empty text or a trailing comma gives an entry "" that both callers report as a problem.
    numbers.push_back(compact);
  }
  return numbers;
}

}  // namespace

bool IsEdtfDate(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return ParseSingle(text).has_value();
  const std::string_view from = text.substr(0, slash);
  const std::string_view to = text.substr(slash + 1);
  const bool openFrom = from.empty() || from == "..";
  const bool openTo = to.empty() || to == "..";
  // At least one end must be a date, so "/" and "../.." are refused.
  if (openFrom && openTo) return false;
  const std::optional<DatePoint> start = openFrom ? std::nullopt : ParseSingle(from);
  const std::optional<DatePoint> end = openTo ? std::nullopt : ParseSingle(to);
  // An open end and a failed parse both leave an empty optional; the flags tell them apart.
  if ((!openFrom && !start) || (!openTo && !end)) return false;
  if (start && end && start->exact && end->exact) {
    // Compare only as far as both ends go: "2020-05/2020" is in order.
    const int month = start->month && end->month ? 1 : 0;
    const int day = month && start->day && end->day ? 1 : 0;
    // A factor of 0 blanks a part that one end lacks. "2024-03-15/2024-02" compares (2024, 3, 0)
    // with (2024, 2, 0) and is refused, while "2024-03-15/2024-03" compares equal and passes.
    return std::make_tuple(start->year, start->month * month, start->day * day) <=
           std::make_tuple(end->year, end->month * month, end->day * day);
  }
  return true;
}

std::optional<YearMonth> SimpleDate(std::string_view text) {
  // ParseSingle would accept qualifiers, times and unspecified digits, so their characters are
  // turned away first.
  if (text.find_first_of("/?~%TX") != std::string_view::npos) return std::nullopt;
  const std::optional<DatePoint> point = ParseSingle(text);
  // Seasons come back from ParseSingle as months 21 to 24 and are not wanted here.
  if (!point || point->month > 12) return std::nullopt;
  return YearMonth{point->year, point->month, point->day != 0};
}

bool IsYear(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  // The sign is already gone, so "-0044" counts as four digits, and a lone "-" fails as empty.
  return AllDigits(text) && text.size() <= 4;
}

std::optional<int> MonthNumber(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  text = Trim(text);
  // The length limit comes before Number, so a long run of digits is never converted; it falls
  // through to the names and matches none.
  if (AllDigits(text) && text.size() <= 2) {
    const int n = Number(text);
    return n >= 1 && n <= 12 ? std::optional(n) : std::nullopt;
  }
  std::string lower;
  for (const char c : text) lower += text::AsciiLower(c);
  // Only one full stop is dropped, and before the comparisons, so "Sept." and "mar." are found as
  // 9 and 3.
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  if (lower == "sept") return 9;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (lower == kNames[i] || (lower.size() == 3 && kNames[i].substr(0, 3) == lower))
      return static_cast<int>(i + 1);
  return std::nullopt;
}

std::string_view MonthMacro(int month) {
  static constexpr std::array<std::string_view, 12> kMacros = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  // A number outside 1 to 12 gives an empty view instead of reading beyond the table.
  return month >= 1 && month <= 12 ? kMacros[static_cast<std::size_t>(month - 1)] : std::string_view();
}

bool IsPages(std::string_view text) {
  if (Trim(text).empty()) return false;
  return ForEachPageItem(text,
                         [](std::string_view item, std::string_view) { return IsPageItem(item, nullptr); });
}

// Rebuilds the whole text in out, changing the dashes and keeping the separators: "12-14, 20+"
// becomes "12--14, 20+".
std::optional<std::string> PagesWithDoubleDash(std::string_view text) {
  std::string out;
  const bool pages = ForEachPageItem(text, [&](std::string_view item, std::string_view separator) {
    // Keep the blanks around the item as they were.
    const std::size_t lead = item.find_first_not_of(" \t");
    if (lead == std::string_view::npos) return false;
    out += item.substr(0, lead);
    const std::string_view trimmed = Trim(item);
    const bool following = trimmed.back() == '+';
    if (!IsPageItem(trimmed, &out)) return false;
    // IsPageItem left the "+" out of what it appended.
    if (following) out += '+';
    out += item.substr(lead + trimmed.size());
    out += separator;
    return true;
  });
  // On failure out holds only part of the text and is dropped. An unchanged text also gives
  // nothing, so a result means there is something to replace.
  if (!pages || out == text) return std::nullopt;
  return out;
}

bool IsDoi(std::string_view text) {
  if (text.substr(0, 3) != "10.") return false;
  const std::size_t slash = text.find('/');
  // The first slash ends the registrant code, which may not be empty, and neither may the suffix;
  // later slashes belong to the suffix.
  if (slash == std::string_view::npos || slash == 3 || slash + 1 == text.size()) return false;
  for (std::size_t i = 3; i < slash; ++i)
    if (!IsDigit(text[i]) && text[i] != '.') return false;
  for (const char c : text)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

std::optional<std::string> DoiOfLink(std::string_view text) {
  text = Trim(text);
  static constexpr std::array<std::string_view, 7> kPrefixes = {"https://doi.org/",
                                                                "http://doi.org/",
                                                                "https://dx.doi.org/",
                                                                "http://dx.doi.org/",
                                                                "https://www.doi.org/",
                                                                "doi:",
                                                                "doi: "};
  for (const std::string_view prefix : kPrefixes) {
    // The prefixes are in lower case to match the lowered text, so "DOI:10.1000/x" is found too. A
    // prefix with nothing after it is no match.
    if (text.size() <= prefix.size() || text::ToLower(text.substr(0, prefix.size())) != prefix) continue;
    const std::string_view rest = Trim(text.substr(prefix.size()));
    if (IsDoi(rest)) return std::string(rest);
  }
  return std::nullopt;
}

// Stops at the first number with a problem, so a later one shows up only once that is mended.
// Length decides which of the two check sums applies.
std::optional<std::string> IsbnProblem(std::string_view text) {
  for (const std::string& isbn : ListedNumbers(text, "isbn")) {
    if (isbn.size() == 10) {
      if (!IsIsbn10(isbn))
        return "ISBN-10 " + isbn + " has a wrong check digit or a character that is no digit";
    } else if (isbn.size() == 13) {
      if (!IsIsbn13(isbn))
        return "ISBN-13 " + isbn + " has a wrong check digit or a character that is no digit";
      if (isbn.substr(0, 3) != "978" && isbn.substr(0, 3) != "979")
        return "ISBN-13 " + isbn + " does not begin with 978 or 979";
    } else {
      return "\"" + isbn + "\" is no ISBN: it has neither 10 nor 13 digits";
    }
  }
  return std::nullopt;
}

std::optional<std::string> IssnProblem(std::string_view text) {
  for (const std::string& issn : ListedNumbers(text, "issn")) {
    if (issn.size() != 8 || !AllDigits(issn.substr(0, 7)) ||
        !(IsDigit(issn[7]) || issn[7] == 'X' || issn[7] == 'x'))
      return "\"" + issn + "\" is no ISSN: an ISSN has 8 digits, the last perhaps X";
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) sum += (issn[i] - '0') * static_cast<int>(8 - i);
    // The outer remainder turns 11 into 0, and a result of 10 is written X. For 1234-5679 the sum
    // is 112, 112 % 11 is 2, and 11 - 2 gives the check digit 9.
    const int check = (11 - sum % 11) % 11;
    const int given = IsDigit(issn[7]) ? issn[7] - '0' : 10;
    if (check != given) return "ISSN " + issn + " has a wrong check digit";
  }
  return std::nullopt;
}

bool IsAbsoluteUrl(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text.front())) return false;
  std::size_t i = 1;
  while (i < text.size() &&
         (IsAsciiLetter(text[i]) || IsDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  // Something must precede and follow the colon: "mailto:" alone fails.
  if (i == text.size() || text[i] != ':' || i + 1 == text.size()) return false;
  for (const char c : text)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  std::string scheme;
  for (const char c : text.substr(0, i)) scheme += text::AsciiLower(c);
  if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps") {
    const std::string_view rest = text.substr(i + 1);
    return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
  }
  return true;
}

}  // namespace forms
