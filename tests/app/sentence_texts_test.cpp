// Sentences the screens compose from the text tables and numbers: each is
// put together in logical order and put in display order once, so that the
// figures stand where a reader of Hebrew expects them (the personal screen's
// washes left and service lines, the buy buttons, the order screen); counts
// of one read in the singular in both tables; the gift-removal question asks
// about the gift.
#include <gtest/gtest.h>

#include <string>

#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "fleet_fixture.h"
#include "personal_fixture.h"
#include "shell/cameracode.h"

namespace zw {
namespace {

// A logical-order sentence as a label shows it.
std::string Displayed(const std::string& logical) { return flipfont::Reverse(logical, nullptr, true); }
std::string Logical(const char* key) { return localization::GetTextWithKeyOnly(key); }

class SentenceTest : public testing::PersonalTest {};

TEST_F(SentenceTest, ThePersonalScreenSaysTheSumOfItsServiceLinesWithTheFigureAtTheEnd) {
  StartPersonal();
  LookUp("5550001", testing::PersonalProduct({{"service1", "1"}, {"service2", "2"}, {"service4", "1"}}));
  ASSERT_TRUE(localization::IsHebrew());
  // "יתרת שטיפות: 4" read from the right: the figure at the left end.
  EXPECT_EQ(Find("personalscreen/Number")->text(), "4 :תופיטש תרתי");
  EXPECT_EQ(Find("personalscreen/Number")->text(), Displayed(Logical("SERVICES_LEFT") + " 4"));
  EXPECT_EQ(Find("personalscreen/service2line/Service2_text")->text(), Displayed(Logical("SERVICE2") + ": 2"));
  const std::string line = Find("personalscreen/service1line/Service1_text")->text();
  EXPECT_EQ(line.substr(0, 3), "1 :") << line;  // the count after the name, where the sentence ends
}

TEST_F(SentenceTest, TheBuyButtonsAndTheOrderScreenHaveTheirPriceAtTheEndOfTheSentence) {
  StartPersonal();
  LookUp("5550001");
  const std::string button = Find("personalscreen/buyservices1/Text")->text();
  EXPECT_EQ(button, Displayed(Logical("BUY") + " ₪20"));
  EXPECT_EQ(button.rfind("₪20", 0), 0u) << button;  // read from the right, the price comes last
  Press("personalscreen/buyservices2");
  EXPECT_EQ(Find("buyselect/buyselectbox/typeofservice")->text(), Displayed(Logical("SERVICE2") + ": ₪21"));
  EXPECT_EQ(Find("buyselect/buyselectbox/buyservices/Text")->text(), Displayed(Logical("BUY") + " ₪21"));
}

TEST_F(SentenceTest, OneWashLeftReadsInTheSingular) {
  StartPersonal();
  // Another company's product: one of two washes left.
  LookUp("5550002", testing::PersonalProduct({{"companyid", "7"}, {"maxservices", "2"}, {"currentservices", "1"}}));
  const std::string said = Find("personalscreen/Number")->text();
  EXPECT_EQ(said.substr(0, said.find('\n')), localization::GetTextWithKey("REM_1_ONE"));
  EXPECT_EQ(said.find("1"), std::string::npos) << said;
}

TEST_F(SentenceTest, TheWashesLeftSentenceUsesTheSingularForOneInBothTables) {
  StartPersonal();
  const std::string hebrew = cameracode::WashesLeftSentence(1, 1, "S", "P");
  EXPECT_EQ(hebrew.substr(0, hebrew.find('\n')), localization::GetTextWithKey("RP_1_ONE"));
  EXPECT_NE(hebrew.find(localization::GetTextWithKey("RP_4_ONE")), std::string::npos) << hebrew;
  const std::string many = cameracode::WashesLeftSentence(2, 5, "S", "P");
  EXPECT_NE(many.find("<b>2</b>"), std::string::npos);
  EXPECT_NE(many.find("<b>5</b>"), std::string::npos);

  localization::ResetForNewRun();
  localization::mylanguage = Language::English;
  EXPECT_EQ(cameracode::WashesLeftSentence(1, 4, "Basic", "month"),
            "<b>1</b> wash of type <b>Basic</b> left, <b>4</b> per <b>month</b>");
  EXPECT_EQ(cameracode::WashesLeftSentence(3, 4, "Basic", "month"),
            "<b>3</b> washes of type <b>Basic</b> left, <b>4</b> per <b>month</b>");
  localization::ResetForNewRun();
}

class GiftRemovalQuestionTest : public testing::FleetTest {};

TEST_F(GiftRemovalQuestionTest, AsksAboutTheGiftNotTheVehicle) {
  Find("PlateNumber")->SetFieldTextQuiet("8002001");
  controller->ClickDeleteGift();
  ASSERT_TRUE(Shown("popup"));
  std::string expected = localization::GetTextWithKey("DOYOUWANTTODELETEGIFT");
  expected.replace(expected.find("<?>"), 3, "8002001");
  EXPECT_EQ(Find("popuptext")->text(), expected);
  EXPECT_NE(localization::GetTextWithKeyOnly("DOYOUWANTTODELETEGIFT"), localization::GetTextWithKeyOnly("DOYOUWANTTODELETE"));
}

}  // namespace
}  // namespace zw
