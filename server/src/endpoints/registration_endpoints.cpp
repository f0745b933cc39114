#include "endpoints/registration_endpoints.h"

#include <optional>

#include "auth/password_hash.h"
#include "endpoints/common.h"
#include "endpoints/product_view.h"
#include "util/text.h"

namespace zserver {
namespace {

// A new fleet gets the default product the registration would give it.
Status EnsureDefaultProduct(Store& store, int64_t company_id) {
  auto existing = FindDefaultProduct(store, company_id);
  if (!existing) return Error{existing.error()};
  // An existing default is left as it is, so saving the company details again does not reset it to
  // the values below.
  if (existing.value()) return Status::Ok();
  ProductRecord def;
  def.company_id = company_id;
  def.plate = kDefaultPlate;
  def.servicetype = "2";
  def.producttype = "1";
  def.period = "4";
  def.maxservices = "3";
  auto id = store.InsertProduct(def);
  if (!id) return Error{id.error()};
  return Status::Ok();
}

}  // namespace

Reply CreateAccount(Dataset& dataset, const Form& form) {
  std::string finger;
  if (auto bad = ReadText(form, "finger", 128, true, finger)) return *bad;
  std::string username = Trim(form.Get("username"));
  std::string password = form.Get("password");
  if (!IsValidUserName(username))
    return Reply::Refusal(status::kInvalidAccount,
                          "user names are 3 to 32 lower-case letters, digits, '.', '_' or '-'",
                          "username");
  if (std::string problem = PasswordProblem(password); !problem.empty())
    return Reply::Refusal(status::kInvalidAccount, problem, "password");
  bool taken = false;
  std::optional<UserRecord> own_repeat;
  Reply failed = InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(existing, store.FindUserByName(username));
    taken = existing.has_value();
    if (existing && !existing->company_id) {
      ZS_TRY(session, store.FindSession(finger));
      if (session && session->user_id == existing->id) own_repeat = *existing;
    }
    return Rollback(Reply::Ok());
  });
  if (failed.code != status::kOk) return failed;
  // The same request again from the device that made the account, before any
  // company: its first answer was lost on the way (the application repeats a
  // request it got no answer to), so it gets that answer again, not a refusal
  // that would end the registration with a login nobody can finish.
  if (own_repeat && VerifyPassword(own_repeat->password_hash, password)) {
    return InTransaction(dataset, [&](Store& store) -> TxReply {
      ZS_TRY(still, store.FindUser(own_repeat->id));
      if (!still || still->company_id)
        return Rollback(Reply::Refusal(status::kUserNameTaken, "the user name is taken", "username"));
      ZS_CHECK(OpenSession(store, finger, own_repeat->id, dataset.clock.RealNow()));
      return Commit(Reply::Ok({{"userid", std::to_string(own_repeat->id)}}));
    });
  }
  if (taken) return Reply::Refusal(status::kUserNameTaken, "the user name is taken", "username");
  // Hashing is slow on purpose: done before the write transaction.
  auto hash = HashPassword(password, dataset.hash_cost);
  if (!hash) return Reply::Refusal(status::kStorage, hash.error());
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(existing, store.FindUserByName(username));
    if (existing)
      return Rollback(Reply::Refusal(status::kUserNameTaken, "the user name is taken", "username"));
    UserRecord user;
    user.username = username;
    user.password_hash = hash.value();
    user.role = "administrator";
    ZS_TRY(id, store.InsertUser(user));
    ZS_CHECK(OpenSession(store, finger, id, dataset.clock.RealNow()));
    return Commit(Reply::Ok({{"userid", std::to_string(id)}}));
  });
}

Reply CreateCompany(Dataset& dataset, const Form& form) {
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    if (session.user.company_id)
      return Commit(Reply::Refusal(status::kHasCompany, "this user has a company already"));
    // A fleet until its details say otherwise: a fleet sees only its own
    // vehicles, so it may work at once.
    CompanyRecord company;
    company.type = "type0";
    company.name = session.user.username;
    ZS_TRY(id, store.InsertCompany(company));
    UserRecord user = session.user;
    // The link is written together with the company, so a failed user update leaves no company
    // without its user.
    user.company_id = id;
    user.role = "administrator";
    ZS_CHECK(store.UpdateUser(user));
    return Commit(Reply::Ok({{"companyid", std::to_string(id)}}));
  });
}

Reply ModifyCompany(Dataset& dataset, const Form& form) {
  if (form.Get("command") != "update") return BadField("command", "expected update");
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    int64_t company_id = 0;
    ZS_FIELD(ReadId(form, "companyid", company_id));
    // Only the session user's own company, never another one.
    if (!session.company || session.company->id != company_id ||
        company_id == kAdminCompanyId || session.user.role != "administrator")
      return Commit(NotAllowed("only the session user's own company"));
    // Edits go to a copy that is stored only after each field has passed, so a refused field
    // changes nothing.
    CompanyRecord company = *session.company;
    std::string phone, name, type;
    ZS_FIELD(ReadText(form, "phonenumber", 20, false, phone));
    if (!IsValidPhone(phone)) return Rollback(BadField("phonenumber", "digits with an optional +"));
    ZS_FIELD(ReadText(form, "companyname", 64, true, name));
    type = form.Get("companytype");
    if (type != "type0" && type != "type1")
      return Rollback(BadField("companytype", "expected type0 or type1"));
    // A car wash reads the contacts on the plates it looks up and records
    // washes on other companies' products: it waits for an administrator
    // (admin company-set ID valid 1) before it may work.
    if (type == "type1" && !company.IsCarWash()) company.valid = "0";
    company.phonenumber = phone;
    company.name = name;
    company.displayname = name;
    company.type = type;
    ZS_CHECK(store.UpdateCompany(company));
    // Tested after the new type is set, so a car wash that becomes a fleet gets its default
    // product in this same transaction.
    if (company.IsFleet()) ZS_CHECK(EnsureDefaultProduct(store, company.id));
    return Commit(Reply::Ok({{"companyid", std::to_string(company.id)}}));
  });
}

}  // namespace zserver
