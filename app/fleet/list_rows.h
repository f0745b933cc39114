// What the car stock and wash history lists share: the label writers, the
// removal of the previous rows and the banner of a failed load.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zw {

class SceneObject;
struct ServerReply;

namespace listrows {

// The label "Text" under the child `cell` of `row`; null when absent.
SceneObject* CellLabel(SceneObject& row, std::string_view cell);
// Writes `text` unchanged into the cell's label.
void SetCell(SceneObject& row, std::string_view cell, std::string text);
// Writes `text` in display order into the cell's label, broken at `width`
// layout units, centred.
void SetCellReversed(SceneObject& row, std::string_view cell, const std::string& text, int width);
// Colours the named child images of `row` white.
void Whiten(SceneObject& row, std::initializer_list<std::string_view> cells);

// Destroys every object under `list` that carries a component of class
// `row_class` (the rows of the previous build).
void DestroyRows(SceneObject& list, std::string_view row_class);

// Whether `plate` passes the list's filter: an empty filter passes all,
// otherwise ordinal, case-sensitive containment.
bool PassesFilter(const std::string& plate, const std::string& filter);

// The banner "listerror" of `list`, which says that the last load failed:
// shown with the localized text of `key` over the rows kept from before,
// hidden again when a load starts. Nothing when the list has no banner.
void ShowLoadFailure(SceneObject& list, std::string_view key);
void HideLoadFailure(SceneObject& list);

// "Please wait" (the object `wait_name` of `list`) in the place of the
// empty-list notice while a load runs; End() puts the notice back as it was.
class LoadWait {
 public:
  LoadWait(SceneObject& list, std::string_view wait_name);
  void End();

 private:
  SceneObject* wait_;
  SceneObject* empty_;
  bool empty_was_shown_;
};

// Whether a reload's reply holds the list under `key`. When not (a network
// failure, an unreadable or refused reply), `flow` logs it and the banner
// says it: the list keeps its last rows, which the caller rebuilds under the
// filter as it now stands, so the rows always match the field.
bool AcceptListReply(SceneObject& list, const ServerReply& reply, std::string_view key, const std::string& flow);

}  // namespace listrows
}  // namespace zw
