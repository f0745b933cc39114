// The screen tree: lookups, shown versus shown-in-tree, component hooks,
// edits during a walk, row templates, events, and the description's errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/testing/virtual_clock.h"

namespace zw {
namespace {

// Tests the scene through a recording component: probe appends a line to a shared list from each
// of its hooks and handlers, and the tests compare that list with the exact order they expect. The
// list belongs to the SceneTest fixture and is reached through this global pointer, because the
// scene creates the probes itself and a test cannot hand them anything. A test loads a JSON
// description, often clears the list to drop the start-up events, then acts on the tree or runs a
// frame and reads what was recorded.
std::vector<std::string>* g_events = nullptr;

// The tag tells several probes in one scene apart in the list. The fields are filled from the
// description through the table below, so a test sets up behaviour in JSON alone.
class probe : public Component {
  ZW_COMPONENT("probe")
 public:
  std::string tag;
  SceneObject* target = nullptr;
  bool destroy_target_on_update = false;
  bool flag = false;
  int number = 0;

  void Created() override { g_events->push_back("created " + tag); }
  void Enabled() override { g_events->push_back("enabled " + tag); }
  void Disabled() override { g_events->push_back("disabled " + tag); }
  void Update() override {
    // Recorded before the destruction, so "update k" precedes the victim's "disabled v" and
    // "destroyed v".
    g_events->push_back("update " + tag);
    if (destroy_target_on_update && target) {
      scene().Destroy(target);
      // The object is freed after the walk, so the pointer is dropped at once; a later update then
      // finds null and does nothing.
      target = nullptr;
    }
  }
  void Destroyed() override { g_events->push_back("destroyed " + tag); }
  // Argument and text are joined without a separator: a click bound with "x" records "pressed h
  // x", and typing 123 records "pressed h 123".
  void Pressed(const HandlerArgs& a) { g_events->push_back("pressed " + tag + " " + a.argument + a.text); }
  void Chosen(const HandlerArgs& a) { g_events->push_back("chosen " + std::to_string(a.index)); }

  // Built once, on the first call, and shared by all probes. The target entry is a pointer, so the
  // description gives an object's name, such as "victim", and loading resolves it; a name that
  // matches nothing is reported as a problem.
  static const FieldTable& StaticFields() {
    static const FieldTable t = FieldTable()
                                    .Add("tag", &probe::tag)
                                    .Add("target", &probe::target)
                                    .Add("flag", &probe::flag)
                                    .Add("number", &probe::number)
                                    .Add("destroy_target_on_update", &probe::destroy_target_on_update);
    return t;
  }
  const FieldTable* Fields() const override { return &StaticFields(); }
  // These are the names a description writes after the class, as in "probe.Pressed"; a name that
  // is not in the table is reported as an unknown handler.
  static const HandlerTable& StaticHandlers() {
    static const HandlerTable t = HandlerTable().Add("Pressed", &probe::Pressed).Add("Chosen", &probe::Chosen);
    return t;
  }
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }
};

// A component with hooks but nothing to do each frame.
class still : public Component {
  // The missing Update override is the point of this class: it is how the scene can tell that
  // there is no work for it each frame.
  ZW_COMPONENT("still")
 public:
  void Enabled() override { g_events->push_back("enabled still"); }
};

class SceneTest : public ::testing::Test {
 protected:
  // The list is connected before anything can be loaded, since the hooks write through the pointer
  // without checking it. The class is registered here too, so that descriptions can name it.
  SceneTest() {
    g_events = &events;
    registry.Register<probe>();
    platform.clock = &clock;
    scene = std::make_unique<Scene>(platform, registry);
  }
  ~SceneTest() override { g_events = nullptr; }

  std::vector<std::string> Load(const std::string& json) { return LoadScene(*scene, json); }
  // Advances the clock by a sixtieth of a second first, so no two frames share a time.
  void Frame() {
    clock.Advance(1.0 / 60);
    scene->Frame(clock.Seconds());
  }

