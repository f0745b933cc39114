// localization's text table: the resource format and the one-time load.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/text_readers.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace zw {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One joined entry (its first line and its continuations) as key and text.
TextEntry MakeEntry(std::string joined, std::string_view web_domain) {
  for (char& c : joined) {
    if (c == '\r') c = '\n';
  }
  const std::size_t first = joined.find('=');
  const std::size_t second = joined.find('=', first + 1);
  TextEntry entry;
  for (std::size_t i = 0; i < first; ++i) {
    if (joined[i] != ' ') entry.key.push_back(joined[i]);
  }
  entry.text = joined.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);

  std::string& text = entry.text;
  text = ReplaceAll(text, "\u2019", "'");
  text = ReplaceAll(text, "\u2013", "-");
  text = ReplaceAll(text, "&amp;", "&");
  text = ReplaceAll(text, "\u2018", "'");
  text = ReplaceAll(text, "\u201C", "\"");
  text = ReplaceAll(text, "\u201D", "\"");
  text = ReplaceAll(text, "<br>", "\n");
  text = ReplaceAll(text, ">br<", "\n");
  if (!web_domain.empty()) {
    text = ReplaceAll(text, std::string(web_domain) + "--", "\n" + std::string(web_domain));
  }
  return entry;
}

void ReportMissingResource(const std::string& name) {
  const std::string message = "localization: the text resource \"" + name + "\" is missing";
  std::fprintf(stderr, "%s\n", message.c_str());
  devicelog::Log(message);
}

}  // namespace

std::string_view StripByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::vector<TextEntry> ParseTextResource(std::string_view resource, std::string_view web_domain) {
  resource = StripByteOrderMark(resource);
  std::vector<TextEntry> entries;
  std::optional<std::string> current;  // the entry being joined
  // A final line feed ends the last line; it does not open an empty one.
  if (resource.ends_with('\n')) resource.remove_suffix(1);
  for (const std::string_view line : Split(resource, '\n')) {
    if (Contains(line, "=")) {
      if (current) entries.push_back(MakeEntry(std::move(*current), web_domain));
      current.emplace(line);
    } else if (current) {
      current->push_back(' ');
      current->append(line);
    }
  }
  if (current) entries.push_back(MakeEntry(std::move(*current), web_domain));
  return entries;
}

void localization::ReloadTexts() {
  if (localizationdictionary) return;
  const std::string extension = GetLanguageExtension();
  // The table exists from here on, so a missing resource is not read again.
  localizationdictionary.emplace();

  const AppContext& context = CurrentContext();
  const Resources* resources = context.platform ? context.platform->resources : nullptr;
  const std::string main_name = "strings_" + extension;
  const std::optional<std::string> main_text = resources ? resources->ReadText(main_name) : std::nullopt;
  if (!main_text) {
    ReportMissingResource(main_name);
    return;
  }
  std::string text(StripByteOrderMark(*main_text));
  if (extension == "he") {
    const std::string extra_name = "add_" + extension;
    if (const std::optional<std::string> extra = resources->ReadText(extra_name)) {
      // Without a line feed between them, the last entry of the first text
      // would swallow the first entry of the second.
      if (!text.empty() && text.back() != '\n') text.push_back('\n');
      text.append(StripByteOrderMark(*extra));
    } else {
      ReportMissingResource(extra_name);  // the main table still loads
    }
  }

  const std::string web_domain = context.settings ? context.settings->web_domain : std::string();
  for (TextEntry& entry : ParseTextResource(text, web_domain)) {
    localizationdictionary->try_emplace(std::move(entry.key), std::move(entry.text));
  }
}

}  // namespace zw
