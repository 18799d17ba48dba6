/*
 * Computes tidier values for record fields and writes them back in two separate steps.
 * PreviewCleanup pairs each slot of the chosen records with the field name in the same slot of the
 * entry type, has CleanValue pick the helper for the action, and lists the changes without
 * touching a record. ApplyCleanup later takes such a list and makes those changes whose slot still
 * holds the text the preview saw. Between the two, an empty optional means "leave the value
 * alone", while an empty string means "take the field away".
 */
#include "model/cleanup.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "model/bib_database.h"
#include "model/field_forms.h"
#include "model/text.h"

namespace {

// Looked up by exact match, so a field name has to be in lower case to be found.
constexpr std::array<std::string_view, 16> kNameFields = {
    "author",      "editor",       "bookauthor", "translator", "editora", "editorb", "editorc", "annotator",
    "commentator", "introduction", "foreword",   "afterword",  "holder",  "namea",   "nameb",   "namec"};

// Fields whose text is taken character for character; white space inside
// them is not touched.
constexpr std::array<std::string_view, 8> kVerbatimFields = {"url",    "doi",   "file",  "pdf",
                                                             "eprint", "verba", "verbb", "verbc"};

// The last word of a name is lowered before it is looked up here, so the entries must stay in
// lower case.
constexpr std::array<std::string_view, 8> kSuffixes = {"jr", "jr.", "sr", "sr.", "ii", "iii", "iv", "v"};

bool Contains(const auto& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Only these four ASCII characters count; a no-break space is text like any other.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// The pieces of text separated at brace depth 0 by sep (compared without
// case when it is a word), or by white space when sep is empty.
std::vector<std::string_view> SplitAtDepthZero(std::string_view text, std::string_view sep) {
  // The pieces are views into text and are not trimmed: "a, {b, c}" cut at "," gives "a" and " {b,
  // c}".
  std::vector<std::string_view> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    // A closing brace without a partner is passed over; a negative depth would hide every later
    // separator.
    if (text[i] == '}' && depth > 0) --depth;
    if (depth != 0) continue;
    if (sep.empty()) {
      if (!IsWhite(text[i])) continue;
      // A run of white space yields no empty pieces, so the result holds words only.
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    } else if (text.substr(i, sep.size()) == sep) {
      pieces.push_back(text.substr(start, i - start));
      start = i + sep.size();
      // The loop's own increment then lands on start, the first character after the separator.
      i = start - 1;
    }
  }
  // With a separator the last piece counts even when it is empty: "Smith," gives "Smith" and "",
  // which is how NameLastFirst sees that the name has a comma.
  if (start < text.size() || !sep.empty()) pieces.push_back(text.substr(start));
  return pieces;
}

// Commands that are letters themselves. For these the case of the command's first letter decides,
// where an accent command leaves the decision to the letter it stands on.
constexpr std::array<std::string_view, 13> kForeignLetters = {"oe", "OE", "ae", "AE", "aa", "AA", "o",
                                                              "O",  "l",  "L",  "ss", "i",  "j"};

// BibTeX takes a word for part of the "von" part when its first letter at
// brace depth 0 is in lower case; a special character {\'e} counts by its
// letter (\ss, \o and the like by their own case), other groups not at all.
bool IsVonWord(std::string_view word) {
  int depth = 0;
  for (std::size_t i = 0; i < word.size();) {
    const char c = word[i];
    // Only a brace at depth 0 with a backslash right after it opens a special character; the
    // letters of any other group are skipped by the depth test below.
    if (c == '{' && depth == 0 && i + 1 < word.size() && word[i + 1] == '\\') {
      std::size_t j = i + 2;
      std::size_t nameEnd = j;
      while (nameEnd < word.size() && std::isalpha(static_cast<unsigned char>(word[nameEnd]))) ++nameEnd;
      const std::string_view command = word.substr(j, nameEnd - j);
      if (Contains(kForeignLetters, command))
        return std::islower(static_cast<unsigned char>(command[0])) != 0;
      // For {\v{S}} the command is "v", which is no letter of its own, so the search goes on
      // behind it and finds S: upper case, not a von word. For {\'e} the command is empty and the
      // e decides.
      for (j = nameEnd; j < word.size() && word[j] != '}'; ++j)
        if (std::isalpha(static_cast<unsigned char>(word[j])))
          return std::islower(static_cast<unsigned char>(word[j])) != 0;
      return false;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    UChar32 point = 0;
    std::size_t next = i;
    U8_NEXT(word.data(), next, word.size(), point);
    // U8_NEXT gives a negative point for malformed UTF-8, which is skipped. A letter of a script
    // without case is not lower case, so such a word is never a von word.
    if (depth == 0 && point > 0 && u_isalpha(point)) return u_islower(point) != 0;
    i = next > i ? next : i + 1;
  }
  return false;
}

// The names of a name list: the texts between the words "and" (in any
// case) that stand at brace depth 0 between white space, each with the
// separator that follows it.
std::vector<std::pair<std::string_view, std::string_view>> SplitNames(std::string_view text) {
  // Names and separators put together again give text byte for byte. NameOrder relies on this to
  // keep the user's spacing and to notice that nothing changed.
  std::vector<std::pair<std::string_view, std::string_view>> names;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && depth > 0) --depth;
    // There must be a character after the "and", so an "and" that ends the text belongs to the
    // last name.
    if (depth != 0 || !IsWhite(text[i]) || i + 4 >= text.size()) continue;
    if (text::AsciiLowered(text.substr(i + 1, 3)) != "and" || !IsWhite(text[i + 4])) continue;
    // The match is at the white space right before "and"; the rest of that run goes to the
    // separator too. "A  and B" matches at 2, from goes back to 1 and to ends at 7, giving "A"
    // with "  and ".
    std::size_t from = i;
    while (from > start && IsWhite(text[from - 1])) --from;
    std::size_t to = i + 4;
    while (to < text.size() && IsWhite(text[to])) ++to;
    names.emplace_back(text.substr(start, from - start), text.substr(from, to - from));
    start = to;
    i = to - 1;
  }
  names.emplace_back(text.substr(start), std::string_view());
  return names;
}

