// Measures every character with the same advance, so that tests know widths.
#pragma once

#include "platform/text_measurer.h"

namespace zw {

class FixedMeasurer : public TextMeasurer {
 public:
  explicit FixedMeasurer(float advance = 10) : advance_(advance) {}
  // UTF-8 characters drawn on the widest line (markup left out, as the
  // window draws it) times the advance; the font size is ignored.
  float PreferredWidth(std::string_view text, int font_size, bool bold) const override;
  float advance() const { return advance_; }

 private:
  float advance_;
};

}  // namespace zw
