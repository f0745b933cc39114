// The plate photo path for 1280 x 720 and 1920 x 1080 camera frames: the
// turn of the left 70 % with its brightness, the trim to three quarters of
// the width and the quality-70 JPEG, against OpenCV doing the same (cv::rotate
// of the same crop, cv::mean, the trim and cv::imencode at quality 70) in the
// same run, and against libturbojpeg's encode of the already turned image
// alone, the floor. At the end one line per frame size gives our time divided
// by OpenCV's and by the floor's (below 1: faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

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

void Ours(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const zw::CameraFrame frame{width, height, FramePixels(width, height).data(), 1};
  zw::TurboJpegCodec codec;
  std::vector<std::uint8_t> jpeg;
  std::string error;
  for (auto _ : state) {
    zw::photo::TurnedFrame turned = zw::photo::TurnLeftPart(frame);
    const zw::Texture trimmed = zw::photo::CropColumns(turned.image, turned.image.Width() * 75 / 100);
    benchmark::DoNotOptimize(turned.brightness);
    if (!codec.EncodeJpeg(trimmed.Bytes(), trimmed.Width(), trimmed.Height(), kQuality, jpeg, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(jpeg.data());
  }
}

void OpenCv(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const cv::Mat frame(height, width, CV_8UC4, const_cast<std::uint8_t*>(FramePixels(width, height).data()));
  const int kept = static_cast<int>(static_cast<float>(width) * 0.7f);
  const std::vector<int> params = {cv::IMWRITE_JPEG_QUALITY, kQuality};
  std::vector<std::uint8_t> jpeg;
  for (auto _ : state) {
    cv::Mat turned;
    cv::rotate(frame(cv::Rect(0, 0, kept, height)), turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    const cv::Scalar mean = cv::mean(turned);
    benchmark::DoNotOptimize(mean[0]);
    const cv::Mat trimmed = turned(cv::Rect(0, 0, turned.cols * 75 / 100, turned.rows)).clone();
    if (!cv::imencode(".jpg", trimmed, jpeg, params)) {
      state.SkipWithError("imencode failed");
      break;
    }
    benchmark::DoNotOptimize(jpeg.data());
  }
}

void EncodeOnly(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const zw::CameraFrame frame{width, height, FramePixels(width, height).data(), 1};
  zw::photo::TurnedFrame turned = zw::photo::TurnLeftPart(frame);
  const zw::Texture trimmed = zw::photo::CropColumns(turned.image, turned.image.Width() * 75 / 100);
  zw::TurboJpegCodec codec;
  std::vector<std::uint8_t> jpeg;
  std::string error;
  for (auto _ : state) {
    if (!codec.EncodeJpeg(trimmed.Bytes(), trimmed.Width(), trimmed.Height(), kQuality, jpeg, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(jpeg.data());
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
      const auto ours = times_.find(Name("Ours", w, h));
      const auto cv = times_.find(Name("OpenCv", w, h));
      const auto floor = times_.find(Name("EncodeOnly", w, h));
      if (ours == times_.end() || cv == times_.end() || floor == times_.end()) continue;
      std::printf("ratio photo path %dx%d: ours / OpenCV %.2f, ours / encode alone %.2f (ours %.3f ms, OpenCV %.3f ms, "
                  "encode %.3f ms)\n",
                  w, h, ours->second / cv->second, ours->second / floor->second, ours->second, cv->second,
                  floor->second);
    }
  }

 private:
  static std::string Name(const char* benchmark, int w, int h) {
    char name[96];
    std::snprintf(name, sizeof name, "%s/%d/%d/real_time", benchmark, w, h);
    return name;
  }
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(Ours)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCv)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeOnly)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
