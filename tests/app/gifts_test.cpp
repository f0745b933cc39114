// Gift washes on the shipped screen against a scripted server: the gift
// popup and its preselection, the choices and their colours, the number of
// washes, the gift request with its outcomes and the confirmation that
// closes itself, and the removal of this company's gifts behind its popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet_fixture.h"
#include "shell/persistent_keys.h"

namespace zw {
namespace {

// The chosen option in the accent colour (never the alarm red of an error), the others as plain buttons.
constexpr Rgba kSelected{0x1D, 0x4E, 0xD8, 255};
// SelectedChoice compares these colours exactly, so a shade changed on the screen has to be
// changed here too. Otherwise a choice matches neither state and the helper returns -1.
constexpr Rgba kOther{0xE6, 0xED, 0xFB, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kDarkAccent{0x1E, 0x3A, 0x8A, 255};  // the label of an option not chosen: dark accent

// Adds to the fleet fixture the path to an open gift popup and two readers of its state. The popup
// is reached through a plate check because the reply to that check decides whether the car type is
// asked: the default FAIL_0021 leads to the question, FAIL_0020 does not.
class GiftsTest : public testing::FleetTest {
 protected:
  // A plate the fleet check answers with `reply`; then the gift button.
  void OpenGiftPopup(const std::string& plate, const char* reply = R"({"code":"FAIL_0021"})") {
    // The reply is scripted per call, so one test can open the popup for an unknown plate and
    // later for a known one. A failed ASSERT here only leaves this helper; the calling test goes
    // on with its next line.
    CheckPlate(plate, ScriptedReply::Ok(reply));
    ASSERT_TRUE(Shown("FleetButtons/GiftButton"));
    ASSERT_TRUE(Click("FleetButtons/GiftButton"));
  }
  // Which choice of a group ("GiftPopup/Gift", "CarTypePopup/GiftType") is
  // coloured as selected: 1 to 4, 0 for none; -1 when the colours are mixed up.
  int SelectedChoice(const std::string& prefix) {
    // Zero doubles as "none found yet", which is why choices are counted from 1. A found choice A
    // gives 1 and still counts as true in the check for a second one.
    int selected = 0;
    for (int i = 0; i < 4; ++i) {
      // The letter is built from the index: for "GiftPopup/Gift" and i = 2 the path is
      // "GiftPopup/GiftC", with its label at "GiftPopup/GiftC/Text".
      const std::string path = prefix + char('A' + i);
      const SceneObject* image = Find(path.c_str());
      const SceneObject* label = Find((path + "/Text").c_str());
      // Picture and label must agree. A selected picture with a dark label passes neither this
      // test nor the one for an unselected choice, and so ends in -1.
      if (image->color == kSelected && label->label.color == kWhite) {
        if (selected) return -1;
        selected = i + 1;
      } else if (!(image->color == kOther && label->label.color == kDarkAccent)) {
        return -1;
      }
    }
    return selected;
  }
  // Returned as text, so that a check sees exactly what stands in the field: " 7 " or "007" would
  // not pass for "7".
  std::string Washes() { return Find("GiftPopup/giftwashes")->FieldText(); }
};

TEST_F(GiftsTest, TheFirstPopupPreselectsServiceBOneWashAndAsksForTheCarType) {
  // Both stored values are deleted so that the defaults show: one wash and service B. A value left
  // in the store would be preselected instead.
  bufferme::DeleteKey(keys::kLastGiftAmount);
  bufferme::DeleteKey(keys::kLastGiftServiceType);
  // Old text is planted in the confirmation's plate and in the message field, so that the checks
  // for empty text below prove that opening clears them.
  Find("giftplatenumber_validation")->SetText("older");
  Find("GiftPopup/gifttext")->SetFieldTextQuiet("left over");
  OpenGiftPopup("8000001");
  EXPECT_TRUE(Shown("GiftPopup"));
  EXPECT_EQ(Find("giftplatenumber_validation")->text(), "");
  EXPECT_EQ(Find("GiftPopup/giftplatenumber")->text(), "8000001");
  EXPECT_EQ(Find("GiftPopup/gifttext")->FieldText(), "");
  EXPECT_EQ(Washes(), "1");
  EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 2);
  EXPECT_EQ(controller->giftservicetype, 2);
  // The preselected service is already in the store on opening, before any choice is clicked.
  EXPECT_EQ(bufferme::GetInt(keys::kLastGiftServiceType), 2);
  // An unknown plate: the car type is asked, and the popup closes only through its choices.
  EXPECT_TRUE(Shown("CarTypePopup"));
  EXPECT_FALSE(Shown("GiftPopup/closegiftpopup"));
  EXPECT_EQ(SelectedChoice("CarTypePopup/GiftType"), 1);
  EXPECT_EQ(controller->giftcartype, 1);

  ASSERT_TRUE(Click("GiftPopup/GiftD"));
  EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 4);
  // A click on a service is stored at once, without a gift being sent.
  EXPECT_EQ(bufferme::GetInt(keys::kLastGiftServiceType), 4);
  ASSERT_TRUE(Click("CarTypePopup/GiftTypeC"));
  EXPECT_EQ(SelectedChoice("CarTypePopup/GiftType"), 3);
  EXPECT_EQ(controller->giftcartype, 3);
  // Closing the car type question takes the gift popup with it; neither may stay behind alone.
  ASSERT_TRUE(Click("CarTypePopup/closecartypepopup"));
  EXPECT_FALSE(Shown("GiftPopup"));
  EXPECT_FALSE(Shown("CarTypePopup"));
}

TEST_F(GiftsTest, TheStoredServiceIsPreselectedAndAStrangeOneSelectsNothing) {
  // The amount is kept as text and the service as a number, so the two are stored through
  // different calls.
  Remember(keys::kLastGiftAmount, "12");
  bufferme::SetInt(keys::kLastGiftServiceType, 3);
  OpenGiftPopup("8000002");
  EXPECT_EQ(Washes(), "12");
  EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 3);
  EXPECT_EQ(controller->giftservicetype, 3);
  controller->CloseGiftPopup();

