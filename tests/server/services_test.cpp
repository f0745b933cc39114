// "setservice.php", "getservices.php" and the station figures of
// "getcompany.php".
#include <thread>

#include "server_fixture.h"

namespace zserver::testing {
namespace {

// Base for the wash tests: a monthly vehicle with an allowance of 2, owned by the seeded fleet and
// washed by the seeded station. The tests juggle two notions of time. AdvanceSeconds moves the
// real clock, which drives sessions and the repeat window, and the business clock moves with it.
// SetDate moves the business date, which decides the period a wash counts in. Tests that want a
// second wash from the same device therefore step 200 seconds, past the two-minute repeat window.
class ServicesTest : public ServerFixture {
 protected:
  // The base call has to come first because it starts the server, and the seeding must precede the
  // product because it fills in fleet_id_.
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
    ProductRecord p;
    p.company_id = fleet_id_;
    p.plate = "1234567";
    p.maxservices = "2";
    p.period = "4";
    product_ = AddProduct(p);
  }
  // Builds a form the server accepts as it stands, so a test can spoil or swap one field. The
  // plate must be the one stored for the product id, or the wash is refused.
  httplib::Params WashForm(int64_t product, const std::string& plate = "1234567",
                           const std::string& device = "wash-device") {
    return {{"finger", device},
            {"productid", std::to_string(product)},
            {"companyid", std::to_string(fleet_id_)},
            {"companyname", "Fleet Ltd"},
            {"servicetype", "2"},
            {"producttype", "1"},
            {"serviceprovider", std::to_string(wash_id_)},
            {"serviceprovidername", "Wash"},
            {"licenseplate", plate},
            {"inputtype", "manu"}};
  }
  HttpResult Wash(int64_t product, const std::string& plate = "1234567",
                  const std::string& device = "wash-device") {
    return Post("setservice.php", WashForm(product, plate, device));
  }
  // Reads the count back through the wash device's session, so that device must be logged in at
  // the time. The conversion to std::string throws if the field is missing or is a number: this
  // endpoint answers counts as text, while setservice.php answers an integer.
  std::string Current(const std::string& plate = "1234567") {
    HttpResult r = Post("getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", plate}});
    return r.json["products"][0]["currentservices"];
  }
  // A failed ASSERT here leaves this helper but not the calling test, which goes on with the old
  // date and a failure already recorded.
  void SetDate(const char* day, const char* month, const char* year) {
    ASSERT_EQ(Post("datetime.php", {{"command", "set"}, {"day", day}, {"month", month}, {"year", year}}).code(), "OK");
  }
  // Both limits are hours held as text: the first applies to washes with input type "manu", the
  // second to "auto". The record is read, changed and written back whole so the station's other
  // fields survive.
  void SetWashLimits(const std::string& typed, const std::string& photo) {
    WithStore([&](Store& store) {
      CompanyRecord c = *store.FindCompany(wash_id_).value();
      c.invalidhours = typed;
      c.invalidphotohours = photo;
      ASSERT_TRUE(store.UpdateCompany(c).ok());
    });
  }
  int64_t product_ = 0;
};

