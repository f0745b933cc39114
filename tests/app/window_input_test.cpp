// The window's input on small scenes of its own: which control a tap at a
// point reaches, taps, the "pointer went down" flag, typing, Backspace,
// Enter, Tab, focus set by code, drop-down lists and toggles, all from
// synthetic SDL events; and the window itself under SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/desktop/sdl_scene_input.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/ttf_measurer.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/testing/virtual_clock.h"

namespace zw {
namespace {

std::vector<std::string>* g_events = nullptr;

class recorder : public Component {
  ZW_COMPONENT("recorder")
 public:
  void Tapped(const HandlerArgs& a) { g_events->push_back("tap " + a.argument); }
  void Changed(const HandlerArgs& a) { g_events->push_back("changed " + a.text); }
  void Ended(const HandlerArgs& a) { g_events->push_back("ended " + a.text); }
  void Selected(const HandlerArgs& a) { g_events->push_back("selected " + a.sender->name()); }
  void Chosen(const HandlerArgs& a) { g_events->push_back("chosen " + std::to_string(a.index)); }
  void Switched(const HandlerArgs& a) { g_events->push_back(std::string("switched ") + (a.flag ? "on" : "off")); }
  static const HandlerTable& StaticHandlers() {
    static const HandlerTable t = HandlerTable()
                                      .Add("Tapped", &recorder::Tapped)
                                      .Add("Changed", &recorder::Changed)
                                      .Add("Ended", &recorder::Ended)
                                      .Add("Selected", &recorder::Selected)
                                      .Add("Chosen", &recorder::Chosen)
                                      .Add("Switched", &recorder::Switched);
    return t;
  }
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }
};

// Layout units; the input's view is 540 x 960 pixels, half the layout.
constexpr const char* kScreen = R"({
  "reference": [1080, 1920],
  "objects": [
    {"name": "Canvas", "kind": "canvas", "components": [{"class": "recorder"}], "children": [
      {"name": "back", "kind": "button", "rect": [100, 100, 400, 200], "color": "#1D4ED8",
       "onClick": {"call": "recorder.Tapped", "arg": "back"}},
      {"name": "front", "kind": "button", "rect": [300, 100, 400, 200], "color": "#1D4ED8",
       "onClick": {"call": "recorder.Tapped", "arg": "front"},
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1], "text": "Go"}]},
      {"name": "under", "kind": "button", "rect": [200, 850, 200, 100], "onClick": {"call": "recorder.Tapped", "arg": "under"}},
      {"name": "cover", "kind": "panel", "rect": [100, 800, 400, 300], "color": "#FFFFFF"},
      {"name": "through", "kind": "button", "rect": [600, 850, 200, 100], "onClick": {"call": "recorder.Tapped", "arg": "through"}},
      {"name": "glass", "kind": "panel", "rect": [550, 800, 400, 300], "color": "#00000000"},
      {"name": "gone", "kind": "button", "rect": [100, 400, 200, 100], "shown": false},
      {"name": "turned", "kind": "button", "rect": [400, 1200, 400, 100], "rotation": 90,
       "onClick": {"call": "recorder.Tapped", "arg": "turned"}},
      {"name": "name", "kind": "input", "rect": [100, 1500, 800, 100], "color": "#EEF1F2",
       "onValueChanged": "recorder.Changed", "onEndEdit": "recorder.Ended", "onSelect": "recorder.Selected",
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1]}]},
      {"name": "pin", "kind": "input", "rect": [100, 1650, 300, 100], "contentType": "integer", "characterLimit": 4,
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1]}]},
      {"name": "secret", "kind": "input", "rect": [500, 1650, 400, 100], "contentType": "password",
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1]},
                    {"name": "Placeholder", "kind": "label", "anchors": [0, 0, 1, 1], "text": "Password"}]},
      {"name": "code", "kind": "input", "rect": [100, 1780, 300, 60], "contentType": "alphanumeric",
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1]}]},
      {"name": "mail", "kind": "input", "rect": [500, 1780, 400, 60], "contentType": "email",
       "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1]}]},
      {"name": "hiddenfield", "kind": "input", "rect": [100, 1850, 300, 60], "shown": false},
      {"name": "kind", "kind": "dropdown", "rect": [100, 400, 800, 100], "options": ["A", "B", "C", "D"],
       "onValueChanged": "recorder.Chosen", "children": [{"name": "Label", "kind": "label", "anchors": [0, 0, 1, 1]}]},
      {"name": "count", "kind": "dropdown", "rect": [100, 520, 800, 100], "onValueChanged": "recorder.Chosen",
       "options": ["0","1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18","19","20",
                   "21","22","23","24","25","26","27","28","29"]},
      {"name": "agree", "kind": "toggle", "rect": [900, 100, 100, 100], "onValueChanged": "recorder.Switched"},
      {"name": "choice", "kind": "image", "rect": [850, 1300, 150, 100], "color": "#1D4ED8",
       "onClick": {"call": "recorder.Tapped", "arg": "choice"},
       "children": [{"name": "mark", "kind": "image", "rect": [50, 20, 40, 40], "color": "#FFFFFF"}]},
      {"name": "picture", "kind": "image", "rect": [850, 1420, 150, 60], "color": "#1D4ED8"}
    ]},
    {"name": "Front", "kind": "canvas", "enabled": false, "children": [
      {"name": "sleeper", "kind": "button", "rect": [100, 100, 400, 200], "onClick": {"call": "recorder.Tapped", "arg": "sleeper"}}
    ]}
  ]})";

