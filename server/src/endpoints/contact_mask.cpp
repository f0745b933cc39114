/*
 * Hides most of a phone number or e-mail address while leaving enough for its owner to recognise
 * it.
 */
#include "endpoints/contact_mask.h"

namespace zserver {

std::string MaskPhone(const std::string& phone) {
  if (phone.empty()) return phone;
  size_t head = phone.size() >= 8 ? 3 : 0;
  // A short phone shows at most half of itself: 5 characters leave 2 visible, 3 leave 1, and a
  // single one becomes a mark.
  size_t tail = phone.size() >= 8 ? 4 : std::min<size_t>(2, phone.size() / 2);
  std::string masked = phone.substr(0, head);
  for (size_t i = head; i + tail < phone.size(); ++i) masked += kMaskMark;
  return masked + phone.substr(phone.size() - tail);
}

std::string MaskEmail(const std::string& email) {
  if (email.empty()) return email;
  size_t at = email.find('@');
  // Without a name before the "@" nothing of the text is shown.
  if (at == std::string::npos || at == 0) return std::string(kMaskMark) + kMaskMark + kMaskMark;
  // The number of marks is fixed, so the length of the name stays hidden.
  return email.substr(0, 1) + kMaskMark + kMaskMark + kMaskMark + email.substr(at);
}

}  // namespace zserver
