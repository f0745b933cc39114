// flipfont's class operations: display order and line breaking.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/app_context.h"
#include "foundation/flipfont.h"
#include "foundation/rtl_text_utf8.h"
#include "foundation/text_readers.h"
#include "platform/platform.h"
#include "platform/scene_object.h"
#include "platform/text_measurer.h"

namespace zw {

int flipfont::forcedwidth = 600;

namespace {

using rtl::Character;
using rtl::CharacterAt;

bool IsNeutral(char32_t c) {
  return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}

float PreferredWidth(const SceneObject& label) {
  const Platform* platform = CurrentContext().platform;
  if (!platform || !platform->measurer) return 0;
  return platform->measurer->PreferredWidth(label.label.text, label.label.font_size, label.label.bold);
}

}  // namespace

std::string flipfont::Normalise(std::string_view s) {
  std::string text(s);
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  text = ReplaceAll(text, " + ", "+");
  text = ReplaceAll(text, " +", "+");
  text = ReplaceAll(text, "+ ", "+");
  return ReplaceAll(text, "+", " + ");
}

int flipfont::CountHebrew(std::string_view s) {
  int count = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const Character c = CharacterAt(s, pos);
    if (IsHebrewCodePoint(c.code)) ++count;
    pos += c.length;
  }
  return count;
}

std::string flipfont::DisplayOrder(std::string_view line) {
  // The display text is the sequence of units read backwards, where a unit is
  // one character of the reversed flow or a run of characters that keeps its
  // reading order.
  std::vector<std::string_view> units;
  std::size_t run_start = 0;
  bool hebrew_seen = false;
  char32_t previous = ' ';
  std::size_t pos = 0;
  while (pos < line.size()) {
    const Character c = CharacterAt(line, pos);
    const bool is_hebrew = IsHebrewCodePoint(c.code);
    const bool joins = is_hebrew || (hebrew_seen && IsNeutral(c.code) && (c.code != '.' || IsHebrewCodePoint(previous)));
    if (joins) {
      if (pos > run_start) units.push_back(line.substr(run_start, pos - run_start));
      units.push_back(line.substr(pos, c.length));
      hebrew_seen = true;
      run_start = pos + c.length;
    }
    previous = c.code;
    pos += c.length;
  }
  if (pos > run_start) units.push_back(line.substr(run_start, pos - run_start));

  std::string display;
  display.reserve(line.size());
  for (auto it = units.rbegin(); it != units.rend(); ++it) display.append(*it);
  return display;
}

std::string flipfont::Reverse(std::string_view s, SceneObject* mytext, bool nolinebreak) {
  const std::string text = Normalise(s);
  const int hebrew = CountHebrew(text);
  if (mytext) mytext->label.align = hebrew > 0 ? TextAlign::MiddleRight : TextAlign::MiddleLeft;
  const bool breaking = hebrew > 0 && !nolinebreak && mytext;

  // Each line is put into display order (and broken) on its own, so that the
  // lines of a text with line feeds keep their order from top to bottom.
  std::string result;
  const std::vector<std::string_view> lines = Split(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    std::string display = DisplayOrder(lines[i]);
    if (breaking) {
      display = InverseFindLineBreaks(display, mytext);
      // The line feed that ends an unbroken line stays only after the last line.
      if (!last && !display.empty() && display.back() == '\n') display.pop_back();
    }
    result += display;
    if (!last) result += '\n';
  }
  return result;
}

std::string flipfont::InverseFindLineBreaks(std::string_view txt, SceneObject* t) {
  // Positions are byte offsets: breaks fall only on spaces, which are one byte.
  std::vector<long> breaks;
  if (t) {
    t->SetText("");
    std::string line;
    std::size_t start = 0;
    for (;;) {
      const std::string_view rest = txt.substr(start);
      const std::size_t space = rest.find(' ');
      const std::string_view word = space == std::string_view::npos ? rest : rest.substr(0, space);
      if (!line.empty()) line += ' ';
      line.append(word);
      t->SetText(line);
      if (PreferredWidth(*t) >= static_cast<float>(forcedwidth)) {
        breaks.push_back(static_cast<long>(start) - 1);  // the space before this word
        line.assign(word);
      }
      if (space == std::string_view::npos) break;
      start += space + 1;
    }
  }

  std::string result;
  long from = 0;
  for (const long b : breaks) {
    if (b - from > 0) {
      const std::string_view segment = txt.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(b - from));
      result = result.empty() ? std::string(segment) : std::string(segment) + "\n" + result;
    }
    from = b + 1;
  }
  std::string final_text(txt.substr(static_cast<std::size_t>(from)));
  final_text += '\n';
  final_text += result;
  if (!final_text.empty() && final_text.front() == '\n') final_text.erase(0, 1);
  return final_text;
}

}  // namespace zw
