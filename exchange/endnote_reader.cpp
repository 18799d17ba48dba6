#include "exchange/tagged_readers.h"

#include "exchange/field_tables.h"
#include "exchange/tagged_records.h"

namespace exchange {

namespace {

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Collects the lines of one record at a time and hands each finished one
// on; a record with a malformed line is dropped whole.
class RecordCollector {
 public:
  RecordCollector(ImportResult& result, TableFormat format, std::string_view typeTag)
      : m_result(result), m_tables(TablesFor(format)), m_typeTag(typeTag) {}

  void Problem(int line, std::string reason) {
    if (!m_result.problem) m_result.problem = ReadProblem{line, std::move(reason)};
    m_bBroken = true;
  }
  void Begin(int line) {
    if (m_record.line == 0) m_record.line = line;
  }
  void Add(TaggedLine line) { m_record.lines.push_back(std::move(line)); }
  bool Open() const { return m_record.line != 0; }
  TaggedLine* Last() { return m_record.lines.empty() ? nullptr : &m_record.lines.back(); }
  void End() {
    if (Open() && !m_bBroken && !m_record.lines.empty())
      MapTaggedRecord(m_record, m_tables, m_typeTag, m_result);
    m_record = TaggedRecord();
    m_bBroken = false;
  }

 private:
  ImportResult& m_result;
  const FormatTables& m_tables;
  std::string_view m_typeTag;
  TaggedRecord m_record;
  bool m_bBroken = false;
};

}  // namespace

ImportResult ReadEndNote(std::string_view text) {
  ImportResult result;
  RecordCollector records(result, TableFormat::kEndNote, "0");
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    if (IsBlank(line)) {
      records.End();
      continue;
    }
    records.Begin(number);
    if (line.front() == '%') {
      // "%A value": the tag is the one character after the percent sign.
      if (line.size() < 2 || (line.size() > 2 && line[2] != ' ')) {
        records.Problem(number, "this line is no EndNote field: a tag is \"%\" and one character");
        continue;
      }
      records.Add({std::string(line.substr(1, 1)), std::string(line.size() > 3 ? line.substr(3) : "")});
      continue;
    }
    // A line without a tag goes on with the value before it; of keywords,
    // each line is one.
    TaggedLine* last = records.Last();
    if (!last) {
      records.Problem(number, "a record must begin with a tag such as %0");
      continue;
    }
    if (!last->value.empty()) last->value += last->tag == "K" ? '\n' : ' ';
    last->value += line;
  }
  records.End();
  return result;
}

ImportResult ReadMedline(std::string_view text) {
  ImportResult result;
  RecordCollector records(result, TableFormat::kMedline, "PT");
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<TaggedLine> shortNames;  // AU and ED, used when FAU and FED are missing
  bool fullNames = false;
  const auto endRecord = [&] {
    if (!fullNames)
      for (TaggedLine& name : shortNames) records.Add(std::move(name));
    shortNames.clear();
    fullNames = false;
    records.End();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    if (IsBlank(line)) {
      endRecord();
      continue;
    }
    records.Begin(number);
    if (line.front() == ' ' || line.front() == '\t') {
      TaggedLine* last = records.Last();
      if (!last) {
        records.Problem(number, "a record must begin with a tag such as PMID");
        continue;
      }
      last->value += ' ';
      last->value += line.substr(line.find_first_not_of(" \t"));
      continue;
    }
    // "TI  - value": a tag of up to four capitals, padded with blanks to
    // four characters, then "- ".
    const std::size_t dash = line.find("- ");
    const std::string_view tag = dash == std::string_view::npos ? std::string_view() : line.substr(0, dash);
    const std::size_t tagEnd = tag.find_last_not_of(' ') + 1;
    bool valid = dash != std::string_view::npos && dash <= 4 && tagEnd >= 2;
    for (std::size_t k = 0; valid && k < tagEnd; ++k) valid = tag[k] >= 'A' && tag[k] <= 'Z';
    if (!valid) {
      records.Problem(number, "this line is no MEDLINE field: it begins with no tag and \"- \"");
      continue;
    }
    TaggedLine tagged{std::string(tag.substr(0, tagEnd)), std::string(line.substr(dash + 2))};
    if (tagged.tag == "FAU" || tagged.tag == "FED") fullNames = true;
    if (tagged.tag == "AU" || tagged.tag == "ED") {
      // "Smith JA" as "Smith, JA", under the tag of the full names.
      const std::size_t blank = tagged.value.rfind(' ');
      if (blank != std::string::npos) tagged.value.replace(blank, 1, ", ");
      tagged.tag = tagged.tag == "AU" ? "FAU" : "FED";
      shortNames.push_back(std::move(tagged));
      continue;
    }
    records.Add(std::move(tagged));
  }
  endRecord();
  return result;
}

}  // namespace exchange
