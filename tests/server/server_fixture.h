// A server on an ephemeral loopback port with a fresh database, a clock the
// test moves, and helpers that seed data straight into the store and talk to
// the server over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "domain/records.h"
#include "http/wash_server.h"
#include "storage/repository.h"
#include "test_database.h"

namespace zserver::testing {

struct HttpResult {
  int status = 0;
  std::string body;
  nlohmann::json json;  // discarded when the body is not JSON

  std::string code() const {
    return json.is_object() && json.contains("code") && json["code"].is_string()
               ? json["code"].get<std::string>()
               : std::string();
  }
};

// A test name made of `text`: letters and digits kept, anything else "_".
std::string ParamName(std::string_view text);

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options a test may change before StartServer() (SetUp starts it with the
  // defaults unless `start_in_setup` is false).
  virtual void Configure(ServerOptions&) {}

  HttpResult Post(const std::string& endpoint, const httplib::Params& form,
                  const std::string& base = "");
  HttpResult Get(const std::string& endpoint_and_query, const std::string& base = "");

  // Seeding, straight into the first dataset.
  int64_t AddCompany(CompanyRecord company);
  int64_t AddUser(const std::string& username, const std::string& password,
                  std::optional<int64_t> company, const std::string& role = "administrator");
  int64_t AddProduct(ProductRecord product);
  std::vector<OutboxMessage> Outbox();
  std::vector<ProductRecord> AllProducts();
  std::optional<ProductRecord> Product(int64_t id);
  void WithStore(const std::function<void(Store&)>& work);

  // Logs `username` in from device `finger`; fails the test when refused.
  void Login(const std::string& finger, const std::string& username,
             const std::string& password = "password123");

  // Moves the server's real clock (sessions, repeat windows, code expiry).
  void AdvanceSeconds(int64_t seconds) { offset_ += seconds; }
  // Stops the server's real clock where it stands: from then on only
  // AdvanceSeconds moves it, so a test can stand exactly at a limit.
  void FreezeClock() { frozen_at_ = SystemTimeSource()(); }

  // A fleet "Fleet" (gifts allowed) with a default product, a car wash "Wash",
  // and their administrators "fleetadmin" and "washadmin" logged in from the
  // devices "fleet-device" and "wash-device".
  void SeedFleetAndWash();
  int64_t fleet_id_ = 0;
  int64_t wash_id_ = 0;

  std::filesystem::path dir_;
  TestDatabases databases_;
  std::string main_db_;  // the address of the first dataset's database, on either backend
  std::unique_ptr<WashServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;

 private:
  std::atomic<int64_t> offset_{0};
  std::atomic<int64_t> frozen_at_{0};  // 0: the clock runs
};

}  // namespace zserver::testing
