// Every key the application keeps. All but "next_server_url" go through the
// encrypted settings store.
#pragma once

#include <string>
#include <string_view>

#include "foundation/server_api.h"

namespace zw::keys {

inline constexpr const char* kLogin = "login";                  // remembered login: starts the automatic login
inline constexpr const char* kPassword = "password";            // its password
inline constexpr const char* kLastValidLogin = "lastvalidlogin";  // the last user name the server accepted
inline constexpr const char* kLastValidPassword = "lastvalidpassword";
inline constexpr const char* kPersonal = "personal";            // the personal customer's plate
inline constexpr const char* kCurMonthNr = "curmonth_nr";       // month (1-12) of the current wash count
inline constexpr const char* kCurMonthCnt = "curmonth_cnt";     // washes recorded on this device that month
inline constexpr const char* kLastMonthNr = "lastmonth_nr";
inline constexpr const char* kLastMonthCnt = "lastmonth_cnt";
inline constexpr const char* kNewLastWashPrefix = "newlastwash_";  // + 0..20; 20 is the newest wash line
inline constexpr int kNewestWashLine = 20;
inline constexpr const char* kLastGiftAmount = "lastgiftamount";
inline constexpr const char* kLastGiftServiceType = "lastgiftservicetype";
// Plain platform settings, not enciphered: the API base URL chosen with the server switch.
inline constexpr const char* kNextServerUrl = kNextServerUrlKey;

// The replay entry of a wash recording, read by Check5Min: the plate, the
// time of the recording and the text then shown. Nothing writes it: the
// server itself answers a repeated recording with its first reply.
inline constexpr const char* k5MinPlate = "5minplate";
inline constexpr const char* k5MinTime = "5mintime";
inline constexpr const char* k5MinText = "5mintext";

// The key of wash line `n` (0..kNewestWashLine).
inline std::string WashLineKey(int n) { return std::string(kNewLastWashPrefix) + std::to_string(n); }

// Whether `name` is one of the keys above that the application writes (or a wash line), so that a value
// stored under a user-chosen name (the per-user passwords) never overwrites one.
inline bool IsReserved(std::string_view name) {
  for (const char* key : {kLogin, kPassword, kLastValidLogin, kLastValidPassword, kPersonal, kCurMonthNr,
                          kCurMonthCnt, kLastMonthNr, kLastMonthCnt, kLastGiftAmount, kLastGiftServiceType,
                          kNextServerUrl}) {
    if (name == key) return true;
  }
  return name.rfind(kNewLastWashPrefix, 0) == 0;
}

}  // namespace zw::keys
