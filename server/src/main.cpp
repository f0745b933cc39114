// zelvora-server: the reference wash-management server.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/serve_command.h"
#include "util/openmp_limit.h"

int main(int argc, char** argv) {
  // The limit is applied before any argument is parsed, and only for serve; the other commands
  // start without it.
  if (argc > 1 && std::string(argv[1]) == "serve") zserver::LimitOpenMpThreads(argv);
  // The command itself is left out: "serve --port 80" gives argc 4 and args {"--port", "80"}. With
  // argc 1 the range begins and ends at argv + 1, so args is empty.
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
  // A missing or unknown command ends here with a failing status.
  return 2;
}
