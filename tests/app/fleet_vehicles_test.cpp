// The fleet vehicles on the shipped screen against a scripted server: the
// fleet plate check and the buttons each answer offers, the re-login it
// asks for, the add lookup and the editor, the save, the deletion behind its
// popup and the relink, with network failures and unreadable replies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fleet_fixture.h"

namespace zw {
namespace {

using nlohmann::json;
using testing::Product;
using testing::Reply;

// The tests share FleetTest's start: logged in as "type0", gifts allowed, half a second already
// run. A test with a table of cases runs them on one station, so each case needs a plate that
// differs from what the field holds, a mark in the device log taken afresh, and a pause at its
// end.
class FleetVehiclesTest : public testing::FleetTest {};

// Types one plate per case and checks what the answer leaves behind: the request sent, the
// buttons, the message, PlateExitsAlready, the retry counter and the loaded products. Buttons are
// compared as one exact text, so a button too many fails a case just as a missing one does.
TEST_F(FleetVehiclesTest, EachCheckAnswerOffersItsButtons) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    // Goes into controller->giftallowed before the plate is typed. It decides about GiftButton,
    // while DeleteGift is expected even without it, as in "personal owner, our gift waiting".
    bool gifts_allowed;
    const char* buttons;
    std::optional<bool> exists;  // PlateExitsAlready afterwards; none: left as it was
    const char* message_key;     // nullptr: no message
    const char* tag;
  };
  const json products = json::array({Product(), Product({{"productid", "502"}})});
  // Ownerid 1 offers AddExistingButton as a number but not as the text "1". DeleteGift needs an
  // entry of company 42 in "gifts" or "backup": "31;42;3;1" has 42 as its second field,
  // "31;43;3;1" has not, but there the backup entry "32;42;1;2" makes up for it. "33;42" and
  // "42;42" have 42 in the right place but too few fields.
  const Case cases[] = {
      {"no product", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), true, "AddButton GiftButton", false, nullptr, ""},
      {"no product, no gifts", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), false, "AddButton", false, nullptr, ""},
      {"known, personal owner",
       ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":1,"gifts":"","backup":""})"), true,
       "AddExistingButton GiftButton", true, nullptr, ""},
      {"known, owner as text", ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":"1"})"), true,
       "GiftButton", true, nullptr, ""},
      {"known, other owner, no gifts", ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":9})"),
       false, "", true, nullptr, ""},
      {"other fleet, our gift",
       ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":9,"gifts":"31;42;3;1","backup":""})"), true,
       "GiftButton DeleteGift", true, "FAIL_ALREADYEXISTS", "10_"},
      {"personal owner, our gift waiting",
       ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":1,"gifts":"31;43;3;1","backup":"#32;42;1;2#"})"), false,
       "AddExistingButton DeleteGift", true, "FAIL_ALREADYEXISTS", "10_"},
      {"gifts of others or too short",
       ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":9,"gifts":"31;43;3;1#33;42","backup":"42;42"})"), true,
       "GiftButton", true, "FAIL_ALREADYEXISTS", "10_"},
      {"no gift lists", ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":9})"), true, "GiftButton", true,
       "FAIL_ALREADYEXISTS", "10_"},
      {"other refusal", ScriptedReply::Ok(R"({"code":"FAIL_0002"})"), true, "", true, "FAIL_UNKNOW", "11_"},
      {"error status", ScriptedReply::Ok(R"({"code":"ERROR db"})"), true, "", true, "FAIL_UNKNOW", "11_"},
      {"empty list", ScriptedReply::Ok(R"({"code":"OK","products":[]})"), true, "AddButton GiftButton", std::nullopt,
       nullptr, ""},
      {"own vehicle", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", products}})), true,
       "EditButton DeleteButton", std::nullopt, nullptr, ""},
      {"network", ScriptedReply::Refused(), true, "", std::nullopt, "FAIL_ERRORREAD", "9_"},
      {"not JSON", ScriptedReply::Ok("<html>busy</html>"), true, "", std::nullopt, "FAIL_UNKNOW", "11_"},
      {"a list", ScriptedReply::Ok("[1,2]"), true, "", std::nullopt, "FAIL_UNKNOW", "11_"},
      {"no code", ScriptedReply::Ok(R"({"products":[]})"), true, "", std::nullopt, "FAIL_UNKNOW", "11_"},
      {"success without products", ScriptedReply::Ok(R"({"code":"OK"})"), true, "", std::nullopt, "FAIL_UNKNOW",
       "11_"},
      {"products not records", ScriptedReply::Ok(R"({"code":"OK","products":["x"]})"), true, "", std::nullopt,
       "FAIL_UNKNOW", "11_"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->giftallowed = c.gifts_allowed;
    // The flag starts as true for even cases and false for odd ones, so where it must stay as it
    // was, both starting values get tried: "empty list" (number 11) starts from false, "own
    // vehicle" (number 12) from true.
    const bool before = n % 2 == 0;
    controller->PlateExitsAlready = before;
    // Emptied so that the has_value() test further down speaks for this case and not for products
    // left by an earlier one.
    controller->lastloadedproducts.reset();
    const std::size_t mark = DeviceLog().size();
    const std::size_t sent = tp.http.CountSent("getproducts.php");
    // The plates run 7000010, 7000011 and so on. A new one each time makes the typing a change of
    // the field; n also moves on here, after its parity was used for the flag above.
    const std::string plate = "70000" + std::to_string(10 + n++);
    CheckPlate(plate, c.reply);
    // CheckPlate has already run 1.5 seconds; the extra time lets the repeats of a refused request
    // end before anything is asserted.
    RunFor(2);

    // The broker repeats a request that finds no server.
    if (std::string(c.name) != "network") ASSERT_EQ(tp.http.CountSent("getproducts.php"), sent + 1);
    const SentRequest* check = LastSent("getproducts.php");
    // Comparing whole vectors pins the order of the form fields as well as their names, and
    // rejects an extra field.
    EXPECT_EQ(FieldNames(*check), (std::vector<std::string>{"finger", "companyid", "command", "licenseplate"}));
    EXPECT_EQ(check->Field("finger"), cameracode::myuniqueidentifier);
    EXPECT_EQ(check->Field("companyid"), "42");
    EXPECT_EQ(check->Field("command"), "findplatefleet");
    EXPECT_EQ(check->Field("licenseplate"), plate);

    EXPECT_EQ(Buttons(), c.buttons);
    // Where the case names no value, value_or(before) demands the starting value back, so an
    // answer that touches the flag without cause fails.
    EXPECT_EQ(controller->PlateExitsAlready, c.exists.value_or(before));
    if (c.message_key) {
      EXPECT_TRUE(Said(mark, c.message_key, c.tag)) << LogSince(mark);
    } else {
      EXPECT_FALSE(SaidAnything(mark)) << LogSince(mark);
    }
    // The counter has to be back at 0 after every outcome, failures included. Left standing, it
    // would use up part of the retries that the next check has for a lapsed login.
    EXPECT_EQ(controller->_CheckFleetProductadder, 0);
    // An answer with an empty product list is a success too, yet it must leave no loaded products;
    // the case with real records is the one that keeps them.
    EXPECT_EQ(controller->lastloadedproducts.has_value(), std::string(c.name) == "own vehicle");
    EXPECT_EQ(Plate(), plate);
    RunFor(6);  // the message goes
  }
}

