// How a value's text goes from the file into the database and back: which
// fields are taken as they stand (links, file names, identifiers), whether
// accented letters are written as TeX forms or as characters, and the line
// breaks inside a value.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/text.h"
#include "model/verbatim_fields.h"
#include "recording_messages.h"

namespace {

struct Settings {
  bool accentsAsTeX = true;
  bool translate = true;
  std::string_view verbatim = VerbatimFields::kDefaultList;
};

// A file opened with the default definitions and saved again.
class Saved {
 public:
  Saved(std::string_view fileBytes, const Settings& settings) : m_records(&m_messages) {
    ReadFile(m_definitions, kDefaultDefinitions);
    m_records.m_pTypes = &m_definitions;
    m_records.m_bTranslate = settings.translate;
    m_records.m_bAccentsAsTeX = settings.accentsAsTeX;
    m_records.m_verbatimFields = VerbatimFields(settings.verbatim);
    ReadFile(m_records, fileBytes);
    m_records.GoFirst(true);
  }

  std::string Bytes() {
    m_records.StoreRecord();
    std::string bytes;
    struct Sink final : ByteSink {
      std::string& out;
      explicit Sink(std::string& o) : out(o) {}
      void Write(std::string_view b) override { out.append(b); }
    } sink(bytes);
    WriteFile(m_records, sink, &m_written);
    return bytes;
  }

  // The first record's value of a field, as the form shows it.
  std::string Stored(std::string_view name) {
    for (int i = 0; !m_records.FieldName(i).empty(); ++i)
      if (m_records.FieldName(i) == name) return std::string(m_records.FieldValue(i));
    return "(no field " + std::string(name) + ")";
  }

  void Set(std::string_view name, std::string_view value) {
    for (int i = 0; !m_records.FieldName(i).empty(); ++i)
      if (m_records.FieldName(i) == name) m_records.m_work.SetField(i, value);
  }

  std::string ClipboardText() { return RecordText(m_records); }
  const text::Encoding& Written() const { return m_written; }
  const CBibDatabase& Records() const { return m_records; }

