// The main controller: the one component that owns every screen and every
// flow of the wash station, the fleet screens, the personal customer and the
// registration. Its state is grouped by concern; its member functions are
// defined in the folder of the flow that owns them:
//
//   shell/cameracode_startup.cpp   start-up, frame step, pause and resume,
//                                  StartApp, ResetBigMask, CompleteResetScene
//   shell/cameracode_bindings.cpp  the screen objects bound at start-up
//   shell/login.cpp                ForcedLogin and the other login flows
//   shell/maintenance.cpp          StartGetMaintenance, GetDateTime
//   wash/camera_preview.cpp        VerifyValidation, WebCamStart, BlackCheck, WaitToCheckBlack
//   wash/code_tables.cpp           GetTypeString, GetServiceString, GetPeriodString, PeriodSetting
//   wash/plate_entry.cpp           CheckUponAllButtonsBlack, PlateCleaner, LitGreen, R2L, R2LDrop
//   wash/give_service.cpp          QuitButton, GetCarWashes
//   fleet/fleet_buttons.cpp        RemoveButtons
//   fleet/test_mode.cpp            CheatOn, CheatOff
//   personal/personal_customer.cpp SelectPersonalUser
#pragma once

#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/date_time.h"
#include "platform/scene_object.h"
#include "platform/task.h"

namespace zw {

class cameracode : public Component {
  ZW_COMPONENT("cameracode")

 public:
  cameracode();

  // Class defaults (one per run of the application).
  static std::string server_url;
  static SceneObject* PlateNumber;
  static std::string myuniqueidentifier;
  static std::string companyid;
  static std::string serviceprovider;
  static cameracode* myself;
  static bool loggedinwith_a;
  // Sets the class defaults for a new run.
  static void ResetClassDefaults();

  // Hooks.
  void Created() override;
  void Update() override;
  void ApplicationPause(bool paused) override;
  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // The shell's entry points.
  void StartApp();
  void ResetBigMask();
  void CompleteResetScene();

  // Company kinds.
  bool IsFleet() const { return serviceprovidertype == "type0"; }
  bool IsCarwash() const { return serviceprovidertype == "type1"; }

  // Code tables (wash/code_tables.cpp).
  static std::string GetTypeString(const std::string& pp);
  static std::string GetServiceString(const std::string& pp);
  std::string GetPeriodString(const std::string& pp) const;
  std::string GetPeriodStringSpecial(const std::string& pp) const;
  void PeriodSetting();

  // Plate entry (wash/plate_entry.cpp).
  void CheckUponAllButtonsBlack();
  void PlateCleaner();
  void LitGreen();
  void R2L(SceneObject* field);
  void R2LDrop(SceneObject* dropdown);

  // Camera (wash/camera_preview.cpp).
  Task<> VerifyValidation();
  void WebCamStart(bool dont);
  void BlackCheck();
  Task<> WaitToCheckBlack();

  // Login (shell/login.cpp) and server clock (shell/maintenance.cpp).
  Task<> ForcedLogin();
  void StartGetMaintenance();
  Task<> GetDateTime();

  // Results and local washes (wash/give_service.cpp).
  void QuitButton();
  Task<> GetCarWashes();

  // Fleet buttons and test mode (fleet/).
  void RemoveButtons();
  void CheatOn();
  void CheatOff();

  // Personal customer (personal/personal_customer.cpp).
  void SelectPersonalUser();

  // ---- State, by concern ----

  // Version and the camera.
  std::string VERSIONNUMBER;
  DateTime lasttime;
  bool firstfocus = true;
  bool camera_permission_granted = false;

  // Login and company.
  float testhourslimit = 12;
  float invalidphotohours = 1;
  std::string serviceprovidername;
  std::string serviceprovidertype;
  bool avoiddoubleclick = false;
  bool NotAllowedToEdit = false;
  int periodlimitator = 4;
  int restriction = 0;
  bool giftallowed = false;
  bool AllowStats = false;

  // Plate and product record.
  std::string plateinputtype = "auto";
  std::string productid, productidentifier, productcompanyname, productemail, productphonenr, productcategory,
      productservice, producttype, productperiod, productnrservices, productmaxservices, producttotalservices,
      productservice1, productservice2, productservice3, productservice4;
  std::string defaultservice, defaultproducttype, defaultperiod, defaultmaxservices;
  std::string platetype;
  std::string lastCheckAValueChanged, lastplateLitGreen;
  bool GoButtonPress = false;

  // Photo.
  bool pictureunderpressure = false;

  // Personal customer.
  bool PersonalUser = false;
  int selected_vehicule = -1;
  int selectedproduct = 1;

  // Gifts.
  int giftcartype = 1;
  int giftservicetype = 1;

