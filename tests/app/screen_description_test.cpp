// The shipped screen description: it loads, it holds every object the
// controller and the flows look up (by name, under the right parent, of the
// right kind), its row templates build, and the screens stand as they should
// once the start-up has run with nothing remembered.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "shell/application.h"
#include "test_platform.h"

namespace zw {
namespace {

// "Any" is an object that is only shown and hidden: panel, image, button...
enum class Want { Any, Canvas, Panel, Image, Picture, Label, Button, Input, Dropdown, Toggle };

// One lookup to check. A null parent starts the search at the root and reaches any depth, so such
// an object need not be a direct child of the root: "EditPlate" is listed that way among the
// start-up objects and under "fleetscreen" among the flow objects.
struct Expected {
  const char* name;
  const char* parent;  // nullptr: top level; else a path ("GiftPopup/GiftA")
  Want kind;
};

// Any accepts each kind but a canvas; the other values demand exactly their own kind, so a button
// does not pass where a label is wanted. The switch has no default, which lets a compiler with
// switch warnings point out a new enumerator that has no case.
bool KindMatches(Want want, ObjectKind kind) {
  switch (want) {
    case Want::Any: return kind != ObjectKind::Canvas;
    case Want::Canvas: return kind == ObjectKind::Canvas;
    case Want::Panel: return kind == ObjectKind::Panel;
    case Want::Image: return kind == ObjectKind::Image;
    case Want::Picture: return kind == ObjectKind::Picture;
    case Want::Label: return kind == ObjectKind::Label;
    case Want::Button: return kind == ObjectKind::Button;
    case Want::Input: return kind == ObjectKind::InputField;
    case Want::Dropdown: return kind == ObjectKind::Dropdown;
    case Want::Toggle: return kind == ObjectKind::Toggle;
  }
  // Reached only by a value that is none of the enumerators; it counts as no match.
  return false;
}

// Counts over the whole subtree, with its top object included, because FindInChildren also tries
// that object first. A parent that bears the name of the object sought below it therefore gives 2,
// not 1.
int CountNamed(const SceneObject& subtree, const std::string& name) {
  int n = subtree.name() == name ? 1 : 0;
  for (const auto& child : subtree.children()) n += CountNamed(*child, name);
  return n;
}

// Walks depth first, an object before its children and the children in order, and stops at the
// first input field. The subtree's own top object counts as well, and the result is null when
// there is no field at all.
const SceneObject* FirstInputField(const SceneObject& subtree) {
  if (subtree.kind() == ObjectKind::InputField) return &subtree;
  for (const auto& child : subtree.children()) {
    // Returning from inside the loop keeps a later sibling from replacing an earlier find.
    if (const SceneObject* found = FirstInputField(*child)) return found;
  }
  return nullptr;
}

// Names a row in failure messages, for example "Text" under "GiftPopup/GiftA", or "popup" (top
// level). The tables repeat names such as "Text" many times, so the parent is needed to tell which
// row failed.
std::string Where(const Expected& e) {
  return std::string("\"") + e.name + "\"" + (e.parent ? std::string(" under \"") + e.parent + "\"" : " (top level)");
}

// The objects the start-up binds.
const std::vector<Expected>& StartupObjects() {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // and a test may hold a pointer to the table. A name may stand here more than once with
  // different parents, as "PlateNr" does for the information and the personal screen; each row is
  // checked by itself.
  static const std::vector<Expected> objects = {
      // Login screen.
      {"loginscreen", nullptr, Want::Any},
      {"loginusername", nullptr, Want::Input},
      {"loginpassword", nullptr, Want::Input},
      {"loginerror", "loginscreen", Want::Label},
      {"returntext", "loginscreen", Want::Label},
      {"date", "loginscreen", Want::Any},
      {"day", "loginscreen", Want::Input},
      {"month", "loginscreen", Want::Input},
      {"year", "loginscreen", Want::Input},
      {"personaluser", "loginscreen", Want::Any},
      {"directmapaccess", "loginscreen", Want::Any},
      {"eye", "loginscreen", Want::Any},
      {"eyeclose", "loginscreen", Want::Any},
      {"servertype", nullptr, Want::Any},
      {"Text", "servertype", Want::Any},
      {"versionnumber", nullptr, Want::Label},
      {"logonormal", nullptr, Want::Any},
      {"pleasecontact", nullptr, Want::Any},
      {"bigmask", nullptr, Want::Any},
      {"maintenance", nullptr, Want::Any},
      // Wash station and plate entry.
      {"Canvas", nullptr, Want::Canvas},
      {"PlateNumber", nullptr, Want::Input},
      {"GoButton", nullptr, Want::Button},
      {"cleanplate", nullptr, Want::Any},
      {"picturebutton", nullptr, Want::Any},
      {"picturebutton2", nullptr, Want::Any},
      {"logo", nullptr, Want::Any},
      {"flash", nullptr, Want::Any},
      {"blackmask", nullptr, Want::Any},
      {"extrablackmask", nullptr, Want::Any},
      {"Preview", nullptr, Want::Picture},
      {"Preview2", nullptr, Want::Picture},
      {"Preview3", nullptr, Want::Picture},
      {"refreshcam", nullptr, Want::Any},
      {"nocameramessage", "Canvas", Want::Any},
      {"giftplatenumber_validation", nullptr, Want::Label},
      {"informationscreen", nullptr, Want::Any},
      {"service", "informationscreen", Want::Any},
      {"failservice", "informationscreen", Want::Any},
      {"PlateNr", "informationscreen", Want::Label},
      {"CompanyName", "informationscreen", Want::Label},
      {"Number", "informationscreen", Want::Label},
      {"ProdType", "informationscreen", Want::Label},
      {"failmessage", "informationscreen", Want::Label},
      {"thumbsup", "informationscreen", Want::Any},
      {"thumbsdown", "informationscreen", Want::Any},
      {"failcountertag", "informationscreen", Want::Any},
      {"countertag", "informationscreen", Want::Any},
      {"errorscreen", nullptr, Want::Any},
      {"errorscreennetwork", nullptr, Want::Any},
      {"personaltext", "Canvas", Want::Label},
      {"errormessage", "Canvas", Want::Label},
      {"errorscreennetworktext", "Canvas", Want::Label},
      {"personaltextbg", nullptr, Want::Any},
      {"errormessagebg", nullptr, Want::Any},
      {"grayborderextra", "Canvas", Want::Any},
      {"gifttopplatepolice", "Canvas", Want::Any},
      {"topplatepolice", "Canvas", Want::Any},
      {"howtoaddplate", "Canvas", Want::Any},
      // Personal customer.
      {"personalscreen", nullptr, Want::Any},
      {"vehiculetype", "personalscreen", Want::Label},
      {"PlateNr", "personalscreen", Want::Label},
      {"Number", "personalscreen", Want::Label},
      {"ProdType", "personalscreen", Want::Label},
      {"geopostext", "personalscreen", Want::Label},
      {"phonenr", "personalscreen", Want::Input},
      {"email", "personalscreen", Want::Input},
      {"EditPersonalType", "personalscreen", Want::Dropdown},
      {"selectedvehicule", "personalscreen", Want::Any},
      {"vehiculetoselect", "personalscreen", Want::Any},
      {"buyselect", nullptr, Want::Any},
      {"typeofservice", "buyselect", Want::Label},
      {"nrofservices", nullptr, Want::Input},
      {"validationcodescreen", nullptr, Want::Any},
      {"validationcodetext", "validationcodescreen", Want::Label},
      {"validationcode", "validationcodescreen", Want::Input},
      {"validationsceen", nullptr, Want::Any},
      // Fleet management and menus.
      {"fleetscreen", nullptr, Want::Any},
      {"FleetButtons", nullptr, Want::Any},
      {"AddButton", "FleetButtons", Want::Button},
      {"AddExistingButton", "FleetButtons", Want::Button},
      {"GiftButton", "FleetButtons", Want::Button},
      {"DeleteGift", "FleetButtons", Want::Button},
      {"DeleteButton", "FleetButtons", Want::Button},
      {"EditButton", "FleetButtons", Want::Button},
      {"GiftPopup", nullptr, Want::Any},
      {"CarTypePopup", nullptr, Want::Any},
      {"EditPlate", nullptr, Want::Input},
      {"EditCategory", nullptr, Want::Input},
      {"EditPhone", nullptr, Want::Input},
      {"EditService", nullptr, Want::Dropdown},
      {"EditType", nullptr, Want::Dropdown},
      {"EditPeriod", nullptr, Want::Dropdown},
      {"EditNumber", nullptr, Want::Dropdown},
      {"topmenu_fleet", nullptr, Want::Any},
      {"topmenu_wash", nullptr, Want::Any},
      {"line0", "topmenu_wash", Want::Any},
      {"AllowStats", "topmenu_wash", Want::Any},
      {"AllowStats2", "topmenu_wash", Want::Any},
      {"subscribescreen", nullptr, Want::Any},
      {"alertpasswordmistake", "subscribescreen", Want::Any},
      {"alerttandc", "subscribescreen", Want::Any},
      {"alertphone", "subscribescreen", Want::Any},
      {"alertpassword1", "subscribescreen", Want::Any},
      {"alertcomptype", "subscribescreen", Want::Any},
      {"alertcompanyname", "subscribescreen", Want::Any},
      {"alertloginname", "subscribescreen", Want::Any},
      {"popup", nullptr, Want::Any},
      {"popuptitle", nullptr, Want::Label},
      {"popuptext", nullptr, Want::Label},
      {"losefocus", nullptr, Want::Input},
  };
  return objects;
}

// The objects that the flows look up for themselves.
const std::vector<Expected>& FlowObjects() {
  // Parents are often paths here because the child's name is common: "Text" is found under each of
  // the four gift images, so only "GiftPopup/GiftA" and its like single one out. A parent as wide
  // as "GiftPopup" would give the first "Text" below it, and the uniqueness test would count
  // several.
  static const std::vector<Expected> objects = {
      // Broker counters, company name, test-mode button.
      {"displaydownloads", nullptr, Want::Label},
      {"displayuploads", nullptr, Want::Label},
      {"bottomcompanynametext", "Canvas", Want::Label},
      {"cheatcode", "Canvas", Want::Any},
      // Battery indicator.
      {"battery", nullptr, Want::Any},
      {"batterydisplay", "battery", Want::Any},
      {"batterycharging", "battery", Want::Any},
      {"battery_icon", "battery/batterydisplay", Want::Any},
      {"batterytext", "battery/batterydisplay", Want::Label},
      {"batterytext2", "battery/batterycharging", Want::Label},
      // The editor holds its fields.
      {"EditPlate", "fleetscreen", Want::Input},
      {"EditCategory", "fleetscreen", Want::Input},
      {"EditPhone", "fleetscreen", Want::Input},
      {"EditService", "fleetscreen", Want::Dropdown},
      {"EditType", "fleetscreen", Want::Dropdown},
      {"EditPeriod", "fleetscreen", Want::Dropdown},
      {"EditNumber", "fleetscreen", Want::Dropdown},
      // Personal service lines and buy buttons; the order button.
      {"service1line", "personalscreen", Want::Any},
      {"service2line", "personalscreen", Want::Any},
      {"service3line", "personalscreen", Want::Any},
      {"service4line", "personalscreen", Want::Any},
      {"Service1_text", "personalscreen", Want::Label},
      {"Service2_text", "personalscreen", Want::Label},
      {"Service3_text", "personalscreen", Want::Label},
      {"Service4_text", "personalscreen", Want::Label},
      {"Text", "personalscreen/buyservices1", Want::Label},
      {"Text", "personalscreen/buyservices2", Want::Label},
      {"Text", "personalscreen/buyservices3", Want::Label},
      {"Text", "personalscreen/buyservices4", Want::Label},
      {"Text", "buyselect/buyservices", Want::Label},
      {"nrofservices", "buyselect", Want::Input},
      // Gift popups.
      {"giftplatenumber", "GiftPopup", Want::Label},
      {"gifttext", "GiftPopup", Want::Input},
      {"giftwashes", "GiftPopup", Want::Input},
      {"closegiftpopup", "GiftPopup", Want::Any},
      {"GiftA", "GiftPopup", Want::Image},
      {"GiftB", "GiftPopup", Want::Image},
      {"GiftC", "GiftPopup", Want::Image},
      {"GiftD", "GiftPopup", Want::Image},
      {"Text", "GiftPopup/GiftA", Want::Label},
      {"Text", "GiftPopup/GiftB", Want::Label},
      {"Text", "GiftPopup/GiftC", Want::Label},
      {"Text", "GiftPopup/GiftD", Want::Label},
      {"GiftTypeA", "CarTypePopup", Want::Image},
      {"GiftTypeB", "CarTypePopup", Want::Image},
      {"GiftTypeC", "CarTypePopup", Want::Image},
      {"GiftTypeD", "CarTypePopup", Want::Image},
      {"Text", "CarTypePopup/GiftTypeA", Want::Label},
      {"Text", "CarTypePopup/GiftTypeB", Want::Label},
      {"Text", "CarTypePopup/GiftTypeC", Want::Label},
      {"Text", "CarTypePopup/GiftTypeD", Want::Label},
      // Lists on the front canvas.
      {"CanvasFront", nullptr, Want::Canvas},
      {"carstock", "CanvasFront", Want::Any},
      {"emptylist", "CanvasFront/carstock", Want::Any},
      {"CarPlateTitleField", "CanvasFront/carstock", Want::Input},
      {"CarbarContent", "CanvasFront/carstock", Want::Any},
      {"washhistory", "CanvasFront", Want::Any},
      {"emptylist", "CanvasFront/washhistory", Want::Any},
      {"HistoryPlateTitleField", "CanvasFront/washhistory", Want::Input},
      {"HistorybarContent", "CanvasFront/washhistory", Want::Any},
      // Top menus and statistics.
      {"line0", "topmenu_fleet", Want::Any},
      {"Text", "topmenu_fleet/line0", Want::Label},
      {"line1", "topmenu_fleet", Want::Any},
      {"Text", "topmenu_fleet/line1", Want::Label},
      {"smsbutton", "topmenu_fleet", Want::Any},
      {"line4beta", "topmenu_fleet", Want::Any},
      {"Text", "topmenu_fleet/line4beta", Want::Label},
      {"Text2", "topmenu_fleet/line4beta", Want::Label},
      {"Text", "topmenu_wash/line0", Want::Label},
      {"Number", "topmenu_wash/AllowStats/washes_today", Want::Label},
      {"Number", "topmenu_wash/AllowStats/washes_yesterday", Want::Label},
      {"Number", "topmenu_wash/AllowStats/washes_thismonth", Want::Label},
      {"Number", "topmenu_wash/AllowStats/washes_lastmonth", Want::Label},
      {"Number", "topmenu_wash/AllowStats2/income_today", Want::Label},
      {"Number", "topmenu_wash/AllowStats2/income_yesterday", Want::Label},
      {"Number", "topmenu_wash/AllowStats2/income_thismonth", Want::Label},
      {"Number", "topmenu_wash/AllowStats2/income_lastmonth", Want::Label},
      {"Content", "topmenu_wash/linescroll", Want::Any},
      // Registration screen.
      {"_agreement", "subscribescreen", Want::Toggle},
      {"_loginusername", "subscribescreen", Want::Input},
      {"_loginpassword", "subscribescreen", Want::Input},
      {"_loginpassword2", "subscribescreen", Want::Input},
      {"_telephonenr", "subscribescreen", Want::Input},
      {"_subscribecompanyname", "subscribescreen", Want::Input},
      {"_loginerror", "subscribescreen", Want::Label},
      {"fleetselect", "subscribescreen", Want::Any},
      {"carwashselect", "subscribescreen", Want::Any},
      {"fleetselectgrey", "subscribescreen", Want::Any},
      {"carwashselectgrey", "subscribescreen", Want::Any},
      {"subscribe", "subscribescreen", Want::Any},
      {"subscribegrey", "subscribescreen", Want::Any},
  };
  return objects;
}

// Starts a complete application for each test, since the test framework makes a new fixture every
// time; rows that one test builds are not there in the next. The load problems are kept and not
// asserted in SetUp, so the lookup tests still run and say which objects are affected.
class ScreenDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<Application>(platform_.platform, platform_.build);
    // The whole start-up has run when this returns, so the tests see the tree as the start-up
    // leaves it, not as the description alone gives it.
    problems_ = app_->Start();
  }

