// The Store of both SQL backends: each method is one or a few parameterised
// statements on the connection that holds the request's transaction. The SQL
// text is written once, with ? for each parameter; `Backend` names the
// connection and statement types and spells the few statements that SQLite
// and PostgreSQL write differently (sqlite_store.h, pg_store.h).
#pragma once

#include "storage/repository.h"

namespace zserver {

// Runs the statements behind the Store interface on one borrowed connection, while the backend
// supplies the types and the SQL that differs. On SQLite the repository begins the transaction,
// builds a store on the stack, hands it to the caller's work and then commits or rolls back by
// what the work returns. An error from a method therefore undoes nothing by itself: the work must
// return false. A write tried on a read-only connection makes the repository run the whole work
// again on the writer, so the work must bear a second run.
template <class Backend>
class SqlStore final : public Store {
 public:
  using Connection = typename Backend::Connection;
  using Statement = typename Backend::Statement;

  // Keeps a reference only, so the store must not outlive the work it was made for: a SQLite
  // reader goes back to the pool right after.
  explicit SqlStore(Connection& connection) : connection_(connection) {}

  Result<std::optional<CompanyRecord>> FindCompany(int64_t id) override;
  Result<std::optional<CompanyWithDefault>> FindCompanyWithDefault(int64_t id) override;
  Result<std::vector<CompanyRecord>> ListCompanies() override;
  Result<int64_t> InsertCompany(const CompanyRecord& company) override;
  Status UpdateCompany(const CompanyRecord& company) override;
  Result<int64_t> CountCompaniesOfType(const std::string& type) override;

  Result<std::optional<UserRecord>> FindUserByName(const std::string& username) override;
  Result<std::optional<UserRecord>> FindUser(int64_t id) override;
  Result<std::vector<UserRecord>> ListUsers() override;
  // The SQLite table holds each username once, so a second user of the same name cannot be added.
  Result<int64_t> InsertUser(const UserRecord& user) override;
  Status UpdateUser(const UserRecord& user) override;

  Result<std::optional<SessionRecord>> FindSession(const std::string& finger) override;
  Result<std::optional<SessionOfUser>> FindSessionOfUser(const std::string& finger) override;
  Status PutSession(const SessionRecord& session) override;
  Status DeleteSession(const std::string& finger) override;

  Result<PlateLookup> LookUpPlate(const std::string& finger, const std::string& plate,
                                  const PeriodRanges& ranges,
                                  const RangeOfProduct& range_of) override;

  Result<std::optional<ProductRecord>> FindProduct(int64_t id) override;
  // Inside SQLite's Transact the row cannot change before the commit, since BEGIN IMMEDIATE admits
  // one writer at a time; a TransactRead snapshot may already be out of date.
  Result<std::optional<ProductRecord>> FindProductForUpdate(int64_t id) override;
  Result<std::vector<ProductRecord>> ProductsByPlate(const std::string& plate) override;
  Result<std::vector<ProductRecord>> ProductsOfCompany(int64_t company_id) override;
  Result<std::optional<ProductRecord>> DefaultProductOf(int64_t company_id) override;
  Result<std::vector<ProductRecord>> ListProducts() override;
  Result<int64_t> InsertProduct(const ProductRecord& product) override;
  Status UpdateProduct(const ProductRecord& product) override;
  // On SQLite the washes and codes of the product stay behind under its id, which is not reused:
  // after 7, the highest, is deleted, the next product gets 8.
  Status DeleteProduct(int64_t id) override;

  // On SQLite a trigger updates product_washes in the same transaction: a total of 4 becomes 5,
  // and the last date stays the greater of the two as text, so a backdated wash raises only the
  // total.
  Result<int64_t> InsertService(const ServiceRecord& service) override;
  Result<ProductWashes> WashesOfProduct(int64_t product_id, const std::string& begin,
                                        const std::string& end) override;
  Result<std::vector<ServiceRecord>> ServicesOfOwner(int64_t company_id, int limit) override;
  Result<WashTotals> StationTotals(int64_t provider_company_id, const std::string& begin,
                                   const std::string& end) override;

  Result<std::optional<std::string>> FindRecentServiceReply(const std::string& finger,
                                                            int64_t product_id,
                                                            int64_t not_before) override;
  Status PutServiceReply(const std::string& finger, int64_t product_id, int64_t at,
                         const std::string& reply) override;

  Result<std::optional<KeptReply>> FindRecentWriteReply(const std::string& device,
                                                        const std::string& digest,
                                                        int64_t not_before) override;
  // The SQLite table has one row for each device, whatever the digest, so replies to two different
  // requests cannot be kept side by side.
  Status PutWriteReply(const std::string& device, const std::string& digest, int64_t at,
                       const KeptReply& reply) override;

  Result<std::optional<ValidationCode>> FindCode(int64_t product_id,
                                                 const std::string& purpose) override;
  // The SQLite key is product and purpose together, so codes for two purposes can coexist, but not
  // two for the same one.
  Status PutCode(const ValidationCode& code) override;
  Status DeleteCode(int64_t product_id, const std::string& purpose) override;

  Result<int64_t> InsertOutbox(const OutboxMessage& message) override;
  Result<std::vector<OutboxMessage>> ListOutbox(int64_t after_id) override;
  Result<std::vector<OutboxMessage>> TakeOutbox(const std::string& channel, int64_t now,
                                                int64_t taken_until, int limit) override;
  Status MarkOutboxSent(int64_t id, int64_t at) override;

  Result<std::optional<std::string>> GetSetting(const std::string& key) override;
  Status SetSetting(const std::string& key, const std::string& value) override;

  // The addition belongs to the transaction: work that returns false to undo its other changes
  // loses the count too.
  Result<int64_t> AddToCounter(const std::string& key, int64_t amount, int64_t now,
                               int64_t window) override;
  Result<int64_t> CounterValue(const std::string& key, int64_t now) override;
  Status ClearCounter(const std::string& key) override;
  Status DeleteExpiredSessions(int64_t idle_before, int64_t login_before) override;
  Status PutContactChange(const ContactChange& change) override;
  Result<std::optional<ContactChange>> FindContactChange(const std::string& token_digest) override;
  Status DeleteContactChange(const std::string& token_digest) override;

 private:
  Result<PlateLookup> LookUpPlateStepByStep(const std::string& finger, const std::string& plate,
                                            const PeriodRanges& ranges,
                                            const RangeOfProduct& range_of);

  Connection& connection_;
};

}  // namespace zserver
