// The car stock list on the shipped screen against a scripted server: the
// canvas switch, the rows with their numbers, colours and default values, the
// plate filter, rebuilding, empty and unreadable replies, the row buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fleet/carstock.h"
#include "fleet/convasswitcher.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

using nlohmann::json;

// The overrides are taken by value, so the plate can be appended to the caller's braces here; it
// goes in last, after the fields the test names.
json Car(const std::string& plate, testing::Overrides overrides = {}) {
  overrides.emplace_back("productidentifier", plate);
  return testing::Product(overrides);
}
json DefaultRecord() {
  return Car("<<default>>42", {{"producttype", "2"}, {"servicetype", "4"}, {"maxservices", "9"}});
}
// Builds the body of a successful reply. An empty vector still gives a "products" array, so
// Stock({}) is a readable list without cars and not an unreadable reply.
std::string Stock(const std::vector<json>& products) {
  return json{{"code", "OK"}, {"products", products}}.dump();
}

constexpr Rgba kWhite{255, 255, 255, 255};

class CarStockTest : public testing::WashStationTest {
 protected:
  // A fatal failure inside StartLoggedIn is passed on to SetUp, and GoogleTest then skips the test
  // body, which would otherwise look for objects of a screen that did not start.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type0")); }

  // Opens the list with `reply` as the server's answer.
  void Open(const std::string& reply) {
    // The reply has to be queued before ShowMyCars, since that call leads to the request. The
    // short run afterwards gives the reply time to arrive and the rows time to be built, so
    // callers can read Rows() at once.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(reply));
    ASSERT_NE(convasswitcher::myself, nullptr);
    convasswitcher::myself->ShowMyCars();
    RunFor(0.3);
  }
  // Collects the rows in child order, which the tests take as display order. The pointers are
  // borrowed from the container, so a list taken before a rebuild must not be followed afterwards.
  std::vector<SceneObject*> Rows() {
    std::vector<SceneObject*> rows;
    for (const auto& c : Find("CarbarContent")->children()) {
      // Children marked destroyed can still be in the container after a rebuild, and a child
      // without a HistoryBar is not a row; counting either would spoil the row numbers expected
      // below.
      if (!c->destroyed() && c->FindComponent("HistoryBar")) rows.push_back(c.get());
    }
    return rows;
  }
  // Precondition: the row has the named cell and the cell has a "Text" child, because neither
  // lookup is checked before it is followed.
  static std::string Cell(SceneObject* row, const char* cell) {
    return row->FindInChildren(cell)->FindInChildren("Text")->text();
  }
  // What a row cell shows for `text`: in display order, broken at `width`.
  static std::string Displayed(SceneObject* row, const char* cell, const std::string& text, int width) {
    // The row's own label is borrowed for the conversion, so the expected text is worked out with
    // the same label as the shown one. Its text is kept first and put back at the end, so the
    // check leaves the cell as it found it.
    SceneObject* label = row->FindInChildren(cell)->FindInChildren("Text");
    const std::string kept = label->text();
    // The width goes in through a global that outlives the call. It is set just before Reverse and
    // set to 600 right after, or later conversions would break their lines at this column's width.
    flipfont::forcedwidth = width;
    std::string shown = flipfont::Reverse(text, label, false);
    flipfont::forcedwidth = 600;
    label->SetText(kept);
    return shown;
  }
  std::vector<std::string> Plates() {
    std::vector<std::string> plates;
    for (SceneObject* r : Rows()) plates.push_back(Cell(r, "CarPlate"));
    return plates;
  }
  // Typing alone is not enough for a check: the tests run a Frame() before they read the rows
  // again.
  void Filter(const std::string& text) { app->scene().TypeInto(*Find("CarPlateTitleField"), text); }
};