class WindowInputTest : public ::testing::Test {
 protected:
  WindowInputTest() {
    g_events = &events;
    registry.Register<recorder>();
    platform.clock = &clock;
    scene = std::make_unique<Scene>(platform, registry);
  }
  ~WindowInputTest() override { g_events = nullptr; }

  void SetUp() override {
    const auto problems = LoadScene(*scene, kScreen);
    ASSERT_TRUE(problems.empty()) << problems.front();
    view.reference = scene->reference_size;
    view.Resize(*scene, 540, 960);
    input = std::make_unique<SdlSceneInput>(*scene, view);
  }

  // Window pixels of a layout point.
  static SDL_Event Mouse(Uint32 type, float lx, float ly) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(lx / 2);
    e.button.y = int(ly / 2);
    return e;
  }
  void Tap(float lx, float ly) {
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, lx, ly));
    input->Handle(Mouse(SDL_MOUSEBUTTONUP, lx, ly));
  }
  void TapCentre(const char* name) {
    const ScreenRect r = scene->Find(name)->ResolvedRect();
    Tap(r.x + r.w / 2, r.y + r.h / 2);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    input->Handle(e);
  }
  void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    input->Handle(e);
  }
  std::string FocusedName() const { return scene->focused() ? scene->focused()->name() : "(none)"; }

  std::vector<std::string> events;
  VirtualClock clock;
  Platform platform;
  ComponentRegistry registry;
  std::unique_ptr<Scene> scene;
  SdlView view;
  std::unique_ptr<SdlSceneInput> input;
};

TEST_F(WindowInputTest, ATapReachesTheTopmostShownControlUnlessSomethingDrawnCoversIt) {
  struct Case {
    float x, y;
    const char* control;  // nullptr: nothing takes the tap
  } cases[] = {
      {150, 200, "back"},      // only the back button lies here
      {400, 200, "front"},     // both lie here; the later one is on top
      {550, 150, "front"},     // on the front button's label, which belongs to it
      {250, 900, nullptr},     // under a drawn panel
      {650, 900, "through"},   // under a transparent panel
      {150, 450, "kind"},      // the hidden button's place: the drop-down behind it
      {600, 1070, "turned"},   // the turned button stands upright: 100 wide, 400 tall
      {450, 1250, nullptr},    // where the turned button lay before it turned
      {1050, 1900, nullptr},   // empty screen
      {870, 1390, "choice"},   // an image with a tap handler takes the tap
      {920, 1340, "choice"},   // ... through the plain image drawn on it
      {900, 1450, nullptr},    // a plain image blocks and takes nothing
  };
  for (const Case& c : cases) {
    SceneObject* got = input->ControlAt({c.x, c.y});
    EXPECT_EQ(got ? got->name() : "(none)", c.control ? c.control : "(none)") << "at " << c.x << "," << c.y;
  }
}

