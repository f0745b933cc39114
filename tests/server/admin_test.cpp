// "zelvora-server admin": companies, users, products, prices, maintenance and
// the outbox, straight on a database file.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/serve_command.h"
#include "domain/prices.h"
#include "storage/repository.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

// Runs the admin command in process and checks its exit code, its printed text and the rows it
// leaves in the database. Each test gets its own directory and database file; Admin() runs one
// command line on that file, and WithStore() opens the same file to seed rows or to read values
// back. The printed text is replaced by each Admin() call, so a test has to take what it needs,
// such as a new company's id, before the next one. The tests expect 0 for success, 1 for a refused
// value and 2 for wrong usage.
class AdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("zserver-admin-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    db_ = databases_.Make(dir_, "admin.db");
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failed removal there instead of throwing, so a
    // leftover file does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Runs the command with `input` on standard input; returns its exit code and
  // puts what it printed into `printed`.
  int Admin(std::vector<std::string> args, const std::string& input = "") {
    // The option pair goes in front of the subcommand: {"outbox"} becomes --db, the file, outbox.
    args.insert(args.begin(), {"--db", db_});
    std::istringstream in(input);
    // std::cin borrows the buffer of the local `in`, so the saved one must be put back before this
    // function returns. Setting a buffer also clears the stream's state, so an end of input met by
    // one command does not carry over to the next.
    std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
    ::testing::internal::CaptureStdout();
    const int code = AdminCommand(args);
    printed = ::testing::internal::GetCapturedStdout();
    std::cin.rdbuf(saved);
    return code;
  }
  // A failed ASSERT in here or in `work` returns only from that function; the test is marked as
  // failed, but its body goes on after the call.
  void WithStore(const std::function<void(Store&)>& work) {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    ASSERT_TRUE(repo.value()->Transact([&](Store& store) {
      work(store);
      return true;
    }).ok());
  }
  std::filesystem::path dir_;
  TestDatabases databases_;
  std::string db_;
  std::string printed;
};

TEST_F(AdminTest, ACompanyIsAddedListedAndChanged) {
  ASSERT_EQ(Admin({"company-add", "--type", "type0", "--name", "North_Fleet", "--displayname", "North Fleet", "--gifts"}), 0);
  const int64_t id = ParseInt(Trim(printed)).value_or(0);
  // Company 1 exists before any test adds one, and the product test uses it directly. An
  // unreadable id becomes 0 and fails here as well.
  ASSERT_GT(id, 1);
  ASSERT_EQ(Admin({"company-set", std::to_string(id), "invalidhours", "6"}), 0);
  ASSERT_EQ(Admin({"company-list"}), 0);
  EXPECT_NE(printed.find("North_Fleet"), std::string::npos);
  EXPECT_NE(printed.find("parameters=gift"), std::string::npos);
  WithStore([&](Store& store) {
    auto company = store.FindCompany(id);
    ASSERT_TRUE(company.ok() && company.value());
    EXPECT_EQ(company.value()->invalidhours, "6");
    auto products = store.ProductsOfCompany(id);
    ASSERT_TRUE(products.ok());
    ASSERT_EQ(products.value().size(), 1u);  // a fleet gets its default product
    EXPECT_TRUE(products.value()[0].IsDefault());
  });
  EXPECT_EQ(Admin({"company-set", std::to_string(id), "type", "type7"}), 1);
  EXPECT_EQ(Admin({"company-set", "999", "name", "X"}), 1);
  EXPECT_EQ(Admin({"company-add", "--type", "type5", "--name", "X"}), 1);
}

TEST_F(AdminTest, AUserGetsItsPasswordFromStandardInputOnly) {
  ASSERT_EQ(Admin({"company-add", "--type", "type1", "--name", "Wash"}), 0);
  const std::string company = Trim(printed);
  ASSERT_EQ(Admin({"user-add", "wash.boss", "--company", company, "--role", "profile2"}, "long-password\n"), 0);
  ASSERT_EQ(Admin({"user-list"}), 0);
  EXPECT_NE(printed.find("wash.boss"), std::string::npos);
  EXPECT_NE(printed.find("profile2"), std::string::npos);
  EXPECT_EQ(printed.find("long-password"), std::string::npos);
  WithStore([&](Store& store) {
    auto user = store.FindUserByName("wash.boss");
    ASSERT_TRUE(user.ok() && user.value());
    // rfind with position 0 tries only the start of the string, so this is a prefix test: 0 on a
    // match, npos otherwise.
    EXPECT_EQ(user.value()->password_hash.rfind("$argon2id$", 0), 0u);
  });
  EXPECT_EQ(Admin({"user-add", "short.one", "--company", company}, "short\n"), 1);
  EXPECT_EQ(Admin({"user-add", "Bad Name", "--company", company}, "long-password\n"), 1);
  EXPECT_EQ(Admin({"user-add", "role.less", "--company", company, "--role", "owner"}, "long-password\n"), 1);
  EXPECT_EQ(Admin({"user-add", "no.company", "--company", "999"}, "long-password\n"), 1);
  // Depends on the user added at the top of this test.
  EXPECT_EQ(Admin({"user-add", "wash.boss", "--company", company}, "long-password\n"), 1);  // taken
}

