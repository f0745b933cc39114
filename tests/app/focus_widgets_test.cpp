// Moving the focus into a field, the help panel on adding a plate, and the
// layout and animation widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "controller_fixture.h"
#include "personal/layout_widgets.h"

namespace zw {
namespace {

// StartApp runs before each test, so the controller's ui fields and the scene objects found by
// name come from a running screen.
class FocusTest : public testing::ControllerTest {
 protected:
  void SetUp() override { StartApp(); }
};

// Calling the handler while the field already has the focus takes two steps: the focus goes to
// losefocus at once and returns to the field in the next frame. The checks before and after Frame
// pin that order.
TEST_F(FocusTest, AFieldThatHasTheFocusIsEnteredAfreshThroughTheAuxiliaryField) {
  app->scene().Focus(Find("loginusername"));
  controller->_Focus_LoginName();
  EXPECT_EQ(app->scene().focused(), controller->ui.losefocus);
  Frame();
  EXPECT_EQ(app->scene().focused(), Find("loginusername"));
  // The scene's focused object and the field's own input state are stored separately, and both
  // must agree after the detour.
  EXPECT_TRUE(Find("loginusername")->input.focused);
  EXPECT_FALSE(app->scene().pointer_down_this_frame);  // no touch was counted
}

TEST_F(FocusTest, EachHandlerFocusesItsField) {
  cameracode& c = *controller;
  // _Focus_Licenseplate and _Focus_Platenumber share one field, so the second of them runs while
  // PlateNumber already has the focus and goes the way of the test above.
  const std::pair<void (cameracode::*)(), SceneObject*> cases[] = {
      {&cameracode::_Focus_LoginPassword, c.ui.loginpassword}, {&cameracode::_Focus_Licenseplate, cameracode::PlateNumber},
      {&cameracode::_Focus_Platenumber, cameracode::PlateNumber}, {&cameracode::_Focus_Day, c.ui.day},
      {&cameracode::_Focus_Month, c.ui.month},                   {&cameracode::_Focus_Year, c.ui.year},
      {&cameracode::_Focus_Validationcode, c.ui.validationcode}, {&cameracode::_Focus_Editplate, c.ui.EditPlate},
      {&cameracode::_Focus_Editcategory, c.ui.EditCategory},     {&cameracode::_Focus_EditPhone, c.ui.EditPhone},
      {&cameracode::_Focus_Nrofservices, c.ui.nrofservices},     {&cameracode::_Focus_Phone, c.ui.phonenr},
      {&cameracode::_Focus_Email, c.ui.email},
  };
  for (const auto& [handler, field] : cases) {
    // A null entry stops the test here, before its name is read for the failure message.
    ASSERT_NE(field, nullptr);
    (c.*handler)();
    // The focus may only arrive in the next frame, so the check waits for one.
    Frame();
    EXPECT_EQ(app->scene().focused(), field) << field->name();
  }
}

TEST_F(FocusTest, ThePlateEntryModeFollowsItsHandlers) {
  controller->SetManualInput();
  EXPECT_EQ(controller->plateinputtype, "manu");
  controller->SetAutoInput();
  EXPECT_EQ(controller->plateinputtype, "auto");
}

TEST_F(FocusTest, TheHelpPanelClosesAfterFiveSecondsOrAtTheFirstTouch) {
  // The panel is a named task that waits across frames, so each check needs time to run first.
  controller->StartTask("PanelHowToAddPlate", controller->PanelHowToAddPlate());
  EXPECT_TRUE(Shown("Canvas/howtoaddplate"));
  // 4.9 s and then 5.1 s in total put the limit of five seconds between the two checks.
  RunFor(4.9);
  EXPECT_TRUE(Shown("Canvas/howtoaddplate"));
  RunFor(0.2);
  EXPECT_FALSE(Shown("Canvas/howtoaddplate"));
  // Started by a flow (the fleet login), the first touch closes it.
  controller->StartTask("PanelHowToAddPlate", controller->PanelHowToAddPlate());
  RunFor(1);
  ASSERT_TRUE(Shown("Canvas/howtoaddplate"));
  // The flag belongs to a single frame, so it is set directly before the Frame that has to see it.
  app->scene().pointer_down_this_frame = true;  // a touch anywhere
  Frame();
  EXPECT_FALSE(Shown("Canvas/howtoaddplate"));
}

// Opened by a tap, through the buttons that open it: the tap that opened the
// panel does not close it; it stays 5 seconds or until the next touch.
TEST_F(FocusTest, TheHelpPanelOpenedByATapWaitsForTheNextTouch) {
  for (const char* opener : {"topmenu_fleet/helpbutton", "carstock/addnewplate"}) {
    SCOPED_TRACE(opener);
    SceneObject* button = Find(opener);
    ASSERT_NE(button, nullptr);
    Find("CanvasFront")->SetShown(true);
    // Every ancestor is shown, so that no hidden parent keeps the click from the button.
    for (SceneObject* o = button->parent(); o; o = o->parent()) o->SetShown(true);
    ASSERT_TRUE(app->scene().Click(*button));
    // This is the frame that still carries the opening tap; the panel must survive it.
    Frame();
    EXPECT_TRUE(Shown("Canvas/howtoaddplate"));
    // 4.8 s and 0.3 s after the opening frame again enclose the limit of five seconds.
    RunFor(4.8);
    EXPECT_TRUE(Shown("Canvas/howtoaddplate"));
    RunFor(0.3);
    EXPECT_FALSE(Shown("Canvas/howtoaddplate"));

    // The parents are shown again so that the second click does not depend on what the first round
    // left visible.
    for (SceneObject* o = button->parent(); o; o = o->parent()) o->SetShown(true);
    ASSERT_TRUE(app->scene().Click(*button));
    Frame();
    // One second separates the closing touch from the opening tap.
    RunFor(1);
    ASSERT_TRUE(Shown("Canvas/howtoaddplate"));
    app->scene().pointer_down_this_frame = true;  // the next touch, anywhere
    Frame();
    EXPECT_FALSE(Shown("Canvas/howtoaddplate"));
  }
}

// These tests do not use the shipped screen: each passes its own small scene as JSON to Start,
// which must come before Frame because app is null until then.
class WidgetTest : public ::testing::Test {
 protected:
  void Start(const char* description) {
    app = std::make_unique<Application>(tp.platform, tp.build);
    // A faulty description fails here with its first problem, rather than later as a missing
    // object.
    const auto problems = app->StartWith(description);
    ASSERT_TRUE(problems.empty()) << problems.front();
  }
  void Frame(double seconds) {
    // The clock moves before the frame, so the widgets see exactly this many seconds as elapsed.
    tp.clock.Advance(seconds);
    app->Frame();
  }
  // Declared before app and therefore destroyed after it, because the application is built on this
  // platform.
  testing::TestPlatform tp;
  std::unique_ptr<Application> app;
};

TEST_F(WidgetTest, AnIphoneFitRectangleIsTheParentTurnedAQuarter) {
  Start(R"({"objects": [{"name": "Canvas", "kind": "canvas", "children": [
    {"name": "frame", "kind": "panel", "rect": [0, 0, 1080, 1920], "children": [
      {"name": "turned", "kind": "panel", "components": [{"class": "ui_iphonefit"}]}]}]}]})");
  SceneObject* turned = app->scene().FindPath("Canvas/frame/turned");
  ASSERT_NE(turned, nullptr);
  ScreenRect r = turned->ResolvedRect();
  EXPECT_NEAR(r.w, 1920, 0.5);
  EXPECT_NEAR(r.h, 1080, 0.5);
  // The centre stays that of the parent: a 1920 by 1080 rectangle around (540, 960) starts at x =
  // -420 and y = 420.
  EXPECT_NEAR(r.x + r.w / 2, 540, 0.5);
  EXPECT_NEAR(r.y + r.h / 2, 960, 0.5);

  // A parent that changes size is fitted again in the next frame.
  SceneObject* frame = app->scene().FindPath("Canvas/frame");
  // The parent is now 1000 by 500, so the turned child must become 500 by 1000.
  frame->layout.offset_max = {1000, 500};
  Frame(0.016);
  r = turned->ResolvedRect();
  EXPECT_NEAR(r.w, 500, 0.5);
  EXPECT_NEAR(r.h, 1000, 0.5);
}

