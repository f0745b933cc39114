// The lookup of a plate, read in one query: the answer to a plate lookup is
// one round trip to a database server, however many products the plate has.
#include <algorithm>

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

// One row per product of the plate (one without a product when there is
// none), each with the session's columns, in no particular order. With
// `lateral`, the washes of each product are counted on their own; without,
// those of all the plate's products in one pass.
std::string PlateLookupSql(bool lateral) {
  std::string counts = "COUNT(*) AS total, MAX(creationdate) AS last";
  for (int i = 1; i <= 7; ++i) {
    counts += lateral ? ", COUNT(*) FILTER (WHERE creationdate >= ? AND creationdate < ?) AS r"
                      : ", SUM(CASE WHEN creationdate >= ? AND creationdate < ? THEN 1 ELSE 0 END) AS r";
    counts += std::to_string(i);
  }
  std::string washes =
      lateral ? "LEFT JOIN LATERAL (SELECT " + counts +
                    " FROM services WHERE product_id = p.id) w ON true"
              : "LEFT JOIN (SELECT product_id, " + counts +
                    " FROM services WHERE product_id IN (SELECT id FROM products WHERE plate = ?) "
                    "GROUP BY product_id) w ON w.product_id = p.id";
  return "SELECT s.finger, s.user_id, s.login_at, s.last_seen, "
         "u.id, u.username, u.password_hash, u.company_id, u.role, " +
         ColumnsOf(kCompanyColumns, "c") + ", " + ColumnsOf(kProductColumns, "p") + ", " +
         ColumnsOf(kCompanyColumns, "pc") + ", " + ColumnsOf(kProductColumns, "d") +
         ", w.total, w.last, w.r1, w.r2, w.r3, w.r4, w.r5, w.r6, w.r7 "
         "FROM (SELECT 1 AS one) one "
         "LEFT JOIN sessions s ON s.finger = ? "
         "LEFT JOIN users u ON u.id = s.user_id "
         "LEFT JOIN companies c ON c.id = u.company_id "
         "LEFT JOIN products p ON p.plate = ? "
         "LEFT JOIN companies pc ON pc.id = p.company_id "
         "LEFT JOIN products d ON d.id = "
         "(SELECT MIN(x.id) FROM products x WHERE x.company_id = p.company_id AND x.plate = ?) " +
         washes;
}

}  // namespace

template <class Backend>
Result<PlateLookup> SqlStore<Backend>::LookUpPlate(const std::string& finger,
                                                   const std::string& plate,
                                                   const PeriodRanges& ranges) {
  static const std::string sql = PlateLookupSql(Backend::kLateralJoins);
  Statement s(connection_, sql);
  s.Bind(1, finger).Bind(2, plate).Bind(3, std::string(kDefaultPlate));
  int next = 4;
  for (const TimeRange& range : ranges) {
    s.Bind(next, range.begin).Bind(next + 1, range.end);
    next += 2;
  }
  if (!Backend::kLateralJoins) s.Bind(next, plate);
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
    for (int i = 0; i < 7; ++i) p.in_range[static_cast<size_t>(i)] = s.Int(kWashesAt + 2 + i);
    found.products.push_back(std::move(p));
  }
  if (s.failed()) return Error{s.error()};
  std::sort(found.products.begin(), found.products.end(),
            [](const PlateProduct& a, const PlateProduct& b) { return a.product.id < b.product.id; });
  return found;
}

}  // namespace zserver
