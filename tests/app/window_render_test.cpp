// The window's drawing under SDL's offscreen driver, checked by pixels at the
// places where things must be (never byte for byte): fills, rounded corners,
// turns, label alignment, bold markup, line feeds, Hebrew with a fallback
// font measured as the TextMeasurer measures, fields, drop-down lists,
// toggles, the camera picture, sprites, screenshots, and the shipped login
// screen.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/texture.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/ttf_faces.h"
#include "platform/desktop/ttf_measurer.h"
#include "platform/directory_resources.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "shell/application.h"
#include "test_platform.h"

namespace zw {
namespace {

// One captured frame as packed RGBA bytes, w * 4 to a row with no padding. The methods take layout
// coordinates (1080 by 1920) and halve them, so they fit only windows of 540 by 960.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  // At a layout point of a window half the layout's size.
  Rgba At(float lx, float ly) const {
    // Clamping keeps a point on the far edge inside the picture: layout x 1080 halves to 540 and
    // is read as column 539. The capture must hold at least one pixel.
    const int x = std::clamp(int(lx / 2), 0, w - 1), y = std::clamp(int(ly / 2), 0, h - 1);
    const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Dark pixels (text) inside a layout rectangle.
  int DarkIn(float lx, float ly, float lw, float lh) const {
    int n = 0;
    // The end row is exclusive and both ends are cut to whole pixels: a band from 846 of height 8
    // covers rows 423 to 426. Only the far ends are bounded, so callers must pass starts that are
    // not negative.
    for (int y = int(ly / 2); y < int((ly + lh) / 2) && y < h; ++y) {
      for (int x = int(lx / 2); x < int((lx + lw) / 2) && x < w; ++x) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
        // The sum of the three channels decides, whatever the alpha. The background sums to 738
        // and is light, but pure red sums to 255 and counts as dark, so text can't be counted this
        // way on strongly coloured panels.
        if (p[0] + p[1] + p[2] < 300) ++n;
      }
    }
    return n;
  }
  // The first and last window columns holding a dark pixel in a layout band.
  std::pair<int, int> DarkColumns(float ly, float lh) const {
    // Both stay -1 when the band holds nothing dark, so a test that must not pass on an empty band
    // has to check a column itself and not just a difference.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x) {
      // Two layout units make exactly one window column, so each step looks at column x alone.
      if (DarkIn(x * 2.0f, ly, 2, lh) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
};

// Compares colour channel by channel, with the tolerance included in the range. Alpha is ignored,
// so a test that cares about it must check it separately.
bool Near(Rgba a, Rgba b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Font(const char* family) { return TtfMeasurer::FindFont(family); }

// The members are destroyed in reverse order: the window goes first, then the scene it draws, then
// the registry and platform that the scene was built from. Keep that order when adding members.
class WindowRenderTest : public ::testing::Test {
 protected:
  // No display needed; "offscreen" works too.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  // A failed opening leaves the window null and the test still runs, which is why the tests begin
  // by asserting that it is there.
  void SetUp() override { window = OpenWindow(Font("DejaVu Sans"), ""); }

  std::unique_ptr<SdlWindow> OpenWindow(const std::string& font, const std::string& fallback) {
    SdlWindowOptions options;
    // Half the 1080 by 1920 reference that Show gives its scenes. Pixels divides by two on the
    // strength of this, so the two must change together.
    options.width = 540;
    options.height = 960;
    options.hidden = true;
    options.software = true;
    options.font_path = font;
    options.fallback_font_path = fallback;
    std::string error;
    auto w = SdlWindow::Open(options, error);
    // An EXPECT, since the ASSERT macros can't be used in a function that returns a value; callers
    // check the result for null.
    EXPECT_NE(w, nullptr) << error;
    return w;
  }

  // A scene of its own, drawn in the window.
  Scene& Show(const std::string& objects) {
    // This destroys the scene shown before, so object pointers taken from it are dead, and any
    // other window still attached to it must be attached again before it draws.
    scene = std::make_unique<Scene>(test.platform, registry);
    // The argument is spliced into a JSON array, so it is one object or several separated by
    // commas, without the brackets.
    const auto problems = LoadScene(*scene, R"({"reference": [1080, 1920], "objects": [)" + objects + "]}");
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Only the fixture's own window is attached here. Tests that open further windows attach the
    // scene to those themselves.
    window->Attach(*scene, &test.resources);
    return *scene;
  }
  Pixels Capture(SdlWindow& w) {
    Pixels p;
    std::string error;
    // A failure is recorded but does not stop the test, and the pixels may then be empty.
    EXPECT_TRUE(w.Capture(p.rgba, p.w, p.h, error)) << error;
    return p;
  }
  Pixels Capture() { return Capture(*window); }

  testing::TestPlatform test;
  ComponentRegistry registry;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<SdlWindow> window;
};

// What a capture shows where nothing is drawn; the blended colours expected below are worked out
// from it.
const Rgba kBackground{244, 246, 248, 255};

TEST_F(WindowRenderTest, PanelsFillTheirRectanglesWithRoundedCornersAndTurns) {
  ASSERT_NE(window, nullptr);
  Show(R"({"name": "red", "kind": "panel", "rect": [100, 100, 400, 200], "color": "#FF0000"},
          {"name": "round", "kind": "panel", "rect": [600, 100, 400, 200], "color": "#00FF00", "radius": 60},
          {"name": "clear", "kind": "panel", "rect": [100, 400, 400, 200], "color": "#0000FF00"},
          {"name": "half", "kind": "panel", "rect": [600, 400, 400, 200], "color": "#00000080"},
          {"name": "turned", "kind": "image", "rect": [200, 900, 600, 100], "color": "#0000FF", "rotation": 90},
          {"name": "off", "kind": "panel", "rect": [100, 1500, 400, 200], "color": "#FF0000", "shown": false})");
  const Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(300, 200), {255, 0, 0, 255}));
  // Window pixel (52, 52), two pixels inside the corner at (50, 50).
  EXPECT_TRUE(Near(p.At(104, 104), {255, 0, 0, 255}));      // a square corner
  EXPECT_TRUE(Near(p.At(800, 200), {0, 255, 0, 255}));
  // Window pixel (303, 53). The radius of 60 is 30 pixels here, centred on (330, 80), and this
  // point lies about 37 pixels from that centre, so it is outside the arc.
  EXPECT_TRUE(Near(p.At(606, 106), kBackground));           // cut off by the rounded corner
  EXPECT_TRUE(Near(p.At(300, 500), kBackground));           // alpha 0 draws nothing
  // Alpha 0x80 is 128 of 255, which leaves 127/255 of the background: 244, 246 and 248 become
  // about 122, 123 and 124. The wider tolerance leaves room for rounding in the blend.
  EXPECT_TRUE(Near(p.At(800, 500), {122, 123, 124, 255}, 12));  // half black over the background
  // The bar turns about its centre (500, 950), so its 600 by 100 becomes x 450 to 550 and y 650 to
  // 1250, which holds this point.
  EXPECT_TRUE(Near(p.At(500, 700), {0, 0, 255, 255}));      // the turned bar stands upright
  EXPECT_TRUE(Near(p.At(250, 950), kBackground));           // where it lay before the turn
  EXPECT_TRUE(Near(p.At(300, 1600), kBackground));
}

TEST_F(WindowRenderTest, ListRowsAreCutAtTheirContainer) {
  ASSERT_NE(window, nullptr);
  // The container spans y 100 to 350, while its three stacked rows fill 100 to 400, so the last 50
  // units of the third row must be cut.
  Scene& s = Show(R"({"name": "rows", "kind": "panel", "rect": [100, 100, 800, 250], "stack": 0, "children": [
                       {"name": "a", "kind": "panel", "rect": [0, 0, 800, 100], "color": "#FF0000"},
                       {"name": "b", "kind": "panel", "rect": [0, 0, 800, 100], "color": "#00FF00"},
                       {"name": "c", "kind": "panel", "rect": [0, 0, 800, 100], "color": "#0000FF"}]})");
  Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(500, 150), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(p.At(500, 250), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(p.At(500, 320), {0, 0, 255, 255}));  // the third row's top half
  EXPECT_TRUE(Near(p.At(500, 380), kBackground));       // its bottom half is cut off
  // Changed on the live scene without attaching it again: the next capture must pick it up. A
  // scroll of 100 is one row, so the second row moves to y 100 and the third to y 200.
  s.Find("rows")->stack.scroll = 100;
  p = Capture();
  EXPECT_TRUE(Near(p.At(500, 150), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(p.At(500, 250), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(p.At(500, 120), {0, 255, 0, 255}));  // the first row, scrolled out, is gone
}

TEST_F(WindowRenderTest, LabelsAlignEachLineAndKeepLineFeeds) {
  ASSERT_NE(window, nullptr);
  Show(R"({"name": "left", "kind": "label", "rect": [0, 100, 1080, 100], "text": "MMM", "align": "left"},
          {"name": "centre", "kind": "label", "rect": [0, 300, 1080, 100], "text": "MMM", "align": "center"},
          {"name": "right", "kind": "label", "rect": [0, 500, 1080, 100], "text": "MMM", "align": "right"},
          {"name": "lines", "kind": "label", "rect": [0, 700, 1080, 300], "text": "MMM\nMMM", "fontSize": 60})");
  const Pixels p = Capture();
  struct Case {
    // The top of the label's band, which is 100 high.
    float y;
    float from, to;  // the layout columns where the text must lie
  } cases[] = {{100, 0, 360}, {300, 360, 720}, {500, 720, 1080}};
  // Each label is as wide as the layout, so its text must lie wholly in the left, middle or right
  // third.
  for (const Case& c : cases) {
    EXPECT_GT(p.DarkIn(c.from, c.y, c.to - c.from, 100), 50) << c.y;
    // The strips on both sides of the third must be clean. For the left label the first strip has
    // no width and counts zero.
    EXPECT_EQ(p.DarkIn(0, c.y, c.from, 100) + p.DarkIn(c.to, c.y, 1080 - c.to, 100), 0) << c.y;
  }
  // Two lines, one above the middle of the label and one below, with a gap between.
  EXPECT_GT(p.DarkIn(0, 700, 540, 140), 50);
  EXPECT_GT(p.DarkIn(0, 860, 540, 140), 50);
  // The label runs from 700 to 1000, so its middle is 850; these 8 units around it must be free of
  // ink for the two lines to be apart.
  EXPECT_EQ(p.DarkIn(0, 846, 1080, 8), 0);
}

TEST_F(WindowRenderTest, BoldMarkupDrawsBoldAndIsNotDrawnItself) {
  ASSERT_NE(window, nullptr);
  Show(R"({"name": "plain", "kind": "label", "rect": [0, 100, 1080, 100], "text": "HHHH"},
          {"name": "marked", "kind": "label", "rect": [0, 300, 1080, 100], "text": "<b>HHHH</b>"},
          {"name": "bold", "kind": "label", "rect": [0, 500, 1080, 100], "text": "HHHH", "bold": true},
          {"name": "mixed", "kind": "label", "rect": [0, 700, 1080, 100], "text": "HH<b>HH</b>"})");
  const Pixels p = Capture();
  const int plain = p.DarkIn(0, 100, 1080, 100);
  const int marked = p.DarkIn(0, 300, 1080, 100);
  const int bold = p.DarkIn(0, 500, 1080, 100);
  const int mixed = p.DarkIn(0, 700, 1080, 100);
  // Bold strokes must add more than a quarter to the ink, so markup that was merely dropped would
  // fail here.
  EXPECT_GT(marked, plain * 5 / 4);
  // Markup and the label's own bold setting must give nearly the same ink: within a twentieth,
  // plus two pixels for small counts.
  EXPECT_NEAR(marked, bold, bold / 20 + 2);
  EXPECT_GT(mixed, plain);
  // With half its letters bold, the mixed label must fall strictly between the plain and the fully
  // bold one.
  EXPECT_LT(mixed, marked);
  // The tags take no room: the marked text is as wide as the bold one.
  const auto [mf, ml] = p.DarkColumns(300, 100);
  const auto [bf, bl] = p.DarkColumns(500, 100);
  EXPECT_NEAR(ml - mf, bl - bf, 2);
}

TEST_F(WindowRenderTest, BoldTextsAreMeasuredAsDrawnSoAlignedInkMeetsItsEdge) {
  ASSERT_NE(window, nullptr);
  // Long bold texts: an error per glyph grows with the length.
  Show(R"({"name": "right", "kind": "label", "rect": [0, 100, 1080, 100], "fontSize": 40, "bold": true, "align": "right",
           "text": "HHHHHHHHHHHHHHHHHHHHHHHH"},
          {"name": "centre", "kind": "label", "rect": [0, 300, 1080, 100], "fontSize": 40, "bold": true,
           "align": "center", "text": "HHHHHHHHHHHHHHHHHHHHHHHH"},
          {"name": "mixed", "kind": "label", "rect": [0, 500, 1080, 100], "fontSize": 40, "align": "right",
           "text": "HHHHHHHH<b>HHHHHHHHHHHHHHHH</b>"})");
  const Pixels p = Capture();
  const auto [rf, rl] = p.DarkColumns(100, 100);
  // Two columns of slack allow for the blank margin that a glyph carries at its side.
  EXPECT_GE(rl, 540 - 1 - 2);  // window columns: the label's right edge is column 539
  const auto [cf, cl] = p.DarkColumns(300, 100);
  // The blank columns left of the ink (cf) must match those to its right (539 - cl): ink from
  // column 60 to 479 leaves 60 on each side.
  EXPECT_NEAR(cf, 539 - cl, 2);
  const auto [mf, ml] = p.DarkColumns(500, 100);
  EXPECT_GE(ml, 540 - 1 - 2);
}

TEST_F(WindowRenderTest, RunsOfTwoFontsAreEachPlacedByWhatTheyDraw) {
  ASSERT_NE(window, nullptr);
  const std::string serif = Font("DejaVu Serif");  // no Hebrew letters
  const std::string sans = Font("DejaVu Sans");
  // The serif font is the main one, so each Hebrew run switches to the sans font and each Latin
  // run switches back, giving six runs in the label.
  auto two_fonts = OpenWindow(serif, sans);
  ASSERT_NE(two_fonts, nullptr);
  // Hebrew from the fallback between Latin runs, bold and plain, right-aligned.
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  for (bool bold : {false, true}) {
    Show(std::string(R"({"name": "he", "kind": "label", "rect": [0, 100, 1080, 100], "fontSize": 40, "align": "right", "bold": )") +
         (bold ? "true" : "false") + R"(, "text": "HHHH )" + hebrew + " HHHH " + hebrew + " HHHH " + hebrew + R"("})");
    // Needed on each pass, because Show has just replaced the scene this window was attached to.
    two_fonts->Attach(*scene, &test.resources);
    const Pixels p = Capture(*two_fonts);
    const auto [first, last] = p.DarkColumns(100, 100);
    EXPECT_GE(last, 540 - 1 - 2) << bold;
    // Each run starts where the one before it ends, so the ink is as wide as
    // the measurer says at the window's font size (half the layout's).
    std::string error;
    auto measurer = TtfMeasurer::Open(serif, sans, error);
    ASSERT_NE(measurer, nullptr) << error;
    const std::string text = "HHHH " + hebrew + " HHHH " + hebrew + " HHHH " + hebrew;
    // The size is 20 because the layout's 40 is halved in this window. Both end columns belong to
    // the ink, hence the + 1, and 3 pixels are allowed for the blank margins of the outer glyphs.
    EXPECT_NEAR(float(last - first + 1), measurer->PreferredWidth(text, 20, bold), 3) << bold;
  }
}

TEST_F(WindowRenderTest, TooLongTextsWrapAtSpacesUnlessHebrewAndShrinkOtherwise) {
  ASSERT_NE(window, nullptr);
  Show(R"({"name": "latin", "kind": "label", "rect": [100, 100, 500, 300], "text": "MMMM MMMM MMMM MMMM MMMM"},
          {"name": "word", "kind": "label", "rect": [100, 500, 300, 100], "text": "MMMMMMMMMMMM"})");
  const Pixels p = Capture();
  // Covers everything from the label's right edge at 600 to the layout's at 1080.
  EXPECT_EQ(p.DarkIn(600, 100, 480, 300), 0);  // nothing beyond the label's right edge
  // Two lines around the middle of the label, with a gap where one line would lie.
  EXPECT_GT(p.DarkIn(100, 150, 500, 90), 30);
  // The label's middle is at y 250: the band before this one ends at 240 and this one starts at
  // 258, so ink in both means text above and below the middle.
  EXPECT_GT(p.DarkIn(100, 258, 500, 40), 30);
  // A single word has no space to wrap at, so it can keep inside its 300 units only by shrinking.
  EXPECT_EQ(p.DarkIn(400, 500, 680, 100), 0);  // the long word is drawn smaller
  EXPECT_GT(p.DarkIn(100, 500, 300, 100), 30);
}

TEST_F(WindowRenderTest, HebrewTakesGlyphsFromTheFallbackFontMeasuredAsTheMeasurerDoes) {
  ASSERT_NE(window, nullptr);
  const std::string serif = Font("DejaVu Serif");  // no Hebrew letters
  const std::string sans = Font("DejaVu Sans");
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12";  // "shalom 12"
  std::string error;
  auto measurer = TtfMeasurer::Open(serif, sans, error);
  ASSERT_NE(measurer, nullptr) << error;
  auto with_fallback = OpenWindow(serif, sans);
  // The same main font with no fallback, to show that the fallback is what makes the difference.
  auto without = OpenWindow(serif, "");
  ASSERT_NE(with_fallback, nullptr);
  ASSERT_NE(without, nullptr);

  const std::string label = R"({"name": "he", "kind": "label", "rect": [0, 100, 1080, 200], "fontSize": 80, "text": ")" +
                            hebrew + R"("})";
  Show(label);
  with_fallback->Attach(*scene, &test.resources);
  without->Attach(*scene, &test.resources);
  const Pixels a = Capture(*with_fallback);
  const Pixels b = Capture(*without);
  // The fixture's window uses the sans font alone, and Show has already attached the scene to it.
  // It serves as the reference for how much ink the Hebrew should have; the digits differ, as the
  // other windows take them from the serif font.
  const Pixels sans_only = Capture(*window);
  // Drawn with the fallback's glyphs, the Hebrew looks as in the font that has them.
  EXPECT_NEAR(a.DarkIn(0, 100, 1080, 200), sans_only.DarkIn(0, 100, 1080, 200), sans_only.DarkIn(0, 100, 1080, 200) / 8);
  EXPECT_NE(a.rgba, b.rgba);
  // The width is the measurer's; nothing reorders the characters.
  SDL_Renderer* renderer = with_fallback->renderer();
  // Uses the renderer of with_fallback, so that window must outlive it; being declared later, the
  // text object is destroyed first.
  auto text = SdlText::Open(renderer, serif, sans, error);
  ASSERT_NE(text, nullptr) << error;
  // The widths must agree to within float rounding at each size, plain and bold: a layout measured
  // by one and drawn by the other would otherwise drift.
  for (int size : {40, 57, 96}) {
    for (bool bold : {false, true}) {
      EXPECT_FLOAT_EQ(text->LineWidth(hebrew, size, bold), measurer->PreferredWidth(hebrew, size, bold)) << size;
    }
  }
  // Guards against the widths above agreeing only because both sides ignore the fallback.
  EXPECT_NE(text->LineWidth(hebrew, 40, false), SdlText::Open(renderer, serif, "", error)->LineWidth(hebrew, 40, false));
}

