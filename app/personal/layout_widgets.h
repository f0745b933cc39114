// Layout and animation components that the screen design attaches to
// objects: fitting a rectangle for content turned by 90 degrees, turning an
// object to cover the screen, spinning, pulsing, and two markers.
#pragma once

#include "platform/component_registry.h"
#include "platform/field_table.h"
#include "platform/scene_types.h"

namespace zw {

// Centres its rectangle in the parent with width = parent height and
// height = parent width, so content turned by 90 degrees covers the parent.
class ui_iphonefit : public Component {
  ZW_COMPONENT("ui_iphonefit")

 public:
  void Created() override;
  void Update() override;
  void Fit();

 private:
  Vec2 fitted_for_{-1, -1};  // the parent size of the last fit
};

// Turns its object to 270 degrees and scales it so that an object of unit
// size covers the whole screen after the turn.
class stretchtoscreen : public Component {
  ZW_COMPONENT("stretchtoscreen")

 public:
  void Created() override;
};

// Spins its object at -180 degrees per second.
class turnaround : public Component {
  ZW_COMPONENT("turnaround")

 public:
  void Update() override;
};

// Pulses its object's scale between 1.00 and 1.24, about twice a second.
class wobble : public Component {
  ZW_COMPONENT("wobble")

 public:
  float scl = 1;
  float rnnr = 0;
  static const FieldTable& StaticFields();
  const FieldTable* Fields() const override { return &StaticFields(); }
  void Update() override;
};

// Marks a row of the recent-washes list.
class washline_tag : public Component {
  ZW_COMPONENT("washline_tag")
};

// Has no behaviour; kept so that screens that carry it load.
class inactiontesting : public Component {
  ZW_COMPONENT("inactiontesting")
};

}  // namespace zw
