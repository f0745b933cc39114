// The desktop window: an SDL2 window with a renderer that shows the scene
// tree and feeds it the user's input. Portrait: the reference layout
// (1080 x 1920 unless the screen description says otherwise) is scaled to fit
// the window, and the layout-unit screen follows the window's shape when it
// is resized, so anchored objects stretch with it.
//
// One frame of the loop: PumpEvents(), then the application's frame, then
// Draw(). Works with SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen),
// where the software renderer draws into memory, and under Xvfb.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/sdl_scene_input.h"
#include "platform/desktop/sdl_scene_painter.h"
#include "platform/desktop/sdl_text.h"
#include "platform/desktop/sdl_view.h"

struct SDL_Window;
struct SDL_Renderer;

namespace zw {

class Resources;
class Scene;
class SceneObject;

struct SdlWindowOptions {
  std::string title = "Zelvora Wash";
  int width = 0;   // window pixels; 0: portrait, fitted to the display
  int height = 0;
  bool software = false;  // the software renderer, whatever the machine offers
  bool hidden = false;    // no window on the screen (tests, benchmarks)
  std::string font_path;           // the main font file
  std::string fallback_font_path;  // glyphs the main font lacks; may be empty
};

class SdlWindow {
 public:
  // Starts SDL's video, opens the window and its renderer and the fonts.
  // On failure returns nullptr and the reason in `error`.
  static std::unique_ptr<SdlWindow> Open(const SdlWindowOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows this scene from now on, its reference layout scaled to the window.
  // REQUIRES: the scene and resources outlive the window or the next Attach.
  void Attach(Scene& scene, const Resources* resources);

  // Handles every waiting event. Returns false once the window was closed.
  bool PumpEvents();
  // Draws the scene and shows it.
  void Draw();
  // Draws the scene and writes the window's pixels as a PNG file. On failure
  // returns false and the reason in `error`.
  bool Screenshot(const std::string& path, std::string& error);
  // Draws the scene and reads the window's pixels: 4 bytes a pixel (r, g, b,
  // a = 255), row after row. On failure returns false and the reason.
  bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error);
  // Resizes the window (as the user would) and follows it.
  void Resize(int width, int height);

  // Input as a user gives it, put on SDL's event queue for the next
  // PumpEvents: a press and release of the primary button at the centre of
  // the object as drawn, and typed text. False when the object has no area
  // on the window or SDL refuses the event.
  bool PushTap(const SceneObject& object);
  bool PushText(const std::string& utf8);

  // Told when the window gains or loses the focus, and when it is minimised
  // or restored (paused: true when minimised).
  std::function<void(bool)> on_focus;
  std::function<void(bool)> on_pause;

  SdlView& view() { return view_; }
  SdlSceneInput* input() { return input_.get(); }
  SDL_Renderer* renderer() { return renderer_; }
  // Images the painter could not load.
  std::vector<std::string> problems() const;

 private:
  SdlWindow() = default;
  void FollowSize();
  void UpdateTextInput();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlScenePainter> painter_;
  std::unique_ptr<SdlSceneInput> input_;
  SdlView view_;
  Scene* scene_ = nullptr;
  bool text_input_on_ = false;
  bool closed_ = false;
  bool minimized_ = false;
};

}  // namespace zw
