// The reply of an endpoint: a JSON object whose "code" is the status, or a
// plain text where the application looks for texts.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zserver {

struct Reply {
  int http_status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::string code;  // the status, for the request log

  static Reply Json(const nlohmann::json& object);
  // {"code": code, "message": message[, "field": field]}
  static Reply Refusal(const std::string& code, const std::string& message,
                       const std::string& field = "");
  static Reply PlainText(const std::string& text, const std::string& code_for_log);
  static Reply Ok(nlohmann::json object = nlohmann::json::object());
};

}  // namespace zserver
