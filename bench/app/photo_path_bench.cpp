// The plate photo path for 1280 x 720 and 1920 x 1080 camera frames, as the
// photo button runs it: the turn of the left 70 % with its brightness and the
// trim to three quarters of the width, a band of rows at a time as the
// quality-70 JPEG encoder of the application's codec takes them; against
// libturbojpeg's own tjCompress2 of the same, already turned and trimmed
// image alone, the floor, in the same run (both make the same bytes, which
// is checked first). At the end one line per frame size gives the median
// over the repetitions of our time divided by the floor's; the repetitions of
// all the runs are interleaved in a random order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "median_reporter.h"
#include "platform/camera.h"
#include "platform/desktop/turbojpeg_codec.h"
#include "wash/plate_photo_image.h"

namespace {

constexpr int kQuality = 70;

// A frame with some texture, so that the JPEG has work like a real picture.
const std::vector<std::uint8_t>& FramePixels(int width, int height) {
  static std::map<int, std::vector<std::uint8_t>> frames;
  std::vector<std::uint8_t>& pixels = frames[width];
  if (pixels.empty()) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(0, 40);
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>((x / 8 + noise(random)) & 0xFF);
        p[1] = static_cast<std::uint8_t>((y / 4 + noise(random)) & 0xFF);
        p[2] = static_cast<std::uint8_t>(((x + y) / 16 + noise(random)) & 0xFF);
        p[3] = 255;
      }
    }
  }
  return pixels;
}

// The turned width the photo keeps with the grey border shown.
int TrimmedWidth(int height) { return height * 75 / 100; }

// The photo button's path: the encoder takes the turned rows a band at a time.
bool OursOnce(const zw::CameraFrame& frame, zw::TurboJpegCodec& codec, std::vector<std::uint8_t>& jpeg,
              double& brightness, std::string& error) {
  zw::photo::TurnedRows turned(frame, TrimmedWidth(frame.height));
  const bool encoded = codec.EncodeJpegRows(turned.Width(), turned.Height(), kQuality, turned, jpeg, error);
  brightness = turned.Brightness();
  return encoded;
}

// The floor's JPEG: the library's own encode of the turned and trimmed image.
std::vector<std::uint8_t> FloorJpeg(const zw::CameraFrame& frame) {
  const zw::photo::TurnedFrame turned = zw::photo::TurnLeftPart(frame, TrimmedWidth(frame.height));
  tjhandle compressor = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> jpeg;
  if (tjCompress2(compressor, turned.image.Bytes(), turned.image.Width(), turned.image.Width() * 4,
                  turned.image.Height(), TJPF_RGBA, &out, &size, TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT) == 0) {
    jpeg.assign(out, out + size);
  }
  if (out) tjFree(out);
  tjDestroy(compressor);
  return jpeg;
}

void Ours(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const zw::CameraFrame frame{width, height, FramePixels(width, height).data(), 1};
  zw::TurboJpegCodec codec;
  std::string error;
  {
    // Both sides must make the same bytes, or the ratio compares different work.
    std::vector<std::uint8_t> jpeg;
    double brightness = 0;
    if (!OursOnce(frame, codec, jpeg, brightness, error) || jpeg != FloorJpeg(frame)) {
      state.SkipWithError("the photo path's JPEG is not the library's JPEG of the same image");
      return;
    }
  }
  for (auto _ : state) {
    std::vector<std::uint8_t> jpeg;
    double brightness = 0;
    if (!OursOnce(frame, codec, jpeg, brightness, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(brightness);
    benchmark::DoNotOptimize(jpeg.data());
  }
}

// The turn and trim alone, band after band through a small buffer, to see
// the share of the path that is ours.
void TurnOnly(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const zw::CameraFrame frame{width, height, FramePixels(width, height).data(), 1};
  for (auto _ : state) {
    zw::photo::TurnedRows turned(frame, TrimmedWidth(height));
    benchmark::DoNotOptimize(turned.Brightness());
  }
}

// The library's encode of the finished image into a buffer it keeps.
void EncodeOnly(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const zw::CameraFrame frame{width, height, FramePixels(width, height).data(), 1};
  const zw::photo::TurnedFrame turned = zw::photo::TurnLeftPart(frame, TrimmedWidth(height));
  const zw::Texture& image = turned.image;
  tjhandle compressor = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  for (auto _ : state) {
    if (tjCompress2(compressor, image.Bytes(), image.Width(), image.Width() * 4, image.Height(), TJPF_RGBA, &out,
                    &size, TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT) != 0) {
      state.SkipWithError(tjGetErrorStr2(compressor));
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  if (out) tjFree(out);
  tjDestroy(compressor);
}

std::string Name(const char* benchmark, int w, int h) {
  char name[96];
  std::snprintf(name, sizeof name, "%s/%d/%d/real_time", benchmark, w, h);
  return name;
}

void PrintRatios(const zw_bench::MedianReporter& times) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const std::string ours = Name("Ours", w, h), floor = Name("EncodeOnly", w, h);
    if (!times.Has(ours) || !times.Has(floor)) continue;
    const double mine = times.MedianTime(ours), encode = times.MedianTime(floor);
    // Both sides run on one thread: the processor time is the same work
    // without the time the machine gave to other programs.
    const double cpu_encode = times.MedianCpuTime(floor);
    std::printf(
        "ratio photo path %dx%d / encode alone: %.2f (median of %d: ours %.3f ms, encode %.3f ms); processor time "
        "%.2f\n",
        w, h, mine / encode, times.Repetitions(ours), mine, encode,
        cpu_encode > 0 ? times.MedianCpuTime(ours) / cpu_encode : 0.0);
  }
}

}  // namespace

BENCHMARK(Ours)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnOnly)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeOnly)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter, zw_bench::Order::Interleaved)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
