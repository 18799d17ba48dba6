#pragma once

// The core's desktop interfaces answered with Qt: message boxes captioned
// "Litmark", the desktop's file dialogs, its browser and viewers, and the
// wait cursor.

#include <QPointer>
#include <functional>
#include <QString>
#include <QWidget>

#include "app/desktop_interfaces.h"
#include "model/messages.h"

class QtMessages final : public Messages {
 public:
  /// Boxes are modal to parent (the main window once it exists); without
  /// one, to the active window.
  void SetParent(QWidget* parent) { m_parent = parent; }
  /// Where status texts go (the main window's status bar). The last one
  /// given while there was none (during start-up, before the window is
  /// shown) goes to the sink when it is set.
  void SetStatusSink(std::function<void(const std::string&)> sink);

  void Warning(const std::string& text) override;
  void Message(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool AskYesNoDefaultNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  Answer AskChoice(const std::string& text, const std::string& first,
                   const std::string& second) override;
  void Status(const std::string& text) override;

 private:
  QPointer<QWidget> m_parent;
  std::function<void(const std::string&)> m_statusSink;
  std::string m_strPendingStatus;
};

class QtFileChooser final : public FileChooser {
 public:
  void SetParent(QWidget* parent) { m_parent = parent; }

  std::optional<std::string> ChooseFileToOpen(const Request& request) override;
  std::optional<std::string> ChooseFileToSave(const Request& request) override;

 private:
  QPointer<QWidget> m_parent;
};

/// Web pages and documents opened by the desktop's browser and viewers
/// (the programs the user chose for them), never through a shell.
class QtLinkOpener final : public LinkOpener {
 public:
  bool OpenUrl(const std::string& url) override;
  bool OpenFile(const std::string& path) override;
};

class QtWaitCursor final : public WaitCursor {
 public:
  void Begin() override;
  void End() override;
};

/// A filter in the "Name|pattern|Name|pattern||" form as the desktop's file
/// dialog writes it: "Name (pattern);;Name (pattern)". "*.*" becomes "*",
/// so that "All Files" also shows files without an extension.
QString QtFileFilter(const std::string& filter);
