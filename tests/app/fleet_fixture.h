// A fleet account (company "42") logged in on the shipped screen against a
// scripted server, with the moves the fleet tests make: a plate typed and
// checked, the fleet buttons read as one text, the device log since a mark.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "wash_station_fixture.h"

namespace zw::testing {

class FleetTest : public WashStationTest {
 protected:
  void SetUp() override {
    StartLoggedIn("type0");
    controller->giftallowed = true;
    RunFor(0.5);
  }

  // Types `plate`, lets the one-second re-check start the fleet check, which
  // gets `reply`, and waits for its end.
  void CheckPlate(const std::string& plate, ScriptedReply reply) {
    tp.http.Queue("getproducts.php", std::move(reply));
    app->scene().TypeInto(*Find("PlateNumber"), plate);
    RunFor(1.5);
  }

  // The shown fleet buttons, in the bar's order, joined by spaces.
  std::string Buttons() {
    std::string shown;
    for (const char* name : {"AddButton", "AddExistingButton", "EditButton", "DeleteButton", "GiftButton", "DeleteGift"}) {
      if (Find(("FleetButtons/" + std::string(name)).c_str())->shown()) shown += (shown.empty() ? "" : " ") + std::string(name);
    }
    return shown;
  }

  bool Click(const char* path) { return app->scene().Click(*Find(path)); }

  // The device log written after `mark` (a size of DeviceLog()).
  std::string LogSince(std::size_t mark) {
    const std::string log = DeviceLog();
    return mark < log.size() ? log.substr(mark) : std::string();
  }
  // Whether the log since `mark` holds the message of `key` with `tag`.
  bool Said(std::size_t mark, const char* key, const char* tag) {
    return LogSince(mark).find("DisplayError:" + Text(key) + tag) != std::string::npos;
  }
  bool SaidAnything(std::size_t mark) { return LogSince(mark).find("DisplayError:") != std::string::npos; }

  std::string Plate() { return Find("PlateNumber")->FieldText(); }
};

inline std::string Reply(const nlohmann::json& j) { return j.dump(); }

}  // namespace zw::testing
