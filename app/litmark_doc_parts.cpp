/*
 * Words the warnings for files that cannot be opened or read, tells binary data from text and
 * makes paths absolute.
 */
#include "app/litmark_doc_parts.h"

#include <filesystem>

#include "app/file_bytes.h"
#include "model/encoding.h"
#include "model/text.h"

namespace litmark_doc {

using text::FillIn;

constexpr std::string_view kChangedWhileRead =
    "The file %1 was changed by another program while it was read.";

std::string WithPathAndReason(std::string_view message, const std::string& path,
                              const std::error_code& reason) {
  std::string text(message);
  text += '\n';
  text += path;
  if (reason) text += ": " + reason.message();
  return text;
}

std::string CannotReadText(const std::string& path, const std::error_code& reason) {
  // This reason gets a sentence of its own; any other is appended to the general message after the
  // path.
  if (reason == NotARegularFile()) return FillIn(kNotARegularFile, {path});
  return WithPathAndReason(kCannotOpen, path, reason);
}

std::string ReadTroubleText(const std::string& path, const std::error_code& trouble) {
  if (trouble == ChangedWhileRead()) return FillIn(kChangedWhileRead, {path});
  return FillIn("Could not read %1: %2", {path, trouble.message()});
}

/// How much of a file is looked at for the zero bytes of a binary file.
constexpr std::size_t kBinaryProbeSize = 64 * 1024;

// Only the first 64 KiB count: a zero byte at offset 65535 is found, one at 65536 is not. Shorter
// input is searched whole, and empty input is not binary.
bool LooksBinary(std::string_view bytes) {
  // UTF-16 holds a zero byte in every Latin letter.
  return bytes.substr(0, kBinaryProbeSize).find('\0') != std::string_view::npos &&
         !text::IsMarkedUtf16(bytes);
}

std::string AbsolutePath(const std::string& path) {
  // An empty path stays empty instead of being resolved against the current directory.
  if (path.empty()) return path;
  std::error_code error;
  // The overload with an error code reports failure without throwing a filesystem error, so the
  // path can be returned as it came.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

}  // namespace litmark_doc
