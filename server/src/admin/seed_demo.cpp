// "zelvora-server seed-demo --db FILE --accounts FILE": a demo database with a
// car-wash station, a fleet of 36 vehicles with its default product, gifts,
// personal products of company "1", prices and a wash history. The accounts
// and their passwords come from the accounts file.
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "auth/password_hash.h"
#include "clock/clock.h"
#include "cli/serve_command.h"
#include "domain/prices.h"
#include "endpoints/validation.h"
#include "storage/repository.h"

namespace zserver {
namespace {

struct DemoAccount {
  std::string username, password, company, role;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "zelvora-server seed-demo: %s\n", message.c_str());
  return 1;
}

// {"accounts": [{"username", "password", "company": "admin"|"station"|"fleet", "role"}]}
Result<std::vector<DemoAccount>> ReadAccounts(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Error{"cannot read " + path};
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("accounts") ||
      !parsed["accounts"].is_array())
    return Error{path + " is not an accounts file"};
  std::vector<DemoAccount> accounts;
  for (const auto& entry : parsed["accounts"]) {
    auto text_of = [&](const char* key) {
      return entry.is_object() && entry.contains(key) && entry[key].is_string()
                 ? entry[key].get<std::string>()
                 : std::string();
    };
    DemoAccount a{text_of("username"), text_of("password"), text_of("company"), text_of("role")};
    if (a.role.empty()) a.role = "administrator";
    if (!IsValidUserName(a.username) || a.password.size() < kMinPasswordLength ||
        !IsKnownRole(a.role) || (a.company != "admin" && a.company != "station" && a.company != "fleet"))
      return Error{"invalid account entry for '" + a.username + "' in " + path};
    accounts.push_back(a);
  }
  return accounts;
}

std::string FleetPlate(int i) { return std::to_string(1000000 + i * 7919 % 8999999) + (i % 3 == 0 ? "1" : ""); }

}  // namespace

