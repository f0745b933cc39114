/*
 * Reads reply fields without failing on a wrong type; HasField guards TextOf's lookup, because
 * indexing a const JSON object requires the key to exist.
 */
#include "shell/exchange.h"

#include <sstream>

namespace zw {

bool HasField(const nlohmann::json& object, std::string_view key) {
  return object.is_object() && object.contains(key);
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
    // The classic locale keeps "." as decimal point, so 12.50 becomes "12.5".
    out.imbue(std::locale::classic());
    out << d;
    return out.str();
  }
  return "";
}

}  // namespace zw