TEST(FontFacesTest, BoldTakesTheFamilysBoldFace) {
  const std::string sans = Font("DejaVu Sans");
  const std::string bold = BoldFaceOf(sans);
  EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
  // An empty string is the answer for "no bolder face", and also for a file that does not exist.
  EXPECT_EQ(BoldFaceOf(bold), "");  // a bold face has no bolder one
  EXPECT_EQ(BoldFaceOf("/no/such/font.ttf"), "");
  // This test has no window to start SDL_ttf for it, so it starts the library itself unless
  // another test already has. TTF_Init returns 0 on success.
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  TTF_Font* font = OpenFontFace(sans, 40, true);
  ASSERT_NE(font, nullptr);
  // The style name comes from the font file, so it tells a real bold face from a regular one
  // thickened by SDL_ttf.
  EXPECT_STREQ(TTF_FontFaceStyleName(font), "Bold");  // the face itself, not drawn-on bold
  TTF_CloseFont(font);
}

TEST(TtfMeasurerTest, MeasuresMarkupAsTheWindowDrawsIt) {
  std::string error;
  auto measurer = TtfMeasurer::Open(Font("DejaVu Sans"), "", error);
  ASSERT_NE(measurer, nullptr) << error;
  // Serves twice: as the width that the bolder text must exceed, and as the wider line of the
  // two-line text.
  const float plain = measurer->PreferredWidth("washes 12", 40, false);
  const float bold12 = measurer->PreferredWidth("12", 40, true);
  // The trailing space belongs to this part; without it the sum with the bold digits would fall
  // short by one space.
  const float washes = measurer->PreferredWidth("washes ", 40, false);
  // The tags take no room; what they mark is measured bold.
  EXPECT_FLOAT_EQ(measurer->PreferredWidth("washes <b>12</b>", 40, false), washes + bold12);
  EXPECT_GT(measurer->PreferredWidth("washes <b>12</b>", 40, false), plain);
  // Each line is measured apart, and the widest counts.
  EXPECT_FLOAT_EQ(measurer->PreferredWidth("<b>12</b>\nwashes 12", 40, false), plain);
  // A bold label is bold whatever the markup says.
  EXPECT_FLOAT_EQ(measurer->PreferredWidth("<b>washes</b> 12", 40, true), measurer->PreferredWidth("washes 12", 40, true));
}

