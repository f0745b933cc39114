/*
 * Finds scene objects by name, accepting a null root, and shrinks a label's font one step at a
 * time until its text fits.
 */
#include "foundation/helper.h"

#include "foundation/app_context.h"
#include "platform/platform.h"
#include "platform/scene_object.h"
#include "platform/text_measurer.h"

namespace zw {

SceneObject* Helper::FindInChildren(SceneObject* go, std::string_view name) {
  return go ? go->FindInChildren(name) : nullptr;
}

void Helper::FitText(SceneObject* label) {
  if (!label) return;
  LabelData& l = label->label;
  // 0 means no size recorded yet. Later calls start from the recorded size, so a shorter text can
  // grow back.
  if (l.fitted_from == 0) l.fitted_from = l.font_size;
  l.font_size = l.fitted_from;
  const Platform* platform = CurrentContext().platform;
  if (!platform || !platform->measurer) return;
  constexpr int kSmallest = 16;
  const float room = label->ResolvedRect().w * 0.92f;  // a little air on each side
  while (l.font_size > kSmallest && platform->measurer->PreferredWidth(l.text, l.font_size, l.bold) > room) --l.font_size;
}

}  // namespace zw
