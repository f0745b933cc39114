// Helpers shared by the endpoint groups.
#pragma once

#include "auth/sessions.h"
#include "domain/status_codes.h"
#include "endpoints/dataset.h"
#include "endpoints/transaction.h"
#include "endpoints/validation.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

inline Reply SessionLapsed() {
  return Reply::Refusal(status::kSessionLapsed, "no session: log in again");
}
inline Reply NotAllowed(const std::string& why) { return Reply::Refusal(status::kNotAllowed, why); }

// The whole of an endpoint: a form in, a reply out.
using Endpoint = Reply (*)(Dataset&, const Form&);

}  // namespace zserver

// Binds `var` to the live session of the form's "finger", or ends the work
// with FAIL_0016, committed so that a lapsed session's removal is kept.
#define ZS_SESSION(var, store, dataset, form)                                               \
  ZS_TRY(var##_maybe_, ::zserver::ResolveSession((store), (form).Get("finger"),              \
                                                 (dataset).clock.RealNow()));                \
  if (!var##_maybe_) return ::zserver::Commit(::zserver::SessionLapsed());                 \
  ::zserver::SessionUser& var = *var##_maybe_

// Ends the work with a rollback when a field reader refused.
#define ZS_FIELD(expr)                                          \
  do {                                                          \
    if (auto refused_ = (expr)) return ::zserver::Rollback(std::move(*refused_)); \
  } while (false)
