// What every exchange with the wash-management server has in common: the
// endpoint addresses under the chosen base URL and the server switch, the
// common form fields, the reply envelope and its status texts, and the one
// awaitable that posts a form through the request broker and hands back the
// outcome, so that no flow writes the polling loop itself. A flow posts
// through the controller's `Post`, which starts the form as `FormFor` says
// (with "finger" where the endpoint takes it) and addresses the chosen server:
//
//   ServerForm form;
//   form.Add("command", "findplate");
//   const ServerReply reply = co_await cameracode::Post(endpoint::kGetProducts, std::move(form));
//   if (reply.network_failed()) ...          // the broker's error text
//   else if (reply.refused()) ...            // "code" holds "FAIL" or "ERROR"
//   else use reply.json / reply.text
//
// The error tags of the messages that flows show are in server_api_tags.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http_transport.h"
#include "platform/task.h"

namespace zw {

class PlatformSettings;
class Scene;
struct BuildSettings;

// ---- Endpoints and the server switch ----

namespace endpoint {
inline constexpr std::string_view kMaint = "maint.txt";
inline constexpr std::string_view kAuthenticate = "authenticate.php";
inline constexpr std::string_view kGetCompany = "getcompany.php";
inline constexpr std::string_view kGetProducts = "getproducts.php";
inline constexpr std::string_view kSetProduct = "setproduct.php";
inline constexpr std::string_view kSetService = "setservice.php";
inline constexpr std::string_view kGetServices = "getservices.php";
inline constexpr std::string_view kLicenseUpload = "licenseupload.php";
inline constexpr std::string_view kCustomProduct = "customproduct.php";
inline constexpr std::string_view kDateTime = "datetime.php";
inline constexpr std::string_view kAdminData = "admindata.php";
inline constexpr std::string_view kStats = "stats.php";
inline constexpr std::string_view kCreateAccount = "createaccount.php";
inline constexpr std::string_view kCreateCompany = "createcompany.php";
inline constexpr std::string_view kModifyCompany = "modifycompany.php";
inline constexpr std::string_view kBuyServiceGet = "buyservice.php?command=get";
}  // namespace endpoint

// The base URL, then "/api/vorindel/", then the endpoint name (with its query, if any).
std::string ServerEndpointUrl(std::string_view base_url, std::string_view endpoint);

// The plain platform setting (not enciphered) that keeps the server switch's choice.
inline constexpr const char* kNextServerUrlKey = "next_server_url";

// The base URL to address: the one under "next_server_url" when the key
// exists, the production API base URL otherwise.
std::string ChosenServerUrl(const PlatformSettings& plain, const BuildSettings& build);
// "next_server_url" exists and equals the test API base URL.
bool TestServerChosen(const PlatformSettings& plain, const BuildSettings& build);
// What the server switch stores: the test URL when `current` is exactly the
// production URL, the production URL in every other case.
std::string ToggledServerUrl(std::string_view current, const BuildSettings& build);

// ---- Forms ----

inline constexpr const char* kFieldFinger = "finger";

// Whether the form posted to each endpoint starts with "finger". The two
// GETs (kMaint, kBuyServiceGet) send no form at all.
struct EndpointRule {
  std::string_view endpoint;
  bool takes_finger;
};
inline constexpr EndpointRule kEndpointRules[] = {
    {endpoint::kMaint, false},         {endpoint::kAuthenticate, true},   {endpoint::kGetCompany, true},
    {endpoint::kGetProducts, true},    {endpoint::kSetProduct, true},     {endpoint::kSetService, true},
    {endpoint::kGetServices, true},    {endpoint::kLicenseUpload, true},  {endpoint::kCustomProduct, false},
    {endpoint::kDateTime, false},      {endpoint::kAdminData, true},      {endpoint::kStats, true},
    {endpoint::kCreateAccount, true},  {endpoint::kCreateCompany, true},  {endpoint::kModifyCompany, true},
    {endpoint::kBuyServiceGet, false},
};
// The rule of `endpoint`, nullptr for a name outside the table.
const EndpointRule* FindEndpointRule(std::string_view endpoint);

// Whether the form for `endpoint` starts with "finger", as its rule says; a
// name outside the table is taken to want it, as most endpoints do.
bool EndpointTakesFinger(std::string_view endpoint);

// A form's fields in the order they are sent: the one way a flow builds a form.
class ServerForm {
 public:
  ServerForm& Add(std::string name, std::string value);
  // A file: sent as a multipart part named `name` + ".dat".
  ServerForm& AddFile(std::string name, std::string bytes);
  // The fields of `more` after these, files included.
  ServerForm& Append(const ServerForm& more);

  const HttpForm& fields() const { return fields_; }