  // Usable only after SetUp has made the application.
  Scene& scene() { return app_->scene(); }

  // The object of a table row, or nullptr with the reason recorded.
  SceneObject* Lookup(const Expected& e) {
    // The parent is resolved first, and the name is then sought in its subtree only, which is what
    // gives "emptylist" two separate meanings in the flow table.
    SceneObject* parent = e.parent ? scene().FindPath(e.parent) : &scene().root();
    // A missing parent gets its own message, so a wrong path is not taken for a missing child.
    // ADD_FAILURE records the failure and goes on; the ASSERT macros cannot be used here because
    // they need a function that returns void.
    if (!parent) {
      ADD_FAILURE() << Where(e) << ": the parent is missing";
      return nullptr;
    }
    SceneObject* found = parent->FindInChildren(e.name);
    // Recorded here, so callers need only skip a null result and must not report it again.
    if (!found) ADD_FAILURE() << Where(e) << " is missing";
    return found;
  }

  void CheckTable(const std::vector<Expected>& table) {
    for (const Expected& e : table) {
      SceneObject* o = Lookup(e);
      // Going on with the next row lets one run list all the objects that are missing.
      if (!o) continue;
      EXPECT_TRUE(KindMatches(e.kind, o->kind())) << Where(e) << " is a " << KindName(o->kind());
      // Goes by the object's actual kind, not by the wanted one, so an input field listed as Any
      // must have its labels as well.
      if (o->kind() == ObjectKind::InputField) {
        // Typed text is displayed through the "Text" child, and the placeholder gives way to it,
        // so a field without these children could not show what it holds.
        EXPECT_NE(o->input.text_label, nullptr) << Where(e) << " has no \"Text\" label";
        EXPECT_NE(o->input.placeholder, nullptr) << Where(e) << " has no \"Placeholder\" label";
      }
      // The caption is the child that shows the chosen option's text.
      if (o->kind() == ObjectKind::Dropdown) {
        EXPECT_NE(o->dropdown.caption, nullptr) << Where(e) << " has no \"Label\" caption";
      }
    }
  }

