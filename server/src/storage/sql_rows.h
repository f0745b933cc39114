// Small readers of a statement's outcome, shared by the SQL store's methods
// on either backend's statement type.
#pragma once

#include <cstdint>

#include "util/result.h"

namespace zserver {

// The id that an "INSERT ... RETURNING id" statement returned.
template <class Statement>
Result<int64_t> InsertedId(Statement& s) {
  int64_t id = s.Step() ? s.Int(0) : 0;
  if (s.failed()) return Error{s.error()};
  if (id <= 0) return Error{"the insert returned no id"};
  return id;
}

}  // namespace zserver
