/*
 * Tests the storage of float and 8-bit textures and the code that scales them, in place over
 * several threads or into a new texture through a filter. Most sources carry their pixel index in
 * the red channel, so a wrong pixel, row or column shows up as a wrong number. The threading tests
 * first set the processor count and the share of pixels per thread, then install a recorder that
 * notes which thread computes which rows, and only then scale. Those settings and the observer are
 * shared by the whole process, so the fixture puts them back after each test.
 */
#include "foundation/texture_scaling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/color.h"
#include "foundation/texture.h"

namespace zw {
namespace {

using Filter = TextureScaling::ImageFilterMode;

// A float texture whose pixel i has red = i, so a result names the source
// pixel it was taken from.
Texture IndexedTexture(int width, int height) {
  // The float format is needed here: 8-bit channels would clamp each index above 1 to 255. A float
  // holds whole numbers exactly up to 16777216, well above the 1048576 pixels of the largest
  // source made here.
  Texture texture(width, height, TextureFormat::RGBAFloat);
  std::vector<Color> pixels(texture.PixelCount());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = Color{static_cast<float>(i), 0.5f, 0.25f, 1.0f};
  }
  EXPECT_TRUE(texture.SetPixels(pixels));
  return texture;
}

// An 8-bit texture from red channel bytes, row after row (green 0, alpha 255).
Texture RedBytesTexture(int width, int height, const std::vector<std::uint8_t>& red) {
  Texture texture(width, height, TextureFormat::RGBA32);
  // Writing the bytes directly passes by the float rounding of SetPixels, so a test knows the
  // exact source bytes. The list must hold no more values than the texture has pixels, as the loop
  // follows the list's length.
  std::uint8_t* bytes = texture.MutableBytes();
  for (std::size_t i = 0; i < red.size(); ++i) {
    bytes[i * 4] = red[i];
    bytes[i * 4 + 3] = 255;
  }
  return texture;
}

// Works on 8-bit textures only, since Bytes() is null for a float texture. The stride of 4 steps
// from one pixel's red byte to the next.
std::vector<std::uint8_t> RedBytes(const Texture& texture) {
  std::vector<std::uint8_t> red(texture.PixelCount());
  for (std::size_t i = 0; i < red.size(); ++i) red[i] = texture.Bytes()[i * 4];
  return red;
}

// Goes through GetPixels and so does not depend on Bytes(), which a float texture does not have.
std::vector<float> Reds(const Texture& texture) {
  std::vector<float> red;
  for (const Color& pixel : texture.GetPixels()) red.push_back(pixel.r);
  return red;
}

class TextureScalingTest : public ::testing::Test {
 protected:
  // The images here are tiny: every destination pixel may have a thread of
  // its own, so that the processor count alone decides the slices.
  void SetUp() override { TextureScaling::SetPixelsPerThreadForTesting(1); }
  // A value of 0 brings back the built-in share and the machine's own processor count. Clearing
  // the observer matters because it points into a SliceRecorder local to the test body, which is
  // gone by the time this runs.
  void TearDown() override {
    TextureScaling::SetPixelsPerThreadForTesting(0);
    TextureScaling::SetProcessorCountForTesting(0);
    TextureScaling::SetSliceObserverForTesting(nullptr);
  }
};

// --- Colour and texture ---------------------------------------------------

TEST(ColorLerpUnclampedTest, ExtrapolatesOutsideZeroToOne) {
  const Color from{0.0f, 1.0f, 0.5f, 0.0f};
  const Color to{1.0f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(ColorLerpUnclamped(from, to, 0.25f), (Color{0.25f, 0.75f, 0.5f, 0.25f}));
  // Each channel is from + (to - from) * t. At t = 2 green becomes 1 + (0 - 1) * 2 = -1, and blue
  // stays at 0.5 because both ends are equal.
  EXPECT_EQ(ColorLerpUnclamped(from, to, 2.0f), (Color{2.0f, -1.0f, 0.5f, 2.0f}));
  EXPECT_EQ(ColorLerpUnclamped(from, to, -1.0f), (Color{-1.0f, 2.0f, 0.5f, -1.0f}));
}

TEST(TextureTest, EightBitChannelsRoundToNearestAndClamp) {
  // The byte is value * 255 rounded to the nearest: 0.5 gives 127.5 and goes up to 128, 0.499
  // gives about 127.2 and goes down to 127. NaN has no nearest byte and is stored as 0.
  const struct {
    float value;
    std::uint8_t byte;
  } cases[] = {{0.0f, 0},   {1.0f, 255},  {-0.5f, 0},       {1.5f, 255},
               {0.5f, 128}, {0.499f, 127}, {10.4f / 255, 10}, {10.6f / 255, 11},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    Texture texture(1, 1);
    ASSERT_TRUE(texture.SetPixels({Color{c.value, c.value, c.value, c.value}}));
    EXPECT_EQ(texture.Bytes()[0], c.byte) << c.value;
    // Alpha is held to the same rule as the colour channels.
    EXPECT_EQ(texture.Bytes()[3], c.byte) << c.value;
  }
  // The way back divides by 255, so byte 51 reads as 0.2.
  Texture texture = RedBytesTexture(2, 1, {51, 255});
  EXPECT_FLOAT_EQ(texture.GetPixels()[0].r, 0.2f);
  EXPECT_FLOAT_EQ(texture.GetPixels()[1].r, 1.0f);
}

TEST(TextureTest, SetPixelsRefusesTheWrongCountAndKeepsThePixels) {
  for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGBAFloat}) {
    Texture texture(2, 2, format);
    const std::vector<Color> four(4, Color{1, 1, 1, 1});
    ASSERT_TRUE(texture.SetPixels(four));
    // Both too few and too many pixels are refused, and the refusal must come before anything is
    // written: the four white pixels are still there afterwards.
    EXPECT_FALSE(texture.SetPixels(std::vector<Color>(3, Color{0, 0, 0, 0})));
    EXPECT_FALSE(texture.SetPixels(std::vector<Color>(5, Color{0, 0, 0, 0})));
    EXPECT_EQ(texture.GetPixels(), four);
  }
}

