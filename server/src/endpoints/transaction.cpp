#include "endpoints/transaction.h"

#include <cstdio>

#include "domain/status_codes.h"
#include "endpoints/clock_override.h"

namespace zserver {

TxReply StorageFailure(const std::string& error) {
  TxReply failed = Rollback(Reply::Refusal(status::kStorage, "storage failure"));
  failed.storage_error = error;
  return failed;
}

Reply InTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  TxReply outcome;
  // A run that lost a conflict is run again: only the last one is logged.
  Status status = dataset.repo->Transact([&](Store& store) {
    Status clock = LoadClockOverride(store, dataset.clock);
    outcome = clock ? work(store) : StorageFailure(clock.error());
    return outcome.commit;
  });
  if (!status) {
    std::fprintf(stderr, "storage failure: %s\n", status.error().c_str());
    return StorageFailure(status.error()).reply;
  }
  if (!outcome.storage_error.empty())
    std::fprintf(stderr, "storage failure: %s\n", outcome.storage_error.c_str());
  return outcome.reply;
}

}  // namespace zserver
