// What a product record looks like to the application: its counts for the
// current period, its washes left and its JSON record, every value a text.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "domain/records.h"
#include "storage/repository.h"

namespace zserver {

struct ProductView {
  ProductRecord product;
  std::string company_name;
  bool company_valid = true;
  std::string period;         // resolved code "1".."7"
  int64_t current = 0;        // washes in the current period (gift: washes left)
  int64_t max = 0;            // resolved allowance (gift: washes left)
  int64_t total = 0;
  std::string lastdate;       // empty when never washed
  std::optional<ProductRecord> default_product;  // of the product's company, when it has one

  bool Valid() const { return company_valid && product.valid == "1"; }
  int64_t WashesLeft() const { return product.IsGift() ? product.gift_left : max - current; }
};

// The company's default product ("<<default>>"), when it has one.
Result<std::optional<ProductRecord>> FindDefaultProduct(Store& store, int64_t company_id);

Result<ProductView> BuildProductView(Store& store, const ProductRecord& product,
                                     const std::optional<ProductRecord>& default_product,
                                     const CompanyRecord& company, const CivilTime& now);

// How much of a product's phone and e-mail a reply shows.
enum class ContactView {
  kWhole,   // the product's own company, and company "1"
  kMasked,  // a private customer's lookup
  kHidden,  // anyone else
};
nlohmann::json ProductJson(const ProductView& view, ContactView contact);
nlohmann::json DefaultJson(const std::optional<ProductRecord>& default_product);

// The ranges of the periods that contain `now`, for Store::LookUpPlate, and
// which of them counts for a product.
PeriodRanges PeriodRangesAt(const CivilTime& now);
size_t PeriodRangeOf(const ProductRecord& product, const std::optional<ProductRecord>& def);
// The view of a product as Store::LookUpPlate read it.
ProductView ViewOfPlateProduct(const PlateProduct& found);

// Views of several products, each company read once.
Result<std::vector<ProductView>> BuildProductViews(Store& store,
                                                   const std::vector<ProductRecord>& products,
                                                   const CivilTime& now);

}  // namespace zserver
