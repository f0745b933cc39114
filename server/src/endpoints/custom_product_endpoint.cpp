#include "endpoints/custom_product_endpoint.h"

#include <sodium.h>

#include <cstdio>

#include "auth/password_hash.h"
#include "endpoints/common.h"
#include "outbox/outbox.h"
#include "util/text.h"

namespace zserver {
namespace {

Reply WrongCode(const std::string& why) { return Reply::Refusal(status::kWrongCode, why); }

std::string NewCode() {
  char text[8];
  std::snprintf(text, sizeof text, "%06u", randombytes_uniform(1000000));
  return text;
}

int64_t& Washes(ProductRecord& p, int service) {
  switch (service) {
    case 1: return p.service1;
    case 2: return p.service2;
    case 3: return p.service3;
    default: return p.service4;
  }
}

// Sends a fresh code to the product's phone, or else its e-mail. Returns the
// channel used, or nothing when the product has neither.
Result<std::optional<std::string>> SendCode(Store& store, Dataset& dataset, const ProductRecord& p,
                                            const std::string& purpose, const std::string& payload,
                                            const std::string& what) {
  std::string channel = !p.phonenr.empty() ? "phone" : (!p.email.empty() ? "email" : "");
  if (channel.empty()) return std::optional<std::string>();
  std::string code = NewCode();
  ValidationCode record{p.id, purpose, payload, DigestCode(code),
                        dataset.clock.RealNow() + kCodeLifetimeSeconds, kCodeTries};
  Status put = store.PutCode(record);
  if (!put) return Error{put.error()};
  std::string text = "Zelvora Wash: your code " + what + " is " + code + " (valid 10 minutes).";
  Status queued = channel == "phone"
                      ? QueueMessage(store, dataset, "sms", p.phonenr, "", text)
                      : QueueMessage(store, dataset, "email", p.email, "Zelvora Wash code", text);
  if (!queued) return Error{queued.error()};
  return std::optional<std::string>(channel);
}

// Checks `code` against the stored one: a wrong code uses up a try, a right
// one is spent. The caller commits in both cases.
enum class CodeCheck { kRight, kWrong, kNone };

Result<CodeCheck> CheckCode(Store& store, int64_t real_now, int64_t product_id,
                            const std::string& purpose, const std::string& code,
                            std::string* payload) {
  auto found = store.FindCode(product_id, purpose);
  if (!found) return Error{found.error()};
  if (!found.value()) return CodeCheck::kNone;
  ValidationCode stored = *found.value();
  if (stored.expires_at <= real_now || stored.tries_left <= 0) {
    Status removed = store.DeleteCode(product_id, purpose);
    if (!removed) return Error{removed.error()};
    return CodeCheck::kNone;
  }
  if (code.size() != 6 || DigestCode(code) != stored.code_hash) {
    stored.tries_left -= 1;
    Status kept = stored.tries_left > 0 ? store.PutCode(stored) : store.DeleteCode(product_id, purpose);
    if (!kept) return Error{kept.error()};
    return CodeCheck::kWrong;
  }
  if (payload) *payload = stored.payload;
  Status spent = store.DeleteCode(product_id, purpose);
  if (!spent) return Error{spent.error()};
  return CodeCheck::kRight;
}

TxReply UseService(Dataset& dataset, Store& store, const Form& form, ProductRecord product) {
  int64_t service = 0;
  ZS_FIELD(ReadNumber(form, "servicetype", 1, 4, service));
  if (Washes(product, static_cast<int>(service)) < 1)
    return Rollback(Reply::Refusal(status::kNoWashesLeft, "no washes of this service left"));
  std::string purpose = "use" + std::to_string(service);
  if (!form.Has("code")) {
    ZS_TRY(channel, SendCode(store, dataset, product, purpose, "", "to use a wash"));
    if (!channel)
      return Rollback(Reply::Refusal(status::kNoContact, "no phone or e-mail for a code"));
    return Commit(Reply::Json({{"code", "Code requested " + *channel}}));
  }
  ZS_TRY(check, CheckCode(store, dataset.clock.RealNow(), product.id, purpose,
                          Trim(form.Get("code")), nullptr));
  if (check == CodeCheck::kNone) return Commit(WrongCode("no valid code: request a new one"));
  if (check == CodeCheck::kWrong) return Commit(WrongCode("wrong code"));
  Washes(product, static_cast<int>(service)) -= 1;
  ZS_CHECK(store.UpdateProduct(product));
  return Commit(Reply::Ok({{"message", "Service used"},
                           {"service" + std::to_string(service),
                            std::to_string(Washes(product, static_cast<int>(service)))}}));
}

// A new phone or e-mail: accepted at once when no contact is on file;
// otherwise it waits for a code sent to the contact on file, given back with
// the same command and the new value.
TxReply UpdateContact(Dataset& dataset, Store& store, const Form& form, ProductRecord product,
                      bool phone) {
  const std::string field = phone ? "phonenumber" : "email";
  std::string value;
  ZS_FIELD(ReadText(form, field, phone ? 20 : 254, false, value));
  if (phone ? !IsValidPhone(value) : !IsValidEmail(value))
    return Rollback(BadField(field, phone ? "digits with an optional +" : "not an e-mail address"));
  std::string& target = phone ? product.phonenr : product.email;
  if (value == target) return Rollback(Reply::Ok({{"message", "unchanged"}}));
  std::string purpose = phone ? "phone" : "email";
  if (product.phonenr.empty() && product.email.empty()) {
    target = value;
    ZS_CHECK(store.UpdateProduct(product));
    return Commit(Reply::Ok({{"message", "updated"}}));
  }
  if (form.Has("code")) {
    std::string pending;
    ZS_TRY(check, CheckCode(store, dataset.clock.RealNow(), product.id, purpose,
                            Trim(form.Get("code")), &pending));
    if (check == CodeCheck::kNone) return Commit(WrongCode("no valid code: request a new one"));
    if (check == CodeCheck::kWrong) return Commit(WrongCode("wrong code"));
    if (pending != value) return Commit(WrongCode("the code was sent for another value"));
    target = value;
    ZS_CHECK(store.UpdateProduct(product));
    return Commit(Reply::Ok({{"message", "updated"}}));
  }
  ZS_TRY(channel, SendCode(store, dataset, product, purpose, value, "to confirm a contact change"));
  (void)channel;  // there is a contact on file: checked above
  return Commit(Reply::Json({{"code", "Confirmation requested"},
                             {"message", "a code went to the contact on file"}}));
}

}  // namespace

Reply CustomProduct(Dataset& dataset, const Form& form) {
  std::string command = form.Get("command");
  if (!command.empty() && command != "updatephone" && command != "updateemail")
    return BadField("command", "expected updatephone, updateemail or none");
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    std::string plate;
    ZS_FIELD(ReadAnyPlate(form, plate));
    ZS_TRY(on_plate, store.ProductsByPlate(plate));
    const ProductRecord* personal = nullptr;
    for (const ProductRecord& p : on_plate)
      if (p.company_id == kAdminCompanyId && !p.IsGift()) personal = &p;
    if (!personal)
      return Rollback(Reply::Refusal(status::kNotFound, "no personal product for this plate"));
    if (command == "updatephone") return UpdateContact(dataset, store, form, *personal, true);
    if (command == "updateemail") return UpdateContact(dataset, store, form, *personal, false);
    return UseService(dataset, store, form, *personal);
  });
}

}  // namespace zserver
