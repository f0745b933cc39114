// The main controller: the one component that owns every screen and every
// flow of the wash station, the fleet screens, the personal customer and the
// registration. Its state is grouped by concern; its member functions are
// defined in the folder of the flow that owns them:
//
//   shell/cameracode_startup.cpp   start-up, frame step, pause and resume,
//                                  StartApp, ResetBigMask, CompleteResetScene
//   shell/cameracode_bindings.cpp  the screen objects bound at start-up
//   shell/login.cpp                LoginCLick, ForcedLogin, ExtraLogin, LogOut, PleaseContact,
//                                  ForgetRememberedLogin
//   shell/maintenance.cpp          the maintenance watch, RetryNetwork, the server clock
//   shell/errors_popups.cpp        DisplayError, HideError, OnFailConnect, AwaitRetryOrSkip, the popup,
//                                  PanelHowToAddPlate
//   shell/screen_buttons.cpp       RemoveButtons, CheatOn, CheatOff
//   shell/server_switch.cpp        ServerToggle, EndpointUrl, Post, Get
//   shell/company_check.cpp        CompanyCheck, ReadCompanyStatistics
//   wash/camera_preview.cpp        VerifyValidation, WebCamStart, MakeSureWebCamStarted, BlackCheck,
//                                  WaitToCheckBlack, the preview picture
//   wash/code_tables.cpp           GetTypeString, GetServiceString, GetPeriodString, PeriodSetting
//   wash/plate_entry.cpp           PlateValueChanged, CleanThePlate, CheckUponAllButtonsBlack,
//                                  CheckAValueChanged, PlateCleaner, WritePlate, PlateBeingHandled,
//                                  LitGreen, PressGoButton, ReadPlateAndRequest, R2L, R2LDrop,
//                                  SetAutoInput, SetManualInput
//   wash/plate_lookup.cpp          GetVehiculeInformation and the reading of its reply
//   wash/lookup_result.cpp         what the lookup shows and decides once the product is read
//   wash/give_service.cpp          _GiveServiceButton, QuitButton, SkipDisplayScreen, FailReset,
//                                  Check5Min, GetCarWashes
//   wash/wash_line.cpp             the local list of recent washes
//   wash/plate_photo.cpp           TakePictureButton, SendPicture, FadeSystem,
//                                  EndlessSpinResolver, EndOfFoto
//   fleet/fleet_vehicles.cpp       CheckFleetProduct, CheckMyCompanyPresence, _CheckFleetProduct
//   fleet/vehicle_editor.cpp       AddProduct, _TryAddProduct, EditProduct, SaveProduct, _SaveProduct
//   fleet/vehicle_delete_relink.cpp DeleteProduct, _TryDelete, AddExistingLicenseplate, _ChangeProductLink
//   fleet/gifts.cpp                GiveButton, GiveA..GiveD, GiveTypeA..GiveTypeD, LimitGiftWashes,
//                                  CloseGiftPopup, ValidateGift, Sendgift, ClickDeleteGift, _ClickDeleteGift
//   fleet/confirmation_screen.cpp  CloseValidationScreen, CloseValidationScreenWaiter
//   fleet/test_mode.cpp            CheatButton
//   fleet/top_menus.cpp            SetTopMenuLogout, ShowFleetTopMenu, ShowWashTopMenu, RemoveMenuLogout,
//                                  Line0, Line1, FetchAndShowData, SetStatsValue, StatText, GotoFleetWebsite, GotoServicesWebsite
//   fleet/sms_all_cars.cpp         SendSMSToAllCars, _CountSMSDrivers, _SendSMSToAllCars, CancelSMSToAllCars
//   personal/personal_customer.cpp SelectPersonalUser
//   personal/prices.cpp            GetPrices, UpdateBuyButtons, the order screen
//   personal/web_links.cpp         the map and the web links
//   personal/registration.cpp      SubscribeUser, _SubscribeNow, the eyes
//   personal/focus_widgets.cpp     the focus handlers, ShowHelpPanel
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/server_api.h"
#include "foundation/server_api_tags.h"
#include "foundation/texture.h"
#include "platform/camera.h"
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
  // The same in logical order, for a sentence or a label that is put in display order as a whole.
  static std::string GetTypeStringLogical(const std::string& pp);
  static std::string GetServiceStringLogical(const std::string& pp);
  std::string GetPeriodString(const std::string& pp) const;
  std::string GetPeriodStringSpecial(const std::string& pp) const;
  void PeriodSetting();
  // Writes the sentence on the washes left of the current product into `number`.
  void ShowTextInBorder(SceneObject* number, const std::string& _productservice, const std::string& _productperiod);
  // That sentence from its values, each in bold: five lines in Hebrew, the
  // "REMAINPERIOD" template in any other language.
  static std::string WashesLeftSentence(int left, int max, const std::string& service, const std::string& period);

  // Plate entry (wash/plate_entry.cpp).
  void PlateValueChanged();
  void CleanThePlate();
  void CheckUponAllButtonsBlack();
  void CheckAValueChanged();
  void PlateCleaner();
  // The one way to write the plate field. Raising (the default) runs the
  // field's change handler when the text changes, as typing does; Quiet only
  // sets the text (for the handler's own lower-casing).
  enum class PlateWrite { Raising, Quiet };
  void WritePlate(std::string text, PlateWrite how = PlateWrite::Raising);
  // A lookup or a recording of the plate in the field runs: go is not offered for it.
  bool PlateBeingHandled() const;
  void LitGreen();
  void PressGoButton();
  void ReadPlateAndRequest();
  void R2L(SceneObject* field);
  void R2LDrop(SceneObject* dropdown);

  // Camera (wash/camera_preview.cpp).
  Task<> VerifyValidation();
  void WebCamStart(bool dont);
  Task<> MakeSureWebCamStarted();
  void BlackCheck();
  Task<> WaitToCheckBlack();
  // Makes `capture` (may be null) the controller's capture, dropping the
  // previous one, whose picture leaves the preview.
  void SetWebCam(std::unique_ptr<CameraCapture> capture);
  // Copies a new frame of the playing capture, turned upright and trimmed to
  // the preview's shape, into `webcampicture` (each frame, from BlackCheck).
  void RefreshWebCamPicture();

  // Plate photo (wash/plate_photo.cpp).
  void TakePictureButton();
  Task<> TakePictureButtonAndroid();
  Task<> SendPicture();
  Task<> FadeSystem();
  Task<> EndlessSpinResolver();
  void EndOfFoto();

  // Server exchanges (shell/server_switch.cpp).
  static std::string EndpointUrl(std::string_view endpoint);
  // The one way a flow asks the server: the form FormFor builds for
  // `endpoint` ("finger" first where the endpoint takes it), then the flow's
  // own `fields` in their order (foundation/server_api.h).
  static Task<ServerReply> Post(std::string_view endpoint, ServerForm fields);
  static Task<ServerReply> Get(std::string_view endpoint);
  void ServerToggle();

  // Login and logout (shell/login.cpp).
  void LoginCLick();
  void ChangeLogin();
  void CleanLoginPassword();
  void FindPassword();
  void AddPassword();
  Task<> SetLoginError(std::string txt);
  Task<> ForcedLogin();
  Task<> ExtraLogin();
  void LogOut();
  Task<> _LogOut();
  Task<> PleaseContact();
  void ClosePleaseContact();
  void ClosePleaseContactButton();

  // Maintenance watch and server clock (shell/maintenance.cpp).
  void StartGetMaintenance();
  Task<> GetMaintenance();
  Task<> CheckMaintenance();
  void RetryNetwork();
  Task<> _RetryNetwork();
  Task<> GetDateTime();
  void UpdateDateTime();
  void ResetDateTime();
  void ChangeDate();
  Task<> _SetDateTime();
  Task<> _ResetDateTime();

  // Errors and popups (shell/errors_popups.cpp).
  // Starts a DisplayError task with the tag of the place that shows it
  // (foundation/server_api_tags.h).
  void ShowError(const std::string& err, const ErrorTag& tag);
  // The localized text of `key` (by default the tag's own message key) under `tag`.
  void ShowTagged(const ErrorTag& tag, std::string_view key);
  void ShowTagged(const ErrorTag& tag);
  void HideError();
  static std::string CDisp(const std::string& err);
  void OnFailConnect();
  // Waits, with the network screen up, until its retry asks for the request
  // whose outcome is unknown to be sent again (true) or its skip button,
  // shown for this wait, gives it up (false).
  Task<bool> AwaitRetryOrSkip();
  void SetPopup(int type, const std::string& title, const std::string& text);
  void PopupOK();
  void PopupCancel();

  // Flows of the wash station, the fleet and the registration that the
  // login and the popup start.
  Task<> GetVehiculeInformation();
  Task<> _CheckFleetProduct();
  Task<> _TryDelete();
  Task<> _ClickDeleteGift();
  Task<> CompanyCheck();

  // Input focus and the fleet menu's help (personal/focus_widgets.cpp); the
  // plate entry mode (wash/plate_entry.cpp); the help panel (shell/errors_popups.cpp).
  Task<> ForceFocus(SceneObject* field);
  void Focus(SceneObject* field);
  void _Focus_LoginName();
  void _Focus_LoginPassword();
  void _Focus_Licenseplate();
  void _Focus_Platenumber();
  void _Focus_Day();
  void _Focus_Month();
  void _Focus_Year();
  void _Focus_Validationcode();
  void _Focus_Editplate();
  void _Focus_Editcategory();
  void _Focus_EditPhone();
  void _Focus_Nrofservices();
  void _Focus_Phone();
  void _Focus_Email();
  void SetAutoInput();
  void SetManualInput();
  Task<> PanelHowToAddPlate();
  void ShowHelpPanel();

  // Results and local washes (wash/give_service.cpp).
  Task<> _GiveServiceButton();
  void GiveServiceButton();
  void QuitButton();
  void SkipDisplayScreen();
  Task<> FailReset();
  std::string Check5Min();
  Task<> GetCarWashes();

  // The plate's action buttons and the test-mode button (shell/screen_buttons.cpp).
  void RemoveButtons();
  void CheatOn();
  void CheatOff();

  // Fleet flows and test mode (fleet/).
  // Starts the fleet plate check of a new plate (the company check for a restricted account).
  void CheckFleetProduct();
  // Whether a gift list ("entry#entry", fields ";") holds an entry of this company.
  bool CheckMyCompanyPresence(const std::string& gft) const;
  // The vehicle editor, deletion and relink (fleet/vehicle_*.cpp).
  void AddProduct();
  Task<> _TryAddProduct();
  void EditProduct();
  void SaveProduct();
  Task<> _SaveProduct();
  void DeleteProduct();
  void AddExistingLicenseplate();
  Task<> _ChangeProductLink();
  void SwapLicensePlateType() {}
  // Gifts (fleet/gifts.cpp).
  void GiveButton();
  void GiveA() { ChooseGiftService(1); }
  void GiveB() { ChooseGiftService(2); }
  void GiveC() { ChooseGiftService(3); }
  void GiveD() { ChooseGiftService(4); }
  void GiveTypeA() { ChooseGiftCarType(1); }
  void GiveTypeB() { ChooseGiftCarType(2); }
  void GiveTypeC() { ChooseGiftCarType(3); }
  void GiveTypeD() { ChooseGiftCarType(4); }
  void LimitGiftWashes();
  void CloseGiftPopup();
  void ValidateGift();
  Task<> Sendgift();
  void ClickDeleteGift();
  // The confirmation screen "validationsceen" (fleet/confirmation_screen.cpp).
  void CloseValidationScreen();
  Task<> CloseValidationScreenWaiter();
  // Counts a press of the test-mode button; the fifth within the time turns the mode on.
  void CheatButton();

  // Top menus and statistics (fleet/top_menus.cpp).
  void SetTopMenuLogout();
  void ShowFleetTopMenu();
  void ShowWashTopMenu();
  void RemoveMenuLogout();
  void Line0();
  void Line1();
  // The fleet menu's entries of the car stock and the wash history lists.
  void GotoFleetWebsite();
  void GotoServicesWebsite();
  Task<> FetchAndShowData();
  void SetStatsValue(float val, const std::string& id, bool ismoney);
  // The text of a statistic: `val` truncated toward zero; money as "₪" and the
  // digits, with "`" before the last three from 1000 up.
  static std::string StatText(float val, bool ismoney);
  // SMS to all the fleet's cars (fleet/sms_all_cars.cpp).
  void SendSMSToAllCars();
  Task<> _CountSMSDrivers();
  Task<> _SendSMSToAllCars();
  void CancelSMSToAllCars();
  void SayOutcomeOfSMS(const std::string& text);
  static constexpr int kPopupSMSToAllCars = 3;

  // Personal customer (personal/personal_customer.cpp).
  void SelectPersonalUser();
  void PersonalScreenSetup();
  void VehiculeSelect();
  void PersonalUseService0() { PersonalUseServiceButton(1); }
  void PersonalUseService1() { PersonalUseServiceButton(2); }
  void PersonalUseService2() { PersonalUseServiceButton(3); }
  void PersonalUseService3() { PersonalUseServiceButton(4); }
  // Starts the use of service `srvnr` (1 to 4) when the product has washes of it.
  void PersonalUseServiceButton(int srvnr);
  Task<> PersonalUseService(int srvnr);
  Task<> PersonalUseServiceWithCode();
  void SendValidationCode();
  void QuitValidationCode();
  void Phonenumberchanged();
  void Emailchanged();
  Task<> _Phonenumberchanged();
  Task<> _Emailchanged();
  // Says a refused or unreadable answer to a phone or e-mail update; true
  // when the server took the update.
  bool ReportContactUpdate(const ServerReply& r, const char* flow);

  // Prices and the order screen (personal/prices.cpp).
  Task<> GetPrices();
  void UpdateBuyButtons();
  void PersonalBuyService0() { PersonalBuyService(1); }
  void PersonalBuyService1() { PersonalBuyService(2); }
  void PersonalBuyService2() { PersonalBuyService(3); }
  void PersonalBuyService3() { PersonalBuyService(4); }
  void PersonalBuyService(int srvnr);
  void ChangeNumberOfOrders();

  // Map and web links (personal/web_links.cpp).
  void OpenMap();
  Task<> _OpenMap();
  void GotoZelvoraWebsite();
  void Show_terms();
  void Show_privacy();
  void PrivacyPolicy();
  // Opens `address` in the system browser (said in the log when there is none).
  void OpenAddress(const std::string& address);

  // Registration (personal/registration.cpp) and the company check (shell/company_check.cpp).
  void SubscribeUser();
  void ExitSubscribeUser();
  void PressGreyFleet();
  void PressGreyCarwash();
  void ModifySubscribe();
  // End-edit handler of the registration fields: the field's mark may show from now on.
  void SubscribeFieldLeft(const HandlerArgs& args);
  void SubscribeChangeLogin();
  void SubscribePassword();
  void SubscribePassword2();
  void SubscribePhonenr();
  void SubscribeNow();
  Task<> _SubscribeNow();
  void SubscribeOpenEye1();
  void SubscribeCloseEye1();
  void SubscribeOpenEye2();
  void SubscribeCloseEye2();
  void OpenEye();
  void CloseEye();
  void Subscribe();
  void SubContact();
  Task<> ShowSubscribeError(std::string err);
  // Logs in with the account just created.
  void ForceOutSubscribe(const std::string& user, const std::string& password);
  void _OpenEye(SceneObject* father);
  void _CloseEye(SceneObject* father);

  // ---- State, by concern ----

  // Version and the camera.
  std::string VERSIONNUMBER;
  DateTime lasttime;
  bool firstfocus = true;
  bool camera_permission_granted = false;
  // The one live camera capture (none while no device is there) and the
  // device it was made for. Owned here, so it goes before the platform does.
  std::unique_ptr<CameraCapture> webcamTexture;
  CameraDevice selected;
  std::vector<CameraDevice> devices;
  int backtoalivecheck = 0;
  // What the preview surface "Preview3" shows: the capture's frames upright.
  Texture webcampicture;
  std::uint64_t webcampicture_frame = 0;  // the capture frame it shows

  // Login and company.
  bool extraloginrunning = false;
  bool extraloginnothingelse = false;
  bool icamefromcheckfleet = false;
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
  bool CompanyCheckRunning = false;  // the company check task runs
  // "ERROR Session destroyed" replies to the automatic login in a row; the
  // second forgets the remembered login instead of logging out and in again.
  int sessiondestroyedreplies = 0;

  // Plate and product record.
  std::string plateinputtype = "auto";
  std::string productinputtype;  // plateinputtype when the product was looked up
  std::string productid, productidentifier, productcompanyname, productemail, productphonenr, productcategory,
      productservice, producttype, productperiod, productnrservices, productmaxservices, producttotalservices,
      productservice1, productservice2, productservice3, productservice4;
  std::string defaultservice, defaultproducttype, defaultperiod, defaultmaxservices;
  int _productnrservices = 0, _productmaxservices = 0, _producttotalservices = 0;
  std::string platetype;
  std::string lastCheckAValueChanged, lastplateLitGreen;
  bool GoButtonPress = false;
  float foursecondscheck = 0;      // seconds until the next plate re-check; 0: none pending
  bool validservicebutton = false; // the lookup's leave to start one recording
  DateTime mylastdate;             // the product's last wash
  int _CheckFleetProductadder = 0; // repeats of the fleet plate check, reset by each re-check
  // Each fleet plate check takes the next number; a check whose number is no
  // longer the last one was overtaken by a newer check and leaves its reply unread.
  unsigned fleetcheckgeneration = 0;

  // Recording a wash.
  bool _GiveServiceButton_working = false;  // a recording runs, up to the end of its display
  bool _SkipDisplayScreen = false;          // the skip button ends the display at its next check
  // A request of unknown outcome (a recording, a gift) waits for retry or skip.
  bool awaitsnetworkretry = false;
  bool networkresend = false;  // the retry asks the waiting request to be sent again
  std::string handledplate;                     // the plate of the lookup or recording under way
  // The last recording's end, for the product looked up when it started
  // (`recordedproduct`, emptied by each lookup): the washes left and their
  // maximum that its reply gives, or that its reply was lost and given up.
  std::string recordedproduct;
  bool recordinglost = false;
  int recordedwashesleft = 0, recordedwashesmax = 0;

  // Photo.
  bool pictureunderpressure = false;

  // Personal customer.
  bool PersonalUser = false;
  int selected_vehicule = -1;
  int selectedproduct = 1;
  std::string saved_srvnr;  // service ("1" to "4") of the use in progress
  // Price list of the order screen: 16 prices and 10 quantity factors; empty
  // until a price list is received.
  std::vector<float> DisplayPrices, DisplayMultipliers;
  int selectedservice = 0;

  // Registration screen, bound on its first opening.
  struct Registration {
    SceneObject *_agreement = nullptr, *_loginusername = nullptr, *_loginpassword = nullptr,
                *_loginpassword2 = nullptr, *_telephonenr = nullptr, *_subscribecompanyname = nullptr,
                *_loginerror = nullptr, *fleetselect = nullptr, *carwashselect = nullptr,
                *fleetselectgrey = nullptr, *carwashselectgrey = nullptr, *subscribe = nullptr,
                *subscribegrey = nullptr;
    bool bound = false;
    bool validcompanyselect = false;
    bool running = false;  // a registration is under way
    // A rule's "!" shows once its field was left, or every rule's once the form was sent.
    std::vector<const SceneObject*> left_fields;
    bool sent = false;
    // What a registration that stopped part-way made on the server; the next
    // press goes on from the step that failed while the fields it sent hold.
    struct Made {
      std::string user, password;  // the login made with them; empty: none yet
      std::string companyid;       // the company made for that login
      std::string details;         // the details filled in, as sent; empty: not yet
    } made;
  } reg;

  // Fleet editor.
  // The "products" of the last fleet check or add lookup that found some; the
  // editor and the save read the first one.
  std::optional<nlohmann::json> lastloadedproducts;
  bool editpressed = false;        // the editor shows an existing vehicle: the save sends "productid"
  bool PlateExitsAlready = false;  // the last fleet check found the plate known: no car type for a gift
  bool savingproduct = false;      // a save of the editor runs: a press of save waits for its reply

  // Gifts.
  int giftcartype = 1;
  int giftservicetype = 1;
  // The popups' choices, bound each time the gift popup opens.
  SceneObject *GiftA = nullptr, *GiftB = nullptr, *GiftC = nullptr, *GiftD = nullptr;
  SceneObject *GiftAText = nullptr, *GiftBText = nullptr, *GiftCText = nullptr, *GiftDText = nullptr;
  SceneObject *GiftTypeA = nullptr, *GiftTypeB = nullptr, *GiftTypeC = nullptr, *GiftTypeD = nullptr;
  SceneObject *GiftTypeAText = nullptr, *GiftTypeBText = nullptr, *GiftTypeCText = nullptr,
              *GiftTypeDText = nullptr;
  SceneObject* giftwashes = nullptr;

  // Figures of the company record (car washes).
  struct Stats {
    int washes_today = 0, washes_yesterday = 0, washes_thismonth = 0, washes_lastmonth = 0;
    float income_today = 0, income_yesterday = 0, income_thismonth = 0, income_lastmonth = 0;
  } stats;

  // Server clock.
  DateTime currenttime;
  bool waitgetdatetime = false;

  // Popup.
  int popuptype = 0;

  // Test mode.
  bool cheatactive = false;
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
                *DeleteButton = nullptr, *EditButton = nullptr, *platecheckwait = nullptr;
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
  // Shows `err` on the error banner for a while and logs it with its tag; only
  // through ShowError, so that every error carries a tag of the table.
  Task<> DisplayError(std::string err, std::string extra);
  // Binds the registration screen's objects not bound yet; false when one is missing.
  bool BindRegistration();
  // Whether every registration rule holds; shows the mark of each failed one when asked.
  bool SubscribeRulesHold(bool show_marks);
  // Ends a registration with `message` on its message line.
  void EndSubscribe(const std::string& message);
  static SceneObject* FirstInputField(SceneObject* father);
  // Binds every object of the screen contract; returns the missing ones.
  std::vector<std::string> BindScreens();
  void RollMonthCounters();
  void FillDropdowns();
  void ShowServerType();
  void ChooseServerUrl();
  // The personal customer's remembered plate back in the plate field.
  void RestorePersonalPlate();
  ServerForm LoginForm();
  // Deletes the remembered login and password and the last valid pair.
  static void ForgetRememberedLogin();
  void RefillLoginFields();
  // The login screen, its fields refilled, under the network error.
  void ShowLoginAfterNetworkFailure();
  void ReadHourLimits(const nlohmann::json& reply);
  void BackToLoginScreen();
  void ApplyCompanyReply(const nlohmann::json& reply);
  void ApplyCompanyId(const nlohmann::json& record, bool administrator);
  void ApplyCompanyNaming(const nlohmann::json& record);
  void ApplyGiftsAndPeriods(const nlohmann::json& record);
  void ApplyAdministratorRecord(const nlohmann::json& record);
  void ApplyProfileRecord(const nlohmann::json& record);
  // The wash menu's figures of a car wash's company record; the incomes only
  // when it may see them.
  void ReadCompanyStatistics(const nlohmann::json& record);
  void ChooseGiftService(int n);
  // A gift's reply that is neither a network failure (the connection error
  // shown) nor unreadable or refused (logged after `log_prefix`, `refused` shown).
  bool GiftReplyAccepted(const ServerReply& reply, std::string_view log_prefix, const ErrorTag& refused);
  void ChooseGiftCarType(int n);
  void OpenEditorForNewVehicle();
};

// Shows or hides an object that may be absent.
inline void Show(SceneObject* o) {
  if (o) o->SetShown(true);
}
inline void Hide(SceneObject* o) {
  if (o) o->SetShown(false);
}

}  // namespace zw
