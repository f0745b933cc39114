// "setproduct.php": save a vehicle product (create, or update with
// "productid"), "deleteplate", "relink", "specialservice" (a gift) and
// "removegift". Only a fleet session of the named company may use it.
#include "endpoints/common.h"
#include "endpoints/product_endpoints.h"
#include "endpoints/product_view.h"
#include "endpoints/service_endpoints.h"
#include "util/text.h"

namespace zserver {
namespace {

Reply Exists(const std::string& why) { return Reply::Refusal(status::kAlreadyExists, why); }
Reply Missing(const std::string& why) { return Reply::Refusal(status::kNotFound, why); }

// The fields of the vehicle editor; absent ones keep `p`'s values.
Refused ReadProductFields(const Form& form, ProductRecord& p) {
  // Values are written straight into `p`, so a refusal can leave it half changed. Callers pass a
  // local record and store it only when this returns nullopt.
  if (auto bad = ReadCode(form, "servicetype", -1, 4, false, p.servicetype)) return bad;
  if (auto bad = ReadCode(form, "producttype", -1, 4, false, p.producttype)) return bad;
  if (auto bad = ReadCode(form, "period", 0, 7, false, p.period)) return bad;
  if (auto bad = ReadCode(form, "maxservices", 0, 20, false, p.maxservices)) return bad;
  // Has tells an absent field from an empty one: an absent category keeps the old value, an empty
  // one is still read.
  if (form.Has("category")) {
    if (auto bad = ReadText(form, "category", 64, false, p.category)) return bad;
  }
  if (form.Has("phonenumber")) {
    // Read into a local first, so that a number failing IsValidPhone never reaches `p`.
    std::string phone;
    if (auto bad = ReadText(form, "phonenumber", 20, false, phone)) return bad;
    if (!IsValidPhone(phone)) return BadField("phonenumber", "digits with an optional +");
    p.phonenr = phone;
  }
  return std::nullopt;
}

// Creates or updates the company's single default product. The search by company decides which, so
// a "productid" in the form plays no part.
TxReply SaveDefault(Store& store, const Form& form, const CompanyRecord& company) {
  if (!company.IsFleet()) return Rollback(NotAllowed("only a fleet has a default product"));
  ZS_TRY(existing, FindDefaultProduct(store, company.id));
  // Starting from the stored record keeps its id and any field the form leaves out; a company
  // without a default starts from an empty record.
  ProductRecord p = existing.value_or(ProductRecord{});
  p.company_id = company.id;
  p.plate = kDefaultPlate;
  ZS_FIELD(ReadProductFields(form, p));
  if (existing) {
    ZS_CHECK(store.UpdateProduct(p));
  } else {
    ZS_TRY(id, store.InsertProduct(p));
    p.id = id;
  }
  return Commit(Reply::Ok({{"productid", std::to_string(p.id)}}));
}

// Creates a vehicle product, or updates the one named by "productid". Outside gifts a plate may
// belong to one product across all companies, and this is checked before anything is written.
TxReply Save(Store& store, const Form& form, const CompanyRecord& company) {
  // Must come before ReadPlate, because the default marker is not a vehicle's plate and takes its
  // own path.
  if (Trim(form.Get("licenseplate")) == kDefaultPlate) return SaveDefault(store, form, company);
  std::string plate;
  ZS_FIELD(ReadPlate(form, company, plate));
  ProductRecord p;
  bool update = form.Has("productid");
  if (update) {
    int64_t id = 0;
    ZS_FIELD(ReadId(form, "productid", id));
    ZS_TRY(found, store.FindProduct(id));
    // Gifts and the default product cannot be changed through their id here; they have their own
    // commands or path.
    if (!found || found->company_id != company.id || found->IsGift() || found->IsDefault())
      return Rollback(NotAllowed("not a product of this company"));
    p = *found;
  }
  p.company_id = company.id;
  ZS_FIELD(ReadProductFields(form, p));
  ZS_TRY(on_plate, store.ProductsByPlate(plate));
  for (const ProductRecord& other : on_plate) {
    // Gifts may share a plate with a product. Skipping the product's own row lets an update keep
    // its plate without clashing with itself.
    if (other.IsGift() || other.id == p.id) continue;
    // A plate held by kAdminCompanyId is refused here as well; "relink" is the command that takes
    // such a product over.
    return Rollback(Exists(other.company_id == company.id ? "this company has the plate already"
                                                          : "another company holds this plate"));
  }
  p.plate = plate;
  if (update) {
    ZS_CHECK(store.UpdateProduct(p));
  } else {
    ZS_TRY(id, store.InsertProduct(p));
    p.id = id;
  }
  return Commit(Reply::Ok({{"productid", std::to_string(p.id)}}));
}

// Deletes this company's ordinary products on the plate. Its gifts stay, as do other companies'
// products; gifts go through RemoveGift.
TxReply DeletePlate(Store& store, const Form& form, const CompanyRecord& company) {
  std::string plate;
  ZS_FIELD(ReadPlate(form, company, plate));
  ZS_TRY(on_plate, store.ProductsByPlate(plate));
  int deleted = 0;
  for (const ProductRecord& p : on_plate) {
    if (p.company_id != company.id || p.IsGift()) continue;
    ZS_CHECK(store.DeleteProduct(p.id));
    ++deleted;
  }
  if (deleted == 0) return Rollback(Missing("no product of this company for the plate"));
  return Commit(Reply::Ok({{"deleted", deleted}}));
}

// Moves a product on this plate from kAdminCompanyId to the calling company, instead of creating a
// second one.
TxReply Relink(Store& store, const Form& form, const CompanyRecord& company) {
  std::string plate;
  ZS_FIELD(ReadPlate(form, company, plate));
  ZS_TRY(on_plate, store.ProductsByPlate(plate));
  // Points into `on_plate`, so it is valid only as long as that list is alive and unchanged.
  const ProductRecord* personal = nullptr;
  for (const ProductRecord& p : on_plate) {
    if (p.IsGift()) continue;
    // The loop does not stop at the first match below, since a later row may show that the company
    // already has the plate, and that must still refuse.
    if (p.company_id == company.id) return Rollback(Exists("this company has the plate already"));
    if (p.company_id == kAdminCompanyId && !personal) personal = &p;
  }
  if (!personal) return Rollback(Missing("nothing to relink for this plate"));
  // Only the owner changes. The id stays the same, so whatever refers to the product by id still
  // finds it.
  ProductRecord moved = *personal;
  moved.company_id = company.id;
  ZS_CHECK(store.UpdateProduct(moved));
  return Commit(Reply::Ok({{"productid", std::to_string(moved.id)}}));
}

// The application repeats a request whose reply was lost: the same gift asked
// for again by the same device within this time is answered with the first
// one. The counter under the request's key holds that gift's id.
std::string GiftRepeatKey(const std::string& finger, const CompanyRecord& company, const ProductRecord& gift) {
  // Everything that makes two gifts differ is in the key. Device "abc", company 7, plate "xy12",
  // codes "2" and "1", 5 washes and text "hi" give "gift-repeat:abc|7|xy12|2|1|5|hi"; asking for 6
  // washes makes another key and so another gift.
  return "gift-repeat:" + finger + "|" + std::to_string(company.id) + "|" + gift.plate + "|" + gift.servicetype +
         "|" + gift.producttype + "|" + std::to_string(gift.gift_left) + "|" + gift.gift_text;
}

// Inserts a gift as a product of its own, marked by kGiftPlateType and carrying its own count of
// washes. The repeat check needs a fully filled gift, so it follows the reading of the fields.
TxReply GiveGift(Store& store, const Form& form, const CompanyRecord& company, const std::string& finger,
                 int64_t real_now) {
  if (!company.GiftsAllowed())
    return Rollback(Reply::Refusal(status::kGiftsNotAllowed, "this company may not give gifts"));
  std::string plate;
  ZS_FIELD(ReadPlate(form, company, plate));
  ProductRecord gift;
  ZS_FIELD(ReadCode(form, "servicetype", 1, 4, true, gift.servicetype));
  ZS_FIELD(ReadCode(form, "producttype", 1, 4, true, gift.producttype));
  ZS_FIELD(ReadNumber(form, "count", 1, 999, gift.gift_left));
  ZS_FIELD(ReadText(form, "gifttext", 200, false, gift.gift_text));
  gift.company_id = company.id;
  gift.plate = plate;
  gift.platetype = kGiftPlateType;
  const std::string repeat_key = GiftRepeatKey(finger, company, gift);
  ZS_TRY(first, store.CounterValue(repeat_key, real_now));
  // Zero means that no gift is remembered under this key; a positive value is the id of the first
  // one, returned without a new insert.
  if (first > 0) return Commit(Reply::Ok({{"giftid", std::to_string(first)}}));
  ZS_TRY(id, store.InsertProduct(gift));
  // The counter was not above zero, so adding the id to 0 leaves the id itself: 0 + 41 is read
  // back as gift 41. It shares the insert's transaction, so a remembered id always belongs to a
  // stored gift.
  ZS_TRY(kept, store.AddToCounter(repeat_key, id, real_now, kServiceRepeatSeconds));
  (void)kept;
  return Commit(Reply::Ok({{"giftid", std::to_string(id)}}));
}

// The counterpart of DeletePlate: removes all of this company's gifts on the plate, whatever
// washes they have left, and keeps its ordinary product.
TxReply RemoveGift(Store& store, const Form& form, const CompanyRecord& company) {
  std::string plate;
  ZS_FIELD(ReadPlate(form, company, plate));
  ZS_TRY(on_plate, store.ProductsByPlate(plate));
  int removed = 0;
  for (const ProductRecord& p : on_plate) {
    if (p.company_id != company.id || !p.IsGift()) continue;
    ZS_CHECK(store.DeleteProduct(p.id));
    ++removed;
  }
  if (removed == 0) return Rollback(Missing("no gift of this company for the plate"));
  return Commit(Reply::Ok({{"removed", removed}}));
}

}  // namespace

// Runs the checks that the command functions rely on, then hands over to one of them. They trust
// that `company` exists, is a fleet and may be named and edited by this session, so a new command
// belongs behind the same checks.
Reply SetProduct(Dataset& dataset, const Form& form) {
  std::string command = form.Get("command");
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    int64_t company_id = 0;
    ZS_FIELD(ReadId(form, "companyid", company_id));
    if (!session.MayNameCompany(company_id))
      return Commit(NotAllowed("not this session's company"));
    if (!session.MayEdit()) return Commit(NotAllowed("this login may not change products"));
    ZS_TRY(company, store.FindCompany(company_id));
    if (!company) return Commit(NotAllowed("no such company"));
    if (!company->IsFleet()) return Commit(NotAllowed("only a fleet manages vehicles"));
    TxReply outcome;
    // An empty command means save. Each function decides for itself between Commit and Rollback,
    // and its outcome is passed on unchanged.
    if (command.empty()) outcome = Save(store, form, *company);
    else if (command == "deleteplate") outcome = DeletePlate(store, form, *company);
    else if (command == "relink") outcome = Relink(store, form, *company);
    else if (command == "specialservice")
      outcome = GiveGift(store, form, *company, session.session.finger, dataset.clock.RealNow());
    else if (command == "removegift") outcome = RemoveGift(store, form, *company);
    else return Commit(BadField("command", "unknown command"));
    return outcome;
  });
}

}  // namespace zserver