TEST_F(ServicesTest, RecordsAWashAndAnswersTheCountAndDate) {
  HttpResult r = Wash(product_);
  ASSERT_EQ(r.code(), "OK") << r.body;
  EXPECT_TRUE(r.json["currentservices"].is_number_integer());
  EXPECT_EQ(r.json["currentservices"], 1);
  // 19 characters is the length of a text such as "2030-03-15 10:00:00". The fixed width lets
  // dates be compared as plain strings elsewhere.
  EXPECT_EQ(r.json["date"].get<std::string>().size(), 19u);
  EXPECT_FALSE(r.json.contains("gift"));
  HttpResult found = Post("getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "1234567"}});
  EXPECT_EQ(found.json["products"][0]["lastdate"], r.json["date"]);
  EXPECT_EQ(found.json["products"][0]["totalservices"], "1");
}

// The whole body is compared, so the repeat must carry the first wash's date as well as its count.
// The window runs from the recorded wash and a repeat does not extend it: the third request comes
// 150 seconds after the first but 60 after the repeat, and still counts as a new wash.
TEST_F(ServicesTest, ARepeatWithinTwoMinutesGetsTheFirstReplyAndRecordsNothing) {
  HttpResult first = Wash(product_);
  ASSERT_EQ(first.code(), "OK");
  AdvanceSeconds(90);
  HttpResult repeat = Wash(product_);
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(Current(), "1");
  AdvanceSeconds(60);  // now past the two minutes
  HttpResult second = Wash(product_);
  EXPECT_EQ(second.json["currentservices"], 2);
  EXPECT_EQ(Current(), "2");
}

// Checks that the repeat rule also holds when the requests race, before any of them has a stored
// reply to find.
TEST_F(ServicesTest, RepeatsSentAtOnceRecordOneWash) {
  constexpr int kRepeats = 6;
  // Sized up front so that each thread writes its own element and nothing reallocates. A request
  // that fails leaves its element empty.
  std::vector<std::string> bodies(kRepeats);
  std::vector<std::thread> senders;
  for (int i = 0; i < kRepeats; ++i) {
    senders.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port_);
      auto r = client.Post("/api/vorindel/setservice.php", WashForm(product_));
      if (r) bodies[static_cast<size_t>(i)] = r->body;
    });
  }
  // All writers must have finished before the bodies are read.
  for (auto& sender : senders) sender.join();
  for (const std::string& body : bodies) EXPECT_EQ(body, bodies[0]);
  // Needed besides the comparison above, since six failed requests would leave six equal empty
  // strings.
  EXPECT_NE(bodies[0].find("\"code\":\"OK\""), std::string::npos) << bodies[0];
  EXPECT_EQ(Current(), "1");
}

// The clock is not moved between the two washes, so a count of 2 shows that the device is part of
// what makes a repeat.
TEST_F(ServicesTest, AnotherDeviceIsNotARepeat) {
  AddUser("washhand", "password123", wash_id_, "profile0");
  Login("wash-device-2", "washhand");
  ASSERT_EQ(Wash(product_).code(), "OK");
  EXPECT_EQ(Wash(product_, "1234567", "wash-device-2").json["currentservices"], 2);
}

TEST_F(ServicesTest, NoWashesLeftInThePeriodIsRefused) {
  ASSERT_EQ(Wash(product_).code(), "OK");
  // Without this step the next request would get the first reply again and the allowance would
  // never be used up.
  AdvanceSeconds(200);
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  HttpResult refused = Wash(product_);
  EXPECT_EQ(refused.code(), "FAIL_0011");
  EXPECT_EQ(Current(), "2");
}

// A vehicle made after the newest one was deleted is a vehicle of its own:
// nothing recorded against the deleted one comes with it.
TEST_F(ServicesTest, AVehicleMadeAfterTheNewestIsDeletedStartsWithNothingOfIt) {
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  ASSERT_EQ(Wash(product_).code(), "OK");
  const std::string pending_change(64, 'c');
  WithStore([&](Store& store) {
    // Plants a code and a contact change under the old id. If the new vehicle were given that id,
    // the lookups further down would find them attached to it.
    ASSERT_TRUE(store.PutCode(ValidationCode{product_, "use1", "", "123456", 1LL << 40, 3}).ok());
    ASSERT_TRUE(store.PutContactChange(ContactChange{pending_change, product_, "phone", "0509999999", 1LL << 40}).ok());
  });
  ASSERT_EQ(Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                    {"licenseplate", "1234567"}, {"command", "deleteplate"}})
                .code(),
            "OK");
  AdvanceSeconds(200);
  HttpResult saved = Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                             {"licenseplate", "7654321"}, {"category", "vans"},
                                             {"phonenumber", "0501112223"}, {"servicetype", "2"},
                                             {"period", "4"}, {"producttype", "1"}, {"maxservices", "2"}});
  ASSERT_EQ(saved.code(), "OK") << saved.body;
  const int64_t fresh = std::stoll(saved.json["productid"].get<std::string>());
  // Washes, codes and contact changes are looked up by product id, so an id used twice would hand
  // the old history to the new vehicle.
  EXPECT_NE(fresh, product_);

  HttpResult found = Post("getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "7654321"}});
  ASSERT_EQ(found.code(), "OK") << found.body;
  EXPECT_EQ(found.json["products"][0]["currentservices"], "0");
  EXPECT_EQ(found.json["products"][0]["totalservices"], "0");
  EXPECT_EQ(found.json["products"][0]["lastdate"], "");
  WithStore([&](Store& store) {
    // The bounds span all four-digit years, so in_range would show a wash left over from any date,
    // just as total would.
    auto washes = store.WashesOfProduct(fresh, "0000-01-01 00:00:00", "9999-12-31 23:59:59");
    ASSERT_TRUE(washes.ok()) << washes.error();
    EXPECT_EQ(washes.value().total, 0);
    EXPECT_EQ(washes.value().in_range, 0);
    auto code = store.FindCode(fresh, "use1");
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_FALSE(code.value());
    auto change = store.FindContactChange(pending_change);
    ASSERT_TRUE(change.ok()) << change.error();
    // The change is found by its own key rather than by product, so it is expected to be still
    // there; what matters is that it does not point at the new vehicle.
    ASSERT_TRUE(change.value());
    EXPECT_NE(change.value()->product_id, fresh);
  });
  // Its whole allowance is there.
  HttpResult first = Wash(fresh, "7654321");
  ASSERT_EQ(first.code(), "OK") << first.body;
  EXPECT_EQ(first.json["currentservices"], 1);
  AdvanceSeconds(200);
  HttpResult second = Wash(fresh, "7654321");
  ASSERT_EQ(second.code(), "OK") << second.body;
  EXPECT_EQ(second.json["currentservices"], 2);
}