  // Declared before the application, so it is destroyed after it: the application is built from
  // this object's platform and build.
  testing::TestPlatform platform_;
  std::unique_ptr<Application> app_;
  std::vector<std::string> problems_;
};

TEST_F(ScreenDescription, LoadsWithoutProblems) {
  // Each problem becomes a failure with its own text, so one run shows them all and not just that
  // there were some.
  for (const auto& p : problems_) ADD_FAILURE() << p;
  EXPECT_TRUE(problems_.empty());
}

// A row with a null parent proves only that the name exists somewhere and has the right kind;
// where a screen must hold the object, the row has to name that screen.
TEST_F(ScreenDescription, HoldsEveryObjectTheStartUpBinds) { CheckTable(StartupObjects()); }

// Some names of the start-up table return here with a parent. "nrofservices" is sought from the
// root there and under "buyselect" here, so moving it out of that popup passes there and fails
// here.
TEST_F(ScreenDescription, HoldsEveryObjectTheFlowsLookUp) { CheckTable(FlowObjects()); }

// A top-level lookup takes the first object of that name in the whole tree,
// and a lookup under a parent the first in its subtree: a second object of
// the same name would be found instead of the one meant, or hide it.
TEST_F(ScreenDescription, NamesAreUniqueWhereTheyAreLookedUp) {
  // Loops over pointers so that the two tables are not copied.
  for (const auto* table : {&StartupObjects(), &FlowObjects()}) {
    for (const Expected& e : *table) {
      SceneObject* parent = e.parent ? scene().FindPath(e.parent) : &scene().root();
      if (!parent) continue;  // reported by the tables' own tests
      // Exactly one: 0 means that the object is missing, 2 or more that the lookup depends on the
      // order in the description. The count covers only the subtree of the row's parent, so
      // "PlateNr" may stand in two screens, but "Text" may stand only once anywhere below
      // "servertype".
      EXPECT_EQ(CountNamed(*parent, e.name), 1) << Where(e);
    }
  }
}