// A check that failed is not remembered as done: the plate typed again is
// checked again, and its buttons come once the server answers.
TEST_F(FleetVehiclesTest, AFailedCheckIsNotRememberedSoThePlateTypedAgainIsChecked) {
  // Each case first fails a plate's check, then lets the server recover and types the same plate
  // again. If the failed plate counted as checked, the second typing would send nothing and the
  // buttons would stay away.
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  const Case cases[] = {
      {"network", ScriptedReply::Refused()},
      {"server error", ScriptedReply::Status(500, "")},
      {"not JSON", ScriptedReply::Ok(R"({"code":"OK","products":[{"productid":)")},
      {"wrong shape", ScriptedReply::Ok(R"(["OK",{"code":17},null])")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "70001" + std::to_string(10 + n++);
    // The failure is the standing reply as well as the one CheckPlate queues, so the repeats after
    // a refused connection fail too.
    tp.http.Always("getproducts.php", c.reply);
    CheckPlate(plate, c.reply);
    RunFor(8);  // the message goes
    ASSERT_EQ(Buttons(), "");
    tp.http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    const std::size_t sent = tp.http.CountSent("getproducts.php");
    // The last digit is removed and put back, for example 7000110, 700011, 7000110. The short
    // plate stays for 0.2 seconds, less than the one-second re-check, so it gets no check of its
    // own and the count below rises by exactly one.
    app->scene().TypeInto(*Find("PlateNumber"), plate.substr(0, plate.size() - 1));
    RunFor(0.2);
    app->scene().TypeInto(*Find("PlateNumber"), plate);
    RunFor(2);
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), sent + 1);
    EXPECT_EQ(LastSent("getproducts.php")->Field("licenseplate"), plate);
    EXPECT_EQ(Buttons(), "AddButton GiftButton");
  }
}

// A plate typed back while the check of the plate before it is still under
// way (or about to start) gets its own buttons: the late answer about the
// other plate is not applied, and the plate checked before is checked again.
TEST_F(FleetVehiclesTest, APlateTypedBackSoonGetsItsOwnButtonsNotThoseOfThePlateBetween) {
  struct Case {
    const char* name;
    double between;  // seconds the other plate stays in the field
    bool other_checked;
  };
  const std::string no_product = R"({"code":"FAIL_0021"})";
  const std::string known = Reply({{"code", "OK"}, {"products", json::array({Product()})}});
  // The re-check comes after one second. At 1.2 seconds the other plate's check has been sent and
  // its answer is still on the way; at 0.5 seconds it has not started.
  for (const Case& c : {Case{"its check answered late", 1.2, true}, Case{"its check not started", 0.5, false}}) {
    SCOPED_TRACE(c.name);
    CheckPlate("4000020", ScriptedReply::Ok(no_product));
    RunFor(2);
    ASSERT_EQ(Buttons(), "AddButton GiftButton");
    const std::size_t sent = tp.http.CountSent("getproducts.php");
    // This reply is queued first because the other plate's request goes out first. The 60 frames
    // of delay bring it in after 4000020 is back in the field, where applying it would show
    // EditButton and DeleteButton.
    if (c.other_checked) tp.http.Queue("getproducts.php", ScriptedReply::Ok(known).AfterFrames(60));
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(no_product));
    app->scene().TypeInto(*Find("PlateNumber"), "1007919");
    RunFor(c.between);
    app->scene().TypeInto(*Find("PlateNumber"), "4000020");
    RunFor(5);
    // Two requests when the other plate was checked (1007919, then 4000020), one when it was not.
    // That one shows that 4000020 is asked about again although it was the last plate checked.
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), sent + (c.other_checked ? 2 : 1));
    EXPECT_EQ(LastSent("getproducts.php")->Field("licenseplate"), "4000020");
    EXPECT_EQ(Buttons(), "AddButton GiftButton");
    // The next case begins with the same 4000020, so the field is emptied first to make typing it
    // a change again.
    controller->CleanThePlate();
    RunFor(1);
  }
}

