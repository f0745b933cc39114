// The text table of the current language and the lookups every screen uses.
//
// As a component on a label, `localization` fills the label with the text of
// its key when the scene is built, and fixes the language (Hebrew) and the
// reading direction (right to left) for the whole run. As a class it offers
// the lookups. The table is read once, by the first lookup of any kind, from
// the resource "strings_" + extension (for Hebrew followed by "add_he"), and
// is never reloaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/field_table.h"

namespace zw {

class SceneObject;

// The languages that have a text-table extension; `None` is "no language".
enum class Language {
  None,
  Arabic,
  Belarusian,
  Russian,
  Dutch,
  English,
  French,
  German,
  Hebrew,
  Italian,
  Portuguese,
  Spanish,
  Unknown,
};

// One entry of a text resource.
struct TextEntry {
  std::string key;
  std::string text;
  friend bool operator==(const TextEntry&, const TextEntry&) = default;
};

// Cuts a text resource into its entries, in file order, duplicates included
// (the table keeps the first). A line with "=" starts an entry; lines without
// one continue it (joined with one space) or, before the first entry, are
// ignored. In the joined entry CR becomes LF; the key is what stands before
// the first "=" with every space removed, the text what stands between the
// first and the second "=", with typographic quotes and dashes made plain,
// "&amp;" made "&", "<br>" and ">br<" made line feeds, and `web_domain`
// followed by "--" put on a new line (skipped when `web_domain` is empty).
// A leading byte order mark is skipped, and a final line feed ends the last
// line (it opens no empty line). Never fails: malformed lines and invalid
// UTF-8 pass through as bytes.
std::vector<TextEntry> ParseTextResource(std::string_view resource, std::string_view web_domain);

// `text` without a leading UTF-8 byte order mark.
std::string_view StripByteOrderMark(std::string_view text);

class localization : public Component {
  ZW_COMPONENT("localization")

 public:
  using Dictionary = std::unordered_map<std::string, std::string>;

  // Class-wide state.
  // The text table; absent until the first lookup, then kept for the run.
  static std::optional<Dictionary> localizationdictionary;
  // Reading direction; false once any localization label is created.
  static bool lefttoright;
  // The current language; Hebrew once any localization label is created.
  static Language mylanguage;
  // Line-break width of the label being filled; 0 keeps flipfont's width.
  static int _forcedwidth;

  // Set by the screen description.
  std::string thiskey;
  bool singleline = true;
  bool forcecentered = false;
  int forcedwidth = 0;

  static const FieldTable& StaticFields();
  const FieldTable* Fields() const override { return &StaticFields(); }

  // The text-table extension of the current language ("he", "en", ...).
  static std::string GetLanguageExtension();
  // True when the current language is Hebrew (Hebrew-only wording).
  static bool IsHebrew() { return mylanguage == Language::Hebrew; }
  // Loads the table when it is absent; does nothing once it exists. The
  // second Hebrew resource starts on a line of its own. A missing "strings_"
  // resource leaves the table empty for the rest of the run; a missing
  // "add_he" leaves the main entries alone. Either is said on stderr and in
  // the device log.
  static void ReloadTexts();
  // The stored text of `key` in logical order; "" when absent.
  static std::string GetTextWithKeyOnly(std::string_view key);
  // The stored text of `key` in display order, one line; "" when absent.
  static std::string GetTextWithKey(std::string_view key);
  // The stored text of `key` in display order, broken into lines for `label`
  // (which is also aligned); flipfont's width is 600 afterwards. "" when absent.
  static std::string GetTextWithKeyMultiLines(std::string_view key, SceneObject* label);

  // Fills the label this component sits on. REQUIRES: the object is a label;
  // otherwise the problem is reported among the scene's start-up problems.
  void Created() override;

  // Class-wide state back to that of a fresh run.
  static void ResetForNewRun();

 private:
  // The stored text of `key`, or nullptr when absent (loads the table first).
  static const std::string* Find(std::string_view key);
};

}  // namespace zw
