// The price table: 16 prices of one wash, entry (service - 1) * 4 + (vehicle
// type - 1), and 10 quantity multipliers (entry n - 1 for n washes, the last
// one for 10 and more). Kept as settings.
#pragma once

#include <array>
#include <string>

#include "storage/repository.h"

namespace zserver {

struct PriceTable {
  std::array<double, 16> prices;
  std::array<double, 10> multipliers;

  static PriceTable Defaults();
  // The price of one wash of `servicetype` for `producttype` (codes "1".."4"),
  // 0 for any other code.
  double WashPrice(const std::string& servicetype, const std::string& producttype) const;
};

Result<PriceTable> LoadPrices(Store& store);
Status SavePrices(Store& store, const PriceTable& table);

}  // namespace zserver
