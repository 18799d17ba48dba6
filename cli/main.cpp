/*
 * Tunes the heap, then hands the arguments without the program name to RunLitmarkCli and returns
 * its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/heap_growth.h"

int main(int argc, char** argv) {
  GrowHeapsInLargeSteps();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunLitmarkCli(args, std::cout, std::cerr, DocumentAtEnd::kLeftToTheSystem);
}
