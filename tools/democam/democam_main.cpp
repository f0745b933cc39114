// zelvora-democam: writes a folder of camera frames showing plates of the demo
// database, for the application's file camera (build setting camera_folder).
//
//   zelvora-democam --out DIR [--plates P1,P2,...] [--frames-per-plate N]
//                   [--size WxH] [--seed S] [--no-check]
//
// The default plates are the demo database's two gift plates, which a car
// wash may wash at once (8002001 with 3 gifts, 7001002 with 2), then the
// first two vehicles of the demo fleet, whose month's washes are used up by
// the demo history (the refusal shows). Each frame
// is checked by reading it as the server will (the part the application
// uploads, JPEG-coded, through the plate reader); a frame that does not read
// as its plate is drawn again with another seed, up to 8 times, and otherwise
// left out with a warning. DIR/manifest.tsv lists "file" and "plate".
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "demo_frames.h"
#include "plate_reader.h"

namespace {

// The demo fleet's plates as the demo database numbers its vehicles 1, 2, ...
std::string DemoFleetPlate(int i) { return std::to_string(1000000 + i * 7919 % 8999999) + (i % 3 == 0 ? "1" : ""); }
const char* const kDemoGiftPlates[] = {"8002001", "7001002"};

struct Arguments {
  std::filesystem::path out;
  std::vector<std::string> plates;
  int frames_per_plate = 2;
  cv::Size size{720, 1280};
  std::uint64_t seed = 1;
  bool check = true;
};

constexpr const char* kUsage =
    "usage: zelvora-democam --out DIR [--plates P1,P2,...] [--frames-per-plate N]\n"
    "                       [--size WxH] [--seed S] [--no-check]\n";

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool IsPlate(std::string_view p) {
  return p.size() >= 5 && p.size() <= 8 && p.find_first_not_of("0123456789") == std::string_view::npos;
}

bool ParseArguments(int argc, char** argv, Arguments& a, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--no-check") {
      a.check = false;
      continue;
    }
    if (i + 1 >= argc) return error = "missing value after " + std::string(flag), false;
    const std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--out") {
      a.out = std::string(value);
    } else if (flag == "--plates") {
      a.plates.clear();
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string_view plate = value.substr(start, comma - start);
        ok = ok && IsPlate(plate);
        a.plates.emplace_back(plate);
        start = comma + 1;
      }
    } else if (flag == "--frames-per-plate") {
      ok = ParseNumber(value, a.frames_per_plate) && a.frames_per_plate >= 1 && a.frames_per_plate <= 100;
    } else if (flag == "--seed") {
      ok = ParseNumber(value, a.seed);
    } else if (flag == "--size") {
      const auto x = value.find('x');
      int w = 0, h = 0;
      ok = x != std::string_view::npos && ParseNumber(value.substr(0, x), w) && ParseNumber(value.substr(x + 1), h) &&
           w >= 240 && h >= 320 && w <= 4096 && h <= 4096;
      a.size = cv::Size(w, h);
    } else {
      return error = "unknown option " + std::string(flag), false;
    }
    if (!ok) return error = "bad value for " + std::string(flag) + ": " + std::string(value), false;
  }
  if (a.out.empty()) return error = "--out DIR is required", false;
  if (a.plates.empty()) {
    a.plates.assign(std::begin(kDemoGiftPlates), std::end(kDemoGiftPlates));
    for (int i = 1; i <= 2; ++i) a.plates.push_back(DemoFleetPlate(i));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  std::string error;
  if (!ParseArguments(argc, argv, a, error)) {
    std::fprintf(stderr, "zelvora-democam: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::unique_ptr<platereader::PlateReader> reader;
  if (a.check) {
    reader = platereader::PlateReader::Create(error);
    if (!reader) {
      std::fprintf(stderr, "zelvora-democam: cannot check the frames (%s); use --no-check to skip it\n", error.c_str());
      return 1;
    }
  }
  std::error_code fs_error;
  std::filesystem::create_directories(a.out, fs_error);
  if (fs_error) {
    std::fprintf(stderr, "zelvora-democam: cannot create %s: %s\n", a.out.c_str(), fs_error.message().c_str());
    return 1;
  }
  // Frames of an earlier run would play along with the new ones.
  for (const auto& entry : std::filesystem::directory_iterator(a.out, fs_error)) {
    if (entry.path().filename().string().rfind("frame_", 0) == 0) std::filesystem::remove(entry.path(), fs_error);
  }
  std::ofstream manifest(a.out / "manifest.tsv");
  manifest << "file\tplate\n";
  int written = 0, left_out = 0;
  for (std::size_t p = 0; p < a.plates.size(); ++p) {
    const std::string& plate = a.plates[p];
    for (int k = 0; k < a.frames_per_plate; ++k) {
      cv::Mat frame;
      bool good = false;
      for (int attempt = 0; attempt < 8 && !good; ++attempt) {
        frame = democam::DrawDemoFrame(plate, a.size, a.seed + 1000003ULL * attempt + 7919ULL * k);
        if (!reader) {
          good = true;
          break;
        }
        double brightness = 0;
        const cv::Mat uploaded = democam::AsUploaded(frame, brightness);
        const auto candidates = reader->Read(uploaded);
        good = brightness > 40 && brightness < 220 && !candidates.empty() && candidates.front().plate == plate;
      }
      if (!good) {
        std::fprintf(stderr, "zelvora-democam: no frame of plate %s reads back; left out\n", plate.c_str());
        ++left_out;
        continue;
      }
      char name[64];
      std::snprintf(name, sizeof name, "frame_%02zu_%02d_%s.jpg", p, k, plate.c_str());
      if (!cv::imwrite((a.out / name).string(), frame, {cv::IMWRITE_JPEG_QUALITY, 92})) {
        std::fprintf(stderr, "zelvora-democam: cannot write %s\n", (a.out / name).c_str());
        return 1;
      }
      manifest << name << '\t' << plate << '\n';
      ++written;
    }
  }
  manifest.flush();
  if (!manifest) {
    std::fprintf(stderr, "zelvora-democam: writing the manifest failed\n");
    return 1;
  }
  std::printf("wrote %d camera frames to %s%s\n", written, a.out.c_str(),
              left_out ? " (some plates left out, see above)" : "");
  return written > 0 ? 0 : 1;
}
