// Requests per second of the two requests every wash makes, over loopback:
// the plate lookup ("getproducts.php" findplate) and the wash record
// ("setservice.php"). The server runs in-process on a fresh SQLite database
// with 2,000 fleet vehicles; each client thread keeps one connection and its
// own logged-in device. Every run is bounded by a fixed number of requests.
// BM_OneDeviceManyWashes has one device record 20,000 washes, each of another
// vehicle, and reports the rate with the median and 99th percentile of one
// request, over all of them and over the first and the last thousand (a cost
// that grows with the device's washes shows there). With ZW_BENCH_SMOKE set
// (scripts/bench --smoke) it records 500. ZW_BENCH_DB may name an empty
// PostgreSQL database ("postgresql://...") to run on instead.
// BM_LongHistory records washes of vehicles that were washed 20,000 times in
// earlier periods, each alternating with a wash of a vehicle never washed
// before, and reports the median of each and their ratio (a cost that grows
// with a vehicle's washes shows there).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "auth/password_hash.h"
#include "clock/clock.h"
#include "endpoints/dataset.h"
#include "http/wash_server.h"
#include "storage/pg_connection.h"
#include "storage/repository.h"
#include "util/text.h"

namespace {

using zserver::CompanyRecord;
using zserver::ProductRecord;
using zserver::Store;

// Starts one server for the whole process, fills its database, and lets client threads post form
// requests to it while counting the answers that are not OK. The first benchmark to call Server()
// pays for start and seeding; later ones share that server and the washes already recorded in it.
// Each benchmark thread then logs in through Connect before its timed loop, because the requests
// carry the device name registered there. Setup errors are kept as text in LoadServer and turn
// into skipped benchmarks.
constexpr int kVehicles = 2000;
constexpr int kMaxClients = 4;

struct LoadServer {
  std::filesystem::path dir;
  std::unique_ptr<zserver::WashServer> server;
  int port = 0;
  int64_t fleet = 0, wash = 0;
  std::vector<int64_t> products;  // product id of vehicle i, plate 3000000 + i
  std::string error;

