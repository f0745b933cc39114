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

namespace {

enum class Kind { kWrite, kRead, kLocking };

Reply Run(Dataset& dataset, Kind kind, const std::function<TxReply(Store&)>& work) {
  TxReply outcome;
  // A run that lost a conflict is run again: only the last one is logged.
  auto step = [&](Store& store) {
    Status clock = LoadClockOverride(store, dataset.clock);
    outcome = clock ? work(store) : StorageFailure(clock.error());
    return outcome.commit;
  };
  Status status = kind == Kind::kRead      ? dataset.repo->TransactRead(step)
                  : kind == Kind::kLocking ? dataset.repo->TransactLocking(step)
                                           : dataset.repo->Transact(step);
  if (!status) {
    std::fprintf(stderr, "storage failure: %s\n", status.error().c_str());
    return StorageFailure(status.error()).reply;
  }
  // A write refused in a read transaction is no failure: the work ran again on the writer.
  if (!outcome.storage_error.empty() && outcome.storage_error != kWriteInReadTransaction)
    std::fprintf(stderr, "storage failure: %s\n", outcome.storage_error.c_str());
  return outcome.reply;
}

}  // namespace

Reply InTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  return Run(dataset, Kind::kWrite, work);
}

Reply InReadTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  return Run(dataset, Kind::kRead, work);
}

Reply InLockingTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work) {
  return Run(dataset, Kind::kLocking, work);
}

}  // namespace zserver
