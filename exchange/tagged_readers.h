#pragma once

#include <string_view>

#include "exchange/exchange_record.h"

namespace exchange {

/// Reads EndNote's tagged export ("%0 Journal Article", "%A Family, Given"
/// ...), records separated by blank lines.
ImportResult ReadEndNote(std::string_view text);

/// Reads PubMed's MEDLINE format ("PMID- 123", "TI  - ..."), records
/// separated by blank lines, long values continued on lines that begin
/// with blanks.
ImportResult ReadMedline(std::string_view text);

}  // namespace exchange