// Takes the words from "from" up to but not including "to", with one blank between them whatever
// stood there before.
std::string Joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) s += ' ';
    s += words[i];
  }
  return s;
}

std::optional<std::string> PageRanges(std::string_view name, std::string_view value) {
  if (name != "pages" || value.empty() || value.front() == '#') return std::nullopt;
  return forms::PagesWithDoubleDash(value);
}

std::optional<std::string> Month(std::string_view name, std::string_view value, DatabaseMode mode) {
  if (name != "month" || value.empty()) return std::nullopt;
  // A leading # marks a raw value, such as a macro name. The other actions leave raw values alone;
  // here the mark is taken off so that a month macro can be recognized too.
  const bool raw = value.front() == '#';
  const std::optional<int> month = forms::MonthNumber(Trim(raw ? value.substr(1) : value));
  if (!month) return std::nullopt;
  const std::string result =
      mode == DatabaseMode::kBiblatex ? std::to_string(*month) : "#" + std::string(forms::MonthMacro(*month));
  // A month already in the form the mode asks for is no change and must not show up in the
  // preview.
  if (result == value) return std::nullopt;
  return result;
}

std::optional<std::string> NameOrder(std::string_view name, std::string_view value) {
  if (!Contains(kNameFields, name) || value.empty() || value.front() == '#') return std::nullopt;
  std::string result;
  for (const auto& [part, separator] : SplitNames(value)) {
    result += NameLastFirst(part);
    result += separator;
  }
  if (result == value) return std::nullopt;
  return result;
}

std::optional<std::string> TrimWhite(std::string_view name, std::string_view value) {
  if (value.empty() || value.front() == '#') return std::nullopt;
  const std::string_view trimmed = Trim(value);
  std::string result;
  // In a verbatim field only the ends are trimmed; blanks within it may be part of the value.
  if (Contains(kVerbatimFields, name)) {
    result = trimmed;
  } else {
    // Runs of blanks and tabs become one blank; line breaks stay, as the
    // lines of a long text are the user's.
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
      const char c = trimmed[i];
      if (c == ' ' || c == '\t') {
        while (i + 1 < trimmed.size() && (trimmed[i + 1] == ' ' || trimmed[i + 1] == '\t')) ++i;
        // A run that ends at a line break is dropped, and the blanks after the break are skipped
        // below: "a", blank, tab, line feed, two blanks, "b" becomes "a", line feed, "b".
        if (i + 1 < trimmed.size() && (trimmed[i + 1] == '\n' || trimmed[i + 1] == '\r')) continue;
        result += ' ';
        continue;
      }
      result += c;
      if (c == '\n')
        while (i + 1 < trimmed.size() && (trimmed[i + 1] == ' ' || trimmed[i + 1] == '\t')) ++i;
    }
  }
  if (result == value) return std::nullopt;
  // A text of nothing but white space is emptied, not removed, here.
  return result.empty() ? std::optional<std::string>() : std::optional(result);
}

}  // namespace

