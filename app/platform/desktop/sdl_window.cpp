/*
 * Opens an SDL window with its renderer and fonts, then serves the two halves of a frame:
 * PumpEvents turns queued SDL events into callbacks and scene input, and Draw paints the scene and
 * presents it. Attach binds a scene by building a painter and an input handler that work with the
 * same view_; before that, Draw shows a plain background. FollowSize keeps view_ in step with the
 * renderer's output size. Capture and Screenshot read back a freshly painted frame, while PushTap
 * and PushText queue made-up events for PumpEvents to drain.
 */
#include "platform/desktop/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "platform/scene_object.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

#include "platform/scene.h"

namespace zw {
namespace {

// A portrait window of the reference shape that fits the display.
void DefaultSize(int& width, int& height) {
  width = 540;
  height = 960;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
    // A usable height of 1080 gives 993 (993.6 cut to an int) and a width of 993 * 9 / 16 = 558. A
    // failed query, or a height of 200 or less, keeps 540 x 960.
    height = std::min(1920, int(usable.h * 0.92));
    width = height * 9 / 16;
  }
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const SdlWindowOptions& options, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video: ") + SDL_GetError();
    return nullptr;
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    error = std::string("cannot start the PNG reader: ") + IMG_GetError();
    return nullptr;
  }
  int width = options.width, height = options.height;
  // One missing size replaces both, so a lone width or height is not kept.
  if (width <= 0 || height <= 0) DefaultSize(width, height);
  // SDL reads this hint as each texture is created, so it has to be set before the text and the
  // painter make theirs.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // images scaled smoothly

  // From here on, an early return destroys w, and the destructor frees whatever had been created
  // by then.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  if (!options.software) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  // Reached on request, and also when no accelerated renderer can be made.
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  w->text_ = SdlText::Open(w->renderer_, options.font_path, options.fallback_font_path, error);
  if (!w->text_) return nullptr;
  SDL_StopTextInput();  // SDL starts with text input on; it follows the focused field from here
  w->FollowSize();
  return w;
}

SdlWindow::~SdlWindow() {
  if (text_input_on_) SDL_StopTextInput();
  // The painter was given the text object and the renderer, so it goes before both; the renderer
  // goes before its window.
  input_.reset();
  painter_.reset();
  text_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::Attach(Scene& scene, const Resources* resources) {
  scene_ = &scene;
  // A fresh view drops the pressed control and the open list, which point into the previous scene.
  // FollowSize below sets the scale again.
  view_ = SdlView{};
  view_.reference = scene.reference_size;
  painter_ = std::make_unique<SdlScenePainter>(renderer_, *text_, resources);
  input_ = std::make_unique<SdlSceneInput>(scene, view_);
  FollowSize();
}

void SdlWindow::FollowSize() {
  int w = 0, h = 0;
  // The renderer's output size counts in real pixels; the window's size stands in when the query
  // fails or gives nothing usable.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  if (scene_) {
    view_.Resize(*scene_, w, h);
  } else {
    view_.pixel_width = w;
    view_.pixel_height = h;
  }
}

void SdlWindow::Resize(int width, int height) {
  SDL_SetWindowSize(window_, width, height);
  FollowSize();
}

void SdlWindow::UpdateTextInput() {
  // The on-screen keyboard, where there is one, follows the focused field.
  SceneObject* field = scene_ ? scene_->focused() : nullptr;
  const bool want = field != nullptr;
  // SDL is called only when focus appears or goes away, not on every frame.
  if (want == text_input_on_) return;
  text_input_on_ = want;
  if (!want) {
    SDL_StopTextInput();
    return;
  }
  // Where the field lies, so that an input method's window opens beside it.
  const ScreenRect r = field->ResolvedRect();
  const Vec2 a = view_.ToPixels({r.x, r.y});
  const Vec2 b = view_.ToPixels({r.x + r.w, r.y + r.h});
  // At scale 0.5 a field at (100, 200) of 300 x 80 units becomes {50, 100, 150, 40}.
  SDL_Rect pixels{int(a.x), int(a.y), int(b.x - a.x), int(b.y - a.y)};
  SDL_SetTextInputRect(&pixels);
  SDL_StartTextInput();
}

