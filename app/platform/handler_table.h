// A component's table from handler name to member function, so that the
// screen description binds buttons and fields by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zw {

class Component;
class SceneObject;

// What an event hands its handler: the fixed text of the binding, the
// field's text, the drop-down's index or the toggle's state.
struct HandlerArgs {
  std::string argument;
  std::string text;
  int index = 0;
  bool flag = false;
  SceneObject* sender = nullptr;
};

using HandlerFunction = std::function<void(Component&, const HandlerArgs&)>;

class HandlerTable {
 public:
  template <typename T>
  HandlerTable& Add(std::string name, void (T::*method)()) {
    entries_[std::move(name)] = [method](Component& c, const HandlerArgs&) {
      (static_cast<T&>(c).*method)();
    };
    return *this;
  }
  template <typename T>
  HandlerTable& Add(std::string name, void (T::*method)(const HandlerArgs&)) {
    entries_[std::move(name)] = [method](Component& c, const HandlerArgs& args) {
      (static_cast<T&>(c).*method)(args);
    };
    return *this;
  }

  const HandlerFunction* Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, HandlerFunction>& entries() const { return entries_; }

 private:
  std::map<std::string, HandlerFunction> entries_;
};

}  // namespace zw