// Turns "Ludwig van Beethoven" into "van Beethoven, Ludwig" and "Martin Luther King Jr." into
// "King, Jr., Martin Luther". A name with a comma outside braces, a single word, "others" and a
// name that begins with a von word come back as they were, outer white space included.
std::string NameLastFirst(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  const std::vector<std::string_view> commas = SplitAtDepthZero(trimmed, ",");
  if (commas.size() > 1) return std::string(name);
  const std::vector<std::string_view> words = SplitAtDepthZero(trimmed, "");
  if (words.size() < 2 || text::AsciiLowered(trimmed) == "others") return std::string(name);
  std::size_t end = words.size();
  std::string suffix;
  // At least two words must remain beside the suffix, so in "John V" the V stays the last name. It
  // also keeps end at 2 or more, which the search for the last name below needs.
  if (end > 2 && Contains(kSuffixes, text::AsciiLowered(words[end - 1]))) {
    suffix = words[end - 1];
    --end;
  }
  // First part: the words before the first von word, never the last word.
  std::size_t last = 0;
  while (last < end - 1 && !IsVonWord(words[last])) ++last;
  if (last == 0) return std::string(name);  // "von Last" without a first name
  // Without a von word the search stops at end - 1, so just one word is the last name: "Donald
  // Ervin Knuth" gives "Knuth, Donald Ervin".
  std::string result = Joined(words, last, end);
  if (!suffix.empty()) result += ", " + suffix;
  result += ", " + Joined(words, 0, last);
  return result;
}

std::optional<std::string> CleanValue(CleanupAction action, std::string_view fieldName,
                                      std::string_view value, DatabaseMode mode) {
  switch (action) {
    case CleanupAction::kPageRanges:
      return PageRanges(fieldName, value);
    case CleanupAction::kMonths:
      return Month(fieldName, value, mode);
    case CleanupAction::kNameOrder:
      return NameOrder(fieldName, value);
    case CleanupAction::kRemoveEmpty:
      // Handles text made of white space only. Fields that are present but have no text at all
      // never get here; PreviewCleanup decides on them itself.
      if (!value.empty() && value.front() != '#' && Trim(value).empty()) return std::string();
      return std::nullopt;
    case CleanupAction::kTrimWhiteSpace:
      return TrimWhite(fieldName, value);
    case CleanupAction::kDoiFromLink:
      if (fieldName != "doi" || value.empty() || value.front() == '#') return std::nullopt;
      return forms::DoiOfLink(value);
  }
  return std::nullopt;
}

std::vector<CleanupChange> PreviewCleanup(const CBibDatabase& records, CleanupAction action,
                                          DatabaseMode mode, const std::vector<int>& indexes) {
  std::vector<CleanupChange> changes;
  // The field names come from the entry types, so without them no slot can be told from another
  // and there is nothing to propose.
  const CBibDatabase* types = records.m_pTypes;
  if (!types) return changes;
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    if (!record) continue;
    const CBibRecord* type = types->RecordAt(record->m_nType);
    if (!type) continue;
    // A slot beyond the type's last field has no name, and a record may end before its type does.
    const int count = std::min(record->FieldCount(), type->FieldCount());
    bool takesFields = false;
    for (int i = 0; i < count; ++i)
      if ((type->FieldRef(i) == "crossref" || type->FieldRef(i) == "xdata") && !record->FieldRef(i).empty())
        takesFields = true;
    for (int i = 0; i < count; ++i) {
      // Both views hold only until their record is next changed. Nothing is changed in this loop,
      // and the strings are copied into the change.
      const std::string_view name = type->FieldRef(i);
      const std::string_view value = record->FieldRef(i);
      std::optional<std::string> after;
      if (action == CleanupAction::kRemoveEmpty && value.empty() && record->IsPresentEmpty(i)) {
        // An empty field of a record that takes fields from another keeps
        // that one's field out (key = "" in a crossref child): it stays.
        if (!takesFields) after = std::string();
      } else if (!value.empty()) {
        after = CleanValue(action, name, value, mode);
      }
      if (!after) continue;
      // The record is numbered from 1 in a change, and ApplyCleanup subtracts the 1 again; the
      // slot stays counted from 0.
      changes.push_back(
          {index + 1, record->m_strKey, std::string(name), i, std::string(value), std::move(*after)});
    }
  }
  return changes;
}

int ApplyCleanup(CBibDatabase& records, const std::vector<CleanupChange>& changes) {
  int made = 0;
  for (const CleanupChange& change : changes) {
    CBibRecord* record = records.RecordAt(change.record - 1);
    // Skips a change whose record is gone or whose slot was edited since the preview, so newer
    // text is not overwritten.
    if (!record || record->FieldRef(change.slot) != change.before) continue;
    // A missing slot and an unmarked one read as empty too, so for an empty text the mark has to
    // confirm that the field is still there.
    if (change.before.empty() && !record->IsPresentEmpty(change.slot)) continue;
    const auto put = [&](CBibRecord& r) {
      r.SetField(change.slot, change.after);
      // SetField leaves the mark as it is when given empty text, so a present but empty field
      // would survive without this call. The slot itself stays, and the slot numbers of later
      // changes remain right.
      if (change.after.empty()) r.MarkPresentEmpty(change.slot, false);
    };
    put(*record);
    // The working record has its own slots, so the current record's change is made there as well;
    // otherwise the two would differ in this field.
    if (record == records.GetCurrent()) put(records.m_work);
    ++made;
  }
  return made;
}
