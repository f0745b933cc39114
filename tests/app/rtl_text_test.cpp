// Right-to-left text: display order, line breaking with a fixed-advance
// measurer, and the input-field component (mirroring, cursor, fitting).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/flipfont.h"
#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/virtual_clock.h"
#include "platform/text_markup.h"

namespace zw {
namespace {

// Exercises flipfont on three levels: its static text functions on plain strings, its line
// breaking against a label, and the component running inside a loaded scene. The LineBreaking
// fixture supplies a hand-driven clock and a measurer of ten units a character, so widths and
// blink times are exact numbers. InputField builds on it with scene loading: typed text enters
// through TypeInto, is converted either by the next frame or by the field's change handler, and is
// read back from a label. Line width comes from flipfont::forcedwidth, which belongs to the class,
// so tests of breaking set it before the call.
struct ReverseCase {
  const char* what;
  std::string logical;
  // Expected characters from left to right as stored. An editor that applies bidirectional display
  // may draw both columns alike, so compare code points, not appearance, when changing a case.
  std::string display;
};

// Runs are laid out last to first, while digits and Latin keep their inner order: "רכב 12-345-67
// מסוג SUV" starts with SUV and ends with the reversed first word, and the number is untouched
// between them. Text ahead of the first Hebrew letter is not moved within itself; the Hebrew is
// put in front of it, so "abc " ends up last. Replacing underscores and spacing plus signs also
// happens without any Hebrew, and each plus gets its own spaces, hence the two spaces inside "1 +
// + 2".
TEST(Reverse, PutsLogicalOrderIntoDisplayOrder) {
  const std::vector<ReverseCase> cases = {
      {"empty", "", ""},
      {"pure Hebrew", "שלום עולם", "םלוע םולש"},
      {"the dot stays with the number", "שלום 123.", "123. םולש"},
      {"price", "מחיר: 25.5 ₪", "₪ 25.5 :ריחמ"},
      {"neutral punctuation joins the flow", "שלום, עולם!", "!םלוע ,םולש"},
      {"text before the first Hebrew letter keeps its order", "abc שלום", "םולשabc "},
      {"Hebrew, digits and Latin", "רכב 12-345-67 מסוג SUV", "SUV גוסמ 12-345-67 בכר"},
      {"a dot between Hebrew letters", "כן.לא", "אל.ןכ"},
      {"a colon between Hebrew letters", "א:ב", "ב:א"},
      {"a hyphen is a run of its own", "א-ב", "ב-א"},
      {"only the first dot after a letter joins", "נא להמתין...", "...ןיתמהל אנ"},
      {"a question mark joins, the brackets keep their order", "למחוק את >?<?", "?<?> תא קוחמל"},
      {"geresh and gershayim are Hebrew", "ג׳יפ דוא״ל", "ל״אוד פי׳ג"},
      {"no Hebrew: unchanged", "Hello, world 1.5!", "Hello, world 1.5!"},
      {"underscore becomes a space", "A_B", "A B"},
      {"plus without spaces", "1+2", "1 + 2"},
      {"plus with two spaces after", "1 +  2", "1 + 2"},
      {"several plus signs", "a+b+c", "a + b + c"},
      {"double plus", "1++2", "1 +  + 2"},
      {"plus between Hebrew words", "פנים+חוץ", "ץוח + םינפ"},
      {"an invalid byte is a character of its own", "ש\xFFל", "ל\xFFש"},
      {"a truncated sequence keeps its byte", "א\xD7", "\xD7א"},
      {"a stray continuation byte", "\x80שלום", "םולש\x80"},
      {"lines keep their order, each reversed", "שורה אחת\nשורה שתיים", "תחא הרוש\nםייתש הרוש"},
      {"a final line feed stays at the end", "שלום\n", "םולש\n"},
  };
  // With a null label the flag must make no difference, so both values are held to the same
  // expected text, without the trailing line feed that breaking would add.
  for (const ReverseCase& c : cases) {
    EXPECT_EQ(flipfont::Reverse(c.logical, nullptr, true), c.display) << c.what;
    EXPECT_EQ(flipfont::Reverse(c.logical, nullptr, false), c.display) << c.what << " (no label: no breaking)";
  }
}

// The count is of code points, not bytes: the four letters of "שלום" take eight bytes in UTF-8 and
// count as 4.
TEST(Reverse, CountsHebrewCodePoints) {
  EXPECT_EQ(flipfont::CountHebrew(""), 0);
  EXPECT_EQ(flipfont::CountHebrew("abc 123"), 0);
  EXPECT_EQ(flipfont::CountHebrew("שלום abc"), 4);
  EXPECT_EQ(flipfont::CountHebrew("\xD7\x90\xD7"), 1);      // alef and a truncated byte
  EXPECT_EQ(flipfont::CountHebrew("\xD7\xB5\xD7\xB4"), 1);  // U+05F5 lies outside, U+05F4 inside
}

// ---------------------------------------------------------------------------
// Line breaking, ten layout units a character.

class LineBreaking : public ::testing::Test {
 protected:
  // The body runs after all members are built, so the scene already exists when the clock and
  // measurer are put into the platform; both must be there before the app context is opened on it.
  LineBreaking() {
    platform.clock = &clock;
    platform.measurer = &measurer;
    context = std::make_unique<ScopedAppContext>(platform, settings);
    // The scene root takes ownership of the new object; label is a plain pointer into the tree and
    // is valid while the scene lives.
    label = scene.root().AddChild(std::make_unique<SceneObject>(scene, "label", ObjectKind::Label));
    flipfont::ResetForNewRun();
  }
  // flipfont keeps static state, so it is reset at both ends: a test neither inherits values from
  // an earlier one nor leaves its own behind.
  ~LineBreaking() override { flipfont::ResetForNewRun(); }

