// The HTTP server: every endpoint of every dataset under
// "<base>/api/vorindel/", body limits, one log line per request.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "auth/password_hash.h"
#include "clock/clock.h"
#include "util/result.h"

namespace zserver {

class GuardedServer;
struct ConnectionLimits;
struct Dataset;
class PhotoStore;
class ReaderPool;
class MailSender;

struct DatasetOptions {
  std::string base_path;  // "" or "/test"
  std::string db_path;  // a SQLite file or "postgresql://..."
  bool allow_clock_override = false;  // this dataset only
};

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  std::vector<DatasetOptions> datasets;
  std::string photos_dir;  // empty: photos are not kept
  bool allow_clock_override = false;  // every dataset
  int threads = 8;  // request threads, and the PostgreSQL connections of each dataset
  TimeSource time = SystemTimeSource();
  HashCost hash_cost = HashCost::Interactive();
  bool log_requests = true;
  std::string smtp_url, smtp_from, smtp_username, smtp_password;
  // How customers' phones reach the server ("https://wash.example.com"), for
  // the links sent to them; empty: http://BIND:PORT.
  std::string public_url;
  // The address of a proxy in front (nginx): a request from it counts as from
  // the last address of its X-Forwarded-For. Empty: no proxy is trusted.
  std::string trusted_proxy;
};

inline constexpr size_t kMaxFormBytes = 64 * 1024;
inline constexpr size_t kMaxPhotoBytes = 8 * 1024 * 1024;
inline constexpr size_t kMaxHeadBytes = 16 * 1024;
// From a connection's first byte (or its last reply) to the end of the
// request head, and to the end of the whole request.
inline constexpr int kHeadDeadlineSeconds = 10;
inline constexpr int kRequestDeadlineSeconds = 60;

class WashServer {
 public:
  static Result<std::unique_ptr<WashServer>> Create(ServerOptions options);
  ~WashServer();

  // Binds and serves on a thread of its own; returns the port.
  Result<int> Start();
  // Binds and serves on the calling thread until Stop().
  Status Run();
  void Stop();

  Dataset& dataset(size_t index) { return *datasets_[index]; }

 private:
  explicit WashServer(ServerOptions options);
  void RegisterRoutes();
  Result<int> Bind();
  ConnectionLimits Limits() const;

  ServerOptions options_;
  std::unique_ptr<GuardedServer> http_;
  std::vector<std::unique_ptr<Dataset>> datasets_;
  std::unique_ptr<PhotoStore> photos_;
  std::unique_ptr<ReaderPool> readers_;
  std::unique_ptr<MailSender> mail_;
  std::thread thread_;
};

}  // namespace zserver
