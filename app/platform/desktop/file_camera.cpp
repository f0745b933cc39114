#include "platform/desktop/file_camera.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/clock.h"
#include "platform/desktop/camera_frames.h"
#include "platform/desktop/turbojpeg_codec.h"

namespace zw {
namespace {

std::string LowerCaseExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool IsJpegName(const std::filesystem::path& path) {
  const std::string ext = LowerCaseExtension(path);
  return ext == ".jpg" || ext == ".jpeg";
}

bool IsImageName(const std::filesystem::path& path) {
  const std::string ext = LowerCaseExtension(path);
  return ext == ".png" || ext == ".bmp" || IsJpegName(path);
}

bool LoadRgba(const std::string& path, RgbaImage& image, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = IMG_GetError();
    return false;
  }
  // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, whatever format the
  // file decoded to, so the rows below can be copied as they are.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = SDL_GetError();
    return false;
  }
  image.width = rgba->w;
  image.height = rgba->h;
  image.pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are copied singly because SDL may pad them: pitch is the real distance between rows and
    // can exceed width * 4, while the target is packed.
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image.width > 0 && image.height > 0;
}

class FileCapture : public CameraCapture {
 public:
  // An interval of zero or less becomes one second, which keeps the division in CurrentFrame
  // valid.
  FileCapture(std::string device, std::vector<std::string> files, int rotation, const Clock& clock, double interval)
      : device_(std::move(device)),
        files_(std::move(files)),
        broken_(files_.size(), false),
        rotation_(rotation),
        clock_(clock),
        interval_(interval > 0 ? interval : 1.0) {}

  void Play() override {
    // A second Play while playing keeps the start time, so the loop doesn't jump back to the first
    // picture.
    if (playing_) return;
    playing_ = true;
    started_ = clock_.Seconds();
  }
  void Stop() override { playing_ = false; }
  bool IsPlaying() const override { return playing_; }
  int RotationDegrees() const override { return rotation_; }
  const std::string& DeviceName() const override { return device_; }

  CameraFrame CurrentFrame() override {
    if (playing_ && !files_.empty()) {
      const double elapsed = std::max(0.0, clock_.Seconds() - started_);
      // With 3 files, 2 s per image and 7 s elapsed, floor(3.5) = 3 and 3 % 3 = 0, so the loop is
      // back at the first file.
      const std::size_t slot = static_cast<std::size_t>(std::floor(elapsed / interval_)) % files_.size();
      ShowFrom(slot);
    }
    // The frame points into frame_, so its pixels last until the next picture replaces them. After
    // Stop the last picture is still returned.
    if (frame_.pixels.empty()) return {};
    return CameraFrame{frame_.width, frame_.height, frame_.pixels.data(), number_};
  }

 private:
  // Shows the first image from `slot` on that can be read.
  void ShowFrom(std::size_t slot) {
    for (std::size_t step = 0; step < files_.size(); ++step) {
      const std::size_t i = (slot + step) % files_.size();
      if (broken_[i]) continue;
      if (i == shown_) return;
      std::string error;
      if (!Load(files_[i], error)) {
        broken_[i] = true;
        std::cerr << "zelvora-wash: the camera image " << files_[i] << " cannot be read (" << error
                  << "); it is skipped\n";
        continue;
      }
      TurnClockwiseInto(upright_, rotation_, frame_);
      shown_ = i;
      ++number_;
      return;
    }
  }

  // The picture in `path` upright into upright_. A JPEG is decoded into the
  // storage of the picture before, as the camera's own frames are.
  bool Load(const std::string& path, std::string& error) {
    if (!IsJpegName(path)) return LoadRgba(path, upright_, error);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0) {
      error = "the file cannot be read";
      return false;
    }
    file_bytes_.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file_bytes_.data()), size)) {
      error = "the file cannot be read";
      return false;
    }
    return codec_.DecodeJpeg(file_bytes_.data(), file_bytes_.size(), upright_, error);
  }

  std::string device_;
  std::vector<std::string> files_;
  std::vector<bool> broken_;
  int rotation_;
  const Clock& clock_;
  double interval_;
  bool playing_ = false;
  double started_ = 0;
  std::size_t shown_ = static_cast<std::size_t>(-1);
  RgbaImage frame_;
  RgbaImage upright_;
  std::vector<std::uint8_t> file_bytes_;
  TurboJpegCodec codec_;
  std::uint64_t number_ = 0;
};

}  // namespace

std::vector<std::string> CameraImagesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error) && IsImageName(it->path())) files.push_back(it->path().string());
  }
  // directory_iterator promises no order of its own.
  std::sort(files.begin(), files.end());
  return files;
}

FileCamera::FileCamera(std::string folder, int rotation_degrees, const Clock& clock, double seconds_per_image)
    : folder_(std::move(folder)), rotation_(rotation_degrees), clock_(clock), seconds_per_image_(seconds_per_image) {}

std::vector<CameraDevice> FileCamera::Devices() {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) return {};
  return {CameraDevice{DeviceNameFor(folder_), false}};
}

std::unique_ptr<CameraCapture> FileCamera::CreateCapture(int, int, const std::string& device_name) {
  const std::string name = DeviceNameFor(folder_);
  if (!device_name.empty() && device_name != name) return nullptr;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) return nullptr;
  return std::make_unique<FileCapture>(name, CameraImagesIn(folder_), rotation_, clock_, seconds_per_image_);
}

}  // namespace zw
