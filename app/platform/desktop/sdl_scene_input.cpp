/*
 * Keeps the small state machine between SDL events and the scene. Handle first drops pointers to
 * objects that have left the tree, then converts window coordinates to layout units and passes
 * them on. A press records the control, the list under it or an open drop-down's row; a move may
 * turn the press into a scroll; the release acts if it lands on what the press recorded. The
 * pressed control and the open list live in the view, which is also passed to the drop-down
 * layout; the drag state stays here.
 */
#include "platform/desktop/sdl_scene_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene.h"

namespace zw {
namespace {

// Right and bottom edges are outside, so a point on the border of two adjoining rectangles belongs
// to one of them.
bool Inside(const ScreenRect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// Drawn surfaces catch the pointer; empty panels and labels let it through.
bool CatchesPointer(const SceneObject& o) {
  if (IsControl(o)) return true;
  switch (o.kind()) {
    case ObjectKind::Panel:
    case ObjectKind::Image:
    case ObjectKind::Picture: return o.visible && (o.color.a > 0 || !o.sprite.empty() || o.picture);
    default: return false;
  }
}

constexpr float kDragStart = 24;   // layout units the pointer moves before a press becomes a drag
constexpr float kWheelStep = 120;  // layout units a wheel notch scrolls a list

bool EditableField(const SceneObject& o) {
  return o.kind() == ObjectKind::InputField && o.interactable && !o.destroyed() && o.ShownInTree();
}

}  // namespace

// Collects the surfaces that catch the pointer in drawing order, then searches from the last,
// which lies on top. The point is taken back through the object's inverse transform and tested
// against the unturned rectangle, so turned and scaled objects are hit where they are drawn.
SceneObject* SdlSceneInput::ControlAt(Vec2 point) {
  std::vector<std::pair<SceneObject*, Affine>> drawn;
  ForEachDrawn(scene_, [&](SceneObject& o, const Affine& world, const ScreenRect* clip) {
    if (CatchesPointer(o) && (!clip || Inside(*clip, point))) drawn.emplace_back(&o, world);
  });
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Affine inverse;
    if (!it->second.Invert(inverse)) continue;
    if (!Inside(it->first->ResolvedRect(), inverse.Apply(point))) continue;
    // The topmost hit decides, through its nearest control ancestor: an image inside a button
    // yields the button.
    for (SceneObject* o = it->first; o; o = o->parent()) {
      if (IsControl(*o)) return o;
    }
    return nullptr;  // a surface above every control here
  }
  return nullptr;
}

SceneObject* SdlSceneInput::ListAt(Vec2 point) {
  SceneObject* found = nullptr;
  ForEachDrawn(scene_, [&](SceneObject& o, const Affine& world, const ScreenRect* clip) {
    if (o.stack.enabled && world.IsIdentity() && Inside(o.ResolvedRect(), point) && (!clip || Inside(*clip, point))) {
      found = &o;  // the last one drawn lies on top
    }
  });
  return found;
}

void SdlSceneInput::OpenList(SceneObject& dropdown) {
  view_.open_dropdown = &dropdown;
  // This first layout serves to learn how many rows fit. With entry 10 chosen and 6 visible, 10 -
  // 3 = 7 is asked for, and the first row of the second layout is what gets stored.
  const DropdownListLayout first_look = LayOutDropdownList(view_, scene_, dropdown);
  // The chosen entry in sight, near the middle when the list scrolls.
  view_.list_first = std::max(0, dropdown.dropdown.value - first_look.visible / 2);
  view_.list_first = LayOutDropdownList(view_, scene_, dropdown).first;
}

void SdlSceneInput::PointerDown(Vec2 point) {
  scene_.pointer_down_this_frame = true;
  pressed_row_ = -1;
  view_.pressed = nullptr;
  if (SceneObject* dd = view_.open_dropdown) {
    if (dd->ShownInTree()) {
      const DropdownListLayout list = LayOutDropdownList(view_, scene_, *dd);
      for (int i = 0; i < int(list.rows.size()); ++i) {
        // Kept as an entry index, not a row on screen: with the list starting at entry 7, row 2 is
        // entry 9. PointerUp subtracts the first row of that moment, so the entry is still found
        // after the wheel has moved the list.
        if (Inside(list.rows[i], point)) pressed_row_ = list.first + i;
      }
      if (pressed_row_ >= 0) return;
    }
    view_.open_dropdown = nullptr;  // a press beside the list closes it, and goes no further
    return;
  }
  SceneObject* control = ControlAt(point);
  if (scene_.focused() && control != scene_.focused()) scene_.EndEdit();
  view_.pressed = control;
  held_ = true;
  dragging_ = false;
  down_at_ = point;
  drag_list_ = ListAt(point);
  drag_start_scroll_ = drag_list_ ? drag_list_->stack.scroll : 0;
}

void SdlSceneInput::PointerMove(Vec2 point) {
  last_at_ = point;
  if (!held_ || !drag_list_) return;
  const float dy = point.y - down_at_.y;
  if (!dragging_ && std::fabs(dy) < kDragStart) return;
  // A drag scrolls the list under it and taps nothing.
  dragging_ = true;
  view_.pressed = nullptr;
  // Scrolling restarts from the offset at the press and applies the whole distance, so successive
  // moves don't add up twice. A press at y 300 moved to 260 scrolls by 40 from that offset.
  drag_list_->stack.scroll = drag_start_scroll_;
  ScrollStack(*drag_list_, -dy);
}

void SdlSceneInput::PointerUp(Vec2 point) {
  last_at_ = point;
  if (pressed_row_ >= 0) {
    SceneObject* dd = view_.open_dropdown;
    const int entry = pressed_row_;
    pressed_row_ = -1;
    if (!dd) return;
    const DropdownListLayout list = LayOutDropdownList(view_, scene_, *dd);
    const int row = entry - list.first;
    if (row >= 0 && row < int(list.rows.size()) && Inside(list.rows[row], point)) {
      view_.open_dropdown = nullptr;
      scene_.SelectOption(*dd, entry);
    }
    return;
  }
  SceneObject* pressed = view_.pressed;
  view_.pressed = nullptr;
  held_ = false;
  drag_list_ = nullptr;
  if (dragging_) {
    dragging_ = false;
    return;
  }
  // The control is looked up again at the release point, so sliding off, or a surface that has
  // appeared on top, cancels the tap.
  if (!pressed || ControlAt(point) != pressed) return;
  if (pressed->kind() == ObjectKind::Dropdown) {
    if (pressed->ShownInTree() && pressed->interactable && !pressed->dropdown.options.empty()) {
      scene_.Click(*pressed);
      OpenList(*pressed);
    }
    return;
  }
  scene_.Click(*pressed);
}

void SdlSceneInput::TypeText(const char* utf8) {
  SceneObject* field = scene_.focused();
  if (!field || !EditableField(*field)) return;
  scene_.TypeInto(*field, field->FieldText() + utf8);
}

void SdlSceneInput::Backspace() {
  SceneObject* field = scene_.focused();
  if (!field || !EditableField(*field) || field->FieldText().empty()) return;
  std::string text = field->FieldText();
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so a code point goes as a whole: for C3
  // A9 the cut moves from A9 to C3 and both bytes are erased.
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.erase(cut);
  scene_.TypeInto(*field, text);
}

void SdlSceneInput::MoveFocus(bool backwards) {
  std::vector<SceneObject*> fields;
  ForEachDrawn(scene_, [&](SceneObject& o, const Affine&, const ScreenRect*) {
    if (EditableField(o)) fields.push_back(&o);
  });
  if (fields.empty()) return;
  auto at = std::find(fields.begin(), fields.end(), scene_.focused());
  std::size_t index = 0;
  if (at != fields.end()) {
    const std::size_t here = std::size_t(at - fields.begin());
    // Adding the size before subtracting 1 avoids unsigned wrap-around: with 3 fields, backwards
    // from 0 gives (0 + 3 - 1) % 3 = 2.
    index = backwards ? (here + fields.size() - 1) % fields.size() : (here + 1) % fields.size();
  } else if (backwards) {
    index = fields.size() - 1;
  }
  SceneObject* next = fields[index];
  if (next == scene_.focused()) return;
  if (scene_.focused()) scene_.EndEdit();
  scene_.Focus(next);
  if (!next->input.on_select.empty()) scene_.Invoke(next->input.on_select, next, {});
}

void SdlSceneInput::ForgetGone() {
  if (view_.pressed && !InTree(scene_, view_.pressed)) view_.pressed = nullptr;
  if (view_.open_dropdown && !InTree(scene_, view_.open_dropdown)) {
    view_.open_dropdown = nullptr;
    pressed_row_ = -1;
  }
  if (drag_list_ && !InTree(scene_, drag_list_)) drag_list_ = nullptr;
}

bool SdlSceneInput::Handle(const SDL_Event& event) {
  ForgetGone();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      PointerDown(view_.ToLayout(float(event.button.x), float(event.button.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      PointerUp(view_.ToLayout(float(event.button.x), float(event.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      PointerMove(view_.ToLayout(float(event.motion.x), float(event.motion.y)));
      // A bare hover is reported as not handled, though its position is still kept for the wheel.
      return held_;
    case SDL_MOUSEWHEEL:
      if (view_.open_dropdown) {
        // One notch moves one entry, towards the start for a positive wheel value; the layout then
        // settles the first row.
        view_.list_first = std::max(0, view_.list_first - event.wheel.y);
        view_.list_first = LayOutDropdownList(view_, scene_, *view_.open_dropdown).first;
        return true;
      }
      if (SceneObject* list = ListAt(last_at_)) {
        ScrollStack(*list, -float(event.wheel.y) * kWheelStep);
        return true;
      }
      return false;
    case SDL_TEXTINPUT:
      TypeText(event.text.text);
      return true;
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: Backspace(); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: scene_.EndEdit(); return true;
        case SDLK_TAB: MoveFocus((event.key.keysym.mod & KMOD_SHIFT) != 0); return true;
        case SDLK_ESCAPE:
          // An open list takes Escape first; a focused field keeps its editing until the next one.
          if (view_.open_dropdown) view_.open_dropdown = nullptr;
          else scene_.EndEdit();
          return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace zw
