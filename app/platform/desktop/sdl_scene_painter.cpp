/*
 * Paints one frame of the scene in two walks over its objects: the first finds the last opaque
 * fill that covers the screen, the second draws from that object on. DrawObject picks the drawing
 * by kind and takes shapes from the canvas helpers, words from SdlText and textures from two
 * caches, one for sprite files and one for live pictures. The label of the focused field leaves
 * its text end in members, from which the caret is drawn after the walk. The open drop-down list
 * comes last, and then unused textures are let go.
 */
#include "platform/desktop/sdl_scene_painter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/picture_source.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace zw {
namespace {

TextStyle StyleOf(const LabelData& label) { return {label.font_size, label.bold, label.align, label.color}; }

// An opaque plain fill over the whole screen: nothing drawn before it shows.
bool CoversScreen(const SceneObject& o, const Affine& world, const ScreenRect* clip, const Scene& scene) {
  // The test must err towards no: after a wrong yes, Draw neither clears the window nor draws what
  // lies beneath, so old pixels would show through. Rounded corners, a sprite, a clip or a turned
  // or scaled transform could each leave part of the screen bare.
  if (!o.visible || o.color.a != 255 || o.corner_radius > 0 || !o.sprite.empty() || clip || !world.IsIdentity()) {
    return false;
  }
  if (o.kind() != ObjectKind::Panel && o.kind() != ObjectKind::Image && o.kind() != ObjectKind::Picture) return false;
  // With a source attached, the camera texture may be drawn instead of the fill, so only a picture
  // without one counts as plain colour.
  if (o.kind() == ObjectKind::Picture && o.picture) return false;
  const ScreenRect r = o.ResolvedRect();
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= scene.screen_size.x && r.y + r.h >= scene.screen_size.y;
}

// Looks at direct children only, and at each child's own shown() state.
bool HasShownChild(const SceneObject& o, std::string_view name) {
  for (const auto& child : o.children()) {
    if (child->name() == name && child->shown()) return true;
  }
  return false;
}

}  // namespace

SdlScenePainter::SdlScenePainter(SDL_Renderer* renderer, SdlText& text, const Resources* resources)
    : renderer_(renderer), text_(text), resources_(resources) {}

SdlScenePainter::~SdlScenePainter() {
  // A file that failed to load is kept as a null entry, hence the check.
  for (auto& [file, texture] : sprites_) {
    if (texture) SDL_DestroyTexture(texture);
  }
  for (auto& [key, picture] : pictures_) SDL_DestroyTexture(picture.texture);
}

// Loads each file at most once. A failure is cached as null too, so it is not tried again every
// frame and is listed in problems_ a single time; DrawFill then falls back to the plain fill.
SDL_Texture* SdlScenePainter::Sprite(const std::string& file) {
  if (auto it = sprites_.find(file); it != sprites_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  const std::string path = resources_ ? resources_->PathOf(file) : file;
  texture = IMG_LoadTexture(renderer_, path.c_str());
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  } else {
    problems_.push_back("cannot load the image \"" + file + "\" (" + path + "): " + IMG_GetError());
  }
  sprites_[file] = texture;
  return texture;
}

// Keeps one streaming texture per source, keyed by its address, and copies pixels only when the
// source's version has changed. Returns nullptr when there are no bytes, no size or no texture,
// and DrawPicture then shows the object's own colour.
SDL_Texture* SdlScenePainter::PictureOf(const PictureSource& picture) {
  const std::uint8_t* bytes = picture.PictureBytes();
  if (!bytes || picture.PictureWidth() <= 0 || picture.PictureHeight() <= 0) return nullptr;
  PictureTexture& entry = pictures_[&picture];
  // Marks the entry as used in this frame; Draw frees the entries left unmarked. A source without
  // bytes returns before this, so its old texture goes at the end of the frame.
  entry.drawn = true;
  // A texture's size is fixed when it is created, so a source that changes from 640x480 to
  // 1280x720 needs a new one.
  if (entry.texture && (entry.w != picture.PictureWidth() || entry.h != picture.PictureHeight())) {
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
  }
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                      picture.PictureWidth(), picture.PictureHeight());
    if (!entry.texture) return nullptr;
    entry.w = picture.PictureWidth();
    entry.h = picture.PictureHeight();
    // The new texture holds no pixels yet. Resetting the version makes the comparison below
    // differ, so the upload happens even if the source's own version stayed the same.
    entry.version = ~std::uint64_t(0);
  }
  if (entry.version != picture.PictureVersion()) {
    // The pitch is four bytes per pixel with no padding, so the source's rows must lie tightly
    // packed in RGBA order.
    SDL_UpdateTexture(entry.texture, nullptr, bytes, picture.PictureWidth() * 4);
    entry.version = picture.PictureVersion();
  }
  return entry.texture;
}

