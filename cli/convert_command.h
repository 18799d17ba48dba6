#pragma once

#include <ostream>
#include <string>
#include <vector>

/// litmark-cli convert [--from FORMAT] --to FORMAT [--partial] INPUT [-o
/// OUTPUT]: reads INPUT as an import reads it and writes its records in
/// another format. args begins with "convert". Returns the exit status;
/// a usage error is said on err with the usage text.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