TEST_F(AdminTest, ProductsAreCheckedAndListed) {
  ASSERT_EQ(Admin({"product-add", "--company", "1", "--plate", "7001001", "--phone", "0521", "--service1", "4"}), 0);
  ASSERT_EQ(Admin({"product-list", "--company", "1"}), 0);
  EXPECT_NE(printed.find("7001001"), std::string::npos);
  // The 4 given as --service1 fills the first of the four places; the others stay 0.
  EXPECT_NE(printed.find("personal=4/0/0/0"), std::string::npos);
  EXPECT_EQ(Admin({"product-add", "--company", "1", "--plate", "70-01"}), 1);
  EXPECT_EQ(Admin({"product-add", "--company", "1", "--plate", "7001002", "--period", "9"}), 1);
  EXPECT_EQ(Admin({"product-add", "--company", "77", "--plate", "7001003"}), 1);
}

TEST_F(AdminTest, PricesMultipliersAndMaintenanceAreSettings) {
  ASSERT_EQ(Admin({"price-set", "3", "99.5"}), 0);
  ASSERT_EQ(Admin({"multiplier-set", "9", "0.8"}), 0);
  EXPECT_EQ(Admin({"price-set", "16", "1"}), 1);
  EXPECT_EQ(Admin({"multiplier-set", "0", "-1"}), 1);
  ASSERT_EQ(Admin({"maintenance", "on"}), 0);
  // The refused word must leave the earlier "on" in place, which is read back below.
  EXPECT_EQ(Admin({"maintenance", "maybe"}), 1);
  WithStore([&](Store& store) {
    auto prices = LoadPrices(store);
    ASSERT_TRUE(prices.ok());
    EXPECT_DOUBLE_EQ(prices->prices[3], 99.5);
    EXPECT_DOUBLE_EQ(prices->multipliers[9], 0.8);
    auto maintenance = store.GetSetting("maintenance");
    ASSERT_TRUE(maintenance.ok());
    EXPECT_EQ(maintenance.value().value_or(""), "on");
  });
}

TEST_F(AdminTest, TheOutboxIsPrintedInOrder) {
  WithStore([&](Store& store) {
    ASSERT_TRUE(store.InsertOutbox({0, "2030-01-01 10:00:00", "sms", "0521", "", "first"}).ok());
    ASSERT_TRUE(store.InsertOutbox({0, "2030-01-01 10:01:00", "email", "a@example.com", "s", "second"}).ok());
  });
  ASSERT_EQ(Admin({"outbox"}), 0);
  EXPECT_LT(printed.find("first"), printed.find("second"));
  // The first row inserted into the new database counts as 1, so --after 1 leaves it out and
  // starts with the second.
  ASSERT_EQ(Admin({"outbox", "--after", "1"}), 0);
  EXPECT_EQ(printed.find("first"), std::string::npos);
  EXPECT_NE(printed.find("second"), std::string::npos);
}

TEST_F(AdminTest, ServeRefusesAThreadCountOutsideOneTo256) {
  // 0 and 257 lie just outside the limits; "abc" and the empty string are no numbers at all.
  // Capturing restarts in each round because fetching the text ends it.
  for (const char* threads : {"abc", "0", "257", "99999", ""}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ServeCommand({"--db", db_, "--port", "0", "--threads", threads}), 2) << threads;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--threads takes a whole number from 1 to 256"),
              std::string::npos)
        << threads;
  }
}

TEST_F(AdminTest, UnknownCommandsShowTheUsage) {
  EXPECT_EQ(Admin({"explode"}), 2);
  // Calls the command directly, since Admin() would supply a complete --db pair and hide the
  // missing value.
  EXPECT_EQ(AdminCommand({"--db"}), 2);
}

}  // namespace
}  // namespace zserver::testing
