/*
 * Parses a key pattern once and then builds a key from it for one record at a time. The
 * constructor turns the pattern into a list of parts, each either literal text or a token with
 * modifiers, or records an error and leaves that list empty. KeyFor walks the parts, asks the
 * shared Fields object for each token's text, applies the modifiers and joins the results. Names,
 * titles and journals are expanded, read as plain text, folded to ASCII and reduced to letters and
 * digits, in that order, so a cut can count bytes as characters.
 */
#include "bibtex/key_generator.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "bibtex/bibtex_names.h"
#include "bibtex/tex_plain_text.h"
#include "model/bib_database.h"
#include "model/field_values.h"
#include "model/record_checks.h"
#include "model/text.h"

namespace {

enum class Token { kAuth, kAuthors2, kAuthEtAl, kEditor, kYear, kShortTitle, kVeryShortTitle, kTitle, kJournal, kType };

struct TokenName {
  std::string_view name;
  Token token;
};

// A name must match in full and in the same letter case, so the order of the entries does not
// matter although "auth" begins two other names.
constexpr std::array<TokenName, 10> kTokens = {{
    {"auth", Token::kAuth},
    {"authors2", Token::kAuthors2},
    {"authEtAl", Token::kAuthEtAl},
    {"editor", Token::kEditor},
    {"year", Token::kYear},
    {"shorttitle", Token::kShortTitle},
    {"veryshorttitle", Token::kVeryShortTitle},
    {"title", Token::kTitle},
    {"journal", Token::kJournal},
    {"type", Token::kType},
}};

// Words a short title passes over: articles, prepositions, conjunctions and
// the like, which say nothing of the work.
constexpr std::array<std::string_view, 44> kStopWords = {
    "a",    "an",   "the",  "of",   "on",    "in",    "at",      "to",     "for",     "and",  "or",
    "nor",  "but",  "with", "by",   "from",  "as",    "into",    "onto",   "upon",    "about", "is",
    "are",  "was",  "be",   "via",  "over",  "under", "between", "toward", "towards", "its",  "it",
    "this", "that", "these", "those", "not", "than",  "some",    "what",   "how",     "why",  "do",
};

// Finds lower-case words only; the caller lowers the word first.
bool IsStopWord(std::string_view lowerWord) {
  return std::find(kStopWords.begin(), kStopWords.end(), lowerWord) != kStopWords.end();
}

constexpr bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Each byte of a UTF-8 character beyond ASCII fails the test, so such a character goes as a whole
// and never leaves half a sequence behind.
std::string LettersAndDigits(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (IsAsciiAlnum(c)) out += c;
  return out;
}

// The words of an ASCII text (split at white space), each reduced to its
// letters and digits; words with neither are left out.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    // Punctuation inside a word closes up instead of splitting it: "state-of-the-art" becomes the
    // one word "stateoftheart", which is then no stop word.
    std::string word = LettersAndDigits(s.substr(start, i - start));
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

// Changes the first character alone: "LaTeX" stays as it is, and so does a word that begins with a
// digit.
std::string Capitalized(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Joins up to limit words. Skipped stop words do not count towards the limit: "The Art of Computer
// Programming" with limit 3 gives "ArtComputerProgramming". A limit of npos is never reached and
// takes every word.
std::string CapitalizedWords(const std::vector<std::string>& words, std::size_t limit, bool skipStopWords) {
  std::string out;
  std::size_t taken = 0;
  for (const std::string& word : words) {
    if (taken == limit) break;
    if (skipStopWords && IsStopWord(text::AsciiLowered(word))) continue;
    out += Capitalized(word);
    ++taken;
  }
  return out;
}

std::string KeyError(std::string_view templ, std::initializer_list<std::string_view> arguments) {
  return text::FillIn(templ, arguments);
}

}  // namespace

// One piece of a parsed pattern. When isToken is false only literal counts; otherwise token and
// modifiers do. Cuts are never negative, which is what lets the case changes share the list as
// negative numbers.
struct KeyGenerator::Part {
  std::string literal;  // the text of a literal part, already folded
  Token token = Token::kAuth;
  bool isToken = false;
  // Applied in order; a cut is a count of characters, case changes are -1
  // (lower) and -2 (upper).
  std::vector<int> modifiers;
};

/// The fields the tokens read, found once for every record, and the
/// transliterator that folds letters to ASCII.
class KeyGenerator::Fields {
 public:
  Fields(const CBibDatabase& records, KeyFolding folding)
      : m_records(records),
        m_author(records, "author"),
        m_editor(records, "editor"),
        m_year(records, "year"),
        m_title(records, "title"),
        m_journal(records, "journal") {
    // Any-Latin runs first so that letters of other scripts are Latin before the second step
    // reduces them to ASCII. If ICU cannot create the transliterator, m_fold stays null and Folded
    // returns its text unchanged.
    UErrorCode status = U_ZERO_ERROR;
    const char* id = folding == KeyFolding::kGerman ? "Any-Latin; de-ASCII" : "Any-Latin; Latin-ASCII";
    m_fold.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
    if (U_FAILURE(status)) m_fold.reset();
  }

