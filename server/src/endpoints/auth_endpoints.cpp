// "authenticate.php" (login and logout) and "getcompany.php".
#include "endpoints/auth_endpoints.h"

#include "auth/login_limits.h"
#include "auth/verified_passwords.h"
#include "endpoints/common.h"
#include "endpoints/company_record.h"
#include "util/text.h"

namespace zserver {
namespace {

constexpr size_t kMaxFingerLength = 128;
// User names are at most 32 characters; the field may carry spaces around one.
constexpr size_t kMaxUserNameField = 64;

Refused ReadFinger(const Form& form, std::string& finger) {
  return ReadText(form, "finger", kMaxFingerLength, true, finger);
}

Reply TooManyAttempts() {
  return Reply::Refusal(status::kTooManyAttempts, "too many failed logins, try again later");
}

}  // namespace

CredentialCheck CheckCredentials(Dataset& dataset, const std::string& finger,
                                 const std::string& raw_username, const std::string& password,
                                 const std::string& source) {
  CredentialCheck check;
  // Lengths first: nothing of an oversized field is kept, not even as a key.
  if (raw_username.size() > kMaxUserNameField) {
    check.refusal = BadField("username", "too long");
    return check;
  }
  if (finger.size() > kMaxFingerLength) {
    check.refusal = BadField("finger", "too long");
    return check;
  }
  std::string username = ToLower(Trim(raw_username));
  int64_t now = dataset.clock.RealNow();
  LoginKeys keys{username, finger, source};
  std::optional<UserRecord> user;
  bool allowed = false;
  // The attempt is counted before its password is checked, in the same
  // transaction as the count is read: concurrent attempts cannot pass the
  // limit together.
  Reply failed = InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(reserved, ReserveLoginAttempt(store, keys, now));
    allowed = reserved;
    ZS_TRY(found, store.FindUserByName(username));
    user = found;
    return Commit(Reply::Ok());
  });
  if (failed.code != status::kOk) {
    check.refusal = failed;
    return check;
  }
  if (!allowed) {
    check.refusal = TooManyAttempts();
    return check;
  }
  // Checked outside any transaction: hashing is slow on purpose. An unknown
  // name is checked against a dummy hash, so that both cost the same.
  // A password this process verified before is checked by its keyed digest.
  bool right = false;
  if (password.size() <= kMaxPasswordLength) {
    if (user) {
      right = VerifyPasswordRemembered(user->password_hash, password);
    } else {
      (void)VerifyPassword(dataset.dummy_hash, password);
    }
  }
  if (!right) {
    check.refusal = user ? Reply::PlainText(status::kWrongPassword, "wrong password")
                         : Reply::PlainText(status::kUnknownUser, "unknown user");
    return check;
  }
  Reply forgiven = InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_CHECK(ForgiveLoginAttempt(store, keys, now));
    return Commit(Reply::Ok());
  });
  if (forgiven.code != status::kOk) {
    check.refusal = forgiven;
    return check;
  }
  check.user = user;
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
  CredentialCheck check =
      CheckCredentials(dataset, finger, form.Get("username"), form.Get("password"), form.source());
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
