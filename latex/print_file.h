#pragma once

// The print file: a LaTeX document that prints the bibliography of all the
// database's records, or of the chosen ones, in a chosen style.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CLitmarkDoc;

/// What the Print File dialog shows and gives back.
struct PrintFileChoice {
  std::string m_strFileName;
  /// A style name, or the path of a style file.
  std::string m_strStyle;
  bool m_bSelectedOnly = false;
  /// Where the dialog's style browser starts.
  std::string m_strBibTeXDir;
};

/// Shows the choice and lets the user change it; false when cancelled.
using PrintFileDialog = std::function<bool(PrintFileChoice& choice)>;

/// The document that cites keys (every record of the database when keys is
/// empty) and prints their bibliography in style from the database named
/// bibliography.
std::string PrintFileText(const std::vector<std::string>& keys, std::string_view style,
                          std::string_view bibliography);

/// The style as \bibliographystyle takes it: as typed, or for the path of a
/// style file that path without its ".bst".
std::string StyleArgument(std::string_view style);

/// The database as \bibliography takes it: its path without ".bib", relative
/// to the print file's folder when the database lies in that folder or below
/// it, else absolute.
std::string BibliographyArgument(const std::string& databasePath, const std::string& printFilePath);

/// The Print File command. selectedKeys holds the key of every selected row
/// in list order (empty for a record without one); shownKeys, when the list
/// shows only some of the records (a filter), the key of every row shown:
/// "all records" are those then. The document must have
/// been saved under a name, since LaTeX reads the file; a modified document
/// is offered for saving first. Then the dialog, the settings "Print File"
/// and "Print Style", and the file, which a relative name puts in the
/// database's folder. True when the file was written; every failure has
/// been told to the user.
bool CreatePrintFile(CLitmarkDoc& document, const std::vector<std::string>& selectedKeys,
                     const PrintFileDialog& runDialog,
                     const std::vector<std::string>* shownKeys = nullptr);
