// Builds the screen tree from the screen description (JSON):
//
//   { "reference": [1080, 1920],
//     "objects":   [ object, ... ],          top-level objects
//     "templates": { "carbar": object, ... } row templates }
//
// An object: "name" and "kind" (object, canvas, panel, image, picture, label,
// button, input, dropdown, toggle), then layout ("rect": [x, y, w, h] inside
// the parent, or "anchors": [minX, minY, maxX, maxY] with "offsets":
// [left, top, right, bottom]; "pivot", "scale", "rotation"), "shown", drawing
// ("color", "sprite", "radius"), "stack": spacing (a list container whose
// children stack downwards), the element's own properties, event handlers
// ("onClick", "onValueChanged", "onEndEdit", "onSelect": "class.Handler" or
// {"call": "class.Handler", "arg": "text"}), "components": [{"class": name,
// field: value, ...}] and "children". Anything unknown is an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zw {

class Scene;
class SceneObject;

// Builds the whole description into the scene's root and wakes every
// component. Returns every problem found (empty when the scene is sound);
// with problems, the scene may be partly built and must not be run.
std::vector<std::string> LoadScene(Scene& scene, std::string_view description);

// Builds one object (and its subtree) under `parent` without waking it.
// Problems are appended to `problems`; returns the object or nullptr.
SceneObject* BuildObjectTree(Scene& scene, const nlohmann::json& description, SceneObject& parent,
                             std::vector<std::string>& problems);

}  // namespace zw
