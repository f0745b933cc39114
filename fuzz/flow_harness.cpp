/*
 * Runs the application against scripted HTTP replies on a clock that the harness moves, so that a
 * fuzz input can be played as a server's answer. The constructor starts the application once and
 * may log it in. An input then sets its reply with Answer, clicks and types, lets frames run until
 * the requests settle, and ends with BackToWorkingScreen. The same application serves one input
 * after another, so whatever a flow leaves behind has to be undone there or it reaches the next
 * input.
 */
#include "flow_harness.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "foundation/connection.h"
#include "platform/testing/scripted_http.h"

namespace zw::fuzz {

namespace {

// The flows a fuzz input may leave running; the watches of the start-up
// (maintenance, battery, server clock) keep running.
constexpr const char* kFlowTasks[] = {
    "CloseValidationScreenWaiter", "CompanyCheck", "DisplayError", "EndlessSpinResolver", "ExtraLogin",
    "FadeSystem", "FailReset", "FetchAndShowData", "ForcedLogin", "GetCarWashes", "GetPrices",
    "GetVehiculeInformation", "PersonalUseService", "PersonalUseServiceWithCode", "PleaseContact", "SendPicture",
    "Sendgift", "SetLoginError", "ShowSubscribeError", "_ChangeProductLink", "_CheckFleetProduct",
    "_ClickDeleteGift", "_Display", "_Emailchanged", "_GetLastCars", "_GetLastServices", "_GiveServiceButton",
    "_LogOut", "_Phonenumberchanged", "_SaveProduct", "_SendSMSToAllCars", "_SubscribeNow", "_TryAddProduct",
    "_TryDelete",
};

// What a flow may leave shown over the working screen.
constexpr const char* kOverlays[] = {
    "popup", "blackmask", "validationsceen", "GiftPopup", "CarTypePopup", "errorscreennetwork",
    "carstock", "washhistory", "topmenu_fleet", "topmenu_wash", "subscribescreen",
};

// Aborts, so that a broken setup stops the run with a message and is not fuzzed as if it worked.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz harness: %s\n", why.c_str());
  std::abort();
}

}  // namespace

// A null company_type leaves the application on the login screen, while the company reply still
// says "type1" for a login made later.
FlowHarness::FlowHarness(const char* company_type, bool camera) : check_(std::getenv("ZW_FUZZ_CHECK") != nullptr) {
  tp_.platform.files = &files_;
  tp_.platform.settings = &settings_;
  if (camera) {
    // Small, so that the photo's turning and coding cost little; its
    // brightness is within what the photo accepts.
    tp_.camera.devices = {{"back", false}};
    tp_.camera.SetFrame(32, 18, 120, 110, 100);
  }
  ScriptedHttp& http = tp_.http;
  http.Always("maint.txt", ScriptedReply::Ok("open"));
  http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2026-03-15 10:00:00"})"));
  http.Always("authenticate.php",
              ScriptedReply::Ok(R"({"code":"OK","valid":"1","invalidhours":"12","invalidphotohours":"1"})"));
  const std::string type = company_type ? company_type : "type1";
  http.Always("getcompany.php",
              ScriptedReply::Ok(R"({"code":"OK","admin":[{"companyid":"42","name":"Shine","companytype":")" + type +
                                R"(","alphanum":"0","restriction":"0","periodlimitator":"4","canseestats":"1"}]})"));
  http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  http.Always("buyservice.php", ScriptedReply::Ok(R"({"code":"OK","prices":[10,20,30,40,11,21,31,41,12,22,32,42,)"
                                                  R"(13,23,33,43],"multipliers":[1,1,1,1,0.95,0.95,0.95,0.95,0.9,0.8]})"));
  http.SetUnscripted(ScriptedReply::Ok(R"({"code":"OK"})"));
  // Looks at endpoints_ and body_ anew for each request, so Answer takes effect without scripting
  // again. The match is a substring of the URL, so an empty endpoint would match every request.
  // The lambda holds `this`, so the harness must stay at its address.
  http.SetResponder([this](const SentRequest& request) -> std::optional<ScriptedReply> {
    for (const std::string& endpoint : endpoints_) {
      if (request.params.url.find(endpoint) != std::string::npos) return ScriptedReply::Ok(body_);
    }
    return std::nullopt;
  });

  app_ = std::make_unique<Application>(tp_.platform, tp_.build);
  const auto problems = app_->Start();
  if (!problems.empty()) Fail("the application did not start: " + problems.front());
  controller_ = cameracode::myself;
  if (!controller_) Fail("no controller");
  // Looked up once and kept for the reset after each input; a name missing from the scene shows up
  // here, at the start.
  for (const char* name : kOverlays) {
    SceneObject* o = app_->scene().Find(name);
    if (!o) Fail(std::string("no object ") + name);
    overlays_.push_back(o);
  }
  if (company_type) {
    Type("loginusername", "station");
    Type("loginpassword", "pw");
    if (!Click("loginbutton")) Fail("no login button");
    RunFor(0.5);
    if (OnLoginScreen()) Fail("the login was not accepted");
  }
}

