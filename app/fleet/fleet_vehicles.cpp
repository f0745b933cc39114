// The fleet plate check and the vehicle editor's requests. They join with
// the fleet screens; until then these entry points do nothing.
#include "shell/cameracode.h"

namespace zw {

void cameracode::CheckFleetProduct() {
  StartGetMaintenance();
  if (PersonalUser) return;
  if (IsFleet()) {
    StartTask("_CheckFleetProduct", _CheckFleetProduct());
  } else if (restriction == 1) {
    StartTask("CompanyCheck", CompanyCheck());
  }
}

Task<> cameracode::_CheckFleetProduct() { co_return; }

Task<> cameracode::_TryDelete() { co_return; }

}  // namespace zw
