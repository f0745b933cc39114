#include "foundation/helper.h"

#include "foundation/app_context.h"
#include "platform/platform.h"
#include "platform/scene_object.h"
#include "platform/text_measurer.h"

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

void Helper::FitText(SceneObject* label) {
  if (!label) return;
  LabelData& l = label->label;
  if (l.fitted_from == 0) l.fitted_from = l.font_size;
  l.font_size = l.fitted_from;
  const Platform* platform = CurrentContext().platform;
  if (!platform || !platform->measurer) return;
  constexpr int kSmallest = 16;
  const float room = label->ResolvedRect().w * 0.92f;  // a little air on each side
  while (l.font_size > kSmallest && platform->measurer->PreferredWidth(l.text, l.font_size, l.bold) > room) --l.font_size;
}

}  // namespace zw
