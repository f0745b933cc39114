// The three kinds of transaction of a repository, on whichever backend the
// suite runs: a read on a snapshot that waits for no writer, a read that
// writes after all and runs again as a writer, and the locking transaction of
// a recording, which keeps the recordings of one product in turn and those of
// different products apart; and the pruning of old repeat-guard replies.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "storage/pg_connection.h"
#include "storage/repository.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

class TransactionKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zserver-tx-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    address_ = databases_.Make(dir_, "tx.db");
    auto repo = OpenRepository(address_, 4);
    ASSERT_TRUE(repo.ok()) << repo.error();
    repo_ = std::move(repo.value());
    ASSERT_TRUE(repo_->Transact([&](Store& store) {
      CompanyRecord fleet;
      fleet.type = "type0";
      fleet.name = "Fleet";
      auto company = store.InsertCompany(fleet);
      if (!company) return false;
      for (const char* plate : {"1000001", "1000002"}) {
        ProductRecord p;
        p.company_id = company.value();
        p.plate = plate;
        auto id = store.InsertProduct(p);
        if (!id) return false;
        products_.push_back(id.value());
      }
      return true;
    }));
    ASSERT_EQ(products_.size(), 2u);
  }
  void TearDown() override {
    repo_.reset();
    databases_.DropAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  Status InsertWash(Store& store, int64_t product) {
    ServiceRecord wash;
    wash.product_id = product;
    wash.owner_company_id = 2;
    wash.provider_company_id = 1;
    wash.provider_name = "Wash";
    wash.plate = "1000001";
    wash.servicetype = wash.producttype = "1";
    wash.inputtype = "manu";
    wash.creationdate = "2026-12-24 10:00:00";
    auto id = store.InsertService(wash);
    if (!id) return Error{id.error()};
    return Status::Ok();
  }
  int64_t Washes(int64_t product) {
    int64_t total = -1;
    EXPECT_TRUE(repo_->TransactRead([&](Store& store) {
      auto washes = store.WashesOfProduct(product, "", "");
      if (washes) total = washes.value().total;
      return washes.ok();
    }));
    return total;
  }

  std::filesystem::path dir_;
  std::string address_;
  TestDatabases databases_;
  std::unique_ptr<Repository> repo_;
  std::vector<int64_t> products_;
};

TEST_F(TransactionKindsTest, AReadNeitherWaitsForAWriterNorSeesItsWorkInProgress) {
  std::promise<void> written, release;
  std::thread writer([&] {
    EXPECT_TRUE(repo_->Transact([&](Store& store) {
      bool ok = InsertWash(store, products_[0]).ok();
      written.set_value();
      release.get_future().wait();
      return ok;
    }));
  });
  written.get_future().wait();
  auto read = std::async(std::launch::async, [&] { return Washes(products_[0]); });
  bool finished = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  release.set_value();
  writer.join();
  ASSERT_TRUE(finished) << "the read waited for the writer";
  EXPECT_EQ(read.get(), 0);
  EXPECT_EQ(Washes(products_[0]), 1);
}

TEST_F(TransactionKindsTest, AReadThatWritesRunsAgainAsAWriterAndKeepsItsWrite) {
  std::vector<std::string> errors;
  Status status = repo_->TransactRead([&](Store& store) {
    Status inserted = InsertWash(store, products_[1]);
    errors.push_back(inserted ? "" : inserted.error());
    return inserted.ok();
  });
  EXPECT_TRUE(status) << status.error();
  EXPECT_EQ(errors, (std::vector<std::string>{kWriteInReadTransaction, ""}));
  EXPECT_EQ(Washes(products_[1]), 1);
  // The connection of the refused read serves the next read as usual.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Washes(products_[1]), 1);
}

// Two recordings of one product: the second locks the row after the first
// has read and written, and then counts the first one's wash.
TEST_F(TransactionKindsTest, ALockingTransactionWaitsForTheProductsRowAndSeesTheWashBeforeIt) {
  std::promise<void> locked, release;
  std::thread first([&] {
    EXPECT_TRUE(repo_->TransactLocking([&](Store& store) {
      auto product = store.FindProductForUpdate(products_[0]);
      bool ok = product.ok() && product.value().has_value() && InsertWash(store, products_[0]).ok();
      locked.set_value();
      release.get_future().wait();
      return ok;
    }));
  });
  locked.get_future().wait();
  std::promise<void> started;
  auto second = std::async(std::launch::async, [&] {
    int64_t seen = -1;
    started.set_value();
    EXPECT_TRUE(repo_->TransactLocking([&](Store& store) {
      auto product = store.FindProductForUpdate(products_[0]);
      if (!product) return false;
      auto washes = store.WashesOfProduct(products_[0], "", "");
      if (!washes) return false;
      seen = washes.value().total;
      return InsertWash(store, products_[0]).ok();
    }));
    return seen;
  });
  started.get_future().wait();
  // Time for the second to reach the lock; a second that did not wait for it
  // counts no wash instead of one.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // On PostgreSQL the other product is not held by the first (SQLite's
  // writer takes one transaction at a time whatever it touches).
  if (TestDatabases::OnPostgres()) {
    EXPECT_TRUE(repo_->TransactLocking([&](Store& store) {
      auto product = store.FindProductForUpdate(products_[1]);
      return product.ok() && InsertWash(store, products_[1]).ok();
    }));
  }
  release.set_value();
  first.join();
  EXPECT_EQ(second.get(), 1);
  EXPECT_EQ(Washes(products_[0]), 2);
  EXPECT_EQ(Washes(products_[1]), TestDatabases::OnPostgres() ? 1 : 0);
}

