// The screen objects the controller binds at start-up, each by exact name at
// top level or under its parent. Every missing or mistyped object is
// collected into one report.
#include <string>
#include <vector>

#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {
namespace {

// Kind of object a binding will accept. The numeric values also index the kWanted text table in
// Check, so a new entry or a changed order here needs the same change there.
enum class Want { Any, Label, Input, Dropdown };

// Looks up scene objects and turns each failed lookup into a line of text instead of stopping, so
// one pass gathers all the problems. It holds references only: the scene and the list must outlive
// it, which holds in BindScreens because all use stays within that one call.
class Binder {
 public:
  Binder(Scene& scene, std::vector<std::string>& missing) : scene_(scene), missing_(missing) {}

  // Passes an empty parent name, which makes Check leave the "under" part out of its message.
  SceneObject* Top(const char* name, Want want = Want::Any) { return Check(scene_.Find(name), name, "", want); }

  // The parent's name is passed separately because the pointer may be null, and the report still
  // has to say which parent was absent.
  SceneObject* Under(SceneObject* parent, const char* parent_name, const char* name, Want want = Want::Any) {
    if (!parent) {
      // A child is reported even when it could not be searched for, so one absent parent yields
      // several entries. Without "subscribescreen", for example, the list gets one entry for the
      // screen itself and seven for its alerts, eight in all.
      missing_.push_back(std::string("\"") + name + "\" (its parent \"" + parent_name + "\" is missing)");
      return nullptr;
    }
    return Check(parent->FindInChildren(name), name, parent_name, want);
  }

 private:
  // Shared last step of Top and Under. It returns the object only if it was found and is of the
  // wanted kind; otherwise it adds exactly one entry and returns null.
  SceneObject* Check(SceneObject* found, const char* name, const char* parent, Want want) {
    // Built before either test because both messages use it. A missing "date" on the login screen
    // reads: "date" under "loginscreen" is missing.
    const std::string where = std::string(parent).empty() ? "" : std::string(" under \"") + parent + "\"";
    if (!found) {
      missing_.push_back(std::string("\"") + name + "\"" + where + " is missing");
      return nullptr;
    }
    const ObjectKind k = found->kind();
    // Label also accepts a Button, while Input and Dropdown each accept a single kind. Any passes
    // every kind, so it can fail only by the object not being found.
    const bool ok = want == Want::Any || (want == Want::Label && (k == ObjectKind::Label || k == ObjectKind::Button)) ||
                    (want == Want::Input && k == ObjectKind::InputField) ||
                    (want == Want::Dropdown && k == ObjectKind::Dropdown);
    if (!ok) {
      // Must stay in the order of Want: Want::Dropdown has the value 3 and so picks "drop-down".
      static const char* kWanted[] = {"object", "label", "input field", "drop-down"};
      missing_.push_back(std::string("\"") + name + "\"" + where + " is a " + std::string(KindName(k)) +
                         ", not a " + kWanted[int(want)]);
      // An object of the wrong kind is dropped, not handed back, so the field ends up null just as
      // if the object did not exist.
      return nullptr;
    }
    return found;
  }

  Scene& scene_;
  std::vector<std::string>& missing_;
};

}  // namespace

