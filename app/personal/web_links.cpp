// The links that leave the application for web pages: the map of the wash
// stations, the home page, the terms and the privacy policy.
#include <string>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "platform/browser.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {

namespace {

const BuildSettings& Build() { return *CurrentContext().settings; }

}  // namespace

void cameracode::OpenAddress(const std::string& address) {
  Browser* browser = platform().browser;
  if (!browser) {
    devicelog::Log("no system browser to open " + address);
    return;
  }
  std::string error;
  if (!browser->Open(address, error)) devicelog::Log("could not open " + address + ": " + error);
}

void cameracode::OpenMap() { StartTask("_OpenMap", _OpenMap()); }

Task<> cameracode::_OpenMap() {
  devicelog::Log("_OpenMap");
  ui.geopostext->SetText("");
  // The map opens without the device's position: the page works without it,
  // and this build waits for no location service.
  if (!platform().location) devicelog::Log("_OpenMap: no location service, the map opens without the position");
  const BuildSettings& build = Build();
  const std::string& site = server_url == build.production_api_url ? build.public_web_site : build.test_web_site;
  OpenAddress(site + "/index_map.html?app=1" + ui.geopostext->text());
  co_return;
}

void cameracode::GotoZelvoraWebsite() { OpenAddress(Build().public_web_site); }

void cameracode::Show_terms() {
  OpenAddress(Build().public_web_site + "/graphics/zelvora_tandc_" + localization::GetLanguageExtension() + ".pdf");
}

void cameracode::Show_privacy() { OpenAddress(Build().public_web_site + "/privacypolicy.html"); }

void cameracode::PrivacyPolicy() { Show_privacy(); }

}  // namespace zw