// Entries are divided by "#" and fields by ";". An entry counts when it has at least three fields
// and the second is exactly 42; one such entry is enough.
TEST_F(FleetVehiclesTest, GiftListsBelongToThisCompanyByTheirSecondField) {
  struct Case {
    const char* list;
    bool mine;
  };
  // "1;42" is too short, "42;1;3" has the company in the wrong place and "1;420;3" merely begins
  // with 42. "1;43;3#2;42;1;4" passes on its second entry, and empty entries, as in "##" or around
  // a good one, do no harm.
  for (const Case& c : {Case{"", false}, Case{"1;42;3", true}, Case{"#1;42;3;1#", true}, Case{"1;42", false},
                        Case{"1;43;3#2;42;1;4", true}, Case{"##", false}, Case{"42;1;3", false},
                        Case{"1;420;3", false}}) {
    EXPECT_EQ(controller->CheckMyCompanyPresence(c.list), c.mine) << c.list;
  }
}

TEST_F(FleetVehiclesTest, ALapsedLoginIsRenewedAndTheCheckAskedAgain) {
  // The queued reply answers the first request and the standing one below answers those after it,
  // so the login lapses exactly once.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0016"})"));
  tp.http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  const std::size_t logins = tp.http.CountSent("authenticate.php");
  app->scene().TypeInto(*Find("PlateNumber"), "7000001");
  RunFor(3);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), logins + 1);
  // The re-login asks again, and so does the lapsed check once the re-login
  // has ended: the same request twice, the newer one deciding.
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 3u);
  EXPECT_EQ(LastSent("getproducts.php")->Field("licenseplate"), "7000001");
  // The flag must be down once the check is over, or a later login could be taken for one that a
  // fleet check asked for.
  EXPECT_FALSE(controller->icamefromcheckfleet);
  EXPECT_EQ(Buttons(), "AddButton GiftButton");
  EXPECT_EQ(controller->_CheckFleetProductadder, 0);
}

// The server reports a lapsed login for every check, so what ends the exchange is the counter and
// not an answer. No message and no buttons may come of it.
TEST_F(FleetVehiclesTest, ALoginThatKeepsLapsingEndsTheRetriesSilently) {
  tp.http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0016"})"));
  const std::size_t logins = tp.http.CountSent("authenticate.php");
  const std::size_t mark = DeviceLog().size();
  app->scene().TypeInto(*Find("PlateNumber"), "7000002");
  RunFor(10);
  // Each re-login is followed by two checks (the re-login's and the lapsed
  // check's own), of which the newer reads its answer: the first check, two
  // rounds of two, then the counter has passed 3 and the check gives up.
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), logins + 2);
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 5u);
  // Ten more idle seconds show that the count of 5 is final: the unchanged plate in the field does
  // not start another round.
  RunFor(10);
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 5u);
  EXPECT_EQ(controller->_CheckFleetProductadder, 0);
  EXPECT_FALSE(SaidAnything(mark));
  EXPECT_EQ(Buttons(), "");

  // A check whose counter is already past 3 gives up at once.
  const std::size_t logins_before = tp.http.CountSent("authenticate.php");
  // The standing reply is still the lapsed login. With the counter at 3 that answer ends the check
  // without another login, and the counter returns to 0, so a later check has its full retries.
  controller->_CheckFleetProductadder = 3;
  controller->StartTask("_CheckFleetProduct", controller->_CheckFleetProduct());
  RunFor(2);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), logins_before);
  EXPECT_EQ(controller->_CheckFleetProductadder, 0);
}

// For a "type1" login the check sends "findplate" without a companyid, and the records themselves
// decide: one with "valid" of "0" refuses the whole answer, even next to a good one.
TEST_F(FleetVehiclesTest, ACompanyOfAnotherKindAsksTheOpenLookupAndRefusesInvalidProducts) {
  // SetUp has already started a "type0" station, so that app is destroyed before another one logs
  // in.
  app.reset();
  StartLoggedIn("type1");
  RunFor(0.5);
  Find("PlateNumber")->SetFieldTextQuiet("7000003");
  tp.http.Queue("getproducts.php",
                ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product(), Product({{"valid", "0"}})}}})));
  const std::size_t mark = DeviceLog().size();
  // The plate is put in the field and the task started by hand, so the test does not depend on the
  // typed-plate re-check running for this kind of company.
  controller->StartTask("_CheckFleetProduct", controller->_CheckFleetProduct());
  RunFor(2);
  const SentRequest* check = LastSent("getproducts.php");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(FieldNames(*check), (std::vector<std::string>{"finger", "command", "licenseplate"}));
  EXPECT_EQ(check->Field("command"), "findplate");
  EXPECT_TRUE(Said(mark, "FAIL_UNKNOW", "12_"));
  EXPECT_EQ(Plate(), "");
  // The first record was good, but nothing of a refused answer is kept, and the plate is cleared
  // with it.
  EXPECT_FALSE(controller->lastloadedproducts.has_value());
  EXPECT_EQ(Buttons(), "");

  // The same lookup with the good record alone brings the buttons, which shows that the refusal
  // above came from the invalid one.
  Find("PlateNumber")->SetFieldTextQuiet("7000004");
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product()}}})));
  controller->StartTask("_CheckFleetProduct", controller->_CheckFleetProduct());
  RunFor(1);
  EXPECT_EQ(Buttons(), "EditButton DeleteButton");
}