TEST(TextureTest, ResizeKeepsTheFormatAndClearsThePixels) {
  Texture eightBit = RedBytesTexture(2, 2, {1, 2, 3, 4});
  eightBit.Resize(3, 1);
  EXPECT_EQ(eightBit.Format(), TextureFormat::RGBA32);
  EXPECT_EQ(eightBit.GetPixels(), std::vector<Color>(3, Color{0, 0, 0, 0}));

  Texture floats = IndexedTexture(2, 2);
  floats.Resize(1, 3);
  EXPECT_EQ(floats.Format(), TextureFormat::RGBAFloat);
  // A float texture has no byte view, so code that reads Bytes() must look at the format first.
  EXPECT_EQ(floats.Bytes(), nullptr);
  EXPECT_EQ(floats.GetPixels(), std::vector<Color>(3, Color{0, 0, 0, 0}));

  // A negative side counts as 0, which leaves no pixels although the height given was 2.
  floats.Resize(-4, 2);
  EXPECT_EQ(floats.Width(), 0);
  EXPECT_EQ(floats.PixelCount(), 0u);
}

TEST(TextureTest, PixelsMoveInAndOutWithTheirSize) {
  for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGBAFloat}) {
    Texture texture(1, 1, format);
    // These channels are whole bytes (51, 102, 153 and 255 of 255), so the 8-bit format gives them
    // back exactly and both formats can be compared with ==.
    const std::vector<Color> six(6, Color{0.2f, 0.4f, 0.6f, 1.0f});
    // Six pixels do not fill 2 x 2, so the call is refused and the old width stays. A copy is
    // handed in each time because the original is still needed for the comparisons.
    EXPECT_FALSE(texture.ResizeWithPixels(2, 2, std::vector<Color>(six)));
    EXPECT_EQ(texture.Width(), 1);
    ASSERT_TRUE(texture.ResizeWithPixels(3, 2, std::vector<Color>(six)));
    EXPECT_EQ(texture.Width(), 3);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.Format(), format);
    EXPECT_EQ(texture.GetPixels(), six);

    // Taking the pixels gives floats for either format and leaves the texture empty, but with its
    // format kept. The result is copied into a plain vector to compare it with the expected one.
    const Texture::FloatPixels taken = texture.TakeFloatPixels();
    EXPECT_EQ(std::vector<Color>(taken.begin(), taken.end()), six);
    EXPECT_EQ(texture.PixelCount(), 0u);
    EXPECT_EQ(texture.Format(), format);
  }
}

// --- Point and Bilinear: threads -------------------------------------------

struct RecordedSlice {
  // Rows run from start up to but not including end, so neighbouring slices share a number but no
  // row.
  int start;
  int end;
  std::thread::id thread;
};

// Installs itself as the slice observer and notes each slice with the thread that computes it. It
// must be built on the thread that will call the scaler, as that thread is taken for the caller,
// and it must outlive the scaling, as the observer holds a pointer to it. Another recorder
// replaces the observer, so only one is in use at a time.
class SliceRecorder {
 public:
  // `workerDelay`: how long a worker sleeps before its rows. `callerWaitsFor`:
  // the caller's first slice waits (up to a generous limit) until that many
  // worker slices have begun, so that none is left for the caller to take.
  explicit SliceRecorder(std::chrono::milliseconds workerDelay = std::chrono::milliseconds(0),
                         std::size_t callerWaitsFor = 0)
      : caller_(std::this_thread::get_id()) {
    TextureScaling::SetSliceObserverForTesting([this, workerDelay, callerWaitsFor](const auto& slice) {
      // caller_ is not written after construction, so it can be read before the lock is taken.
      const bool onCaller = std::this_thread::get_id() == caller_;
      // The sleep comes before the lock; with the mutex held, one slow worker would hold up all
      // the other threads as well.
      if (!onCaller) std::this_thread::sleep_for(workerDelay);
      std::unique_lock<std::mutex> lock(mutex_);
      // Only the caller's first slice waits. Should it take further slices later, it goes straight
      // on.
      if (onCaller && !callerBegun_) {
        callerBegun_ = true;
        // Waiting releases the mutex, which lets the workers in to count themselves. With
        // callerWaitsFor at 0 the condition holds at once. When the time runs out the caller
        // simply goes on, so a missing worker shows as a failed check and not as a test that never
        // ends.
        workerSliceBegun_.wait_for(lock, std::chrono::seconds(60), [&] { return workerSlices_ >= callerWaitsFor; });
      }
      if (!onCaller) ++workerSlices_;
      // Slices are stored in the order in which the observer gets the lock, so the entries of one
      // thread keep the order in which it took them.
      slices_.push_back({slice.start, slice.end, std::this_thread::get_id()});
      workerSliceBegun_.notify_all();
    });
  }
  std::vector<RecordedSlice> Slices() {
    // The copy is made under the lock because observers on other threads write to the same vector.
    std::lock_guard<std::mutex> lock(mutex_);
    return slices_;
  }
  std::thread::id Caller() const { return caller_; }

