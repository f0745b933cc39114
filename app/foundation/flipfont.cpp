// flipfont as a component on an input field: the typed text in display
// order, fitted into the field, with a blinking cursor of its own.
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/flipfont.h"

#include "foundation/rtl_text_utf8.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/text_measurer.h"

namespace zw {

namespace {

// The timer drops back to 0 once it passes this value, so the cursor is on for the first 1.0 s and
// off for about 0.5 s.
constexpr float kBlinkCycle = 1.5f;       // seconds
constexpr float kCursorShownFor = 1.0f;   // seconds of each cycle
// Share of the label's width that typed text may fill: a label 400 units wide takes text up to
// 364.
constexpr float kFittedWidthShare = 0.91f;

// An object with the right name but of another kind counts as not found, so callers can use the
// result as a label without checking it again.
SceneObject* LabelNamed(SceneObject& under, std::string_view name) {
  SceneObject* found = under.FindInChildren(name);
  return found && found->kind() == ObjectKind::Label ? found : nullptr;
}

}  // namespace

const FieldTable& flipfont::StaticFields() {
  static const FieldTable table = FieldTable()
                                      .Add("myText", &flipfont::myText)
                                      .Add("myPlaceholder", &flipfont::myPlaceholder)
                                      .Add("myDouble", &flipfont::myDouble)
                                      .Add("onlyplaceholder", &flipfont::onlyplaceholder)
                                      .Add("ipf", &flipfont::ipf)
                                      .Add("specialinput", &flipfont::specialinput)
                                      .Add("specialcursor", &flipfont::specialcursor);
  return table;
}

const HandlerTable& flipfont::StaticHandlers() {
  static const HandlerTable table =
      HandlerTable().Add("MyFieldChange", &flipfont::MyFieldChange).Add("FieldChange", &flipfont::FieldChange);
  return table;
}

void flipfont::Created() {
  if (!onlyplaceholder) FindPointers();
  // The placeholder is converted once, here; converting it again would start from text already in
  // display order.
  if (myPlaceholder) myPlaceholder->SetText(Reverse(myPlaceholder->text(), nullptr, true));
}

void flipfont::Enabled() {
  if (!onlyplaceholder) FindPointers();
}

void flipfont::FindPointers() {
  // Runs at creation and at every enabling. A pointer that is already set, by the screen
  // description or an earlier call, ends the search, and `myDouble` is then not looked up either.
  if (myText || myPlaceholder) return;
  myText = LabelNamed(object(), "Text");
  myDouble = LabelNamed(object(), "Text2");
  if (!myText) return;
  if (!myDouble) {
    scene().startup_problems.push_back("flipfont on \"" + object().name() +
                                       "\": it hides the label \"Text\" but has no label \"Text2\" to show "
                                       "the typed text in display order");
  }
  myText->SetShown(false);
}

void flipfont::Update() {
  if (!onlyplaceholder) MirrorFieldText();
  blinkTimer += static_cast<float>(time().delta);
  if (blinkTimer > kBlinkCycle) blinkTimer = 0;
  if (specialcursor) DrawCursor();
}

void flipfont::MirrorFieldText() {
  // `myDouble` stays null when the label "Text2" was not found, and nothing is mirrored then.
  if (!myDouble || object().kind() != ObjectKind::InputField) return;
  const std::string& field_text = object().FieldText();
  // Compares logical text with logical text, so the conversion runs only in frames where the field
  // changed. The initial "xtest" differs from an empty field, so that one is mirrored too.
  if (field_text == lastcheckedtext) return;
  myDouble->SetText(Reverse(field_text, nullptr, true));
  lastcheckedtext = field_text;
}

void flipfont::DrawCursor() {
  if (!myText) return;
  // Most frames the label already shows the cursor as it should be: nothing
  // is copied then.
  const std::string& shown = myText->text();
  const bool cursor_on = ipf && ipf->input.focused && blinkTimer < kCursorShownFor;
  const auto bars = std::count(shown.begin(), shown.end(), '|');
  if (!cursor_on && bars == 0) return;
  if (cursor_on && bars == 1) {
    // The cursor stands where typing continues: after the last character for text without Hebrew
    // ("ab|"), before the first for Hebrew, whose logical end is on the left. A lone "|" counts as
    // the empty text and is tested at the front.
    const bool at_end = CountHebrew(shown) == 0 && shown.size() > 1;
    if (at_end ? shown.back() == '|' : shown.front() == '|') return;
  }
  // `shown` refers to the label's own text, so the edit is made on a copy.
  std::string text = shown;
  std::erase(text, '|');
  if (cursor_on) {
    if (CountHebrew(text) == 0 && !text.empty()) {
      text.push_back('|');
    } else {
      text.insert(text.begin(), '|');
    }
  }
  myText->SetText(std::move(text));
}

void flipfont::MyFieldChange() {
  if (!myText || !ipf) return;
  if (!specialinput) {
    myText->SetText(Reverse(ipf->FieldText(), nullptr, true));
    return;
  }
  const float limit = kFittedWidthShare * myText->RectWidth();
  const TextMeasurer* measurer = platform().measurer;
  // A view into the field's text: shortening it below changes what the label shows, not what the
  // field holds.
  std::string_view typed = ipf->FieldText();
  for (;;) {
    myText->SetText(Reverse(typed, nullptr, true));
    // Without a measurer nothing is too wide; an empty text is as short as it gets.
    if (!measurer || typed.empty()) break;
    if (measurer->PreferredWidth(myText->text(), myText->label.font_size, myText->label.bold) <= limit) break;
    // Drops one whole character from the logical start, so the most recently typed part stays
    // visible and no UTF-8 sequence is cut in two.
    typed.remove_prefix(rtl::CharacterAt(typed, 0).length);
  }
}

void flipfont::FieldChange() {}

void flipfont::ResetForNewRun() { forcedwidth = 600; }

}  // namespace zw
