#include "foundation/texture_scaling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zw {

Texture::FloatPixels TextureScaling::texColors;
Texture::FloatPixels TextureScaling::newColors;
int TextureScaling::w = 0;
int TextureScaling::w2 = 0;
float TextureScaling::ratioX = 0.0f;
float TextureScaling::ratioY = 0.0f;
int TextureScaling::finishCount = 0;
std::mutex TextureScaling::mutex;
std::condition_variable TextureScaling::finished;

namespace {

// Serialises whole Point / Bilinear calls: the scaling state above is class-wide.
std::mutex call_mutex;
std::atomic<int> processor_count_override{0};
std::atomic<int> pixels_per_thread_override{0};
std::atomic<int> vector_bits_limit{0};
std::function<void(const TextureScaling::ThreadData&)> slice_observer;

// The kept worker threads. Run hands job k to worker k (one thread per slice)
// and returns at once. Each worker sleeps between calls on a futex word of its
// own, so that a job wakes only the workers it needs: the caller wakes the
// first kDirectWakes itself, and each of those wakes the next two, and so on,
// so that the caller does not spend its time waking every one of them, and a
// small job's workers wait for no other worker to wake first. Used only under
// call_mutex, so one job at a time; the caller waits for every slice before
// the next Run.
class WorkerPool {
 public:
  ~WorkerPool() {
    std::uint32_t generation;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      generation = ++generation_;
    }
    for (std::unique_ptr<Worker>& worker : workers_) Wake(*worker, generation);
    for (std::unique_ptr<Worker>& worker : workers_) worker->thread.join();
  }

  // Starts job(0) .. job(count - 1) on workers 0 .. count - 1. Returns the
  // number of jobs handed out: fewer when no more threads can be started,
  // and the caller then runs the others itself.
  int Run(int count, std::function<void(int)> job) {
    while (static_cast<int>(workers_.size()) < count && StartWorker()) {
    }
    const int handed = std::min(count, static_cast<int>(workers_.size()));
    std::uint32_t generation;
    {
      // The job, its number of workers and its generation change together,
      // so that a worker late from the last job never takes this one for it.
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
      jobs_ = handed;
      generation = ++generation_;
    }
    for (int k = 0; k < std::min(handed, kDirectWakes); ++k) Wake(*workers_[static_cast<std::size_t>(k)], generation);
    return handed;
  }

 private:
  struct Worker {
    std::atomic<std::uint32_t> posted{0};  // the last generation this worker was woken for
    std::thread thread;
  };

  bool StartWorker() {
    std::unique_ptr<Worker> worker;
    try {
      worker = std::make_unique<Worker>();
    } catch (const std::bad_alloc&) {
      return false;
    }
    Worker* const started = worker.get();
    std::uint32_t generation;
    int index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      generation = generation_;
      index = static_cast<int>(workers_.size());
      workers_.push_back(std::move(worker));
    }
    try {
      started->thread = std::thread([this, started, index, generation] { Work(*started, index, generation); });
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.pop_back();
      return false;
    }
    return true;
  }

  static void Wake(Worker& worker, std::uint32_t generation) {
    worker.posted.store(generation, std::memory_order_release);
    worker.posted.notify_one();
  }

  // Worker `index`. `ran`: the generation whose job it last took (at first,
  // the one current when it started): a job is taken once, however often
  // its worker is woken.
  void Work(Worker& self, int index, std::uint32_t ran) {
    std::uint32_t seen = 0;
    for (;;) {
      // Calls often come in bursts (a frame rescales several textures): a
      // worker watches for the next job a moment before it goes to sleep.
      for (int spin = 0; spin < kSpins && self.posted.load(std::memory_order_acquire) == seen; ++spin) Pause();
      while (self.posted.load(std::memory_order_acquire) == seen) self.posted.wait(seen, std::memory_order_acquire);
      seen = self.posted.load(std::memory_order_acquire);
      std::function<void(int)> job;
      Worker* children[2] = {nullptr, nullptr};
      std::uint32_t generation;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        generation = generation_;
        if (generation == ran || index >= jobs_) continue;
        ran = generation;
        job = job_;
        // Worker k wakes workers kDirectWakes + 2k and the one after it.
        for (int c = 0; c < 2; ++c) {
          const int child = kDirectWakes + 2 * index + c;
          if (child < jobs_) children[c] = workers_[static_cast<std::size_t>(child)].get();
        }
      }
      for (Worker* child : children) {
        if (child != nullptr) Wake(*child, generation);
      }
      job(index);
    }
  }

  static void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
  }
  static constexpr int kSpins = 2000;
  static constexpr int kDirectWakes = 4;

  std::mutex mutex_;              // guards what follows
  std::uint32_t generation_ = 0;  // bumped for every job
  int jobs_ = 0;                  // workers taking part in the current job
  bool stopping_ = false;
  std::function<void(int)> job_;
  std::vector<std::unique_ptr<Worker>> workers_;  // grown by the caller only
};

