// Helper: static utilities. The scene lookup FindInChildren, the tolerant JSON
// number readers GetDictionaryInt and GetDictionaryFloat, and a handful of
// small general utilities. The texture scaling operations come with the base
// class (Helper::Point, Helper::Bilinear, Helper::ResizeTexture).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/color.h"
#include "foundation/texture_scaling.h"
#include "platform/date_time.h"

namespace zw {

class SceneObject;

class Helper : public TextureScaling {
 public:
  Helper() = delete;

  // m[r][c]: the element in row r and column c.
  struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  };
  struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
  };

  // Trace switch; nothing reads it.
  static bool DEBUG;
  // Spellings CamelHubMe tries for a missing "challengemapbuttonunlocked" file.
  static std::vector<std::string> challengemapbuttonunlocked;

  // Scene.
  // The first object named `name` (exact, case-sensitive) in `go`'s subtree in
  // depth-first pre-order, `go` itself first, hidden objects included.
  // nullptr when none matches or `go` is nullptr.
  static SceneObject* FindInChildren(SceneObject* go, std::string_view name);
  // Shows or hides `go`, touching it only when its shown state differs.
  static void SetState(SceneObject* go, bool act);
  // Switches drawing on or off for `go` and for its descendants that are
  // shown in the tree (none when `go` itself is not), then for `go` itself
  // even while it is hidden.
  static void SetVisible(SceneObject* go, bool bVisible);
  // Shrinks the label's font, from the size the screen gave it, until its
  // text fits its width on one line; a short text keeps that size.
  static void FitText(SceneObject* label);
  // Makes the colour of a panel or an image fully opaque, keeping r, g and b.
  // Other kinds have no colour and are left alone.
  static void ForceOpaque(SceneObject* go);
  // True when `gameObject` is not null and has been destroyed. REQUIRES: the
  // object has not been freed yet (destroyed objects are freed after the
  // frame's walk; a caller must not keep the pointer across frames).
  static bool IsDestroyed(const SceneObject* gameObject);

  // JSON numbers read tolerantly: a number of either integer kind, a double,
  // or a text in the "en-US" number format. Never fails; 0 when nothing
  // applies (a missing key, null, a boolean, an object, an array, a text that
  // is not a number, or `dic` not being an object).
  // Integers keep their low 32 bits; doubles are truncated toward zero and
  // saturate at the 32-bit range (NaN gives 0).
  static std::int32_t GetDictionaryInt(const nlohmann::json& dic, std::string_view item);
  static float GetDictionaryFloat(const nlohmann::json& dic, std::string_view item);

  // Text and time.
  // `text` without the white space (space, tab, line feed, vertical tab, form
  // feed, carriage return) at its ends; the number readers above skip the same.
  static std::string Trim(std::string_view text);
  // `text` with the first occurrence of `search` replaced; unchanged when
  // there is none. An empty `search` occurs at the start.
  static std::string ReplaceFirst(std::string_view text, std::string_view search, std::string_view replace);
  // The platform clock's current date and time in UTC (the epoch when the
  // application has no clock).
  static DateTime GetMyTime();

  // Maths.
  static Color ColorLerpUnclamped(Color c1, Color c2, float value);
  static Quaternion QuaternionFromMatrix(const Matrix4x4& m);
  // Elastic ease-out from `b` to `b + c` over `d`, amplitude `a`, period `p`.
  // Exactly `b` at t = 0 and exactly `b + c` at t = d.
  static float ElasticeaseOut(float t, float b, float c, float d, float a, float p);

  // Files.
  // `initialfilepath` when a file exists there. Otherwise, when its base name
  // is "challengemapbuttonunlocked" in any letter case, the first alternative
  // spelling (same folder and extension) at which a file exists, or "" when
  // none does. Any other path, and a path without a folder or without an
  // extension, comes back unchanged.
  static std::string CamelHubMe(std::string_view initialfilepath);

  // Trace hooks; they do nothing.
  static void DebugAwake(std::string_view name, SceneObject* me);
  static void DebugTrace(std::string_view debugString);
};

}  // namespace zw
