// The application's platform made of test fakes: a virtual clock, a
// fixed-advance text measurer, files in a fresh temporary folder, in-memory
// settings, the real resources, a fake device, scripted HTTP, a fake camera
// and the libturbojpeg codec. The build
// settings are the shipped ones. While it lives it is the current application context.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "platform/directory_resources.h"
#include "platform/platform.h"
#include "platform/desktop/turbojpeg_codec.h"
#include "platform/testing/fake_camera.h"
#include "platform/testing/fake_device.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/memory_settings.h"
#include "platform/testing/recording_browser.h"
#include "platform/testing/scripted_http.h"
#include "platform/testing/virtual_clock.h"

namespace zw::testing {

inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zw-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path() / "zw-test-fallback";
  return pattern;
}

struct TestPlatform {
  TestPlatform()
      : folder(MakeTempFolder()), files(folder), resources(ZW_RESOURCE_DIR) {
    (void)ApplySettingsFile(build, std::string(ZW_RESOURCE_DIR) + "/build_settings.json");
    platform.clock = &clock;
    platform.measurer = &measurer;
    platform.files = &files;
    platform.settings = &settings;
    platform.resources = &resources;
    platform.device = &device;
    platform.http = &http;
    platform.camera = &camera;
    platform.codec = &codec;
    platform.browser = &browser;
    context = std::make_unique<ScopedAppContext>(platform, build);
  }
  ~TestPlatform() {
    context.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  std::filesystem::path folder;
  VirtualClock clock;
  FixedMeasurer measurer;
  FaultyFiles files;
  MemorySettings settings;
  DirectoryResources resources;
  FakeDevice device;
  ScriptedHttp http{clock};  // refuses every request it has no script for
  FakeCamera camera;         // no device until the test lists one
  TurboJpegCodec codec;
  RecordingBrowser browser;
  BuildSettings build;
  Platform platform;
  std::unique_ptr<ScopedAppContext> context;
};

}  // namespace zw::testing
