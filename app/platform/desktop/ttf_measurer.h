// Text widths from SDL2_ttf metrics; needs no window. A glyph the main font
// lacks is measured in the fallback font, as the window draws it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/text_measurer.h"

typedef struct _TTF_Font TTF_Font;

namespace zw {

class TtfMeasurer : public TextMeasurer {
 public:
  // On failure returns nullptr and the reason in `error`.
  static std::unique_ptr<TtfMeasurer> Open(std::string font_path, std::string fallback_path, std::string& error);
  ~TtfMeasurer() override;
  float PreferredWidth(std::string_view text, int font_size, bool bold) const override;

  // The first font file of the family that fontconfig finds, or "".
  static std::string FindFont(const std::string& family);

 private:
  TtfMeasurer(std::string font_path, std::string fallback_path)
      : font_path_(std::move(font_path)), fallback_path_(std::move(fallback_path)) {}
  TTF_Font* FontFor(const std::string& path, int size, bool bold) const;
  float LineWidth(std::string_view line, int size, bool bold) const;

  std::string font_path_;
  std::string fallback_path_;
  mutable std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
};

}  // namespace zw
