// The wash history list on the shipped screen against a scripted server: the
// request, rows built three per frame, the dates, codes and colours, the plate
// filter and its restart of a build, empty and unreadable replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fleet/convasswitcher.h"
#include "fleet/washhistory.h"
#include "foundation/localization.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

using nlohmann::json;

// A wash record as the reply carries it, with every value a text. Only the plate and the date vary
// by argument; a test that needs another code overwrites the key afterwards.
json Wash(const std::string& plate, const std::string& date = "2023-11-09 08:05:00") {
  return {{"serviceid", "1"},         {"creationdate", date},     {"servicetype", "2"},
          {"producttype", "3"},       {"productidentifier", plate}, {"serviceprovidername", "Shine"},
          {"inputtype", "manu"},      {"gift", "0"}};
}
// Wraps the records in a successful reply. An empty vector still gives a "services" array with
// nothing in it, which is a valid empty history and not an unreadable reply.
std::string History(const std::vector<json>& services) {
  return json{{"code", "OK"}, {"services", services}}.dump();
}
// Plates step by 11 from 1000000, so Washes(9) ends at 1000088. None of those nine contains "12",
// which the filter test relies on.
std::vector<json> Washes(int n) {
  std::vector<json> all;
  for (int i = 0; i < n; ++i) all.push_back(Wash(std::to_string(1000000 + i * 11)));
  return all;
}

// The cell colour expected in the second row; the first and third rows must differ from it.
constexpr Rgba kWhite{255, 255, 255, 255};

class WashHistoryTest : public testing::WashStationTest {
 protected:
  // StartLoggedIn makes fatal assertions of its own, and those return only from that function. The
  // wrapper ends the setup here as well when the login fails.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type0")); }

  // Opens the list with `reply` and runs until the rows are complete.
  void Open(const std::string& reply) {
    // The reply is queued before ShowWashes so that it is waiting when the request goes out. Half
    // a second covers the reply and the frame-by-frame build; a test that looks at a half-built
    // list must queue and show by itself.
    tp.http.Queue("getservices.php", ScriptedReply::Ok(reply));
    ASSERT_NE(convasswitcher::myself, nullptr);
    convasswitcher::myself->ShowWashes();
    RunFor(0.5);
  }
  // The live rows in display order. Destroyed objects can still be among the children, so they are
  // skipped; otherwise rows of a build already thrown away would be counted.
  std::vector<SceneObject*> Rows() {
    std::vector<SceneObject*> rows;
    for (const auto& c : Find("HistorybarContent")->children()) {
      if (!c->destroyed() && c->FindComponent("HistoryBar")) rows.push_back(c.get());
    }
    return rows;
  }
  // A cell's text sits on its "Text" child, while the colour checked further down sits on the cell
  // object itself.
  static std::string Cell(SceneObject* row, const char* cell) {
    return row->FindInChildren(cell)->FindInChildren("Text")->text();
  }
  std::vector<std::string> Plates() {
    std::vector<std::string> plates;
    for (SceneObject* r : Rows()) plates.push_back(Cell(r, "HistoryPlate"));
    return plates;
  }
  // Frames until the reply has been read and the first rows exist.
  void UntilFirstRows() {
    // Stops at the first frame that has rows, while the build is still under way. The limit of 120
    // frames keeps a missing reply from hanging the test, so callers check the row count
    // themselves.
    for (int i = 0; i < 120 && Rows().empty(); ++i) Frame();
  }
};

