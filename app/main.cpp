// zelvora-wash: picks the desktop platform, loads the screen and runs the
// frame loop, with a window or headless.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/build_settings.h"
#include "foundation/text_readers.h"
#include "platform/scene_object.h"
#include "platform/desktop/curl_transport.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/desktop_settings_page.h"
#include "platform/desktop/sdl_browser.h"
#include "platform/desktop/file_camera.h"
#include "platform/desktop/turbojpeg_codec.h"
#include "platform/desktop/v4l2_camera.h"
#include "platform/desktop/desktop_clock.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/sqlite_settings.h"
#include "platform/desktop/ttf_measurer.h"
#include "platform/directory_resources.h"
#include "platform/disk_files.h"
#include "platform/platform.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/virtual_clock.h"
#include "shell/application.h"
#include "shell/headless_script.h"

namespace {

// Printed as it stands by --help. Nothing ties it to ParseOptions, so an option added or changed
// there has to be changed here by hand.
constexpr const char* kHelp = R"(zelvora-wash: the wash-station, fleet and customer application.

Usage:
  zelvora-wash [options]

Options:
  --headless           run the frame loop without a window
  --data-dir DIR       the private data folder (settings, logs, photos);
                       default $XDG_DATA_HOME/zelvora-wash or ~/.local/share/zelvora-wash
  --settings FILE      build settings that override the shipped ones for this run
                       (a JSON object, for example {"production_api_url": "http://127.0.0.1:8080"})
  --script FILE        run a script of user actions (headless), then exit;
                       the exit status is 1 when an expectation fails
  --frames N           stop after N frames
  --virtual-clock      time starts at the real local time and advances 1/60 s a
                       frame, so runs go as fast as the machine allows
  --screenshot FILE    after the run (the script, --frames N, or else 60 frames)
                       saves the window as a PNG file and exits
  --window-size WxH    the window's size in pixels (default: portrait, fitting
                       the display); the 1080x1920 layout is scaled to it
  --software           draw with the software renderer
  --help               this text

Script commands, one a line (NAME may be a path "parent/child"):
  click NAME             a tap on that object
  call HANDLER           runs the handler a button of the screen is bound to
  type NAME TEXT         types TEXT into the field, raising its change events
  select NAME INDEX      chooses a drop-down entry
  frames N               runs N frames
  seconds S              runs frames until S seconds have passed
  wait-shown NAME S      runs frames until NAME is shown, failing after S seconds
  wait-hidden NAME S     runs frames until NAME is hidden, failing after S seconds
  expect-shown NAME      fails unless NAME is shown with all its parents
  expect-hidden NAME     fails unless NAME is hidden
  expect-text NAME TEXT  fails unless the label, field or drop-down holds TEXT
  wait-text NAME TEXT    runs frames until NAME holds TEXT, failing after a minute
  dump                   prints the scene tree with shown states and texts
  account                prints a short account: who is logged in, the plate read,
                         the verdict and the washes left, a line each
  screenshot FILE        saves the window as drawn (when there is a window)
  tap NAME               with the window: a press and release at the object's centre
  keys TEXT              with the window: TEXT typed into the focused field
)";

// The defaults double as "not given": empty strings, -1 frames and a 0 x 0 window. Since 0 is a
// valid frame count, a test for --frames has to be `>= 0`, not `> 0`.
struct Options {
  bool headless = false;
  bool virtual_clock = false;
  std::string data_dir;
  std::string settings_file;
  std::string script_file;
  long frames = -1;
  std::string screenshot_file;
  int window_width = 0, window_height = 0;
  bool software = false;
};

