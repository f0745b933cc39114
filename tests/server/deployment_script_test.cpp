// The deployment script itself (deploy/zelvora-deploy): each test starts a
// deployment of its own, in a folder of its own, of the server program that
// ZELVORA_TEST_DEPLOY_SERVER names (it needs PostgreSQL's server programs and
// nginx). Start answers with success only when each of its processes serves;
// the throw-away cluster is reached through its private socket alone; a
// killed process comes back by itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "util/text.h"

namespace zserver::testing {
namespace {

// A program of the test that holds a port on loopback.
class PortHolder {
 public:
  explicit PortHolder(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 4) == 0;
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~PortHolder() { ::close(fd_); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool bound() const { return bound_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool bound_ = false;
};

// Whether something accepts TCP connections on 127.0.0.1:`port`.
bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

bool Alive(int64_t pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
  return true;
}

class DeploymentScriptTest : public ::testing::Test {
 protected:
  struct Outcome {
    int rc = -1;
    std::string output;  // stdout and stderr
  };

  void SetUp() override {
    const char* server = std::getenv("ZELVORA_TEST_DEPLOY_SERVER");
    if (server == nullptr || *server == '\0')
      GTEST_SKIP() << "needs ZELVORA_TEST_DEPLOY_SERVER=PATH of zelvora-server";
    server_ = server;
    dir_ = std::filesystem::temp_directory_path() / ("zelvora-deploy-test-" + RandomHex(8));
  }
  void TearDown() override {
    if (dir_.empty()) return;
    Run("stop");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // deploy/zelvora-deploy COMMAND --dir DIR ARGUMENTS.
  Outcome Run(const std::string& command, const std::string& arguments = "") {
    std::string line = std::string("'") + ZELVORA_DEPLOY_SCRIPT + "' " + command + " --dir '" +
                       dir_.string() + "' " + arguments + " 2>&1 </dev/null";
    Outcome out;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.output.append(buffer, n);
    int status = ::pclose(pipe);
    out.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  Outcome Start(const std::string& options) {
    return Run("start", "--server '" + server_ + "' --threads 2 " + options);
  }
  // A file of the deployment's folder, trimmed.
  std::string File(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  int64_t Number(const std::string& name) { return ParseInt(File(name)).value_or(0); }

  // The clock of the server at `port` answers.
  static bool Serves(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    auto r = client.Post("/api/vorindel/datetime.php", httplib::Params{{"command", "gettime"}});
    if (!r) return false;
    auto reply = nlohmann::json::parse(r->body, nullptr, false);
    return reply.is_object() && reply.value("code", "") == "OK";
  }

  std::string server_;
  std::filesystem::path dir_;
};

TEST_F(DeploymentScriptTest, TheThrowAwayClusterIsReachedOnlyThroughItsPrivateSocket) {
  Outcome started = Start("--processes 1");
  ASSERT_EQ(started.rc, 0) << started.output;
  const std::string pg = File("pg-dir");
  struct stat folder{};
  ASSERT_EQ(::stat(pg.c_str(), &folder), 0) << pg;
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the socket's folder " << pg;
  EXPECT_TRUE(std::filesystem::exists(pg + "/.s.PGSQL." + File("pg-port")));
  EXPECT_FALSE(Accepts(static_cast<int>(Number("pg-port")))) << "the cluster listens on TCP";
  EXPECT_TRUE(Serves(static_cast<int>(Number("port"))));
}

// Start fails, naming the process and showing the last lines of its log,
// unless each of its own processes is alive and serving.
TEST_F(DeploymentScriptTest, StartFailsUnlessEachOfItsProcessesServes) {
  PortHolder taken;
  ASSERT_TRUE(taken.bound());
  struct Case {
    std::string what, options, log_line;
  } cases[] = {
      {"its port held by another program", "--first-port " + std::to_string(taken.port()),
       "cannot bind to 127.0.0.1:" + std::to_string(taken.port())},
      {"a database it cannot reach", "--db 'postgresql://nobody@/nowhere?host=/nonexistent-zelvora'",
       "cannot connect to PostgreSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome started = Start("--processes 2 " + c.options);
    EXPECT_NE(started.rc, 0) << started.output;
    EXPECT_NE(started.output.find("server 1 "), std::string::npos) << started.output;
    EXPECT_EQ(started.output.find("server 2 "), std::string::npos) << started.output;
    EXPECT_NE(started.output.find(c.log_line), std::string::npos) << started.output;
    EXPECT_NE(Run("status").rc, 0) << "a deployment is left behind";
    Run("stop");
  }
}

// The folder of the throw-away cluster that `output` of start names.
std::string ClusterFolder(const std::string& output) {
  const std::string said = "through its socket in ";
  size_t at = output.find(said);
  if (at == std::string::npos) return "";
  at += said.size();
  return output.substr(at, output.find('\n', at) - at);
}

// A start that fails before its processes start undoes what it began: no
// cluster, no deployment left, and the next start starts; its log of the
// demo's seeding shows only its own errors.
TEST_F(DeploymentScriptTest, AFailedStartLeavesNothingBehind) {
  struct Case {
    std::string what, options, said;
  } cases[] = {
      {"the demo's seeding fails", "--seed-demo /nonexistent-zelvora-1.json", "seed-demo failed"},
      {"PostgreSQL does not start", "--threads 99999", "PostgreSQL did not start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome started = Run("start", "--server '" + server_ + "' --processes 2 " + c.options);
    EXPECT_NE(started.rc, 0) << started.output;
    EXPECT_NE(started.output.find(c.said), std::string::npos) << started.output;
    const std::string cluster = ClusterFolder(started.output);
    EXPECT_FALSE(cluster.empty()) << started.output;
    if (!cluster.empty()) {
      EXPECT_FALSE(std::filesystem::exists(cluster)) << cluster;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "processes"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pg-dir"));
  }
  Outcome again = Start("--processes 1 --seed-demo /nonexistent-zelvora-2.json");
  EXPECT_NE(again.rc, 0) << again.output;
  EXPECT_NE(again.output.find("nonexistent-zelvora-2"), std::string::npos) << again.output;
  EXPECT_EQ(again.output.find("nonexistent-zelvora-1"), std::string::npos)
      << "an earlier start's error shown again: " << again.output;
  Outcome started = Start("--processes 1");
  ASSERT_EQ(started.rc, 0) << started.output;
  EXPECT_TRUE(Serves(static_cast<int>(Number("port"))));
}

TEST_F(DeploymentScriptTest, TheNumberOfProcessesIsAPositiveWholeNumber) {
  for (const char* wrong : {"abc", "0", "-2", "3x", "''", "99999"}) {
    SCOPED_TRACE(wrong);
    Outcome started = Start(std::string("--processes ") + wrong);
    EXPECT_EQ(started.rc, 2) << started.output;
    EXPECT_NE(started.output.find("--processes"), std::string::npos) << started.output;
    EXPECT_EQ(started.output.find("--first-port"), std::string::npos)
        << "blames a port not given: " << started.output;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "processes"));
  }
}

// kill -9 of a process: it comes back by itself and serves; revive leaves a
// live process alone; stop stops it for good.
TEST_F(DeploymentScriptTest, AKilledProcessIsStartedAgainByItself) {
  Outcome started = Start("--processes 2");
  ASSERT_EQ(started.rc, 0) << started.output;
  const int64_t killed = Number("server-2.pid");
  ASSERT_TRUE(Alive(killed));
  ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
  const int port = static_cast<int>(Number("server-2.port"));
  int64_t again = 0;
  for (int waited = 0; waited < 600; ++waited) {
    again = Number("server-2.pid");
    if (again != killed && Alive(again) && Accepts(port)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(again, killed) << File("server-2.log");
  EXPECT_TRUE(Serves(port)) << File("server-2.log");
  EXPECT_NE(File("server-2.log").find("starting it again"), std::string::npos);

  Outcome revived = Run("revive");
  EXPECT_EQ(revived.rc, 0) << revived.output;
  EXPECT_EQ(Number("server-2.pid"), again) << "revive started a live process again";

  const int64_t first = Number("server-1.pid");
  Outcome stopped = Run("stop");
  ASSERT_EQ(stopped.rc, 0) << stopped.output;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // longer than the restarts' back-off
  EXPECT_FALSE(Alive(first));
  EXPECT_FALSE(Alive(again));
  EXPECT_FALSE(Accepts(port)) << "a process was started again after stop";
}

// kill -9 of a process's restart loop: status shows it, revive gives the
// running process a loop again without ending it, and that loop starts the
// process again when it dies.
TEST_F(DeploymentScriptTest, ReviveGivesAProcessWhoseLoopIsGoneALoopAgain) {
  Outcome started = Start("--processes 2");
  ASSERT_EQ(started.rc, 0) << started.output;
  const int64_t supervisor = Number("supervisor-1.pid");
  const int64_t server = Number("server-1.pid");
  ASSERT_TRUE(Alive(supervisor));
  ASSERT_EQ(::kill(static_cast<pid_t>(supervisor), SIGKILL), 0);
  for (int waited = 0; waited < 50 && Alive(supervisor); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Outcome status = Run("status");
  EXPECT_NE(status.output.find("restart loop is gone"), std::string::npos) << status.output;

  Outcome revived = Run("revive");
  EXPECT_EQ(revived.rc, 0) << revived.output;
  EXPECT_NE(revived.output.find("server 1 "), std::string::npos) << revived.output;
  EXPECT_EQ(Number("server-1.pid"), server) << "revive ended a process that served";
  EXPECT_TRUE(Alive(server));
  const int64_t loop = Number("supervisor-1.pid");
  EXPECT_NE(loop, supervisor);
  EXPECT_TRUE(Alive(loop));
  status = Run("status");
  EXPECT_EQ(status.output.find("restart loop is gone"), std::string::npos) << status.output;

  ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
  const int port = static_cast<int>(Number("server-1.port"));
  int64_t again = 0;
  for (int waited = 0; waited < 600; ++waited) {
    again = Number("server-1.pid");
    if (again != server && Alive(again) && Accepts(port)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(again, server) << File("server-1.log");
  EXPECT_TRUE(Serves(port)) << File("server-1.log");
}

// Revive tries every process that is down, and fails if any did not start.
TEST_F(DeploymentScriptTest, ReviveTriesEveryProcess) {
  Outcome started = Start("--processes 2");
  ASSERT_EQ(started.rc, 0) << started.output;
  std::vector<std::unique_ptr<PortHolder>> holders;
  for (int i : {1, 2}) {
    const std::string n = std::to_string(i);
    const int port = static_cast<int>(Number("server-" + n + ".port"));
    ASSERT_EQ(::kill(static_cast<pid_t>(Number("supervisor-" + n + ".pid")), SIGKILL), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(Number("server-" + n + ".pid")), SIGKILL), 0);
    for (int waited = 0; waited < 100 && Accepts(port); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holders.push_back(std::make_unique<PortHolder>(port));
    ASSERT_TRUE(holders.back()->bound());
  }
  Outcome revived = Run("revive");
  EXPECT_NE(revived.rc, 0) << revived.output;
  EXPECT_NE(revived.output.find("server 1 did not start again"), std::string::npos) << revived.output;
  EXPECT_NE(revived.output.find("server 2 did not start again"), std::string::npos) << revived.output;
}

TEST_F(DeploymentScriptTest, ReviveShowsTheLogOfAProcessThatDoesNotStartAgain) {
  Outcome started = Start("--processes 1");
  ASSERT_EQ(started.rc, 0) << started.output;
  const int port = static_cast<int>(Number("server-1.port"));
  // The process and what would start it again are gone, and its port is
  // taken by another program.
  const int64_t supervisor = Number("supervisor-1.pid");
  ASSERT_TRUE(Alive(supervisor));
  ASSERT_EQ(::kill(static_cast<pid_t>(supervisor), SIGKILL), 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(Number("server-1.pid")), SIGKILL), 0);
  for (int waited = 0; waited < 100 && Accepts(port); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  PortHolder holder(port);
  ASSERT_TRUE(holder.bound());
  Outcome revived = Run("revive");
  EXPECT_NE(revived.rc, 0) << revived.output;
  EXPECT_NE(revived.output.find("server 1 "), std::string::npos) << revived.output;
  EXPECT_NE(revived.output.find("cannot bind to 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << revived.output;
}

}  // namespace
}  // namespace zserver::testing
