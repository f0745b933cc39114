// A company's default product, read with the company or alone, on either
// backend: the first of the company's own products with the default plate,
// never another company's.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/repository.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

// Seeds one database with three companies whose products are interleaved on purpose, then asks for
// each company's default in two ways and compares both answers with the ids kept from seeding.
// SetUp opens the repository on a new directory and fills it in one transaction. The test reads it
// back through the same repository, and TearDown undoes everything in reverse.
class CompanyDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("zserver-default-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    auto repo = OpenRepository(databases_.Make(dir_, "default.db"), 2);
    ASSERT_TRUE(repo.ok()) << repo.error();
    repo_ = std::move(repo.value());
    // Company "bare" has no default product; "two" has two, made after one
    // of its vehicles and after the default of "first".
    ASSERT_TRUE(repo_->Transact([&](Store& store) {
      auto add_company = [&](const char* name) {
        CompanyRecord c;
        c.type = "type0";
        c.name = name;
        auto id = store.InsertCompany(c);
        // Zero stands for a failed insert. The lambda's last line turns a zero among the kept ids
        // into a false result, so the test stops here and not later on a puzzling mismatch.
        return id ? id.value() : 0;
      };
      auto add_product = [&](int64_t company, const std::string& plate, const char* maxservices) {
        ProductRecord p;
        p.company_id = company;
        p.plate = plate;
        p.maxservices = maxservices;
        auto id = store.InsertProduct(p);
        return id ? id.value() : 0;
      };
      first_ = add_company("First");
      two_ = add_company("Two");
      bare_ = add_company("Bare");
      // The insert order makes wrong lookups visible for "Two": ignoring the plate would find
      // maxservices "9", ignoring the company would find the "3" of "First", and taking the latest
      // default would find "7". The right answer is "5".
      add_product(two_, "1000001", "9");
      first_default_ = add_product(first_, kDefaultPlate, "3");
      two_default_ = add_product(two_, kDefaultPlate, "5");
      add_product(two_, kDefaultPlate, "7");
      add_product(bare_, "1000002", "2");
      return first_ && two_ && bare_ && first_default_ && two_default_;
    }));
  }
  void TearDown() override {
    // The repository goes first, so it no longer uses the databases when they are dropped and the
    // directory is removed.
    repo_.reset();
    databases_.DropAll();
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of TearDown.
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
  TestDatabases databases_;
  std::unique_ptr<Repository> repo_;
  int64_t first_ = 0, two_ = 0, bare_ = 0, first_default_ = 0, two_default_ = 0;
};

TEST_F(CompanyDefaultTest, EachCompanyGetsItsOwnFirstDefaultOrNone) {
  struct Case {
    const char* what;
    int64_t company;
    const char* name;      // empty: no such company
    int64_t default_id;    // 0: no default product
    const char* maxservices;
  };
  // Built inside the test because the ids exist only after SetUp has run.
  const Case cases[] = {
      {"one default", first_, "First", first_default_, "3"},
      {"two defaults, the first made", two_, "Two", two_default_, "5"},
      {"no default", bare_, "Bare", 0, ""},
      {"no such company", bare_ + 100, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(repo_->TransactRead([&](Store& store) {
      auto with = store.FindCompanyWithDefault(c.company);
      auto alone = store.DefaultProductOf(c.company);
      EXPECT_TRUE(with.ok() && alone.ok());
      // Calling value() needs a successful result, so the lambda leaves before the checks below.
      if (!with.ok() || !alone.ok()) return false;
      EXPECT_EQ(with.value().has_value(), *c.name != '\0');
      if (with.value()) {
        EXPECT_EQ(with.value()->company.id, c.company);
        EXPECT_EQ(with.value()->company.name, c.name);
        // For "Bare" the company must be found while its default is empty; a missing default must
        // not hide the company.
        EXPECT_EQ(with.value()->default_product.has_value(), c.default_id != 0);
        if (with.value()->default_product) {
          EXPECT_EQ(with.value()->default_product->id, c.default_id);
          EXPECT_EQ(with.value()->default_product->company_id, c.company);
          EXPECT_EQ(with.value()->default_product->maxservices, c.maxservices);
          EXPECT_TRUE(with.value()->default_product->IsDefault());
        }
      }
      // An unknown company gives an empty success here, the same as a company without a default,
      // not an error.
      EXPECT_EQ(alone.value().has_value(), c.default_id != 0);
      if (alone.value()) EXPECT_EQ(alone.value()->id, c.default_id);
      return true;
    }));
  }
}

}  // namespace
}  // namespace zserver::testing