bool SdlWindow::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      // closed_ is never cleared, so later calls return false too. The rest of the queue is still
      // handled.
      closed_ = true;
      continue;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: FollowSize(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: if (on_focus) on_focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: if (on_focus) on_focus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          if (on_pause) on_pause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // Also sent when a maximised window is restored: only a minimised one resumes.
          if (minimized_ && on_pause) on_pause(false);
          minimized_ = false;
          break;
        default: break;
      }
      continue;
    }
    if (input_) input_->Handle(event);
  }
  // Runs after the whole queue, so only the focus left by the last event counts.
  UpdateTextInput();
  return !closed_;
}

void SdlWindow::Draw() {
  // view_ holds plain pointers to scene objects, and the application's frame may have changed the
  // tree since PumpEvents, so this comes before the painter uses them.
  if (input_) input_->ForgetGone();
  if (scene_ && painter_) {
    painter_->Draw(*scene_, view_, SDL_GetTicks64() / 1000.0);
  } else {
    SDL_SetRenderDrawColor(renderer_, 244, 246, 248, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error) {
  if (input_) input_->ForgetGone();
  // A fixed time instead of the clock keeps the picture independent of the moment it is taken.
  if (scene_ && painter_) painter_->Draw(*scene_, view_, 0.0);
  width = height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  rgba.assign(std::size_t(width) * height * 4, 0);
  // The pixels are read before presenting, because SDL leaves the back buffer undefined
  // afterwards. A size of 0 fails here without a read.
  const bool ok = width > 0 && height > 0 &&
                  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
  SDL_RenderPresent(renderer_);
  if (!ok) {
    error = std::string("cannot read the window's pixels: ") + SDL_GetError();
    return false;
  }
  // The picture is of an opaque window, whatever the renderer leaves in alpha.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool SdlWindow::Screenshot(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!Capture(rgba, w, h, error)) return false;
  // The surface borrows rgba's memory instead of copying it, so rgba must live until
  // SDL_FreeSurface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = std::string("cannot hold the picture: ") + SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) error = "cannot write " + path + ": " + IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

std::vector<std::string> SdlWindow::problems() const {
  return painter_ ? painter_->problems() : std::vector<std::string>{};
}

bool SdlWindow::PushTap(const SceneObject& object) {
  if (!window_) return false;
  const ScreenRect r = object.ResolvedRect();
  if (r.w <= 0 || r.h <= 0) return false;
  // At scale 0.5 a rectangle at (100, 200) of 300 x 80 units has its centre at (250, 240), so the
  // tap lands on pixel (125, 120).
  const Vec2 at = view_.ToPixels({r.x + r.w / 2, r.y + r.h / 2});
  const std::uint32_t id = SDL_GetWindowID(window_);
  for (const std::uint32_t type : {std::uint32_t(SDL_MOUSEBUTTONDOWN), std::uint32_t(SDL_MOUSEBUTTONUP)}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = int(at.x);
    event.button.y = int(at.y);
    if (SDL_PushEvent(&event) < 0) return false;
  }
  return true;
}

bool SdlWindow::PushText(const std::string& utf8) {
  if (!window_) return false;
  // A text event holds at most 31 bytes: cut between characters.
  std::size_t start = 0;
  while (start < utf8.size()) {
    // Eleven "₪" signs take 33 bytes: the cut at 31 falls inside the last sign, so the loop below
    // backs up to 30, and the eleventh sign goes into a second event. The zeroed event supplies
    // the closing null byte.
    std::size_t end = std::min(utf8.size(), start + sizeof(SDL_TextInputEvent::text) - 1);
    while (end > start && end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window_);
    std::memcpy(event.text.text, utf8.data() + start, end - start);
    if (SDL_PushEvent(&event) < 0) return false;
    start = end;
  }
  return true;
}

}  // namespace zw
