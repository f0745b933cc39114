/*
 * Lets a customer without a login spend a prepaid wash in two calls: the first, without a code,
 * sends one to the contact of the product, and the second brings it back and takes one wash off.
 * Codes are stored per product and purpose, with an expiry and a number of tries. Counters in the
 * store limit resends, messages and wrong codes, and they take effect only if the transaction is
 * committed. Changes of phone or e-mail branch off to RequestContactChange after the same product
 * lookup.
 */
#include "endpoints/custom_product_endpoint.h"

#include <sodium.h>

#include <cstdio>

#include "endpoints/contact_change.h"
#include "endpoints/common.h"
#include "outbox/outbox.h"
#include "util/text.h"

namespace zserver {
namespace {

Reply WrongCode(const std::string& why) { return Reply::Refusal(status::kWrongCode, why); }

// Draws evenly from 0 to 999999 and pads with zeros, so 42 becomes "000042". The code is handled
// as text because the leading zeros count. Six digits and the final null fit the buffer.
std::string NewCode() {
  char text[8];
  std::snprintf(text, sizeof text, "%06u", randombytes_uniform(1000000));
  return text;
}

// Returns a reference, so the same function serves for reading and for subtracting. Numbers
// outside 1 to 3 land on service4; the caller must have limited the range to 1 to 4 first.
int64_t& Washes(ProductRecord& p, int service) {
  switch (service) {
    case 1: return p.service1;
    case 2: return p.service2;
    case 3: return p.service3;
    default: return p.service4;
  }
}

Reply TooManyMessages() {
  return Reply::Refusal(status::kTooManyAttempts, "enough messages went to this plate: try again later");
}

std::string ResendKey(const ProductRecord& p, const std::string& purpose) {
  return "code-resend:" + std::to_string(p.id) + ":" + purpose;
}
// Carries no purpose, unlike ResendKey: wrong codes for the four services add up in one counter,
// so switching the service gains no extra tries.
std::string WrongCodesKey(int64_t product_id) { return "code-wrong:" + std::to_string(product_id); }

// Sends the live code of `purpose` again, or a fresh one, to the product's
// phone or else its e-mail; within a minute of the last one nothing is sent.
// Returns the channel, or nothing when the product has no contact; `limited`
// is set when the product had its messages for the hour.
Result<std::optional<std::string>> SendCode(Store& store, Dataset& dataset, const ProductRecord& p,
                                            const std::string& purpose, bool& limited) {
  std::string channel = !p.phonenr.empty() ? "phone" : (!p.email.empty() ? "email" : "");
  if (channel.empty()) return std::optional<std::string>();
  int64_t now = dataset.clock.RealNow();
  auto live = store.FindCode(p.id, purpose);
  if (!live) return Error{live.error()};
  std::optional<ValidationCode> code = live.value();
  // An expired code counts as absent and is replaced below.
  if (code && code->expires_at <= now) code.reset();
  auto sends = store.AddToCounter(ResendKey(p, purpose), 1, now, kCodeResendSeconds);
  if (!sends) return Error{sends.error()};
  // A code went within the minute: the customer has it, or has it soon.
  if (code && sends.value() > 1) return std::optional<std::string>(channel);
  // Asked only after the resend check, so repeated requests within the minute use up none of the
  // hourly messages.
  auto allowed = CountProductMessage(store, p.id, now);
  if (!allowed) return Error{allowed.error()};
  if (!allowed.value()) {
    // The empty result also stands for "no contact", so the caller has to look at `limited` before
    // it looks at the channel.
    limited = true;
    return std::optional<std::string>();
  }
  // A live code is sent unchanged and keeps the tries it has left; asking again does not restore
  // them.
  if (!code) {
    code = ValidationCode{p.id, purpose, "", NewCode(), now + kCodeLifetimeSeconds, kCodeTries};
    Status put = store.PutCode(*code);
    if (!put) return Error{put.error()};
  }
  std::string text = "Zelvora Wash: your code to use a wash is " + code->code + " (valid 10 minutes).";
  // The channel is "phone" in the reply to the customer but "sms" for the outbox.
  Status queued = channel == "phone"
                      ? QueueMessage(store, dataset, "sms", p.phonenr, "", text)
                      : QueueMessage(store, dataset, "email", p.email, "Zelvora Wash code", text);
  if (!queued) return Error{queued.error()};
  return std::optional<std::string>(channel);
}

// Checks `code` against the live one: a wrong code uses up one of the
// product's tries of the hour, a right one is spent. The caller commits in
// every case.
enum class CodeCheck { kRight, kWrong, kNone, kTooManyWrong };

Result<CodeCheck> CheckCode(Store& store, int64_t real_now, const ProductRecord& product,
                            const std::string& purpose, const std::string& code) {
  auto wrong_so_far = store.CounterValue(WrongCodesKey(product.id), real_now);
  if (!wrong_so_far) return Error{wrong_so_far.error()};
  // Checked before the code is looked at, so once the limit is reached even the right code is
  // refused until the counter runs out.
  if (wrong_so_far.value() >= kWrongCodesPerHour) return CodeCheck::kTooManyWrong;
  auto found = store.FindCode(product.id, purpose);
  if (!found) return Error{found.error()};
  if (!found.value()) return CodeCheck::kNone;
  ValidationCode stored = *found.value();
  // Clearing the resend counter along with the code lets the next code start its own count from
  // one.
  auto forget = [&]() -> Status {
    Status removed = store.DeleteCode(product.id, purpose);
    if (!removed) return removed;
    return store.ClearCounter(ResendKey(product, purpose));
  };
  if (stored.expires_at <= real_now || stored.tries_left <= 0) {
    Status removed = forget();
    if (!removed) return Error{removed.error()};
    return CodeCheck::kNone;
  }
  // The lengths must match first, since sodium_memcmp reads code.size() bytes from both texts. It
  // compares in constant time, so the duration does not tell how many digits were right.
  if (code.size() != stored.code.size() ||
      sodium_memcmp(code.data(), stored.code.data(), code.size()) != 0) {
    auto wrong = store.AddToCounter(WrongCodesKey(product.id), 1, real_now, 3600);
    if (!wrong) return Error{wrong.error()};
    stored.tries_left -= 1;
    // The code goes when its own tries or those of the product are used up. Example: 2 wrong codes
    // for service 1 and then 3 for service 2 make 5, so the code of service 2 is removed although
    // it had 2 tries left.
    Status kept = stored.tries_left > 0 && wrong.value() < kWrongCodesPerHour ? store.PutCode(stored)
                                                                              : forget();
    if (!kept) return Error{kept.error()};
    return CodeCheck::kWrong;
  }
  // A right code is removed at once and cannot be used twice. The count of wrong codes stays as it
  // is.
  Status spent = forget();
  if (!spent) return Error{spent.error()};
  return CodeCheck::kRight;
}

TxReply UseService(Dataset& dataset, Store& store, const Form& form, ProductRecord product) {
  int64_t service = 0;
  ZS_FIELD(ReadNumber(form, "servicetype", 1, 4, service));
  // Comes before both steps, so no code is sent for a service without washes, and the subtraction
  // below cannot go under zero.
  if (Washes(product, static_cast<int>(service)) < 1)
    return Rollback(Reply::Refusal(status::kNoWashesLeft, "no washes of this service left"));
  // The service is part of the purpose: a code requested for service 1 does not open service 2.
  std::string purpose = "use" + std::to_string(service);
  if (!form.Has("code")) {
    bool limited = false;
    ZS_TRY(channel, SendCode(store, dataset, product, purpose, limited));
    if (limited) return Rollback(TooManyMessages());
    if (!channel)
      return Rollback(Reply::Refusal(status::kNoContact, "no phone or e-mail for a code"));
    return Commit(Reply::Json({{"code", "Code requested " + *channel}}));
  }
  ZS_TRY(check, CheckCode(store, dataset.clock.RealNow(), product, purpose, Trim(form.Get("code"))));
  // The refusals from here on commit, because a rollback would undo the counted wrong try and the
  // removal of a used-up code.
  if (check == CodeCheck::kTooManyWrong)
    return Commit(WrongCode("too many wrong codes for this plate: try again later"));
  if (check == CodeCheck::kNone) return Commit(WrongCode("no valid code: request a new one"));
  if (check == CodeCheck::kWrong) return Commit(WrongCode("wrong code"));
  // Committed together with the removal of the code, so the code is spent exactly when the wash
  // is.
  Washes(product, static_cast<int>(service)) -= 1;
  ZS_CHECK(store.UpdateProduct(product));
  return Commit(Reply::Ok({{"message", "Service used"},
                           {"service" + std::to_string(service),
                            std::to_string(Washes(product, static_cast<int>(service)))}}));
}

}  // namespace

// Adds first and compares afterwards: the fifth message of the hour gives 5 and passes, the sixth
// gives 6 and is refused. Callers roll back on false.
Result<bool> CountProductMessage(Store& store, int64_t product_id, int64_t real_now) {
  auto count = store.AddToCounter("messages:" + std::to_string(product_id), 1, real_now, 3600);
  if (!count) return Error{count.error()};
  return count.value() <= kMessagesPerProductPerHour;
}

Reply CustomProduct(Dataset& dataset, const Form& form) {
  std::string command = form.Get("command");
  if (!command.empty() && command != "updatephone" && command != "updateemail")
    return BadField("command", "expected updatephone, updateemail or none");
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    std::string plate;
    ZS_FIELD(ReadAnyPlate(form, plate));
    ZS_TRY(on_plate, store.ProductsByPlate(plate));
    // Points into on_plate, which must outlive it; the functions below take their own copy. If
    // several products match, the last one is used.
    const ProductRecord* personal = nullptr;
    for (const ProductRecord& p : on_plate)
      if (p.company_id == kAdminCompanyId && !p.IsGift()) personal = &p;
    if (!personal)
      return Rollback(Reply::Refusal(status::kNotFound, "no personal product for this plate"));
    if (command == "updatephone") return RequestContactChange(dataset, store, form, *personal, true);
    if (command == "updateemail") return RequestContactChange(dataset, store, form, *personal, false);
    return UseService(dataset, store, form, *personal);
  });
}

}  // namespace zserver