// Returns nothing when the program should end at once. `exit_code` is written only for --help, so
// for a bad option the caller's initial value stands. A repeated option overwrites the earlier
// value.
std::optional<Options> ParseOptions(int argc, char** argv, int& exit_code) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the value and moves `i` past it, so the loop does not read it as
    // an option. The argument is taken whatever it looks like: in "--script --headless" the script
    // file is named "--headless".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "zelvora-wash: " << a << " needs a value (see --help)\n";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      exit_code = 0;
      return std::nullopt;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--virtual-clock") {
      o.virtual_clock = true;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return std::nullopt;
    } else if (a == "--settings") {
      if (!value(o.settings_file)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script_file)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot_file)) return std::nullopt;
    } else if (a == "--software") {
      o.software = true;
    } else if (a == "--window-size") {
      std::string size;
      if (!value(size)) return std::nullopt;
      const std::vector<std::string_view> sides = zw::Split(size, 'x');
      // Both sides stay empty unless the split gives exactly two parts, and an empty side becomes
      // 0. So "800", "800x600x2" and "800xabc" all fail the one check against 64 below.
      const std::optional<int> width = sides.size() == 2 ? zw::TryParseInt32(sides[0]) : std::nullopt;
      const std::optional<int> height = sides.size() == 2 ? zw::TryParseInt32(sides[1]) : std::nullopt;
      o.window_width = width.value_or(0);
      o.window_height = height.value_or(0);
      if (o.window_width < 64 || o.window_height < 64) {
        std::cerr << "zelvora-wash: --window-size needs WIDTHxHEIGHT of at least 64x64, not \"" << size << "\"\n";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      std::string n;
      if (!value(n)) return std::nullopt;
      // Text that is no 32-bit integer becomes -1 and is refused together with negative numbers. 0
      // passes.
      o.frames = zw::TryParseInt32(n).value_or(-1);
      if (o.frames < 0) {
        std::cerr << "zelvora-wash: --frames needs a whole number, not \"" << n << "\"\n";
        return std::nullopt;
      }
    } else {
      std::cerr << "zelvora-wash: unknown option \"" << a << "\" (see --help)\n";
      return std::nullopt;
    }
  }
  return o;
}

// A variable that is set but empty counts as unset. The last resort is a folder relative to the
// working directory.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zelvora-wash";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/zelvora-wash";
  return ".zelvora-wash";
}

}  // namespace

