// Opening a font for the window and the measurer alike. Bold text takes the
// family's own bold face when fontconfig knows one: SDL2_ttf's drawn-on bold
// widens glyphs past their advances, so a bold "₪" ran into the digit after it.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <string>

namespace zw {

// The file of the bold face of the family of the font file `path`, or "" when
// the family has none (or `path` is no font fontconfig can read).
std::string BoldFaceOf(const std::string& path);

// `path` at `pixels`, without kerning; bold from the bold face, else drawn on.
// nullptr when the file cannot be opened.
TTF_Font* OpenFontFace(const std::string& path, int pixels, bool bold);

}  // namespace zw