// AddButton asks about the plate once more, this time with "findplate" and no companyid. The
// editor opens when that lookup finds no product, told either by FAIL_0021 or by an empty list; a
// vehicle found, a refusal or a failure keeps it shut with a message.
TEST_F(FleetVehiclesTest, AddLooksThePlateUpAndOpensTheEditorOnlyForANewOne) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool opened;
    const char* message_key;
    const char* tag;
  };
  const Case cases[] = {
      {"no product", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), true, nullptr, ""},
      {"empty list", ScriptedReply::Ok(R"({"code":"OK","products":[]})"), true, nullptr, ""},
      {"registered", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product()}}})), false,
       "FAIL_ALREADYEXISTS", "16_"},
      {"other refusal", ScriptedReply::Ok(R"({"code":"FAIL_0001"})"), false, "FAIL_ERRORREAD", "15_"},
      {"network", ScriptedReply::Refused(), false, "FAIL_ERRORREAD", "14_"},
      {"not JSON", ScriptedReply::Ok("oops"), false, "FAIL_ERRORREAD", "15_"},
      {"success without products", ScriptedReply::Ok(R"({"code":"OK"})"), false, "FAIL_ERRORREAD", "15_"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "71000" + std::to_string(10 + n++);
    CheckPlate(plate, ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    ASSERT_EQ(Buttons(), "AddButton GiftButton");
    // Set to the wrong state on purpose. A flag left at true would make the save of a new vehicle
    // go out as an edit of an old one.
    controller->editpressed = true;
    controller->lastloadedproducts.reset();
    // Remains of an earlier edit. The asserts below want them gone in every case, also when the
    // editor stays closed, so the fields are cleared without waiting for a good answer.
    Find("EditCategory")->SetFieldTextQuiet("old category");
    Find("EditPhone")->SetFieldTextQuiet("0500000000");
    Find("EditPlate")->SetFieldTextQuiet("");
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("getproducts.php", c.reply);
    ASSERT_TRUE(Click("FleetButtons/AddButton"));
    // Tested before any frame runs, so the click itself must drop the flag, not the lookup that
    // follows.
    EXPECT_FALSE(controller->editpressed);
    RunFor(3);

    const SentRequest* lookup = LastSent("getproducts.php");
    EXPECT_EQ(FieldNames(*lookup), (std::vector<std::string>{"finger", "command", "licenseplate"}));
    EXPECT_EQ(lookup->Field("command"), "findplate");
    EXPECT_EQ(lookup->Field("licenseplate"), plate);
    EXPECT_EQ(Find("EditCategory")->FieldText(), "");
    EXPECT_EQ(Find("EditPhone")->FieldText(), "");
    EXPECT_EQ(Shown("fleetscreen"), c.opened);
    EXPECT_EQ(Find("EditPlate")->FieldText(), c.opened ? plate : "");
    if (c.opened) EXPECT_FALSE(Shown("cheatcode"));
    if (c.message_key) {
      EXPECT_TRUE(Said(mark, c.message_key, c.tag)) << LogSince(mark);
    } else {
      EXPECT_FALSE(SaidAnything(mark));
    }
    // A registered vehicle is refused, yet its products stay loaded. The relink uses this same
    // lookup and relies on them to open the editor.
    EXPECT_EQ(controller->lastloadedproducts.has_value(), std::string(c.name) == "registered");
    if (c.opened) {
      ASSERT_TRUE(Click("fleetscreen/closefleetscreen"));
      EXPECT_FALSE(Shown("fleetscreen"));
      EXPECT_TRUE(Shown("cheatcode"));
    }
    RunFor(6);
  }
}

// No plate was typed, so none of the three actions may send a product request. Add and relink
// still drop editpressed, while EditProduct leaves it as it found it and writes a log line with
// its own name.
TEST_F(FleetVehiclesTest, AddRelinkAndEditWithAnEmptyPlateSendNothing) {
  const std::size_t sent = tp.http.sent().size();
  controller->editpressed = true;
  controller->AddProduct();
  EXPECT_FALSE(controller->editpressed);
  controller->editpressed = true;
  controller->AddExistingLicenseplate();
  EXPECT_FALSE(controller->editpressed);
  const std::size_t mark = DeviceLog().size();
  controller->EditProduct();
  EXPECT_TRUE(controller->editpressed);
  EXPECT_NE(LogSince(mark).find("EditProduct"), std::string::npos);
  RunFor(1);
  EXPECT_FALSE(Shown("fleetscreen"));
  // Requests from index `sent` onwards are sorted by URL, so other traffic of the running app in
  // that second does not fail the test.
  std::size_t posts = 0;
  for (std::size_t i = sent; i < tp.http.sent().size(); ++i) {
    const std::string& url = tp.http.sent()[i].params.url;
    if (url.find("getproducts.php") != std::string::npos || url.find("setproduct.php") != std::string::npos) ++posts;
  }
  EXPECT_EQ(posts, 0u);
}

