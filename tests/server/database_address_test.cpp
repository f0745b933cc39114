// Which backend a --db names, and how it is printed: never with its password.
#include <gtest/gtest.h>

#include "storage/repository.h"

namespace zserver::testing {
namespace {

struct AddressCase {
  const char* db;
  bool postgres;
  const char* printed;
};

TEST(DatabaseAddressTest, ThePasswordIsNeverPrinted) {
  const AddressCase cases[] = {
      {"/var/lib/zelvora/wash.db", false, "/var/lib/zelvora/wash.db"},
      {"postgresql://wash@db.example/wash", true, "postgresql://wash@db.example/wash"},
      {"postgresql://wash:s3cret@db.example:5432/wash", true, "postgresql://wash:***@db.example:5432/wash"},
      {"postgres://wash:s3cret@localhost/wash?sslmode=require", true,
       "postgres://wash:***@localhost/wash?sslmode=require"},
      {"postgresql:///wash?user=wash&password=s3cret&host=/run", true,
       "postgresql:///wash?user=wash&password=***&host=/run"},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(IsPostgresAddress(c.db), c.postgres) << c.db;
    EXPECT_EQ(DatabaseForLog(c.db), c.printed) << c.db;
  }
}

}  // namespace
}  // namespace zserver::testing
