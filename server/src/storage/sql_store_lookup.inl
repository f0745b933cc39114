// The lookup of a plate. Where a round trip to the database costs more than
// a larger plan (a server), it is read in one query, however many products
// the plate has; otherwise (in-process) in a few small ones, which need no
// temporary tables.
#include <algorithm>
#include <map>

#include "storage/sql_store.h"

namespace zserver {
namespace {

// "a, b, c" as "t.a, t.b, t.c".
std::string ColumnsOf(const char* columns, const std::string& table) {
  std::string out = table + ".";
  for (const char* c = columns; *c; ++c) {
    out += *c;
    if (*c == ' ') out += table + ".";
  }
  return out;
}

// The columns' places in a row of the lookup.
constexpr int kSessionAt = 0;
constexpr int kUserAt = 4;
constexpr int kUserCompanyAt = 9;
constexpr int kProductAt = 23;
constexpr int kCompanyAt = 41;
constexpr int kDefaultAt = 55;
constexpr int kWashesAt = 73;

// The counts of the washes of a product: all of them and the latest date,
// which the database keeps with every wash, and those in each of 7 ranges
// (two parameters each), counted on the product and date index, so that no
// count walks the product's whole history.
std::string WashCounts() {
  std::string counts = "COALESCE(pw.total, 0) AS total, pw.last AS last";
  for (int i = 1; i <= 7; ++i) {
    counts += ", (SELECT COUNT(*) FROM services WHERE product_id = p.id AND creationdate >= ? AND "
              "creationdate < ?) AS r" +
              std::to_string(i);
  }
  return counts;
}

// One row per product of the plate (one without a product when there is
// none), each with the session's columns, in no particular order; the washes
// of each product are counted on their index.
std::string PlateLookupSql() {
  return "SELECT s.finger, s.user_id, s.login_at, s.last_seen, "
         "u.id, u.username, u.password_hash, u.company_id, u.role, " +
         ColumnsOf(kCompanyColumns, "c") + ", " + ColumnsOf(kProductColumns, "p") + ", " +
         ColumnsOf(kCompanyColumns, "pc") + ", " + ColumnsOf(kProductColumns, "d") +
         ", w.* "
         "FROM (SELECT 1 AS one) one "
         "LEFT JOIN sessions s ON s.finger = ? "
         "LEFT JOIN users u ON u.id = s.user_id "
         "LEFT JOIN companies c ON c.id = u.company_id "
         "LEFT JOIN products p ON p.plate = ? "
         "LEFT JOIN companies pc ON pc.id = p.company_id "
         "LEFT JOIN products d ON d.id = "
         "(SELECT MIN(x.id) FROM products x WHERE x.company_id = p.company_id AND x.plate = ?) "
         "LEFT JOIN product_washes pw ON pw.product_id = p.id "
         "LEFT JOIN LATERAL (SELECT " +
         WashCounts() + ") w ON true";
}

}  // namespace

template <class Backend>
Result<PlateLookup> SqlStore<Backend>::LookUpPlate(const std::string& finger,
                                                   const std::string& plate,
                                                   const PeriodRanges& ranges,
                                                   const RangeOfProduct& range_of) {
  if constexpr (!Backend::kLookupInOneQuery)
    return LookUpPlateStepByStep(finger, plate, ranges, range_of);
  static const std::string sql = PlateLookupSql();
  Statement s(connection_, sql);
  s.Bind(1, finger).Bind(2, plate).Bind(3, std::string(kDefaultPlate));
  int next = 4;
  for (const TimeRange& range : ranges) {
    s.Bind(next, range.begin).Bind(next + 1, range.end);
    next += 2;
  }
  PlateLookup found;
  bool first = true;
  while (s.Step()) {
    if (first && !s.IsNull(kSessionAt)) {
      SessionOfUser session;
      session.session = SessionRecord{s.Text(kSessionAt), s.Int(kSessionAt + 1),
                                      s.Int(kSessionAt + 2), s.Int(kSessionAt + 3)};
      if (!s.IsNull(kUserAt)) session.user = ReadUser(s, kUserAt);
      if (!s.IsNull(kUserCompanyAt)) session.company = ReadCompany(s, kUserCompanyAt);
      found.session = std::move(session);
    }
    first = false;
    if (s.IsNull(kProductAt)) continue;
    PlateProduct p;
    p.product = ReadProduct(s, kProductAt);
    if (!s.IsNull(kCompanyAt)) p.company = ReadCompany(s, kCompanyAt);
    if (!s.IsNull(kDefaultAt)) p.default_product = ReadProduct(s, kDefaultAt);
    p.total = s.Int(kWashesAt);
    p.last = s.Text(kWashesAt + 1);
    size_t range = range_of(p.product, p.default_product);
    if (range >= ranges.size()) return Error{"no such range of washes"};
    p.in_range = s.Int(kWashesAt + 2 + static_cast<int>(range));
    found.products.push_back(std::move(p));
  }
  if (s.failed()) return Error{s.error()};
  std::sort(found.products.begin(), found.products.end(),
            [](const PlateProduct& a, const PlateProduct& b) { return a.product.id < b.product.id; });
  return found;
}

template <class Backend>
Result<PlateLookup> SqlStore<Backend>::LookUpPlateStepByStep(const std::string& finger,
                                                             const std::string& plate,
                                                             const PeriodRanges& ranges,
                                                             const RangeOfProduct& range_of) {
  PlateLookup found;
  auto session = FindSessionOfUser(finger);
  if (!session) return Error{session.error()};
  found.session = std::move(session.value());
  auto products = ProductsByPlate(plate);
  if (!products) return Error{products.error()};
  // Each company once: none when it is gone, with its default product.
  std::map<int64_t, std::pair<std::optional<CompanyRecord>, std::optional<ProductRecord>>> companies;
  for (ProductRecord& product : products.value()) {
    auto known = companies.find(product.company_id);
    if (known == companies.end()) {
      auto company = FindCompanyWithDefault(product.company_id);
      if (!company) return Error{company.error()};
      std::pair<std::optional<CompanyRecord>, std::optional<ProductRecord>> entry;
      if (company.value()) {
        entry = {company.value()->company, company.value()->default_product};
      } else {
        auto def = DefaultProductOf(product.company_id);
        if (!def) return Error{def.error()};
        entry.second = def.value();
      }
      known = companies.emplace(product.company_id, std::move(entry)).first;
    }
    PlateProduct p;
    p.company = known->second.first;
    p.default_product = known->second.second;
    size_t range = range_of(product, p.default_product);
    if (range >= ranges.size()) return Error{"no such range of washes"};
    auto washes = WashesOfProduct(product.id, ranges[range].begin, ranges[range].end);
    if (!washes) return Error{washes.error()};
    p.total = washes.value().total;
    p.last = washes.value().last;
    p.in_range = washes.value().in_range;
    p.product = std::move(product);
    found.products.push_back(std::move(p));
  }
  return found;
}

}  // namespace zserver
