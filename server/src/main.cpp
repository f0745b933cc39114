// zelvora-server: the reference wash-management server.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/serve_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "serve") return zserver::ServeCommand(args);
  if (command == "admin") return zserver::AdminCommand(args);
  if (command == "seed-demo") return zserver::SeedDemoCommand(args);
  std::fprintf(stderr,
               "usage: zelvora-server serve|admin|seed-demo ...\n"
               "  zelvora-server serve --db FILE --port N [--bind ADDRESS] [--photos DIR]\n"
               "  zelvora-server admin --db FILE help\n"
               "  zelvora-server seed-demo --db FILE --accounts FILE\n");
  return 2;
}