WorkerPool& Workers() {
  static WorkerPool pool;
  return pool;
}

// Gives pixel storage back to the system on a thread of its own, as soon as
// it is handed over: unmapping many megabytes takes long and stops every
// thread of the process that touches memory meanwhile, so it is done neither
// on the caller's time nor during the next call's slices.
class StorageReleaser {
 public:
  ~StorageReleaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    handed_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Release(Texture::FloatPixels&& pixels) {
    if (pixels.capacity() == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        lock.unlock();
        Texture::FloatPixels().swap(pixels);  // no thread to be had: here and now
        return;
      }
    }
    pending_.push_back(std::move(pixels));
    lock.unlock();
    handed_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      handed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, and nothing left
      std::vector<Texture::FloatPixels> taken;
      taken.swap(pending_);
      lock.unlock();
      taken.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable handed_;
  bool stopping_ = false;
  std::vector<Texture::FloatPixels> pending_;
  std::thread thread_;
};

StorageReleaser& Releaser() {
  static StorageReleaser releaser;
  return releaser;
}

// Sources up to this size are given back at the end of the call, larger ones
// on the releasing thread.
constexpr std::size_t kFreedAtOncePixels = std::size_t(2048) * 2048;

// Per destination column, computed once per call before any row: the source
// column (point), or the two source columns around it and the weight of the
// right one (bilinear; the right neighbour of the last column is itself).
std::vector<int> left_column;
std::vector<int> right_column;
std::vector<float> column_weight;
// For the wide bilinear rows: the leading columns whose right neighbour is the
// next source pixel (all but a clamped last one), the float offset of their
// left pixel, and their weight four times over (one per channel).
int paired_columns = 0;
std::vector<int> left_offset;
std::vector<float> column_weight4;
// Whether the destination rows go to memory past the cache: a destination
// this large would not stay in it anyway, and its lines are then not read
// before they are written.
bool stream_rows = false;
constexpr std::size_t kStreamedDestinationPixels = 128 * 1024;  // 2 MB

// The slices of one call. A slice is taken by its worker, or by the caller
// once its own is done; whoever takes it reports it to the observer and opens
// it, and from then on any thread with nothing left of its own may compute
// some of its rows, a few at a time. A thread that ends a slice's last rows
// counts the slice as finished. A worker late from an earlier call finds that
// call's slices taken and without rows left.
class CallSlices {
 public:
  CallSlices(int slices, int height, int width, void (*scale)(TextureScaling::ThreadData), void (*finished)())
      : slices_(slices), height_(height), slice_(height / slices), chunk_(std::max(1, 4096 / std::max(width, 1))),
        scale_(scale), finished_(finished), progress_(static_cast<std::size_t>(slices)) {}

  // Takes slice k when no one has, else helps with it once it is open. Returns
  // whether there was anything to do.
  bool Take(int k, const std::function<void(const TextureScaling::ThreadData&)>& observer) {
    Progress& p = progress_[static_cast<std::size_t>(k)];
    if (!p.taken.exchange(true, std::memory_order_acq_rel)) {
      if (observer) observer(Bounds(k));
      p.open.store(true, std::memory_order_release);
      ComputeRows(k);
      return true;
    }
    if (!p.open.load(std::memory_order_acquire)) return false;
    return ComputeRows(k);
  }

 private:
  struct Progress {
    std::atomic<bool> taken{false};
    std::atomic<bool> open{false};
    std::atomic<int> next{0};  // first row not handed out, from the slice's start
    std::atomic<int> done{0};  // rows computed
  };

  TextureScaling::ThreadData Bounds(int k) const {
    return TextureScaling::ThreadData(slice_ * k, k == slices_ - 1 ? height_ : slice_ * (k + 1));
  }

