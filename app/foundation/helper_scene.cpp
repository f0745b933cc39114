#include "foundation/helper.h"

#include "platform/scene_object.h"

namespace zw {
namespace {

void SetVisibleInShownSubtree(SceneObject& object, bool visible) {
  object.visible = visible;
  for (const auto& child : object.children()) {
    if (child->shown()) SetVisibleInShownSubtree(*child, visible);
  }
}

}  // namespace

SceneObject* Helper::FindInChildren(SceneObject* go, std::string_view name) {
  return go ? go->FindInChildren(name) : nullptr;
}

void Helper::SetState(SceneObject* go, bool act) {
  if (go && go->shown() != act) go->SetShown(act);
}

void Helper::SetVisible(SceneObject* go, bool bVisible) {
  if (!go) return;
  if (go->ShownInTree()) SetVisibleInShownSubtree(*go, bVisible);
  go->visible = bVisible;
}

void Helper::ForceOpaque(SceneObject* go) {
  if (!go) return;
  if (go->kind() != ObjectKind::Panel && go->kind() != ObjectKind::Image) return;
  go->color.a = 255;
}

bool Helper::IsDestroyed(const SceneObject* gameObject) { return gameObject && gameObject->destroyed(); }

}  // namespace zw