TEST_F(WindowRenderTest, FieldsShowTextPlaceholderMasksAndTheFocusRing) {
  ASSERT_NE(window, nullptr);
  Scene& s = Show(R"(
    {"name": "user", "kind": "input", "rect": [100, 100, 880, 150], "color": "#FFFFFF",
     "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1], "offsets": [20, 0, -20, 0]},
                  {"name": "Placeholder", "kind": "label", "anchors": [0, 0, 1, 1], "offsets": [20, 0, -20, 0],
                   "text": "Name", "textColor": "#00000000"}]},
    {"name": "pass", "kind": "input", "rect": [100, 400, 880, 150], "color": "#FFFFFF", "contentType": "password",
     "children": [{"name": "Text", "kind": "label", "anchors": [0, 0, 1, 1], "offsets": [20, 0, -20, 0]}]})");
  Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(500, 175), {255, 255, 255, 255}));
  // The placeholder's colour is black with alpha 0, so if alpha were ignored its letters would
  // show up here as dark pixels.
  EXPECT_EQ(p.DarkIn(100, 100, 880, 150), 0);  // an invisible placeholder, no text
  ASSERT_TRUE(s.TypeInto(*s.Find("user"), "driver"));
  ASSERT_TRUE(s.TypeInto(*s.Find("pass"), "abc"));
  // Typing must not leave a field being edited, since the next capture expects no focus ring.
  s.EndEdit();
  p = Capture();
  // Looks only at the left half of the field, so centred or right-aligned text would not be
  // enough.
  EXPECT_GT(p.DarkIn(100, 100, 440, 150), 50);  // left-aligned text
  EXPECT_GT(p.DarkIn(100, 400, 440, 150), 10);  // the masks
  EXPECT_FALSE(Near(p.At(102, 175), {29, 78, 216, 255}, 30));
  s.Focus(s.Find("user"));
  p = Capture();
  // Window row 51, just inside the field's top edge at row 50. The other field is probed at the
  // same place and must have no ring.
  EXPECT_TRUE(Near(p.At(500, 102), {29, 78, 216, 255}, 30));  // the ring on the focused field's edge
  EXPECT_FALSE(Near(p.At(500, 402), {29, 78, 216, 255}, 30));
}