TEST_F(TransactionKindsTest, RepliesOlderThanAnHourArePrunedForEveryDevice) {
  constexpr int kOld = 40;  // more than one recording prunes
  ASSERT_TRUE(repo_->Transact([&](Store& store) {
    for (int i = 0; i < kOld; ++i)
      if (!store.PutServiceReply("gone-device", i, 1000, "{\"old\":1}")) return false;
    return store.PutServiceReply("recent-device", 1, 4000, "{\"recent\":1}").ok();
  }));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(repo_->Transact([&](Store& store) {
      return store.PutServiceReply("busy-device", i, 4601 + i, "{}").ok();
    }));
  }
  int old_left = 0;
  std::optional<std::string> recent;
  ASSERT_TRUE(repo_->TransactRead([&](Store& store) {
    for (int i = 0; i < kOld; ++i) {
      auto found = store.FindRecentServiceReply("gone-device", i, 0);
      if (!found) return false;
      if (found.value()) ++old_left;
    }
    auto found = store.FindRecentServiceReply("recent-device", 1, 0);
    if (!found) return false;
    recent = found.value();
    return true;
  }));
  EXPECT_EQ(old_left, 0);
  EXPECT_EQ(recent, "{\"recent\":1}");
}

enum class Kind { kRead, kWrite, kLocking };

// Runs a transaction of `kind` on `repo` that counts the washes of `product`
// and, unless it only reads, records one more.
int64_t CountAndRecord(Repository& repo, Kind kind, int64_t product,
                       const std::function<Status(Store&)>& record) {
  int64_t seen = -1;
  auto work = [&](Store& store) {
    if (kind == Kind::kLocking && !store.FindProductForUpdate(product)) return false;
    auto washes = store.WashesOfProduct(product, "", "");
    if (!washes) return false;
    seen = washes.value().total;
    return kind == Kind::kRead || record(store).ok();
  };
  Status done = kind == Kind::kRead    ? repo.TransactRead(work)
                : kind == Kind::kWrite ? repo.Transact(work)
                                       : repo.TransactLocking(work);
  EXPECT_TRUE(done) << done.error();
  return seen;
}

// A process of one connection, whose connection serves one kind of
// transaction after another: each sees every wash that another process
// recorded before it began, and the writing kinds may write.
TEST_F(TransactionKindsTest, EachKindAfterEachKindSeesWhatAnotherProcessCommittedBefore) {
  auto one = OpenRepository(address_, 1);
  ASSERT_TRUE(one.ok()) << one.error();
  auto record = [&](Store& store) { return InsertWash(store, products_[0]); };
  const Kind kinds[] = {Kind::kRead, Kind::kWrite, Kind::kLocking};
  int64_t recorded = 0;
  for (Kind before : kinds) {
    for (Kind after : kinds) {
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(before) << " then "
                                      << static_cast<int>(after));
      EXPECT_EQ(CountAndRecord(*one.value(), before, products_[0], record), recorded);
      if (before != Kind::kRead) ++recorded;
      ASSERT_TRUE(repo_->Transact([&](Store& store) { return record(store).ok(); }));
      ++recorded;
      EXPECT_EQ(CountAndRecord(*one.value(), after, products_[0], record), recorded);
      if (after != Kind::kRead) ++recorded;
      EXPECT_EQ(Washes(products_[0]), recorded);
    }
  }
}

// The database ends an idle connection (a restart, an idle timeout): the
// next transaction of each kind on it opens a new one and goes on.
TEST_F(TransactionKindsTest, AConnectionEndedWhileIdleIsOpenedAgainForEachKind) {
  if (!TestDatabases::OnPostgres()) GTEST_SKIP() << "a PostgreSQL connection";
  std::string name = "zt-idle-" + RandomHex(8);
  auto one = OpenRepository(address_ + "&application_name=" + name, 1);
  ASSERT_TRUE(one.ok()) << one.error();
  auto admin = PgConnection::Connect(address_);
  ASSERT_TRUE(admin.ok()) << admin.error();
  auto record = [&](Store& store) { return InsertWash(store, products_[1]); };
  int64_t recorded = 0;
  for (Kind before : {Kind::kRead, Kind::kWrite, Kind::kLocking}) {
    for (Kind after : {Kind::kRead, Kind::kWrite, Kind::kLocking}) {
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(before) << " then "
                                      << static_cast<int>(after));
      EXPECT_EQ(CountAndRecord(*one.value(), before, products_[1], record), recorded);
      if (before != Kind::kRead) ++recorded;
      ASSERT_TRUE(admin.value()->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE application_name = '" + name + "'",
                                      "end the connection"));
      // Until the server has let it go.
      for (int i = 0; i < 500; ++i) {
        PgStatement left(*admin.value(),
                         "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = ?");
        left.Bind(1, name);
        ASSERT_TRUE(left.Step()) << left.error();
        if (left.Int(0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(CountAndRecord(*one.value(), after, products_[1], record), recorded);
      if (after != Kind::kRead) ++recorded;
    }
  }
  EXPECT_EQ(Washes(products_[1]), recorded);
}

}  // namespace
}  // namespace zserver::testing
