#include "foundation/connection.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace zw {

std::uint64_t connection::alldownloads = 0;
std::uint64_t connection::alluploads = 0;
connection* connection::myself = nullptr;
int connection::maxrepeat = 3;

void connection::ResetForNewRun() {
  alldownloads = 0;
  alluploads = 0;
  myself = nullptr;
  maxrepeat = 3;
}

void connection::Created() {
  displaydownloads = scene().Find("displaydownloads");
  displayuploads = scene().Find("displayuploads");
  if (!displaydownloads) scene().startup_problems.push_back("connection: the label \"displaydownloads\" is missing");
  if (!displayuploads) scene().startup_problems.push_back("connection: the label \"displayuploads\" is missing");
  for (int i = 0; i < nr; ++i) FreeSlot(i);
  myself = this;
}

void connection::Destroyed() {
  if (myself == this) myself = nullptr;
}

int connection::SlotOf(double id) const {
  if (id == 0) return -1;
  for (int i = 0; i < nr; ++i) {
    if (keys[i] == id) return i;
  }
  return -1;
}

void connection::FreeSlot(int slot) {
  keys[slot] = 0;
  results[slot].clear();
  errors[slot].clear();
}

int connection::TakenSlots() const {
  int taken = 0;
  for (double key : keys) taken += key != 0;
  return taken;
}

double connection::NewId() {
  int slot = -1;
  for (int i = 0; i < nr && slot < 0; ++i) {
    if (keys[i] == 0) slot = i;
  }
  if (slot < 0) return 0;
  const Clock* clock = platform().clock;
  const double now = clock ? static_cast<double>(clock->LocalNow().Milliseconds()) : 0;
  // Ids only grow, so two requests of one clock reading never share an id
  // (and an id once read never comes back for another request).
  const double id = now > last_id_ ? now : std::nextafter(last_id_, std::numeric_limits<double>::infinity());
  last_id_ = id;
  keys[slot] = id;
  results[slot].clear();
  errors[slot].clear();
  return id;
}

double connection::Post(std::string uri, std::optional<HttpForm> form) {
  const double id = NewId();
  if (id == 0) return 0;
  if (object().destroyed() || !object().ShownInTree()) {
    // A hidden broker runs no tasks: the request ends at once instead of
    // staying pending for good.
    errors[SlotOf(id)] = kCancelledError;
    return id;
  }
  StartTask("_Operate", _Operate(std::move(uri), id, std::move(form)));
  return id;
}

double connection::Get(std::string uri) { return Post(std::move(uri), std::nullopt); }

bool connection::Wait(double id) const {
  const int slot = SlotOf(id);
  return slot >= 0 && results[slot].empty() && errors[slot].empty();
}

std::string connection::Error(double id) const {
  const int slot = SlotOf(id);
  return slot >= 0 ? errors[slot] : std::string();
}

std::string connection::Result(double id) {
  const int slot = SlotOf(id);
  if (slot < 0) return "";
  std::string result = std::move(results[slot]);
  FreeSlot(slot);
  return result;
}

void connection::Abandon(double id) {
  const int slot = SlotOf(id);
  if (slot >= 0) FreeSlot(slot);
}

void connection::CountSuccess(const HttpProgress& progress) {
  alldownloads += progress.bytes_received;
  alluploads += progress.bytes_sent;
  if (displaydownloads) displaydownloads->SetText(std::to_string(alldownloads));
  if (displayuploads) displayuploads->SetText(std::to_string(alluploads));
}

// Files "Request cancelled" when the request's task is stopped (the broker
// hidden or destroyed) before it filed an outcome, so that the flow waiting
// on the slot sees a failure instead of a pending request for good.
struct connection::Filing {
  connection* broker;
  int slot;
  double id;
  bool filed = false;
  ~Filing() {
    if (filed || broker->keys[slot] != id) return;
    if (broker->results[slot].empty() && broker->errors[slot].empty()) broker->errors[slot] = kCancelledError;
  }
};

namespace {

bool IsOver(const HttpProgress& p) { return p.done || p.network_error || p.http_error; }

// The description of a failed attempt; never empty, so that a filed error
// always ends the wait.
std::string FailureText(const HttpProgress& p) {
  if (!p.error.empty()) return p.error;
  if (p.http_error) return "HTTP error " + std::to_string(p.status);
  return "Network error";
}

}  // namespace

Task<> connection::_Operate(std::string uri, double id, std::optional<HttpForm> form) {
  const int slot = SlotOf(id);
  if (slot < 0) co_return;
  Filing filing{this, slot, id};
  for (int pass = 0; pass < retries; ++pass) {
    std::string error;
    std::string reply;
    for (int attempt = 0; attempt < maxrepeat; ++attempt) {
      const bool last_attempt = attempt == maxrepeat - 1;
      HttpRequestParams params;
      params.method = form ? HttpMethod::Post : HttpMethod::Get;
      params.url = uri;
      if (form) params.form = *form;
      params.timeout_seconds = kAttemptTimeoutSeconds;
      std::unique_ptr<HttpRequest> request = platform().http ? platform().http->Start(std::move(params)) : nullptr;
      if (!request) {
        if (last_attempt) error = kCrashError;
        continue;
      }
      while (!IsOver(request->progress())) {
        co_await NextFrame();
        // The slot was freed (read early, or abandoned): the request ends here.
        if (keys[slot] != id) co_return;
      }
      const HttpProgress& progress = request->progress();
      if (progress.network_error || progress.http_error) {
        if (last_attempt) error = FailureText(progress);
        continue;
      }
      CountSuccess(progress);
      reply = progress.body;
      break;
    }
    if (!reply.empty()) {
      results[slot] = std::move(reply);
      filing.filed = true;
      co_return;
    }
    if (pass == retries - 1) {
      errors[slot] = error.empty() ? kEmptyReplyError : error;
      filing.filed = true;
      co_return;
    }
  }
}

}  // namespace zw