TEST_F(WindowInputTest, ATapCallsTheHandlerOnReleaseOverTheSameControlAndMarksThePointerDown) {
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 200));
  EXPECT_TRUE(scene->pointer_down_this_frame);
  EXPECT_EQ(view.pressed, scene->Find("back"));
  EXPECT_TRUE(events.empty());  // nothing until the release
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 160, 210));
  EXPECT_EQ(events, std::vector<std::string>{"tap back"});
  EXPECT_EQ(view.pressed, nullptr);

  scene->Frame(1.0);
  EXPECT_FALSE(scene->pointer_down_this_frame);  // one frame only

  // Released elsewhere: no tap; a press on empty screen still counts as a touch.
  events.clear();
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 200));
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 1000, 1900));
  Tap(1050, 1900);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(scene->pointer_down_this_frame);

  // Other mouse buttons do nothing.
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 150, 200);
  right.button.button = SDL_BUTTON_RIGHT;
  EXPECT_FALSE(input->Handle(right));
}

TEST_F(WindowInputTest, AnImageWithATapHandlerCallsItLikeAButton) {
  TapCentre("choice");
  TapCentre("picture");
  EXPECT_EQ(events, std::vector<std::string>{"tap choice"});
}

TEST_F(WindowInputTest, OnlyTheEnabledCanvasTakesTaps) {
  SceneObject* front = scene->Find("Front");
  front->canvas_enabled = true;
  EXPECT_EQ(input->ControlAt({150, 200})->name(), "sleeper");
  TapCentre("sleeper");
  EXPECT_EQ(events, std::vector<std::string>{"tap sleeper"});
  front->canvas_enabled = false;
  EXPECT_EQ(input->ControlAt({150, 200})->name(), "back");
}

TEST_F(WindowInputTest, TypingGoesIntoTheFocusedFieldWithItsContentRules) {
  Text("x");  // no field focused: nothing happens
  TapCentre("name");
  EXPECT_EQ(FocusedName(), "name");
  EXPECT_EQ(events, std::vector<std::string>{"selected name"});
  events.clear();
  Text("ab");
  Text("\xD7\xA9");  // a Hebrew letter, two bytes
  EXPECT_EQ(scene->Find("name")->FieldText(), "ab\xD7\xA9");
  Key(SDLK_BACKSPACE);  // the whole letter goes
  EXPECT_EQ(scene->Find("name")->FieldText(), "ab");
  EXPECT_EQ(events, (std::vector<std::string>{"changed ab", "changed ab\xD7\xA9", "changed ab"}));
  events.clear();
  Key(SDLK_RETURN);
  EXPECT_EQ(events, std::vector<std::string>{"ended ab"});
  EXPECT_EQ(FocusedName(), "(none)");
  Text("c");
  EXPECT_EQ(scene->Find("name")->FieldText(), "ab");

  struct Case {
    const char* field;
    const char* typed;
    const char* text;   // the field's text
    const char* shown;  // what its text label shows
  } cases[] = {
      {"pin", "1a2-b34567", "1234", "1234"},  // digits only, four at most
      {"code", "a-1 B_2", "a1B2", "a1B2"},    // letters and digits
      {"mail", "a b@c,d.il", "ab@cd.il", "ab@cd.il"},
      {"secret", "abc", "abc", "***"},
  };
  for (const Case& c : cases) {
    TapCentre(c.field);
    for (const char* p = c.typed; *p; ++p) Text(std::string(1, *p).c_str());
    SceneObject* field = scene->Find(c.field);
    EXPECT_EQ(field->FieldText(), c.text) << c.field;
    EXPECT_EQ(field->input.text_label->text(), c.shown) << c.field;
  }
  EXPECT_FALSE(scene->FindPath("secret/Placeholder")->shown());
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE);  // nothing left to remove
  EXPECT_TRUE(scene->FindPath("secret/Placeholder")->shown());
}