// Follows one vehicle from the check through the editor to the save. The answer holds products 601
// and 602; the editor shows the first, and the save must carry 601, so that the server changes
// that record.
TEST_F(FleetVehiclesTest, EditShowsTheFirstProductFoundAndSavesItsId) {
  const json products = json::array({Product({{"productid", "601"},
                                              {"phonenr", "00972500972123"},
                                              {"category", "van"},
                                              {"servicetype", "3"},
                                              {"period", "2"},
                                              {"maxservices", "20"},
                                              {"producttype", "four"}}),
                                     Product({{"productid", "602"}})});
  CheckPlate("7200001", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", products}})));
  ASSERT_EQ(Buttons(), "EditButton DeleteButton");
  // A leftover choice that must not survive: opening the editor puts this dropdown back to 0,
  // although the product's own producttype is "four".
  Find("EditType")->SetDropdownValueQuiet(2);
  ASSERT_TRUE(Click("FleetButtons/EditButton"));
  EXPECT_TRUE(Shown("fleetscreen"));
  EXPECT_FALSE(Shown("cheatcode"));
  EXPECT_TRUE(controller->editpressed);
  EXPECT_EQ(Find("EditPlate")->FieldText(), "7200001");
  // Each "00972" in the stored number becomes "0", not just the leading one: 00972 5 00972 123
  // turns into 0 5 0 123.
  EXPECT_EQ(Find("EditPhone")->FieldText(), "050123");
  EXPECT_EQ(Find("EditCategory")->FieldText(), "van");
  EXPECT_EQ(Find("EditService")->dropdown.value, 3);
  EXPECT_EQ(Find("EditPeriod")->dropdown.value, 2);
  EXPECT_EQ(Find("EditNumber")->dropdown.value, 20);
  // The options stand for 0 to 20, so the 20 services of this product are the last index that
  // fits.
  EXPECT_EQ(int(Find("EditNumber")->dropdown.options.size()), 21);
  EXPECT_EQ(Find("EditType")->dropdown.value, 0);

  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","productid":"601"})"));
  ASSERT_TRUE(Click("fleetscreen/saveproduct"));
  RunFor(1);
  const SentRequest* save = LastSent("setproduct.php");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(FieldNames(*save), (std::vector<std::string>{"finger", "companyid", "licenseplate", "category",
                                                         "phonenumber", "servicetype", "period", "producttype",
                                                         "maxservices", "productid"}));
  EXPECT_EQ(save->Field("companyid"), "42");
  EXPECT_EQ(save->Field("licenseplate"), "7200001");
  // The number goes back in the form the editor shows it, not in the one the server sent.
  EXPECT_EQ(save->Field("phonenumber"), "050123");
  EXPECT_EQ(save->Field("servicetype"), "3");
  EXPECT_EQ(save->Field("period"), "2");
  EXPECT_EQ(save->Field("producttype"), "0");
  EXPECT_EQ(save->Field("maxservices"), "20");
  EXPECT_EQ(save->Field("productid"), "601");
  // Success: the confirmation stands over the editor until it is closed.
  EXPECT_TRUE(Shown("validationsceen"));
  EXPECT_TRUE(Shown("fleetscreen"));
  EXPECT_EQ(Plate(), "");
  // The plate field is already empty here, so the confirmation has to hold its own copy of the
  // number.
  EXPECT_EQ(Find("giftplatenumber_validation")->text(), "7200001");
  EXPECT_EQ(Buttons(), "");
  ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));
  EXPECT_FALSE(Shown("validationsceen"));
  EXPECT_FALSE(Shown("fleetscreen"));
}

// "Already exists" ends the save: the plate is cleared and the editor left.
// Any other refusal, or an answer that cannot be read, says so (with the
// server's reason), and a network failure brings the network screen; both
// keep the editor open with what was typed, so that nothing is lost.
TEST_F(FleetVehiclesTest, AnUnsuccessfulSaveLeavesTheEditorOnlyWhenTheVehicleExists) {
  // Each case adds a vehicle, types a phone number and a category, and then has the save fail in
  // its own way.
  struct Case {
    const char* name;
    ScriptedReply reply;
    const char* message;  // the banner's text; nullptr: the network screen instead
    bool editor_kept;
  };
  const Case cases[] = {
      {"already exists", ScriptedReply::Ok(R"({"code":"FAIL_0020"})"), "FAIL_ALREADYEXISTS", false},
      {"network", ScriptedReply::Refused(), nullptr, true},
      {"other refusal", ScriptedReply::Ok(R"({"code":"FAIL_0032","message":"phonenumber: digits only"})"),
       "phonenumber: digits only", true},
      {"refusal without a message", ScriptedReply::Ok(R"({"code":"FAIL_0001"})"), "FAIL_0001", true},
      {"not JSON", ScriptedReply::Ok("<html>"), "FAIL_UNKNOW", true},
  };
  // What the plate's check finds after an unreadable answer: not saved.
  tp.http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "73000" + std::to_string(10 + n++);
    CheckPlate(plate, ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    ASSERT_TRUE(Click("FleetButtons/AddButton"));
    RunFor(1);
    ASSERT_TRUE(Shown("fleetscreen"));
    app->scene().TypeInto(*Find("EditPhone"), "0541234567");
    app->scene().TypeInto(*Find("EditCategory"), "van");
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("setproduct.php", c.reply);
    ASSERT_TRUE(Click("fleetscreen/saveproduct"));
    RunFor(3);
    const SentRequest* save = LastSent("setproduct.php");
    // An add has no productid, unlike a save after EditButton, and no command, unlike the deletion
    // and the relink that go to the same setproduct.php.
    EXPECT_FALSE(save->HasField("productid"));
    EXPECT_FALSE(save->HasField("command"));
    EXPECT_EQ(save->Field("licenseplate"), plate);
    EXPECT_EQ(save->Field("phonenumber"), "0541234567");
    EXPECT_FALSE(Shown("validationsceen"));
    EXPECT_FALSE(Shown("blackmask"));
    EXPECT_EQ(Shown("errorscreennetwork"), c.message == nullptr);
    EXPECT_EQ(Shown("fleetscreen"), c.editor_kept);
    if (c.editor_kept) {
      EXPECT_EQ(Find("EditPlate")->FieldText(), plate);
      EXPECT_EQ(Find("EditPhone")->FieldText(), "0541234567");
      EXPECT_EQ(Find("EditCategory")->FieldText(), "van");
      // With the editor kept, the plate behind it stays too, so pressing save again concerns the
      // same vehicle.
      EXPECT_EQ(Plate(), plate);
    } else {
      EXPECT_EQ(Plate(), "");
      EXPECT_EQ(Buttons(), "");
    }
    if (c.message) {
      const std::string log = LogSince(mark);
      const std::size_t said = log.find("DisplayError:");
      ASSERT_NE(said, std::string::npos);
      // Cuts out the first message after the mark. Without a line end, find() returns npos, and
      // the huge length that results makes substr run to the end of the log.
      const std::string line = log.substr(said, log.find('\n', said) - said);
      // Text() gives an empty text for what is not a key, which tells the two kinds of message
      // apart: "FAIL_UNKNOW" is looked up, "phonenumber: digits only" is expected word for word.
      const std::string localized = Text(c.message);
      // A key of the text table is said as its text; the server's reason as it stands, after "not saved".
      if (!localized.empty()) {
        EXPECT_EQ(line, "DisplayError:" + localized + "17_");
      } else {
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_NE(line.find(Text("SAVE_REFUSED")), std::string::npos) << line;
      }
    } else {
      EXPECT_FALSE(SaidAnything(mark));
    }
    // Nobody closes the network screen in this test, so it is hidden by hand before the next case
    // looks at it.
    Find("errorscreennetwork")->SetShown(false);
    RunFor(6);
    controller->QuitButton();
  }
}

