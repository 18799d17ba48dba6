#pragma once

// Character-level scanning of BibTeX text for the reader. Every function
// works on UTF-8 text held in memory and on byte positions into it; all the
// characters it looks for are ASCII, so a byte scan never splits a
// character. Nothing here allocates.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace reader {

inline constexpr std::size_t kNone = std::string_view::npos;

/// White space of the file format: exactly space, tab, line feed and
/// carriage return.
constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The characters a key or a name may not hold: CheckKey refuses them. (Tab
/// and line breaks are white space, which a name ends at.)
struct KeyCharacters {
  bool forbidden[256] = {};
  constexpr KeyCharacters() {
    for (const char c : std::string_view(" {}()\",#%@'\\="))
      forbidden[static_cast<unsigned char>(c)] = true;
  }
};
inline constexpr KeyCharacters kKeyCharacters;

constexpr bool IsForbiddenInKey(char c) {
  return kKeyCharacters.forbidden[static_cast<unsigned char>(c)];
}

/// A character of an entry type's or a field's name: neither white space
/// nor one a key may not hold.
constexpr bool IsNameChar(char c) { return !IsWhite(c) && !IsForbiddenInKey(c); }

/// First position at or after pos holding a or b (the text's size when
/// there is none).
std::size_t FindEither(std::string_view text, std::size_t pos, char a, char b);

/// First position at or after pos that is not white space (the text's size
/// when there is none). In the header, as the two below: the reader skips
/// white space a few times in every field, mostly a byte or two.
inline std::size_t SkipWhite(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsWhite(text[pos])) ++pos;
  return pos;
}

inline std::string_view TrimLeadingWhite(std::string_view s) { return s.substr(SkipWhite(s, 0)); }

inline std::string_view TrimTrailingWhite(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsWhite(s[n - 1])) --n;
  return s.substr(0, n);
}

/// Number of characters (code points) in a UTF-8 text.
std::int64_t CountChars(std::string_view utf8);

/// True when the text, counted in characters, is longer than limit.
bool LongerThan(std::string_view utf8, std::int64_t limit);

/// When the "@" at position at begins an entry, the position of the entry's
/// opening bracket; otherwise kNone. An entry begins with "@", optional white
/// space, a name of one or more characters other than white space and
/// { } ( ) , = " # % ' @ \, optional white space, then "{" or "(". Any other
/// "@" (an e-mail address in a comment) is ordinary text.
std::size_t EntryBracketAt(std::string_view text, std::size_t at);

/// True when the "@" at position at follows a "%" on its own line, with only
/// blanks or more "%" between: an entry commented out, which is text.
bool CommentedOut(std::string_view text, std::size_t at);

/// True when an entry that is not commented out begins at position at.
inline bool BeginsEntry(std::string_view text, std::size_t at) {
  return EntryBracketAt(text, at) != kNone && !CommentedOut(text, at);
}

/// The first "@" at or after pos that begins an entry (one not commented
/// out), or kNone. bracket,
/// when given, gets the position of that entry's opening bracket.
std::size_t FindEntryStart(std::string_view text, std::size_t pos, std::size_t* bracket = nullptr);

/// Position of the first "}" at or after pos that closes no brace opened
/// after pos, counting every brace; kNone when the text ends first. From
/// inside an entry's field list this is the entry's closing brace.
std::size_t FindUnmatchedClose(std::string_view text, std::size_t pos);

/// The braces that open at the top level of an entry in brace form (inside
/// its own brackets and no other brace), each with the brace that closes it,
/// in order. They are found while the entry's end is looked for, so that its
/// braced values need no second scan for their ends.
class TopLevelBraces {
 public:
  void Clear() { m_pairs.clear(); }
  void Open(std::size_t open) { m_pairs.emplace_back(open, kNone); }
  void CloseLast(std::size_t close) { m_pairs.back().second = close; }
  /// The position of the brace that closes the one at open; kNone when the
  /// brace at open is not one of them.
  std::size_t CloseOf(std::size_t open) const;

 private:
  std::vector<std::pair<std::size_t, std::size_t>> m_pairs;
};

inline constexpr char kUnmatchedBraces[] = "Unmatched braces in record.";

/// One field or macro value as the reader found it.
struct ScannedValue {
  std::string_view text;     // the stored text, without the raw marker
  bool marked = false;       // stored with the leading "#" of an unbraced value
  const char* error = nullptr;  // "Unmatched braces in record." or quotes
  std::size_t next = 0;      // the cursor after the value
  bool balanced = false;     // every brace of text pairs up with another
};

/// Reads one value at pos (see the reader's value rules): a braced value, a
/// quoted value, or an unbraced value (number, macro name, concatenation),
/// which is marked. Braces are counted everywhere, so "," and "}" end a value
/// only at brace level 0 outside quotes; a quote inside braces is an ordinary
/// character. A value never takes the text's last character (the entry's own
/// closing bracket) when the text ends inside a quoted part or an open brace;
/// that is reported in error.
/// braces, when given, are those of text, which is an entry.
ScannedValue ScanValue(std::string_view text, std::size_t pos, const TopLevelBraces* braces = nullptr);

}  // namespace reader
