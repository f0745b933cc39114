// The service record ("setservice.php"): once a lookup has found a product
// with washes left, each input is the reply to the recording of a wash, as
// the lookup starts it for an eligible vehicle; every input records a new
// plate of that product (the same plate again within minutes is refused
// before any recording).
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

// The station logged in, and the product found by a lookup through the go
// button's flow (which records its first wash, answered as accepted).
FlowHarness& Station() {
  static FlowHarness harness("type1");
  static const bool looked_up = [] {
    harness.platform().http.Always("getproducts.php", zw::ScriptedReply::Ok(kEligibleLookup));
    harness.Find("PlateNumber")->SetFieldTextQuiet("1234567");
    harness.controller().ReadPlateAndRequest();
    harness.RunUntilAnswered();
    harness.Pass(2.0);
    harness.controller().SkipDisplayScreen();
    harness.Pass(0.2);
    harness.BackToWorkingScreen();
    return true;
  }();
  (void)looked_up;
  return harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness& harness = Station();
  static long plate = 1000000;
  harness.Answer("setservice.php", zw::fuzz::AsText(data, size));
  const std::string number = std::to_string(++plate % 9000000 + 1000000);
  harness.Find("PlateNumber")->SetFieldTextQuiet(number);
  zw::cameracode& c = harness.controller();
  c.handledplate = number;
  c.StartTask("_GiveServiceButton", c._GiveServiceButton());
  harness.RunUntilAnswered();
  // A recorded wash shows its thumb for two seconds before the reply's
  // counts and gift are read; the skip button then ends the display.
  harness.Pass(2.0);
  c.SkipDisplayScreen();
  harness.Pass(0.2);
  harness.BackToWorkingScreen();
  return 0;
}
