// Servers that share one database, as several server processes do: two
// servers in this process on a new database of the test's backend or, when
// ZELVORA_TEST_DEPLOYMENT names the folder of a running deployment of
// deploy/zelvora-deploy (its processes behind nginx), that deployment.
// The data a test seeds has names of its own, so that tests on one
// deployment never meet.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "http/wash_server.h"
#include "server_fixture.h"
#include "storage/repository.h"
#include "test_database.h"

namespace zserver::testing {

class SharedDatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options of the in-process servers, before they start.
  virtual void Configure(ServerOptions&) {}

  static bool OnDeployment();
  // A file of the deployment's folder, trimmed.
  static std::string DeploymentFile(const std::string& name);

  // Moves the real clock of the in-process servers.
  void AdvanceSeconds(int64_t seconds) { offset_ += seconds; }

  // How many addresses the requests are spread over: the in-process servers,
  // or nginx alone.
  size_t targets() const { return targets_.size(); }
  // A client of target `i % targets()`.
  std::unique_ptr<httplib::Client> ClientOf(size_t i) const;
  HttpResult PostTo(size_t target, const std::string& endpoint, const httplib::Params& form);

  // Runs `make(i)` for i in 0..n-1 at once, each on a client of its own, the
  // clients spread over the targets; returns the replies by i.
  std::vector<HttpResult> PostAtOnce(int n, const std::string& endpoint,
                                     const std::function<httplib::Params(int)>& make);

  void WithStore(const std::function<void(Store&)>& work);
  int64_t AddCompany(CompanyRecord company);
  // A user with the password "password123"; its name goes to `username`.
  int64_t AddUser(std::optional<int64_t> company, const std::string& role = "administrator",
                  std::string* username = nullptr);
  int64_t AddProduct(ProductRecord product);
  // A session of `user` on the device `finger`, as a login opens it.
  void AddSession(const std::string& finger, int64_t user);
  std::optional<ProductRecord> Product(int64_t id);

  // A plate number, a device or a name that no other test uses.
  static std::string UniquePlate();
  static std::string Unique(const std::string& prefix);

  // A fleet (gifts allowed) with its default product and a car wash without
  // hour limits, each with an administrator; their devices are made with
  // AddSession.
  void SeedFleetAndWash();
  int64_t fleet_id_ = 0, wash_id_ = 0, fleet_user_ = 0, wash_user_ = 0;
  std::string fleet_name_;

  std::filesystem::path dir_;
  TestDatabases databases_;
  std::vector<std::unique_ptr<WashServer>> servers_;
  std::vector<std::pair<std::string, int>> targets_;
  std::unique_ptr<Repository> deployment_repo_;
  Repository* repo_ = nullptr;

 private:
  std::atomic<int64_t> offset_{0};
};

}  // namespace zserver::testing
