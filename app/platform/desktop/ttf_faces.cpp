/*
 * Opens fonts and, for bold text, first looks for a real bold file through fontconfig.
 * OpenFontFace asks BoldFaceOf, which remembers each answer of FindBoldFace for the life of the
 * process.
 */
#include "platform/desktop/ttf_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace zw {
namespace {

std::string FindBoldFace(const std::string& path) {
  std::string found;
  int count = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!face) return found;
  FcChar8* family = nullptr;
  int weight = 0;
  // A face that is already bold or heavier skips the search and gives "".
  if (FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch &&
      FcPatternGetInteger(face, FC_WEIGHT, 0, &weight) == FcResultMatch && weight < FC_WEIGHT_BOLD) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, family);
    FcPatternAddInteger(wanted, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    FcPattern* match = config ? FcFontMatch(config, wanted, &result) : nullptr;
    FcChar8* file = nullptr;
    FcChar8* match_family = nullptr;
    int match_weight = 0;
    // Only a real bold face of the same family; fontconfig otherwise offers the nearest font.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &match_family) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &match_weight) == FcResultMatch &&
        FcStrCmpIgnoreCase(family, match_family) == 0 && match_weight >= FC_WEIGHT_BOLD) {
      // The string belongs to the match pattern, so it is copied before that pattern is destroyed.
      // For the same reason face, which owns family, is destroyed last.
      found = reinterpret_cast<char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    if (config) FcConfigDestroy(config);
  }
  FcPatternDestroy(face);
  return found;
}

}  // namespace

std::string BoldFaceOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::string> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = known.find(path);
  // An empty answer is remembered too, so a family without a bold face is searched only once. The
  // lock is held during the search, so two threads cannot repeat it.
  if (it == known.end()) it = known.emplace(path, FindBoldFace(path)).first;
  return it->second;
}

TTF_Font* OpenFontFace(const std::string& path, int pixels, bool bold) {
  const std::string bold_face = bold ? BoldFaceOf(path) : "";
  TTF_Font* font = TTF_OpenFont((bold_face.empty() ? path : bold_face).c_str(), std::max(pixels, 1));
  if (!font) return nullptr;
  // Without kerning, a glyph's advance does not depend on its neighbour.
  TTF_SetFontKerning(font, 0);
  // The drawn-on style is only for the regular file; a real bold face would otherwise be thickened
  // again.
  if (bold && bold_face.empty()) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  return font;
}

}  // namespace zw
