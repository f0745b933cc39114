#include "photos/reader_pool.h"

#ifdef ZELVORA_HAVE_PLATEREADER
#include <opencv2/imgcodecs.hpp>

#include "platereader/plate_reader.h"
#endif

namespace zserver {

#ifdef ZELVORA_HAVE_PLATEREADER

struct ReaderPool::Impl {
  size_t size;
  size_t made = 0;
  std::mutex mutex;
  std::condition_variable returned;
  std::vector<std::unique_ptr<platereader::PlateReader>> idle;
};

ReaderPool::ReaderPool(size_t size) : impl_(std::make_unique<Impl>()) {
  impl_->size = size == 0 ? 1 : size;
}

ReaderPool::~ReaderPool() = default;

bool ReaderPool::Available() { return true; }

Result<std::vector<PlateResult>> ReaderPool::ReadJpeg(const std::string& jpeg) {
  std::vector<unsigned char> bytes(jpeg.begin(), jpeg.end());
  cv::Mat image = cv::imdecode(bytes, cv::IMREAD_COLOR);
  if (image.empty() || image.type() != CV_8UC3) return Error{"the photo cannot be decoded"};

  std::unique_ptr<platereader::PlateReader> reader;
  {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->returned.wait(lock, [&] { return !impl_->idle.empty() || impl_->made < impl_->size; });
    if (!impl_->idle.empty()) {
      reader = std::move(impl_->idle.back());
      impl_->idle.pop_back();
    } else {
      ++impl_->made;
    }
  }
  if (!reader) {
    std::string error;
    reader = platereader::PlateReader::Create(error);
    if (!reader) {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      --impl_->made;
      impl_->returned.notify_one();
      return Error{"the plate reader cannot start: " + error};
    }
  }
  std::vector<platereader::PlateCandidate> candidates = reader->Read(image);
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->idle.push_back(std::move(reader));
  }
  impl_->returned.notify_one();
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