TEST_F(ScreenDescription, EditorDropdownsCarryBothArrowsAndAKeptTitle) {
  // The same four names are in both tables, which check their kind and caption; this test adds the
  // children that those checks don't cover.
  for (const char* name : {"EditService", "EditType", "EditPeriod", "EditNumber"}) {
    SceneObject* dropdown = scene().Find(name);
    // ASSERT ends the whole test, so the names after a missing dropdown are not tried. It is
    // needed because the next lines use the pointer; the arrows are only compared with null, and
    // EXPECT is enough for them.
    ASSERT_NE(dropdown, nullptr) << name;
    EXPECT_NE(dropdown->FindInChildren("Arrowr"), nullptr) << name;
    EXPECT_NE(dropdown->FindInChildren("Arrowl"), nullptr) << name;
    SceneObject* title = dropdown->FindInChildren("title");
    ASSERT_NE(title, nullptr) << name;
    // The kind matters as well as the name: an image called "title" would pass the lookup above
    // but not this line.
    EXPECT_EQ(title->kind(), ObjectKind::Label) << name;
  }
}

// The eye buttons work on their parent: it must hold "eye", "eyeclose" and,
// as its first input field, the password field they unmask.
TEST_F(ScreenDescription, EyeButtonsShareAParentWithTheirPasswordField) {
  // One field of the login screen and two of the registration screen, each with a pair of eye
  // buttons in its own parent. Two password fields in one parent would fail, since only one of
  // them can be the first.
  for (const char* name : {"loginpassword", "_loginpassword", "_loginpassword2"}) {
    SceneObject* field = scene().Find(name);
    ASSERT_NE(field, nullptr) << name;
    // The field must start masked, or there would be nothing for the eye to uncover.
    EXPECT_EQ(field->input.content_type, ContentType::Password) << name;
    SceneObject* father = field->parent();
    ASSERT_NE(father, nullptr) << name;
    EXPECT_NE(father->FindInChildren("eye"), nullptr) << name;
    EXPECT_NE(father->FindInChildren("eyeclose"), nullptr) << name;
    // Compares the objects themselves, not their names. If "loginusername" stood in the same
    // parent ahead of "loginpassword", the search would return it, and the eye would act on the
    // user name.
    EXPECT_EQ(FirstInputField(*father), field) << name;
  }
  SceneObject* login = scene().Find("loginscreen");
  ASSERT_NE(login, nullptr);
  // The start-up looks up "eye" under "loginscreen" and takes the first one there. This must be
  // the one beside the login password, or the start-up would hold another field's button.
  SceneObject* eye = login->FindInChildren("eye");
  ASSERT_NE(eye, nullptr);
  // Using the result of Find directly is possible because the loop above has already ended the
  // test if "loginpassword" was missing.
  EXPECT_EQ(eye->parent(), scene().Find("loginpassword")->parent());
}

