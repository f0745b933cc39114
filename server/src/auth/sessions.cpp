/*
 * Opens device sessions and turns a device identifier into the user and company behind it.
 * ResolveSession reads the session, then the user, then the company, and the SessionUser it
 * returns answers what that user may do.
 */
#include "auth/sessions.h"

namespace zserver {

bool SessionUser::IsSuperAdmin() const {
  // Both parts are needed: an administrator of another company, or another role in the admin
  // company, does not pass.
  return company && company->id == kAdminCompanyId && user.role == "administrator";
}

bool SessionUser::MayNameCompany(int64_t company_id) const {
  if (IsSuperAdmin()) return true;
  return company && company->id == company_id;
}

Result<std::optional<SessionUser>> ResolveSession(Store& store, const std::string& finger,
                                                  int64_t real_now) {
  if (finger.empty()) return std::optional<SessionUser>();
  auto session = store.FindSession(finger);
  if (!session) return Error{session.error()};
  if (!session.value()) return std::optional<SessionUser>();
  SessionRecord record = *session.value();
  // Exactly 1800 idle seconds still count as live; 1801 do not. Activity never extends the second
  // limit, as login_at stays unchanged.
  bool expired = real_now - record.last_seen > kSessionIdleSeconds ||
                 real_now - record.login_at > kSessionMaxSeconds;
  auto user = store.FindUser(record.user_id);
  if (!user) return Error{user.error()};
  // A session whose user no longer exists is removed like an expired one.
  if (expired || !user.value()) {
    Status removed = store.DeleteSession(finger);
    if (!removed) return Error{removed.error()};
    return std::optional<SessionUser>();
  }
  if (real_now - record.last_seen >= kSessionTouchSeconds) {
    record.last_seen = real_now;
    Status touched = store.PutSession(record);
    if (!touched) return Error{touched.error()};
  }
  SessionUser result{record, *user.value(), std::nullopt};
  // A user without a company still gets a session, with `company` empty.
  if (result.user.company_id) {
    auto company = store.FindCompany(*result.user.company_id);
    if (!company) return Error{company.error()};
    result.company = company.value();
  }
  return std::optional<SessionUser>(std::move(result));
}

Status OpenSession(Store& store, const std::string& finger, int64_t user_id, int64_t real_now) {
  return store.PutSession(SessionRecord{finger, user_id, real_now, real_now});
}

}  // namespace zserver
