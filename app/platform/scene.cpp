/*
 * Runs the screen tree: wakes and destroys its objects, steps components and tasks once a frame,
 * and turns input into handler calls. Event methods change the object's own state first and then
 * go through Invoke, which looks up the component from the sender. Waking, destroying, frames and
 * handler calls hold walk_depth_ above zero, so a Destroy inside them only marks and queues; the
 * call that brings the depth back to zero frees the queue. Tree changes raise a version number
 * that makes Frame collect its component list again.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/scene_loader.h"

namespace zw {

namespace {

// Keeps the tree from being edited while user code runs from a walk.
class WalkGuard {
 public:
  // Guards nest, so the depth counts the walks in progress. The methods below close the guard's
  // block before they test walk_depth_, as the count could not be zero inside it.
  explicit WalkGuard(int& depth) : depth_(depth) { ++depth_; }
  ~WalkGuard() { --depth_; }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

 private:
  int& depth_;
};

bool Accepts(ContentType type, char32_t c) {
  switch (type) {
    case ContentType::Integer: return (c >= '0' && c <= '9') || c == '-';
    case ContentType::Alphanumeric:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
    case ContentType::Email: return c > ' ' && c != '"' && c != '\\' && c != ',' && c != ';';
    default: return true;
  }
}

// Keeps the characters the field's content type takes, up to its limit.
std::string FilterInput(const InputFieldData& field, const std::string& text) {
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The top bits of a UTF-8 lead byte give the length: 0xC3 >> 5 is 0x6, so 2 bytes, and 0xE2 >>
    // 4 is 0xE, so 3. A stray continuation byte counts as one character, so the loop still moves
    // on.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    len = std::min(len, text.size() - i);
    char32_t c = lead < 0x80 ? lead : 0x80;  // every non-ASCII character counts as a letter
    // Accepts takes a minus anywhere, so its place is checked here against what was kept so far:
    // "1-2" gives "12", while "a-5" gives "-5" because the dropped letter leaves out empty.
    const bool minus_in_middle = field.content_type == ContentType::Integer && c == '-' && !out.empty();
    if (Accepts(field.content_type, c) && !minus_in_middle) {
      // The limit counts kept characters, not bytes or dropped ones: with a limit of 3, an Integer
      // field turns "1a234" into "123".
      if (field.character_limit > 0 && count >= field.character_limit) break;
      out.append(text, i, len);
      ++count;
    }
    i += len;
  }
  return out;
}

}  // namespace

Scene::Scene(Platform& platform, const ComponentRegistry& registry)
    : platform_(platform), registry_(registry), root_(std::make_unique<SceneObject>(*this, "", ObjectKind::Object)) {}

// The scheduler is declared after the root, so task frames, which may point
// at components, are destroyed before the objects.
Scene::~Scene() = default;

Component* Scene::FindComponent(std::string_view class_name, SceneObject* from) {
  for (SceneObject* o = from; o; o = o->parent()) {
    if (Component* c = o->FindComponent(class_name)) return c;
  }
  // Pre-order search of the whole tree.
  std::vector<SceneObject*> stack{root_.get()};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->destroyed()) {
      if (Component* c = o->FindComponent(class_name)) return c;
    }
    // Pushed in reverse, the first child is popped first and its whole subtree comes out before
    // the second child.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

void Scene::Awaken(SceneObject& subtree) {
  {
  WalkGuard guard(walk_depth_);
  std::vector<Component*> created;
  std::vector<SceneObject*> stack{&subtree};
  std::vector<SceneObject*> order;
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
  }
  for (SceneObject* o : order) {
    for (const auto& c : o->components()) {
      if (c->created_) continue;
      // Set before the call, so that a nested Awaken over the same objects does not run Created a
      // second time.
      c->created_ = true;
      created.push_back(c.get());
      c->Created();
    }
  }
  for (Component* c : created) {
    // Enabled waits until the Created calls of this pass have run. The state is tested again here
    // because an earlier call may have enabled, hidden or destroyed the component.
    if (!c->enabled_ && !c->object().destroyed() && c->object().ShownInTree()) {
      c->enabled_ = true;
      TreeChanged();
      c->Enabled();
    }
  }
  }
  if (walk_depth_ == 0) FlushDestroyed();
}

void Scene::OnShownInTreeChanged(SceneObject& object, bool now_shown) {
  TreeChanged();
  // Every descendant whose own switches are on follows the change.
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The changed object is exempt, since its own switch is already off when it is being hidden. A
    // descendant with its switch off was not shown before and is not now, so its subtree is
    // skipped.
    if (o != &object && !o->shown()) continue;
    for (const auto& c : o->components()) {
      if (!c->created_) continue;
      if (now_shown && !c->enabled_) {
        c->enabled_ = true;
        TreeChanged();
        c->Enabled();
      } else if (!now_shown && c->enabled_) {
        c->enabled_ = false;
        TreeChanged();
        c->StopAllTasks();
        c->Disabled();
      }
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
  }
  if (!now_shown && focused_ && !focused_->ShownInTree()) Focus(nullptr);
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyed() || object == root_.get()) return;
  {
  WalkGuard guard(walk_depth_);
  // Must come before destroyed_ is set, because SetShown does nothing on a destroyed object. It
  // lets enabled components stop their tasks and get Disabled before Destroyed.
  if (object->ShownInTree()) object->SetShown(false);
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    TreeChanged();
    if (focused_ == o) focused_ = nullptr;
    for (const auto& c : o->components()) {
      c->StopAllTasks();
      if (c->created_) c->Destroyed();
    }
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
  // Only the top object is queued; it owns its descendants, which go when it is erased.
  pending_destroy_.push_back(object);
  }
  if (walk_depth_ == 0) FlushDestroyed();
}

void Scene::FlushDestroyed() {
  while (!pending_destroy_.empty()) {
    SceneObject* o = pending_destroy_.back();
    pending_destroy_.pop_back();
    SceneObject* parent = o->parent();
    if (!parent) continue;
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [o](const auto& p) { return p.get() == o; });
    // The parent's unique_ptr owns the object, so erasing it frees the subtree. The version is
    // then raised so that Frame does not reuse a list holding freed components.
    if (it != siblings.end()) siblings.erase(it);
    TreeChanged();
  }
}

bool Scene::HasTemplate(std::string_view name) const {
  return templates_.is_object() && templates_.contains(std::string(name));
}

SceneObject* Scene::Instantiate(std::string_view template_name, SceneObject& parent, std::string* error) {
  if (!HasTemplate(template_name)) {
    if (error) *error = "no row template named \"" + std::string(template_name) + "\"";
    return nullptr;
  }
  std::vector<std::string> problems;
  SceneObject* made = BuildObjectTree(*this, templates_[std::string(template_name)], parent, problems);
  if (!made || !problems.empty()) {
    if (error) *error = problems.empty() ? "the row template could not be built" : problems.front();
    // The tree is removed before Awaken, so its components have had no Created call and get no
    // Destroyed call either.
    if (made) Destroy(made);
    return nullptr;
  }
  Awaken(*made);
  return made;
}

void Scene::CollectEnabled(SceneObject& object, std::vector<Component*>& out, bool only_updating) {
  if (!object.shown() || object.destroyed()) return;
  for (const auto& c : object.components()) {
    if (c->enabled_ && (c->updates_ || !only_updating)) out.push_back(c.get());
  }
  for (const auto& child : object.children()) CollectEnabled(*child, out, only_updating);
}

void Scene::Frame(double now) {
  time_.frame += 1;
  // A clock that steps back gives zero, not a negative step: times 10.0, 10.5 and 10.25 give
  // deltas 0, 0.5 and 0.
  time_.delta = first_frame_ ? 0 : std::max(0.0, now - time_.time);
  time_.time = now;
  first_frame_ = false;
  {
    WalkGuard guard(walk_depth_);
    // The list is kept from frame to frame and walked again only when the
    // tree changed (a nested frame finds it taken and collects its own).
    std::vector<Component*> enabled;
    enabled.swap(frame_components_);
    // Read before any component runs. If an Update raises the version from 7 to 8, the list is
    // stored under 7 and the next frame collects again.
    const long version = tree_version_;
    if (list_version_ != version) {
      enabled.clear();
      CollectEnabled(*root_, enabled, /*only_updating=*/true);
    }
    list_version_ = -1;
    bool without_work = false;
    for (Component* c : enabled) {
      // An earlier Update may have disabled or destroyed this one; the guard keeps its memory
      // until the walk ends.
      if (c->enabled_ && c->updates_ && !c->object().destroyed()) {
        c->Update();
        without_work = without_work || !c->updates_;
      }
    }
    // Those whose first Update was the base one are not walked again: a
    // frame then touches only the few components that work every frame.
    if (without_work) std::erase_if(enabled, [](const Component* c) { return !c->updates_; });
    tasks_.RunFrame(time_.frame, now);
    enabled.swap(frame_components_);
    list_version_ = version;
  }
  if (walk_depth_ == 0) FlushDestroyed();
  // Cleared last, so a click made before the frame is visible to its components and tasks.
  pointer_down_this_frame = false;
}

