// "customproduct.php": a personal customer (no login, identified by plate)
// uses a wash of a personal product with a code sent to the product's contact,
// and keeps the product's phone and e-mail up to date.
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

inline constexpr int64_t kCodeLifetimeSeconds = 10 * 60;
inline constexpr int64_t kCodeTries = 5;

Reply CustomProduct(Dataset& dataset, const Form& form);

}  // namespace zserver
