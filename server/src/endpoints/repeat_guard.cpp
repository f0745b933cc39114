/*
 * Looks for a kept reply in a read transaction, runs the handler after that has ended, and stores
 * an OK reply in a transaction of its own. The key is a digest of the device and one of the
 * endpoint with the whole form, so a single changed field makes a new request.
 */
#include "endpoints/repeat_guard.h"

#include "auth/digests.h"
#include "domain/status_codes.h"
#include "endpoints/transaction.h"

namespace zserver {
namespace {

// Each part with its length first, so that no two forms give the same text.
void AddPart(std::string& text, const std::string& part) {
  // "ab", "c" becomes "2:ab1:c", but "a", "bc" becomes "1:a2:bc".
  text += std::to_string(part.size());
  text += ':';
  text += part;
}

}  // namespace

std::string RequestDigest(const std::string& endpoint, const Form& form) {
  std::string text;
  AddPart(text, endpoint);
  // The marks 'f' and 'F' keep a field apart from a file with the same name and content.
  for (const auto& [name, value] : form.fields()) {
    text += 'f';
    AddPart(text, name);
    AddPart(text, value);
  }
  for (const auto& [name, content] : form.files()) {
    text += 'F';
    AddPart(text, name);
    AddPart(text, content);
  }
  return TokenDigest(text);
}

// The prefixes keep a finger from matching an equal source text.
std::string DeviceDigest(const Form& form) {
  return TokenDigest(form.Has("finger") ? "finger:" + form.Get("finger") : "source:" + form.source());
}

Reply AnswerOnce(Dataset& dataset, const std::string& endpoint, const Form& form, Handler act) {
  const std::string device = DeviceDigest(form);
  const std::string digest = RequestDigest(endpoint, form);
  std::optional<KeptReply> kept;
  Reply looked = InReadTransaction(dataset, [&](Store& store) -> TxReply {
    const int64_t not_before = dataset.clock.RealNow() - kWriteRepeatSeconds;
    ZS_TRY(found, store.FindRecentWriteReply(device, digest, not_before));
    kept = found;
    return Rollback(Reply::Ok());
  });
  // A failed lookup ends the request before `act` has changed anything.
  if (looked.code != status::kOk) return looked;
  if (kept) return Reply{kept->http_status, kept->content_type, kept->body, kept->code};

  Reply reply = act(dataset, form);
  if (reply.code != status::kOk) return reply;
  // Should keeping it fail, the reply still goes out: a repeat then acts anew.
  (void)InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_CHECK(store.PutWriteReply(device, digest, dataset.clock.RealNow(),
                                 KeptReply{reply.http_status, reply.content_type, reply.body, reply.code}));
    return Commit(Reply::Ok());
  });
  return reply;
}

}  // namespace zserver
