// The registration of a new company from the login screen: the screen and its
// checks, the password eyes, the four requests that create the login, the
// company, its details and a fleet's default product, the login with the new
// account; and the two registration links.
#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "foundation/helper.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

namespace {

// Shown when an answer did arrive but was refused, unreadable or without the company id;
// kInternetError is for a request that failed on the network.
constexpr const char* kNotCompleted =
    "Please contact Zelvora, your newly created account has not been completed.";
constexpr const char* kInternetError = "Internet error";

// Removes the space character only, wherever it stands: " ab c" becomes "abc", while a tab stays.
std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "é" is the two bytes
// C3 A9, of which only C3 counts, so it gives 1.
std::size_t CharacterCount(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The message of a createaccount status that stops the registration; "" to go on.
std::string AccountRefusal(const std::string& code) {
  static constexpr std::pair<std::string_view, const char*> kRefusals[] = {
      {status::kNothingHappened, "Nothing happened"},
      {status::kAccountLocked, "Your account is locked"},
      {status::kNoPasswordToReset, "Did not found the password to reset"},
      {status::kMissingResetCode, "Missing code for password reset request"},
      {status::kUserNameTaken, "Please choose another user name."},
  };
  for (const auto& [status, message] : kRefusals) {
    if (code == status) return message;
  }
  return "";
}

// What the server accepts as a new login, said before anything is created.
std::string CredentialProblem(const std::string& user, const std::string& password) {
  // regex_match must cover the whole name: "jan.b" passes, "ab" is too short and "jan b" has a
  // character outside the set. The pattern is static, so it is built once.
  static const std::regex kUserName("[a-z0-9._-]{3,32}");
  if (!std::regex_match(user, kUserName)) return "User names are 3 to 32 lower-case letters, digits, '.', '_' or '-'.";
  if (password.size() < 8) return "Passwords have at least 8 characters.";
  if (password.size() > 128) return "Passwords have at most 128 characters.";
  return "";
}

}  // namespace

// Looks the screen's objects up once and keeps them in reg. The other handlers call this first and
// give up on false, because they use the reg pointers without testing them.
bool cameracode::BindRegistration() {
  if (reg.bound) return true;
  SceneObject* screen = ui.subscribescreen;
  const auto bind = [&](SceneObject*& slot, const char* name) {
    if (!slot) slot = screen->FindInChildren(name);
    return slot != nullptr;
  };
  // With &= instead of && every lookup runs even after one has failed. Objects that were found
  // stay in their slots, and the next call searches only for those still null.
  bool ok = true;
  ok &= bind(reg._agreement, "_agreement");
  ok &= bind(reg._loginusername, "_loginusername");
  ok &= bind(reg._loginpassword, "_loginpassword");
  ok &= bind(reg._loginpassword2, "_loginpassword2");
  ok &= bind(reg._telephonenr, "_telephonenr");
  ok &= bind(reg._subscribecompanyname, "_subscribecompanyname");
  ok &= bind(reg._loginerror, "_loginerror");
  ok &= bind(reg.fleetselect, "fleetselect");
  ok &= bind(reg.carwashselect, "carwashselect");
  ok &= bind(reg.fleetselectgrey, "fleetselectgrey");
  ok &= bind(reg.carwashselectgrey, "carwashselectgrey");
  ok &= bind(reg.subscribe, "subscribe");
  ok &= bind(reg.subscribegrey, "subscribegrey");
  if (!ok) devicelog::Log("SubscribeUser: the registration screen lacks one of its objects");
  reg.bound = ok;
  return ok;
}

// Opens the form afresh: no marks, empty fields, no company type chosen, both passwords masked.
// When an object is missing, the screen is shown but the rest of the reset is skipped.
void cameracode::SubscribeUser() {
  Show(ui.subscribescreen);
  for (SceneObject* alert : {ui.alertpasswordmistake, ui.alerttandc, ui.alertphone, ui.alertpassword1,
                             ui.alertcomptype, ui.alertcompanyname, ui.alertloginname}) {
    Hide(alert);
  }
  if (!BindRegistration()) return;
  // Both are cleared before ModifySubscribe runs below; otherwise the emptied fields would at once
  // be marked as mistakes left over from the previous opening.
  reg.left_fields.clear();
  reg.sent = false;
  reg._agreement->toggle_on = false;
  for (SceneObject* field : {reg._loginusername, reg._loginpassword, reg._loginpassword2, reg._telephonenr,
                             reg._subscribecompanyname}) {
    field->SetFieldTextQuiet("");
  }
  // validcompanyselect may still be true from the last opening here, but the empty fields and the
  // cleared agreement already make the rules fail, so the grey button is the one shown.
  ModifySubscribe();
  Hide(reg.fleetselect);
  Hide(reg.carwashselect);
  Hide(reg.subscribe);
  Show(reg.fleetselectgrey);
  Show(reg.carwashselectgrey);
  Show(reg.subscribegrey);
  reg.validcompanyselect = false;
  // Comes after the fields were emptied, as the mask is made from the field's text: zero
  // characters give zero asterisks.
  SubscribeCloseEye1();
  SubscribeCloseEye2();
}

void cameracode::ExitSubscribeUser() { Hide(ui.subscribescreen); }

// The choice is held by which picture of each pair is shown, and _SubscribeNow later reads it back
// from fleetselect. The four pictures and validcompanyselect must therefore change together.
void cameracode::PressGreyFleet() {
  if (!BindRegistration()) return;
  Show(reg.fleetselect);
  Hide(reg.carwashselect);
  Hide(reg.fleetselectgrey);
  Show(reg.carwashselectgrey);
  reg.validcompanyselect = true;
  ModifySubscribe();
}

// Mirror of PressGreyFleet. Hiding fleetselect is what makes _SubscribeNow send "type1" and leave
// out the default product.
void cameracode::PressGreyCarwash() {
  if (!BindRegistration()) return;
  Show(reg.carwashselect);
  Hide(reg.fleetselect);
  Hide(reg.carwashselectgrey);
  Show(reg.fleetselectgrey);
  reg.validcompanyselect = true;
  ModifySubscribe();
}

// Tells whether the form is complete. With show_marks it also shows the marks that are due, but it
// hides none, so ModifySubscribe clears them first. BindRegistration must have succeeded before.
bool cameracode::SubscribeRulesHold(bool show_marks) {
  const std::string& password = reg._loginpassword->FieldText();
  const std::string& confirmation = reg._loginpassword2->FieldText();
  struct Rule {
    bool holds;
    SceneObject* mark;
    const SceneObject* field;  // nullptr: a choice, marked only once the form was sent
  };
  // The last rule also fails on an empty confirmation, so two empty password fields do not count
  // as a match.
  const Rule rules[] = {
      {reg.validcompanyselect, ui.alertcomptype, nullptr},
      {reg._agreement->toggle_on, ui.alerttandc, nullptr},
      {!reg._loginusername->FieldText().empty(), ui.alertloginname, reg._loginusername},
      {!reg._telephonenr->FieldText().empty(), ui.alertphone, reg._telephonenr},
      {!reg._subscribecompanyname->FieldText().empty(), ui.alertcompanyname, reg._subscribecompanyname},
      {!password.empty(), ui.alertpassword1, reg._loginpassword},
      {!confirmation.empty() && password == confirmation, ui.alertpasswordmistake, reg._loginpassword2},
  };
  const auto was_left = [this](const SceneObject* field) {
    return field && std::find(reg.left_fields.begin(), reg.left_fields.end(), field) != reg.left_fields.end();
  };
  // The loop does not stop at the first failure, so several marks can appear together. A field
  // still to be filled in counts against the result, but stays unmarked until it was left or the
  // form was sent.
  bool all = true;
  for (const Rule& r : rules) {
    if (show_marks && !r.holds && (reg.sent || was_left(r.field))) Show(r.mark);
    all &= r.holds;
  }
  return all;
}

// Common last step of the handlers that change the form: it judges all rules again and shows
// exactly one of the two subscribe buttons. Call it after the new value is in place, since it
// reads the fields and flags themselves.
void cameracode::ModifySubscribe() {
  if (!BindRegistration()) return;
  for (SceneObject* alert : {ui.alertpasswordmistake, ui.alerttandc, ui.alertphone, ui.alertpassword1,
                             ui.alertcomptype, ui.alertcompanyname, ui.alertloginname}) {
    Hide(alert);
  }
  const bool valid = SubscribeRulesHold(true);
  reg.subscribegrey->SetShown(!valid);
  reg.subscribe->SetShown(valid);
}

void cameracode::SubscribeFieldLeft(const HandlerArgs& args) {
  if (!BindRegistration()) return;
  // Each field is recorded once, however often it is left. From then until the screen is opened
  // again, its mark follows its rule.
  if (args.sender && std::find(reg.left_fields.begin(), reg.left_fields.end(), args.sender) == reg.left_fields.end()) {
    reg.left_fields.push_back(args.sender);
  }
  ModifySubscribe();
}

void cameracode::SubscribeChangeLogin() {
  if (!BindRegistration()) return;
  const std::string user = ToLowerAscii(WithoutSpaces(reg._loginusername->FieldText()));
  reg._loginusername->SetFieldTextQuiet(user);
  ModifySubscribe();
}

// A change here can also break or restore the match with the confirmation; ModifySubscribe covers
// that, since it checks both fields.
void cameracode::SubscribePassword() {
  if (!BindRegistration()) return;
  reg._loginpassword->SetFieldTextQuiet(WithoutSpaces(reg._loginpassword->FieldText()));
  ModifySubscribe();
}

// Needs the same cleaning as the first password: if only one of them lost its spaces, "ab cd"
// typed twice would not match.
void cameracode::SubscribePassword2() {
  if (!BindRegistration()) return;
  reg._loginpassword2->SetFieldTextQuiet(WithoutSpaces(reg._loginpassword2->FieldText()));
  ModifySubscribe();
}

// Keeps digits only, so "+12 34-5" becomes "12345". Text without a digit empties the field, which
// then fails its rule.
void cameracode::SubscribePhonenr() {
  if (!BindRegistration()) return;
  static const std::regex kNotDigit("[^0-9]");
  reg._telephonenr->SetFieldTextQuiet(std::regex_replace(reg._telephonenr->FieldText(), kNotDigit, ""));
  ModifySubscribe();
}

// Makes the password readable. `father` must hold the eye pair and the field; the first input
// field found below it is the one changed, so each password field needs a parent of its own.
void cameracode::_OpenEye(SceneObject* father) {
  if (!father) return;
  Hide(father->FindInChildren("eye"));
  Show(father->FindInChildren("eyeclose"));
  SceneObject* field = FirstInputField(father);
  if (!field) return;
  field->input.content_type = ContentType::Alphanumeric;
  // The label is rewritten here as well as the content type, replacing the asterisks _CloseEye put
  // there.
  if (SceneObject* label = field->FindInChildren("Text")) label->SetText(field->FieldText());
}

void cameracode::_CloseEye(SceneObject* father) {
  if (!father) return;
  Show(father->FindInChildren("eye"));
  Hide(father->FindInChildren("eyeclose"));
  SceneObject* field = FirstInputField(father);
  if (!field) return;
  field->input.content_type = ContentType::Password;
  if (SceneObject* label = field->FindInChildren("Text")) {
    // Only the label receives asterisks; the field's own text is untouched, so the checks and
    // requests still read the real password.
    label->SetText(std::string(CharacterCount(field->FieldText()), '*'));
  }
}

// Searches depth first, looking through a child's descendants before its next sibling. `father`
// itself is not tested and must not be null; the result is null when there is no input field below
// it.
SceneObject* cameracode::FirstInputField(SceneObject* father) {
  for (const auto& child : father->children()) {
    if (child->kind() == ObjectKind::InputField) return child.get();
    if (SceneObject* found = FirstInputField(child.get())) return found;
  }
  return nullptr;
}

void cameracode::OpenEye() { _OpenEye(ui.eye ? ui.eye->parent() : nullptr); }
void cameracode::CloseEye() { _CloseEye(ui.eye ? ui.eye->parent() : nullptr); }
void cameracode::SubscribeOpenEye1() {
  if (BindRegistration()) _OpenEye(reg._loginpassword->parent());
}
void cameracode::SubscribeCloseEye1() {
  if (BindRegistration()) _CloseEye(reg._loginpassword->parent());
}
void cameracode::SubscribeOpenEye2() {
  if (BindRegistration()) _OpenEye(reg._loginpassword2->parent());
}
void cameracode::SubscribeCloseEye2() {
  if (BindRegistration()) _CloseEye(reg._loginpassword2->parent());
}

// `err` is taken by value because the task outlives the call: a reference to the caller's
// temporary string would dangle after the six-second wait.
Task<> cameracode::ShowSubscribeError(std::string err) {
  reg._loginerror->SetText(err);
  co_await Seconds(6);
  reg._loginerror->SetText("");
}

// Exit for a registration that stops after _SubscribeNow has begun. Clearing running lets the
// button work again, and the form stays open with its contents.
void cameracode::EndSubscribe(const std::string& message) {
  reg.running = false;
  Hide(ui.blackmask);
  StartTask("ShowSubscribeError", ShowSubscribeError(message));
}

void cameracode::SubscribeNow() {
  // A press while the requests are under way is ignored, so one form cannot start two
  // registrations at once.
  if (!BindRegistration() || reg.running) return;
  // Sent (the grey button is pressed too): every rule that fails shows its mark.
  reg.sent = true;
  // Asks without showing marks; on failure ModifySubscribe redraws them, now with reg.sent set, so
  // the company type and the agreement can be marked too.
  if (!SubscribeRulesHold(false)) {
    ModifySubscribe();
    return;
  }
  const std::string problem = CredentialProblem(reg._loginusername->FieldText(), reg._loginpassword->FieldText());
  if (!problem.empty()) {
    StartTask("ShowSubscribeError", ShowSubscribeError(problem));
    return;
  }
  // Set only after the checks have passed, since the returns above do not go through EndSubscribe
  // and would leave it set.
  reg.running = true;
  StartTask("_SubscribeNow", _SubscribeNow());
}

Task<> cameracode::_SubscribeNow() {
  devicelog::Log("_SubscribeNow");
  Show(ui.blackmask);
  const std::string user = reg._loginusername->FieldText();
  const std::string password = reg._loginpassword->FieldText();
  const bool fleet = reg.fleetselect->shown();
  const std::string phone = reg._telephonenr->FieldText();
  const std::string company_name = reg._subscribecompanyname->FieldText();
  const char* company_type = fleet ? "type0" : "type1";
  // A login made with other credentials is not this form's: start over.
  if (reg.made.user != user || reg.made.password != password) reg.made = {};

  if (reg.made.user.empty()) {
    ServerForm account;
    account.Add("username", user);
    account.Add("password", password);
    const ServerReply created = co_await Post(endpoint::kCreateAccount, std::move(account));
    if (created.network_failed()) co_return EndSubscribe(kInternetError);
    if (!created.is_object()) co_return EndSubscribe(kNotCompleted);
    if (const std::string refusal = AccountRefusal(TextOf(created.json, "code")); !refusal.empty()) {
      co_return EndSubscribe(refusal);
    }
    reg.made.user = user;
    reg.made.password = password;
  }

  if (reg.made.companyid.empty()) {
    ServerForm company_form;
    const ServerReply company = co_await Post(endpoint::kCreateCompany, std::move(company_form));
    if (company.network_failed()) co_return EndSubscribe(kInternetError);
    const std::string new_company = TextOf(company.json, "companyid");
    // Without the new company's id nothing further can be filled in.
    if (!company.is_object() || Contains(TextOf(company.json, "code"), status::kFailCode) || new_company.empty()) {
      co_return EndSubscribe(kNotCompleted);
    }
    reg.made.companyid = new_company;
  }
  const std::string new_company = reg.made.companyid;

  const std::string details_sent = phone + '\n' + company_name + '\n' + company_type;
  if (reg.made.details != details_sent) {
    ServerForm details;
    details.Add("command", "update");
    details.Add("companyid", new_company);
    details.Add("phonenumber", phone);
    details.Add("companyname", company_name);
    details.Add("companytype", company_type);
    const ServerReply modified = co_await Post(endpoint::kModifyCompany, std::move(details));
    if (modified.network_failed()) co_return EndSubscribe(kInternetError);
    if (!modified.is_object() || Contains(TextOf(modified.json, "code"), status::kFailCode)) {
      co_return EndSubscribe(kNotCompleted);
    }
    reg.made.details = details_sent;
  }

  if (fleet) {
    ServerForm product;
    product.Add("companyid", new_company);
    product.Add("licenseplate", std::string(kDefaultMarker));
    product.Add("servicetype", "2");
    product.Add("producttype", "1");
    product.Add("period", "4");
    product.Add("maxservices", "3");
    product.Add("category", "");
    const ServerReply given = co_await Post(endpoint::kSetProduct, std::move(product));
    if (given.network_failed()) {
      // The account exists: log in with it all the same.
      StartTask("ShowSubscribeError", ShowSubscribeError(kInternetError));
    } else if (!given.is_object() || Contains(TextOf(given.json, "code"), status::kFailCode)) {
      co_return EndSubscribe(kNotCompleted);
    }
  }
  reg.made = {};
  ForceOutSubscribe(user, password);
}

// Ends a completed registration by storing the new login and starting ForcedLogin, which receives
// no arguments.
void cameracode::ForceOutSubscribe(const std::string& user, const std::string& password) {
  devicelog::Log("ForceOutSubscribe [" + user + "]");
  // Must come before the login is stored: after SetString the key would exist and this condition
  // could not hold.
  if (!bufferme::HasKey(keys::kLogin) && devicelog::myself) devicelog::myself->SendLog();
  bufferme::SetString(keys::kLogin, user);
  bufferme::SetString(keys::kPassword, password);
  reg.running = false;
  StartTask("ForcedLogin", ForcedLogin());
  Hide(ui.subscribescreen);
  Hide(ui.blackmask);
}

// The public site for the production server, the test site for the test
// server; any other server is taken for a public one when its address holds
// the host word of the server family, and for a test one otherwise.
void cameracode::Subscribe() {
  const BuildSettings& build = *CurrentContext().settings;
  // An empty host word marks no server as public; the word is only a guess for servers that are
  // neither of the two known ones.
  bool public_server = !build.server_host_word.empty() && Contains(server_url, build.server_host_word);
  // Exact addresses override the guess, so the test server leads to the test site even when its
  // address contains the host word.
  if (server_url == build.production_api_url) public_server = true;
  else if (server_url == build.test_api_url) public_server = false;
  OpenAddress(public_server ? build.public_web_site : build.test_web_site);
}

void cameracode::SubContact() { OpenAddress("mailto:" + CurrentContext().settings->contact_email); }

}  // namespace zw
