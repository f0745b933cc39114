// What a new password must be: 8 to 256 bytes, not only spaces, no control
// characters, and none of the commonest passwords.
#pragma once

#include <string>

namespace zserver {

inline constexpr size_t kMinPasswordLength = 8;
inline constexpr size_t kMaxPasswordLength = 256;

// Empty when `password` may be used; otherwise why not, for the reply.
std::string PasswordProblem(const std::string& password);

}  // namespace zserver
