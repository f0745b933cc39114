// The storage seam: every request runs its reads and writes on one Store
// inside one transaction. SQLite and PostgreSQL implement it; another backend
// only has to implement these two interfaces.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/periods.h"
#include "domain/records.h"
#include "util/result.h"

namespace zserver {

// The version of the tables that this server makes and reads, on every
// backend. An older database is migrated on opening; a newer one is refused.
inline constexpr int64_t kSchemaVersion = 9;
// A delivery that failed or timed out may have reached the mail server after
// all: a message is taken again, but this many times at most.
inline constexpr int64_t kOutboxAttempts = 5;

// The ranges of creation dates of the periods "1" to "7" that contain one moment.
using PeriodRanges = std::array<TimeRange, 7>;

// Which of the ranges counts for a product with its company's default product.
using RangeOfProduct =
    std::function<size_t(const ProductRecord& product, const std::optional<ProductRecord>& def)>;

// A product of a plate with what its lookup shows: its company (none when the
// company is gone), that company's default product, and its washes: all of
// them, the latest date (empty when never washed) and those in its range.
struct PlateProduct {
  ProductRecord product;
  std::optional<CompanyRecord> company;
  std::optional<ProductRecord> default_product;
  int64_t total = 0;
  std::string last;
  int64_t in_range = 0;
};

// What the lookup of a plate reads: the device's session with its user and
// company, and the plate's products by id.
struct PlateLookup {
  std::optional<SessionOfUser> session;
  std::vector<PlateProduct> products;
};

// All operations of one transaction. On a storage failure an operation
// returns an error; the caller then gives up and the transaction rolls back.
class Store {
 public:
  virtual ~Store() = default;

  // Companies
  virtual Result<std::optional<CompanyRecord>> FindCompany(int64_t id) = 0;
  // The company with its default product, in one query.
  virtual Result<std::optional<CompanyWithDefault>> FindCompanyWithDefault(int64_t id) = 0;
  virtual Result<std::vector<CompanyRecord>> ListCompanies() = 0;
  virtual Result<int64_t> InsertCompany(const CompanyRecord& company) = 0;
  virtual Status UpdateCompany(const CompanyRecord& company) = 0;
  virtual Result<int64_t> CountCompaniesOfType(const std::string& type) = 0;

  // Users
  virtual Result<std::optional<UserRecord>> FindUserByName(const std::string& username) = 0;
  virtual Result<std::optional<UserRecord>> FindUser(int64_t id) = 0;
  virtual Result<std::vector<UserRecord>> ListUsers() = 0;
  virtual Result<int64_t> InsertUser(const UserRecord& user) = 0;
  virtual Status UpdateUser(const UserRecord& user) = 0;

  // Device sessions, one per device identifier
  virtual Result<std::optional<SessionRecord>> FindSession(const std::string& finger) = 0;
  // The session with its user and company in one query.
  virtual Result<std::optional<SessionOfUser>> FindSessionOfUser(const std::string& finger) = 0;
  virtual Status PutSession(const SessionRecord& session) = 0;
  virtual Status DeleteSession(const std::string& finger) = 0;

  // The session of `finger` and the products of `plate` with their
  // companies, defaults and washes in ranges[range_of(product, default)], in
  // one query where a query costs a round trip.
  virtual Result<PlateLookup> LookUpPlate(const std::string& finger, const std::string& plate,
                                          const PeriodRanges& ranges,
                                          const RangeOfProduct& range_of) = 0;

  // Products
  virtual Result<std::optional<ProductRecord>> FindProduct(int64_t id) = 0;
  // The same, keeping the product's row from other writers (and from other
  // callers of this) until the transaction ends.
  virtual Result<std::optional<ProductRecord>> FindProductForUpdate(int64_t id) = 0;
  virtual Result<std::vector<ProductRecord>> ProductsByPlate(const std::string& plate) = 0;
  virtual Result<std::vector<ProductRecord>> ProductsOfCompany(int64_t company_id) = 0;
  // The first of the company's products with the default plate.
  virtual Result<std::optional<ProductRecord>> DefaultProductOf(int64_t company_id) = 0;
  virtual Result<std::vector<ProductRecord>> ListProducts() = 0;
  virtual Result<int64_t> InsertProduct(const ProductRecord& product) = 0;
  virtual Status UpdateProduct(const ProductRecord& product) = 0;
  virtual Status DeleteProduct(int64_t id) = 0;

  // Washes
  virtual Result<int64_t> InsertService(const ServiceRecord& service) = 0;
  // The counts and the latest date of a product's washes, in one query.
  virtual Result<ProductWashes> WashesOfProduct(int64_t product_id, const std::string& begin,
                                                const std::string& end) = 0;
  virtual Result<std::vector<ServiceRecord>> ServicesOfOwner(int64_t company_id, int limit) = 0;
  virtual Result<WashTotals> StationTotals(int64_t provider_company_id, const std::string& begin,
                                           const std::string& end) = 0;

  // The last reply of a wash recording, for the repeat protection
  virtual Result<std::optional<std::string>> FindRecentServiceReply(const std::string& finger,
                                                                    int64_t product_id,
                                                                    int64_t not_before) = 0;
  virtual Status PutServiceReply(const std::string& finger, int64_t product_id, int64_t at,
                                 const std::string& reply) = 0;

