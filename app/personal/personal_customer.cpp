// Personal-customer mode. It joins with the personal screens; until then the
// entry does nothing.
#include "shell/cameracode.h"

namespace zw {

void cameracode::SelectPersonalUser() {}

void cameracode::PersonalScreenSetup() {}

}  // namespace zw
