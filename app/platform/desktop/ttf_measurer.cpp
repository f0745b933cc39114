/*
 * Measures marked-up text with SDL2_ttf fonts. PreferredWidth splits the text into lines and
 * pieces, LineWidth cuts each piece into main-font and fallback-font runs, and FontFor supplies
 * the fonts from a cache that lives as long as the measurer. FindFont is separate and asks
 * fontconfig for a font file.
 */
#include "platform/desktop/ttf_measurer.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/sdl_text.h"
#include "platform/desktop/ttf_faces.h"
#include "platform/desktop/ttf_runs.h"
#include "platform/text_markup.h"

namespace zw {

std::unique_ptr<TtfMeasurer> TtfMeasurer::Open(std::string font_path, std::string fallback_path, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<TtfMeasurer> m(new TtfMeasurer(std::move(font_path), std::move(fallback_path)));
  // A trial open at size 40, so a bad main font fails here instead of measuring as 0 later. The
  // fallback font is not tried.
  if (!m->FontFor(m->font_path_, 40, false)) {
    error = "cannot open the font " + m->font_path_ + ": " + TTF_GetError();
    return nullptr;
  }
  return m;
}

TtfMeasurer::~TtfMeasurer() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

std::string TtfMeasurer::FindFont(const std::string& family) {
  std::string found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // Matching needs both substitutions above. Fontconfig picks the closest font, which may belong
  // to another family when the requested one is not installed.
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The file name is owned by match, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

TTF_Font* TtfMeasurer::FontFor(const std::string& path, int size, bool bold) const {
  if (path.empty()) return nullptr;
  auto key = std::make_tuple(path, size, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = OpenFontFace(path, size, bold);  // as the window opens it
  // A failed open is cached as nullptr too, so the same path, size and weight are not tried again.
  fonts_[key] = font;
  return font;
}

float TtfMeasurer::LineWidth(std::string_view line, int size, bool bold) const {
  TTF_Font* main = FontFor(font_path_, size, bold);
  if (!main) return 0;
  TTF_Font* fallback = FontFor(fallback_path_, size, bold);
  float width = 0;
  // Without a fallback font, all runs use the main one. Runs 30, 12 and 20 pixels wide give 62.
  for (const FontRun& run : FontRuns(line, main, fallback)) width += float(DrawnWidth(run.fallback ? fallback : main, run.text));
  return width;
}

// Measures what the window draws: "<b>" and "</b>" are markup, not glyphs.
float TtfMeasurer::PreferredWidth(std::string_view text, int font_size, bool bold) const {
  float widest = 0;
  for (const auto& line : ParseMarkup(text, bold)) {
    float width = 0;
    for (const auto& [run, run_bold] : line) width += LineWidth(run, font_size, run_bold);
    // Pieces add up within a line, and the widest line wins: lines of 120 and 80 give 120.
    widest = std::max(widest, width);
  }
  return widest;
}

}  // namespace zw
