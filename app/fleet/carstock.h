// The car stock list of a fleet company: loads the company's products and
// builds one row per vehicle from the row template "carbar", filtered by the
// plate typed into "CarPlateTitleField". The company's default product is
// never a row; its values stand in for a vehicle's "0" type, service and
// maximum.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "fleet/list_screen.h"
#include "platform/component_registry.h"
#include "platform/task.h"

namespace zw {

class SceneObject;

class carstock : public ListScreen<carstock> {
  ZW_COMPONENT("carstock")

 public:
  SceneObject* CarPlateTitleField = nullptr;  // bound at each build
  nlohmann::json injson;                      // the last product list read; null: none yet

  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // Starts `_GetLastCars`.
  void GetLastCars();
  // Asks the server for the company's products. A network failure, a reply
  // that is no JSON object, a refusal or a reply without a "products" list
  // keeps the rows and `injson` as they are, under the banner "listerror".
  Task<> _GetLastCars();
  // Rebuilds every row from `injson` (nothing when there is none yet).
  void Display();
  // Explains on the main screen how to add a plate, and goes back there.
  void ClickAddNewPlate();

  static std::string GetTypeString(const std::string& pp);
  static std::string GetServiceString(const std::string& pp);

  // The plate filter that ListScreen clears.
  SceneObject* FilterField() const { return CarPlateTitleField; }
};

}  // namespace zw
