// What the demo database holds, as tables: the companies, the vehicles and
// personal products, and the gifts. Plates here are the ones a demo types.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zserver {

struct DemoCompany {
  std::string key;  // "station", "second-station", "fleet", "second-fleet"
  std::string type;
  std::string name, displayname, phone;
  bool gifts = false;
};

struct DemoVehicle {
  std::string company;  // a DemoCompany key, or "admin" for a personal product
  std::string plate;
  std::string category;
  std::string phone, email;
  std::string servicetype = "0", producttype = "0", period = "0", maxservices = "0";
  std::array<int64_t, 4> personal{};  // washes left of services 1 to 4 (personal products)
};

struct DemoGift {
  std::string company;
  std::string plate;
  std::string servicetype;
  int64_t washes = 0;
};

// The plate of vehicle `i` (1 to 36) of the demo fleet. The demo camera
// frames, the screenshots and the end-to-end tests use these plates.
std::string DemoFleetPlate(int i);

const std::vector<DemoCompany>& DemoCompanies();
// The 36 vehicles of the fleet first, then those of the second fleet, then
// the personal products. The history uses up the month of vehicles 1 and 2
// (so that a lookup shows the refusal) and never washes vehicle 4.
const std::vector<DemoVehicle>& DemoVehicles();
const std::vector<DemoGift>& DemoGifts();

}  // namespace zserver
