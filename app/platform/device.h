// Facts about the device.
#pragma once

#include <string>

namespace zw {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

class Device {
 public:
  virtual ~Device() = default;
  // The same text on every run on this device.
  virtual std::string UniqueIdentifier() = 0;
  // 0 to 1, or -1 when unknown.
  virtual float BatteryLevel() const = 0;
  virtual BatteryStatus GetBatteryStatus() const = 0;
  virtual void Vibrate() = 0;
};

}  // namespace zw
