// "getproducts.php": "findplate" (any company's products for a plate),
// "findplatefleet" (the fleet's own check) and, without a command, the car
// stock of the session's company.
#include <algorithm>

#include "endpoints/common.h"
#include "endpoints/gift_lists.h"
#include "endpoints/product_endpoints.h"
#include "endpoints/product_view.h"

namespace zserver {
namespace {

Reply NoProduct() { return Reply::Refusal(status::kNotFound, "no product for this plate"); }

// Valid products first, then the most washes left.
void SortForService(std::vector<ProductView>& views) {
  // The stable sort keeps the store's order among equals. Example: valid with 3 left, invalid with
  // 10 and valid with 7 become valid 7, valid 3, invalid 10.
  std::stable_sort(views.begin(), views.end(), [](const ProductView& a, const ProductView& b) {
    if (a.Valid() != b.Valid()) return a.Valid();
    return a.WashesLeft() > b.WashesLeft();
  });
}

// Contacts go whole only to the product's own company and to company "1";
// a private customer (a device without a company) sees them masked.
ContactView ContactViewFor(const std::optional<SessionUser>& session, const ProductRecord& p) {
  if (!session || !session->company) return ContactView::kMasked;
  if (session->company->id == kAdminCompanyId || session->company->id == p.company_id)
    return ContactView::kWhole;
  return ContactView::kHidden;
}

nlohmann::json ProductList(const std::vector<ProductView>& views,
                           const std::optional<SessionUser>& session) {
  nlohmann::json list = nlohmann::json::array();
  for (const ProductView& v : views) list.push_back(ProductJson(v, ContactViewFor(session, v.product)));
  return list;
}

// Which of the plate's products a lookup may see: a car wash or the
// administrator sees all; a fleet its own vehicles (its gifts are no vehicle
// of its own: the plate may still be added); a device without a login only
// the personal products, without their contact details.
bool Visible(const std::optional<SessionUser>& session, const ProductRecord& p) {
  // Has to come first: the lines below read the session and its company, which may both be absent.
  if (!session || !session->company) return p.company_id == kAdminCompanyId && !p.IsGift();
  if (session->IsSuperAdmin() || session->IsCarWash()) return true;
  return p.company_id == session->company->id && !p.IsGift();
}

// The products of the session's own company (or of any, for company "1").
nlohmann::json OwnProductList(const std::vector<ProductView>& views) {
  nlohmann::json list = nlohmann::json::array();
  for (const ProductView& v : views) list.push_back(ProductJson(v, ContactView::kWhole));
  return list;
}

// The most frequent request: the session and everything shown are read at once.
TxReply FindPlate(Dataset& dataset, Store& store, const Form& form) {
  std::string plate;
  ZS_FIELD(ReadAnyPlate(form, plate));
  std::string finger = form.Get("finger");
  CivilTime now = ToLocalCivil(dataset.clock.BusinessNow());
  ZS_TRY(found, store.LookUpPlate(finger, plate, PeriodRangesAt(now), PeriodRangeOf));
  ZS_TRY(session, CheckSession(store, finger, found.session, dataset.clock.RealNow()));
  std::vector<ProductView> views;
  for (const PlateProduct& p : found.products)
    if (Visible(session, p.product)) views.push_back(ViewOfPlateProduct(p));
  if (views.empty()) return Commit(NoProduct());
  SortForService(views);
  return Commit(Reply::Ok({{"products", ProductList(views, session)},
                           {"default", DefaultJson(views.front().default_product)}}));
}

TxReply FindPlateFleet(Dataset& dataset, Store& store, const Form& form, SessionUser& session,
                       int64_t company_id) {
  std::string plate;
  ZS_FIELD(ReadPlate(form, *session.company, plate));
  ZS_TRY(all, store.ProductsByPlate(plate));
  std::vector<ProductRecord> own;
  for (const ProductRecord& p : all)
    if (p.company_id == company_id && !p.IsGift()) own.push_back(p);
  if (!own.empty()) {
    ZS_TRY(views, BuildProductViews(store, own, ToLocalCivil(dataset.clock.BusinessNow())));
    // Every product here is the company's own: each view holds its default.
    return Commit(Reply::Ok({{"products", OwnProductList(views)},
                             {"default", DefaultJson(views.front().default_product)}}));
  }
  if (all.empty()) return Commit(NoProduct());
  GiftLists gifts = DescribeGifts(all);
  const ProductRecord* other_fleet = nullptr;
  const ProductRecord* personal = nullptr;
  const ProductRecord* any_gift = nullptr;
  for (const ProductRecord& p : all) {
    if (p.IsGift()) {
      if (!any_gift) any_gift = &p;
    } else if (p.company_id == kAdminCompanyId) {
      if (!personal) personal = &p;
    } else if (!other_fleet) {
      other_fleet = &p;
    }
  }
  if (other_fleet) {
    return Commit(Reply::Json({{"code", status::kAlreadyExists},
                               {"message", "another company holds this plate"},
                               {"ownerid", other_fleet->company_id},
                               {"gifts", gifts.gifts},
                               {"backup", gifts.backup}}));
  }
  int64_t owner = personal ? kAdminCompanyId : any_gift->company_id;
  return Commit(Reply::Json({{"code", status::kNotFound},
                             {"message", "the plate is known without a product of this company"},
                             {"extracode", "EXISTING"},
                             {"ownerid", owner},
                             {"gifts", gifts.gifts},
                             {"backup", gifts.backup}}));
}

TxReply CarStock(Dataset& dataset, Store& store, int64_t company_id) {
  ZS_TRY(products, store.ProductsOfCompany(company_id));
  std::vector<ProductRecord> stock;
  for (const ProductRecord& p : products)
    if (!p.IsGift()) stock.push_back(p);
  ZS_TRY(views, BuildProductViews(store, stock, ToLocalCivil(dataset.clock.BusinessNow())));
  ZS_TRY(def, FindDefaultProduct(store, company_id));
  return Commit(Reply::Ok({{"products", OwnProductList(views)}, {"default", DefaultJson(def)}}));
}

}  // namespace

Reply GetProducts(Dataset& dataset, const Form& form) {
  std::string command = form.Get("command");
  return InReadTransaction(dataset, [&](Store& store) -> TxReply {
    // Handled before the session is required, because this lookup is open to devices without a
    // login.
    if (command == "findplate") return FindPlate(dataset, store, form);
    if (command != "findplatefleet" && !command.empty())
      return Rollback(BadField("command", "expected findplate, findplatefleet or none"));
    ZS_SESSION(session, store, dataset, form);
    int64_t company_id = 0;
    ZS_FIELD(ReadId(form, "companyid", company_id));
    // The company number comes from the form, so it is checked against the session before either
    // command uses it.
    if (!session.MayNameCompany(company_id))
      return Commit(NotAllowed("not this session's company"));
    if (command.empty()) return CarStock(dataset, store, company_id);
    // Stands after the car stock, which is open to other kinds of session as well.
    if (!session.IsFleet() && !session.IsSuperAdmin())
      return Commit(NotAllowed("only a fleet checks its plates"));
    return FindPlateFleet(dataset, store, form, session, company_id);
  });
}

}  // namespace zserver