  bool ComputeRows(int k) {
    Progress& p = progress_[static_cast<std::size_t>(k)];
    const TextureScaling::ThreadData bounds = Bounds(k);
    const int rows = bounds.end - bounds.start;
    bool any = false;
    for (;;) {
      const int first = p.next.fetch_add(chunk_, std::memory_order_relaxed);
      if (first >= rows) return any;
      const int count = std::min(chunk_, rows - first);
      scale_(TextureScaling::ThreadData(bounds.start + first, bounds.start + first + count));
      any = true;
      if (p.done.fetch_add(count, std::memory_order_acq_rel) + count == rows) finished_();
    }
  }

  const int slices_;
  const int height_;
  const int slice_;
  const int chunk_;
  void (*const scale_)(TextureScaling::ThreadData);  // computes rows
  void (*const finished_)();                         // counts a slice as finished
  std::vector<Progress> progress_;
};

Color Blend(Color c1, Color c2, float weight) {
  return ColorLerpUnclamped(c1, c2, std::clamp(weight, 0.0f, 1.0f));
}

// A fresh destination of many megabytes (an upscale to 2048 x 2048 is
// 64 MB) would take one page fault per 4 KB page as its rows are first
// written; asked for large pages, the system faults it in 2 MB at a time
// where it can. Only a hint: nothing changes where it is not taken.
void AdviseLargePages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  if (bytes < 4 * kLargePage) return;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kLargePage - 1);
  if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

// A non-negative float scaled size rounded half to even, or 0 when it is not a
// usable size.
int RoundedSize(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= 1.0f) || rounded > static_cast<float>(std::numeric_limits<int>::max() / 2)) {
    return 0;
  }
  return static_cast<int>(rounded);
}

// floor / ceil / round of a non-negative position, kept on [0, last].
int ClampedIndex(float position, int last) {
  if (!(position > 0.0f)) return 0;
  if (position >= static_cast<float>(last)) return last;
  return static_cast<int>(position);
}

#if defined(__SSE2__)
// One destination pixel of Bilinear, four channels at once: the same three
// blends as ColorLerpUnclamped, c1 + (c2 - c1) * t, in the same order, so
// the result is the same.
inline void BilinearPixelSse(const float* r1, const float* r2, std::size_t left, std::size_t right, float tx,
                             __m128 vty, float* out) {
  const __m128 vtx = _mm_set1_ps(tx);
  const __m128 a = _mm_loadu_ps(r1 + left), b = _mm_loadu_ps(r1 + right);
  const __m128 c = _mm_loadu_ps(r2 + left), d = _mm_loadu_ps(r2 + right);
  const __m128 first = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), vtx));
  const __m128 second = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), vtx));
  _mm_storeu_ps(out, _mm_add_ps(first, _mm_mul_ps(_mm_sub_ps(second, first), vty)));
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define ZW_SCALING_AVX2 1
// One destination row of Bilinear, two pixels per step: the same three
// blends as the SSE2 loop, lane by lane in the same order (no fused
// multiply-add), so the result is the same.
__attribute__((target("avx2"))) void BilinearRowAvx2(const float* r1, const float* r2, const int* leftColumn,
                                                      const int* rightColumn, const float* columnWeight, float ty,
                                                      float* out, int width) {
  const __m256 vty = _mm256_set1_ps(ty);
  int x = 0;
  for (; x + 2 <= width; x += 2) {
    const std::size_t l0 = static_cast<std::size_t>(leftColumn[x]) * 4;
    const std::size_t l1 = static_cast<std::size_t>(leftColumn[x + 1]) * 4;
    const std::size_t q0 = static_cast<std::size_t>(rightColumn[x]) * 4;
    const std::size_t q1 = static_cast<std::size_t>(rightColumn[x + 1]) * 4;
    const __m256 tx = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(columnWeight[x])),
                                           _mm_set1_ps(columnWeight[x + 1]), 1);
    const __m256 a = _mm256_loadu2_m128(r1 + l1, r1 + l0), b = _mm256_loadu2_m128(r1 + q1, r1 + q0);
    const __m256 c = _mm256_loadu2_m128(r2 + l1, r2 + l0), d = _mm256_loadu2_m128(r2 + q1, r2 + q0);
    const __m256 first = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), tx));
    const __m256 second = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), tx));
    _mm256_storeu_ps(out + static_cast<std::size_t>(x) * 4,
                     _mm256_add_ps(first, _mm256_mul_ps(_mm256_sub_ps(second, first), vty)));
  }
  for (; x < width; ++x) {
    BilinearPixelSse(r1, r2, static_cast<std::size_t>(leftColumn[x]) * 4, static_cast<std::size_t>(rightColumn[x]) * 4,
                     columnWeight[x], _mm256_castps256_ps128(vty), out + static_cast<std::size_t>(x) * 4);
  }
}

