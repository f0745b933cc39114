// Products, washes and the repeat protection of wash recordings and writes.
#include "storage/sql_rows.h"
#include "storage/sql_store.h"

namespace zserver {
namespace {

constexpr const char* kProductColumns =
    "id, company_id, plate, category, servicetype, producttype, period, maxservices, email, "
    "phonenr, service1, service2, service3, service4, platetype, gift_left, gift_text, valid";

// The same columns of the products table named `table` in a join.
std::string ProductColumnsOf(const std::string& table) {
  std::string out = table + ".";
  for (const char* c = kProductColumns; *c; ++c) {
    out += *c;
    if (*c == ' ') out += table + ".";
  }
  return out;
}

// Reads the columns of kProductColumns from column `first` on.
template <class Statement>
ProductRecord ReadProduct(const Statement& s, int first = 0) {
  ProductRecord p;
  p.id = s.Int(first);
  p.company_id = s.Int(first + 1);
  p.plate = s.Text(first + 2);
  p.category = s.Text(first + 3);
  p.servicetype = s.Text(first + 4);
  p.producttype = s.Text(first + 5);
  p.period = s.Text(first + 6);
  p.maxservices = s.Text(first + 7);
  p.email = s.Text(first + 8);
  p.phonenr = s.Text(first + 9);
  p.service1 = s.Int(first + 10);
  p.service2 = s.Int(first + 11);
  p.service3 = s.Int(first + 12);
  p.service4 = s.Int(first + 13);
  p.platetype = s.Text(first + 14);
  p.gift_left = s.Int(first + 15);
  p.gift_text = s.Text(first + 16);
  p.valid = s.Text(first + 17);
  return p;
}

template <class Statement>
void BindProduct(Statement& s, const ProductRecord& p) {
  s.Bind(1, p.company_id)
      .Bind(2, p.plate)
      .Bind(3, p.category)
      .Bind(4, p.servicetype)
      .Bind(5, p.producttype)
      .Bind(6, p.period)
      .Bind(7, p.maxservices)
      .Bind(8, p.email)
      .Bind(9, p.phonenr)
      .Bind(10, p.service1)
      .Bind(11, p.service2)
      .Bind(12, p.service3)
      .Bind(13, p.service4)
      .Bind(14, p.platetype)
      .Bind(15, p.gift_left)
      .Bind(16, p.gift_text)
      .Bind(17, p.valid);
}

template <class Statement>
Result<std::vector<ProductRecord>> ReadProducts(Statement& s) {
  std::vector<ProductRecord> out;
  while (s.Step()) out.push_back(ReadProduct(s));
  if (s.failed()) return Error{s.error()};
  return out;
}

}  // namespace

template <class Backend>
Result<std::optional<ProductRecord>> SqlStore<Backend>::FindProduct(int64_t id) {
  Statement s(connection_,
              std::string("SELECT ") + kProductColumns + " FROM products WHERE id = ?");
  s.Bind(1, id);
  std::optional<ProductRecord> found;
  if (s.Step()) found = ReadProduct(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::optional<ProductRecord>> SqlStore<Backend>::FindProductForUpdate(int64_t id) {
  Statement s(connection_, std::string("SELECT ") + kProductColumns +
                               " FROM products WHERE id = ?" + Backend::kLockRows);
  s.Bind(1, id);
  std::optional<ProductRecord> found;
  if (s.Step()) found = ReadProduct(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::vector<ProductRecord>> SqlStore<Backend>::ProductsByPlate(const std::string& plate) {
  Statement s(connection_, std::string("SELECT ") + kProductColumns +
                               " FROM products WHERE plate = ? ORDER BY id");
  s.Bind(1, plate);
  return ReadProducts(s);
}

template <class Backend>
Result<std::vector<ProductRecord>> SqlStore<Backend>::ProductsOfCompany(int64_t company_id) {
  Statement s(connection_, std::string("SELECT ") + kProductColumns +
                               " FROM products WHERE company_id = ? ORDER BY id");
  s.Bind(1, company_id);
  return ReadProducts(s);
}

template <class Backend>
Result<std::optional<ProductRecord>> SqlStore<Backend>::DefaultProductOf(int64_t company_id) {
  Statement s(connection_, std::string("SELECT ") + kProductColumns +
                               " FROM products WHERE company_id = ? AND plate = ? ORDER BY id LIMIT 1");
  s.Bind(1, company_id).Bind(2, std::string(kDefaultPlate));
  std::optional<ProductRecord> found;
  if (s.Step()) found = ReadProduct(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::optional<CompanyWithDefault>> SqlStore<Backend>::FindCompanyWithDefault(int64_t id) {
  static const std::string sql =
      "SELECT c.id, c.type, c.name, c.displayname, c.phonenumber, c.alphanum, c.restriction, "
      "c.canseestats, c.parameters, c.periodlimitator, c.valid, c.invalidhours, "
      "c.invalidphotohours, c.sms_day, " +
      ProductColumnsOf("p") +
      " FROM companies c LEFT JOIN products p ON p.id = "
      "(SELECT MIN(d.id) FROM products d WHERE d.company_id = c.id AND d.plate = ?) "
      "WHERE c.id = ?";
  Statement s(connection_, sql);
  s.Bind(1, std::string(kDefaultPlate)).Bind(2, id);
  std::optional<CompanyWithDefault> found;
  if (s.Step()) {
    found.emplace();
    found->company = ReadCompany(s);
    if (!s.IsNull(14)) found->default_product = ReadProduct(s, 14);
  }
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::vector<ProductRecord>> SqlStore<Backend>::ListProducts() {
  Statement s(connection_, std::string("SELECT ") + kProductColumns + " FROM products ORDER BY id");
  return ReadProducts(s);
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::InsertProduct(const ProductRecord& product) {
  Statement s(connection_,
              "INSERT INTO products (company_id, plate, category, servicetype, producttype, "
              "period, maxservices, email, phonenr, service1, service2, service3, service4, "
              "platetype, gift_left, gift_text, valid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
              "RETURNING id");
  BindProduct(s, product);
  return InsertedId(s);
}

template <class Backend>
Status SqlStore<Backend>::UpdateProduct(const ProductRecord& product) {
  Statement s(connection_,
              "UPDATE products SET company_id=?, plate=?, category=?, servicetype=?, "
              "producttype=?, period=?, maxservices=?, email=?, phonenr=?, service1=?, "
              "service2=?, service3=?, service4=?, platetype=?, gift_left=?, gift_text=?, "
              "valid=? WHERE id=?");
  BindProduct(s, product);
  s.Bind(18, product.id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Status SqlStore<Backend>::DeleteProduct(int64_t id) {
  Statement s(connection_, "DELETE FROM products WHERE id = ?");
  s.Bind(1, id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::InsertService(const ServiceRecord& v) {
  Statement s(connection_,
              "INSERT INTO services (product_id, owner_company_id, provider_company_id, "
              "provider_name, plate, servicetype, producttype, inputtype, creationdate, gift, "
              "price) VALUES (?,?,?,?,?,?,?,?,?,?,?) RETURNING id");
  s.Bind(1, v.product_id)
      .Bind(2, v.owner_company_id)
      .Bind(3, v.provider_company_id)
      .Bind(4, v.provider_name)
      .Bind(5, v.plate)
      .Bind(6, v.servicetype)
      .Bind(7, v.producttype)
      .Bind(8, v.inputtype)
      .Bind(9, v.creationdate)
      .Bind(10, static_cast<int64_t>(v.gift ? 1 : 0))
      .Bind(11, v.price);
  // The database adds the wash to the product's kept total and latest date
  // itself, in the same statement (the trigger "services_counted").
  return InsertedId(s);
}

template <class Backend>
Result<ProductWashes> SqlStore<Backend>::WashesOfProduct(int64_t product_id,
                                                         const std::string& begin,
                                                         const std::string& end) {
  // The total and the latest date are kept by the database with every wash
  // (the trigger "services_counted"); the washes of the range are
  // counted through the index on the product and the date, a walk as long as
  // the range's washes, which the allowance bounds, however long the history.
  Statement s(connection_,
              "SELECT COUNT(*), "
              "COALESCE((SELECT total FROM product_washes WHERE product_id = ?), 0), "
              "COALESCE((SELECT last FROM product_washes WHERE product_id = ?), '') "
              "FROM services WHERE product_id = ? AND creationdate >= ? AND creationdate < ?");
  s.Bind(1, product_id).Bind(2, product_id).Bind(3, product_id).Bind(4, begin).Bind(5, end);
  ProductWashes washes;
  if (s.Step()) {
    washes.in_range = s.Int(0);
    washes.total = s.Int(1);
    washes.last = s.Text(2);
  }
  if (s.failed()) return Error{s.error()};
  return washes;
}

template <class Backend>
Result<std::vector<ServiceRecord>> SqlStore<Backend>::ServicesOfOwner(int64_t company_id,
                                                                      int limit) {
  Statement s(connection_,
              "SELECT id, product_id, owner_company_id, provider_company_id, provider_name, "
              "plate, servicetype, producttype, inputtype, creationdate, gift, price "
              "FROM services WHERE owner_company_id = ? "
              "ORDER BY creationdate DESC, id DESC LIMIT ?");
  s.Bind(1, company_id).Bind(2, static_cast<int64_t>(limit));
  std::vector<ServiceRecord> out;
  while (s.Step()) {
    ServiceRecord v;
    v.id = s.Int(0);
    v.product_id = s.Int(1);
    v.owner_company_id = s.Int(2);
    v.provider_company_id = s.Int(3);
    v.provider_name = s.Text(4);
    v.plate = s.Text(5);
    v.servicetype = s.Text(6);
    v.producttype = s.Text(7);
    v.inputtype = s.Text(8);
    v.creationdate = s.Text(9);
    v.gift = s.Int(10) != 0;
    v.price = s.Double(11);
    out.push_back(std::move(v));
  }
  if (s.failed()) return Error{s.error()};
  return out;
}

template <class Backend>
Result<WashTotals> SqlStore<Backend>::StationTotals(int64_t provider_company_id,
                                                    const std::string& begin,
                                                    const std::string& end) {
  Statement s(connection_,
              "SELECT COUNT(*), COALESCE(SUM(price), 0) FROM services "
              "WHERE provider_company_id = ? AND creationdate >= ? AND creationdate < ?");
  s.Bind(1, provider_company_id).Bind(2, begin).Bind(3, end);
  WashTotals totals;
  if (s.Step()) totals = WashTotals{s.Int(0), s.Double(1)};
  if (s.failed()) return Error{s.error()};
  return totals;
}

template <class Backend>
Result<std::optional<std::string>> SqlStore<Backend>::FindRecentServiceReply(
    const std::string& finger, int64_t product_id, int64_t not_before) {
  Statement s(connection_,
              "SELECT reply FROM service_replies WHERE finger = ? AND product_id = ? "
              "AND at >= ?");
  s.Bind(1, finger).Bind(2, product_id).Bind(3, not_before);
  std::optional<std::string> found;
  if (s.Step()) found = s.Text(0);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::PutServiceReply(const std::string& finger, int64_t product_id, int64_t at,
                                          const std::string& reply) {
  // Replies older than an hour, of any device, are of no further use. Each
  // recording removes at most 16 of them, the oldest, through the index on
  // `at`: the cost stays flat however many replies there are, and the table
  // still shrinks, as every recording adds only one.
  Statement prune(connection_, Backend::kPruneServiceReplies);
  prune.Bind(1, at - 3600);
  if (!prune.Run()) return Error{prune.error()};
  Statement s(connection_,
              "INSERT INTO service_replies (finger, product_id, at, reply) VALUES (?,?,?,?) "
              "ON CONFLICT(finger, product_id) DO UPDATE SET at=excluded.at, "
              "reply=excluded.reply");
  s.Bind(1, finger).Bind(2, product_id).Bind(3, at).Bind(4, reply);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<std::optional<KeptReply>> SqlStore<Backend>::FindRecentWriteReply(const std::string& device,
                                                                       const std::string& digest,
                                                                       int64_t not_before) {
  Statement s(connection_,
              "SELECT http_status, content_type, body, code FROM write_replies "
              "WHERE device = ? AND digest = ? AND at >= ?");
  s.Bind(1, device).Bind(2, digest).Bind(3, not_before);
  std::optional<KeptReply> found;
  if (s.Step()) found = KeptReply{static_cast<int>(s.Int(0)), s.Text(1), s.Text(2), s.Text(3)};
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::PutWriteReply(const std::string& device, const std::string& digest,
                                        int64_t at, const KeptReply& reply) {
  // As with the wash replies: each write removes at most 16 replies older
  // than an hour, the oldest.
  Statement prune(connection_, Backend::kPruneWriteReplies);
  prune.Bind(1, at - 3600);
  if (!prune.Run()) return Error{prune.error()};
  Statement s(connection_,
              "INSERT INTO write_replies (device, digest, at, http_status, content_type, body, code) "
              "VALUES (?,?,?,?,?,?,?) ON CONFLICT(device) DO UPDATE SET digest=excluded.digest, "
              "at=excluded.at, http_status=excluded.http_status, "
              "content_type=excluded.content_type, body=excluded.body, code=excluded.code");
  s.Bind(1, device).Bind(2, digest).Bind(3, at).Bind(4, static_cast<int64_t>(reply.http_status))
      .Bind(5, reply.content_type).Bind(6, reply.body).Bind(7, reply.code);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

}  // namespace zserver