// Period "4" follows the calendar month, not a span of days since the first wash: 31 March is
// still refused, and 1 April starts again at 0.
TEST_F(ServicesTest, CountRestartsWhenANewPeriodBegins) {
  SetDate("15", "3", "2030");
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  ASSERT_EQ(Wash(product_).code(), "OK");
  EXPECT_EQ(Current(), "2");
  // Past the repeat window, which runs on real time; the date is set after
  // it, since a date keeps the time of day and a run near midnight would
  // otherwise pass into April.
  AdvanceSeconds(200);
  SetDate("31", "3", "2030");
  EXPECT_EQ(Wash(product_).code(), "FAIL_0011");
  SetDate("1", "4", "2030");
  EXPECT_EQ(Current(), "0");
  // Sent right after the refusal with no move of the clock, so this also shows that a refusal is
  // not replayed as a repeat's answer.
  HttpResult next = Wash(product_);
  EXPECT_EQ(next.json["currentservices"], 1);
}

// The total and the last date cover every period; the last date is the
// latest wash, also when a later recording is dated earlier (the date set back).
TEST_F(ServicesTest, TotalAndLastDateCoverEveryPeriod) {
  // Zero hours keeps the time limit since the last wash from refusing the later recording that is
  // dated 20 March, before the April one.
  SetWashLimits("0", "0");
  auto found = [&] {
    return Post("getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "1234567"}})
        .json["products"][0];
  };
  SetDate("15", "3", "2030");
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  SetDate("2", "4", "2030");
  HttpResult april = Wash(product_);
  ASSERT_EQ(april.code(), "OK") << april.body;
  nlohmann::json product = found();
  EXPECT_EQ(product["currentservices"], "1");
  EXPECT_EQ(product["totalservices"], "2");
  EXPECT_EQ(product["lastdate"], april.json["date"]);
  AdvanceSeconds(200);
  SetDate("20", "3", "2030");
  HttpResult march = Wash(product_);
  ASSERT_EQ(march.code(), "OK") << march.body;
  // Counts 15 and 20 March; the April wash belongs to another period but still makes the total 3.
  EXPECT_EQ(march.json["currentservices"], 2);
  product = found();
  EXPECT_EQ(product["currentservices"], "2");
  EXPECT_EQ(product["totalservices"], "3");
  EXPECT_EQ(product["lastdate"], april.json["date"]);
}

// Period "2" is a week. With an allowance of 1, Saturday's second wash is refused and Sunday's is
// accepted; weeks starting on Monday would put both days together and refuse Sunday too.
TEST_F(ServicesTest, WeeklyPeriodStartsOnSunday) {
  WithStore([&](Store& store) {
    ProductRecord p = *store.FindProduct(product_).value();
    p.period = "2";
    p.maxservices = "1";
    ASSERT_TRUE(store.UpdateProduct(p).ok());
  });
  // Each date is set after the move past the repeat window: a date keeps the
  // time of day, and a run near midnight would otherwise pass into the next.
  SetDate("9", "3", "2030");  // a Saturday
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  SetDate("9", "3", "2030");
  EXPECT_EQ(Wash(product_).code(), "FAIL_0011");
  AdvanceSeconds(200);
  SetDate("10", "3", "2030");  // Sunday: a new week
  EXPECT_EQ(Wash(product_).code(), "OK");
}

TEST_F(ServicesTest, DefaultAllowanceAppliesWhenTheProductSaysZero) {
  WithStore([&](Store& store) {
    ProductRecord p = *store.FindProduct(product_).value();
    p.maxservices = "0";  // the default product allows 3 a month
    ASSERT_TRUE(store.UpdateProduct(p).ok());
  });
  SetDate("15", "3", "2030");  // mid-month: the washes below stay in one month
  for (int i = 1; i <= 3; ++i) {
    // The count climbs 1, 2, 3. The step at the end of the last round also takes the fourth
    // request past the repeat window, so it is judged on the allowance.
    ASSERT_EQ(Wash(product_).json["currentservices"], i);
    AdvanceSeconds(200);
  }
  EXPECT_EQ(Wash(product_).code(), "FAIL_0011");
}

// With limits of 12 hours typed and 1 hour photo, the photo wash is refused at 200 seconds. At
// 3800 seconds it is past its 3600 and accepted, while the typed one is still short of 43200.
TEST_F(ServicesTest, TimeLimitSinceTheLastWashDependsOnTheInputType) {
  SetWashLimits("12", "1");
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  httplib::Params photo = WashForm(product_);
  // Params is a multimap, so emplace alone would send a second inputtype beside the first.
  photo.erase("inputtype");
  photo.emplace("inputtype", "auto");
  EXPECT_EQ(Post("setservice.php", photo).code(), "FAIL_0012");
  AdvanceSeconds(3600);  // the real clock moves the business clock as well
  Login("wash-device", "washadmin");  // the idle session lapsed meanwhile
  EXPECT_EQ(Wash(product_).code(), "FAIL_0012");  // typed: 12 hours
  EXPECT_EQ(Post("setservice.php", photo).code(), "OK");
}

// A wash exactly the limit after the last one is allowed; one second earlier it is not.
TEST_F(ServicesTest, TheTimeLimitEndsExactlyAtItsHour) {
  // limit_hours repeats, as a number, whichever of the two texts should apply to the input type.
  // The two "auto" cases differ in their photo hours, which shows the setting is really read.
  struct Case {
    const char* typed_hours;
    const char* photo_hours;
    const char* inputtype;
    int64_t limit_hours;
  };
  const Case cases[] = {{"12", "1", "manu", 12}, {"12", "1", "auto", 1}, {"12", "4", "auto", 4}};
  FreezeClock();  // a second that ticks by between two requests would end the limit early
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inputtype) + " " + std::to_string(c.limit_hours) + " h");
    SetWashLimits(c.typed_hours, c.photo_hours);
    ProductRecord p;
    p.company_id = fleet_id_;
    // A new vehicle per case, 555001 to 555003, so the washes of one case cannot start the time
    // limit of the next. Its allowance of 10 keeps the count from being the reason for a refusal.
    p.plate = "55500" + std::to_string(++n);
    p.maxservices = "10";
    p.period = "4";
    const int64_t product = AddProduct(p);
    httplib::Params form = WashForm(product, p.plate);
    form.erase("inputtype");
    form.emplace("inputtype", c.inputtype);
    ASSERT_EQ(Post("setservice.php", form).code(), "OK");
    // For 12 hours this is 43199 seconds; the single second added below reaches 43200 exactly.
    AdvanceSeconds(c.limit_hours * 3600 - 1);
    Login("wash-device", "washadmin");  // the idle session lapsed meanwhile
    EXPECT_EQ(Post("setservice.php", form).code(), "FAIL_0012");
    AdvanceSeconds(1);
    EXPECT_EQ(Post("setservice.php", form).code(), "OK");
  }
}