TEST_F(WashHistoryTest, ShowingTheListAsksForTheCompanysWashesAndSwitchesCanvases) {
  Open(History({Wash("1234567")}));
  EXPECT_TRUE(Shown("washhistory"));
  EXPECT_FALSE(Shown("carstock"));
  EXPECT_TRUE(Find("CanvasFront")->canvas_enabled);
  EXPECT_FALSE(Find("Canvas")->canvas_enabled);
  const SentRequest* sent = LastSent("getservices.php");
  ASSERT_NE(sent, nullptr);
  // Compares the whole list of names in the order sent, so an added, missing or reordered form
  // field fails here.
  EXPECT_EQ(FieldNames(*sent), (std::vector<std::string>{"finger", "command", "companyid"}));
  EXPECT_EQ(sent->Field("command"), "type0");
  EXPECT_EQ(sent->Field("companyid"), cameracode::serviceprovider);

  app->scene().Click(*Find("washhistoryclose"));
  EXPECT_FALSE(Shown("washhistory"));
  EXPECT_TRUE(Find("Canvas")->canvas_enabled);
  EXPECT_FALSE(Find("CanvasFront")->canvas_enabled);
}

// Three rows a frame: 3, then 6, then the one left over makes 7. The last frame checks that a
// finished build adds nothing more.
TEST_F(WashHistoryTest, SevenWashesAreBuiltOverThreeFrames) {
  tp.http.Queue("getservices.php", ScriptedReply::Ok(History(Washes(7))));
  convasswitcher::myself->ShowWashes();
  UntilFirstRows();
  EXPECT_EQ(Rows().size(), 3u);
  Frame();
  EXPECT_EQ(Rows().size(), 6u);
  Frame();
  EXPECT_EQ(Rows().size(), 7u);
  Frame();
  EXPECT_EQ(Rows().size(), 7u);
  EXPECT_FALSE(Shown("washhistory/emptylist"));
}

TEST_F(WashHistoryTest, ARowShowsTheDateDayFirstTheCodesThePlateAndTheStation) {
  json odd = Wash("7654321", "2024-01-02 23:59:59");
  odd["servicetype"] = "0";
  odd["producttype"] = "-1";
  // The odd record goes in the middle, so the same three rows also show the colours alternating.
  Open(History({Wash("1234567"), odd, Wash("5555555")}));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Cell(rows[0], "HistoryDate"), "09/11/2023 08:05:00");
  EXPECT_EQ(Cell(rows[1], "HistoryDate"), "02/01/2024 23:59:59");
  EXPECT_EQ(Cell(rows[0], "HistoryPlate"), "1234567");
  EXPECT_EQ(Cell(rows[0], "HistoryServiceProvider"), "Shine");
  EXPECT_FALSE(Cell(rows[0], "HistoryWashType").empty());
  EXPECT_FALSE(Cell(rows[0], "HistoryCarType").empty());
  EXPECT_EQ(rows[0]->FindInChildren("HistoryWashType")->FindInChildren("Text")->label.align, TextAlign::MiddleCenter);
  // No default stands in: "0" is no service, "-1" is None.
  EXPECT_EQ(Cell(rows[1], "HistoryWashType"), "");
  EXPECT_EQ(Cell(rows[1], "HistoryCarType"), "None");
  for (const char* cell : {"HistoryDate", "HistoryWashType", "HistoryCarType", "HistoryPlate",
                           "HistoryServiceProvider"}) {
    EXPECT_NE(rows[0]->FindInChildren(cell)->color, kWhite) << cell;
    EXPECT_EQ(rows[1]->FindInChildren(cell)->color, kWhite) << cell;
    EXPECT_NE(rows[2]->FindInChildren(cell)->color, kWhite) << cell;
  }
}

TEST_F(WashHistoryTest, AnEmptyHistoryOrAFilterThatMatchesNothingLeavesOnlyTheNotice) {
  Open(History({}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown("washhistory/emptylist"));
  Open(History({Wash("1234567")}));
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_FALSE(Shown("washhistory/emptylist"));
  // "999" occurs nowhere in 1234567, so the filter leaves no row although the loaded list is not
  // empty.
  app->scene().TypeInto(*Find("HistoryPlateTitleField"), "999");
  RunFor(0.1);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown("washhistory/emptylist"));
}

