// Personal-customer mode: entering it, the personal screen's own controls,
// the use of a wash with or without a validation code, and the updates of the
// product's phone number and e-mail address.
#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {

namespace {

// "licenseplate", then the fields of a use of service `srvnr` ("1" to "4"),
// with the validation code between them when there is one.
ServerForm UseForm(const std::string& plate, const std::string* code, const std::string& srvnr) {
  ServerForm form;
  form.Add("licenseplate", plate);
  if (code) form.Add("code", *code);
  form.Add("servicetype", srvnr);
  for (const char* n : {"1", "2", "3", "4"}) {
    if (srvnr == n) form.Add(std::string("service") + n, "1");
  }
  return form;
}

// Digits, with an optional leading "+", 6 to 20 of them.
bool IsPlausiblePhone(const std::string& text) {
  const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  const std::size_t digits = text.size() - start;
  if (digits < 6 || digits > 20) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](unsigned char c) { return std::isdigit(c); });
}

// One "@" with text before it and a dotted domain after it, no spaces.
bool IsPlausibleEmail(const std::string& text) {
  const std::size_t at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  if (text.size() > 254 || text.find(' ') != std::string::npos) return false;
  const std::size_t dot = text.find('.', at + 2);
  return dot != std::string::npos && dot + 1 < text.size();
}

// A contact of the product that the personal screen edits, and how its
// update is sent and said.
struct ContactField {
  SceneObject* field;
  std::string cameracode::*stored;  // the value the lookup filled in or last saved
  bool (*plausible)(const std::string&);
  const ErrorTag* invalid;
  const char* command;
  const char* form_key;
  const char* flow;
};

// A field left as the lookup filled it (or as last saved) is no update: it
// sends nothing and says nothing, so a contact can be left alone, even an
// empty one. An emptied field is sent: whether a contact may be cleared is
// the server's to say.
Task<> UpdateContact(cameracode& c, ContactField f) {
  const std::string value = f.field->FieldText();
  if (value == c.*f.stored) co_return;
  if (!value.empty() && !f.plausible(value)) {
    c.ShowTagged(*f.invalid);
    co_return;
  }
  ServerForm form;
  form.Add("licenseplate", c.ui.personal_PlateNr->text());
  form.Add("command", f.command);
  form.Add(f.form_key, value);
  const ServerReply r = co_await cameracode::Post(endpoint::kCustomProduct, std::move(form));
  if (c.ReportContactUpdate(r, f.flow)) c.*f.stored = value;
}

}  // namespace

void cameracode::SelectPersonalUser() {
  Show(ui.personaltext);
  StartTask("GetPrices", GetPrices());
  PersonalUser = true;
  StartApp();
}

void cameracode::PersonalScreenSetup() {
  if (selected_vehicule != 0) {
    Show(ui.selectedvehicule);
    Hide(ui.vehiculetoselect);
  } else {
    selectedproduct = 1;
    Hide(ui.selectedvehicule);
    Show(ui.vehiculetoselect);
  }
  // A price list that never came (lost on the network, or unreadable) is
  // asked for again each time the screen shows, so that the buy buttons get
  // their prices once the server answers again.
  if (DisplayPrices.empty() && !IsTaskRunning("GetPrices")) StartTask("GetPrices", GetPrices());
  UpdateBuyButtons();
  ui.vehiculetype->SetText(GetTypeString(std::to_string(selectedproduct)));
}

void cameracode::VehiculeSelect() {
  selectedproduct = selected_vehicule = ui.EditPersonalType->dropdown.value + 1;
  StartTask("GetVehiculeInformation", GetVehiculeInformation());
}

void cameracode::PersonalUseServiceButton(int srvnr) {
  const std::string* counts[] = {&productservice1, &productservice2, &productservice3, &productservice4};
  if (srvnr < 1 || srvnr > 4) return;
  if (companyid != "1" || *counts[srvnr - 1] == "0") return;
  StartTask("PersonalUseService", PersonalUseService(srvnr));
}

Task<> cameracode::PersonalUseService(int srvnr) {
  saved_srvnr = std::to_string(srvnr);
  devicelog::Log("PersonalUseService " + saved_srvnr);
  ServerForm form = UseForm(ui.personal_PlateNr->text(), nullptr, saved_srvnr);
  const ServerReply r = co_await Post(endpoint::kCustomProduct, std::move(form));
  if (r.network_failed()) {
    OnFailConnect();
    co_return;
  }
  // The reply is plain text searched for its words, whatever its shape:
  // anything but a code request is answered by looking the counts up again.
  if (!Contains(r.text, status::kCodeRequested)) {
    ReadPlateAndRequest();
    co_return;
  }
  if (Contains(r.text, status::kCodeByEmail)) ui.validationcodetext->SetText("Verify your email and type the received code here:");
  if (Contains(r.text, status::kCodeByPhone)) ui.validationcodetext->SetText("Verify your phone and type the received code here:");
  ui.validationcode->SetFieldTextQuiet("");
  Show(ui.validationcodescreen);
}

Task<> cameracode::PersonalUseServiceWithCode() {
  const std::string code = ui.validationcode->FieldText();
  ServerForm form = UseForm(ui.personal_PlateNr->text(), &code, saved_srvnr);
  const ServerReply r = co_await Post(endpoint::kCustomProduct, std::move(form));
  if (r.network_failed()) {
    OnFailConnect();
    co_return;
  }
  // The repeated lookup shows the counts as the server now has them; a
  // refused code is said as well, so that unchanged counts are not taken for
  // a used wash.
  if (!r.is_object() || r.refused()) {
    devicelog::Log("PersonalUseServiceWithCode refused: " + r.status());
    ShowTagged(tag::kValidationCodeRefused);
  }
  Hide(ui.validationcodescreen);
  ReadPlateAndRequest();
}

void cameracode::SendValidationCode() {
  // Without a use request there is nothing the code could confirm.
  if (saved_srvnr.empty()) return;
  if (TrimSpace(ui.validationcode->FieldText()).empty()) {
    ShowTagged(tag::kValidationCodeEmpty);
    return;
  }
  StartTask("PersonalUseServiceWithCode", PersonalUseServiceWithCode());
}

void cameracode::QuitValidationCode() { Hide(ui.validationcodescreen); }

void cameracode::Phonenumberchanged() { StartTask("_Phonenumberchanged", _Phonenumberchanged()); }

void cameracode::Emailchanged() { StartTask("_Emailchanged", _Emailchanged()); }

Task<> cameracode::_Phonenumberchanged() {
  return UpdateContact(*this, {ui.phonenr, &cameracode::productphonenr, IsPlausiblePhone, &tag::kPhoneInvalid,
                               "updatephone", "phonenumber", "_Phonenumberchanged"});
}

Task<> cameracode::_Emailchanged() {
  return UpdateContact(*this, {ui.email, &cameracode::productemail, IsPlausibleEmail, &tag::kEmailInvalid,
                               "updateemail", "email", "_Emailchanged"});
}

bool cameracode::ReportContactUpdate(const ServerReply& r, const char* flow) {
  if (r.network_failed()) {
    OnFailConnect();
    return false;
  }
  // A refused or unreadable answer is said: the field would otherwise look saved.
  if (!r.is_object() || r.refused()) {
    devicelog::Log(std::string(flow) + " not saved: " + r.status());
    ShowTagged(tag::kContactNotSaved);
    return false;
  }
  return true;
}

}  // namespace zw