  // The reply of a device's last write, with the digest of its endpoint and
  // form, for the repeat protection of writes: one per device, the last.
  virtual Result<std::optional<KeptReply>> FindRecentWriteReply(const std::string& device,
                                                                const std::string& digest,
                                                                int64_t not_before) = 0;
  virtual Status PutWriteReply(const std::string& device, const std::string& digest, int64_t at,
                               const KeptReply& reply) = 0;

  // Validation codes, one per product and purpose
  virtual Result<std::optional<ValidationCode>> FindCode(int64_t product_id,
                                                         const std::string& purpose) = 0;
  virtual Status PutCode(const ValidationCode& code) = 0;
  virtual Status DeleteCode(int64_t product_id, const std::string& purpose) = 0;

  // Outbox of SMS and e-mail
  virtual Result<int64_t> InsertOutbox(const OutboxMessage& message) = 0;
  virtual Result<std::vector<OutboxMessage>> ListOutbox(int64_t after_id) = 0;
  // Takes up to `limit` messages of `channel` that are neither sent nor
  // taken by another sender since `now`, nor taken kOutboxAttempts times
  // already, and keeps them taken until `taken_until`, so that no two senders
  // deliver the same message. Each taking counts as an attempt.
  virtual Result<std::vector<OutboxMessage>> TakeOutbox(const std::string& channel, int64_t now,
                                                        int64_t taken_until, int limit) = 0;
  virtual Status MarkOutboxSent(int64_t id, int64_t at) = 0;

  // Plain settings: maintenance, prices, multipliers
  virtual Result<std::optional<std::string>> GetSetting(const std::string& key) = 0;
  virtual Status SetSetting(const std::string& key, const std::string& value) = 0;

  // ---- Abuse limits, expired sessions and confirmation links ----

  // Event counters by key ("login-user:NAME", "messages:42", ...). Adds
  // `amount` to the counter and returns its new count. A counter lasts
  // `window` seconds from its first event and then starts again from zero.
  // Must be atomic against concurrent transactions on the same key (one
  // upsert); counters whose window ended may be removed by any call.
  virtual Result<int64_t> AddToCounter(const std::string& key, int64_t amount, int64_t now,
                                       int64_t window) = 0;
  // The count of a live counter; 0 when there is none or its window ended.
  virtual Result<int64_t> CounterValue(const std::string& key, int64_t now) = 0;
  virtual Status ClearCounter(const std::string& key) = 0;

  // Removes every session last seen before `idle_before` or opened before
  // `login_before`.
  virtual Status DeleteExpiredSessions(int64_t idle_before, int64_t login_before) = 0;

  // Pending contact changes by token digest; a new one replaces the pending
  // change of the same product and field.
  virtual Status PutContactChange(const ContactChange& change) = 0;
  virtual Result<std::optional<ContactChange>> FindContactChange(const std::string& token_digest) = 0;
  virtual Status DeleteContactChange(const std::string& token_digest) = 0;
};

// The error of a Store method that would write inside TransactRead, where
// the backend refuses writes; the work is then run again inside Transact.
inline constexpr const char* kWriteInReadTransaction = "a write in a read-only transaction";

class Repository {
 public:
  virtual ~Repository() = default;

  // Runs `work` in one transaction: committed when it returns true, rolled
  // back when it returns false or a storage step failed. Returns an error when
  // the transaction could not be opened or committed. A backend that runs
  // transactions side by side may run `work` again after a conflict with
  // another transaction: `work` keeps no effect outside the Store but what
  // its last run left.
  virtual Status Transact(const std::function<bool(Store&)>& work) = 0;

  // Runs `work`, which normally only reads, without waiting for writers where
  // the backend can: on a snapshot of the data. Should it write after all,
  // the backend runs it again inside Transact, so `work` must not act outside
  // the store before it knows its result. The default simply uses Transact.
  virtual Status TransactRead(const std::function<bool(Store&)>& work) { return Transact(work); }

  // Runs `work` as Transact does, for work that first locks the rows whose
  // reads decide its writes (Store::FindProductForUpdate) and reads what they
  // guard only after that. A backend that runs transactions side by side may
  // then keep them in turn by those locks alone, without checks that also
  // stop unrelated writes. The default simply uses Transact.
  virtual Status TransactLocking(const std::function<bool(Store&)>& work) { return Transact(work); }
};

// Opens (creating when needed) the SQLite database at `path` in WAL mode.
Result<std::unique_ptr<Repository>> OpenSqliteRepository(const std::string& path);

// Opens a PostgreSQL database ("postgresql://..." or a libpq connection
// string) with a pool of up to `connections` connections, creating or
// migrating its tables.
Result<std::unique_ptr<Repository>> OpenPostgresRepository(const std::string& conninfo,
                                                           int connections);

// True when `db` names a PostgreSQL database rather than a SQLite file.
bool IsPostgresAddress(const std::string& db);
// `db` to print: the password of a PostgreSQL address replaced by "***".
std::string DatabaseForLog(const std::string& db);

// The backend that `db` names: PostgreSQL for "postgresql://..." and
// "postgres://...", else a SQLite file.
Result<std::unique_ptr<Repository>> OpenRepository(const std::string& db, int connections = 1);

}  // namespace zserver