TEST_F(WindowRenderTest, AnOpenDropDownListLiesOverEverythingWithTheChosenRowMarked) {
  ASSERT_NE(window, nullptr);
  Scene& s = Show(R"(
    {"name": "kind", "kind": "dropdown", "rect": [100, 100, 880, 120], "color": "#EEF1F2", "options": ["one", "two", "three"],
     "value": 1, "children": [{"name": "Label", "kind": "label", "anchors": [0, 0, 1, 1], "align": "center"}]},
    {"name": "below", "kind": "panel", "rect": [0, 200, 1080, 600], "color": "#FF0000"})");
  Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(540, 400), {255, 0, 0, 255}));
  // Which list is open is kept in the window's view and not in the scene, so it is set here
  // directly in place of a click.
  window->view().open_dropdown = s.Find("kind");
  p = Capture();
  // The row positions come from the layout function, so the test does not depend on where the list
  // is put.
  const DropdownListLayout list = LayOutDropdownList(window->view(), s, *s.Find("kind"));
  ASSERT_EQ(list.rows.size(), 3u);
  // The value 1 counts from zero, so the chosen entry is "two", the second row.
  const ScreenRect& chosen = list.rows[1];
  const ScreenRect& other = list.rows[2];
  EXPECT_TRUE(Near(p.At(chosen.x + 60, chosen.y + 10), {219, 234, 254, 255}));
  EXPECT_TRUE(Near(p.At(other.x + 60, other.y + 10), {255, 255, 255, 255}));
  EXPECT_GT(p.DarkIn(other.x, other.y, other.w, other.h), 20);  // the entry's text
  EXPECT_FALSE(Near(p.At(540, 900), {255, 0, 0, 255}));  // the rest of the screen is dimmed
}

