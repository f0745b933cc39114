// The personal customer on the shipped screen against a scripted server:
// entering the mode (by the button and after a restart), the vehicle type
// panels, the use of a wash with and without a validation code, and the phone
// and e-mail updates, with their network failures and unreadable replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/flipfont.h"
#include "personal_fixture.h"
#include "shell/persistent_keys.h"

namespace zw {
namespace {

using testing::PersonalProduct;

// Tests that need a looked-up product call StartPersonal, which enters the mode, and then LookUp,
// which fetches the product and asserts that the personal screen is shown. They then press or
// edit, let time pass with RunFor, and judge the result by the requests sent and by what is on
// screen. LookUp itself requests getproducts.php, so a test that watches for a further lookup
// takes its baseline count after it.
class PersonalCustomerTest : public testing::PersonalTest {
 protected:
  // Presses the use button of service 2 and lets the server answer `reply`.
  void UseServiceTwo(ScriptedReply reply) {
    // The reply has to be in the queue before the press, because the request goes out while the
    // app runs on and takes whatever is scripted by then.
    tp.http.Queue("customproduct.php", std::move(reply));
    Press("personalscreen/service2line/useservice2");
    RunFor(0.5);
  }
  SceneObject* CodeText() { return Find("validationcodescreen/validationcodescreenbox/validationcodetext"); }
  SceneObject* CodeField() { return Find("validationcodescreen/validationcodescreenbox/validationcode"); }
};

// Pressing the button must switch the mode, swap the login and fleet parts for the personal text,
// and ask for the prices exactly once.
TEST_F(PersonalCustomerTest, TheButtonEntersPersonalModeAndFetchesThePrices) {
  tp.http.Always("buyservice.php", ScriptedReply::Ok(testing::kPriceList));
  StartApp();
  Find("personaluser")->SetShown(true);  // the login decides when it is offered
  Press("personaluser");
  RunFor(0.2);
  EXPECT_TRUE(controller->PersonalUser);
  EXPECT_TRUE(Shown("personaltext"));
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_FALSE(Shown("FleetButtons"));
  EXPECT_EQ(tp.http.CountSent("buyservice.php?command=get"), 1u);
}

TEST_F(PersonalCustomerTest, ARestartWithTheRememberedPlateReopensInPersonalMode) {
  // The plate is stored before StartApp because the start is what reads it. No button is pressed
  // here, so the remembered key alone must bring the mode back and fill the plate field.
  Remember(keys::kPersonal, "5550001");
  tp.http.Always("buyservice.php", ScriptedReply::Ok(testing::kPriceList));
  StartApp();
  RunFor(1.5);
  EXPECT_TRUE(controller->PersonalUser);
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "5550001");
  EXPECT_FALSE(Shown("loginscreen"));
}

TEST_F(PersonalCustomerTest, TheTypePanelsFollowTheChosenVehicleType) {
  StartPersonal();
  // Never chosen since start (-1): the chosen-type panel.
  controller->PersonalScreenSetup();
  EXPECT_TRUE(Find("personalscreen/selectedvehicule")->shown());
  EXPECT_FALSE(Find("personalscreen/vehiculetoselect")->shown());
  // Cleared by the quit button (0): the question, and type 1 for the prices.
  controller->selected_vehicule = 0;
  // A 3 is left in place so that the fall back to 1 shows. With a 1 here the check below would
  // pass even if the setup changed nothing.
  controller->selectedproduct = 3;
  controller->PersonalScreenSetup();
  EXPECT_EQ(controller->selectedproduct, 1);
  EXPECT_FALSE(Find("personalscreen/selectedvehicule")->shown());
  EXPECT_TRUE(Find("personalscreen/vehiculetoselect")->shown());
  // The label is filled with the name of type 1 although its panel is hidden at this point.
  EXPECT_EQ(Find("personalscreen/selectedvehicule/vehiculetype")->text(), cameracode::GetTypeString("1"));
}

TEST_F(PersonalCustomerTest, ChoosingAVehicleTypeLooksThePlateUpAgain) {
  StartPersonal();
  LookUp("5550001");
  const std::size_t lookups = tp.http.CountSent("getproducts.php");
  // The reply deliberately names type 2 while the test picks type 3, so the last check proves that
  // the customer's choice wins over the type in the looked-up product.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(testing::LookupReply({PersonalProduct({{"producttype", "2"}})})));
  // Options count from 0 and vehicle types from 1, so option 2 gives selected_vehicule 3.
  ASSERT_TRUE(app->scene().SelectOption(*Find("personalscreen/EditPersonalType"), 2));
  EXPECT_EQ(controller->selected_vehicule, 3);
  RunFor(0.5);
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups + 1);
  EXPECT_EQ(Find("personalscreen/selectedvehicule/vehiculetype")->text(), cameracode::GetTypeString("3"));
}

