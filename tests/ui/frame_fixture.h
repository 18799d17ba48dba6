#pragma once

// The whole program started as the desktop starts it, in a program directory
// of its own (LITMARK_HOME = a temporary folder), with recorded messages and
// scripted file choosers instead of boxes and dialogs.

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QWindow>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "recording_messages.h"
#include "scripted_chooser.h"
#include "test_folder.h"
#include "ui/init_instance.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"

inline constexpr char kThreeRecords[] =
    "@string{acm = {ACM Press}}\n"
    "@string{ieee = {IEEE}}\n"
    "@article{smith99, author = {Anna Smith}, title = {One}, journal = acm, year = 1999}\n"
    "@book{jones01, author = {Bert Jones}, title = {Two}, publisher = ieee, year = 2001}\n"
    "@article{brown03, author = {Carl Brown}, title = {Three}, journal = {J}, year = 2003}\n";

/// Settings of a program that keeps one document: Open and the like replace
/// the window's document instead of opening another window.
inline constexpr char kOneDocumentIni[] = "[Settings]\nOpen In New Window=FALSE\n";

class FrameFixture : public TestFolder {
 public:
  /// ini: the settings file's text before start-up (empty: first start).
  explicit FrameFixture(const std::string& ini = {}) {
    QVERIFY(FolderIsValid());
    qputenv("LITMARK_HOME", FolderPath().toUtf8());
    if (!ini.empty()) WriteFile("litmark.ini", ini);
    m_app = std::make_unique<CLitmarkApp>(m_messages, m_chooser, m_cursor);
  }
  ~FrameFixture() {
    m_messages.m_onStatus = nullptr;
    m_frame.reset();
    // The windows this program opened besides the first go before it.
    std::vector<QPointer<CMainFrame>> others;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* frame = qobject_cast<CMainFrame*>(window); frame && &frame->App() == m_app.get())
        others.emplace_back(frame);
    for (const QPointer<CMainFrame>& frame : others) delete frame.data();
    qunsetenv("LITMARK_HOME");
  }

  /// Starts as `litmark ARGS...` does; nullptr when start-up ended the program.
  CMainFrame* Start(const QStringList& args = {}) {
    const std::size_t statusesBefore = m_messages.m_statuses.size();
    m_frame = InitInstance(*m_app, m_messages, m_chooser, args);
    ConnectStatusBar(statusesBefore);
    return m_frame.get();
  }
  /// Starts with a file holding text open.
  CMainFrame& StartWith(const std::string& text, const std::string& name = "test.bib") {
    Start({ToQString(WriteFile(name, text))});
    return Frame();
  }

  /// Status texts reach the status bar as the program's own messages do:
  /// the last one of start-up once the window is there, then each at once.
  void ConnectStatusBar(std::size_t statusesBefore) {
    CMainFrame* frame = m_frame.get();
    if (!frame) return;
    m_messages.m_onStatus = [frame](const std::string& text) { frame->ShowStatusText(ToQString(text)); };
    if (m_messages.m_statuses.size() > statusesBefore)
      frame->ShowStatusText(ToQString(m_messages.m_statuses.back()));
  }

  CMainFrame& Frame() { return *m_frame; }
  /// The title as the desktop shows it (with Qt's mark of unsaved changes
  /// in place of "[*]").
  QString ShownTitle() const {
    const QWindow* window = m_frame->windowHandle();
    return window ? window->title() : m_frame->windowTitle();
  }
  /// Makes the window the active one, as keys only reach an active window.
  void Activate() {
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    m_frame->UpdateCommandStates();
  }
  CLitmarkDoc& Doc() { return m_app->Document(); }
  CSettingsFile& Settings() { return m_app->Settings(); }
  /// Closes the window as the desktop would; true when it closed.
  bool Close() { return m_frame->close(); }
  void Destroy() {
    m_messages.m_onStatus = nullptr;
    m_frame.reset();
  }


  /// Runs a command as its menu item or button does (the action must be
  /// enabled, as on screen).
  void Trigger(int id) {
    m_frame->UpdateCommandStates();
    QAction* action = m_frame->Action(id);
    QVERIFY(action != nullptr);
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("command %1 disabled").arg(id)));
    action->trigger();
  }

  RecordingMessages m_messages;
  ScriptedChooser m_chooser;
  NoWaitCursor m_cursor;
  std::unique_ptr<CLitmarkApp> m_app;
  std::unique_ptr<CMainFrame> m_frame;
};
