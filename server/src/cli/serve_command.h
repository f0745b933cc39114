// The command line of zelvora-server: serve, admin, seed-demo.
#pragma once

#include <string>
#include <vector>

namespace zserver {

// Each returns the process exit code.
int ServeCommand(const std::vector<std::string>& args);
int AdminCommand(const std::vector<std::string>& args);
int SeedDemoCommand(const std::vector<std::string>& args);

}  // namespace zserver