TEST_F(PersonalCustomerTest, AUseButtonSendsNothingWithoutWashesOrForAnotherCompany) {
  StartPersonal();
  LookUp("5550001");
  Press("personalscreen/service1line/useservice1");  // service 1 has "0"
  RunFor(0.5);
  // An absolute zero works here because StartPersonal and LookUp only talk to buyservice.php and
  // getproducts.php.
  EXPECT_EQ(tp.http.CountSent("customproduct.php"), 0u);
  cameracode::companyid = "77";  // a product of another company
  controller->PersonalUseService1();
  RunFor(0.5);
  EXPECT_EQ(tp.http.CountSent("customproduct.php"), 0u);
}

TEST_F(PersonalCustomerTest, UsingAWashWithoutACodeLooksThePlateUpAgain) {
  StartPersonal();
  LookUp("5550001");
  const std::size_t lookups = tp.http.CountSent("getproducts.php");
  // Queued ahead of the use because the app looks the plate up by itself once the use is answered,
  // which can happen inside UseServiceTwo. The fixture's product starts with 2 washes and this
  // reply leaves 1.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(testing::LookupReply({PersonalProduct({{"service2", "1"}})})));
  UseServiceTwo(ScriptedReply::Ok(R"({"code":"OK","message":"Service used","service2":"1"})"));
  const SentRequest& use = *LastSent("customproduct.php");
  // The whole list is compared, so the order of the fields counts too, and a first use must carry
  // no code field.
  EXPECT_EQ(FieldNames(use), (std::vector<std::string>{"licenseplate", "servicetype", "service2"}));
  EXPECT_EQ(use.Field("licenseplate"), "5550001");
  EXPECT_EQ(use.Field("servicetype"), "2");
  EXPECT_EQ(use.Field("service2"), "1");
  EXPECT_EQ(controller->saved_srvnr, "2");
  RunFor(0.5);
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups + 1);
  // The label holds its text reversed by flipfont, so the expected string goes through the same
  // call: the name of service 2 followed by \": 1\", then reversed.
  EXPECT_EQ(Find("personalscreen/service2line/Service2_text")->text(), flipfont::Reverse(cameracode::GetServiceStringLogical("2") + ": 1", nullptr, true));
  EXPECT_FALSE(Shown("validationcodescreen"));
}

// The instruction follows the channel word found in the reply, and a reply without one leaves the
// label alone. The screen opens in every case, with an empty code field.
TEST_F(PersonalCustomerTest, ACodeRequestOpensTheCodeScreenWithTheChannelsInstruction) {
  struct Case {
    const char* reply;
    const char* instruction;  // nullptr: the label keeps its text
  };
  const char* kEmail = "Verify your email and type the received code here:";
  const char* kPhone = "Verify your phone and type the received code here:";
  // The third reply contains both words, email in the code and phone in the note, and phone wins.
  // The fourth names no channel, so \"earlier\" must still be there.
  for (const Case& c : {Case{R"({"code":"Code requested email"})", kEmail},
                        Case{R"({"code":"Code requested phone"})", kPhone},
                        Case{R"({"code":"Code requested email","note":"phone"})", kPhone},
                        Case{R"({"code":"Code requested"})", nullptr}}) {
    StartPersonal();
    LookUp("5550001");
    // Leftovers are planted in the label and the field so that a kept label can be told from a
    // rewritten one, and a cleared field from one that was never filled.
    CodeText()->SetText("earlier");
    CodeField()->SetFieldTextQuiet("999");
    const std::size_t lookups = tp.http.CountSent("getproducts.php");
    UseServiceTwo(ScriptedReply::Ok(c.reply));
    EXPECT_TRUE(Shown("validationcodescreen")) << c.reply;
    EXPECT_EQ(CodeText()->text(), c.instruction ? c.instruction : "earlier") << c.reply;
    EXPECT_EQ(CodeField()->FieldText(), "") << c.reply;
    // No wash has been taken while a code is awaited, so the counts are not read again yet.
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups) << c.reply;
    // Ending the app lets the next case start from a fresh one instead of inheriting the open code
    // screen.
    app.reset();
  }
}

