// The repeat protection of writes. The application repeats a request whose
// reply was lost, before it sends anything else: the same endpoint asked
// with the same form (every field) by the same device, as that device's last
// write and within the window, gets the reply of the request that acted, and
// nothing is done twice. Any other write of the device ends the repeat (a
// vehicle saved, deleted and saved again is saved twice). Only replies of
// requests that acted ("OK") are kept: a refusal such as a lapsed login is
// judged anew.
#pragma once

#include <cstdint>
#include <string>

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

inline constexpr int64_t kWriteRepeatSeconds = 120;

using Handler = Reply (*)(Dataset&, const Form&);

// Runs `act` unless the same request was the device's last write within the
// window; then its reply is sent again, byte for byte. Kept in the database, so that every
// server process on it knows the replies.
Reply AnswerOnce(Dataset& dataset, const std::string& endpoint, const Form& form, Handler act);

// The digest under which a request's reply is kept: the request itself is
// not stored (its fields may hold a password or a code).
std::string RequestDigest(const std::string& endpoint, const Form& form);
// The device: a digest of its "finger", or for a form without one, of the
// address it came from.
std::string DeviceDigest(const Form& form);

}  // namespace zserver