int SeedDemoCommand(const std::vector<std::string>& args) {
  std::string db, accounts_path;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--db") db = args[i + 1];
    else if (args[i] == "--accounts") accounts_path = args[i + 1];
  }
  if (db.empty() || accounts_path.empty())
    return Fail("usage: zelvora-server seed-demo --db FILE --accounts FILE");
  if (!InitSodium()) return Fail("libsodium cannot be initialised");
  auto accounts = ReadAccounts(accounts_path);
  if (!accounts) return Fail(accounts.error());
  std::vector<std::string> hashes;
  for (const DemoAccount& a : accounts.value()) {
    auto hash = HashPassword(a.password, HashCost::Interactive());
    if (!hash) return Fail(hash.error());
    hashes.push_back(hash.value());
  }
  auto repo = OpenSqliteRepository(db);
  if (!repo) return Fail(repo.error());

  std::string error;
  Status status = repo.value()->Transact([&](Store& store) {
    auto fail = [&](const std::string& e) { error = e; return false; };
    auto companies = store.ListCompanies();
    if (!companies) return fail(companies.error());
    if (companies->size() > 1) return fail("the database holds companies already");

    CompanyRecord station;
    station.type = "type1";
    station.name = "Zelvora_Demo_Wash";
    station.displayname = "Zelvora Demo Wash";
    station.phonenumber = "035550100";
    auto station_id = store.InsertCompany(station);
    CompanyRecord second = station;
    second.name = second.displayname = "Harbor Wash";
    auto second_id = store.InsertCompany(second);
    CompanyRecord fleet;
    fleet.type = "type0";
    fleet.name = "Demo_Fleet";
    fleet.displayname = "Demo Fleet";
    fleet.phonenumber = "035550200";
    fleet.parameters = "gift";
    auto fleet_id = store.InsertCompany(fleet);
    if (!station_id || !second_id || !fleet_id) return fail("cannot insert the companies");
    std::map<std::string, int64_t> company_ids = {
        {"admin", kAdminCompanyId}, {"station", station_id.value()}, {"fleet", fleet_id.value()}};

    for (size_t i = 0; i < accounts->size(); ++i) {
      const DemoAccount& a = accounts.value()[i];
      auto id = store.InsertUser(UserRecord{0, a.username, hashes[i], company_ids[a.company], a.role});
      if (!id) return fail(id.error());
    }

    ProductRecord def;
    def.company_id = fleet_id.value();
    def.plate = kDefaultPlate;
    def.servicetype = "2";
    def.producttype = "1";
    def.period = "4";
    def.maxservices = "3";
    if (!store.InsertProduct(def)) return fail("cannot insert the default product");

    std::vector<ProductRecord> vehicles;
    const char* categories[] = {"sales", "service", "management", "delivery"};
    for (int i = 1; i <= 36; ++i) {
      ProductRecord p;
      p.company_id = fleet_id.value();
      p.plate = FleetPlate(i);
      p.category = categories[i % 4];
      p.phonenr = "05" + std::to_string(20000000 + i * 131);
      // Most vehicles follow the default product; some have their own plan.
      if (i % 5 == 0) { p.servicetype = "3"; p.producttype = "2"; p.maxservices = "4"; }
      if (i % 7 == 0) { p.period = "2"; p.maxservices = "1"; }
      auto id = store.InsertProduct(p);
      if (!id) return fail(id.error());
      p.id = id.value();
      vehicles.push_back(p);
    }

    const std::pair<const char*, const char*> personal[] = {
        {"7001001", "0521110001"}, {"7001002", ""}, {"70010031", "0521110003"}, {"7001004", ""}};
    for (int i = 0; i < 4; ++i) {
      ProductRecord p;
      p.company_id = kAdminCompanyId;
      p.plate = personal[i].first;
      p.phonenr = personal[i].second;
      if (i == 1) p.email = "customer2@example.com";
      p.service1 = 3 + i;
      p.service2 = i;
      p.service3 = 1;
      p.service4 = i % 2;
      if (!store.InsertProduct(p)) return fail("cannot insert a personal product");
    }

    // Gifts of the fleet: one on a plate it does not hold, one on a personal product.
    for (const auto& [plate, count] : {std::pair<std::string, int64_t>{"8002001", 3},
                                       std::pair<std::string, int64_t>{"7001002", 2}}) {
      ProductRecord gift;
      gift.company_id = fleet_id.value();
      gift.plate = plate;
      gift.platetype = kGiftPlateType;
      gift.servicetype = "1";
      gift.producttype = "1";
      gift.gift_left = count;
      gift.gift_text = "Demo gift";
      if (!store.InsertProduct(gift)) return fail("cannot insert a gift");
    }

    PriceTable prices = PriceTable::Defaults();
    if (!SavePrices(store, prices)) return fail("cannot save the prices");

    // Wash history of the last 60 days, never today, so that the demo plates can
    // be washed at once.
    int64_t now = SystemTimeSource()();
    int n = 0;
    for (int day = 60; day >= 1; --day) {
      for (int v = 0; v < 36; v += 1 + (day % 4)) {
        const ProductRecord& p = vehicles[static_cast<size_t>((v + day) % 36)];
        ServiceRecord s;
        s.product_id = p.id;
        s.owner_company_id = p.company_id;
        bool at_harbor = (++n % 5) == 0;
        s.provider_company_id = at_harbor ? second_id.value() : station_id.value();
        s.provider_name = at_harbor ? "Harbor Wash" : "Zelvora Demo Wash";
        s.plate = p.plate;
        s.servicetype = p.servicetype == "0" ? "2" : p.servicetype;
        s.producttype = p.producttype == "0" ? "1" : p.producttype;
        s.inputtype = n % 2 ? "auto" : "manu";
        s.creationdate = FormatLocal(now - day * 86400 - (n % 600) * 60);
        s.price = prices.WashPrice(s.servicetype, s.producttype);
        if (!store.InsertService(s)) return fail("cannot insert a wash");
      }
    }
    return true;
  });
  if (!status) return Fail(status.error());
  if (!error.empty()) return Fail(error);
  std::printf("demo database written to %s\n", db.c_str());
  return 0;
}

}  // namespace zserver
