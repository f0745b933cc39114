#include "shell/battery.h"

#include <cmath>

#include "foundation/devicelog.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace zw {

std::string battery::LevelText(float level) {
  // The platform reports whole percents as a fraction (53 % as 0.53f, which
  // is 52.99998 once multiplied back): a part in ten thousand is added before
  // the fraction is dropped, so the percent shown is the one reported, while
  // a level truly below a whole percent (0.2499) still drops to 24.
  return std::to_string(static_cast<int>(std::floor(double(level) * 100.0 + 1e-4))) + "%";
}

void battery::Created() {
  batterydisplay = object().FindInChildren("batterydisplay");
  batterycharging = object().FindInChildren("batterycharging");
  blinky = batterydisplay ? batterydisplay->FindInChildren("battery_icon") : nullptr;
  tm = batterydisplay ? batterydisplay->FindInChildren("batterytext") : nullptr;
  tm2 = batterycharging ? batterycharging->FindInChildren("batterytext2") : nullptr;
  if (!batterydisplay || !batterycharging || !blinky || !tm || !tm2) {
    devicelog::Log("battery: the indicator lacks one of its objects");
    return;
  }
  batterydisplay->SetShown(false);
  batterycharging->SetShown(false);
  StartTask("BatteryCheck", BatteryCheck());
}

Task<> battery::BatteryCheck() {
  for (;;) {
    Check();
    co_await Seconds(1);
  }
}

void battery::Check() {
  Device* device = platform().device;
  if (!device) return;
  charging = device->GetBatteryStatus() == BatteryStatus::Charging;
  const float level = device->BatteryLevel();
  // A level the platform cannot tell (-1: no battery, or none it can read)
  // is no low battery: no blinking "-100%". While charging the charging
  // display still says so, without a number.
  if (level < 0) {
    StopTask("Blinkme");
    batterydisplay->SetShown(false);
    batterycharging->SetShown(charging);
    tm2->SetText("");
    return;
  }
  if (charging) {
    if (!batterycharging->shown()) batterycharging->SetShown(true);
    if (batterydisplay->shown()) {
      StopTask("Blinkme");
      batterydisplay->SetShown(false);
    }
    tm2->SetText(LevelText(level));
    return;
  }
  if (batterycharging->shown()) batterycharging->SetShown(false);
  if (level < 0.25f) {
    if (!batterydisplay->shown()) {
      StopTask("Blinkme");
      StartTask("Blinkme", Blinkme());
      batterydisplay->SetShown(true);
    }
    tm->SetText(LevelText(level));
  } else if (batterydisplay->shown()) {
    StopTask("Blinkme");
    batterydisplay->SetShown(false);
  }
}

Task<> battery::Blinkme() {
  for (;;) {
    blinky->SetShown(true);
    co_await Seconds(1);
    blinky->SetShown(false);
    co_await Seconds(0.5);
  }
}

}  // namespace zw
