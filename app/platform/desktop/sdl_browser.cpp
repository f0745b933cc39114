/*
 * Passes the address to SDL and, on failure, turns SDL's error text into the caller's message.
 */
#include "platform/desktop/sdl_browser.h"

#include <SDL2/SDL.h>

namespace zw {

bool SdlBrowser::Open(const std::string& address, std::string& error) {
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  error = std::string("the system could not open the address: ") + SDL_GetError();
  return false;
}

}  // namespace zw
