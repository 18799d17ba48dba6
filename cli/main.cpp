#include <iostream>
#include <string>
#include <vector>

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
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunLitmarkCli(args, std::cout, std::cerr, kDocumentAtEnd);
}
