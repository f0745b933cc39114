#include "http/wash_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "endpoints/dataset.h"
#include "http/guarded_server.h"
#include "endpoints/contact_change.h"
#include "endpoints/endpoints.h"
#include "endpoints/repeat_guard.h"
#include "auth/digests.h"
#include "domain/status_codes.h"
#include "outbox/mail_sender.h"
#include "photos/photo_store.h"
#include "photos/reader_pool.h"
#include "storage/repository.h"
#include "util/text.h"

namespace zserver {
namespace {

struct Route {
  const char* name;
  bool get;  // GET instead of POST
  Reply (*handler)(Dataset&, const Form&);
  // The requests that a repeat must not do twice (see AnswerOnce); none
  // where the endpoint only reads, guards its own repeats, or refuses a
  // repeat with the truth (the SMS to all cars: "sent today already").
  bool (*answered_once)(const Form&) = nullptr;
};

bool Always(const Form&) { return true; }
// A service used with its code; asking for a code again sends a new one.
bool UsesService(const Form& form) { return form.Get("command").empty() && form.Has("code"); }

constexpr Route kRoutes[] = {
    {"maint.txt", true, MaintenanceFile},
    {"authenticate.php", false, Authenticate},
    {"getcompany.php", false, GetCompany},
    {"getproducts.php", false, GetProducts},
    {"setproduct.php", false, SetProduct, Always},
    {"setservice.php", false, SetService},
    {"getservices.php", false, GetServices},
    {"licenseupload.php", false, LicenseUpload},
    {"customproduct.php", false, CustomProduct, UsesService},
    {"datetime.php", false, DateTime},
    {"admindata.php", false, AdminData},
    {"stats.php", false, Stats},
    {"createaccount.php", false, CreateAccount, Always},
    {"createcompany.php", false, CreateCompany, Always},
    {"modifycompany.php", false, ModifyCompany, Always},
    {"buyservice.php", true, BuyService},
    {kConfirmContactEndpoint, true, ConfirmContact},
};

constexpr const char* kUploadEndpoint = "licenseupload.php";
// Room beside the photo for the boundaries, the part heads and the other fields.
constexpr size_t kMultipartOverhead = 64 * 1024;
// The application's forms have a handful of fields; the photo upload a few
// more and one file.
constexpr size_t kMaxFormParts = 32;

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap for a text shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Matches the end of the path, since a dataset's base path stands in front. The poller, the check
// before routing and ReadBody all use this function, so they agree on the limit.
size_t BodyLimitFor(const std::string& path) {
  return EndsWith(path, kUploadEndpoint) ? kMaxPhotoBytes + kMultipartOverhead : kMaxFormBytes;
}

// Where a request comes from: its peer, or the client a trusted proxy names.
std::string SourceOf(const httplib::Request& request, const std::string& trusted_proxy) {
  // The header is believed only from the configured proxy, because any client can write one
  // itself.
  if (trusted_proxy.empty() || request.remote_addr != trusted_proxy) return request.remote_addr;
  std::string forwarded = request.get_header_value("X-Forwarded-For");
  // A proxy appends the peer it saw, so the last entry is the one the nearest proxy wrote: "a, b"
  // gives "b".
  const size_t comma = forwarded.rfind(',');
  if (comma != std::string::npos) forwarded = forwarded.substr(comma + 1);
  // Blank text gives npos here and is erased whole; below, npos + 1 wraps to 0, a valid position
  // in an empty string.
  forwarded.erase(0, forwarded.find_first_not_of(" \t"));
  forwarded.erase(forwarded.find_last_not_of(" \t") + 1);
  // An empty or overlong entry falls back to the peer's own address.
  return forwarded.empty() || forwarded.size() > 64 ? request.remote_addr : forwarded;
}

// The fields of the URL's query.
Form QueryForm(const httplib::Request& request, const std::string& trusted_proxy) {
  Form form;
  for (const auto& [name, value] : request.params) form.Add(name, value);
  form.SetSource(SourceOf(request, trusted_proxy));
  return form;
}

// Reads a POST body into `form`: URL-encoded fields, or the fields and files
// of a multipart form. The body is read here rather than by cpp-httplib,
// which as packaged refuses URL-encoded bodies above 8 KiB with an empty
// reply. False when the body is larger than `limit` or cannot be read.
bool ReadBody(const httplib::Request& request, const httplib::ContentReader& reader, size_t limit,
              Form& form) {
  // Every byte kept counts against the limit: part names, file names and
  // content types as well as the contents.
  size_t total = 0;
  if (request.is_multipart_form_data()) {
    std::vector<httplib::MultipartFormData> parts;
    bool read = reader(
        [&](const httplib::MultipartFormData& header) {
          total += header.name.size() + header.filename.size() + header.content_type.size();
          // Returning false stops the read and makes `reader` fail, which refuses the whole body.
          // The 33rd part is refused here, before it is stored.
          if (total > limit || parts.size() >= kMaxFormParts) return false;
          parts.push_back(header);
          return true;
        },
        [&](const char* data, size_t length) {
          total += length;
          // Content that comes before any part head has no part to go to, and back() on an empty
          // vector is undefined.
          if (total > limit || parts.empty()) return false;
          parts.back().content.append(data, length);
          return true;
        });
    if (!read) return false;
    for (auto& part : parts) {
      // A part without a file name is an ordinary field; one with a name is kept apart and found
      // only through File.
      if (part.filename.empty()) form.Add(part.name, part.content);
      else form.AddFile(part.name, std::move(part.content));
    }
  } else {
    std::string body;
    bool read = reader([&](const char* data, size_t length) {
      // Tested before appending, so the text kept never passes the limit, even when the body came
      // in chunks and gave no length.
      if (body.size() + length > limit) return false;
      body.append(data, length);
      return true;
    });
    if (!read) return false;
    httplib::Params fields;
    // Splits and decodes the URL-encoded pairs. It belongs to cpp-httplib's detail namespace, not
    // its public interface, so a library update may change it.
    httplib::detail::parse_query_text(body, fields);
    for (const auto& [name, value] : fields) form.Add(name, value);
  }
  for (const auto& [name, value] : request.params) form.Add(name, value);
  return true;
}

void Send(httplib::Response& response, const Reply& reply) {
  response.status = reply.http_status;
  response.set_content(reply.body, reply.content_type.c_str());
}

}  // namespace

WashServer::WashServer(ServerOptions options)
    : options_(std::move(options)), http_(std::make_unique<GuardedServer>()) {}

WashServer::~WashServer() { Stop(); }

// The steps that can fail happen here instead of in the constructor. An early return destroys the
// unfinished server, whose Stop then finds no thread to join.
Result<std::unique_ptr<WashServer>> WashServer::Create(ServerOptions options) {
  // libsodium has to be initialised before its other functions are used, so this comes first.
  if (!InitSodium()) return Error{"libsodium cannot be initialised"};
  if (options.datasets.empty()) return Error{"no database given"};
  std::unique_ptr<WashServer> server(new WashServer(std::move(options)));
  ServerOptions& o = server->options_;
  // Without a directory `photos_` stays null, and so does the pointer each dataset gets below.
  if (!o.photos_dir.empty()) {
    auto photos = PhotoStore::Open(o.photos_dir);
    if (!photos) return Error{photos.error()};
    server->photos_ = std::move(photos.value());
  }
  server->readers_ = std::make_unique<ReaderPool>(static_cast<size_t>(o.threads));
  for (const DatasetOptions& d : o.datasets) {
    auto repo = OpenRepository(d.db_path, o.threads);
    if (!repo) return Error{repo.error()};
    auto dataset = std::make_unique<Dataset>(d.base_path, std::move(repo.value()), o.time,
                                             o.allow_clock_override || d.allow_clock_override, o.hash_cost);
    // The text hashed is random and not kept, so no known password belongs to this hash. It is
    // made with the configured cost.
    auto dummy = HashPassword(RandomHex(16), o.hash_cost);
    if (!dummy) return Error{dummy.error()};
    dataset->dummy_hash = dummy.value();
    // The datasets only borrow these pointers; the server owns the objects behind them.
    dataset->photos = server->photos_.get();
    dataset->readers = server->readers_.get();
    server->datasets_.push_back(std::move(dataset));
  }
  if (!o.smtp_url.empty()) {
    // The sender needs the repositories of all datasets, so it is made after the loop and handed
    // back to them in a second pass. Without an SMTP address no sender is made here.
    std::vector<Repository*> outboxes;
    for (auto& dataset : server->datasets_) outboxes.push_back(dataset->repo.get());
    server->mail_ = std::make_unique<MailSender>(
        SmtpSettings{o.smtp_url, o.smtp_from, o.smtp_username, o.smtp_password}, outboxes, o.time);
    for (auto& dataset : server->datasets_) dataset->mail = server->mail_.get();
  }
  server->RegisterRoutes();
  return server;
}

void WashServer::RegisterRoutes() {
  http_->set_payload_max_length(kMaxPhotoBytes + kMultipartOverhead);
  bool log = options_.log_requests;

  // Oversized bodies are refused before they are read.
  http_->set_pre_routing_handler([log](const httplib::Request& request, httplib::Response& response) {
    if (!request.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
    auto length = ParseInt(request.get_header_value("Content-Length"));
    if (length && *length >= 0 && static_cast<size_t>(*length) <= BodyLimitFor(request.path))
      return httplib::Server::HandlerResponse::Unhandled;
    Reply reply = Reply::Refusal(status::kTooLarge, "the request is too large");
    reply.http_status = 413;
    Send(response, reply);
    // The body is left unread: nothing after the head may be taken for a request.
    response.set_header("Connection", "close");
    GuardedServer::CloseAfterReply();
    if (log) std::fprintf(stderr, "%s device=- status=%s refused before reading\n",
                          SafeForLog(request.path, 80).c_str(), reply.code.c_str());
    return httplib::Server::HandlerResponse::Handled;
  });
  // Whatever is refused ends its connection: what follows a head the parser
  // could not read (a line cut at its limit, a line that is no request) is
  // never taken for a request of its own.
  http_->set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Connection", "close");
        GuardedServer::CloseAfterReply();
        return httplib::Server::HandlerResponse::Unhandled;
      }));
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                  std::exception_ptr) {
    Reply reply = Reply::Refusal(status::kStorage, "internal error");
    reply.http_status = 500;
    Send(response, reply);
  });

  for (auto& dataset_ptr : datasets_) {
    Dataset* dataset = dataset_ptr.get();
    for (const Route& route : kRoutes) {
      std::string path = dataset->base_path + "/api/vorindel/" + route.name;
      auto serve = [dataset, route, log](const httplib::Request& request, httplib::Response& response,
                                         const Form& form, bool form_read) {
        auto started = std::chrono::steady_clock::now();
        Reply reply;
        if (!form_read) {
          reply = Reply::Refusal(status::kTooLarge, "the request is too large or unreadable");
          reply.http_status = 413;
          response.set_header("Connection", "close");
          GuardedServer::CloseAfterReply();
        } else {
          reply = route.answered_once && route.answered_once(form)
                      ? AnswerOnce(*dataset, route.name, form, route.handler)
                      : route.handler(*dataset, form);
        }
        Send(response, reply);
        if (log) {
          double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - started).count();
          // The identifier opens the device's session: only a keyed tag of it is logged.
          std::string finger = form.Has("finger") ? DeviceLogTag(form.Get("finger")) : std::string("-");
          std::fprintf(stderr, "%s%s%s device=%s status=%s %.1fms\n", dataset->base_path.c_str(),
                       dataset->base_path.empty() ? "" : "/", route.name, SafeForLog(finger).c_str(), SafeForLog(reply.code, 40).c_str(),
                       ms);
        }
      };
      if (route.get) {
        http_->Get(path, [serve, proxy = options_.trusted_proxy](const httplib::Request& request,
                                                                 httplib::Response& response) {
          serve(request, response, QueryForm(request, proxy), true);
        });
      } else {
        http_->Post(path, [serve, proxy = options_.trusted_proxy](const httplib::Request& request,
                                                                  httplib::Response& response,
                                                                  const httplib::ContentReader& reader) {
          Form form;
          form.SetSource(SourceOf(request, proxy));
          bool read = ReadBody(request, reader, BodyLimitFor(request.path), form);
          serve(request, response, form, read);
        });
      }
    }
  }
}

