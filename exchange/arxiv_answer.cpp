// arXiv's answer to a query by id: an Atom feed with one entry per paper,
// arXiv's own elements in their own namespace. Read with expat.

#include <expat.h>

#include <array>
#include <string>
#include <vector>

#include "exchange/identifier_answers.h"
#include "exchange/stored_text.h"

namespace exchange {

namespace {

constexpr std::string_view kAtom = "http://www.w3.org/2005/Atom";
constexpr std::string_view kArxiv = "http://arxiv.org/schemas/atom";
// expat joins a namespace and a local name with this character.
constexpr char kSeparator = '|';

// Holds the text as expat delivered it, so line folds and outer blanks are still there and a field
// may be nothing but white space. ReadArxivAnswer therefore collapses most of these before it
// tests or stores them.
struct FeedEntry {
  std::string id;
  std::string title;
  std::string summary;
  std::string published;
  std::vector<std::string> authors;
  std::string doi;
  std::string journalRef;
  std::string primaryCategory;
};

struct Feed {
  std::vector<FeedEntry> entries;
};

// What the handlers gather while expat reads.
class FeedReader {
 public:
  // expat calls plain functions, so the handlers are static and get their reader back from the
  // pointer given to XML_SetUserData.
  static void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<FeedReader*>(data)->OnStart(name, attributes);
  }
  static void XMLCALL End(void* data, const XML_Char* name) {
    static_cast<FeedReader*>(data)->OnEnd(name);
  }
  static void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    auto* reader = static_cast<FeedReader*>(data);
    // expat may hand over the text of one element in several calls, so each piece is appended.
    // With m_text null the text is dropped.
    if (reader->m_text) reader->m_text->append(text, static_cast<std::size_t>(length));
  }

  Feed m_feed;

 private:
  static bool Is(std::string_view name, std::string_view space, std::string_view local) {
    // The sizes are compared first, which keeps the index of the separator in range. For kAtom and
    // "entry" the name must have 27 + 1 + 5 = 33 characters.
    return name.size() == space.size() + 1 + local.size() &&
           name.substr(0, space.size()) == space && name[space.size()] == kSeparator &&
           name.substr(space.size() + 1) == local;
  }

  void OnStart(std::string_view name, const XML_Char** attributes) {
    // A start tag ends the collecting for the element around it, so the text of a child not listed
    // below is dropped instead of running into its parent's.
    m_text = nullptr;
    if (Is(name, kAtom, "entry")) {
      // Growing the vector can move the earlier entries; m_text was cleared above, so it cannot be
      // left pointing into the old storage.
      m_feed.entries.emplace_back();
      m_inEntry = true;
      return;
    }
    // The feed has an id and a title of its own, which must not be taken for a paper's. This also
    // guarantees that back() below has an entry to return.
    if (!m_inEntry) return;
    FeedEntry& entry = m_feed.entries.back();
    if (Is(name, kAtom, "id")) m_text = &entry.id;
    if (Is(name, kAtom, "title")) m_text = &entry.title;
    if (Is(name, kAtom, "summary")) m_text = &entry.summary;
    if (Is(name, kAtom, "published")) m_text = &entry.published;
    if (Is(name, kArxiv, "doi")) m_text = &entry.doi;
    if (Is(name, kArxiv, "journal_ref")) m_text = &entry.journalRef;
    // A name counts only inside an author element. Each one starts a new string, so the authors
    // keep the order of the feed.
    if (Is(name, kAtom, "name") && m_inAuthor) {
      entry.authors.emplace_back();
      m_text = &entry.authors.back();
    }
    if (Is(name, kAtom, "author")) m_inAuthor = true;
    // The category is in an attribute, not in text. expat passes attributes as name and value in
    // turn, ended by a null pointer, and a name without a prefix carries no namespace.
    if (Is(name, kArxiv, "primary_category"))
      for (const XML_Char** a = attributes; a[0] && a[1]; a += 2)
        if (std::string_view(a[0]) == "term") entry.primaryCategory = a[1];
  }

  void OnEnd(std::string_view name) {
    m_text = nullptr;
    if (Is(name, kAtom, "entry")) m_inEntry = false;
    if (Is(name, kAtom, "author")) m_inAuthor = false;
  }

  // Points into the last entry of m_feed, or is null while text is to be ignored.
  std::string* m_text = nullptr;  // the element whose text is being read
  bool m_inEntry = false;
  bool m_inAuthor = false;
};

// Runs of white space (arXiv folds long titles and abstracts) as one blank.
std::string Collapsed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A blank is only noted here and written before the next other character, so leading and
      // trailing ones vanish: " a \n b " becomes "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Authors write arXiv's titles and abstracts with TeX in them; a text