TEST_F(WindowInputTest, APressOutsideTheFocusedFieldEndsItsEditing) {
  TapCentre("name");
  Text("z");
  events.clear();
  Tap(150, 200);
  EXPECT_EQ(events, (std::vector<std::string>{"ended z", "tap back"}));
  EXPECT_EQ(FocusedName(), "(none)");
}

TEST_F(WindowInputTest, TabMovesThroughTheShownFieldsBothWays) {
  TapCentre("name");
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) {
    Key(SDLK_TAB);
    order.push_back(FocusedName());
  }
  // In drawing order, the hidden field skipped, round to the first again.
  EXPECT_EQ(order, (std::vector<std::string>{"pin", "secret", "code", "mail", "name"}));
  Key(SDLK_TAB, KMOD_LSHIFT);
  EXPECT_EQ(FocusedName(), "mail");
}

TEST_F(WindowInputTest, AFieldFocusedByCodeTakesTheTyping) {
  // As the focus handlers do: select the field and deliver a click to it.
  scene->Focus(scene->Find("pin"));
  Text("7");
  EXPECT_EQ(scene->Find("pin")->FieldText(), "7");
  ASSERT_TRUE(scene->Click(*scene->Find("name")));
  Text("q");
  EXPECT_EQ(scene->Find("name")->FieldText(), "q");
  EXPECT_EQ(scene->Find("pin")->FieldText(), "7");
}

TEST_F(WindowInputTest, ADropDownOpensItsListAndARowChoosesTheEntry) {
  SceneObject* kind = scene->Find("kind");
  TapCentre("kind");
  ASSERT_EQ(view.open_dropdown, kind);
  const DropdownListLayout list = LayOutDropdownList(view, *scene, *kind);
  ASSERT_EQ(list.visible, 4);
  EXPECT_GE(list.frame.y, kind->ResolvedRect().y + kind->ResolvedRect().h);  // below the drop-down
  // The list lies over the "count" drop-down: the tap goes to the list only.
  Tap(list.rows[2].x + 10, list.rows[2].y + 10);
  EXPECT_EQ(view.open_dropdown, nullptr);
  EXPECT_EQ(kind->dropdown.value, 2);
  EXPECT_EQ(kind->dropdown.caption->text(), "C");
  EXPECT_EQ(events, std::vector<std::string>{"chosen 2"});

  // A tap beside the list closes it and reaches nothing else.
  events.clear();
  TapCentre("kind");
  Tap(150, 200);
  EXPECT_EQ(view.open_dropdown, nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(kind->dropdown.value, 2);

  // Escape closes it too.
  TapCentre("kind");
  Key(SDLK_ESCAPE);
  EXPECT_EQ(view.open_dropdown, nullptr);

  // The application may destroy the drop-down while its list is open.
  TapCentre("kind");
  ASSERT_EQ(view.open_dropdown, kind);
  scene->Destroy(kind);
  Tap(150, 700);
  EXPECT_EQ(view.open_dropdown, nullptr);
}

TEST_F(WindowInputTest, ALongListScrollsWithTheWheel) {
  SceneObject* count = scene->Find("count");
  TapCentre("count");
  ASSERT_EQ(view.open_dropdown, count);
  DropdownListLayout list = LayOutDropdownList(view, *scene, *count);
  ASSERT_LT(list.visible, 30);
  EXPECT_EQ(list.first, 0);
  EXPECT_GE(list.frame.y, 0);
  EXPECT_LE(list.frame.y + list.frame.h, scene->screen_size.y);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -100;  // far past the end: the last rows show
  input->Handle(wheel);
  list = LayOutDropdownList(view, *scene, *count);
  EXPECT_EQ(list.first, 30 - list.visible);
  Tap(list.rows.back().x + 10, list.rows.back().y + 10);
  EXPECT_EQ(count->dropdown.value, 29);
  EXPECT_EQ(events, std::vector<std::string>{"chosen 29"});
}

TEST_F(WindowInputTest, ATapSwitchesAToggle) {
  TapCentre("agree");
  TapCentre("agree");
  EXPECT_EQ(events, (std::vector<std::string>{"switched on", "switched off"}));
}

// A list container of ten rows 100 high, 10 apart, in a box 500 high.
std::string ListScreen() {
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    if (i) rows += ",";
    rows += R"({"name": "row)" + std::to_string(i) + R"(", "kind": "button", "rect": [0, 0, 800, 100], "color": "#E6EDFB",
               "onClick": {"call": "recorder.Tapped", "arg": "row)" + std::to_string(i) + R"("}})";
  }
  return R"({"objects": [{"name": "Canvas", "kind": "canvas", "components": [{"class": "recorder"}], "children": [
      {"name": "rows", "kind": "panel", "rect": [100, 200, 800, 500], "stack": 10, "children": [)" + rows + R"(]},
      {"name": "below", "kind": "button", "rect": [100, 720, 800, 100], "onClick": {"call": "recorder.Tapped", "arg": "below"}}
    ]}]})";
}

