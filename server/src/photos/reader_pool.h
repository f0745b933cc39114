// A small pool of plate readers, one per worker thread at most: a request
// borrows one for its photo and gives it back. Readers are made on first use.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "util/result.h"

namespace zserver {

struct PlateResult {
  std::string plate;
  double score = 0;
};

class ReaderPool {
 public:
  explicit ReaderPool(size_t size);
  ~ReaderPool();

  // Decodes the JPEG and reads its plates, best first.
  // REQUIRES: the header was checked (CheckJpegHeader).
  Result<std::vector<PlateResult>> ReadJpeg(const std::string& jpeg);

  static bool Available();  // false when the server was built without the reader

 private:
  struct Impl;
  class Lease;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zserver
