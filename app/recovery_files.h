#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ByteSink;

/// Copies of modified documents' text, written while they are edited so
/// that a crash loses at most the last minutes of work. They lie in one
/// folder, each named from its document's path ("<hash>-<file name>"), so
/// two documents never share one; an untitled document has none, and its
/// copy is named from the process instead ("untitled-<pid>.bib", and
/// "untitled-<pid>-<n>.bib" for the untitled document of the process's
/// window number n).
class RecoveryFiles {
 public:
  explicit RecoveryFiles(std::string folder, int untitledNumber = 0);

  /// The recovery file of the document saved at docPath (an absolute path);
  /// for an empty docPath, that of this untitled document.
  std::string PathFor(const std::string& docPath) const;

  /// Replaces the document's recovery file with the bytes produce writes,
  /// with the safe save. The file gets the permissions of the database it
  /// copies; the folder is made when missing and is the user's alone (0700)
  /// before anything is written into it. False when that cannot be had.
  [[nodiscard]] bool Write(const std::string& docPath,
                           const std::function<void(ByteSink&)>& produce) const;
  void Remove(const std::string& docPath) const;

  struct Found {
    std::string path;
    std::int64_t modifiedNs = 0;
  };
  /// The document's recovery file, when there is one. A save of the
  /// document removes it, so one that is there holds changes made after the
  /// program last saved the file, whatever time the file now has.
  std::optional<Found> Find(const std::string& docPath) const;
  /// The newest recovery file of an untitled document whose program no
  /// longer runs.
  std::optional<Found> LeftByUntitled() const;
  /// Renames a recovery file left by another program's untitled document to
  /// this process's, so that the next autosave replaces it.
  [[nodiscard]] bool Adopt(const Found& found) const;

  /// A recovery file's time as the question shows it: local "YYYY-MM-DD HH:MM".
  static std::string TimeText(std::int64_t modifiedNs);

 private:
  [[nodiscard]] bool MakeFolderPrivate() const;

  std::string m_strFolder;  // with a trailing separator
  int m_nUntitled;          // which of the process's untitled documents
};
