/*
 * Lends plate readers to request threads and makes them on demand up to a fixed number. ReadJpeg
 * decodes the photo, waits for an idle reader or a free slot, and holds it in a Lease whose
 * destructor returns it and wakes one waiter. The mutex covers only this bookkeeping, so photos
 * are decoded and read in parallel. Without the plate reader compiled in, stubs report that it is
 * absent.
 */
#include "photos/reader_pool.h"

#ifdef ZELVORA_HAVE_PLATEREADER
#include <opencv2/imgcodecs.hpp>

#include "platereader/plate_reader.h"
#endif

#include <exception>

namespace zserver {

#ifdef ZELVORA_HAVE_PLATEREADER

struct ReaderPool::Impl {
  size_t size;
  // Counts readers idle, lent or being made; it never exceeds size.
  size_t made = 0;
  std::mutex mutex;
  std::condition_variable returned;
  std::vector<std::unique_ptr<platereader::PlateReader>> idle;
};

ReaderPool::ReaderPool(size_t size) : impl_(std::make_unique<Impl>()) {
  // A pool of size 0 would leave each request waiting forever.
  impl_->size = size == 0 ? 1 : size;
}

ReaderPool::~ReaderPool() = default;

bool ReaderPool::Available() { return true; }

namespace {

// Decodes without ever throwing: OpenCV reports some broken files by throwing.
cv::Mat DecodeJpeg(const std::string& jpeg) {
  try {
    // Wraps the bytes without copying them; the cast only satisfies the Mat constructor, as
    // imdecode just reads its input.
    const cv::Mat bytes(1, static_cast<int>(jpeg.size()), CV_8UC1,
                        const_cast<char*>(jpeg.data()));
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
  } catch (const std::exception&) {
    return cv::Mat();
  }
}

}  // namespace

// Hands a reader back to the pool however the read ends.
class ReaderPool::Lease {
 public:
  Lease(Impl& pool, std::unique_ptr<platereader::PlateReader> reader)
      : pool_(pool), reader_(std::move(reader)) {}
  ~Lease() {
    {
      std::lock_guard<std::mutex> lock(pool_.mutex);
      // An empty lease gives its slot back. Otherwise, with size 2, two failed starts would leave
      // made at 2 and block all later requests.
      if (reader_) pool_.idle.push_back(std::move(reader_));
      else --pool_.made;  // this one could not be made: let another try
    }
    pool_.returned.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  std::unique_ptr<platereader::PlateReader>& reader() { return reader_; }

 private:
  Impl& pool_;
  std::unique_ptr<platereader::PlateReader> reader_;
};

Result<std::vector<PlateResult>> ReaderPool::ReadJpeg(const std::string& jpeg) {
  // Decoded before a reader is borrowed, so a broken photo never occupies one.
  cv::Mat image = DecodeJpeg(jpeg);
  if (image.empty() || image.type() != CV_8UC3) return Error{"the photo cannot be decoded"};

  std::unique_ptr<platereader::PlateReader> idle;
  {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->returned.wait(lock, [&] { return !impl_->idle.empty() || impl_->made < impl_->size; });
    if (!impl_->idle.empty()) {
      idle = std::move(impl_->idle.back());
      impl_->idle.pop_back();
    } else {
      // Reserves the slot under the lock; the reader itself is made after the lock is released, so
      // others need not wait for it.
      ++impl_->made;
    }
  }
  // From here on each way out, an exception included, returns the reader or the slot.
  Lease lease(*impl_, std::move(idle));
  if (!lease.reader()) {
    std::string error;
    lease.reader() = platereader::PlateReader::Create(error);
    if (!lease.reader()) return Error{"the plate reader cannot start: " + error};
  }
  std::vector<platereader::PlateCandidate> candidates = lease.reader()->Read(image);
  std::vector<PlateResult> results;
  for (const auto& c : candidates) results.push_back({c.plate, c.score});
  return results;
}

#else

struct ReaderPool::Impl {};
ReaderPool::ReaderPool(size_t) {}
ReaderPool::~ReaderPool() = default;
bool ReaderPool::Available() { return false; }
Result<std::vector<PlateResult>> ReaderPool::ReadJpeg(const std::string&) {
  return Error{"the server was built without the plate reader"};
}

#endif

}  // namespace zserver
