#include <iostream>
#include <string>
#include <vector>

#include "app/file_bytes.h"
#include "cli/cli.h"
#include "cli/heap_growth.h"

// Freeing the document at exit only costs time, unless a leak checker would
// report it.
#ifdef LITMARK_LEAK_CHECKED
constexpr DocumentAtEnd kDocumentAtEnd = DocumentAtEnd::kFreed;
#else
constexpr DocumentAtEnd kDocumentAtEnd = DocumentAtEnd::kLeftToTheSystem;
#endif

int main(int argc, char** argv) {
  GrowHeapsInLargeSteps();
  // Before any thread starts (a failure only costs the mapping of files).
  static_cast<void>(GuardMappedFiles());
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunLitmarkCli(args, std::cout, std::cerr, kDocumentAtEnd);
}
