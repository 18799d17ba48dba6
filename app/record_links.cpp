/*
 * Turns the doi, url and file fields of the working record into web addresses and paths for a
 * LinkOpener, and writes a chosen document back into the file field. The functions in links work
 * on text and paths alone; the RecordLinks methods read a field through Value, pass it to them and
 * report failures through Messages. ParseFileField and FileFieldWith share one escaping scheme, so
 * an item AttachFile writes is one OpenFiles can take apart again. Relative paths start from
 * m_strFolder in both directions, and that folder is set once, in the constructor.
 */
#include "app/record_links.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/desktop_interfaces.h"
#include "model/bib_database.h"
#include "model/field_values.h"
#include "model/messages.h"
#include "model/text.h"

namespace fs = std::filesystem;

namespace links {
namespace {

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only text is folded to lower case, and only its ASCII letters, so prefix must be written in
// lower case or it cannot match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A link as a .bib file writes it: "\url{...}" around it, "\_" and "\%" for
// the characters TeX would take otherwise, and braces that only group.
std::string WithoutTeX(std::string_view text) {
  text = Trimmed(text);
  if (text.substr(0, 5) == "\\url{" && text.back() == '}')
    text = Trimmed(text.substr(5, text.size() - 6));
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An escaped brace stays as a character while a bare one is dropped, so "a\_b{C}" gives
    // "a_bC". A backslash before any other character, or at the very end, is kept.
    if (c == '\\' && i + 1 < text.size() &&
        std::string_view("_%#&$~{}").find(text[i + 1]) != std::string_view::npos) {
      plain += text[++i];
    } else if (c != '{' && c != '}') {
      plain += c;
    }
  }
  return plain;
}

// Percent-encodes every byte that is not in keep and is not a letter or a
// digit; with keepEscapes a "%" that begins an escape stays as it is.
std::string Encoded(std::string_view text, std::string_view keep, bool keepEscapes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // With keepEscapes "a%20b%" gives "a%20b%25": two hex digits follow the first "%" and none
    // follow the last. Without keepEscapes "%20" becomes "%2520", because the "%" is then taken as
    // part of the text.
    const bool escape =
        c == '%' && keepEscapes && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]);
    if (IsAsciiLetter(c) || IsDigit(c) || escape ||
        (c != '%' && keep.find(c) != std::string_view::npos)) {
      out += c;
      continue;
    }
    // A plain char may be signed, and a byte above 0x7F would then give a negative index into
    // kHex. As unsigned, the two UTF-8 bytes of "é" come out as "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// What may stand unencoded in a URL (RFC 3986), and in a DOI's part of the
// doi.org address, where "?" and "#" would end the path.
constexpr std::string_view kUrlCharacters = "-._~:/?#[]@!$&'()*+,;=";
constexpr std::string_view kDoiCharacters = "-._~:/@!$&'()*+,;=";

bool IsWebScheme(std::string_view url) {
  for (const std::string_view scheme : {"http://", "https://", "ftp://", "ftps://"})
    if (StartsWithNoCase(url, scheme)) return true;
  return false;
}

// "www.example.org/x" and "example.org": an address without its scheme.
bool LooksLikeHost(std::string_view text) {
  // The host ends at the first "/", "?" or "#", so a dot further on does not count: "notes/a.pdf"
  // is no host. An empty host fails the search for a dot before front() and back() are reached.
  const std::string_view host = text.substr(0, text.find_first_of("/?#"));
  if (host.find('.') == std::string_view::npos || host.front() == '.' || host.back() == '.')
    return false;
  for (const char c : host)
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.' && c != ':') return false;
  return true;
}

