#include "ui/window_list.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "ui/main_frame.h"

namespace windows {

namespace {

/// How far a new window stands from the one it was opened from, so that
/// the one behind still shows its title.
constexpr QPoint kCascade(32, 32);

}  // namespace

std::vector<CMainFrame*> OpenWindows() {
  std::vector<CMainFrame*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* frame = qobject_cast<CMainFrame*>(widget);
    if (frame && frame->isVisible()) shown.push_back(frame);
  }
  std::sort(shown.begin(), shown.end(), [](const CMainFrame* a, const CMainFrame* b) {
    return a->WindowNumber() < b->WindowNumber();
  });
  return shown;
}

CMainFrame* WindowWithFile(CMainFrame& any, const std::string& path) {
  const CLitmarkDoc* holder = any.App().FindDocument(path);
  if (!holder) return nullptr;
  for (CMainFrame* frame : OpenWindows())
    if (&frame->Document() == holder) return frame;
  return nullptr;  // the document of a window that is closing
}

CMainFrame* OpenNewWindow(CMainFrame& from) {
  return OpenInNewWindow(from, [](CLitmarkDoc&) { return true; });
}

CMainFrame* OpenInNewWindow(CMainFrame& from, const std::function<bool(CLitmarkDoc&)>& open) {
  CLitmarkApp& app = from.App();
  CLitmarkDoc& document = app.CreateDocument();
  if (!document.OnNewDocument() || !open(document)) {
    app.CloseDocument(document);
    return nullptr;
  }
  auto* frame =
      new CMainFrame(app, document, from.GetMessages(), from.Chooser(), from.FormFactory());
  frame->CloseDocumentWithWindow();
  QRect geometry = from.isMaximized() ? from.normalGeometry() : from.geometry();
  geometry.translate(kCascade);
  // Within the screen: a window cascaded off its edge is a window lost.
  if (const QScreen* screen = from.screen()) {
    const QRect available = screen->availableGeometry();
    if (!available.contains(geometry.bottomRight())) geometry.moveTopLeft(available.topLeft());
  }
  frame->setGeometry(geometry);
  frame->show();  // its views were made for the document as open has left it
  Activate(*frame);
  return frame;
}

void Activate(CMainFrame& window) {
  if (window.isMinimized()) window.showNormal();
  window.raise();
  window.activateWindow();
}

bool CloseAll() {
  std::vector<CMainFrame*> open = OpenWindows();
  if (CMainFrame* current = Current()) {
    std::erase(open, current);
    open.insert(open.begin(), current);
  }
  for (CMainFrame* frame : open) {
    // A window that asked its question is brought up first, so that the
    // user sees which document the question is about.
    Activate(*frame);
    if (!frame->close()) return false;
  }
  return true;
}

CMainFrame* Current() {
  if (auto* active = qobject_cast<CMainFrame*>(QApplication::activeWindow())) return active;
  const std::vector<CMainFrame*> open = OpenWindows();
  return open.empty() ? nullptr : open.back();
}

}  // namespace windows
