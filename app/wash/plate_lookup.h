// The steps of the vehicle lookup shared by its two files: plate_lookup.cpp
// asks the server and reads the product record, lookup_result.cpp shows the
// record and decides whether the vehicle may be washed now.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zw {

class cameracode;

namespace lookup {

// Empties every field of the vehicle product record, so that nothing of an
// earlier lookup stays behind when a reply brings no readable product.
void ClearProductRecord(cameracode& c);

// The personal screen of a plate without a personal product: zero counts.
void ShowPersonalWithoutProduct(cameracode& c);

// Fills the information or personal screen from the product record just
// stored, resolves the company defaults, applies the time rules and the
// count rules, and starts the recording or the refusal display.
void ShowProductAndDecide(cameracode& c);

}  // namespace lookup
}  // namespace zw
