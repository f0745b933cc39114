// Component classes by name, so that the screen description can attach them.
// A class registers with its `kClassName`, and may offer a static
// `StaticHandlers()` and `StaticFields()`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace zw {

class ComponentRegistry {
 public:
  struct Entry {
    std::function<std::unique_ptr<Component>()> create;
    const HandlerTable* handlers = nullptr;
    const FieldTable* fields = nullptr;
  };

  template <typename T>
  void Register() {
    Entry entry;
    entry.create = [] { return std::make_unique<T>(); };
    if constexpr (requires { T::StaticHandlers(); }) entry.handlers = &T::StaticHandlers();
    if constexpr (requires { T::StaticFields(); }) entry.fields = &T::StaticFields();
    entries_[std::string(T::kClassName)] = std::move(entry);
  }

  const Entry* Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Entry> entries_;
};

// For a component class: the virtual table accessors that return the static ones.
#define ZW_COMPONENT(ClassNameText)                                                       \
 public:                                                                                  \
  static constexpr std::string_view kClassName = ClassNameText;                           \
  std::string_view ClassName() const override { return kClassName; }

}  // namespace zw
