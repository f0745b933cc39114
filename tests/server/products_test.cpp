// "getproducts.php" and "setproduct.php": lookups, the fleet check, the car
// stock, saving with its validation, delete, relink and gifts.
#include "server_fixture.h"

#include "endpoints/repeat_guard.h"

namespace zserver::testing {
namespace {

// Drives the two product endpoints as a client would: a test puts records in place, posts a form
// from a named device, then checks the reply's code, its JSON and sometimes the stored record.
// Vehicle and Gift add records through the fixture, not through setproduct.php, so a test can set
// up states a save would refuse, such as one plate in two fleets. FleetCheck, Find and SaveForm
// build the requests. The device name stands for the login, so choosing a device chooses whose
// rights are tested. SetUp prepares the seeded fleet and car wash plus a second fleet, whose
// records the first must not touch.
class ProductsTest : public ServerFixture {
 protected:
  // The order matters: other_fleet_ must hold the new company's id before AddUser ties the account
  // to it, and the account must exist before its device logs in.
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
    CompanyRecord other;
    other.type = "type0";
    other.name = "Other";
    other_fleet_ = AddCompany(other);
    AddUser("otheradmin", "password123", other_fleet_);
    Login("other-device", "otheradmin");
  }
  // The limit is text because maxservices is kept as text in the record. The fixed phone number is
  // what the contacts test expects to get back whole, so changing it here breaks that test.
  int64_t Vehicle(int64_t company, const std::string& plate, const std::string& max = "0") {
    ProductRecord p;
    p.company_id = company;
    p.plate = plate;
    p.maxservices = max;
    p.phonenr = "0501234567";
    return AddProduct(p);
  }
  // Marked by platetype "gift", with the washes left in gift_left. Servicetype and producttype are
  // both "1", so the closing 1 in the gift lists expected below does not show which field it comes
  // from.
  int64_t Gift(int64_t company, const std::string& plate, int64_t left) {
    ProductRecord g;
    g.company_id = company;
    g.plate = plate;
    g.platetype = "gift";
    g.servicetype = "1";
    g.producttype = "1";
    g.gift_left = left;
    return AddProduct(g);
  }
  // Company 0 means the seeded fleet. A default argument cannot name the member fleet_id_, so the
  // choice is made in the body. Passing another id makes the device ask on behalf of that company,
  // which the refusal test uses.
  HttpResult FleetCheck(const std::string& plate, const std::string& device = "fleet-device",
                        int64_t company = 0) {
    return Post("getproducts.php", {{"finger", device},
                                    {"companyid", std::to_string(company ? company : fleet_id_)},
                                    {"command", "findplatefleet"},
                                    {"licenseplate", plate}});
  }
  // Sends no companyid, so what comes back depends on the plate and on who is logged in on the
  // device, by default the car wash.
  HttpResult Find(const std::string& plate, const std::string& device = "wash-device") {
    return Post("getproducts.php", {{"finger", device}, {"command", "findplate"}, {"licenseplate", plate}});
  }
  // A complete form that the server accepts for the seeded fleet, so a test can spoil one field
  // and know that field caused the refusal. Params is a multimap: emplace adds a second value
  // beside the old one, so callers erase a field before giving it a new value. There is no
  // productid, which makes this a new product.
  httplib::Params SaveForm(const std::string& plate) {
    return {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
            {"licenseplate", plate},    {"category", "vans"},
            {"phonenumber", "0501112223"}, {"servicetype", "1"},
            {"period", "2"},            {"producttype", "3"},
            {"maxservices", "5"}};
  }
  int64_t other_fleet_ = 0;
};

// The vehicle with 9 washes is added after the one with 2, so finding it first shows that the
// reply is sorted rather than listed in the order of adding. The two belong to different fleets,
// and a car wash sees both.
TEST_F(ProductsTest, FindPlateListsValidProductsWithMostWashesLeftFirst) {
  Vehicle(fleet_id_, "1234567", "2");
  int64_t roomy = Vehicle(other_fleet_, "1234567", "9");
  HttpResult r = Find("1234567");
  ASSERT_EQ(r.code(), "OK") << r.body;
  ASSERT_EQ(r.json["products"].size(), 2u);
  const auto& first = r.json["products"][0];
  EXPECT_EQ(first["productid"], std::to_string(roomy));
  // Numbers and ids also travel as text here, so a change that sends any of these as a JSON number
  // fails this loop.
  for (const char* key : {"productid", "companyid", "productidentifier", "name", "category",
                          "servicetype", "producttype", "period", "currentservices", "maxservices",
                          "totalservices", "email", "phonenr", "service1", "service2", "service3",
                          "service4", "platetype", "lastdate", "valid"})
    EXPECT_TRUE(first[key].is_string()) << key;
  // A vehicle with no wash yet gives an empty text, not null.
  EXPECT_EQ(first["lastdate"], "");
  for (const char* key : {"servicetype", "producttype", "period", "maxservices"})
    EXPECT_TRUE(r.json["default"][key].is_string()) << key;
}

TEST_F(ProductsTest, FindPlateOfAnUnknownPlateIsFail0021) {
  EXPECT_EQ(Find("7654321").code(), "FAIL_0021");
}

TEST_F(ProductsTest, FindPlateWithoutLoginSeesOnlyPersonalProductsWithTheContactMasked) {
  Vehicle(fleet_id_, "1234567");
  ProductRecord personal;
  personal.company_id = kAdminCompanyId;
  personal.plate = "1234567";
  personal.phonenr = "0529990001";
  personal.email = "dana@example.com";
  personal.service1 = 4;
  AddProduct(personal);
  // The plate has two products, but a device without a login gets just the one of company 1. Its
  // phone 0529990001 keeps the first three and last four digits, and its mail address keeps the
  // first letter and the domain.
  HttpResult r = Find("1234567", "unknown-device");
  ASSERT_EQ(r.json["products"].size(), 1u) << r.body;
  EXPECT_EQ(r.json["products"][0]["companyid"], "1");
  EXPECT_EQ(r.json["products"][0]["service1"], "4");
  EXPECT_EQ(r.json["products"][0]["phonenr"], "052\u2022\u2022\u20220001");
  EXPECT_EQ(r.json["products"][0]["email"], "d\u2022\u2022\u2022@example.com");
}

// Who sees the contacts of a plate's products: whole only the product's own
// company and company "1"; masked a private customer, also one logged in to
// an account without a company (anyone can make one); nobody else.
TEST_F(ProductsTest, ContactsGoWholeOnlyToTheOwnCompanyAndCompanyOne) {
  // The two plates differ in the last digit only: 3456789 is the fleet's vehicle, 3456780 the
  // private customer's product.
  Vehicle(fleet_id_, "3456789");
  ProductRecord personal;
  personal.company_id = kAdminCompanyId;
  personal.plate = "3456780";
  personal.phonenr = "0529990001";
  personal.email = "dana@example.com";
  personal.service1 = 1;
  AddProduct(personal);
  AddUser("nocompany", "password123", std::nullopt);
  Login("nocompany-device", "nocompany");
  AddUser("zelvora.staff", "password123", kAdminCompanyId);
  Login("admin-device", "zelvora.staff");
  struct Case {
    const char* device;
    const char* plate;
    const char* phone;
  };
  // An empty phone means the contact is withheld altogether, which is stricter than the masked
  // form.
  const Case cases[] = {
      {"wash-device", "3456789", ""},                    // a car wash: a fleet's vehicle
      {"wash-device", "3456780", ""},                    // a car wash: a private customer
      {"nocompany-device", "3456780", "052\u2022\u2022\u20220001"},
      {"unknown-device", "3456780", "052\u2022\u2022\u20220001"},
      {"admin-device", "3456780", "0529990001"},
      {"admin-device", "3456789", "0501234567"},
      {"fleet-device", "3456789", "0501234567"},
  };
  for (const Case& c : cases) {
    HttpResult r = Find(c.plate, c.device);
    ASSERT_EQ(r.code(), "OK") << c.device << " " << c.plate << " " << r.body;
    EXPECT_EQ(r.json["products"][0]["phonenr"], c.phone) << c.device << " " << c.plate;
    // Only the private customer's product was given a mail address, so that row is the one that
    // shows an address being withheld.
    if (std::string(c.phone).empty()) EXPECT_EQ(r.json["products"][0]["email"], "") << c.device;
  }
}

TEST_F(ProductsTest, FindPlateOfAFleetSeesItsOwnVehiclesOnly) {
  Gift(fleet_id_, "6060606", 2);
  Vehicle(other_fleet_, "6060607");
  Vehicle(fleet_id_, "6060608");
  // Its own gift is no vehicle of its own: the plate may still be added.
  EXPECT_EQ(Find("6060606", "fleet-device").code(), "FAIL_0021");
  EXPECT_EQ(Find("6060607", "fleet-device").code(), "FAIL_0021");
  HttpResult own = Find("6060608", "fleet-device");
  ASSERT_EQ(own.code(), "OK");
  EXPECT_EQ(own.json["products"].size(), 1u);
  // A car wash sees the gift, which it may wash.
  EXPECT_EQ(Find("6060606").json["products"][0]["platetype"], "gift");
}

// The default limit of 3 is not set in this test; it comes from the seeded fleet.
TEST_F(ProductsTest, FleetCheckOfItsOwnPlateAnswersItsProducts) {
  Vehicle(fleet_id_, "1234567");
  Vehicle(other_fleet_, "7777777");
  HttpResult r = FleetCheck("1234567");
  ASSERT_EQ(r.code(), "OK");
  ASSERT_EQ(r.json["products"].size(), 1u);
  EXPECT_EQ(r.json["products"][0]["companyid"], std::to_string(fleet_id_));
  EXPECT_EQ(r.json["default"]["maxservices"], "3");
}

TEST_F(ProductsTest, FleetCheckOfAnUnknownPlateIsFail0021WithoutExtracode) {
  HttpResult r = FleetCheck("1111111");
  EXPECT_EQ(r.code(), "FAIL_0021");
  EXPECT_FALSE(r.json.contains("extracode"));
}

// EXISTING tells this FAIL_0021 apart from that of an unknown plate, which has no extracode. The
// owner is a JSON number here, unlike the companyid inside a product, which is text.
TEST_F(ProductsTest, FleetCheckOfAPersonalPlateOffersTheRelink) {
  ProductRecord personal;
  personal.company_id = kAdminCompanyId;
  personal.plate = "2222222";
  AddProduct(personal);
  HttpResult r = FleetCheck("2222222");
  EXPECT_EQ(r.code(), "FAIL_0021");
  EXPECT_EQ(r.json["extracode"], "EXISTING");
  EXPECT_TRUE(r.json["ownerid"].is_number_integer());
  EXPECT_EQ(r.json["ownerid"], 1);
}

// Another fleet's vehicle blocks the plate, so the gift is listed under backup and gifts stays
// empty. An entry is product id, company id, washes left and a closing 1: gift 9 of company 2 with
// 4 left would read "9;2;4;1".
TEST_F(ProductsTest, FleetCheckOfAnotherFleetsPlateIsFail0020WithGiftLists) {
  Vehicle(other_fleet_, "3333333");
  int64_t gift = Gift(fleet_id_, "3333333", 4);
  HttpResult r = FleetCheck("3333333");
  EXPECT_EQ(r.code(), "FAIL_0020");
  EXPECT_EQ(r.json["ownerid"], other_fleet_);
  EXPECT_EQ(r.json["gifts"], "");
  EXPECT_EQ(r.json["backup"], std::to_string(gift) + ";" + std::to_string(fleet_id_) + ";4;1");
}

// With no vehicle on the plate the list moves from backup to gifts. Entries are joined by "#", and
// the other fleet's gift is listed too.
TEST_F(ProductsTest, FleetCheckOfAGiftOnlyPlateListsTheActiveGifts) {
  int64_t a = Gift(fleet_id_, "4444444", 2);
  int64_t b = Gift(other_fleet_, "4444444", 5);
  HttpResult r = FleetCheck("4444444");
  EXPECT_EQ(r.code(), "FAIL_0021");
  EXPECT_EQ(r.json["extracode"], "EXISTING");
  EXPECT_EQ(r.json["gifts"], std::to_string(a) + ";" + std::to_string(fleet_id_) + ";2;1#" +
                                 std::to_string(b) + ";" + std::to_string(other_fleet_) + ";5;1");
}

// FAIL_0002 covers a company that is not the device's own, with or without a command, and a car
// wash asking for itself. A device that never logged in gets FAIL_0016 instead.
TEST_F(ProductsTest, CommandsNamingAnotherCompanyAreRefused) {
  Vehicle(other_fleet_, "5555555");
  EXPECT_EQ(FleetCheck("5555555", "fleet-device", other_fleet_).code(), "FAIL_0002");
  EXPECT_EQ(Post("getproducts.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(other_fleet_)}}).code(),
            "FAIL_0002");
  EXPECT_EQ(FleetCheck("5555555", "wash-device", wash_id_).code(), "FAIL_0002");  // not a fleet
  EXPECT_EQ(FleetCheck("5555555", "nobody").code(), "FAIL_0016");
}

TEST_F(ProductsTest, CarStockListsTheCompanysProductsWithTheDefault) {
  Vehicle(fleet_id_, "1234567");
  Vehicle(other_fleet_, "7654321");
  Gift(fleet_id_, "8888888", 1);
  // Without a command the endpoint lists the car stock. The default product comes first as a row
  // of its own, while the fleet's gift is left out.
  HttpResult r = Post("getproducts.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)}});
  ASSERT_EQ(r.code(), "OK");
  std::vector<std::string> plates;
  for (const auto& p : r.json["products"]) plates.push_back(p["productidentifier"]);
  EXPECT_EQ(plates, (std::vector<std::string>{"<<default>>", "1234567"}));
}

TEST_F(ProductsTest, SaveCreatesAndUpdatesAProduct) {
  HttpResult created = Post("setproduct.php", SaveForm("6543210"));
  ASSERT_EQ(created.code(), "OK") << created.body;
  int64_t id = std::stoll(created.json["productid"].get<std::string>());
  auto stored = Product(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->company_id, fleet_id_);
  EXPECT_EQ(stored->period, "2");
  EXPECT_EQ(stored->maxservices, "5");
  EXPECT_EQ(stored->phonenr, "0501112223");

  httplib::Params update = SaveForm("6543210");
  update.erase("maxservices");
  update.emplace("maxservices", "7");
  // The productid turns the save into an update. Without it, saving a plate the fleet already has
  // is refused as taken, as the next test shows.
  update.emplace("productid", std::to_string(id));
  ASSERT_EQ(Post("setproduct.php", update).code(), "OK");
  EXPECT_EQ(Product(id)->maxservices, "7");
}

TEST_F(ProductsTest, SaveOfATakenPlateIsFail0020) {
  Vehicle(other_fleet_, "1212121");
  Vehicle(fleet_id_, "3434343");
  EXPECT_EQ(Post("setproduct.php", SaveForm("1212121")).code(), "FAIL_0020");
  EXPECT_EQ(Post("setproduct.php", SaveForm("3434343")).code(), "FAIL_0020");
}

TEST_F(ProductsTest, UpdatingAnotherCompanysProductIsRefusedAndChangesNothing) {
  int64_t theirs = Vehicle(other_fleet_, "1212121", "2");
  httplib::Params form = SaveForm("1212121");
  form.emplace("productid", std::to_string(theirs));
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0002");
  EXPECT_EQ(Product(theirs)->company_id, other_fleet_);
  EXPECT_EQ(Product(theirs)->maxservices, "2");
}

// No productid is sent: the name <<default>> alone picks the existing record. The stock still
// holds one row afterwards, and its limit has gone from the seeded 3 to the form's 5, so no second
// default was made.
TEST_F(ProductsTest, DefaultProductIsUpdatedInPlace) {
  httplib::Params form = SaveForm("<<default>>");
  ASSERT_EQ(Post("setproduct.php", form).code(), "OK");
  HttpResult stock = Post("getproducts.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)}});
  ASSERT_EQ(stock.json["products"].size(), 1u);
  EXPECT_EQ(stock.json["default"]["maxservices"], "5");
}

struct BadValue {
  const char* field;
  const char* value;
};

// ProductsTest already derives from the gtest Test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class SaveValidationTest : public ProductsTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SaveValidationTest, RefusesNamingTheField) {
  httplib::Params form = SaveForm("1357913");
  form.erase(GetParam().field);
  form.emplace(GetParam().field, GetParam().value);
  HttpResult r = Post("setproduct.php", form);
  EXPECT_EQ(r.code(), "FAIL_0001") << r.body;
  EXPECT_EQ(r.json["field"], GetParam().field);
  // The licenseplate rows sent a different plate, so this check tells something only for the rows
  // that spoil another field.
  EXPECT_EQ(FleetCheck("1357913").code(), "FAIL_0021");  // nothing was written
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SaveValidationTest,
    ::testing::Values(BadValue{"servicetype", "5"}, BadValue{"servicetype", "-2"},
                      BadValue{"producttype", "9"}, BadValue{"period", "8"},
                      BadValue{"maxservices", "21"}, BadValue{"maxservices", "x"},
                      BadValue{"licenseplate", "12ab34"}, BadValue{"licenseplate", "1234567890123"},
                      BadValue{"licenseplate", ""}, BadValue{"phonenumber", "05-abc"},
                      BadValue{"category", "a-very-long-category-name-that-goes-on-and-on-and-on-beyond-64-chars"}),
    [](const ::testing::TestParamInfo<BadValue>& info) {
      // Several rows share a field, and test names must be unique, so the row's index is added:
      // the two maxservices rows give maxservices_4 and maxservices_5.
      return ParamName(std::string(info.param.field) + "_" + std::to_string(info.index));
    });

TEST_F(ProductsTest, AlphanumericCompaniesTakeLettersInLowerCase) {
  // Letters are refused for the seeded fleet, as the row "12ab34" above shows, so the company is
  // switched over first. The record is copied, changed and written back; changing the copy alone
  // would have no effect on the server.
  WithStore([&](Store& store) {
    CompanyRecord c = *store.FindCompany(fleet_id_).value();
    c.alphanum = "1";
    ASSERT_TRUE(store.UpdateCompany(c).ok());
  });
  HttpResult r = Post("setproduct.php", SaveForm("AB123CD"));
  ASSERT_EQ(r.code(), "OK") << r.body;
  EXPECT_EQ(Product(std::stoll(r.json["productid"].get<std::string>()))->plate, "ab123cd");
}

// The viewer belongs to the same fleet the form names, so the refusal comes from the profile and
// not from a foreign company.
TEST_F(ProductsTest, ReadOnlyProfileMayNotChangeProducts) {
  AddUser("viewer", "password123", fleet_id_, "profile1");
  Login("viewer-device", "viewer");
  httplib::Params form = SaveForm("2468024");
  form.erase("finger");
  form.emplace("finger", "viewer-device");
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0002");
}

TEST_F(ProductsTest, DeletePlateRemovesOnlyTheCompanysProduct) {
  int64_t mine = Vehicle(fleet_id_, "1231231");
  int64_t theirs = Vehicle(other_fleet_, "1231231");
  httplib::Params form = {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                          {"licenseplate", "1231231"}, {"command", "deleteplate"}};
  EXPECT_EQ(Post("setproduct.php", form).code(), "OK");
  EXPECT_FALSE(Product(mine));
  EXPECT_TRUE(Product(theirs));
  AdvanceSeconds(kWriteRepeatSeconds + 1);  // a second press, not a repeat of a lost reply
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0021");
}

// Relinking keeps the product's id and changes its company. Once the plate is the fleet's, a new
// relink finds it taken (FAIL_0020), while a plate nobody has gives FAIL_0021.
TEST_F(ProductsTest, RelinkMovesAPersonalProductToTheFleet) {
  ProductRecord personal;
  personal.company_id = kAdminCompanyId;
  personal.plate = "9090909";
  int64_t id = AddProduct(personal);
  httplib::Params form = {{"finger", "fleet-device"}, {"command", "relink"},
                          {"companyid", std::to_string(fleet_id_)}, {"licenseplate", "9090909"}};
  EXPECT_EQ(Post("setproduct.php", form).code(), "OK");
  EXPECT_EQ(Product(id)->company_id, fleet_id_);
  AdvanceSeconds(kWriteRepeatSeconds + 1);  // a second press, not a repeat of a lost reply
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0020");
  form.erase("licenseplate");
  form.emplace("licenseplate", "1010101");
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0021");
}

// The answer is the same as for an unknown plate, since only a personal product can be relinked.
TEST_F(ProductsTest, RelinkNeverTakesAnotherFleetsProduct) {
  int64_t theirs = Vehicle(other_fleet_, "9191919");
  EXPECT_EQ(Post("setproduct.php", {{"finger", "fleet-device"}, {"command", "relink"},
                                    {"companyid", std::to_string(fleet_id_)}, {"licenseplate", "9191919"}})
                .code(),
            "FAIL_0021");
  EXPECT_EQ(Product(theirs)->company_id, other_fleet_);
}

// For a gift, currentservices tells the washes left, not those done: a new gift of 3 reports 3 of
// 3.
TEST_F(ProductsTest, GiftIsAProductWhoseCountsReportTheWashesLeft) {
  httplib::Params form = {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                          {"licenseplate", "5656565"}, {"servicetype", "2"}, {"producttype", "1"},
                          {"command", "specialservice"}, {"gifttext", "thanks"}, {"count", "3"}};
  ASSERT_EQ(Post("setproduct.php", form).code(), "OK");
  HttpResult r = Find("5656565");
  ASSERT_EQ(r.json["products"].size(), 1u);
  const auto& gift = r.json["products"][0];
  EXPECT_EQ(gift["platetype"], "gift");
  EXPECT_EQ(gift["currentservices"], "3");
  EXPECT_EQ(gift["maxservices"], "3");

  HttpResult removed = Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                               {"licenseplate", "5656565"}, {"command", "removegift"}});
  EXPECT_EQ(removed.code(), "OK");
  EXPECT_EQ(Find("5656565").code(), "FAIL_0021");
}

TEST_F(ProductsTest, ARepeatedGiftWithinTwoMinutesGivesOneGift) {
  // The application repeats a request whose reply was lost: the repeat is
  // answered with the first gift, and only a gift asked for anew adds one.
  httplib::Params form = {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                          {"licenseplate", "5757575"}, {"servicetype", "2"}, {"producttype", "1"},
                          {"command", "specialservice"}, {"gifttext", "thanks"}, {"count", "3"}};
  auto gifts = [&] {
    int n = 0;
    for (const ProductRecord& p : AllProducts()) n += p.plate == "5757575" && p.IsGift();
    return n;
  };
  HttpResult first = Post("setproduct.php", form);
  ASSERT_EQ(first.code(), "OK");
  for (int i = 0; i < 3; ++i) {
    HttpResult again = Post("setproduct.php", form);
    EXPECT_EQ(again.code(), "OK");
    EXPECT_EQ(again.json["giftid"], first.json["giftid"]);
  }
  EXPECT_EQ(gifts(), 1);

  httplib::Params other = form;
  // A different count is enough to make this a new request, even inside the two minutes.
  other.erase("count");
  other.emplace("count", "2");
  EXPECT_EQ(Post("setproduct.php", other).code(), "OK");  // not the same gift
  EXPECT_EQ(gifts(), 2);

  // One second past the two minutes, so the very form sent first now counts as asked anew and adds
  // a third gift.
  AdvanceSeconds(121);
  Login("fleet-device", "fleetadmin");
  EXPECT_NE(Post("setproduct.php", form).json["giftid"], first.json["giftid"]);
  EXPECT_EQ(gifts(), 3);
}

TEST_F(ProductsTest, GiftCountAndPermissionAreChecked) {
  httplib::Params form = {{"finger", "other-device"}, {"companyid", std::to_string(other_fleet_)},
                          {"licenseplate", "5656565"}, {"servicetype", "2"}, {"producttype", "1"},
                          {"command", "specialservice"}, {"count", "3"}};
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0022");  // gifts not allowed there
  // One value below the range, one above it and one that is no number; each must be refused with
  // the field named.
  for (const char* count : {"0", "1000", "abc"}) {
    HttpResult r = Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                           {"licenseplate", "5656565"}, {"servicetype", "2"},
                                           {"producttype", "1"}, {"command", "specialservice"},
                                           {"count", count}});
    EXPECT_EQ(r.json["field"], "count") << count;
  }
  // Every gift request for this plate was refused above, so finding nothing to remove also shows
  // that none of them left a gift behind.
  EXPECT_EQ(Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                    {"licenseplate", "5656565"}, {"command", "removegift"}})
                .code(),
            "FAIL_0021");
}

}  // namespace
}  // namespace zserver::testing
