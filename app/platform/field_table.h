// The fields of a component that the screen description may set, each with
// a typed setter. Object references are resolved by name after the whole
// tree is built.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zw {

class Component;
class SceneObject;

// Resolves an object reference of the description ("name" or "a/b" path),
// looked up first under the component's own object, then in the whole tree.
using ObjectResolver = std::function<SceneObject*(const std::string& reference)>;

// Applies a JSON value to the field; returns an error text, empty on success.
using FieldSetter =
    std::function<std::string(Component&, const nlohmann::json&, const ObjectResolver&)>;

class FieldTable {
 public:
  template <typename T>
  FieldTable& Add(std::string name, bool T::*member) {
    entries_[std::move(name)] = [member](Component& c, const nlohmann::json& v, const ObjectResolver&) {
      if (!v.is_boolean()) return std::string("expects true or false");
      static_cast<T&>(c).*member = v.get<bool>();
      return std::string();
    };
    return *this;
  }
  template <typename T>
  FieldTable& Add(std::string name, int T::*member) {
    entries_[std::move(name)] = [member](Component& c, const nlohmann::json& v, const ObjectResolver&) {
      if (!v.is_number_integer()) return std::string("expects a whole number");
      static_cast<T&>(c).*member = static_cast<int>(v.get<long long>());
      return std::string();
    };
    return *this;
  }
  template <typename T>
  FieldTable& Add(std::string name, float T::*member) {
    entries_[std::move(name)] = [member](Component& c, const nlohmann::json& v, const ObjectResolver&) {
      if (!v.is_number()) return std::string("expects a number");
      static_cast<T&>(c).*member = v.get<float>();
      return std::string();
    };
    return *this;
  }
  template <typename T>
  FieldTable& Add(std::string name, std::string T::*member) {
    entries_[std::move(name)] = [member](Component& c, const nlohmann::json& v, const ObjectResolver&) {
      if (!v.is_string()) return std::string("expects a text");
      static_cast<T&>(c).*member = v.get<std::string>();
      return std::string();
    };
    return *this;
  }
  template <typename T>
  FieldTable& Add(std::string name, SceneObject* T::*member) {
    entries_[std::move(name)] = [member](Component& c, const nlohmann::json& v, const ObjectResolver& resolve) {
      if (!v.is_string()) return std::string("expects an object name");
      SceneObject* found = resolve(v.get<std::string>());
      if (!found) return "names the missing object \"" + v.get<std::string>() + "\"";
      static_cast<T&>(c).*member = found;
      return std::string();
    };
    return *this;
  }

  const FieldSetter* Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, FieldSetter> entries_;
};

}  // namespace zw