TEST_F(CarStockTest, ShowingTheListSwitchesCanvasesAndAsksForTheCompanysProducts) {
  // Checked before opening, so that the same canvas found enabled afterwards proves a switch and
  // not merely a starting state.
  EXPECT_FALSE(Find("CanvasFront")->canvas_enabled);
  Open(Stock({DefaultRecord(), Car("1234567")}));
  EXPECT_TRUE(Find("CanvasFront")->canvas_enabled);
  EXPECT_FALSE(Find("Canvas")->canvas_enabled);
  EXPECT_TRUE(Shown("carstock"));
  EXPECT_FALSE(Shown("washhistory"));
  const SentRequest* sent = LastSent("getproducts.php");
  ASSERT_NE(sent, nullptr);
  // The whole vector is compared, so an extra, a missing or a reordered form field fails the test.
  EXPECT_EQ(FieldNames(*sent), (std::vector<std::string>{"finger", "companyid"}));
  EXPECT_EQ(sent->Field("companyid"), cameracode::serviceprovider);
  EXPECT_EQ(sent->Field("finger"), cameracode::myuniqueidentifier);

  app->scene().Click(*Find("carstockclose"));
  EXPECT_FALSE(Shown("carstock"));
  EXPECT_FALSE(Find("CanvasFront")->canvas_enabled);
  EXPECT_TRUE(Find("Canvas")->canvas_enabled);
}

TEST_F(CarStockTest, RowsAreNumberedColouredAndFilledWithTheDefaultsForZeroValues) {
  // The default record stands second on purpose: four records must give three rows, and the record
  // must leave no gap in the numbers. A record's values also show it need not come before the cars
  // that use it, as "1111111" precedes it.
  Open(Stock({Car("1111111", {{"category", "van"}, {"currentservices", "2"}, {"maxservices", "5"}}),
              DefaultRecord(),
              Car("2222222", {{"producttype", "0"}, {"servicetype", "0"}, {"maxservices", "0"}}),
              Car("3333333", {{"producttype", "-1"}, {"servicetype", "7"}, {"currentservices", testing::Absent()}})}));
  const auto rows = Rows();
  // Fatal, because rows[0] to rows[2] are read without a further check.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(Shown("carstock/emptylist"));
  EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "2222222", "3333333"}));
  // Numbers count displayed rows from 1, not records: "2222222" is the third record of the reply
  // but carries the number 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(rows[i], "CarCarNumber"), std::to_string(i + 1));

  for (const char* cell : {"CarCarType", "CarServiceType", "CarCategory"}) {
    EXPECT_EQ(rows[0]->FindInChildren(cell)->FindInChildren("Text")->label.align, TextAlign::MiddleCenter) << cell;
  }
  // Row 1: its own values.
  EXPECT_EQ(Cell(rows[0], "CarNumber"), "2/5");
  // Each text column is broken at its own width: 138 for the category, 168 for the car type and
  // 158 for the service. If the list changes a column's width, the number here has to follow, or
  // texts long enough to break will differ.
  EXPECT_EQ(Cell(rows[0], "CarCategory"), Displayed(rows[0], "CarCategory", "van", 138));
  EXPECT_EQ(Cell(rows[0], "CarCarType"),
            Displayed(rows[0], "CarCarType", localization::GetTextWithKeyOnly("MINIVAN"), 168));
  EXPECT_EQ(Cell(rows[0], "CarServiceType"),
            Displayed(rows[0], "CarServiceType", localization::GetTextWithKeyOnly("SERVICE2"), 158));
  // Row 2: the default product's type, service and maximum.
  EXPECT_EQ(Cell(rows[1], "CarCarType"),
            Displayed(rows[1], "CarCarType", localization::GetTextWithKeyOnly("4X4"), 168));
  EXPECT_EQ(Cell(rows[1], "CarServiceType"),
            Displayed(rows[1], "CarServiceType", localization::GetTextWithKeyOnly("SERVICE4"), 158));
  // The record names no current count, so the 1 is the fixture product's own; the maximum of "0"
  // gives way to the default's 9.
  EXPECT_EQ(Cell(rows[1], "CarNumber"), "1/9");
  // Row 3: "-1" is None, an unlisted code nothing, a missing count nothing.
  EXPECT_EQ(Cell(rows[2], "CarCarType"), "None");
  // Only zero gives way to the default. "7" is not zero, so the default's service "4" does not
  // step in, and since no text belongs to "7" the cell stays empty.
  EXPECT_EQ(Cell(rows[2], "CarServiceType"), "");
  EXPECT_EQ(Cell(rows[2], "CarNumber"), "/5");

  // The 2nd row is white in all eight images, the others keep the template's colour.
  for (const char* cell : {"CarCarType", "CarServiceType", "CarPlate", "CarCategory", "CarNumber", "iconedit",
                           "icondelete", "CarCarNumber"}) {
    // The rows on both sides are compared too, so painting the whole list white would fail as
    // surely as painting none of it.
    EXPECT_EQ(rows[1]->FindInChildren(cell)->color, kWhite) << cell;
    EXPECT_NE(rows[0]->FindInChildren(cell)->color, kWhite) << cell;
    EXPECT_NE(rows[2]->FindInChildren(cell)->color, kWhite) << cell;
  }
}