// Destination columns whose upper blends a paired row keeps at a time.
constexpr int kPairedBlock = 512;

// The blend across one source row of two columns whose right neighbour is
// the next source pixel: one 32-byte load takes both pixels of a column, and
// the weights come four lanes at a time from their table.
__attribute__((target("avx2"))) inline __m256 AcrossAvx2(const float* row, const int* leftOffset,
                                                         const float* columnWeight4) {
  const __m256 pair0 = _mm256_loadu_ps(row + leftOffset[0]), pair1 = _mm256_loadu_ps(row + leftOffset[1]);
  const __m256 left = _mm256_permute2f128_ps(pair0, pair1, 0x20);
  const __m256 right = _mm256_permute2f128_ps(pair0, pair1, 0x31);
  return _mm256_add_ps(left, _mm256_mul_ps(_mm256_sub_ps(right, left), _mm256_loadu_ps(columnWeight4)));
}

// The first `paired` columns of a row (a multiple of two), each with its
// right neighbour the next source pixel, a block of columns at a time: the
// upper row's blends for the whole block first, then the lower row's, so
// that the source is read as one stream. kStream: `out` is on a cache line's
// start, and the row goes to memory without being read into the cache first
// (the caller fences before the rows are handed over).
template <bool kStream>
__attribute__((target("avx2"))) void BilinearPairedRowAvx2(const float* r1, const float* r2, const int* leftOffset,
                                                            const float* columnWeight4, int paired, float ty,
                                                            float* out) {
  alignas(64) float upper[kPairedBlock * 4];
  const __m256 vty = _mm256_set1_ps(ty);
  for (int from = 0; from < paired; from += kPairedBlock) {
    const int to = std::min(paired, from + kPairedBlock);
    for (int x = from; x < to; x += 2) {
      _mm256_store_ps(upper + (x - from) * 4, AcrossAvx2(r1, leftOffset + x, columnWeight4 + std::size_t(x) * 4));
    }
    for (int x = from; x < to; x += 2) {
      const __m256 first = _mm256_load_ps(upper + (x - from) * 4);
      const __m256 second = AcrossAvx2(r2, leftOffset + x, columnWeight4 + std::size_t(x) * 4);
      const __m256 pixels = _mm256_add_ps(first, _mm256_mul_ps(_mm256_sub_ps(second, first), vty));
      if constexpr (kStream) {
        _mm256_stream_ps(out + std::size_t(x) * 4, pixels);
      } else {
        _mm256_storeu_ps(out + std::size_t(x) * 4, pixels);
      }
    }
  }
}

// Keeps the compiler from fusing the multiply that makes `product` into the
// add that follows (AVX-512 brings fused multiply-adds, which round once, and
// the result would differ from the other paths' in the last bit).
__attribute__((target("avx512f"))) inline __m512 Unfused(__m512 product) {
  asm("" : "+v"(product));
  return product;
}

// The two pixels of column 0 and those of column 1, side by side.
__attribute__((target("avx512f,avx512dq"))) inline __m512 TwoPairs(const float* row, const int* offset) {
  return _mm512_insertf32x8(_mm512_castps256_ps512(_mm256_loadu_ps(row + offset[0])), _mm256_loadu_ps(row + offset[1]),
                            1);
}

// The blend across one source row of four paired columns: the 32-byte pairs
// of two columns make one 64-byte vector, and one shuffle of two such vectors
// gathers the left pixels of the four columns, another the right ones.
__attribute__((target("avx512f,avx512dq"))) inline __m512 AcrossAvx512(const float* row, const int* leftOffset,
                                                                       const float* columnWeight4) {
  const __m512 pairs01 = TwoPairs(row, leftOffset), pairs23 = TwoPairs(row, leftOffset + 2);
  const __m512 left = _mm512_shuffle_f32x4(pairs01, pairs23, 0x88);
  const __m512 right = _mm512_shuffle_f32x4(pairs01, pairs23, 0xDD);
  return _mm512_add_ps(left, Unfused(_mm512_mul_ps(_mm512_sub_ps(right, left), _mm512_loadu_ps(columnWeight4))));
}