 private:
  std::thread::id caller_;
  std::mutex mutex_;
  std::condition_variable workerSliceBegun_;
  std::size_t workerSlices_ = 0;
  bool callerBegun_ = false;
  std::vector<RecordedSlice> slices_;
};

// Expected split of newHeight rows: the workers' slices as {start, end} pairs, and the last slice,
// which belongs to the calling thread.
struct SlicingCase {
  int processors;
  int newHeight;
  std::set<std::pair<int, int>> workerSlices;
  std::pair<int, int> callerSlice;
};

// Each worker gets height / processors rows and the caller gets the rest. For 4 processors and 10
// rows that is 2 rows for each of three workers, and rows 6 to 9 for the caller.
const SlicingCase kSlicingCases[] = {
    {4, 10, {{0, 2}, {2, 4}, {4, 6}}, {6, 10}},
    {3, 7, {{0, 2}, {2, 4}}, {4, 7}},
    {2, 2, {{0, 1}}, {1, 2}},
    {8, 3, {{0, 1}, {1, 2}}, {2, 3}},  // no more slices than rows
    {1, 10, {}, {0, 10}},
    {4, 1, {}, {0, 1}},
};

// With every worker awake in time, each computes its own slice.
TEST_F(TextureScalingTest, RowsAreSlicedOverTheProcessorsWithTheRemainderOnTheCaller) {
  for (const SlicingCase& c : kSlicingCases) {
    for (bool bilinear : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.processors << " processors, height " << c.newHeight
                                      << (bilinear ? ", bilinear" : ", point"));
      TextureScaling::SetProcessorCountForTesting(c.processors);
      // The caller is held back until all the worker slices have begun. Without this it could
      // finish early and take a slice that the test expects on a worker.
      SliceRecorder recorder(std::chrono::milliseconds(0), c.workerSlices.size());
      Texture texture = IndexedTexture(3, 5);
      ASSERT_TRUE(bilinear ? TextureScaling::Bilinear(texture, 4, c.newHeight)
                           : TextureScaling::Point(texture, 4, c.newHeight));

      // The sets ignore order, as workers may start in any. The number of distinct threads is
      // checked apart from the slices, so one worker computing two slices would be noticed.
      std::set<std::pair<int, int>> workerSlices;
      std::set<std::thread::id> workerThreads;
      int callerSlices = 0;
      for (const RecordedSlice& slice : recorder.Slices()) {
        if (slice.thread == recorder.Caller()) {
          ++callerSlices;
          EXPECT_EQ(std::make_pair(slice.start, slice.end), c.callerSlice);
        } else {
          workerSlices.insert({slice.start, slice.end});
          workerThreads.insert(slice.thread);
        }
      }
      EXPECT_EQ(callerSlices, 1);
      EXPECT_EQ(workerSlices, c.workerSlices);
      EXPECT_EQ(workerThreads.size(), c.workerSlices.size()) << "one thread per worker slice";
    }
  }
}