  std::vector<std::string> events;
  VirtualClock clock;
  Platform platform;
  ComponentRegistry registry;
  std::unique_ptr<Scene> scene;
};

// Holds two pairs of equal names: the "twin" labels show the search order, one of them under a
// hidden parent, and the "PlateNr" labels can be told apart only by path.
constexpr const char* kTree = R"({
  "objects": [
    {"name": "Canvas", "kind": "canvas", "children": [
      {"name": "panel", "kind": "panel", "children": [
        {"name": "hiddenparent", "kind": "panel", "shown": false, "children": [
          {"name": "twin", "kind": "label", "text": "deep"}
        ]},
        {"name": "twin", "kind": "label", "text": "shallow"}
      ]},
      {"name": "info", "kind": "panel", "children": [{"name": "PlateNr", "kind": "label", "text": "info"}]},
      {"name": "personal", "kind": "panel", "children": [{"name": "PlateNr", "kind": "label", "text": "personal"}]}
    ]}
  ]})";

// Pre-order goes down into hiddenparent before it reaches the shallow twin, and being hidden does
// not exclude an object.
TEST_F(SceneTest, FindInChildrenIsPreOrderWithHiddenObjectsAndItselfFirst) {
  ASSERT_TRUE(Load(kTree).empty());
  SceneObject* panel = scene->Find("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->FindInChildren("panel"), panel);
  EXPECT_EQ(panel->FindInChildren("twin")->text(), "deep");  // the hidden grandchild comes first
  EXPECT_EQ(panel->FindInChildren("nothing"), nullptr);
  // The first name of a path need not be a root object: "personal" is a child of Canvas and is
  // still found.
  EXPECT_EQ(scene->FindPath("personal/PlateNr")->text(), "personal");
  EXPECT_EQ(scene->FindPath("info/PlateNr")->text(), "info");
  EXPECT_EQ(scene->FindPath("info/nothing"), nullptr);
}

// shown() is the object's own flag and is not changed by its parents, while ShownInTree() needs
// the whole chain. The deep twin keeps its own flag throughout, and only the second answer
// changes.
TEST_F(SceneTest, ShownInTreeNeedsEveryParentShown) {
  ASSERT_TRUE(Load(kTree).empty());
  SceneObject* deep = scene->Find("hiddenparent")->FindInChildren("twin");
  EXPECT_TRUE(deep->shown());
  EXPECT_FALSE(deep->ShownInTree());
  scene->Find("hiddenparent")->SetShown(true);
  EXPECT_TRUE(deep->ShownInTree());
  scene->Find("Canvas")->SetShown(false);
  EXPECT_FALSE(deep->ShownInTree());
  EXPECT_TRUE(deep->shown());
}

// Creation finishes for the whole tree before the first Enabled, so an Enabled hook can count on
// every component existing. The hidden b is created as well, but its Enabled waits until it is
// shown.
TEST_F(SceneTest, ComponentsAreCreatedInPreOrderThenEnabledWhenShownInTree) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "a", "kind": "object", "components": [{"class": "probe", "tag": "a"}], "children": [
      {"name": "b", "kind": "object", "shown": false, "components": [{"class": "probe", "tag": "b"}]}]},
    {"name": "c", "kind": "object", "components": [{"class": "probe", "tag": "c"}]}]})").empty());
  EXPECT_EQ(events, (std::vector<std::string>{"created a", "created b", "created c", "enabled a", "enabled c"}));
  events.clear();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"update a", "update c"}));
  events.clear();
  // The hooks run inside SetShown, without a frame. Hiding a also disables b, parent first,
  // although b's own flag stays on.
  scene->Find("b")->SetShown(true);
  scene->Find("a")->SetShown(false);
  EXPECT_EQ(events, (std::vector<std::string>{"enabled b", "disabled a", "disabled b"}));
}