  // Seven lies outside the four choices. Reopening must neither select anything new nor repair the
  // stored value, so service 3 from the first opening stays in force while the store keeps 7.
  bufferme::SetInt(keys::kLastGiftServiceType, 7);
  controller->GiveButton();
  EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 3);  // the colours stay as they were
  EXPECT_EQ(controller->giftservicetype, 3);
  EXPECT_EQ(bufferme::GetInt(keys::kLastGiftServiceType), 7);
}

TEST_F(GiftsTest, TheNumberOfWashesAlwaysEndsBetweenOneAnd999) {
  controller->GiveButton();
  struct Case {
    const char* typed;
    const char* kept;
  };
  // The twelve-digit numbers do not fit 32 bits. Cut down to 32 bits, 123456789012 would become
  // -1097262572 and end as 1 instead of 999, and its negative would end as 999 instead of 1. Empty
  // text and letters count as too small and give 1.
  for (const Case& c : {Case{"", "1"}, Case{"abc", "1"}, Case{"0", "1"}, Case{"-5", "1"}, Case{"1", "1"},
                        Case{"42", "42"}, Case{"999", "999"}, Case{"1000", "999"}, Case{"123456789012", "999"}, Case{"-123456789012", "1"},
                        Case{" 7 ", "7"}}) {
    // The limit is called by hand here, so the cases test the rule itself; the end of this test
    // covers its link to the editing of the field.
    Find("GiftPopup/giftwashes")->SetFieldTextQuiet(c.typed);
    controller->LimitGiftWashes();
    EXPECT_EQ(Washes(), c.kept) << '"' << c.typed << '"';
  }
  // The field limits itself when its editing ends.
  app->scene().TypeInto(*Find("GiftPopup/giftwashes"), "0");
  app->scene().EndEdit();
  EXPECT_EQ(Washes(), "1");
}

