// Each worker of the server reads photos with a Tesseract instance of its
// own; Tesseract's OpenMP threads on top of that only spin against each
// other, and on a busy machine a photo then waits for threads that are not
// running. The OpenMP runtime reads its limit when it loads, so a program
// that runs the server sets the limit and starts itself once more; when that
// fails it runs as it is.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace zserver {

inline void LimitOpenMpThreads(char** argv) {
  if (std::getenv("OMP_THREAD_LIMIT") != nullptr) return;
  if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
  execv("/proc/self/exe", argv);
}

}  // namespace zserver
