/*
 * Turns the JSON screen description into scene objects and lists every problem it meets instead of
 * stopping at the first. Builder creates objects depth-first under a parent, reading layout,
 * drawing and element properties before the children, then linking labels and creating components.
 * Component fields are only queued at that point; ResolveReferences applies them once the objects
 * they may name exist. LoadScene handles a whole screen, tries out each template once and wakes
 * the tree only if no problem was found. BuildObjectTree builds a single tree, as
 * Scene::Instantiate needs for a row, and leaves waking it to the caller.
 */
#include "platform/scene_loader.h"

#include <map>
#include <set>

#include "platform/scene.h"

namespace zw {
namespace {

using nlohmann::json;

const std::map<std::string, ObjectKind>& Kinds() {
  static const std::map<std::string, ObjectKind> kinds = {
      {"object", ObjectKind::Object}, {"canvas", ObjectKind::Canvas},  {"panel", ObjectKind::Panel},
      {"image", ObjectKind::Image},   {"picture", ObjectKind::Picture}, {"label", ObjectKind::Label},
      {"button", ObjectKind::Button}, {"input", ObjectKind::InputField}, {"dropdown", ObjectKind::Dropdown},
      {"toggle", ObjectKind::Toggle}};
  return kinds;
}

// Properties allowed on every kind. Build reports any key found neither here nor in
// KindProperties, so a newly read property must be added to one of the two. "comment" is accepted
// but never read.
const std::set<std::string>& CommonProperties() {
  static const std::set<std::string> p = {"name",    "kind",   "rect",   "anchors",  "offsets",
                                          "pivot",   "scale",  "rotation", "shown",  "color",
                                          "sprite",  "radius", "visible", "components", "children",
                                          "onClick", "interactable", "comment", "stack"};
  return p;
}

// The properties a kind takes on top of the common ones. A kind without extras gets the empty set,
// so callers need no null check.
const std::set<std::string>& KindProperties(ObjectKind kind) {
  static const std::set<std::string> none;
  static const std::set<std::string> label = {"text", "fontSize", "bold", "align", "textColor"};
  static const std::set<std::string> input = {"text", "contentType", "characterLimit", "onValueChanged",
                                              "onEndEdit", "onSelect", "textLabel", "placeholderLabel"};
  static const std::set<std::string> dropdown = {"options", "value", "onValueChanged", "caption"};
  static const std::set<std::string> toggle = {"isOn", "onValueChanged"};
  static const std::set<std::string> canvas = {"enabled"};
  switch (kind) {
    case ObjectKind::Label: return label;
    case ObjectKind::Button: return label;  // a button may carry its own caption text
    case ObjectKind::InputField: return input;
    case ObjectKind::Dropdown: return dropdown;
    case ObjectKind::Toggle: return toggle;
    case ObjectKind::Canvas: return canvas;
    default: return none;
  }
}

std::string PathOf(const SceneObject& parent, const std::string& name) {
  std::string path = name;
  // Stops before the object that has no parent, which keeps the nameless root, or the holder of a
  // template check, out of the path: "row" under "list" under "panel" gives "panel/list/row".
  for (const SceneObject* o = &parent; o && o->parent(); o = o->parent()) path = o->name() + "/" + path;
  return path;
}

// Carries one build: the scene, the caller's problem list and the queued component fields. The
// queue points at live components, so ResolveReferences must run before the built objects are
// destroyed.
class Builder {
 public:
  Builder(Scene& scene, std::vector<std::string>& problems) : scene_(scene), problems_(problems) {}

