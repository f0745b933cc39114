// The desktop has no system settings page for the application (nor a camera
// permission to grant there): opening it says so.
#pragma once

#include "platform/app_settings_page.h"

namespace zw {

class DesktopSettingsPage : public AppSettingsPage {
 public:
  bool Open(std::string& error) override {
    error = "the desktop has no system settings page for this application; the camera needs no permission here";
    return false;
  }
};

}  // namespace zw