  VirtualClock clock;
  FixedMeasurer measurer{10};
  BuildSettings settings;
  Platform platform;
  ComponentRegistry registry;
  // Declared after the platform and registry it is built from, so it is constructed after them and
  // destroyed before them.
  Scene scene{platform, registry};
  std::unique_ptr<ScopedAppContext> context;
  SceneObject* label = nullptr;
};

// Here display is the input, already reversed, and broken is the result; width is in the
// measurer's units, ten to a character.
struct BreakCase {
  const char* what;
  int width;
  std::string display;
  std::string broken;
};

// Input is in display order, so its left end is the logical end. At width 100, "eeee dddd" takes
// 90 and fits, and adding " cccc" would make 140, so a line is closed there; "cccc bbbb" follows,
// then "aaaa". Stacking in reverse puts "aaaa" on top, where reading starts. The limit itself is
// too wide: 90 against 90 breaks. A word wider than the limit is left whole. The tagged case has
// 16 characters but 9 drawn ones, so it measures 90 and fits.
TEST_F(LineBreaking, FillsLinesFromTheLogicalEndAndStacksThemInReverse) {
  const std::vector<BreakCase> cases = {
      {"three lines, the logical first word alone on top", 100, "eeee dddd cccc bbbb aaaa",
       "aaaa\ncccc bbbb\neeee dddd"},
      {"fits: one trailing line feed", 100, "eeee dddd", "eeee dddd\n"},
      {"a line exactly at the width breaks", 90, "eeee dddd", "dddd\neeee"},
      {"a first word wider than the limit", 30, "aaaaa bb", "bb\naaaaa"},
      {"one long word", 30, "aaaaaaa", "aaaaaaa\n"},
      {"empty: the lone line feed is dropped", 100, "", ""},
      {"Hebrew, measured by characters", 100, "הההה דדדד גגגג בבבב אאאא", "אאאא\nגגגג בבבב\nהההה דדדד"},
      {"markup measured as drawn, not as glyphs", 100, "<b>eeee</b> dddd", "<b>eeee</b> dddd\n"},
  };
  for (const BreakCase& c : cases) {
    flipfont::forcedwidth = c.width;
    EXPECT_EQ(flipfont::InverseFindLineBreaks(c.display, label), c.broken) << c.what;
  }
}

// The test measurer measures what the window draws, as the window's own does.
TEST_F(LineBreaking, TheTestMeasurerLeavesTheMarkupOut) {
  EXPECT_EQ(measurer.PreferredWidth("<b>ab</b>c\nde", 20, false), 30);
  EXPECT_EQ(measurer.PreferredWidth("אב</b>\r", 20, true), 20);
  EXPECT_EQ(measurer.PreferredWidth("", 20, false), 0);
}

TEST(Markup, PiecesOfOneStyleAreOneRunAndTheMarkupIsLeftOut) {
  using Lines = std::vector<std::vector<std::pair<std::string, bool>>>;
  // The empty bold pair does not split "ab", and two adjoining bold pieces merge into "cd". The
  // carriage return before the line feed is dropped.
  EXPECT_EQ(ParseMarkup("a<b></b>b<b>c</b><b>d</b>\r\ne"), (Lines{{{"ab", false}, {"cd", true}}, {{"e", false}}}));
  // Starting in bold, the closing tag does not end the boldness, so "c" is still bold. The empty
  // line is kept as a line without runs.
  EXPECT_EQ(ParseMarkup("a<b>b</b>\n\nc", true), (Lines{{{"ab", true}}, {}, {{"c", true}}}));
  // A closing tag with nothing open is ignored, and an unclosed bold lasts to the end of the text.
  EXPECT_EQ(ParseMarkup("</b>x<b>y"), (Lines{{{"x", false}, {"y", true}}}));
  EXPECT_EQ(ParseMarkup(""), (Lines{{}}));
}

// Nine characters would be 90 units against a limit of 10, so this would break if it were
// measured. The trailing line feed of unbroken text is still added.
TEST_F(LineBreaking, WithoutAMeasurerNothingBreaks) {
  platform.measurer = nullptr;
  flipfont::forcedwidth = 10;
  EXPECT_EQ(flipfont::InverseFindLineBreaks("aaaa bbbb", label), "aaaa bbbb\n");
}

// A label and a false flag together turn breaking on, and then only for text with Hebrew: the
// Latin line is 290 units wide and comes back unchanged. Alignment follows the text too, right for
// Hebrew and left otherwise.
TEST_F(LineBreaking, ReverseAlignsTheLabelAndBreaksOnlyHebrew) {
  flipfont::forcedwidth = 100;
  EXPECT_EQ(flipfont::Reverse("אאאא בבבב גגגג דדדד הההה", label, false), "אאאא\nגגגג בבבב\nהההה דדדד");
  EXPECT_EQ(label->label.align, TextAlign::MiddleRight);
  EXPECT_EQ(flipfont::Reverse("שלום", label, false), "םולש\n");
  EXPECT_EQ(flipfont::Reverse("אאאא בבבב גגגג דדדד הההה", label, true), "הההה דדדד גגגג בבבב אאאא");

  const std::string latin = "aaaa bbbb cccc dddd eeee ffff";
  EXPECT_EQ(flipfont::Reverse(latin, label, false), latin);
  EXPECT_EQ(label->label.align, TextAlign::MiddleLeft);
  // Moved away from MiddleLeft first, so that the check below proves the empty text sets the
  // alignment again.
  label->label.align = TextAlign::MiddleCenter;
  EXPECT_EQ(flipfont::Reverse("", label, false), "");
  EXPECT_EQ(label->label.align, TextAlign::MiddleLeft);
}

// Each line is broken on its own; only the last keeps the unbroken line's
// trailing line feed.
TEST_F(LineBreaking, TextWithLineFeedsIsBrokenLineByLine) {
  flipfont::forcedwidth = 100;
  // The first line is 140 units wide and splits in two, its logical first word on top; "דדדד" fits
  // and ends in the line feed.
  EXPECT_EQ(flipfont::Reverse("אאאא בבבב גגגג\nדדדד", label, false), "אאאא\nגגגג בבבב\nדדדד\n");
}

// ---------------------------------------------------------------------------
// The input-field component.

class InputField : public LineBreaking {
 protected:
  // The class must be registered before Load meets its name in a description.
  InputField() { registry.Register<flipfont>(); }

