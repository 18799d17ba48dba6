#include "exchange/ris.h"

#include <optional>

#include "exchange/field_tables.h"
#include "exchange/tagged_records.h"
#include "model/text.h"

namespace exchange {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsUpperOrDigit(char c) { return IsUpper(c) || (c >= '0' && c <= '9'); }

// "TY  - JOUR": a tag of a capital and a capital or digit, two blanks (one
// is taken too), a hyphen and, unless the value is empty, a blank.
std::optional<TaggedLine> SplitTagLine(std::string_view line) {
  if (line.size() < 4 || !IsUpper(line[0]) || !IsUpperOrDigit(line[1]) || line[2] != ' ') return std::nullopt;
  std::size_t dash = 3;
  if (line[dash] == ' ') ++dash;
  if (dash >= line.size() || line[dash] != '-') return std::nullopt;
  if (dash + 1 < line.size() && line[dash + 1] != ' ') return std::nullopt;
  return TaggedLine{std::string(line.substr(0, 2)),
                    std::string(dash + 2 <= line.size() ? line.substr(dash + 2) : std::string_view())};
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

ImportResult ReadRis(std::string_view text) {
  ImportResult result;
  const FormatTables& tables = TablesFor(TableFormat::kRis);
  const auto note = [&](int line, std::string reason) {
    if (!result.problem) result.problem = ReadProblem{line, std::move(reason)};
  };
  const std::vector<std::string_view> lines = SplitLines(text);
  TaggedRecord record;
  bool inRecord = false;
  bool skipping = false;  // after a problem outside a record, up to the next TY
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    std::optional<TaggedLine> tagged = SplitTagLine(line);
    const bool isTag = tagged.has_value();
    if (isTag && tagged->tag == "TY") {
      if (inRecord)
        note(number, text::FillIn("TY begins a record before the record of line %1 ends with ER",
                                  {std::to_string(record.line)}));
      record = TaggedRecord{number, {std::move(*tagged)}};
      inRecord = true;
      skipping = false;
      continue;
    }
    if (!inRecord) {
      if (IsBlank(line) || skipping) continue;
      note(number, isTag ? "a record must begin with TY, not " + tagged->tag : "this line is no RIS field");
      skipping = true;
      continue;
    }
    if (isTag && tagged->tag == "ER") {
      MapTaggedRecord(record, tables, "TY", result);
      inRecord = false;
      continue;
    }
    if (isTag) {
      record.lines.push_back(std::move(*tagged));
    } else if (!IsBlank(line)) {
      // A line without a tag goes on with the value before it.
      std::string& value = record.lines.back().value;
      if (!value.empty()) value += ' ';
      value += line.substr(line.find_first_not_of(" \t"));
    }
  }
  if (inRecord) note(record.line, "the record that begins here does not end with ER");
  return result;
}

}  // namespace exchange
