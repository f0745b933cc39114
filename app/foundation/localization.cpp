// localization: the lookups, the language and the label component.
#include <string>
#include <string_view>

#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace zw {

// Empty means not loaded yet, which differs from a loaded table without entries.
std::optional<localization::Dictionary> localization::localizationdictionary;
bool localization::lefttoright = true;
Language localization::mylanguage = Language::None;
int localization::_forcedwidth = 0;

const FieldTable& localization::StaticFields() {
  static const FieldTable table = FieldTable()
                                      .Add("thiskey", &localization::thiskey)
                                      .Add("singleline", &localization::singleline)
                                      .Add("forcecentered", &localization::forcecentered)
                                      .Add("forcedwidth", &localization::forcedwidth);
  return table;
}

std::string localization::GetLanguageExtension() {
  switch (mylanguage) {
    case Language::Arabic: return "ar";
    case Language::Belarusian:
    case Language::Russian: return "ru";
    case Language::Dutch: return "nl";
    case Language::English: return "en";
    case Language::French: return "fr";
    case Language::German: return "de";
    case Language::Hebrew: return "he";
    case Language::Italian: return "it";
    case Language::Portuguese: return "pt";
    case Language::Spanish: return "es";
    case Language::Unknown: return "et";
    // Without a language the English table is used, so a lookup made before any label is created
    // loads that one.
    case Language::None: return "en";
  }
  return "en";
}

// The pointer refers into the table and holds until `ResetForNewRun` discards it.
const std::string* localization::Find(std::string_view key) {
  // Must come first: it guarantees that the table exists, which the dereference below relies on.
  ReloadTexts();
  const auto it = localizationdictionary->find(std::string(key));
  return it == localizationdictionary->end() ? nullptr : &it->second;
}

std::string localization::GetTextWithKeyOnly(std::string_view key) {
  const std::string* text = Find(key);
  return text ? *text : std::string();
}

std::string localization::GetTextWithKey(std::string_view key) {
  const std::string* text = Find(key);
  // With no label given, the text is neither aligned nor measured.
  return text ? flipfont::Reverse(*text, nullptr, true) : std::string();
}

std::string localization::GetTextWithKeyMultiLines(std::string_view key, SceneObject* label) {
  const std::string* text = Find(key);
  if (!text) return std::string();
  // `_forcedwidth` keeps the value of the label created last, so it also applies to lookups made
  // later from elsewhere; 0 leaves flipfont's width alone.
  if (_forcedwidth != 0) flipfont::forcedwidth = _forcedwidth;
  std::string display = flipfont::Reverse(*text, label, false);
  // The width is shared by the whole class, so it goes back to 600 before anyone else converts a
  // text.
  flipfont::forcedwidth = 600;
  return display;
}

void localization::Created() {
  // The static lookup cannot see this component's field, so the width is handed over through class
  // state, and before the lookup below.
  _forcedwidth = forcedwidth;
  // Set before the lookup, because the first lookup picks the table by language and keeps it for
  // the run.
  mylanguage = Language::Hebrew;
  lefttoright = false;
  SceneObject& label = object();
  if (label.kind() != ObjectKind::Label) {
    scene().startup_problems.push_back("localization on \"" + label.name() + "\" (key \"" + thiskey +
                                       "\"): the object is a " + std::string(KindName(label.kind())) +
                                       ", not a label");
    return;
  }
  // The multi-line lookup overwrites the label's text while measuring, so the finished text is set
  // only after it returns.
  label.SetText(singleline ? GetTextWithKey(thiskey) : GetTextWithKeyMultiLines(thiskey, &label));
  // Comes last because the multi-line lookup sets an alignment of its own, which would replace
  // this one.
  if (forcecentered) label.label.align = TextAlign::MiddleCenter;
}

void localization::ResetForNewRun() {
  // Dropping the table makes the next lookup load it again, in the language set by then.
  localizationdictionary.reset();
  lefttoright = true;
  mylanguage = Language::None;
  _forcedwidth = 0;
}

}  // namespace zw