// Fills the screen fields and returns the problems in binding order; an empty list means every
// required object was found with an accepted kind. Fields whose lookup failed are null. Parents
// have to be bound before their children, since Under reads the pointer stored by the earlier
// line.
std::vector<std::string> cameracode::BindScreens() {
  std::vector<std::string> missing;
  Binder b(scene(), missing);
  Screens& u = ui;

  u.Preview = b.Top("Preview");
  u.Preview2 = b.Top("Preview2");
  u.Preview3 = b.Top("Preview3");
  u.refreshcam = b.Top("refreshcam");
  u.logonormal = b.Top("logonormal");
  u.versionnumber = b.Top("versionnumber", Want::Label);
  // Goes straight to the scene instead of through the binder, so its absence adds nothing to the
  // report and leaves a null that users of the field must expect.
  u.SimpleCam = scene().Find("SimpleCam");  // optional

  u.subscribescreen = b.Top("subscribescreen");
  u.alertpasswordmistake = b.Under(u.subscribescreen, "subscribescreen", "alertpasswordmistake");
  u.alerttandc = b.Under(u.subscribescreen, "subscribescreen", "alerttandc");
  u.alertphone = b.Under(u.subscribescreen, "subscribescreen", "alertphone");
  u.alertpassword1 = b.Under(u.subscribescreen, "subscribescreen", "alertpassword1");
  u.alertcomptype = b.Under(u.subscribescreen, "subscribescreen", "alertcomptype");
  u.alertcompanyname = b.Under(u.subscribescreen, "subscribescreen", "alertcompanyname");
  u.alertloginname = b.Under(u.subscribescreen, "subscribescreen", "alertloginname");
  u.maintenance = b.Top("maintenance");

  u.losefocus = b.Top("losefocus", Want::Input);
  // Parent for the login fields below and for returntext near the end, so it has to stay ahead of
  // both.
  u.loginscreen = b.Top("loginscreen");
  u.loginerror = b.Under(u.loginscreen, "loginscreen", "loginerror", Want::Label);
  u.date = b.Under(u.loginscreen, "loginscreen", "date");
  u.personaluser = b.Under(u.loginscreen, "loginscreen", "personaluser");
  u.directmapaccess = b.Under(u.loginscreen, "loginscreen", "directmapaccess");
  u.day = b.Under(u.loginscreen, "loginscreen", "day", Want::Input);
  u.month = b.Under(u.loginscreen, "loginscreen", "month", Want::Input);
  u.year = b.Under(u.loginscreen, "loginscreen", "year", Want::Input);
  u.eye = b.Under(u.loginscreen, "loginscreen", "eye");
  u.eyeclose = b.Under(u.loginscreen, "loginscreen", "eyeclose");

  u.cleanplate = b.Top("cleanplate");
  u.giftplatenumber_validation = b.Top("giftplatenumber_validation", Want::Label);
  u.pleasecontact = b.Top("pleasecontact");
  u.GoButton = b.Top("GoButton");
  // Stored outside the Screens structure, unlike the other bindings here.
  PlateNumber = b.Top("PlateNumber", Want::Input);
  // Kept only as a local, as it serves just as the parent for nocameramessage and the later group
  // of Canvas children.
  SceneObject* canvas = b.Top("Canvas");
  u.nocameramessage = b.Under(canvas, "Canvas", "nocameramessage");

  u.flash = b.Top("flash");
  u.blackmask = b.Top("blackmask");
  u.extrablackmask = b.Top("extrablackmask");
  u.informationscreen = b.Top("informationscreen");
  u.personalscreen = b.Top("personalscreen");
  u.errorscreen = b.Top("errorscreen");
  u.errorscreennetwork = b.Top("errorscreennetwork");
  u.service = b.Under(u.informationscreen, "informationscreen", "service");
  u.failservice = b.Under(u.informationscreen, "informationscreen", "failservice");
  u.personaltextbg = b.Top("personaltextbg");
  u.errormessagebg = b.Top("errormessagebg");

  u.topmenu_fleet = b.Top("topmenu_fleet");
  u.topmenu_wash = b.Top("topmenu_wash");
  u.AllowStats = b.Under(u.topmenu_wash, "topmenu_wash", "AllowStats");
  u.AllowStats2 = b.Under(u.topmenu_wash, "topmenu_wash", "AllowStats2");
  u.line0 = b.Under(u.topmenu_wash, "topmenu_wash", "line0");

  u.validationcodescreen = b.Top("validationcodescreen");
  u.validationcodetext = b.Under(u.validationcodescreen, "validationcodescreen", "validationcodetext", Want::Label);
  u.validationcode = b.Under(u.validationcodescreen, "validationcodescreen", "validationcode", Want::Input);
  u.servertype = b.Top("servertype");
  // The object is called plainly "Text", so the search is confined to servertype to pick the right
  // one.
  u.servertypeText = b.Under(u.servertype, "servertype", "Text");

  // PlateNr, Number and ProdType are also looked up under personalscreen. Searching below each
  // parent keeps the two sets apart, and the info_ and personal_ prefixes do so for the fields.
  u.info_PlateNr = b.Under(u.informationscreen, "informationscreen", "PlateNr", Want::Label);
  u.info_CompanyName = b.Under(u.informationscreen, "informationscreen", "CompanyName", Want::Label);
  u.info_Number = b.Under(u.informationscreen, "informationscreen", "Number", Want::Label);
  u.info_ProdType = b.Under(u.informationscreen, "informationscreen", "ProdType", Want::Label);
  u.failmessage = b.Under(u.informationscreen, "informationscreen", "failmessage", Want::Label);
  u.thumbsup = b.Under(u.informationscreen, "informationscreen", "thumbsup");
  u.thumbsdown = b.Under(u.informationscreen, "informationscreen", "thumbsdown");
  u.failcountertag = b.Under(u.informationscreen, "informationscreen", "failcountertag");
  u.countertag = b.Under(u.informationscreen, "informationscreen", "countertag");

  u.vehiculetype = b.Under(u.personalscreen, "personalscreen", "vehiculetype", Want::Label);
  u.personal_PlateNr = b.Under(u.personalscreen, "personalscreen", "PlateNr", Want::Label);
  u.personal_Number = b.Under(u.personalscreen, "personalscreen", "Number", Want::Label);
  u.personal_ProdType = b.Under(u.personalscreen, "personalscreen", "ProdType", Want::Label);
  u.geopostext = b.Under(u.personalscreen, "personalscreen", "geopostext", Want::Label);
  u.phonenr = b.Under(u.personalscreen, "personalscreen", "phonenr", Want::Input);
  u.email = b.Under(u.personalscreen, "personalscreen", "email", Want::Input);
  u.EditPersonalType = b.Under(u.personalscreen, "personalscreen", "EditPersonalType", Want::Dropdown);
  u.selectedvehicule = b.Under(u.personalscreen, "personalscreen", "selectedvehicule");
  u.vehiculetoselect = b.Under(u.personalscreen, "personalscreen", "vehiculetoselect");

  u.buyselect = b.Top("buyselect");
  u.typeofservice = b.Under(u.buyselect, "buyselect", "typeofservice", Want::Label);
  u.picturebutton = b.Top("picturebutton");
  u.picturebutton2 = b.Top("picturebutton2");
  u.logo = b.Top("logo");

  u.grayborderextra = b.Under(canvas, "Canvas", "grayborderextra");
  u.gifttopplatepolice = b.Under(canvas, "Canvas", "gifttopplatepolice");
  u.topplatepolice = b.Under(canvas, "Canvas", "topplatepolice");
  u.howtoaddplate = b.Under(canvas, "Canvas", "howtoaddplate");
  u.personaltext = b.Under(canvas, "Canvas", "personaltext", Want::Label);
  u.errormessage = b.Under(canvas, "Canvas", "errormessage", Want::Label);
  u.errorscreennetworktext = b.Under(canvas, "Canvas", "errorscreennetworktext", Want::Label);
  // The scene name is "cheatcode", without the Button suffix of the field. Only the string takes
  // part in the lookup.
  u.cheatcodeButton = b.Under(canvas, "Canvas", "cheatcode");

  u.fleetscreen = b.Top("fleetscreen");
  u.FleetButtons = b.Top("FleetButtons");
  u.bigmask = b.Top("bigmask");
  u.GiftPopup = b.Top("GiftPopup");
  u.CarTypePopup = b.Top("CarTypePopup");
  // This and the six bindings after it depend on FleetButtons, bound a few lines above.
  u.AddButton = b.Under(u.FleetButtons, "FleetButtons", "AddButton");
  u.AddExistingButton = b.Under(u.FleetButtons, "FleetButtons", "AddExistingButton");
  u.GiftButton = b.Under(u.FleetButtons, "FleetButtons", "GiftButton");
  u.DeleteGift = b.Under(u.FleetButtons, "FleetButtons", "DeleteGift");
  u.DeleteButton = b.Under(u.FleetButtons, "FleetButtons", "DeleteButton");
  u.EditButton = b.Under(u.FleetButtons, "FleetButtons", "EditButton");
  u.platecheckwait = b.Under(u.FleetButtons, "FleetButtons", "platecheckwait");

  u.EditPlate = b.Top("EditPlate", Want::Input);
  u.EditCategory = b.Top("EditCategory", Want::Input);
  u.EditPhone = b.Top("EditPhone", Want::Input);
  // These four must be real drop-downs; an input field, as accepted for the three lines above,
  // would be reported and left null.
  u.EditService = b.Top("EditService", Want::Dropdown);
  u.EditType = b.Top("EditType", Want::Dropdown);
  u.EditPeriod = b.Top("EditPeriod", Want::Dropdown);
  u.EditNumber = b.Top("EditNumber", Want::Dropdown);

  u.loginusername = b.Top("loginusername", Want::Input);
  u.loginpassword = b.Top("loginpassword", Want::Input);
  u.returntext = b.Under(u.loginscreen, "loginscreen", "returntext", Want::Label);
  u.nrofservices = b.Top("nrofservices", Want::Input);
  u.popup = b.Top("popup");
  u.popuptitle = b.Top("popuptitle", Want::Label);
  u.popuptext = b.Top("popuptext", Want::Label);
  u.validationsceen = b.Top("validationsceen");
  return missing;
}

}  // namespace zw
