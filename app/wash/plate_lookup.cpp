// The vehicle lookup of the wash station. It joins with the wash station's
// plate flow; until then the background re-login starts nothing here.
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::GetVehiculeInformation() { co_return; }

}  // namespace zw
