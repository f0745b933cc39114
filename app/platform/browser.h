// The system browser: opens a web address or a mailto link outside the
// application.
#pragma once

#include <string>

namespace zw {

class Browser {
 public:
  virtual ~Browser() = default;
  // Hands `address` to the system. Returns false, with the reason in
  // `error`, when the system could not open it.
  [[nodiscard]] virtual bool Open(const std::string& address, std::string& error) = 0;
};

}  // namespace zw
