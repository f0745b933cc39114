// Login and logout: the login button, the automatic login with the
// remembered credentials, the background re-login before a lookup, the
// company record that decides what the working screen offers, the logout,
// the please-contact notice and the per-user passwords.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/bufferme.h"
#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

namespace {

// The first `n` characters (code points) of a UTF-8 text.
std::string FirstCharacters(const std::string& s, std::size_t n) {
  // In UTF-8 a continuation byte has the bits 10xxxxxx, so the mask 0xC0 leaves 0x80; other bytes
  // start a character. For "añb" and n = 2 the cut falls at byte 3, where the third character
  // starts, and "añ" is returned whole.
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

std::size_t CharacterCount(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// Takes the login from the fields into the store and starts ForcedLogin, which sets
// avoiddoubleclick; while that flag stands, another press is dropped here.
void cameracode::LoginCLick() {
  if (avoiddoubleclick) return;
  if (!bufferme::HasKey(keys::kLogin) && devicelog::myself) devicelog::myself->SendLog();
  CleanLoginPassword();
  // The fields are trimmed first, so a password of blanks counts as empty. The per-user memory
  // then gets a chance to fill it; if it has nothing, the press has no effect.
  if (ui.loginpassword->FieldText().empty()) FindPassword();
  if (ui.loginpassword->FieldText().empty()) return;
  devicelog::Log("Login click function:" + ui.loginusername->FieldText());
  // Must be stored before the task starts, since LoginForm builds the request from the stored
  // values and not from the fields.
  bufferme::SetString(keys::kLogin, ui.loginusername->FieldText());
  bufferme::SetString(keys::kPassword, ui.loginpassword->FieldText());
  StartTask("ForcedLogin", ForcedLogin());
}

// The user name is also the key of the per-user password, so "Bob" and "bob" have to end up as one
// name. The field is rewritten only when lowering changed it.
void cameracode::ChangeLogin() {
  const std::string lower = ToLowerAscii(ui.loginusername->FieldText());
  if (lower != ui.loginusername->FieldText()) ui.loginusername->SetFieldTextQuiet(lower);
}

// Trims the stored pair and the fields alike, because LoginForm sends the one and FindPassword
// looks up by the other.
void cameracode::CleanLoginPassword() {
  bufferme::SetString(keys::kLogin, std::string(TrimSpace(bufferme::GetString(keys::kLogin))));
  bufferme::SetString(keys::kPassword, std::string(TrimSpace(bufferme::GetString(keys::kPassword))));
  ui.loginusername->SetFieldTextQuiet(std::string(TrimSpace(ui.loginusername->FieldText())));
  ui.loginpassword->SetFieldTextQuiet(std::string(TrimSpace(ui.loginpassword->FieldText())));
}

void cameracode::FindPassword() {
  const std::string& user = ui.loginusername->FieldText();
  // The name serves directly as a storage key, so a reserved one would fetch an application
  // setting as if it were a password.
  if (user.empty() || keys::IsReserved(user) || !bufferme::HasKey(user)) return;
  ui.loginpassword->SetFieldTextQuiet(bufferme::GetString(user));
  devicelog::Log("FindPassword related to : " + user);
  // Stored as well as shown, so that LoginForm, which reads the stored password right after this
  // call, picks it up.
  bufferme::SetString(keys::kPassword, ui.loginpassword->FieldText());
}

void cameracode::AddPassword() {
  const std::string& user = ui.loginusername->FieldText();
  // The per-user memory never holds the administrator accounts' passwords,
  // nor anything under a name that is itself one of the application's keys.
  if (user.empty() || user == "a" || user == "superadmin" || keys::IsReserved(user)) return;
  // Filed under the bare user name, where FindPassword looks for it.
  bufferme::SetString(user, ui.loginpassword->FieldText());
}

// Runs as its own task, so the caller goes on while the message stands for five seconds. The text
// is taken by value because the task must keep its own copy beyond the caller's temporary.
Task<> cameracode::SetLoginError(std::string txt) {
  ui.loginerror->SetText(txt);
  co_await Seconds(5);
  ui.loginerror->SetText("");
}

ServerForm cameracode::LoginForm() {
  CleanLoginPassword();
  if (bufferme::GetString(keys::kPassword).empty()) FindPassword();
  ServerForm form;
  form.Add("username", bufferme::GetString(keys::kLogin));
  form.Add("password", bufferme::GetString(keys::kPassword));
  return form;
}

void cameracode::RefillLoginFields() {
  ui.loginusername->SetFieldTextQuiet(bufferme::GetString(keys::kLogin));
  ui.loginpassword->SetFieldTextQuiet(bufferme::GetString(keys::kPassword));
}

// Leaves the masks alone: ForcedLogin and ExtraLogin put up different ones and each lifts its own
// after this call.
void cameracode::ShowLoginAfterNetworkFailure() {
  RefillLoginFields();
  ui.loginscreen->SetShown(true);
  OnFailConnect();
}

namespace {
// An hour limit, read strictly from its text (a number that arrives as a
// number as its text): "12h", "0x10", "1,000" or a value beyond the float
// range is unreadable and gives 0, as a missing value does.
float HourLimit(const nlohmann::json& reply, std::string_view key) {
  const std::optional<double> hours = TryParseDouble(TextOf(reply, key));
  // The range is checked before narrowing, since converting a double beyond the float range is
  // undefined. "1e39" parses as a double but exceeds the float limit of about 3.4e38 and gives 0;
  // fabs covers the negative side.
  if (!hours || std::fabs(*hours) > std::numeric_limits<float>::max()) return 0;
  return static_cast<float>(*hours);
}
}  // namespace

void cameracode::ReadHourLimits(const nlohmann::json& reply) {
  // Without "invalidhours" both limits keep their former values. With it both are replaced, and a
  // missing "invalidphotohours" becomes 0.
  if (!HasField(reply, "invalidhours")) return;
  testhourslimit = HourLimit(reply, "invalidhours");
  invalidphotohours = HourLimit(reply, "invalidphotohours");
}

void cameracode::BackToLoginScreen() {
  ResetBigMask();
  ui.loginscreen->SetShown(true);
}

// Authenticates with the stored login, sorts the reply from the most specific refusal to the
// general one, remembers the login as valid, then asks for the company record and lets
// ApplyCompanyReply open the application. A refusal ends the task with the login screen up. The
// screen is reset before the first co_await, as other tasks can run while the reply is pending.
Task<> cameracode::ForcedLogin() {
  devicelog::Log("ForcedLogin:" + bufferme::GetString(keys::kLogin));
  StartGetMaintenance();
  PlateCleaner();
  pictureunderpressure = false;
  GoButtonPress = false;
  Show(ui.picturebutton);
  Show(ui.picturebutton2);
  Show(ui.logo);
  avoiddoubleclick = true;
  PersonalUser = false;
  // Over everything until the company record is in; every way out of the login hides it.
  Show(ui.bigmask);

  ServerForm form = LoginForm();
  ui.personaltext->SetShown(false);
  const ServerReply login = co_await Post(endpoint::kAuthenticate, std::move(form));
  if (login.network_failed()) {
    ShowLoginAfterNetworkFailure();
    ResetBigMask();
    co_return;
  }
  ui.returntext->SetText(login.text);
  const std::string& said = ui.returntext->text();
  if (Contains(said, status::kSessionDestroyed)) {
    // Once, the logout and the reset's new login mend a lapsed session. A
    // second time in a row the remembered login cannot open one: logging out
    // and in again would loop for ever, so it is forgotten and the reason said.
    if (++sessiondestroyedreplies >= 2) {
      // Starts the count afresh, so the next login typed by hand gets its one mending attempt too.
      sessiondestroyedreplies = 0;
      devicelog::Log("ForcedLogin ERROR Session destroyed twice: the remembered login is forgotten");
      ForgetRememberedLogin();
      StartTask("SetLoginError", SetLoginError(localization::GetTextWithKey("SESSION_DESTROYED")));
      BackToLoginScreen();
      co_return;
    }
    devicelog::Log("LogOut ERROR Session destroyed");
    LogOut();
    BackToLoginScreen();
    co_return;
  }
  // Any other answer from the server breaks the row. A network failure returns earlier and leaves
  // the count as it was.
  sessiondestroyedreplies = 0;
  if (Contains(said, status::kIncorrectPassword) || Contains(said, status::kIncorrectUsername)) {
    const bool password = Contains(said, status::kIncorrectPassword);
    devicelog::Log(password ? "ForcedLogin Incorrect Password" : "ForcedLogin Incorrect Username");
    StartTask("SetLoginError", SetLoginError(localization::GetTextWithKey(password ? "WRONG_PASSWORD" : "WRONG_LOGIN")));
    // The current pair is dropped, but the last valid login and password stay stored.
    bufferme::DeleteKey(keys::kLogin);
    bufferme::DeleteKey(keys::kPassword);
    BackToLoginScreen();
    co_return;
  }
  const nlohmann::json reply = login.json;
  // Unlike a wrong name or password, a refusal of another kind keeps the stored login.
  if (StatusIsRefusal(said)) {
    devicelog::Log("ForcedLogin FAIL or ERROR");
    // The server's code is shown as it came, so a numeric 17 appears as "17"; the general text
    // stands in when there is none.
    const std::string code = TextOf(reply, "code");
    StartTask("SetLoginError", SetLoginError(code.empty() ? localization::GetTextWithKey("FAIL_UNKNOW") : code));
    BackToLoginScreen();
    co_return;
  }
  // Needed before the "valid" test: TextOf gives "" for anything but an object, which is not "0",
  // so an unreadable reply would pass as a good login.
  if (!reply.is_object()) {
    devicelog::Log("ForcedLogin unreadable reply");
    StartTask("SetLoginError", SetLoginError(localization::GetTextWithKey("FAIL_UNKNOW")));
    BackToLoginScreen();
    co_return;
  }
  // Matches the number 0 and the text "0" alike. A reply without the field counts as valid.
  if (TextOf(reply, "valid") == "0") {
    ResetBigMask();
    ui.loginscreen->SetShown(true);
    devicelog::Log("ForcedLogin Valid parameter is 0");
    bufferme::DeleteKey(keys::kPersonal);
    // The notice closes after its delay by forgetting the login and resetting the scene, so
    // nothing more is done here.
    StartTask("PleaseContact", PleaseContact());
    co_return;
  }
  devicelog::Log("copy login[" + bufferme::GetString(keys::kLogin) + "] to lastvalidlogin[" +
                 bufferme::GetString(keys::kLastValidLogin) + "]");
  // Recorded once the reply has passed the checks above, and after the log line, which still shows
  // the previous value.
  bufferme::SetString(keys::kLastValidLogin, bufferme::GetString(keys::kLogin));
  devicelog::Log("ForcedLogin lastvalidpassword set " + std::to_string(bufferme::GetString(keys::kPassword).size()));
  bufferme::SetString(keys::kLastValidPassword, bufferme::GetString(keys::kPassword));
  ReadHourLimits(reply);
  AddPassword();

  ServerForm company_form;
  const ServerReply company = co_await Post(endpoint::kGetCompany, std::move(company_form));
  // The login was accepted by now, so the last valid pair stays stored even though the user is
  // sent back to the login screen.
  if (company.network_failed()) {
    ShowLoginAfterNetworkFailure();
    ResetBigMask();
    co_return;
  }
  ApplyCompanyReply(company.json);
}

// Uses the first non-empty list, "admin" before "profile0" to "profile4", and ignores the rest.
// Within that list the records are applied in order, so for fields set by each record the last one
// stands. They are applied before StartApp so that it starts with the company's values in place.
void cameracode::ApplyCompanyReply(const nlohmann::json& reply) {
  // Cleared first, so that the ban of an earlier "profile1" user does not carry over to the next
  // login.
  NotAllowedToEdit = false;
  const auto list = [&](const char* key) -> const nlohmann::json* {
    const nlohmann::json* records = ListOf(reply, key);
    // An empty list is treated like a missing one: "admin": [] falls through to the profiles.
    return records && !records->empty() ? records : nullptr;
  };
  bool entered = false;
  if (const nlohmann::json* admins = list("admin")) {
    for (const auto& record : *admins) ApplyAdministratorRecord(record);
    StartApp();
    entered = true;
  } else {
    for (const char* key : {"profile0", "profile1", "profile2", "profile3", "profile4"}) {
      const nlohmann::json* profiles = list(key);
      if (!profiles) continue;
      // `key` is a char pointer; the string_view makes this compare the characters rather than the
      // addresses.
      if (std::string_view(key) == "profile1") NotAllowedToEdit = true;
      for (const auto& record : *profiles) ApplyProfileRecord(record);
      StartApp();
      ResetBigMask();
      entered = true;
      break;
    }
  }
  if (!entered) {
    // No company is linked to this user: say so on the login screen rather
    // than leave the user before a screen that does nothing.
    devicelog::Log("ForcedLogin no company record");
    StartTask("SetLoginError", SetLoginError(localization::GetTextWithKey("FAIL_NOCOMPANY")));
    BackToLoginScreen();
    return;
  }
  if (IsFleet()) StartTask("PanelHowToAddPlate", PanelHowToAddPlate());
}

void cameracode::ApplyCompanyId(const nlohmann::json& record, bool administrator) {
  serviceprovider = TextOf(record, "companyid");
  // TextOf makes the number 1 and the text "1" equal here. Profile users of this company get the
  // badge too, but not loggedinwith_a.
  if (serviceprovider == "1") {
    if (administrator) loggedinwith_a = true;
    // The administrator's badge names the server, whichever it is; never an empty badge.
    ShowServerType();
    // ShowServerType may leave the badge hidden; the production text then fills it.
    if (!ui.servertype->shown()) {
      ui.servertypeText->SetText(localization::GetTextWithKey("PRODUCTIONSERVER"));
      ui.servertypeText->SetShown(true);
      ui.servertype->SetShown(true);
    }
  }
}

void cameracode::ApplyCompanyNaming(const nlohmann::json& record) {
  serviceprovidername = TextOf(record, "name");
  const std::string display = TextOf(record, "displayname");
  // A display name, when given, wins over the plain name.
  if (!display.empty()) serviceprovidername = display;
  if (SceneObject* bottom = scene().FindPath("Canvas/bottomcompanynametext")) {
    std::string shown = serviceprovidername;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    // The label takes the full name with underscores as spaces, "Acme_Wash" as "Acme Wash"; the
    // cut below comes later and touches the stored name alone.
    bottom->SetText(flipfont::Reverse(shown, nullptr, true));
  }
  // Counted in characters, not bytes: twenty two-byte letters take 40 bytes but stay uncut.
  if (CharacterCount(serviceprovidername) > 24) serviceprovidername = FirstCharacters(serviceprovidername, 24);
  serviceprovidertype = TextOf(record, "companytype");
}

void cameracode::ApplyGiftsAndPeriods(const nlohmann::json& record) {
  // Without "parameters" the former giftallowed stays, whereas periodlimitator is overwritten by
  // each record.
  if (HasField(record, "parameters")) giftallowed = Contains(TextOf(record, "parameters"), "gift");
  periodlimitator = ParseInt32(TextOf(record, "periodlimitator"));
}

void cameracode::ApplyAdministratorRecord(const nlohmann::json& record) {
  // Anything but "1", a missing "alphanum" included, gives Integer.
  PlateNumber->input.content_type = TextOf(record, "alphanum") == "1" ? ContentType::Email : ContentType::Integer;
  restriction = ParseInt32(TextOf(record, "restriction"));
  ApplyCompanyId(record, true);
  ApplyCompanyNaming(record);
  AllowStats = false;
  // Asked after ApplyCompanyNaming, which has stored this record's company type. AllowStats is
  // cleared before ReadCompanyStatistics so that a former company's setting does not linger.
  if (IsFleet()) StartTask("GetCarWashes", GetCarWashes());
  if (IsCarwash()) ReadCompanyStatistics(record);
  ApplyGiftsAndPeriods(record);
}

// Leaves the plate field's content type, the restriction and the statistics as they were; those
// are set from administrator records.
void cameracode::ApplyProfileRecord(const nlohmann::json& record) {
  ApplyCompanyId(record, false);
  ApplyCompanyNaming(record);
  if (IsFleet()) StartTask("GetCarWashes", GetCarWashes());
  ApplyGiftsAndPeriods(record);
}

// Renews the login in the background, then goes on with the lookup that was waiting for it.
// extraloginrunning is raised for the whole run, so a new way out must lower it as the present
// ones do.
Task<> cameracode::ExtraLogin() {
  devicelog::Log("ExtraLogin:" + bufferme::GetString(keys::kLogin));
  // Copied and cleared at once: the request to continue with a fleet check holds for this run
  // alone, whichever way it ends.
  const bool from_fleet_check = icamefromcheckfleet;
  icamefromcheckfleet = false;
  extraloginrunning = true;
  StartGetMaintenance();
  // A personal user sends no login request, and no lookup is started from here.
  if (PersonalUser) {
    extraloginrunning = false;
    co_return;
  }
  ui.blackmask->SetShown(true);
  const ServerReply login = co_await Post(endpoint::kAuthenticate, LoginForm());
  if (login.network_failed()) {
    ShowLoginAfterNetworkFailure();
    ui.blackmask->SetShown(false);
    pictureunderpressure = false;
    extraloginrunning = false;
    extraloginnothingelse = false;
    co_return;
  }
  ui.returntext->SetText(login.text);
  const std::string& said = ui.returntext->text();
  if (Contains(said, status::kIncorrectPassword) || Contains(said, status::kIncorrectUsername)) {
    const bool password = Contains(said, status::kIncorrectPassword);
    devicelog::Log(std::string(password ? "ExtraLogin() wrong password for:" : "ExtraLogin() wrong username for:") +
                   bufferme::GetString(keys::kLogin));
    StartTask("SetLoginError", SetLoginError(localization::GetTextWithKey(password ? "WRONG_PASSWORD" : "WRONG_LOGIN")));
    ui.bigmask->SetShown(false);
    GoButtonPress = false;
    pictureunderpressure = false;
    // Deleted after the log line that names the login and before LogOut, so the reset that follows
    // finds no rejected pair to try again.
    bufferme::DeleteKey(keys::kLogin);
    bufferme::DeleteKey(keys::kPassword);
    devicelog::Log(password ? "LogOut From ExtraLogin Wrong Password" : "LogOut From ExtraLogin Wrong Login");
    LogOut();
    extraloginrunning = false;
    co_return;
  }
  const nlohmann::json reply = login.json;
  if (TextOf(reply, "valid") == "0") {
    ui.blackmask->SetShown(true);
    devicelog::Log("ExtraLogin valid = 0");
    bufferme::DeleteKey(keys::kPersonal);
    pictureunderpressure = false;
    CompleteResetScene();
    extraloginrunning = false;
    co_return;
  }
  ReadHourLimits(reply);
  if (plateinputtype == "manu") StartTask("CompanyCheck", CompanyCheck());
  ui.blackmask->SetShown(false);
  AddPassword();
  // The fleet check takes precedence: extraloginnothingelse holds back just the vehicle lookup.
  if (from_fleet_check) {
    StartTask("_CheckFleetProduct", _CheckFleetProduct());
  } else if (!extraloginnothingelse) {
    StartTask("GetVehiculeInformation", GetVehiculeInformation());
  }
  extraloginrunning = false;
  // Cleared after the test above, so it applies to one run.
  extraloginnothingelse = false;
}

// The passwords kept per user name are not touched, so FindPassword can still fill one in when
// that name is typed again.
void cameracode::ForgetRememberedLogin() {
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    bufferme::DeleteKey(key);
  }
}

// Started as a task, so callers such as ForcedLogin do not wait for the server's answer.
void cameracode::LogOut() { StartTask("_LogOut", _LogOut()); }

Task<> cameracode::_LogOut() {
  devicelog::Log("LogOut requested");
  ui.blackmask->SetShown(true);
  ServerForm form;
  // Logging out goes through the login endpoint, with "logout" as the user name and an empty
  // password.
  form.Add("username", "logout");
  form.Add("password", "");
  const ServerReply reply = co_await Post(endpoint::kAuthenticate, std::move(form));
  // No early return: even when the server cannot be reached, the local state is cleared and the
  // scene reset.
  if (reply.network_failed()) {
    ui.loginscreen->SetShown(true);
    OnFailConnect();
  }
  cheatactive = false;
  cheatcode = 0;
  bufferme::DeleteKey(keys::kPersonal);
  CompleteResetScene();
}

Task<> cameracode::PleaseContact() {
  ui.pleasecontact->SetShown(true);
  co_await Seconds(10);
  ClosePleaseContact();
}

// StopTask finds the pending close by the name given to StartTask in ForcedLogin, so the two texts
// must stay equal.
void cameracode::ClosePleaseContactButton() {
  // A close by hand cancels the pending close, so the reset happens once.
  StopTask("PleaseContact");
  ClosePleaseContact();
}

void cameracode::ClosePleaseContact() {
  devicelog::Log("ClosePleaseContact() Login delete:" + bufferme::GetString(keys::kLogin));
  ui.pleasecontact->SetShown(false);
  // Has to precede the reset, which would otherwise find the refused login and try it again.
  ForgetRememberedLogin();
  devicelog::Log("LogOut Requested from Popup");
  CompleteResetScene();
}

}  // namespace zw
