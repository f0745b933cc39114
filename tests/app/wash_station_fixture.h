// A logged-in wash station on the shipped screen against a scripted server:
// the server clock and the maintenance file answer, the logins are accepted
// with the given hour limits, and the lookup replies are built from a product
// record whose values a test overrides one by one.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "controller_fixture.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "platform/testing/scripted_http.h"

namespace zw::testing {

using Overrides = std::vector<std::pair<std::string, nlohmann::json>>;

// A product record as the server sends it: every value a text.
inline nlohmann::json Product(const Overrides& overrides = {}) {
  nlohmann::json p = {
      {"productid", "501"},       {"companyid", "77"},        {"productidentifier", "1234567"},
      {"name", "Acme Fleet"},     {"category", "van"},        {"servicetype", "2"},
      {"producttype", "3"},       {"period", "4"},            {"currentservices", "1"},
      {"maxservices", "5"},       {"totalservices", "12"},    {"email", "a@b.c"},
      {"phonenr", "0501234567"},  {"service1", "0"},          {"service2", "0"},
      {"service3", "0"},          {"service4", "0"},          {"platetype", ""},
      {"lastdate", ""},           {"valid", "1"},
  };
  for (const auto& [key, value] : overrides) {
    if (value.is_discarded()) {
      p.erase(key);
    } else {
      p[key] = value;
    }
  }
  return p;
}

inline nlohmann::json DefaultProduct(const Overrides& overrides = {}) {
  nlohmann::json d = {{"servicetype", "1"}, {"producttype", "1"}, {"period", "4"}, {"maxservices", "4"}};
  for (const auto& [key, value] : overrides) d[key] = value;
  return d;
}

inline std::string LookupReply(std::initializer_list<nlohmann::json> products,
                               const nlohmann::json& def = DefaultProduct()) {
  return nlohmann::json{{"code", "OK"}, {"products", nlohmann::json(products)}, {"default", def}}.dump();
}

// Marks a key for removal in Product's overrides.
inline nlohmann::json Absent() { return nlohmann::json(nlohmann::json::value_t::discarded); }

class WashStationTest : public ControllerTest {
 protected:
  // The device clock starts at 2026-03-15 10:00 (VirtualClock); the server's
  // clock says the same unless a test sets it.
  WashStationTest() {
    SetServerTime("2026-03-15 10:00:00");
    tp.http.Always("maint.txt", ScriptedReply::Ok("open"));
  }

  void SetServerTime(const std::string& time) {
    tp.http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":")" + time + R"("})"));
  }
  // Every login and re-login is accepted with these limits between washes.
  void AcceptLogins(const std::string& typed_hours = "12", const std::string& photo_hours = "1") {
    tp.http.Always("authenticate.php",
                   ScriptedReply::Ok(R"({"code":"OK","valid":"1","invalidhours":")" + typed_hours +
                                     R"(","invalidphotohours":")" + photo_hours + R"("})"));
  }
  // Starts the application and logs in as a company of `type` ("type1" car
  // wash, "type0" fleet).
  void StartLoggedIn(const std::string& type = "type1") {
    AcceptLogins();
    const std::string record = R"({"companyid":"42","name":"Shine","companytype":")" + type +
                               R"(","alphanum":"0","restriction":"0","periodlimitator":"4"})";
    tp.http.Always("getcompany.php", ScriptedReply::Ok(R"({"code":"OK","admin":[)" + record + "]}"));
    StartApp();
    app->scene().TypeInto(*Find("loginusername"), "station");
    app->scene().TypeInto(*Find("loginpassword"), "pw");
    app->scene().Click(*Find("loginbutton"));
    RunFor(0.5);
    ASSERT_FALSE(Shown("loginscreen"));
  }
  // Types a plate, waits for the go button and presses it.
  void TypeAndGo(const std::string& plate) {
    app->scene().TypeInto(*Find("PlateNumber"), plate);
    RunFor(1.1);
    ASSERT_TRUE(Shown("GoButton"));
    ASSERT_TRUE(app->scene().Click(*Find("GoButton")));
  }
  // A plate as the photo hands it on: written into the field, marked photographed, looked up.
  void PhotographedPlate(const std::string& plate) {
    Find("PlateNumber")->SetFieldTextQuiet(plate);
    controller->PlateValueChanged();
    controller->SetAutoInput();
    controller->ReadPlateAndRequest();
  }

  std::vector<const SentRequest*> SentTo(std::string_view url_part) {
    std::vector<const SentRequest*> found;
    for (const SentRequest& r : tp.http.sent()) {
      if (r.params.url.find(url_part) != std::string::npos) found.push_back(&r);
    }
    return found;
  }
  const SentRequest* LastSent(std::string_view url_part) {
    const auto all = SentTo(url_part);
    return all.empty() ? nullptr : all.back();
  }
  std::vector<std::string> FieldNames(const SentRequest& r) {
    std::vector<std::string> names;
    for (const HttpFormField& f : r.params.form) names.push_back(f.name);
    return names;
  }
  // The fields of `r`, names and values, in the order sent.
  static std::vector<std::pair<std::string, std::string>> FieldsOf(const SentRequest& r) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const HttpFormField& f : r.params.form) fields.emplace_back(f.name, f.value);
    return fields;
  }
  std::string DeviceLog() {
    std::string text;
    return tp.files.Read(devicelog::FileNameFor(tp.clock.LocalNow()), text) ? text : "";
  }
  std::string Text(const char* key) { return localization::GetTextWithKey(key); }
  // Switches the texts to English, read left to right, as a device set to English would show them.
  void UseEnglish() {
    localization::mylanguage = Language::English;
    localization::lefttoright = true;
    localization::localizationdictionary.reset();
    localization::ReloadTexts();
  }
  std::string Banner() { return Find("errormessage")->text(); }
};

}  // namespace zw::testing
