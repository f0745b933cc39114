// Device sessions and the authorisation rules every request is checked
// against: a session lasts 30 minutes without a request and 12 hours at most.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/records.h"
#include "storage/repository.h"

namespace zserver {

inline constexpr int64_t kSessionIdleSeconds = 30 * 60;
inline constexpr int64_t kSessionMaxSeconds = 12 * 60 * 60;
// A request writes the session's last_seen only when the stored one is at
// least this old, so that most requests only read and the requests of one
// device, answered side by side by several processes, do not all write the
// same row. The idle time is then counted from a moment up to this much
// before the last request: a session lapses between 29 and 30 idle minutes
// after it, never later.
inline constexpr int64_t kSessionTouchSeconds = 60;

struct SessionUser {
  SessionRecord session;
  UserRecord user;
  std::optional<CompanyRecord> company;  // none right after an account is created

  // An administrator of company "1" may act for any company.
  bool IsSuperAdmin() const;
  bool MayNameCompany(int64_t company_id) const;
  bool IsFleet() const { return company && company->IsFleet(); }
  bool IsCarWash() const { return company && company->IsCarWash(); }
  // Profile 1 is the read-only role of a fleet.
  bool MayEdit() const { return user.role != "profile1"; }
};

// The device's live session, touched for this request; nothing when there is
// none, it expired, or its company is not valid (such a session is removed:
// the caller commits that removal with its refusal).
Result<std::optional<SessionUser>> ResolveSession(Store& store, const std::string& finger,
                                                  int64_t real_now);
// The same for the session of `finger` as FindSessionOfUser read it.
Result<std::optional<SessionUser>> CheckSession(Store& store, const std::string& finger,
                                                const std::optional<SessionOfUser>& found,
                                                int64_t real_now);

Status OpenSession(Store& store, const std::string& finger, int64_t user_id, int64_t real_now);

}  // namespace zserver
