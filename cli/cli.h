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

/// What becomes of the opened document when a command has finished. A
/// program that ends right after can leave its memory to the system, which
/// takes it back at once; freeing a large database piece by piece takes a
/// noticeable part of a whole run.
enum class DocumentAtEnd { kFreed, kLeftToTheSystem };

/// Runs litmark-cli with args (without the program name). Output bytes go
/// to out, messages and usage errors to err. Returns the exit status.
int RunLitmarkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  DocumentAtEnd atEnd = DocumentAtEnd::kFreed);
