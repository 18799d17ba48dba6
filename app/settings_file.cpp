/*
 * Reads and writes single settings by working on the whole ini text: each call loads it, from
 * memory or from the file, and looks up or changes one key. The file's text is not kept between
 * calls, so an edit made outside shows at the next read. LoadText keeps empty text apart from a
 * failed read: on failure the getters fall back to their defaults and the writer refuses.
 */
#include "app/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/file_bytes.h"
#include "app/ini_text.h"
#include "app/safe_save.h"
#include "bibtex/bib_writer.h"

CSettingsFile CSettingsFile::InMemory(std::string iniText) {
  CSettingsFile file;
  file.m_memory = std::move(iniText);
  return file;
}

std::optional<std::string> CSettingsFile::LoadText() const {
  if (m_memory) return *m_memory;
  if (m_strPath.empty()) return std::string();
  if (std::optional<std::string> bytes = ReadFileBytes(m_strPath)) return bytes;
  struct stat st {};
  // A missing file counts as empty settings, so the first write can create it. A file that exists
  // but cannot be read gives no text at all.
  if (::stat(m_strPath.c_str(), &st) != 0 && errno == ENOENT) return std::string();
  return std::nullopt;
}

bool CSettingsFile::StoreText(const std::string& text) {
  if (m_memory) {
    *m_memory = text;
    return true;
  }
  if (m_strPath.empty()) return false;
  return SaveFileSafely(m_strPath, [&](ByteSink& sink) { sink.Write(text); });
}

std::string CSettingsFile::GetProfileString(std::string_view section, std::string_view key,
                                            std::string_view def) const {
  const std::optional<std::string> text = LoadText();
  if (!text) return std::string(def);
  std::optional<std::string> value = ini::Lookup(*text, section, key);
  return value ? std::move(*value) : std::string(def);
}

bool CSettingsFile::HasSection(std::string_view section) const {
  const std::optional<std::string> text = LoadText();
  return text && ini::HasSection(*text, section);
}

int CSettingsFile::GetProfileInt(std::string_view section, std::string_view key, int def) const {
  const std::optional<std::string> text = LoadText();
  if (!text) return def;
  const std::optional<std::string> value = ini::Lookup(*text, section, key);
  // The default stands in for a missing key; a value that is present goes to LeadingInt whatever
  // it holds.
  return value ? ini::LeadingInt(*value) : def;
}

bool CSettingsFile::WriteProfileString(std::string_view section, std::string_view key,
                                       std::string_view value) {
  // An unreadable file is left alone: rewriting it would lose its other keys.
  const std::optional<std::string> text = LoadText();
  if (!text) return false;
  std::string oneLine(value);
  // A line break would split the entry into two lines of the file: "a\nb=1" is stored as "a b=1",
  // and "\r\n" becomes two spaces.
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  std::string updated = ini::SetValue(*text, section, key, oneLine);
  // Column widths and the like are written back often with the same value;
  // an unchanged file is not rewritten.
  if (updated == *text) return true;
  return StoreText(updated);
}

bool CSettingsFile::WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}
