// A short account of what the application did, for a person reading a
// headless run: who is logged in, the plate the server read from the photo
// or the typed plate, the verdict and the washes left, one line each, in
// logical order (as a terminal shows text, not as a label holds it).
#pragma once

#include <iosfwd>

namespace zw {

class Scene;

// Writes the account of the controller's current state; a line for each
// fact that is known, and says so when no controller runs.
void WriteAccount(const Scene& scene, std::ostream& out);

}  // namespace zw
