#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "app/file_bytes.h"
#include "app/ini_text.h"
#include "app/safe_save.h"
#include "model/messages.h"
#include "model/text.h"
#include "bibtex/bib_writer.h"

CSettingsFile CSettingsFile::InMemory(std::string iniText) {
  CSettingsFile file;
  file.m_memory = std::move(iniText);
  return file;
}

namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

/// The wall clock, which file times follow.
std::int64_t NowNs() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

/// Longer than the steps of any file system's times (two seconds on the
/// coarsest).
constexpr std::int64_t kSettledNs = std::int64_t{3} * 1000000000;

/// The writers' lock of one settings file, held while it lives: a lock on
/// the folder that holds the file (a lock on the file itself would guard
/// nothing, as a save replaces it with a new one; a lock file of its own
/// would be one more file left in the user's folder). A holder that does
/// not let go within a few seconds (a program stopped in a debugger) is
/// not waited for: the write goes ahead unguarded rather than freeze the
/// window.
class WritersLock {
 public:
  explicit WritersLock(const std::string& settingsPath)
      : m_fd(::open(FolderOf(settingsPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd < 0) return;  // a folder that cannot be opened cannot take the write either
    constexpr auto kPatience = std::chrono::seconds(3);
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~WritersLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing lets go of the lock
  }
  WritersLock(const WritersLock&) = delete;
  WritersLock& operator=(const WritersLock&) = delete;

 private:
  static std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }

  int m_fd;
};

}  // namespace

std::optional<std::string> CSettingsFile::LoadText() const {
  if (m_memory) return *m_memory;
  if (m_strPath.empty()) return std::string();
  struct stat st {};
  if (::stat(m_strPath.c_str(), &st) != 0) {
    m_cached.reset();
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  const Look look{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim),
                  Nanoseconds(st.st_ctim)};
  if (m_cached && m_cached->settled && m_cached->look == look) return m_cached->text;
  const std::int64_t now = NowNs();
  std::optional<std::string> bytes = ReadFileBytes(m_strPath);
  // A file changed during the read is read again at the next look: what
  // was read is kept only under the look it was read after.
  if (bytes)
    m_cached = Cached{look, *bytes, now - std::max(look.modifiedNs, look.changedNs) > kSettledNs};
  else
    m_cached.reset();
  return bytes;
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

bool CSettingsFile::UpdateText(const std::function<std::string(const std::string&)>& change) {
  if (m_memory) {
    *m_memory = change(*m_memory);
    return true;
  }
  if (m_strPath.empty()) return false;
  const WritersLock lock(m_strPath);
  // What another writer stored a moment ago may still look like the text
  // kept: under the lock the file itself counts.
  m_cached.reset();
  // An unreadable file is left alone: rewriting it would lose its other keys.
  const std::optional<std::string> text = LoadText();
  if (!text) return false;
  const std::string updated = change(*text);
  // Column widths and the like are written back often with the same value;
  // an unchanged file is not rewritten.
  if (updated == *text) return true;
  const bool stored = StoreText(updated);
  m_cached.reset();
  return stored;
}

bool CSettingsFile::WriteProfileString(std::string_view section, std::string_view key,
                                       std::string_view value) {
  std::string oneLine(value);
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  return UpdateText(
      [&](const std::string& text) { return ini::SetValue(text, section, key, oneLine); });
}

bool CSettingsFile::WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

void TellOfFailedSettingsWrite(const CSettingsFile& file, Messages& messages) {
  if (file.m_bToldOfFailedWrite) return;
  file.m_bToldOfFailedWrite = true;
  messages.Warning(text::FillIn("The settings could not be saved in %1.", {file.Path()}));
}
