// The desktop camera: the file camera (its folder listing, the loop on the
// clock, PNG and JPEG pictures turned as a phone's sensor delivers them, a
// broken picture), the V4L2 frame conversions (YUYV and Motion-JPEG) and
// quarter turns, the V4L2 device scan, and the libturbojpeg codec.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/camera_frames.h"
#include "platform/desktop/desktop_settings_page.h"
#include "platform/desktop/file_camera.h"
#include "platform/desktop/turbojpeg_codec.h"
#include "platform/desktop/v4l2_camera.h"
#include "platform/testing/virtual_clock.h"
#include "test_platform.h"

namespace zw {
namespace {

// An image whose left half is `left` and right half `right`, with a white
// top row, so that turns can be told apart.
RgbaImage TwoTone(int w, int h, std::array<std::uint8_t, 3> left, std::array<std::uint8_t, 3> right) {
  // The whole buffer starts at 255 and the loop begins at y = 1, so row 0 stays white and every
  // alpha value stays opaque.
  RgbaImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 255)};
  for (int y = 1; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // With w = 4, columns 0 and 1 take the left colour and columns 2 and 3 the right. An odd
      // width gives its middle column to the right.
      const auto& c = x < w / 2 ? left : right;
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  }
  return image;
}

// Rows are packed without padding, four bytes a pixel: in an image 4 wide, (3, 3) starts at byte
// (3 * 4 + 3) * 4 = 60. The coordinates must lie inside the image.
const std::uint8_t* PixelAt(const RgbaImage& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}
// The result points into the frame's own pixel memory, so it is good only as long as that memory
// is.
const std::uint8_t* PixelAt(const CameraFrame& frame, int x, int y) {
  return frame.rgba + (static_cast<std::size_t>(y) * frame.width + x) * 4;
}

// Whether a pixel is within `tolerance` of a colour (JPEG moves colours a little).
bool Near(const std::uint8_t* p, std::array<std::uint8_t, 3> c, int tolerance) {
  // Only the three colour channels are compared; a test that cares about alpha has to check it
  // separately.
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int(p[i]) - int(c[i])) > tolerance) return false;
  }
  return true;
}

