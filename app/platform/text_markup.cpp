/*
 * Scans the text once, gathering characters into a piece that is flushed to the current line at
 * each tag or line feed.
 */
#include "platform/text_markup.h"

#include <algorithm>

namespace zw {

std::vector<std::vector<std::pair<std::string, bool>>> ParseMarkup(std::string_view text, bool bold) {
  std::vector<std::vector<std::pair<std::string, bool>>> lines(1);
  int depth = 0;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    const bool piece_bold = bold || depth > 0;
    auto& line = lines.back();
    // Joins pieces when the style did not change between them: "a<b></b>b" yields the single run
    // "ab".
    if (!line.empty() && line.back().second == piece_bold) {
      line.back().first += piece;
    } else {
      line.emplace_back(std::move(piece), piece_bold);
    }
    piece.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "<b>") == 0) {
      flush();
      ++depth;
      i += 2;
    } else if (text.compare(i, 4, "</b>") == 0) {
      flush();
      // Flushed first because the piece takes its style from depth; a stray "</b>" leaves depth at
      // 0.
      depth = std::max(0, depth - 1);
      i += 3;
    } else if (text[i] == '\n') {
      flush();
      lines.emplace_back();
    } else if (text[i] != '\r') {
      piece += text[i];
    }
  }
  flush();
  return lines;
}

}  // namespace zw
