// Gift washes. They join with the fleet screens; until then the removal the
// popup confirms does nothing.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::_ClickDeleteGift() { co_return; }

}  // namespace zw
