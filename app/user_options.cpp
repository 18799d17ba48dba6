#include "app/user_options.h"

#include "app/document_base.h"
#include "app/settings_keys.h"

namespace {

std::string FieldHeadingKey(int n) { return "Field" + std::to_string(n); }
std::string FieldLengthKey(int n) { return "FieldLength" + std::to_string(n); }

void Write(CSettingsFile& file, const settings::StringKey& key, const std::string& value) {
  file.WriteProfileString(key.section, key.key, value);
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

  options.m_listColumns.push_back({Get(file, kKeyHeading), Get(file, kKeyLength)});
  for (int n = 1; n <= kMaxFieldColumns; ++n) {
    std::string heading = file.GetProfileString(kListHeadings, FieldHeadingKey(n));
    if (heading.empty()) break;
    options.m_listColumns.push_back(
        {std::move(heading), file.GetProfileInt(kListHeadings, FieldLengthKey(n), kDefaultFieldLength)});
  }
  return options;
}

void WriteUserOptions(CSettingsFile& file, const UserOptions& options) {
  using namespace settings;
  Write(file, kFieldDefinitions, options.m_strFieldDefinitions);
  Set(file, kSortOnSave, options.m_bSortOnSave);
  Write(file, kBibTeXDirectory, options.m_strBibTeXDir);
  Write(file, kDefaultStyle, options.m_strDefaultStyle);
  Set(file, kListEdit, options.m_bListEdit);
  Set(file, kTciClipboard, options.m_bTciClipboard);
  Set(file, kTranslate, options.m_bTranslate);
  Write(file, kAddFields, options.m_strAddFields);
  Set(file, kBackup, options.m_bBackup);

  if (options.m_listColumns.empty()) return;
  const ListColumn& key = options.m_listColumns.front();
  Write(file, kKeyHeading, key.heading);
  file.WriteProfileInt(kKeyLength.section, kKeyLength.key, key.width);
  int n = 0;
  for (std::size_t i = 1; i < options.m_listColumns.size() && n < kMaxFieldColumns; ++i) {
    const ListColumn& column = options.m_listColumns[i];
    if (column.heading.empty()) continue;
    ++n;
    file.WriteProfileString(kListHeadings, FieldHeadingKey(n), column.heading);
    file.WriteProfileInt(kListHeadings, FieldLengthKey(n), column.width);
  }
  // Nothing deletes keys; an empty heading ends the columns as well.
  for (++n; n <= kMaxFieldColumns; ++n)
    if (!file.GetProfileString(kListHeadings, FieldHeadingKey(n)).empty())
      file.WriteProfileString(kListHeadings, FieldHeadingKey(n), "");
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
