// Every object of the shipped screen description that names a handler,
// tapped through the application's window on a display (the virtual one of
// the tests, Xvfb).
//
// One table, read from the description itself, so that a new handler is in
// it the day it is written: each object with the events it binds, the row
// templates' objects among them, instantiated in their lists. Each row shows
// the object on its screen (its parents shown, whatever is drawn above it on
// the way up hidden), puts a tap at its centre on the window's event queue
// and checks that the scene called the object's own handler for it; a field
// then takes typed text and Enter, a drop-down a choice from its open list.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "controller_fixture.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/ttf_measurer.h"

namespace zw::testing {
namespace {

// One object of the description and the events it binds ("onClick": "class.Handler").
struct HandlerRow {
  std::string path;       // names from the top of the screen, or from the template's row
  std::string templ;      // the row template it belongs to; empty for the screen's own objects
  std::map<std::string, std::string> calls;
};

std::string CallOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.contains("call") && v["call"].is_string()) return v["call"].get<std::string>();
  return "";
}

void Collect(const nlohmann::json& o, const std::string& path, const std::string& templ, std::vector<HandlerRow>& out) {
  if (!o.is_object()) return;
  HandlerRow row{path, templ, {}};
  for (const char* key : {"onClick", "onValueChanged", "onEndEdit", "onSelect"}) {
    if (o.contains(key)) row.calls[key] = CallOf(o[key]);
  }
  if (!row.calls.empty()) out.push_back(row);
  if (!o.contains("children")) return;
  for (const auto& child : o["children"]) {
    if (child.is_object() && child.contains("name")) Collect(child, path + "/" + child["name"].get<std::string>(), templ, out);
  }
}

std::vector<HandlerRow> HandlerTableOfTheScreen() {
  std::ifstream file(std::string(ZW_RESOURCE_DIR) + "/screen.json");
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json d = nlohmann::json::parse(text.str(), nullptr, false);
  std::vector<HandlerRow> rows;
  if (d.is_discarded()) return rows;
  for (const auto& top : d["objects"]) Collect(top, top["name"].get<std::string>(), "", rows);
  if (d.contains("templates")) {
    for (const auto& [name, t] : d["templates"].items()) {
      // A row's own name is not part of the paths under it.
      for (const auto& child : t.value("children", nlohmann::json::array())) {
        Collect(child, child["name"].get<std::string>(), name, rows);
      }
      HandlerRow self{"", name, {}};
      for (const char* key : {"onClick"}) {
        if (t.contains(key)) self.calls[key] = CallOf(t[key]);
      }
      if (!self.calls.empty()) rows.push_back(self);
    }
  }
  return rows;
}

// The list each row template is instantiated in.
const std::map<std::string, std::string>& ListOfTemplate() {
  static const std::map<std::string, std::string> lists = {
      {"carbar", "CarbarContent"}, {"historybar", "HistorybarContent"}, {"washline", "linescroll/Content"}};
  return lists;
}

struct Call {
  std::string handler;  // "class.Handler"
  const SceneObject* sender;
};

class WindowHandlersTest : public ControllerTest {
 protected:
  void SetUp() override {
    StartApp();
    SdlWindowOptions options;
    options.width = 540;
    options.height = 960;
    options.font_path = TtfMeasurer::FindFont("DejaVu Sans");
    std::string error;
    window = SdlWindow::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    window->Attach(app->scene(), &tp.resources);
    app->scene().on_invoke = [this](const HandlerRef& ref, const SceneObject* sender) {
      calls.push_back({ref.component + "." + ref.handler, sender});
    };
  }
  void TearDown() override {
    if (app) app->scene().on_invoke = nullptr;
    window.reset();
  }

