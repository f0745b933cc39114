// The layout rules of the shipped screen description that a phone in
// portrait needs: list columns side by side within 1080 units, their header
// captions above them in one font size, row actions a finger can hit, and
// placeholders of the right-to-left screens on the right.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/localization.h"
#include "platform/desktop/ttf_measurer.h"
#include "test_platform.h"

namespace zw {
namespace {

using nlohmann::json;

json Screen() {
  std::ifstream file(std::string(ZW_RESOURCE_DIR) + "/screen.json");
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

const json* Named(const json& o, const std::string& name) {
  if (o.value("name", "") == name) return &o;
  if (!o.contains("children")) return nullptr;
  for (const auto& c : o["children"]) {
    if (const json* found = Named(c, name)) return found;
  }
  return nullptr;
}
const json* NamedOnScreen(const json& screen, const std::string& name) {
  for (const auto& top : screen["objects"]) {
    if (const json* found = Named(top, name)) return found;
  }
  return nullptr;
}

struct Box {
  float x, w, h;
};
Box BoxOf(const json& o) { return {o["rect"][0].get<float>(), o["rect"][2].get<float>(), o["rect"][3].get<float>()}; }

constexpr float kScreenWidth = 1080;
constexpr float kFinger = 48;

// Lines the words of `text` take in `width` at the size, filled greedily.
int LinesOf(const TextMeasurer& m, const std::string& text, float width, int size) {
  int lines = 1;
  std::string line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (line.empty() || m.PreferredWidth(longer, size, false) <= width) {
      line = longer;
    } else {
      ++lines;
      line = word;
    }
  }
  return lines;
}

TEST(ScreenLayoutTest, ListColumnsFitAPortraitPhoneUnderCaptionsOfOneSize) {
  testing::TestPlatform platform;  // the shipped Hebrew texts
  localization::ResetForNewRun();
  localization::mylanguage = Language::Hebrew;
  std::string error;
  const auto measurer = TtfMeasurer::Open(TtfMeasurer::FindFont("DejaVu Sans"), "", error);
  ASSERT_NE(measurer, nullptr) << error;
  const json screen = Screen();
  ASSERT_FALSE(screen.is_discarded());
  struct List {
    const char* row_template;
    const char* container;
    const char* header;
    std::map<std::string, std::string> caption_of_cell;
    std::vector<std::string> actions;
  } lists[] = {
      {"carbar", "CarbarContent", "carstockcolumns",
       {{"CarCarNumber", "carnumbercaption"}, {"CarPlate", "carplatecaption"}, {"CarCarType", "cartypecaption"},
        {"CarServiceType", "carservicecaption"}, {"CarNumber", "carwashescaption"}, {"CarCategory", "carcategorycaption"}},
       {"iconedit", "icondelete"}},
      {"historybar", "HistorybarContent", "washhistorycolumns",
       {{"HistoryDate", "historydatecaption"}, {"HistoryPlate", "historyplatecaption"},
        {"HistoryWashType", "historywashtypecaption"}, {"HistoryCarType", "historycartypecaption"},
        {"HistoryServiceProvider", "historyprovidercaption"}},
       {}},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.row_template);
    const json& row = screen["templates"][list.row_template];
    const json* container = NamedOnScreen(screen, list.container);
    const json* header = NamedOnScreen(screen, list.header);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(header, nullptr);
    const Box row_box = BoxOf(row);
    EXPECT_LE(BoxOf(*container).x + row_box.w, kScreenWidth);
    EXPECT_LE(BoxOf(*header).x + BoxOf(*header).w, kScreenWidth);
    // The cells lie side by side within the row, none over another.
    std::vector<Box> cells;
    for (const auto& cell : row["children"]) cells.push_back(BoxOf(cell));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_GE(cells[i].x, 0);
      EXPECT_LE(cells[i].x + cells[i].w, row_box.w);
      for (std::size_t j = i + 1; j < cells.size(); ++j) {
        EXPECT_TRUE(cells[i].x + cells[i].w <= cells[j].x || cells[j].x + cells[j].w <= cells[i].x)
            << row["children"][i]["name"] << " and " << row["children"][j]["name"] << " overlap";
      }
    }
    // Each caption stands over its column, and all are in one font size.
    std::set<int> caption_sizes;
    for (const auto& [cell_name, caption_name] : list.caption_of_cell) {
      const json* cell = Named(row, cell_name);
      const json* caption = Named(*header, caption_name);
      ASSERT_NE(cell, nullptr) << cell_name;
      ASSERT_NE(caption, nullptr) << caption_name;
      EXPECT_EQ(BoxOf(*cell).x, BoxOf(*caption).x) << caption_name;
      EXPECT_EQ(BoxOf(*cell).w, BoxOf(*caption).w) << caption_name;
      caption_sizes.insert(caption->value("fontSize", 40));
      // The caption fits its column, so no caption is drawn smaller than the others.
      std::string text = caption->value("text", "");
      for (const auto& c : caption->value("components", json::array())) {
        if (c.value("class", "") == "localization") text = localization::GetTextWithKeyOnly(c.value("thiskey", ""));
      }
      EXPECT_LE(measurer->PreferredWidth(text, caption->value("fontSize", 40), caption->value("bold", false)),
                BoxOf(*caption).w)
          << caption_name << " \"" << text << "\"";
    }
    // The names of the vehicle types and services take at most two lines of their cells.
    for (const auto& [cell_name, keys] : std::map<std::string, std::vector<const char*>>{
             {"CarCarType", {"PERSO", "4X4", "MINIVAN", "BIGCOMMERCIAL"}},
             {"HistoryCarType", {"PERSO", "4X4", "MINIVAN", "BIGCOMMERCIAL"}},
             {"CarServiceType", {"SERVICE1", "SERVICE2", "SERVICE3", "SERVICE4"}},
             {"HistoryWashType", {"SERVICE1", "SERVICE2", "SERVICE3", "SERVICE4"}}}) {
      const json* cell = Named(row, cell_name);
      if (!cell) continue;
      const int size = (*cell)["children"][0].value("fontSize", 40);
      for (const char* key : keys) {
        const std::string name = localization::GetTextWithKeyOnly(key);
        EXPECT_LE(LinesOf(*measurer, name, BoxOf(*cell).w - 12, size), 2) << cell_name << " \"" << name << "\"";
      }
    }
    EXPECT_EQ(caption_sizes.size(), 1u) << "the captions differ in size";
    for (const std::string& action : list.actions) {
      const json* a = Named(row, action);
      ASSERT_NE(a, nullptr) << action;
      EXPECT_GE(BoxOf(*a).w, kFinger) << action;
      EXPECT_GE(BoxOf(*a).h, kFinger) << action;
    }
  }
  localization::ResetForNewRun();
}

