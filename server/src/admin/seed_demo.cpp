// "zelvora-server seed-demo --db FILE --accounts FILE": a demo database with
// two car-wash stations, a fleet of 36 vehicles with its default product, a
// second fleet, gifts, personal products of company "1", prices and a wash
// history. The accounts and their passwords come from the accounts file.
// Seeding a database that holds the demo already changes nothing; seeding one
// that holds anything else is refused.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "admin/demo_data.h"
#include "auth/password_hash.h"
#include "cli/serve_command.h"
#include "clock/clock.h"
#include "domain/prices.h"
#include "endpoints/validation.h"
#include "storage/repository.h"

namespace zserver {
namespace {

// SeedDemoCommand writes this setting as the last step of its write transaction and reads it first
// on the next run, which tells a finished demo from a database with other data.
constexpr const char* kSeededKey = "seeded_by";
constexpr const char* kSeededValue = "seed-demo";

// `company` is a key of the map that SeedCompanies fills, not a company id. `password` is the
// plain text, and only its hash goes into the UserRecord.
struct DemoAccount {
  std::string username, password, company, role;
};

// Returns the exit status 1, so that a caller can report and leave in one statement.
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
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // test reports together with a wrong shape.
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("accounts") ||
      !parsed["accounts"].is_array() || parsed["accounts"].empty())
    return Error{path + " is not an accounts file: {\"accounts\": [{\"username\", \"password\", "
                        "\"company\", \"role\"}, ...]}"};
  std::vector<DemoAccount> accounts;
  for (const auto& entry : parsed["accounts"]) {
    // A missing key, a value that is not a string and an entry that is not an object all read as
    // "", so the checks below answer them instead of a JSON exception. An absent password, for
    // example, fails the length check.
    auto text_of = [&](const char* key) {
      return entry.is_object() && entry.contains(key) && entry[key].is_string()
                 ? entry[key].get<std::string>()
                 : std::string();
    };
    DemoAccount a{text_of("username"), text_of("password"), text_of("company"), text_of("role")};
    if (a.role.empty()) a.role = "administrator";
    // The entry is named by its user name only: its password never goes to the console.
    if (!IsValidUserName(a.username))
      return Error{"an account's user name is not 3 to 32 of a-z 0-9 . _ - in " + path};
    if (a.password.size() < kMinPasswordLength)
      return Error{"the password of '" + a.username + "' has fewer than 8 characters"};
    if (!IsKnownRole(a.role)) return Error{"unknown role for '" + a.username + "'"};
    // These names are later looked up with ids.at(), which throws on an unknown key, so a new
    // company name here needs an entry in that map too.
    if (a.company != "admin" && a.company != "station" && a.company != "fleet")
      return Error{"the company of '" + a.username + "' must be admin, station or fleet"};
    accounts.push_back(a);
  }
  return accounts;
}

// Carries an error message out of a transaction callback, whose own result is only a bool. Set
// returns false so that a callback can record the error and leave in one expression.
struct Failure {
  std::string error;
  bool Set(const std::string& e) {
    error = e;
    return false;
  }
};

// Unpacks a store result inside a callback: the value moves into `out`, or the error goes into
// `failure` and `out` stays as it was.
template <typename T>
bool Take(Result<T> result, T& out, Failure& failure) {
  if (!result) return failure.Set(result.error());
  out = std::move(result.value());
  return true;
}

bool Check(Status status, Failure& failure) { return status ? true : failure.Set(status.error()); }

// "yyyy-mm-dd hh:mm:00", `days_ago` days before `today` at the given time.
std::string DayAt(const CivilTime& today, int days_ago, int hour, int minute) {
  using namespace std::chrono;
  // Subtracting on sys_days carries over month and year ends: 3 days before 2 March 2025 is 27
  // February 2025.
  const year_month_day date{sys_days{year_month_day{year{today.year}, month{static_cast<unsigned>(today.month)},
                                                    day{static_cast<unsigned>(today.day)}}} -
                            days{days_ago}};
  CivilTime t{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
              static_cast<int>(static_cast<unsigned>(date.day())), hour, minute, 0};
  return FormatCivil(t);
}

// Inserts the companies and fills `ids` with the row id of each key. The later steps find their
// companies through this map, so this must run first.
bool SeedCompanies(Store& store, std::map<std::string, int64_t>& ids, Failure& failure) {
  for (const DemoCompany& demo : DemoCompanies()) {
    CompanyRecord c;
    c.type = demo.type;
    c.name = demo.name;
    c.displayname = demo.displayname;
    c.phonenumber = demo.phone;
    c.parameters = demo.gifts ? "gift" : "";
    int64_t id = 0;
    if (!Take(store.InsertCompany(c), id, failure)) return false;
    ids[demo.key] = id;
    if (!c.IsFleet()) continue;
    ProductRecord def;
    def.company_id = id;
    def.plate = kDefaultPlate;
    def.servicetype = "2";
    def.producttype = "1";
    def.period = "4";
    // SeedHistory gives vehicles 1 and 2 three washes to use up this number; change the two
    // together.
    def.maxservices = "3";
    int64_t ignored = 0;
    if (!Take(store.InsertProduct(def), ignored, failure)) return false;
  }
  // The admin company is not inserted here, but accounts and personal products name it by this
  // key.
  ids["admin"] = kAdminCompanyId;
  return true;
}

