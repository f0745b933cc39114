// Readers of form fields that check each value and, when it is missing or out
// of range, give the refusal that names the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/password_rules.h"
#include "domain/records.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

using Refused = std::optional<Reply>;

Reply BadField(const std::string& field, const std::string& why);

// A text of at most `max_length` bytes, trimmed; `required` refuses an empty one.
Refused ReadText(const Form& form, const std::string& name, size_t max_length, bool required,
                 std::string& out);

// A whole decimal number in [min, max]; written back as plain decimal text
// ("03" becomes "3"). An absent field is refused when `required`, else leaves `out`.
Refused ReadCode(const Form& form, const std::string& name, int64_t min, int64_t max,
                 bool required, std::string& out);
Refused ReadNumber(const Form& form, const std::string& name, int64_t min, int64_t max,
                   int64_t& out);

// A company or product id: a positive whole number.
Refused ReadId(const Form& form, const std::string& name, int64_t& out);

// A licence plate for `company`: digits only unless "alphanum" is "1"
// (then letters and digits, kept in lower case), 1 to 12 characters.
Refused ReadPlate(const Form& form, const CompanyRecord& company, std::string& out);
// A plate of any kind, for lookups across companies.
Refused ReadAnyPlate(const Form& form, std::string& out);

// Phone: digits with an optional leading "+", at most 20; may be empty.
bool IsValidPhone(const std::string& phone);
// E-mail: at most 254, one "@" with text on both sides, no spaces; may be empty.
bool IsValidEmail(const std::string& email);

// User names: lower-case letters, digits, ".", "_", "-", 3 to 32 characters;
// never "logout".
bool IsValidUserName(const std::string& name);

}  // namespace zserver