// A failed ASSERT in this helper records the failure but returns only from the helper, so the
// calling test carries on.
void WritePng(const std::filesystem::path& path, const RgbaImage& image) {
  // The surface uses the image's pixels in place instead of copying them, so the image must
  // outlive it. The cast is needed because SDL takes a non-const pointer, and the pitch is width *
  // 4 because rows are packed.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Any two of these colours differ by at least 170 in some channel, so the JPEG tolerances of 12
// and 16 used below cannot take one for another.
constexpr std::array<std::uint8_t, 3> kRed{220, 30, 30}, kBlue{30, 40, 210}, kGreen{30, 200, 40},
    kYellow{240, 210, 20};

// Gives each test its own temporary folder of pictures and a clock that moves only when the test
// advances it, so the picture shown at a given moment is exact.
class FileCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::MakeTempFolder();
    // Upright pictures 4 wide and 6 high, in name order: a (PNG), b (JPEG), c broken, d (PNG).
    WritePng(folder / "a_first.png", TwoTone(4, 6, kRed, kBlue));
    std::vector<std::uint8_t> jpeg;
    std::string error;
    // The other readable pictures are 4 wide, so a width of 16 alone tells that this one is
    // showing.
    const RgbaImage second = TwoTone(16, 24, kGreen, kYellow);
    ASSERT_TRUE(codec.EncodeJpeg(second.pixels.data(), 16, 24, 95, jpeg, error)) << error;
    // The upper-case extension makes the listing prove that it ignores case.
    WriteBytes(folder / "b_second.JPG", jpeg);
    // The name and the first four bytes are those of a PNG, but the rest is not, so the file is
    // listed and then fails to decode.
    WriteBytes(folder / "c_broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    WritePng(folder / "d_fourth.png", TwoTone(4, 6, kBlue, kRed));
    // This file and the directory below must stay out of the listing: one has the wrong extension,
    // the other a picture's name without being a file.
    WriteBytes(folder / "notes.txt", {'h', 'i'});
    std::filesystem::create_directory(folder / "e_folder.png");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  VirtualClock clock;
  TurboJpegCodec codec;
};

TEST_F(FileCameraTest, TheFolderIsTheOnlyDeviceAndItsPicturesPlayInNameOrder) {
  FileCamera camera(folder.string(), 0, clock, 2.0);
  const std::string name = "file:" + folder.string();
  ASSERT_EQ(camera.Devices().size(), 1u);
  EXPECT_EQ(camera.Devices()[0].name, name);
  EXPECT_FALSE(camera.Devices()[0].front_facing);
  EXPECT_EQ(camera.PermissionStatus(), CameraPermission::Granted);
  const std::vector<std::string> files = CameraImagesIn(folder.string());
  // Six entries are in the folder and four count. The broken PNG is among them, because listing
  // does not decode.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(std::filesystem::path(files[1]).filename(), "b_second.JPG");

  EXPECT_EQ(camera.CreateCapture(1080, 1920, "/dev/video0"), nullptr);
  auto capture = camera.CreateCapture(1080, 1920, name);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->DeviceName(), name);
  EXPECT_TRUE(capture->CurrentFrame().empty());  // nothing before it plays
  capture->Play();
  ASSERT_TRUE(capture->IsPlaying());

  CameraFrame f = capture->CurrentFrame();
  ASSERT_EQ(f.width, 4);
  ASSERT_EQ(f.height, 6);
  // PNG is lossless, so tolerance 0 holds here, while the JPEG checks further down need some
  // slack.
  EXPECT_TRUE(Near(PixelAt(f, 0, 3), kRed, 0));
  EXPECT_TRUE(Near(PixelAt(f, 3, 3), kBlue, 0));
  const auto first_number = f.number;
  EXPECT_EQ(capture->CurrentFrame().number, first_number);  // the same picture until its time is up

  clock.Advance(2.0);
  f = capture->CurrentFrame();
  ASSERT_EQ(f.width, 16);
  EXPECT_TRUE(Near(PixelAt(f, 2, 12), kGreen, 12));
  EXPECT_TRUE(Near(PixelAt(f, 13, 12), kYellow, 12));
  EXPECT_GT(f.number, first_number);

  // The broken picture is skipped: its time shows the next one.
  clock.Advance(2.0);
  f = capture->CurrentFrame();
  ASSERT_EQ(f.width, 4);
  EXPECT_TRUE(Near(PixelAt(f, 0, 3), kBlue, 0));
  // Six seconds after Play is the fourth slot, d's own. Its picture was already shown in the slot
  // of the broken c, so the broken file keeps its place in the loop's timing.
  clock.Advance(2.0);
  EXPECT_TRUE(Near(PixelAt(capture->CurrentFrame(), 0, 3), kBlue, 0));
  // Then the loop starts again.
  clock.Advance(2.0);
  // Eight seconds at two seconds a picture is slot 4, which wraps round the four files to slot 0,
  // picture a.
  EXPECT_TRUE(Near(PixelAt(capture->CurrentFrame(), 0, 3), kRed, 0));

  // Stopped, it keeps the last picture; the loop starts anew with the next play.
  capture->Stop();
  EXPECT_FALSE(capture->IsPlaying());
  clock.Advance(2.0);
  // Ten seconds after the first Play would be b's slot, green at its left. Red here shows that the
  // stop froze the picture, and red after the next Play shows that time is counted afresh.
  EXPECT_TRUE(Near(PixelAt(capture->CurrentFrame(), 0, 3), kRed, 0));
  capture->Play();
  EXPECT_TRUE(Near(PixelAt(capture->CurrentFrame(), 0, 3), kRed, 0));
}

