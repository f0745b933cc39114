// Helper: the scene lookup and switches, the tolerant JSON number readers,
// and the small text, time, maths and file utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/helper.h"
#include "platform/component_registry.h"
#include "platform/scene.h"
#include "test_platform.h"

namespace zw {
namespace {

using nlohmann::json;

// Checks Helper's static functions group by group, mostly with tables of inputs and expected
// results. The scene tests build small trees under the root of a fresh Scene and look at which
// objects a call reaches. The number readers are fed parsed JSON, and the text, time and maths
// tests compare return values directly. The file tests write one real file into the test folder
// and change a static list of names, which has to be put back because later tests read it.
class HelperSceneTest : public ::testing::Test {
 protected:
  // The parent takes ownership of the new object. The returned pointer is only for looking at it
  // and is good while the object stays in the scene.
  SceneObject* Add(SceneObject& parent, const std::string& name, ObjectKind kind = ObjectKind::Object,
                   bool shown = true) {
    SceneObject* child = parent.AddChild(std::make_unique<SceneObject>(scene, name, kind));
    child->SetShown(shown);
    return child;
  }

  testing::TestPlatform tp;
  ComponentRegistry registry;
  // Declared last because it is built from the platform and the registry, and so is also destroyed
  // before them.
  Scene scene{tp.platform, registry};
};

TEST_F(HelperSceneTest, FindInChildrenSearchesInPreOrderIncludingHiddenAndItself) {
  SceneObject* parent = Add(scene.root(), "parent");
  SceneObject* first = Add(*parent, "first");
  // Deeper than shown_child, yet first in pre-order: parent, first, this one, then shown_child. A
  // search level by level, or one that skips hidden objects, would return shown_child instead.
  SceneObject* hidden_grandchild = Add(*first, "target", ObjectKind::Label, false);
  SceneObject* shown_child = Add(*parent, "target", ObjectKind::Label);
  SceneObject* other = Add(scene.root(), "other");
  // Comes before the "deep" branch, so the hidden target added below it must not be found first.
  SceneObject* shown_first = Add(*other, "target");
  Add(*Add(*other, "deep"), "target", ObjectKind::Label, false);

  EXPECT_EQ(Helper::FindInChildren(parent, "target"), hidden_grandchild);
  EXPECT_EQ(Helper::FindInChildren(other, "target"), shown_first);
  EXPECT_EQ(Helper::FindInChildren(first, "target"), hidden_grandchild);
  EXPECT_EQ(Helper::FindInChildren(parent, "parent"), parent);
  EXPECT_EQ(Helper::FindInChildren(parent, "Target"), nullptr) << "case-sensitive";
  EXPECT_EQ(Helper::FindInChildren(parent, "other"), nullptr) << "only the subtree";
  // A null start gives null, so callers can pass on the result of a failed lookup.
  EXPECT_EQ(Helper::FindInChildren(nullptr, "target"), nullptr);
  EXPECT_NE(shown_child, nullptr);
}

TEST_F(HelperSceneTest, SetStateShowsAndHides) {
  SceneObject* panel = Add(scene.root(), "panel", ObjectKind::Panel);
  Helper::SetState(panel, false);
  EXPECT_FALSE(panel->shown());
  // Hiding twice must leave it hidden: the call sets the state and does not toggle it.
  Helper::SetState(panel, false);
  EXPECT_FALSE(panel->shown());
  Helper::SetState(panel, true);
  EXPECT_TRUE(panel->shown());
  // Null is ignored. Nothing is compared, as returning at all is the result.
  Helper::SetState(nullptr, true);
}

TEST_F(HelperSceneTest, SetVisibleReachesShownDescendantsAndAlwaysTheObjectItself) {
  SceneObject* go = Add(scene.root(), "go", ObjectKind::Panel);
  SceneObject* shown_child = Add(*go, "a", ObjectKind::Image);
  SceneObject* shown_grandchild = Add(*shown_child, "b", ObjectKind::Label);
  SceneObject* hidden_child = Add(*go, "c", ObjectKind::Image, false);
  // Shown itself, but below a hidden parent. It tells whether the walk stops at the hidden object
  // or only skips it.
  SceneObject* under_hidden = Add(*hidden_child, "d", ObjectKind::Label);

  Helper::SetVisible(go, false);
  EXPECT_FALSE(go->visible);
  EXPECT_FALSE(shown_child->visible);
  EXPECT_FALSE(shown_grandchild->visible);
  // Both keep their initial true: the walk neither changes a hidden child nor goes below it.
  EXPECT_TRUE(hidden_child->visible);
  EXPECT_TRUE(under_hidden->visible);

  // While go is hidden only its own drawing follows.
  go->SetShown(false);
  Helper::SetVisible(go, true);
  EXPECT_TRUE(go->visible);
  // Still false from the first call, which proves that the second one did not go down the tree.
  EXPECT_FALSE(shown_child->visible);
  Helper::SetVisible(nullptr, true);
}

TEST_F(HelperSceneTest, ForceOpaqueSetsTheAlphaOfPanelsAndImagesOnly) {
  struct Case {
    ObjectKind kind;
    // Either 255, or the 10 each object starts with when its kind is left alone.
    std::uint8_t expected_alpha;
  };
  const Case cases[] = {
      {ObjectKind::Panel, 255}, {ObjectKind::Image, 255}, {ObjectKind::Label, 10}, {ObjectKind::Object, 10},
  };
  for (const Case& c : cases) {
    SceneObject* go = Add(scene.root(), "x", c.kind);
    // Three different colour values, so a change to anything but the alpha would show.
    go->color = Rgba{1, 2, 3, 10};
    Helper::ForceOpaque(go);
    EXPECT_EQ(go->color, (Rgba{1, 2, 3, c.expected_alpha})) << KindName(c.kind);
  }
  Helper::ForceOpaque(nullptr);
}

// Destroys its target during the frame walk, while the object still exists.
class Destroyer : public Component {
  ZW_COMPONENT("destroyer")
 public:
  // Not owned. It is cleared after use, so later frames do nothing and never touch an object that
  // is gone.
  SceneObject* target = nullptr;
  bool seen_destroyed = false;
  void Update() override {
    if (!target) return;
    scene().Destroy(target);
    // Asked inside Update because the object is only marked here. Once the frame is over the scene
    // no longer finds it and the pointer must not be used.
    seen_destroyed = Helper::IsDestroyed(target);
    target = nullptr;
  }
};

TEST_F(HelperSceneTest, IsDestroyedTellsADestroyedObjectFromALiveOneAndNull) {
  SceneObject* host = Add(scene.root(), "host");
  SceneObject* victim = Add(scene.root(), "victim");
  // The host owns the component. The cast is sound because the object was created as a Destroyer
  // in the same expression.
  auto* destroyer = static_cast<Destroyer*>(host->AddComponent(std::make_unique<Destroyer>()));
  scene.Awaken(scene.root());
  EXPECT_FALSE(Helper::IsDestroyed(nullptr));
  EXPECT_FALSE(Helper::IsDestroyed(victim));
  // Set only now, so that the checks above saw the victim alive. The next frame's Update then
  // destroys it.
  destroyer->target = victim;
  scene.Frame(0.1);
  EXPECT_TRUE(destroyer->seen_destroyed);
  EXPECT_EQ(scene.Find("victim"), nullptr);
}

struct ReadCase {
  const char* value;  // JSON text of the value under "v"; nullptr: the key is missing
  // The fraction is cut towards zero, so -3.9 reads as -3.
  std::int32_t as_int;
  float as_float;
};

// Wraps the value as {"v": value}. A missing key gives an empty object, a different case from a
// key holding null.
json DictionaryOf(const ReadCase& c) {
  if (!c.value) return json::object();
  // With exceptions off, bad JSON gives a discarded value, so a mistyped row is reported by its
  // text below.
  json dic = json::parse(std::string("{\"v\":") + c.value + "}", nullptr, false);
  EXPECT_FALSE(dic.is_discarded()) << c.value;
  return dic;
}

TEST(HelperDictionaryTest, NumbersOfEveryFormReadTolerantly) {
  const float kInf = std::numeric_limits<float>::infinity();
  // The source kind decides what happens beyond 32 bits. Texts and doubles stop at the limit:
  // "3000000000" and 1e20 both give 2147483647. JSON integers keep their low 32 bits: 4294967297
  // is 2^32 + 1 and gives 1. In texts, spaces around the number and one sign are allowed, and
  // commas are dropped before the decimal point, so "1,,2,3.5" is 123.5. A leading comma or one
  // after the point makes the whole text 0. A text too large for a float, "1e39", is 0, while the
  // double 1e300 becomes infinity.
  const ReadCase cases[] = {
      // texts
      {"\"42\"", 42, 42.0f},
      {"\" -7 \"", -7, -7.0f},
      {"\"\\t+8\\n\"", 8, 8.0f},
      {"\"12.9\"", 12, 12.9f},
      {"\"-3.9\"", -3, -3.9f},
      {"\"12.50\"", 12, 12.5f},
      {"\"1,234\"", 1234, 1234.0f},
      {"\"1,234.5\"", 1234, 1234.5f},
      {"\"1,,2,3.5\"", 123, 123.5f},
      {"\"1e3\"", 1000, 1000.0f},
      {"\"-2.5E-1\"", 0, -0.25f},
      {"\".5\"", 0, 0.5f},
      {"\"5.\"", 5, 5.0f},
      {"\"3000000000\"", std::numeric_limits<std::int32_t>::max(), 3e9f},
      {"\"-2147483648\"", std::numeric_limits<std::int32_t>::min(), -2147483648.0f},
      {"\"abc\"", 0, 0.0f},
      {"\"\"", 0, 0.0f},
      {"\"12abc\"", 0, 0.0f},
      {"\",5\"", 0, 0.0f},
      {"\"1.2.3\"", 0, 0.0f},
      {"\"1.5,0\"", 0, 0.0f},
      {"\"1e\"", 0, 0.0f},
      {"\"- 4\"", 0, 0.0f},
      {"\"+-4\"", 0, 0.0f},
      {"\"NaN\"", 0, 0.0f},
      {"\"1e39\"", 0, 0.0f},
      // integers of both kinds
      {"7", 7, 7.0f},
      {"-5", -5, -5.0f},
      {"4294967297", 1, 4294967297.0f},
      {"4294967295", -1, 4294967295.0f},
      {"-4294967297", -1, -4294967297.0f},
      {"18446744073709551615", -1, 18446744073709551615.0f},
      // doubles
      {"2.5", 2, 2.5f},
      {"-3.9", -3, -3.9f},
      {"1e20", std::numeric_limits<std::int32_t>::max(), 1e20f},
      {"-1e20", std::numeric_limits<std::int32_t>::min(), -1e20f},
      {"1e300", std::numeric_limits<std::int32_t>::max(), kInf},
      // nothing, and kinds that are no number
      {nullptr, 0, 0.0f},
      {"null", 0, 0.0f},
      {"true", 0, 0.0f},
      {"false", 0, 0.0f},
      {"{\"v\":3}", 0, 0.0f},
      {"[3]", 0, 0.0f},
  };
  for (const ReadCase& c : cases) {
    const json dic = DictionaryOf(c);
    const char* shown = c.value ? c.value : "(missing)";
    EXPECT_EQ(Helper::GetDictionaryInt(dic, "v"), c.as_int) << shown;
    // Compared exactly: "12.9" has to round to the same float as the literal 12.9f.
    EXPECT_EQ(Helper::GetDictionaryFloat(dic, "v"), c.as_float) << shown;
  }
}

TEST(HelperDictionaryTest, ADictionaryThatIsNoObjectReadsAsNothing) {
  // Even a bare 5 or "5" gives 0, because only a value under the key counts.
  for (const json& notAnObject : {json::array({1, 2}), json(), json(5), json("5")}) {
    EXPECT_EQ(Helper::GetDictionaryInt(notAnObject, "v"), 0);
    EXPECT_EQ(Helper::GetDictionaryFloat(notAnObject, "v"), 0.0f);
  }
  // JSON text cannot express NaN, so the value is built directly. Converting NaN to an integer is
  // undefined in C++, hence the fixed 0.
  const json nan_inside = {{"v", std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(Helper::GetDictionaryInt(nan_inside, "v"), 0);
}

TEST(HelperTextTest, ReplaceFirstChangesOnlyTheFirstOccurrence) {
  struct Case {
    const char *text, *search, *replace, *expected;
  };
  // In "aaa" the leftmost "aa" is replaced and the rest is kept, giving "ba". Without a match the
  // text comes back as it was, and the replacement may be empty or longer than the match.
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b-c"}, {"abc", "x", "y", "abc"}, {"aaa", "aa", "b", "ba"},
      {"abc", "abc", "", ""},       {"", "a", "b", ""},       {"abc", "c", "CD", "abCD"},
      {"שלום-עולם", "-", " ", "שלום עולם"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Helper::ReplaceFirst(c.text, c.search, c.replace), c.expected) << c.text;
  }
}

TEST(HelperTimeTest, GetMyTimeIsThePlatformClockInUtc) {
  testing::TestPlatform tp;  // local 2026-03-15 10:00, UTC two hours behind
  // 10:00:00 plus 90 seconds is 10:01:30 local, which is 08:01:30 in UTC.
  tp.clock.Advance(90);
  const DateTime utc = Helper::GetMyTime();
  EXPECT_EQ(utc, *DateTime::FromParts(2026, 3, 15, 8, 1, 30));
}

TEST(HelperMathTest, ColorLerpUnclampedExtrapolates) {
  const Color a{0, 0.5f, 1, 1}, b{1, 0.5f, 0, 0};
  EXPECT_EQ(Helper::ColorLerpUnclamped(a, b, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  // Each channel is a + (b - a) * t without limits: red 0 + 1 * 2 = 2, blue 1 - 1 * 2 = -1. Green
  // is equal in both colours and stays 0.5.
  EXPECT_EQ(Helper::ColorLerpUnclamped(a, b, 2), (Color{2, 0.5f, -1, -1}));
  EXPECT_EQ(Helper::ColorLerpUnclamped(a, b, -1), (Color{-1, 0.5f, 2, 2}));
}

// Takes the nine rotation values row by row. The fourth row and column keep the default matrix's
// identity values.
Helper::Matrix4x4 Rotation(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                           float m21, float m22) {
  Helper::Matrix4x4 r;
  const float rows[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = rows[i][j];
  return r;
}

TEST(HelperMathTest, QuaternionFromRotationMatrices) {
  // Sine and cosine of 45 degrees, half of the 90 degree turns below, as a quaternion holds half
  // angles.
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    Helper::Matrix4x4 m;
    Helper::Quaternion q;
  };
  // The half turn about x has a diagonal sum of -1, so w is 0 and a formula that divides by w
  // would fail. The other rows have a positive w.
  const Case cases[] = {
      {"identity", Helper::Matrix4x4{}, {0, 0, 0, 1}},
      {"90 about z", Rotation(0, -1, 0, 1, 0, 0, 0, 0, 1), {0, 0, h, h}},
      {"-90 about z", Rotation(0, 1, 0, -1, 0, 0, 0, 0, 1), {0, 0, -h, h}},
      {"90 about y", Rotation(0, 0, 1, 0, 1, 0, -1, 0, 0), {0, h, 0, h}},
      {"-90 about x", Rotation(1, 0, 0, 0, 0, 1, 0, -1, 0), {-h, 0, 0, h}},
      {"180 about x", Rotation(1, 0, 0, 0, -1, 0, 0, 0, -1), {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Helper::Quaternion q = Helper::QuaternionFromMatrix(c.m);
    // q and -q are the same rotation, but the signs are compared too, so the expected one must be
    // returned.
    EXPECT_NEAR(q.x, c.q.x, 1e-6) << c.name;
    EXPECT_NEAR(q.y, c.q.y, 1e-6) << c.name;
    EXPECT_NEAR(q.z, c.q.z, 1e-6) << c.name;
    EXPECT_NEAR(q.w, c.q.w, 1e-6) << c.name;
  }
}

TEST(HelperMathTest, ElasticEaseOutStartsAndEndsExactly) {
  for (float b : {0.0f, -3.0f, 10.5f}) {
    for (float c : {1.0f, -2.0f, 100.0f}) {
      for (float d : {1.0f, 0.7f, 3.0f}) {
        EXPECT_EQ(Helper::ElasticeaseOut(0, b, c, d, 0, 0), b);
        // Exact equality matters: the decay at t = d is 2^-10, not 0, so evaluating the curve
        // there could miss the end value slightly.
        EXPECT_EQ(Helper::ElasticeaseOut(d, b, c, d, 0, 0), b + c);
        EXPECT_EQ(Helper::ElasticeaseOut(d, b, c, d, 5, 0.4f), b + c);
      }
    }
  }
}

TEST(HelperMathTest, ElasticEaseOutOscillatesAroundTheEndWithADecayingAmplitude) {
  // Default period 0.3 d and shift p / 4: the sine is 0 at t = 0.075 and 1 at t = 0.15.
  EXPECT_NEAR(Helper::ElasticeaseOut(0.075f, 0, 1, 1, 0, 0), 1.0f, 1e-5);
  // (0.15 - 0.075) * 2pi / 0.3 is pi / 2, so the sine is 1 and the decay 2^-1.5 is the whole
  // overshoot, about 0.354.
  EXPECT_NEAR(Helper::ElasticeaseOut(0.15f, 0, 1, 1, 0, 0), 1.0f + std::pow(2.0f, -1.5f), 1e-5);
  // An amplitude of at least |c| shifts the phase by p / 2pi * asin(c / a): 0.025 here.
  EXPECT_NEAR(Helper::ElasticeaseOut(0.025f, 0, 1, 1, 2, 0.3f), 1.0f, 1e-5);
  // (0.1 - 0.025) * 2pi / 0.3 is again pi / 2. Amplitude 2 times decay 0.5 adds 1, giving 2.
  EXPECT_NEAR(Helper::ElasticeaseOut(0.1f, 0, 1, 1, 2, 0.3f), 1.0f + 2 * std::pow(2.0f, -1.0f), 1e-5);
}

class CamelHubMeTest : public ::testing::Test {
 protected:
  // The stream is a temporary and closes at once, so the file is on disk before a test looks for
  // it.
  CamelHubMeTest() { std::ofstream(folder + "/ChallengeMapButtonUnLocked.png") << "png"; }
  // The list is static and outlives the fixture. The test of the defaults further down expects
  // this value.
  ~CamelHubMeTest() override { Helper::challengemapbuttonunlocked = {"ChallengeMapButtonUnLocked"}; }
  testing::TestPlatform tp;
  std::string folder = tp.folder.string();
};

TEST_F(CamelHubMeTest, ResolvesTheKnownFileInAnotherLetterCase) {
  EXPECT_EQ(Helper::CamelHubMe(folder + "/challengemapbuttonunlocked.png"),
            folder + "/ChallengeMapButtonUnLocked.png");
  EXPECT_EQ(Helper::CamelHubMe(folder + "/CHALLENGEMAPBUTTONUNLOCKED.png"),
            folder + "/ChallengeMapButtonUnLocked.png");
  EXPECT_EQ(Helper::CamelHubMe(folder + "/ChallengeMapButtonUnLocked.png"),
            folder + "/ChallengeMapButtonUnLocked.png");
  // The extension is kept while the known names are tried, so a .png file does not answer for a
  // .jpg.
  EXPECT_EQ(Helper::CamelHubMe(folder + "/challengemapbuttonunlocked.jpg"), "") << "no alternative exists";

  // Names are tried in order: Missing.png does not exist, so the second one is taken.
  Helper::challengemapbuttonunlocked = {"Missing", "ChallengeMapButtonUnLocked"};
  EXPECT_EQ(Helper::CamelHubMe(folder + "/challengemapbuttonunlocked.png"),
            folder + "/ChallengeMapButtonUnLocked.png");
  // With no names to try the path comes back as given, not empty as after a failed search.
  Helper::challengemapbuttonunlocked.clear();
  EXPECT_EQ(Helper::CamelHubMe(folder + "/challengemapbuttonunlocked.png"),
            folder + "/challengemapbuttonunlocked.png");
}

TEST_F(CamelHubMeTest, OtherPathsComeBackUnchanged) {
  // Near misses: another name, no folder, no extension, and a dot that belongs to the folder's
  // name. The last two must not be cut at the wrong place.
  for (const std::string& path : {folder + "/other.png", std::string("challengemapbuttonunlocked.png"),
                                 folder + "/challengemapbuttonunlocked", folder + ".d/challengemapbuttonunlocked",
                                 std::string("")}) {
    EXPECT_EQ(Helper::CamelHubMe(path), path);
  }
}

TEST(HelperTest, DefaultsHooksAndTheScalingBase) {
  static_assert(std::is_base_of_v<TextureScaling, Helper>);
  EXPECT_FALSE(Helper::DEBUG);
  EXPECT_EQ(Helper::challengemapbuttonunlocked, std::vector<std::string>{"ChallengeMapButtonUnLocked"});
  // Called with a null object to show that the hooks accept it. They have no result to compare.
  Helper::DebugAwake("name", nullptr);
  Helper::DebugTrace("text");
  Texture tex(2, 2);
  // Scales in place: the same texture goes from 2x2 to 4x3.
  ASSERT_TRUE(Helper::Point(tex, 4, 3));
  EXPECT_EQ(tex.Width(), 4);
  EXPECT_EQ(tex.Height(), 3);
}

}  // namespace
}  // namespace zw
