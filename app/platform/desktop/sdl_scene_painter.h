// Draws the scene tree into an SDL renderer, once a frame: panels and images
// (a fill with rounded corners, or a sprite from the resources), the camera
// picture, labels, buttons with a pressed look, input fields with the focus
// ring and a caret, drop-downs with their open list on top of everything,
// and toggles. Objects draw in tree order, so later ones lie on top.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/sdl_draw.h"
#include "platform/desktop/sdl_text.h"

namespace zw {

class Resources;
class Scene;
class SceneObject;
class PictureSource;

// The colours the painter adds on its own (the screen description gives the rest).
struct SdlTheme {
  Rgba background{244, 246, 248, 255};
  Rgba accent{29, 78, 216, 255};
  Rgba accent_light{219, 234, 254, 255};
  Rgba text{17, 24, 39, 255};
  Rgba list_background{255, 255, 255, 255};
  Rgba list_border{203, 213, 225, 255};
  Rgba backdrop{15, 23, 42, 90};
};

class SdlScenePainter {
 public:
  // REQUIRES: the renderer, text and resources outlive the painter.
  SdlScenePainter(SDL_Renderer* renderer, SdlText& text, const Resources* resources);
  ~SdlScenePainter();
  SdlScenePainter(const SdlScenePainter&) = delete;
  SdlScenePainter& operator=(const SdlScenePainter&) = delete;

  // Clears the window and draws the whole scene; `seconds` drives the caret
  // blink. REQUIRES: the view names no destroyed object.
  void Draw(Scene& scene, const SdlView& view, double seconds);

  SdlTheme theme;
  // Images that could not be loaded, each named once.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct PictureTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t version = ~std::uint64_t(0);
    bool drawn = false;
  };

  void DrawObject(SceneObject& o, const Affine& world, const SdlCanvas& canvas, Scene& scene);
  void DrawFill(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas, Rgba color);
  void DrawPicture(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas);
  void DrawToggle(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas);
  void DrawDropdownArrow(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas);
  void DrawOpenList(Scene& scene, const SdlView& view, const SdlCanvas& canvas);
  SDL_Texture* Sprite(const std::string& file);
  SDL_Texture* PictureOf(const PictureSource& picture);

  SDL_Renderer* renderer_;
  SdlText& text_;
  const Resources* resources_;
  std::map<std::string, SDL_Texture*> sprites_;
  std::map<const PictureSource*, PictureTexture> pictures_;
  std::vector<std::string> problems_;

  // The caret of the focused field, found while its text label draws.
  bool caret_found_ = false;
  TextEnd caret_;
  Affine caret_world_;
  Rgba caret_color_;
};

}  // namespace zw
