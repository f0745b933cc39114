/*
 * Holds the steps of ListScreen that don't depend on the screen's type, so the template's header
 * needs no canvas switcher; absent scene parts are skipped.
 */
#include "fleet/list_screen.h"

#include "fleet/convasswitcher.h"
#include "platform/scene_object.h"

namespace zw::listscreen {

void HideAtCreation(SceneObject& list) {
  if (SceneObject* empty = list.FindInChildren("emptylist")) empty->SetShown(false);
  list.SetShown(false);
}

void ClearFilter(SceneObject* field) {
  if (field) field->SetFieldTextQuiet("");
}

void QuitFrontCanvas() {
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

}  // namespace zw::listscreen
