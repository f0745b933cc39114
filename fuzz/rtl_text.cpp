// Right-to-left text: the input is a text in logical order, put into display
// order with and without line breaking on a label, at a width chosen by its
// first byte; the line breaking is also run on the display order directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/flipfont.h"
#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/virtual_clock.h"

namespace {

struct Label {
  Label() {
    platform.clock = &clock;
    platform.measurer = &measurer;
    context = std::make_unique<zw::ScopedAppContext>(platform, settings);
    label = scene.root().AddChild(std::make_unique<zw::SceneObject>(scene, "label", zw::ObjectKind::Label));
  }
  zw::VirtualClock clock;
  zw::FixedMeasurer measurer{10};
  zw::BuildSettings settings;
  zw::Platform platform;
  zw::ComponentRegistry registry;
  zw::Scene scene{platform, registry};
  std::unique_ptr<zw::ScopedAppContext> context;
  zw::SceneObject* label = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Label l;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Widths from none at all to a few hundred characters.
  zw::flipfont::forcedwidth = data[0] * 8;
  (void)zw::flipfont::Reverse(text, nullptr, true);
  (void)zw::flipfont::Reverse(text, l.label, true);
  (void)zw::flipfont::Reverse(text, l.label, false);
  (void)zw::flipfont::InverseFindLineBreaks(text, l.label);
  zw::flipfont::forcedwidth = 600;
  return 0;
}
