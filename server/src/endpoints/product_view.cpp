/*
 * Puts a product together with its company, the company's default product and its wash counts, and
 * turns the result into JSON. There are two ways in: BuildProductViews and BuildProductView ask
 * the store about each product, while ViewOfPlateProduct takes what a plate lookup has already
 * read. Both go through ViewWithoutWashes and then SetWashes, so the rules for defaults and gifts
 * stand in one place. PeriodRangesAt and PeriodRangeOf serve the plate lookup and have to agree on
 * the order of the ranges. A store error is handed up to the caller, never shown as an empty view.
 */
#include "endpoints/product_view.h"

#include <map>

#include "domain/periods.h"
#include "endpoints/contact_mask.h"
#include "util/text.h"

namespace zserver {
namespace {

// Parsing serves only as a test here: the text itself is returned, from the product first, then
// from the default.
std::string ResolvePeriod(const ProductRecord& product, const std::optional<ProductRecord>& def) {
  PeriodCode code;
  if (ParsePeriodCode(product.period, code)) return product.period;
  if (def && ParsePeriodCode(def->period, code)) return def->period;
  return "4";  // a calendar month when nothing says otherwise
}

// Only the exact text "0" hands over to the default: "0" with a default of "3" gives 3, and "5"
// stays 5 whatever the default says. Whatever does not end as a positive number gives 0, which
// leaves a product that is no gift without washes.
int64_t ResolveMax(const ProductRecord& product, const std::optional<ProductRecord>& def) {
  std::string text = product.maxservices;
  if (text == "0" && def) text = def->maxservices;
  auto value = ParseInt(text);
  return value && *value > 0 ? *value : 0;
}

// The view without its washes, and the code of its period.
ProductView ViewWithoutWashes(const ProductRecord& product,
                              const std::optional<ProductRecord>& default_product,
                              const CompanyRecord& company, PeriodCode& code) {
  ProductView view;
  view.product = product;
  view.company_name = company.ShownName();
  view.company_valid = company.valid == "1";
  view.period = ResolvePeriod(product, default_product);
  view.default_product = default_product;
  // ResolvePeriod returns a text that parsed or its own "4", so the result is not checked. The
  // callers declare `code` without a value and rely on this line to set it.
  ParsePeriodCode(view.period, code);
  return view;
}

// Needs view.product and view.default_product in place. For a gift both counts become the washes
// left, so max - current would give 0: ask WashesLeft(), which reads gift_left itself. The total
// and the last date are the real ones for gifts too.
void SetWashes(ProductView& view, const ProductWashes& washes) {
  view.total = washes.total;
  view.lastdate = washes.last;
  if (view.product.IsGift()) {
    view.current = view.max = view.product.gift_left;
    return;
  }
  view.current = washes.in_range;
  view.max = ResolveMax(view.product, view.default_product);
}

}  // namespace

Result<std::optional<ProductRecord>> FindDefaultProduct(Store& store, int64_t company_id) {
  return store.DefaultProductOf(company_id);
}

// Washes are counted in the one range that holds `now`, chosen by the resolved period, so a
// product without a usable period is counted over its default's.
Result<ProductView> BuildProductView(Store& store, const ProductRecord& product,
                                     const std::optional<ProductRecord>& default_product,
                                     const CompanyRecord& company, const CivilTime& now) {
  PeriodCode code;
  ProductView view = ViewWithoutWashes(product, default_product, company, code);
  TimeRange range = PeriodContaining(code, now);
  auto washes = store.WashesOfProduct(product.id, range.begin, range.end);
  if (!washes) return Error{washes.error()};
  SetWashes(view, washes.value());
  return view;
}

PeriodRanges PeriodRangesAt(const CivilTime& now) {
  PeriodRanges ranges;
  // Code 1 goes to index 0 and code 7 to index 6; PeriodRangeOf makes the same shift, and the two
  // must change together.
  for (int code = 1; code <= 7; ++code)
    ranges[static_cast<size_t>(code - 1)] = PeriodContaining(static_cast<PeriodCode>(code), now);
  return ranges;
}

// Follows the same fallback as the view, so the washes counted belong to the period that is shown.
// Period "4" gives index 3.
size_t PeriodRangeOf(const ProductRecord& product, const std::optional<ProductRecord>& def) {
  PeriodCode code = PeriodCode::kMonth;
  ParsePeriodCode(ResolvePeriod(product, def), code);
  return static_cast<size_t>(static_cast<int>(code) - 1);
}

ProductView ViewOfPlateProduct(const PlateProduct& found) {
  PeriodCode code;
  // The products of a company that is gone are shown as of a company without a name.
  ProductView view = ViewWithoutWashes(found.product, found.default_product,
                                       found.company.value_or(CompanyRecord{}), code);
  SetWashes(view, ProductWashes{found.total, found.in_range, found.last});
  return view;
}

// Period and maxservices go out as the record holds them, not resolved: with maxservices "0" and a
// default of "3" the reply says "0" while view.max is 3. kHidden leaves e-mail and phone as empty
// texts, so the keys are there in each case.
nlohmann::json ProductJson(const ProductView& view, ContactView contact) {
  const ProductRecord& p = view.product;
  std::string email, phone;
  if (contact == ContactView::kWhole) {
    email = p.email;
    phone = p.phonenr;
  } else if (contact == ContactView::kMasked) {
    email = MaskEmail(p.email);
    phone = MaskPhone(p.phonenr);
  }
  return {
      {"productid", std::to_string(p.id)},
      {"companyid", std::to_string(p.company_id)},
      {"productidentifier", p.plate},
      {"name", view.company_name},
      {"category", p.category},
      {"servicetype", p.servicetype},
      {"producttype", p.producttype},
      {"period", p.period},
      {"currentservices", std::to_string(view.current)},
      // A gift reports its washes left as its allowance as well.
      {"maxservices", p.IsGift() ? std::to_string(p.gift_left) : p.maxservices},
      {"totalservices", std::to_string(view.total)},
      {"email", email},
      {"phonenr", phone},
      {"service1", std::to_string(p.service1)},
      {"service2", std::to_string(p.service2)},
      {"service3", std::to_string(p.service3)},
      {"service4", std::to_string(p.service4)},
      {"platetype", p.platetype},
      {"lastdate", view.lastdate},
      {"valid", view.Valid() ? "1" : "0"},
  };
}

// The reply has the same four keys with or without a default product.
nlohmann::json DefaultJson(const std::optional<ProductRecord>& def) {
  if (!def) {
    return {{"servicetype", "0"}, {"producttype", "0"}, {"period", "4"}, {"maxservices", "0"}};
  }
  return {{"servicetype", def->servicetype},
          {"producttype", def->producttype},
          {"period", def->period},
          {"maxservices", def->maxservices}};
}

// The views keep the order of `products`, and the first store error ends the whole list. The map
// lives for this one call, so company data is never older than the request.
Result<std::vector<ProductView>> BuildProductViews(Store& store,
                                                   const std::vector<ProductRecord>& products,
                                                   const CivilTime& now) {
  std::map<int64_t, std::pair<CompanyRecord, std::optional<ProductRecord>>> companies;
  std::vector<ProductView> views;
  for (const ProductRecord& p : products) {
    auto it = companies.find(p.company_id);
    if (it == companies.end()) {
      auto company = store.FindCompanyWithDefault(p.company_id);
      if (!company) return Error{company.error()};
      CompanyWithDefault found = company.value().value_or(CompanyWithDefault{});
      if (!company.value()) {
        // Products of a company that is gone keep their own default, if any.
        auto def = FindDefaultProduct(store, p.company_id);
        if (!def) return Error{def.error()};
        found.default_product = def.value();
      }
      it = companies.emplace(p.company_id, std::make_pair(found.company, found.default_product)).first;
    }
    // The pair holds the company first and its default second, the reverse of the argument order
    // here.
    auto view = BuildProductView(store, p, it->second.second, it->second.first, now);
    if (!view) return Error{view.error()};
    views.push_back(std::move(view.value()));
  }
  return views;
}

}  // namespace zserver
