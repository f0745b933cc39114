// "customproduct.php": a personal customer (no login, identified by plate)
// uses a wash of a personal product with a code sent to the product's contact,
// and keeps the product's phone and e-mail up to date (see contact_change.h).
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"
#include "storage/repository.h"

namespace zserver {

inline constexpr int64_t kCodeLifetimeSeconds = 10 * 60;
inline constexpr int64_t kCodeTries = 5;
// A live code is sent again at most once a minute.
inline constexpr int64_t kCodeResendSeconds = 60;
// Wrong codes per product and hour, whichever code they were meant for.
inline constexpr int64_t kWrongCodesPerHour = 5;
// Codes and confirmation links sent per product and hour.
inline constexpr int64_t kMessagesPerProductPerHour = 5;

// Counts one message to a product's contact; false when the product had its
// messages for this hour (then nothing may be sent).
Result<bool> CountProductMessage(Store& store, int64_t product_id, int64_t real_now);

Reply CustomProduct(Dataset& dataset, const Form& form);

}  // namespace zserver
