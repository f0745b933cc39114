// Recording a wash and leaving the result screens. The service flow joins
// with the wash station; until then these entry points do nothing.
#include "shell/cameracode.h"

namespace zw {

void cameracode::QuitButton() {}

Task<> cameracode::GetCarWashes() { co_return; }

}  // namespace zw
