#pragma once

#include <functional>
#include <string>
#include <system_error>

class ByteSink;

/// What a save does when the target's name is a symbolic link.
enum class AtLink {
  /// Replaces the file the link names; the link stays a link.
  Follow,
  /// Puts the new file in place of the link, which goes; the file it named
  /// is left as it was. For files the program only makes for itself (a
  /// backup, a print file), where a link is no choice of the user's and
  /// could lead the write to any file the user may write. A pipe, a socket
  /// or a device under the name is replaced as well.
  Replace,
};

/// Replaces the file at path with the bytes that produce writes, so that a
/// failure at any point leaves the file that was there untouched.
///
/// The bytes go to a new file without a name in the same folder (a named
/// temporary file where the file system has no unnamed ones), which is
/// flushed to disk, given a temporary name and renamed over the target; it
/// gets the target's permissions (and, where allowed, its owner). Temporary
/// files of earlier saves of the same target whose writing process is gone
/// (it was killed) are removed first. A symbolic link is treated as atLink
/// says. A target that exists but is not writable counts as write protected
/// and is refused. With AtLink::Follow a target that is neither a regular
/// file nor missing (a device, a pipe) is written directly, since it cannot
/// be replaced.
///
/// produce may throw (the sink throws when a write fails); SaveFileSafely
/// then removes the temporary file and returns false. Returns true when the
/// new file is in place; on failure error, when given, holds the system's
/// reason (left clear when produce failed for a reason of its own).
[[nodiscard]] bool SaveFileSafely(const std::string& path,
                                  const std::function<void(ByteSink&)>& produce,
                                  std::error_code* error = nullptr, AtLink atLink = AtLink::Follow);

/// SaveFileSafely, but the new file gets the permissions (and, where
/// allowed, the owner) of the file original instead of the target's: a copy
/// of a file must be no easier to read than the file itself.
[[nodiscard]] bool SaveCopySafely(const std::string& path, const std::string& original,
                                  const std::function<void(ByteSink&)>& produce,
                                  std::error_code* error = nullptr, AtLink atLink = AtLink::Follow);

/// Whether path itself is a symbolic link (whatever it names, if anything).
bool IsSymbolicLink(const std::string& path);

/// Follows symbolic links from path to the name that is not a link (which
/// may not exist). Gives path itself after too many links.
std::string ResolveSymlinks(const std::string& path);

/// Removes the temporary files that saves of path made beside it and left
/// behind because their process died: names of our own pattern
/// (".NAME.tmp-PID-NUMBER") whose process PID no longer runs.
void RemoveLeftoverTemporaries(const std::string& path);
