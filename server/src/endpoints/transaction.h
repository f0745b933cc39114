// Running an endpoint's work in one transaction. The work says whether its
// writes are kept; a storage failure anywhere rolls everything back and
// answers FAIL_0099. Every transaction first reads the dataset's clock
// override, which lives in the database so that every process keeps one.
#pragma once

#include <functional>
#include <string>

#include "endpoints/dataset.h"
#include "http/reply.h"

namespace zserver {

struct TxReply {
  Reply reply;
  bool commit = false;
  std::string storage_error;  // logged when the transaction ends with it
};

inline TxReply Commit(Reply reply) { return {std::move(reply), true, {}}; }
inline TxReply Rollback(Reply reply) { return {std::move(reply), false, {}}; }
TxReply StorageFailure(const std::string& error);

Reply InTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work);
// The same for a request that normally only reads (Repository::TransactRead):
// should `work` write, it runs again in a writing transaction.
Reply InReadTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work);
// The same for work that locks the rows whose reads decide its writes before
// reading them (Repository::TransactLocking).
Reply InLockingTransaction(Dataset& dataset, const std::function<TxReply(Store&)>& work);

}  // namespace zserver

// Unwraps a storage Result into `var`, or ends the work with a rollback.
#define ZS_TRY(var, expr)                                              \
  auto var##_result_ = (expr);                                         \
  if (!var##_result_) return ::zserver::StorageFailure(var##_result_.error()); \
  auto& var = var##_result_.value()

// Ends the work with a rollback when a storage Status failed.
#define ZS_CHECK(expr)                                                   \
  do {                                                                   \
    auto status_ = (expr);                                               \
    if (!status_) return ::zserver::StorageFailure(status_.error());     \
  } while (false)
