// Right-to-left text figures: Reverse of a 200-character Hebrew sentence
// with line breaking on a fixed-advance measurer, Reverse of a long mixed
// Hebrew, digit and Latin text, line breaking alone, and loading the shipped
// Hebrew tables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "platform/component_registry.h"
#include "platform/directory_resources.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/virtual_clock.h"

namespace {

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped. Whole pieces are
// appended, so the result can overshoot: a 30-character piece with a target of 200 is added 7
// times and gives 210. The piece must hold at least one character, or the loop never ends.
std::string Repeat(const std::string& piece, std::size_t at_least_characters) {
  std::string text;
  std::size_t characters = 0;
  while (characters < at_least_characters) {
    text += piece;
    for (unsigned char c : piece) characters += (c & 0xC0) != 0x80;
  }
  return text;
}

// The platform points at the clock, measurer and resources in this object. The context and scene
// are declared after them and so are destroyed before them.
struct TextFixture {
  TextFixture() : resources(ZW_RESOURCE_DIR) {
    (void)zw::ApplySettingsFile(build, std::string(ZW_RESOURCE_DIR) + "/build_settings.json");
    platform.clock = &clock;
    platform.measurer = &measurer;
    platform.resources = &resources;
    context.emplace(platform, build);
    scene = std::make_unique<zw::Scene>(platform, registry);
    // The scene's root owns the new object; label only borrows it and is valid as long as the
    // scene.
    label = scene->root().AddChild(std::make_unique<zw::SceneObject>(*scene, "label", zw::ObjectKind::Label));
    sentence = Repeat("הרכב נשטף היום בתחנה המרכזית, ", 200);
    mixed = Repeat("רכב 12-345-67 מסוג SUV קיבל שטיפה (Premium) ב-25.5 ₪; ", 5000);
    // Stops the program if the reversal is wrong, so that no figure is given for broken output.
    // The Hebrew letters must come out reversed while 123 keeps its digit order.
    if (zw::flipfont::Reverse("שלום 123.", nullptr, true) != "123. םולש") std::abort();
  }
  zw::VirtualClock clock;
  zw::FixedMeasurer measurer{22};
  zw::DirectoryResources resources;
  zw::BuildSettings build;
  zw::Platform platform;
  std::optional<zw::ScopedAppContext> context;
  zw::ComponentRegistry registry;
  std::unique_ptr<zw::Scene> scene;
  zw::SceneObject* label = nullptr;
  std::string sentence;
  std::string mixed;
};

// Built at the first call and then shared. Each benchmark calls it before its loop, so the setup
// is not timed.
TextFixture& Fixture() {
  static TextFixture fixture;
  return fixture;
}

void ReverseSentenceWithLineBreaks(benchmark::State& state) {
  TextFixture& f = Fixture();
  for (auto _ : state) {
    // The label and false bring line breaking in; the other Reverse calls here pass no label and
    // true.
    std::string display = zw::flipfont::Reverse(f.sentence, f.label, false);
    benchmark::DoNotOptimize(display.data());
  }
  // Input bytes, not characters: the 210-character sentence takes 378 bytes, as each Hebrew letter
  // needs two.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sentence.size()));
}

void ReverseLongMixedText(benchmark::State& state) {
  TextFixture& f = Fixture();
  for (auto _ : state) {
    std::string display = zw::flipfont::Reverse(f.mixed, nullptr, true);
    benchmark::DoNotOptimize(display.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.mixed.size()));
}

void InverseFindLineBreaksOfTheSentence(benchmark::State& state) {
  TextFixture& f = Fixture();
  // InverseFindLineBreaks is given text already in display order, so the reversal is done once,
  // outside the timed loop.
  const std::string display = zw::flipfont::Reverse(f.sentence, nullptr, true);
  for (auto _ : state) {
    std::string broken = zw::flipfont::InverseFindLineBreaks(display, f.label);
    benchmark::DoNotOptimize(broken.data());
  }
}

void LoadHebrewTables(benchmark::State& state) {
  // Called only for its effect: it puts the application context with the resource directory in
  // place before the tables are loaded.
  Fixture();
  for (auto _ : state) {
    // The reset makes every pass start afresh. The language is chosen after it and before the
    // reload, which needs to know which tables to read.
    zw::localization::ResetForNewRun();
    zw::localization::mylanguage = zw::Language::Hebrew;
    zw::localization::ReloadTexts();
    benchmark::DoNotOptimize(zw::localization::localizationdictionary->size());
  }
  // Checked once after timing; a missing LOGOUT text marks the run as failed, so a fast load of
  // nothing does not pass for a result.
  if (zw::localization::GetTextWithKeyOnly("LOGOUT").empty()) state.SkipWithError("the Hebrew tables did not load");
}

}  // namespace

BENCHMARK(ReverseSentenceWithLineBreaks)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReverseLongMixedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(InverseFindLineBreaksOfTheSentence)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadHebrewTables)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
