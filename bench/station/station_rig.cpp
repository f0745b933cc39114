/*
 * Brings up a wash server and a headless application in one process, joined by HTTP over loopback,
 * and drives the application with scripted user actions. Construction goes in a fixed order: the
 * server is seeded and started, the camera frames are drawn, then the application is built on the
 * port and frames those steps left behind and is logged in. A step that fails puts its reason in
 * error_ and stops the later ones. From then on things move by Frame(): scripts and waits run
 * frames until a condition holds or a time limit passes. RecordedWashes goes past the screen and
 * reads the server's store itself.
 */
#include "station_rig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "auth/password_hash.h"
#include "endpoints/dataset.h"
#include "http/wash_server.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/file_camera.h"
#include "platform/desktop/sqlite_settings.h"
#include "foundation/server_api.h"
#include "shell/application.h"
#include "shell/cameracode.h"
#include "shell/headless_script.h"
#include "storage/repository.h"
#include "util/text.h"

namespace station {
namespace {

constexpr const char* kUser = "station";
constexpr const char* kPassword = "road-station-pass";
// Typed and photo plates count up from separate starts and stay apart for up to 400000 vehicles:
// typed plate 5 is 3100005, photo plate 5 is 3500005.
constexpr int kFirstTypedPlate = 3100000;
constexpr int kFirstPhotoPlate = 3500000;

// An object missing from the scene counts as hidden, so waiting for a wrong path ends at the time
// limit.
bool Shown(zw::Application& app, const char* path) {
  const zw::SceneObject* o = app.scene().FindPath(path);
  return o && o->ShownInTree();
}

}  // namespace

Rig::Rig(int vehicles, int photos, Camera camera) {
  // This has to be settled before StartApp, which hands the seconds per image to the camera. When
  // stepped, an image lasts 1 second and the clock reads index + 0.5, so index 3 gives 3.5, the
  // middle of image 3.
  if (camera == Camera::Playing) {
    camera_clock_.FollowRealClock();
    camera_seconds_per_image_ = 2.0;
  }
  dir_ = std::filesystem::temp_directory_path() / ("zw-road-" + zserver::RandomHex(8));
  std::filesystem::create_directories(dir_ / "data");
  // The sum is seeded from both starting plates, so each photographed plate has a vehicle: 200
  // typed and 100 photos give 300 vehicles in each range, 600 in all.
  if (StartServer(vehicles + photos) && MakeCameraFrames(photos, kFirstPhotoPlate)) StartApp();
}

Rig::~Rig() {
  // The application goes first because platform_ gave it plain pointers into this object. The
  // folder goes last, once the server with its database in there is gone; the error_code overload
  // keeps a failed removal from throwing out of the destructor.
  app_.reset();
  if (silent_listener_ >= 0) ::close(silent_listener_);
  if (server_) server_->Stop();
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string Rig::TypedPlate(int i) const { return std::to_string(kFirstTypedPlate + i); }

bool Rig::StartServer(int vehicles) {
  zserver::ServerOptions options;
  options.datasets = {{"", (dir_ / "road.db").string()}};
  options.log_requests = false;  // the server's own password cost, as deployed
  auto server = zserver::WashServer::Create(options);
  if (!server) return (error_ = server.error(), false);
  server_ = std::move(server.value());
  auto hash = zserver::HashPassword(kPassword, options.hash_cost);
  if (!hash) return (error_ = "the password cannot be hashed", false);
  // All the seed rows go into one transaction, and returning false gives it up.
  zserver::Status seeded = server_->dataset(0).repo->Transact([&](zserver::Store& store) {
    zserver::CompanyRecord fleet;
    fleet.type = "type0";
    fleet.name = "Road Fleet";
    zserver::CompanyRecord wash;
    wash.type = "type1";
    wash.name = "Road Wash";
    auto f = store.InsertCompany(fleet);
    auto w = store.InsertCompany(wash);
    if (!f || !w) return false;
    // Kept for RecordedWashes, which counts the washes by this owner.
    fleet_id_ = f.value();
    if (!store.InsertUser({0, kUser, hash.value(), w.value(), "administrator"})) return false;
    // Only this row, under the default plate, sets a service type, a period and a limit of 20; the
    // vehicles added below carry just an owner and a plate.
    zserver::ProductRecord def;
    def.company_id = f.value();
    def.plate = zserver::kDefaultPlate;
    def.servicetype = "2";
    def.producttype = "1";
    def.period = "4";
    def.maxservices = "20";
    if (!store.InsertProduct(def)) return false;
    auto add = [&](int plate) {
      zserver::ProductRecord p;
      p.company_id = f.value();
      p.plate = std::to_string(plate);
      return static_cast<bool>(store.InsertProduct(p));
    };
    for (int i = 0; i < vehicles; ++i) {
      if (!add(kFirstTypedPlate + i) || !add(kFirstPhotoPlate + i)) return false;
    }
    return true;
  });
  if (!seeded.ok()) return (error_ = "seeding the database failed", false);
  // Started only after seeding, so no request meets a half-filled database. The port is known from
  // here on, and StartApp writes it into the settings.
  auto port = server_->Start();
  if (!port) return (error_ = port.error(), false);
  port_ = port.value();
  return true;
}

// Frames drawn by the demo camera maker, each checked to read back as its plate.
bool Rig::MakeCameraFrames(int photos, int first_plate) {
  // Without photos photo_plates_ stays empty, which StartApp takes to mean no camera.
  if (photos <= 0) return true;
  std::string plates;
  for (int i = 0; i < photos; ++i) plates += (i ? "," : "") + std::to_string(first_plate + i);
  const std::filesystem::path camera = dir_ / "camera";
  const std::string command = std::string(ZW_DEMOCAM) + " --out '" + camera.string() + "' --plates " + plates +
                              " --frames-per-plate 1 > '" + (dir_ / "democam.log").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return (error_ = "the demo camera frames cannot be made", false);
  std::ifstream manifest(camera / "manifest.tsv");
  std::string line;
  std::getline(manifest, line);  // the heading
  // A line without a tab is skipped, so fewer plates than `photos` may be kept. PhotoFrames()
  // reports the number kept, and callers should step within that.
  while (std::getline(manifest, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) photo_plates_.push_back(line.substr(tab + 1));
  }
  if (photo_plates_.empty()) return (error_ = "no demo camera frame reads back", false);
  return true;
}

bool Rig::StartApp() {
  const std::string camera = photo_plates_.empty() ? "" : (dir_ / "camera").string();
  {
    // The inner block closes the stream, so the file is completely written before
    // LoadBuildSettings reads it.
    std::ofstream settings(dir_ / "settings.json");
    settings << R"({"production_api_url": "http://127.0.0.1:)" << port_ << R"(", "test_api_url": "http://127.0.0.1:)"
             << port_ << R"(/test", "camera_folder": ")" << camera << R"("})";
  }
  const std::vector<std::string> problems =
      zw::LoadBuildSettings(build_, ZW_RESOURCE_DIR, (dir_ / "settings.json").string());
  if (!problems.empty()) return (error_ = problems.front(), false);
  files_ = std::make_unique<zw::DiskFiles>((dir_ / "data").string());
  settings_ = zw::SqliteSettings::Open((dir_ / "data" / "settings.db").string(), error_);
  if (!settings_) return false;
  resources_ = std::make_unique<zw::DirectoryResources>(ZW_RESOURCE_DIR);
  device_ = std::make_unique<zw::DesktopDevice>(*files_);
  // The camera gets its own clock, so stepping its images leaves the application's time alone.
  // Without a camera folder camera_ stays null, and so does the platform's pointer.
  if (!camera.empty()) camera_ = std::make_unique<zw::FileCamera>(camera, build_.camera_rotation, camera_clock_, camera_seconds_per_image_);
  platform_.clock = &clock_;
  platform_.measurer = &measurer_;
  platform_.files = files_.get();
  platform_.settings = settings_.get();
  platform_.resources = resources_.get();
  platform_.device = device_.get();
  platform_.http = &http_;
  platform_.camera = camera_.get();
  platform_.codec = &codec_;
  // Needed before the first Script call, whose frames wait on the pacer.
  pacer_ = std::make_unique<zw::FramePacer>(&http_);
  app_ = std::make_unique<zw::Application>(platform_, build_);
  const std::vector<std::string> start = app_->Start();
  if (!start.empty()) return (error_ = "the screen cannot start: " + start.front(), false);
  app_->Pause(false);
  app_->Focus(true);
  app_->Frame();
  std::ostringstream login;
  // The login screen gets up to 60 s to go away, since the server checks the password at its full
  // hash cost.
  login << "wait-shown loginscreen 10\ntype loginusername " << kUser << "\ntype loginpassword " << kPassword
        << "\nclick loginbutton\nwait-hidden loginscreen 60\nframes 3\nseconds 1\n";
  return Script(login.str()) && BackToStation();
}

