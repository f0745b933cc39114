// "setservice.php" (a wash recorded by a car wash), "getservices.php" (a
// fleet's wash history).
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

// A repeat of the same device and product within this time gets the first
// reply again and records nothing.
inline constexpr int64_t kServiceRepeatSeconds = 120;
inline constexpr int kHistoryLimit = 2000;

Reply SetService(Dataset& dataset, const Form& form);
Reply GetServices(Dataset& dataset, const Form& form);

}  // namespace zserver
