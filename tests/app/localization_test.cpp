// The text tables: the resource format, the one-time load from "strings_" and
// "add_" resources, the three lookups, the label component, and the shipped
// tables holding every key the application looks up.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/virtual_clock.h"
#include "test_platform.h"

namespace zw {
namespace {

// ---------------------------------------------------------------------------
// The resource format.

struct ParseCase {
  // Printed when the row fails, since the resource texts alone are hard to tell apart.
  const char* what;
  std::string resource;
  // Compared as a list, so order and duplicates count as well as the contents.
  std::vector<TextEntry> expected;
};

TEST(ParseTextResource, CutsJoinsSplitsAndCleansEntries) {
  // Two rows need tracing. In "A=a\n\nB=b" the empty line is joined to A with one space and adds
  // nothing, hence "a " with a space at its end. With CR LF, each CR turns into a line feed inside
  // the text before the join adds its space, so "one" and "two" become "one\n two\n". The domain
  // row shows a rule that moves text: the line feed goes in front of the domain and the two dashes
  // vanish.
  const std::vector<ParseCase> cases = {
      {"one entry", "KEY=text", {{"KEY", "text"}}},
      {"a final line feed ends the line", "KEY=text\n", {{"KEY", "text"}}},
      {"text ends at the second =", "A=B=C", {{"A", "B"}}},
      {"spaces leave the key", " KEY 1 =x y", {{"KEY1", "x y"}}},
      {"empty text", "KEY=", {{"KEY", ""}}},
      {"continuation joined with one space", "KEY=first\nsecond\nthird", {{"KEY", "first second third"}}},
      {"an empty line inside continues the entry", "A=a\n\nB=b", {{"A", "a "}, {"B", "b"}}},
      {"lines before the first entry are ignored", "title\n\nnotes\nA=a", {{"A", "a"}}},
      {"no entry at all", "just words\nand more", {}},
      {"CR LF: every physical line ends with a line feed", "A=a\r\nB=one\r\ntwo\r\n",
       {{"A", "a\n"}, {"B", "one\n two\n"}}},
      {"byte order mark", "\xEF\xBB\xBFKEY=x", {{"KEY", "x"}}},
      {"<br> and >br< become line feeds", "K=one<br>two>br<three", {{"K", "one\ntwo\nthree"}}},
      {"&amp;", "K=Tom &amp; Jerry", {{"K", "Tom & Jerry"}}},
      {"typographic quotes and dash", "K=\u2018a\u2019 \u201Cb\u201D 1\u20132", {{"K", "'a' \"b\" 1-2"}}},
      {"the site's domain followed by -- starts a line", "K=see zelvora.test--now",
       {{"K", "see \nzelvora.testnow"}}},
      {"-- without the domain stays", "K=a--b", {{"K", "a--b"}}},
      {"duplicates are all returned, in order", "K=first\nK=second", {{"K", "first"}, {"K", "second"}}},
      {"invalid UTF-8 passes as bytes", "K\xFF=\xFE\xD7x", {{"K\xFF", "\xFE\xD7x"}}},
      {"Hebrew text", "K=שלום עולם", {{"K", "שלום עולם"}}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseTextResource(c.resource, "zelvora.test"), c.expected) << c.what;
  }
}

TEST(ParseTextResource, WithoutADomainTheDashesStay) {
  // An empty domain turns the rule off; it must not match bare dashes.
  EXPECT_EQ(ParseTextResource("K=zelvora.test--x", ""), (std::vector<TextEntry>{{"K", "zelvora.test--x"}}));
}

TEST(ParseTextResource, ByteOrderMarkIsStrippedOnlyAtTheStart) {
  // The literal is split because a, b and c are hex digits and would otherwise be read as part of
  // the \xBF escape.
  EXPECT_EQ(StripByteOrderMark("\xEF\xBB\xBF" "abc"), "abc");
  EXPECT_EQ(StripByteOrderMark("abc\xEF\xBB\xBF"), "abc\xEF\xBB\xBF");
  // Two of the mark's three bytes are not a mark and stay.
  EXPECT_EQ(StripByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

// ---------------------------------------------------------------------------
// Loading and the lookups, on resources the test gives.

class MapResources : public Resources {
 public:
  // Resource name to content. A name with an empty text counts as present, unlike a name that is
  // not here.
  std::map<std::string, std::string> texts;
  // Logs every request, also those that find nothing, so tests can prove what was read, in which
  // order and how often. It is mutable because ReadText is const.
  mutable std::vector<std::string> reads;
  std::optional<std::string> ReadText(std::string_view name) const override {
    reads.emplace_back(name);
    auto it = texts.find(std::string(name));
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
  std::string PathOf(std::string_view file_name) const override { return std::string(file_name); }
};

class Lookups : public ::testing::Test {
 protected:
  // Points the platform at the fixture's own fakes before the context is made from it. The resets
  // come last and clear the static language, table and width that an earlier test may have left.
  Lookups() {
    settings.web_domain = "zelvora.test";
    platform.clock = &clock;
    platform.measurer = &measurer;
    platform.resources = &resources;
    context = std::make_unique<ScopedAppContext>(platform, settings);
    localization::ResetForNewRun();
    flipfont::ResetForNewRun();
  }
  // Clears the statics again, so that tests outside this fixture do not find this one's table
  // still loaded.
  ~Lookups() override {
    localization::ResetForNewRun();
    flipfont::ResetForNewRun();
  }

  // Only sets the language. The table is read at the first lookup, so resources may be filled
  // before or after this call.
  void UseHebrew() { localization::mylanguage = Language::Hebrew; }

  VirtualClock clock;
  FixedMeasurer measurer{10};
  MapResources resources;
  BuildSettings settings;
  Platform platform;
  ComponentRegistry registry;
  Scene scene{platform, registry};
  // Declared last and so destroyed first, while the platform and settings it was made from still
  // exist.
  std::unique_ptr<ScopedAppContext> context;
};

TEST_F(Lookups, LanguageExtensions) {
  // Not one to one: Belarusian shares "ru" with Russian, and None falls back to "en" while Unknown
  // has "et".
  const std::vector<std::pair<Language, std::string>> table = {
      {Language::Arabic, "ar"},  {Language::Belarusian, "ru"}, {Language::Russian, "ru"},
      {Language::Dutch, "nl"},   {Language::English, "en"},    {Language::French, "fr"},
      {Language::German, "de"},  {Language::Hebrew, "he"},     {Language::Italian, "it"},
      {Language::Portuguese, "pt"}, {Language::Spanish, "es"}, {Language::Unknown, "et"},
      {Language::None, "en"},
  };
  for (const auto& [language, extension] : table) {
    // Setting the language is enough, since the extension is worked out at each call and not kept.
    localization::mylanguage = language;
    EXPECT_EQ(localization::GetLanguageExtension(), extension) << extension;
  }
}

TEST_F(Lookups, HebrewReadsBothResourcesAndTheFirstDefinitionWins) {
  resources.texts["strings_he"] = "A=ראשון\nSAME=מהראשי\n";
  resources.texts["add_he"] = "SAME=מהתוספת\nB=שני\n";
  UseHebrew();
  EXPECT_EQ(localization::GetTextWithKeyOnly("SAME"), "מהראשי");
  EXPECT_EQ(localization::GetTextWithKeyOnly("A"), "ראשון");
  EXPECT_EQ(localization::GetTextWithKeyOnly("B"), "שני");
  // Three lookups, yet one read of each resource: the table is built once, main resource first.
  EXPECT_EQ(resources.reads, (std::vector<std::string>{"strings_he", "add_he"}));
}

// Appended "directly behind", a first text without a final line feed would
// glue its last entry to the first entry of the second.
TEST_F(Lookups, SecondResourceStartsOnALineOfItsOwn) {
  resources.texts["strings_he"] = "A=a";
  // Glued together, "A=aB=b" would give A the text "aB" and lose B. The byte order mark has to go
  // as well, or it would become part of the key B.
  resources.texts["add_he"] = "\xEF\xBB\xBF" "B=b";
  UseHebrew();
  EXPECT_EQ(localization::GetTextWithKeyOnly("A"), "a");
  EXPECT_EQ(localization::GetTextWithKeyOnly("B"), "b");
}

TEST_F(Lookups, MissingAdditionsStillLoadTheMainTable) {
  resources.texts["strings_he"] = "A=a\n";
  UseHebrew();
  EXPECT_EQ(localization::GetTextWithKeyOnly("A"), "a");
}

TEST_F(Lookups, MissingMainTableLeavesItEmptyForTheRunWithoutRetrying) {
  resources.texts["add_he"] = "B=b\n";
  UseHebrew();
  // The additions do not stand in for the main table: without "strings_he", B is not found
  // although "add_he" defines it.
  EXPECT_EQ(localization::GetTextWithKey("B"), "");
  // Arrives after the first try and is never read.
  resources.texts["strings_he"] = "B=late\n";
  EXPECT_EQ(localization::GetTextWithKeyOnly("B"), "");
  // An empty table is not the same as no table: having a value records that loading was tried,
  // which stops a second try.
  ASSERT_TRUE(localization::localizationdictionary.has_value());
  EXPECT_TRUE(localization::localizationdictionary->empty());
  // "add_he" is absent from the log, so the load ends as soon as the main resource is missing.
  EXPECT_EQ(resources.reads, (std::vector<std::string>{"strings_he"}));
}

TEST_F(Lookups, NoResourcesAtAllGiveEmptyTexts) {
  platform.resources = nullptr;
  EXPECT_EQ(localization::GetTextWithKey("A"), "");
}

// Other languages read no "add_" resource, and a lookup before the first
// label loads "en", which then stays even after the language turns Hebrew.
TEST_F(Lookups, TheTableOfTheFirstLookupStaysForTheRun) {
  resources.texts["strings_en"] = "A=english\n";
  resources.texts["add_en"] = "B=never\n";
  resources.texts["strings_he"] = "A=עברית\n";
  // The language is still None here, which stands for "en".
  EXPECT_EQ(localization::GetTextWithKey("A"), "english");
  EXPECT_EQ(localization::GetTextWithKey("B"), "");
  UseHebrew();
  // With a table already loaded this reads nothing. Only ResetForNewRun makes room for another
  // language.
  localization::ReloadTexts();
  EXPECT_EQ(localization::GetTextWithKey("A"), "english");
  EXPECT_EQ(resources.reads, (std::vector<std::string>{"strings_en"}));
}

TEST_F(Lookups, ThreeLookupsOfOneKey) {
  resources.texts["strings_he"] = "HELLO=שלום 123.\nEMPTY=\nTWO=Tom &amp; Jerry<br>שלום\n";
  resources.texts["add_he"] = "";
  UseHebrew();
  EXPECT_EQ(localization::GetTextWithKeyOnly("HELLO"), "שלום 123.");
  // The words change places and the Hebrew letters are reversed, while the digits and their period
  // keep their order.
  EXPECT_EQ(localization::GetTextWithKey("HELLO"), "123. םולש");
  // Each line is turned on its own, so the one without Hebrew is unchanged and stays first.
  EXPECT_EQ(localization::GetTextWithKey("TWO"), "Tom & Jerry\nםולש");
  // Keys are case-sensitive. An entry with empty text and a missing key give the same result, so
  // callers cannot tell them apart.
  for (const char* key : {"EMPTY", "ABSENT", "hello", "Hello"}) {
    EXPECT_EQ(localization::GetTextWithKeyOnly(key), "") << key;
    EXPECT_EQ(localization::GetTextWithKey(key), "") << key;
    // A null label is accepted here because there is no text to measure or align.
    EXPECT_EQ(localization::GetTextWithKeyMultiLines(key, nullptr), "") << key;
  }
}

TEST_F(Lookups, MultiLineLookupBreaksAtTheLabelsWidthOrFlipfontsAndRestores600) {
  // Ten units a character: "אאאא בבבב גגגג" is 140 wide.
  resources.texts["strings_he"] = "LONG=אאאא בבבב גגגג\n";
  resources.texts["add_he"] = "";
  UseHebrew();
  SceneObject& label = *scene.root().AddChild(std::make_unique<SceneObject>(scene, "label", ObjectKind::Label));

  // Zero means that the label has no width of its own.
  localization::_forcedwidth = 0;
  flipfont::forcedwidth = 100;  // a caller's width applies when the label has none
  // At width 100 two words with their space fit (90) but three do not (140). The first word stands
  // alone and the other two share the second line, in display order.
  EXPECT_EQ(localization::GetTextWithKeyMultiLines("LONG", &label), "אאאא\nגגגג בבבב");
  EXPECT_EQ(label.label.align, TextAlign::MiddleRight);
  // Not the 100 set above: each call puts 600 back, so a caller has to set its width again before
  // the next one.
  EXPECT_EQ(flipfont::forcedwidth, 600);

  localization::_forcedwidth = 1000;
  // All 140 units fit on one line, and the result still ends in a line feed.
  EXPECT_EQ(localization::GetTextWithKeyMultiLines("LONG", &label), "גגגג בבבב אאאא\n");
  EXPECT_EQ(flipfont::forcedwidth, 600);

  // Below the 600 that flipfont holds by now, so the break into three lines shows that the label's
  // own width wins. Even two words (90) are too wide for 60.
  localization::_forcedwidth = 60;
  EXPECT_EQ(localization::GetTextWithKeyMultiLines("LONG", &label), "אאאא\nבבבב\nגגגג");
  EXPECT_EQ(flipfont::forcedwidth, 600);
}

// ---------------------------------------------------------------------------
// The label component.

class LabelComponent : public Lookups {
 protected:
  // Runs after the base constructor's reset. The class must be registered and the texts present
  // before a scene is loaded, because loading creates the components and fills the labels.
  LabelComponent() {
    registry.Register<localization>();
    resources.texts["strings_he"] = "TITLE=שלום\nLONG=אאאא בבבב גגגג\nLATIN=Hello\n";
    resources.texts["add_he"] = "";
  }
  // Returns the problems found, so an empty list means that the scene loaded as written.
  std::vector<std::string> Load(const std::string& json) { return LoadScene(scene, json); }
  SceneObject* Find(const char* name) { return scene.Find(name); }
};

TEST_F(LabelComponent, FillsItsLabelAndFixesHebrewRightToLeft) {
  // The state after a reset, checked first so that the changes seen after loading are the
  // component's work.
  EXPECT_TRUE(localization::lefttoright);
  EXPECT_EQ(localization::mylanguage, Language::None);
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "title", "kind": "label", "align": "left", "components": [{"class": "localization", "thiskey": "TITLE"}]},
    {"name": "centred", "kind": "label", "components": [
      {"class": "localization", "thiskey": "TITLE", "forcecentered": true}]},
    {"name": "long", "kind": "label", "components": [
      {"class": "localization", "thiskey": "LONG", "singleline": false, "forcedwidth": 100}]},
    {"name": "latin", "kind": "label", "components": [
      {"class": "localization", "thiskey": "LATIN", "singleline": false, "forcedwidth": 20}]},
    {"name": "missing", "kind": "label", "text": "design", "components": [
      {"class": "localization", "thiskey": "NOSUCHKEY"}]}]})")
                  .empty());
  // No test line chose Hebrew: loading the labels did, together with the direction.
  EXPECT_FALSE(localization::lefttoright);
  EXPECT_TRUE(localization::IsHebrew());
  EXPECT_EQ(Find("title")->text(), "םולש");
  EXPECT_EQ(Find("title")->label.align, TextAlign::MiddleLeft);  // one line: the design's alignment
  EXPECT_EQ(Find("centred")->label.align, TextAlign::MiddleCenter);
  // The same break at 100 as in the direct lookup, here with the width taken from the component's
  // field.
  EXPECT_EQ(Find("long")->text(), "אאאא\nגגגג בבבב");
  EXPECT_EQ(Find("long")->label.align, TextAlign::MiddleRight);
  // "Hello" is 50 wide and the field allows 20, so only the lack of Hebrew keeps it on one line,
  // and the alignment is left alone too.
  EXPECT_EQ(Find("latin")->text(), "Hello");  // no Hebrew, never broken
  EXPECT_EQ(Find("latin")->label.align, TextAlign::MiddleLeft);
  // A key without a text clears the label, so the "design" text from the scene does not stay on
  // the screen.
  EXPECT_EQ(Find("missing")->text(), "");
  EXPECT_EQ(localization::_forcedwidth, 0);  // the last label's width
  EXPECT_EQ(flipfont::forcedwidth, 600);
}

