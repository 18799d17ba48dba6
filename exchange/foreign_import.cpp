/*
 * Passes a source text to the reader of its format and gives the formats their names for messages
 * and the like.
 */
#include "exchange/foreign_import.h"

#include "exchange/csl_json.h"
#include "exchange/ris.h"
#include "exchange/tagged_readers.h"

namespace exchange {

ImportResult ReadForeign(RecordFormat format, std::string_view text) {
  switch (format) {
    case RecordFormat::kRis: return ReadRis(text);
    case RecordFormat::kEndNote: return ReadEndNote(text);
    case RecordFormat::kMedline: return ReadMedline(text);
    case RecordFormat::kCslJson: return ReadCslJson(text);
    case RecordFormat::kBibTeX: break;
  }
  ImportResult result;
  result.problem = ReadProblem{1, "BibTeX is read by the BibTeX reader"};
  return result;
}

std::string_view FormatName(RecordFormat format) {
  switch (format) {
    case RecordFormat::kRis: return "RIS";
    case RecordFormat::kEndNote: return "EndNote";
    case RecordFormat::kMedline: return "MEDLINE";
    case RecordFormat::kCslJson: return "CSL-JSON";
    case RecordFormat::kBibTeX: return "BibTeX";
  }
  return "BibTeX";
}

}  // namespace exchange
