#pragma once

#include <string>

#include "ui/command_target.h"

class CLitmarkApp;
class CMainFrame;
class FileChooser;

/// The application's stop on the command route: New, New Window, Open, the
/// recently used files, the Window menu, Exit and About.
class AppCommands : public CommandTarget {
 public:
  AppCommands(CLitmarkApp& app, CMainFrame& frame, FileChooser& chooser);

  /// New: asks to save a modified document, then empties it.
  bool OnFileNew();
  /// Open: asks to save a modified document, then the file-open dialog,
  /// then OpenDocumentFile.
  bool OnFileOpen();
  /// Recently used file number index (from 0), as Open; an entry that
  /// cannot be opened leaves the list.
  bool OpenRecentFile(int index);
  /// Opens path as Open does once the file is known: the window that has
  /// the file already comes to the front; else the file opens in a new
  /// window (newWindow) or, after asking to save a modified document
  /// (unless asked), in this one. True when the file is open in a window.
  bool OpenFile(const std::string& path, bool newWindow, bool asked);
  /// Opens path without asking anything. On success the path becomes the
  /// document's and heads the recent files; a failed open leaves an empty new
  /// document without a path. The views follow either way.
  bool OpenDocumentFile(const std::string& path);
  void OnAppAbout();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CLitmarkApp& m_app;
  CMainFrame& m_frame;
  FileChooser& m_chooser;
};
