// The request broker: every exchange with the server goes through it. A flow
// hands it a URL (and, for a POST, a form) and gets a request id at once; the
// broker sends the request through the platform's HTTP transport, repeats it
// when it fails, and files the reply body or the final error text under the
// id in a table of 32 slots. The flow polls `Wait` once per frame until the
// request is no longer pending, then reads `Error` and `Result`; `Result`
// frees the slot. Flows normally use the awaitable helper of server_api.h,
// which does exactly that.
//
// A request is tried in up to `retries` (5) passes of `maxrepeat` (3)
// attempts, each limited to 8 seconds. A failed attempt is a network error,
// an HTTP status of 400 or more, or a request the transport cannot make
// ("Crash error..."); only the last attempt of the last pass leaves its
// error text. A pass whose reply body is empty tries again in the next pass;
// when the fifth pass brings only an empty body the broker files
// "Empty reply from server", so every request ends.
//
// Request ids are the local wall-clock milliseconds since 1970; two requests
// made within one clock reading still get distinct ids (the later one is
// moved just past the earlier). 0 means that all slots were taken.
//
// A slot whose flow will never read it can be given back with `Abandon`; the
// helper does so when its task is stopped. A freed slot ends its request: the
// transfer is cancelled at the next frame and nothing is filed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component_registry.h"
#include "platform/http_transport.h"
#include "platform/task.h"

namespace zw {

class SceneObject;

class connection : public Component {
  ZW_COMPONENT("connection")

 public:
  static constexpr int retries = 5;  // passes per request
  static constexpr int nr = 32;      // slots
  static constexpr double kAttemptTimeoutSeconds = 8;
  static constexpr const char* kCrashError = "Crash error...";
  static constexpr const char* kEmptyReplyError = "Empty reply from server";
  static constexpr const char* kCancelledError = "Request cancelled";

  // Class-wide state, reset for every run of the application.
  static std::uint64_t alldownloads;  // bytes received in all successful attempts
  static std::uint64_t alluploads;    // bytes sent in all successful attempts
  static connection* myself;
  static int maxrepeat;               // attempts per pass
  static void ResetForNewRun();

  // The broker's trace hook; it discards what it is given.
  static void Log(std::string_view text) {}

  void Created() override;
  void Destroyed() override;

  // Starts a POST of `form` to `uri` (a GET when there is no form) and
  // returns its id, or 0 when every slot is taken (nothing was sent). The
  // request's first step runs before this returns.
  double Post(std::string uri, std::optional<HttpForm> form);
  double Get(std::string uri);
  // True while the request `id` is pending; false for an id no slot holds.
  bool Wait(double id) const;
  // The final error text of `id`, or "".
  std::string Error(double id) const;
  // The reply body of `id`, or ""; frees the slot.
  std::string Result(double id);
  // Frees the slot of `id` whatever its state; its request stops at the next
  // frame. Nothing happens for an id no slot holds.
  void Abandon(double id);

  // Slots that are not free.
  int TakenSlots() const;

  std::array<double, nr> keys{};
  std::array<std::string, nr> results;
  std::array<std::string, nr> errors;
  SceneObject* displaydownloads = nullptr;
  SceneObject* displayuploads = nullptr;

 private:
  struct Filing;
  double NewId();
  int SlotOf(double id) const;
  void FreeSlot(int slot);
  void CountSuccess(const HttpProgress& progress);
  Task<> _Operate(std::string uri, double id, std::optional<HttpForm> form);

  double last_id_ = 0;
};

}  // namespace zw