// Tests the form only, a letter and then scheme characters up to a colon, so "C:/x.pdf" passes
// too. Callers need WebUrl or IsWebScheme to tell a web address from the rest.
bool HasScheme(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text.front())) return false;
  std::size_t i = 1;
  while (i < text.size() && (IsAsciiLetter(text[i]) || IsDigit(text[i]) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    ++i;
  return i < text.size() && text[i] == ':';
}

// The text of one part of a Description:path:Type item, escapes resolved.
std::string Unescaped(std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < part.size(); ++i) {
    // A backslash before any other character is ordinary text, so the path "C:\papers" comes
    // through with its backslash.
    if (part[i] == '\\' && i + 1 < part.size() &&
        std::string_view("\\:;").find(part[i + 1]) != std::string_view::npos)
      ++i;
    out += part[i];
  }
  return out;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // These are the three characters Unescaped resolves; the two sets must stay the same, or a
    // path written to the field would read back changed.
    if (c == '\\' || c == ':' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// Splits at every separator that no backslash escapes; the parts keep their
// escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a backslash is skipped unseen, whatever it is, so "\\;" is an escaped
    // backslash followed by a real separator. A backslash at the end just ends the loop.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest after the last separator is a part even when empty, so the result has at least one
  // element and front() and back() are valid for callers.
  parts.push_back(text.substr(start));
  return parts;
}

// "pdf/a.pdf" gives "PDF"; a name without an extension gives an empty type.
std::string TypeOfPath(const std::string& path) {
  std::string type = fs::path(path).extension().string();
  if (!type.empty()) type.erase(0, 1);
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return type;
}

}  // namespace

std::optional<std::string> DoiUrl(std::string_view doi) {
  const std::string plain = WithoutTeX(doi);
  std::string_view bare = plain;
  bool fromLink = false;
  static constexpr std::array<std::string_view, 8> kLinkPrefixes = {
      "https://doi.org/",   "http://doi.org/",      "https://dx.doi.org/",
      "http://dx.doi.org/", "https://www.doi.org/", "http://www.doi.org/",
      "doi.org/",           "dx.doi.org/"};
  // The first prefix that fits is removed and the search stops, so one prefix at most is taken
  // off. The entries are lower case, as StartsWithNoCase requires.
  for (const std::string_view prefix : kLinkPrefixes) {
    if (StartsWithNoCase(bare, prefix)) {
      bare.remove_prefix(prefix.size());
      fromLink = true;
      break;
    }
  }
  if (!fromLink && StartsWithNoCase(bare, "doi:")) bare = Trimmed(bare.substr(4));
  const std::size_t slash = bare.find('/');
  // The first slash parts the prefix from the suffix. A slash at index 3 means nothing follows
  // "10.", as in "10./x", and a slash in last place means an empty suffix; both are refused.
  if (bare.substr(0, 3) != "10." || slash == std::string_view::npos || slash == 3 ||
      slash + 1 == bare.size())
    return std::nullopt;
  for (std::size_t i = 3; i < slash; ++i)
    if (!IsDigit(bare[i]) && bare[i] != '.') return std::nullopt;
  return "https://doi.org/" + Encoded(bare, kDoiCharacters, fromLink);
}

std::optional<std::string> WebUrl(std::string_view url) {
  std::string plain = WithoutTeX(url);
  if (plain.empty()) return std::nullopt;
  if (!HasScheme(plain)) {
    if (!LooksLikeHost(plain)) return std::nullopt;
    plain.insert(0, "https://");
  }
  if (!IsWebScheme(plain) || plain.find("://") + 3 >= plain.size()) return std::nullopt;
  return Encoded(plain, kUrlCharacters, true);
}

std::vector<LinkedFile> ParseFileField(std::string_view field) {
  std::vector<LinkedFile> files;
  for (const std::string_view item : SplitUnescaped(field, ';')) {
    const std::string_view trimmed = Trimmed(item);
    if (trimmed.empty()) continue;
    // The split works on the escaped text, so "\:" does not part the item; each piece is unescaped
    // only afterwards. Two parts, as in "C:/x.pdf", are still a plain path.
    const std::vector<std::string_view> parts = SplitUnescaped(trimmed, ':');
    LinkedFile file;
    if (parts.size() >= 3) {
      // A colon that the writer did not escape belongs to the path (a
      // Windows drive, a URL): description and type are the outer parts.
      file.described = true;
      file.description = Unescaped(parts.front());
      file.type = Unescaped(parts.back());
      // In "Desc:C:/x.pdf:PDF", 17 characters long, start is 4 + 1 = 5 and end is 17 - 3 - 1 = 13,
      // so the path is the 8 characters "C:/x.pdf" with its inner colon.
      const std::size_t start = parts.front().size() + 1;
      const std::size_t end = trimmed.size() - parts.back().size() - 1;
      file.path = Unescaped(trimmed.substr(start, end - start));
    } else {
      file.path = Unescaped(trimmed);
    }
    file.path = std::string(Trimmed(file.path));
    if (!file.path.empty()) files.push_back(std::move(file));
  }
  return files;
}