TEST_F(WashHistoryTest, TypingDuringABuildRestartsItWithTheNewFilter) {
  std::vector<json> washes = Washes(9);
  // The only two plates containing "12", one at the start and one in the middle, so the filter
  // must match anywhere in the plate. They come last of eleven, and none of the first three rows
  // built survives the filter.
  washes.push_back(Wash("1299999"));
  washes.push_back(Wash("8812000"));
  tp.http.Queue("getservices.php", ScriptedReply::Ok(History(washes)));
  convasswitcher::myself->ShowWashes();
  UntilFirstRows();
  ASSERT_EQ(Rows().size(), 3u);
  // Kept only to compare addresses: the objects may be destroyed by the restart and must not be
  // read through these pointers.
  const std::vector<SceneObject*> first = Rows();
  const size_t requests = SentTo("getservices.php").size();
  app->scene().TypeInto(*Find("HistoryPlateTitleField"), "12");
  RunFor(0.2);
  EXPECT_EQ(Plates(), (std::vector<std::string>{"1299999", "8812000"}));
  for (SceneObject* r : Rows()) EXPECT_EQ(std::count(first.begin(), first.end(), r), 0);
  EXPECT_EQ(SentTo("getservices.php").size(), requests);
  // Counts every live child, not just those with the row component, so anything left behind by the
  // abandoned build shows up.
  size_t children = 0;
  for (const auto& c : Find("HistorybarContent")->children()) children += c->destroyed() ? 0 : 1;
  EXPECT_EQ(children, 2u);
}

TEST_F(WashHistoryTest, ReopeningTheListClearsTheFilterAndAsksAgain) {
  Open(History({Wash("1111111"), Wash("2222222")}));
  app->scene().TypeInto(*Find("HistoryPlateTitleField"), "111");
  RunFor(0.1);
  ASSERT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
  app->scene().Click(*Find("washhistoryclose"));
  // The field is empty right after the close click, before the list is opened again.
  EXPECT_EQ(Find("HistoryPlateTitleField")->FieldText(), "");
  const size_t requests = SentTo("getservices.php").size();
  // 3333333 does not contain "111", so it would be missing if the old filter still applied, and it
  // can only come from the second reply.
  Open(History({Wash("1111111"), Wash("3333333")}));
  EXPECT_EQ(SentTo("getservices.php").size(), requests + 1);
  EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "3333333"}));
}

// Reopening empties the filter; when the reload then fails, the rows are
// rebuilt from the kept list under the empty filter, never left filtered.
TEST_F(WashHistoryTest, AFailedReloadRebuildsTheKeptListUnderTheEmptiedFilter) {
  for (const ScriptedReply& reply : {ScriptedReply::Ok("<html>"), ScriptedReply::Refused()}) {
    SCOPED_TRACE(reply.body);
    Open(History({Wash("1111111"), Wash("2222222")}));
    app->scene().TypeInto(*Find("HistoryPlateTitleField"), "111");
    RunFor(0.1);
    ASSERT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
    app->scene().Click(*Find("washhistoryclose"));
    // The refused reply is the one with an empty body. It is set as a standing answer because a
    // refused connection is tried again, and a queued reply would not cover the later attempts.
    if (reply.body.empty()) {
      tp.http.Always("getservices.php", reply);
    } else {
      tp.http.Queue("getservices.php", reply);
    }
    convasswitcher::myself->ShowWashes();
    RunFor(200);
    EXPECT_EQ(Find("HistoryPlateTitleField")->FieldText(), "");
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "2222222"}));
    // Replaces the standing refusal so that it does not outlive its round.
    tp.http.Always("getservices.php", ScriptedReply::Ok(History({Wash("1111111"), Wash("2222222")})));
  }
}