void SdlScenePainter::DrawFill(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas,
                               Rgba color) {
  if (!o.sprite.empty()) {
    // A sprite without a colour of its own draws as it is.
    if (SDL_Texture* sprite = Sprite(o.sprite)) {
      // The colour multiplies the texture, so alpha 0 would make the sprite invisible; white
      // leaves it unchanged.
      DrawTexture(canvas, sprite, rect, world, color.a == 0 ? Rgba{255, 255, 255, 255} : color);
      return;
    }
  }
  FillRoundedRect(canvas, rect, o.corner_radius, world, color);
}

void SdlScenePainter::DrawPicture(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas) {
  SDL_Texture* texture = o.picture ? PictureOf(*o.picture) : nullptr;
  if (texture) {
    DrawTexture(canvas, texture, rect, world, {255, 255, 255, 255});
  } else {
    FillRoundedRect(canvas, rect, o.corner_radius, world, o.color);
  }
}

void SdlScenePainter::DrawToggle(SceneObject& o, const ScreenRect& rect, const Affine& world, const SdlCanvas& canvas) {
  FillRoundedRect(canvas, rect, o.corner_radius, world, o.color.a ? o.color : theme.accent_light);
  OutlineRoundedRect(canvas, rect, o.corner_radius, 4, world, theme.accent);
  if (!o.toggle_on) return;
  // The mark is laid out in proportion to the box. For a 100x100 toggle at the origin the inset is
  // 14, the inner box is 72 wide, and the tick runs from about (30, 51) down to (45, 66) and up to
  // (72, 36).
  const float inset = std::min(rect.w, rect.h) * 0.14f;
  const ScreenRect box{rect.x + inset, rect.y + inset, rect.w - 2 * inset, rect.h - 2 * inset};
  FillRoundedRect(canvas, box, std::max(0.0f, o.corner_radius - inset / 2), world, theme.accent);
  const float line = std::max(4.0f, box.h * 0.12f);
  const Vec2 a{box.x + box.w * 0.22f, box.y + box.h * 0.52f};
  const Vec2 b{box.x + box.w * 0.43f, box.y + box.h * 0.72f};
  const Vec2 c{box.x + box.w * 0.80f, box.y + box.h * 0.30f};
  DrawLine(canvas, a, b, line, world, {255, 255, 255, 255});
  DrawLine(canvas, b, c, line, world, {255, 255, 255, 255});
}

void SdlScenePainter::DrawDropdownArrow(SceneObject& o, const ScreenRect& rect, const Affine& world,
                                        const SdlCanvas& canvas) {
  // Drop-downs that carry their own arrows ("Arrowl", "Arrowr") show those.
  if (HasShownChild(o, "Arrowl") || HasShownChild(o, "Arrowr")) return;
  // For a row 100 high the arrow is 36 wide and spans x from 24 to 60 and y from 41 to 59. From a
  // height of about 111 on, it stays 40 wide.
  const float size = std::min(rect.h * 0.36f, 40.0f);
  const float cx = rect.x + 24 + size / 2;
  const float cy = rect.y + rect.h / 2;
  const float line = std::max(4.0f, size * 0.16f);
  DrawLine(canvas, {cx - size / 2, cy - size / 4}, {cx, cy + size / 4}, line, world, theme.accent);
  DrawLine(canvas, {cx, cy + size / 4}, {cx + size / 2, cy - size / 4}, line, world, theme.accent);
}

