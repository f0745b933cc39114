// Turns SDL input events into scene events.
//
// Pointer: a press marks the frame's "primary pointer went down" flag and
// picks the topmost shown control under the pointer (drawn panels and images
// above it block it); the release over the same control taps it (a button's
// handler, a toggle's switch, a field's focus; a drop-down opens its list,
// whose rows choose an entry). A press outside the focused field ends its
// editing first. Touches arrive as the pointer events SDL makes of them.
// Keyboard, while a field is focused: text events append to its text,
// Backspace removes the last character, Enter ends editing, Tab and
// Shift+Tab move to the next and previous shown field, Escape closes an open
// list or ends editing. A list container scrolls by dragging inside it (a
// press that moves becomes a drag and taps nothing) or by the wheel.
#pragma once

#include "platform/desktop/sdl_view.h"

union SDL_Event;

namespace zw {

class Scene;
class SceneObject;

class SdlSceneInput {
 public:
  // REQUIRES: scene and view outlive the input.
  SdlSceneInput(Scene& scene, SdlView& view) : scene_(scene), view_(view) {}

  // True when the event was meant for the scene.
  bool Handle(const SDL_Event& event);

  // Lets go of a pressed control, an open list or a dragged list that the
  // application has destroyed since; before every event and every drawing.
  void ForgetGone();

  // The control a tap at this point (layout units) reaches, or nullptr when
  // nothing takes it or something drawn above blocks it.
  SceneObject* ControlAt(Vec2 point);

  // Pointer actions in layout units, as the events carry them.
  void PointerDown(Vec2 point);
  void PointerMove(Vec2 point);
  void PointerUp(Vec2 point);

  // The topmost shown list container at this point, or nullptr.
  SceneObject* ListAt(Vec2 point);

 private:
  void TypeText(const char* utf8);
  void Backspace();
  void MoveFocus(bool backwards);
  void OpenList(SceneObject& dropdown);

  Scene& scene_;
  SdlView& view_;
  int pressed_row_ = -1;  // the open list's row the pointer went down on
  bool held_ = false;     // the pointer is down
  bool dragging_ = false; // ... and has moved far enough to scroll
  Vec2 down_at_;
  Vec2 last_at_;
  SceneObject* drag_list_ = nullptr;
  float drag_start_scroll_ = 0;
};

}  // namespace zw
