// The life that the car stock and wash history screens share: each is one
// component of the front canvas, hidden at creation with its "emptylist"
// notice, published in its class field `myself` while it lives, and its plate
// filter (the field that `Self::FilterField()` names) cleared whenever it is
// enabled or closed.
#pragma once

#include "platform/component.h"
#include "platform/scene_object.h"

namespace zw {

class SceneObject;

namespace listscreen {
// Hides `list` and its "emptylist" notice.
void HideAtCreation(SceneObject& list);
// Empties the filter field without its change event; nothing when unbound.
void ClearFilter(SceneObject* field);
// Back to the main canvas.
void QuitFrontCanvas();
}  // namespace listscreen

template <typename Self>
class ListScreen : public Component {
 public:
  static inline Self* myself = nullptr;

  void Created() override {
    myself = static_cast<Self*>(this);
    listscreen::HideAtCreation(object());
  }
  void Enabled() override { ClearFilter(); }
  void Destroyed() override {
    if (myself == this) myself = nullptr;
  }

  // Clears the filter and hides the list.
  void Close() {
    ClearFilter();
    object().SetShown(false);
  }
  // Close, then back to the main canvas (the list's close button).
  void CloseToMain() {
    Close();
    listscreen::QuitFrontCanvas();
  }

 private:
  void ClearFilter() { listscreen::ClearFilter(static_cast<Self*>(this)->FilterField()); }
};

}  // namespace zw
