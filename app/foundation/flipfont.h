// Right-to-left text. Labels and input fields lay characters out strictly
// left to right, so Hebrew texts (stored, received and typed in logical
// order) are put into display order here: `Reverse` reverses Hebrew and the
// punctuation between Hebrew letters, keeps runs of Latin letters, digits and
// other signs in their order, aligns a label, and breaks long Hebrew texts
// into lines from their logical end (`InverseFindLineBreaks`).
//
// As a component on an input field, `flipfont` shows what is typed in display
// order, fits it into the field and draws its own blinking cursor.
//
// Texts are UTF-8 and handled by code points; a byte that is not part of a
// valid UTF-8 sequence is kept as it is, as one character of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/field_table.h"
#include "platform/handler_table.h"

namespace zw {

class SceneObject;

class flipfont : public Component {
  ZW_COMPONENT("flipfont")

 public:
  // Line width of InverseFindLineBreaks in the label's layout units. A caller
  // that changes it sets it back to 600 right after its Reverse call.
  static int forcedwidth;

  // Set by the screen description.
  SceneObject* myText = nullptr;         // label showing the field's text in display order
  SceneObject* myPlaceholder = nullptr;  // the field's placeholder label
  SceneObject* myDouble = nullptr;       // second label mirroring the field's text
  bool onlyplaceholder = false;          // only the placeholder is converted
  SceneObject* ipf = nullptr;            // the input field read by the cursor and MyFieldChange
  bool specialinput = false;             // MyFieldChange fits the text into myText's width
  bool specialcursor = false;            // draw a blinking "|" into myText

  // Component state.
  std::string lastcheckedtext = "xtest";  // field text last mirrored into myDouble
  float blinkTimer = 0;                   // seconds into the 1.5 s blink cycle

  static const FieldTable& StaticFields();
  const FieldTable* Fields() const override { return &StaticFields(); }
  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // `s` (logical order) in display order. When `mytext` is given it is
  // aligned middle-right for a text with Hebrew, middle-left otherwise, and,
  // unless `nolinebreak`, a Hebrew text is broken into lines measured on it
  // (its text is overwritten while measuring; the caller sets it afterwards).
  // A text with line feeds is converted (and broken) line by line, its lines
  // kept in their order.
  static std::string Reverse(std::string_view s, SceneObject* mytext, bool nolinebreak);
  // `txt` (display order) with line feeds inserted so that each line fits
  // `forcedwidth`, measured on the label `t`; lines are filled from the
  // logical end and stacked in reverse. The result ends with a line feed when
  // no break was needed. Overwrites `t`'s text.
  static std::string InverseFindLineBreaks(std::string_view txt, SceneObject* t);

  // One line (no line feed) of normalised text in display order: Hebrew
  // and the neutral characters after it read backwards, every other run kept
  // in its order.
  static std::string DisplayOrder(std::string_view line);
  // Step 1 of Reverse: "_" becomes a space and every "+" gets exactly one
  // space on each side (a plus with one space or none on a side).
  static std::string Normalise(std::string_view s);
  // Hebrew characters (U+05D0..U+05F4) in `s`.
  static int CountHebrew(std::string_view s);
  static bool IsHebrewCodePoint(char32_t c) { return c >= 0x05D0 && c <= 0x05F4; }

  void Created() override;
  void Enabled() override;
  void Update() override;
  // Value-changed handler of the input field.
  void MyFieldChange();
  // Published for the screen description; does nothing.
  void FieldChange();

  // Class-wide state back to that of a fresh run.
  static void ResetForNewRun();

 private:
  void FindPointers();
  void MirrorFieldText();
  void DrawCursor();
};

}  // namespace zw
