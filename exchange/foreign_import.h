#pragma once

#include <string_view>

#include "exchange/exchange_record.h"
#include "exchange/format_detection.h"

namespace exchange {

/// Reads a UTF-8 text of a format other than BibTeX with that format's
/// reader. For kBibTeX, which the BibTeX reader reads into the database
/// itself, the result says so as a problem.
ImportResult ReadForeign(RecordFormat format, std::string_view text);

/// The name users know a format by: "RIS", "EndNote", "MEDLINE",
/// "CSL-JSON", "BibTeX".
std::string_view FormatName(RecordFormat format);

}  // namespace exchange
