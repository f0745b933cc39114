#include "platform/desktop/ttf_measurer.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace zw {

std::unique_ptr<TtfMeasurer> TtfMeasurer::Open(std::string font_path, std::string fallback_path, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<TtfMeasurer> m(new TtfMeasurer(std::move(font_path), std::move(fallback_path)));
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
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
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
  TTF_Font* font = TTF_OpenFont(path.c_str(), std::max(size, 1));
  if (font && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_[key] = font;
  return font;
}

float TtfMeasurer::LineWidth(std::string_view line, int size, bool bold) const {
  TTF_Font* main = FontFor(font_path_, size, bold);
  if (!main) return 0;
  TTF_Font* fallback = FontFor(fallback_path_, size, bold);
  float width = 0;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    len = std::min(len, line.size() - i);
    std::uint32_t cp = lead;
    if (len == 2) cp = ((lead & 0x1F) << 6) | (line[i + 1] & 0x3F);
    if (len == 3) cp = ((lead & 0x0F) << 12) | ((line[i + 1] & 0x3F) << 6) | (line[i + 2] & 0x3F);
    if (len == 4) cp = ((lead & 0x07) << 18) | ((line[i + 1] & 0x3F) << 12) | ((line[i + 2] & 0x3F) << 6) | (line[i + 3] & 0x3F);
    TTF_Font* font = (fallback && !TTF_GlyphIsProvided32(main, cp) && TTF_GlyphIsProvided32(fallback, cp)) ? fallback : main;
    int advance = 0;
    if (TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, nullptr, &advance) == 0) width += float(advance);
    i += len;
  }
  return width;
}

float TtfMeasurer::PreferredWidth(std::string_view text, int font_size, bool bold) const {
  float widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    widest = std::max(widest, LineWidth(line, font_size, bold));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return widest;
}

}  // namespace zw
