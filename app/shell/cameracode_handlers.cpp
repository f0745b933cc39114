// The handlers the screen description may bind to the controller.
#include "shell/cameracode.h"

namespace zw {

const HandlerTable& cameracode::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("StartApp", &cameracode::StartApp)
                                        .Add("CompleteResetScene", &cameracode::CompleteResetScene);
  return table;
}

}  // namespace zw