TEST_F(FileCameraTest, PicturesComeTurnedAsAPhonesSensorDeliversThem) {
  struct Case {
    int rotation;
    int width, height;
    // A clockwise quarter turn moves (x, y) to (height - 1 - y, x). Upright red at (0, 5) lands on
    // (0, 0), blue at (3, 5) on (0, 3) and white at (1, 0) on (5, 1), which is the 90 row.
    int red_x, red_y, blue_x, blue_y, white_x, white_y;  // a pixel of each part of the picture
  };
  // Upright: the top row white, the left half red and the right half blue, 4 x 6.
  const Case cases[] = {
      {0, 4, 6, 0, 5, 3, 5, 1, 0},
      {90, 6, 4, 0, 0, 0, 3, 5, 1},    // the top row is now the right column
      {180, 4, 6, 3, 0, 0, 0, 1, 5},
      {270, 6, 4, 5, 3, 5, 0, 0, 2},
  };
  for (const Case& c : cases) {
    FileCamera camera(folder.string(), c.rotation, clock);
    // The requested size does not scale the picture: 0 by 0 is asked for, yet the frame keeps the
    // file's own sides, swapped for a quarter turn.
    auto capture = camera.CreateCapture(0, 0, "");
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->RotationDegrees(), c.rotation);
    capture->Play();
    const CameraFrame f = capture->CurrentFrame();
    ASSERT_EQ(f.width, c.width) << c.rotation;
    ASSERT_EQ(f.height, c.height) << c.rotation;
    EXPECT_TRUE(Near(PixelAt(f, c.red_x, c.red_y), kRed, 0)) << c.rotation;
    EXPECT_TRUE(Near(PixelAt(f, c.blue_x, c.blue_y), kBlue, 0)) << c.rotation;
    EXPECT_TRUE(Near(PixelAt(f, c.white_x, c.white_y), {255, 255, 255}, 0)) << c.rotation;
  }
}

// The two cases differ: a missing folder offers no device and no capture, while a folder with only
// undecodable files offers a capture whose frames stay empty.
TEST_F(FileCameraTest, AMissingFolderOrOneWithoutReadablePicturesGivesNoPicture) {
  FileCamera missing((folder / "absent").string(), 90, clock);
  EXPECT_TRUE(missing.Devices().empty());
  EXPECT_EQ(missing.CreateCapture(0, 0, ""), nullptr);

  // Placed inside the fixture's folder, so TearDown removes it too.
  const std::filesystem::path broken = folder / "only_broken";
  std::filesystem::create_directory(broken);
  WriteBytes(broken / "x.jpg", {0xFF, 0xD8, 0xFF, 0x00});
  FileCamera camera(broken.string(), 90, clock);
  auto capture = camera.CreateCapture(0, 0, "");
  ASSERT_NE(capture, nullptr);
  capture->Play();
  EXPECT_TRUE(capture->CurrentFrame().empty());
  // Time passing must not change the result, and the search for the next readable picture has to
  // end even when there is none.
  clock.Advance(5);
  EXPECT_TRUE(capture->CurrentFrame().empty());
}

// In YUYV four bytes, Y0 U Y1 V, describe two neighbouring pixels that share their colour part. In
// limited range, Y 16 is black and Y 235 is white, so the first row must come out as exactly 0 and
// 255.
TEST(CameraFramesTest, YuyvConvertsToRgbaWithTheStride) {
  // Two rows of two pixels with 2 bytes of padding at each row's end.
  const std::vector<std::uint8_t> yuyv = {
      16,  128, 235, 128, 0, 0,  // black, white (grey axis)
      81,  90,  81,  240, 0, 0,  // pure red in BT.601 limited range
  };
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(YuyvToRgba(yuyv.data(), yuyv.size(), 2, 2, 6, rgba));
  ASSERT_EQ(rgba.size(), 16u);
  auto at = [&](int i) { return std::array<int, 4>{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]}; };
  EXPECT_EQ(at(0), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(at(1), (std::array<int, 4>{255, 255, 255, 255}));
  // Both red pixels get a small margin, because the conversion may round by a few levels.
  for (int i : {2, 3}) {
    EXPECT_GE(at(i)[0], 250);
    EXPECT_LE(at(i)[1], 3);
    EXPECT_LE(at(i)[2], 3);
  }
  // The refused inputs are an odd width, which would still fit the stride; a stride of 3 where two
  // pixels need 4 bytes; 9 bytes where 6 + 4 = 10 are needed; and a zero width.
  struct Bad {
    std::size_t size;
    int width, height, stride;
  };
  for (const Bad& b : {Bad{yuyv.size(), 3, 2, 6}, Bad{yuyv.size(), 2, 2, 3}, Bad{9, 2, 2, 6}, Bad{yuyv.size(), 0, 2, 6}}) {
    EXPECT_FALSE(YuyvToRgba(yuyv.data(), b.size, b.width, b.height, b.stride, rgba));
    // A refusal also empties the output, which held 16 bytes from the good call before the loop.
    EXPECT_TRUE(rgba.empty());
  }
  // The last row needs no padding after it.
  ASSERT_TRUE(YuyvToRgba(yuyv.data(), 10, 2, 2, 6, rgba));
}