TEST_F(WindowRenderTest, TogglesButtonsAndTheCameraPicture) {
  ASSERT_NE(window, nullptr);
  Texture frame(4, 4);
  for (int i = 0; i < 16; ++i) {
    // Four bytes to a pixel, red first and alpha last.
    frame.MutableBytes()[i * 4] = 255;
    frame.MutableBytes()[i * 4 + 3] = 255;
  }
  frame.Apply();
  Scene& s = Show(R"(
    {"name": "on", "kind": "toggle", "rect": [100, 100, 200, 200], "isOn": true},
    {"name": "off", "kind": "toggle", "rect": [400, 100, 200, 200]},
    {"name": "go", "kind": "button", "rect": [100, 400, 880, 200], "color": "#1D4ED8"},
    {"name": "camera", "kind": "picture", "rect": [100, 700, 880, 500], "color": "#101418"})");
  Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(150, 150), {29, 78, 216, 255}, 30));   // the checked box
  EXPECT_FALSE(Near(p.At(450, 150), {29, 78, 216, 255}, 30));
  EXPECT_TRUE(Near(p.At(540, 500), {29, 78, 216, 255}));
  // Without a picture the object shows its own colour, #101418, which is 16, 20, 24.
  EXPECT_TRUE(Near(p.At(540, 950), {16, 20, 24, 255}));      // no picture yet
  window->view().pressed = s.Find("go");
  s.Find("camera")->picture = &frame;
  p = Capture();
  const Rgba pressed = p.At(540, 500);
  // The button's blue is 0xD8, or 216; while held it must drop by more than 20, so a barely
  // visible change does not pass.
  EXPECT_LT(pressed.b, 216 - 20);                            // darker while held
  EXPECT_TRUE(Near(p.At(540, 950), {255, 0, 0, 255}));
  for (int i = 0; i < 16; ++i) {
    frame.MutableBytes()[i * 4] = 0;
    // Red was set to 0 and blue is now 255, with alpha left as it was: the bytes are blue, but the
    // window must go on showing the red ones until Apply is called.
    frame.MutableBytes()[i * 4 + 2] = 255;
  }
  p = Capture();
  EXPECT_TRUE(Near(p.At(540, 950), {255, 0, 0, 255}));       // not applied yet
  frame.Apply();
  p = Capture();
  EXPECT_TRUE(Near(p.At(540, 950), {0, 0, 255, 255}));
  // The frame is a local and dies at the end of this test, while the scene lives on in the
  // fixture, so the scene must not keep pointing at it.
  s.Find("camera")->picture = nullptr;
}

