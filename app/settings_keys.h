#pragma once

// Every section and key of "litmark.ini" with its type and default. Code
// reads a setting through these, so the table below is the one place where
// a default is decided.

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "app/settings_file.h"
#include "model/verbatim_fields.h"

namespace settings {

struct StringKey {
  std::string_view section;
  std::string_view key;
  std::string_view def;
};
/// A number, read into [min, max]: a value typed by hand or written by
/// another program can be anything, and the code that uses it (sizes,
/// sums of sizes) must not have to fear a number out of all proportion.
/// The value in the file stays as it is.
struct IntKey {
  std::string_view section;
  std::string_view key;
  int def;
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
};
/// "TRUE" or "FALSE"; set only when the value is exactly "TRUE". A missing
/// key counts as def.
struct FlagKey {
  std::string_view section;
  std::string_view key;
  bool def = false;
};

// Section "Files"
inline constexpr StringKey kFieldDefinitions{"Files", "Field Definitions", ""};
inline constexpr StringKey kStyleDirectory{"Files", "Style Directory", ""};
inline constexpr StringKey kBibTeXDirectory{"Files", "BibTeX Directory", ""};
inline constexpr FlagKey kSortOnSave{"Files", "Sort on save"};
inline constexpr StringKey kDefaultStyle{"Files", "Default Style", "abbrv"};
inline constexpr StringKey kPrintFile{"Files", "Print File", ""};
inline constexpr StringKey kPrintStyle{"Files", "Print Style", ""};
/// Keep a file's previous bytes as FILE.bak at the first save over it.
inline constexpr FlagKey kBackup{"Files", "Backup", true};
/// How saves write accented letters: "TeX" as TeX forms ({\"u}), or
/// "UTF-8" as the characters they are, in the file's code page where it
/// holds them; with "UTF-8" a file's TeX forms are never made characters
/// either. Read when a file is opened or a new one begun.
inline constexpr StringKey kWriteAccentsAs{"Files", "Write Accents As", "TeX"};
inline constexpr std::string_view kAccentsAsTeX = "TeX";
inline constexpr std::string_view kAccentsAsUtf8 = "UTF-8";
/// Fields whose values are links, file names or identifiers, read and
/// written as they stand; separated by commas or blanks.
inline constexpr StringKey kVerbatimFields{"Files", "Verbatim Fields",
                                           VerbatimFields::kDefaultList};
/// Save writes what the user did not change as the file had it, down to
/// the field (a file opened with it on); off, every record is written in
/// the normalised form.
inline constexpr FlagKey kKeepLayout{"Files", "Keep Layout"};

// Section "Settings"
inline constexpr StringKey kWindowPos{"Settings", "WindowPos", ""};
inline constexpr FlagKey kTranslate{"Settings", "Translate"};
inline constexpr FlagKey kKeepTogether{"Settings", "Keep Together"};
inline constexpr IntKey kBufferSize{"Settings", "Buffer Size", 1000000};
inline constexpr FlagKey kTciClipboard{"Settings", "TCI Clipboard"};
inline constexpr StringKey kTciClipboardFormat{"Settings", "TCI Clipboard Format", "TCITeX"};
inline constexpr FlagKey kListEdit{"Settings", "List Edit"};
inline constexpr StringKey kAddFields{"Settings", "Add Fields", "Crossref"};
/// Seconds between writes of a modified document's recovery file; 0: never.
/// (At most a day.)
inline constexpr IntKey kAutosaveSeconds{"Settings", "Autosave Seconds", 60, 0, 24 * 60 * 60};
/// Open, a recent file or a drop on a window that holds a file or changes
/// opens a window of its own; "FALSE": the window's document is replaced.
inline constexpr FlagKey kOpenInNewWindow{"Settings", "Open In New Window", true};
/// The list's sort by its headings: the headings, last clicked first, each
/// with "-" before it when descending ("-Year, Author"); empty: the file's
/// order. Applied to every file opened.
inline constexpr StringKey kSortColumns{"Settings", "Sort Columns", ""};

// Section "Keys": Generate Keys' pattern, and how it folds letters beyond
// ASCII: "ASCII" drops their accents, "German" writes umlauts as ae, oe, ue.
inline constexpr StringKey kKeyPattern{"Keys", "Pattern", "[auth][year]"};
inline constexpr StringKey kKeyFold{"Keys", "Fold", "ASCII"};

// Section "Identifiers": the services Add from Identifier asks (each base
// address is followed by the identifier or the query) and how long it waits
// for each answer.
inline constexpr StringKey kDoiAddress{"Identifiers", "DOI Address", "https://doi.org/"};
inline constexpr StringKey kArxivAddress{"Identifiers", "arXiv Address",
                                         "https://export.arxiv.org/api/query"};
inline constexpr StringKey kIsbnAddress{"Identifiers", "ISBN Address",
                                        "https://openlibrary.org/api/books"};
inline constexpr IntKey kLookupTimeout{"Identifiers", "Timeout Seconds", 20, 1, 300};

// Section "Preview": the .bst style the preview pane typesets the record
// with through bibtex; empty for the built-in style.
inline constexpr StringKey kPreviewStyle{"Preview", "Style", ""};

// Section "Clipboard": citation templates, never written by the program.
inline constexpr StringKey kCite{"Clipboard", "Cite", "\\cite%s{%s}"};
inline constexpr StringKey kTciCite{"Clipboard", "TCI Cite", "\\cite%s{%s}"};
inline constexpr StringKey kNocite{"Clipboard", "Nocite", "\\nocite{%s}"};
inline constexpr StringKey kTciNocite{"Clipboard", "TCI Nocite", "\\nocite{%s}"};
inline constexpr StringKey kBibliography{"Clipboard", "Bibliography",
                                         "\\bibliographystyle{%s}\n\\bibliography{%s}"};
inline constexpr StringKey kTciBibliography{"Clipboard", "TCI Bibliography",
                                            "\\bibliographystyle{%s}\n\\bibliography{%s}"};

// Section "List Headings": "Field%d" and "FieldLength%d" for n = 1 ... 29.
inline constexpr std::string_view kListHeadings = "List Headings";
/// Column widths in pixels: 0 hides a column; no screen is wider than the
/// largest (the list narrows a column to its screen as well).
inline constexpr int kMaxColumnWidth = 16384;
inline constexpr StringKey kKeyHeading{"List Headings", "Key", ""};
inline constexpr IntKey kKeyLength{"List Headings", "KeyLength", 50, 0, kMaxColumnWidth};
inline constexpr int kMaxFieldColumns = 29;
inline constexpr int kDefaultFieldLength = 100;
/// The keys of field column n (from 1): its heading and its width.
inline std::string FieldHeadingKey(int n) { return "Field" + std::to_string(n); }
inline std::string FieldLengthKey(int n) { return "FieldLength" + std::to_string(n); }

// Section "Field Heights": "Field%d" numbered from 1, default 1 line, at
// most 20 lines.
inline constexpr std::string_view kFieldHeights = "Field Heights";
inline constexpr int kDefaultFieldHeight = 1;
inline constexpr int kMaxFieldHeight = 20;


// Section "Recent File List": "File%d" for n = 1 ... 4.
inline constexpr std::string_view kRecentFileList = "Recent File List";
inline constexpr int kRecentFileCount = 4;

/// The first start's list columns: a key column and two field columns that
/// are wide enough to read.
struct FirstRunColumn {
  std::string_view heading;
  int width;
};
inline constexpr FirstRunColumn kFirstRunKeyColumn{"Key", 110};
inline constexpr FirstRunColumn kFirstRunFieldColumns[] = {{"Author", 200}, {"Title", 400}};

inline constexpr std::string_view kFirstRunWindowPos = "0,1,-1,-1,-4,-4,-2,1,641,452";

inline std::string Get(const CSettingsFile& file, const StringKey& k) {
  return file.GetProfileString(k.section, k.key, k.def);
}
inline int Get(const CSettingsFile& file, const IntKey& k) {
  return std::clamp(file.GetProfileInt(k.section, k.key, k.def), k.min, k.max);
}
/// The width of field column n (from 1), as kKeyLength is read.
inline int FieldLength(const CSettingsFile& file, int n) {
  const std::string key = FieldLengthKey(n);
  return Get(file, IntKey{kListHeadings, key, kDefaultFieldLength, 0, kMaxColumnWidth});
}
/// The height in lines of the record form's field row n (from 1).
inline int FieldHeight(const CSettingsFile& file, int n) {
  const std::string key = "Field" + std::to_string(n);
  return Get(file, IntKey{kFieldHeights, key, kDefaultFieldHeight, 1, kMaxFieldHeight});
}
inline bool IsSet(const CSettingsFile& file, const FlagKey& k) {
  return file.GetProfileString(k.section, k.key, k.def ? "TRUE" : "") == "TRUE";
}
[[nodiscard]] inline bool Set(CSettingsFile& file, const FlagKey& k, bool on) {
  return file.WriteProfileString(k.section, k.key, on ? "TRUE" : "FALSE");
}

}  // namespace settings
