#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/// The id of a process that has ended, for files that name the process that
/// wrote them.
inline pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}