// Sending the code repeats the use request with the code added. The service comes from the earlier
// press, since nothing on the code screen names it.
TEST_F(PersonalCustomerTest, TheCodeIsSentWithTheSameServiceAndTheCountsAreRead) {
  StartPersonal();
  LookUp("5550001");
  UseServiceTwo(ScriptedReply::Ok(R"({"code":"Code requested phone"})"));
  app->scene().TypeInto(*CodeField(), "123456");
  const std::size_t lookups = tp.http.CountSent("getproducts.php");
  tp.http.Queue("customproduct.php", ScriptedReply::Ok(R"({"code":"OK","message":"Service used","service2":"1"})"));
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(testing::LookupReply({PersonalProduct({{"service2", "1"}})})));
  Press("validationcodescreen/validationcodescreenbox/sendvalidationcode");
  RunFor(0.5);
  const SentRequest& sent = *LastSent("customproduct.php");
  // The code sits between the plate and the service, and the rest matches a use without a code.
  EXPECT_EQ(FieldNames(sent), (std::vector<std::string>{"licenseplate", "code", "servicetype", "service2"}));
  EXPECT_EQ(sent.Field("code"), "123456");
  EXPECT_EQ(sent.Field("servicetype"), "2");
  EXPECT_FALSE(Shown("validationcodescreen"));
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups + 1);
  EXPECT_EQ(BannerSoon(), "");
}

TEST_F(PersonalCustomerTest, ARefusedOrUnreadableCodeIsSaidAndTheCountsAreReadAgain) {
  // Both a proper refusal and a page that is not JSON count as refused. This is stricter than the
  // answer to the first use, where the same HTML page only causes a new lookup and no message.
  for (const char* reply : {R"({"code":"FAIL_0041","message":"wrong code"})", "<html>502</html>"}) {
    StartPersonal();
    LookUp("5550001");
    UseServiceTwo(ScriptedReply::Ok(R"({"code":"Code requested phone"})"));
    app->scene().TypeInto(*CodeField(), "000000");
    const std::size_t lookups = tp.http.CountSent("getproducts.php");
    tp.http.Queue("customproduct.php", ScriptedReply::Ok(reply));
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(testing::LookupReply({PersonalProduct()})));
    Press("validationcodescreen/validationcodescreenbox/sendvalidationcode");
    RunFor(0.5);
    EXPECT_FALSE(Shown("validationcodescreen")) << reply;
    // The lookup happens on a refusal as well, so the counts shown come from the server again and
    // not from what the app assumed.
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups + 1) << reply;
    EXPECT_EQ(BannerSoon(), Text("CODE_REFUSED")) << reply;
    app.reset();
  }
}

TEST_F(PersonalCustomerTest, AnEmptyCodeIsAskedForAgainAndNotSent) {
  StartPersonal();
  LookUp("5550001");
  UseServiceTwo(ScriptedReply::Ok(R"({"code":"Code requested phone"})"));
  const std::size_t sent = tp.http.CountSent("customproduct.php");
  // Two spaces stand for an empty code: blanks alone do not count as input.
  app->scene().TypeInto(*CodeField(), "  ");
  Press("validationcodescreen/validationcodescreenbox/sendvalidationcode");
  // BannerSoon lets more than a second pass, so the count below would also catch a request that
  // went out late.
  EXPECT_EQ(BannerSoon(), Text("TYPECODE"));
  EXPECT_EQ(tp.http.CountSent("customproduct.php"), sent);
  EXPECT_TRUE(Shown("validationcodescreen"));
}

TEST_F(PersonalCustomerTest, TheCloseButtonHidesTheCodeScreenWithoutSending) {
  StartPersonal();
  LookUp("5550001");
  UseServiceTwo(ScriptedReply::Ok(R"({"code":"Code requested email"})"));
  const std::size_t sent = tp.http.CountSent("customproduct.php");
  Press("validationcodescreen/validationcodescreenbox/quitvalidationcode");
  EXPECT_FALSE(Shown("validationcodescreen"));
  // Time has to pass before the count is compared, otherwise a request started by the close button
  // could be missed.
  RunFor(0.5);
  EXPECT_EQ(tp.http.CountSent("customproduct.php"), sent);
}

TEST_F(PersonalCustomerTest, ANetworkFailureShowsTheNetworkScreenAndKeepsTheScreens) {
  StartPersonal();
  LookUp("5550001");
  UseServiceTwo(ScriptedReply::Ok(R"({"code":"Code requested email"})"));
  app->scene().TypeInto(*CodeField(), "123456");
  const std::size_t lookups = tp.http.CountSent("getproducts.php");
  // A standing refusal, unlike a queued one, also covers any repeated attempt, so the failure
  // lasts until the network screen appears.
  tp.http.Always("customproduct.php", ScriptedReply::Refused());
  Press("validationcodescreen/validationcodescreenbox/sendvalidationcode");
  EXPECT_TRUE(RunUntilShown("errorscreennetwork", 200));
  // Without an answer the code is neither accepted nor refused, so its screen stays open and no
  // lookup follows.
  EXPECT_TRUE(Shown("validationcodescreen"));
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups);
  // The server answers again: the recovery closes the network screen and keeps the code screen.
  RunFor(6);
  EXPECT_FALSE(Shown("errorscreennetwork"));
  EXPECT_TRUE(Shown("validationcodescreen"));
}

