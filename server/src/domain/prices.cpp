/*
 * Keeps the price table in the settings as two JSON arrays and looks up single washes in it.
 * Loading lays the stored values over the defaults, so a missing or malformed array leaves the
 * defaults in place, while a failed read of the settings is an error.
 */
#include "domain/prices.h"

#include <nlohmann/json.hpp>

#include "util/text.h"

namespace zserver {
namespace {

template <size_t N>
void ReadArray(const std::optional<std::string>& text, std::array<double, N>& out) {
  if (!text) return;
  // With exceptions turned off, bad JSON gives a discarded value, which the next line tests.
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != N) return;
  // An entry that is not a number keeps its default while the others are still read.
  for (size_t i = 0; i < N; ++i)
    if (parsed[i].is_number()) out[i] = parsed[i].get<double>();
}

template <size_t N>
std::string WriteArray(const std::array<double, N>& values) {
  return nlohmann::json(std::vector<double>(values.begin(), values.end())).dump();
}

}  // namespace

PriceTable PriceTable::Defaults() {
  return PriceTable{{45, 55, 65, 80, 60, 70, 80, 95, 75, 85, 95, 110, 90, 100, 110, 130},
                    {1, 0.98, 0.96, 0.95, 0.94, 0.93, 0.92, 0.91, 0.9, 0.85}};
}

double PriceTable::WashPrice(const std::string& servicetype, const std::string& producttype) const {
  auto service = ParseInt(servicetype);
  auto type = ParseInt(producttype);
  if (!service || !type || *service < 1 || *service > 4 || *type < 1 || *type > 4) return 0;
  // Service 2 with type 3 gives (2 - 1) * 4 + (3 - 1) = 6, which is 80 in the defaults.
  return prices[static_cast<size_t>((*service - 1) * 4 + (*type - 1))];
}

Result<PriceTable> LoadPrices(Store& store) {
  PriceTable table = PriceTable::Defaults();
  auto prices = store.GetSetting("prices");
  if (!prices) return Error{prices.error()};
  auto multipliers = store.GetSetting("multipliers");
  if (!multipliers) return Error{multipliers.error()};
  ReadArray(prices.value(), table.prices);
  ReadArray(multipliers.value(), table.multipliers);
  return table;
}

Status SavePrices(Store& store, const PriceTable& table) {
  Status first = store.SetSetting("prices", WriteArray(table.prices));
  if (!first) return first;
  return store.SetSetting("multipliers", WriteArray(table.multipliers));
}

}  // namespace zserver