 private:
  RecordingMessages m_messages;
  CBibDatabase m_definitions{&m_messages};
  CBibDatabase m_records;
  text::Encoding m_written;
};

// The field's line of a written record: from its tab to the end of its
// value, without the comma or line break after it.
std::string FieldLine(std::string_view bytes, std::string_view name) {
  const std::string start = "\t" + std::string(name) + "=";
  const std::size_t at = bytes.find(start);
  if (at == std::string_view::npos) return "(not written)";
  std::size_t end = bytes.find(",\n\t", at);
  const std::size_t crlf = bytes.find(",\r\n\t", at);
  const std::size_t last = bytes.rfind("\n}");  // the record has one
  end = std::min({end, crlf, last});
  if (end > 0 && bytes[end - 1] == '\r') --end;
  return std::string(bytes.substr(at + 1, end - at - 1));
}

struct FieldCase {
  const char* name;
  Settings settings;
  std::string field;    // as written in the file
  std::string stored;   // the value the reader keeps
  std::string written;  // the field's line after a save
};

void CheckFieldCases(const FieldCase* begin, const FieldCase* end) {
  for (const FieldCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    Saved saved("@misc{k,\n  " + c->field + "\n}\n", c->settings);
    std::string name = c->field.substr(0, c->field.find(' '));
    for (char& ch : name) ch = text::AsciiLower(ch);
    EXPECT_EQ(saved.Stored(name), c->stored);
    EXPECT_EQ(FieldLine(saved.Bytes(), name), c->written);
  }
}

const std::string kLongFile =
    "Supplementary material with many words in its description:papers/supplement of the "
    "paper.pdf:PDF";

// A link with a TeX form in it points nowhere; a file name with one names a
// file that does not exist; folding a long one breaks it in two.
TEST(VerbatimFields, AreReadAndWrittenAsTheyStand) {
  const Settings tex;
  const FieldCase cases[] = {
      {"url with a letter", tex, "url = {https://de.wikipedia.org/wiki/München}",
       "https://de.wikipedia.org/wiki/München", "url={https://de.wikipedia.org/wiki/München}"},
      {"url with a TeX form", tex, "url = {http://x.org/M{\\\"u}nchen}",
       "http://x.org/M{\\\"u}nchen", "url={http://x.org/M{\\\"u}nchen}"},
      {"file with a letter", tex, "file = {:Café.pdf:PDF}", ":Café.pdf:PDF",
       "file={:Café.pdf:PDF}"},
      {"file with two blanks", tex, "file = {:My  Paper.pdf:PDF}", ":My  Paper.pdf:PDF",
       "file={:My  Paper.pdf:PDF}"},
      {"long file never folded", tex, "file = {" + kLongFile + "}", kLongFile,
       "file={" + kLongFile + "}"},
      {"doi", tex, "doi = {10.1000/\\'e_1}", "10.1000/\\'e_1", "doi={10.1000/\\'e_1}"},
      {"pdf in quotes", tex, "pdf = \"ä.pdf\"", "ä.pdf", "pdf={ä.pdf}"},
      {"isbn as a number", tex, "isbn = 9783161484100", "#9783161484100", "isbn= 9783161484100"},
      {"eprint", tex, "eprint = {arXiv:\\\"o}", "arXiv:\\\"o", "eprint={arXiv:\\\"o}"},
      {"urldate", tex, "urldate = {2024-01-0\\ss}", "2024-01-0\\ss", "urldate={2024-01-0\\ss}"},
      {"issn", tex, "issn = {ü}", "ü", "issn={ü}"},
      {"verbatim code", tex, "verba = {\\c{c} \\~n}", "\\c{c} \\~n", "verba={\\c{c} \\~n}"},
      {"verbb and verbc", tex, "verbc = {ß}", "ß", "verbc={ß}"},
      {"a name in capitals", tex, "URL = {http://a.org/ö}", "http://a.org/ö",
       "url={http://a.org/ö}"},
      // Text fields are translated both ways as before.
      {"a title", tex, "title = {M{\\\"u}nchen}", "München", "title={M{\\\"u}nchen}"},
      {"a title with a letter", tex, "title = {München}", "München", "title={M{\\\"u}nchen}"},
      {"a list of one's own",
       {true, true, "note"},
       "note = {M{\\\"u}nchen}",
       "M{\\\"u}nchen",
       "note={M{\\\"u}nchen}"},
      {"url, not in one's own list",
       {true, true, "note"},
       "url = {M{\\\"u}nchen}",
       "München",
       "url={M{\\\"u}nchen}"},
  };
  CheckFieldCases(std::begin(cases), std::end(cases));
}

TEST(VerbatimFields, TheKeyIsNeverTranslated) {
  for (const std::string_view key : {"M{\\\"u}ller99", "Müller99", "Jos\\'e"}) {
    SCOPED_TRACE(key);
    Saved saved("@misc{" + std::string(key) + ", title = {x}}\n", Settings{});
    EXPECT_EQ(saved.Records().m_work.m_strKey, key);
    EXPECT_EQ(saved.Bytes().substr(0, key.size() + 7), "@misc{" + std::string(key) + ",");
  }
}

TEST(VerbatimFields, ListIsSeparatedByCommasOrBlanksInAnyCase) {
  const VerbatimFields list(" URL,doi  file,,\tISBN ");
  for (const char* name : {"url", "URL", "doi", "file", "isbn"})
    EXPECT_TRUE(list.Contains(name)) << name;
  for (const char* name : {"", "ur", "urls", "title", "issn"})
    EXPECT_FALSE(list.Contains(name)) << name;
  const VerbatimFields defaults;
  for (const char* name : {"url", "doi", "eprint", "file", "pdf", "urldate", "isbn", "issn",
                           "verba", "verbb", "verbc"})
    EXPECT_TRUE(defaults.Contains(name)) << name;
  EXPECT_FALSE(VerbatimFields("").Contains("url"));
}

// With "UTF-8", a file's TeX forms stay TeX forms and its characters stay
// characters, whatever "Translate" says.
TEST(WriteAccentsAs, Utf8KeepsTeXFormsAndCharactersAsTheFileHasThem) {
  const Settings utf8{false, true};
  const Settings utf8NoTranslate{false, false};
  const Settings texNoTranslate{true, false};
  const FieldCase cases[] = {
      {"a TeX form", utf8, "title = {M{\\\"u}nchen}", "M{\\\"u}nchen", "title={M{\\\"u}nchen}"},
      {"a character", utf8, "title = {München}", "München", "title={München}"},
      {"both in one value", utf8, "author = {Jos{\\'e} Müller and \\AA{}se}",
       "Jos{\\'e} Müller and \\AA{}se", "author={Jos{\\'e} Müller and \\AA{}se}"},
      {"a raw value", utf8, "year = 1999", "#1999", "year= 1999"},
      {"Translate off too", utf8NoTranslate, "title = {Gauß {\\ss}}", "Gauß {\\ss}",
       "title={Gauß {\\ss}}"},
      // "TeX" with Translate off: forms stay forms, characters become forms.
      {"TeX without Translate", texNoTranslate, "title = {M{\\\"u}nchen München}",
       "M{\\\"u}nchen München", "title={M{\\\"u}nchen M{\\\"u}nchen}"},
  };
  CheckFieldCases(std::begin(cases), std::end(cases));
}

TEST(WriteAccentsAs, Utf8WritesCharactersInTheFilesCodePageWhenItHoldsThem) {
  // A Windows-1252 file: é and ü are single bytes there.
  Saved saved("@misc{k, title = {Caf\xE9 M\xFCnchen}}\n", Settings{false, true});
  ASSERT_EQ(saved.Stored("title"), "Café München");
  std::string bytes = saved.Bytes();
  EXPECT_EQ(saved.Written(), text::Encoding::Windows1252());
  EXPECT_EQ(FieldLine(bytes, "title"), "title={Caf\xE9 M\xFCnchen}");

  // A character the code page cannot hold makes the whole file UTF-8.
  saved.Set("title", "Café Łódź");
  bytes = saved.Bytes();
  EXPECT_EQ(saved.Written(), text::Encoding::Utf8());
  EXPECT_EQ(FieldLine(bytes, "title"), "title={Café Łódź}");
}

TEST(WriteAccentsAs, VerbatimFieldsFollowTheCodePageRuleToo) {
  Saved saved("@misc{k, url = {http://x.org/M\xFCnchen}, title = {M\xFCnchen}}\n", Settings{});
  std::string bytes = saved.Bytes();
  EXPECT_EQ(saved.Written(), text::Encoding::Windows1252());
  EXPECT_EQ(FieldLine(bytes, "url"), "url={http://x.org/M\xFCnchen}");
  EXPECT_EQ(FieldLine(bytes, "title"), "title={M{\\\"u}nchen}");

  saved.Set("url", "http://x.org/Łódź");
  bytes = saved.Bytes();
  EXPECT_EQ(saved.Written(), text::Encoding::Utf8());
  EXPECT_EQ(FieldLine(bytes, "url"), "url={http://x.org/Łódź}");
}

std::size_t NonAsciiCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) == 0xC0) ++count;
  return count;
}

