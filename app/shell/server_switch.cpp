// The server switch between the production and the test server, and the
// endpoint addresses under the chosen base URL.
#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "platform/platform.h"
#include "platform/platform_settings.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

std::string cameracode::EndpointUrl(std::string_view endpoint) { return ServerEndpointUrl(server_url, endpoint); }

void cameracode::ServerToggle() {
  // A login still in flight belongs to the server being left: its late reply
  // must not log in again with the login forgotten below.
  StopTask("ForcedLogin");
  const BuildSettings& build = *CurrentContext().settings;
  PlatformSettings& plain = *platform().settings;
  plain.SetString(keys::kNextServerUrl, ToggledServerUrl(server_url, build));
  if (!plain.Save()) devicelog::Log("ServerToggle: the server choice could not be saved");
  ForgetRememberedLogin();
  devicelog::Log("LogOut From Server Toggle");
  LogOut();
}

// The fields FormFor supplies for the endpoint come first and the caller's follow, so callers pass
// only what is particular to their command.
Task<ServerReply> cameracode::Post(std::string_view endpoint, ServerForm fields) {
  ServerForm form = FormFor(endpoint, myuniqueidentifier);
  form.Append(fields);
  return PostForm(EndpointUrl(endpoint), std::move(form));
}

Task<ServerReply> cameracode::Get(std::string_view endpoint) { return FetchUrl(EndpointUrl(endpoint)); }

}  // namespace zw
