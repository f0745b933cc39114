// zelvora-server: the reference wash-management server.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/serve_command.h"

namespace {

// Each worker reads photos with a Tesseract instance of its own; Tesseract's
// OpenMP threads on top of that only spin against each other. The OpenMP
// runtime reads its limit when it loads, so the server sets the limit and
// starts itself once more; when that fails it runs as it is.
void LimitOpenMpThreads(char** argv) {
  if (std::getenv("OMP_THREAD_LIMIT") != nullptr) return;
  if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
  execv("/proc/self/exe", argv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "serve") LimitOpenMpThreads(argv);
  std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "serve") return zserver::ServeCommand(args);
  if (command == "admin") return zserver::AdminCommand(args);
  if (command == "seed-demo") return zserver::SeedDemoCommand(args);
  std::fprintf(stderr,
               "usage: zelvora-server serve|admin|seed-demo ...\n"
               "  zelvora-server serve --db FILE|postgresql://... --port N [--bind ADDRESS] [--dataset /test=FILE]\n"
               "                       [--photos DIR] [--allow-clock-override]\n"
               "  zelvora-server admin --db FILE help\n"
               "  zelvora-server seed-demo --db FILE --accounts FILE\n");
  return 2;
}
