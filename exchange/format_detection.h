#pragma once

#include <optional>
#include <string_view>

namespace exchange {

/// The formats records are read from and written to.
enum class RecordFormat { kBibTeX, kRis, kEndNote, kMedline, kCslJson };

/// The format a file name's extension says (.bib, .ris, .enw, .nbib,
/// .medline, .json), or nothing.
std::optional<RecordFormat> FormatOfExtension(std::string_view path);

/// The format a text looks like from its first lines: JSON's bracket, a RIS
/// "TY  - " line, a MEDLINE "PMID- " line, an EndNote "%0 " line, a BibTeX
/// entry; nothing when it looks like none.
std::optional<RecordFormat> FormatOfContent(std::string_view text);

/// FormatOfExtension, or FormatOfContent when the extension says nothing.
std::optional<RecordFormat> DetectFormat(std::string_view path, std::string_view text);

}  // namespace exchange
