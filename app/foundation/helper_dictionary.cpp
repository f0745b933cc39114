// The tolerant JSON number readers, with text parsed the "en-US" way:
// "." is the decimal point and "," the thousands separator.
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "foundation/helper.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"

namespace zw {
namespace {

using Json = nlohmann::json;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes a leading "+" or "-"; true when it was "-".
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

// Float style with thousands: optional white space around, an optional sign,
// integer digits in which "," may follow any digit, an optional "." with
// fraction digits, an optional exponent. At least one digit is needed. A value
// beyond the float range does not parse.
std::optional<float> ParseFloat(std::string_view text) {
  text = TrimSpace(text);
  const bool negative = TakeSign(text);
  std::string plain = negative ? "-" : "";
  std::size_t i = 0;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      plain.push_back(text[i]);
      any_digit = true;
    } else if (text[i] == ',' && any_digit) {
      continue;
    } else {
      break;
    }
  }
  if (i < text.size() && text[i] == '.') {
    plain.push_back('.');
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      plain.push_back(text[i]);
      any_digit = true;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::string_view exponent = text.substr(i + 1);
    std::string exponent_text = "e";
    if (TakeSign(exponent)) exponent_text.push_back('-');
    std::size_t k = 0;
    while (k < exponent.size() && IsDigit(exponent[k])) exponent_text.push_back(exponent[k++]);
    if (k == 0) return std::nullopt;
    plain += exponent_text;
    i = text.size() - (exponent.size() - k);
  }
  if (i != text.size()) return std::nullopt;
  float value = 0;
  const auto [end, error] =
      std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::general);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

// Both integer kinds of the reader (a positive number is number_unsigned) as
// their low 32 bits.
std::int32_t LowBits(const Json& value) {
  const std::uint64_t bits = value.is_number_unsigned()
                                 ? value.get<std::uint64_t>()
                                 : static_cast<std::uint64_t>(value.get<std::int64_t>());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// Beyond the float range a double becomes an infinity of its sign.
float NearestFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

float NearestFloat(const Json& integer) {
  return integer.is_number_unsigned() ? static_cast<float>(integer.get<std::uint64_t>())
                                      : static_cast<float>(integer.get<std::int64_t>());
}

// The value under `item`, or nullptr when `dic` is not an object or lacks it.
const Json* ValueOf(const Json& dic, std::string_view item) {
  if (!dic.is_object()) return nullptr;
  const auto it = dic.find(std::string(item));
  return it == dic.end() ? nullptr : &*it;
}

}  // namespace


std::int32_t Helper::GetDictionaryInt(const nlohmann::json& dic, std::string_view item) {
  const Json* value = ValueOf(dic, item);
  if (value && value->is_number_integer()) return LowBits(*value);
  if (value && value->is_number_float()) return TruncateToInt32(value->get<double>());
  if (const auto text = TextOrNothing(dic, item)) {
    if (const auto whole = TryParseInt32(*text)) return *whole;
    if (const auto real = ParseFloat(*text)) return TruncateToInt32(*real);
  }
  return 0;
}

float Helper::GetDictionaryFloat(const nlohmann::json& dic, std::string_view item) {
  const Json* value = ValueOf(dic, item);
  if (value && value->is_number_float()) return NearestFloat(value->get<double>());
  if (value && value->is_number_integer()) return NearestFloat(*value);
  if (const auto text = TextOrNothing(dic, item)) {
    if (const auto real = ParseFloat(*text)) return *real;
    if (const auto whole = TryParseInt32(*text)) return static_cast<float>(*whole);
  }
  return 0;
}

}  // namespace zw
