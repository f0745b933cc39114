#include "endpoints/transaction.h"

#include <cstdio>

#include "domain/status_codes.h"

namespace zserver {

TxReply StorageFailure(const std::string& error) {
  std::fprintf(stderr, "storage failure: %s\n", error.c_str());
  return Rollback(Reply::Refusal(status::kStorage, "storage failure"));
}

Reply InTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  TxReply outcome;
  Status status = dataset.repo->Transact([&](Store& store) {
    outcome = work(store);
    return outcome.commit;
  });
  if (!status) return StorageFailure(status.error()).reply;
  return outcome.reply;
}

}  // namespace zserver
