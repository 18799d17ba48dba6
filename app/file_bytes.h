#pragma once

#include <optional>
#include <string>

/// The whole content of a file as raw bytes; nothing when it cannot be
/// opened or read (missing, a folder, no permission, a read error).
std::optional<std::string> ReadFileBytes(const std::string& path);
