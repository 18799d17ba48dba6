#pragma once

// What the document and the application need from the desktop besides
// messages (model/messages.h): file choosers, the wait cursor and the
// desktop's own programs for web pages and documents.

#include <optional>
#include <string>

class FileChooser {
 public:
  struct Request {
    std::string title;          // empty: the desktop's default title
    std::string filter;         // "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||"
    std::string defaultSuffix;  // ".bib"
    std::string initialPath;
  };
  virtual ~FileChooser() = default;
  /// An existing file chosen by the user; nothing when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const Request& request) = 0;
  /// A file name to save to (the chooser asks before replacing a file);
  /// nothing when cancelled.
  virtual std::optional<std::string> ChooseFileToSave(const Request& request) = 0;
};

class WaitCursor {
 public:
  virtual ~WaitCursor() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

/// Shows the wait cursor for as long as it lives.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(WaitCursor& cursor) : m_cursor(cursor) { m_cursor.Begin(); }
  ~WaitCursorScope() { End(); }
  void End() {
    if (m_bActive) m_cursor.End();
    m_bActive = false;
  }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  WaitCursor& m_cursor;
  bool m_bActive = true;
};

class NoWaitCursor final : public WaitCursor {
 public:
  void Begin() override {}
  void End() override {}
};

/// Hands a web address or a local document to the desktop, which opens it
/// with the user's browser or viewer. Nothing is ever run through a shell.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  /// An absolute URL; false when the desktop could not open it.
  virtual bool OpenUrl(const std::string& url) = 0;
  /// An absolute path of an existing file; false when the desktop could not
  /// open it.
  virtual bool OpenFile(const std::string& path) = 0;
};