TEST_F(ServicesTest, InvalidProductIsRefused) {
  WithStore([&](Store& store) {
    ProductRecord p = *store.FindProduct(product_).value();
    p.valid = "0";
    ASSERT_TRUE(store.UpdateProduct(p).ok());
  });
  EXPECT_EQ(Wash(product_).code(), "FAIL_0010");
}

// A gift counts down: the reply gives the washes left before this one, so 2 and then 1, where an
// ordinary vehicle's count goes up. The third is refused with the same code as a spent allowance.
TEST_F(ServicesTest, GiftWashReportsTheWashesLeftBeforeIt) {
  ProductRecord g;
  g.company_id = fleet_id_;
  g.plate = "7777777";
  g.platetype = "gift";
  g.servicetype = "1";
  g.producttype = "1";
  g.gift_left = 2;
  int64_t gift = AddProduct(g);
  HttpResult first = Wash(gift, "7777777");
  ASSERT_EQ(first.code(), "OK") << first.body;
  EXPECT_EQ(first.json["gift"], true);
  EXPECT_EQ(first.json["currentservices"], 2);
  AdvanceSeconds(200);
  EXPECT_EQ(Wash(gift, "7777777").json["currentservices"], 1);
  AdvanceSeconds(200);
  EXPECT_EQ(Wash(gift, "7777777").code(), "FAIL_0011");
  // The record outlives its last wash and stays at 0 after the refusal instead of going negative.
  EXPECT_EQ(Product(gift)->gift_left, 0);
}

