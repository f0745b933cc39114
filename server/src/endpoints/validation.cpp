/*
 * Each reader takes one field from the form, trims it, checks it and gives back either nullopt or
 * a refusal that names the field. The caller's `out` is written only after the checks have passed,
 * so a refused field leaves it as it was. ReadId goes through ReadNumber and ReadNumber through
 * ReadCode, which keeps the range check in one place. The IsValid functions take a bare string and
 * answer only yes or no.
 */
#include "endpoints/validation.h"

#include <algorithm>

#include "domain/status_codes.h"
#include "util/text.h"

namespace zserver {

Reply BadField(const std::string& field, const std::string& why) {
  return Reply::Refusal(status::kBadRequest, "invalid " + field + ": " + why, field);
}

Refused ReadText(const Form& form, const std::string& name, size_t max_length, bool required,
                 std::string& out) {
  // An absent field reads as empty text, so an optional one that is absent or blank clears `out`.
  std::string value = Trim(form.Get(name));
  if (value.size() > max_length) return BadField(name, "too long");
  if (required && value.empty()) return BadField(name, "missing");
  out = std::move(value);
  return std::nullopt;
}

Refused ReadCode(const Form& form, const std::string& name, int64_t min, int64_t max,
                 bool required, std::string& out) {
  // Unlike ReadText, this tells absent from blank: only an absent optional field is skipped, a
  // blank one goes on to the number parser.
  if (!form.Has(name)) {
    if (required) return BadField(name, "missing");
    return std::nullopt;
  }
  std::string text = Trim(form.Get(name));
  // Twelve characters hold at most 999999999999, so the far larger maximum that ReadId passes
  // never decides.
  if (text.size() > 12) return BadField(name, "not a number");
  auto value = ParseInt(text);
  if (!value) return BadField(name, "not a number");
  if (*value < min || *value > max)
    return BadField(name, "out of range " + std::to_string(min) + " to " + std::to_string(max));
  out = std::to_string(*value);
  return std::nullopt;
}

Refused ReadNumber(const Form& form, const std::string& name, int64_t min, int64_t max,
                   int64_t& out) {
  std::string text;
  // Since the field is required here, success means `text` holds a number that was already parsed
  // once, so the dereference below has a value.
  if (auto bad = ReadCode(form, name, min, max, true, text)) return bad;
  out = *ParseInt(text);
  return std::nullopt;
}

Refused ReadId(const Form& form, const std::string& name, int64_t& out) {
  return ReadNumber(form, name, 1, INT64_MAX / 2, out);
}

Refused ReadPlate(const Form& form, const CompanyRecord& company, std::string& out) {
  std::string plate = Trim(form.Get("licenseplate"));
  if (plate.empty()) return BadField("licenseplate", "missing");
  if (plate.size() > 12) return BadField("licenseplate", "longer than 12 characters");
  if (company.alphanum == "1") {
    if (!IsAlphanumeric(plate)) return BadField("licenseplate", "letters and digits only");
    // Folding makes "AB12" and "ab12" the same plate.
    plate = ToLower(plate);
  } else if (!IsAllDigits(plate)) {
    return BadField("licenseplate", "digits only");
  }
  out = std::move(plate);
  return std::nullopt;
}

Refused ReadAnyPlate(const Form& form, std::string& out) {
  std::string plate = Trim(form.Get("licenseplate"));
  if (plate.empty()) return BadField("licenseplate", "missing");
  if (plate.size() > 12 || !IsAlphanumeric(plate))
    return BadField("licenseplate", "1 to 12 letters or digits");
  out = ToLower(plate);
  return std::nullopt;
}

bool IsValidPhone(const std::string& phone) {
  if (phone.empty()) return true;
  // The "+" counts towards the 20, which leaves 19 digits after it.
  if (phone.size() > 20) return false;
  std::string_view digits = phone;
  if (digits.front() == '+') digits.remove_prefix(1);
  return IsAllDigits(digits);
}

bool IsValidEmail(const std::string& email) {
  if (email.empty()) return true;
  if (email.size() > 254) return false;
  if (std::any_of(email.begin(), email.end(), [](char c) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and be
        // refused as a control character.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '<' || c == '>' ||
               c == ',' || c == ';';
      }))
    return false;
  size_t at = email.find('@');
  // For "a@b" the "@" is at 1 and 2 < 3 holds; for "a@" 2 < 2 fails.
  return at != std::string::npos && at > 0 && at + 1 < email.size() &&
         email.find('@', at + 1) == std::string::npos;
}

bool IsValidUserName(const std::string& name) {
  if (name.size() < 3 || name.size() > 32) return false;
  // The login request with this name is the logout: such a user could never log in.
  if (name == "logout") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace zserver