TEST_F(WidgetTest, TheAnimationsFollowTheFrameTime) {
  Start(R"({"objects": [{"name": "Canvas", "kind": "canvas", "children": [
    {"name": "spinner", "kind": "image", "components": [{"class": "turnaround"}]},
    {"name": "pulse", "kind": "image", "components": [{"class": "wobble"}]},
    {"name": "cover", "kind": "image", "components": [{"class": "stretchtoscreen"}]}]}]})");
  SceneObject* spinner = app->scene().FindPath("Canvas/spinner");
  SceneObject* pulse = app->scene().FindPath("Canvas/pulse");
  SceneObject* cover = app->scene().FindPath("Canvas/cover");
  Frame(0);  // the first frame has no elapsed time
  EXPECT_FLOAT_EQ(spinner->layout.rotation, 0);
  // Both start values lie outside the expected range of 1.0 to 1.24, so the first sample replaces
  // them.
  float low = 10, high = 0;
  // 120 frames of 0.01 s make 1.2 s, long enough for the pulse to reach both of its ends.
  for (int i = 0; i < 120; ++i) {
    Frame(0.01);
    low = std::min(low, pulse->layout.scale.x);
    high = std::max(high, pulse->layout.scale.x);
  }
  EXPECT_NEAR(spinner->layout.rotation, -216, 0.1);  // -180 degrees per second for 1.2 s
  EXPECT_NEAR(low, 1.0, 0.01);
  EXPECT_NEAR(high, 1.24, 0.01);
  // At 270 degrees the object's x axis runs vertically, and the scale holds whole lengths instead
  // of a factor near 1.
  EXPECT_FLOAT_EQ(cover->layout.rotation, 270);
  EXPECT_FLOAT_EQ(cover->layout.scale.x, 1920);
  EXPECT_FLOAT_EQ(cover->layout.scale.y, 1080);
}

}  // namespace
}  // namespace zw