// The walk's list is kept between frames: every change of the tree between
// two frames must still show in the next one.
TEST_F(SceneTest, EachFrameUpdatesWhatIsEnabledNowAfterEveryKindOfChange) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "a", "kind": "object", "components": [{"class": "probe", "tag": "a"}], "children": [
      {"name": "b", "kind": "object", "shown": false, "components": [{"class": "probe", "tag": "b"}]}]},
    {"name": "c", "kind": "object", "components": [{"class": "probe", "tag": "c"}]}],
    "templates": {"row": {"name": "row", "kind": "object", "components": [{"class": "probe", "tag": "row"}]}}})").empty());
  // Clearing first drops the enabled and disabled events recorded since the last frame. What
  // remains are the "update " lines, cut after their seven characters to leave the tags in call
  // order.
  auto updates = [this] {
    events.clear();
    Frame();
    std::vector<std::string> out;
    for (const std::string& e : events) {
      if (e.rfind("update ", 0) == 0) out.push_back(e.substr(7));
    }
    return out;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(updates(), (List{"a", "c"}));
  // Nothing changed since the last frame, so this one runs on the kept list and must give the same
  // result.
  EXPECT_EQ(updates(), (List{"a", "c"}));
  scene->Find("b")->SetShown(true);
  EXPECT_EQ(updates(), (List{"a", "b", "c"}));
  scene->Find("a")->SetShown(false);
  EXPECT_EQ(updates(), (List{"c"}));
  // b was not touched while a was hidden, so it returns together with its parent.
  scene->Find("a")->SetShown(true);
  EXPECT_EQ(updates(), (List{"a", "b", "c"}));
  // The new row becomes a child of b, which places it after b and before c in the walk.
  ASSERT_NE(scene->Instantiate("row", *scene->Find("b")), nullptr);
  EXPECT_EQ(updates(), (List{"a", "b", "row", "c"}));
  // Destroying b takes the row below it along, so both are gone from the next frame.
  scene->Destroy(scene->Find("b"));
  EXPECT_EQ(updates(), (List{"a", "c"}));
  scene->Find("c")->SetShown(false);
  scene->Find("c")->SetShown(true);  // back as it was, within one frame
  EXPECT_EQ(updates(), (List{"a", "c"}));
}

// A component class without an Update of its own has nothing to do each
// frame: the frame leaves it out from its first frame on, through every
// rebuild of the list, while the others are updated as before.
TEST_F(SceneTest, FrameLeavesOutComponentsWithoutPerFrameWork) {
  // The fixture registers only probe; without this line the description would be rejected as
  // naming an unknown component.
  registry.Register<still>();
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "a", "kind": "object", "components": [{"class": "still"}, {"class": "probe", "tag": "a"}]},
    {"name": "s", "kind": "object", "components": [{"class": "still"}]}],
    "templates": {"row": {"name": "row", "kind": "object", "components": [{"class": "still"}, {"class": "probe", "tag": "row"}]}}})").empty());
  auto updates = [this] {
    events.clear();
    Frame();
    std::vector<std::string> out;
    for (const std::string& e : events) {
      if (e.rfind("update ", 0) == 0) out.push_back(e.substr(7));
    }
    return out;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(updates(), (List{"a"}));
  // Three components are enabled, two of them still, and only the probe is counted.
  EXPECT_EQ(scene->ComponentsUpdatedEachFrame(), 1u);
  EXPECT_EQ(updates(), (List{"a"}));
  // The row brings one component of each class, so the count rises by one, not two.
  ASSERT_NE(scene->Instantiate("row", *scene->Find("s")), nullptr);
  EXPECT_EQ(updates(), (List{"a", "row"}));
  EXPECT_EQ(scene->ComponentsUpdatedEachFrame(), 2u);
  // The list is rebuilt on hiding and again on showing; the count must follow both times without
  // picking up a still.
  scene->Find("a")->SetShown(false);
  EXPECT_EQ(updates(), (List{"row"}));
  EXPECT_EQ(scene->ComponentsUpdatedEachFrame(), 1u);
  scene->Find("a")->SetShown(true);
  EXPECT_EQ(updates(), (List{"a", "row"}));
  EXPECT_EQ(scene->ComponentsUpdatedEachFrame(), 2u);
}

