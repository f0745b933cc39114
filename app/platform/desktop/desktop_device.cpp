/*
 * Gives the desktop an identifier that lasts between runs, and reads the battery through SDL. The
 * identifier comes from memory, then from its file, and is created and stored only when neither
 * has a usable one.
 */
#include "platform/desktop/desktop_device.h"

#include <SDL2/SDL.h>
#include <openssl/rand.h>

#include <cstdio>

namespace zw {
namespace {

constexpr const char* kIdentifierFile = "device-id";

std::string NewUuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return "";
  // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B. The next line forces
  // the top two bits to 10, so 0xFF becomes 0xBF.
  b[6] = (b[6] & 0x0F) | 0x40;  // version 4
  b[8] = (b[8] & 0x3F) | 0x80;  // RFC 4122 variant
  // 32 hex digits, 4 dashes and the closing zero.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

bool LooksLikeUuid(const std::string& s) {
  // Matches the lowercase form that NewUuid writes; uppercase digits cause a new identifier to be
  // made.
  return s.size() == 36 && s.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

}  // namespace

std::string DesktopDevice::UniqueIdentifier() {
  if (!identifier_.empty()) return identifier_;
  std::string stored;
  if (files_.Read(kIdentifierFile, stored)) {
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
    if (LooksLikeUuid(stored)) return identifier_ = stored;
  }
  identifier_ = NewUuid();
  // If the write fails, the identifier still serves this run from memory, but the next run will
  // make another.
  if (!files_.WriteText(kIdentifierFile, identifier_ + "\n")) {
    std::fprintf(stderr, "zelvora-wash: cannot keep the device identifier in %s\n", files_.DataFolder().c_str());
  }
  return identifier_;
}

float DesktopDevice::BatteryLevel() const {
  // Stays -1 when SDL cannot tell the charge, and the result is then -1; 73 percent gives 0.73.
  int percent = -1;
  SDL_GetPowerInfo(nullptr, &percent);
  return percent < 0 ? -1.0f : float(percent) / 100.0f;
}

BatteryStatus DesktopDevice::GetBatteryStatus() const {
  switch (SDL_GetPowerInfo(nullptr, nullptr)) {
    case SDL_POWERSTATE_ON_BATTERY: return BatteryStatus::Discharging;
    case SDL_POWERSTATE_CHARGING: return BatteryStatus::Charging;
    case SDL_POWERSTATE_CHARGED: return BatteryStatus::Full;
    case SDL_POWERSTATE_NO_BATTERY: return BatteryStatus::NotCharging;
    default: return BatteryStatus::Unknown;
  }
}

}  // namespace zw