// An answer to adding a vehicle that cannot be read leaves the outcome
// unknown: the plate is checked, and a vehicle now the fleet's own is shown
// saved; otherwise the editor stays with what was typed.
TEST_F(FleetVehiclesTest, AnUnreadableAnswerToAnAddIsSettledByCheckingThePlate) {
  // The record that the settling check returns when the add did reach the server.
  const json saved = json::array({Product({{"productid", "611"}})});
  struct Case {
    const char* name;
    ScriptedReply check;
    bool saved;
  };
  const Case cases[] = {
      {"saved", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", saved}})), true},
      {"not saved", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), false},
      {"check unreadable", ScriptedReply::Ok("<html>"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "73100" + std::to_string(10 + n++);
    CheckPlate(plate, ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    ASSERT_TRUE(Click("FleetButtons/AddButton"));
    RunFor(1);
    ASSERT_TRUE(Shown("fleetscreen"));
    app->scene().TypeInto(*Find("EditPhone"), "0541234567");
    // Counted after the lookup that AddButton made, so the one request more expected below is the
    // check that settles the save.
    const std::size_t checks = tp.http.CountSent("getproducts.php");
    // Cut off in the middle of the JSON. The "OK" inside it must not be taken for a success.
    tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"status":"OK","code":[1,2,)"));
    tp.http.Queue("getproducts.php", c.check);
    ASSERT_TRUE(Click("fleetscreen/saveproduct"));
    RunFor(3);
    ASSERT_EQ(tp.http.CountSent("getproducts.php"), checks + 1);
    const SentRequest* check = LastSent("getproducts.php");
    // "findplatefleet" is the check that tells the fleet's own vehicle from others; the
    // "findplate" of the add lookup would not name the company.
    EXPECT_EQ(check->Field("command"), "findplatefleet");
    EXPECT_EQ(check->Field("licenseplate"), plate);
    EXPECT_EQ(Shown("validationsceen"), c.saved);
    // True for both outcomes: a saved vehicle has the confirmation standing over the editor, an
    // unsaved one has the editor to itself.
    EXPECT_TRUE(Shown("fleetscreen"));
    if (!c.saved) {
      EXPECT_EQ(Find("EditPhone")->FieldText(), "0541234567");
      EXPECT_EQ(Plate(), plate);
    }
    if (c.saved) ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));
    RunFor(6);
    controller->QuitButton();
  }
}

// Quick presses of save send one save; the busy overlay covers the editor
// until its reply, after which save works again.
TEST_F(FleetVehiclesTest, OneSaveAtATimeUnderTheBusyOverlay) {
  CheckPlate("7300101", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  ASSERT_TRUE(Click("FleetButtons/AddButton"));
  RunFor(1);
  ASSERT_TRUE(Shown("fleetscreen"));
  // The first save gets a refusal after 30 frames, later ones a success at once. A second request
  // slipping through would therefore bring up the confirmation, which the asserts below rule out.
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"FAIL_0032","message":"no"})").AfterFrames(30));
  tp.http.Always("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","productid":"9"})"));
  // SaveProduct is called directly, a frame apart, as a click would have to get past the overlay.
  // All three calls fall within the 30 frames of waiting.
  for (int i = 0; i < 3; ++i) {
    controller->SaveProduct();
    Frame();
    EXPECT_TRUE(Shown("blackmask"));
  }
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 1u);
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(Shown("validationsceen"));  // the one answer was the refusal
  EXPECT_TRUE(Shown("fleetscreen"));
  // The refusal must have released the save, otherwise this call would do nothing and the count
  // would stay at 1.
  controller->SaveProduct();
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 2u);
  EXPECT_TRUE(Shown("validationsceen"));
  // A press while the success is shown saves nothing more: the vehicle is saved.
  controller->SaveProduct();
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 2u);
}