// Over real files: a save with "UTF-8" makes no TeX form a character and no
// character a TeX form, so the file keeps every backslash and every letter
// beyond ASCII it had (and TeX adds forms where a file has letters).
TEST(WriteAccentsAs, Utf8SaveOfEveryCorpusFileKeepsItsTeXFormsAndLetters) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus beside the checkout";
  int files = 0;
  int changedByTeX = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bib") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string original = text::DecodeFileBytes(bytes).text;
    Saved utf8(bytes, Settings{false, true});
    const std::string saved = text::DecodeFileBytes(utf8.Bytes()).text;
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\\'),
              std::count(original.begin(), original.end(), '\\'));
    EXPECT_EQ(NonAsciiCharacters(saved), NonAsciiCharacters(original));
    Saved again(utf8.Bytes(), Settings{false, true});
    EXPECT_TRUE(again.Bytes() == utf8.Bytes()) << "a second save differs";

    Saved tex(bytes, Settings{});
    if (text::DecodeFileBytes(tex.Bytes()).text != saved) ++changedByTeX;
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(changedByTeX, 0) << "no corpus file tells the two settings apart";
}

TEST(WriteAccentsAs, RecordTextForTheClipboardFollowsTheSetting) {
  Saved utf8("@misc{k, title = {München}}\n", Settings{false, true});
  EXPECT_EQ(utf8.ClipboardText(), "@misc{k,\n\ttitle={München}\n}\n\n");
  Saved tex("@misc{k, title = {München}}\n", Settings{});
  EXPECT_EQ(tex.ClipboardText(), "@misc{k,\n\ttitle={M{\\\"u}nchen}\n}\n\n");
}

