// Every key the application keeps. All but "next_server_url" go through the
// encrypted settings store.
#pragma once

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
inline constexpr const char* kLastGiftAmount = "lastgiftamount";
inline constexpr const char* kLastGiftServiceType = "lastgiftservicetype";
// Plain platform settings, not enciphered: the API base URL chosen with the server switch.
inline constexpr const char* kNextServerUrl = "next_server_url";

}  // namespace zw::keys
