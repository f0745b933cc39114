/*
 * Looks up fields and files by name; the pointer from File belongs to the form, null when absent.
 */
#include "http/form.h"

namespace zserver {

std::string Form::Get(const std::string& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? std::string() : it->second;
}

const std::string* Form::File(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace zserver