  /// ASCII for a UTF-8 text; a letter the transliterator cannot fold is
  /// dropped later with every other character that is not ASCII.
  std::string Folded(std::string_view utf8) const {
    if (text::IsAscii(utf8) || !m_fold) return std::string(utf8);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    m_fold->transliterate(u);
    std::string out;
    u.toUTF8String(out);
    return out;
  }

  /// A field's value as plain ASCII text.
  std::string PlainField(const FieldSlots& field, const CBibRecord& record) const {
    // Folding comes last because reading TeX forms as text can itself produce accented letters.
    return Folded(PlainText(ExpandedValue(m_records, field.ValueOf(record))));
  }

  std::string Value(Token token, const CBibRecord& record) const {
    switch (token) {
      case Token::kAuth:
      case Token::kAuthors2:
      case Token::kAuthEtAl:
        return Authors(token, record);
      case Token::kEditor:
        return Leading(m_editor, record).first;
      case Token::kYear:
        return Year(record);
      case Token::kShortTitle:
        return CapitalizedWords(Words(PlainField(m_title, record)), 3, true);
      case Token::kVeryShortTitle:
        return CapitalizedWords(Words(PlainField(m_title, record)), 1, true);
      case Token::kTitle:
        return CapitalizedWords(Words(PlainField(m_title, record)), std::string::npos, false);
      case Token::kJournal:
        return CapitalizedWords(Words(PlainField(m_journal, record)), std::string::npos, false);
      case Token::kType:
        return TypeName(record);
    }
    // Each token returns inside the switch; this covers the path after it, which the language
    // still allows for an enum.
    return {};
  }

 private:
  // What the name fields give: the last names of the first name and, in a
  // list of exactly two, the second, and how many names there are.
  struct LeadingNames {
    std::string first;
    std::string second;
    std::size_t count = 0;
    bool others = false;  // the list ends in "and others"
  };

  // Only the names a key uses are taken apart: a list can have hundreds.
  LeadingNames Leading(const FieldSlots& field, const CBibRecord& record) const {
    const std::string text = ExpandedValue(m_records, field.ValueOf(record));
    std::vector<std::string_view> names = SplitNames(text);
    // Empty names go before the count is taken, so a stray "and" does not make one author look
    // like two.
    names.erase(std::remove(names.begin(), names.end(), std::string_view()), names.end());
    LeadingNames leading;
    // A lone "others" is kept as a name; it is a marker only after at least one real name.
    if (names.size() > 1 && names.back() == "others") {
      leading.others = true;
      names.pop_back();
    }
    leading.count = names.size();
    if (!names.empty()) leading.first = LastName(ParseName(names[0]));
    if (names.size() == 2) leading.second = LastName(ParseName(names[1]));
    return leading;
  }

  std::string LastName(const PersonName& name) const { return LettersAndDigits(Folded(PlainText(name.last))); }

  // Takes the editors when the author field yields no names. For Smith and Jones, kAuth gives
  // "Smith", kAuthors2 "SmithJones" and kAuthEtAl "SmithEtAl". "Smith and Jones and others" also
  // counts two names, but its others flag makes kAuthors2 give "SmithEtAl".
  std::string Authors(Token token, const CBibRecord& record) const {
    LeadingNames names = Leading(m_author, record);
    if (names.count == 0) names = Leading(m_editor, record);
    if (names.count == 0) return {};
    const bool more = names.others || names.count > 1;
    switch (token) {
      case Token::kAuthors2:
        if (names.count == 2 && !names.others) return names.first + names.second;
        return more ? names.first + "EtAl" : names.first;
      case Token::kAuthEtAl:
        return more ? names.first + "EtAl" : names.first;
      default:
        return names.first;
    }
  }