void Rig::Frame() {
  WaitForFrame();
  RunFrame();
}

void Rig::WaitForFrame() { pacer_->WaitForNextFrame(); }

void Rig::RunFrame() { app_->Frame(); }

bool Rig::Script(const std::string& text) {
  // A script that does not parse fails before any of its commands run, and only the first problem
  // is reported. Frames go through Frame(), so a script runs at the paced, real speed.
  std::vector<std::string> problems;
  const auto commands = zw::ParseScript(text, problems);
  if (!problems.empty()) return (error_ = problems.front(), false);
  zw::ScriptRunner runner(*app_, [this] { Frame(); }, [this] { return clock_.Seconds(); }, nullptr);
  std::ostringstream out, err;
  if (runner.Run(commands, out, err)) return true;
  error_ = err.str();
  return false;
}

bool Rig::ClickAndWaitForRecordedWash(const std::string& button) {
  if (!Script("click " + button + "\n")) return false;
  zw::cameracode* station = zw::cameracode::myself;
  if (!station) return (error_ = "no station screen", false);
  // The recording shows its mask while the wash is sent; the answer is on
  // screen once the mask is gone and the washes left are shown.
  bool sending_seen = false;
  const double until = clock_.Seconds() + 30;
  for (;;) {
    // Once seen, the mask stays remembered. Without this, a result shown before the sending began
    // could pass for the answer to this click.
    sending_seen = sending_seen || Shown(*app_, "extrablackmask");
    if (Shown(*app_, "informationscreen/thumbsdown")) return (error_ = "the wash was refused", false);
    if (sending_seen && !Shown(*app_, "extrablackmask") && Shown(*app_, "informationscreen/Number") &&
        Shown(*app_, "informationscreen/thumbsup")) {
      return true;
    }
    // Checked after the answer, so a wash that shows up on the last frame still counts.
    if (clock_.Seconds() > until) return (error_ = "no recorded wash within 30 s", false);
    Frame();
  }
}