// What one kind of list row must contain. The names in both lists are sought anywhere below the
// row, not only among its direct children.
struct RowTemplate {
  const char* name;
  std::vector<const char*> labelled_images;  // images with a label child "Text"
  // Here only the image itself is checked; a "Text" child is neither required nor forbidden.
  std::vector<const char*> plain_images;
};

// A template is not part of the tree until it is instantiated, so the tables of objects cannot
// cover it. Each one is built here for real, and its children are checked on the result.
TEST_F(ScreenDescription, RowTemplatesBuildWithTheirChildren) {
  const std::vector<RowTemplate> rows = {
      {"carbar",
       {"CarCarNumber", "CarCarType", "CarServiceType", "CarPlate", "CarNumber", "CarCategory"},
       {"iconedit", "icondelete"}},
      {"historybar", {"HistoryDate", "HistoryWashType", "HistoryCarType", "HistoryPlate", "HistoryServiceProvider"}, {}},
  };
  // Serves as the parent of both kinds of row, the history row too: the checks look only inside
  // the new row, so it does not matter which list holds it.
  SceneObject* holder = scene().Find("CarbarContent");
  ASSERT_NE(holder, nullptr);
  for (const RowTemplate& t : rows) {
    std::string error;
    // Returns null and fills in the error when the template cannot be built; the assertion prints
    // that text along with the template's name.
    SceneObject* row = scene().Instantiate(t.name, *holder, &error);
    ASSERT_NE(row, nullptr) << t.name << ": " << error;
    for (const char* child : t.labelled_images) {
      // Starts from the new row, so children of the same name in a row built earlier are not found
      // by mistake.
      SceneObject* image = row->FindInChildren(child);
      ASSERT_NE(image, nullptr) << t.name << "/" << child;
      EXPECT_EQ(image->kind(), ObjectKind::Image) << t.name << "/" << child;
      // Sought below the image and not below the row: a "carbar" has six labelled images, and a
      // search from the row would give the first "Text" each time, even if the other five had
      // none.
      SceneObject* text = image->FindInChildren("Text");
      ASSERT_NE(text, nullptr) << t.name << "/" << child << "/Text";
      EXPECT_EQ(text->kind(), ObjectKind::Label) << t.name << "/" << child << "/Text";
    }
    // Does nothing for "historybar", whose list is empty.
    for (const char* child : t.plain_images) {
      SceneObject* image = row->FindInChildren(child);
      ASSERT_NE(image, nullptr) << t.name << "/" << child;
      EXPECT_EQ(image->kind(), ObjectKind::Image) << t.name << "/" << child;
    }
  }
  // The wash line is checked apart from the others because its own top object must be an image and
  // "Text" is sought directly below it. It is built in the content object of its own menu.
  SceneObject* content = scene().FindPath("topmenu_wash/linescroll/Content");
  ASSERT_NE(content, nullptr);
  std::string error;
  SceneObject* line = scene().Instantiate("washline", *content, &error);
  ASSERT_NE(line, nullptr) << error;
  EXPECT_EQ(line->kind(), ObjectKind::Image);  // the wash menu recolours every second line
  SceneObject* text = line->FindInChildren("Text");
  // Stops here when the label is missing, because the next line reads its kind.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->kind(), ObjectKind::Label);
}

