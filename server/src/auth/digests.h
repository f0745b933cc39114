// Digests of secrets that must be found or told apart without being kept.
#pragma once

#include <string>

namespace zserver {

// A digest of a long random token (a confirmation link's), the same in every
// server process, so that the token itself is never stored.
std::string TokenDigest(const std::string& token);

// A short tag of a device identifier for the request log: the same device
// gives the same tag within one process run, and the identifier (which opens
// the device's session) cannot be read back from it. Keyed by a random
// secret of the process.
std::string DeviceLogTag(const std::string& finger);

}  // namespace zserver
