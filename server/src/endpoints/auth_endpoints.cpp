// "authenticate.php" (login and logout) and "getcompany.php".
#include "endpoints/auth_endpoints.h"

#include "auth/verified_passwords.h"
#include "endpoints/common.h"
#include "endpoints/company_record.h"
#include "util/text.h"

namespace zserver {
namespace {

constexpr size_t kMaxFingerLength = 128;

Refused ReadFinger(const Form& form, std::string& finger) {
  return ReadText(form, "finger", kMaxFingerLength, true, finger);
}

Reply TooManyAttempts() {
  return Reply::Refusal(status::kTooManyAttempts, "too many failed logins, try again later");
}

// Counts a failed login against the user name and the device; OK or the
// storage failure.
Reply RecordFailedLogin(Dataset& dataset, const std::string& user_key,
                        const std::string& device_key, int64_t now) {
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_CHECK(dataset.login_limiter.RecordFailure(store, user_key, now));
    ZS_CHECK(dataset.login_limiter.RecordFailure(store, device_key, now));
    return Commit(Reply::Ok());
  });
}

}  // namespace

CredentialCheck CheckCredentials(Dataset& dataset, const std::string& finger,
                                 const std::string& raw_username, const std::string& password) {
  CredentialCheck check;
  std::string username = ToLower(Trim(raw_username));
  int64_t now = dataset.clock.RealNow();
  std::string user_key = "user:" + username;
  std::string device_key = "device:" + finger;
  std::optional<UserRecord> user;
  bool blocked = false;
  Reply failed = InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(user_blocked, dataset.login_limiter.IsBlocked(store, user_key, now));
    ZS_TRY(device_blocked, dataset.login_limiter.IsBlocked(store, device_key, now));
    blocked = user_blocked || device_blocked;
    if (blocked) return Rollback(Reply::Ok());
    ZS_TRY(found, store.FindUserByName(username));
    user = found;
    return Rollback(Reply::Ok());
  });
  if (!failed.code.empty() && failed.code != status::kOk) {
    check.refusal = failed;
    return check;
  }
  if (blocked) {
    check.refusal = TooManyAttempts();
    return check;
  }
  // The password is checked outside any transaction: hashing is slow on purpose.
  Reply refusal;
  if (!user || username.size() > 64) {
    refusal = Reply::PlainText(status::kUnknownUser, "unknown user");
  } else if (password.size() > kMaxPasswordLength ||
             !VerifyPasswordRemembered(user->password_hash, password)) {
    refusal = Reply::PlainText(status::kWrongPassword, "wrong password");
  } else {
    Reply cleared = InTransaction(dataset, [&](Store& store) -> TxReply {
      ZS_CHECK(dataset.login_limiter.Clear(store, user_key, now));
      return Commit(Reply::Ok());
    });
    if (cleared.code != status::kOk) check.refusal = cleared;
    else check.user = user;
    return check;
  }
  Reply recorded = RecordFailedLogin(dataset, user_key, device_key, now);
  check.refusal = recorded.code == status::kOk ? refusal : recorded;
  return check;
}

Reply Authenticate(Dataset& dataset, const Form& form) {
  std::string finger;
  if (auto bad = ReadFinger(form, finger)) return *bad;
  std::string username = ToLower(Trim(form.Get("username")));
  if (username == "logout") {
    return InTransaction(dataset, [&](Store& store) -> TxReply {
      ZS_CHECK(store.DeleteSession(finger));
      return Commit(Reply::Ok({{"message", "logged out"}}));
    });
  }
  CredentialCheck check = CheckCredentials(dataset, finger, username, form.Get("password"));
  if (check.refusal) return *check.refusal;
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    CompanyRecord limits;  // the hour limits of a user without a company yet
    if (check.user->company_id) {
      ZS_TRY(company, store.FindCompany(*check.user->company_id));
      if (company) limits = *company;
    }
    if (limits.valid != "1") {
      // An account that is not valid gets no session.
      ZS_CHECK(store.DeleteSession(finger));
      return Commit(Reply::Ok({{"valid", "0"},
                               {"invalidhours", limits.invalidhours},
                               {"invalidphotohours", limits.invalidphotohours}}));
    }
    ZS_CHECK(OpenSession(store, finger, check.user->id, dataset.clock.RealNow()));
    return Commit(Reply::Ok({{"valid", "1"},
                             {"invalidhours", limits.invalidhours},
                             {"invalidphotohours", limits.invalidphotohours}}));
  });
}

Reply GetCompany(Dataset& dataset, const Form& form) {
  return InReadTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    nlohmann::json reply = {{"admin", nlohmann::json::array()}};
    for (int i = 0; i <= 4; ++i) reply["profile" + std::to_string(i)] = nlohmann::json::array();
    if (session.company) {
      ZS_TRY(record, CompanyRecordJson(store, *session.company,
                                       ToLocalCivil(dataset.clock.BusinessNow())));
      reply[CompanyListKey(session.user.role)].push_back(record);
    }
    return Commit(Reply::Ok(reply));
  });
}

}  // namespace zserver