// Appends the stored vehicles in the order of DemoVehicles, because SeedHistory picks its special
// cases by position. Gifts are inserted but not appended, so they get no wash history.
bool SeedVehicles(Store& store, const std::map<std::string, int64_t>& ids,
                  std::vector<ProductRecord>& vehicles, Failure& failure) {
  for (const DemoVehicle& demo : DemoVehicles()) {
    ProductRecord p;
    p.company_id = ids.at(demo.company);
    p.plate = demo.plate;
    p.category = demo.category;
    p.phonenr = demo.phone;
    p.email = demo.email;
    p.servicetype = demo.servicetype;
    p.producttype = demo.producttype;
    p.period = demo.period;
    p.maxservices = demo.maxservices;
    p.service1 = demo.personal[0];
    p.service2 = demo.personal[1];
    p.service3 = demo.personal[2];
    p.service4 = demo.personal[3];
    // The new row id goes into p.id before the copy is kept; DemoWash links its washes to the
    // product through it.
    if (!Take(store.InsertProduct(p), p.id, failure)) return false;
    vehicles.push_back(p);
  }
  for (const DemoGift& demo : DemoGifts()) {
    ProductRecord gift;
    gift.company_id = ids.at(demo.company);
    gift.plate = demo.plate;
    gift.platetype = kGiftPlateType;
    gift.servicetype = demo.servicetype;
    gift.producttype = "1";
    gift.gift_left = demo.washes;
    gift.gift_text = "Demo gift";
    int64_t ignored = 0;
    if (!Take(store.InsertProduct(gift), ignored, failure)) return false;
  }
  return true;
}

// Builds one wash from its running number `n`, so the mix is the same on each run: every fifth
// wash is at the second station and odd numbers are "auto". Wash 5 is thus "auto" at Harbor Wash,
// wash 10 "manu" at the same place.
ServiceRecord DemoWash(const ProductRecord& p, const std::map<std::string, int64_t>& ids, int n,
                       const std::string& when, const PriceTable& prices) {
  ServiceRecord s;
  s.product_id = p.id;
  s.owner_company_id = p.company_id;
  const bool at_harbor = n % 5 == 0;
  s.provider_company_id = ids.at(at_harbor ? "second-station" : "station");
  s.provider_name = at_harbor ? "Harbor Wash" : "Zelvora Demo Wash";
  s.plate = p.plate;
  // A vehicle with "0" has no type of its own. The fallbacks "2" and "1" equal the default product
  // that SeedCompanies gives a fleet, and the price below is looked up with the types after this
  // fallback.
  s.servicetype = p.servicetype == "0" ? "2" : p.servicetype;
  s.producttype = p.producttype == "0" ? "1" : p.producttype;
  s.inputtype = n % 2 ? "auto" : "manu";
  s.creationdate = when;
  s.price = prices.WashPrice(s.servicetype, s.producttype);
  return s;
}

// Washes of the last 60 days at the two stations, none today, so that the
// plates may be washed at once: each vehicle about every 16 days, which
// leaves most of them washes in the current period. Vehicles 1 and 2 of the
// fleet have used up the 3 washes of this month (on the first days of a
// month, early this morning), vehicle 4 was never washed.
bool SeedHistory(Store& store, const std::map<std::string, int64_t>& ids,
                 const std::vector<ProductRecord>& vehicles, const PriceTable& prices,
                 Failure& failure) {
  const CivilTime today = ToLocalCivil(SystemTimeSource()());
  // Counts the washes of all vehicles together. A wash's time is worked out before `insert` raises
  // the count, so the first wash has number 1 but a time made from 0.
  int n = 0;
  auto insert = [&](const ProductRecord& p, const std::string& when) {
    int64_t ignored = 0;
    return Take(store.InsertService(DemoWash(p, ids, ++n, when, prices)), ignored, failure);
  };
  for (size_t v = 0; v < vehicles.size(); ++v) {
    const ProductRecord& p = vehicles[v];
    // `v` counts from 0, so 3 is vehicle 4. Personal products belong to the admin company and get
    // no history either.
    if (p.company_id == kAdminCompanyId || v == 3) continue;
    if (v < 2) {
      for (int k = 0; k < 3; ++k) {
        const int days_ago = 2 + k;  // from the day before yesterday back
        // Days before the 1st would fall in last month and leave the allowance unused. On the 10th
        // the washes are on the 8th, 7th and 6th; on the 4th they are on the 2nd, the 1st and
        // today at 00:02.
        const bool this_month = today.day - days_ago >= 1;
        if (!insert(p, this_month ? DayAt(today, days_ago, 10 + k, 15) : DayAt(today, 0, 0, k))) return false;
      }
      continue;
    }
    for (int days_ago = 1; days_ago <= 60; ++days_ago) {
      // The factor 5 shares no divisor with 16, so 16 vehicles in a row fall on 16 different days.
      // For v = 4 the offset is 20, which gives washes 12, 28, 44 and 60 days ago.
      if ((days_ago + static_cast<int>(v) * 5) % 16 != 0) continue;
      // Yesterday's washes early in the morning: more than 12 hours ago at any time today.
      const std::string when = days_ago == 1 ? DayAt(today, 1, 6 + n % 3, n % 60)
                                             : DayAt(today, days_ago, 7 + n % 11, (n * 7) % 60);
      if (!insert(p, when)) return false;
    }
  }
  return true;
}

}  // namespace

