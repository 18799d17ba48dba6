/*
 * Decodes the arguments into a list of files and recognizes a help or version option only when it
 * stands alone.
 */
#include "ui/command_line.h"

#include <QFile>

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) line.files << QFile::decodeName(argv[i]);
  if (!line.files.isEmpty() && line.files.front() == QStringLiteral("--")) {
    line.files.removeFirst();
    return line;
  }
  if (line.files.size() != 1) return line;
  const QString& only = line.files.front();
  if (only == QStringLiteral("--help") || only == QStringLiteral("-h"))
    line.request = CommandLine::Request::Help;
  else if (only == QStringLiteral("--version"))
    line.request = CommandLine::Request::Version;
  // An option is not a file. The reference only dies with the list, so this follows the
  // comparisons.
  if (line.request != CommandLine::Request::Run) line.files.clear();
  return line;
}
