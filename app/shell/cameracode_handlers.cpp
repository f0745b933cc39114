// The handlers the screen description may bind to the controller.
#include "shell/cameracode.h"

namespace zw {

// Returns the one table that pairs handler names with member function pointers. The entries hold
// no instance, so whoever calls through the table must supply the cameracode object, and the same
// table serves a controller created after ResetClassDefaults as well as the first one. The string
// is what a screen description refers to, so a method can be renamed here without touching any
// screen, while changing a string cuts off the descriptions that still use it. The compiler checks
// the pointer but not the string: a removed method stops the build, a mistyped name does not.
const HandlerTable& cameracode::StaticHandlers() {
  // Built during the first call and kept afterwards; C++ guarantees that a function-local static
  // is initialised once, even when several threads arrive together. The name and the method
  // usually match but need not: "ClosePleaseContact" leads to ClosePleaseContactButton. Unusual
  // spellings, such as the capital L in "LoginCLick" or the leading underscore of the "_Focus_"
  // names, are part of the key and must be kept exactly. A new handler needs its own Add line,
  // since declaring the method in the class does not put it in the table.
  static const HandlerTable table = HandlerTable()
                                        .Add("StartApp", &cameracode::StartApp)
                                        .Add("SetTopMenuLogout", &cameracode::SetTopMenuLogout)
                                        .Add("RemoveMenuLogout", &cameracode::RemoveMenuLogout)
                                        .Add("Line0", &cameracode::Line0)
                                        .Add("Line1", &cameracode::Line1)
                                        .Add("SendSMSToAllCars", &cameracode::SendSMSToAllCars)
                                        .Add("CheatButton", &cameracode::CheatButton)
                                        .Add("CompleteResetScene", &cameracode::CompleteResetScene)
                                        .Add("LoginCLick", &cameracode::LoginCLick)
                                        .Add("ChangeLogin", &cameracode::ChangeLogin)
                                        .Add("ClosePleaseContact", &cameracode::ClosePleaseContactButton)
                                        .Add("ServerToggle", &cameracode::ServerToggle)
                                        .Add("RetryNetwork", &cameracode::RetryNetwork)
                                        .Add("UpdateDateTime", &cameracode::UpdateDateTime)
                                        .Add("ResetDateTime", &cameracode::ResetDateTime)
                                        .Add("ChangeDate", &cameracode::ChangeDate)
                                        .Add("PopupOK", &cameracode::PopupOK)
                                        .Add("PopupCancel", &cameracode::PopupCancel)
                                        .Add("HideError", &cameracode::HideError)
                                        .Add("_Focus_LoginName", &cameracode::_Focus_LoginName)
                                        .Add("_Focus_LoginPassword", &cameracode::_Focus_LoginPassword)
                                        .Add("_Focus_Licenseplate", &cameracode::_Focus_Licenseplate)
                                        .Add("_Focus_Platenumber", &cameracode::_Focus_Platenumber)
                                        .Add("_Focus_Day", &cameracode::_Focus_Day)
                                        .Add("_Focus_Month", &cameracode::_Focus_Month)
                                        .Add("_Focus_Year", &cameracode::_Focus_Year)
                                        .Add("_Focus_Validationcode", &cameracode::_Focus_Validationcode)
                                        .Add("_Focus_Editplate", &cameracode::_Focus_Editplate)
                                        .Add("_Focus_Editcategory", &cameracode::_Focus_Editcategory)
                                        .Add("_Focus_EditPhone", &cameracode::_Focus_EditPhone)
                                        .Add("_Focus_Nrofservices", &cameracode::_Focus_Nrofservices)
                                        .Add("_Focus_Phone", &cameracode::_Focus_Phone)
                                        .Add("_Focus_Email", &cameracode::_Focus_Email)
                                        .Add("SetAutoInput", &cameracode::SetAutoInput)
                                        .Add("SetManualInput", &cameracode::SetManualInput)
                                        .Add("ShowHelpPanel", &cameracode::ShowHelpPanel)
                                        .Add("PlateValueChanged", &cameracode::PlateValueChanged)
                                        .Add("CleanThePlate", &cameracode::CleanThePlate)
                                        .Add("PressGoButton", &cameracode::PressGoButton)
                                        .Add("GiveServiceButton", &cameracode::GiveServiceButton)
                                        .Add("SkipDisplayScreen", &cameracode::SkipDisplayScreen)
                                        .Add("QuitButton", &cameracode::QuitButton)
                                        .Add("TakePictureButton", &cameracode::TakePictureButton);
  // The reference stays valid until the program's static objects are destroyed, so a caller may
  // keep it.
  return table;
}

}  // namespace zw
