/*
 * Implements small static utilities for text, time, colour and file paths. CamelHubMe does the
 * most: it finds a file whose name on disk differs in spelling from the requested one, by trying
 * the alternatives in a class-wide list. The other functions keep no state of their own.
 */
#include "foundation/helper.h"

#include <filesystem>
#include <system_error>

#include "foundation/app_context.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace zw {
namespace {

// Must stay in lower case, because it is compared with a lowered base name.
constexpr std::string_view kChallengeMapButtonBaseName = "challengemapbuttonunlocked";

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters only, whatever the locale; other bytes pass through.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

bool FileExists(const std::string& path) {
  // The error_code overload reports failure without throwing, so a path that cannot be examined
  // counts as absent, as does a folder.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool Helper::DEBUG = false;
std::vector<std::string> Helper::challengemapbuttonunlocked = {"ChallengeMapButtonUnLocked"};

std::string Helper::ReplaceFirst(std::string_view text, std::string_view search, std::string_view replace) {
  const std::size_t at = text.find(search);
  if (at == std::string_view::npos) return std::string(text);
  std::string out;
  // Cannot wrap below zero: a search text that was found is no longer than the text itself.
  out.reserve(text.size() - search.size() + replace.size());
  out.append(text.substr(0, at));
  out.append(replace);
  out.append(text.substr(at + search.size()));
  return out;
}

DateTime Helper::GetMyTime() {
  Platform* platform = CurrentContext().platform;
  if (!platform || !platform->clock) return DateTime{};
  return platform->clock->UtcNow();
}

Color Helper::ColorLerpUnclamped(Color c1, Color c2, float value) {
  // The zw:: prefix is needed; without it the name would mean this member and the call would
  // recurse endlessly.
  return zw::ColorLerpUnclamped(c1, c2, value);
}

std::string Helper::CamelHubMe(std::string_view initialfilepath) {
  const std::string original(initialfilepath);
  if (FileExists(original)) return original;

  const std::size_t dot = initialfilepath.rfind('.');
  const std::size_t slash = initialfilepath.rfind('/');
  // The "." must belong to the file name, not to a folder.
  if (dot == std::string_view::npos || slash == std::string_view::npos || dot < slash) return original;
  const std::string_view folder = initialfilepath.substr(0, slash);
  // For "img/ChallengeMapButtonUnlocked.png" the slash is at 3 and the dot at 30, which gives the
  // 26 characters from 4.
  const std::string_view base = initialfilepath.substr(slash + 1, dot - slash - 1);
  const std::string_view extension = initialfilepath.substr(dot + 1);

  if (Lowered(base) != kChallengeMapButtonBaseName || challengemapbuttonunlocked.empty()) return original;
  // List order decides when several spellings exist.
  for (const std::string& alternative : challengemapbuttonunlocked) {
    std::string candidate = std::string(folder) + "/" + alternative + "." + std::string(extension);
    if (FileExists(candidate)) return candidate;
  }
  return {};
}

void Helper::DebugAwake(std::string_view, SceneObject*) {}
void Helper::DebugTrace(std::string_view) {}

}  // namespace zw
