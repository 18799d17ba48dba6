/*
 * Resolves where a path leads now and compares that with the target recorded in a file stamp.
 */
#include "app/link_check.h"

#include <filesystem>
#include <system_error>

#include "app/file_stamp.h"
#include "app/safe_save.h"

std::string FileTargetOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  if (!error) return target.string();
  return std::filesystem::absolute(path, error).lexically_normal().string();
}

std::optional<std::string> NewLinkTarget(const std::string& path, const FileStamp& stamp) {
  // A stamp without a recorded target gives nothing to compare with, so no changed link is
  // reported.
  if (stamp.target.empty() || !IsSymbolicLink(path)) return std::nullopt;
  std::string target = FileTargetOf(path);
  if (target == stamp.target) return std::nullopt;
  return target;
}
