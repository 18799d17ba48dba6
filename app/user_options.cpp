/*
 * Loads a set of options from a settings file into one UserOptions value and stores such a value
 * back. Both public writers go through WriteOptions. Given an earlier value, it reads the file
 * again and compares three states: what the user started from, what the user chose and what the
 * file holds now. The list's columns are handled as one option, with their place in the vector
 * serving as column number. Two path helpers at the end work on strings alone.
 */
#include "app/user_options.h"

#include "app/document_base.h"
#include "app/settings_keys.h"

namespace {

bool Write(CSettingsFile& file, const settings::StringKey& key, const std::string& value) {
  return file.WriteProfileString(key.section, key.key, value);
}

}  // namespace

UserOptions ReadUserOptions(const CSettingsFile& file) {
  using namespace settings;
  UserOptions options;
  options.m_strFieldDefinitions = Get(file, kFieldDefinitions);
  options.m_bTranslate = IsSet(file, kTranslate);
  options.m_strAddFields = Get(file, kAddFields);
  options.m_strDefaultStyle = Get(file, kDefaultStyle);
  options.m_strBibTeXDir = Get(file, kBibTeXDirectory);
  options.m_bTciClipboard = IsSet(file, kTciClipboard);
  options.m_bSortOnSave = IsSet(file, kSortOnSave);
  options.m_bListEdit = IsSet(file, kListEdit);
  options.m_bBackup = IsSet(file, kBackup);
  // Any stored value other than kAccentsAsUtf8 reads as false, so an unknown word counts as TeX.
  options.m_bAccentsAsUtf8 = Get(file, kWriteAccentsAs) == kAccentsAsUtf8;
  options.m_strVerbatimFields = Get(file, kVerbatimFields);

  options.m_strPreviewStyle = Get(file, kPreviewStyle);
  options.m_bKeepLayout = IsSet(file, kKeepLayout);

  options.m_listColumns.push_back({Get(file, kKeyHeading), Get(file, kKeyLength)});
  // Empty headings are kept here so that index n in the vector stays field column n.
  for (int n = 1; n <= kMaxFieldColumns; ++n) {
    std::string heading = file.GetProfileString(kListHeadings, FieldHeadingKey(n));
    options.m_listColumns.push_back(
        {std::move(heading), FieldLength(file, n)});
  }
  // Only the empty tail goes: with headings at 1 and 3 alone, four entries remain and entry 2 is
  // empty. The size test keeps the key column even when its heading is empty.
  while (options.m_listColumns.size() > 1 && options.m_listColumns.back().heading.empty())
    options.m_listColumns.pop_back();
  return options;
}

namespace {

/// Writes every option; with before, none that the user left as before
/// showed it while another writer changed it since.
bool WriteOptions(CSettingsFile& file, const UserOptions& options, const UserOptions* before) {
  using namespace settings;
  // The &= operator does not short-circuit, so one failed write turns the result false while the
  // later options are still written.
  bool written = true;
  // Read once, ahead of the first write, so that the comparisons see the file as others left it.
  const UserOptions now = before ? ReadUserOptions(file) : UserOptions{};
  // An option is skipped only if the user left it alone and the file differs from before. With
  // before false, options false and the file now TRUE, the write is dropped and TRUE survives; had
  // the user chosen true, it would be written.
  auto changed = [&](auto member) {
    return !before || before->*member != options.*member || now.*member == before->*member;
  };
  if (changed(&UserOptions::m_strFieldDefinitions))
    written &= Write(file, kFieldDefinitions, options.m_strFieldDefinitions);
  if (changed(&UserOptions::m_bSortOnSave))
    written &= Set(file, kSortOnSave, options.m_bSortOnSave);
  if (changed(&UserOptions::m_strBibTeXDir))
    written &= Write(file, kBibTeXDirectory, options.m_strBibTeXDir);
  if (changed(&UserOptions::m_strDefaultStyle))
    written &= Write(file, kDefaultStyle, options.m_strDefaultStyle);
  if (changed(&UserOptions::m_bListEdit)) written &= Set(file, kListEdit, options.m_bListEdit);
  if (changed(&UserOptions::m_bTciClipboard))
    written &= Set(file, kTciClipboard, options.m_bTciClipboard);
  if (changed(&UserOptions::m_bTranslate)) written &= Set(file, kTranslate, options.m_bTranslate);
  if (changed(&UserOptions::m_strAddFields))
    written &= Write(file, kAddFields, options.m_strAddFields);
  if (changed(&UserOptions::m_bBackup)) written &= Set(file, kBackup, options.m_bBackup);
  if (changed(&UserOptions::m_bAccentsAsUtf8))
    written &= Write(file, kWriteAccentsAs,
                     std::string(options.m_bAccentsAsUtf8 ? kAccentsAsUtf8 : kAccentsAsTeX));
  if (changed(&UserOptions::m_strVerbatimFields))
    written &= Write(file, kVerbatimFields, options.m_strVerbatimFields);
  if (changed(&UserOptions::m_bKeepLayout))
    written &= Set(file, kKeepLayout, options.m_bKeepLayout);
  if (changed(&UserOptions::m_strPreviewStyle) &&
      options.m_strPreviewStyle != Get(file, kPreviewStyle))
    written &= Write(file, kPreviewStyle, options.m_strPreviewStyle);

  // The columns are compared as a whole: one changed width rewrites them all. An empty list has no
  // key column for front() and leaves the stored columns alone.
  if (options.m_listColumns.empty() || !changed(&UserOptions::m_listColumns)) return written;
  const ListColumn& key = options.m_listColumns.front();
  written &= Write(file, kKeyHeading, key.heading);
  written &= file.WriteProfileInt(kKeyLength.section, kKeyLength.key, key.width);
  for (int n = 1; n <= kMaxFieldColumns; ++n) {
    const std::size_t row = static_cast<std::size_t>(n);
    // Columns past the end of the list count as empty, so that a shortened list clears old
    // headings: with three entries, n = 3 and up take this path.
    const ListColumn column = row < options.m_listColumns.size() ? options.m_listColumns[row] : ListColumn{};
    if (!column.heading.empty()) {
      written &= file.WriteProfileString(kListHeadings, FieldHeadingKey(n), column.heading);
      written &= file.WriteProfileInt(kListHeadings, FieldLengthKey(n), column.width);
    } else if (!file.GetProfileString(kListHeadings, FieldHeadingKey(n)).empty()) {
      // Nothing deletes keys; an empty heading counts as none.
      written &= file.WriteProfileString(kListHeadings, FieldHeadingKey(n), "");
    }
  }
  return written;
}

}  // namespace

bool WriteUserOptions(CSettingsFile& file, const UserOptions& options) {
  return WriteOptions(file, options, nullptr);
}

bool WriteChangedUserOptions(CSettingsFile& file, const UserOptions& before,
                             const UserOptions& after) {
  return WriteOptions(file, after, &before);
}

std::string StyleNameOfFile(std::string_view path) {
  const std::string name = FileNameOfPath(std::string(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Only the root keeps its slash: "/a/b.bst" gives "/a", "/b.bst" gives "/" and a bare "b.bst"
// gives an empty string.
std::string FolderOfFile(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return std::string();
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}
