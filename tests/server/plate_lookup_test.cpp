// The lookup of a plate in one read of the store: the device's session with
// its user and company, and each product of the plate with its company, the
// company's default product and its washes, on whichever backend the suite
// runs. Each case is checked against the same facts read one by one.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "storage/repository.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

std::string Describe(const std::optional<CompanyRecord>& c) {
  // A missing record gets a text of its own, so it compares equal only to another missing one.
  if (!c) return "no company";
  std::ostringstream out;
  out << c->id << '|' << c->type << '|' << c->name << '|' << c->displayname << '|'
      << c->phonenumber << '|' << c->alphanum << '|' << c->restriction << '|' << c->canseestats
      << '|' << c->parameters << '|' << c->periodlimitator << '|' << c->valid << '|'
      << c->invalidhours << '|' << c->invalidphotohours << '|' << c->sms_day;
  return out.str();
}

std::string Describe(const std::optional<ProductRecord>& p) {
  if (!p) return "no product";
  std::ostringstream out;
  out << p->id << '|' << p->company_id << '|' << p->plate << '|' << p->category << '|'
      << p->servicetype << '|' << p->producttype << '|' << p->period << '|' << p->maxservices
      << '|' << p->email << '|' << p->phonenr << '|' << p->service1 << '|' << p->service2 << '|'
      << p->service3 << '|' << p->service4 << '|' << p->platetype << '|' << p->gift_left << '|'
      << p->gift_text << '|' << p->valid;
  return out.str();
}

std::string Describe(const std::optional<SessionOfUser>& s) {
  if (!s) return "no session";
  std::ostringstream out;
  out << s->session.finger << '|' << s->session.user_id << '|' << s->session.login_at << '|'
      << s->session.last_seen << " user ";
  // The user and the company are described separately, so a session whose user has no company
  // still shows the user's own fields.
  if (s->user) {
    out << s->user->id << '|' << s->user->username << '|' << s->user->password_hash << '|'
        << (s->user->company_id ? std::to_string(*s->user->company_id) : "none") << '|'
        << s->user->role;
  } else {
    out << "none";
  }
  out << " company " << Describe(s->company);
  return out.str();
}

// Ranges of creation dates that split the washes below differently.
const PeriodRanges kRanges = {{
    {"2026-01-01 00:00:00", "2026-02-01 00:00:00"},
    {"2026-02-01 00:00:00", "2026-03-01 00:00:00"},
    {"2026-03-01 00:00:00", "9999-12-31 23:59:60"},
    {"2000-01-01 00:00:00", "2001-01-01 00:00:00"},
    {"2026-02-10 08:00:00", "2026-02-10 08:00:01"},
    {"2026-01-05 12:00:00", "2026-02-10 08:00:00"},
    {"", "9999-12-31 23:59:60"},
}};

class PlateLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test runs on one machine out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("zserver-lookup-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    auto repo = OpenRepository(databases_.Make(dir_, "lookup.db"), 2);
    ASSERT_TRUE(repo.ok()) << repo.error();
    repo_ = std::move(repo.value());
    // A fatal failure here keeps the test body from running on a half-filled store.
    ASSERT_TRUE(repo_->Transact([&](Store& store) { return Seed(store); }));
  }
  void TearDown() override {
    // The repository goes first, before the databases it was opened on are dropped and their
    // directory is removed.
    repo_.reset();
    databases_.DropAll();
    // With an error code to fill, remove_all reports a failed removal there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Two companies holding the plate "5550001", the first with two default
  // products (the first one counts), the second with none; a user of each
  // kind with a session; washes at several dates.
  bool Seed(Store& store) {
    CompanyRecord fleet;
    fleet.type = "type0";
    fleet.name = "Fleet";
    fleet.displayname = "Fleet Ltd";
    fleet.parameters = "gift";
    auto fleet_id = store.InsertCompany(fleet);
    CompanyRecord wash;
    wash.name = "Wash";
    wash.valid = "0";
    auto wash_id = store.InsertCompany(wash);
    if (!fleet_id || !wash_id) return false;
    // Gives 0 for a failed insert, so that one check after the six calls covers them all. Only a
    // product with a plate type gets gifts left.
    auto product = [&](int64_t company, const std::string& plate, const std::string& period,
                       const std::string& platetype) -> int64_t {
      ProductRecord p;
      p.company_id = company;
      p.plate = plate;
      p.period = period;
      p.maxservices = "5";
      p.email = "car@example.com";
      p.phonenr = "0501234567";
      p.platetype = platetype;
      p.gift_left = platetype.empty() ? 0 : 2;
      p.service2 = 3;
      auto id = store.InsertProduct(p);
      return id ? id.value() : 0;
    };
    // The second company's product goes in before the first company's, so the order of insertion
    // differs from that of the companies.
    int64_t of_wash = product(wash_id.value(), "5550001", "7", "");
    int64_t of_fleet = product(fleet_id.value(), "5550001", "0", "");
    int64_t gift = product(fleet_id.value(), "5550001", "2", "gift");
    int64_t unwashed = product(fleet_id.value(), "5550002", "1", "");
    // The two defaults differ in period, "3" against "5", so the compared text shows which of them
    // was taken.
    int64_t first_default = product(fleet_id.value(), kDefaultPlate, "3", "");
    int64_t second_default = product(fleet_id.value(), kDefaultPlate, "5", "");
    if (!of_wash || !of_fleet || !gift || !unwashed || !first_default || !second_default)
      return false;
    // Several dates lie exactly on range borders: 2026-03-01 00:00:00 ends range 1 and begins
    // range 2, and 2026-02-10 08:00:00 ends range 5 and begins range 4. Both ways of reading must
    // therefore treat the borders alike. The January 20 wash goes in last although it is not the
    // latest, which tells date order from insertion order.
    const char* dates[] = {"2026-01-05 12:00:00", "2026-02-10 08:00:00", "2026-03-01 00:00:00",
                           "2026-01-20 09:30:00"};
    for (int64_t id : {of_wash, of_fleet, gift}) {
      for (const char* date : dates) {
        // Compared as text: "2026-02-10 08:00:00" is greater than its own prefix "2026-02", while
        // "2026-01-20 09:30:00" is smaller. The gift product thus keeps the two January washes and
        // the other two products get all four.
        if (id == gift && std::string(date) > "2026-02") continue;
        ServiceRecord s;
        s.product_id = id;
        s.owner_company_id = 2;
        s.provider_company_id = wash_id.value();
        s.provider_name = "Wash";
        s.plate = "5550001";
        s.servicetype = s.producttype = "1";
        s.inputtype = "manu";
        s.creationdate = date;
        if (!store.InsertService(s)) return false;
      }
    }
    UserRecord new_user;
    new_user.username = "new";
    new_user.password_hash = "hash-new";
    UserRecord fleet_user;
    fleet_user.username = "fleet";
    fleet_user.password_hash = "hash-fleet";
    fleet_user.company_id = fleet_id.value();
    fleet_user.role = "profile1";
    auto new_id = store.InsertUser(new_user);
    auto fleet_user_id = store.InsertUser(fleet_user);
    if (!new_id || !fleet_user_id) return false;
    // The four times all differ, so a value taken from the wrong session or the wrong field shows
    // in the text.
    return store.PutSession(SessionRecord{"new-device", new_id.value(), 100, 200}).ok() &&
           store.PutSession(SessionRecord{"fleet-device", fleet_user_id.value(), 300, 400}).ok();
  }

  std::filesystem::path dir_;
  TestDatabases databases_;
  std::unique_ptr<Repository> repo_;
};

