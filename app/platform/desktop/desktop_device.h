// The desktop as a device: an identifier made once and kept in the data
// folder, the battery as SDL reports it, no vibration.
#pragma once

#include "platform/device.h"
#include "platform/files.h"

namespace zw {

class DesktopDevice : public Device {
 public:
  explicit DesktopDevice(Files& files) : files_(files) {}
  std::string UniqueIdentifier() override;
  float BatteryLevel() const override;
  BatteryStatus GetBatteryStatus() const override;
  void Vibrate() override {}

 private:
  Files& files_;
  std::string identifier_;
};

}  // namespace zw