std::string FileFieldWith(std::string_view field, const std::string& path) {
  const std::vector<LinkedFile> files = ParseFileField(field);
  // One described item is enough to choose that form for the new one. A path with a special
  // character needs it in any case, because the plain form is written without escapes.
  bool described = path.find_first_of(":;\\") != std::string::npos;
  for (const LinkedFile& file : files) described = described || file.described;
  const std::string item = described ? ":" + Escaped(path) + ":" + Escaped(TypeOfPath(path)) : path;
  // Separators at the end are removed first so that joining leaves no blank item: "a.pdf; " with
  // "b.pdf" gives "a.pdf;b.pdf".
  std::string kept(Trimmed(field));
  while (!kept.empty() && kept.back() == ';')
    kept = std::string(Trimmed(kept.substr(0, kept.size() - 1)));
  // A field of nothing but blanks and separators names no document, and the new item replaces it.
  if (files.empty()) return item;
  return kept + ";" + item;
}

std::string PathForFileField(const std::string& chosen, const std::string& folder) {
  std::error_code error;
  // Both paths are made absolute, with links and ".." resolved as far as they exist, because the
  // comparison below is purely textual. A link inside the folder to a file outside it therefore
  // yields the target's absolute path.
  const fs::path file = fs::weakly_canonical(fs::absolute(chosen, error), error);
  const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
  const fs::path relative = file.lexically_relative(base);
  // For folder "/db", "/db/pdf/a.pdf" gives "pdf/a.pdf" and is kept relative, while "/x.pdf" gives
  // "../x.pdf", whose first component shows that it lies outside.
  if (!relative.empty() && *relative.begin() != ".." && relative.is_relative())
    return relative.generic_string();
  return file.generic_string();
}

std::vector<std::string> PlacesToLook(const std::string& path, const std::string& folder) {
  // When HOME is unset or empty, "~/" is treated below like any other relative path.
  if (path.substr(0, 2) == "~/") {
    const char* home = std::getenv("HOME");
    if (home && *home) return {(fs::path(home) / path.substr(2)).lexically_normal().string()};
  }
  const fs::path written(path);
  if (written.is_absolute()) return {written.lexically_normal().string()};
  std::vector<std::string> places = {(fs::path(folder) / written).lexically_normal().string()};
  // "home/u/a.pdf" may be an absolute path without its first "/", so the root is tried second. A
  // path that begins with "./" or "../" is plainly meant as relative and gets one place only.
  if (path.substr(0, 2) != "./" && path.substr(0, 3) != "../")
    places.push_back((fs::path("/") / written).lexically_normal().string());
  return places;
}

std::string DatabaseFolder(const std::string& documentPath) {
  std::error_code error;
  if (documentPath.empty()) return fs::current_path(error).string();
  return fs::absolute(documentPath, error).parent_path().string();
}

}  // namespace links

namespace {

constexpr std::string_view kNotFound = "%1 was not found; looked for it at %2.";
constexpr std::string_view kNotOpened = "The desktop could not open %1.";
constexpr std::string_view kProgram =
    "%1 is a program, not a document; Litmark does not start programs.";

std::string JoinedPlaces(const std::vector<std::string>& places) {
  std::string joined;
  for (const std::string& place : places) {
    if (!joined.empty()) joined += " and at ";
    joined += place;
  }
  return joined;
}

// Opening an executable file or a launcher through the desktop may run it.
bool IsProgram(const fs::path& file) {
  std::error_code error;
  // A launcher is judged by its name, whatever its permissions and even if its status cannot be
  // read.
  if (file.extension() == ".desktop") return true;
  // status follows links, so a link is judged by the file it leads to. Folders often carry execute
  // bits as well, and the test for a regular file keeps them from counting as programs.
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & exec) != fs::perms::none;
}

}  // namespace

RecordLinks::RecordLinks(CBibDatabase& records, std::string documentPath, Messages& messages,
                         LinkOpener& opener)
    : m_records(records),
      m_strFolder(links::DatabaseFolder(documentPath)),
      m_messages(messages),
      m_opener(opener) {}

std::string RecordLinks::Value(std::string_view name) const {
  const int slot = FieldSlots(m_records, name).SlotOf(m_records.m_work.m_nType);
  // An entry type without the field reads as empty, the same as a field left blank, so callers
  // need not tell the two apart.
  if (slot < 0) return {};
  return std::string(links::Trimmed(ExpandedValue(m_records, m_records.m_work.FieldRef(slot))));
}

