// The registration of a new company: the account, the company, its details
// and its first product, each answered with the input as the reply body;
// a registration that succeeds logs in, and is logged out for the next input.
// The buttons' and fields' handlers are called as their clicks and typing
// call them, without searching the screen for them on every input.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer(std::vector<std::string>{"createaccount.php", "createcompany.php", "modifycompany.php", "setproduct.php"},
                 zw::fuzz::AsText(data, size));
  zw::cameracode& c = harness.controller();
  if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
  c.SubscribeUser();
  if (size % 2) {
    c.PressGreyFleet();
  } else {
    c.PressGreyCarwash();
  }
  // The form filled in as typing fills it: each field's text, then its
  // value-changed handler (the subscribe screen empties the fields each time).
  using Handler = void (zw::cameracode::*)();
  struct Field {
    const char* path;
    const char* text;
    Handler changed;
  };
  static const Field fields[] = {
      {"subscribescreen/_loginusername", "newwash", &zw::cameracode::SubscribeChangeLogin},
      {"subscribescreen/_loginpassword", "secret-pw1", &zw::cameracode::SubscribePassword},
      {"subscribescreen/_loginpassword2", "secret-pw1", &zw::cameracode::SubscribePassword2},
      {"subscribescreen/_telephonenr", "0521112222", &zw::cameracode::SubscribePhonenr},
      {"subscribescreen/_subscribecompanyname", "newwash", &zw::cameracode::ModifySubscribe},
  };
  for (const Field& field : fields) {
    zw::SceneObject* o = harness.Find(field.path);
    if (o->FieldText() == field.text) continue;
    o->SetFieldTextQuiet(field.text);
    (c.*field.changed)();
  }
  zw::SceneObject* agreement = harness.Find("subscribescreen/_agreement");
  if (!agreement->toggle_on) {
    agreement->toggle_on = true;
    c.ModifySubscribe();  // the agreement's click handler
  }
  c.SubscribeNow();
  harness.RunUntilAnswered();  // the four steps, and the login of a registration that succeeds
  if (!harness.OnLoginScreen()) {
    harness.Answer(std::vector<std::string>{}, "");
    c.LogOut();
    harness.RunUntilAnswered();
  }
  c.ExitSubscribeUser();
  harness.BackToWorkingScreen();
  return 0;
}
