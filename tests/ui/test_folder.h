#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "ui/qt_text.h"

/// A temporary folder for one test's files, removed with them afterwards.
class TestFolder {
 public:
  bool FolderIsValid() const { return m_dir.isValid(); }
  QString FolderPath() const { return m_dir.path(); }

  /// Full path of a name inside the folder.
  std::string Path(const std::string& name) const {
    return ToStdString(m_dir.filePath(ToQString(name)));
  }
  /// Writes text to the named file and returns its path (empty on failure).
  std::string WriteFile(const std::string& name, const std::string& text) const {
    QFile file(m_dir.filePath(ToQString(name)));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text.data(), static_cast<qint64>(text.size()));
    return Path(name);
  }
  /// The named file's bytes (empty when it cannot be read).
  std::string ReadFile(const std::string& name) const {
    QFile file(m_dir.filePath(ToQString(name)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

 private:
  QTemporaryDir m_dir;
};
