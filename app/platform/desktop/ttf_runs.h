// A line of text cut into runs that one font draws each, and the width of a
// run as SDL2_ttf draws it. The window places runs and the measurer measures
// them with these same two, so a measured text is as wide as the drawn one:
// summing glyph advances is not, since a bold font draws a run narrower than
// its glyphs' advances add up to.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/utf8_code_points.h"

namespace zw {

struct FontRun {
  std::string text;
  bool fallback = false;  // drawn in the fallback font
};

// A glyph the main font lacks and the fallback has comes from the fallback.
inline std::vector<FontRun> FontRuns(std::string_view text, TTF_Font* main, TTF_Font* fallback) {
  std::vector<FontRun> runs;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::uint32_t cp = NextCodePoint(text, i);
    const bool from_fallback = main && fallback && !TTF_GlyphIsProvided32(main, cp) && TTF_GlyphIsProvided32(fallback, cp);
    if (runs.empty() || runs.back().fallback != from_fallback) runs.push_back({"", from_fallback});
    runs.back().text.append(text.substr(start, i - start));
  }
  return runs;
}

// The width of the picture TTF_RenderUTF8_Blended makes of the run.
inline int DrawnWidth(TTF_Font* font, const std::string& run) {
  int w = 0, h = 0;
  if (!font || run.empty() || TTF_SizeUTF8(font, run.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace zw