TEST_F(CarStockTest, TheFilterRebuildsTheRowsFromTheLastReplyWithoutANewRequest) {
  Open(Stock({DefaultRecord(), Car("5551200"), Car("7777777"), Car("1200000"), Car("3312")}));
  ASSERT_EQ(Rows().size(), 4u);
  // Kept to prove that filtering makes new row objects. Further down these pointers are compared
  // by value and not followed, as their objects may be gone by then.
  std::vector<SceneObject*> before = Rows();
  // Counted after the list has loaded, so any request caused by typing would make the later count
  // larger.
  const size_t requests = SentTo("getproducts.php").size();
  Filter("12");
  Frame();
  // The filter matches anywhere in the plate: "12" is inside 5551200, at the start of 1200000 and
  // at the end of 3312. 7777777 lacks it and drops out, and the reply's order is kept.
  EXPECT_EQ(Plates(), (std::vector<std::string>{"5551200", "1200000", "3312"}));
  const auto rows = Rows();
  for (SceneObject* r : rows) EXPECT_EQ(std::count(before.begin(), before.end(), r), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(rows[i], "CarCarNumber"), std::to_string(i + 1));
  EXPECT_NE(rows[0]->FindInChildren("CarPlate")->color, kWhite);
  // Colour follows the new position. 1200000 was third in the full list and is second once 7777777
  // is gone, so it must now be white.
  EXPECT_EQ(rows[1]->FindInChildren("CarPlate")->color, kWhite);
  EXPECT_EQ(SentTo("getproducts.php").size(), requests);

  Filter("999");
  Frame();
  // A filter without a match is shown like an empty list, notice included, although the kept list
  // still holds four cars.
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown("carstock/emptylist"));
  // Only the rows of the last build are in the container.
  Filter("");
  Frame();
  EXPECT_EQ(Rows().size(), 4u);
  size_t children = 0;
  // Counts whatever is left undestroyed, with or without a HistoryBar, so leftovers that Rows()
  // would pass over are caught as well.
  for (const auto& c : Find("CarbarContent")->children()) children += c->destroyed() ? 0 : 1;
  EXPECT_EQ(children, 4u);
}

