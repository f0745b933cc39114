// Login and logout. The server exchanges join with the request broker; until
// then the automatic login does nothing.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::ForcedLogin() { co_return; }

}  // namespace zw
