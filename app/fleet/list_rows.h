// What the car stock and wash history lists share: the code texts of their
// rows, the label writers, the removal of the previous rows and the banner
// of a failed load.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zw {

class SceneObject;

namespace listrows {

// The car-type and service texts of a row: "-1" gives "None", the codes of
// the code tables their localized text in logical order (the row reverses it
// against its own label), any other code the empty text.
std::string TypeText(const std::string& pp);
std::string ServiceText(const std::string& pp);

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

}  // namespace listrows
}  // namespace zw