  // Returns nullptr only when the description is no object or its kind is unknown, and then
  // nothing below it is built. Any other problem is recorded and building goes on with the default
  // values, so one load reports as much as possible.
  SceneObject* Build(const json& d, SceneObject& parent) {
    if (!d.is_object()) {
      Problem(PathOf(parent, "?"), "is not a JSON object");
      return nullptr;
    }
    // A "name" that is no text is reported, never read as one.
    const auto name_it = d.find("name");
    const std::string name = name_it != d.end() && name_it->is_string() ? name_it->get<std::string>() : "";
    const std::string path = PathOf(parent, name.empty() ? "?" : name);
    if (name.empty()) Problem(path, "has no \"name\" text");
    // A missing kind or one that is no text becomes "", which the table does not hold, so it ends
    // in the same report as an unknown kind.
    const std::string kind_text = d.contains("kind") && d["kind"].is_string() ? d["kind"].get<std::string>() : "";
    auto kind_it = Kinds().find(kind_text);
    if (kind_it == Kinds().end()) {
      Problem(path, "has the unknown kind \"" + kind_text + "\"");
      return nullptr;
    }
    const ObjectKind kind = kind_it->second;
    for (const auto& [key, value] : d.items()) {
      if (!CommonProperties().count(key) && !KindProperties(kind).count(key)) {
        Problem(path, "has the unknown property \"" + key + "\" for a " + std::string(KindName(kind)));
      }
    }
    // Attached before its children are built, because their problem paths are found by climbing
    // the parents.
    SceneObject* o = parent.AddChild(std::make_unique<SceneObject>(scene_, name, kind));
    ReadLayout(d, *o, path);
    ReadDrawing(d, *o, path);
    ReadElement(d, *o, path);
    if (d.contains("children")) {
      if (!d["children"].is_array()) {
        Problem(path, "has \"children\" that is not a list");
      } else {
        for (const auto& child : d["children"]) Build(child, *o);
      }
    }
    // Has to follow the children, since the labels are looked up among them.
    LinkElement(d, *o, path);
    if (d.contains("components")) ReadComponents(d["components"], *o, path);
    return o;
  }

  // Object references of component fields, once every object exists.
  void ResolveReferences() {
    for (auto& ref : refs_) {
      SceneObject* from = &ref.component->object();
      // Looks near the component first and in the whole scene second, so a field in a template row
      // finds the row's own "Text" before an object of that name elsewhere.
      ObjectResolver resolve = [this, from](const std::string& reference) -> SceneObject* {
        if (SceneObject* near = from->FindPath(reference)) return near;
        return scene_.FindPath(reference);
      };
      // Plain values pass through here as well, not just object references. The setter answers
      // with an error text, empty on success.
      std::string error = (*ref.setter)(*ref.component, ref.value, resolve);
      if (!error.empty()) Problem(ref.path, "component " + std::string(ref.component->ClassName()) + " field \"" + ref.field + "\" " + error);
    }
    // Emptied so that a second call does not apply the same fields again.
    refs_.clear();
  }

 private:
  // A component field waiting to be set. The value is a copy, so it does not depend on the JSON
  // document; the path is kept for the problem text.
  struct PendingRef {
    Component* component;
    const FieldSetter* setter;
    json value;
    std::string field;
    std::string path;
  };

  void Problem(const std::string& path, const std::string& what) { problems_.push_back("\"" + path + "\" " + what); }

  // False both for a missing key and for a bad one, but only the bad one is reported. A bad entry
  // late in the list leaves the earlier ones written to `out`, so callers may use `out` only after
  // true.
  bool ReadFloats(const json& d, const char* key, std::size_t n, float* out, const std::string& path) {
    if (!d.contains(key)) return false;
    const json& v = d[key];
    if (!v.is_array() || v.size() != n) {
      Problem(path, std::string("has \"") + key + "\" that is not a list of " + std::to_string(n) + " numbers");
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) {
        Problem(path, std::string("has \"") + key + "\" with an entry that is not a number");
        return false;
      }
      out[i] = v[i].get<float>();
    }
    return true;
  }