// Draws this one object and does not descend into its children; ForEachDrawn hands those over in
// their own turn.
void SdlScenePainter::DrawObject(SceneObject& o, const Affine& world, const SdlCanvas& canvas, Scene& scene) {
  if (!o.visible) return;
  const ScreenRect rect = o.ResolvedRect();
  const SdlView& view = *canvas.view;
  switch (o.kind()) {
    case ObjectKind::Panel:
    case ObjectKind::Image:
      DrawFill(o, rect, world, canvas, o.color);
      break;
    case ObjectKind::Picture:
      DrawPicture(o, rect, world, canvas);
      break;
    case ObjectKind::Label: {
      const TextEnd end = text_.Draw(canvas, o.text(), StyleOf(o.label), rect, world);
      SceneObject* field = scene.focused();
      // The caret belongs at the end of the focused field's text, which is known only once its
      // label is laid out. Position, transform and colour are kept until the walk is over, so that
      // no later object covers the caret.
      if (field && field->input.text_label == &o) {
        caret_found_ = true;
        caret_ = end;
        caret_world_ = world;
        caret_color_ = o.label.color;
      }
      break;
    }
    case ObjectKind::Button: {
      Rgba fill = o.color;
      // A button with a transparent fill has nothing to darken, so the press shows as a faint
      // black layer instead.
      if (view.pressed == &o && o.interactable) fill = fill.a ? Darker(fill, 0.18f) : Rgba{0, 0, 0, 40};
      // A disabled button is drawn at half its alpha, 255 becoming 127; its label keeps its full
      // colour.
      if (!o.interactable && fill.a) fill.a = std::uint8_t(fill.a * 0.5f);
      DrawFill(o, rect, world, canvas, fill);
      if (!o.text().empty()) text_.Draw(canvas, o.text(), StyleOf(o.label), rect, world);
      break;
    }
    case ObjectKind::InputField:
      // Only the box and the focus ring are drawn here; the typed text comes from the label that
      // input.text_label points to.
      DrawFill(o, rect, world, canvas, o.color);
      if (o.input.focused) OutlineRoundedRect(canvas, rect, o.corner_radius, 5, world, theme.accent);
      break;
    case ObjectKind::Dropdown:
      DrawFill(o, rect, world, canvas, view.open_dropdown == &o ? Darker(o.color, 0.06f) : o.color);
      if (view.open_dropdown == &o) OutlineRoundedRect(canvas, rect, o.corner_radius, 5, world, theme.accent);
      DrawDropdownArrow(o, rect, world, canvas);
      break;
    case ObjectKind::Toggle:
      DrawToggle(o, rect, world, canvas);
      break;
    case ObjectKind::Object:
    case ObjectKind::Canvas:
      break;
  }
}

void SdlScenePainter::DrawOpenList(Scene& scene, const SdlView& view, const SdlCanvas& canvas) {
  // REQUIRES: the window let go of a destroyed list (SdlSceneInput::ForgetGone).
  SceneObject* dd = view.open_dropdown;
  if (!dd || !dd->ShownInTree()) return;
  // The list is laid out in screen layout units, so it draws with the identity transform even when
  // the drop-down itself is turned or scaled.
  const Affine none;
  FillRoundedRect(canvas, {0, 0, scene.screen_size.x, scene.screen_size.y}, 0, none, theme.backdrop);
  const DropdownListLayout list = LayOutDropdownList(view, scene, *dd);
  FillRoundedRect(canvas, list.frame, 16, none, theme.list_background);
  TextStyle style{44, false, TextAlign::MiddleCenter, theme.text};
  // Entries take the caption's font, weight and alignment but the theme's text colour, because
  // they lie on the theme's list background.
  if (dd->dropdown.caption) {
    style = StyleOf(dd->dropdown.caption->label);
    style.color = theme.text;
  }
  const auto& options = dd->dropdown.options;
  for (int i = 0; i < int(list.rows.size()); ++i) {
    // Rows are numbered from the top of the shown part: with list.first at 5, row 2 shows entry 7.
    const int entry = list.first + i;
    const ScreenRect& row = list.rows[i];
    if (entry == dd->dropdown.value) FillRoundedRect(canvas, row, 12, none, theme.accent_light);
    if (i > 0) FillRoundedRect(canvas, {row.x + 24, row.y, row.w - 48, 2}, 0, none, theme.list_border);
    if (entry < int(options.size())) {
      text_.Draw(canvas, options[entry], style, {row.x + 32, row.y, row.w - 64, row.h}, none);
    }
  }
  // The bar is drawn only when some entries are out of view, which also keeps the divisor below
  // above zero.
  if (list.visible < int(options.size()) && !options.empty()) {
    // Where the shown rows lie in the whole list.
    const float track = list.frame.h - 24;
    const float bar = std::max(40.0f, track * float(list.visible) / float(options.size()));
    // With a track of 500, 10 of 50 entries shown and first at 40, the bar is 100 long and starts
    // 400 down the track, so it ends exactly at the track's bottom.
    const float top = list.frame.y + 12 + (track - bar) * float(list.first) / float(options.size() - list.visible);
    FillRoundedRect(canvas, {list.frame.x + list.frame.w - 20, top, 8, bar}, 4, none, theme.list_border);
  }
  OutlineRoundedRect(canvas, list.frame, 16, 3, none, theme.list_border);
}

