#pragma once

#include <QStringList>

/// What the program's command line asks for. Every argument is the
/// program's own; after a first "--" none is taken for an option, so that a
/// file may be named "--help" or "-reverse".
struct CommandLine {
  enum class Request { Run, Help, Version };
  Request request = Request::Run;
  /// The file to open and the words of the search text after it.
  QStringList files;
};

/// Reads argv[1] ... argv[argc - 1], in the system's encoding of file names.
CommandLine ReadCommandLine(int argc, const char* const* argv);
