// The service record ("setservice.php"): after a lookup that finds a product
// with washes left, the recording of the wash gets the input as its reply.
// The lookup starts as the extra login of the go button starts it once the
// station's login is confirmed (the station stays logged in between inputs).
#include <string>

#include "flow_harness.h"

using zw::fuzz::FlowHarness;

namespace {

constexpr const char* kEligibleLookup =
    R"({"code":"OK","products":[{"productid":"501","companyid":"77","productidentifier":"1234567",)"
    R"("name":"Acme Fleet","category":"van","servicetype":"2","producttype":"3","period":"4",)"
    R"("currentservices":"1","maxservices":"5","totalservices":"12","email":"a@b.c","phonenr":"0501234567",)"
    R"("service1":"0","service2":"0","service3":"0","service4":"0","platetype":"","lastdate":"","valid":"1"}],)"
    R"("default":{"servicetype":"1","producttype":"1","period":"4","maxservices":"4"}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1");
  static long plate = 1000000;
  static const bool scripted = [] {
    harness.platform().http.Always("getproducts.php", zw::ScriptedReply::Ok(kEligibleLookup));
    return true;
  }();
  (void)scripted;
  harness.Answer("setservice.php", zw::fuzz::AsText(data, size));
  // A new plate each time: the same plate again within minutes is refused before any recording.
  const std::string number = std::to_string(++plate % 9000000 + 1000000);
  harness.Find("PlateNumber")->SetFieldTextQuiet(number);
  zw::cameracode& c = harness.controller();
  c.handledplate = number;
  c.StartTask("GetVehiculeInformation", c.GetVehiculeInformation());
  harness.RunUntilAnswered();
  // A recorded wash shows its thumb for two seconds before the reply's
  // counts and gift are read; the skip button then ends the display.
  harness.Pass(2.0);
  c.SkipDisplayScreen();
  harness.Pass(0.2);
  harness.BackToWorkingScreen();
  return 0;
}