// Labels are created in pre-order, and the controller's start-up must find
// them filled: it stands last.
TEST_F(ScreenDescription, ControllerIsTheLastTopLevelObject) {
  const auto& top = scene().root().children();
  // Must come before back(), which is undefined on an empty list.
  ASSERT_FALSE(top.empty());
  const SceneObject& last = *top.back();
  EXPECT_EQ(last.name(), "controller");
  // The three components are looked up by class name and must all sit on this object itself.
  // Moving one of them to an earlier object would create it before labels that come later in the
  // tree.
  for (const char* cls : {"bufferme", "devicelog", "cameracode"}) {
    EXPECT_NE(last.FindComponent(cls), nullptr) << cls;
  }
}

// The state of one object after the start-up. The value is the object's own flag and not whether
// it can be seen: "AllowStats" is listed as shown although its parent "topmenu_wash" is hidden,
// and it appears as soon as that menu is shown.
struct ShownAfterStartUp {
  const char* name;
  const char* parent;
  bool shown;
};

// Nothing remembered: the login screen, with everything of the working
// screens in the state the start-up leaves it.
TEST_F(ScreenDescription, StandsAsTheStartUpLeavesItWithNothingRemembered) {
  // The message is evaluated only when the assertion fails, so front() is never called on an empty
  // list. Going on after a failed load would just bury the cause under wrong states.
  ASSERT_TRUE(problems_.empty()) << problems_.front();
  // A change to the start-up that shows or hides one of these objects needs a change to its row.
  // Parents and children have separate rows because each flag stands alone: "countertag" is true
  // inside the hidden "informationscreen", while "thumbsup" beside it is false.
  const std::vector<ShownAfterStartUp> table = {
      {"loginscreen", nullptr, true},
      {"date", "loginscreen", false},
      {"personaluser", "loginscreen", false},
      {"directmapaccess", "loginscreen", true},
      {"eye", "loginscreen", true},
      {"eyeclose", "loginscreen", false},
      {"servertype", nullptr, false},
      {"Text", "servertype", false},
      {"logonormal", nullptr, true},
      {"pleasecontact", nullptr, false},
      {"bigmask", nullptr, false},
      {"maintenance", nullptr, false},
      {"GoButton", nullptr, false},
      {"cleanplate", nullptr, false},
      {"flash", nullptr, false},
      {"blackmask", nullptr, false},
      {"extrablackmask", nullptr, false},
      {"Preview", nullptr, false},
      {"Preview2", nullptr, false},
      {"Preview3", nullptr, true},
      {"refreshcam", nullptr, false},
      {"nocameramessage", "Canvas", false},
      {"informationscreen", nullptr, false},
      {"thumbsup", "informationscreen", false},
      {"thumbsdown", "informationscreen", false},
      {"failcountertag", "informationscreen", false},
      {"countertag", "informationscreen", true},
      {"errorscreen", nullptr, false},
      {"errorscreennetwork", nullptr, false},
      {"personaltextbg", nullptr, false},
      {"errormessagebg", nullptr, false},
      {"grayborderextra", "Canvas", false},
      {"gifttopplatepolice", "Canvas", false},
      {"topplatepolice", "Canvas", false},
      {"howtoaddplate", "Canvas", false},
      {"personalscreen", nullptr, false},
      {"selectedvehicule", "personalscreen", false},
      {"vehiculetoselect", "personalscreen", false},
      {"buyselect", nullptr, false},
      {"validationcodescreen", nullptr, false},
      {"validationsceen", nullptr, false},
      {"fleetscreen", nullptr, false},
      {"FleetButtons", nullptr, true},
      {"AddButton", "FleetButtons", false},
      {"AddExistingButton", "FleetButtons", false},
      {"GiftButton", "FleetButtons", false},
      {"DeleteGift", "FleetButtons", false},
      {"DeleteButton", "FleetButtons", false},
      {"EditButton", "FleetButtons", false},
      {"GiftPopup", nullptr, false},
      {"CarTypePopup", nullptr, false},
      {"topmenu_fleet", nullptr, false},
      {"topmenu_wash", nullptr, false},
      {"AllowStats", "topmenu_wash", true},
      {"AllowStats2", "topmenu_wash", false},
      {"subscribescreen", nullptr, false},
      {"alertpasswordmistake", "subscribescreen", false},
      {"alerttandc", "subscribescreen", false},
      {"alertphone", "subscribescreen", false},
      {"alertpassword1", "subscribescreen", false},
      {"alertcomptype", "subscribescreen", false},
      {"alertcompanyname", "subscribescreen", false},
      {"alertloginname", "subscribescreen", false},
      {"popup", nullptr, false},
  };
  for (const ShownAfterStartUp& s : table) {
    // The same rule as for the other tables: a path if there is one, else the whole tree from the
    // root.
    SceneObject* parent = s.parent ? scene().FindPath(s.parent) : &scene().root();
    ASSERT_NE(parent, nullptr) << s.parent;
    SceneObject* o = parent->FindInChildren(s.name);
    // A missing object ends the test, whereas a wrong state below is only recorded, so one run
    // lists all the objects that stand wrongly.
    ASSERT_NE(o, nullptr) << s.name;
    // Compares shown() and not ShownInTree(), which would be false for everything inside a hidden
    // screen and so could not tell the rows apart.
    EXPECT_EQ(o->shown(), s.shown) << "\"" << s.name << "\"" << (s.parent ? std::string(" under ") + s.parent : "");
  }
  // One canvas at a time: the lists' canvas waits until a list opens.
  EXPECT_TRUE(scene().Find("Canvas")->canvas_enabled);
  // Whether a canvas is enabled is a field of its own, apart from the shown flag, and the table
  // has no row for either canvas. These two lines are therefore the only check of which canvas is
  // active after the start-up.
  EXPECT_FALSE(scene().Find("CanvasFront")->canvas_enabled);
}

}  // namespace
}  // namespace zw
