// The wash history list of a fleet company: one row per wash of its vehicles
// from the row template "historybar", filtered by the plate typed into
// "HistoryPlateTitleField". Rows are built by the task `_Display`, at most
// three per frame, so that a long history does not hold up the screen.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fleet/list_screen.h"
#include "platform/component_registry.h"
#include "platform/task.h"

namespace zw {

class SceneObject;

class washhistory : public ListScreen<washhistory> {
  ZW_COMPONENT("washhistory")

 public:
  SceneObject* HistoryPlateTitleField = nullptr;  // bound at each build
  nlohmann::json injson;                          // the last history read; null: none yet

  // Rows created per frame.
  static constexpr int kRowsPerFrame = 3;

  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // Starts `_GetLastServices`.
  void GetLastServices();
  // Asks the server for the company's washes. A network failure, a reply
  // that is no JSON object, a refusal or a reply without a "services" list
  // keeps the rows and `injson` as they are, under the banner "listerror".
  Task<> _GetLastServices();
  // Restarts the row building.
  void Display();
  Task<> _Display();

  // "yyyy-mm-dd hh:mm:ss" as "dd/mm/yyyy hh:mm:ss", pieces copied unchecked.
  static std::string DataInversed(std::string_view d);
  static std::string GetTypeString(const std::string& pp);
  static std::string GetServiceString(const std::string& pp);

  // The plate filter that ListScreen clears.
  SceneObject* FilterField() const { return HistoryPlateTitleField; }
};

}  // namespace zw