TEST_F(GiftsTest, AGiftIsSentClampedAndConfirmedForSevenSeconds) {
  OpenGiftPopup("8000003");
  ASSERT_TRUE(Click("GiftPopup/GiftC"));
  ASSERT_TRUE(Click("CarTypePopup/GiftTypeB"));
  // Far above the limit, to show that the request and the stored amount both carry the limited 999
  // and not what was put in the field.
  Find("GiftPopup/giftwashes")->SetFieldTextQuiet("5000");
  app->scene().TypeInto(*Find("GiftPopup/gifttext"), "happy birthday");
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","giftid":"90"})"));
  // The length of the log before the click. LogSince(mark) then sees only what this gift writes,
  // not lines from opening the popup.
  const std::size_t mark = DeviceLog().size();
  ASSERT_TRUE(Click("GiftPopup/validategift"));
  // Checked before any time runs: the popups close on the click itself and do not wait for the
  // reply.
  EXPECT_FALSE(Shown("GiftPopup"));
  EXPECT_FALSE(Shown("CarTypePopup"));
  RunFor(1);
  const SentRequest* gift = LastSent("setproduct.php");
  ASSERT_NE(gift, nullptr);
  // The vector comparison fixes the order of the fields as well as their names, so a field added,
  // dropped or moved fails here.
  EXPECT_EQ(FieldNames(*gift), (std::vector<std::string>{"finger", "companyid", "licenseplate", "servicetype",
                                                         "producttype", "command", "gifttext", "count"}));
  EXPECT_EQ(gift->Field("finger"), cameracode::myuniqueidentifier);
  EXPECT_EQ(gift->Field("companyid"), "42");
  EXPECT_EQ(gift->Field("licenseplate"), "8000003");
  EXPECT_EQ(gift->Field("servicetype"), "3");
  EXPECT_EQ(gift->Field("producttype"), "2");
  EXPECT_EQ(gift->Field("command"), "specialservice");
  EXPECT_EQ(gift->Field("gifttext"), Find("GiftPopup/gifttext")->FieldText());
  // Needed beside the comparison with the field, which would also hold if both texts were empty.
  EXPECT_FALSE(gift->Field("gifttext").empty());
  EXPECT_EQ(gift->Field("count"), "999");
  EXPECT_EQ(bufferme::GetString(keys::kLastGiftAmount), "999");
  EXPECT_NE(LogSince(mark).find("Sendgift() succeed"), std::string::npos);
  EXPECT_TRUE(Shown("validationsceen"));
  EXPECT_FALSE(Shown("cheatcode"));
  // Success empties the plate entry, so the confirmation has to carry its own copy of the plate.
  EXPECT_EQ(Plate(), "");
  EXPECT_EQ(Find("giftplatenumber_validation")->text(), "8000003");
  // Counted from the click, this check falls at 1 + 5.5 = 6.5 seconds and the next one at 7.5, one
  // on either side of the seven seconds. Changing either wait can move a check across that limit.
  RunFor(5.5);
  EXPECT_TRUE(Shown("validationsceen"));
  RunFor(1);
  EXPECT_FALSE(Shown("validationsceen"));
  EXPECT_FALSE(controller->IsTaskRunning("CloseValidationScreenWaiter"));
  EXPECT_TRUE(Shown("picturebutton"));

  // The next popup brings back the amount and the service.
  OpenGiftPopup("8000004");
  EXPECT_EQ(Washes(), "999");
  EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 3);
}

TEST_F(GiftsTest, ClosingTheConfirmationByHandStopsItsWaiter) {
  OpenGiftPopup("8000005");
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  ASSERT_TRUE(Click("GiftPopup/validategift"));
  RunFor(1);
  ASSERT_TRUE(Shown("validationsceen"));
  ASSERT_TRUE(controller->IsTaskRunning("CloseValidationScreenWaiter"));
  ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));
  EXPECT_FALSE(Shown("validationsceen"));
  EXPECT_FALSE(controller->IsTaskRunning("CloseValidationScreenWaiter"));
  // A new confirmation is not closed by the old waiter.
  Find("validationsceen")->SetShown(true);
  // Eight seconds is longer than the waiter's seven, so a waiter still running from the first
  // confirmation would have hidden the screen by now.
  RunFor(8);
  EXPECT_TRUE(Shown("validationsceen"));
}

