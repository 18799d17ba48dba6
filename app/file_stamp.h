#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bibtex/bib_writer.h"

/// What a document remembers of its file, to notice when another program
/// has changed it: size, modification time and a hash of the bytes.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t hash = 0;
  /// The file the document's name led to (FileTargetOf), for telling when
  /// a link has been put in its place; empty when not known.
  std::string target;
  bool operator==(const FileStamp&) const = default;
};

class FileBytes;

/// 64-bit hash of a file's bytes.
std::uint64_t HashBytes(std::string_view bytes);
/// HashBytes of bytes.View(), in steps that give each step's bytes back
/// after it, so that a large file is never in memory whole for it.
std::uint64_t HashFileBytes(FileBytes& bytes);

/// The stamp of the file at path, whose bytes are given (just read or just
/// written); nothing when the file is gone.
std::optional<FileStamp> StampOf(const std::string& path, std::uint64_t hash);

/// Whether the file at path now holds other bytes than when stamp was taken.
/// An unchanged size and time count as unchanged without reading; a new time
/// over the same size is compared by hash, so a file that was only touched
/// counts as unchanged, and stamp takes its new time, so that the next look
/// need not read it again. A file that is gone counts as unchanged: there is
/// nothing to overwrite or reload; one that shrinks while it is hashed
/// counts as changed.
bool ChangedOnDisk(const std::string& path, FileStamp& stamp);

/// ChangedOnDisk, but the bytes are compared by hash even when the size and
/// the time are those of the stamp: another program can keep both (a copy
/// that keeps times, a sync tool). For the moment before a save overwrites
/// the file, where a change that is missed is lost.
bool ContentChangedOnDisk(const std::string& path, FileStamp& stamp);

/// Passes bytes on to another sink and hashes them on the way.
class HashingSink final : public ByteSink {
 public:
  explicit HashingSink(ByteSink& out);
  ~HashingSink() override;
  HashingSink(const HashingSink&) = delete;
  HashingSink& operator=(const HashingSink&) = delete;

  void Write(std::string_view bytes) override;
  /// The hash of everything written so far, as HashBytes gives it.
  std::uint64_t Hash() const;

 private:
  struct State;
  ByteSink& m_out;
  std::unique_ptr<State> m_pState;
};
