#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "app/file_bytes.h"

/// How the document opens the files it reads: at Open, Import, a recovery
/// file, and the old file a backup copies. Another program may change a
/// file at any moment of such a read; an opener of a test's own changes it
/// at the moments that matter.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  /// Nothing, and the reason in error, as FileBytes::Open.
  virtual std::optional<FileBytes> Open(const std::string& path, std::error_code* error) = 0;
  /// Told when the checks of the bytes Open gave for path (binary, hash)
  /// are done and their text is read next.
  virtual void ReadingNext(const std::string& /*path*/) {}
};

/// The files as the system has them.
class SystemFileOpener final : public FileOpener {
 public:
  std::optional<FileBytes> Open(const std::string& path, std::error_code* error) override {
    return FileBytes::Open(path, error);
  }
};