class WindowListTest : public WindowInputTest {
 protected:
  void SetUp() override {
    scene = std::make_unique<Scene>(platform, registry);
    const auto problems = LoadScene(*scene, ListScreen());
    ASSERT_TRUE(problems.empty()) << problems.front();
    view.Resize(*scene, 540, 960);
    input = std::make_unique<SdlSceneInput>(*scene, view);
  }
  float RowTop(int i) { return scene->Find("row" + std::to_string(i))->ResolvedRect().y; }
  void Move(float lx, float ly) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(lx / 2);
    e.motion.y = int(ly / 2);
    input->Handle(e);
  }
  void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    input->Handle(e);
  }
};

TEST_F(WindowListTest, RowsStackDownwardsAndTheHiddenOnesTakeNoRoom) {
  SceneObject* rows = scene->Find("rows");
  EXPECT_FLOAT_EQ(RowTop(0), 200);
  EXPECT_FLOAT_EQ(RowTop(3), 530);
  EXPECT_FLOAT_EQ(rows->StackContentHeight(), 1090);
  scene->Find("row1")->SetShown(false);
  EXPECT_FLOAT_EQ(RowTop(3), 420);
  EXPECT_FLOAT_EQ(rows->StackContentHeight(), 980);
  scene->Find("row1")->SetShown(true);
  rows->stack.scroll = 150;
  EXPECT_FLOAT_EQ(RowTop(3), 380);

  std::vector<std::string> problems = LoadScene(*scene, R"({"objects": [{"name": "x", "kind": "panel", "stack": "wide"}]})");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"stack\""), std::string::npos);
}

TEST_F(WindowListTest, RowsOutsideTheContainerTakeNoTaps) {
  EXPECT_EQ(input->ControlAt({150, 650})->name(), "row4");
  EXPECT_EQ(input->ControlAt({150, 750})->name(), "below");  // row 5 lies here, cut off by the container
  EXPECT_EQ(input->ListAt({150, 650})->name(), "rows");
  EXPECT_EQ(input->ListAt({150, 750}), nullptr);
}

