#include "app/litmark_doc.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "app/file_bytes.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/biblatex_definitions.h"
#include "bibtex/default_definitions.h"
#include "bibtex/definitions_merge.h"
#include "model/messages.h"

namespace {

constexpr std::string_view kModeKey = "litmark-mode:";

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/// text with its ASCII capitals made small, every byte where it was.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view ModeName(DatabaseMode mode) {
  return mode == DatabaseMode::kBiblatex ? "biblatex" : "bibtex";
}

/// Puts mode's name in place of the value of every litmark-mode comment in
/// text; false when text holds none.
bool ReplaceModeValues(std::string& text, DatabaseMode mode) {
  const std::string lower = AsciiLower(text);
  bool replaced = false;
  // From the end, so that the positions found in lower stay those of text.
  for (std::size_t at = lower.rfind(kModeKey); at != std::string::npos;
       at = at == 0 ? std::string::npos : lower.rfind(kModeKey, at - 1)) {
    std::size_t from = at + kModeKey.size();
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
    std::size_t to = from;
    while (to < text.size() && IsAsciiLetterOrDigit(text[to])) ++to;
    text.replace(from, to - from, ModeName(mode));
    replaced = true;
  }
  return replaced;
}

bool ReplaceModeValues(RareText& held, DatabaseMode mode) {
  if (held.empty()) return false;
  std::string text = held.str();
  if (!ReplaceModeValues(text, mode)) return false;
  held = std::move(text);
  return true;
}

/// Records mode in the text kept from the file: in the litmark-mode
/// comments that are there, or in a new one at the top of the file.
void WriteModeComment(CBibDatabase& records, DatabaseMode mode) {
  bool replaced = ReplaceModeValues(records.m_strPreamble, mode);
  replaced = ReplaceModeValues(records.m_strTrailingText, mode) || replaced;
  replaced = ReplaceModeValues(records.m_strUnreadText, mode) || replaced;
  const auto replaceIn = [mode](CBibRecord& record) {
    bool found = ReplaceModeValues(record.m_strLeading, mode);
    found = ReplaceModeValues(record.m_strExtra, mode) || found;
    return ReplaceModeValues(record.m_strInside, mode) || found;
  };
  for (int i = 0; i < records.GetCount(); ++i)
    replaced = replaceIn(*records.RecordAt(i)) || replaced;
  replaceIn(records.m_work);
  if (!replaced)
    records.m_strPreamble =
        ModeCommentLine(mode) + std::string(records.LineBreak()) + records.m_strPreamble;
}

/// Fits definitions to mode: the types that are as one built-in set has
/// them take the other set's fields, and in biblatex mode the biblatex
/// types they lack are added. The types the user changed, and those only
/// one set has, stay. Returns the number of types changed or added.
int FitDefinitions(CBibDatabase& definitions, DatabaseMode mode) {
  if (mode == DatabaseMode::kBibTeX)
    return ReplaceUnchangedTypes(definitions, kBiblatexDefinitions, kDefaultDefinitions);
  return ReplaceUnchangedTypes(definitions, kDefaultDefinitions, kBiblatexDefinitions) +
         AddMissingTypes(definitions, kBiblatexDefinitions);
}

/// Reads the definitions again from their text (when it could be read).
/// A read of records adds to the types the fields it meets (journaltitle,
/// date, ...), and a type so grown no longer looks as Litmark installed it,
/// so that FitDefinitions would leave it: the types are read afresh before
/// they are fitted. The records are to be read again afterwards.
void ReadTypesAfresh(CBibDatabase& definitions, const std::optional<std::string>& text) {
  if (!text) return;
  // The first read has told the user of what it found in them.
  SilentMessages silent;
  Messages* const told = definitions.GetMessages();
  definitions.SetMessages(&silent);
  try {
    definitions.Clear();
    ReadFile(definitions, *text);
  } catch (const std::exception&) {
    definitions.SetMessages(told);
    throw;
  }
  definitions.SetMessages(told);
  definitions.GoFirst(false);
}

/// Collects what the writer gives.
class TextSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace

void CLitmarkDoc::ReadRecordsAgain(std::string_view bytes,
                                   const std::optional<text::Encoding>& encoding) {
  // The first read has told the user of what it found in the text; this one
  // finds the same and keeps quiet about it.
  SilentMessages silent;
  Messages* const told = m_records.GetMessages();
  m_records.SetMessages(&silent);
  try {
    m_records.Clear();
    ReadFile(m_records, bytes, encoding);
  } catch (const std::exception&) {
    m_records.SetMessages(told);
    throw;
  }
  m_records.SetMessages(told);
}

void CLitmarkDoc::AdoptModeOfRecords(std::string_view bytes,
                                     const std::optional<text::Encoding>& encoding) {
  const DetectedMode detected =
      m_openingMode ? DetectedMode{*m_openingMode, std::string()} : DetectDatabaseMode(m_records);
  m_mode = detected.mode;
  m_strModeReason = detected.reason;
  if (m_mode != DatabaseMode::kBiblatex) return;
  ReadTypesAfresh(m_definitions,
                  m_builtInDefinitions ? m_builtInDefinitions : ReadFileBytes(DefinitionsPath()));
  FitDefinitions(m_definitions, m_mode);
  ReadRecordsAgain(bytes, encoding);
}

bool CLitmarkDoc::ChangeDatabaseMode(DatabaseMode mode) {
  if (mode == m_mode) return false;
  if (m_collectEdits) m_collectEdits();
  // The records are read again: every one of them may change.
  StepRecorder step(
      *this, StepScope::kEverything,
      mode == DatabaseMode::kBiblatex ? "Change to biblatex mode" : "Change to BibTeX mode");
  m_records.StoreRecord();
  WriteModeComment(m_records, mode);
  m_mode = mode;
  m_strModeReason.clear();
  // The records are written before the types change (a record's fields are
  // in the places its type gives them) and read again as their file would
  // be after a save: the fields take the places the changed types give
  // them, and entries of the added types become records.
  const int current = m_records.m_nRecord;
  TextSink written;
  text::Encoding encoding = m_records.m_encoding;
  WriteFile(m_records, written, &encoding);
  ReadTypesAfresh(m_definitions,
                  m_builtInDefinitions ? m_builtInDefinitions : ReadFileBytes(DefinitionsPath()));
  FitDefinitions(m_definitions, mode);
  // Back in BibTeX, the records of biblatex's own types stay records.
  if (mode == DatabaseMode::kBibTeX) AddMissingTypes(m_definitions, kBiblatexDefinitions);
  ReadRecordsAgain(written.text, encoding);
  m_records.GoToNumber(std::clamp(current, 1, m_records.GetCount()), true);
  step.Finish();
  SetModifiedFlag(true);
  UpdateAllViews(nullptr);
  return true;
}
