#include "endpoints/transaction.h"

#include <cstdio>

#include "domain/status_codes.h"

namespace zserver {

TxReply StorageFailure(const std::string& error) {
  // A write refused in a read transaction is no failure: the work runs again.
  if (error != kWriteInReadTransaction) std::fprintf(stderr, "storage failure: %s\n", error.c_str());
  return Rollback(Reply::Refusal(status::kStorage, "storage failure"));
}

namespace {

Reply Run(Dataset& dataset, bool read, const std::function<TxReply(Store&)>& work) {
  TxReply outcome;
  auto step = [&](Store& store) {
    outcome = work(store);
    return outcome.commit;
  };
  Status status = read ? dataset.repo->TransactRead(step) : dataset.repo->Transact(step);
  if (!status) return StorageFailure(status.error()).reply;
  return outcome.reply;
}

}  // namespace

Reply InTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  return Run(dataset, false, work);
}

Reply InReadTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  return Run(dataset, true, work);
}

}  // namespace zserver