// A car stock row's texts fit their cells at the row's font size with room to
// spare on both sides: two-digit row numbers, a free-text category as long as
// "management" and the two actions.
TEST(ScreenLayoutTest, CarStockRowTextsFitTheirCellsWithinPadding) {
  testing::TestPlatform platform;  // the shipped Hebrew texts
  localization::ResetForNewRun();
  localization::mylanguage = Language::Hebrew;
  std::string error;
  const auto measurer = TtfMeasurer::Open(TtfMeasurer::FindFont("DejaVu Sans"), "", error);
  ASSERT_NE(measurer, nullptr) << error;
  const json screen = Screen();
  ASSERT_FALSE(screen.is_discarded());
  const json& row = screen["templates"]["carbar"];
  constexpr float kPadding = 8;
  struct Case {
    const char* cell;
    std::string text;
  } cases[] = {{"CarCarNumber", "88"},
               {"CarCategory", "management"},
               {"iconedit", localization::GetTextWithKeyOnly("EDIT")},
               {"icondelete", localization::GetTextWithKeyOnly("DELETE")}};
  for (const Case& c : cases) {
    const json* cell = Named(row, c.cell);
    ASSERT_NE(cell, nullptr) << c.cell;
    const json& label = (*cell)["children"][0];
    const json offsets = label.value("offsets", json::array({0, 0, 0, 0}));
    EXPECT_GE(offsets[0].get<float>(), kPadding) << c.cell;
    EXPECT_LE(offsets[2].get<float>(), -kPadding) << c.cell;
    const float inner = BoxOf(*cell).w - offsets[0].get<float>() + offsets[2].get<float>();
    EXPECT_LE(measurer->PreferredWidth(c.text, label.value("fontSize", 40), label.value("bold", false)), inner)
        << c.cell << " \"" << c.text << "\"";
  }
  localization::ResetForNewRun();
}

void CollectLeftPlaceholders(const json& o, const std::string& path, std::vector<std::string>& out) {
  if (o.value("name", "") == "Placeholder" && o.value("align", "") == "left") out.push_back(path);
  for (const auto& c : o.value("children", json::array())) {
    CollectLeftPlaceholders(c, path + "/" + c.value("name", "?"), out);
  }
}

TEST(ScreenLayoutTest, NoPlaceholderSitsAtTheLeftOfItsRightToLeftField) {
  const json screen = Screen();
  ASSERT_FALSE(screen.is_discarded());
  std::vector<std::string> left;
  for (const auto& top : screen["objects"]) CollectLeftPlaceholders(top, top.value("name", "?"), left);
  for (const auto& [name, t] : screen["templates"].items()) CollectLeftPlaceholders(t, name, left);
  EXPECT_EQ(left, std::vector<std::string>{});
}

// The wait text over the login screen sits in the gap between the password
// row and the login button, touching neither.
TEST(ScreenLayoutTest, TheLoginWaitTextLiesClearOfTheLoginControls) {
  const json screen = Screen();
  ASSERT_FALSE(screen.is_discarded());
  const json* wait = NamedOnScreen(screen, "bigmasktext");
  ASSERT_NE(wait, nullptr);
  const float top = (*wait)["rect"][1].get<float>(), bottom = top + (*wait)["rect"][3].get<float>();
  for (const char* name : {"loginpasswordrow", "loginbutton"}) {
    const json* control = NamedOnScreen(screen, name);
    ASSERT_NE(control, nullptr) << name;
    const float control_top = (*control)["rect"][1].get<float>();
    const float control_bottom = control_top + (*control)["rect"][3].get<float>();
    EXPECT_TRUE(bottom <= control_top || top >= control_bottom) << name;
  }
}

}  // namespace
}  // namespace zw