TEST_F(WashHistoryTest, UnreadableRepliesKeepTheRowsAsTheyWere) {
  Open(History({Wash("1111111"), Wash("2222222")}));
  ASSERT_EQ(Rows().size(), 2u);
  // In order: no connection, text that is not JSON, an empty body, JSON that is not an object, a
  // failure code, and "services" as an object instead of an array.
  const std::vector<ScriptedReply> replies = {
      ScriptedReply::Refused(),
      ScriptedReply::Ok("<html>"),
      ScriptedReply::Ok(""),
      ScriptedReply::Ok("\"services\""),
      ScriptedReply::Ok(R"({"code":"FAIL_0003","message":"only a fleet has a wash history"})"),
      ScriptedReply::Ok(R"({"code":"OK","services":{"a":1}})"),
  };
  for (const ScriptedReply& reply : replies) {
    SCOPED_TRACE(reply.body);
    tp.http.Queue("getservices.php", reply);
    convasswitcher::myself->ShowWashes();
    RunFor(2);
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111", "2222222"}));
  }
  // Records of the wrong shape are passed over; a date without a time still shows.
  Open(json{{"code", "OK"},
            {"services", json::array({7, nullptr, json{{"productidentifier", 333}, {"creationdate", "2023-11-09"}}})}}
           .dump());
  // The 7 and the null are skipped, and the plate sent as the number 333 is shown as text.
  EXPECT_EQ(Plates(), (std::vector<std::string>{"333"}));
  // The space between date and time stays when there is no time, so the text ends in a blank.
  EXPECT_EQ(Cell(Rows()[0], "HistoryDate"), "09/11/2023 ");
}

// A load that fails says so on the list itself, which covers the main
// canvas and its error screens: first with nothing to show (neither rows nor
// the empty-list notice), then over the rows kept from an earlier load. The
// next load takes the banner away.
TEST_F(WashHistoryTest, AFailedLoadSaysSoOnTheListOverTheKeptRows) {
  struct Case {
    ScriptedReply reply;
    const char* key;
  };
  // Only a refused connection has its own text. The failure code and message sent by the server
  // are not shown; that case gets the same text as an unreadable reply.
  const Case cases[] = {
      {ScriptedReply::Refused(), "FAIL_UNREACH"},
      {ScriptedReply::Ok("<html>"), "FAIL_UNKNOW"},
      {ScriptedReply::Ok(R"({"code":"OK","services":{"a":1}})"), "FAIL_UNKNOW"},
      {ScriptedReply::Ok(R"({"code":"FAIL_0003","message":"only a fleet has a wash history"})"), "FAIL_UNKNOW"},
  };
  SceneObject* label = Find("washhistory/listerror/Text");
  ASSERT_NE(label, nullptr);
  const auto open_failing = [&](const Case& c) {
    tp.http.Always("getservices.php", c.reply);
    convasswitcher::myself->ShowWashes();
    // A refused connection: every attempt of the broker, then the banner.
    EXPECT_TRUE(RunUntilShown("washhistory/listerror", 400));
    // The key's text in display order, as the label keeps it (without the last line break).
    std::string text = localization::GetTextWithKeyMultiLines(c.key, label);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(label->text(), text);
    EXPECT_FALSE(Shown("washhistory/historywait"));
    EXPECT_FALSE(Shown("errorscreennetwork"));
  };
  // This round must come before the one below: no load has succeeded yet, so there are no kept
  // rows to show under the banner.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    open_failing(c);
    // Gives rows or the empty-list notice time to appear wrongly after the banner.
    RunFor(0.2);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Shown("washhistory/emptylist"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    // Each round starts with a good load, which proves that the previous round's banner goes away
    // and puts back the row the next failure must keep.
    tp.http.Always("getservices.php", ScriptedReply::Ok(History({Wash("1111111")})));
    convasswitcher::myself->ShowWashes();
    RunFor(0.5);
    EXPECT_FALSE(Shown("washhistory/listerror"));
    ASSERT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
    open_failing(c);
    RunFor(0.2);
    EXPECT_EQ(Plates(), (std::vector<std::string>{"1111111"}));
  }
}

TEST(WashHistoryDateTest, DataInversedPutsTheDayFirst) {
  EXPECT_EQ(washhistory::DataInversed("2023-11-09 08:05:00"), "09/11/2023 08:05:00");
  // With no day in the input its place stays empty but the slash remains, and what follows the
  // space is passed on unchanged.
  EXPECT_EQ(washhistory::DataInversed("2023-1 x"), "/1/2023 x");
}

}  // namespace
}  // namespace zw