void Scene::ApplicationPause(bool paused) {
  {
    WalkGuard guard(walk_depth_);
    std::vector<Component*> enabled;
    // Collected afresh to include the enabled components without per-frame work, which Frame's own
    // list leaves out.
    CollectEnabled(*root_, enabled);
    for (Component* c : enabled) {
      if (c->enabled_ && !c->object().destroyed()) c->ApplicationPause(paused);
    }
  }
  if (walk_depth_ == 0) FlushDestroyed();
}

void Scene::ApplicationFocus(bool focus) {
  {
    WalkGuard guard(walk_depth_);
    std::vector<Component*> enabled;
    CollectEnabled(*root_, enabled);
    for (Component* c : enabled) {
      if (c->enabled_ && !c->object().destroyed()) c->ApplicationFocus(focus);
    }
  }
  if (walk_depth_ == 0) FlushDestroyed();
}

bool Scene::Invoke(const HandlerRef& ref, SceneObject* sender, HandlerArgs args) {
  if (ref.empty()) return false;
  // With two components of one class, the one on the sender or its nearest ancestor wins; a null
  // sender goes straight to the whole tree.
  Component* target = FindComponent(ref.component, sender);
  if (!target) return false;
  const HandlerTable* table = target->Handlers();
  const HandlerFunction* fn = table ? table->Find(ref.handler) : nullptr;
  if (!fn) return false;
  args.argument = ref.argument;
  args.sender = sender;
  if (on_invoke) on_invoke(ref, sender);
  {
    WalkGuard guard(walk_depth_);
    (*fn)(*target, args);
  }
  // The handler may have destroyed the sender, and this may free it, so the event methods do not
  // touch their object after Invoke.
  if (walk_depth_ == 0) FlushDestroyed();
  return true;
}

