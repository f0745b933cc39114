// The text-table loader: the input is a text resource, parsed into entries
// as the localization loads its tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view resource(reinterpret_cast<const char*>(data), size);
  const auto entries = zw::ParseTextResource(zw::StripByteOrderMark(resource), "zelvora.example");
  (void)entries;
  return 0;
}
