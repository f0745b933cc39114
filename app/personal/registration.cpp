// The registration of a new company and the company check. They join with
// the registration screen; until then the check does nothing.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::CompanyCheck() { co_return; }

}  // namespace zw