// The JPEG without its Huffman tables, as many cameras send Motion-JPEG.
std::vector<std::uint8_t> WithoutHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
  // The first two bytes are the start-of-image marker, which has no length field, so the segment
  // walk begins after it.
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  // Four bytes must remain, because the body reads a two-byte marker and a two-byte length.
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const std::uint8_t marker = jpeg[i + 1];
    // The length is big-endian and counts its own two bytes but not the marker. Bytes 00 10 mean
    // 16, so the next segment starts 18 bytes on.
    const std::size_t length = (std::size_t(jpeg[i + 2]) << 8) | jpeg[i + 3];
    if (marker == 0xDA) break;  // the scan: copied whole below
    // 0xC4 marks a Huffman table segment; it is stepped over and every other segment before the
    // scan is copied unchanged.
    if (marker != 0xC4) out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
    i += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + i, jpeg.end());
  return out;
}

TEST(CameraFramesTest, MotionJpegDecodesWithAndWithoutHuffmanTables) {
  TurboJpegCodec codec;
  const RgbaImage picture = TwoTone(32, 16, kRed, kBlue);
  std::vector<std::uint8_t> jpeg;
  std::string error;
  ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), 32, 16, 90, jpeg, error));
  std::vector<std::uint8_t> bare = WithoutHuffmanTables(jpeg);
  // Makes sure that the tables were really removed; otherwise the second pass of the loop would
  // only repeat the first.
  ASSERT_LT(bare.size(), jpeg.size());
  for (const std::vector<std::uint8_t>* frame : {&jpeg, &bare}) {
    RgbaImage image;
    ASSERT_TRUE(MjpegToRgba(codec, frame->data(), frame->size(), image, error)) << error;
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 16);
    // Both sample points lie well away from the white top row and from the colour edge at x = 16,
    // where JPEG blurs most.
    EXPECT_TRUE(Near(PixelAt(image, 4, 8), kRed, 16));
    EXPECT_TRUE(Near(PixelAt(image, 28, 8), kBlue, 16));
    EXPECT_EQ(PixelAt(image, 4, 8)[3], 255);
  }
  RgbaImage image;
  // A start-of-image marker followed by bytes that form no segment. The failure must set an error
  // and leave the image without pixels.
  const std::vector<std::uint8_t> junk = {0xFF, 0xD8, 1, 2, 3};
  EXPECT_FALSE(MjpegToRgba(codec, junk.data(), junk.size(), image, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(image.pixels.empty());
}

TEST(CameraFramesTest, QuarterTurnsClockwise) {
  // 3 x 2, pixel i has red value i:   0 1 2
  //                                   3 4 5
  RgbaImage image{3, 2, std::vector<std::uint8_t>(24, 255)};
  for (int i = 0; i < 6; ++i) image.pixels[i * 4] = static_cast<std::uint8_t>(i);
  struct Case {
    int degrees;
    int width, height;
    std::vector<int> reds;
  };
  // Turned by 90, the left column read upwards becomes the top row, so 3 0 comes first. Angles
  // outside 0 to 270 wrap by full turns: -90 gives the same as 270, and 450 the same as 90.
  const Case cases[] = {
      {0, 3, 2, {0, 1, 2, 3, 4, 5}},
      {90, 2, 3, {3, 0, 4, 1, 5, 2}},
      {180, 3, 2, {5, 4, 3, 2, 1, 0}},
      {270, 2, 3, {2, 5, 1, 4, 0, 3}},
      {-90, 2, 3, {2, 5, 1, 4, 0, 3}},
      {450, 2, 3, {3, 0, 4, 1, 5, 2}},
  };
  for (const Case& c : cases) {
    const RgbaImage turned = TurnClockwise(image, c.degrees);
    ASSERT_EQ(turned.width, c.width) << c.degrees;
    ASSERT_EQ(turned.height, c.height) << c.degrees;
    std::vector<int> reds;
    for (int i = 0; i < 6; ++i) reds.push_back(turned.pixels[i * 4]);
    EXPECT_EQ(reds, c.reds) << c.degrees;
  }
  // Three bytes cannot fill 3 x 2 pixels, which need 24, so the turn gives an empty picture
  // instead of reading past the end.
  EXPECT_TRUE(TurnClockwise(RgbaImage{3, 2, {1, 2, 3}}, 90).pixels.empty());
}

TEST(CameraFramesTest, ATurnOfAnImageLargerThanOneTileMovesEveryPixelWhereTheTurnSays) {
  const int w = 70, h = 45;  // more than one tile each way, and not a whole number of them
  RgbaImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int i = 0; i < w * h; ++i) {
    for (int c = 0; c < 4; ++c) image.pixels[i * 4 + c] = static_cast<std::uint8_t>((i >> (c * 4)) & 0xff);
  }
  auto pixel = [](const RgbaImage& im, int x, int y) {
    const std::uint8_t* p = &im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 4];
    return std::vector<std::uint8_t>(p, p + 4);
  };
  for (int degrees : {90, 180, 270}) {
    const RgbaImage turned = TurnClockwise(image, degrees);
    ASSERT_EQ(turned.width, degrees == 180 ? w : h) << degrees;
    ASSERT_EQ(turned.height, degrees == 180 ? h : w) << degrees;
    for (int y = 0; y < turned.height; ++y) {
      for (int x = 0; x < turned.width; ++x) {
        const int sx = degrees == 90 ? y : degrees == 180 ? w - 1 - x : w - 1 - y;
        const int sy = degrees == 90 ? h - 1 - x : degrees == 180 ? h - 1 - y : x;
        ASSERT_EQ(pixel(turned, x, y), pixel(image, sx, sy)) << degrees << " at " << x << "," << y;
      }
    }
  }
}