// The same as BilinearPairedRowAvx2, four columns at a time (`paired` a
// multiple of four).
template <bool kStream>
__attribute__((target("avx512f,avx512dq"))) void BilinearPairedRowAvx512(const float* r1, const float* r2,
                                                                         const int* leftOffset,
                                                                         const float* columnWeight4, int paired,
                                                                         float ty, float* out) {
  alignas(64) float upper[kPairedBlock * 4];
  const __m512 vty = _mm512_set1_ps(ty);
  for (int from = 0; from < paired; from += kPairedBlock) {
    const int to = std::min(paired, from + kPairedBlock);
    for (int x = from; x < to; x += 4) {
      _mm512_store_ps(upper + (x - from) * 4, AcrossAvx512(r1, leftOffset + x, columnWeight4 + std::size_t(x) * 4));
    }
    for (int x = from; x < to; x += 4) {
      const __m512 first = _mm512_load_ps(upper + (x - from) * 4);
      const __m512 second = AcrossAvx512(r2, leftOffset + x, columnWeight4 + std::size_t(x) * 4);
      const __m512 pixels = _mm512_add_ps(first, Unfused(_mm512_mul_ps(_mm512_sub_ps(second, first), vty)));
      if constexpr (kStream) {
        _mm512_stream_ps(out + std::size_t(x) * 4, pixels);
      } else {
        _mm512_storeu_ps(out + std::size_t(x) * 4, pixels);
      }
    }
  }
}

inline void FenceStreamedStores() { _mm_sfence(); }

int VectorBits() {
  static const int widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") ? 512
                            : __builtin_cpu_supports("avx2")                                         ? 256
                                                                                                     : 128;
  const int limit = vector_bits_limit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(widest, limit) : widest;
}
#endif

}  // namespace

namespace texture_sampling {

Color NearestPixel(const std::vector<Color>& source, int width, int height, float cx, float cy) {
  const int x = ClampedIndex(std::nearbyint(cx), width - 1);
  const int y = ClampedIndex(std::nearbyint(cy), height - 1);
  return source[static_cast<std::size_t>(y) * width + x];
}

Color BilinearPixel(const std::vector<Color>& source, int width, int height, float cx, float cy) {
  const float floorX = std::floor(cx);
  const float floorY = std::floor(cy);
  const int x0 = ClampedIndex(floorX, width - 1);
  const int x1 = ClampedIndex(std::ceil(cx), width - 1);
  const std::size_t row0 = static_cast<std::size_t>(ClampedIndex(floorY, height - 1)) * width;
  const std::size_t row1 = static_cast<std::size_t>(ClampedIndex(std::ceil(cy), height - 1)) * width;
  const float fx = cx - floorX;
  const float fy = cy - floorY;
  const Color top = Blend(source[row0 + x0], source[row0 + x1], fx);
  const Color bottom = Blend(source[row1 + x0], source[row1 + x1], fx);
  return Blend(top, bottom, fy);
}

Color AveragePixel(const std::vector<Color>& source, int width, int height, float cx, float cy,
                   float sizeX, float sizeY) {
  const int xFrom = std::max(static_cast<int>(std::floor(cx - sizeX / 2)), 0);
  const int xTo = std::min(static_cast<int>(std::ceil(cx + sizeX / 2)), width);
  const int yFrom = std::max(static_cast<int>(std::floor(cy - sizeY / 2)), 0);
  const int yTo = std::min(static_cast<int>(std::ceil(cy + sizeY / 2)), height);
  if (xFrom >= xTo || yFrom >= yTo) return NearestPixel(source, width, height, cx, cy);

  double r = 0, g = 0, b = 0, a = 0;
  for (int iy = yFrom; iy < yTo; ++iy) {
    const Color* row = source.data() + static_cast<std::size_t>(iy) * width;
    for (int ix = xFrom; ix < xTo; ++ix) {
      r += row[ix].r;
      g += row[ix].g;
      b += row[ix].b;
      a += row[ix].a;
    }
  }
  const double count = static_cast<double>(xTo - xFrom) * (yTo - yFrom);
  return Color{static_cast<float>(r / count), static_cast<float>(g / count),
               static_cast<float>(b / count), static_cast<float>(a / count)};
}

}  // namespace texture_sampling

