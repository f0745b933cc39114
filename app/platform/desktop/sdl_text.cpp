/*
 * Lays out and draws text in layout units through SDL_ttf, with a main font and an optional
 * fallback. Draw parses the markup into lines of bold and regular pieces, wraps or shrinks them to
 * the rectangle, and hands each line to DrawLine, which draws it as cached textures, one per font
 * run. Measuring and drawing split text into the same runs, so widths agree with what appears.
 * Fonts and run textures stay cached across frames; EndFrame must be called once a frame, after
 * all drawing, to trim them.
 */
#include "platform/desktop/sdl_text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop/ttf_faces.h"
#include "platform/desktop/ttf_runs.h"
#include "platform/text_markup.h"
#include "platform/desktop/utf8_code_points.h"

namespace zw {
namespace {

bool HasHebrew(std::string_view s) {
  // NextCodePoint moves i forward itself, so the loop has no step of its own.
  for (std::size_t i = 0; i < s.size();) {
    const std::uint32_t cp = NextCodePoint(s, i);
    if (cp >= 0x0590 && cp <= 0x05FF) return true;
  }
  return false;
}

// The least factor by which Draw shrinks text: size 40 goes no lower than 12, and text that still
// does not fit then runs past its rectangle.
constexpr float kSmallestFit = 0.3f;

}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, std::string main_path, std::string fallback_path) : renderer_(renderer) {
  paths_[0] = std::move(main_path);
  paths_[1] = std::move(fallback_path);
}

std::unique_ptr<SdlText> SdlText::Open(SDL_Renderer* renderer, std::string main_path, std::string fallback_path,
                                       std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlText> text(new SdlText(renderer, std::move(main_path), std::move(fallback_path)));
  // Opens the main font once as a trial, so that a bad path is reported here. The fallback is not
  // tried, and a problem with it does not make Open fail.
  if (!text->Font(0, 40, false)) {
    error = "cannot open the font \"" + text->paths_[0] + "\": " + TTF_GetError();
    return nullptr;
  }
  return text;
}

SdlText::~SdlText() {
  for (auto& [key, picture] : pictures_) SDL_DestroyTexture(picture.texture);
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

// Returns nullptr when the path is empty or the face did not open. The failure is cached like a
// font, so the file is not tried again on every call. The cache owns the fonts, and a pointer
// holds only until EndFrame, which may close them.
TTF_Font* SdlText::Font(int which, int pixels, bool bold) {
  if (paths_[which].empty()) return nullptr;
  const auto key = std::make_tuple(which, pixels, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = OpenFontFace(paths_[which], pixels, bold);  // as the measurer opens it
  fonts_[key] = font;
  return font;
}

float SdlText::PiecesWidth(const Line& line, int pixels) {
  float width = 0;
  for (const Piece& piece : line) {
    // The regular faces decide which font draws which characters, for bold pieces too; only the
    // width is taken from the bold face. DrawLine splits in the same way and must stay in step
    // with this.
    for (const FontRun& run : FontRuns(piece.text, Font(0, pixels, false), Font(1, pixels, false))) {
      width += float(DrawnWidth(Font(run.fallback ? 1 : 0, pixels, piece.bold), run.text));
    }
  }
  return width;
}

float SdlText::LineWidth(std::string_view line, int font_size, bool bold) {
  // The font size is used directly as the pixel size, so the width comes out in layout units,
  // whatever the window's scale.
  return PiecesWidth({Piece{std::string(line), bold}}, std::max(font_size, 1));
}

std::vector<SdlText::Line> SdlText::Wrap(const Line& line, float max_width, int pixels) {
  // Words keep their trailing space; a line breaks before the word that would overflow it.
  std::vector<Piece> words;
  for (const Piece& piece : line) {
    std::size_t start = 0;
    while (start < piece.text.size()) {
      std::size_t space = piece.text.find(' ', start);
      // "one two" gives "one " and "two"; a second space in a row becomes a word of its own, so no
      // character is lost.
      const std::size_t end = space == std::string::npos ? piece.text.size() : space + 1;
      words.push_back({piece.text.substr(start, end - start), piece.bold});
      start = end;
    }
  }
  std::vector<Line> out(1);
  float width = 0;
  for (Piece& word : words) {
    const float w = PiecesWidth({word}, pixels);
    // The first word of a line is placed even when it is wider than the limit, which avoids empty
    // lines; Draw shrinks such text later. With a limit of 100, words of 60 and 50 go on two
    // lines.
    if (!out.back().empty() && width + w > max_width) {
      // A trailing space would count in the line's width and push centred or right-aligned text to
      // the left.
      Piece& last = out.back().back();
      while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
      out.emplace_back();
      width = 0;
    }
    width += w;
    out.back().push_back(std::move(word));
  }
  return out;
}

SdlText::Picture* SdlText::PictureOf(int which, int pixels, bool bold, const std::string& run, Rgba color) {
  char colour[16];
  std::snprintf(colour, sizeof(colour), "|%02x%02x%02x|", color.r, color.g, color.b);
  // Red "Hello" in the main font at 24 pixels has the key 0|24|r|ff0000|Hello. Alpha is left out
  // because DrawLine applies it while drawing, so a fading text reuses one texture.
  const std::string key = std::to_string(which) + '|' + std::to_string(pixels) + (bold ? "|b" : "|r") + colour + run;
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    it->second.last_used = frame_;
    return &it->second;
  }
  TTF_Font* font = Font(which, pixels, bold);
  if (!font) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, run.c_str(), SDL_Color{color.r, color.g, color.b, 255});
  if (!surface) return nullptr;  // a run of spaces only, or a font error
  Picture picture;
  picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  picture.w = surface->w;
  picture.h = surface->h;
  picture.last_used = frame_;
  SDL_FreeSurface(surface);
  if (!picture.texture) return nullptr;
  SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  return &pictures_.emplace(key, picture).first->second;
}

