/*
 * Writes chosen records to a file the user picks, in one of six formats. The extension of the
 * picked name alone decides the format. BibTeX is written from a temporary database, while the
 * other formats go through exchange records. The whole text is built in memory before the save
 * begins, so the save only has to pass on finished bytes.
 */
#include "app/record_export.h"

#include <algorithm>
#include <memory>

#include "app/desktop_interfaces.h"
#include "app/safe_save.h"
#include "bibtex/bib_writer.h"
#include "exchange/csl_json.h"
#include "exchange/database_exchange.h"
#include "exchange/formatted_reference.h"
#include "exchange/ris.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/text.h"

const std::string_view kExportFilter =
    "RIS Files (*.ris)|*.ris|CSL-JSON Files (*.json)|*.json|BibTeX Files (*.bib)|*.bib|"
    "HTML Files (*.html)|*.html|Markdown Files (*.md)|*.md|Text Files (*.txt)|*.txt||";

namespace {

// The dot must come after the last slash, or it belongs to a folder: "/a.b/notes" gives nothing,
// "/a.b/Refs.BIB" gives ".bib". Only the last extension counts, so "x.ris.md" gives ".md".
std::string LowerExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string extension(path.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return extension;
}

/// BibTeX of the records at the indexes, written by Save's writer from a
/// database that holds copies of them beside the macros and the preamble.
std::string BibTeXOf(const CBibDatabase& db, const std::vector<int>& indexes) {
  CBibDatabase part;
  // A record's fields lie in the places its type gives them, so the copies must be written with
  // the same types as the originals.
  part.m_pTypes = db.m_pTypes;
  part.m_astrMacroNames = db.m_astrMacroNames;
  part.m_astrMacroValues = db.m_astrMacroValues;
  part.m_strPreamble = db.m_strPreamble;
  part.m_bCrLf = db.m_bCrLf;
  // Each copy goes in at the front, so the last index goes in first.
  const std::vector<int> lastFirst(indexes.rbegin(), indexes.rend());
  // For indexes 2, 5, 7 the copies go in as 7, 5, 2, each ahead of the one before, and end up as
  // 2, 5, 7. An index without a record is skipped.
  for (const int index : lastFirst)
    if (const CBibRecord* record = db.RecordAt(index))
      part.InsertNew(std::make_unique<CBibRecord>(*record));
  return WriteFileToString(part);
}

}  // namespace

std::optional<ExportFormat> ExportFormatOfPath(std::string_view path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".ris") return ExportFormat::kRis;
  if (extension == ".json") return ExportFormat::kCslJson;
  if (extension == ".bib") return ExportFormat::kBibTeX;
  if (extension == ".html" || extension == ".htm") return ExportFormat::kHtml;
  if (extension == ".md") return ExportFormat::kMarkdown;
  if (extension == ".txt") return ExportFormat::kText;
  return std::nullopt;
}

std::string ExportedText(CBibDatabase& db, const std::vector<int>& indexes, ExportFormat format) {
  std::vector<int> all;
  if (indexes.empty())
    for (int i = 0; i < db.GetCount(); ++i) all.push_back(i);
  // No indexes means all records: with three in the database, chosen is 0, 1, 2. It is a
  // reference, so both vectors must outlive its use.
  const std::vector<int>& chosen = indexes.empty() ? all : indexes;
  if (format == ExportFormat::kBibTeX) return BibTeXOf(db, chosen);
  const std::vector<exchange::ExchangeRecord> records = exchange::ExchangeRecordsOf(db, &chosen);
  switch (format) {
    case ExportFormat::kRis:
      return exchange::WriteRis(records);
    case ExportFormat::kCslJson:
      return exchange::WriteCslJson(records);
    case ExportFormat::kHtml:
      return exchange::FormattedList(records, exchange::ListFormat::kHtml);
    case ExportFormat::kMarkdown:
      return exchange::FormattedList(records, exchange::ListFormat::kMarkdown);
    case ExportFormat::kText:
      return exchange::FormattedList(records, exchange::ListFormat::kText);
    // BibTeX has already returned above; its case is here so that the switch names every format.
    case ExportFormat::kBibTeX:
      break;
  }
  return {};
}

bool ExportRecords(CBibDatabase& db, const std::vector<int>& indexes, FileChooser& chooser,
                   Messages& messages) {
  const std::optional<std::string> path = chooser.ChooseFileToSave(
      {"Export Records", std::string(kExportFilter), ".ris", std::string()});
  // A cancelled chooser ends the export without a message.
  if (!path) return false;
  const std::optional<ExportFormat> format = ExportFormatOfPath(*path);
  if (!format) {
    messages.Warning(text::FillIn(
        "%1 was not written: Export writes .ris, .json, .bib, .html, .md and .txt files.",
        {*path}));
    return false;
  }
  const std::string written = ExportedText(db, indexes, *format);
  // Building the text may have moved the definitions' working record to other entry types. Putting
  // it back before the save covers the failure return as well.
  db.SyncTypes();
  std::error_code error;
  if (!SaveFileSafely(
          *path, [&](ByteSink& sink) { sink.Write(written); }, &error)) {
    // The save can fail without setting a reason, hence the fallback wording.
    messages.Warning(text::FillIn("%1 cannot be written: %2",
                                  {*path, error ? error.message() : "unknown error"}));
    return false;
  }
  // An empty list stood for every record, so its size of 0 would be the wrong number to report.
  const std::size_t count =
      indexes.empty() ? static_cast<std::size_t>(db.GetCount()) : indexes.size();
  messages.Status(text::FillIn("Exported %1 records to %2.", {std::to_string(count), *path}));
  return true;
}