// The killer stands first in the walk, so the victim's turn comes after it was destroyed within
// the same frame. An "update v" in the list would mean that the walk had called into a destroyed
// object.
TEST_F(SceneTest, ObjectDestroyedDuringTheWalkIsMarkedAtOnceAndFreedAfter) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "killer", "kind": "object", "components": [
      {"class": "probe", "tag": "k", "target": "victim", "destroy_target_on_update": true}]},
    {"name": "victim", "kind": "object", "components": [{"class": "probe", "tag": "v"}]}]})").empty());
  events.clear();
  Frame();
  // The victim was collected for this walk but is not updated once destroyed.
  EXPECT_EQ(events, (std::vector<std::string>{"update k", "disabled v", "destroyed v"}));
  EXPECT_EQ(scene->Find("victim"), nullptr);
}

TEST_F(SceneTest, RowTemplatesAreBuiltUnderAParentAndDestroyed) {
  ASSERT_TRUE(Load(R"({"objects": [{"name": "list", "kind": "panel"}],
    "templates": {"row": {"name": "row", "kind": "panel", "components": [{"class": "probe", "tag": "row"}],
                          "children": [{"name": "plate", "kind": "label"}]}}})").empty());
  SceneObject* list = scene->Find("list");
  std::string error;
  // The optional last argument receives the reason when the result is null.
  SceneObject* row = scene->Instantiate("row", *list, &error);
  ASSERT_NE(row, nullptr) << error;
  EXPECT_EQ(row->parent(), list);
  EXPECT_NE(row->FindInChildren("plate"), nullptr);
  // The components are created and enabled before Instantiate returns, because the parent is
  // shown; no frame is needed.
  EXPECT_EQ(events.back(), "enabled row");
  // Outside a walk the row leaves its parent's children immediately, as the next check runs
  // without a frame.
  scene->Destroy(row);
  EXPECT_TRUE(list->children().empty());
  EXPECT_EQ(scene->Instantiate("nope", *list, &error), nullptr);
  EXPECT_NE(error.find("nope"), std::string::npos);
}

// The handler is found by class name: the probe sits on "host", while the button, field and
// dropdown that call it have no component. A refused event returns false and leaves no trace in
// the list.
TEST_F(SceneTest, EventsReachTheBoundHandlersOnlyWhenTheObjectCanTakeThem) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "host", "kind": "object", "components": [{"class": "probe", "tag": "h"}]},
    {"name": "go", "kind": "button", "onClick": {"call": "probe.Pressed", "arg": "x"}},
    {"name": "hidden", "kind": "button", "shown": false, "onClick": "probe.Pressed"},
    {"name": "field", "kind": "input", "contentType": "integer", "onValueChanged": "probe.Pressed",
     "children": [{"name": "Text", "kind": "label"}, {"name": "Placeholder", "kind": "label"}]},
    {"name": "choice", "kind": "dropdown", "options": ["a", "b"], "onValueChanged": "probe.Chosen",
     "children": [{"name": "Label", "kind": "label"}]}]})").empty());
  events.clear();
  EXPECT_TRUE(scene->Click(*scene->Find("go")));
  EXPECT_FALSE(scene->Click(*scene->Find("hidden")));
  // The text is filtered before it is stored and before the handler runs: from "12a-3" the letter
  // goes, and so does the minus, which is not leading. Label, field and handler all see 123.
  EXPECT_TRUE(scene->TypeInto(*scene->Find("field"), "12a-3"));
  EXPECT_EQ(scene->Find("field")->FieldText(), "123");  // an integer field keeps digits and a leading minus
  EXPECT_EQ(scene->Find("field")->FindInChildren("Text")->text(), "123");
  EXPECT_FALSE(scene->Find("field")->FindInChildren("Placeholder")->shown());
  EXPECT_EQ(scene->focused(), scene->Find("field"));
  EXPECT_TRUE(scene->SelectOption(*scene->Find("choice"), 1));
  // Two options allow the indices 0 and 1. Index 2 is refused, so the label keeps "b" and no
  // second "chosen" is recorded.
  EXPECT_FALSE(scene->SelectOption(*scene->Find("choice"), 2));
  EXPECT_EQ(scene->Find("choice")->FindInChildren("Label")->text(), "b");
  EXPECT_EQ(events, (std::vector<std::string>{"pressed h x", "pressed h 123", "chosen 1"}));
}