long long Rig::RecordedWashes() {
  // Stays -1 when the transaction does not run its body or the query fails, which keeps that apart
  // from a fleet with no washes.
  long long count = -1;
  (void)server_->dataset(0).repo->Transact([&](zserver::Store& store) {
    auto washes = store.ServicesOfOwner(fleet_id_, 1000000);
    if (washes) count = static_cast<long long>(washes.value().size());
    return false;  // nothing to keep
  });
  return count;
}

namespace {
// The address is taken by value so that the coroutine owns it; the task goes on after
// StartRequestInFlight has returned and its string is gone.
zw::Task<> AwaitSilentServer(std::string url) {
  zw::ServerForm form;
  form.Add("command", "never-answered");
  (void)co_await zw::PostForm(std::move(url), std::move(form));
}
}  // namespace

bool Rig::StartRequestInFlight() {
  if (!zw::cameracode::myself) return (error_ = "no station screen", false);
  silent_listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the system pick a free one, which getsockname reads back below. Nothing
  // calls accept: the system completes connections in the listen queue by itself, so the client
  // connects and then waits. While that request is in flight, BackToStation keeps waiting and can
  // run into its time limit.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (silent_listener_ < 0 || ::bind(silent_listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(silent_listener_, 16) != 0 ||
      ::getsockname(silent_listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return (error_ = "no silent listener", false);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/vorindel/never.php";
  zw::cameracode::myself->StartTask("benchInFlight", AwaitSilentServer(url));
  return true;
}

bool Rig::BackToStation() {
  zw::cameracode* station = zw::cameracode::myself;
  // The skip is clicked only if the display is up, so this also works straight after the login,
  // where StartApp calls it.
  if (Shown(*app_, "informationscreen") && !Script("click informationscreen/skipbutton\nwait-hidden informationscreen 15\n")) {
    return false;
  }
  // Until the recording's display is over and nothing is in flight.
  const double until = clock_.Seconds() + 30;
  while ((station && station->_GiveServiceButton_working) || http_.InFlight() > 0) {
    if (clock_.Seconds() > until) return (error_ = "the station does not come back", false);
    Frame();
  }
  return Script("wait-shown picturebutton 15\nframes 2\n");
}

}  // namespace station
