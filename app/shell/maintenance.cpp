// The maintenance watch (the server's maintenance file, re-read every 30
// seconds while it says "maintenance"), the retry of the network error
// screen, and the server clock with the date panel of the administrator.
#include <string>

#include "foundation/bufferme.h"
#include "foundation/dates.h"
#include "foundation/devicelog.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

namespace {
bool SaysMaintenance(const ServerReply& reply) { return Contains(reply.text, status::kMaintenance); }
}  // namespace

void cameracode::StartGetMaintenance() {
  StopTask("GetMaintenance");
  StartTask("GetMaintenance", GetMaintenance());
  StopTask("CheckMaintenance");
}

Task<> cameracode::GetMaintenance() {
  const ServerReply reply = co_await Get(endpoint::kMaint);
  if (reply.network_failed()) {
    // The maintenance screen has no button: while it is up the watch is the
    // only way out, so an unreachable server is simply asked again later.
    if (ui.maintenance->shown()) StartTask("CheckMaintenance", CheckMaintenance());
    co_return;
  }
  devicelog::Log("GetMaintenance() received");
  if (SaysMaintenance(reply)) {
    devicelog::Log("GetMaintenance() confirmed");
    ui.maintenance->SetShown(true);
    StartTask("CheckMaintenance", CheckMaintenance());
  } else {
    ui.maintenance->SetShown(false);
  }
}

Task<> cameracode::CheckMaintenance() {
  co_await Seconds(30);
  StartGetMaintenance();
}

void cameracode::RetryNetwork() { StartTask("_RetryNetwork", _RetryNetwork()); }

Task<> cameracode::_RetryNetwork() {
  const ServerReply reply = co_await Get(endpoint::kMaint);
  if (reply.network_failed() || SaysMaintenance(reply)) co_return;
  ui.errorscreennetwork->SetShown(false);
  if (awaitsnetworkretry) {
    // A recording or a gift lost to the network is sent again as it was;
    // logging in anew would clear its plate and screens.
    devicelog::Log("RetryNetwork resends the waiting request");
    networkresend = true;
    co_return;
  }
  // Without a remembered login there is nobody to log in again: the login
  // screen stays for the user (a fresh install must not be told that a login
  // nobody typed is wrong).
  if (bufferme::GetString(keys::kLogin).empty()) {
    devicelog::Log("RetryNetwork without a remembered login");
    co_return;
  }
  StartTask("ForcedLogin", ForcedLogin());
}

Task<> cameracode::GetDateTime() {
  currenttime = platform().clock->LocalNow();
  ServerForm form;
  form.Add("command", "gettime");
  const ServerReply reply = co_await Post(endpoint::kDateTime, std::move(form));
  if (reply.network_failed()) {
    OnFailConnect();
  } else if (std::optional<DateTime> server = dates::ParseServerTime(TextOf(reply.json, "time"))) {
    currenttime = *server;
    ui.day->SetFieldTextQuiet(std::to_string(server->Day()));
    ui.month->SetFieldTextQuiet(std::to_string(server->Month()));
    ui.year->SetFieldTextQuiet(std::to_string(server->Year()));
  } else {
    devicelog::Log("GetDateTime unreadable server time");
  }
  waitgetdatetime = true;
}

void cameracode::UpdateDateTime() { StartTask("_SetDateTime", _SetDateTime()); }
void cameracode::ResetDateTime() { StartTask("_ResetDateTime", _ResetDateTime()); }
void cameracode::ChangeDate() {}

Task<> cameracode::_SetDateTime() {
  ServerForm form;
  form.Add("command", "set");
  form.Add("day", ui.day->FieldText());
  form.Add("month", ui.month->FieldText());
  form.Add("year", ui.year->FieldText());
  const ServerReply reply = co_await Post(endpoint::kDateTime, std::move(form));
  if (reply.network_failed()) {
    OnFailConnect();
    co_return;
  }
  StartTask("GetDateTime", GetDateTime());
}

Task<> cameracode::_ResetDateTime() {
  ServerForm form;
  form.Add("command", "reset");
  const ServerReply reply = co_await Post(endpoint::kDateTime, std::move(form));
  if (reply.network_failed()) {
    OnFailConnect();
    co_return;
  }
  StartTask("GetDateTime", GetDateTime());
}

}  // namespace zw