// Exit status 2 means the run could not be set up (options, settings, database, window, start-up
// or script file), 1 that a script or the final screenshot failed, and 0 success. The objects
// built here are handed on by plain pointer or reference, so their order of declaration matters.
int main(int argc, char** argv) {
  // The status for a bad command line; ParseOptions replaces it with 0 for --help.
  int exit_code = 2;
  std::optional<Options> options = ParseOptions(argc, argv, exit_code);
  if (!options) return exit_code;
  // Refused before anything is opened, because take_screenshot can only fail when there is no
  // window.
  if (options->headless && !options->screenshot_file.empty()) {
    std::cerr << "zelvora-wash: --screenshot needs the window; leave out --headless "
                 "(SDL_VIDEODRIVER=offscreen draws without a display)\n";
    return 2;
  }

  zw::BuildSettings settings;
  std::vector<std::string> errors = zw::LoadBuildSettings(settings, ZW_RESOURCE_DIR, options->settings_file);
  if (!errors.empty()) {
    for (const auto& e : errors) std::cerr << "zelvora-wash: " << e << "\n";
    return 2;
  }

  const std::string data_dir = options->data_dir.empty() ? DefaultDataDir() : options->data_dir;
  zw::DiskFiles files(data_dir);
  // An unusable data folder is only a warning at this point, but a settings database that does not
  // open just below ends the run.
  if (!files.ok()) std::cerr << "zelvora-wash: cannot use the data folder " << data_dir << "; nothing will be kept\n";

  std::string error;
  auto platform_settings = zw::SqliteSettings::Open(data_dir + "/settings.db", error);
  if (!platform_settings) {
    std::cerr << "zelvora-wash: " << error << "\n";
    return 2;
  }

  zw::DesktopClock real_clock;
  // Starts at the real local time. The second argument is local time minus UTC in hours: 14:00
  // local against 12:00 UTC is 7200 seconds, so 2.0.
  zw::VirtualClock virtual_clock(real_clock.LocalNow(), real_clock.LocalNow().SecondsSince(real_clock.UtcNow()) / 3600.0);
  // The two clocks are different classes, so one branch is cast to the common base to give the
  // expression a single type. Code below uses `clock` and thereby follows whichever was chosen.
  zw::Clock& clock = options->virtual_clock ? static_cast<zw::Clock&>(virtual_clock) : real_clock;

  std::unique_ptr<zw::TextMeasurer> measurer;
  // The font paths are kept in variables because the window further down is given the same two, so
  // that text is measured and drawn with the same fonts.
  const std::string font = zw::TtfMeasurer::FindFont(settings.Text("font", "DejaVu Sans"));
  const std::string fallback = settings.Text("fallback_font").empty() ? "" : zw::TtfMeasurer::FindFont(settings.Text("fallback_font"));
  measurer = zw::TtfMeasurer::Open(font, fallback, error);
  if (!measurer) {
    std::cerr << "zelvora-wash: " << error << "; text widths are estimated\n";
    // A missing font does not stop the run: a headless run can go on with estimated widths.
    measurer = std::make_unique<zw::FixedMeasurer>(22);
  }

  zw::DirectoryResources resources(ZW_RESOURCE_DIR);
  zw::DesktopDevice device(files);
  zw::CurlTransport http;
  zw::TurboJpegCodec codec;
  zw::DesktopSettingsPage settings_page;
  zw::SdlBrowser browser;
  // The build setting camera_folder plays a folder of pictures as the only camera.
  std::unique_ptr<zw::Camera> camera;
  if (settings.camera_folder.empty()) {
    camera = std::make_unique<zw::V4l2Camera>(codec, settings.camera_rotation);
  } else {
    camera = std::make_unique<zw::FileCamera>(settings.camera_folder, settings.camera_rotation, clock);
    // A missing folder is reported, but the run goes on with a camera that lists no devices.
    if (camera->Devices().empty()) std::cerr << "zelvora-wash: the camera folder " << settings.camera_folder << " is not there\n";
  }

  // Holds plain pointers to objects that main owns. They are declared before `app`, so they are
  // destroyed after it and stay valid for as long as it lives.
  zw::Platform platform;
  platform.clock = &clock;
  platform.measurer = measurer.get();
  platform.files = &files;
  platform.settings = platform_settings.get();
  platform.resources = &resources;
  platform.device = &device;
  // Without a working transport the pointer is left unset, and the frame pacer below is then given
  // none either.
  if (http.ok()) platform.http = &http;
  platform.camera = camera.get();
  platform.codec = &codec;
  platform.app_settings_page = &settings_page;
  platform.browser = &browser;
  // The desktop has no location service: the map opens without the position.
  std::fprintf(stderr, "zelvora-wash: no location service on this desktop; the map opens without the position\n");

  // Stays null in a headless run, so each use further down tests it first.
  std::unique_ptr<zw::SdlWindow> window;
  if (!options->headless) {
    zw::SdlWindowOptions window_options;
    // 0 x 0 is passed on when --window-size was not given, leaving the choice of size to the
    // window; given sizes are at least 64 each way.
    window_options.width = options->window_width;
    window_options.height = options->window_height;
    window_options.software = options->software;
    window_options.font_path = font;
    window_options.fallback_font_path = fallback;
    window = zw::SdlWindow::Open(window_options, error);
    if (!window) {
      std::cerr << "zelvora-wash: " << error << "\n(without a display, set SDL_VIDEODRIVER=offscreen or run with --headless)\n";
      return 2;
    }
  }

  zw::Application app(platform, settings);
  // Start-up errors end the run before the first frame and before the window is attached to the
  // scene.
  errors = app.Start();
  if (!errors.empty()) {
    std::cerr << "zelvora-wash: the screen cannot start:\n";
    for (const auto& e : errors) std::cerr << "  " << e << "\n";
    return 2;
  }
  app.Pause(false);  // the application comes to the foreground
  app.Focus(true);
  bool closed = false;
  // The scene is attached once start-up has succeeded. Both callbacks hold `app` by reference and
  // pass later focus and pause changes to the same two calls made by hand above.
  if (window) {
    window->Attach(app.scene(), &resources);
    window->on_focus = [&](bool focus) { app.Focus(focus); };
    window->on_pause = [&](bool paused) { app.Pause(paused); };
  }
  // Shared by run_frame, which records whether the latest frame was drawn, and take_screenshot,
  // which draws a skipped frame before saving it.
  bool last_frame_drawn = true;
  auto take_screenshot = [&](const std::string& file) {
    if (!window) return false;
    if (!last_frame_drawn) window->Draw();  // the picture shows the last frame, drawn early or not
    last_frame_drawn = true;
    std::string why;
    if (window->Screenshot(file, why)) return true;
    std::cerr << "zelvora-wash: " << why << "\n";
    return false;
  };
  // Called once after the frames of either path have run, and before the exit status is decided,
  // so problems are printed for a failed script too.
  auto report_window_problems = [&] {
    if (window) {
      for (const auto& p : window->problems()) std::cerr << "zelvora-wash: " << p << "\n";
    }
  };

  long frame = 0;
  zw::FramePacer pacer(platform.http ? &http : nullptr);
  // One frame: time moves on first, then window events are taken in, then the application runs,
  // then the result is drawn. Input therefore reaches the application in the frame that collected
  // it.
  auto run_frame = [&] {
    bool draw = true;
    // Virtual time moves a fixed step with no waiting, and every such frame is drawn. In real time
    // the pacer waits and decides whether this frame is drawn.
    if (options->virtual_clock) {
      virtual_clock.Advance(1.0 / 60.0);
    } else {
      draw = pacer.WaitForNextFrame();
    }
    // A request to close only sets the flag. The current frame still completes, and the main loop
    // stops at its next test.
    if (window && !window->PumpEvents()) closed = true;
    app.Frame();
    if (window && draw) window->Draw();
    last_frame_drawn = draw;
    ++frame;
  };

  if (!options->script_file.empty()) {
    std::ifstream in(options->script_file, std::ios::binary);
    if (!in) {
      std::cerr << "zelvora-wash: cannot open the script " << options->script_file << "\n";
      return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> script_errors;
    // The whole script is parsed before any command runs, so a mistake in its last line is
    // reported without the earlier actions having been carried out.
    auto commands = zw::ParseScript(text, script_errors);
    if (!script_errors.empty()) {
      for (const auto& e : script_errors) std::cerr << "zelvora-wash: " << options->script_file << " " << e << "\n";
      return 2;
    }
    app.Frame();  // the first frame follows the start-up
    // The runner reads the chosen clock, so waits in a script follow virtual time when that is on:
    // 5 seconds are then about 300 frames, however fast they run. Without a window it gets no
    // screenshot function.
    zw::ScriptRunner runner(app, run_frame, [&] { return clock.Seconds(); },
                            window ? std::function<bool(const std::string&)>(take_screenshot) : nullptr);
    if (window) {
      runner.SetWindowInput({[&](const zw::SceneObject& o) { return window->PushTap(o); },
                             [&](const std::string& text) { return window->PushText(text); }});
    }
    const bool passed = runner.Run(commands, std::cout, std::cerr);
    report_window_problems();
    // A failed script ends here, without the extra frames and without the final --screenshot file.
    if (!passed) return 1;
    // With a script, --frames means that many further frames after its end; those the script ran
    // itself are not counted.
    if (options->frames >= 0) {
      for (long i = 0; i < options->frames; ++i) run_frame();
    }
    if (!options->screenshot_file.empty() && !take_screenshot(options->screenshot_file)) return 1;
    return 0;
  }

  // Negative means no limit: the loop then runs until the window is closed. A headless run has no
  // window to close, so without --frames it goes on until the process is stopped from outside.
  long last = options->frames;
  // A screenshot needs an end to the run, so 60 frames are used when --frames is absent, one
  // second of virtual time. An explicit --frames keeps its own count.
  if (last < 0 && !options->screenshot_file.empty()) last = 60;
  while ((last < 0 || frame < last) && !closed) run_frame();
  report_window_problems();
  // Also reached when the window was closed before the last frame; the picture is then of the
  // frame that was current at that moment.
  if (!options->screenshot_file.empty() && !take_screenshot(options->screenshot_file)) return 1;
  return 0;
}