// A thread is woken only for a share of kPixelsPerThread destination pixels,
// or of 5/4 as many source pixels under the destination (two rows and two
// columns for each destination row and column, at most the whole source): a
// small image is computed by the caller alone, a large one, or a large
// downscale, on up to one thread per processor.
TEST_F(TextureScalingTest, SlicesFollowTheDestinationSizeAndTheSourceRead) {
  const int share = TextureScaling::kPixelsPerThread;
  // The slice count is the larger of two whole-number shares, at least 1 and at most the processor
  // count. For 40 x 40 to 30 x 30 with 100 pixels a thread, the destination gives 900 / 100 = 9.
  // The source read is 40 x 40, as 60 is cut to 40, and gives 1600 / 125 = 12, so 12 slices are
  // wanted.
  const struct {
    int pixelsPerThread;  // 0: kPixelsPerThread
    int processors;
    bool bilinear;
    int sourceWidth, sourceHeight, newWidth, newHeight;
    std::size_t slices;
  } cases[] = {
      {0, 8, false, 3, 5, 512, 512, 1},
      {0, 8, false, 3, 5, 64, 64, 1},
      {0, 8, false, 3, 5, 1024, 512, 2},
      {0, 8, false, 3, 5, 1024, 1024, 4},
      {0, 8, false, 3, 5, 2048, 1024, 8},
      {0, 2, false, 3, 5, 2048, 1024, 2},
      {100, 8, false, 3, 5, 10, 25, 2},
      {100, 8, false, 3, 5, 10, 29, 2},  // a part of a share goes with the others
      {100, 8, false, 3, 5, 10, 5, 1},
      {100, 8, false, 3, 5, 10, 100, 8},
      {100, 4, false, 3, 5, 10, 100, 4},
      {0, 8, false, 1024, 1024, 512, 512, 3},  // the whole source, 4 / (5/4) shares
      {0, 8, true, 1024, 1024, 512, 512, 3},
      {0, 2, true, 1024, 1024, 512, 512, 2},
      {0, 8, true, 512, 512, 256, 256, 1},
      {0, 8, true, 3, 5, 2048, 1024, 8},  // the destination's shares, more than the source's
      {100, 8, true, 40, 40, 10, 10, 3},  // 20 x 20 source pixels read
      {100, 16, true, 40, 40, 30, 30, 12},  // the more of 9 and 12 shares
      {100, 8, true, 16, 100, 8, 8, 2},  // only the 16 rows read count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bilinear ? "bilinear " : "point ") << c.sourceWidth << "x"
                                    << c.sourceHeight << " -> " << c.newWidth << "x" << c.newHeight << ", "
                                    << c.processors << " processors, "
                                    << (c.pixelsPerThread ? c.pixelsPerThread : share) << " pixels a thread");
    // This replaces the share of 1 set by the fixture; a 0 in the table means that the built-in
    // share is tested.
    TextureScaling::SetPixelsPerThreadForTesting(c.pixelsPerThread);
    TextureScaling::SetProcessorCountForTesting(c.processors);
    // One slice is always the caller's, so it waits for one worker slice fewer than the total.
    SliceRecorder recorder(std::chrono::milliseconds(0), c.slices - 1);
    Texture texture = IndexedTexture(c.sourceWidth, c.sourceHeight);
    ASSERT_TRUE(c.bilinear ? TextureScaling::Bilinear(texture, c.newWidth, c.newHeight)
                           : TextureScaling::Point(texture, c.newWidth, c.newHeight));
    const std::vector<RecordedSlice> slices = recorder.Slices();
    EXPECT_EQ(slices.size(), c.slices);
    std::set<std::thread::id> threads;
    for (const RecordedSlice& slice : slices) threads.insert(slice.thread);
    EXPECT_EQ(threads.size(), c.slices) << "one thread per slice";
    // The size check above does not stop the test when it fails, so front() needs its own guard
    // against an empty list.
    if (c.slices == 1 && !slices.empty()) {
      EXPECT_EQ(slices.front().thread, recorder.Caller());
    }
  }
}

// Whoever computes them (a worker may wake after the caller has taken its
// slice), every slice is computed exactly once, the caller's own first.
TEST_F(TextureScalingTest, EverySliceIsComputedOnceWhoeverTakesIt) {
  for (const SlicingCase& c : kSlicingCases) {
    // Which thread takes which slice depends on timing, so each case is run 20 times to meet
    // different schedules.
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << c.processors << " processors, height " << c.newHeight);
      TextureScaling::SetProcessorCountForTesting(c.processors);
      // This recorder neither delays the workers nor holds the caller, so the caller is free to
      // take slices that no worker has begun.
      SliceRecorder recorder;
      Texture texture = IndexedTexture(3, 5);
      ASSERT_TRUE(TextureScaling::Point(texture, 4, c.newHeight));

      // A multiset keeps duplicates, so a slice computed twice makes the comparison fail where a
      // set would hide it.
      std::multiset<std::pair<int, int>> computed;
      std::vector<std::pair<int, int>> onCaller;
      for (const RecordedSlice& slice : recorder.Slices()) {
        computed.insert({slice.start, slice.end});
        if (slice.thread == recorder.Caller()) onCaller.push_back({slice.start, slice.end});
      }
      std::multiset<std::pair<int, int>> expected(c.workerSlices.begin(), c.workerSlices.end());
      expected.insert(c.callerSlice);
      EXPECT_EQ(computed, expected);
      ASSERT_FALSE(onCaller.empty());
      EXPECT_EQ(onCaller.front(), c.callerSlice);
    }
  }
}

TEST_F(TextureScalingTest, ReturnsOnlyWhenSlowWorkersHaveWrittenTheirRows) {
  // With one processor the whole image is computed on the calling thread, which gives a reference
  // that no worker has touched.
  TextureScaling::SetProcessorCountForTesting(1);
  Texture expected = IndexedTexture(6, 6);
  ASSERT_TRUE(TextureScaling::Point(expected, 9, 12));

  TextureScaling::SetProcessorCountForTesting(4);
  // The delay makes it likely that the caller is done with its own 3 of the 12 rows while workers
  // still sleep. If the scaler returned then, rows would be missing from the image compared below.
  SliceRecorder recorder(std::chrono::milliseconds(30));
  Texture texture = IndexedTexture(6, 6);
  ASSERT_TRUE(TextureScaling::Point(texture, 9, 12));
  EXPECT_EQ(recorder.Slices().size(), 4u);
  EXPECT_EQ(texture.GetPixels(), expected.GetPixels());
}

