// A fault proxy for the end-to-end scripts: it passes every request on to the
// reference server and hands back the server's reply, except for the first N
// requests whose path contains a given part, which reach the server but whose
// replies are cut in the middle of the body (the connection closes), as when a
// reply is lost on the way after the server has acted on the request.
//
// GETs and URL-encoded POSTs only (the application's forms; no uploads).
//
// Usage: zelvora-faultproxy --backend-port PORT --cut PATH_PART:N
// Prints "proxying on 127.0.0.1:PORT" on stderr once it listens.
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Options {
  int backend_port = 0;
  std::string cut_part;
  int cut_count = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--backend-port") {
      o.backend_port = std::atoi(value.c_str());
    } else if (name == "--cut") {
      const auto colon = value.rfind(':');
      if (colon == std::string::npos) return false;
      o.cut_part = value.substr(0, colon);
      o.cut_count = std::atoi(value.substr(colon + 1).c_str());
    } else {
      return false;
    }
  }
  return o.backend_port > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s --backend-port PORT [--cut PATH_PART:N]\n", argv[0]);
    return 2;
  }
  std::atomic<int> cuts_left{options.cut_count};
  httplib::Server proxy;

  auto pass_on = [&](const httplib::Request& req, httplib::Response& res) {
    httplib::Client backend("127.0.0.1", options.backend_port);
    backend.set_read_timeout(30, 0);
    std::string target = req.path;
    if (!req.params.empty() && req.method == "GET") {
      target += "?" + httplib::detail::params_to_query_str(req.params);
    }
    httplib::Headers headers;
    httplib::Result answer = req.method == "POST"
                                 ? backend.Post(target, headers, req.body, req.get_header_value("Content-Type"))
                                 : backend.Get(target, headers);
    if (!answer) {
      res.status = 502;
      return;
    }
    res.status = answer->status;
    const std::string type = answer->get_header_value("Content-Type");
    const bool cut = !options.cut_part.empty() && req.path.find(options.cut_part) != std::string::npos &&
                     cuts_left.fetch_sub(1) > 0;
    if (!cut) {
      res.set_content(answer->body, type.empty() ? "text/plain" : type);
      return;
    }
    std::fprintf(stderr, "cut the reply of %s\n", req.path.c_str());
    auto body = std::make_shared<std::string>(answer->body);
    // Announces the whole length, writes half of it and gives up: the client
    // sees the connection close before the body is complete.
    res.set_content_provider(body->size(), type.empty() ? "text/plain" : type,
                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) sink.write(body->data(), body->size() / 2);
                               return false;
                             });
  };
  proxy.Get(".*", pass_on);
  proxy.Post(".*", pass_on);

  const int port = proxy.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "the proxy could not listen\n");
    return 1;
  }
  std::fprintf(stderr, "proxying on 127.0.0.1:%d\n", port);
  std::fflush(stderr);
  return proxy.listen_after_bind() ? 0 : 1;
}