  std::vector<std::string> Load(const std::string& json) { return LoadScene(scene, json); }
  // Time moves before the frame runs, so the frame sees the new time; zero seconds runs a frame
  // without moving the clock.
  void FrameAfter(double seconds) {
    clock.Advance(seconds);
    scene.Frame(clock.Seconds());
  }
  SceneObject* Path(const char* path) { return scene.FindPath(path); }
};

// Only ipf is given, so the component finds Text and Text2 among the field's children by name.
constexpr const char* kMirroredField = R"({"objects": [
  {"name": "name", "kind": "input", "rect": [0, 0, 400, 100], "children": [
    {"name": "Text", "kind": "label"}, {"name": "Text2", "kind": "label"},
    {"name": "Placeholder", "kind": "label"}],
   "components": [{"class": "flipfont", "ipf": "name"}]}]})";

TEST_F(InputField, MirrorsTheTypedTextInDisplayOrderWhenItChanges) {
  ASSERT_TRUE(Load(kMirroredField).empty());
  SceneObject* field = scene.Find("name");
  SceneObject* text2 = Path("name/Text2");
  EXPECT_FALSE(Path("name/Text")->shown());  // the logical-order rendering is hidden
  text2->SetText("design");
  FrameAfter(0);
  EXPECT_EQ(text2->text(), "");  // the first frame always mirrors
  // Typing alone does not touch Text2 in this setup; the conversion is done by the frame that
  // follows.
  ASSERT_TRUE(scene.TypeInto(*field, "שלום עולם"));
  FrameAfter(0.02);
  EXPECT_EQ(text2->text(), "םלוע םולש");
  text2->SetText("kept");
  FrameAfter(0.02);
  EXPECT_EQ(text2->text(), "kept");  // unchanged field text: no conversion
  ASSERT_TRUE(scene.TypeInto(*field, "abc_1+2"));
  FrameAfter(0.02);
  EXPECT_EQ(text2->text(), "abc 1 + 2");
}

