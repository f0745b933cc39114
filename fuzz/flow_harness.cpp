/*
 * Keeps one application alive over many fuzz inputs, with every server reply scripted and time
 * moving only in the run methods. The constructor installs the accepting replies, starts the
 * application and, if asked, logs in. For each input a target sets the reply with Answer, starts a
 * flow through the screen or the controller, runs frames until the request is answered, and then
 * calls BackToWorkingScreen so that the next input starts from the same state. The responder reads
 * the endpoints and body held here at the moment of each request.
 */
#include "flow_harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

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

// Aborting makes the fuzzer stop on a broken set-up, rather than run on with inputs that reach no
// reader.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz harness: %s\n", why.c_str());
  std::abort();
}

}  // namespace

FlowHarness::FlowHarness(const char* company_type, bool camera) : check_(std::getenv("ZW_FUZZ_CHECK") != nullptr) {
  if (camera) {
    tp_.camera.devices = {{"back", false}};
    tp_.camera.SetFrame(320, 180, 120, 110, 100);
  }
  // The replies are installed before Start, because the start-up watches may ask for them from the
  // first frames.
  ScriptedHttp& http = tp_.http;
  http.Always("maint.txt", ScriptedReply::Ok("open"));
  http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2026-03-15 10:00:00"})"));
  http.Always("authenticate.php",
              ScriptedReply::Ok(R"({"code":"OK","valid":"1","invalidhours":"12","invalidphotohours":"1"})"));
  // Without a company type the replies still describe a "type1" company, although no login is made
  // here.
  const std::string type = company_type ? company_type : "type1";
  http.Always("getcompany.php",
              ScriptedReply::Ok(R"({"code":"OK","admin":[{"companyid":"42","name":"Shine","companytype":")" + type +
                                R"(","alphanum":"0","restriction":"0","periodlimitator":"4","canseestats":"1"}]})"));
  http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  http.Always("buyservice.php", ScriptedReply::Ok(R"({"code":"OK","prices":[10,20,30,40,11,21,31,41,12,22,32,42,)"
                                                  R"(13,23,33,43],"multipliers":[1,1,1,1,0.95,0.95,0.95,0.95,0.9,0.8]})"));
  http.SetUnscripted(ScriptedReply::Ok(R"({"code":"OK"})"));
  // The lambda holds this, so the harness must stay at its address. endpoints_ is empty during the
  // login, which therefore gets the fixed replies.
  http.SetResponder([this](const SentRequest& request) -> std::optional<ScriptedReply> {
    for (const std::string& endpoint : endpoints_) {
      // This is a substring match, so an empty endpoint would match every URL.
      if (request.params.url.find(endpoint) != std::string::npos) return ScriptedReply::Ok(body_);
    }
    return std::nullopt;
  });

  app_ = std::make_unique<Application>(tp_.platform, tp_.build);
  const auto problems = app_->Start();
  if (!problems.empty()) Fail("the application did not start: " + problems.front());
  controller_ = cameracode::myself;
  if (!controller_) Fail("no controller");
  if (company_type) {
    Type("loginusername", "station");
    Type("loginpassword", "pw");
    if (!Click("loginbutton")) Fail("no login button");
    RunFor(0.5);
    if (OnLoginScreen()) Fail("the login was not accepted");
  }
}

// The body is copied, so the fuzzer's buffer need not outlive the call.
void FlowHarness::Answer(std::vector<std::string> endpoints, std::string_view body) {
  endpoints_ = std::move(endpoints);
  body_.assign(body);
}

bool FlowHarness::OnLoginScreen() {
  SceneObject* login = Find("loginscreen");
  return login && login->ShownInTree();
}

// The small tolerance absorbs rounding in the summed sixtieths: 0.5 seconds gives 30 frames, where
// a sum just under 0.5 would otherwise add one more. Zero seconds runs none.
void FlowHarness::RunFor(double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
    tp_.clock.Advance(1.0 / 60);
    app_->Frame();
  }
}

// A frame runs before the first look at InFlight, giving a flow just started the chance to send.
// The default of 5 seconds allows 300 frames, plus the 6 at the end.
void FlowHarness::RunUntilAnswered(double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
    tp_.clock.Advance(1.0 / 60);
    app_->Frame();
    if (tp_.http.InFlight() == 0) break;
  }
  // The frames in which the flow reads the reply and shows its outcome.
  RunFor(0.1);
}

void FlowHarness::BackToWorkingScreen() {
  // Flows stop before the screens are closed, so none can open a popup again afterwards. A flow
  // missing from kFlowTasks would run on into the next input.
  for (const char* task : kFlowTasks) controller_->StopTask(task);
  controller_->HideError();
  controller_->QuitButton();
  controller_->QuitButton();
  for (const char* name : {"popup", "blackmask", "validationsceen", "GiftPopup", "CarTypePopup", "errorscreennetwork",
                           "carstock", "washhistory", "topmenu_fleet", "topmenu_wash", "subscribescreen"}) {
    if (SceneObject* o = Find(name)) o->SetShown(false);
  }
  // A flow stopped midway may not have cleared these flags, and a flag left set could make the
  // next input's press do nothing.
  controller_->_GiveServiceButton_working = false;
  controller_->GoButtonPress = false;
  controller_->avoiddoubleclick = false;
  if (check_) {
    // What this input made the flow ask, to see that a target reaches its reader.
    std::string asked;
    // Keeps the part after the last slash, such as "getcompany.php"; a URL without a slash is
    // printed whole. It has to come before ForgetSent empties the list.
    for (const SentRequest& r : tp_.http.sent()) asked += " " + r.params.url.substr(r.params.url.rfind('/') + 1);
    std::fprintf(stderr, "fuzz harness: asked%s\n", asked.c_str());
  }
  // The requests sent and the device log would grow without end over
  // millions of inputs.
  tp_.http.ForgetSent();
  if (++inputs_ % 1000 == 0) ForgetDeviceLog();
}

// Looks at the top level of the folder only. A folder that cannot be opened gives an empty loop.
void FlowHarness::ForgetDeviceLog() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(tp_.folder, ec)) {
    if (entry.path().extension() == ".log") std::filesystem::remove(entry.path(), ec);
  }
}

// False covers both a missing object and a click the scene did not take, and the caller decides
// what that means; Type aborts on a missing object instead.
bool FlowHarness::Click(const char* path) {
  SceneObject* o = Find(path);
  return o && app_->scene().Click(*o);
}

void FlowHarness::Type(const char* path, const std::string& text) {
  SceneObject* o = Find(path);
  if (!o) Fail(std::string("no object ") + path);
  app_->scene().TypeInto(*o, text);
}

}  // namespace zw::fuzz
