// A device whose facts the test sets.
#pragma once

#include "platform/device.h"

namespace zw {

// Answers the identifier and battery queries from public fields, so a changed field shows at the
// next call; vibrations are only counted. It starts discharging at 80 %.
class FakeDevice : public Device {
 public:
  std::string UniqueIdentifier() override { return identifier; }
  float BatteryLevel() const override { return battery_level; }
  BatteryStatus GetBatteryStatus() const override { return battery_status; }
  void Vibrate() override { ++vibrations; }

  std::string identifier = "test-device-0001";
  float battery_level = 0.8f;
  BatteryStatus battery_status = BatteryStatus::Discharging;
  int vibrations = 0;
};

}  // namespace zw