  // The order matters because later properties override earlier ones: "rect" sets anchors and
  // offsets, "anchors" replaces the anchors, and "offsets" replaces the offsets.
  void ReadLayout(const json& d, SceneObject& o, const std::string& path) {
    float f[4];
    if (ReadFloats(d, "rect", 4, f, path)) {
      o.layout.anchor_min = {0, 0};
      o.layout.anchor_max = {0, 0};
      o.layout.offset_min = {f[0], f[1]};
      // "rect" is x, y, width, height, while the layout stores two corners: [10, 20, 300, 50]
      // gives offset_min {10, 20} and offset_max {310, 70}.
      o.layout.offset_max = {f[0] + f[2], f[1] + f[3]};
    }
    if (ReadFloats(d, "anchors", 4, f, path)) {
      o.layout.anchor_min = {f[0], f[1]};
      o.layout.anchor_max = {f[2], f[3]};
      // Next to a "rect" its offsets stay in force, now measured from the new anchors. Without one
      // they are zeroed rather than left at the object's defaults.
      if (!d.contains("rect")) {
        o.layout.offset_min = {0, 0};
        o.layout.offset_max = {0, 0};
      }
    }
    if (ReadFloats(d, "offsets", 4, f, path)) {
      o.layout.offset_min = {f[0], f[1]};
      o.layout.offset_max = {f[2], f[3]};
    }
    if (ReadFloats(d, "pivot", 2, f, path)) o.layout.pivot = {f[0], f[1]};
    if (ReadFloats(d, "scale", 2, f, path)) o.layout.scale = {f[0], f[1]};
    if (d.contains("rotation")) {
      if (d["rotation"].is_number()) o.layout.rotation = d["rotation"].get<float>();
      else Problem(path, "has a \"rotation\" that is not a number");
    }
    // A canvas given neither "rect" nor "anchors" spans its whole parent.
    if (o.kind() == ObjectKind::Canvas && !d.contains("rect") && !d.contains("anchors")) {
      o.layout.anchor_min = {0, 0};
      o.layout.anchor_max = {1, 1};
      o.layout.offset_min = {0, 0};
      o.layout.offset_max = {0, 0};
    }
  }

