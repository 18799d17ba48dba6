#pragma once

#include <string>
#include <string_view>

/// An INI file read and written like the private profile functions: sections
/// and keys match without regard to case, string values come back trimmed,
/// and a write replaces the key's value in place or adds it, keeping every
/// other line as it was. Nothing is cached: every read looks at the file.
class CSettingsFile {
 public:
  CSettingsFile() = default;
  explicit CSettingsFile(std::string path) : m_strPath(std::move(path)) {}

  void SetPath(std::string path) { m_strPath = std::move(path); }
  const std::string& Path() const { return m_strPath; }

  /// The key's value, trimmed; def when the key (or the file) is missing.
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view def = {}) const;
  /// The decimal number at the start of the value (0 when there is none);
  /// def only when the key is missing.
  int GetProfileInt(std::string_view section, std::string_view key, int def) const;
  /// False when the file could not be written; the old file is then intact.
  bool WriteProfileString(std::string_view section, std::string_view key,
                          std::string_view value);
  bool WriteProfileInt(std::string_view section, std::string_view key, int value);

 private:
  std::string m_strPath;
};
