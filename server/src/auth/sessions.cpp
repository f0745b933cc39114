/*
 * Turns a device identifier into a signed-in user with a company, or into an empty result when no
 * live session stands behind it. ResolveSession reads the stored rows and hands them to
 * CheckSession, which deletes a dead session or refreshes a live one. An Error means the store
 * failed, while an empty optional means the device is not signed in.
 */
#include "auth/sessions.h"

namespace zserver {

bool SessionUser::IsSuperAdmin() const {
  return company && company->id == kAdminCompanyId && user.role == "administrator";
}

bool SessionUser::MayNameCompany(int64_t company_id) const {
  if (IsSuperAdmin()) return true;
  return company && company->id == company_id;
}

Result<std::optional<SessionUser>> ResolveSession(Store& store, const std::string& finger,
                                                  int64_t real_now) {
  if (finger.empty()) return std::optional<SessionUser>();
  auto session = store.FindSessionOfUser(finger);
  if (!session) return Error{session.error()};
  return CheckSession(store, finger, session.value(), real_now);
}

Result<std::optional<SessionUser>> CheckSession(Store& store, const std::string& finger,
                                                const std::optional<SessionOfUser>& found,
                                                int64_t real_now) {
  if (finger.empty() || !found) return std::optional<SessionUser>();
  SessionRecord record = found->session;
  // Both limits are exclusive: 1800 idle seconds still pass, 1801 do not.
  bool expired = real_now - record.last_seen > kSessionIdleSeconds ||
                 real_now - record.login_at > kSessionMaxSeconds;
  const std::optional<UserRecord>& user = found->user;
  if (expired || !user) {
    Status removed = store.DeleteSession(finger);
    if (!removed) return Error{removed.error()};
    return std::optional<SessionUser>();
  }
  SessionUser result{record, *user, std::nullopt};
  // A user without a company id skips this check and keeps an empty company, so IsSuperAdmin and
  // MayNameCompany are false for them.
  if (result.user.company_id) {
    result.company = found->company;
    // A company made not valid ends its sessions at their next request.
    if (!result.company || result.company->valid != "1") {
      Status removed = store.DeleteSession(finger);
      if (!removed) return Error{removed.error()};
      return std::optional<SessionUser>();
    }
  }
  // With last_seen 1000, a request at 1059 writes nothing and one at 1060 stores 1060. login_at
  // stays unchanged, so activity cannot extend the 12 hours.
  if (real_now - record.last_seen >= kSessionTouchSeconds) {
    record.last_seen = real_now;
    Status touched = store.PutSession(record);
    if (!touched) return Error{touched.error()};
  }
  // result copied the record before the touch, so it takes the new last_seen here.
  result.session = record;
  return std::optional<SessionUser>(std::move(result));
}

Status OpenSession(Store& store, const std::string& finger, int64_t user_id, int64_t real_now) {
  // Sessions of devices that never came back are removed here.
  Status swept = store.DeleteExpiredSessions(real_now - kSessionIdleSeconds,
                                             real_now - kSessionMaxSeconds);
  // A failed sweep stops the login before any session is written.
  if (!swept) return swept;
  return store.PutSession(SessionRecord{finger, user_id, real_now, real_now});
}

}  // namespace zserver