TEST(WriteAccentsAs, Utf8LeavesMacroTextsAsTheFileHasThem) {
  Saved saved("@string{k = {K{\\\"o}lodziejska}}\n@misc{x, author = k}\n", Settings{false, true});
  ASSERT_EQ(saved.Records().m_astrMacroValues.size(), 1u);
  EXPECT_EQ(saved.Records().m_astrMacroValues[0], "K{\\\"o}lodziejska");
}

// Folds and line breaks inside values follow the file: a CR LF file gets no
// bare line feed from a value, whether folded, typed or set on several lines.
TEST(ValueLineBreaks, FollowTheFile) {
  const std::string words =
      "one two three four five six seven eight nine ten eleven twelve thirteen";
  const struct {
    const char* name;
    const char* lineBreak;
    const char* field;
    std::string value;  // set after reading
    std::string written;
  } cases[] = {
      {"a fold in CR LF", "\r\n", "title", words + " fourteen",
       "title={" + words + "\r\n\t\tfourteen}"},
      {"a fold in LF", "\n", "title", words + " fourteen", "title={" + words + "\n\t\tfourteen}"},
      {"LF typed, CR LF file", "\r\n", "note", "line one\nline two", "note={line one\r\nline two}"},
      {"CR LF typed, LF file", "\n", "note", "line one\r\nline two", "note={line one\nline two}"},
      {"a bare CR", "\r\n", "note", "line one\rline two", "note={line one\r\nline two}"},
      {"a blank line", "\r\n", "note", "a\n\nb", "note={a\r\n\r\nb}"},
      {"line break at the end", "\r\n", "note", "a\n", "note={a\r\n}"},
      {"a verbatim field", "\r\n", "url", "http://a.org/x\ny", "url={http://a.org/x\r\ny}"},
      {"a raw value", "\r\n", "note", "#m #\n\"x\"", "note= m #\r\n\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string nl = c.lineBreak;
    Saved saved("@misc{k," + nl + "  " + c.field + " = {x}" + nl + "}" + nl, Settings{});
    saved.Set(c.field, c.value);
    const std::string bytes = saved.Bytes();
    EXPECT_EQ(FieldLine(bytes, c.field), c.written);
    if (nl == "\r\n") {
      for (std::size_t at = bytes.find('\n'); at != std::string::npos;
           at = bytes.find('\n', at + 1))
        EXPECT_EQ(bytes[at - 1], '\r') << "bare line feed at byte " << at;
    } else {
      EXPECT_EQ(bytes.find('\r'), std::string::npos);
    }
  }
}

// What the writer writes reads back as the value it wrote.
TEST(ValueLineBreaks, AValueWrittenOnSeveralLinesReadsBack) {
  Saved saved("@misc{k,\r\n  url = {x},\r\n  note = {x}\r\n}\r\n", Settings{});
  saved.Set("url", "http://a.org/x\ny");
  saved.Set("note", "line one\r\nline two");
  Saved again(saved.Bytes(), Settings{});
  EXPECT_EQ(again.Stored("url"), "http://a.org/x\r\ny");
  EXPECT_EQ(again.Stored("note"), "line one line two");
}

TEST(ValueForms, OfAFieldFollowTheDatabase) {
  CBibDatabase db;
  db.m_bCrLf = true;
  db.m_bAccentsAsTeX = false;
  const ValueForm url = ValueFormOf(db, "url");
  EXPECT_FALSE(url.texForms);
  EXPECT_TRUE(url.verbatim);
  EXPECT_EQ(url.lineBreak, "\r\n");
  db.m_bAccentsAsTeX = true;
  EXPECT_TRUE(ValueFormOf(db, "title").texForms);
  EXPECT_FALSE(ValueFormOf(db, "title").verbatim);

  std::string out;
  AppendFieldValue("Caf\xC3\xA9", ValueFormOf(db, "title"), out);
  EXPECT_EQ(out, "{Caf{\\'e}}");
  out.clear();
  AppendValueText("Caf\xC3\xA9\nx", ValueFormOf(db, "file"), out);
  EXPECT_EQ(out, "Caf\xC3\xA9\r\nx");
}

}  // namespace
