#include "admin/demo_data.h"

namespace zserver {

std::string DemoFleetPlate(int i) {
  return std::to_string(1000000 + i * 7919 % 8999999) + (i % 3 == 0 ? "1" : "");
}

const std::vector<DemoCompany>& DemoCompanies() {
  static const std::vector<DemoCompany> companies = {
      {"station", "type1", "Zelvora_Demo_Wash", "Zelvora Demo Wash", "035550100", false},
      {"second-station", "type1", "Harbor_Wash", "Harbor Wash", "045550300", false},
      {"fleet", "type0", "Demo_Fleet", "Demo Fleet", "035550200", true},
      {"second-fleet", "type0", "Metro_Taxis", "Metro Taxis", "025550400", false},
  };
  return companies;
}

namespace {

std::vector<DemoVehicle> MakeVehicles() {
  std::vector<DemoVehicle> vehicles;
  const char* categories[] = {"sales", "service", "management", "delivery"};
  for (int i = 1; i <= 36; ++i) {
    DemoVehicle v;
    v.company = "fleet";
    // Seven digits, every third vehicle eight: 1007919, 1015838, 10237571, ...
    v.plate = DemoFleetPlate(i);
    v.category = categories[i % 4];
    v.phone = "05" + std::to_string(20000000 + i * 131);
    // Most vehicles follow the default product; some have a plan of their own.
    if (i % 5 == 0) {
      v.servicetype = "3";
      v.producttype = "2";
      v.maxservices = "4";
    }
    if (i % 7 == 0) {
      v.period = "2";
      v.maxservices = "1";
    }
    vehicles.push_back(v);
  }
  for (const char* plate : {"2000001", "2000002", "2000003", "2000004"}) {
    DemoVehicle v;
    v.company = "second-fleet";
    v.plate = plate;
    v.category = "taxi";
    v.servicetype = "1";
    v.producttype = "1";
    v.period = "2";
    v.maxservices = "2";
    vehicles.push_back(v);
  }
  // Personal products: with a phone, with an e-mail only, eight digits with a
  // phone, and one without any contact (its washes cannot be used).
  DemoVehicle phone{"admin", "7001001", "", "0521110001", "", "0", "0", "0", "0", {3, 0, 1, 0}};
  DemoVehicle email{"admin", "7001002", "", "", "customer2@example.com", "0", "0", "0", "0", {4, 1, 1, 1}};
  DemoVehicle eight{"admin", "70010031", "", "0521110003", "", "0", "0", "0", "0", {5, 2, 1, 0}};
  DemoVehicle none{"admin", "7001004", "", "", "", "0", "0", "0", "0", {6, 3, 1, 1}};
  vehicles.insert(vehicles.end(), {phone, email, eight, none});
  return vehicles;
}

}  // namespace

const std::vector<DemoVehicle>& DemoVehicles() {
  static const std::vector<DemoVehicle> vehicles = MakeVehicles();
  return vehicles;
}

const std::vector<DemoGift>& DemoGifts() {
  static const std::vector<DemoGift> gifts = {
      {"fleet", "8002001", "1", 3},  // a plate known only through the gift
      {"fleet", "7001002", "1", 2},  // on a personal product
      {"fleet", "2000001", "1", 2},  // behind the second fleet's vehicle
  };
  return gifts;
}

}  // namespace zserver
