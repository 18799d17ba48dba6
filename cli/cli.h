#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// Exit statuses of litmark-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written; find: no match
inline constexpr int kExitUsage = 2;

/// The text printed by --help (and, on a usage error, to standard error).
extern const std::string_view kCliUsage;

/// Runs litmark-cli with args (without the program name). Output bytes go
/// to out, messages and usage errors to err. Returns the exit status.
int RunLitmarkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
