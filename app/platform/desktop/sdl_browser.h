// The desktop's system browser, through SDL_OpenURL (which hands the address
// to the desktop's default handler for web and mailto links).
#pragma once

#include "platform/browser.h"

namespace zw {

class SdlBrowser : public Browser {
 public:
  bool Open(const std::string& address, std::string& error) override;
};

}  // namespace zw
