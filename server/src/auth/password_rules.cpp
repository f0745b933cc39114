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

// The length of a space or an invisible character of UTF-8 at `i` (a
// no-break space, the spaces and zero-width marks of U+2000-U+200F, the line
// and paragraph separators, U+205F-U+2064, the ideographic space, the byte
// order mark), 0 for anything else.
size_t BlankAt(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  if (b(0) == ' ' || b(0) == '\t') return 1;
  if (b(0) == 0xC2 && b(1) == 0xA0) return 2;
  if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
  if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8F || (b(2) >= 0xA8 && b(2) <= 0xAF))) return 3;
  if (b(0) == 0xE2 && b(1) == 0x81 && b(2) >= 0x9F && b(2) <= 0xA4) return 3;
  if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;
  return 0;
}

// `password` without the blanks at its ends.
std::string TrimBlanks(const std::string& password) {
  size_t start = 0;
  while (start < password.size()) {
    const size_t n = BlankAt(password, start);
    if (n == 0) break;
    start += n;
  }
  size_t end = password.size();
  while (end > start) {
    size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(password[back]) & 0xC0) == 0x80) --back;
    if (BlankAt(password, back) != end - back) break;
    end = back;
  }
  return password.substr(start, end - start);
}

}  // namespace

std::string PasswordProblem(const std::string& password) {
  if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
    return "passwords have 8 to 256 characters";
  if (std::any_of(password.begin(), password.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
      }))
    return "passwords have no control characters";
  // What a person sees: blanks and invisible characters at the ends do not count.
  const std::string seen = TrimBlanks(password);
  if (seen.empty()) return "passwords are not blank";
  if (std::all_of(seen.begin(), seen.end(), [&](char c) { return c == seen.front(); }))
    return "passwords are not one character repeated";
  std::string lower = seen;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* common : kCommonPasswords)
    if (lower == common) return "this password is one of the commonest";
  return "";
}

}  // namespace zserver
