// The fleet plate check and the vehicle editor's requests. They join with
// the fleet screens; until then these entry points do nothing.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::_CheckFleetProduct() { co_return; }

Task<> cameracode::_TryDelete() { co_return; }

}  // namespace zw
