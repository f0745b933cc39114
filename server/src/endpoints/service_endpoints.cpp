/*
 * Records washes and lists a fleet's wash history. SetService does its work in one locking
 * transaction: session and form, product row, repeat lookup, checks, the wash, a gift's count and
 * the kept reply, so these last three are stored together or not at all. The view from
 * BuildProductView decides whether a wash is allowed, and it is built before the insert, so its
 * counts leave out the new wash. GetServices only reads, and shows the names and codes as they
 * were recorded with each wash.
 */
#include "endpoints/service_endpoints.h"

#include <cmath>
#include <ctime>

#include "domain/prices.h"
#include "endpoints/common.h"
#include "endpoints/product_view.h"
#include "util/text.h"

namespace zserver {
namespace {

// Seconds from `earlier` to `later`, both "yyyy-mm-dd hh:mm:ss" local texts.
std::optional<double> SecondsBetween(const std::string& earlier, const std::string& later) {
  // std::tm counts years from 1900 and months from 0, so "2024-03-05" becomes year 124, month 2.
  // With tm_isdst at -1 mktime works out summer time itself, so a span across the clock change
  // comes out in real seconds. Fewer than six numbers, or a failing mktime, gives no value.
  auto to_epoch = [](const std::string& text) -> std::optional<std::time_t> {
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
      return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
  };
  auto a = to_epoch(earlier);
  auto b = to_epoch(later);
  if (!a || !b) return std::nullopt;
  return std::difftime(*b, *a);
}

Reply Refuse(const char* code, const std::string& why) { return Reply::Refusal(code, why); }

struct WashRequest {
  int64_t product_id = 0;
  int64_t company_id = 0;
  int64_t provider_id = 0;
  std::string plate, servicetype, producttype, inputtype;
};

// Returns the first refusal, or nullopt when every field was read; after a refusal `r` may be half
// filled and must not be used. The plate is lowered because SetService compares it exactly with
// the product's.
Refused ReadWashRequest(const Form& form, WashRequest& r) {
  if (auto bad = ReadId(form, "productid", r.product_id)) return bad;
  if (auto bad = ReadId(form, "companyid", r.company_id)) return bad;
  if (auto bad = ReadId(form, "serviceprovider", r.provider_id)) return bad;
  if (auto bad = ReadText(form, "licenseplate", 12, true, r.plate)) return bad;
  r.plate = ToLower(r.plate);
  if (auto bad = ReadCode(form, "servicetype", -1, 4, false, r.servicetype)) return bad;
  if (auto bad = ReadCode(form, "producttype", -1, 4, false, r.producttype)) return bad;
  r.inputtype = form.Get("inputtype");
  if (r.inputtype != "auto" && r.inputtype != "manu")
    return BadField("inputtype", "expected auto or manu");
  return std::nullopt;
}

}  // namespace

Reply SetService(Dataset& dataset, const Form& form) {
  // The product's row, locked before anything about it is read, keeps the
  // recordings of one product (and its repeat guard and gifts) in turn.
  return InLockingTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    WashRequest request;
    ZS_FIELD(ReadWashRequest(form, request));
    if (!session.IsCarWash() && !session.IsSuperAdmin())
      return Commit(NotAllowed("only a car wash records washes"));
    if (request.provider_id != session.company->id)
      return Commit(NotAllowed("serviceprovider is not this session's company"));

    int64_t real_now = dataset.clock.RealNow();
    const std::string& finger = session.session.finger;
    // This read takes the lock, so it has to come before the repeat lookup: a second copy of a
    // request waits here until the first has ended, and then finds its reply. A missing product is
    // judged only further down.
    ZS_TRY(product, store.FindProductForUpdate(request.product_id));
    ZS_TRY(repeat, store.FindRecentServiceReply(finger, request.product_id,
                                                real_now - kServiceRepeatSeconds));
    // Answered before the checks below, since the first request may have used the last wash or
    // started the waiting time, and its repeat would then be refused.
    if (repeat) {
      // With `false` the parser returns a discarded value instead of throwing; a kept text that is
      // no JSON object is passed over and the request goes on as a new one.
      nlohmann::json first = nlohmann::json::parse(*repeat, nullptr, false);
      if (!first.is_discarded() && first.is_object()) return Commit(Reply::Json(first));
    }

    // The id alone is not enough: company and plate must match the record as well. The default
    // product only carries settings and is never washed.
    if (!product || product->company_id != request.company_id || product->plate != request.plate ||
        product->IsDefault())
      return Commit(NotAllowed("no such product for this company and plate"));
    ZS_TRY(owner, store.FindCompany(product->company_id));
    if (!owner) return Commit(NotAllowed("no such company"));
    ZS_TRY(def, FindDefaultProduct(store, owner->id));
    std::string now_text = dataset.clock.BusinessNowText();
    // Dates are kept as texts of four-digit years: none is written past 9999.
    if (ToLocalCivil(dataset.clock.BusinessNow()).year > 9999)
      return Rollback(Reply::Refusal(status::kBadRequest, "the server date is past the year 9999"));
    ZS_TRY(view, BuildProductView(store, *product, def, *owner, ToLocalCivil(dataset.clock.BusinessNow())));

    if (!view.Valid()) return Commit(Refuse(status::kProductNotValid, "the product is not valid"));
    // With an allowance of 3 and 3 washes in the period 0 are left, so the request is refused; for
    // a gift gift_left decides.
    if (view.WashesLeft() < 1)
      return Commit(Refuse(status::kNoWashesLeft, "no washes left in this period"));
    const std::string& limit_text =
        request.inputtype == "auto" ? session.company->invalidphotohours : session.company->invalidhours;
    // A limit that is no number counts as 0, and 0 or less means no waiting time. An empty
    // lastdate is a product that was never washed, so there is nothing to wait for.
    double limit_hours = ParseDouble(limit_text).value_or(0);
    if (limit_hours > 0 && !view.lastdate.empty()) {
      auto since = SecondsBetween(view.lastdate, now_text);
      // With a limit of 2 hours a wash 7199 seconds ago is refused and one 7200 seconds ago is
      // not. A last wash later than now gives a negative span and is refused too.
      if (since && *since < limit_hours * 3600)
        return Commit(Refuse(status::kTooSoon, "the last wash is too recent"));
    }

    ZS_TRY(prices, LoadPrices(store));
    // The codes recorded are the product's own after the defaults, not the client's.
    auto resolve = [&](const std::string& own, const std::string& fallback) {
      // "0" stands for the default's code: "0" with a default of "2" records "2", while without a
      // default "0" stays. The calls below pass "" when there is no default, only to avoid reading
      // an empty optional.
      return own == "0" && def ? fallback : own;
    };
    ServiceRecord wash;
    wash.product_id = product->id;
    wash.owner_company_id = product->company_id;
    wash.provider_company_id = session.company->id;
    // Name and plate are copied into the wash, so GetServices can list it without reading the
    // company or the product.
    wash.provider_name = session.company->ShownName();
    wash.plate = product->plate;
    wash.servicetype = resolve(product->servicetype, def ? def->servicetype : "");
    wash.producttype = resolve(product->producttype, def ? def->producttype : "");
    wash.inputtype = request.inputtype;
    wash.creationdate = now_text;
    wash.gift = product->IsGift();
    wash.price = prices.WashPrice(wash.servicetype, wash.producttype);
    ZS_TRY(wash_id, store.InsertService(wash));

    nlohmann::json reply = {{"code", status::kOk}, {"date", now_text}, {"serviceid", std::to_string(wash_id)}};
    if (product->IsGift()) {
      reply["currentservices"] = product->gift_left;  // before this wash
      reply["gift"] = true;
      ProductRecord used = *product;
      // WashesLeft() was at least 1 above and the row is locked, so this does not fall below 0. A
      // gift with 3 left answers 3 and is stored with 2.
      used.gift_left -= 1;
      ZS_CHECK(store.UpdateProduct(used));
    } else {
      // The view was counted before the insert, so the new wash is added: 2 in the period answers
      // 3.
      reply["currentservices"] = view.current + 1;
    }
    // Kept under real time, the same clock the lookup above uses, so an overridden business date
    // does not shift the repeat window. Refusals return earlier and are not kept.
    ZS_CHECK(store.PutServiceReply(finger, product->id, real_now, reply.dump()));
    return Commit(Reply::Json(reply));
  });
}

