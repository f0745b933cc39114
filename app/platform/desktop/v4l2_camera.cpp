/*
 * Finds the video nodes of a device folder that can stream a readable format, and turns a chosen
 * one into a live source of RGBA pictures. Listing opens each node briefly to probe it; creating a
 * capture turns a listed name back into its path and opens that node again. A capture is set up
 * once by Open, then Play and Stop switch streaming while its mapped buffers stay in place.
 * Reading the current frame is what moves data: filled buffers are drained, the newest is
 * converted and turned, and the result is kept until a later good one replaces it.
 */
#include "platform/desktop/v4l2_camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string_view>

#include "platform/desktop/camera_frames.h"

namespace zw {
namespace {

// Only a request: the driver may grant another number, so Open maps the count it gets back.
constexpr unsigned kBufferCount = 4;

// Repeats a call that a signal interrupted, so that EINTR never reaches the callers as a device
// failure.
int Ioctl(int fd, unsigned long request, void* arg) {
  int rc;
  do {
    rc = ioctl(fd, request, arg);
  } while (rc == -1 && errno == EINTR);
  return rc;
}

// Reads errno, so it has to run before any other call that could overwrite it.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool IsMjpeg(std::uint32_t format) { return format == V4L2_PIX_FMT_MJPEG || format == V4L2_PIX_FMT_JPEG; }

// The format to ask for: Motion-JPEG (more pixels through USB), else YUYV; 0 for neither.
std::uint32_t PickFormat(int fd) {
  // The first Motion-JPEG format listed wins, even over a YUYV seen earlier: YUYV then MJPEG ends
  // as MJPEG, and a later YUYV no longer matters. The loop ends when the driver refuses an index
  // past its last format.
  std::uint32_t picked = 0;
  v4l2_fmtdesc desc{};
  desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (desc.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
    if (IsMjpeg(desc.pixelformat) && !IsMjpeg(picked)) picked = desc.pixelformat;
    if (desc.pixelformat == V4L2_PIX_FMT_YUYV && picked == 0) picked = desc.pixelformat;
  }
  return picked;
}

// The node's card name when it streams video in a format we read, else "".
std::string CaptureCard(int fd) {
  v4l2_capability cap{};
  if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return "";
  // `capabilities` covers the whole physical device, while `device_caps` covers just this node. A
  // camera may have further nodes, for metadata say, which must not be listed as cameras.
  const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return "";
  if (PickFormat(fd) == 0) return "";
  // The card name sits in a fixed-size array, so the length is bounded by it. An empty name
  // becomes "camera" because Devices reads "" as unusable.
  std::string card(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
  return card.empty() ? "camera" : card;
}

class V4l2Capture : public CameraCapture {
 public:
  V4l2Capture(std::string name, ImageCodec& codec, int rotation) : name_(std::move(name)), codec_(codec), rotation_(rotation) {}
  // Also cleans up after an Open that failed halfway: `buffers_` holds only mappings that
  // succeeded, and `fd_` is -1 if nothing was opened. Streaming stops before the memory is
  // unmapped.
  ~V4l2Capture() override {
    Stop();
    for (const Buffer& b : buffers_) munmap(b.start, b.length);
    if (fd_ >= 0) close(fd_);
  }

  // Opens and sets up the device; on failure returns false with the reason.
  bool Open(const std::string& path, int width, int height, std::string& error) {
    // O_NONBLOCK makes dequeuing return EAGAIN when no buffer is filled; the drain loop in
    // TakeNewestBuffer ends on that.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return error = Errno("cannot open " + path), false;
    const std::uint32_t format = PickFormat(fd_);
    if (format == 0) return error = path + " offers neither YUYV nor Motion-JPEG", false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // A portrait request of 720 x 1280 is asked for as 1280 x 720.
    fmt.fmt.pix.width = static_cast<std::uint32_t>(std::max(width, height));
    fmt.fmt.pix.height = static_cast<std::uint32_t>(std::min(width, height));
    fmt.fmt.pix.pixelformat = format;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (Ioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) return error = Errno("cannot set the format of " + path), false;
    // The driver may adjust what was asked and writes its choice back into `fmt`, so size, row
    // length and format are taken from there.
    format_ = fmt.fmt.pix.pixelformat;
    width_ = static_cast<int>(fmt.fmt.pix.width);
    height_ = static_cast<int>(fmt.fmt.pix.height);
    stride_ = static_cast<int>(fmt.fmt.pix.bytesperline);
    if (!IsMjpeg(format_) && format_ != V4L2_PIX_FMT_YUYV) return error = path + " changed to a format we cannot read", false;
    // YUYV takes 2 bytes per pixel, so a row 640 pixels wide needs at least 1280 bytes; a smaller
    // reported value is raised to that.
    if (format_ == V4L2_PIX_FMT_YUYV && stride_ < width_ * 2) stride_ = width_ * 2;
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
      return error = Errno("cannot get capture buffers of " + path), false;
    }
    for (unsigned i = 0; i < request.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (Ioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) return error = Errno("cannot query a buffer of " + path), false;
      void* start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
      if (start == MAP_FAILED) return error = Errno("cannot map a buffer of " + path), false;
      buffers_.push_back({start, buf.length});
    }
    return true;
  }

  // Hands all the buffers to the driver, then starts the stream. On failure `playing_` stays
  // false, so a later call can try again.
  void Play() override {
    if (playing_ || fd_ < 0) return;
    for (unsigned i = 0; i < buffers_.size(); ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) {
        Report(Errno("cannot queue a buffer"));
        // Takes back the buffers queued before the failure; otherwise the next Play would queue
        // them a second time.
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
        return;
      }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
      Report(Errno("cannot start " + name_));
      Ioctl(fd_, VIDIOC_STREAMOFF, &type);  // takes the queued buffers back for the next try
      return;
    }
    playing_ = true;
  }

