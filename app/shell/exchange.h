// What the controller's flows read from server replies, tolerantly: values
// that should be texts may arrive as numbers. The exchange itself is
// `PostForm` / `FetchUrl` of foundation/server_api.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/server_api.h"

namespace zw {

// A form's text fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// The value under `key` of a JSON object read as a text: a string as it is, a
// number in its decimal form, a boolean as "true"/"false"; "" when the key is
// absent, null, a list or an object, or when `object` is no object.
std::string TextOf(const nlohmann::json& object, std::string_view key);
// Whether `object` is a JSON object holding `key`.
bool HasField(const nlohmann::json& object, std::string_view key);

}  // namespace zw