// Checks the arguments and the accounts file before it opens the database, looks at the contents
// in one transaction, hashes the passwords, then writes everything in a second one. Returns the
// exit status.
int SeedDemoCommand(const std::vector<std::string>& args) {
  std::string db, accounts_path;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option without a value after it falls through to the usage message instead of reading
    // past the end.
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--db" && has_value) db = args[++i];
    else if (args[i] == "--accounts" && has_value) accounts_path = args[++i];
    else return Fail("usage: zelvora-server seed-demo --db FILE --accounts FILE");
  }
  if (db.empty() || accounts_path.empty())
    return Fail("usage: zelvora-server seed-demo --db FILE --accounts FILE");
  if (!InitSodium()) return Fail("libsodium cannot be initialised");
  auto accounts = ReadAccounts(accounts_path);
  if (!accounts) return Fail(accounts.error());
  auto repo = OpenRepository(db);
  if (!repo) return Fail(repo.error());

  bool seeded_before = false;
  Failure failure;
  Status looked = repo.value()->Transact([&](Store& store) {
    std::optional<std::string> marker;
    if (!Take(store.GetSetting(kSeededKey), marker, failure)) return false;
    seeded_before = marker && *marker == kSeededValue;
    std::vector<CompanyRecord> companies;
    if (!Take(store.ListCompanies(), companies, failure)) return false;
    // One company is accepted as empty, in line with SeedCompanies, which uses the admin company
    // without inserting it. The marker has to be read first, since a finished demo has more
    // companies too.
    if (!seeded_before && companies.size() > 1)
      return failure.Set("the database holds other data; seed an empty or a new file");
    return false;  // nothing to write here
  });
  if (!looked) return Fail(looked.error());
  // A callback that returns false is not an error of Transact itself: the look above ends that way
  // even when all is well. Its message therefore needs a test of its own, here and after the
  // second transaction.
  if (!failure.error.empty()) return Fail(failure.error);
  if (seeded_before) {
    std::printf("%s holds the demo already; nothing changed\n", DatabaseForLog(db).c_str());
    return 0;
  }

  // Argon2 is slow by design, so the hashing is done before the write transaction begins.
  // hashes[i] belongs to account i.
  std::vector<std::string> hashes;
  for (const DemoAccount& a : accounts.value()) {
    auto hash = HashPassword(a.password, HashCost::Interactive());
    if (!hash) return Fail(hash.error());
    hashes.push_back(hash.value());
  }

  // The order follows the ids: companies before accounts and vehicles, vehicles before their
  // washes, and the marker after everything else has succeeded.
  Status status = repo.value()->Transact([&](Store& store) {
    std::map<std::string, int64_t> ids;
    if (!SeedCompanies(store, ids, failure)) return false;
    for (size_t i = 0; i < accounts->size(); ++i) {
      const DemoAccount& a = accounts.value()[i];
      int64_t ignored = 0;
      if (!Take(store.InsertUser(UserRecord{0, a.username, hashes[i], ids.at(a.company), a.role}),
                ignored, failure))
        return false;
    }
    std::vector<ProductRecord> vehicles;
    if (!SeedVehicles(store, ids, vehicles, failure)) return false;
    const PriceTable prices = PriceTable::Defaults();
    // The same table is saved and used for the history, so past washes agree with the stored
    // prices.
    if (!Check(SavePrices(store, prices), failure)) return false;
    if (!SeedHistory(store, ids, vehicles, prices, failure)) return false;
    return Check(store.SetSetting(kSeededKey, kSeededValue), failure);
  });
  if (!status) return Fail(status.error());
  if (!failure.error.empty()) return Fail(failure.error);
  std::printf("demo database written to %s (%zu accounts)\n", DatabaseForLog(db).c_str(),
              accounts->size());
  return 0;
}

}  // namespace zserver
