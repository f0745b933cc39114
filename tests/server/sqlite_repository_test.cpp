// The SQLite repository itself: reads on their own connections beside a
// writer, a read that writes after all, and prepared statements handed back
// reset.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "storage/repository.h"
#include "storage/sqlite_connection.h"
#include "storage/sqlite_statement.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

// Each test gets a repository on a new file in a folder of its own, with two helpers that each run
// one transaction: a write through Transact and a read through TransactRead. The repository tests
// combine these to check what a read sees before, during and after a write, first with one writer
// held open, then with many threads at once. The last test does without the fixture and works on a
// single connection and its statements.
class SqliteRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zserver-repo-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    auto repo = OpenSqliteRepository((dir_ / "test.db").string());
    ASSERT_TRUE(repo.ok()) << repo.error();
    repo_ = std::move(repo.value());
  }
  void TearDown() override {
    // The repository goes before its folder, so that nothing it holds is still using the files.
    // After a SetUp that stopped early it is null, and the reset does nothing.
    repo_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Returns 0 when the insert fails. A commit that fails after a good insert shows only as a
  // failed expectation.
  int64_t AddCompany(const std::string& name) {
    int64_t id = 0;
    EXPECT_TRUE(repo_->Transact([&](Store& store) {
      CompanyRecord company;
      company.type = "type0";
      company.name = name;
      auto inserted = store.InsertCompany(company);
      if (inserted) id = inserted.value();
      return inserted.ok();
    }));
    return id;
  }
  // False means that the name is missing or that the listing failed; the expectation on the
  // transaction is there to tell the two apart.
  bool ReadSeesCompany(const std::string& name) {
    bool seen = false;
    EXPECT_TRUE(repo_->TransactRead([&](Store& store) {
      auto all = store.ListCompanies();
      if (!all) return false;
      for (const CompanyRecord& c : all.value()) seen = seen || c.name == name;
      return true;
    }));
    return seen;
  }

  std::filesystem::path dir_;
  std::unique_ptr<Repository> repo_;
};

TEST_F(SqliteRepositoryTest, AReadNeitherWaitsForAWriterNorSeesItsWorkInProgress) {
  AddCompany("Committed");
  // `written` reports that the insert has run inside the still open transaction; `release` then
  // lets the callback return, so the read falls between insert and commit.
  std::promise<void> written, release;
  std::thread writer([&] {
    EXPECT_TRUE(repo_->Transact([&](Store& store) {
      CompanyRecord company;
      company.type = "type0";
      company.name = "Pending";
      bool ok = store.InsertCompany(company).ok();
      // Set whether or not the insert worked, or the test's thread would wait forever.
      written.set_value();
      release.get_future().wait();
      return ok;
    }));
  });
  written.get_future().wait();
  auto read = std::async(std::launch::async, [&] {
    return std::make_pair(ReadSeesCompany("Committed"), ReadSeesCompany("Pending"));
  });
  // Kept for later instead of asserted here: a fatal assertion leaves the test at once, with the
  // writer still waiting for `release` and its thread not joined, which ends the whole process.
  bool finished = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  release.set_value();
  writer.join();
  ASSERT_TRUE(finished) << "the read waited for the writer";
  EXPECT_EQ(read.get(), std::make_pair(true, false));
  EXPECT_TRUE(ReadSeesCompany("Pending"));
}

TEST_F(SqliteRepositoryTest, AReadThatWritesRunsAgainOnTheWriterAndKeepsItsWrite) {
  // One entry for each run of the callback: the refusal on the reading connection, then an empty
  // string for the insert that worked.
  std::vector<std::string> errors;
  Status status = repo_->TransactRead([&](Store& store) {
    CompanyRecord company;
    company.type = "type0";
    company.name = "Written in a read";
    auto inserted = store.InsertCompany(company);
    errors.push_back(inserted ? "" : inserted.error());
    return inserted.ok();
  });
  EXPECT_TRUE(status) << status.error();
  EXPECT_EQ(errors, (std::vector<std::string>{kWriteInReadTransaction, ""}));
  EXPECT_TRUE(ReadSeesCompany("Written in a read"));
}

