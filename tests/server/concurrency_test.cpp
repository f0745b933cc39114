// The rules that read and then write, under many requests at once spread over
// servers that share one database: two in this process, or the processes of a
// deployment behind nginx. Each is counted exactly as on one server.
#include <algorithm>
#include <set>

#include "shared_database_fixture.h"

namespace zserver::testing {
namespace {

// Expected refusals are computed from this number, so it can change without touching the tests as
// long as it stays above the largest allowance, 3.
constexpr int kAtOnce = 50;

// The tests here share one pattern: store a product or choose a plate, log the devices in, send
// kAtOnce requests together, then check both the replies and the stored rows. Both checks matter,
// since replies could look right while too many rows were written, or the other way round.
class ConcurrencyTest : public SharedDatabaseFixture {
 protected:
  void SetUp() override {
    SharedDatabaseFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the seeding would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    SeedFleetAndWash();
  }
  // A device of the car wash, logged in.
  std::string WashDevice(int i) {
    // The unique prefix keeps device names of different tests apart in the shared database.
    std::string finger = device_prefix_ + "-wash-" + std::to_string(i);
    AddSession(finger, wash_user_);
    return finger;
  }
  // The same three arguments give the same form, which the identical-recordings test relies on;
  // changing only the device gives a separate request for the same wash.
  httplib::Params WashForm(int64_t product, const std::string& plate, const std::string& device) {
    return {{"finger", device},
            {"productid", std::to_string(product)},
            {"companyid", std::to_string(fleet_id_)},
            {"companyname", fleet_name_},
            {"servicetype", "2"},
            {"producttype", "1"},
            {"serviceprovider", std::to_string(wash_id_)},
            {"serviceprovidername", "Wash"},
            {"licenseplate", plate},
            {"inputtype", "manu"}};
  }
  int64_t Washes(int64_t product) {
    // Starts at -1 so that a failed read cannot pass for "no washes": the ASSERT below leaves only
    // the lambda, and the function still returns.
    int64_t count = -1;
    WithStore([&](Store& store) {
      auto r = store.WashesOfProduct(product, "", "");
      ASSERT_TRUE(r.ok()) << r.error();
      count = r.value().total;
    });
    return count;
  }
  static int CountCode(const std::vector<HttpResult>& replies, const std::string& code) {
    return static_cast<int>(std::count_if(replies.begin(), replies.end(),
                                          [&](const HttpResult& r) { return r.code() == code; }));
  }
  std::string device_prefix_ = Unique("device");
};

TEST_F(ConcurrencyTest, FiftyIdenticalRecordingsRecordOneWash) {
  ProductRecord p;
  p.company_id = fleet_id_;
  p.plate = UniquePlate();
  // An allowance of nine leaves room for more washes, so a single recorded wash shows that repeats
  // were recognised, not that the allowance ran out.
  p.maxservices = "9";
  p.period = "4";
  int64_t product = AddProduct(p);
  std::string device = WashDevice(0);
  auto replies = PostAtOnce(kAtOnce, "setservice.php", [&](int) { return WashForm(product, p.plate, device); });
  // With every body equal to the first, checking the code of the first covers all fifty.
  for (const HttpResult& r : replies) EXPECT_EQ(r.body, replies[0].body);
  EXPECT_EQ(replies[0].code(), "OK") << replies[0].body;
  EXPECT_EQ(Washes(product), 1);
}

TEST_F(ConcurrencyTest, AnAllowanceOfTwoHoldsUnderFiftyRequests) {
  ProductRecord p;
  p.company_id = fleet_id_;
  p.plate = UniquePlate();
  p.maxservices = "2";
  p.period = "4";
  int64_t product = AddProduct(p);
  std::vector<std::string> devices;
  // One device per request, because identical forms from one device would count as repeats of a
  // single wash. The sessions are made before the burst so that only the recordings compete.
  for (int i = 0; i < kAtOnce; ++i) devices.push_back(WashDevice(i));
  auto replies = PostAtOnce(kAtOnce, "setservice.php", [&](int i) {
    return WashForm(product, p.plate, devices[static_cast<size_t>(i)]);
  });
  EXPECT_EQ(CountCode(replies, "OK"), 2);
  // The fifty requests split into 2 accepted and 48 refused; together the two counts leave no room
  // for a reply with another code.
  EXPECT_EQ(CountCode(replies, "FAIL_0011"), kAtOnce - 2);
  EXPECT_EQ(Washes(product), 2);
}

TEST_F(ConcurrencyTest, AGiftOfThreeHoldsUnderFiftyRequests) {
  ProductRecord g;
  g.company_id = fleet_id_;
  g.plate = UniquePlate();
  g.platetype = "gift";
  g.servicetype = "1";
  g.producttype = "1";
  // The gift is limited by this stored counter, where the test above uses maxservices and period.
  g.gift_left = 3;
  int64_t gift = AddProduct(g);
  std::vector<std::string> devices;
  for (int i = 0; i < kAtOnce; ++i) devices.push_back(WashDevice(i));
  auto replies = PostAtOnce(kAtOnce, "setservice.php", [&](int i) {
    return WashForm(gift, g.plate, devices[static_cast<size_t>(i)]);
  });
  EXPECT_EQ(CountCode(replies, "OK"), 3);
  EXPECT_EQ(CountCode(replies, "FAIL_0011"), kAtOnce - 3);
  // Each gift wash reported a different number of washes left before it.
  std::set<int> left;
  for (const HttpResult& r : replies)
    if (r.code() == "OK") left.insert(r.json["currentservices"].get<int>());
  // A set drops duplicates, so two washes that read the same counter show up: reports of 3, 3 and
  // 2 would give {2, 3} and fail.
  EXPECT_EQ(left, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(Washes(gift), 3);
  // Exactly zero: a lost decrement would leave more, and one too many would go below.
  EXPECT_EQ(Product(gift)->gift_left, 0);
}

TEST_F(ConcurrencyTest, FiftyCreationsOfOnePlateMakeOneProduct) {
  const std::string plate = UniquePlate();
  std::vector<std::string> devices;
  for (int i = 0; i < kAtOnce; ++i) {
    // Separate devices again, so the 49 losers must be refused for the plate and are not answered
    // as repeats of the first creation.
    devices.push_back(device_prefix_ + "-fleet-" + std::to_string(i));
    AddSession(devices.back(), fleet_user_);
  }
  auto replies = PostAtOnce(kAtOnce, "setproduct.php", [&](int i) -> httplib::Params {
    return {{"finger", devices[static_cast<size_t>(i)]}, {"companyid", std::to_string(fleet_id_)},
            {"licenseplate", plate}, {"category", "vans"}, {"phonenumber", "0501112223"},
            {"servicetype", "1"}, {"period", "2"}, {"producttype", "3"}, {"maxservices", "5"}};
  });
  EXPECT_EQ(CountCode(replies, "OK"), 1);
  EXPECT_EQ(CountCode(replies, "FAIL_0020"), kAtOnce - 1);
  std::vector<ProductRecord> found;
  WithStore([&](Store& store) {
    auto r = store.ProductsByPlate(plate);
    ASSERT_TRUE(r.ok()) << r.error();
    found = r.value();
  });
  // The table itself is read, since a second row could exist even if its request was answered with
  // a refusal.
  EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace zserver::testing