  bool ReadColor(const json& d, const char* key, Rgba& out, const std::string& path) {
    if (!d.contains(key)) return false;
    const json& v = d[key];
    std::string t = v.is_string() ? v.get<std::string>() : "";
    // A wrong length is turned into the empty text, so the next test reports it together with a
    // value that is no text at all, and t[0] is read only when there is one.
    if (t.size() != 7 && t.size() != 9) t.clear();
    if (t.empty() || t[0] != '#' || t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      Problem(path, std::string("has a \"") + key + "\" that is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return false;
    }
    // Pair `i` starts at position 1 + 2 * i: "#ff8000" gives 255, 128, 0 and, lacking a fourth
    // pair, alpha 255. The digits were checked above, so stoi cannot throw.
    auto byte = [&](int i) { return std::uint8_t(std::stoi(t.substr(1 + 2 * i, 2), nullptr, 16)); };
    out = {byte(0), byte(1), byte(2), t.size() == 9 ? byte(3) : std::uint8_t(255)};
    return true;
  }

  // Leaves `out` alone when the key is missing or bad, so callers can pass a field directly and
  // keep its default. ReadText works the same way.
  bool ReadBool(const json& d, const char* key, bool& out, const std::string& path) {
    if (!d.contains(key)) return false;
    if (!d[key].is_boolean()) {
      Problem(path, std::string("has a \"") + key + "\" that is not true or false");
      return false;
    }
    out = d[key].get<bool>();
    return true;
  }

  bool ReadText(const json& d, const char* key, std::string& out, const std::string& path) {
    if (!d.contains(key)) return false;
    if (!d[key].is_string()) {
      Problem(path, std::string("has a \"") + key + "\" that is not a text");
      return false;
    }
    out = d[key].get<std::string>();
    return true;
  }

  void ReadDrawing(const json& d, SceneObject& o, const std::string& path) {
    bool shown = true;
    // The object has no children or components yet, so hiding it here calls no component code.
    if (ReadBool(d, "shown", shown, path)) o.SetShown(shown);
    ReadColor(d, "color", o.color, path);
    ReadText(d, "sprite", o.sprite, path);
    ReadBool(d, "visible", o.visible, path);
    ReadBool(d, "interactable", o.interactable, path);
    // Read for every kind, but KindProperties lists it for a canvas only, so Build reports it
    // anywhere else.
    ReadBool(d, "enabled", o.canvas_enabled, path);
    if (d.contains("radius")) {
      if (d["radius"].is_number()) o.corner_radius = d["radius"].get<float>();
      else Problem(path, "has a \"radius\" that is not a number");
    }
    if (d.contains("stack")) {
      // A list container: the number is the spacing between its stacked children.
      if (d["stack"].is_number() && d["stack"].get<float>() >= 0) {
        o.stack.enabled = true;
        o.stack.spacing = d["stack"].get<float>();
      } else {
        Problem(path, "has a \"stack\" that is not a spacing of 0 or more");
      }
    }
  }

  // Takes either the text "class.Handler" or an object with "call" and an optional "arg", the text
  // that Scene::Invoke hands to the handler.
  void ReadHandler(const json& d, const char* key, HandlerRef& out, const std::string& path) {
    if (!d.contains(key)) return;
    const json& v = d[key];
    std::string call;
    if (v.is_string()) {
      call = v.get<std::string>();
    } else if (v.is_object() && v.contains("call") && v["call"].is_string()) {
      call = v["call"].get<std::string>();
      for (const auto& [k, value] : v.items()) {
        if (k != "call" && k != "arg") Problem(path, std::string("has a \"") + key + "\" with the unknown property \"" + k + "\"");
      }
      if (v.contains("arg")) {
        if (v["arg"].is_string()) out.argument = v["arg"].get<std::string>();
        else Problem(path, std::string("has a \"") + key + "\" whose \"arg\" is not a text");
      }
    }
    const auto dot = call.find('.');
    // Any other JSON shape has left `call` empty and fails here too. The first dot splits the
    // text, and both sides must be non-empty, so ".Buy" and "Shop." are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) {
      Problem(path, std::string("has a \"") + key + "\" that is not \"class.Handler\"");
      return;
    }
    out.component = call.substr(0, dot);
    out.handler = call.substr(dot + 1);
    // Both names are checked against the registry at load time; otherwise a misspelt handler would
    // show only as an event that does nothing, because Invoke just returns false.
    const ComponentRegistry::Entry* entry = scene_.registry().Find(out.component);
    if (!entry) {
      Problem(path, std::string("has a \"") + key + "\" naming the unknown component \"" + out.component + "\"");
    } else if (!entry->handlers || !entry->handlers->Find(out.handler)) {
      Problem(path, std::string("has a \"") + key + "\" naming the unknown handler \"" + call + "\"");
    }
  }