// Which range counts for a product: each in turn, and one by the product.
std::vector<std::pair<std::string, RangeOfProduct>> Choosers() {
  std::vector<std::pair<std::string, RangeOfProduct>> out;
  // Captured by value, because the lambda outlives the loop variable.
  for (size_t i = 0; i < kRanges.size(); ++i)
    out.emplace_back("range " + std::to_string(i), [i](const ProductRecord&, const auto&) { return i; });
  // Depends on both arguments, so a lookup that passes the wrong default product is likely to land
  // in another range. Product id 2 with default id 5 gives 7 % 7 = 0; product id 4 without a
  // default gives 4. The remainder also keeps the index inside kRanges.
  out.emplace_back("range by product", [](const ProductRecord& p, const std::optional<ProductRecord>& def) {
    return static_cast<size_t>(p.id + (def ? def->id : 0)) % kRanges.size();
  });
  return out;
}

// Builds one text from single reads and one from LookUpPlate, then compares them whole. The order
// of the products counts too, since each adds its lines in the order it was returned.
TEST_F(PlateLookupTest, AgreesWithTheFactsReadOneByOne) {
  struct Case {
    const char* finger;
    const char* plate;
  };
  const Case cases[] = {
      {"fleet-device", "5550001"},  // products of two companies, a gift, washes
      {"new-device", "5550002"},    // a user without a company; a vehicle never washed
      {"unknown-device", "5550001"},
      {"", "5550001"},
      {"fleet-device", "5559999"},  // no product
      {"fleet-device", kDefaultPlate},
  };
  // Seven fixed ranges and one chosen by product, over six cases, make 48 comparisons.
  for (const auto& [chooser, range_of] : Choosers()) {
    for (const Case& c : cases) {
      // Names the chooser, device and plate in any failure below, which the compared texts alone
      // would not tell.
      SCOPED_TRACE(chooser + ": " + c.finger + " " + c.plate);
      std::string expected, found;
      ASSERT_TRUE(repo_->TransactRead([&](Store& store) {
        std::ostringstream out;
        auto session = store.FindSessionOfUser(c.finger);
        auto products = store.ProductsByPlate(c.plate);
        if (!session || !products) return false;
        // For an empty finger the expected text is "no session" whatever FindSessionOfUser
        // returned, so LookUpPlate has to find none there.
        out << "session " << (*c.finger ? Describe(session.value()) : "no session") << '\n';
        for (const ProductRecord& p : products.value()) {
          auto company = store.FindCompany(p.company_id);
          auto def = store.DefaultProductOf(p.company_id);
          // Only a failed read stops here. A company without a default product is a successful
          // read with an empty value, described as "no product".
          if (!company || !def) return false;
          // The chooser gets the product and its company's default, the same facts LookUpPlate has
          // to hand it, so both sides should settle on the same range.
          const TimeRange& range = kRanges[range_of(p, def.value())];
          auto washes = store.WashesOfProduct(p.id, range.begin, range.end);
          if (!washes) return false;
          out << Describe(p) << "\n  " << Describe(company.value()) << "\n  default "
              << Describe(def.value()) << "\n  washes " << washes.value().total << ' '
              << washes.value().last << ' ' << washes.value().in_range << '\n';
        }
        expected = out.str();
        return true;
      }));
      ASSERT_TRUE(repo_->TransactRead([&](Store& store) {
        auto lookup = store.LookUpPlate(c.finger, c.plate, kRanges, range_of);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return a bool. The error text is recorded first, then false ends the read.
        EXPECT_TRUE(lookup.ok()) << lookup.error();
        if (!lookup) return false;
        std::ostringstream out;
        out << "session " << Describe(lookup.value().session) << '\n';
        for (const PlateProduct& p : lookup.value().products) {
          // The layout must match the expected text above character for character; a field added
          // to one has to be added to the other. For a plate without products both texts hold just
          // the session line.
          out << Describe(p.product) << "\n  " << Describe(p.company) << "\n  default "
              << Describe(p.default_product) << "\n  washes " << p.total << ' ' << p.last << ' '
              << p.in_range << '\n';
        }
        found = out.str();
        return true;
      }));
      EXPECT_EQ(found, expected);
    }
  }
}

}  // namespace
}  // namespace zserver::testing