TEST_F(GiftsTest, AKnownPlateIsGivenTheLastCarTypeWithoutAsking) {
  // This first popup only serves to choose car type D. It is closed without sending, yet the
  // choice must survive and appear below as producttype 4 for another plate.
  OpenGiftPopup("8000006");
  ASSERT_TRUE(Click("CarTypePopup/GiftTypeD"));
  controller->CloseGiftPopup();
  OpenGiftPopup("8000007", R"({"code":"FAIL_0020","ownerid":9,"gifts":"","backup":""})");
  EXPECT_TRUE(controller->PlateExitsAlready);
  EXPECT_TRUE(Shown("GiftPopup"));
  EXPECT_FALSE(Shown("CarTypePopup"));
  EXPECT_TRUE(Shown("GiftPopup/closegiftpopup"));
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  ASSERT_TRUE(Click("GiftPopup/validategift"));
  RunFor(1);
  EXPECT_EQ(LastSent("setproduct.php")->Field("producttype"), "4");
  EXPECT_EQ(LastSent("setproduct.php")->Field("licenseplate"), "8000007");
  ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));

  // The close button of the popup only closes it.
  OpenGiftPopup("8000008", R"({"code":"FAIL_0020","ownerid":9})");
  // One gift has already gone out in this test, so the count is compared with its value before the
  // click and not with zero.
  const std::size_t sent = tp.http.CountSent("setproduct.php");
  ASSERT_TRUE(Click("GiftPopup/closegiftpopup"));
  EXPECT_FALSE(Shown("GiftPopup"));
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), sent);
}