TEST_F(WindowRenderTest, SpritesComeFromTheResourcesAndAMissingOneIsReported) {
  ASSERT_NE(window, nullptr);
  const std::filesystem::path folder = testing::MakeTempFolder();
  std::filesystem::create_directories(folder / "images");
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha on every machine.
  SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 200, 0, 255));
  ASSERT_EQ(IMG_SavePNG(green, (folder / "images" / "green.png").c_str()), 0);
  SDL_FreeSurface(green);
  DirectoryResources resources(folder.string());
  // Built by hand because Show would attach the fixture's resources, and this test needs its own
  // folder. The JSON names no reference size, so the points below rely on the default matching the
  // 1080 by 1920 layout.
  scene = std::make_unique<Scene>(test.platform, registry);
  ASSERT_TRUE(LoadScene(*scene, R"({"objects": [
      {"name": "icon", "kind": "image", "rect": [100, 100, 300, 300], "sprite": "green.png"},
      {"name": "tinted", "kind": "image", "rect": [500, 100, 300, 300], "sprite": "../../green.png", "color": "#FFFFFF80"},
      {"name": "lost", "kind": "image", "rect": [100, 500, 300, 300], "sprite": "missing.png", "color": "#FF0000"}]})")
                  .empty());
  window->Attach(*scene, &resources);
  const Pixels p = Capture();
  EXPECT_TRUE(Near(p.At(250, 250), {0, 200, 0, 255}));
  // Half of the background plus half of the green: 244 and 248 fall to about 122 and 124, and
  // green is 246 * 127/255 + 200 * 128/255, about 223.
  EXPECT_TRUE(Near(p.At(650, 250), {122, 223, 124, 255}, 12));  // half see-through; only the file name counts
  EXPECT_TRUE(Near(p.At(250, 650), {255, 0, 0, 255}));          // its colour instead
  // Exactly one, so the two images that exist must not have been reported.
  ASSERT_EQ(window->problems().size(), 1u);
  EXPECT_NE(window->problems()[0].find("missing.png"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST_F(WindowRenderTest, AScreenshotIsAPngOfTheWindowAsDrawn) {
  ASSERT_NE(window, nullptr);
  Show(R"({"name": "red", "kind": "panel", "rect": [0, 0, 540, 1920], "color": "#FF0000"})");
  const std::filesystem::path folder = testing::MakeTempFolder();
  const std::string file = (folder / "shot.png").string();
  std::string error;
  ASSERT_TRUE(window->Screenshot(file, error)) << error;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // A PNG may load in another pixel format, for instance without alpha, and the reader below needs
  // four bytes to a pixel.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 540);
  EXPECT_EQ(rgba->h, 960);
  auto at = [&](int x, int y) {
    // Takes window pixels and not layout points, unlike Pixels::At. Rows are stepped by the pitch,
    // since a surface may pad them beyond w * 4.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  // The panel covers half of the layout's width, which is window columns 0 to 269; column 400 is
  // therefore bare background.
  EXPECT_TRUE(Near(at(100, 500), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(at(400, 500), kBackground));
  // Checked on its own because Near ignores alpha: the saved picture must be opaque.
  EXPECT_EQ(at(400, 500).a, 255);
  SDL_FreeSurface(rgba);
  // A folder that does not exist must give false and a message; it is not created on the way.
  EXPECT_FALSE(window->Screenshot((folder / "no" / "such" / "folder.png").string(), error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(folder);
}

// The shipped screen, once every component it names is in place.
TEST_F(WindowRenderTest, TheShippedLoginScreenShowsItsFieldsAndLabels) {
  ASSERT_NE(window, nullptr);
  Application app(test.platform, test.build);
  const auto problems = app.Start();
  // The test is skipped, not failed, if the screen can't be loaded, so a skip in the results means
  // that nothing below was checked.
  if (!problems.empty()) GTEST_SKIP() << "the shipped screen does not load yet: " << problems.front();
  app.Frame();
  window->Attach(app.scene(), &test.resources);
  Scene& s = app.scene();
  SceneObject* login = s.Find("loginscreen");
  SceneObject* user = s.Find("loginusername");
  SceneObject* pass = s.Find("loginpassword");
  ASSERT_TRUE(login && user && pass);
  ASSERT_TRUE(login->ShownInTree());
  ASSERT_TRUE(s.TypeInto(*user, "driver"));
  ASSERT_TRUE(s.TypeInto(*pass, "secret"));
  s.EndEdit();
  // Runs the application once more after the typing, so that the capture shows the screen as it
  // stands after that frame.
  app.Frame();
  const Pixels p = Capture();
  for (SceneObject* field : {user, pass}) {
    const ScreenRect r = field->ResolvedRect();
    // A point 8 units in from the left edge at half height, where the field's own colour must show
    // with no text over it.
    EXPECT_TRUE(Near(p.At(r.x + 8, r.y + r.h / 2), field->color)) << field->name();
    const ScreenRect t = field->input.text_label->ResolvedRect();
    EXPECT_GT(p.DarkIn(t.x, t.y, t.w, t.h), 20) << field->name() << " shows its text";
  }
  // Every shown label with a text draws something in its rectangle.
  auto under_login = [&](const SceneObject& o) {
    // Starts at the object itself, so the login screen counts as being under itself, and climbs
    // until the parents run out.
    for (const SceneObject* at = &o; at; at = at->parent()) {
      if (at == login) return true;
    }
    return false;
  };
  int labels = 0;
  ForEachDrawn(s, [&](SceneObject& o, const Affine& world, const ScreenRect*) {
    // Turned or scaled labels are left out because ResolvedRect is compared with the pixels
    // directly, without applying the world transform.
    if (o.kind() != ObjectKind::Label || o.text().empty() || !world.IsIdentity() || !under_login(o)) return;
    const ScreenRect r = o.ResolvedRect();
    // The corner pixel stands for what lies behind the text, which works for light text on dark as
    // well as dark on light, where DarkIn would not.
    const Rgba background = p.At(r.x + 1, r.y + 1);
    int differing = 0;
    // Steps of two layout units visit each window pixel about once.
    for (float y = r.y; y < r.y + r.h; y += 2) {
      for (float x = r.x; x < r.x + r.w; x += 2) differing += Near(p.At(x, y), background, 40) ? 0 : 1;
    }
    EXPECT_GT(differing, 4) << o.name() << " \"" << o.text() << "\"";
    ++labels;
  });
  // Without this the test would pass even if the filter above let no label through.
  EXPECT_GT(labels, 3);
}

TEST_F(WindowRenderTest, EveryImageTheShippedScreenNamesIsInTheResources) {
  const auto text = test.resources.ReadText("screen");
  ASSERT_TRUE(text.has_value());
  // With false as the last argument a syntax error does not throw but gives a discarded value,
  // which the next line checks.
  const nlohmann::json screen = nlohmann::json::parse(*text, nullptr, false);
  ASSERT_FALSE(screen.is_discarded());
  int sprites = 0;
  // An explicit stack of pointers into the parsed document, which stays unchanged while they are
  // in use. The order of the visits does not matter.
  std::vector<const nlohmann::json*> stack{&screen};
  while (!stack.empty()) {
    // Popping removes only the pointer; the value it refers to stays in the document, so the
    // reference remains good.
    const nlohmann::json& at = *stack.back();
    stack.pop_back();
    if (at.is_object() && at.contains("sprite") && at["sprite"].is_string()) {
      const std::string file = at["sprite"].get<std::string>();
      SDL_Surface* image = IMG_Load(test.resources.PathOf(file).c_str());
      EXPECT_NE(image, nullptr) << file << ": " << IMG_GetError();
      // SDL_FreeSurface accepts null, so a failed load needs no branch and the walk goes on to
      // report the other missing images too.
      SDL_FreeSurface(image);
      ++sprites;
    }
    // True for arrays and objects; for an object the loop runs over its values, so sprites are
    // found at any depth.
    if (at.is_structured()) {
      for (const auto& child : at) stack.push_back(&child);
    }
  }
  // Guards against passing because the walk found no sprite at all.
  EXPECT_GT(sprites, 0);
}

}  // namespace
}  // namespace zw
