/*
 * Builds replies so that the logged status matches the one in the body: Refusal and Ok put the
 * code into the object, and Json reads it back from there. PlainText is given its code separately,
 * since the body has no place for it.
 */
#include "http/reply.h"

#include "domain/status_codes.h"

namespace zserver {

Reply Reply::Json(const nlohmann::json& object) {
  Reply reply;
  // Replace invalid UTF-8 rather than throw: stored texts come from clients.
  reply.body = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto code = object.find("code");
  if (code != object.end() && code->is_string()) reply.code = code->get<std::string>();
  return reply;
}

Reply Reply::Refusal(const std::string& code, const std::string& message,
                     const std::string& field) {
  nlohmann::json object = {{"code", code}, {"message", message}};
  if (!field.empty()) object["field"] = field;
  return Json(object);
}

Reply Reply::PlainText(const std::string& text, const std::string& code_for_log) {
  Reply reply;
  reply.content_type = "text/plain; charset=utf-8";
  reply.body = text;
  reply.code = code_for_log;
  return reply;
}

Reply Reply::Ok(nlohmann::json object) {
  // Replaces any "code" the caller had set.
  object["code"] = status::kOk;
  return Json(object);
}

}  // namespace zserver