TEST_F(GiftsTest, AFailedGiftKeepsThePlateForAnotherTry) {
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  // Both replies are readable and carry a code, so the outcome is known to be a failure. That is
  // why a spoken message is expected and not the network screen with its retry.
  const Case cases[] = {
      {"refused", ScriptedReply::Ok(R"({"code":"FAIL_0022"})")},
      {"error", ScriptedReply::Ok(R"({"code":"ERROR storage"})")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own seven-digit plate, here 8100010 and then 8100011, so that a plate
    // kept from the previous case cannot satisfy the check of this one.
    const std::string plate = "81000" + std::to_string(10 + n++);
    OpenGiftPopup(plate);
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("setproduct.php", c.reply);
    ASSERT_TRUE(Click("GiftPopup/validategift"));
    RunFor(3);
    EXPECT_FALSE(Shown("GiftPopup"));
    EXPECT_FALSE(Shown("validationsceen"));
    EXPECT_EQ(Plate(), plate);
    EXPECT_FALSE(Shown("errorscreennetwork"));
    EXPECT_TRUE(Said(mark, "FAIL_UNKNOW", "13_")) << LogSince(mark);
    EXPECT_NE(LogSince(mark).find("Sendgift() fail:"), std::string::npos);
    RunFor(6);
  }
}

// A gift whose reply is lost or cannot be read may have been given: the
// network screen waits for the retry, which sends the same gift again (the
// server answers a repeat with the first gift), or for the skip, which
// brings the popup back as it was typed.
TEST_F(GiftsTest, AGiftOfUnknownOutcomeIsSentAgainOnRetryOrKeptAsTypedOnSkip) {
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  const Case cases[] = {
      {"network", ScriptedReply::Refused()},
      {"cut short", ScriptedReply::Truncated(R"({"code":"OK","gift)")},
      {"not JSON", ScriptedReply::Ok("<html>")},
      {"no code", ScriptedReply::Ok(R"({"giftid":"1"})")},
      {"wrong shape", ScriptedReply::Ok(R"([{"code":"OK"}])")},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every unclear reply is taken through both ways out. That makes 5 x 2 = 10 rounds, with the
    // plates 8110010 to 8110019.
    for (const bool retry : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (retry ? ", retry" : ", skip"));
      const std::string plate = "81100" + std::to_string(10 + n++);
      OpenGiftPopup(plate);
      ASSERT_TRUE(Click("GiftPopup/GiftD"));
      ASSERT_TRUE(Click("CarTypePopup/GiftTypeC"));
      Find("GiftPopup/giftwashes")->SetFieldTextQuiet("7");
      app->scene().TypeInto(*Find("GiftPopup/gifttext"), "for the rain");
      // Read back from the field and not taken from the literal, so the later comparison is with
      // what the field really held after typing.
      const std::string typed = Find("GiftPopup/gifttext")->FieldText();
      tp.http.Always("setproduct.php", c.reply);
      tp.http.Always("maint.txt", ScriptedReply::Refused());  // no automatic recovery meanwhile
      const std::size_t mark = DeviceLog().size();
      ASSERT_TRUE(Click("GiftPopup/validategift"));
      RunFor(3);
      ASSERT_TRUE(Shown("errorscreennetwork"));
      EXPECT_TRUE(Shown("errorscreennetwork/skipnetwork"));
      EXPECT_FALSE(Shown("validationsceen"));
      EXPECT_FALSE(Shown("GiftPopup"));
      // The failure message must stay away, because it would claim an outcome that is not known.
      EXPECT_FALSE(Said(mark, "FAIL_UNKNOW", "13_")) << LogSince(mark);
      EXPECT_EQ(Plate(), plate);
      const std::size_t sent = tp.http.CountSent("setproduct.php");
      // A copy, because LastSent is asked again after the second request and the two are compared
      // field by field.
      const SentRequest first = *LastSent("setproduct.php");
      // The server recovers only now, after the network screen has been checked. From here on, a
      // repeated request can succeed.
      tp.http.Always("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","giftid":"90"})"));
      tp.http.Always("maint.txt", ScriptedReply::Ok("ok"));
      if (retry) {
        ASSERT_TRUE(Click("errorscreennetwork/retrynetwork"));
        RunFor(1);
        EXPECT_FALSE(Shown("errorscreennetwork"));
        // Exactly one more request: the retry must neither be lost nor send the gift twice.
        ASSERT_EQ(tp.http.CountSent("setproduct.php"), sent + 1);
        EXPECT_EQ(FieldsOf(*LastSent("setproduct.php")), FieldsOf(first));
        EXPECT_TRUE(Shown("validationsceen"));
        EXPECT_EQ(Find("giftplatenumber_validation")->text(), plate);
        EXPECT_EQ(Plate(), "");
        ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));
      } else {
        ASSERT_TRUE(Click("errorscreennetwork/skipnetwork"));
        RunFor(0.5);
        EXPECT_FALSE(Shown("errorscreennetwork"));
        EXPECT_FALSE(Shown("errorscreennetwork/skipnetwork"));
        // Skipping sends nothing by itself; the gift goes out again only through the popup's own
        // button below.
        EXPECT_EQ(tp.http.CountSent("setproduct.php"), sent);
        // The popup as it was left, to be sent again or closed.
        EXPECT_TRUE(Shown("GiftPopup"));
        EXPECT_TRUE(Shown("CarTypePopup"));
        EXPECT_EQ(Find("GiftPopup/gifttext")->FieldText(), typed);
        EXPECT_EQ(Washes(), "7");
        EXPECT_EQ(SelectedChoice("GiftPopup/Gift"), 4);
        EXPECT_EQ(SelectedChoice("CarTypePopup/GiftType"), 3);
        EXPECT_EQ(Plate(), plate);
        ASSERT_TRUE(Click("GiftPopup/validategift"));
        RunFor(1);
        ASSERT_EQ(tp.http.CountSent("setproduct.php"), sent + 1);
        // Sending from the restored popup must give the same request as the first, which also
        // proves that service, car type, text and number were brought back as values and not just
        // as display.
        EXPECT_EQ(FieldsOf(*LastSent("setproduct.php")), FieldsOf(first));
        EXPECT_TRUE(Shown("validationsceen"));
        ASSERT_TRUE(Click("validationsceen/closevalidationsceen"));
      }
      RunFor(1);
    }
  }
}