// The use reply is plain text searched for its words: a code request in
// plain text opens the code screen, and anything else (JSON or not) looks the
// counts up again.
TEST_F(PersonalCustomerTest, TheUseReplyIsReadAsPlainText) {
  struct Case {
    const char* reply;
    bool code_screen;
  };
  // \"Code requested\" decides on its own: it opens the screen even with HTML behind it, while
  // HTML without those words does not.
  for (const Case& c : {Case{"Code requested phone", true}, Case{"Code requested <html>", true},
                        Case{"<html>502</html>", false}, Case{"done", false}}) {
    StartPersonal();
    LookUp("5550001");
    const std::size_t lookups = tp.http.CountSent("getproducts.php");
    // Queued for all cases, though the ones that open the code screen make no lookup and leave it
    // unasked for.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(testing::LookupReply({PersonalProduct()})));
    UseServiceTwo(ScriptedReply::Ok(c.reply));
    RunFor(0.5);
    EXPECT_EQ(Shown("validationcodescreen"), c.code_screen) << c.reply;
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), lookups + (c.code_screen ? 0 : 1)) << c.reply;
    // Only the first reply names a channel, so it is the only one whose instruction can be
    // checked.
    if (std::string(c.reply).find("phone") != std::string::npos) {
      EXPECT_EQ(CodeText()->text(), "Verify your phone and type the received code here:");
    }
    EXPECT_EQ(BannerSoon(), "") << c.reply;
    app.reset();
  }
}

TEST_F(PersonalCustomerTest, PhoneAndEmailEditsAreSentWhenTheyAreValid) {
  StartPersonal();
  LookUp("5550001");
  // A standing reply, because two updates follow, one for each contact.
  tp.http.Always("customproduct.php", ScriptedReply::Ok(R"({"code":"OK","message":"updated"})"));
  app->scene().TypeInto(*Find("personalscreen/phonenr"), "0529876543");
  controller->Phonenumberchanged();
  RunFor(0.5);
  const SentRequest& phone = *LastSent("customproduct.php");
  // An update names its command and carries just the one contact that changed. The phone is sent
  // as phonenumber, although the looked-up product calls it phonenr.
  EXPECT_EQ(FieldNames(phone), (std::vector<std::string>{"licenseplate", "command", "phonenumber"}));
  EXPECT_EQ(phone.Field("command"), "updatephone");
  EXPECT_EQ(phone.Field("phonenumber"), "0529876543");
  app->scene().TypeInto(*Find("personalscreen/email"), "new@example.org");
  controller->Emailchanged();
  RunFor(0.5);
  const SentRequest& email = *LastSent("customproduct.php");
  EXPECT_EQ(FieldNames(email), (std::vector<std::string>{"licenseplate", "command", "email"}));
  EXPECT_EQ(email.Field("licenseplate"), "5550001");
  EXPECT_EQ(email.Field("command"), "updateemail");
  EXPECT_EQ(email.Field("email"), "new@example.org");
  EXPECT_EQ(BannerSoon(), "");
}

TEST_F(PersonalCustomerTest, InvalidPhoneOrEmailIsRefusedBeforeSending) {
  struct Case {
    const char* field;
    const char* text;
    const char* key;
  };
  // Each text breaks one thing: too few digits, a dash among the digits, no @ sign, no dot after
  // the @, and a space inside the address.
  for (const Case& c : {Case{"personalscreen/phonenr", "12345", "PHONE_INVALID"},
                        Case{"personalscreen/phonenr", "05-1234567", "PHONE_INVALID"},
                        Case{"personalscreen/email", "no-at.example.org", "EMAIL_INVALID"},
                        Case{"personalscreen/email", "a@b", "EMAIL_INVALID"},
                        Case{"personalscreen/email", "a b@c.de", "EMAIL_INVALID"}}) {
    StartPersonal();
    LookUp("5550001");
    Find(c.field)->SetFieldTextQuiet(c.text);
    if (std::string(c.field).find("phonenr") != std::string::npos) {
      controller->Phonenumberchanged();
    } else {
      controller->Emailchanged();
    }
    RunFor(0.2);
    // No case may send anything, so the count stays at zero through the whole loop.
    EXPECT_EQ(tp.http.CountSent("customproduct.php"), 0u) << c.text;
    EXPECT_EQ(BannerSoon(), Text(c.key)) << c.text;
    app.reset();
  }
}

