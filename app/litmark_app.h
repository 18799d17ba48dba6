#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/find_values.h"
#include "app/settings_file.h"

class CLitmarkDoc;
class FileChooser;
class Messages;
class WaitCursor;

/// The application: program directory, settings file, definitions file, the
/// recently used files, the command line and the shared Find values. The
/// desktop program and the tests drive it; it shows nothing itself.
class CLitmarkApp {
 public:
  CLitmarkApp(Messages& messages, FileChooser& chooser, WaitCursor& waitCursor);
  ~CLitmarkApp();

  /// The folder that holds "litmark.ini" and "Litmark.bib", with a trailing
  /// separator: $LITMARK_HOME when set, else the executable's folder when it
  /// is writable, else $XDG_CONFIG_HOME/litmark/ (~/.config/litmark/).
  static std::string FindProgramDirectory(const std::string& executableDir);

  /// Places the settings and definitions files in programDirectory, creates
  /// the definitions file when missing and writes the first-run settings.
  bool InitSettings(const std::string& programDirectory);
  bool EnsureDefinitionsFile(const std::string& path);
  void WriteDefaultSettings();

  /// The first argument is the path; the rest, joined by blanks and trimmed,
  /// is the search text (m_strGoToText).
  void ParseCommandLine(const std::vector<std::string>& args, std::string& path);

  void LoadRecentFiles();
  void SaveRecentFiles() const;
  void AddToRecentFiles(const std::string& path);
  const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

  CSettingsFile& Settings() { return m_settings; }
  CLitmarkDoc& Document() { return *m_pDocument; }
  /// Creates the one document (after InitSettings).
  CLitmarkDoc& CreateDocument();

  std::string m_strProgramDirectory;
  std::string m_strDefinitionsPath;
  std::string m_strGoToText;
  FindValues m_findValues;

 private:
  Messages& m_messages;
  FileChooser& m_chooser;
  WaitCursor& m_waitCursor;
  CSettingsFile m_settings;
  std::unique_ptr<CLitmarkDoc> m_pDocument;
  std::vector<std::string> m_recentFiles;
};
