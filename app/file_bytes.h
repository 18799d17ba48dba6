#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "bibtex/text_reader.h"

class ByteSink;

/// The reason a read gives for a path that names something other than a
/// regular file (a folder, a device, a pipe, a socket). Such a thing may
/// give bytes without end or wait for ever for a writer, so it is looked at
/// without waiting and never read.
std::error_code NotARegularFile();

/// The reason FileBytes::Trouble gives when another program changed the
/// file while it was read.
std::error_code ChangedWhileRead();

/// Lets FileBytes map files. A mapped file that another program shortens,
/// or one whose page the system cannot read, faults at the first look at
/// such a page and would end the program; this installs the handler (of
/// SIGBUS, for the whole process) that reads such a page as zeros instead.
/// A program calls it once in main, before it starts any thread; without
/// it, files are read into memory. False when the handler could not be
/// installed.
[[nodiscard]] bool GuardMappedFiles();

/// The whole content of a regular file as raw bytes; nothing when it cannot
/// be opened or read (missing, not a regular file, no permission, a read
/// error), and then the reason in error when one is given.
[[nodiscard]] std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::error_code* error = nullptr);

/// A file's bytes for one read. A regular file is mapped into memory rather
/// than copied: its pages come from the system's cache of the file as they
/// are looked at, and the pages a read has passed are given back to it,
/// from where a later look fetches them again. So a large file never has to
/// be in the program's memory whole, beside what is read from it. Only
/// regular files are read (NotARegularFile); one that cannot be mapped (or
/// any, before GuardMappedFiles) is read into memory.
///
/// Another program may shorten or rewrite a mapped file while it is read,
/// and the system may fail to read one of its pages. The read does not fault
/// then: the bytes it cannot have read as zeros, and Trouble says so; its
/// caller must treat the bytes as not read.
class FileBytes final : public reader::PassedBytes {
 public:
  /// Nothing, and the reason in error, as ReadFileBytes.
  [[nodiscard]] static std::optional<FileBytes> Open(const std::string& path, std::error_code* error = nullptr);

  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() override;

  std::string_view View() const { return m_mapped ? std::string_view(m_mapped, m_size) : m_read; }

  void Passed(std::size_t from, std::size_t to) override;

  /// Writes all the bytes to out in steps, giving each step's pages back
  /// after it, so that copying a large file never holds it whole.
  void WriteTo(ByteSink& out);

  /// Why View's bytes may not be the file's, asked once the reads of them
  /// (on any thread) are over: ChangedWhileRead when the file's size or time
  /// is not what it was at Open, the system's reason (an input/output error)
  /// when a page could not be read, or nothing.
  [[nodiscard]] std::error_code Trouble() const;

 private:
  FileBytes() = default;

  const char* m_mapped = nullptr;
  std::size_t m_size = 0;
  int m_slot = -1;  // in the table of live mappings
  int m_fd = -1;    // the mapped file, whose size and time tell of a change
  std::int64_t m_modifiedNs = 0;  // the file's time at Open
  bool m_changedDuringCopy = false;  // a file read into memory
  std::string m_read;
};