Texture TextureScaling::ResizeTexture(const Texture& pSource, ImageFilterMode pFilterMode,
                                      float pScale) {
  const int sourceWidth = pSource.Width();
  const int sourceHeight = pSource.Height();
  const int width = RoundedSize(static_cast<float>(sourceWidth) * pScale);
  const int height = RoundedSize(static_cast<float>(sourceHeight) * pScale);
  if (width == 0 || height == 0 || pSource.PixelCount() == 0) return Texture();

  const std::vector<Color> source = pSource.GetPixels();
  Texture result(width, height, TextureFormat::RGBA32);
  std::vector<Color> pixels(result.PixelCount(), Color{0, 0, 0, 0});
  const float sizeX = static_cast<float>(sourceWidth) / static_cast<float>(width);
  const float sizeY = static_cast<float>(sourceHeight) / static_cast<float>(height);

  for (int dy = 0; dy < height; ++dy) {
    const float cy = static_cast<float>(dy) / static_cast<float>(height) * sourceHeight;
    for (int dx = 0; dx < width; ++dx) {
      const float cx = static_cast<float>(dx) / static_cast<float>(width) * sourceWidth;
      Color& pixel = pixels[static_cast<std::size_t>(dy) * width + dx];
      if (pFilterMode == ImageFilterMode::Average) {
        pixel = texture_sampling::AveragePixel(source, sourceWidth, sourceHeight, cx, cy, sizeX,
                                               sizeY);
      } else if (pFilterMode == ImageFilterMode::Biliner) {
        pixel = texture_sampling::BilinearPixel(source, sourceWidth, sourceHeight, cx, cy);
      } else if (pFilterMode == ImageFilterMode::Nearest) {
        pixel = texture_sampling::NearestPixel(source, sourceWidth, sourceHeight, cx, cy);
      }
    }
  }
  (void)result.SetPixels(std::move(pixels));  // sized to match above
  result.Apply();
  return result;
}

bool TextureScaling::Point(Texture& tex, int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0 || tex.PixelCount() == 0) return false;
  ThreadedScale(tex, newWidth, newHeight, false);
  return true;
}

bool TextureScaling::Bilinear(Texture& tex, int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0 || tex.PixelCount() == 0) return false;
  ThreadedScale(tex, newWidth, newHeight, true);
  return true;
}

void TextureScaling::SetProcessorCountForTesting(int count) {
  processor_count_override.store(std::max(count, 0));
}

void TextureScaling::SetPixelsPerThreadForTesting(int pixels) {
  pixels_per_thread_override.store(std::max(pixels, 0));
}

void TextureScaling::SetVectorBitsForTesting(int bits) { vector_bits_limit.store(std::max(bits, 0)); }

void TextureScaling::SetSliceObserverForTesting(std::function<void(const ThreadData&)> observer) {
  slice_observer = std::move(observer);
}

int TextureScaling::ProcessorCount() {
  const int forced = processor_count_override.load();
  if (forced > 0) return forced;
  const unsigned reported = std::thread::hardware_concurrency();
  return reported == 0 ? 1 : static_cast<int>(std::min<unsigned>(reported, 1024));
}

int TextureScaling::SliceCount(int newWidth, int newHeight, std::size_t sourcePixelsRead) {
  const int forced = pixels_per_thread_override.load();
  const std::size_t perThread = static_cast<std::size_t>(forced > 0 ? forced : kPixelsPerThread);
  const std::size_t pixels = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
  // A downscale reads far more than it writes, and is bound by the memory:
  // the threads share the reading too.
  const std::size_t sourcePerThread = perThread + perThread / 4;
  const std::size_t shares = std::max<std::size_t>({pixels / perThread, sourcePixelsRead / sourcePerThread, 1});
  return static_cast<int>(std::min<std::size_t>({shares, static_cast<std::size_t>(ProcessorCount()),
                                                 static_cast<std::size_t>(newHeight)}));
}

