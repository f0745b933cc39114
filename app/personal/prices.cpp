// Prices of the personal customer's washes: the price list fetched when the
// mode starts, the four buy buttons of the personal screen and the order
// screen with its quantity discount.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {

// The general format with at most 7 significant digits and a dot, as the
// prices are shown: 45, 45.5, 121.5.
std::string PriceText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

namespace {

// Every element of `list` as a 32-bit float: numbers by value, anything else 0.
std::vector<float> ReadNumbers(const nlohmann::json& list) {
  std::vector<float> numbers;
  for (const auto& element : list) numbers.push_back(element.is_number() ? element.get<float>() : 0.0f);
  return numbers;
}

// The unit price of `service` (1 to 4) for vehicle type `type` (1 to 4), when
// the list has it.
std::optional<float> UnitPrice(const std::vector<float>& prices, int service, int type) {
  if (service < 1 || service > 4 || type < 1 || type > 4) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>((service - 1) * 4 + (type - 1));
  if (index >= prices.size()) return std::nullopt;
  return prices[index];
}

// The buy button's text: the sentence in logical order, then in display order.
std::string BuyText(float price) {
  return flipfont::Reverse(localization::GetTextWithKeyOnly("BUY") + " ₪" + PriceText(price), nullptr, true);
}

// The number of washes typed: 1 when the text is no positive integer.
int OrderedWashes(const std::string& text) {
  const std::optional<int> n = TryParseInt32(text);
  return n && *n > 0 ? *n : 1;
}

}  // namespace

Task<> cameracode::GetPrices() {
  const ServerReply r = co_await Get(endpoint::kBuyServiceGet);
  if (r.network_failed()) {
    OnFailConnect();
  } else if (!r.is_object()) {
    // The lists keep what they held.
    devicelog::Log("GetPrices: the price list is not readable");
    ShowTagged(tag::kPricesUnreadable);
  } else {
    // Both lists are replaced together; a list missing from the reply reads as
    // empty, so no price is shown from a half list.
    const auto list = [&](const char* key) {
      const nlohmann::json* numbers = ListOf(r.json, key);
      return numbers ? ReadNumbers(*numbers) : std::vector<float>();
    };
    DisplayPrices = list("prices");
    DisplayMultipliers = list("multipliers");
  }
  UpdateBuyButtons();
}

void cameracode::UpdateBuyButtons() {
  for (int n = 1; n <= 4; ++n) {
    const std::optional<float> price = UnitPrice(DisplayPrices, n, selectedproduct);
    if (!price) continue;
    SceneObject* button = ui.personalscreen->FindInChildren("buyservices" + std::to_string(n));
    SceneObject* label = button ? button->FindInChildren("Text") : nullptr;
    if (label) label->SetText(BuyText(*price));
  }
}

void cameracode::PersonalBuyService(int srvnr) {
  selectedservice = srvnr;
  ui.nrofservices->SetFieldTextQuiet("1");
  Show(ui.buyselect);
  ChangeNumberOfOrders();
}

void cameracode::ChangeNumberOfOrders() {
  const std::optional<float> unit = UnitPrice(DisplayPrices, selectedservice, selectedproduct);
  if (!unit) return;
  const int n = OrderedWashes(ui.nrofservices->FieldText());
  const std::size_t factor_index = static_cast<std::size_t>(std::min(n - 1, 9));
  ui.typeofservice->SetText(
      flipfont::Reverse(GetServiceStringLogical(std::to_string(selectedservice)) + ": ₪" + PriceText(*unit), nullptr, true));
  if (factor_index >= DisplayMultipliers.size()) return;
  const float total = *unit * static_cast<float>(n) * DisplayMultipliers[factor_index];
  SceneObject* order = ui.buyselect->FindInChildren("buyservices");
  SceneObject* label = order ? order->FindInChildren("Text") : nullptr;
  if (label) label->SetText(BuyText(total));
}

}  // namespace zw