  // Takes the first run of digits, whatever stands around it: "c. 1998/99" gives "1998". A value
  // without digits gives an empty text.
  std::string Year(const CBibRecord& record) const {
    const std::string year = ExpandedValue(m_records, m_year.ValueOf(record));
    const std::size_t start = year.find_first_of("0123456789");
    if (start == std::string::npos) return {};
    const std::size_t end = year.find_first_not_of("0123456789", start);
    return year.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  std::string TypeName(const CBibRecord& record) const {
    const CBibDatabase* types = m_records.m_pTypes;
    const CBibRecord* type = types ? types->RecordAt(record.m_nType) : nullptr;
    return type ? LettersAndDigits(type->m_strTypeName.str()) : std::string();
  }

  const CBibDatabase& m_records;
  FieldSlots m_author;
  FieldSlots m_editor;
  FieldSlots m_year;
  FieldSlots m_title;
  FieldSlots m_journal;
  std::unique_ptr<icu::Transliterator> m_fold;
};

// The Fields object is made before the loop because literal text is folded with its
// transliterator. Each pass of the loop starts at a literal run or a "[" and moves i past it.
KeyGenerator::KeyGenerator(const CBibDatabase& records, std::string_view pattern, KeyFolding folding)
    : m_fields(std::make_unique<Fields>(records, folding)) {
  std::size_t i = 0;
  // Clearing the parts read so far makes KeyFor return an empty key after an error. The byte
  // offset is turned into a character index for the message.
  const auto fail = [&](std::size_t at, std::string message) {
    m_error = KeyPatternError{text::CharIndexOfByte(pattern, at), std::move(message)};
    m_parts.clear();
  };
  while (i < pattern.size()) {
    if (pattern[i] == ']') {
      fail(i, "The key pattern has a \"]\" without its \"[\".");
      return;
    }
    if (pattern[i] != '[') {
      const std::size_t end = std::min(pattern.find_first_of("[]", i), pattern.size());
      // The text is folded before it is filtered, so an accented letter leaves its ASCII form
      // instead of vanishing.
      Part literal;
      // Only characters a key can hold stay; white space and controls go too.
      for (const char c : m_fields->Folded(pattern.substr(i, end - i)))
        if (static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7F &&
            !FindKeyError(std::string_view(&c, 1)))
          literal.literal += c;
      if (!literal.literal.empty()) m_parts.push_back(std::move(literal));
      i = end;
      continue;
    }
    const std::size_t close = pattern.find(']', i);
    if (close == std::string_view::npos) {
      fail(i, "The key pattern has a \"[\" without its \"]\".");
      return;
    }
    // A second "[" before the "]" lands in the name: "[[auth]" looks up "[auth" and fails as an
    // unknown field.
    const std::string_view inside = pattern.substr(i + 1, close - i - 1);
    const std::size_t colon = inside.find(':');
    const std::string_view name = inside.substr(0, colon);
    const auto known = std::find_if(kTokens.begin(), kTokens.end(), [&](const TokenName& t) { return t.name == name; });
    if (known == kTokens.end()) {
      fail(i, KeyError("The key pattern has an unknown field [%1].", {name}));
      return;
    }
    Part part;
    part.isToken = true;
    part.token = known->token;
    std::string_view rest = colon == std::string_view::npos ? std::string_view() : inside.substr(colon);
    // At the top of each pass rest begins with a colon. ":lower:(8)" yields "lower", leaves
    // ":(8)", then yields "(8)". A trailing colon yields an empty modifier, which is an error.
    while (!rest.empty()) {
      rest.remove_prefix(1);  // the colon
      const std::string_view modifier = rest.substr(0, rest.find(':'));
      rest.remove_prefix(modifier.size());
      if (modifier == "lower") {
        part.modifiers.push_back(-1);
      } else if (modifier == "upper") {
        part.modifiers.push_back(-2);
      } else if (modifier.size() > 2 && modifier.front() == '(' && modifier.back() == ')' &&
                 modifier.size() <= 6 &&
                 modifier.substr(1, modifier.size() - 2).find_first_not_of("0123456789") == std::string_view::npos) {
        // The length test above allows one to four digits, so the number is at most 9999 and
        // std::stoi cannot overflow.
        part.modifiers.push_back(std::stoi(std::string(modifier.substr(1, modifier.size() - 2))));
      } else {
        fail(i, KeyError("The key pattern has an unknown modifier \":%1\" in [%2].", {modifier, inside}));
        return;
      }
    }
    m_parts.push_back(std::move(part));
    i = close + 1;
  }
}

// Defined here because unique_ptr needs the complete Fields type to delete it, and the header only
// declares that type.
KeyGenerator::~KeyGenerator() = default;

// For Müller, 1998 and plain folding, "[auth:(3):upper][year]" goes from "Muller" to "Mul" to
// "MUL" and gives "MUL1998".
std::string KeyGenerator::KeyFor(const CBibRecord& record) const {
  std::string key;
  bool anyField = false;
  for (const Part& part : m_parts) {
    if (!part.isToken) {
      key += part.literal;
      continue;
    }
    std::string value = m_fields->Value(part.token, record);
    for (const int modifier : part.modifiers) {
      if (modifier == -1)
        value = text::AsciiLowered(std::move(value));
      else if (modifier == -2)
        value = AsciiUpper(std::move(value));
      else if (value.size() > static_cast<std::size_t>(modifier))
        value.resize(static_cast<std::size_t>(modifier));
    }
    // Tested after the modifiers, so a value cut to nothing by ":(0)" counts as empty.
    anyField = anyField || !value.empty();
    key += value;
  }
  // A pattern whose fields all come out empty proposes nothing rather than
  // its literal text alone, which would be the same key for every record.
  return anyField ? key : std::string();
}