// A save stopped at its wait (a reset) lets the next save start.
TEST_F(FleetVehiclesTest, AStoppedSaveDoesNotBlockTheNextOne) {
  // The reply is 600 frames away, so the save is certain to be waiting when it is stopped.
  tp.http.Always("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})").AfterFrames(600));
  controller->SaveProduct();
  Frame();
  ASSERT_TRUE(controller->savingproduct);
  controller->StopTask("_SaveProduct");
  // A stopped task does not run on to its normal end, so stopping it has to lower the flag. If it
  // stayed up, the next SaveProduct would be ignored for good.
  EXPECT_FALSE(controller->savingproduct);
  controller->SaveProduct();
  Frame();
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 2u);
}

// Cancelling the popup sends nothing. Then each answer to a confirmed deletion is tried: the plate
// is cleared when the vehicle is gone, by this deletion or because the server did not find it, and
// kept when the outcome is unknown, so that the operator can try again.
TEST_F(FleetVehiclesTest, DeleteAsksFirstAndRemovesThePlateOnlyWhenConfirmed) {
  CheckPlate("7400001", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product()}}})));
  controller->editpressed = true;
  ASSERT_TRUE(Click("FleetButtons/DeleteButton"));
  EXPECT_FALSE(controller->editpressed);
  ASSERT_TRUE(Shown("popup"));
  EXPECT_EQ(Find("popuptitle")->text(), Text("AREYOUSURE"));
  EXPECT_NE(Find("popuptext")->text().find("7400001"), std::string::npos);
  // The text has a "<?>" where the plate belongs; none may be left once the plate is filled in.
  EXPECT_EQ(Find("popuptext")->text().find("<?>"), std::string::npos);
  ASSERT_TRUE(Click("popup/popupbox/popupcancel"));
  RunFor(1);
  EXPECT_FALSE(Shown("popup"));
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 0u);

  struct Case {
    const char* name;
    ScriptedReply reply;
    const char* message_key;
    const char* tag;
    bool confirmed, network_screen, plate_cleared;
  };
  // "null" in the last case parses as JSON but is no record, so it is handled like any unreadable
  // answer.
  const Case cases[] = {
      {"deleted", ScriptedReply::Ok(R"({"code":"OK","deleted":1})"), nullptr, "", true, false, true},
      {"not found", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), "FAIL_NOTFOUND", "8_", false, false, true},
      {"network", ScriptedReply::Refused(), nullptr, "", false, true, false},
      {"not JSON", ScriptedReply::Ok("null"), "FAIL_UNKNOW", "8_", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Find("PlateNumber")->SetFieldTextQuiet("7400002");
    controller->DeleteProduct();
    // Taken after the popup is up, so the "_TryDelete" looked for below comes from the
    // confirmation and not from asking.
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("setproduct.php", c.reply);
    ASSERT_TRUE(Click("popup/popupbox/popupok"));
    EXPECT_FALSE(Shown("popup"));
    RunFor(3);
    const SentRequest* del = LastSent("setproduct.php");
    EXPECT_EQ(FieldNames(*del), (std::vector<std::string>{"finger", "companyid", "licenseplate", "command"}));
    EXPECT_EQ(del->Field("command"), "deleteplate");
    EXPECT_EQ(del->Field("licenseplate"), "7400002");
    EXPECT_NE(LogSince(mark).find("_TryDelete"), std::string::npos);
    EXPECT_EQ(Shown("validationsceen"), c.confirmed);
    EXPECT_EQ(Shown("errorscreennetwork"), c.network_screen);
    EXPECT_EQ(Plate().empty(), c.plate_cleared);
    if (c.message_key) {
      EXPECT_TRUE(Said(mark, c.message_key, c.tag)) << LogSince(mark);
    } else {
      EXPECT_FALSE(SaidAnything(mark));
    }
    if (std::string(c.name) == "not found") {
      EXPECT_NE(LogSince(mark).find("_TryDelete() Failed 7400002 FAIL_0021"), std::string::npos);
    }
    Find("errorscreennetwork")->SetShown(false);
    Find("validationsceen")->SetShown(false);
    RunFor(6);
  }
}

// Clearing the plate after a deletion is a change of the field like any other:
// the buttons of the deleted plate go, and no request names an empty plate.
TEST_F(FleetVehiclesTest, AfterADeletionTheButtonsGoAndNothingIsSentForTheEmptyPlate) {
  // Both answers mean that the vehicle is no longer there, so both must clear the field and take
  // the buttons away.
  for (const char* answer : {R"({"code":"OK","deleted":1})", R"({"code":"FAIL_0021"})"}) {
    SCOPED_TRACE(answer);
    CheckPlate("7400001", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product()}}})));
    ASSERT_NE(Buttons().find("DeleteButton"), std::string::npos) << Buttons();
    ASSERT_TRUE(Click("FleetButtons/DeleteButton"));
    tp.http.Queue("setproduct.php", ScriptedReply::Ok(answer));
    ASSERT_TRUE(Click("popup/popupbox/popupok"));
    RunFor(3);
    EXPECT_EQ(Plate(), "");
    EXPECT_EQ(Buttons(), "");
    const std::size_t sent = tp.http.CountSent("setproduct.php");
    controller->DeleteProduct();  // a press that came too late
    EXPECT_FALSE(Shown("popup"));
    // Starts the deletion past the popup, to show that the task itself turns down an empty plate
    // and does not count on DeleteProduct having done so.
    controller->StartTask("_TryDelete", controller->_TryDelete());
    RunFor(1);
    EXPECT_EQ(tp.http.CountSent("setproduct.php"), sent);
    Find("validationsceen")->SetShown(false);
    RunFor(6);
  }
}