TEST_F(TextureScalingTest, AnyProcessorCountGivesTheSameImage) {
  for (bool bilinear : {false, true}) {
    TextureScaling::SetProcessorCountForTesting(1);
    Texture reference = IndexedTexture(37, 23);
    ASSERT_TRUE(bilinear ? TextureScaling::Bilinear(reference, 50, 17)
                         : TextureScaling::Point(reference, 50, 17));
    // None of 2, 4 and 7 divides the 17 rows, so the caller's slice is larger than the others, and
    // 64 exceeds the number of rows. Where the slices are cut must not alter a single pixel, hence
    // the exact comparison.
    for (int processors : {2, 4, 7, 64, 0 /* the machine's own count */}) {
      TextureScaling::SetProcessorCountForTesting(processors);
      Texture texture = IndexedTexture(37, 23);
      ASSERT_TRUE(bilinear ? TextureScaling::Bilinear(texture, 50, 17)
                           : TextureScaling::Point(texture, 50, 17));
      EXPECT_EQ(texture.GetPixels(), reference.GetPixels())
          << processors << (bilinear ? " bilinear" : " point");
    }
  }
}

TEST_F(TextureScalingTest, CallsFromSeveralThreadsDoNotMixTheirImages) {
  TextureScaling::SetProcessorCountForTesting(3);
  // Each thread halves its own image many times; returns how many results were wrong.
  auto scaleMany = [](int sourceWidth, std::vector<float> expected) {
    int wrong = 0;
    for (int round = 0; round < 20; ++round) {
      Texture texture = IndexedTexture(sourceWidth, 4);
      if (!TextureScaling::Point(texture, sourceWidth / 2, 2) || Reds(texture) != expected) ++wrong;
    }
    return wrong;
  };
  // The start value of -1 can never be a count, so it fails the check if the thread stores
  // nothing. It is read only after join(), which makes the other thread's write visible here.
  int narrowWrong = -1;
  // A 4 x 4 image halved keeps columns 0 and 2 of rows 0 and 2. With red = y * 4 + x that is 0, 2,
  // 8 and 10.
  std::thread other([&] { narrowWrong = scaleMany(4, {0, 2, 8, 10}); });
  const int wideWrong = scaleMany(8, {0, 2, 4, 6, 16, 18, 20, 22});
  other.join();
  EXPECT_EQ(narrowWrong, 0);
  EXPECT_EQ(wideWrong, 0);
}

// --- Point and Bilinear: values --------------------------------------------

struct ScaleCase {
  int sourceWidth, sourceHeight, newWidth, newHeight;
  std::vector<float> reds;  // red of each destination pixel; the source's red is its index
};

TEST_F(TextureScalingTest, PointCopiesThePixelUnderEachDestinationPixel) {
  // The source column is x * width / newWidth with the fraction dropped, and rows go the same way.
  // From 2 to 4 columns the positions are 0, 0.5, 1 and 1.5, so each source column appears twice.
  const ScaleCase cases[] = {
      {4, 2, 2, 1, {0, 2}},
      {3, 1, 2, 1, {0, 1}},  // 1.5 rounds down
      {3, 3, 2, 2, {0, 1, 3, 4}},
      {2, 2, 4, 4, {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3}},
      {1, 1, 3, 2, {0, 0, 0, 0, 0, 0}},
  };
  for (const ScaleCase& c : cases) {
    TextureScaling::SetProcessorCountForTesting(2);
    Texture texture = IndexedTexture(c.sourceWidth, c.sourceHeight);
    // The version is read after the source has been filled, so the increase checked below comes
    // from the scaling alone.
    const std::uint64_t version = texture.PictureVersion();
    ASSERT_TRUE(TextureScaling::Point(texture, c.newWidth, c.newHeight));
    EXPECT_EQ(texture.Width(), c.newWidth);
    EXPECT_EQ(texture.Height(), c.newHeight);
    EXPECT_EQ(texture.Format(), TextureFormat::RGBAFloat);
    EXPECT_GT(texture.PictureVersion(), version);
    EXPECT_EQ(Reds(texture), c.reds) << c.sourceWidth << "x" << c.sourceHeight;
  }
}

// Rows far into a large image: their offset must not swallow the column's
// fraction (999 / 1000 per column: destination column 1 still reads column 0).
TEST_F(TextureScalingTest, PointPicksTheSameColumnInEveryRow) {
  // The numbers are chosen to expose a lost fraction. In row 39 the offset is 39 * 999 = 38961,
  // where floats lie 1/256 apart. Adding column 1's position of 0.999 would round to 38962, one
  // column too far, so the column has to be found apart from the row offset.
  const int width = 999, height = 40;
  Texture texture = IndexedTexture(width, height);
  ASSERT_TRUE(TextureScaling::Point(texture, 1000, height));
  const std::vector<float> reds = Reds(texture);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 1000; ++x) {
      // Whole-number arithmetic gives the expected column without rounding, and the product stays
      // below a million, so it fits an int.
      const int expectedColumn = x * width / 1000;
      ASSERT_EQ(reds[static_cast<std::size_t>(y) * 1000 + x],
                static_cast<float>(y * width + expectedColumn))
          << "x " << x << " y " << y;
    }
  }
}

// A destination of tens of megabytes (asked for large pages) is written
// everywhere, with every worker's rows in place.
TEST_F(TextureScalingTest, ALargeUpscaleWritesEveryPixel) {
  Texture texture = IndexedTexture(8, 8);
  ASSERT_TRUE(TextureScaling::Point(texture, 2048, 1024));  // 32 MB of float pixels
  const std::vector<float> reds = Reds(texture);
  ASSERT_EQ(reds.size(), 2048u * 1024u);
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 2048; ++x) {
      // Each source pixel covers 256 columns and 128 rows. Destination (300, 200) falls in source
      // column 1 and row 1, so its red is 1 * 8 + 1 = 9.
      ASSERT_EQ(reds[static_cast<std::size_t>(y) * 2048 + x], static_cast<float>(y / 128 * 8 + x / 256))
          << "x " << x << " y " << y;
    }
  }
}