bool Scene::Click(SceneObject& object) {
  if (object.destroyed() || !object.ShownInTree() || !object.interactable) return false;
  pointer_down_this_frame = true;
  switch (object.kind()) {
    case ObjectKind::InputField:
      Focus(&object);
      if (!object.input.on_select.empty()) Invoke(object.input.on_select, &object, {});
      return true;
    case ObjectKind::Toggle:
      return SetToggle(object, !object.toggle_on);
    case ObjectKind::Dropdown:
      return true;  // the window opens the list; a choice comes as SelectOption
    default:
      // A button takes the click even without a handler; the other kinds handled here report it as
      // not taken.
      if (object.on_click.empty()) return object.kind() == ObjectKind::Button;
      Invoke(object.on_click, &object, {});
      return true;
  }
}

bool Scene::TypeInto(SceneObject& field, std::string text) {
  if (field.kind() != ObjectKind::InputField || field.destroyed() || !field.ShownInTree() || !field.interactable) {
    return false;
  }
  if (focused_ != &field) Focus(&field);
  std::string filtered = FilterInput(field.input, text);
  if (filtered == field.FieldText()) return true;
  // Stored before the handler runs, so that FieldText read inside it gives the new text.
  field.SetFieldTextQuiet(filtered);
  HandlerArgs args;
  args.text = filtered;
  Invoke(field.input.on_value_changed, &field, args);
  return true;
}

bool Scene::SelectOption(SceneObject& dropdown, int index) {
  if (dropdown.kind() != ObjectKind::Dropdown || dropdown.destroyed() || !dropdown.ShownInTree()) return false;
  if (index < 0 || index >= int(dropdown.dropdown.options.size())) return false;
  if (dropdown.dropdown.value == index) return true;
  dropdown.SetDropdownValueQuiet(index);
  HandlerArgs args;
  args.index = index;
  Invoke(dropdown.dropdown.on_value_changed, &dropdown, args);
  return true;
}

bool Scene::SetToggle(SceneObject& toggle, bool on) {
  if (toggle.kind() != ObjectKind::Toggle || toggle.destroyed() || !toggle.ShownInTree()) return false;
  if (toggle.toggle_on == on) return true;
  toggle.toggle_on = on;
  HandlerArgs args;
  args.flag = on;
  Invoke(toggle.on_click, &toggle, args);
  return true;
}

void Scene::Focus(SceneObject* field) {
  if (field && field->kind() != ObjectKind::InputField) field = nullptr;
  if (focused_ == field) return;
  if (focused_) focused_->input.focused = false;
  focused_ = field;
  if (focused_) focused_->input.focused = true;
}

void Scene::EndEdit() {
  SceneObject* field = focused_;
  if (!field) return;
  // The focus goes first, so a handler that calls EndEdit again finds no field and does not
  // recurse.
  Focus(nullptr);
  HandlerArgs args;
  args.text = field->FieldText();
  Invoke(field->input.on_end_edit, field, args);
}

}  // namespace zw
