/*
 * Turns a record into a readable reference and a list of records into a numbered document. Build
 * picks the fields and their order by entry type and feeds them to a ReferenceBuilder, which joins
 * pieces with commas into sentences and sentences into one list of runs, each run being text with
 * an italic flag. The builder drops empty pieces and empty sentences, so Build can pass on fields
 * the record lacks without testing for them. FormatReference then renders the same runs as plain
 * text, HTML and Markdown, and FormattedList numbers the results.
 */
#include "exchange/formatted_reference.h"

#include <array>

#include "exchange/person_names.h"
#include "exchange/tagged_records.h"

namespace exchange {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};

// Builds a reference of sentences, each of pieces joined by ", ".
class ReferenceBuilder {
 public:
  explicit ReferenceBuilder(const ExchangeRecord& record) : m_record(record) {}

  // A missing field and an empty one both come back as an empty string, so Has treats them alike
  // and no caller needs to handle a null pointer.
  std::string Field(std::string_view name) const {
    const std::string* value = m_record.Find(name);
    return value ? *value : std::string();
  }
  bool Has(std::string_view name) const { return !Field(name).empty(); }

  // Appends a piece to the sentence being built.
  void Piece(std::vector<TextRun> runs) {
    // Returning before the comma is added keeps a missing field from leaving ", , " in the
    // sentence.
    if (runs.empty()) return;
    if (!m_sentence.empty()) m_sentence.push_back({", ", false});
    m_sentence.insert(m_sentence.end(), runs.begin(), runs.end());
  }
  void Piece(std::string_view plain) {
    if (!plain.empty()) Piece(std::vector<TextRun>{{std::string(plain), false}});
  }
  void StoredPiece(std::string_view name, bool italic = false) {
    std::vector<TextRun> runs = ReadableRuns(Field(name));
    // A title set in italics shows what its own text emphasises upright.
    if (italic)
      for (TextRun& run : runs) run.italic = !run.italic;
    Piece(std::move(runs));
  }
  // Closes the open sentence and moves it to the finished runs. The full stop is left out when the
  // text already ends in one, or in "?" or "!", so "A et al." does not become "A et al.." and a
  // title that is a question keeps its own mark. With nothing in the sentence it does nothing, so
  // calling it twice in a row does no harm.
  void EndSentence() {
    if (m_sentence.empty()) return;
    std::string& last = m_sentence.back().text;
    const char end = last.empty() ? ' ' : last.back();
    if (end != '.' && end != '?' && end != '!') m_sentence.push_back({".", false});
    if (!m_runs.empty()) m_runs.push_back({" ", false});
    m_runs.insert(m_runs.end(), m_sentence.begin(), m_sentence.end());
    m_sentence.clear();
  }

  // "A", "A and B", "A, B, and C", as readable names; "and others" at the
  // end of the list as "et al.".
  std::string Names(std::string_view name) const {
    std::vector<PersonName> names = SplitNames(Field(name));
    // "others" counts as the marker only after at least one real name; alone it is printed as a
    // name. It is removed before NameText picks the separators, so "A and B and others" gives "A
    // and B et al.".
    const bool others = names.size() > 1 && names.back().family == "others" && names.back().given.empty();
    if (others) names.pop_back();
    std::string out = NameText(names);
    return others ? out + " et al." : out;
  }
  static std::string NameText(const std::vector<PersonName>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
      out += ReadableName(names[i]);
    }
    return out;
  }
  std::string Editors() const {
    const std::string names = Names("editor");
    if (names.empty()) return names;
    // The count is taken from the whole field, including a closing "others", so "A and others"
    // becomes "A et al., editors" in the plural.
    return names + (SplitNames(Field("editor")).size() > 1 ? ", editors" : ", editor");
  }
  std::string Date() const {
    std::string date = ReadableText(Field("year"));
    const int month = MonthNumber(Field("month"));
    // A month without a year is not shown. MonthNumber has to stay within 12, as its result less
    // one indexes the table: 3 picks element 2, "March".
    if (month > 0 && !date.empty())
      date = std::string(kMonthNames[static_cast<std::size_t>(month - 1)]) + " " + date;
    return date;
  }
  std::string Pages() const {
    const PageRange range = SplitPages(Field("pages"));
    if (range.first.empty()) return {};
    // The range is put together with TeX's "--" before ReadableText runs, which turns it into the
    // en dash that Build later looks for to choose between "page" and "pages".
    return ReadableText(range.last.empty() ? range.first : range.first + "--" + range.last);
  }
  // "12(3):45–67", as BibTeX's plain style writes an article's place.
  std::string VolumeNumberPages() const {
    std::string out = ReadableText(Field("volume"));
    if (Has("number")) out += "(" + ReadableText(Field("number")) + ")";
    const std::string pages = Pages();
    // The colon is written only after a volume or number, so pages 45 to 67 on their own give
    // "45–67" and not ":45–67".
    if (!pages.empty()) out += out.empty() ? pages : ":" + pages;
    return out;
  }

  // Closes the last sentence and moves the runs out, so the builder is used up afterwards.
  std::vector<TextRun> Take() {
    EndSentence();
    return std::move(m_runs);
  }

 private:
  const ExchangeRecord& m_record;
  std::vector<TextRun> m_sentence;
  std::vector<TextRun> m_runs;
};

