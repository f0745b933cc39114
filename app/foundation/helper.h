// Helper: static utilities. The scene lookup FindInChildren, the label fit
// FitText, the tolerant JSON number readers GetDictionaryInt and
// GetDictionaryFloat, and ReplaceFirst. The texture scaling
// operations come with the base class (Helper::Point, Helper::Bilinear,
// Helper::ResizeTexture).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/color.h"
#include "foundation/texture_scaling.h"

namespace zw {

class SceneObject;

class Helper : public TextureScaling {
 public:
  Helper() = delete;

  // Scene.
  // The first object named `name` (exact, case-sensitive) in `go`'s subtree in
  // depth-first pre-order, `go` itself first, hidden objects included.
  // nullptr when none matches or `go` is nullptr.
  static SceneObject* FindInChildren(SceneObject* go, std::string_view name);
  // Shrinks the label's font, from the size the screen gave it, until its
  // text fits its width on one line; a short text keeps that size.
  static void FitText(SceneObject* label);
  // JSON numbers read tolerantly: a number of either integer kind, a double,
  // or a text in the "en-US" number format. Never fails; 0 when nothing
  // applies (a missing key, null, a boolean, an object, an array, a text that
  // is not a number, or `dic` not being an object).
  // Integers keep their low 32 bits; doubles are truncated toward zero and
  // saturate at the 32-bit range (NaN gives 0).
  static std::int32_t GetDictionaryInt(const nlohmann::json& dic, std::string_view item);
  static float GetDictionaryFloat(const nlohmann::json& dic, std::string_view item);

  // Text.
  // `text` with the first occurrence of `search` replaced; unchanged when
  // there is none. An empty `search` occurs at the start.
  static std::string ReplaceFirst(std::string_view text, std::string_view search, std::string_view replace);
};

}  // namespace zw
