// Text of the window: labels drawn with SDL2_ttf, characters strictly left to
// right (the application puts right-to-left text into display order itself).
// "<b>" ... "</b>" draws bold; a line feed starts a new line; the block of
// lines is centred vertically and each line aligned left, centre or right. A
// glyph that the main font lacks comes from the fallback font, and widths are
// the sums of glyph advances without kerning, exactly as the TextMeasurer
// measures them. A line too wide for its rectangle wraps at spaces when it
// holds no Hebrew (wrapping display-order Hebrew would swap its lines); what
// still does not fit is drawn smaller.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/desktop/sdl_draw.h"
#include "platform/scene_types.h"

typedef struct _TTF_Font TTF_Font;

namespace zw {

struct TextStyle {
  int font_size = 40;  // layout units
  bool bold = false;
  TextAlign align = TextAlign::MiddleLeft;
  Rgba color{20, 24, 31, 255};
};

// Where the last line of a drawn text ends, in the label's layout units: the
// caret of a field goes there.
struct TextEnd {
  float x = 0;
  float top = 0;
  float height = 0;
};

class SdlText {
 public:
  // `fallback_path` may be empty. On failure returns nullptr and the reason.
  static std::unique_ptr<SdlText> Open(SDL_Renderer* renderer, std::string main_path, std::string fallback_path,
                                       std::string& error);
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  TextEnd Draw(const SdlCanvas& canvas, std::string_view text, const TextStyle& style, const ScreenRect& rect,
               const Affine& world);

  // Width of one line without markup, in layout units of a `font_size` font.
  float LineWidth(std::string_view line, int font_size, bool bold);

  // Frees the text pictures that were not drawn for a while; once a frame.
  void EndFrame();

 private:
  struct Piece {
    std::string text;
    bool bold = false;
  };
  using Line = std::vector<Piece>;
  struct Picture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    long last_used = 0;
  };

  SdlText(SDL_Renderer* renderer, std::string main_path, std::string fallback_path);
  TTF_Font* Font(int which, int pixels, bool bold);
  float PiecesWidth(const Line& line, int pixels);
  std::vector<Line> Wrap(const Line& line, float max_width, int pixels);
  // The run drawn in its colour (the software renderer copies pictures that
  // need no colouring much faster).
  Picture* PictureOf(int which, int pixels, bool bold, const std::string& run, Rgba color);
  float DrawLine(const SdlCanvas& canvas, const Line& line, float x, float y, float em, int pixels, Rgba color,
                 const Affine& world);

  SDL_Renderer* renderer_;
  std::string paths_[2];
  std::map<std::tuple<int, int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Picture> pictures_;
  long frame_ = 0;
};

}  // namespace zw
