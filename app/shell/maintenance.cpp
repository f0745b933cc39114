// The maintenance watch and the server clock. They join with the request
// broker; until then these entry points do nothing.
#include "shell/cameracode.h"

namespace zw {

void cameracode::StartGetMaintenance() {}

Task<> cameracode::GetDateTime() { co_return; }

}  // namespace zw