  // Test mode.
  int cheatcode = 0;
  double lastCheatDate = 0;

  // ---- Screen objects bound at start-up ----
  struct Screens {
    SceneObject *Preview = nullptr, *Preview2 = nullptr, *Preview3 = nullptr, *refreshcam = nullptr;
    SceneObject *logonormal = nullptr, *versionnumber = nullptr, *SimpleCam = nullptr;
    SceneObject* subscribescreen = nullptr;
    SceneObject *alertpasswordmistake = nullptr, *alerttandc = nullptr, *alertphone = nullptr,
                *alertpassword1 = nullptr, *alertcomptype = nullptr, *alertcompanyname = nullptr,
                *alertloginname = nullptr;
    SceneObject* maintenance = nullptr;
    SceneObject *losefocus = nullptr, *loginscreen = nullptr, *loginerror = nullptr, *date = nullptr,
                *personaluser = nullptr, *directmapaccess = nullptr, *day = nullptr, *month = nullptr,
                *year = nullptr, *eye = nullptr, *eyeclose = nullptr;
    SceneObject *cleanplate = nullptr, *giftplatenumber_validation = nullptr, *pleasecontact = nullptr,
                *GoButton = nullptr, *nocameramessage = nullptr;
    SceneObject *flash = nullptr, *blackmask = nullptr, *extrablackmask = nullptr, *informationscreen = nullptr,
                *personalscreen = nullptr, *errorscreen = nullptr, *errorscreennetwork = nullptr;
    SceneObject *service = nullptr, *failservice = nullptr;
    SceneObject *personaltextbg = nullptr, *errormessagebg = nullptr;
    SceneObject *topmenu_fleet = nullptr, *topmenu_wash = nullptr, *AllowStats = nullptr, *AllowStats2 = nullptr,
                *line0 = nullptr;
    SceneObject *validationcodescreen = nullptr, *validationcodetext = nullptr, *validationcode = nullptr;
    SceneObject *servertype = nullptr, *servertypeText = nullptr;
    // Information screen.
    SceneObject *info_PlateNr = nullptr, *info_CompanyName = nullptr, *info_Number = nullptr,
                *info_ProdType = nullptr, *failmessage = nullptr, *thumbsup = nullptr, *thumbsdown = nullptr,
                *failcountertag = nullptr, *countertag = nullptr;
    // Personal screen.
    SceneObject *vehiculetype = nullptr, *personal_PlateNr = nullptr, *personal_Number = nullptr,
                *personal_ProdType = nullptr, *geopostext = nullptr, *phonenr = nullptr, *email = nullptr,
                *EditPersonalType = nullptr, *selectedvehicule = nullptr, *vehiculetoselect = nullptr;
    SceneObject *buyselect = nullptr, *typeofservice = nullptr, *picturebutton = nullptr,
                *picturebutton2 = nullptr, *logo = nullptr;
    SceneObject *grayborderextra = nullptr, *gifttopplatepolice = nullptr, *topplatepolice = nullptr,
                *howtoaddplate = nullptr, *personaltext = nullptr, *errormessage = nullptr,
                *errorscreennetworktext = nullptr;
    SceneObject *fleetscreen = nullptr, *FleetButtons = nullptr, *bigmask = nullptr, *GiftPopup = nullptr,
                *CarTypePopup = nullptr;
    SceneObject *AddButton = nullptr, *AddExistingButton = nullptr, *GiftButton = nullptr, *DeleteGift = nullptr,
                *DeleteButton = nullptr, *EditButton = nullptr;
    SceneObject *EditPlate = nullptr, *EditCategory = nullptr, *EditPhone = nullptr, *EditService = nullptr,
                *EditType = nullptr, *EditPeriod = nullptr, *EditNumber = nullptr;
    SceneObject *loginusername = nullptr, *loginpassword = nullptr, *returntext = nullptr,
                *nrofservices = nullptr, *popup = nullptr, *popuptitle = nullptr, *popuptext = nullptr;
    SceneObject* validationsceen = nullptr;
    SceneObject* cheatcodeButton = nullptr;
  };
  Screens ui;

  // Whether the start-up bound every object; when not, the problems are in
  // the scene's start-up report and no flow runs.
  bool bound = false;

 private:
  // Binds every object of the screen contract; returns the missing ones.
  std::vector<std::string> BindScreens();
  void RollMonthCounters();
  void FillDropdowns();
  void ShowServerType();
  void ChooseServerUrl();
};

// Shows or hides an object that may be absent.
inline void Show(SceneObject* o) {
  if (o) o->SetShown(true);
}
inline void Hide(SceneObject* o) {
  if (o) o->SetShown(false);
}

}  // namespace zw