TEST_F(LabelComponent, OnAnObjectThatIsNoLabelItIsAStartUpProblem) {
  const auto problems = Load(R"({"objects": [
    {"name": "box", "kind": "panel", "components": [{"class": "localization", "thiskey": "TITLE"}]}]})");
  // Must stop the test on failure, because the lines below index the first problem.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"box\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("not a label"), std::string::npos) << problems[0];
}

TEST_F(LabelComponent, FieldsOfTheWrongTypeAreReported) {
  const auto problems = Load(R"({"objects": [
    {"name": "l", "kind": "label", "components": [{"class": "localization", "thiskey": 3, "forcedwidth": "wide"}]}]})");
  // One for each wrong field: the first does not hide the second.
  EXPECT_EQ(problems.size(), 2u);
}

// ---------------------------------------------------------------------------
// The shipped tables.

std::string ReadResourceFile(const std::string& name) {
  // Binary mode keeps carriage returns, which a text mode may drop and which a test below looks
  // for.
  std::ifstream in(std::string(ZW_RESOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Walks an object and its children and gathers the keys of their localization components. The set
// merges keys that several labels share.
void CollectScreenKeys(const nlohmann::json& object, std::set<std::string>& keys) {
  if (!object.is_object()) return;
  if (object.contains("components")) {
    for (const auto& c : object["components"]) {
      // The type is checked before get, which would throw on a key that is not a string.
      if (c.value("class", "") == "localization" && c.contains("thiskey") && c["thiskey"].is_string()) {
        keys.insert(c["thiskey"].get<std::string>());
      }
    }
  }
  if (object.contains("children")) {
    for (const auto& child : object["children"]) CollectScreenKeys(child, keys);
  }
}

// The keys the code looks up, with the placeholders the callers replace in
// the display text.
struct KeyUse {
  const char* key;
  // Empty when callers show the text as it is.
  std::vector<std::string> placeholders;
};

// Built at the first call and kept, so the returned reference stays valid for all callers.
const std::vector<KeyUse>& CodeKeys() {
  static const std::vector<KeyUse> keys = {
      {"FAIL_UNKNOW", {}}, {"FAIL_UNREACH", {}}, {"FAIL_CONNECT", {}}, {"FAIL_NOTFOUND", {}},
      {"FAIL_ERRORREAD", {}}, {"FAIL_ALREADYEXISTS", {}}, {"WRONG_PASSWORD", {}}, {"WRONG_LOGIN", {}},
      {"AREYOUSURE", {}}, {"DOYOUWANTTODELETE", {"<?>"}}, {"DOYOUWANTTODELETEGIFT", {"<?>"}}, {"SURELOGOUT", {}}, {"LOGOUT", {}},
      {"SHOWMAP", {}}, {"BUY", {}}, {"DEFAULT", {}}, {"PERSO", {}}, {"4X4", {}}, {"MINIVAN", {}},
      {"BIGCOMMERCIAL", {}}, {"SERVICE1", {}}, {"SERVICE2", {}}, {"SERVICE3", {}}, {"SERVICE4", {}},
      {"DAY", {}}, {"WEEK", {}}, {"WEEK2", {}}, {"MONTH", {}}, {"MONTH3", {}}, {"MONTH6", {}}, {"YEAR", {}},
      {"PERIOD_DAY", {}}, {"PERIOD_WEEK", {}}, {"PERIOD_2WEEK", {}}, {"PERIOD_MONTH", {}},
      {"PERIOD_3MONTHS", {}}, {"PERIOD_6MONTHS", {}}, {"PERIOD_YEAR", {}}, {"MINTIMELIMIT", {}},
      {"OTHERLIMIT", {}}, {"SERVICES_LEFT", {}}, {"REMAIN", {"<nr>", "<type>"}},
      {"REMAINPERIOD", {"<nr>", "<type>", "<period>", "<max>"}}, {"REM_1", {"צצצ"}}, {"REM_2", {}},
      {"REM_3", {"ללל"}}, {"RP_1", {"צצצ"}}, {"RP_2", {}}, {"RP_3", {"ללל"}}, {"RP_4", {"עעע"}},
      {"RP_5", {"טטט"}}, {"PRODUCTIONSERVER", {}}, {"TESTSERVER", {}}, {"SERVICES_LEFT_ONE", {}}, {"REMAIN_ONE", {"<type>"}},
      {"REMAINPERIOD_ONE", {"<type>", "<period>", "<max>"}}, {"REM_1_ONE", {}}, {"RP_1_ONE", {}}, {"RP_4_ONE", {}},
      {"SMS_CONFIRM", {"צצצ"}}, {"SMS_CONFIRM_ONE", {}}, {"SMS_NODRIVERS", {}}, {"SMS_QUEUED", {"צצצ"}},
      {"SMS_QUEUED_ONE", {}}, {"SMS_ALREADYTODAY", {}}, {"SMS_REFUSED", {}},
  };
  return keys;
}

class ShippedTables : public ::testing::Test {
 protected:
  // The platform member is built before this body runs. The reset then drops any table that
  // another test loaded from its own resources.
  ShippedTables() { localization::ResetForNewRun(); }
  ~ShippedTables() override { localization::ResetForNewRun(); }

  std::set<std::string> ScreenKeys() {
    const auto screen = nlohmann::json::parse(ReadResourceFile("screen.json"), nullptr, false);
    EXPECT_FALSE(screen.is_discarded());
    std::set<std::string> keys;
    // A discarded value cannot be indexed, so an unreadable file ends here with its failure
    // already noted.
    if (screen.is_discarded()) return keys;
    for (const auto& o : screen["objects"]) CollectScreenKeys(o, keys);
    // Templates are stored by name, not in a list like the objects. Their labels need texts just
    // the same.
    for (const auto& [name, t] : screen["templates"].items()) CollectScreenKeys(t, keys);
    return keys;
  }

  testing::TestPlatform platform_;
};

TEST_F(ShippedTables, EveryKeyHasANonEmptyTextWithItsPlaceholdersInBothLanguages) {
  std::set<std::string> keys = ScreenKeys();
  // Guards against an empty success: with no keys collected, the screen's labels would go
  // unchecked and nothing would fail.
  EXPECT_GT(keys.size(), 50u);
  for (const KeyUse& use : CodeKeys()) keys.insert(use.key);
  for (Language language : {Language::Hebrew, Language::English}) {
    // Needed for each language, since a loaded table stays for the run and the English round would
    // test the Hebrew texts again. The language is set afterwards because the reset clears it.
    localization::ResetForNewRun();
    localization::mylanguage = language;
    const std::string extension = localization::GetLanguageExtension();
    for (const std::string& key : keys) {
      EXPECT_FALSE(localization::GetTextWithKeyOnly(key).empty()) << extension << ": " << key;
    }
    for (const KeyUse& use : CodeKeys()) {
      // Callers replace placeholders in the display text, so that is where they must survive. The
      // Hebrew ones are one letter three times and read the same after the letters are reversed.
      const std::string display = localization::GetTextWithKey(use.key);
      for (const std::string& placeholder : use.placeholders) {
        EXPECT_NE(display.find(placeholder), std::string::npos)
            << extension << ": " << use.key << " shows \"" << display << "\" without " << placeholder;
      }
    }
  }
}

TEST_F(ShippedTables, HebrewTextsAreHebrew) {
  localization::mylanguage = Language::Hebrew;
  // Loads the table, which the reset left without a value, before the loop dereferences it.
  localization::ReloadTexts();
  for (const auto& [key, text] : *localization::localizationdictionary) {
    // One Hebrew letter is enough, so texts that mix in Latin words or digits pass.
    EXPECT_GT(flipfont::CountHebrew(text), 0) << key;
  }
}

// A stray line without "=" would be joined to the entry above it, and a
// key defined twice hides its second text.
TEST_F(ShippedTables, EntriesAreSingleLinesWithoutStrayContinuationsOrDuplicates) {
  for (const char* file : {"strings_he.txt", "add_he.txt", "strings_en.txt"}) {
    const std::string text = ReadResourceFile(file);
    ASSERT_FALSE(text.empty()) << file;
    // A carriage return would end up as a line feed inside the text.
    EXPECT_EQ(text.find('\r'), std::string::npos) << file;
    std::set<std::string> seen;
    // Parsed with the real domain, so a text that the domain rule would break is caught by the
    // line feed check below.
    for (const TextEntry& e : ParseTextResource(text, platform_.build.web_domain)) {
      // The parser returns duplicates, and insert reports false for a key it already holds.
      EXPECT_TRUE(seen.insert(e.key).second) << file << ": " << e.key << " twice";
      EXPECT_FALSE(e.text.empty()) << file << ": " << e.key;
      EXPECT_EQ(e.text.find('\n'), std::string::npos) << file << ": " << e.key;
      // The check above does not stop the test, and front and back are undefined on an empty
      // string.
      if (!e.text.empty()) {
        EXPECT_NE(e.text.front(), ' ') << file << ": " << e.key;
        // An empty line after an entry is joined to it with a space, so it shows up here as a
        // space at the end.
        EXPECT_NE(e.text.back(), ' ') << file << ": " << e.key;
      }
    }
  }
  // add_he is appended to strings_he: its keys are new ones.
  std::set<std::string> main_keys;
  // Only the keys are compared, so no domain is needed.
  for (const TextEntry& e : ParseTextResource(ReadResourceFile("strings_he.txt"), "")) main_keys.insert(e.key);
  for (const TextEntry& e : ParseTextResource(ReadResourceFile("add_he.txt"), "")) {
    // The first definition wins, so a text repeated in add_he would never be shown.
    EXPECT_EQ(main_keys.count(e.key), 0u) << e.key << " is in both Hebrew resources";
  }
}

}  // namespace
}  // namespace zw