// The relink is two requests in a row: "relink" moves the plate to company 42, then the add lookup
// loads its product, and the waiting _ChangeProductLink task opens the editor on it for editing.
TEST_F(FleetVehiclesTest, RelinkMovesThePlateHereAndOpensTheEditorOnIt) {
  CheckPlate("7500001", ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":1})"));
  ASSERT_EQ(Buttons(), "AddExistingButton GiftButton");
  // Products of an earlier vehicle. If the relink took them for its own, the editor would open at
  // once on "old", and the save at the end would change the wrong record.
  controller->lastloadedproducts = json::array({Product({{"productid", "old"}})});
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","productid":"777"})"));
  // The reload comes five frames late, so the task really has to wait for it.
  tp.http.Queue("getproducts.php",
                ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product({{"productid", "777"}, {"category", "moved"}})}}}))
                    .AfterFrames(5));
  const std::size_t mark = DeviceLog().size();
  ASSERT_TRUE(Click("FleetButtons/AddExistingButton"));
  RunFor(2);
  const SentRequest* relink = LastSent("setproduct.php");
  ASSERT_NE(relink, nullptr);
  EXPECT_EQ(FieldNames(*relink), (std::vector<std::string>{"finger", "command", "companyid", "licenseplate"}));
  EXPECT_EQ(relink->Field("command"), "relink");
  EXPECT_EQ(LastSent("getproducts.php")->Field("command"), "findplate");
  EXPECT_EQ(Buttons(), "");
  // The lookup is the one AddButton uses, so finding the vehicle gives the same "already exists"
  // message; here it does not keep the editor closed.
  EXPECT_TRUE(Said(mark, "FAIL_ALREADYEXISTS", "16_"));
  EXPECT_TRUE(Shown("fleetscreen"));
  EXPECT_TRUE(controller->editpressed);
  EXPECT_EQ(Find("EditCategory")->FieldText(), "moved");
  EXPECT_FALSE(controller->IsTaskRunning("_ChangeProductLink"));

  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  ASSERT_TRUE(Click("fleetscreen/saveproduct"));
  RunFor(1);
  // The editor opened in edit mode, so this save names the moved product instead of adding a
  // second one.
  EXPECT_EQ(LastSent("setproduct.php")->Field("productid"), "777");
}

// A relink that is not accepted must not go on to the reload or the editor. FAIL_0021 clears the
// plate without a message; the other cases keep the plate and its buttons, so the button can be
// pressed again.
TEST_F(FleetVehiclesTest, RelinkRefusalsAndFailures) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    const char* message_key;
    const char* tag;
    bool plate_cleared;
  };
  const Case cases[] = {
      {"nothing to relink", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), nullptr, "", true},
      {"already ours", ScriptedReply::Ok(R"({"code":"FAIL_0020"})"), "FAIL_ERRORREAD", "21_", false},
      {"network", ScriptedReply::Refused(), "FAIL_ERRORREAD", "20_", false},
      {"not JSON", ScriptedReply::Ok("{broken"), "FAIL_ERRORREAD", "21_", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "75000" + std::to_string(10 + n++);
    CheckPlate(plate, ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":1})"));
    ASSERT_EQ(Buttons(), "AddExistingButton GiftButton");
    const std::size_t lookups = tp.http.CountSent("getproducts.php");
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("setproduct.php", c.reply);
    ASSERT_TRUE(Click("FleetButtons/AddExistingButton"));
    RunFor(3);
    // No lookup may follow, because a reload would find the vehicle as it was and open the editor
    // on it.
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups);
    EXPECT_EQ(Plate().empty(), c.plate_cleared);
    EXPECT_EQ(Buttons(), c.plate_cleared ? "" : "AddExistingButton GiftButton");
    EXPECT_FALSE(Shown("fleetscreen"));
    if (c.message_key) {
      EXPECT_TRUE(Said(mark, c.message_key, c.tag)) << LogSince(mark);
    } else {
      EXPECT_FALSE(SaidAnything(mark));
    }
    RunFor(6);
  }
}

// The relink succeeds but its reload is refused, so the products that _ChangeProductLink waits for
// do not arrive and the task has to end by itself.
TEST_F(FleetVehiclesTest, ARelinkWhoseReloadFindsNothingStopsWaiting) {
  CheckPlate("7600001", ScriptedReply::Ok(R"({"code":"FAIL_0021","extracode":"EXISTING","ownerid":1})"));
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0001"})"));
  ASSERT_TRUE(Click("FleetButtons/AddExistingButton"));
  RunFor(2);
  EXPECT_FALSE(controller->IsTaskRunning("_ChangeProductLink"));
  EXPECT_FALSE(Shown("fleetscreen"));
  // A later check that finds products does not open the editor behind the operator's back.
  CheckPlate("7600002", ScriptedReply::Ok(Reply({{"code", "OK"}, {"products", {Product()}}})));
  // The products are there now, which is just what a relink still waiting would react to; the
  // closed editor and the lowered flag show that none is left.
  EXPECT_TRUE(controller->lastloadedproducts.has_value());
  EXPECT_FALSE(Shown("fleetscreen"));
  EXPECT_FALSE(controller->editpressed);
}

}  // namespace
}  // namespace zw
