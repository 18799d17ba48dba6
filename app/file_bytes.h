#pragma once

#include <optional>
#include <string>
#include <system_error>

/// The whole content of a file as raw bytes; nothing when it cannot be
/// opened or read (missing, a folder, no permission, a read error), and
/// then the system's reason in error when one is given.
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::error_code* error = nullptr);
