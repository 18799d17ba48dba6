#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;
class FileChooser;
class Messages;

/// The formats File > Export writes.
enum class ExportFormat { kRis, kCslJson, kBibTeX, kHtml, kMarkdown, kText };

/// The chooser's filter of Export, one entry per format.
extern const std::string_view kExportFilter;

/// The format a file name's extension asks for (.ris, .json, .bib, .html or
/// .htm, .md, .txt), or nothing.
std::optional<ExportFormat> ExportFormatOfPath(std::string_view path);

/// The records at the indexes (every record when there are none) in the
/// format: BibTeX as Save writes those records, with the database's macros
/// and preamble, which they may need. The caller stores the working record
/// first. Leaves the records and their cursor as they are; the definitions'
/// working record may follow other entry types, and db.SyncTypes() puts it
/// back.
std::string ExportedText(CBibDatabase& db, const std::vector<int>& indexes, ExportFormat format);

/// Export: asks for a file name, writes the records there and says so
/// ("Exported %1 records to %2."). A name of no known type, or a file that
/// cannot be written, is said so and nothing is written. Never changes the
/// database. Returns whether a file was written.
bool ExportRecords(CBibDatabase& db, const std::vector<int>& indexes, FileChooser& chooser,
                   Messages& messages);