void TextureScaling::ThreadedScale(Texture& tex, int newWidth, int newHeight, bool useBilinear) {
  std::lock_guard<std::mutex> oneCallAtATime(call_mutex);

  const int sourceWidth = tex.Width();
  const int sourceHeight = tex.Height();
  texColors = tex.TakeFloatPixels();
  // Every destination pixel is written by exactly one slice, so the buffer
  // is not cleared; a fresh one is first touched by the threads that fill it.
  const std::size_t destinationPixels = static_cast<std::size_t>(newWidth) * newHeight;
  if (newColors.capacity() < destinationPixels) {
    newColors.reserve(destinationPixels);
    AdviseLargePages(newColors.data(), destinationPixels * sizeof(Color));
  }
  newColors.resize(destinationPixels);
  if (useBilinear) {
    // A single source column (row) has no neighbour: every sample reads it.
    ratioX = sourceWidth > 1
                 ? 1.0f / (static_cast<float>(newWidth) / static_cast<float>(sourceWidth - 1))
                 : 0.0f;
    ratioY = sourceHeight > 1
                 ? 1.0f / (static_cast<float>(newHeight) / static_cast<float>(sourceHeight - 1))
                 : 0.0f;
  } else {
    ratioX = static_cast<float>(sourceWidth) / static_cast<float>(newWidth);
    ratioY = static_cast<float>(sourceHeight) / static_cast<float>(newHeight);
  }
  w = sourceWidth;
  w2 = newWidth;

  stream_rows = destinationPixels >= kStreamedDestinationPixels;
  PrepareColumns(useBilinear);
  void (*const scale)(ThreadData) = useBilinear ? &BilinearScale : &PointScale;
  // Each destination row of Bilinear reads two source rows, and each
  // destination column two source columns. Point reads one of each, but a
  // halving of it takes as long as Bilinear's (its rows are read one pixel in
  // two, whole cache lines all the same) and is counted alike.
  const std::size_t sourcePixelsRead =
      static_cast<std::size_t>(std::min(sourceWidth, 2 * newWidth)) * std::min(sourceHeight, 2 * newHeight);
  const int cores = SliceCount(newWidth, newHeight, sourcePixelsRead);
  {
    std::lock_guard<std::mutex> lock(mutex);
    finishCount = 0;
  }

  auto slices = std::make_shared<CallSlices>(cores, newHeight, newWidth, scale, &CountSliceFinished);
  // Worker k only ever takes (or helps with) slice k. The caller takes the
  // last slice, then every other one that no worker has taken yet, the last
  // first (workers wake in order), and helps with those that are open.
  if (cores > 1) Workers().Run(cores - 1, [slices](int k) { slices->Take(k, slice_observer); });
  (void)slices->Take(cores - 1, slice_observer);
  for (bool progress = true; progress;) {
    progress = false;
    for (int k = cores - 2; k >= 0; --k) progress = slices->Take(k, slice_observer) || progress;
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [cores] { return finishCount >= cores; });
  }

  (void)tex.ResizeWithPixels(newWidth, newHeight, std::move(newColors));  // sized above
  tex.Apply();
  // The source's storage goes back to the allocator now, so that the next
  // large allocation reuses its pages instead of faulting in fresh ones;
  // only sources beyond a 2048 x 2048 image, which the allocator unmaps, go
  // back off the caller's time.
  if (texColors.capacity() <= kFreedAtOncePixels) {
    Texture::FloatPixels().swap(texColors);
  } else {
    Releaser().Release(std::move(texColors));
  }
  texColors = Texture::FloatPixels();
  newColors = Texture::FloatPixels();
}

void TextureScaling::CountSliceFinished() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++finishCount;
  }
  finished.notify_one();
}

void TextureScaling::PrepareColumns(bool useBilinear) {
  left_column.resize(static_cast<std::size_t>(w2));
  right_column.resize(useBilinear ? static_cast<std::size_t>(w2) : 0);
  column_weight.resize(useBilinear ? static_cast<std::size_t>(w2) : 0);
  left_offset.resize(useBilinear ? static_cast<std::size_t>(w2) : 0);
  column_weight4.resize(useBilinear ? static_cast<std::size_t>(w2) * 4 : 0);
  paired_columns = 0;
  bool paired = true;
  for (int x = 0; x < w2; ++x) {
    if (useBilinear) {
      const float position = static_cast<float>(x) * ratioX;
      const float xFloor = std::floor(position);
      left_column[x] = ClampedIndex(xFloor, w - 1);
      right_column[x] = ClampedIndex(xFloor + 1.0f, w - 1);
      column_weight[x] = position - xFloor;
      left_offset[x] = left_column[x] * 4;
      std::fill_n(column_weight4.begin() + static_cast<std::ptrdiff_t>(x) * 4, 4, column_weight[x]);
      paired = paired && right_column[x] == left_column[x] + 1;
      if (paired) paired_columns = x + 1;
    } else {
      // The column is taken apart from the row offset: adding them in a float
      // first loses the column's fraction on large images and drifts into the
      // neighbouring column, or the next row.
      left_column[x] = ClampedIndex(std::trunc(ratioX * static_cast<float>(x)), w - 1);
    }
  }
}

