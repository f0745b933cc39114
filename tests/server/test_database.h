// The databases of a test: SQLite files in the test's folder by default or,
// when ZELVORA_TEST_POSTGRES holds the address of a PostgreSQL database
// ("postgresql://..."; "postgresql://" takes the PG* variables), a schema of
// their own there, dropped at the end. The whole server suite runs on either
// backend this way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zserver::testing {

class TestDatabases {
 public:
  TestDatabases() = default;
  ~TestDatabases() { DropAll(); }
  TestDatabases(const TestDatabases&) = delete;
  TestDatabases& operator=(const TestDatabases&) = delete;

  // The address of a new, empty database named `name`: a file in `dir`, or a
  // new PostgreSQL schema. Fails the test when the schema cannot be made.
  std::string Make(const std::filesystem::path& dir, const std::string& name);
  // Drops the PostgreSQL schemas made so far.
  void DropAll();

  static bool OnPostgres();

 private:
  std::vector<std::string> schemas_;
};

}  // namespace zserver::testing