// The placeholder is converted during loading, before any frame. Typed text is left to the
// ordinary Text label, which is why that stays shown and Text2 keeps its design text.
TEST_F(InputField, OnlyThePlaceholderIsConvertedWhenAsked) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "name", "kind": "input", "children": [
      {"name": "Text", "kind": "label"}, {"name": "Text2", "kind": "label", "text": "design"},
      {"name": "Placeholder", "kind": "label", "text": "הקלידו שם"}],
     "components": [{"class": "flipfont", "ipf": "name", "myPlaceholder": "Placeholder", "onlyplaceholder": true}]}]})")
                  .empty());
  EXPECT_EQ(Path("name/Placeholder")->text(), "םש ודילקה");
  EXPECT_TRUE(Path("name/Text")->shown());
  ASSERT_TRUE(scene.TypeInto(*scene.Find("name"), "שלום"));
  FrameAfter(0.02);
  EXPECT_EQ(Path("name/Text2")->text(), "design");
}

TEST_F(InputField, HidingTextWithoutAText2IsAStartUpProblem) {
  const auto problems = Load(R"({"objects": [
    {"name": "lonely", "kind": "input", "children": [{"name": "Text", "kind": "label"},
      {"name": "Placeholder", "kind": "label"}], "components": [{"class": "flipfont", "ipf": "lonely"}]}]})");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"lonely\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("Text2"), std::string::npos) << problems[0];
}

// With myText given, no Text2 is needed and the cursor is drawn into Text itself.
constexpr const char* kCursorField = R"({"objects": [
  {"name": "plate", "kind": "input", "children": [
    {"name": "Text", "kind": "label"}, {"name": "Placeholder", "kind": "label"}],
   "components": [{"class": "flipfont", "myText": "Text", "ipf": "plate", "specialcursor": true}]}]})";

TEST_F(InputField, CursorBlinksOneSecondOnHalfASecondOffWhileFocused) {
  ASSERT_TRUE(Load(kCursorField).empty());
  SceneObject* field = scene.Find("plate");
  SceneObject* text = Path("plate/Text");
  EXPECT_TRUE(text->shown());  // given pointers: nothing is hidden
  // TypeInto also focuses the field, which the cursor depends on.
  ASSERT_TRUE(scene.TypeInto(*field, "123"));
  FrameAfter(0);
  EXPECT_EQ(text->text(), "123|");
  FrameAfter(0.5);
  EXPECT_EQ(text->text(), "123|");  // one cursor, however many frames
  FrameAfter(0.6);                  // 1.1 s into the cycle
  EXPECT_EQ(text->text(), "123");
  FrameAfter(0.3);  // 1.4 s
  EXPECT_EQ(text->text(), "123");
  FrameAfter(0.2);  // past 1.5 s: a new cycle
  EXPECT_EQ(text->text(), "123|");
  // The clock is still in the visible part of the new cycle, so it is the lost focus that removes
  // the cursor.
  scene.Focus(nullptr);
  FrameAfter(0.02);
  EXPECT_EQ(text->text(), "123");
}

