#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// An INI file read and written like the private profile functions: sections
/// and keys match without regard to case, string values come back trimmed,
/// and a write replaces the key's value in place or adds it, keeping every
/// other line as it was. Every read sees the file as it is now: its text is
/// kept between reads and read again only when the file's identity, size
/// or times say that it changed (a look that costs no read, so that the
/// settings can be asked for at every turn of the event loop).
///
/// Of several sections with the same name the first counts, and of several
/// lines with the same key in it the first. Lines that begin with ";" are
/// comments. A write goes to a temporary file that is renamed over the old
/// one, so an interrupted write never leaves half a file.
///
/// Several windows, and several programs, share one file: a write takes a
/// lock (on the file's folder), reads the file as it is on disk under it and
/// changes only its own keys there, so that two writers never lose each
/// other's changes.
class Messages;

class CSettingsFile {
 public:
  CSettingsFile() = default;
  explicit CSettingsFile(std::string path) : m_strPath(std::move(path)) {}

  /// Settings that live only in memory, starting from the given INI text:
  /// reads and writes behave as on a file, but nothing touches the disk.
  static CSettingsFile InMemory(std::string iniText = {});

  void SetPath(std::string path) {
    m_strPath = std::move(path);
    m_memory.reset();
    m_cached.reset();
  }
  const std::string& Path() const { return m_strPath; }
  bool IsInMemory() const { return m_memory.has_value(); }

  /// The key's value, trimmed; def when the key (or the file) is missing.
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view def = {}) const;
  /// True when the file holds the section, keys or not.
  bool HasSection(std::string_view section) const;
  /// The decimal number at the start of the value (0 when there is none);
  /// def only when the key is missing.
  int GetProfileInt(std::string_view section, std::string_view key, int def) const;
  /// False when the file could not be written; the old file is then intact.
  /// Line breaks in value become blanks (a value is one line).
  [[nodiscard]] bool WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value);
  [[nodiscard]] bool WriteProfileInt(std::string_view section, std::string_view key, int value);
  /// Replaces the INI text with change(text), where text is the file as it
  /// is on disk, under the writers' lock: for a write of several keys that
  /// depend on what the file holds. An unchanged text is not written.
  [[nodiscard]] bool UpdateText(const std::function<std::string(const std::string&)>& change);

 private:
  /// The whole INI text; nothing when it cannot be read (a missing file
  /// reads as empty text).
  [[nodiscard]] std::optional<std::string> LoadText() const;
  [[nodiscard]] bool StoreText(const std::string& text);

  /// What tells one state of the file from another without reading it:
  /// a write, a rename over it, a change of its times all change it.
  struct Look {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const Look&) const = default;
  };
  struct Cached {
    Look look;
    std::string text;
    /// Whether the file had been left alone for a while when it was read.
    /// File times have coarse steps: a file written again within the step
    /// of its last change can keep its look, so the text of a file that
    /// was that fresh is not trusted, and it is read again.
    bool settled = false;
  };

  friend void TellOfFailedSettingsWrite(const CSettingsFile& file, Messages& messages);

  std::string m_strPath;
  std::optional<std::string> m_memory;
  mutable bool m_bToldOfFailedWrite = false;
  mutable std::optional<Cached> m_cached;
};

/// Says that the settings could not be written, the first time only: a file
/// that cannot be written fails at every change, and once is enough to know.
void TellOfFailedSettingsWrite(const CSettingsFile& file, Messages& messages);