void TextureScaling::PointScale(ThreadData slice) {
  const int sourceHeight = static_cast<int>(texColors.size() / static_cast<std::size_t>(w));
  const int* sourceColumn = left_column.data();
  for (int y = slice.start; y < slice.end; ++y) {
    const int sourceRow = ClampedIndex(std::trunc(ratioY * static_cast<float>(y)), sourceHeight - 1);
    const Color* from = texColors.data() + static_cast<std::size_t>(sourceRow) * w;
    Color* to = newColors.data() + static_cast<std::size_t>(y) * w2;
    for (int x = 0; x < w2; ++x) to[x] = from[sourceColumn[x]];
  }
}

void TextureScaling::BilinearScale(ThreadData slice) {
  const int sourceHeight = static_cast<int>(texColors.size() / static_cast<std::size_t>(w));
  const int* leftColumn = left_column.data();
  const int* rightColumn = right_column.data();
  const float* columnWeight = column_weight.data();
#if defined(ZW_SCALING_AVX2)
  const int vectorBits = VectorBits();
  bool streamed = false;
#endif
  for (int y = slice.start; y < slice.end; ++y) {
    const float position = static_cast<float>(y) * ratioY;
    const float yFloor = std::floor(position);
    const Color* row1 =
        texColors.data() + static_cast<std::size_t>(ClampedIndex(yFloor, sourceHeight - 1)) * w;
    const Color* row2 =
        texColors.data() + static_cast<std::size_t>(ClampedIndex(yFloor + 1.0f, sourceHeight - 1)) * w;
    const float ty = position - yFloor;
    Color* to = newColors.data() + static_cast<std::size_t>(y) * w2;
#if defined(ZW_SCALING_AVX2)
    if (vectorBits >= 256) {
      // The paired columns go in groups of two (four with AVX-512); a streamed
      // row begins with the pixels before its first cache line.
      const int group = vectorBits >= 512 ? 4 : 2;
      const auto address = reinterpret_cast<std::uintptr_t>(to);
      const bool stream = stream_rows && address % sizeof(Color) == 0;
      const int head = stream ? std::min(paired_columns, static_cast<int>((64 - address % 64) % 64 / sizeof(Color))) : 0;
      const int body = (paired_columns - head) / group * group;
      BilinearRowAvx2(&row1->r, &row2->r, leftColumn, rightColumn, columnWeight, ty, &to->r, head);
      const auto paired = group == 4 ? (stream ? BilinearPairedRowAvx512<true> : BilinearPairedRowAvx512<false>)
                                     : (stream ? BilinearPairedRowAvx2<true> : BilinearPairedRowAvx2<false>);
      paired(&row1->r, &row2->r, left_offset.data() + head, column_weight4.data() + std::size_t(head) * 4, body, ty,
             &to[head].r);
      BilinearRowAvx2(&row1->r, &row2->r, leftColumn + head + body, rightColumn + head + body,
                      columnWeight + head + body, ty, &to[head + body].r, w2 - head - body);
      streamed = streamed || stream;
      continue;
    }
#endif
#if defined(__SSE2__)
    static_assert(sizeof(Color) == 4 * sizeof(float));
    const __m128 vty = _mm_set1_ps(ty);
    const float* r1 = &row1->r;
    const float* r2 = &row2->r;
    float* out = &to->r;
    for (int x = 0; x < w2; ++x) {
      BilinearPixelSse(r1, r2, static_cast<std::size_t>(leftColumn[x]) * 4,
                       static_cast<std::size_t>(rightColumn[x]) * 4, columnWeight[x], vty,
                       out + static_cast<std::size_t>(x) * 4);
    }
#else
    for (int x = 0; x < w2; ++x) {
      const float tx = columnWeight[x];
      const Color first = ColorLerpUnclamped(row1[leftColumn[x]], row1[rightColumn[x]], tx);
      const Color second = ColorLerpUnclamped(row2[leftColumn[x]], row2[rightColumn[x]], tx);
      to[x] = ColorLerpUnclamped(first, second, ty);
    }
#endif
  }
#if defined(ZW_SCALING_AVX2)
  // Streamed stores are not ordered with the others: they are made visible
  // before the rows are counted as done.
  if (streamed) FenceStreamedStores();
#endif
}

}  // namespace zw
