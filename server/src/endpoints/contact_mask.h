// Contacts as a private customer sees them on a lookup by plate: enough to
// recognise one's own, never the whole of it ("052•••0001").
#pragma once

#include <string>

namespace zserver {

inline constexpr const char* kMaskMark = "\u2022";  // one hidden character

// The first 3 and the last 4 characters of a phone of 8 or more; of a shorter
// one the last 2 only; "" stays "".
std::string MaskPhone(const std::string& phone);
// The first character of the name, three marks and the whole domain:
// "d•••@example.com"; "" stays "".
std::string MaskEmail(const std::string& email);

}  // namespace zserver