 private:
  HttpForm fields_;
};

// A form for `endpoint`: "finger" with `device_id` first when the endpoint takes it.
ServerForm FormFor(std::string_view endpoint, std::string device_id);

// The product identifier of a company's default product holds this mark.
inline constexpr std::string_view kDefaultMarker = "<<default>>";

// ---- The reply envelope ----

namespace status {
inline constexpr std::string_view kLoginLapsed = "FAIL_0016";
inline constexpr std::string_view kProductExists = "FAIL_0020";
inline constexpr std::string_view kNoProduct = "FAIL_0021";
inline constexpr std::string_view kSMSSentToday = "FAIL_0045";  // the SMS to all cars, once a day
// The account creation's refusals that stop a registration.
inline constexpr std::string_view kNothingHappened = "FAIL_0033";
inline constexpr std::string_view kAccountLocked = "FAIL_0035";
inline constexpr std::string_view kNoPasswordToReset = "FAIL_0036";
inline constexpr std::string_view kMissingResetCode = "FAIL_0037";
inline constexpr std::string_view kUserNameTaken = "FAIL_0038";
// Plain texts of the login endpoint, looked for before any JSON is read.
inline constexpr std::string_view kSessionDestroyed = "ERROR Session destroyed";
inline constexpr std::string_view kIncorrectPassword = "ERROR incorrect password";
inline constexpr std::string_view kIncorrectUsername = "ERROR incorrect usename";
// Every refusal code starts with this; the registration's later steps stop on any.
inline constexpr std::string_view kFailCode = "FAIL_";
// The personal service's plain reply when a validation code was sent, and the
// words that say where it went.
inline constexpr std::string_view kCodeRequested = "Code requested";
inline constexpr std::string_view kCodeByEmail = "email";
inline constexpr std::string_view kCodeByPhone = "phone";
// The plain reply of a server under maintenance.
inline constexpr std::string_view kMaintenance = "maintenance";
}  // namespace status

// A status that contains "FAIL" or "ERROR" (exact upper case, anywhere) is a
// refusal; anything else, the empty text included, is a success.
bool StatusIsRefusal(std::string_view status);
// The service record's rule: the status in lower case contains "fail".
bool ServiceStatusIsRefusal(std::string_view status);
// The reply's "code" as a text: a string as it is, a number in decimal; ""
// when the reply is no object or has no readable "code".
std::string ReplyStatus(const nlohmann::json& reply);
// The reply's "code" when it is a text; nothing when the reply is no object or
// its "code" is absent or no text (the strict readers' rule).
std::optional<std::string> StatusText(const nlohmann::json& reply);

// ---- The exchange ----

// The outcome of one exchange.
struct ServerReply {
  std::string error;   // the broker's final error text; not empty when the network failed
  std::string text;    // the reply body as received
  nlohmann::json json;  // the body parsed as JSON: discarded when it is not JSON, null after a network failure

  bool network_failed() const { return !error.empty(); }
  // The body is a JSON object (the envelope every reply should be).
  bool is_object() const { return json.is_object(); }
  std::string status() const { return ReplyStatus(json); }
  // Not a network failure, and the status contains "FAIL" or "ERROR".
  bool refused() const { return !network_failed() && StatusIsRefusal(status()); }
};

// A reply the flows can read: a JSON object with a text or number "code".
bool Readable(const ServerReply& reply);

// ---- Reading reply values ----
// Tolerantly: values that should be texts may arrive as numbers.

// The value under `key` of a JSON object read as a text: a string as it is, a
// number in its decimal form, a boolean as "true"/"false"; "" when the key is
// absent, null, a list or an object, or when `object` is no object.
std::string TextOf(const nlohmann::json& object, std::string_view key);
// Whether `object` is a JSON object holding `key`.
bool HasField(const nlohmann::json& object, std::string_view key);
// The list under `key` of a JSON object; null when `object` is no object or
// the value is absent or no list.
const nlohmann::json* ListOf(const nlohmann::json& object, std::string_view key);
// The value under `key` of a JSON object when it is a JSON integer; nothing
// for a text, however it reads, or any other kind.
std::optional<long long> IntegerOf(const nlohmann::json& object, std::string_view key);
// A value that should be a text or nothing: its text, "" when absent or null;
// no value at all for a number, a list or an object.
std::optional<std::string> TextOrNothing(const nlohmann::json& object, std::string_view key);

// Posts `form` to `url` through the request broker (`connection::myself`)
// and waits one frame at a time for the outcome; a full table is asked again
// in the next frame. Awaited from a task (`co_await PostForm(...)`); it runs
// inside the awaiting task. When that task is stopped before the outcome, the
// broker's slot is given back. Always ends: with no broker in the scene, or a
// broker that goes away meanwhile, `error` says so.
Task<ServerReply> PostForm(std::string url, ServerForm form);
// The same for a GET of `url`.
Task<ServerReply> FetchUrl(std::string url);
// Either: a POST of `form`, or a GET when there is none.
Task<ServerReply> ExchangeThroughBroker(std::string url, std::optional<ServerForm> form);

inline constexpr const char* kNoBrokerError = "No request broker is running";

}  // namespace zw
