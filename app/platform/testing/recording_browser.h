// A browser for tests: records every address it is asked to open, and fails
// with `failure` while that is set.
#pragma once

#include <string>
#include <vector>

#include "platform/browser.h"

namespace zw {

class RecordingBrowser : public Browser {
 public:
  bool Open(const std::string& address, std::string& error) override {
    opened.push_back(address);
    if (failure.empty()) return true;
    error = failure;
    return false;
  }

  std::vector<std::string> opened;
  std::string failure;
};

}  // namespace zw