// One way to spoil an accepted form. The device is always applied; field matters just when value
// is not empty.
struct ForeignCase {
  const char* name;
  const char* field;
  std::string value;  // "" keeps the form's value
  const char* device;
};

class SetServiceAuthorisationTest : public ServicesTest,
                                    public ::testing::WithParamInterface<ForeignCase> {};

// Any failure code will do. The count is read through the wash device, whichever device sent the
// form, so a refused sender cannot hide a recorded wash.
TEST_P(SetServiceAuthorisationTest, IsRefusedAndRecordsNothing) {
  httplib::Params form = WashForm(product_, "1234567", GetParam().device);
  if (!GetParam().value.empty()) {
    form.erase(GetParam().field);
    form.emplace(GetParam().field, GetParam().value);
  }
  HttpResult r = Post("setservice.php", form);
  EXPECT_NE(r.code().find("FAIL"), std::string::npos) << r.body;
  EXPECT_EQ(Current(), "0");
}

// Each case departs from the accepted form in one point. The fixed ids "2" and "1" must differ
// from the seeded wash_id_ and fleet_id_, so a change to the seeding order can make these cases
// meaningless. The names become test names, which allow letters, digits and underscores and must
// be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetServiceAuthorisationTest,
    ::testing::Values(ForeignCase{"from_a_fleet", "finger", "", "fleet-device"},
                      ForeignCase{"without_session", "finger", "", "stranger"},
                      ForeignCase{"other_provider", "serviceprovider", "2", "wash-device"},
                      ForeignCase{"wrong_company", "companyid", "1", "wash-device"},
                      ForeignCase{"wrong_plate", "licenseplate", "7654321", "wash-device"},
                      ForeignCase{"bad_inputtype", "inputtype", "camera", "wash-device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesTest, HistoryListsTheFleetsWashesNewestFirst) {
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  ASSERT_EQ(Wash(product_).code(), "OK");
  HttpResult r = Post("getservices.php", {{"finger", "fleet-device"}, {"command", "type0"},
                                          {"companyid", std::to_string(fleet_id_)}});
  ASSERT_EQ(r.code(), "OK");
  ASSERT_EQ(r.json["services"].size(), 2u);
  const auto& newest = r.json["services"][0];
  // Comparing as text gives time order because the dates have a fixed width; the 200 seconds
  // between the washes make the order strict.
  EXPECT_GT(newest["creationdate"].get<std::string>(), r.json["services"][1]["creationdate"].get<std::string>());
  for (const char* key : {"creationdate", "servicetype", "producttype", "productidentifier", "serviceprovidername"})
    EXPECT_TRUE(newest[key].is_string()) << key;
  EXPECT_EQ(newest["productidentifier"], "1234567");
  EXPECT_EQ(newest["serviceprovidername"], "Wash");
  // The station did these washes but may not list them under the fleet's company id.
  EXPECT_EQ(Post("getservices.php", {{"finger", "wash-device"}, {"command", "type0"},
                                     {"companyid", std::to_string(fleet_id_)}}).code(),
            "FAIL_0002");
}

// With a single wash recorded, today's income must equal one entry of the price list, which is
// fetched from the server rather than written into the test.
TEST_F(ServicesTest, StationFiguresCountTodaysWashesAndTheirPrices) {
  ASSERT_EQ(Wash(product_).code(), "OK");  // service 2 for type 1: price index 4
  HttpResult r = Post("getcompany.php", {{"finger", "wash-device"}});
  const auto& record = r.json["admin"][0];
  EXPECT_EQ(record["washes_today"], 1);
  EXPECT_EQ(record["washes_thismonth"], 1);
  EXPECT_EQ(record["washes_yesterday"], 0);
  HttpResult prices = Get("buyservice.php?command=get");
  EXPECT_DOUBLE_EQ(record["income_today"].get<double>(), prices.json["prices"][4].get<double>());
}

// Dates are kept as texts: a period ending in the year 10000 must still
// count the washes of December 9999.
TEST_F(ServicesTest, TheMonthlyAllowanceHoldsInDecember9999) {
  SetDate("15", "12", "9999");
  ASSERT_EQ(Wash(product_).code(), "OK");
  EXPECT_EQ(Current(), "1");
  AdvanceSeconds(200);
  ASSERT_EQ(Wash(product_).code(), "OK");
  AdvanceSeconds(200);
  EXPECT_EQ(Wash(product_).code(), "FAIL_0011");
}

TEST_F(ServicesTest, NoWashIsRecordedPastTheYear9999) {
  SetDate("31", "12", "9999");
  // A day on from 31 December 9999 is in the year 10000. The move also ends the idle sessions, so
  // both devices log in again.
  AdvanceSeconds(24 * 3600);
  Login("wash-device", "washadmin");
  Login("fleet-device", "fleetadmin");
  EXPECT_EQ(Wash(product_).code(), "FAIL_0001");
  HttpResult r = Post("getservices.php", {{"finger", "fleet-device"}, {"command", "type0"},
                                          {"companyid", std::to_string(fleet_id_)}});
  ASSERT_EQ(r.code(), "OK") << r.body;
  EXPECT_TRUE(r.json["services"].empty());
}

// Every request checks that its session's company is still valid.
TEST_F(ServicesTest, ACompanyMadeNotValidStopsAtItsNextRequest) {
  // Shows that the wash session works beforehand.
  ASSERT_EQ(Current(), "0");
  for (int64_t company : {wash_id_, fleet_id_}) {
    WithStore([&](Store& store) {
      CompanyRecord c = *store.FindCompany(company).value();
      c.valid = "0";
      ASSERT_TRUE(store.UpdateCompany(c).ok());
    });
  }
  EXPECT_EQ(Wash(product_).code(), "FAIL_0016");
  HttpResult save = Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                            {"licenseplate", "7777777"}, {"servicetype", "1"}, {"producttype", "1"},
                                            {"period", "4"}, {"maxservices", "2"}, {"category", ""}});
  EXPECT_EQ(save.code(), "FAIL_0016");
  EXPECT_EQ(Post("getcompany.php", {{"finger", "wash-device"}}).code(), "FAIL_0016");
  EXPECT_EQ(AllProducts().size(), 2u);  // the default and the vehicle, nothing added
  // Logging in again answers that the company is not valid.
  HttpResult login = Post("authenticate.php", {{"finger", "wash-device"}, {"username", "washadmin"},
                                               {"password", "password123"}});
  EXPECT_EQ(login.json["valid"], "0");
}

}  // namespace
}  // namespace zserver::testing