  // The device stays open and mapped, and the last picture stays readable, so Play can resume
  // without another Open.
  void Stop() override {
    if (!playing_) return;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(fd_, VIDIOC_STREAMOFF, &type);  // also takes every buffer back from the driver
    playing_ = false;
  }

  bool IsPlaying() const override { return playing_; }
  int RotationDegrees() const override { return rotation_; }
  const std::string& DeviceName() const override { return name_; }

  // Passes a pointer into `frame_`, whose pixels the next good frame replaces. An unchanged
  // `number_` means the same picture as before; before the first good frame the result is an empty
  // CameraFrame.
  CameraFrame CurrentFrame() override {
    if (playing_) TakeNewestBuffer();
    if (frame_.pixels.empty()) return {};
    return CameraFrame{frame_.width, frame_.height, frame_.pixels.data(), number_};
  }

 private:
  struct Buffer {
    void* start;
    std::size_t length;
  };

  void Report(const std::string& problem) { std::cerr << "zelvora-wash: camera " << name_ << ": " << problem << "\n"; }

  void Requeue(v4l2_buffer& buf) {
    if (Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) Report(Errno("cannot queue a buffer again"));
  }

  // Drains the filled buffers, keeps the newest, gives the others back.
  void TakeNewestBuffer() {
    v4l2_buffer newest{};
    bool have = false;
    // With buffers 0, 1 and 2 filled, 0 and 1 go straight back to the driver and 2 is kept, so a
    // slow reader skips old frames instead of lagging behind.
    for (;;) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      if (Ioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
        if (errno != EAGAIN) {
          // Unplugged or broken: the capture stops; asking it to play again may bring it back.
          Report(Errno("the picture stopped"));
          // Stop makes the driver take back all buffers, including one held in `newest`, so
          // nothing is requeued here.
          have = false;
          Stop();
          return;
        }
        break;
      }
      if (have) Requeue(newest);
      newest = buf;
      have = true;
    }
    if (!have) return;
    // A buffer the driver marks as faulty is not converted, but it still goes back to the queue
    // below.
    if (newest.index < buffers_.size() && !(newest.flags & V4L2_BUF_FLAG_ERROR)) {
      // Conversion reads the mapped memory directly, so it must finish before Requeue lets the
      // driver write there again. The size is capped at the mapped length.
      Convert(static_cast<const std::uint8_t*>(buffers_[newest.index].start),
              std::min<std::size_t>(newest.bytesused, buffers_[newest.index].length));
    }
    Requeue(newest);
  }