TEST_F(TextureScalingTest, BilinearBlendsTheFourPixelsAround) {
  // The step is (source size - 1) / new size, so the last source column is approached but not
  // reached. From 2 to 4 columns the last position is 0.75, and the bottom right pixel is 0.75 + 2
  // * 0.75 = 2.25.
  const ScaleCase cases[] = {
      // Steps of 1/4 source pixel; red = x/4 + 2 * y/4.
      {2, 2, 4, 4, {0, 0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1, 1.25f,
                    1, 1.25f, 1.5f, 1.75f, 1.5f, 1.75f, 2, 2.25f}},
      // Steps of 0.4 along a single row: the row below is the row itself.
      {3, 1, 5, 2, {0, 0.4f, 0.8f, 1.2f, 1.6f, 0, 0.4f, 0.8f, 1.2f, 1.6f}},
      // A single column: the right neighbour is the column itself.
      {1, 3, 2, 3, {0, 0, 2.0f / 3, 2.0f / 3, 4.0f / 3, 4.0f / 3}},
      {1, 1, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const ScaleCase& c : cases) {
    TextureScaling::SetProcessorCountForTesting(2);
    Texture texture = IndexedTexture(c.sourceWidth, c.sourceHeight);
    ASSERT_TRUE(TextureScaling::Bilinear(texture, c.newWidth, c.newHeight));
    ASSERT_EQ(texture.Width(), c.newWidth);
    ASSERT_EQ(texture.Height(), c.newHeight);
    const std::vector<float> reds = Reds(texture);
    // The loop indexes both lists, so a wrong length must end the test here.
    ASSERT_EQ(reds.size(), c.reds.size());
    for (std::size_t i = 0; i < reds.size(); ++i) {
      // Steps such as 0.4 and 2/3 have no exact float form, which is why the reds get a tolerance.
      // Green and alpha are the same in all source pixels and must come out unchanged.
      EXPECT_NEAR(reds[i], c.reds[i], 1e-5f) << c.sourceWidth << "x" << c.sourceHeight << " #" << i;
    }
    EXPECT_EQ(texture.GetPixels()[0].g, 0.5f);
    EXPECT_EQ(texture.GetPixels()[0].a, 1.0f);
  }
}

// Point and Bilinear give, bit for bit, what the plain per-pixel formulas
// give, over sizes that leave odd columns and several slices, with vectors of
// every width the processor has.
TEST_F(TextureScalingTest, PointAndBilinearMatchThePlainFormulas) {
  // With the built-in share the small cases run as one slice, while large ones such as 512 x 301
  // to 1031 x 603 are cut into several.
  TextureScaling::SetPixelsPerThreadForTesting(0);
  // The fixture does not reset the vector width. A destructor does it here, and so also when a
  // failed ASSERT leaves the test early.
  struct VectorBitsRestorer {
    ~VectorBitsRestorer() { TextureScaling::SetVectorBitsForTesting(0); }
  } restorer;
  auto clamped = [](float position, int last) {
    // Written as a negated comparison so that NaN also ends at 0. Both limits are tested as floats
    // before the cast, because casting a float outside the int range is undefined.
    if (!(position > 0.0f)) return 0;
    if (position >= static_cast<float>(last)) return last;
    return static_cast<int>(position);
  };
  const struct {
    int width, height, newWidth, newHeight;
  } cases[] = {{37, 29, 64, 31}, {64, 64, 33, 17}, {5, 3, 200, 100}, {1, 7, 9, 4},
               {300, 200, 150, 100}, {1024, 1024, 512, 512}, {512, 301, 1031, 603},
               // Widths that leave one, two and three columns after groups of four.
               {2, 2, 1, 1}, {1030, 6, 515, 3}, {7, 5, 6, 2}, {33, 2, 13, 1}, {6, 1, 11, 1},
               // Large destinations whose rows begin anywhere in a cache line, and
               // rows wider than a block of columns.
               {1031, 300, 515, 301}, {2100, 12, 1501, 203}};
  // A fixed seed gives the same pixels on each run of a build, so a failure can be repeated.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> channel(0.0f, 1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight);
    Texture source(c.width, c.height, TextureFormat::RGBAFloat);
    std::vector<Color> pixels(source.PixelCount());
    for (Color& p : pixels) p = Color{channel(random), channel(random), channel(random), channel(random)};
    ASSERT_TRUE(source.SetPixels(pixels));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * c.width + x]; };

    std::vector<Color> point, bilinear;
    const float pointX = static_cast<float>(c.width) / static_cast<float>(c.newWidth);
    const float pointY = static_cast<float>(c.height) / static_cast<float>(c.newHeight);
    // The reciprocal of a quotient is rounded twice and can differ in the last bit from (width -
    // 1) / newWidth. As the results are compared exactly, the formula must keep this form. A
    // single column gets a step of 0 and so always reads column 0.
    const float linearX = c.width > 1 ? 1.0f / (static_cast<float>(c.newWidth) / static_cast<float>(c.width - 1)) : 0.0f;
    const float linearY =
        c.height > 1 ? 1.0f / (static_cast<float>(c.newHeight) / static_cast<float>(c.height - 1)) : 0.0f;
    for (int y = 0; y < c.newHeight; ++y) {
      const float py = static_cast<float>(y) * linearY, fy = std::floor(py);
      // On the last row y1 is clamped back to y0, so the row is blended with itself and nothing
      // beyond the image is read.
      const int y0 = clamped(fy, c.height - 1), y1 = clamped(fy + 1.0f, c.height - 1);
      for (int x = 0; x < c.newWidth; ++x) {
        point.push_back(at(clamped(std::trunc(pointX * static_cast<float>(x)), c.width - 1),
                           clamped(std::trunc(pointY * static_cast<float>(y)), c.height - 1)));
        const float px = static_cast<float>(x) * linearX, fx = std::floor(px);
        const int x0 = clamped(fx, c.width - 1), x1 = clamped(fx + 1.0f, c.width - 1);
        // The blend goes across first and then down. The other order is equal on paper but may
        // round differently, which would break the exact comparison.
        const Color top = ColorLerpUnclamped(at(x0, y0), at(x1, y0), px - fx);
        const Color bottom = ColorLerpUnclamped(at(x0, y1), at(x1, y1), px - fx);
        bilinear.push_back(ColorLerpUnclamped(top, bottom, py - fy));
      }
    }
    for (int bits : {128, 256, 512}) {
      SCOPED_TRACE(testing::Message() << "vectors of at most " << bits << " bits");
      TextureScaling::SetVectorBitsForTesting(bits);
      // Scaling works in place, so each call starts from a fresh copy of the source.
      Texture scaled = source;
      ASSERT_TRUE(TextureScaling::Point(scaled, c.newWidth, c.newHeight));
      EXPECT_TRUE(scaled.GetPixels() == point);
      scaled = source;
      ASSERT_TRUE(TextureScaling::Bilinear(scaled, c.newWidth, c.newHeight));
      EXPECT_TRUE(scaled.GetPixels() == bilinear);
    }
  }
}

