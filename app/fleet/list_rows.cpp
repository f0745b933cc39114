/*
 * Gives list screens their shared steps: writing and colouring cells, clearing old rows and
 * showing how a load went. Parts are looked up by name, and a missing one is skipped. For a
 * reload, LoadWait is built before the request and ended after it; AcceptListReply then tells the
 * caller whether the reply may replace its data.
 */
#include "fleet/list_rows.h"

#include <initializer_list>
#include <vector>

#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace zw::listrows {

SceneObject* CellLabel(SceneObject& row, std::string_view cell) {
  SceneObject* c = row.FindInChildren(cell);
  return c ? c->FindInChildren("Text") : nullptr;
}

void SetCell(SceneObject& row, std::string_view cell, std::string text) {
  if (SceneObject* label = CellLabel(row, cell)) label->SetText(std::move(text));
}

void SetCellReversed(SceneObject& row, std::string_view cell, const std::string& text, int width) {
  SceneObject* label = CellLabel(row, cell);
  if (!label) return;
  // `forcedwidth` is shared state, not an argument of Reverse, so it is set just before the call
  // and put to 600 straight after, not to whatever it held before.
  flipfont::forcedwidth = width;
  std::string shown = flipfont::Reverse(text, label, false);
  flipfont::forcedwidth = 600;
  label->SetText(std::move(shown));
  label->label.align = TextAlign::MiddleCenter;
}

void Whiten(SceneObject& row, std::initializer_list<std::string_view> cells) {
  for (std::string_view cell : cells) {
    if (SceneObject* c = row.FindInChildren(cell)) c->color = Rgba{255, 255, 255, 255};
  }
}

namespace {
void CollectRows(SceneObject& o, std::string_view row_class, std::vector<SceneObject*>& out) {
  for (const auto& child : o.children()) {
    // A destroyed object can still be listed as a child; skipping it keeps a row from being
    // destroyed twice.
    if (child->destroyed()) continue;
    if (child->FindComponent(row_class)) {
      out.push_back(child.get());
    } else {
      CollectRows(*child, row_class, out);
    }
  }
}
}  // namespace

void DestroyRows(SceneObject& list, std::string_view row_class) {
  // Collected first and destroyed afterwards, so the child lists are not changed while they are
  // being walked.
  std::vector<SceneObject*> rows;
  CollectRows(list, row_class, rows);
  for (SceneObject* row : rows) list.scene().Destroy(row);
}

bool PassesFilter(const std::string& plate, const std::string& filter) {
  return filter.empty() || Contains(plate, filter);
}

void ShowLoadFailure(SceneObject& list, std::string_view key) {
  SceneObject* banner = list.FindInChildren("listerror");
  if (!banner) return;
  if (SceneObject* label = banner->FindInChildren("Text")) {
    label->SetText(localization::GetTextWithKeyMultiLines(key, label));
  }
  banner->SetShown(true);
}

void HideLoadFailure(SceneObject& list) {
  if (SceneObject* banner = list.FindInChildren("listerror")) banner->SetShown(false);
}

// Members are initialised in their declared order, so `empty_` is set before it is read, and the
// notice's state is taken before the body hides it.
LoadWait::LoadWait(SceneObject& list, std::string_view wait_name)
    : wait_(list.FindInChildren(wait_name)),
      empty_(list.FindInChildren("emptylist")),
      empty_was_shown_(empty_ && empty_->shown()) {
  if (wait_) wait_->SetShown(true);
  if (empty_) empty_->SetShown(false);
}

// No destructor does this, so the caller has to call it once the reply is in, whatever the
// outcome.
void LoadWait::End() {
  if (wait_) wait_->SetShown(false);
  if (empty_) empty_->SetShown(empty_was_shown_);
}

bool AcceptListReply(SceneObject& list, const ServerReply& reply, std::string_view key, const std::string& flow) {
  // Tested first so that a lost connection gets its own message; other unusable replies fall to
  // "FAIL_UNKNOW" below.
  if (reply.network_failed()) {
    devicelog::Log(flow + " network failure, the list is kept");
    ShowLoadFailure(list, "FAIL_UNREACH");
    return false;
  }
  if (!reply.is_object() || reply.refused() || !ListOf(reply.json, key)) {
    devicelog::Log(flow + " unreadable reply, the list is kept");
    ShowLoadFailure(list, "FAIL_UNKNOW");
    return false;
  }
  return true;
}

}  // namespace zw::listrows
