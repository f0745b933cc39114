// 32 concurrent small form posts to an HTTP server on loopback, started by
// the benchmark: through the request broker (32 flows, each awaiting
// PostForm, driven by frames that poll the libcurl transport), against the
// same 32 posts on a plain libcurl multi handle as the reference, in the same
// run. Both loops sleep on the multi handle while transfers are in flight.
// The loopback server answers with Nagle's algorithm off, as the reference
// server does, so that neither side waits on a delayed acknowledgement.
// Counter: requests per second. The last line gives the median over the
// repetitions of the broker's time for one batch divided by the reference's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app_context.h"
#include "median_reporter.h"
#include "foundation/build_settings.h"
#include "foundation/connection.h"
#include "foundation/server_api.h"
#include "platform/desktop/curl_transport.h"
#include "platform/desktop/desktop_clock.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace {

constexpr int kBatch = 32;
constexpr const char* kReply = R"({"code":"OK","time":"03/15/2026 10:00:00"})";

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broker_bench: %s\n", what);
    std::abort();
  }
}

class LoopbackServer {
 public:
  LoopbackServer() {
    // One worker per kept-alive connection of both clients.
    server_.new_task_queue = [] { return new httplib::ThreadPool(2 * kBatch + 8); };
    server_.set_tcp_nodelay(true);
    server_.Post("/api/vorindel/datetime.php", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("command") == "gettime" ? kReply : R"({"code":"FAIL"})",
                      "application/json");
    });
    // The library listens with a backlog of 5, which drops the SYNs of a
    // burst of 32 connections (each retried a second later); listen again
    // with room for the whole batch.
    server_.set_socket_options([this](int fd) {
      int yes = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listen_fd_ = fd;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    Check(port_ > 0 && listen_fd_ >= 0 && ::listen(listen_fd_, 4 * kBatch) == 0, "the loopback server cannot listen");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/vorindel/datetime.php"; }

 private:
  httplib::Server server_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

// ---- Reference: the same posts on a plain multi handle ----

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void PlainCurlMulti(benchmark::State& state);

// ---- The broker ----

class holder : public zw::Component {
  ZW_COMPONENT("holder")
};

struct Outcome {
  bool finished = false;
  zw::ServerReply reply;
};

zw::Task<> PostGettime(std::string url, Outcome* out) {
  zw::ServerForm form;
  form.Add("command", "gettime");
  out->reply = co_await zw::PostForm(std::move(url), std::move(form));
  out->finished = true;
}

struct BrokerRig {
  BrokerRig() {
    registry.Register<zw::connection>();
    registry.Register<holder>();
    zw::connection::ResetForNewRun();
    platform.clock = &clock;
    platform.http = &transport;
    context = std::make_unique<zw::ScopedAppContext>(platform, build);
    scene = std::make_unique<zw::Scene>(platform, registry);
    Check(zw::LoadScene(*scene, R"({"objects": [
        {"name": "displaydownloads", "kind": "label"}, {"name": "displayuploads", "kind": "label"},
        {"name": "network", "kind": "object", "components": [{"class": "connection"}]},
        {"name": "flows", "kind": "object", "components": [{"class": "holder"}]}]})")
              .empty(),
          "the benchmark scene does not load");
    flows = scene->FindComponent<holder>();
  }
  ~BrokerRig() {
    scene.reset();
    context.reset();
  }
  // The application's frame: poll HTTP, then the components and the tasks.
  void Frame() {
    transport.Poll();
    scene->Frame(clock.Seconds());
  }

  zw::DesktopClock clock;
  zw::CurlTransport transport;
  zw::BuildSettings build;
  zw::Platform platform;
  zw::ComponentRegistry registry;
  std::unique_ptr<zw::ScopedAppContext> context;
  std::unique_ptr<zw::Scene> scene;
  holder* flows = nullptr;
};

void PlainCurlMulti(benchmark::State& state) {
  const std::string url = Server().Url();
  CURLM* multi = curl_multi_init();
  for (auto _ : state) {
    std::vector<CURL*> handles;
    std::vector<std::string> bodies(kBatch);
    for (int i = 0; i < kBatch; ++i) {
      CURL* easy = curl_easy_init();
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 8000L);
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, "command=gettime");
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[i]);
      curl_multi_add_handle(multi, easy);
      handles.push_back(easy);
    }
    int running = kBatch;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    while (CURLMsg* m = curl_multi_info_read(multi, &running)) {
      if (m->msg == CURLMSG_DONE) Check(m->data.result == CURLE_OK, "a reference request failed");
    }
    for (CURL* easy : handles) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    for (const std::string& body : bodies) Check(body == kReply, "a reference reply is wrong");
  }
  curl_multi_cleanup(multi);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BrokerPostForm(benchmark::State& state) {
  const std::string url = Server().Url();
  BrokerRig rig;
  long frames = 0;
  for (auto _ : state) {
    std::vector<Outcome> outcomes(kBatch);
    for (int i = 0; i < kBatch; ++i) rig.flows->StartTask("flow", PostGettime(url, &outcomes[i]));
    for (;;) {
      bool all = true;
      for (const Outcome& o : outcomes) all = all && o.finished;
      if (all) break;
      if (rig.transport.InFlight() > 0) rig.transport.WaitForCompletion(100);
      rig.Frame();
      ++frames;
    }
    for (const Outcome& o : outcomes) Check(o.reply.error.empty() && o.reply.text == kReply, "a broker reply is wrong");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["frames_per_batch"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void PrintRatio(const zw_bench::MedianReporter& times) {
  const std::string ours = "BrokerPostForm/real_time", reference = "PlainCurlMulti/real_time";
  if (!times.Has(ours) || !times.Has(reference) || times.MedianTime(reference) <= 0) return;
  const double mine = times.MedianTime(ours), plain = times.MedianTime(reference);
  std::printf("ratio BrokerPostForm / PlainCurlMulti: %.2f (median of %d: broker %.2f ms, plain libcurl %.2f ms per %d "
              "requests)\n",
              mine / plain, times.Repetitions(ours), mine, plain, kBatch);
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Server();
  benchmark::RegisterBenchmark("PlainCurlMulti", PlainCurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BrokerPostForm", BrokerPostForm)->Unit(benchmark::kMillisecond)->UseRealTime();
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter, zw_bench::Order::Interleaved)) return 1;
  PrintRatio(reporter);
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
