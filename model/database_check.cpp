#include "model/database_check.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/bib_database.h"
#include "model/field_forms.h"
#include "model/mode_mapping.h"
#include "model/record_checks.h"
#include "model/text.h"

namespace {

// Characters that BibTeX cannot read in a key, or that break \cite.
constexpr std::string_view kKeyDislikes = " \t\r\n\"#%'(),={}\\~";

// Macros every BibTeX style defines; the standard styles add the journals.
constexpr std::array<std::string_view, 12> kMonthMacros = {"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 20> kStyleMacros = {
    "acmcs", "acta", "cacm",   "ibmjrd", "ibmsj", "ieeese", "ieeetc", "ieeetcad", "ipl",    "jacm",
    "jcss",  "scp",  "sicomp", "tocs",   "tods",  "tog",    "toms",   "toois",    "toplas", "tcs"};

constexpr std::array<std::string_view, 4> kBiblatexDateFields = {"date", "urldate", "eventdate", "origdate"};

// Fields that one of another may stand in for when a type marks both "r".
constexpr std::array<std::array<std::string_view, 3>, 4> kAlternatives = {
    {{"author", "editor", ""}, {"date", "year", ""}, {"doi", "eprint", "url"}, {"chapter", "pages", ""}}};

// The fields BibTeX's standard styles warn about when they are missing,
// for the classic entry types; an editor or pages may stand in where
// Alternatives says so.
struct ClassicRequired {
  std::string_view type;
  std::array<std::string_view, 5> fields;
};
constexpr std::array<ClassicRequired, 14> kClassicRequired = {{
    {"article", {"author", "title", "journal", "year"}},
    {"book", {"author", "title", "publisher", "year"}},
    {"booklet", {"title"}},
    {"conference", {"author", "title", "booktitle", "year"}},
    {"inbook", {"author", "title", "chapter", "publisher", "year"}},
    {"incollection", {"author", "title", "booktitle", "publisher", "year"}},
    {"inproceedings", {"author", "title", "booktitle", "year"}},
    {"manual", {"title"}},
    {"mastersthesis", {"author", "title", "school", "year"}},
    {"misc", {}},
    {"phdthesis", {"author", "title", "school", "year"}},
    {"proceedings", {"title", "year"}},
    {"techreport", {"author", "title", "institution", "year"}},
    {"unpublished", {"author", "title", "note"}},
}};

struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameMap = std::unordered_map<std::string, int, Hash, std::equal_to<>>;

bool Contains(const auto& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string LowerKey(std::string_view s) { return text::ToLower(s); }

std::string_view Trim(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t\r\n");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// One piece of a value written without braces: a quoted or braced text, a
// number or a macro name.
struct Piece {
  enum class Kind { kText, kNumber, kMacro } kind;
  std::string_view text;
};

std::vector<Piece> RawPieces(std::string_view raw) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < raw.size()) {
    while (i < raw.size() &&
           (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r' || raw[i] == '\n' || raw[i] == '#'))
      ++i;
    if (i >= raw.size()) break;
    if (raw[i] == '"' || raw[i] == '{') {
      // A quoted text ends at a quote outside braces, a braced one at the
      // brace that closes it.
      const bool quoted = raw[i] == '"';
      int depth = quoted ? 0 : 1;
      std::size_t j = i + 1;
      for (; j < raw.size(); ++j) {
        if (raw[j] == '{') ++depth;
        if (raw[j] == '}' && --depth == 0 && !quoted) break;
        if (raw[j] == '"' && quoted && depth == 0) break;
      }
      pieces.push_back({Piece::Kind::kText, raw.substr(i + 1, std::min(j, raw.size()) - i - 1)});
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < raw.size() && raw[j] != '#' && raw[j] != ' ' && raw[j] != '\t' && raw[j] != '\r' &&
           raw[j] != '\n')
      ++j;
    const std::string_view word = raw.substr(i, j - i);
    const bool number = std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    pieces.push_back({number ? Piece::Kind::kNumber : Piece::Kind::kMacro, word});
    i = j;
  }
  return pieces;
}

// The text of a value written without braces: after the raw marker, or a
// whole stored text that is a concatenation beginning with a quoted part
// ("10~" # jan), which the reader keeps without the marker. Nothing for a
// text.
std::optional<std::string_view> RawText(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  if (stored.front() == '#') return stored.substr(1);
  if (stored.front() != '"') return std::nullopt;
  int depth = 0;
  for (std::size_t i = 1; i < stored.size(); ++i) {
    if (stored[i] == '{') ++depth;
    if (stored[i] == '}') --depth;
    if (stored[i] == '"' && depth == 0) {
      const std::string_view rest = Trim(stored.substr(i + 1));
      if (!rest.empty() && rest.front() == '#') return stored;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A text that one pair of braces encloses whole, without them.
std::string_view WithoutOuterBraces(std::string_view s) {
  s = Trim(s);
  if (s.size() < 2 || s.front() != '{' || s.back() != '}') return s;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0 && i + 1 < s.size()) return s;
  }
  return Trim(s.substr(1, s.size() - 2));
}

// The words of a title in capitals that a style may set in lower case: at
// brace depth 0, outside math and commands, two letters or more.
std::vector<std::pair<std::size_t, std::size_t>> CapitalWords(std::string_view title) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  int depth = 0;
  bool math = false;
  for (std::size_t i = 0; i < title.size();) {
    const char c = title[i];
    if (c == '\\') {
      ++i;
      while (i < title.size() &&
             ((title[i] >= 'a' && title[i] <= 'z') || (title[i] >= 'A' && title[i] <= 'Z')))
        ++i;
      if (i < title.size() && i > 0 && title[i - 1] == '\\') ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    if (c == '$') math = !math;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      ++i;
      continue;
    }
    std::size_t end = i;
    bool allCapitals = true;
    while (end < title.size() &&
           ((title[end] >= 'a' && title[end] <= 'z') || (title[end] >= 'A' && title[end] <= 'Z'))) {
      if (title[end] >= 'a') allCapitals = false;
      ++end;
    }
    // A letter that is not ASCII continues the word.
    const bool wholeWord = end == title.size() || static_cast<unsigned char>(title[end]) < 0x80;
    if (depth == 0 && !math && allCapitals && wholeWord && end - i >= 2) words.emplace_back(i, end - i);
    i = end;
  }
  return words;
}

struct TypeInfo {
  std::string_view name;
  std::string_view kinds;
  std::vector<std::string_view> fields;
  NameMap slots;
};

class Checker {
 public:
  Checker(const CBibDatabase& db, DatabaseMode mode) : m_db(db), m_mode(mode) {
    if (const CBibDatabase* types = db.m_pTypes) {
      m_types.resize(static_cast<std::size_t>(types->GetCount()));
      for (int t = 0; t < types->GetCount(); ++t) {
        const CBibRecord& type = *types->RecordAt(t);
        TypeInfo& info = m_types[static_cast<std::size_t>(t)];
        info.name = type.m_strTypeName;
        info.kinds = type.m_strExtra;
        for (int i = 0; i < type.FieldCount(); ++i) {
          info.fields.push_back(type.FieldRef(i));
          info.slots.emplace(std::string(type.FieldRef(i)), i);
        }
      }
    }
    for (std::size_t m = 0; m < db.m_astrMacroNames.size(); ++m)
      m_macros.emplace(LowerKey(db.m_astrMacroNames[m]), static_cast<int>(m));
    m_macroUsed.assign(db.m_astrMacroNames.size(), 0);
    const bool exact = mode == DatabaseMode::kBiblatex;
    // For each record, another that holds its key as BibTeX compares keys
    // (biber compares them exactly): a later holder names the first, the
    // first names the second.
    m_otherHolder.assign(static_cast<std::size_t>(db.GetCount()), -1);
    std::vector<int> second(static_cast<std::size_t>(db.GetCount()), -1);
    for (int i = 0; i < db.GetCount(); ++i) {
      const std::string& key = db.RecordAt(i)->m_strKey;
      if (key.empty()) continue;
      const auto exactHolder = m_exactKeys.emplace(key, i).first;
      const auto lowerHolder = m_lowerKeys.emplace(LowerKey(key), i).first;
      const int first = (exact ? exactHolder : lowerHolder)->second;
      if (first == i) continue;
      m_otherHolder[static_cast<std::size_t>(i)] = first;
      if (second[static_cast<std::size_t>(first)] < 0) {
        second[static_cast<std::size_t>(first)] = i;
        m_otherHolder[static_cast<std::size_t>(first)] = i;
      }
    }
  }

  std::vector<Finding> Run() {
    // Macros used inside other macros count as used.
    for (const std::string& value : m_db.m_astrMacroValues)
      if (!value.empty() && value.front() == '#')
        for (const Piece& piece : RawPieces(std::string_view(value).substr(1)))
          if (piece.kind == Piece::Kind::kMacro) MarkUsed(piece.text);
    for (int i = 0; i < m_db.GetCount(); ++i) CheckRecord(i);
    if (!m_db.m_strUnreadText.empty()) {
      // Where a read stopped (an entry that is never closed), the rest of
      // the file is kept as text: no record of it is checked.
      std::string_view start = Trim(m_db.m_strUnreadText);
      start = start.substr(0, std::min(start.find_first_of("\r\n"), std::size_t{40}));
      Finding finding;
      finding.problem = "The file's text from " + Quoted(start) +
                        " on could not be read as records; it is kept as it stands, unchecked.";
      m_findings.push_back(std::move(finding));
    }
    // Text kept as it stands (entries of types the definitions lack, what a
    // read could not take) may use a macro; only a macro it does not name
    // is known to be unused.
    std::optional<std::string> kept;
    for (std::size_t m = 0; m < m_macroUsed.size(); ++m) {
      if (m_macroUsed[m]) continue;
      if (!kept) kept = LowerKey(KeptText());
      if (kept->find(LowerKey(m_db.m_astrMacroNames[m])) != std::string::npos) continue;
      Finding finding;
      finding.key = "@string";
      finding.field = m_db.m_astrMacroNames[m];
      finding.problem = "Macro " + m_db.m_astrMacroNames[m] + " is defined but never used.";
      m_findings.push_back(std::move(finding));
    }
    return std::move(m_findings);
  }

 private:
  std::string KeptText() const {
    std::string kept = m_db.m_strPreamble;
    for (int i = 0; i < m_db.GetCount(); ++i) {
      const CBibRecord& record = *m_db.RecordAt(i);
      ((kept += '\n') += record.m_strLeading.str()) += '\n';
      ((kept += record.m_strInside.str()) += '\n') += record.m_strExtra.str();
    }
    return (kept += m_db.m_strUnreadText) += m_db.m_strTrailingText;
  }

  const TypeInfo* TypeOf(const CBibRecord& record) const {
    if (record.m_nType < 0 || static_cast<std::size_t>(record.m_nType) >= m_types.size()) return nullptr;
    return &m_types[static_cast<std::size_t>(record.m_nType)];
  }

  static std::string_view Value(const CBibRecord& record, const TypeInfo& type, std::string_view name) {
    const auto it = type.slots.find(name);
    return it == type.slots.end() ? std::string_view() : record.FieldRef(it->second);
  }

  // The record's own value of the field, under its name or, in biblatex
  // mode, under the name biblatex also reads it by.
  std::string_view OwnValue(const CBibRecord& record, const TypeInfo& type, std::string_view name) const {
    std::string_view value = Value(record, type, name);
    if (value.empty() && m_mode == DatabaseMode::kBiblatex) {
      if (const std::string_view classic = ClassicNameOf(name); !classic.empty())
        value = Value(record, type, classic);
      if (const std::string_view modern = BiblatexNameOf(name); value.empty() && !modern.empty())
        value = Value(record, type, modern);
    }
    return value;
  }

  // The records a record takes fields from: its crossref (and in biblatex
  // mode its xdata entries).
  std::vector<int> Parents(const CBibRecord& record, const TypeInfo& type) const {
    std::vector<int> parents;
    if (const auto parent = FindKey(Trim(Value(record, type, "crossref")))) parents.push_back(*parent);
    if (m_mode == DatabaseMode::kBiblatex) {
      const std::string_view xdata = Value(record, type, "xdata");
      std::size_t start = 0;
      for (std::size_t i = 0; i <= xdata.size(); ++i) {
        if (i < xdata.size() && xdata[i] != ',') continue;
        if (const auto parent = FindKey(Trim(xdata.substr(start, i - start)))) parents.push_back(*parent);
        start = i + 1;
      }
    }
    return parents;
  }

  // Whether the record has the field through the records it takes fields
  // from. biblatex takes a child's booktitle (and the like) from the
  // parent's title, and its bookauthor from the parent's author.
  bool Inherits(const CBibRecord& record, const TypeInfo& type, std::string_view name, int depth) const {
    if (depth > 8) return false;
    for (const int index : Parents(record, type)) {
      const CBibRecord& parent = *m_db.RecordAt(index);
      const TypeInfo* parentType = TypeOf(parent);
      if (!parentType || &parent == &record) continue;
      if (!OwnValue(parent, *parentType, name).empty()) return true;
      if (m_mode == DatabaseMode::kBiblatex) {
        const bool fromTitle = name == "booktitle" || name == "maintitle" || name == "journaltitle";
        if (fromTitle && !Value(parent, *parentType, "title").empty()) return true;
        if (name == "bookauthor" && !Value(parent, *parentType, "author").empty()) return true;
        if (Inherits(parent, *parentType, name, depth + 1)) return true;
      }
    }
    return false;
  }

  std::optional<int> FindKey(std::string_view key) const {
    if (key.empty()) return std::nullopt;
    if (m_mode == DatabaseMode::kBiblatex) {
      const auto it = m_exactKeys.find(key);
      if (it != m_exactKeys.end()) return it->second;
      return std::nullopt;
    }
    const auto it = m_lowerKeys.find(LowerKey(key));
    if (it != m_lowerKeys.end()) return it->second;
    return std::nullopt;
  }

  void Add(int index, std::string_view field, int slot, std::string_view text, std::string problem,
           std::optional<std::string> fix = std::nullopt) {
    Finding finding;
    finding.record = index + 1;
    finding.key = m_db.RecordAt(index)->m_strKey;
    finding.field = field;
    finding.slot = slot;
    finding.text = text;
    finding.problem = std::move(problem);
    finding.fix = std::move(fix);
    m_findings.push_back(std::move(finding));
  }

  bool MarkUsed(std::string_view name) {
    const auto it = m_macros.find(LowerKey(name));
    if (it == m_macros.end()) return false;
    m_macroUsed[static_cast<std::size_t>(it->second)] = 1;
    return true;
  }

  bool IsKnownMacro(std::string_view lower) const {
    return Contains(kMonthMacros, lower) ||
           (m_mode == DatabaseMode::kBibTeX && Contains(kStyleMacros, lower));
  }

  // The text a value reads as when it is a single piece; nothing for a
  // concatenation or a macro the database does not define.
  std::optional<std::string_view> Plain(std::string_view stored) const {
    const std::optional<std::string_view> raw = RawText(stored);
    if (!raw) return WithoutOuterBraces(stored);
    const std::vector<Piece> pieces = RawPieces(*raw);
    if (pieces.size() != 1) return std::nullopt;
    if (pieces[0].kind != Piece::Kind::kMacro) return WithoutOuterBraces(pieces[0].text);
    const auto it = m_macros.find(LowerKey(pieces[0].text));
    if (it == m_macros.end()) return std::nullopt;
    const std::string& value = m_db.m_astrMacroValues[static_cast<std::size_t>(it->second)];
    if (!value.empty() && value.front() == '#') return std::nullopt;
    return WithoutOuterBraces(value);
  }

  void CheckKey(int index, const CBibRecord& record) {
    const std::string& key = record.m_strKey;
    if (key.empty()) {
      Add(index, "", -1, key, "The record has no key.");
      return;
    }
    const std::size_t bad = key.find_first_of(kKeyDislikes);
    if (bad != std::string::npos || !text::IsAscii(key)) {
      std::string problem = bad != std::string::npos ? "The key holds " + Quoted(key.substr(bad, 1)) +
                                                           ", which BibTeX or \\cite cannot take."
                                                     : "The key holds characters outside ASCII, which "
                                                       "classic BibTeX and pdfLaTeX do not handle reliably.";
      const std::string fix = AsciiKey(key);
      Add(index, "", -1, key, std::move(problem),
          fix.empty() || fix == key ? std::nullopt : std::optional(fix));
    }
    const int other = m_otherHolder[static_cast<std::size_t>(index)];
    if (other >= 0)
      Add(index, "", -1, key,
          "The key " + key + " is also used by record " + std::to_string(other + 1) + ".");
  }

  std::string AsciiKey(std::string_view key) {
    if (!m_ascii) {
      UErrorCode status = U_ZERO_ERROR;
      m_ascii.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
      if (U_FAILURE(status)) m_ascii.reset();
    }
    std::string ascii(key);
    if (m_ascii && !text::IsAscii(key)) {
      icu::UnicodeString u =
          icu::UnicodeString::fromUTF8(icu::StringPiece(key.data(), static_cast<int32_t>(key.size())));
      m_ascii->transliterate(u);
      ascii.clear();
      u.toUTF8String(ascii);
    }
    std::string out;
    for (const char c : ascii) {
      if (static_cast<unsigned char>(c) >= 0x80 || kKeyDislikes.find(c) != std::string_view::npos) continue;
      out += c;
    }
    return out;
  }

  /// text without the TeX commands that only set a dash or a slash
  /// between two months.
  static std::string WithoutSeparatorCommands(std::string_view text) {
    static constexpr std::array<std::string_view, 3> kCommands = {"\\slash", "\\textendash",
                                                                  "\\textemdash"};
    std::string out(text);
    for (const std::string_view command : kCommands)
      for (std::size_t at = out.find(command); at != std::string::npos;
           at = out.find(command, at)) {
        const std::size_t end = at + command.size();
        if (end < out.size() &&
            ((out[end] >= 'a' && out[end] <= 'z') || (out[end] >= 'A' && out[end] <= 'Z'))) {
          at = end;  // a longer command that only begins the same
          continue;
        }
        out.erase(at, command.size());
      }
    return out;
  }

  void CheckMonth(int index, std::string_view name, int slot, std::string_view value) {
    const bool biblatex = m_mode == DatabaseMode::kBiblatex;
    if (const std::optional<std::string_view> raw = RawText(value)) {
      const std::vector<Piece> pieces = RawPieces(*raw);
      if (pieces.size() == 1 && pieces[0].kind == Piece::Kind::kMacro) {
        // A month macro, or one of the file's own, which is checked where it
        // is defined; an undefined one is reported as such.
        return;
      }
      if (pieces.size() == 1 && pieces[0].kind == Piece::Kind::kNumber) {
        if (!forms::MonthNumber(pieces[0].text))
          Add(index, name, slot, value, "The month " + std::string(pieces[0].text) + " is not a month.");
        return;
      }
      // A concatenation: month macros with days and punctuation between
      // them ("10~" # jan, jun # "-" # aug, feb # "\slash " # mar), which
      // BibTeX reads and biber does not.
      const bool classic = std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) {
        if (p.kind == Piece::Kind::kMacro) return Contains(kMonthMacros, LowerKey(p.text));
        const std::string between = WithoutSeparatorCommands(p.text);
        return std::none_of(between.begin(), between.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\\';
        });
      });
      if (!classic)
        Add(index, name, slot, value, "The month " + std::string(*raw) + " is not a month.");
      else if (biblatex)
        Add(index, name, slot, value, "biber reads a month only as one month: " + std::string(*raw) + ".");
      return;
    }
    const std::string_view plain = WithoutOuterBraces(value);
    if (plain.find('\\') != std::string_view::npos) return;
    const std::optional<int> month = forms::MonthNumber(plain);
    if (!month) {
      Add(index, name, slot, value, "The month " + Quoted(plain) + " is not a month.");
      return;
    }
    const bool number = std::all_of(plain.begin(), plain.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (biblatex && !number)
      Add(index, name, slot, value, "biber reads a month only as a number: " + Quoted(plain) + ".",
          std::to_string(*month));
  }

  void CheckForm(int index, std::string_view name, int slot, std::string_view value) {
    const std::optional<std::string_view> maybe = Plain(value);
    if (!maybe) return;
    const std::string_view plain = *maybe;
    const bool biblatex = m_mode == DatabaseMode::kBiblatex;
    const bool raw = RawText(value).has_value();
    // The classic styles set a title in lower case but for its braced
    // parts; biblatex's standard styles leave titles as they are. A title's
    // commands are passed over word by word.
    if (name == "title" && !biblatex) {
      CheckCapitals(index, name, slot, value, raw);
      return;
    }
    if (plain.empty() || plain.find('\\') != std::string_view::npos) return;

    if (name == "year") {
      if (!forms::IsYear(plain))
        Add(index, name, slot, value, "The year " + Quoted(plain) + " is not a year.");
    } else if (biblatex && Contains(kBiblatexDateFields, name)) {
      if (!forms::IsEdtfDate(plain))
        Add(index, name, slot, value,
            "The date " + Quoted(plain) + " is not a date (such as 2024, 2024-03-15, 2020/2022).");
    } else if (name == "pages") {
      if (!forms::IsPages(plain))
        Add(index, name, slot, value, "The pages " + Quoted(plain) + " are not a page number or range.");
      else if (const auto dashed = forms::PagesWithDoubleDash(plain); dashed && !raw)
        Add(index, name, slot, value, "The page range " + Quoted(plain) + " is not written with \"--\".",
            *dashed);
    } else if (name == "doi") {
      if (const auto bare = forms::DoiOfLink(plain))
        Add(index, name, slot, value, "The DOI is given as a link; the field takes the DOI alone.",
            raw ? std::nullopt : bare);
      else if (!forms::IsDoi(plain))
        Add(index, name, slot, value, "The DOI " + Quoted(plain) + " does not have the form 10.NNNN/suffix.");
    } else if (name == "isbn") {
      if (const auto problem = forms::IsbnProblem(plain))
        Add(index, name, slot, value, "The ISBN is wrong: " + *problem + ".");
    } else if (name == "issn") {
      if (const auto problem = forms::IssnProblem(plain))
        Add(index, name, slot, value, "The ISSN is wrong: " + *problem + ".");
    } else if (name == "url") {
      if (!forms::IsAbsoluteUrl(plain)) {
        std::optional<std::string> fix;
        if (!raw && plain.substr(0, 4) == "www." && plain.find(' ') == std::string_view::npos)
          fix = "https://" + std::string(plain);
        Add(index, name, slot, value,
            "The URL " + Quoted(plain) + " is not absolute (it lacks a scheme such as https://).", fix);
      }
    }
  }

  void CheckCapitals(int index, std::string_view name, int slot, std::string_view value, bool raw) {
    if (raw) return;
    const auto words = CapitalWords(value);
    if (words.empty()) return;
    std::string list;
    std::string fix;
    std::size_t at = 0;
    for (const auto& [from, size] : words) {
      if (!list.empty()) list += ", ";
      list += value.substr(from, size);
      fix += value.substr(at, from - at);
      fix += '{';
      fix += value.substr(from, size);
      fix += '}';
      at = from + size;
    }
    fix += value.substr(at);
    Add(index, name, slot, value,
        "The title has words in capitals that a style may set in lower case: " + list +
            "; braces keep acronyms as they are.",
        fix);
  }

  void CheckRecord(int index) {
    const CBibRecord& record = *m_db.RecordAt(index);
    // A record without key and fields is no entry: it is not written.
    if (record.m_strKey.empty() && record.UsedSlotsBelow(record.FieldCount()) == 0) return;
    CheckKey(index, record);
    const TypeInfo* type = TypeOf(record);
    if (!type) return;
    const int count = std::min(record.FieldCount(), static_cast<int>(type->fields.size()));
    for (int i = 0; i < count; ++i) {
      const std::string_view name = type->fields[static_cast<std::size_t>(i)];
      const std::string_view value = record.FieldRef(i);
      if (name.empty()) continue;
      if (value.empty()) {
        // An empty field that hides the one its crossref parent has is
        // meant (key = "" keeps the parent's key out of the sorting).
        if (record.IsPresentEmpty(i) && !Inherits(record, *type, name, 0))
          Add(index, name, i, value, "The field is empty.", std::string());
        continue;
      }
      const std::optional<std::string_view> raw = RawText(value);
      if (!raw && BraceBalance(value) != 0)
        Add(index, name, i, value, "The braces of the field do not balance.");
      if (raw) {
        for (const Piece& piece : RawPieces(*raw)) {
          if (piece.kind != Piece::Kind::kMacro || MarkUsed(piece.text) || IsKnownMacro(LowerKey(piece.text)))
            continue;
          Add(index, name, i, value, "The macro " + std::string(piece.text) + " is used but not defined.");
        }
      }
      if (name == "month") {
        CheckMonth(index, name, i, value);
      } else if (name == "crossref" || name == "xref") {
        CheckReference(index, name, i, value);
      } else {
        CheckForm(index, name, i, value);
      }
    }
    CheckRequired(index, record, *type);
  }

  void CheckReference(int index, std::string_view name, int slot, std::string_view value) {
    const std::string_view key = Trim(RawText(value).value_or(value));
    if (FindKey(key)) return;
    if (m_mode == DatabaseMode::kBiblatex) {
      if (const auto it = m_lowerKeys.find(LowerKey(key)); it != m_lowerKeys.end()) {
        const std::string& other = m_db.RecordAt(it->second)->m_strKey;
        Add(index, name, slot, value,
            "The " + std::string(name) + " " + std::string(key) + " names no record; record " +
                std::to_string(it->second + 1) + " has the key " + other + ", in other letter case.",
            other);
        return;
      }
    }
    Add(index, name, slot, value, "The " + std::string(name) + " " + std::string(key) + " names no record.");
  }

  // Fields that may stand in for a required one.
  std::vector<std::string_view> Alternatives(const TypeInfo& type, std::string_view name, char kind) const {
    std::vector<std::string_view> alternatives;
    if (m_mode == DatabaseMode::kBibTeX) {
      // BibTeX's standard styles take an editor for a book's author, and
      // pages for an inbook's chapter.
      if ((type.name == "book" || type.name == "inbook") && (name == "author" || name == "editor"))
        alternatives = {"author", "editor"};
      if (type.name == "inbook" && (name == "chapter" || name == "pages"))
        alternatives = {"chapter", "pages"};
    }
    if (kind == 'r') {
      for (const auto& group : kAlternatives) {
        if (!Contains(group, name)) continue;
        for (const std::string_view other : group) {
          if (other.empty() || Contains(alternatives, other)) continue;
          const auto it = type.slots.find(other);
          const std::size_t at =
              it == type.slots.end() ? std::string_view::npos : static_cast<std::size_t>(it->second);
          if (other == name || (at < type.kinds.size() && (type.kinds[at] == 'r' || type.kinds[at] == 'R')))
            alternatives.push_back(other);
        }
      }
    }
    if (alternatives.empty()) alternatives.push_back(name);
    return alternatives;
  }

  // The required fields of a type with their kind letters: in BibTeX mode
  // those of the standard styles for a classic type, else those the
  // definitions mark "R" or "r".
  std::vector<std::pair<std::string_view, char>> Required(const TypeInfo& type) const {
    std::vector<std::pair<std::string_view, char>> required;
    if (m_mode == DatabaseMode::kBibTeX) {
      for (const ClassicRequired& classic : kClassicRequired) {
        if (classic.type != type.name) continue;
        for (const std::string_view field : classic.fields)
          if (!field.empty()) required.emplace_back(field, 'R');
        return required;
      }
    }
    for (std::size_t i = 0; i < type.fields.size() && i < type.kinds.size(); ++i)
      if (type.kinds[i] == 'R' || type.kinds[i] == 'r') required.emplace_back(type.fields[i], type.kinds[i]);
    return required;
  }

  // The required fields of a type, each group of alternatives once; worked
  // out once per type.
  const std::vector<std::vector<std::string_view>>& RequiredGroups(const CBibRecord& record,
                                                                   const TypeInfo& type) {
    const auto t = static_cast<std::size_t>(record.m_nType);
    if (t >= m_requiredGroups.size()) m_requiredGroups.resize(m_types.size());
    if (!m_requiredGroups[t]) {
      std::vector<std::vector<std::string_view>> groups;
      std::vector<std::string_view> covered;
      for (const auto& [name, kind] : Required(type)) {
        if (name.empty() || Contains(covered, name)) continue;
        groups.push_back(Alternatives(type, name, kind));
        covered.insert(covered.end(), groups.back().begin(), groups.back().end());
      }
      m_requiredGroups[t] = std::move(groups);
    }
    return *m_requiredGroups[t];
  }

  void CheckRequired(int index, const CBibRecord& record, const TypeInfo& type) {
    // The classic styles cite a crossref parent in place of the journal,
    // book or proceedings a record appears in, and so do not ask for them.
    const bool citesParent =
        m_mode == DatabaseMode::kBibTeX &&
        FindKey(Trim(RawText(Value(record, type, "crossref")).value_or(Value(record, type, "crossref"))));
    for (const std::vector<std::string_view>& alternatives : RequiredGroups(record, type)) {
      const std::string_view name = alternatives.front();
      if (citesParent && (name == "journal" || name == "booktitle" || name == "publisher")) continue;
      const bool present = std::any_of(alternatives.begin(), alternatives.end(), [&](std::string_view n) {
        return !OwnValue(record, type, n).empty() || Inherits(record, type, n, 0);
      });
      if (present) continue;
      std::string names;
      for (std::size_t a = 0; a < alternatives.size(); ++a) {
        if (a) names += a + 1 == alternatives.size() ? " or " : ", ";
        names += alternatives[a];
      }
      Add(index, name, -1, "", "The required field " + names + " is missing.");
    }
  }

  const CBibDatabase& m_db;
  DatabaseMode m_mode;
  std::vector<TypeInfo> m_types;
  NameMap m_macros;  // lower-case name to index
  std::vector<char> m_macroUsed;
  NameMap m_exactKeys;             // key to the first record that holds it
  NameMap m_lowerKeys;             // the same, keys in lower case
  std::vector<int> m_otherHolder;  // per record, another with its key, or -1
  std::vector<std::optional<std::vector<std::vector<std::string_view>>>> m_requiredGroups;
  std::unique_ptr<icu::Transliterator> m_ascii;
  std::vector<Finding> m_findings;
};

}  // namespace

std::vector<Finding> CheckDatabase(const CBibDatabase& records, DatabaseMode mode) {
  return Checker(records, mode).Run();
}

bool ApplyFix(CBibDatabase& records, const Finding& finding) {
  if (!finding.fix) return false;
  CBibRecord* record = records.RecordAt(finding.record - 1);
  if (!record) return false;
  const bool current = record == records.GetCurrent();
  if (finding.field.empty() && finding.slot < 0) {
    if (record->m_strKey != finding.text) return false;
    // Through the list's store, so that the index of shared keys follows.
    const int was = records.m_nRecord;
    if (!current) records.GoToNumber(finding.record, false);
    records.m_work.m_strKey = *finding.fix;
    records.StoreRecord();
    if (!current) records.GoToNumber(was, true);
    return true;
  }
  if (finding.slot < 0 || record->FieldRef(finding.slot) != finding.text) return false;
  const auto put = [&](CBibRecord& r) {
    r.SetField(finding.slot, *finding.fix);
    if (finding.fix->empty()) r.MarkPresentEmpty(finding.slot, false);
  };
  put(*record);
  if (current) put(records.m_work);
  return true;
}