  // Builds the picture in a local image; `frame_` and `number_` change only once that has
  // succeeded.
  void Convert(const std::uint8_t* data, std::size_t size) {
    RgbaImage image;
    std::string error;
    bool ok = false;
    if (IsMjpeg(format_)) {
      ok = MjpegToRgba(codec_, data, size, image, error);
    } else {
      image.width = width_;
      image.height = height_;
      ok = YuyvToRgba(data, size, width_, height_, stride_, image.pixels);
      if (!ok) error = "a frame shorter than its format";
    }
    if (!ok) {
      // A damaged frame happens now and then; the last good one stays.
      if (++bad_frames_ == 1 || bad_frames_ % 100 == 0) Report(error);
      return;
    }
    frame_ = TurnClockwise(image, rotation_);
    ++number_;
  }

  std::string name_;
  ImageCodec& codec_;
  int rotation_;
  int fd_ = -1;
  std::uint32_t format_ = 0;
  int width_ = 0, height_ = 0, stride_ = 0;
  // The position here equals the driver's buffer index; TakeNewestBuffer relies on that to find
  // the data.
  std::vector<Buffer> buffers_;
  bool playing_ = false;
  RgbaImage frame_;
  std::uint64_t number_ = 0;
  long bad_frames_ = 0;
};

struct Node {
  std::string path;
  int number;
};

// The digits after "video"; a number beyond int sorts last.
int NodeNumber(std::string_view digits) {
  // The whole text must parse: "10" gives 10, while "99999999999" is out of range and gives the
  // largest int.
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : std::numeric_limits<int>::max();
}

// Accepts "video" followed by digits alone, so "video" and "video-x" are skipped. A folder that
// cannot be read gives an empty list.
std::vector<Node> VideoNodes(const std::string& folder) {
  std::vector<Node> nodes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
    if (name.find_first_not_of("0123456789", 5) != std::string::npos) continue;
    nodes.push_back({it->path().string(), NodeNumber(std::string_view(name).substr(5))});
  }
  // Sorting by number puts video2 before video10, which sorting by text would not.
  std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.number < b.number; });
  return nodes;
}

}  // namespace

V4l2Camera::V4l2Camera(ImageCodec& codec, int rotation_degrees, std::string device_folder)
    : codec_(codec), rotation_(rotation_degrees), device_folder_(std::move(device_folder)) {}

std::vector<CameraDevice> V4l2Camera::Devices() {
  std::vector<CameraDevice> devices;
  for (const Node& node : VideoNodes(device_folder_)) {
    const int fd = open(node.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened, for lack of rights or because it is busy, is left out without
    // a message.
    if (fd < 0) continue;
    const std::string card = CaptureCard(fd);
    close(fd);
    if (!card.empty()) devices.push_back({card + " (" + node.path + ")", false});
  }
  return devices;
}

std::unique_ptr<CameraCapture> V4l2Camera::CreateCapture(int width, int height, const std::string& device_name) {
  std::string path, name = device_name;
  // A path inside the device folder is used as it stands, without probing the other nodes.
  if (device_name.rfind(device_folder_ + "/", 0) == 0) {
    path = device_name;
  } else {
    for (const CameraDevice& d : Devices()) {
      // An empty name takes the first usable device, the one with the lowest node number.
      if (device_name.empty() || d.name == device_name) {
        // Cuts the path out of the listed name. In "Cam (/dev/video0)", 17 characters, " (" is at
        // 3, so 11 characters from 5 give "/dev/video0". Searching from the end allows for a card
        // name that itself contains " (".
        const auto open_paren = d.name.rfind(" (");
        path = d.name.substr(open_paren + 2, d.name.size() - open_paren - 3);
        name = d.name;
        break;
      }
    }
  }
  if (path.empty()) return nullptr;
  auto capture = std::make_unique<V4l2Capture>(name, codec_, rotation_);
  std::string error;
  // Sizes below 1 are raised to 1, since Open casts them to unsigned and a negative one would
  // become huge.
  if (!capture->Open(path, std::max(width, 1), std::max(height, 1), error)) {
    std::cerr << "zelvora-wash: camera " << name << ": " << error << "\n";
    return nullptr;
  }
  return capture;
}

}  // namespace zw
