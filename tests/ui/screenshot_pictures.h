#pragma once

// What the programs that take pictures of the windows for looking at by eye
// share: a file chooser that never answers, and the saving of each picture
// as NAME.png (the window alone) and NAME-screen.png (the whole screen).

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <string>

#include "app/desktop_interfaces.h"

namespace pictures {

class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

/// The folder the pictures go to, set once from the command line.
inline QString& Folder() {
  static QString folder;
  return folder;
}

inline void Write(const QPixmap& picture, const QString& name) {
  const QString path = QDir(Folder()).filePath(name + QStringLiteral(".png"));
  if (!picture.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

inline void Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  QTest::qWait(200);
  Write(widget->grab(), name);
  // The window manager frames and places a window once it is mapped.
  if (QTest::qWaitForWindowExposed(widget->window())) QTest::qWait(300);
  if (QScreen* screen = widget->window()->screen())
    Write(screen->grabWindow(0), name + QStringLiteral("-screen"));
}

}  // namespace pictures
