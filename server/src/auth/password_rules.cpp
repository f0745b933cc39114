#include "auth/password_rules.h"

#include <algorithm>
#include <cctype>

namespace zserver {
namespace {

// The commonest passwords of eight characters or more, in lower case.
constexpr const char* kCommonPasswords[] = {
    "password", "password1", "12345678", "123456789", "1234567890", "11111111", "00000000",
    "qwertyui", "qwerty123", "qwertyuiop", "iloveyou", "abcd1234", "abcdefgh", "1q2w3e4r",
    "sunshine", "princess", "football", "baseball", "welcome1", "letmein1", "passw0rd",
    "87654321", "12341234", "88888888", "asdfghjk", "zaq12wsx", "trustno1", "superman",
};

}  // namespace

std::string PasswordProblem(const std::string& password) {
  if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
    return "passwords have 8 to 256 characters";
  if (std::any_of(password.begin(), password.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
      }))
    return "passwords have no control characters";
  if (std::all_of(password.begin(), password.end(), [](char c) { return c == ' '; }))
    return "passwords are not blank";
  std::string lower = password;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* common : kCommonPasswords)
    if (lower == common) return "this password is one of the commonest";
  return "";
}

}  // namespace zserver
