#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"

/// The usage lines of the check command, for the program's usage text.
extern const std::string_view kCheckUsage;

/// litmark-cli check [--mode bibtex|biblatex] INPUT: opens INPUT as the
/// editor does and prints one line per finding of Check Database (record
/// number, key, field and the finding, separated by tabs). Returns 0 when
/// nothing is found, 1 when something is, 2 for wrong usage or an INPUT
/// that cannot be read. args begin with the command name.
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    DocumentAtEnd atEnd);