  // Shows the object on its screen: it and its parents shown, their canvas
  // switched on, and what is drawn after each of them (above it) hidden.
  void Reveal(SceneObject& object) {
    for (SceneObject* at = &object; at && at != &app->scene().root(); at = at->parent()) {
      Show(*at, true);
      if (at->kind() == ObjectKind::Canvas && !at->canvas_enabled) {
        at->canvas_enabled = true;
        switched_on_.push_back(at);
      }
      bool above = false;
      for (const auto& sibling : at->parent()->children()) {
        if (sibling.get() == at) above = true;
        else if (above) Show(*sibling, false);
      }
    }
    if (!object.interactable) {
      object.interactable = true;
      made_interactable_.push_back(&object);
    }
  }
  void Show(SceneObject& o, bool shown) {
    if (o.shown() == shown) return;
    changed_.push_back({&o, o.shown()});
    o.SetShown(shown);
  }
  // Puts back what Reveal changed, last change first.
  void Restore() {
    app->scene().EndEdit();
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) {
      if (InTree(app->scene(), it->first)) it->first->SetShown(it->second);
    }
    for (SceneObject* c : switched_on_) c->canvas_enabled = false;
    for (SceneObject* o : made_interactable_) {
      if (InTree(app->scene(), o)) o->interactable = false;
    }
    changed_.clear();
    switched_on_.clear();
    made_interactable_.clear();
  }

  // A press and a release of the primary button at a layout point, as the window gets them.
  void PushTapAt(Vec2 layout) {
    const Vec2 at = window->view().ToPixels(layout);
    for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = int(at.x);
      e.button.y = int(at.y);
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
  }
  void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The window handles its queue; the calls made meanwhile.
  std::vector<Call> Pump() {
    calls.clear();
    window->PumpEvents();
    return calls;
  }
  static bool Called(const std::vector<Call>& got, const std::string& handler, const SceneObject* sender) {
    for (const Call& c : got) {
      if (c.handler == handler && c.sender == sender) return true;
    }
    return false;
  }
  static std::string Said(const std::vector<Call>& got) {
    std::string s;
    for (const Call& c : got) s += (s.empty() ? "" : ", ") + c.handler + " from " + (c.sender ? c.sender->name() : "?");
    return s.empty() ? "nothing" : s;
  }

  SceneObject* Locate(const HandlerRow& row) {
    if (row.templ.empty()) return app->scene().FindPath(row.path);
    auto list = ListOfTemplate().find(row.templ);
    if (list == ListOfTemplate().end()) return nullptr;
    SceneObject* content = app->scene().FindPath(list->second);
    if (!content) return nullptr;
    SceneObject* instance = app->scene().Instantiate(row.templ, *content);
    if (!instance) return nullptr;
    return row.path.empty() ? instance : instance->FindPath(row.path);
  }

  std::vector<Call> calls;
  std::unique_ptr<SdlWindow> window;

 private:
  std::vector<std::pair<SceneObject*, bool>> changed_;
  std::vector<SceneObject*> switched_on_;
  std::vector<SceneObject*> made_interactable_;
};

TEST_F(WindowHandlersTest, EveryObjectWithAHandlerTakesATapInTheWindow) {
  const std::vector<HandlerRow> table = HandlerTableOfTheScreen();
  ASSERT_FALSE(table.empty()) << "the screen description was not read";
  for (const HandlerRow& row : table) {
    const std::string where = (row.templ.empty() ? "" : row.templ + " row: ") + row.path;
    SCOPED_TRACE(where);
    SceneObject* o = Locate(row);
    ASSERT_NE(o, nullptr) << "not found in the scene";
    Reveal(*o);
    if (o->kind() == ObjectKind::Dropdown && o->dropdown.options.empty()) {
      o->AddOption("A");  // entries come from the server; the list opens only with some
      o->AddOption("B");
    }
    window->Draw();
    const ScreenRect r = o->ResolvedRect();
    ASSERT_GT(r.w, 0);
    ASSERT_GT(r.h, 0);
    ASSERT_TRUE(window->PushTap(*o));
    std::vector<Call> got = Pump();
    switch (o->kind()) {
      case ObjectKind::InputField: {
        EXPECT_EQ(app->scene().focused(), o) << "the tap did not focus the field";
        if (row.calls.count("onSelect")) EXPECT_TRUE(Called(got, row.calls.at("onSelect"), o)) << Said(got);
        if (row.calls.count("onValueChanged")) {
          window->PushText("1");
          got = Pump();
          EXPECT_TRUE(Called(got, row.calls.at("onValueChanged"), o)) << "typing: " << Said(got);
        }
        if (row.calls.count("onEndEdit")) {
          if (!row.calls.count("onValueChanged")) window->PushText("1");
          PushKey(SDLK_RETURN);
          got = Pump();
          EXPECT_TRUE(Called(got, row.calls.at("onEndEdit"), o)) << "Enter: " << Said(got);
        }
        break;
      }
      case ObjectKind::Dropdown: {
        ASSERT_EQ(window->view().open_dropdown, o) << "the tap did not open the list; " << Said(got);
        const DropdownListLayout list = LayOutDropdownList(window->view(), app->scene(), *o);
        const int entry = o->dropdown.value == 0 ? 1 : 0;
        const ScreenRect at = list.rows.at(std::size_t(entry - list.first));
        PushTapAt({at.x + at.w / 2, at.y + at.h / 2});
        got = Pump();
        EXPECT_EQ(o->dropdown.value, entry);
        EXPECT_TRUE(Called(got, row.calls.at("onValueChanged"), o)) << "choice: " << Said(got);
        break;
      }
      default:
        for (const auto& [event, handler] : row.calls) {
          EXPECT_TRUE(Called(got, handler, o)) << event << " " << handler << " was not called; " << Said(got);
        }
    }
    Restore();
  }
}

}  // namespace
}  // namespace zw::testing