TEST_F(TextureScalingTest, EightBitTexturesStayEightBit) {
  Texture texture = RedBytesTexture(2, 1, {10, 210});
  // The positions are 0, 0.25, 0.5 and 0.75 between 10 and 210, which gives 10, 60, 110 and 160;
  // the 210 itself is not reached.
  ASSERT_TRUE(TextureScaling::Bilinear(texture, 4, 1));  // steps of 1/4
  EXPECT_EQ(texture.Format(), TextureFormat::RGBA32);
  EXPECT_EQ(RedBytes(texture), (std::vector<std::uint8_t>{10, 60, 110, 160}));
}

TEST_F(TextureScalingTest, UnusableSizesLeaveTheTextureAlone) {
  // A size of zero or below is refused on either side, and so is an empty source even when the new
  // size is usable.
  const struct {
    int sourceWidth, sourceHeight, newWidth, newHeight;
  } cases[] = {{3, 3, 0, 2}, {3, 3, 2, 0}, {3, 3, -1, 2}, {3, 3, 2, -5}, {0, 0, 2, 2}};
  for (const auto& c : cases) {
    for (bool bilinear : {false, true}) {
      Texture texture = IndexedTexture(c.sourceWidth, c.sourceHeight);
      const std::vector<Color> before = texture.GetPixels();
      const std::uint64_t version = texture.PictureVersion();
      EXPECT_FALSE(bilinear ? TextureScaling::Bilinear(texture, c.newWidth, c.newHeight)
                            : TextureScaling::Point(texture, c.newWidth, c.newHeight));
      EXPECT_EQ(texture.Width(), c.sourceWidth);
      EXPECT_EQ(texture.GetPixels(), before);
      // An unchanged version shows that a refused call does not count as a new picture.
      EXPECT_EQ(texture.PictureVersion(), version);
    }
  }
}

// --- ResizeTexture ---------------------------------------------------------

TEST(ResizeTextureTest, SizeIsTheScaledSizeRoundedHalfToEven) {
  // Each side is multiplied by the scale and rounded on its own, with halves going to the even
  // number. If either side ends at 0 or below, both become 0: 3 x 1 at 0.4 gives 1.2 and 0.4, and
  // the result is 0 x 0, not 1 x 0.
  const struct {
    int width, height;
    float scale;
    int newWidth, newHeight;
  } cases[] = {
      {5, 5, 0.5f, 2, 2},  // 2.5 rounds to 2
      {7, 3, 1.5f, 10, 4},  // 10.5 to 10, 4.5 to 4
      {3, 3, 0.5f, 2, 2},  // 1.5 rounds to 2
      {4, 2, 1.0f, 4, 2},
      {3, 1, 0.4f, 0, 0},  // a height of 0: empty
      {4, 4, 0.0f, 0, 0},
      {4, 4, -2.0f, 0, 0},
      {4, 4, std::numeric_limits<float>::quiet_NaN(), 0, 0},
      {0, 0, 2.0f, 0, 0},
  };
  for (const auto& c : cases) {
    Texture source = IndexedTexture(c.width, c.height);
    for (Filter filter : {Filter::Nearest, Filter::Biliner, Filter::Average}) {
      const Texture result = TextureScaling::ResizeTexture(source, filter, c.scale);
      EXPECT_EQ(result.Width(), c.newWidth) << c.width << "x" << c.height << " * " << c.scale;
      EXPECT_EQ(result.Height(), c.newHeight) << c.width << "x" << c.height << " * " << c.scale;
      // The sources are float textures, yet the result is 8-bit; unlike Point and Bilinear, this
      // call does not keep the source format.
      EXPECT_EQ(result.Format(), TextureFormat::RGBA32);
      EXPECT_EQ(result.PixelCount(), static_cast<std::size_t>(c.newWidth) * c.newHeight);
    }
    EXPECT_EQ(source.Width(), c.width) << "the source is not changed";
  }
}

