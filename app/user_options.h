#pragma once

// The settings the Options dialog edits, read and written as one set.

#include <string>
#include <string_view>
#include <vector>

class CSettingsFile;

/// One column of the record list: its heading and its width in pixels.
struct ListColumn {
  std::string heading;
  int width = 0;
  bool operator==(const ListColumn&) const = default;
};

struct UserOptions {
  std::string m_strFieldDefinitions;
  bool m_bTranslate = false;
  std::string m_strAddFields;
  std::string m_strDefaultStyle;
  std::string m_strBibTeXDir;
  bool m_bTciClipboard = false;
  bool m_bSortOnSave = false;
  bool m_bListEdit = false;
  bool m_bBackup = true;
  /// "Write Accents As" is "UTF-8" rather than "TeX".
  bool m_bAccentsAsUtf8 = false;
  std::string m_strVerbatimFields;
  /// The key column first, then field columns 1 to 29 as far as one has a
  /// heading. The list shows the columns up to the first without one.
  std::vector<ListColumn> m_listColumns;
  /// The preview pane's .bst style; empty for the built-in style.
  std::string m_strPreviewStyle;
  bool operator==(const UserOptions&) const = default;
};

/// Every option from its setting, each with its default.
UserOptions ReadUserOptions(const CSettingsFile& settings);

/// Writes every option: the eight of the main page in a fixed order, flags
/// as "TRUE" or "FALSE", then "Backup", "Write Accents As", "Verbatim
/// Fields" and the list's columns. A field
/// column without a heading has its heading emptied and its width left
/// alone. The preview's style is written only when it changed.
[[nodiscard]] bool WriteUserOptions(CSettingsFile& settings, const UserOptions& options);

/// The style named by a style file: its file name without folder and
/// without what follows its last ".".
std::string StyleNameOfFile(std::string_view path);
/// The folder of a file, without a trailing separator.
std::string FolderOfFile(std::string_view path);