TEST(V4l2CameraTest, AFolderWithoutCaptureDevicesListsNone) {
  const std::filesystem::path folder = testing::MakeTempFolder();
  WriteBytes(folder / "video0", {0});  // a plain file is no device
  WriteBytes(folder / "videoX", {0});
  WriteBytes(folder / "video99999999999", {0});  // a number beyond int is still only a name
  TurboJpegCodec codec;
  V4l2Camera camera(codec, 90, folder.string());
  EXPECT_TRUE(camera.Devices().empty());
  EXPECT_EQ(camera.CreateCapture(1280, 720, ""), nullptr);
  EXPECT_EQ(camera.CreateCapture(1280, 720, (folder / "video0").string()), nullptr);
  EXPECT_EQ(camera.PermissionStatus(), CameraPermission::Granted);
  std::filesystem::remove_all(folder);
}

TEST(ImageCodecTest, JpegRoundTripKeepsThePictureAndQualityTradesSizeForFidelity) {
  TurboJpegCodec codec;
  // A gradient with detail, so that quality shows.
  const int w = 64, h = 48;
  RgbaImage picture{w, h, std::vector<std::uint8_t>(w * h * 4, 255)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &picture.pixels[(y * w + x) * 4];
      // The largest values are 63 * 4 = 252 and 47 * 5 = 235, so neither gradient wraps round in a
      // byte.
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 5);
      // Blue is a checkerboard of 8-pixel squares that alternate between 40 and 160, sharp edges
      // that a low quality renders badly.
      p[2] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 120 + 40);
    }
  }
  // Averages the absolute difference over the three colour channels and skips alpha, every fourth
  // byte. The decoded picture must not be larger than the original, since both are read with the
  // same index.
  auto mean_error = [&](const RgbaImage& decoded) {
    double sum = 0;
    for (std::size_t i = 0; i < decoded.pixels.size(); ++i) {
      if (i % 4 != 3) sum += std::abs(int(decoded.pixels[i]) - int(picture.pixels[i]));
    }
    return sum / (w * h * 3);
  };
  std::vector<std::uint8_t> low, high;
  std::string error;
  ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), w, h, 20, low, error)) << error;
  ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), w, h, 95, high, error)) << error;
  EXPECT_EQ(low[0], 0xFF);
  EXPECT_EQ(low[1], 0xD8);
  EXPECT_LT(low.size(), high.size());
  RgbaImage low_image, high_image;
  ASSERT_TRUE(codec.DecodeJpeg(low.data(), low.size(), low_image, error)) << error;
  ASSERT_TRUE(codec.DecodeJpeg(high.data(), high.size(), high_image, error)) << error;
  ASSERT_EQ(high_image.width, w);
  ASSERT_EQ(high_image.height, h);
  EXPECT_LT(mean_error(high_image), 6.0) << mean_error(low_image);
  EXPECT_LT(mean_error(high_image), mean_error(low_image));
  // Qualities outside 1..100 are clamped, not refused.
  std::vector<std::uint8_t> clamped;
  ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), w, h, 400, clamped, error));
  std::vector<std::uint8_t> best;
  ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), w, h, 100, best, error));
  // Quality 400 has to act as 100, so both runs must yield the very same bytes.
  EXPECT_EQ(clamped, best);
  // An empty image has no JPEG.
  EXPECT_FALSE(codec.EncodeJpeg(picture.pixels.data(), 0, h, 70, clamped, error));
  // The vector still held a complete JPEG from the earlier call, so the refusal has to clear it.
  EXPECT_TRUE(clamped.empty());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(codec.DecodeJpeg(nullptr, 0, low_image, error));
}

