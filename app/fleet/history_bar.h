// The row component of both lists. On a car stock row its buttons edit or
// delete the row's vehicle on the main screen.
#pragma once

#include <string>
#include <string_view>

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

 private:
  // Writes the row's plate into the plate input and calls the controller's
  // handler `handler` (bound by name, as a button would call it).
  void ActOnPlate(std::string_view handler);
};

}  // namespace zw