  void ReadElement(const json& d, SceneObject& o, const std::string& path) {
    ReadHandler(d, "onClick", o.on_click, path);
    switch (o.kind()) {
      case ObjectKind::Label:
      case ObjectKind::Button: {
        ReadText(d, "text", o.label.text, path);
        if (d.contains("fontSize")) {
          // The integer test comes first, so a size such as 12.5 is reported rather than cut to
          // 12.
          if (d["fontSize"].is_number_integer() && d["fontSize"].get<int>() > 0) o.label.font_size = d["fontSize"].get<int>();
          else Problem(path, "has a \"fontSize\" that is not a positive whole number");
        }
        ReadBool(d, "bold", o.label.bold, path);
        ReadColor(d, "textColor", o.label.color, path);
        std::string align;
        if (ReadText(d, "align", align, path)) {
          if (align == "left") o.label.align = TextAlign::MiddleLeft;
          else if (align == "center") o.label.align = TextAlign::MiddleCenter;
          else if (align == "right") o.label.align = TextAlign::MiddleRight;
          else Problem(path, "has the unknown \"align\" \"" + align + "\"");
        }
        break;
      }
      case ObjectKind::InputField: {
        ReadText(d, "text", o.input.text, path);
        std::string type;
        if (ReadText(d, "contentType", type, path)) {
          static const std::map<std::string, ContentType> types = {
              {"standard", ContentType::Standard}, {"integer", ContentType::Integer},
              {"alphanumeric", ContentType::Alphanumeric}, {"email", ContentType::Email},
              {"password", ContentType::Password}};
          auto it = types.find(type);
          if (it == types.end()) Problem(path, "has the unknown \"contentType\" \"" + type + "\"");
          else o.input.content_type = it->second;
        }
        if (d.contains("characterLimit")) {
          // 0 and negative numbers are accepted, and the scene's input filter treats them as no
          // limit.
          if (d["characterLimit"].is_number_integer()) o.input.character_limit = d["characterLimit"].get<int>();
          else Problem(path, "has a \"characterLimit\" that is not a whole number");
        }
        ReadHandler(d, "onValueChanged", o.input.on_value_changed, path);
        ReadHandler(d, "onEndEdit", o.input.on_end_edit, path);
        ReadHandler(d, "onSelect", o.input.on_select, path);
        break;
      }
      case ObjectKind::Dropdown: {
        if (d.contains("options")) {
          if (!d["options"].is_array()) Problem(path, "has \"options\" that is not a list");
          else
            for (const auto& opt : d["options"]) {
              // A bad option is left out, so the options after it move down one index.
              if (opt.is_string()) o.dropdown.options.push_back(opt.get<std::string>());
              else Problem(path, "has an option that is not a text");
            }
        }
        if (d.contains("value")) {
          if (d["value"].is_number_integer()) o.dropdown.value = d["value"].get<int>();
          else Problem(path, "has a \"value\" that is not a whole number");
        }
        ReadHandler(d, "onValueChanged", o.dropdown.on_value_changed, path);
        break;
      }
      case ObjectKind::Toggle:
        ReadBool(d, "isOn", o.toggle_on, path);
        // Stored in on_click because Scene::SetToggle calls that one. It is read after "onClick",
        // whose class and handler it replaces when both are given.
        ReadHandler(d, "onValueChanged", o.on_click, path);
        break;
      default:
        break;
    }
  }

  // The child labels an element draws through.
  void LinkElement(const json& d, SceneObject& o, const std::string& path) {
    // Finds the first direct child of the wanted name. A missing child is a problem only when the
    // description named it: without "textLabel", an input field that has no child "Text" simply
    // gets a null label.
    auto child_label = [&](const char* key, const char* fallback) -> SceneObject* {
      std::string wanted = fallback;
      const bool named = ReadText(d, key, wanted, path);
      for (const auto& child : o.children()) {
        if (child->name() == wanted) return child.get();
      }
      if (named) Problem(path, std::string("has a \"") + key + "\" naming no child \"" + wanted + "\"");
      return nullptr;
    };
    if (o.kind() == ObjectKind::InputField) {
      o.input.text_label = child_label("textLabel", "Text");
      o.input.placeholder = child_label("placeholderLabel", "Placeholder");
      // ReadElement stored the text before the labels were known, so it is set again now that they
      // are linked. The dropdown's value below is repeated for the same reason.
      o.SetFieldTextQuiet(o.input.text);
    } else if (o.kind() == ObjectKind::Dropdown) {
      o.dropdown.caption = child_label("caption", "Label");
      o.SetDropdownValueQuiet(o.dropdown.value);
    }
  }

