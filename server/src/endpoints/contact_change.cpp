/*
 * Builds the two halves of a confirmed contact change. The request half checks the new value,
 * stores it under the digest of a random token and queues a message with the link; the product
 * itself stays untouched. The confirming half hashes the token from the link, finds the stored
 * change, deletes it and writes the value into the product. Both halves run in a transaction, so
 * the stored change and its message, or the deletion and the update, are committed together.
 */
#include "endpoints/contact_change.h"

#include "auth/digests.h"
#include "endpoints/common.h"
#include "endpoints/contact_mask.h"
#include "endpoints/custom_product_endpoint.h"
#include "outbox/outbox.h"
#include "util/text.h"

namespace zserver {
namespace {

// A page that reads well on a phone, right to left.
Reply Page(int http_status, const std::string& message, const std::string& code_for_log) {
  // The message is placed into the HTML unescaped, so pass fixed text or text that is already
  // escaped. The code stays on the reply object; the visitor sees only the body.
  Reply reply;
  reply.http_status = http_status;
  reply.content_type = "text/html; charset=utf-8";
  reply.code = code_for_log;
  reply.body =
      "<!DOCTYPE html>\n<html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Zelvora Wash</title>"
      "<style>body{font-family:sans-serif;margin:1.5em;font-size:1.25em;line-height:1.6}"
      "h1{font-size:1.4em}</style></head>\n<body><h1>Zelvora Wash</h1><p>" +
      message + "</p></body></html>\n";
  return reply;
}

// Where the link goes: the same kind of contact on file, else the other one,
// else the new contact itself.
struct LinkRecipient {
  std::string channel;  // "sms" or "email"
  std::string address;
};

// A contact on file wins over the new value, so its holder decides about the change. Example: a
// new phone for a product that has only an e-mail gives {"email", p.email}.
LinkRecipient RecipientFor(const ProductRecord& p, bool phone, const std::string& value) {
  const std::string& same = phone ? p.phonenr : p.email;
  const std::string& other = phone ? p.email : p.phonenr;
  if (!same.empty()) return {phone ? "sms" : "email", same};
  if (!other.empty()) return {phone ? "email" : "sms", other};
  return {phone ? "sms" : "email", value};
}

}  // namespace

TxReply RequestContactChange(Dataset& dataset, Store& store, const Form& form,
                             ProductRecord product, bool phone) {
  const std::string field = phone ? "phonenumber" : "email";
  std::string value;
  // The length limits are 20 characters for a phone and 254 for an e-mail.
  ZS_FIELD(ReadText(form, field, phone ? 20 : 254, false, value));
  const std::string& current = phone ? product.phonenr : product.email;
  // The lookup shows the contact masked; a field sent back as shown is no change.
  if (value == current || (!current.empty() && value == (phone ? MaskPhone(current) : MaskEmail(current))))
    return Rollback(Reply::Ok({{"message", "unchanged"}}));
  // Comes after the comparison with the masked contact, because a masked phone holds marks that
  // are not digits and would be refused here as malformed.
  if (phone ? !IsValidPhone(value) : !IsValidEmail(value))
    return Rollback(BadField(field, phone ? "digits with an optional +" : "not an e-mail address"));
  LinkRecipient to = RecipientFor(product, phone, value);
  if (to.address.empty())
    return Rollback(Reply::Refusal(status::kNoContact, "no contact to confirm the change"));
  int64_t now = dataset.clock.RealNow();
  // Counts before anything is stored or queued. A refusal rolls back, which also drops the count
  // just added. Codes for washes draw on the same hourly allowance.
  ZS_TRY(allowed, CountProductMessage(store, product.id, now));
  if (!allowed)
    return Rollback(Reply::Refusal(status::kTooManyAttempts,
                                   "enough messages went to this plate: try again later"));
  // 32 random bytes become 64 hex characters, the length ConfirmContact insists on. The plain
  // token goes into the link, while the store gets its digest, so the link cannot be rebuilt from
  // the stored row.
  std::string token = RandomHex(32);
  // The words "phone" and "email" are read back by ConfirmContact, which treats whatever is not
  // "phone" as an e-mail; keep both places in step.
  ZS_CHECK(store.PutContactChange(ContactChange{TokenDigest(token), product.id,
                                                phone ? "phone" : "email", value,
                                                now + kContactLinkLifetimeSeconds}));
  std::string link = dataset.link_base + "/api/vorindel/" + kConfirmContactEndpoint + "?token=" + token;
  std::string what = phone ? "phone number" : "e-mail address";
  std::string text = "Zelvora Wash: to confirm the new " + what + " of plate " + product.plate +
                     ", open " + link + " (valid 24 hours). If you did not ask for it, ignore this message.";
  ZS_CHECK(QueueMessage(store, dataset, to.channel, to.address,
                        to.channel == "email" ? "Zelvora Wash: confirm your " + what : "", text));
  return Commit(Reply::Json({{"code", "Confirmation requested"},
                             {"message", "a confirmation link went to the contact on file"}}));
}

// The page starts as the "not valid" one and is replaced only after the product was updated.
// Inside the transaction Reply::Ok() merely means that no technical error occurred; what the
// visitor sees is decided by the page variable.
Reply ConfirmContact(Dataset& dataset, const Form& form) {
  const std::string token = form.Get("token");
  const Reply invalid = Page(404, "הקישור אינו בתוקף: ייתכן שפג תוקפו או שכבר נעשה בו שימוש.",
                             status::kWrongCode);
  if (token.size() != 64) return invalid;
  Reply page = invalid;
  Reply failed = InTransaction(dataset, [&](Store& store) -> TxReply {
    std::string digest = TokenDigest(token);
    ZS_TRY(change, store.FindContactChange(digest));
    if (!change) return Rollback(Reply::Ok());
    // Deleted before the expiry check and committed on the paths below, so a link works once and
    // an expired one is cleared away when opened.
    ZS_CHECK(store.DeleteContactChange(digest));
    // The last second is already too late: a change requested at 1000 expires at 87400, so it
    // works at 87399 and no longer at 87400.
    if (change->expires_at <= dataset.clock.RealNow()) return Commit(Reply::Ok());
    // The product is read afresh, because the whole record is written back and edits made since
    // the request must survive.
    ZS_TRY(product, store.FindProduct(change->product_id));
    if (!product) return Commit(Reply::Ok());
    bool phone = change->field == "phone";
    (phone ? product->phonenr : product->email) = change->value;
    ZS_CHECK(store.UpdateProduct(*product));
    page = Page(200, phone ? "מספר הטלפון עודכן. תודה!" : "כתובת הדואר האלקטרוני עודכנה. תודה!",
                status::kOk);
    return Commit(Reply::Ok());
  });
  // A store failure gets its own page with status 500, even if the success page was already
  // prepared.
  if (failed.code != status::kOk) return Page(500, "אירעה תקלה. נסו שוב מאוחר יותר.", failed.code);
  return page;
}

}  // namespace zserver