  // The server is stopped and destroyed before its directory is removed, so that the database is
  // no longer in use when its files go. The error_code overload keeps a failed removal from
  // throwing out of the destructor.
  ~LoadServer() {
    if (server) server->Stop();
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Gives 3000000 to 3001999, apart from the plates from 4000000 up that SeedManyVehicles uses.
std::string PlateOf(int vehicle) { return std::to_string(3000000 + vehicle); }

// Inserts everything in one transaction: the two companies first, because the user and the
// products refer to their ids. The user belongs to the wash company and has the credentials that
// Connect sends.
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
    // The fleet's entry under kDefaultPlate carries the service settings; the vehicles below set
    // only company and plate.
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
      // Position i must hold the id of PlateOf(i), since BM_SetService sends both for the same
      // vehicle.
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
    const char* db = std::getenv("ZW_BENCH_DB");
    options.datasets = {{"", db && *db ? std::string(db) : (s.dir / "load.db").string()}};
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

// Opens the connection and logs in a new device; the random suffix keeps a later run with the same
// thread number from reusing an earlier device. Keep-alive spares the timed requests a new TCP
// connection each, and no-delay stops small packets from being held back.
bool Connect(const LoadServer& s, int thread, Client& client) {
  client.http = std::make_unique<httplib::Client>("127.0.0.1", s.port);
  client.http->set_keep_alive(true);
  client.http->set_tcp_nodelay(true);
  client.finger = "bench-device-" + std::to_string(thread) + "-" + zserver::RandomHex(4);
  auto r = client.http->Post("/api/vorindel/authenticate.php",
                             httplib::Params{{"finger", client.finger},
                                             {"username", "bench.wash"},
                                             {"password", "bench-password"}});
  // A failed transport leaves `r` empty. The text must match exactly, so JSON with a space after
  // the colon would count as a failed login.
  return r && r->body.find("\"valid\":\"1\"") != std::string::npos;
}

void BM_FindPlate(benchmark::State& state) {
  LoadServer& s = Server();
  Client client;
  if (!s.error.empty() || !Connect(s, state.thread_index(), client)) {
    state.SkipWithError(s.error.empty() ? "login failed" : s.error.c_str());
    return;
  }
  // Spreads the starting points: four threads begin at vehicles 0, 397, 794 and 1191. The last one
  // passes 1999 within its 1000 requests and wraps to 0.
  int vehicle = state.thread_index() * 397;
  int64_t refused = 0;
  for (auto _ : state) {
    auto r = client.http->Post("/api/vorindel/getproducts.php",
                               httplib::Params{{"finger", client.finger},
                                               {"command", "findplate"},
                                               {"licenseplate", PlateOf(vehicle++ % kVehicles)}});
    if (!r || r->body.find("\"code\":\"OK\"") == std::string::npos) ++refused;
  }
  // The library adds up the counters of all threads and then divides by the elapsed time: four
  // threads with 1000 requests each in 2 seconds give 2000 per second. Refused requests are
  // included, so read the rate together with "failed".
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
  // Shared by all threads and kept between runs. The increment is atomic, so two threads never
  // draw the same number, and the four-thread run carries on at 500 where the single-thread run
  // stopped.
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

// Sets both the number of vehicles seeded and the number of iterations registered in main; the two
// must agree for each vehicle to be washed once.
int ManyWashes() { return std::getenv("ZW_BENCH_SMOKE") ? 500 : 20000; }

// Vehicles of their own for the device of many washes, so that none is a
// repeat that the server answers from memory.
bool SeedManyVehicles(LoadServer& s, std::vector<int64_t>& products) {
  zserver::Status status = s.server->dataset(0).repo->Transact([&](Store& store) {
    for (int i = 0; i < ManyWashes(); ++i) {
      ProductRecord p;
      p.company_id = s.fleet;
      // Numbered from the vector's size, so `products` must arrive empty: entry i then has plate
      // 4000000 + i, which the timed loop rebuilds from the index.
      p.plate = std::to_string(4000000 + static_cast<int>(products.size()));
      auto id = store.InsertProduct(p);
      if (!id) return false;
      products.push_back(id.value());
    }
    return true;
  });
  return status.ok();
}

// Picks the sample at the nearest rank without interpolating: for 20,000 values and 0.99 the
// position is 19799.01, which rounds to index 19799. Taking the vector by value leaves the
// caller's samples in request order.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

void BM_OneDeviceManyWashes(benchmark::State& state) {
  LoadServer& s = Server();
  Client client;
  std::vector<int64_t> products;
  // The order counts: after a failed start there may be no server to seed, so `error` is tested
  // first. Seeding and login both finish before the timed loop.
  if (!s.error.empty() || !SeedManyVehicles(s, products) || !Connect(s, 0, client)) {
    state.SkipWithError(s.error.empty() ? "seeding or login failed" : s.error.c_str());
    return;
  }
  std::vector<double> milliseconds;
  // Reserving up front keeps the vector from reallocating in the middle of the measured loop.
  milliseconds.reserve(products.size());
  int64_t refused = 0;
  size_t next = 0;
  for (auto _ : state) {
    const size_t vehicle = next++ % products.size();
    const auto start = std::chrono::steady_clock::now();
    auto r = client.http->Post("/api/vorindel/setservice.php",
                               httplib::Params{{"finger", client.finger},
                                               {"productid", std::to_string(products[vehicle])},
                                               {"companyid", std::to_string(s.fleet)},
                                               {"companyname", "Bench Fleet"},
                                               {"servicetype", "2"},
                                               {"producttype", "1"},
                                               {"serviceprovider", std::to_string(s.wash)},
                                               {"serviceprovidername", "Bench Wash"},
                                               {"licenseplate", std::to_string(4000000 + static_cast<int>(vehicle))},
                                               {"inputtype", "manu"}});
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!r || r->body.find("\"code\":\"OK\"") == std::string::npos) ++refused;
  }
  // In a full run the slices are requests 0 to 999 and 19000 to 19999. With only 500 samples both
  // slices cover the whole run, and the two medians are equal.
  const size_t part = std::min<size_t>(1000, milliseconds.size());
  const std::vector<double> first(milliseconds.begin(), milliseconds.begin() + static_cast<long>(part));
  const std::vector<double> last(milliseconds.end() - static_cast<long>(part), milliseconds.end());
  state.counters["requests_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["p50_ms"] = Percentile(milliseconds, 0.5);
  state.counters["p99_ms"] = Percentile(milliseconds, 0.99);
  state.counters["first_1000_p50_ms"] = Percentile(first, 0.5);
  state.counters["last_1000_p50_ms"] = Percentile(last, 0.5);
  state.counters["failed"] = static_cast<double>(refused);
}

// A logged-in device on an existing connection.
bool LogIn(httplib::Client& http, const std::string& finger) {
  auto r = http.Post("/api/vorindel/authenticate.php",
                     httplib::Params{{"finger", finger}, {"username", "bench.wash"}, {"password", "bench-password"}});
  return r && r->body.find("\"valid\":\"1\"") != std::string::npos;
}

struct HistorySize {
  int vehicles;  // of each kind, long history and none
  int devices;   // each records one wash of every vehicle
  int history;   // washes of each long-history vehicle before the run
};

HistorySize LongHistorySize() {
  return std::getenv("ZW_BENCH_SMOKE") ? HistorySize{2, 10, 500} : HistorySize{10, 100, 20000};
}

// Vehicles of a year's allowance that holds every wash of the run, the first
// half with `history` washes dated in the years before, six hours apart.
bool SeedHistories(LoadServer& s, const HistorySize& size, std::vector<int64_t>& washed,
                   std::vector<int64_t>& fresh) {
  zserver::Status status = s.server->dataset(0).repo->Transact([&](Store& store) {
    for (int i = 0; i < 2 * size.vehicles; ++i) {
      ProductRecord p;
      p.company_id = s.fleet;
      p.plate = std::to_string(5000000 + i);
      p.period = "7";
      p.maxservices = std::to_string(size.devices);
      auto id = store.InsertProduct(p);
      if (!id) return false;
      (i < size.vehicles ? washed : fresh).push_back(id.value());
      if (i >= size.vehicles) continue;
      for (int w = 0; w < size.history; ++w) {
        zserver::ServiceRecord wash;
        wash.product_id = id.value();
        wash.owner_company_id = s.fleet;
        wash.provider_company_id = s.wash;
        wash.provider_name = "Bench Wash";
        wash.plate = p.plate;
        wash.servicetype = "2";
        wash.producttype = "1";
        wash.inputtype = "manu";
        wash.creationdate = zserver::FormatLocal(631152000 + int64_t{w} * 6 * 3600);  // from 1990
        if (!store.InsertService(wash)) return false;
      }
    }
    return true;
  });
  return status.ok();
}

// A real history comes one wash a transaction over years, with the vacuum
// between; seeded in one transaction, it leaves each vehicle's kept totals
// with thousands of dead row versions on PostgreSQL, which no real history
// has. They go before the run.
bool VacuumPostgres() {
  const char* db = std::getenv("ZW_BENCH_DB");
  if (!db || !zserver::IsPostgresAddress(db)) return true;
  auto conn = zserver::PgConnection::Connect(db);
  return conn.ok() && conn.value()->Exec("VACUUM ANALYZE", "vacuum").ok();
}

void BM_LongHistory(benchmark::State& state) {
  LoadServer& s = Server();
  const HistorySize size = LongHistorySize();
  std::vector<int64_t> washed, fresh;
  httplib::Client http("127.0.0.1", s.port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  std::vector<std::string> devices;
  for (int d = 0; d < size.devices; ++d) devices.push_back("bench-history-" + std::to_string(d) + "-" + zserver::RandomHex(4));
  bool ready = s.error.empty() && SeedHistories(s, size, washed, fresh) && VacuumPostgres();
  for (const std::string& finger : devices) ready = ready && LogIn(http, finger);
  if (!ready) {
    state.SkipWithError(s.error.empty() ? "seeding or login failed" : s.error.c_str());
    return;
  }
  std::vector<double> long_ms, none_ms;
  int64_t refused = 0;
  size_t next = 0;
  for (auto _ : state) {
    // Pairs of a long-history vehicle and a fresh one, each pair by the same
    // device; every device records each vehicle once.
    const size_t pair = next / 2;
    const bool long_history = next % 2 == 0;
    ++next;
    const size_t vehicle = pair % washed.size();
    const std::string& finger = devices[(pair / washed.size()) % devices.size()];
    const int64_t product = (long_history ? washed : fresh)[vehicle];
    const int plate = 5000000 + static_cast<int>(vehicle) + (long_history ? 0 : size.vehicles);
    const auto start = std::chrono::steady_clock::now();
    auto r = http.Post("/api/vorindel/setservice.php",
                       httplib::Params{{"finger", finger},
                                       {"productid", std::to_string(product)},
                                       {"companyid", std::to_string(s.fleet)},
                                       {"companyname", "Bench Fleet"},
                                       {"servicetype", "2"},
                                       {"producttype", "1"},
                                       {"serviceprovider", std::to_string(s.wash)},
                                       {"serviceprovidername", "Bench Wash"},
                                       {"licenseplate", std::to_string(plate)},
                                       {"inputtype", "manu"}});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    (long_history ? long_ms : none_ms).push_back(ms);
    if (!r || r->body.find("\"code\":\"OK\"") == std::string::npos) ++refused;
  }
  const double long_p50 = Percentile(long_ms, 0.5);
  const double none_p50 = Percentile(none_ms, 0.5);
  state.counters["long_history_p50_ms"] = long_p50;
  state.counters["no_history_p50_ms"] = none_p50;
  state.counters["long_over_none"] = none_p50 > 0 ? long_p50 / none_p50 : 0;
  state.counters["failed"] = static_cast<double>(refused);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_OneDeviceManyWashes", BM_OneDeviceManyWashes)
      ->Iterations(ManyWashes())
      ->Repetitions(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  const HistorySize history = LongHistorySize();
  benchmark::RegisterBenchmark("BM_LongHistory", BM_LongHistory)
      ->Iterations(2 * history.vehicles * history.devices)
      ->Repetitions(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