struct FilterCase {
  const char* name;
  Filter filter;
  int width, height;
  float scale;
  std::vector<std::uint8_t> sourceRed;
  std::vector<std::uint8_t> expectedRed;
};

TEST(ResizeTextureTest, FiltersGiveTheHandComputedPixels) {
  // 4 x 4 source, red = 10 * index.
  const std::vector<std::uint8_t> grid = {0,  10,  20,  30,  40,  50,  60,  70,
                                          80, 90, 100, 110, 120, 130, 140, 150};
  // In "average half" destination (1, 1) covers columns 1 and 2 of rows 1 and 2, so it is (50 + 60
  // + 90 + 100) / 4 = 75. In "bilinear at the edge" the middle pixel lies at 2/3, 2/3: the upper
  // row gives 60, the lower 230, and 60 + 170 * 2/3 = 173.3 is stored as 173. Positions here are
  // the destination index times source size / new size, not the (size - 1) step of
  // TextureScaling::Bilinear.
  const FilterCase cases[] = {
      // Half size: destination (dx, dy) starts at source (2dx, 2dy); the
      // neighbourhood is [2d - 1, 2d + 1), cut at the border.
      {"average half", Filter::Average, 4, 4, 0.5f, grid, {0, 15, 60, 75}},
      // 5 x 5 at half: sizes 2.5; columns [0, 2) then [1, 4).
      {"average 5x5", Filter::Average, 5, 5, 0.5f,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
        130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240},
       {30, 45, 105, 120}},
      {"nearest half", Filter::Nearest, 4, 4, 0.5f, grid, {0, 20, 80, 100}},
      // 2.5 rounds to 2, not 3.
      {"nearest halves to even", Filter::Nearest, 5, 5, 0.4f,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
        130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240},
       {0, 20, 100, 120}},
      // Positions 0, 0.5, 1, 1.5 (1.5 rounds to 2: the last column) by 0, 0.5.
      {"nearest at the edge", Filter::Nearest, 2, 1, 2.0f, {40, 90}, {40, 40, 90, 90, 40, 40, 90, 90}},
      // Positions 0, 2/3, 4/3: the ceiling of 4/3 is past the last column/row.
      {"bilinear at the edge", Filter::Biliner, 2, 2, 1.5f, {0, 90, 180, 255},
       {0, 60, 90, 120, 173, 200, 180, 230, 255}},
      {"bilinear half", Filter::Biliner, 4, 4, 0.5f, grid, {0, 20, 80, 100}},
      {"unknown filter", static_cast<Filter>(7), 2, 2, 1.0f, {10, 20, 30, 40}, {0, 0, 0, 0}},
  };
  for (const FilterCase& c : cases) {
    const Texture source = RedBytesTexture(c.width, c.height, c.sourceRed);
    const Texture result = TextureScaling::ResizeTexture(source, c.filter, c.scale);
    EXPECT_EQ(RedBytes(result), c.expectedRed) << c.name;
    // The known filters keep the source's full alpha. An unknown filter still gives a texture of
    // the scaled size, but its pixels stay clear, alpha included.
    EXPECT_EQ(result.Bytes()[3], c.filter == static_cast<Filter>(7) ? 0 : 255) << c.name;
    EXPECT_GT(result.PictureVersion(), 0u) << c.name;
  }
}

TEST(TextureSamplingTest, AnEmptyAverageNeighbourhoodGivesTheNearestPixel) {
  const std::vector<Color> row = {Color{0.1f, 0, 0, 1}, Color{0.2f, 0, 0, 1},
                                  Color{0.3f, 0, 0, 1}};
  // A neighbourhood of size 0 holds no pixels, so there is nothing to average and the pixel
  // nearest to the position is given instead. Position 3 lies past the last column and is held at
  // column 2.
  EXPECT_EQ(texture_sampling::AveragePixel(row, 3, 1, 2.0f, 0.0f, 0.0f, 0.0f), row[2]);
  EXPECT_EQ(texture_sampling::AveragePixel(row, 3, 1, 3.0f, 0.0f, 0.0f, 0.0f), row[2]);
  // Around column 1 a width of 2 covers columns 0 and 1, the right end being left out, so red is
  // (0.1 + 0.2) / 2 = 0.15.
  EXPECT_FLOAT_EQ(texture_sampling::AveragePixel(row, 3, 1, 1.0f, 0.0f, 2.0f, 1.0f).r, 0.15f);
}

}  // namespace
}  // namespace zw