struct CursorCase {
  const char* typed;
  std::string shown;
};

// Any Hebrew in the text puts the bar in front, even after leading Latin as in "ab שלום". The five
// frames add up to 0.05 s, well inside the visible second, so blinking cannot disturb the results.
TEST_F(InputField, CursorStandsAfterLatinAndBeforeHebrewOrNothingAndTypedBarsVanish) {
  ASSERT_TRUE(Load(kCursorField).empty());
  SceneObject* field = scene.Find("plate");
  const std::vector<CursorCase> cases = {
      {"12|3", "123|"}, {"שלום", "|שלום"}, {"", "|"}, {"|", "|"}, {"ab שלום", "|ab שלום"},
  };
  for (const CursorCase& c : cases) {
    ASSERT_TRUE(scene.TypeInto(*field, c.typed));
    FrameAfter(0.01);
    EXPECT_EQ(Path("plate/Text")->text(), c.shown) << c.typed;
  }
}

// Conversion hangs on onValueChanged here, so the label is up to date when TypeInto returns and
// these tests run no frames.
constexpr const char* kFittedField = R"({"objects": [
  {"name": "field", "kind": "input", "rect": [0, 0, 400, 100], "onValueChanged": "flipfont.MyFieldChange",
   "children": [{"name": "Text", "kind": "label"}, {"name": "Placeholder", "kind": "label"},
                {"name": "Shown", "kind": "label", "rect": [0, 0, 100, 50]}],
   "components": [{"class": "flipfont", "myText": "Shown", "ipf": "field", "specialinput": %s}]}]})";

std::string FittedField(bool special) {
  std::string json = kFittedField;
  json.replace(json.find("%s"), 2, special ? "true" : "false");
  return json;
}

// The label is 100 wide, so the limit is 91. Ten digits measure 100 and lose one, leaving 90;
// twelve lose three. Characters go from the logical start before reversal, so the eleven Hebrew
// letters lose alef and bet, which would have stood at the right end.
TEST_F(InputField, FittedTextLosesItsLogicalStartUntilItTakesAtMost91Percent) {
  ASSERT_TRUE(Load(FittedField(true)).empty());
  SceneObject* field = scene.Find("field");
  SceneObject* shown = Path("field/Shown");
  ASSERT_FLOAT_EQ(shown->RectWidth(), 100);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"123456789", "123456789"},          // 90 of 91
      {"1234567890", "234567890"},         // 100 is too wide
      {"123456789012", "456789012"},
      {"אבגדהוזחטיכ", "כיטחזוהדג"},         // by characters, not bytes
      {"", ""},
  };
  for (const auto& [typed, expected] : cases) {
    ASSERT_TRUE(scene.TypeInto(*field, typed));
    EXPECT_EQ(shown->text(), expected) << typed;
  }
}

// Eleven letters measure 110 in a label of 100, yet none is dropped and no line feed is added.
TEST_F(InputField, UnfittedTextIsConvertedWhole) {
  ASSERT_TRUE(Load(FittedField(false)).empty());
  ASSERT_TRUE(scene.TypeInto(*scene.Find("field"), "אבגדהוזחטיכ"));
  EXPECT_EQ(Path("field/Shown")->text(), "כיטחזוהדגבא");
}

// A label narrower than nothing cannot hold even the empty text: the fitting
// stops there instead of dropping characters forever.
TEST_F(InputField, FittingIntoNothingEndsEmpty) {
  ASSERT_TRUE(Load(FittedField(true)).empty());
  // Moves the right edge to -10 with the left at 0, so the limit is negative and even an empty
  // text, measuring 0, exceeds it.
  Path("field/Shown")->layout.offset_max = {-10, 50};
  ASSERT_TRUE(scene.TypeInto(*scene.Find("field"), "12345"));
  EXPECT_EQ(Path("field/Shown")->text(), "");
}

}  // namespace
}  // namespace zw
