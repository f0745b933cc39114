// Prices of the personal customer on the shipped screen against a scripted
// server: the price list, the buy buttons for the chosen vehicle type, the
// order screen with its quantity factors, and replies of the wrong shape.
#include <gtest/gtest.h>

#include <string>

#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "personal_fixture.h"

namespace zw {
namespace {

class PricesTest : public testing::PersonalTest {
 protected:
  // The sentences in logical order, put in display order as a whole.
  static std::string Buy(const std::string& amount) {
    return flipfont::Reverse(localization::GetTextWithKeyOnly("BUY") + " ₪" + amount, nullptr, true);
  }
  static std::string ServiceAt(const char* service, const std::string& amount) {
    return flipfont::Reverse(cameracode::GetServiceStringLogical(service) + ": ₪" + amount, nullptr, true);
  }
  std::string BuyButton(int n) {
    return Find(("personalscreen/buyservices" + std::to_string(n) + "/Text").c_str())->text();
  }
  std::string OrderButton() { return Find("buyselect/buyselectbox/buyservices/Text")->text(); }
  std::string TypeOfService() { return Find("buyselect/buyselectbox/typeofservice")->text(); }
  void Order(int service, const char* washes) {
    Press(("personalscreen/buyservices" + std::to_string(service)).c_str());
    ASSERT_TRUE(Shown("buyselect"));
    if (washes) {
      ASSERT_TRUE(app->scene().TypeInto(*Find("buyselect/buyselectbox/nrofservices"), washes));
    }
  }
};

TEST_F(PricesTest, TheBuyButtonsShowThePricesOfTheChosenVehicleType) {
  StartPersonal();
  LookUp("5550001");  // product type "1": vehicle type 2
  ASSERT_EQ(controller->selectedproduct, 2);
  // One vehicle type gives one price for each of the four services, so a wrong column would show
  // on every button.
  EXPECT_EQ(BuyButton(1), Buy("20"));
  EXPECT_EQ(BuyButton(2), Buy("21"));
  EXPECT_EQ(BuyButton(3), Buy("22"));
  EXPECT_EQ(BuyButton(4), Buy("23"));
  ASSERT_NE(LastSent("buyservice.php?command=get"), nullptr);
  // The command travels in the address, so the form part of the request has to stay empty.
  EXPECT_TRUE(LastSent("buyservice.php?command=get")->params.form.empty());
}

TEST_F(PricesTest, NumbersAreReadByValueAndEverythingElseCountsAsZero) {
  // The list holds four vehicle types for each service, so the index is (service - 1) x 4 + (type
  // - 1). Button 1 reads entries 0 to 3 and button 2 reads entries 4 to 7. The sixteen prices and
  // ten factors make the list usable even though some entries are not numbers.
  StartPersonal(R"({"prices":[45,45.0,45.5,"12",null,121.5,1e3,true,0,0,0,0,0,0,0,0],"multipliers":[1,1,1,1,1,1,1,1,1,1]})");
  struct Case {
    int type;
    const char* first_button;
  };
  // 45 and 45.0 give the same text, and the quoted "12" is a string, so it counts as 0.
  for (const Case& c : {Case{1, "45"}, Case{2, "45"}, Case{3, "45.5"}, Case{4, "0"}}) {
    controller->selected_vehicule = controller->selectedproduct = c.type;
    controller->PersonalScreenSetup();
    EXPECT_EQ(BuyButton(1), Buy(c.first_button)) << c.type;
  }
  controller->selectedproduct = 1;
  controller->UpdateBuyButtons();
  EXPECT_EQ(BuyButton(2), Buy("0"));  // null
  controller->selectedproduct = 2;
  controller->UpdateBuyButtons();
  EXPECT_EQ(BuyButton(2), Buy("121.5"));
  controller->selectedproduct = 3;
  controller->UpdateBuyButtons();
  // 1e3 is written out in full, without an exponent.
  EXPECT_EQ(BuyButton(2), Buy("1000"));
}

TEST_F(PricesTest, TheOrderScreenComputesTheTotalWithTheQuantityFactor) {
  StartPersonal();
  LookUp("5550001");
  struct Case {
    const char* washes;
    const char* total;  // service 3, vehicle type 2: 22 a wash
  };
  // The total is 22 x washes x factor: 5 washes give 110 x 0.95 = 104.5, 9 give 198 x 0.9 = 178.2,
  // and 12 give 264 x 0.8 = 211.2. Text that is no number, zero and negative quantities are
  // charged as one wash.
  for (const Case& c : {Case{nullptr, "22"}, Case{"1", "22"}, Case{"5", "104.5"}, Case{"9", "178.2"},
                        Case{"10", "176"}, Case{"12", "211.2"}, Case{"abc", "22"}, Case{"0", "22"},
                        Case{"-3", "22"}}) {
    Order(3, c.washes);
    EXPECT_EQ(TypeOfService(), ServiceAt("3", "22")) << (c.washes ? c.washes : "opened");
    EXPECT_EQ(OrderButton(), Buy(c.total)) << (c.washes ? c.washes : "opened");
    controller->QuitButton();
  }
  // The field itself is not corrected, and opening starts from one wash.
  Order(3, "-3");
  EXPECT_EQ(Find("buyselect/buyselectbox/nrofservices")->FieldText(), "-3");
  controller->QuitButton();
  Order(1, nullptr);
  EXPECT_EQ(Find("buyselect/buyselectbox/nrofservices")->FieldText(), "1");
  EXPECT_EQ(OrderButton(), Buy("20"));
}

TEST_F(PricesTest, TheQuitButtonClosesTheOrderScreenFirst) {
  StartPersonal();
  LookUp("5550001");
  Order(2, "3");
  Press("buyselect/buyselectbox/buyselectclose");
  EXPECT_FALSE(Shown("buyselect"));
  EXPECT_TRUE(Shown("personalscreen"));
}

TEST_F(PricesTest, WithoutAUsablePriceListTheTextsStayAsTheyAre) {
  // The replies fail at different depths: no JSON, no object, no lists, too few prices, and lists
  // of the wrong type.
  for (const char* reply : {"<html>busy</html>", "[1,2,3]", R"({"code":"OK"})",
                            R"({"prices":[1,2,3],"multipliers":[1,1,1,1,1,1,1,1,1,1]})",
                            R"({"prices":"none","multipliers":{}})"}) {
    StartPersonal(reply);
    LookUp("5550001");
    const std::string before = Find("personalscreen/buyservices2/Text")->text();
    controller->UpdateBuyButtons();
    EXPECT_EQ(BuyButton(2), before) << reply;
    const std::string order_before = OrderButton();
    Order(2, "4");
    EXPECT_EQ(OrderButton(), order_before) << reply;
    // Only a reply that is no JSON object at all is said.
    const bool unreadable = reply[0] != '{';
    EXPECT_EQ(BannerSoon(), unreadable ? Text("FAIL_UNKNOW") : "") << reply;
    app.reset();
  }
}

TEST_F(PricesTest, TooFewFactorsLeaveTheTotalUnchangedButShowTheUnitPrice) {
  // The factor for n washes is entry n - 1, so this list covers one and two washes.
  StartPersonal(R"({"prices":[10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43],"multipliers":[1,0.25]})");
  LookUp("5550001");
  Order(1, "2");
  EXPECT_EQ(OrderButton(), Buy("10"));  // 20 x 2 x 0.25
  const std::string shown = OrderButton();
  // Three washes would need a third factor. The total therefore keeps the 10 computed for two.
  app->scene().TypeInto(*Find("buyselect/buyselectbox/nrofservices"), "3");
  EXPECT_EQ(OrderButton(), shown);
  EXPECT_EQ(TypeOfService(), ServiceAt("1", "20"));
}

TEST_F(PricesTest, ANetworkFailureKeepsTheLastPrices) {
  StartPersonal();
  LookUp("5550001");
  tp.http.Always("buyservice.php", ScriptedReply::Refused());
  controller->SelectPersonalUser();
  EXPECT_TRUE(RunUntilShown("errorscreennetwork", 200));
  EXPECT_EQ(BuyButton(1), Buy("20"));
  // The failure neither empties the list nor adds to it.
  EXPECT_EQ(controller->DisplayPrices.size(), 16u);
}

// The price list is asked for when personal mode starts; one that never came
// is asked for again when the personal screen next shows, so that the buy
// buttons are not left without prices for the rest of the run.
TEST_F(PricesTest, APriceListThatNeverCameIsAskedForAgainWhenThePersonalScreenShows) {
  for (const ScriptedReply& failed : {ScriptedReply::Refused(), ScriptedReply::Ok("<html>busy</html>")}) {
    SCOPED_TRACE(failed.body);
    tp.http.Always("buyservice.php", failed);
    StartApp();
    const std::string unpriced = BuyButton(1);
    controller->SelectPersonalUser();
    if (failed.body.empty()) {
      EXPECT_TRUE(RunUntilShown("errorscreennetwork", 200));
    } else {
      EXPECT_EQ(BannerSoon(), Text("FAIL_UNKNOW"));
    }
    tp.http.Always("buyservice.php", ScriptedReply::Ok(testing::kPriceList));
    LookUp("5550001");
    RunFor(0.5);
    EXPECT_NE(BuyButton(1), unpriced);
    EXPECT_EQ(BuyButton(1), Buy("20"));
    // Once the list is in, showing the screen asks for nothing more.
    const std::size_t asked = tp.http.CountSent("buyservice.php");
    LookUp("5550001");
    EXPECT_EQ(tp.http.CountSent("buyservice.php"), asked);
    app.reset();
  }
}

TEST_F(PricesTest, APriceListReplacesTheEarlierOne) {
  StartPersonal();
  LookUp("5550001");
  tp.http.Always("buyservice.php", ScriptedReply::Ok(R"({"prices":[5,6,7,8,5,6,7,8,5,6,7,8,5,6,7,8],"multipliers":[1,1,1,1,1,1,1,1,1,1]})"));
  controller->SelectPersonalUser();
  RunFor(0.5);
  // Entry 1 of the new list is 6. Had the new prices been appended to the old ones, the button
  // would still show 20.
  EXPECT_EQ(BuyButton(1), Buy("6"));
}

}  // namespace
}  // namespace zw
