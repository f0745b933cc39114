/*
 * Sums up the controller's live state as a few plain sentences for a terminal. The state comes
 * from the global controller, partly from its fields and partly from which screens and thumbs are
 * up at that moment; the scene argument goes unused. The facts follow a fixed order, from login
 * through connection, plate and verdict to the washes left. The account ends early when no bound
 * controller exists or no plate is known, since the later facts would mean nothing then.
 */
#include "shell/headless_account.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "foundation/bufferme.h"
#include "foundation/localization.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {
namespace {

bool ShownInTree(const SceneObject* o) { return o && o->ShownInTree(); }

// The logical-order text of the refusal reason the information screen shows (it holds display order).
std::string RefusalReason(const cameracode& c) {
  // The label is compared with texts from GetTextWithKey, which match what it holds, while the
  // answer is built from GetTextWithKeyOnly for a terminal.
  const std::string shown = c.ui.failmessage ? c.ui.failmessage->text() : "";
  if (shown == localization::GetTextWithKey("MINTIMELIMIT")) return localization::GetTextWithKeyOnly("MINTIMELIMIT");
  // The count alone is enough to recognise this limit: with 3 services used of 5, a label holding
  // "3/5" matches even if its wording differs.
  if (Contains(shown, localization::GetTextWithKey("OTHERLIMIT")) ||
      Contains(shown, std::to_string(c._productnrservices) + "/" + std::to_string(c._productmaxservices))) {
    return std::to_string(c._productnrservices) + "/" + std::to_string(c._productmaxservices) + " " +
           localization::GetTextWithKeyOnly("OTHERLIMIT");
  }
  return "refused";
}

}  // namespace

void WriteAccount(const Scene& /*scene*/, std::ostream& out) {
  const cameracode* c = cameracode::myself;
  if (!c || !c->bound) {
    out << "The application has not started its screens.\n";
    return;
  }
  if (ShownInTree(c->ui.loginscreen)) {
    out << "Not logged in: the login screen is up.\n";
  } else {
    out << "Logged in as " << bufferme::GetString(keys::kLogin);
    if (!c->serviceprovidername.empty()) out << " (" << c->serviceprovidername << ")";
    out << ".\n";
  }
  if (ShownInTree(c->ui.errorscreennetwork)) out << "No connection to the server: the network screen is up.\n";
  if (c->productidentifier.empty()) {
    out << "No plate was looked up yet.\n";
    return;
  }
  if (c->productinputtype == "auto") {
    out << "The server read the plate " << c->productidentifier << " from the camera's picture.\n";
  } else {
    out << "The plate typed: " << c->productidentifier << ".\n";
  }
  if (!c->productcompanyname.empty()) out << "It belongs to " << c->productcompanyname << ".\n";
  const bool recorded = ShownInTree(c->ui.thumbsup);
  if (recorded) {
    out << "Verdict: the wash is allowed and recorded.\n";
  } else if (ShownInTree(c->ui.thumbsdown)) {
    std::string reason = RefusalReason(*c);
    while (!reason.empty() && reason.back() == '.') reason.pop_back();  // the sentence ends once
    out << "Verdict: refused: " << reason << ".\n";
  } else {
    out << "Verdict: none yet.\n";
  }
  // A recorded wash is counted as the screen counts it, from the recording's
  // reply; otherwise from the lookup (a gift: its one wash).
  int max = c->_productmaxservices;
  // Floored at 0: 7 services recorded against a maximum of 5 print as 0 left, not -2.
  int left = std::max(0, max - c->_productnrservices);
  if (c->platetype == "gift") {
    if (recorded) out << "It is a gift: the wash is the gift's.\n";
    max = left = 1;
  }
  // Comes after the gift case so that the recording's own numbers replace the gift's 1 of 1.
  if (recorded) {
    max = c->recordedwashesmax;
    left = std::max(0, c->recordedwashesleft);
  }
  out << "Washes left: " << left << " of " << max << ".\n";
}

}  // namespace zw
