// The battery indicator on the shipped screen with the fake device: the
// three displays, the level text, the blinking and the moves between them.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "shell/battery.h"

namespace zw {
namespace {

class BatteryTest : public testing::ControllerTest {
 protected:
  void Start(float level, BatteryStatus status) {
    tp.device.battery_level = level;
    tp.device.battery_status = status;
    StartApp();
    Frame();
  }
  void Set(float level, BatteryStatus status) {
    tp.device.battery_level = level;
    tp.device.battery_status = status;
    RunFor(1.05);
  }
  bool Low() { return Find("battery/batterydisplay")->shown(); }
  bool ChargingShown() { return Find("battery/batterycharging")->shown(); }
  bool Icon() { return Find("battery/batterydisplay/battery_icon")->shown(); }
  std::string LowText() { return Find("battery/batterydisplay/batterytext")->text(); }
  std::string ChargingText() { return Find("battery/batterycharging/batterytext2")->text(); }
};

TEST_F(BatteryTest, TheDisplayFollowsTheLevelAndTheStatus) {
  struct Case {
    float level;
    BatteryStatus status;
    bool low, charging;
    const char* text;  // of the shown display
  };
  for (const Case& c : {Case{0.25f, BatteryStatus::Discharging, false, false, ""},
                        Case{0.2499f, BatteryStatus::Discharging, true, false, "24%"},
                        Case{0.237f, BatteryStatus::NotCharging, true, false, "23%"},
                        Case{0.9f, BatteryStatus::Full, false, false, ""},
                        Case{0.1f, BatteryStatus::Full, true, false, "10%"},
                        Case{1.0f, BatteryStatus::Charging, false, true, "100%"},
                        Case{0.05f, BatteryStatus::Charging, false, true, "5%"},
                        Case{0.53f, BatteryStatus::Charging, false, true, "53%"},
                        Case{0.19f, BatteryStatus::Discharging, true, false, "19%"},
                        // No level to tell (a desktop on mains): nothing shown;
                        // charging, the charging display without a number.
                        Case{-1.0f, BatteryStatus::Unknown, false, false, ""},
                        Case{-1.0f, BatteryStatus::Charging, false, true, ""}}) {
    Start(c.level, c.status);
    EXPECT_EQ(Low(), c.low) << c.level;
    EXPECT_EQ(ChargingShown(), c.charging) << c.level;
    if (c.low) EXPECT_EQ(LowText(), c.text) << c.level;
    if (c.charging) EXPECT_EQ(ChargingText(), c.text) << c.level;
    app.reset();
  }
}

// The platform reports whole percents as fractions (SDL's percent / 100):
// every one of them shows as the percent reported.
TEST(BatteryLevelTextTest, EveryWholePercentShowsAsReported) {
  for (int percent = 0; percent <= 100; ++percent) {
    EXPECT_EQ(battery::LevelText(float(percent) / 100.0f), std::to_string(percent) + "%");
  }
  EXPECT_EQ(battery::LevelText(0.237f), "23%");
  EXPECT_EQ(battery::LevelText(0.2499f), "24%");
  EXPECT_EQ(battery::LevelText(0.5299f), "52%");
}

TEST_F(BatteryTest, TheLowIconBlinksOneSecondOnAndHalfASecondOff) {
  Start(0.1f, BatteryStatus::Discharging);
  EXPECT_TRUE(Icon());
  RunFor(0.9);
  EXPECT_TRUE(Icon());
  RunFor(0.2);
  EXPECT_FALSE(Icon());
  RunFor(0.45);
  EXPECT_TRUE(Icon());
}

TEST_F(BatteryTest, PluggingTheChargerInStopsTheBlinkingWithinASecond) {
  Start(0.1f, BatteryStatus::Discharging);
  ASSERT_TRUE(Low());
  Set(0.1f, BatteryStatus::Charging);
  EXPECT_FALSE(Low());
  EXPECT_TRUE(ChargingShown());
  EXPECT_EQ(ChargingText(), "10%");
  // Back on battery, still low: the blinking starts afresh with the icon shown.
  Find("battery/batterydisplay/battery_icon")->SetShown(false);
  Set(0.12f, BatteryStatus::Discharging);
  EXPECT_TRUE(Low());
  EXPECT_FALSE(ChargingShown());
  EXPECT_TRUE(Icon());
  EXPECT_EQ(LowText(), "12%");
  // The level rises above a quarter: nothing is shown.
  Set(0.3f, BatteryStatus::Discharging);
  EXPECT_FALSE(Low());
  EXPECT_FALSE(ChargingShown());
}

TEST_F(BatteryTest, TheLevelTextIsRewrittenEverySecond) {
  Start(0.2f, BatteryStatus::Discharging);
  EXPECT_EQ(LowText(), "20%");
  Set(0.15f, BatteryStatus::Discharging);
  EXPECT_EQ(LowText(), "15%");
  Set(0.6f, BatteryStatus::Charging);
  Set(0.61f, BatteryStatus::Charging);
  EXPECT_EQ(ChargingText(), "61%");
}

}  // namespace
}  // namespace zw
