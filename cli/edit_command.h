#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"

/// litmark-cli edit INPUT [-o OUTPUT] [--keep-layout] [--set KEY.FIELD=TEXT]...
/// [--clear KEY.FIELD]... [--rename OLD=NEW]...: opens INPUT as the editor
/// does, makes each change in the record with that key, in the order given,
/// and saves as the editor saves (to INPUT itself without -o). An unknown
/// key or field name writes nothing. args begins with "edit". Returns the
/// exit status.
int RunEditCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   DocumentAtEnd atEnd);
