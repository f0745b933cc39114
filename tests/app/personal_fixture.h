// A personal customer on the shipped screen against a scripted server: the
// mode entered from the login screen, the price list answered, and the
// plate's personal product looked up and shown on the personal screen.
#pragma once

#include <string>

#include "wash_station_fixture.h"

namespace zw::testing {

inline constexpr const char* kPriceList =
    R"({"code":"OK","prices":[10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43],)"
    R"("multipliers":[1,1,1,1,0.95,0.95,0.95,0.95,0.9,0.8]})";

// The personal product of company "1": two washes of service 2 left, none of the others.
inline nlohmann::json PersonalProduct(const Overrides& overrides = {}) {
  Overrides all = {{"companyid", "1"},  {"producttype", "1"}, {"currentservices", "0"}, {"maxservices", "0"},
                   {"service1", "0"},   {"service2", "2"},    {"service3", "0"},        {"service4", "0"}};
  all.insert(all.end(), overrides.begin(), overrides.end());
  return Product(all);
}

class PersonalTest : public WashStationTest {
 protected:
  // Starts the application and enters personal mode; the price request gets `prices`.
  void StartPersonal(const std::string& prices = kPriceList) {
    tp.http.Always("buyservice.php", ScriptedReply::Ok(prices));
    StartApp();
    controller->SelectPersonalUser();
    RunFor(0.2);
  }
  // Looks `plate` up with `product` as the reply and waits for the personal screen.
  void LookUp(const std::string& plate, nlohmann::json product = PersonalProduct()) {
    product["productidentifier"] = plate;
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({product})));
    Find("PlateNumber")->SetFieldTextQuiet(plate);
    controller->ReadPlateAndRequest();
    RunFor(0.5);
    ASSERT_TRUE(Shown("personalscreen"));
  }
  // The error banner once a message raised now has appeared (it waits a second).
  std::string BannerSoon() {
    RunFor(1.1);
    return Banner();
  }
  void Press(const char* path) { ASSERT_TRUE(app->scene().Click(*Find(path))) << path; }
};

}  // namespace zw::testing
