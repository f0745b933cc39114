/*
 * Turns the arguments of the serve command into ServerOptions, creates a WashServer from them and
 * blocks in its Run until that returns. Arguments are read in one pass, and checks that need the
 * whole command line follow it, so the flags may come in any order. Exit code 2 means a bad
 * command line, 1 a server that could not be created or whose run failed, 0 a normal end. SIGINT
 * and SIGTERM reach the running server through a file-level pointer.
 */
#include "cli/serve_command.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "http/wash_server.h"
#include "util/text.h"

namespace zserver {
namespace {

// Not owned: ServeCommand holds the server and sets this only around Run. Null means a signal has
// nothing to stop.
WashServer* g_running = nullptr;

void StopOnSignal(int) {
  if (g_running) g_running->Stop();
}

void PrintServeUsage() {
  std::fprintf(stderr,
               "usage: zelvora-server serve --db FILE|postgresql://... --port N [--bind 127.0.0.1]\n"
               "         [--dataset /test=FILE]... [--photos DIR]\n"
               "         [--allow-clock-override | --allow-clock-override=/test|/ ...]\n"
               "         [--threads N] [--smtp URL --smtp-from ADDRESS] [--public-url URL]\n"
               "         [--trusted-proxy ADDRESS]\n"
               "  SMTP login: ZELVORA_SMTP_USER and ZELVORA_SMTP_PASSWORD in the environment\n");
}

}  // namespace

int ServeCommand(const std::vector<std::string>& args) {
  ServerOptions options;
  // Stays negative unless --port is given, so the range check below also catches a missing port.
  options.port = -1;
  std::string db;
  std::vector<std::string> override_bases;  // "/" stands for the production dataset
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the flag's value and advances i past it; at the end of the
    // list it gives an empty string.
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--db") db = next();
    else if (a == "--port") options.port = static_cast<int>(ParseInt(next()).value_or(-1));
    else if (a == "--bind") options.bind = next();
    else if (a == "--photos") options.photos_dir = next();
    else if (a == "--allow-clock-override") options.allow_clock_override = true;
    else if (a.rfind("--allow-clock-override=", 0) == 0) override_bases.push_back(a.substr(a.find('=') + 1));
    else if (a == "--threads") options.threads = static_cast<int>(ParseInt(next()).value_or(-1));
    else if (a == "--smtp") options.smtp_url = next();
    else if (a == "--smtp-from") options.smtp_from = next();
    else if (a == "--public-url") options.public_url = next();
    else if (a == "--trusted-proxy") options.trusted_proxy = next();
    else if (a == "--dataset") {
      std::string dataset_arg = next();
      // Splits at the first '=', so "/test=a=b" gives base "/test" and file "a=b".
      size_t eq = dataset_arg.find('=');
      if (eq == std::string::npos || eq == 0 || dataset_arg[0] != '/' || eq + 1 == dataset_arg.size()) {
        std::fprintf(stderr, "--dataset takes /BASE=FILE\n");
        return 2;
      }
      options.datasets.push_back({dataset_arg.substr(0, eq), dataset_arg.substr(eq + 1)});
    } else {
      PrintServeUsage();
      return 2;
    }
  }
  if (options.threads < 1 || options.threads > 256) {
    std::fprintf(stderr, "--threads takes a whole number from 1 to 256\n");
    return 2;
  }
  if (db.empty() || options.port < 0 || options.port > 65535) {
    PrintServeUsage();
    return 2;
  }
  // The --db dataset goes first, with an empty base path, whatever the order of the flags.
  options.datasets.insert(options.datasets.begin(), DatasetOptions{"", db});
  // Runs once the list is complete, so an override may precede the --dataset it names. A base that
  // matches nothing stops the start.
  for (const std::string& base : override_bases) {
    bool found = false;
    for (DatasetOptions& d : options.datasets) {
      if (d.base_path == base || (base == "/" && d.base_path.empty())) {
        d.allow_clock_override = true;
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "--allow-clock-override=%s names no dataset\n", base.c_str());
      return 2;
    }
  }
  if (const char* user = std::getenv("ZELVORA_SMTP_USER")) options.smtp_username = user;
  if (const char* password = std::getenv("ZELVORA_SMTP_PASSWORD")) options.smtp_password = password;

  auto server = WashServer::Create(options);
  if (!server) {
    std::fprintf(stderr, "zelvora-server: %s\n", server.error().c_str());
    return 1;
  }
  // Set before the handlers are installed, and cleared after Run while the server still exists, so
  // that a late signal finds null and not a destroyed server.
  g_running = server.value().get();
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGTERM, StopOnSignal);
  Status run = server.value()->Run();
  g_running = nullptr;
  if (!run) {
    std::fprintf(stderr, "zelvora-server: %s\n", run.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace zserver
