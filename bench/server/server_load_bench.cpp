// Requests per second of the two requests every wash makes, over loopback:
// the plate lookup ("getproducts.php" findplate) and the wash record
// ("setservice.php"). The server runs in-process on a fresh SQLite database
// with 2,000 fleet vehicles; each client thread keeps one connection and its
// own logged-in device. Every run is bounded by a fixed number of requests.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "auth/password_hash.h"
#include "endpoints/dataset.h"
#include "http/wash_server.h"
#include "storage/repository.h"
#include "util/text.h"

namespace {

using zserver::CompanyRecord;
using zserver::ProductRecord;
using zserver::Store;

constexpr int kVehicles = 2000;
constexpr int kMaxClients = 4;

struct LoadServer {
  std::filesystem::path dir;
  std::unique_ptr<zserver::WashServer> server;
  int port = 0;
  int64_t fleet = 0, wash = 0;
  std::vector<int64_t> products;  // product id of vehicle i, plate 3000000 + i
  std::string error;

  ~LoadServer() {
    if (server) server->Stop();
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::string PlateOf(int vehicle) { return std::to_string(3000000 + vehicle); }

bool Seed(LoadServer& s) {
  auto hash = zserver::HashPassword("bench-password", zserver::HashCost::Minimal());
  if (!hash) return false;
  zserver::Status status = s.server->dataset(0).repo->Transact([&](Store& store) {
    CompanyRecord fleet;
    fleet.type = "type0";
    fleet.name = "Bench Fleet";
    CompanyRecord wash;
    wash.type = "type1";
    wash.name = "Bench Wash";
    wash.invalidhours = wash.invalidphotohours = "0";
    auto f = store.InsertCompany(fleet);
    auto w = store.InsertCompany(wash);
    if (!f || !w) return false;
    s.fleet = f.value();
    s.wash = w.value();
    if (!store.InsertUser({0, "bench.wash", hash.value(), s.wash, "administrator"})) return false;
    ProductRecord def;
    def.company_id = s.fleet;
    def.plate = zserver::kDefaultPlate;
    def.servicetype = "2";
    def.producttype = "1";
    def.period = "4";
    def.maxservices = "20";
    if (!store.InsertProduct(def)) return false;
    for (int i = 0; i < kVehicles; ++i) {
      ProductRecord p;
      p.company_id = s.fleet;
      p.plate = PlateOf(i);
      auto id = store.InsertProduct(p);
      if (!id) return false;
      s.products.push_back(id.value());
    }
    return true;
  });
  return status.ok() && s.products.size() == kVehicles;
}

LoadServer& Server() {
  static LoadServer s;
  static std::once_flag once;
  std::call_once(once, [] {
    s.dir = std::filesystem::temp_directory_path() / ("zserver-load-" + zserver::RandomHex(8));
    std::filesystem::create_directories(s.dir);
    zserver::ServerOptions options;
    options.datasets = {{"", (s.dir / "load.db").string()}};
    options.threads = 8;
    options.log_requests = false;
    options.hash_cost = zserver::HashCost::Minimal();
    auto server = zserver::WashServer::Create(options);
    if (!server) {
      s.error = server.error();
      return;
    }
    s.server = std::move(server.value());
    auto port = s.server->Start();
    if (!port) {
      s.error = port.error();
      return;
    }
    s.port = port.value();
    if (!Seed(s)) s.error = "seeding the benchmark database failed";
  });
  return s;
}

// One connection and one logged-in device per client thread.
struct Client {
  std::unique_ptr<httplib::Client> http;
  std::string finger;
};

bool Connect(const LoadServer& s, int thread, Client& client) {
  client.http = std::make_unique<httplib::Client>("127.0.0.1", s.port);
  client.http->set_keep_alive(true);
  client.http->set_tcp_nodelay(true);
  client.finger = "bench-device-" + std::to_string(thread) + "-" + zserver::RandomHex(4);
  auto r = client.http->Post("/api/vorindel/authenticate.php",
                             httplib::Params{{"finger", client.finger},
                                             {"username", "bench.wash"},
                                             {"password", "bench-password"}});
  return r && r->body.find("\"valid\":\"1\"") != std::string::npos;
}

void BM_FindPlate(benchmark::State& state) {
  LoadServer& s = Server();
  Client client;
  if (!s.error.empty() || !Connect(s, state.thread_index(), client)) {
    state.SkipWithError(s.error.empty() ? "login failed" : s.error.c_str());
    return;
  }
  int vehicle = state.thread_index() * 397;
  int64_t refused = 0;
  for (auto _ : state) {
    auto r = client.http->Post("/api/vorindel/getproducts.php",
                               httplib::Params{{"finger", client.finger},
                                               {"command", "findplate"},
                                               {"licenseplate", PlateOf(vehicle++ % kVehicles)}});
    if (!r || r->body.find("\"code\":\"OK\"") == std::string::npos) ++refused;
  }
  state.counters["requests_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = static_cast<double>(refused);
}
BENCHMARK(BM_FindPlate)->Threads(1)->Threads(kMaxClients)->Iterations(1000)->UseRealTime();

// Each request records a wash of another vehicle, so that none is a repeat
// within the two minutes that the repeat protection answers from memory.
void BM_SetService(benchmark::State& state) {
  LoadServer& s = Server();
  Client client;
  if (!s.error.empty() || !Connect(s, state.thread_index(), client)) {
    state.SkipWithError(s.error.empty() ? "login failed" : s.error.c_str());
    return;
  }
  static std::atomic<int> next_vehicle{0};
  int64_t refused = 0;
  for (auto _ : state) {
    const int vehicle = next_vehicle++ % kVehicles;
    auto r = client.http->Post("/api/vorindel/setservice.php",
                               httplib::Params{{"finger", client.finger},
                                               {"productid", std::to_string(s.products[static_cast<size_t>(vehicle)])},
                                               {"companyid", std::to_string(s.fleet)},
                                               {"companyname", "Bench Fleet"},
                                               {"servicetype", "2"},
                                               {"producttype", "1"},
                                               {"serviceprovider", std::to_string(s.wash)},
                                               {"serviceprovidername", "Bench Wash"},
                                               {"licenseplate", PlateOf(vehicle)},
                                               {"inputtype", "manu"}});
    if (!r || r->body.find("\"code\":\"OK\"") == std::string::npos) ++refused;
  }
  state.counters["requests_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = static_cast<double>(refused);
}
BENCHMARK(BM_SetService)->Threads(1)->Threads(kMaxClients)->Iterations(500)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
