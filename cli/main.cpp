#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A large file is read on every core; each thread's heap then grows many
  // times, and every growth holds up the page faults of all the others.
  // Growing in large steps keeps the threads from waiting on each other.
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunLitmarkCli(args, std::cout, std::cerr);
}
