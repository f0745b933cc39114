// Small text helpers shared by the form readers, the validators and the storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zserver {

std::string Trim(std::string_view text);
std::string ToLower(std::string_view text);
bool IsAllDigits(std::string_view text);   // non-empty and only 0-9
bool IsAlphanumeric(std::string_view text);  // non-empty and only a-z, A-Z, 0-9
bool ContainsText(std::string_view text, std::string_view part);

// Whole-text decimal integer (optional leading '-'); nothing when it does not
// parse or does not fit.
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

// Keeps only printable ASCII and cuts to `max_length`, so that a value taken
// from a request cannot forge or flood a log line.
std::string SafeForLog(std::string_view text, size_t max_length = 64);

// Random lower-case hexadecimal text of 2 * `bytes` characters (libsodium).
std::string RandomHex(size_t bytes);

}  // namespace zserver