bool RecordLinks::HasLink() const { return !Value("doi").empty() || !Value("url").empty(); }

bool RecordLinks::HasFiles() const { return !links::ParseFileField(Value("file")).empty(); }

void RecordLinks::OpenLink() {
  const std::string doi = Value("doi");
  const std::string url = Value("url");
  std::optional<std::string> address = links::DoiUrl(doi);
  if (!address) address = links::WebUrl(url);
  // The doi is tried as an ordinary web address only when url is empty; if url has text that is no
  // web address, the warning below is about the url.
  if (!address && url.empty())
    address = links::WebUrl(doi);  // a doi field holding a publisher's link
  if (!address) {
    if (!url.empty())
      m_messages.Warning(text::FillIn(
          "The url %1 is not a web address (http, https or ftp); Litmark opens only those.",
          {url}));
    else
      m_messages.Warning(text::FillIn("The DOI %1 does not have the form 10.NNNN/suffix.", {doi}));
    return;
  }
  if (!m_opener.OpenUrl(*address)) m_messages.Warning(text::FillIn(kNotOpened, {*address}));
}

void RecordLinks::OpenFiles() {
  std::string problems;
  // Problems are gathered one to a line and shown as a single warning at the end, so one failing
  // document does not stop the others from opening.
  const auto report = [&problems](std::string text) {
    if (!problems.empty()) problems += '\n';
    problems += text;
  };
  for (const links::LinkedFile& file : links::ParseFileField(Value("file"))) {
    if (const std::optional<std::string> web = links::WebUrl(file.path);
        web && links::HasScheme(file.path)) {
      if (!m_opener.OpenUrl(*web)) report(text::FillIn(kNotOpened, {*web}));
      continue;
    }
    const std::vector<std::string> places = links::PlacesToLook(file.path, m_strFolder);
    std::optional<std::string> found;
    for (const std::string& place : places) {
      std::error_code error;
      // With an error code exists does not throw; a place that cannot be examined counts as
      // missing and the next one is tried.
      if (fs::exists(place, error)) {
        found = place;
        break;
      }
    }
    if (!found) {
      report(text::FillIn(kNotFound, {file.path, JoinedPlaces(places)}));
    } else if (IsProgram(*found)) {
      report(text::FillIn(kProgram, {*found}));
    } else if (!m_opener.OpenFile(*found)) {
      report(text::FillIn(kNotOpened, {*found}));
    }
  }
  if (!problems.empty()) m_messages.Warning(problems);
}

// May change the entry type itself, so AttachFile calls it only once it is certain to write.
int RecordLinks::SlotForWriting(std::string_view name) {
  const int slot = FieldSlots(m_records, name).SlotOf(m_records.m_work.m_nType);
  if (slot >= 0) return slot;
  m_records.SyncTypes();
  // The first slot without a name is the end of the type's fields, and the new name goes there.
  int end = 0;
  while (!m_records.FieldName(end).empty()) ++end;
  m_records.SetFieldName(end, name);
  return end;
}

bool RecordLinks::AttachFile(FileChooser& chooser) {
  FileChooser::Request request;
  request.title = "Attach File";
  request.filter =
      "Documents (*.pdf *.djvu *.ps *.epub *.html *.odt "
      "*.docx)|*.pdf;*.djvu;*.ps;*.epub;*.html;*.odt;"
      "*.docx|All Files (*.*)|*.*||";
  request.initialPath = m_strFolder;
  const std::optional<std::string> chosen = chooser.ChooseFileToOpen(request);
  if (!chosen) return false;

  const std::string path = links::PathForFileField(*chosen, m_strFolder);
  const std::string field = Value("file");
  std::error_code error;
  for (const links::LinkedFile& file : links::ParseFileField(field)) {
    for (const std::string& place : links::PlacesToLook(file.path, m_strFolder)) {
      // Compares the files themselves and not their spelling, so another path or a link to the
      // same document is found too. A place that does not exist sets error and gives false.
      if (fs::equivalent(place, *chosen, error)) {
        m_messages.Status(text::FillIn("The record already names %1.", {file.path}));
        return false;
      }
    }
  }
  const int slot = SlotForWriting("file");
  // The record may hold fewer fields than its type has slots; empty ones are added until slot
  // exists.
  CBibRecord& work = m_records.m_work;
  while (work.FieldCount() <= slot) work.SetField(work.FieldCount(), "");
  work.SetField(slot, links::FileFieldWith(field, path));
  return true;
}