void Publication(ReferenceBuilder& b) {
  b.StoredPiece("publisher");
  b.StoredPiece("address");
  if (b.Has("edition")) b.Piece(ReadableText(b.Field("edition")) + " edition");
  b.Piece(b.Date());
}

std::vector<TextRun> Build(const ExchangeRecord& record) {
  ReferenceBuilder b(record);
  const std::string& type = record.type;
  // For these types the title names a whole volume: it is set in italics, the volume and series
  // follow it in the same sentence, and the editors stand in for a missing author.
  const bool bookTitle = type == "book" || type == "proceedings" || type == "booklet" || type == "manual";
  b.Piece(b.Has("author") ? b.Names("author") : (bookTitle ? b.Editors() : std::string()));
  b.EndSentence();
  b.StoredPiece("title", bookTitle);
  if (bookTitle && b.Has("volume")) b.Piece("volume " + ReadableText(b.Field("volume")));
  if (bookTitle && b.Has("series")) b.StoredPiece("series");
  b.EndSentence();

  if (type == "article") {
    b.StoredPiece("journal", true);
    b.Piece(b.VolumeNumberPages());
    b.Piece(b.Date());
  } else if (type == "incollection" || type == "inproceedings" || type == "inbook" || type == "conference") {
    // This piece is put together by hand because Piece would set a comma after "In". With editors
    // A and B it reads "In A and B, editors, " and then the book title in italics.
    std::vector<TextRun> in{{"In ", false}};
    const std::string editors = b.Has("author") ? b.Editors() : std::string();
    if (!editors.empty()) in.push_back({editors + ", ", false});
    std::vector<TextRun> title = ReadableRuns(b.Field("booktitle"));
    for (TextRun& run : title) run.italic = !run.italic;
    in.insert(in.end(), title.begin(), title.end());
    // Without a book title or editors the piece would be a bare "In ", so it is dropped.
    if (b.Has("booktitle") || !editors.empty()) b.Piece(std::move(in));
    if (b.Has("volume")) b.Piece("volume " + ReadableText(b.Field("volume")));
    if (b.Has("chapter")) b.Piece("chapter " + ReadableText(b.Field("chapter")));
    const std::string pages = b.Pages();
    // The en dash, here as its three UTF-8 bytes, shows that there is a range: "45–67" gives
    // "pages 45–67" and "45" gives "page 45".
    if (!pages.empty())
      b.Piece((pages.find("\xE2\x80\x93") != std::string::npos ? "pages " : "page ") + pages);
    b.EndSentence();
    b.StoredPiece("organization");
    Publication(b);
  } else if (type == "phdthesis" || type == "mastersthesis") {
    b.Piece(b.Has("type") ? ReadableText(b.Field("type"))
                          : std::string(type == "phdthesis" ? "PhD thesis" : "Master's thesis"));
    b.StoredPiece("school");
    b.StoredPiece("address");
    b.Piece(b.Date());
  } else if (type == "techreport") {
    std::string report = b.Has("type") ? ReadableText(b.Field("type")) : "Technical Report";
    if (b.Has("number")) report += " " + ReadableText(b.Field("number"));
    b.Piece(report);
    b.StoredPiece("institution");
    b.StoredPiece("address");
    b.Piece(b.Date());
  } else {
    b.StoredPiece("howpublished");
    b.StoredPiece("organization");
    // Books have already shown their volume after the title, so the journal and the volume, number
    // and pages are left to the other types that end up here.
    if (!bookTitle) b.StoredPiece("journal", true);
    if (!bookTitle) b.Piece(b.VolumeNumberPages());
    Publication(b);
  }
  b.EndSentence();
  b.StoredPiece("note");
  return b.Take();
}

}  // namespace

FormattedReference FormatReference(const ExchangeRecord& record) {
  FormattedReference reference;
  reference.runs = Build(record);
  reference.text = RunsAsPlain(reference.runs);
  reference.html = RunsAsHtml(reference.runs);
  reference.markdown = RunsAsMarkdown(reference.runs);
  return reference;
}

std::string FormattedList(const std::vector<ExchangeRecord>& records, ListFormat format) {
  std::string out;
  if (format == ListFormat::kHtml)
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>References</title>\n</head>\n<body>\n<ol>\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FormattedReference reference = FormatReference(records[i]);
    switch (format) {
      case ListFormat::kHtml: out += "<li>" + reference.html + "</li>\n"; break;
      case ListFormat::kMarkdown: out += std::to_string(i + 1) + ". " + reference.markdown + "\n"; break;
      case ListFormat::kText:
        // Each entry ends its own line, so this extra line break leaves one blank line between
        // entries and none before the first. HTML needs no number written, as the ordered list
        // counts by itself.
        if (i > 0) out += "\n";
        out += "[" + std::to_string(i + 1) + "] " + reference.text + "\n";
        break;
    }
  }
  if (format == ListFormat::kHtml) out += "</ol>\n</body>\n</html>\n";
  return out;
}

}  // namespace exchange