TEST_F(SqliteRepositoryTest, ReadsOnManyThreadsAtOnceSeeTheSameData) {
  for (int i = 0; i < 20; ++i) AddCompany("Company " + std::to_string(i));
  std::vector<std::thread> readers;
  std::atomic<int> complete{0};
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        // Starts at 0 in each round, so a read that fails is not counted as complete.
        size_t count = 0;
        repo_->TransactRead([&](Store& store) {
          auto all = store.ListCompanies();
          count = all ? all.value().size() : 0;
          return true;
        });
        // The 20 companies added above and the one already there make 21.
        if (count == 21) ++complete;  // with company "1"
      }
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(complete.load(), 8 * 50);
}

// Enough commits for the log to be checkpointed several times while writers
// and readers keep going: nothing written is lost.
TEST_F(SqliteRepositoryTest, WritesAndReadsOnManyThreadsThroughCheckpointsLoseNothing) {
  constexpr int kThreads = 6;
  constexpr int kEach = 400;
  std::string padding(10000, 'x');  // several pages per commit: the log passes its limit
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop goes on changing it while the threads run; the keys of two
    // threads would otherwise collide.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Status written = repo_->Transact([&](Store& store) {
          return store.SetSetting("key-" + std::to_string(t) + "-" + std::to_string(i), padding).ok();
        });
        if (!written) ++failed;
        // Reads at i = 0, 10, ... 390, which is 40 per thread, mixed in with the writes of the
        // others.
        if (i % 10 == 0 && !ReadSeesCompany("Zelvora")) ++failed;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
  int found = 0;
  ASSERT_TRUE(repo_->TransactRead([&](Store& store) {
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kEach; ++i) {
        auto value = store.GetSetting("key-" + std::to_string(t) + "-" + std::to_string(i));
        // Compares the whole value, so a damaged one counts as lost too; 6 * 400 = 2400 must
        // match.
        if (value && value.value() == padding) ++found;
      }
    return true;
  }));
  EXPECT_EQ(found, kThreads * kEach);
}

// A connection lends its prepared statement for a text to one user at a time
// and gets it back reset, its parameters cleared.
TEST(SqliteStatementTest, AReusedStatementStartsOverAndTheSameTextNestedInItselfWorks) {
  auto dir = std::filesystem::temp_directory_path() / ("zserver-stmt-" + RandomHex(8));
  std::filesystem::create_directories(dir);
  {
    // Lives in this inner block, so that the connection is closed before the folder is removed.
    auto opened = SqliteConnection::Open((dir / "s.db").string(), SqliteConnection::Mode::kReadWrite);
    ASSERT_TRUE(opened.ok()) << opened.error();
    SqliteConnection& connection = *opened.value();
    ASSERT_TRUE(connection.Exec("CREATE TABLE t (v INTEGER)"));
    ASSERT_TRUE(connection.Exec("INSERT INTO t VALUES (1), (2), (3)"));
    const char* query = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    {
      SqliteStatement first(connection, query);
      first.Bind(1, int64_t{2});
      ASSERT_TRUE(first.Step());
      EXPECT_EQ(first.Int(0), 2);
      // Same text while `first` stands on row 2: on a shared statement, this binding and step
      // would move `first` off its place, and it could not go on to 3 below.
      SqliteStatement nested(connection, query);
      nested.Bind(1, int64_t{1});
      ASSERT_TRUE(nested.Step());
      EXPECT_EQ(nested.Int(0), 1);
      ASSERT_TRUE(first.Step());
      EXPECT_EQ(first.Int(0), 3);
    }
    {
      SqliteStatement unbound(connection, query);  // v >= NULL matches nothing
      EXPECT_FALSE(unbound.Step()) << "a parameter kept from an earlier use";
      // Step also returns false on an error, so this shows that the query ran and found no rows.
      EXPECT_FALSE(unbound.failed()) << unbound.error();
    }
    // The use before ran to its end without a row; this one must start from the top and give 1.
    SqliteStatement again(connection, query);
    again.Bind(1, int64_t{1});
    ASSERT_TRUE(again.Step()) << again.error();
    EXPECT_EQ(again.Int(0), 1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace zserver::testing
