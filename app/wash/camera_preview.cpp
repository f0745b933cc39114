// The camera picture and its black-frame watch. The camera itself joins with
// the wash station; until then these entry points do nothing.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::VerifyValidation() { co_return; }

void cameracode::WebCamStart(bool dont) {}

void cameracode::BlackCheck() {}

Task<> cameracode::WaitToCheckBlack() { co_return; }

}  // namespace zw