float SdlText::DrawLine(const SdlCanvas& canvas, const Line& line, float x, float y, float em, int pixels,
                        Rgba color, const Affine& world) {
  // Turns font pixels back into layout units and so evens out the rounding of the pixel size: size
  // 40 drawn with 21 pixels gives about 1.9 units per pixel.
  const float unit = em / float(pixels);  // layout units per font pixel
  TTF_Font* main = Font(0, pixels, false);
  const int main_ascent = main ? TTF_FontAscent(main) : 0;
  for (const Piece& piece : line) {
    for (const FontRun& run : FontRuns(piece.text, Font(0, pixels, false), Font(1, pixels, false))) {
      const int which = run.fallback ? 1 : 0;
      TTF_Font* font = Font(which, pixels, piece.bold);
      if (Picture* picture = PictureOf(which, pixels, piece.bold, run.text, color)) {
        // Puts both fonts on one baseline: with ascents of 30 for the main and 26 for the
        // fallback, the fallback's picture moves down by 4 font pixels.
        const float baseline_shift = font ? float(main_ascent - TTF_FontAscent(font)) * unit : 0;
        DrawTexture(canvas, picture->texture, {x, y + baseline_shift, picture->w * unit, picture->h * unit}, world,
                    {255, 255, 255, color.a});
      }
      // The next run starts where this one's picture ends.
      x += float(DrawnWidth(font, run.text)) * unit;
    }
  }
  return x;
}

TextEnd SdlText::Draw(const SdlCanvas& canvas, std::string_view text, const TextStyle& style, const ScreenRect& rect,
                      const Affine& world) {
  // Glyphs are rendered at the size they have in the window, so that they stay sharp when the
  // window or the object is scaled.
  const float pixels_per_unit = canvas.view->scale * world.UniformScale();
  float em = float(std::max(style.font_size, 1));
  int pixels = std::max(1, int(std::lround(em * pixels_per_unit)));

  std::vector<Line> lines;
  for (auto& parsed : ParseMarkup(text, style.bold)) {
    // One piece per style: a run is drawn, and measured, as one picture.
    Line line;
    for (auto& [t, bold] : parsed) line.push_back({std::move(t), bold});
    bool hebrew = false;
    bool has_space = false;
    for (const Piece& p : line) {
      hebrew = hebrew || HasHebrew(p.text);
      has_space = has_space || p.text.find(' ') != std::string::npos;
    }
    const float max_pixels = rect.w * float(pixels) / em;
    // A line that contains Hebrew is not wrapped, only shrunk; the same goes for a line without
    // spaces, which has no place to break.
    if (!hebrew && has_space && rect.w > 0 && PiecesWidth(line, pixels) > max_pixels) {
      for (Line& part : Wrap(line, max_pixels, pixels)) lines.push_back(std::move(part));
    } else {
      lines.push_back(std::move(line));
    }
  }

  // Shrinks what still does not fit.
  auto line_height = [&](int px, float e) {
    TTF_Font* main = Font(0, px, false);
    return main ? TTF_FontLineSkip(main) * e / float(px) : e * 1.2f;
  };
  float widest = 0;
  for (const Line& line : lines) widest = std::max(widest, PiecesWidth(line, pixels) * em / float(pixels));
  const float block = line_height(pixels, em) * float(lines.size());
  float fit = 1;
  // One factor serves both directions, the smaller one winning: 400 wide in 300 gives 0.75, 120
  // high in 60 gives 0.5, so size 40 becomes 20. The lines are not wrapped again afterwards.
  if (widest > rect.w && rect.w > 0) fit = std::min(fit, rect.w / widest);
  if (block > rect.h && rect.h > 0) fit = std::min(fit, rect.h / block);
  if (fit < 1) {
    em *= std::max(fit, kSmallestFit);
    pixels = std::max(1, int(std::lround(em * pixels_per_unit)));
  }

  const float unit = em / float(pixels);
  // Measured again, since the pixel size may have changed above.
  const float lh = line_height(pixels, em);
  // Centres the block vertically; a block that is still too high sticks out equally above and
  // below.
  float y = rect.y + (rect.h - lh * float(lines.size())) / 2;
  TextEnd end;
  for (const Line& line : lines) {
    const float w = PiecesWidth(line, pixels) * unit;
    float x = rect.x;
    if (style.align == TextAlign::MiddleCenter) x = rect.x + (rect.w - w) / 2;
    if (style.align == TextAlign::MiddleRight) x = rect.x + rect.w - w;
    // Each line overwrites the end, so the caller gets the end of the last line, where the painter
    // puts the caret.
    end.x = DrawLine(canvas, line, x, y, em, pixels, style.color, world);
    end.top = y;
    end.height = lh;
    y += lh;
  }
  return end;
}

void SdlText::EndFrame() {
  ++frame_;
  if (fonts_.size() > 64) {
    // The window was resized through many sizes: start the caches afresh.
    for (auto& [key, picture] : pictures_) SDL_DestroyTexture(picture.texture);
    pictures_.clear();
    for (auto& [key, font] : fonts_) {
      if (font) TTF_CloseFont(font);
    }
    fonts_.clear();
    return;
  }
  if (frame_ % 60 != 0) return;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    // The sweep runs on every 60th frame: at frame 240 a picture last used at 119 goes, while one
    // used at 120 stays until a later sweep.
    if (it->second.last_used < frame_ - 120) {
      SDL_DestroyTexture(it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zw
