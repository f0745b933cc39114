// Changing the pixel size of an RGBA texture.
//
// ResizeTexture builds a new 8-bit texture scaled by a factor with one of
// three filters, on the calling thread. Point and Bilinear rescale a texture
// in place to a given size and spread the destination rows over one thread
// per kPixelsPerThread destination pixels, or per 5/4 of that many source
// pixels under the destination when that gives more threads (a downscale is
// bound by reading its source), at most one per processor (waking a thread for less
// work costs more than the work: a small image is computed by the calling
// thread alone); the calling thread computes the last (largest) slice, then
// takes any worker slice that its worker has not begun yet (a worker can wake
// late on a busy machine) and helps with the rows of those begun, and returns
// only when every slice is done. The worker threads are started on
// first need and kept, asleep, for the next call; the destination is not
// cleared first (every pixel is written), and the source's storage goes back
// to the allocator at the end of the call, to be reused by the next.
//
// Every source index is kept inside the source: a sample that would fall past
// the last column or row reads the last column or row instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/color.h"
#include "foundation/texture.h"

namespace zw {

class TextureScaling {
 public:
  enum class ImageFilterMode : int { Nearest = 0, Biliner = 1, Average = 2 };

  // The destination rows [start, end) that one thread computes.
  struct ThreadData {
    int start;
    int end;
    ThreadData(int s, int e) : start(s), end(e) {}
  };

  // A new RGBA32 texture of round(W * pScale) x round(H * pScale) (halves to
  // even); `pSource` is not changed. Filters:
  //  - Nearest: the source pixel nearest to the destination pixel's position.
  //  - Biliner: a blend of the four source pixels around that position.
  //  - Average: the mean of the source pixels that the destination pixel
  //    covers. Should that neighbourhood hold no pixel (only possible through
  //    float rounding at extreme upscales), the nearest source pixel is used.
  //  - any other value: transparent black.
  // A factor that gives a width or height of 0 (or is negative or NaN), and an
  // empty source, give an empty texture.
  [[nodiscard]] static Texture ResizeTexture(const Texture& pSource, ImageFilterMode pFilterMode,
                                             float pScale);

  // Rescale `tex` in place to newWidth x newHeight, keeping its format, then
  // Apply it. Point copies, for destination pixel (x, y), the source pixel
  // (x * W / newWidth, y * H / newHeight) rounded down. Bilinear blends the
  // four source pixels around (x * (W - 1) / newWidth, y * (H - 1) / newHeight).
  // Returns false, leaving `tex` unchanged, when newWidth or newHeight is not
  // positive or `tex` is empty.
  // Calls from several threads are run one after the other.
  [[nodiscard]] static bool Point(Texture& tex, int newWidth, int newHeight);
  [[nodiscard]] static bool Bilinear(Texture& tex, int newWidth, int newHeight);

  // Destination pixels that make a thread's share of Point and Bilinear (or
  // 5/4 as many source pixels under the destination: two source rows and
  // columns for each destination row and column, at most the whole source).
  static constexpr int kPixelsPerThread = 512 * 512;

  // Test seams. Set them only while no Point or Bilinear call runs.
  // Pretends the device has `count` processors; 0 restores the real count.
  static void SetProcessorCountForTesting(int count);
  // Uses `pixels` instead of kPixelsPerThread; 0 restores it.
  static void SetPixelsPerThreadForTesting(int pixels);
  // Uses vectors of at most `bits` bits (128, 256 or 512) where the processor
  // has them; 0 restores the widest it has.
  static void SetVectorBitsForTesting(int bits);
  // Called, on the thread that computes it, with each slice before its rows are
  // computed. An empty function removes the observer.
  static void SetSliceObserverForTesting(std::function<void(const ThreadData&)> observer);

 protected:
  // Scaling state shared by the caller and its workers during one call.
  static Texture::FloatPixels texColors;  // source pixels
  static Texture::FloatPixels newColors;  // destination pixels, w2 x newHeight
  static int w;                         // source width
  static int w2;                        // destination width
  static float ratioX;                  // source steps per destination pixel
  static float ratioY;
  static int finishCount;               // slices finished in the current call
  static std::mutex mutex;              // guards finishCount
  static std::condition_variable finished;  // signalled when a slice is finished

 private:
  static void ThreadedScale(Texture& tex, int newWidth, int newHeight, bool useBilinear);
  // The rows [start, end) of the destination, from the column tables.
  static void PrepareColumns(bool useBilinear);
  static void PointScale(ThreadData rows);
  static void BilinearScale(ThreadData rows);
  static void CountSliceFinished();
  static int ProcessorCount();
  // How many slices the destination's rows are cut into.
  static int SliceCount(int newWidth, int newHeight, std::size_t sourcePixelsRead);
};

// The per-pixel filters of ResizeTexture, on `source` of width x height
// (neither 0), at the source position (cx, cy) >= 0.
namespace texture_sampling {

Color NearestPixel(const std::vector<Color>& source, int width, int height, float cx, float cy);
Color BilinearPixel(const std::vector<Color>& source, int width, int height, float cx, float cy);
// The mean over the sizeX x sizeY neighbourhood centred on (cx, cy); the
// nearest pixel when the neighbourhood is empty.
Color AveragePixel(const std::vector<Color>& source, int width, int height, float cx, float cy,
                   float sizeX, float sizeY);

}  // namespace texture_sampling

}  // namespace zw