TEST_F(WindowListTest, ADragScrollsTheListAndTapsNothing) {
  SceneObject* rows = scene->Find("rows");
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 650));
  Move(150, 640);  // a small wobble stays a tap
  EXPECT_FLOAT_EQ(rows->stack.scroll, 0);
  Move(150, 450);
  EXPECT_FLOAT_EQ(rows->stack.scroll, 200);
  EXPECT_EQ(view.pressed, nullptr);
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 150, 450));
  EXPECT_TRUE(events.empty());
  Tap(150, 450);  // row 4 now lies here
  EXPECT_EQ(events, std::vector<std::string>{"tap row4"});

  // Dragging the other way stops at the top.
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 300));
  Move(150, 900);
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 150, 900));
  EXPECT_FLOAT_EQ(rows->stack.scroll, 0);
}

TEST_F(WindowListTest, ARowDestroyedWhilePressedIsLetGo) {
  // The application rebuilds its rows between the press and the release.
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 250));
  ASSERT_EQ(view.pressed, scene->Find("row0"));
  scene->Destroy(scene->Find("row0"));
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 150, 250));
  EXPECT_EQ(view.pressed, nullptr);
  EXPECT_TRUE(events.empty());  // row 1 now lies there, but it was not pressed
  // The whole list goes in the middle of a drag.
  input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 250));
  scene->Destroy(scene->Find("rows"));
  Move(150, 100);
  Wheel(-1);
  input->Handle(Mouse(SDL_MOUSEBUTTONUP, 150, 100));
  EXPECT_TRUE(events.empty());
}

TEST_F(WindowListTest, TheWheelScrollsTheListUnderThePointerWithinItsContent) {
  SceneObject* rows = scene->Find("rows");
  Move(150, 300);
  Wheel(-1);
  EXPECT_FLOAT_EQ(rows->stack.scroll, 120);
  Wheel(-100);
  EXPECT_FLOAT_EQ(rows->stack.scroll, 590);  // the last row's bottom at the container's bottom
  EXPECT_FLOAT_EQ(scene->Find("row9")->ResolvedRect().y + 100, 700);
  Move(150, 760);  // outside the list: the wheel does nothing
  Wheel(3);
  EXPECT_FLOAT_EQ(rows->stack.scroll, 590);
}

TEST_F(WindowInputTest, TheWindowFeedsQueuedEventsToTheSceneAndFollowsItsSize) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // no display needed; "offscreen" works too
  SdlWindowOptions options;
  options.width = 540;
  options.height = 960;
  options.hidden = true;
  options.software = true;
  options.font_path = TtfMeasurer::FindFont("DejaVu Sans");
  std::string error;
  auto window = SdlWindow::Open(options, error);
  ASSERT_NE(window, nullptr) << error;
  window->Attach(*scene, nullptr);
  EXPECT_FLOAT_EQ(window->view().scale, 0.5f);

  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  push(Mouse(SDL_MOUSEBUTTONDOWN, 150, 200));
  push(Mouse(SDL_MOUSEBUTTONUP, 150, 200));
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(events, std::vector<std::string>{"tap back"});
  EXPECT_TRUE(scene->pointer_down_this_frame);
  EXPECT_FALSE(SDL_IsTextInputActive());

  // A focused field turns text input on; typing arrives as text events.
  scene->Focus(scene->Find("name"));
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "hi", sizeof(text.text.text));
  push(text);
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(scene->Find("name")->FieldText(), "hi");
  scene->EndEdit();
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_FALSE(SDL_IsTextInputActive());

  // A square window: the layout keeps its scale by the height, and the
  // layout-unit screen widens, so the full-width canvas widens with it.
  window->Resize(960, 960);
  EXPECT_FLOAT_EQ(window->view().scale, 0.5f);
  EXPECT_FLOAT_EQ(scene->screen_size.x, 1920);
  EXPECT_FLOAT_EQ(scene->screen_size.y, 1920);
  EXPECT_FLOAT_EQ(scene->Find("Canvas")->ResolvedRect().w, 1920);
  events.clear();
  push(Mouse(SDL_MOUSEBUTTONDOWN, 150, 200));
  push(Mouse(SDL_MOUSEBUTTONUP, 150, 200));
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(events, std::vector<std::string>{"tap back"});

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(window->PumpEvents());
}

}  // namespace
}  // namespace zw
