// The row component of both lists. On a car stock row its buttons edit or
// delete the row's vehicle on the main screen.
#pragma once

#include "platform/component_registry.h"

namespace zw {

class HistoryBar : public Component {
  ZW_COMPONENT("HistoryBar")

 public:
  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // The row's plate into the main plate input, then the controller's
  // vehicle editor; back to the main canvas.
  void ClickEdit();
  // The row's plate into the main plate input, then the controller's
  // deletion (which asks for confirmation); back to the main canvas.
  void ClickDelete();
  void ClickedLine() {}
};

}  // namespace zw