// Loading goes on after a problem: c and e hold two each and the other four objects one, which
// makes eight. The list must stay empty, so not even the probes with a known class were created.
TEST_F(SceneTest, ADescriptionWithProblemsReportsEveryOneAndWakesNothing) {
  const auto problems = Load(R"({"objects": [
    {"name": "a", "kind": "gadget"},
    {"name": "b", "kind": "label", "fontSiz": 3},
    {"name": "c", "kind": "object", "components": [{"class": "nosuch"}, {"class": "probe", "colour": 1}]},
    {"name": "d", "kind": "button", "onClick": "probe.Missing"},
    {"name": "e", "kind": "object", "components": [{"class": "probe", "target": "ghost", "number": "x"}]},
    {"name": "f", "kind": "panel", "color": "red"}]})");
  ASSERT_EQ(problems.size(), 8u);
  const std::vector<std::string> expected_parts = {"unknown kind \"gadget\"", "unknown property \"fontSiz\"",
                                                   "unknown component \"nosuch\"", "unknown field \"colour\"",
                                                   "unknown handler \"probe.Missing\"", "missing object \"ghost\"",
                                                   "expects a whole number", "not a colour"};
  // Each part may turn up in any of the problems, so the order of reporting is not fixed by this
  // test.
  for (const auto& part : expected_parts) {
    bool found = false;
    for (const auto& p : problems) found = found || p.find(part) != std::string::npos;
    EXPECT_TRUE(found) << part;
  }
  EXPECT_TRUE(events.empty());
}

// An array and a number stand where a string belongs; each object gives one problem of its own.
TEST_F(SceneTest, ANameThatIsNoTextIsAProblemNotACrash) {
  const auto problems = Load(R"({"objects": [{"name": [1080, 1920], "kind": "canvas"}, {"name": 7, "kind": "label"}]})");
  ASSERT_EQ(problems.size(), 2u);
  for (const auto& p : problems) EXPECT_NE(p.find("has no \"name\" text"), std::string::npos) << p;
}

// Anchors are fractions of the parent's size and offsets are added to them. In the 1000 by 2000
// reference, "full" spans 10 to 990 and 20 to 1980, so it is 980 by 1960. "box" is placed from its
// parent's corner: 10 + 5 and 20 + 5.
TEST_F(SceneTest, LayoutResolvesAnchorsAndOffsetsAgainstTheParent) {
  ASSERT_TRUE(Load(R"({"reference": [1000, 2000], "objects": [
    {"name": "full", "kind": "panel", "anchors": [0, 0, 1, 1], "offsets": [10, 20, -10, -20], "children": [
      {"name": "box", "kind": "panel", "rect": [5, 5, 100, 50]},
      {"name": "half", "kind": "panel", "anchors": [0.5, 0, 1, 0.5]}]}]})").empty());
  const ScreenRect full = scene->Find("full")->ResolvedRect();
  EXPECT_FLOAT_EQ(full.w, 980);
  EXPECT_FLOAT_EQ(full.h, 1960);
  const ScreenRect box = scene->Find("box")->ResolvedRect();
  EXPECT_FLOAT_EQ(box.x, 15);
  EXPECT_FLOAT_EQ(box.y, 25);
  EXPECT_FLOAT_EQ(box.w, 100);
  // The left anchor of 0.5 lies at half of the parent's 980, plus the parent's own 10, which gives
  // 500. Without offsets the size is purely the anchored share, half of 980 by half of 1960.
  const ScreenRect half = scene->Find("half")->ResolvedRect();
  EXPECT_FLOAT_EQ(half.x, 10 + 490);
  EXPECT_FLOAT_EQ(half.w, 490);
  EXPECT_FLOAT_EQ(half.h, 980);
}

}  // namespace
}  // namespace zw
