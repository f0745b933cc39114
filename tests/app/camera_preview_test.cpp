// The camera picture on the fake camera: the device choice, the capture's way
// to playing on "Preview3", the no-camera message and its device poll, the
// permission requests, the black-frame watch after a resume, and the picture
// turned upright for the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/app_settings_page.h"
#include "wash/camera_picture.h"
#include "wash/nocameramessage.h"

namespace zw {
namespace {

TEST(CameraDeviceChoiceTest, TheLastBackCameraWinsElseTheFirst) {
  struct Case {
    std::vector<CameraDevice> devices;
    std::string chosen;
  };
  const Case cases[] = {
      {{{"front", true}, {"back1", false}, {"back2", false}}, "back2"},
      {{{"back1", false}, {"front", true}}, "back1"},
      {{{"front1", true}, {"front2", true}}, "front1"},
      {{{"only", false}}, "only"},
  };
  for (const Case& c : cases) {
    CameraDevice chosen{"before", false};
    ASSERT_TRUE(ChooseCameraDevice(c.devices, chosen));
    EXPECT_EQ(chosen.name, c.chosen);
  }
  CameraDevice untouched{"before", true};
  EXPECT_FALSE(ChooseCameraDevice({}, untouched));
  EXPECT_EQ(untouched.name, "before");
}

// Two by three pixels, each a different red value: (x, y) holds 10 * (y * 2 + x) + 10.
CameraFrame NumberedFrame(std::vector<std::uint8_t>& bytes, int w, int h) {
  bytes.assign(static_cast<std::size_t>(w) * h * 4, 255);
  for (int i = 0; i < w * h; ++i) bytes[i * 4] = static_cast<std::uint8_t>(10 * i + 10);
  return CameraFrame{w, h, bytes.data(), 1};
}

std::vector<int> Reds(const Texture& t) {
  std::vector<int> reds;
  for (std::size_t i = 0; i < t.PixelCount(); ++i) reds.push_back(t.Bytes()[i * 4]);
  return reds;
}

TEST(CameraPictureTest, FramesAreTurnedBackUprightAndTrimmedToTheSurface) {
  // The frame, 2 wide and 3 high:   10 20
  //                                 30 40
  //                                 50 60
  std::vector<std::uint8_t> bytes;
  const CameraFrame frame = NumberedFrame(bytes, 2, 3);
  struct Case {
    int rotation;
    float aspect;
    int width, height;
    std::vector<int> reds;
  };
  const Case cases[] = {
      {0, 0, 2, 3, {10, 20, 30, 40, 50, 60}},
      // Turned back a quarter turn anticlockwise: the right column becomes the top row.
      {90, 0, 3, 2, {20, 40, 60, 10, 30, 50}},
      {180, 0, 2, 3, {60, 50, 40, 30, 20, 10}},
      {270, 0, 3, 2, {50, 30, 10, 60, 40, 20}},
      // Trimmed about the centre to a square; an odd leftover line goes at the end.
      {0, 1.0f, 2, 2, {10, 20, 30, 40}},
      {90, 1.0f, 2, 2, {20, 40, 10, 30}},
      {90, 3.0f, 3, 1, {20, 40, 60}},
  };
  for (const Case& c : cases) {
    Texture picture;
    const auto version = picture.PictureVersion();
    ASSERT_TRUE(CopyUprightPicture(frame, c.rotation, c.aspect, picture));
    EXPECT_EQ(picture.Width(), c.width) << c.rotation;
    EXPECT_EQ(picture.Height(), c.height) << c.rotation;
    EXPECT_EQ(Reds(picture), c.reds) << c.rotation << " " << c.aspect;
    EXPECT_GT(picture.PictureVersion(), version);
  }
  Texture untouched(1, 1);
  EXPECT_FALSE(CopyUprightPicture(CameraFrame{}, 90, 0, untouched));
  EXPECT_EQ(untouched.Width(), 1);
}

TEST(CameraPictureTest, BrightnessIsTheMeanOfTheColourChannels) {
  std::vector<std::uint8_t> bytes = {0, 0, 0, 255, 255, 255, 255, 0, 30, 60, 90, 7};
  EXPECT_DOUBLE_EQ(FrameBrightness(CameraFrame{3, 1, bytes.data(), 1}), (0 + 765 + 180) / 3.0 / 3.0);
  // Frames longer than one step of the vector loop, with a remainder: every
  // pixel counts once and alpha never.
  for (int pixels : {16, 37, 1000}) {
    std::vector<std::uint8_t> frame;
    double sum = 0;
    for (int i = 0; i < pixels; ++i) {
      const std::uint8_t r = std::uint8_t(i * 7), g = std::uint8_t(255 - i), b = std::uint8_t(i * 13 + 1);
      frame.insert(frame.end(), {r, g, b, std::uint8_t(i)});
      sum += r + g + b;
    }
    EXPECT_DOUBLE_EQ(FrameBrightness(CameraFrame{pixels, 1, frame.data(), 1}), sum / 3.0 / pixels) << pixels;
  }
}

class RecordingSettingsPage : public AppSettingsPage {
 public:
  bool Open(std::string& error) override {
    ++opened;
    error = "refused";
    return false;
  }
  int opened = 0;
};

class CameraPreviewTest : public testing::ControllerTest {
 protected:
  void ListBackCamera() { tp.camera.devices = {{"front", true}, {"back", false}}; }
  // The working screen after a login, as StartApp opens it.
  void OpenWorkingScreen() {
    controller->StartApp();
    Frame();
    Frame();
  }
  // The resume that follows the start, then a trip to the background and back.
  void FirstResume() { app->Pause(false); }
  void PauseAndResume() {
    app->Pause(true);
    app->Pause(false);
  }
  bool Playing() { return controller->webcamTexture && controller->webcamTexture->IsPlaying(); }
};

TEST_F(CameraPreviewTest, StartUpCreatesOneStoppedCaptureOfTheBackCameraAtTheScreenSize) {
  ListBackCamera();
  StartApp();
  ASSERT_NE(controller->webcamTexture, nullptr);
  EXPECT_FALSE(controller->webcamTexture->IsPlaying());
  EXPECT_EQ(controller->selected.name, "back");
  ASSERT_EQ(tp.camera.requests.size(), 1u);
  EXPECT_EQ(tp.camera.requests[0].width, 1080);
  EXPECT_EQ(tp.camera.requests[0].height, 1920);
  EXPECT_EQ(tp.camera.requests[0].device_name, "back");
  // Asked again while one exists, nothing changes; without `dont` it is replaced.
  CameraCapture* first = controller->webcamTexture.get();
  controller->WebCamStart(true);
  EXPECT_EQ(controller->webcamTexture.get(), first);
  EXPECT_EQ(tp.camera.captures_created, 1);
  controller->WebCamStart(false);
  EXPECT_EQ(tp.camera.captures_created, 2);
  EXPECT_EQ(tp.camera.captures_alive, 1);
}

TEST_F(CameraPreviewTest, TheWorkingScreenBringsTheCaptureToPlayingOnThePreview) {
  ListBackCamera();
  tp.camera.SetFrame(8, 8, 200, 100, 50);
  StartApp();
  OpenWorkingScreen();
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(Shown("nocameramessage"));
  SceneObject* preview = Find("Preview3");
  ASSERT_NE(preview->picture, nullptr);
  EXPECT_EQ(preview->picture, &controller->webcampicture);
  ASSERT_GT(preview->picture->PictureWidth() * preview->picture->PictureHeight(), 0);
  EXPECT_EQ(preview->picture->PictureBytes()[0], 200);
  // A new frame reaches the preview in the next frame.
  tp.camera.SetFrame(8, 8, 10, 20, 30);
  Frame();
  EXPECT_EQ(preview->picture->PictureBytes()[0], 10);
}

TEST_F(CameraPreviewTest, ACaptureThatWillNotPlayIsAskedAgainEveryFrame) {
  ListBackCamera();
  tp.camera.play_succeeds = false;
  StartApp();
  OpenWorkingScreen();
  const int plays = tp.camera.plays;
  RunFor(0.5);
  EXPECT_GE(tp.camera.plays - plays, 29);
  EXPECT_EQ(Find("Preview3")->picture, nullptr);
  tp.camera.play_succeeds = true;
  Frame();
  Frame();
  EXPECT_TRUE(Playing());
  EXPECT_NE(Find("Preview3")->picture, nullptr);
}

TEST_F(CameraPreviewTest, WithoutACameraTheMessageShowsAndItsPollFindsTheCameraOnceListed) {
  StartApp();
  OpenWorkingScreen();
  EXPECT_EQ(controller->webcamTexture, nullptr);
  EXPECT_TRUE(Shown("nocameramessage"));
  RunFor(5);
  EXPECT_TRUE(Shown("nocameramessage"));
  EXPECT_EQ(controller->webcamTexture, nullptr);
  // The poll runs every 3.5 seconds: the device is found within that time.
  ListBackCamera();
  RunFor(3.5);
  EXPECT_FALSE(Shown("nocameramessage"));
  ASSERT_NE(controller->webcamTexture, nullptr);
  EXPECT_EQ(controller->selected.name, "back");
  RunFor(0.1);
  EXPECT_TRUE(Playing());
  EXPECT_NE(Find("Preview3")->picture, nullptr);
}

TEST_F(CameraPreviewTest, TheMessagesButtonOpensTheSettingsPageAndSurvivesItsRefusal) {
  RecordingSettingsPage page;
  StartApp();
  OpenWorkingScreen();
  ASSERT_TRUE(Shown("nocameramessage"));
  // No settings page on this platform: the press is only written to the console.
  EXPECT_TRUE(app->scene().Click(*Find("nocameramessage/gotoparameters")));
  tp.platform.app_settings_page = &page;
  EXPECT_TRUE(app->scene().Click(*Find("nocameramessage/gotoparameters")));
  EXPECT_EQ(page.opened, 1);
  EXPECT_TRUE(Shown("nocameramessage"));
  tp.platform.app_settings_page = nullptr;
}

TEST_F(CameraPreviewTest, ThePermissionIsAskedUntilGranted) {
  tp.camera.answer = CameraPermission::Denied;
  StartApp();
  EXPECT_EQ(tp.camera.permission_requests, 1);
  RunFor(1.05);
  // Asked every 0.2 seconds while refused.
  EXPECT_GE(tp.camera.permission_requests, 5);
  EXPECT_LE(tp.camera.permission_requests, 7);
  EXPECT_FALSE(controller->camera_permission_granted);
  // An answer that takes its time is waited for, then the grant ends the asking.
  tp.camera.answer = CameraPermission::NotAsked;
  RunFor(0.3);
  const int asked = tp.camera.permission_requests;
  RunFor(1);
  EXPECT_EQ(tp.camera.permission_requests, asked);
  tp.camera.permission = CameraPermission::Granted;
  Frame();
  EXPECT_TRUE(controller->camera_permission_granted);
  RunFor(1);
  EXPECT_EQ(tp.camera.permission_requests, asked);
}

TEST_F(CameraPreviewTest, TheFirstResumeDoesNotArmTheWatch) {
  ListBackCamera();
  tp.camera.SetBlackFrame(8, 8);
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  RunFor(3);
  EXPECT_EQ(controller->backtoalivecheck, 0);
  EXPECT_EQ(tp.camera.captures_created, 2);  // start-up and the working screen only
  EXPECT_FALSE(Shown("refreshcam"));
}

TEST_F(CameraPreviewTest, ABlackPictureAfterAResumeRestartsTheCameraOnce) {
  ListBackCamera();
  tp.camera.SetBlackFrame(8, 8);
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  RunFor(1);
  PauseAndResume();
  const int created = tp.camera.captures_created;
  RunFor(1.9);
  EXPECT_EQ(controller->backtoalivecheck, 0);
  while (controller->IsTaskRunning("WaitToCheckBlack")) Frame();
  EXPECT_EQ(controller->backtoalivecheck, 20);
  EXPECT_EQ(tp.camera.captures_created, created);
  // Armed 2 seconds after the resume, the first black frame is already late: the camera restarts at once.
  Frame();
  EXPECT_EQ(tp.camera.captures_created, created + 1);
  EXPECT_EQ(tp.camera.captures_alive, 1);
  EXPECT_EQ(controller->backtoalivecheck, 0);
  EXPECT_TRUE(Shown("refreshcam"));
  EXPECT_FALSE(Playing());
  // The new capture is asked to play in the next frame; the notice goes in the frame after.
  Frame();
  Frame();
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(Shown("refreshcam"));
  // No second restart until the next resume.
  RunFor(5);
  EXPECT_EQ(tp.camera.captures_created, created + 1);
  PauseAndResume();
  RunFor(2.2);
  EXPECT_EQ(tp.camera.captures_created, created + 2);
}

TEST_F(CameraPreviewTest, TheRefreshNoticeShowsWhileTheNewCaptureIsNotPlaying) {
  ListBackCamera();
  tp.camera.SetBlackFrame(8, 8);
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  PauseAndResume();
  tp.camera.play_succeeds = false;
  RunFor(2.2);
  EXPECT_TRUE(Shown("refreshcam"));
  EXPECT_FALSE(Playing());
  tp.camera.play_succeeds = true;
  RunFor(0.1);
  EXPECT_FALSE(Shown("refreshcam"));
}

TEST_F(CameraPreviewTest, ALivePictureEndsTheWatchAfterTwentyFramesWithoutARestart) {
  ListBackCamera();
  tp.camera.SetFrame(8, 8, 120, 120, 120);
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  PauseAndResume();
  const int created = tp.camera.captures_created;
  while (controller->IsTaskRunning("WaitToCheckBlack")) Frame();
  ASSERT_EQ(controller->backtoalivecheck, 20);
  for (int i = 0; i < 19; ++i) Frame();
  EXPECT_EQ(controller->backtoalivecheck, 1);
  Frame();
  EXPECT_EQ(controller->backtoalivecheck, 0);
  // Black from now on: the watch is over, nothing restarts.
  tp.camera.SetBlackFrame(8, 8);
  RunFor(3);
  EXPECT_EQ(tp.camera.captures_created, created);
}

TEST_F(CameraPreviewTest, APictureThatTurnsBlackRestartsOnlyAfterOneAndAHalfSeconds) {
  ListBackCamera();
  tp.camera.SetFrame(8, 8, 120, 120, 120);
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  PauseAndResume();
  const int created = tp.camera.captures_created;
  while (controller->IsTaskRunning("WaitToCheckBlack")) Frame();
  for (int i = 0; i < 5; ++i) Frame();  // alive: each frame moves the last-alive time on
  tp.camera.SetBlackFrame(8, 8);
  RunFor(1.4);
  EXPECT_EQ(tp.camera.captures_created, created);
  RunFor(0.2);
  EXPECT_EQ(tp.camera.captures_created, created + 1);
}

TEST_F(CameraPreviewTest, FramesWithoutPixelsCountAsAlive) {
  ListBackCamera();
  StartApp();
  OpenWorkingScreen();
  FirstResume();
  PauseAndResume();
  const int created = tp.camera.captures_created;
  while (controller->IsTaskRunning("WaitToCheckBlack")) Frame();
  ASSERT_EQ(controller->backtoalivecheck, 20);
  RunFor(1);
  EXPECT_EQ(controller->backtoalivecheck, 0);
  EXPECT_EQ(tp.camera.captures_created, created);
}

}  // namespace
}  // namespace zw
