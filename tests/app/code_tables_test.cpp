// The display texts of the type, service and period codes, the period
// drop-down and the sentence on the washes left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "controller_fixture.h"
#include "foundation/localization.h"

namespace zw {
namespace {

// Goes through GetTextWithKey, while the car list tests compare with GetTextWithKeyOnly; keep the
// two apart when moving cases between them.
std::string Text(const char* key) { return localization::GetTextWithKey(key); }

class CodeTablesTest : public testing::ControllerTest {
 protected:
  void SetUp() override { StartApp(); }
};

TEST_F(CodeTablesTest, CodesAreComparedAsExactTexts) {
  struct Case {
    // A plain function pointer, which works because both lookups are static members; it lets one
    // loop run the cases of both tables.
    std::string (*table)(const std::string&);
    const char* code;
    std::string expected;
  };
  // "01" is the case that matters: read as a number it would be 1 and give PERSO, but compared as
  // text it matches nothing.
  const Case cases[] = {
      {&cameracode::GetTypeString, "-1", "None"},         {&cameracode::GetTypeString, "0", Text("PERSO")},
      {&cameracode::GetTypeString, "1", Text("PERSO")},    {&cameracode::GetTypeString, "2", Text("4X4")},
      {&cameracode::GetTypeString, "3", Text("MINIVAN")},  {&cameracode::GetTypeString, "4", Text("BIGCOMMERCIAL")},
      {&cameracode::GetTypeString, "5", ""},               {&cameracode::GetTypeString, "01", ""},
      {&cameracode::GetServiceString, "-1", "None"},       {&cameracode::GetServiceString, "0", ""},
      {&cameracode::GetServiceString, "1", Text("SERVICE1")}, {&cameracode::GetServiceString, "4", Text("SERVICE4")},
      {&cameracode::GetServiceString, "5", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table(c.code), c.expected) << c.code;
  // Without this, keys lacking a text could make expected and actual both empty, and the loop
  // above would prove nothing.
  for (const char* key : {"PERSO", "4X4", "MINIVAN", "BIGCOMMERCIAL", "SERVICE1", "SERVICE4"}) {
    EXPECT_FALSE(Text(key).empty()) << key;
  }
}

TEST_F(CodeTablesTest, PeriodsHaveAShortNameAndASentenceForm) {
  // The two arrays run in parallel, with code n at index n - 1: code 3 is "WEEK2" as a name and
  // "PERIOD_2WEEK" in a sentence. A new period needs an entry in both.
  const char* names[] = {"DAY", "WEEK", "WEEK2", "MONTH", "MONTH3", "MONTH6", "YEAR"};
  const char* sentences[] = {"PERIOD_DAY", "PERIOD_WEEK", "PERIOD_2WEEK", "PERIOD_MONTH",
                             "PERIOD_3MONTHS", "PERIOD_6MONTHS", "PERIOD_YEAR"};
  for (int code = 1; code <= 7; ++code) {
    EXPECT_EQ(controller->GetPeriodString(std::to_string(code)), Text(names[code - 1]));
    EXPECT_EQ(controller->GetPeriodStringSpecial(std::to_string(code)), Text(sentences[code - 1]));
    EXPECT_FALSE(Text(names[code - 1]).empty());
  }
  for (const char* code : {"8", "", "0", "01"}) {
    EXPECT_EQ(controller->GetPeriodString(code), "") << code;
    EXPECT_EQ(controller->GetPeriodStringSpecial(code), "") << code;
  }
}

TEST_F(CodeTablesTest, ThePeriodDropDownOffersTheDefaultThenUpToTheLimit) {
  struct Case {
    int limit;
    std::size_t entries;
  };
  // The entry count is the limit held between 0 and 7, plus one for the default: 4 gives 5, 0 and
  // -3 give 1, 7 and 12 give 8.
  for (const Case& c : {Case{4, 5}, Case{0, 1}, Case{-3, 1}, Case{7, 8}, Case{12, 8}}) {
    controller->periodlimitator = c.limit;
    controller->PeriodSetting();
    const auto& options = Find("EditPeriod")->dropdown.options;
    // The same drop-down is filled in each round, so going from 5 entries to 1 also shows that old
    // options are cleared. Fatal, because options[0] is read next.
    ASSERT_EQ(options.size(), c.entries) << c.limit;
    EXPECT_EQ(options[0], Text("DEFAULT"));
    // An option's index equals its period code, with the default at 0; changing the order would
    // break that link.
    for (std::size_t i = 1; i < options.size(); ++i) EXPECT_EQ(options[i], controller->GetPeriodString(std::to_string(i)));
  }
}

TEST_F(CodeTablesTest, TheWashesLeftSentenceCarriesTheFiguresInBold) {
  SceneObject* number = controller->ui.info_Number;
  ASSERT_NE(number, nullptr);
  struct Case {
    const char* platetype;
    int used, max;
    std::string left;
    std::string shown_max;
  };
  // One wash left and an allowance of one read in the singular, without a figure.
  const std::string one = localization::IsHebrew() ? localization::GetTextWithKey("RP_1_ONE") : "<b>1</b>";
  const std::string one_max = localization::IsHebrew() ? localization::GetTextWithKey("RP_4_ONE") : "<b>1</b>";
  // 5 - 3 leaves 2, and 5 - 6 leaves -1, which is shown and not raised to zero. For the gift
  // neither 9 nor 9 - 4 = 5 may appear as its figures: it reads as one left of one.
  for (const Case& c : {Case{"", 3, 5, "<b>2</b>", "<b>5</b>"}, Case{"", 6, 5, "<b>-1</b>", "<b>5</b>"},
                        Case{"gift", 4, 9, one, one_max}}) {
    // These three fields are the call's input besides its arguments, so they must be set before
    // it.
    controller->platetype = c.platetype;
    controller->_productnrservices = c.used;
    controller->_productmaxservices = c.max;
    controller->ShowTextInBorder(number, "Premium", "Month");
    const std::string& text = number->text();
    EXPECT_NE(text.find(c.left), std::string::npos) << text;
    EXPECT_NE(text.find(c.shown_max), std::string::npos) << text;
    EXPECT_NE(text.find("<b>Premium</b>"), std::string::npos) << text;
    EXPECT_NE(text.find("<b>Month</b>"), std::string::npos) << text;
    if (localization::IsHebrew()) EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  }
  // Reads what the last round left behind: the call itself replaced the 9 by 1. The gift case must
  // therefore stay last in the list.
  EXPECT_EQ(controller->_productmaxservices, 1);  // a gift product counts one wash
}

}  // namespace
}  // namespace zw