// The company comes from the form, so it is checked against the session before anything is read.
// At most kHistoryLimit washes are returned, in the order the store gives them.
Reply GetServices(Dataset& dataset, const Form& form) {
  return InReadTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    int64_t company_id = 0;
    ZS_FIELD(ReadId(form, "companyid", company_id));
    if (!session.MayNameCompany(company_id))
      return Commit(NotAllowed("not this session's company"));
    if (!session.IsFleet() && !session.IsSuperAdmin())
      return Commit(NotAllowed("only a fleet has a wash history"));
    ZS_TRY(services, store.ServicesOfOwner(company_id, kHistoryLimit));
    nlohmann::json list = nlohmann::json::array();
    for (const ServiceRecord& s : services) {
      // Ids go out as texts and the gift flag as "1" or "0", like the values in ProductJson.
      list.push_back({{"serviceid", std::to_string(s.id)},
                      {"productid", std::to_string(s.product_id)},
                      {"creationdate", s.creationdate},
                      {"servicetype", s.servicetype},
                      {"producttype", s.producttype},
                      {"productidentifier", s.plate},
                      {"serviceprovider", std::to_string(s.provider_company_id)},
                      {"serviceprovidername", s.provider_name},
                      {"inputtype", s.inputtype},
                      {"gift", s.gift ? "1" : "0"}});
    }
    return Commit(Reply::Ok({{"services", list}}));
  });
}

}  // namespace zserver