TEST_F(CarStockTest, AListOfOnlyTheDefaultProductShowsTheEmptyNotice) {
  // A default record is not a car: one such record must look the same as the empty products array
  // opened next.
  Open(Stock({DefaultRecord()}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown("carstock/emptylist"));
  Open(Stock({}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown("carstock/emptylist"));
}

TEST_F(CarStockTest, UnreadableRepliesKeepTheRowsAsTheyWere) {
  Open(Stock({DefaultRecord(), Car("1111111"), Car("2222222")}));
  ASSERT_EQ(Rows().size(), 2u);
  // The replies fail at different depths: no connection, text that is not JSON, an empty body, an
  // array at the root, a refusal code, products that are a string, and products left out.
  const std::vector<ScriptedReply> replies = {
      ScriptedReply::Refused(),
      ScriptedReply::Ok("not json"),
      ScriptedReply::Ok(""),
      ScriptedReply::Ok("[1,2]"),
      ScriptedReply::Ok(R"({"code":"FAIL_0003","message":"not this session's company"})"),
      ScriptedReply::Ok(R"({"code":"OK","products":"none"})"),
      ScriptedReply::Ok(R"({"code":"OK"})"),
  };
  for (const ScriptedReply& reply : replies) {
    SCOPED_TRACE(reply.body);
    tp.http.Queue("getproducts.php", reply);
    convasswitcher::myself->ShowMyCars();
    RunFor(2);
    // This is the difference from a readable empty list: there the rows go and the notice appears,
    // here both stay as they were.
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "2222222"}));
    EXPECT_FALSE(Shown("carstock/emptylist"));
  }
  // Records of the wrong shape are passed over; values that are numbers are read as texts.
  Open(json{{"code", "OK"},
            {"products", json::array({5, "x", json::array(), DefaultRecord(),
                                      json{{"productidentifier", 4444}, {"maxservices", 3}}})}}
           .dump());
  // One row out of five elements: 5, "x" and the empty array are not records, the default record
  // is no car, and the number 4444 is read as the plate "4444".
  EXPECT_EQ(Plates(), (std::vector<std::string>{"4444"}));
  EXPECT_EQ(Cell(Rows()[0], "CarNumber"), "/3");
}

TEST_F(CarStockTest, WithoutADefaultRecordTheRepliesDefaultStandsIn) {
  // Here the default comes under its own key beside the products, and no product record is a
  // default. The car's maximum of "0" therefore becomes 8, giving "1/8".
  json reply = {{"code", "OK"},
                {"products", json::array({Car("1111111", {{"maxservices", "0"}})})},
                {"default", testing::DefaultProduct({{"maxservices", "8"}})}};
  Open(reply.dump());
  EXPECT_EQ(Cell(Rows()[0], "CarNumber"), "1/8");
  // With neither kind of default left, nothing can replace the zero, so the cell shows it as it
  // came: "1/0".
  reply.erase("default");
  Open(reply.dump());
  EXPECT_EQ(Cell(Rows()[0], "CarNumber"), "1/0");
}

TEST_F(CarStockTest, ReopeningTheListClearsTheFilter) {
  Open(Stock({Car("1111111"), Car("2222222")}));
  Filter("222");
  Frame();
  ASSERT_EQ(Rows().size(), 1u);
  app->scene().Click(*Find("carstockclose"));
  // The close button empties the field itself, before any reopening.
  EXPECT_EQ(Find("CarPlateTitleField")->FieldText(), "");
  // The field is filled again while the list is closed, and no close button is clicked before the
  // next Open. This covers the emptying done without that click.
  Filter("222");
  convasswitcher::myself->QuitFrontCanvas();
  carstock::myself->object().SetShown(false);
  Open(Stock({Car("1111111"), Car("2222222")}));
  EXPECT_EQ(Find("CarPlateTitleField")->FieldText(), "");
  EXPECT_EQ(Rows().size(), 2u);
}

// Reopening empties the filter; when the reload then fails, the rows are
// rebuilt from the kept list under the empty filter, never left filtered.
TEST_F(CarStockTest, AFailedReloadRebuildsTheKeptListUnderTheEmptiedFilter) {
  // Two kinds of failed reload: a reply that arrives but cannot be read, and a connection that is
  // refused.
  for (const ScriptedReply& reply : {ScriptedReply::Ok("not json"), ScriptedReply::Refused()}) {
    SCOPED_TRACE(reply.body);
    Open(Stock({Car("1111111"), Car("2222222")}));
    Filter("222");
    Frame();
    ASSERT_EQ(Plates(), (std::vector<std::string>{"2222222"}));
    convasswitcher::myself->QuitFrontCanvas();
    carstock::myself->object().SetShown(false);
    // The refused reply is told apart by its empty body. The broker repeats refused attempts, so
    // one queued reply would not be enough and the refusal must stand for all of them; the
    // unreadable body arrives as a success and needs queuing once.
    if (reply.body.empty()) {
      tp.http.Always("getproducts.php", reply);
    } else {
      tp.http.Queue("getproducts.php", reply);
    }
    // Called directly and not through Open(), which would wrap the text as a successful reply and
    // run for just 0.3 seconds. The long run leaves time for the refused request to use up its
    // attempts.
    convasswitcher::myself->ShowMyCars();
    RunFor(200);
    EXPECT_EQ(Find("CarPlateTitleField")->FieldText(), "");
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "2222222"}));
    EXPECT_FALSE(Shown("carstock/emptylist"));
    // Leaves a readable standing answer behind, so a request made after the round does not meet
    // the refusal.
    tp.http.Always("getproducts.php", ScriptedReply::Ok(Stock({Car("1111111"), Car("2222222")})));
  }
}

