#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/find_values.h"
#include "app/settings_file.h"
#include "model/encoding.h"

class CLitmarkDoc;
class FileChooser;
class Messages;
class WaitCursor;

/// The application: program directory, settings file, definitions file, the
/// recently used files, the command line and the shared Find values, and
/// the open documents (one for each window), which share all of these. The
/// desktop program and the tests drive it; it shows nothing itself.
class CLitmarkApp {
 public:
  CLitmarkApp(Messages& messages, FileChooser& chooser, WaitCursor& waitCursor);
  ~CLitmarkApp();

  /// The folder that holds "litmark.ini" and "Litmark.bib", with a trailing
  /// separator: $LITMARK_HOME when set, else the executable's folder when it
  /// is writable, else $XDG_CONFIG_HOME/litmark/ (~/.config/litmark/). The
  /// folder is created when it is missing.
  static std::string FindProgramDirectory(const std::string& executableDir);
  /// The folder of the running executable (from /proc/self/exe), or of
  /// argv0 when that cannot be read.
  static std::string ExecutableDirectory(const std::string& argv0);

  /// The whole start-up after the application object is built: InitSettings,
  /// the recent files, the document, New and the command line (args without
  /// the program name). False when the program is to end (the settings or
  /// the definitions cannot be had); the user has been told why.
  bool Start(const std::string& programDirectory, const std::vector<std::string>& args);

  /// Places the settings and definitions files in programDirectory, creates
  /// the definitions file when missing and writes the first-run settings.
  bool InitSettings(const std::string& programDirectory);
  bool EnsureDefinitionsFile(const std::string& path);
  void WriteDefaultSettings();

  /// The first argument is the path; the rest, joined by blanks and trimmed,
  /// is the search text (m_strGoToText).
  void ParseCommandLine(const std::vector<std::string>& args, std::string& path);
  /// Opens the path of the command line, if there is one. A name that does
  /// not exist gives a new document to be saved under it; a file that
  /// cannot be read has been reported with its reason and leaves a new
  /// untitled document. The program goes on either way.
  void OpenCommandLine(const std::vector<std::string>& args);

  void LoadRecentFiles();
  /// Writes the list as it stands in the settings file, with this
  /// program's changes in it (each change is written when it is made).
  void SaveRecentFiles() const;
  /// Puts path first in the list (newest first, at most four, no doubles).
  /// The change is made to the list as the settings file holds it, so that
  /// what another running program added stays in it.
  void AddToRecentFiles(const std::string& path);
  void RemoveFromRecentFiles(int index);
  const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

  // The platform's File commands, for the desktop to call.
  /// New: asks to save a modified document, then the document's New.
  bool FileNew();
  /// Open: asks to save a modified document, asks for a file, opens it.
  bool FileOpen();
  /// Open of a known file (shell open requests): asks to save a modified
  /// document, then opens it.
  bool OpenFile(const std::string& path);
  /// Recently used file number index (from 0); an entry that cannot be
  /// opened leaves the list (one the user chose not to open stays). The
  /// caller has asked to save a modified document, so that a Cancel there
  /// leaves its views alone too.
  bool OpenRecentFile(int index);
  bool OpenRecentFile(CLitmarkDoc& document, int index);
  /// Reads the document's file again in the given encoding, for a code page
  /// guessed wrong; the caller has asked to save a modified document. False
  /// when the document has no file or the file could not be read.
  bool ReopenWithEncoding(const text::Encoding& encoding);
  bool ReopenWithEncoding(CLitmarkDoc& document, const text::Encoding& encoding);
  /// Opens path into the document without asking anything; on success the
  /// absolute path becomes the document's and joins the recent files.
  bool OpenDocumentFile(const std::string& path);
  bool OpenDocumentFile(CLitmarkDoc& document, const std::string& path);

  CSettingsFile& Settings() { return m_settings; }
  /// The first open document (the one start-up made).
  CLitmarkDoc& Document() { return *m_documents.front(); }
  /// Creates another document (after InitSettings), with a recovery file
  /// of its own while it is untitled.
  CLitmarkDoc& CreateDocument();
  /// Destroys a document whose window has closed.
  void CloseDocument(const CLitmarkDoc& document);
  const std::vector<std::unique_ptr<CLitmarkDoc>>& Documents() const { return m_documents; }
  /// The open document of the file at path (the same file by another name
  /// counts), or nullptr.
  CLitmarkDoc* FindDocument(const std::string& path) const;
  /// Whether a file to be opened from the window of document goes to a
  /// window of its own: "Settings"/"Open In New Window" is set and the
  /// document holds a file or changes (its form's text taken first).
  bool OpensInNewWindow(CLitmarkDoc& document);

  std::string m_strProgramDirectory;
  std::string m_strDefinitionsPath;
  std::string m_strGoToText;
  FindValues m_findValues;

 private:
  Messages& m_messages;
  FileChooser& m_chooser;
  WaitCursor& m_waitCursor;
  // Writing the settings file changes nothing the application holds.
  mutable CSettingsFile m_settings;
  /// Applies change to the recent files as the settings file holds them,
  /// writes the result and keeps it as the list.
  void ChangeRecentFiles(const std::function<void(std::vector<std::string>&)>& change);

  std::vector<std::unique_ptr<CLitmarkDoc>> m_documents;
  int m_nDocumentsMade = 0;  // numbers the untitled documents' recovery files
  std::vector<std::string> m_recentFiles;
};
