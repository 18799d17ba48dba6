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
  options.m_bAccentsAsUtf8 = Get(file, kWriteAccentsAs) == kAccentsAsUtf8;
  options.m_strVerbatimFields = Get(file, kVerbatimFields);

  options.m_strPreviewStyle = Get(file, kPreviewStyle);

  options.m_listColumns.push_back({Get(file, kKeyHeading), Get(file, kKeyLength)});
  for (int n = 1; n <= kMaxFieldColumns; ++n) {
    std::string heading = file.GetProfileString(kListHeadings, FieldHeadingKey(n));
    options.m_listColumns.push_back(
        {std::move(heading), FieldLength(file, n)});
  }
  while (options.m_listColumns.size() > 1 && options.m_listColumns.back().heading.empty())
    options.m_listColumns.pop_back();
  return options;
}

bool WriteUserOptions(CSettingsFile& file, const UserOptions& options) {
  using namespace settings;
  bool written = Write(file, kFieldDefinitions, options.m_strFieldDefinitions);
  written &= Set(file, kSortOnSave, options.m_bSortOnSave);
  written &= Write(file, kBibTeXDirectory, options.m_strBibTeXDir);
  written &= Write(file, kDefaultStyle, options.m_strDefaultStyle);
  written &= Set(file, kListEdit, options.m_bListEdit);
  written &= Set(file, kTciClipboard, options.m_bTciClipboard);
  written &= Set(file, kTranslate, options.m_bTranslate);
  written &= Write(file, kAddFields, options.m_strAddFields);
  written &= Set(file, kBackup, options.m_bBackup);
  written &= Write(file, kWriteAccentsAs,
                   std::string(options.m_bAccentsAsUtf8 ? kAccentsAsUtf8 : kAccentsAsTeX));
  written &= Write(file, kVerbatimFields, options.m_strVerbatimFields);
  if (options.m_strPreviewStyle != Get(file, kPreviewStyle))
    written &= Write(file, kPreviewStyle, options.m_strPreviewStyle);

  if (options.m_listColumns.empty()) return written;
  const ListColumn& key = options.m_listColumns.front();
  written &= Write(file, kKeyHeading, key.heading);
  written &= file.WriteProfileInt(kKeyLength.section, kKeyLength.key, key.width);
  for (int n = 1; n <= kMaxFieldColumns; ++n) {
    const std::size_t row = static_cast<std::size_t>(n);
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

std::string StyleNameOfFile(std::string_view path) {
  const std::string name = FileNameOfPath(std::string(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FolderOfFile(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return std::string();
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}
