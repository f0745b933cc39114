// The system page of this application (where the user grants permissions
// such as the camera's).
#pragma once

#include <string>

namespace zw {

class AppSettingsPage {
 public:
  virtual ~AppSettingsPage() = default;
  // Opens the page. Returns false, with the reason in `error`, when it cannot
  // be opened.
  [[nodiscard]] virtual bool Open(std::string& error) = 0;
};

}  // namespace zw
