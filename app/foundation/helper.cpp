/*
 * Builds a new string from the part before the first match, the replacement and the part after it;
 * later matches stay as they are.
 */
#include "foundation/helper.h"

namespace zw {

std::string Helper::ReplaceFirst(std::string_view text, std::string_view search, std::string_view replace) {
  const std::size_t at = text.find(search);
  if (at == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() - search.size() + replace.size());
  out.append(text.substr(0, at));
  out.append(replace);
  out.append(text.substr(at + search.size()));
  return out;
}

}  // namespace zw
