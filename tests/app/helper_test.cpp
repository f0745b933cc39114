// Helper: the scene lookup, the tolerant JSON number readers, and the small
// text utility.
#include <gtest/gtest.h>

#include <cmath>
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

class HelperSceneTest : public ::testing::Test {
 protected:
  // The parent takes ownership of the new object through the unique_ptr; the returned pointer is
  // only for looking at it and is valid as long as the tree keeps the child.
  SceneObject* Add(SceneObject& parent, const std::string& name, ObjectKind kind = ObjectKind::Object,
                   bool shown = true) {
    SceneObject* child = parent.AddChild(std::make_unique<SceneObject>(scene, name, kind));
    child->SetShown(shown);
    return child;
  }

  testing::TestPlatform tp;
  ComponentRegistry registry;
  // Declared last because it is built from the platform and the registry above; members are
  // destroyed in reverse order, so the scene also goes before them.
  Scene scene{tp.platform, registry};
};

TEST_F(HelperSceneTest, FindInChildrenSearchesInPreOrderIncludingHiddenAndItself) {
  SceneObject* parent = Add(scene.root(), "parent");
  SceneObject* first = Add(*parent, "first");
  SceneObject* hidden_grandchild = Add(*first, "target", ObjectKind::Label, false);
  SceneObject* shown_child = Add(*parent, "target", ObjectKind::Label);
  SceneObject* other = Add(scene.root(), "other");
  SceneObject* shown_first = Add(*other, "target");
  Add(*Add(*other, "deep"), "target", ObjectKind::Label, false);

  // The hidden grandchild wins over the shown direct child of the same name, because the search
  // goes down through "first" before it reaches the next sibling.
  EXPECT_EQ(Helper::FindInChildren(parent, "target"), hidden_grandchild);
  // Here the direct child was added before "deep", so it is met first.
  EXPECT_EQ(Helper::FindInChildren(other, "target"), shown_first);
  EXPECT_EQ(Helper::FindInChildren(first, "target"), hidden_grandchild);
  EXPECT_EQ(Helper::FindInChildren(parent, "parent"), parent);
  EXPECT_EQ(Helper::FindInChildren(parent, "Target"), nullptr) << "case-sensitive";
  EXPECT_EQ(Helper::FindInChildren(parent, "other"), nullptr) << "only the subtree";
  EXPECT_EQ(Helper::FindInChildren(nullptr, "target"), nullptr);
  EXPECT_NE(shown_child, nullptr);
}

struct ReadCase {
  const char* value;  // JSON text of the value under "v"; nullptr: the key is missing
  std::int32_t as_int;
  float as_float;
};

// The value is pasted in as raw JSON, so rows for texts carry their own escaped quotes. With
// exceptions turned off, a malformed row gives a discarded value, which the check reports by its
// text.
json DictionaryOf(const ReadCase& c) {
  if (!c.value) return json::object();
  json dic = json::parse(std::string("{\"v\":") + c.value + "}", nullptr, false);
  EXPECT_FALSE(dic.is_discarded()) << c.value;
  return dic;
}

TEST(HelperDictionaryTest, NumbersOfEveryFormReadTolerantly) {
  const float kInf = std::numeric_limits<float>::infinity();
  // Texts are trimmed, lose commas before the decimal point and are cut toward zero, so "1,,2,3.5"
  // reads as 123; one bad character gives 0. Texts and doubles beyond the int range are held at
  // its ends, but JSON integers keep their low 32 bits: 4294967297 is 2^32 + 1 and reads as 1.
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
    // Exact equality is meant: the reader must give the float nearest to the value, the same one
    // the literal in the table has.
    EXPECT_EQ(Helper::GetDictionaryFloat(dic, "v"), c.as_float) << shown;
  }
}

TEST(HelperDictionaryTest, ADictionaryThatIsNoObjectReadsAsNothing) {
  // An array, a null, a number and a text have no keys to look up; the readers must give 0 for
  // them and not throw.
  for (const json& notAnObject : {json::array({1, 2}), json(), json(5), json("5")}) {
    EXPECT_EQ(Helper::GetDictionaryInt(notAnObject, "v"), 0);
    EXPECT_EQ(Helper::GetDictionaryFloat(notAnObject, "v"), 0.0f);
  }
  // Built in code because JSON text has no way to write NaN. Converting NaN to an int is undefined
  // in C++, so the reader has to catch it before the cast.
  const json nan_inside = {{"v", std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(Helper::GetDictionaryInt(nan_inside, "v"), 0);
}

TEST(HelperTextTest, ReplaceFirstChangesOnlyTheFirstOccurrence) {
  struct Case {
    const char *text, *search, *replace, *expected;
  };
  // "aaa" with "aa" shows that the leftmost match is taken and the rest left as it is, giving
  // "ba". A search text that does not occur leaves the input unchanged.
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b-c"}, {"abc", "x", "y", "abc"}, {"aaa", "aa", "b", "ba"},
      {"abc", "abc", "", ""},       {"", "a", "b", ""},       {"abc", "c", "CD", "abCD"},
      {"שלום-עולם", "-", " ", "שלום עולם"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Helper::ReplaceFirst(c.text, c.search, c.replace), c.expected) << c.text;
  }
}

TEST(HelperTest, TheScalingOperationsComeWithTheBase) {
  static_assert(std::is_base_of_v<TextureScaling, Helper>);
  Texture tex(2, 2);
  // The texture is resized in place. Its new sides differ, 4 and 3, so swapped width and height
  // would show, and 2 to 3 is not a whole factor.
  ASSERT_TRUE(Helper::Point(tex, 4, 3));
  EXPECT_EQ(tex.Width(), 4);
  EXPECT_EQ(tex.Height(), 3);
}

}  // namespace
}  // namespace zw