// without TeX commands or mathematics is plain and stored as such.
std::string StoredArxivText(std::string_view text) {
  const std::string collapsed = Collapsed(text);
  if (collapsed.find_first_of("$\\") != std::string::npos) return StoredVerbatim(collapsed);
  return StoredFromPlain(collapsed);
}

// Cuts a final "v" and digits: "2101.00001v2" gives "2101.00001". In "solv-int/9901001" the last
// "v" is followed by more than digits, so the id stays whole, as does one that ends in "v".
std::string WithoutVersion(std::string_view id) {
  const std::size_t v = id.rfind('v');
  if (v == std::string_view::npos || v + 1 == id.size()) return std::string(id);
  for (std::size_t i = v + 1; i < id.size(); ++i)
    if (id[i] < '0' || id[i] > '9') return std::string(id);
  return std::string(id.substr(0, v));
}

bool HasVersion(std::string_view id) { return WithoutVersion(id).size() != id.size(); }

}  // namespace

// On failure the result is empty and why says the reason; on success why is left as it was.
std::optional<ExchangeRecord> ReadArxivAnswer(std::string_view body, std::string_view id,
                                              std::string& why) {
  FeedReader reader;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", kSeparator);
  if (!parser) {
    why = "no memory to read the answer";
    return std::nullopt;
  }
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, &FeedReader::Start, &FeedReader::End);
  XML_SetCharacterDataHandler(parser, &FeedReader::Characters);
  // The final 1 tells expat that no more input follows, so an answer that breaks off in the middle
  // is an error too.
  const bool parsed =
      XML_Parse(parser, body.data(), static_cast<int>(body.size()), 1) != XML_STATUS_ERROR;
  if (!parsed) {
    // The line and the error code are kept in the parser, so the message must be built before the
    // parser is freed.
    why = "the answer is no Atom feed (line " + std::to_string(XML_GetCurrentLineNumber(parser)) +
          ": " + XML_ErrorString(XML_GetErrorCode(parser)) + ")";
    XML_ParserFree(parser);
    return std::nullopt;
  }
  XML_ParserFree(parser);

  const Feed& feed = reader.m_feed;
  if (feed.entries.empty()) {
    why = "no such arXiv id";
    return std::nullopt;
  }
  const FeedEntry& entry = feed.entries.front();
  // arXiv answers a query it cannot take with an entry that describes the
  // error.
  if (entry.id.find("/api/errors") != std::string::npos) {
    why = "arXiv says: " + Collapsed(entry.summary);
    return std::nullopt;
  }
  if (Collapsed(entry.title).empty()) {
    why = "no such arXiv id";
    return std::nullopt;
  }

  ExchangeRecord record;
  record.type = "misc";
  std::string authors;
  for (const std::string& name : entry.authors) {
    const std::string collapsed = Collapsed(name);
    if (!collapsed.empty())
      authors += (authors.empty() ? "" : " and ") + StoredFromPlain(collapsed);
  }
  if (!authors.empty()) record.Set("author", authors);
  record.Set("title", StoredArxivText(entry.title));
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  // The date starts like "2021-03": characters 0 to 3 are the year, 5 and 6 the month. Here 0 * 10
  // + 3 = 3 picks kMonths[2], stored as "#mar", where "#" marks a macro instead of text. A month
  // outside 1 to 12 is left out.
  if (entry.published.size() >= 7) {
    record.Set("year", entry.published.substr(0, 4));
    const int month = (entry.published[5] - '0') * 10 + (entry.published[6] - '0');
    if (month >= 1 && month <= 12)
      record.Set("month", "#" + std::string(kMonths[static_cast<std::size_t>(month - 1)]));
  }
  // The id as asked for: with the version the user named, or without one.
  std::string eprint = std::string(id);
  // The answered id ends in something like "/abs/2101.00001v2", and the 5 skips "/abs/". If the
  // user named a version, "2101.00001v2" is kept, otherwise "2101.00001". Without "/abs/" the id
  // asked for stands.
  const std::size_t abs = entry.id.find("/abs/");
  if (abs != std::string::npos) {
    const std::string answered = entry.id.substr(abs + 5);
    eprint = HasVersion(id) ? answered : WithoutVersion(answered);
  }
  record.Set("eprint", StoredVerbatim(eprint));
  record.Set("archiveprefix", "arXiv");
  if (!entry.primaryCategory.empty())
    record.Set("primaryclass", StoredVerbatim(entry.primaryCategory));
  // Tested after collapsing, so an element that holds only white space sets no field.
  if (!Collapsed(entry.doi).empty()) record.Set("doi", StoredVerbatim(Collapsed(entry.doi)));
  if (!Collapsed(entry.journalRef).empty())
    record.Set("note", StoredFromPlain(Collapsed(entry.journalRef)));
  record.Set("url", "https://arxiv.org/abs/" + eprint);
  if (!Collapsed(entry.summary).empty()) record.Set("abstract", StoredArxivText(entry.summary));
  return record;
}

}  // namespace exchange