// Hands out the rows of a picture, and notes the bands asked for.
class PictureRows : public RgbaRowSource {
 public:
  explicit PictureRows(const RgbaImage& picture) : picture_(picture) {}
  void FillRows(int first, int count, std::uint8_t* band) override {
    bands.emplace_back(first, count);
    const std::size_t row_bytes = static_cast<std::size_t>(picture_.width) * 4;
    std::memcpy(band, PixelAt(picture_, 0, first), row_bytes * static_cast<std::size_t>(count));
  }
  std::vector<std::pair<int, int>> bands;  // first row, rows

 private:
  const RgbaImage& picture_;
};

// A picture given a band of rows at a time has the JPEG of the whole
// picture, byte for byte, whatever its size (rows left over after the last
// full band, odd sizes, an output larger than the encoder's first buffer)
// and quality; one codec serves picture after picture.
TEST(ImageCodecTest, ThePictureGivenByRowsHasTheJpegOfTheWholePicture) {
  const struct {
    int width, height, quality;
    bool noise;
  } cases[] = {
      {1, 1, 70, false},   {2, 3, 70, true},     {15, 9, 70, true},    {16, 16, 70, false},
      {31, 17, 70, true},  {540, 896, 70, true}, {81, 40, 95, false},  {7, 5, 1, true},
      {200, 150, 100, true},  // noise at the best quality: larger than the first output buffer
      {33, 70, 400, true},    // clamped to 100
  };
  TurboJpegCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " quality " << c.quality);
    RgbaImage picture{c.width, c.height, std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height * 4)};
    std::uint32_t seed = 12345;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* p = &picture.pixels[(static_cast<std::size_t>(y) * c.width + x) * 4];
        for (int i = 0; i < 3; ++i) {
          seed = seed * 1664525u + 1013904223u;
          p[i] = static_cast<std::uint8_t>(c.noise ? seed >> 24 : x * 3 + y + i * 40);
        }
        p[3] = static_cast<std::uint8_t>(x);  // alpha is dropped
      }
    }
    std::vector<std::uint8_t> whole, by_rows;
    std::string error;
    ASSERT_TRUE(codec.EncodeJpeg(picture.pixels.data(), c.width, c.height, c.quality, whole, error)) << error;
    PictureRows rows(picture);
    ASSERT_TRUE(codec.EncodeJpegRows(c.width, c.height, c.quality, rows, by_rows, error)) << error;
    EXPECT_TRUE(by_rows == whole) << by_rows.size() << " bytes against " << whole.size();
    int next = 0;
    for (const auto& [first, count] : rows.bands) {
      EXPECT_EQ(first, next);
      EXPECT_GT(count, 0);
      next = first + count;
    }
    EXPECT_EQ(next, c.height);
  }
  RgbaImage none{0, 5, {}};
  PictureRows rows(none);
  std::vector<std::uint8_t> jpeg{1};
  std::string error;
  EXPECT_FALSE(codec.EncodeJpegRows(0, 5, 70, rows, jpeg, error));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(rows.bands.empty());
}

TEST(DesktopSettingsPageTest, SaysThatThereIsNoPage) {
  DesktopSettingsPage page;
  std::string error;
  EXPECT_FALSE(page.Open(error));
  // Only part of the message is matched, so the rest of its wording may change.
  EXPECT_NE(error.find("no system settings page"), std::string::npos);
}

}  // namespace
}  // namespace zw