TEST_F(GiftsTest, ThisCompanysGiftsAreRemovedAfterConfirmation) {
  CheckPlate("8200001", ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":9,"gifts":"5;42;2;1","backup":""})"));
  ASSERT_EQ(Buttons(), "GiftButton DeleteGift");
  // Both states are planted: the click on the removal button must end the editing, and the later
  // confirmation must close the gift popup.
  controller->editpressed = true;
  Find("GiftPopup")->SetShown(true);
  ASSERT_TRUE(Click("FleetButtons/DeleteGift"));
  EXPECT_FALSE(controller->editpressed);
  ASSERT_TRUE(Shown("popup"));
  EXPECT_EQ(Find("popuptitle")->text(), Text("AREYOUSURE"));
  EXPECT_NE(Find("popuptext")->text().find("8200001"), std::string::npos);
  // The cancelled round comes first, so that the count of zero shows that the question alone sends
  // nothing.
  ASSERT_TRUE(Click("popup/popupbox/popupcancel"));
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 0u);

  ASSERT_TRUE(Click("FleetButtons/DeleteGift"));
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"OK","removed":1})"));
  const std::size_t mark = DeviceLog().size();
  ASSERT_TRUE(Click("popup/popupbox/popupok"));
  EXPECT_FALSE(Shown("GiftPopup"));
  RunFor(1);
  const SentRequest* removal = LastSent("setproduct.php");
  ASSERT_NE(removal, nullptr);
  // A removal names only the plate and the command; the service, car type, text and number of a
  // gift are left out.
  EXPECT_EQ(FieldNames(*removal), (std::vector<std::string>{"finger", "companyid", "licenseplate", "command"}));
  EXPECT_EQ(removal->Field("command"), "removegift");
  EXPECT_EQ(removal->Field("licenseplate"), "8200001");
  EXPECT_NE(LogSince(mark).find("_ClickDeleteGift() succeed"), std::string::npos);
  EXPECT_FALSE(Shown("FleetButtons/DeleteGift"));
  EXPECT_TRUE(Shown("validationsceen"));
  // The plate stays, and the confirmation waits to be closed by hand.
  EXPECT_EQ(Plate(), "8200001");
  // Ten seconds exceeds the seven after which a gift's confirmation closes, so a waiter started
  // here by mistake would show.
  RunFor(10);
  EXPECT_TRUE(Shown("validationsceen"));
}

TEST_F(GiftsTest, AFailedRemovalSaysSoAndKeepsTheButton) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    // Chooses between the two ways a failure is shown: true expects the network screen and no
    // message, false the message and no network screen.
    bool network_screen;
  };
  const Case cases[] = {
      {"no gift", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), false},
      {"network", ScriptedReply::Refused(), true},
      {"not JSON", ScriptedReply::Ok("42"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plate = "82000" + std::to_string(10 + n++);
    // Here the gift entry stands under "backup" and "gifts" is empty, and the removal button must
    // appear all the same.
    CheckPlate(plate, ScriptedReply::Ok(R"({"code":"FAIL_0020","ownerid":9,"gifts":"","backup":"5;42;2;1"})"));
    ASSERT_EQ(Buttons(), "GiftButton DeleteGift");
    controller->ClickDeleteGift();
    // Taken after the question has opened, so that only what follows the click on OK counts as
    // said.
    const std::size_t mark = DeviceLog().size();
    tp.http.Queue("setproduct.php", c.reply);
    ASSERT_TRUE(Click("popup/popupbox/popupok"));
    RunFor(3);
    EXPECT_TRUE(Shown("FleetButtons/DeleteGift"));
    EXPECT_FALSE(Shown("validationsceen"));
    EXPECT_EQ(Plate(), plate);
    EXPECT_EQ(Shown("errorscreennetwork"), c.network_screen);
    if (c.network_screen) {
      EXPECT_FALSE(SaidAnything(mark));
    } else {
      EXPECT_TRUE(Said(mark, "FAIL_UNKNOW", "22_")) << LogSince(mark);
      EXPECT_NE(LogSince(mark).find("_ClickDeleteGift() error:"), std::string::npos);
    }
    // Hidden by hand because nobody presses retry or skip here. Left open by the "network" case,
    // the screen would fail the next case, which expects none.
    Find("errorscreennetwork")->SetShown(false);
    RunFor(6);
  }
}

}  // namespace
}  // namespace zw