// Tapping into a contact field and out again is no update: whatever the
// field held (empty included), nothing is sent and nothing is said. After a
// saved update the new value is the one left alone.
TEST_F(PersonalCustomerTest, AnUnchangedContactSendsNothingAndSaysNothing) {
  struct Case {
    const char* phone;
    const char* email;
  };
  for (const Case& c : {Case{"", ""}, Case{"0501234567", "a@b.c"}}) {
    StartPersonal();
    // The product supplies the values the fields start with, and those are what the handlers
    // compare against. The empty pair shows that an untouched empty field is not reported as
    // invalid.
    LookUp("5550001", PersonalProduct({{"phonenr", c.phone}, {"email", c.email}}));
    // Makes sure the lookup really filled the field. Otherwise the silence checked below would
    // prove nothing.
    ASSERT_EQ(Find("personalscreen/phonenr")->FieldText(), c.phone);
    controller->Phonenumberchanged();
    controller->Emailchanged();
    RunFor(0.5);
    EXPECT_EQ(tp.http.CountSent("customproduct.php"), 0u) << c.phone;
    EXPECT_EQ(BannerSoon(), "") << c.phone;
    app.reset();
  }
  StartPersonal();
  LookUp("5550001");
  tp.http.Always("customproduct.php", ScriptedReply::Ok(R"({"code":"OK","message":"updated"})"));
  app->scene().TypeInto(*Find("personalscreen/email"), "new@example.org");
  controller->Emailchanged();
  RunFor(0.5);
  ASSERT_EQ(tp.http.CountSent("customproduct.php"), 1u);
  controller->Emailchanged();
  RunFor(0.5);
  EXPECT_EQ(tp.http.CountSent("customproduct.php"), 1u);
}

// An emptied contact is sent as empty: whether it may be cleared is the server's to say.
TEST_F(PersonalCustomerTest, AnEmptiedContactIsSentAndARefusalIsSaid) {
  StartPersonal();
  LookUp("5550001");
  tp.http.Always("customproduct.php", ScriptedReply::Ok(R"({"code":"FAIL_0032","field":"phonenumber"})"));
  // This counts as an edit only because the looked-up phone is not empty. The empty text also
  // passes the format check that stops a short number such as 12345.
  Find("personalscreen/phonenr")->SetFieldTextQuiet("");
  controller->Phonenumberchanged();
  RunFor(0.5);
  // Stops the test here if nothing was sent, before the last request is dereferenced.
  ASSERT_EQ(tp.http.CountSent("customproduct.php"), 1u);
  EXPECT_EQ(LastSent("customproduct.php")->Field("phonenumber"), "");
  EXPECT_EQ(BannerSoon(), Text("CONTACT_NOT_SAVED"));
}

TEST_F(PersonalCustomerTest, ARefusedOrUnreadableContactUpdateIsSaid) {
  for (const char* reply : {R"({"code":"FAIL_0032","field":"email"})", "oops"}) {
    StartPersonal();
    LookUp("5550001");
    tp.http.Queue("customproduct.php", ScriptedReply::Ok(reply));
    Find("personalscreen/email")->SetFieldTextQuiet("new@example.org");
    // Counting from a baseline keeps an update sent by the earlier reply in this loop out of the
    // comparison.
    const std::size_t before = tp.http.CountSent("customproduct.php");
    controller->Emailchanged();
    RunFor(0.5);
    EXPECT_EQ(tp.http.CountSent("customproduct.php"), before + 1) << reply;
    EXPECT_EQ(BannerSoon(), Text("CONTACT_NOT_SAVED")) << reply;
    EXPECT_EQ(Find("personalscreen/email")->FieldText(), "new@example.org") << reply;  // as typed, not cleared
    app.reset();
  }
}

TEST_F(PersonalCustomerTest, AContactUpdateThatFailsOnTheNetworkShowsTheNetworkScreen) {
  StartPersonal();
  LookUp("5550001");
  tp.http.Always("customproduct.php", ScriptedReply::Refused());
  Find("personalscreen/phonenr")->SetFieldTextQuiet("0529876543");
  controller->Phonenumberchanged();
  EXPECT_TRUE(RunUntilShown("errorscreennetwork", 200));
  // The network screen comes up without closing the personal screen, so the customer's place is
  // kept.
  EXPECT_TRUE(Shown("personalscreen"));
}

}  // namespace
}  // namespace zw
