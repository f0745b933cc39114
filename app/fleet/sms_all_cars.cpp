// The fleet menu's SMS to all the company's cars.
#include <string>

#include "foundation/connection.h"
#include "foundation/devicelog.h"
#include "shell/cameracode.h"

namespace zw {

void cameracode::SendSMSToAllCars() {
  if (IsCarwash()) return;
  // It shows again the next time the fleet menu opens.
  Hide(ui.topmenu_fleet ? ui.topmenu_fleet->FindInChildren("smsbutton") : nullptr);
  StartTask("_SendSMSToAllCars", _SendSMSToAllCars());
}

Task<> cameracode::_SendSMSToAllCars() {
  FormFields form;
  form.emplace_back("finger", myuniqueidentifier);
  form.emplace_back("command", "appsendssms");
  const ServerReply reply = co_await Post("admindata.php", std::move(form));
  if (reply.network_failed()) co_return;
  devicelog::Log("_SendSMSToAllCars()");
  connection::Log(reply.text);
  if (ui.returntext) ui.returntext->SetText(reply.text);
}

}  // namespace zw