Result<int> WashServer::Bind() {
  int port = http_->Bind(options_.bind, options_.port);
  if (port <= 0) {
    std::string where = options_.bind + (options_.port ? ":" + std::to_string(options_.port) : "");
    return Error{"cannot bind to " + where + ": the address is in use or not available"};
  }
  // The links are set after binding because a configured port of 0 becomes known only then.
  // Slashes at the end are cut off so that the base path can follow directly.
  std::string base = options_.public_url;
  if (base.empty()) base = "http://" + options_.bind + ":" + std::to_string(port);
  while (!base.empty() && base.back() == '/') base.pop_back();
  for (auto& dataset : datasets_) dataset->link_base = base + dataset->base_path;
  return port;
}

ConnectionLimits WashServer::Limits() const {
  ConnectionLimits limits;
  limits.workers = static_cast<size_t>(options_.threads);
  limits.head_seconds = kHeadDeadlineSeconds;
  limits.request_seconds = kRequestDeadlineSeconds;
  limits.max_head_bytes = kMaxHeadBytes;
  // Together with the head limit this holds the largest form whole, so forms that give their
  // length never need a reader place. Larger uploads and chunked bodies do.
  limits.buffered_body_bytes = kMaxFormBytes + 16 * 1024;
  limits.body_limit = BodyLimitFor;
  return limits;
}

Result<int> WashServer::Start() {
  auto port = Bind();
  if (!port) return port;
  // The port is bound before the thread starts, so a failure goes back to the caller and the
  // returned port already takes connections.
  thread_ = std::thread([this] { http_->Serve(Limits()); });
  // Stop() must not run before the loop started, or it would wait forever.
  while (!http_->started()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

// Blocks the calling thread until Stop is called from another one; only a failure to bind gives an
// error.
Status WashServer::Run() {
  auto port = Bind();
  if (!port) return Error{port.error()};
  std::fprintf(stderr, "serving on %s:%d\n", options_.bind.c_str(), port.value());
  http_->Serve(Limits());
  return Status::Ok();
}

// Running requests are finished before the join returns. A second call finds no thread to join, so
// the destructor may follow an explicit Stop.
void WashServer::Stop() {
  if (http_) http_->Shutdown();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zserver