  void ReadComponents(const json& list, SceneObject& o, const std::string& path) {
    if (!list.is_array()) {
      Problem(path, "has \"components\" that is not a list");
      return;
    }
    for (const auto& c : list) {
      // An entry that is no object, or has no class text, becomes "" and is reported as unknown,
      // so the loop over c.items() sees objects only.
      const std::string cls = c.is_object() && c.contains("class") && c["class"].is_string() ? c["class"].get<std::string>() : "";
      const ComponentRegistry::Entry* entry = scene_.registry().Find(cls);
      if (!entry) {
        Problem(path, "has the unknown component \"" + cls + "\"");
        continue;
      }
      Component* component = o.AddComponent(entry->create());
      for (const auto& [field, value] : c.items()) {
        if (field == "class") continue;
        const FieldSetter* setter = entry->fields ? entry->fields->Find(field) : nullptr;
        if (!setter) {
          Problem(path, "component " + cls + " has the unknown field \"" + field + "\"");
          continue;
        }
        // Not applied here, because the value may name an object that comes later in the
        // description.
        refs_.push_back({component, setter, value, field, path});
      }
    }
  }

  Scene& scene_;
  std::vector<std::string>& problems_;
  std::vector<PendingRef> refs_;
};

}  // namespace

// The tree comes back without having been woken, and a non-null result may still have problems, so
// the caller must check the list before calling Awaken.
SceneObject* BuildObjectTree(Scene& scene, const nlohmann::json& description, SceneObject& parent,
                             std::vector<std::string>& problems) {
  Builder builder(scene, problems);
  SceneObject* made = builder.Build(description, parent);
  builder.ResolveReferences();
  return made;
}

// An empty result means that the screen was built and woken. Otherwise it holds either the
// problems of the description, with no component woken, or those the components found while
// waking.
std::vector<std::string> LoadScene(Scene& scene, std::string_view description) {
  std::vector<std::string> problems;
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // tests.
  json doc = json::parse(description, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problems.push_back("the screen description is not a JSON object");
    return problems;
  }
  for (const auto& [key, value] : doc.items()) {
    if (key != "reference" && key != "objects" && key != "templates" && key != "comment") {
      problems.push_back("the screen description has the unknown key \"" + key + "\"");
    }
  }
  if (doc.contains("reference")) {
    const json& r = doc["reference"];
    if (r.is_array() && r.size() == 2 && r[0].is_number() && r[1].is_number()) {
      scene.screen_size = {r[0].get<float>(), r[1].get<float>()};
      scene.reference_size = scene.screen_size;
    } else {
      problems.push_back("the screen description's \"reference\" is not [width, height]");
    }
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    problems.push_back("the screen description has no \"objects\" list");
    return problems;
  }
  Builder builder(scene, problems);
  // Objects come before the templates, so that a template's fields can refer to objects of the
  // screen while it is checked.
  for (const auto& o : doc["objects"]) builder.Build(o, scene.root());
  if (doc.contains("templates")) {
    if (!doc["templates"].is_object()) {
      problems.push_back("the screen description's \"templates\" is not an object");
    } else {
      // A template is checked by building it once into a detached holder.
      SceneObject holder(scene, "", ObjectKind::Object);
      for (const auto& [name, t] : doc["templates"].items()) {
        std::vector<std::string> template_problems;
        // Each template has its own builder and list, so its problems can carry the template's
        // name and its fields are resolved while the holder still exists.
        Builder check(scene, template_problems);
        check.Build(t, holder);
        check.ResolveReferences();
        for (auto& p : template_problems) problems.push_back("template " + name + ": " + p);
      }
      scene.SetTemplates(doc["templates"]);
    }
  }
  // Runs after the last object is built, so a field may name an object that stands further down
  // the list.
  builder.ResolveReferences();
  // Components wake only on a description without problems, so none has to cope with a partly read
  // tree. `problems` is empty here, so replacing it loses nothing.
  if (problems.empty()) {
    scene.Awaken(scene.root());
    problems = scene.startup_problems;
  }
  return problems;
}

}  // namespace zw