void SdlScenePainter::Draw(Scene& scene, const SdlView& view, double seconds) {
  // What lies under the last full-screen opaque fill is not drawn at all:
  // filling the window is most of a frame's work in the software renderer.
  long index = 0, first = 0;
  // Needed beside `first`, which is 0 both when nothing covers the screen and when the very first
  // object does.
  bool covered = false;
  ForEachDrawn(scene, [&](SceneObject& o, const Affine& world, const ScreenRect* clip) {
    if (CoversScreen(o, world, clip, scene)) {
      // No early exit: a later covering object replaces an earlier one, so the last one wins.
      first = index;
      covered = true;
    }
    ++index;
  });
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (!covered) {
    SDL_SetRenderDrawColor(renderer_, theme.background.r, theme.background.g, theme.background.b, 255);
    SDL_RenderClear(renderer_);
  }
  const SdlCanvas canvas{renderer_, &view};
  caret_found_ = false;
  // Every mark is cleared before the walk, and PictureOf sets it again for what is drawn.
  for (auto& [key, picture] : pictures_) picture.drawn = false;
  // The clip rectangle set on the renderer (w < 0: none).
  ScreenRect clipped{0, 0, -1, -1};
  index = 0;
  ForEachDrawn(scene, [&](SceneObject& o, const Affine& world, const ScreenRect* clip) {
    // The index counts objects exactly as the first walk did, so both walks must visit the same
    // objects in the same order; drawing must not change the tree.
    if (index++ < first) return;
    const ScreenRect wanted = clip ? *clip : ScreenRect{0, 0, -1, -1};
    // The renderer's clip is touched only when it differs from the last one set, as neighbours in
    // one list share theirs.
    if (wanted.x != clipped.x || wanted.y != clipped.y || wanted.w != clipped.w || wanted.h != clipped.h) {
      clipped = wanted;
      if (clip) {
        const Vec2 a = view.ToPixels({clip->x, clip->y});
        const Vec2 b = view.ToPixels({clip->x + clip->w, clip->y + clip->h});
        // Rounds outwards so that partly covered edge pixels stay inside: a span from 10.4 to 20.2
        // becomes x 10 and width 11.
        const SDL_Rect pixels{int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x) - std::floor(a.x)),
                              int(std::ceil(b.y) - std::floor(a.y))};
        SDL_RenderSetClipRect(renderer_, &pixels);
      } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
      }
    }
    DrawObject(o, world, canvas, scene);
  });
  // The last object's clip must not cut the caret or the open list.
  SDL_RenderSetClipRect(renderer_, nullptr);

  // The caret of a focused field, unless a component on it draws its own.
  SceneObject* field = scene.focused();
  // The caret shows for the first 0.6 of each second. It needs a label found in this frame, so a
  // field whose text label was not drawn has none.
  if (caret_found_ && field && !field->FindComponent("flipfont") && std::fmod(seconds, 1.0) < 0.6) {
    const float w = std::max(3.0f, caret_.height * 0.06f);
    FillRoundedRect(canvas, {caret_.x + 2, caret_.top + caret_.height * 0.12f, w, caret_.height * 0.76f}, 0,
                    caret_world_, caret_color_);
  }
  DrawOpenList(scene, view, canvas);

  // Camera pictures that were not drawn this frame may be gone: let them go.
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (!it->second.drawn) {
      SDL_DestroyTexture(it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  // Must follow the last text of the frame, the open list's entries included, because it may free
  // cached fonts and textures.
  text_.EndFrame();
}

}  // namespace zw
