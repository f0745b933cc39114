/*
 * Joins addresses, fills forms and reads JSON replies for the server exchanges. On the way out,
 * the endpoint name decides through the rule table whether FormFor opens the form with the
 * device's field. On the way back, the readers check the kind of a value before they take it, so a
 * reply of an unexpected shape gives an empty result. The functions share no changing state; a
 * form is the one object built up over several calls.
 */
#include "foundation/server_api.h"

#include <locale>
#include <sstream>

#include "foundation/build_settings.h"
#include "foundation/text_readers.h"
#include "platform/platform_settings.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace zw {

// Plain joining: a base that ends in a slash gives a double one, and nothing is escaped, so a
// query in the endpoint passes through as it stands.
std::string ServerEndpointUrl(std::string_view base_url, std::string_view endpoint) {
  std::string url(base_url);
  url += "/api/vorindel/";
  url += endpoint;
  return url;
}

std::string ChosenServerUrl(const PlatformSettings& plain, const BuildSettings& build) {
  if (plain.HasKey(kNextServerUrlKey)) return plain.GetString(kNextServerUrlKey);
  return build.production_api_url;
}

bool TestServerChosen(const PlatformSettings& plain, const BuildSettings& build) {
  return plain.HasKey(kNextServerUrlKey) && plain.GetString(kNextServerUrlKey) == build.test_api_url;
}

std::string ToggledServerUrl(std::string_view current, const BuildSettings& build) {
  // A third URL goes to production first and reaches the test server only on the next toggle.
  return current == build.production_api_url ? build.test_api_url : build.production_api_url;
}

const EndpointRule* FindEndpointRule(std::string_view endpoint) {
  for (const EndpointRule& rule : kEndpointRules) {
    // The whole name must match, query included: "buyservice.php?command=get" is found,
    // "buyservice.php" alone is not and so counts as taking the finger.
    if (rule.endpoint == endpoint) return &rule;
  }
  return nullptr;
}

bool EndpointTakesFinger(std::string_view endpoint) {
  const EndpointRule* rule = FindEndpointRule(endpoint);
  return rule == nullptr || rule->takes_finger;
}

ServerForm& ServerForm::Add(std::string name, std::string value) {
  fields_.push_back(HttpFormField{std::move(name), std::move(value), false});
  return *this;
}

ServerForm& ServerForm::AddFile(std::string name, std::string bytes) {
  fields_.push_back(HttpFormField{std::move(name), std::move(bytes), true});
  return *this;
}

ServerForm& ServerForm::Append(const ServerForm& more) {
  // `more` must be another form, as a sequence may not insert its own range into itself.
  fields_.insert(fields_.end(), more.fields_.begin(), more.fields_.end());
  return *this;
}

ServerForm FormFor(std::string_view endpoint, std::string device_id) {
  ServerForm form;
  if (EndpointTakesFinger(endpoint)) form.Add(kFieldFinger, std::move(device_id));
  return form;
}

bool StatusIsRefusal(std::string_view status) {
  return Contains(status, "FAIL") || Contains(status, "ERROR");
}

bool ServiceStatusIsRefusal(std::string_view status) {
  // Lower-casing lets "Failed" count here, while "ERROR" alone does not, unlike in
  // StatusIsRefusal.
  return Contains(ToLowerAscii(status), "fail");
}

bool Readable(const ServerReply& reply) {
  const nlohmann::json& r = reply.json;
  // The order matters: [] on a const object needs the key to exist.
  return r.is_object() && r.contains("code") && (r["code"].is_string() || r["code"].is_number());
}

std::string ReplyStatus(const nlohmann::json& reply) {
  if (!reply.is_object()) return "";
  const auto it = reply.find("code");
  if (it == reply.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // The code 16 becomes "16", which can never read as a refusal.
  if (it->is_number_integer()) return it->dump();  // signed and unsigned alike
  return "";
}

std::optional<std::string> StatusText(const nlohmann::json& reply) {
  if (!HasField(reply, "code") || !reply["code"].is_string()) return std::nullopt;
  return reply["code"].get<std::string>();
}

bool HasField(const nlohmann::json& object, std::string_view key) {
  return object.is_object() && object.contains(key);
}

const nlohmann::json* ListOf(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // The pointer leads into `object` and lasts only while that lives unchanged.
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

std::optional<long long> IntegerOf(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  // 5 passes, but 5.0 is held as a float and gives nothing.
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<long long>();
}

std::optional<std::string> TextOrNothing(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return std::string();
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::string();
  if (it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

std::string TextOf(const nlohmann::json& object, std::string_view key) {
  if (!HasField(object, key)) return "";
  const nlohmann::json& v = object[std::string(key)];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    std::ostringstream out;
    // Keeps the decimal point a "." under any global locale; the stream's default six digits turn
    // 12.50 into "12.5" and 3.0 into "3".
    out.imbue(std::locale::classic());
    out << d;
    return out.str();
  }
  return "";
}

}  // namespace zw