// A load that fails says so on the list itself, which covers the main
// canvas and its error screens: first with nothing to show (neither rows nor
// the empty-list notice), then over the rows kept from an earlier load. The
// next load takes the banner away.
TEST_F(CarStockTest, AFailedLoadSaysSoOnTheListOverTheKeptRows) {
  struct Case {
    ScriptedReply reply;
    const char* key;
  };
  const Case cases[] = {
      {ScriptedReply::Refused(), "FAIL_UNREACH"},
      {ScriptedReply::Ok("not json"), "FAIL_UNKNOW"},
      {ScriptedReply::Ok(R"({"code":"OK","products":{"a":1}})"), "FAIL_UNKNOW"},
      {ScriptedReply::Ok(R"({"code":"FAIL_0003","message":"not this session's company"})"), "FAIL_UNKNOW"},
  };
  SceneObject* label = Find("carstock/listerror/Text");
  ASSERT_NE(label, nullptr);
  const auto open_failing = [&](const Case& c) {
    tp.http.Always("getproducts.php", c.reply);
    convasswitcher::myself->ShowMyCars();
    // A refused connection: every attempt of the broker, then the banner.
    EXPECT_TRUE(RunUntilShown("carstock/listerror", 400));
    // The key's text in display order, as the label keeps it (without the last line break).
    std::string text = localization::GetTextWithKeyMultiLines(c.key, label);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(label->text(), text);
    EXPECT_FALSE(Shown("errorscreennetwork"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    open_failing(c);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Shown("carstock/emptylist"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    tp.http.Always("getproducts.php", ScriptedReply::Ok(Stock({DefaultRecord(), Car("1111111")})));
    convasswitcher::myself->ShowMyCars();
    RunFor(0.3);
    EXPECT_FALSE(Shown("carstock/listerror"));
    ASSERT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
    open_failing(c);
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
  }
}

TEST_F(CarStockTest, TheRowButtonsPutTheRowsPlateIntoThePlateInputAndReturnToTheMainCanvas) {
  for (const char* button : {"iconedit", "icondelete"}) {
    SCOPED_TRACE(button);
    Open(Stock({Car("1111111"), Car("2222222")}));
    ASSERT_EQ(Rows().size(), 2u);
    // The second row is clicked, so a handler that took the first row's plate would be noticed.
    EXPECT_TRUE(app->scene().Click(*Rows()[1]->FindInChildren(button)));
    EXPECT_EQ(Find("PlateNumber")->FieldText(), "2222222");
    EXPECT_FALSE(Find("CanvasFront")->canvas_enabled);
    EXPECT_TRUE(Find("Canvas")->canvas_enabled);
    // Undoes the round: with the plate still in the input, the second button would pass without
    // having done anything. Hiding the list makes the next Open start from a closed one.
    Find("PlateNumber")->SetFieldTextQuiet("");
    carstock::myself->object().SetShown(false);
  }
}

TEST_F(CarStockTest, EditingARowOpensTheEditorWithThatVehiclesOwnRecord) {
  // An earlier check loaded another vehicle.
  controller->lastloadedproducts = json::array({Car("9999999", {{"category", "earlier"}})});
  Open(Stock({Car("1111111", {{"category", "bus"}}), Car("2222222", {{"category", "truck"}, {"phonenr", "0529999999"}})}));
  app->scene().Click(*Rows()[1]->FindInChildren("iconedit"));
  EXPECT_TRUE(Shown("fleetscreen"));
  EXPECT_EQ(Find("EditPlate")->FieldText(), "2222222");
  EXPECT_EQ(Find("EditCategory")->FieldText(), "truck");
  EXPECT_EQ(Find("EditPhone")->FieldText(), "0529999999");
}

TEST_F(CarStockTest, DeletingARowAsksForConfirmationOfThatPlate) {
  Open(Stock({Car("1111111"), Car("2222222")}));
  app->scene().Click(*Rows()[0]->FindInChildren("icondelete"));
  EXPECT_TRUE(Shown("popup"));
  EXPECT_EQ(controller->popuptype, 1);
  // The plate is searched for within the text, so the wording around it may change. The test stops
  // at the question and does not confirm the deletion.
  EXPECT_NE(Find("popuptext")->text().find("1111111"), std::string::npos);
}

TEST_F(CarStockTest, TheFleetMenuEntriesOpenTheListsAndCloseTheMenu) {
  // Queued before the click, because the menu entry itself sends the request; Open() is not used
  // here, as the way through the menu is what is tested.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(Stock({Car("1111111")})));
  app->scene().Click(*Find("menubutton"));
  ASSERT_TRUE(Shown("topmenu_fleet"));
  app->scene().Click(*Find("carstockbutton"));
  RunFor(0.3);
  EXPECT_FALSE(Shown("topmenu_fleet"));
  EXPECT_TRUE(Shown("carstock"));
  EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
  tp.http.Queue("getservices.php", ScriptedReply::Ok(R"({"code":"OK","services":[]})"));
  app->scene().Click(*Find("menubutton"));
  app->scene().Click(*Find("washhistorybutton"));
  RunFor(0.3);
  EXPECT_FALSE(Shown("topmenu_fleet"));
  // The car list was not closed by hand, so opening the wash history has to hide it.
  EXPECT_FALSE(Shown("carstock"));
  EXPECT_TRUE(Shown("washhistory"));
  EXPECT_NE(LastSent("getservices.php"), nullptr);
}

TEST_F(CarStockTest, AddingAPlateExplainsItOnTheMainScreen) {
  Open(Stock({Car("1111111")}));
  app->scene().Click(*Find("addnewplate"));
  EXPECT_TRUE(Shown("howtoaddplate"));
  // The list's close button is not clicked, so the entry has to switch the canvases back itself
  // before the explanation can be seen.
  EXPECT_TRUE(Find("Canvas")->canvas_enabled);
  EXPECT_FALSE(Find("CanvasFront")->canvas_enabled);
}

TEST_F(CarStockTest, CodesGiveTheirRawTexts) {
  struct Case {
    const char* code;
    std::string type, service;
  };
  // These are plain lookups without the defaults that rows apply to zero. The two tables part at
  // "0": as a type it reads like "1", as a service it has no text. "5" and the empty code have
  // none in either.
  const Case cases[] = {
      {"-1", "None", "None"},
      {"0", localization::GetTextWithKeyOnly("PERSO"), ""},
      {"1", localization::GetTextWithKeyOnly("PERSO"), localization::GetTextWithKeyOnly("SERVICE1")},
      {"2", localization::GetTextWithKeyOnly("4X4"), localization::GetTextWithKeyOnly("SERVICE2")},
      {"3", localization::GetTextWithKeyOnly("MINIVAN"), localization::GetTextWithKeyOnly("SERVICE3")},
      {"4", localization::GetTextWithKeyOnly("BIGCOMMERCIAL"), localization::GetTextWithKeyOnly("SERVICE4")},
      {"5", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(carstock::GetTypeString(c.code), c.type) << c.code;
    EXPECT_EQ(carstock::GetServiceString(c.code), c.service) << c.code;
  }
  // If a key had no text, both sides of a comparison could be empty and still agree; this shows
  // that at least this key has one.
  EXPECT_FALSE(localization::GetTextWithKeyOnly("MINIVAN").empty());
}

}  // namespace
}  // namespace zw