// The reply stands until the next call replaces it, as BackToWorkingScreen does not clear it. The
// body is copied because the view points into memory the caller owns.
void FlowHarness::Answer(std::vector<std::string> endpoints, std::string_view body) {
  endpoints_ = std::move(endpoints);
  body_.assign(body);
}

bool FlowHarness::OnLoginScreen() {
  SceneObject* login = Find("loginscreen");
  return login && login->ShownInTree();
}

void FlowHarness::Step(double seconds) {
  // The clock moves first, so the frame already sees the new time.
  tp_.clock.Advance(seconds);
  app_->Frame();
  ++frames_;
}

void FlowHarness::RunFor(double seconds) {
  // The small margin absorbs rounding in the summed steps: 0.5 s gives 30 frames, not a 31st when
  // the sum lands just below 0.5.
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Step();
}

// Covers the whole time in a single frame: 5 s cost one frame here and 300 in RunFor.
void FlowHarness::Pass(double seconds) { Step(seconds); }

bool FlowHarness::Quiet() {
  const connection* broker = connection::myself;
  // A slot still taken at the broker counts as work even with nothing in flight at the transport;
  // no broker at all counts as idle.
  return tp_.http.InFlight() == 0 && (!broker || broker->TakenSlots() == 0);
}

void FlowHarness::RunUntilAnswered(double seconds) {
  // Two quiet frames in a row are asked for, since a flow may send its next request just after an
  // answer; any new work sets the count back to 0. Running out of time is not a failure and is
  // only reported when check_ is set.
  int quiet_frames = 0;
  for (double t = 0; t < seconds - 1e-9 && quiet_frames < 2; t += 1.0 / 60) {
    Step();
    quiet_frames = Quiet() ? quiet_frames + 1 : 0;
  }
  if (check_ && quiet_frames < 2) std::fprintf(stderr, "fuzz harness: still waiting after %g s\n", seconds);
}

void FlowHarness::BackToWorkingScreen() {
  // The flows are stopped before the screen is tidied, so none of them can open again what is
  // closed below.
  for (const char* task : kFlowTasks) controller_->StopTask(task);
  controller_->HideError();
  controller_->QuitButton();
  controller_->QuitButton();
  for (SceneObject* o : overlays_) o->SetShown(false);
  // A flow stopped halfway does not get to clear its own flags, so they are cleared here.
  controller_->_GiveServiceButton_working = false;
  controller_->GoButtonPress = false;
  controller_->avoiddoubleclick = false;
  if (check_) {
    // What this input made the flow ask, to see that a target reaches its reader.
    std::string asked;
    // Keeps only what follows the last slash; a URL without one is printed whole, as npos + 1 is
    // 0.
    for (const SentRequest& r : tp_.http.sent()) asked += " " + r.params.url.substr(r.params.url.rfind('/') + 1);
    std::fprintf(stderr, "fuzz harness: asked%s\n", asked.c_str());
    std::fprintf(stderr, "fuzz harness: %ld frames\n", frames_);
  }
  frames_ = 0;
  // The requests sent would grow without end over millions of inputs.
  tp_.http.ForgetSent();
}

SceneObject* FlowHarness::Find(const char* path) {
  // Only objects that were found are remembered, so one that is missing now is searched for again
  // next time. The kept pointers rely on the scene not destroying those objects.
  for (const auto& [name, object] : found_) {
    if (name == path) return object;
  }
  SceneObject* o = app_->scene().FindPath(path);
  if (o) found_.emplace_back(path, o);
  return o;
}

bool FlowHarness::Click(const char* path) {
  SceneObject* o = Find(path);
  return o && app_->scene().Click(*o);
}

void FlowHarness::Type(const char* path, const std::string& text) {
  SceneObject* o = Find(path);
  // A missing field aborts, whereas Click returns false for a missing object.
  if (!o) Fail(std::string("no object ") + path);
  // A field that already holds the text is left alone: typing it again
  // changes nothing but costs a search of the screen for its handler.
  if (o->FieldText() != text) app_->scene().TypeInto(*o, text);
}

}  // namespace zw::fuzz
