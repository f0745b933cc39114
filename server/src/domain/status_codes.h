// The status texts that the server answers in "code". A status containing
// "FAIL" or "ERROR" is a refusal.
#pragma once

namespace zserver::status {

inline constexpr const char* kOk = "OK";

inline constexpr const char* kBadRequest = "FAIL_0001";      // a field is missing or invalid
inline constexpr const char* kNotAllowed = "FAIL_0002";      // not this session's company or product
inline constexpr const char* kTooManyAttempts = "FAIL_0003";  // login refused for a while
inline constexpr const char* kTooLarge = "FAIL_0004";        // request body over its limit
inline constexpr const char* kBadPhoto = "FAIL_0005";        // not a JPEG, or too large a picture
inline constexpr const char* kReaderUnavailable = "FAIL_0006";
inline constexpr const char* kClockLocked = "FAIL_0009";     // clock override not enabled
inline constexpr const char* kProductNotValid = "FAIL_0010";
inline constexpr const char* kNoWashesLeft = "FAIL_0011";
inline constexpr const char* kTooSoon = "FAIL_0012";
inline constexpr const char* kCompanyNotValid = "FAIL_0013";
inline constexpr const char* kSessionLapsed = "FAIL_0016";
inline constexpr const char* kAlreadyExists = "FAIL_0020";
inline constexpr const char* kNotFound = "FAIL_0021";
inline constexpr const char* kGiftsNotAllowed = "FAIL_0022";
inline constexpr const char* kInvalidAccount = "FAIL_0033";  // invalid user name or password
inline constexpr const char* kHasCompany = "FAIL_0034";      // the user already has a company
inline constexpr const char* kUserNameTaken = "FAIL_0038";
inline constexpr const char* kNoContact = "FAIL_0040";       // no phone or e-mail for a code
inline constexpr const char* kWrongCode = "FAIL_0041";       // wrong, expired or used code
inline constexpr const char* kAlreadySentToday = "FAIL_0045";
inline constexpr const char* kStorage = "FAIL_0099";         // the database failed

inline constexpr const char* kWrongPassword = "ERROR incorrect password";
inline constexpr const char* kUnknownUser = "ERROR incorrect usename";

}  // namespace zserver::status
