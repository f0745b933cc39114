// zelvora-plategen: writes synthetic plate photos and a manifest of the
// plates they show.
//
//   zelvora-plategen --out DIR [--count N] [--seed S] [--size WxH]
//                    [--plate-share F] [--upright] [--plate DIGITS] [--kind K]
//
// DIR/manifest.tsv lists "file", "plate" (digits, empty for a photo without
// a plate), "quarter_turns" (clockwise turns applied to the photo) and
// "kinds" (what was made hard, comma-separated).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <opencv2/imgcodecs.hpp>

#include "photo_generator.h"

namespace {

// Turns the command line into options for the photo generator, then writes the numbered photos and
// a tab-separated manifest into one directory. Parsing fills a single Arguments object and stops
// at the first bad option, so nothing is created on disk until the whole command line has been
// accepted. The main loop then makes, saves and records one photo at a time, holding only the
// current one. Kind names go through the same space-to-dash spelling on the way in and on the way
// out, so a name from the manifest can be passed back as an option.
struct Arguments {
  std::filesystem::path out;
  std::uint64_t count = 200;
  // Equals kTuningSeed, so a run without --seed draws on the tuning seed, not the held-out one.
  std::uint64_t seed = 1;
  plategen::PhotoOptions options;
};

constexpr const char* kUsage =
    "usage: zelvora-plategen --out DIR [--count N] [--seed S] [--size WxH]\n"
    "                        [--plate-share F] [--upright] [--plate DIGITS] [--kind K]\n"
    "kinds: plain, edge-digits, small, busy-background, glare, angle, night, dirt,\n"
    "       frame-and-screws, motion-blur, weak-colour\n";

// "edge-digits" for "edge digits": option values take no spaces.
std::string OptionName(plategen::PhotoKind kind) {
  std::string name(plategen::KindName(kind));
  for (char& c : name) c = c == ' ' ? '-' : c;
  return name;
}

// kPlain is tested on its own because kHardKinds leaves it out. `kind` is untouched when no name
// matches.
bool ParseKind(std::string_view text, plategen::PhotoKind& kind) {
  if (text == OptionName(plategen::PhotoKind::kPlain)) {
    kind = plategen::PhotoKind::kPlain;
    return true;
  }
  for (const plategen::PhotoKind candidate : plategen::kHardKinds) {
    if (text == OptionName(candidate)) {
      kind = candidate;
      return true;
    }
  }
  return false;
}

// Names come out in the order of kHardKinds, whichever kind was the main one: flags 10 (kSmall 2
// plus kGlare 8) list kSmall first. Flags of 0 give an empty field.
std::string KindList(unsigned kinds) {
  std::string list;
  for (const plategen::PhotoKind kind : plategen::kHardKinds) {
    if (!plategen::HasKind(kinds, kind)) continue;
    if (!list.empty()) list += ',';
    list += OptionName(kind);
  }
  return list;
}

// The whole text must be the number: empty text, leading spaces, a plus sign or trailing
// characters all fail, as does a value too large for T. An unsigned T also refuses a minus sign.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "1280x720" gives 1280 and 720, while "64x64x64" fails because "64x64"
// is no number. The lower limit of 64 matches what DrawScene requires.
bool ParseSize(std::string_view text, cv::Size& size) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  int width = 0;
  int height = 0;
  if (!ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height)) return false;
  if (width < 64 || height < 64 || width > 4096 || height > 4096) return false;
  size = cv::Size(width, height);
  return true;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// On failure returns false with the reason in `error`.
bool ParseArguments(int argc, char** argv, Arguments& arguments, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // The one flag without a value, so it is handled before the check that a value follows.
    if (flag == "--upright") {
      arguments.options.allowTurns = false;
      continue;
    }
    if (i + 1 >= argc) {
      error = "missing value after " + std::string(flag);
      return false;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--out") {
      arguments.out = std::string(value);
    } else if (flag == "--count") {
      // The cap keeps the highest index at 99999, which still fits the five digits of the file
      // names.
      ok = ParseNumber(value, arguments.count) && arguments.count <= 100000;
    } else if (flag == "--seed") {
      ok = ParseNumber(value, arguments.seed);
    } else if (flag == "--size") {
      cv::Size size;
      ok = ParseSize(value, size);
      arguments.options.size = size;
    } else if (flag == "--plate-share") {
      // from_chars for double is there in GCC 11 and later.
      double share = -1;
      ok = ParseNumber(value, share) && share >= 0 && share <= 1;
      arguments.options.plateShare = share;
    } else if (flag == "--kind") {
      plategen::PhotoKind kind = plategen::PhotoKind::kPlain;
      ok = ParseKind(value, kind);
      // Setting kPlain is not the same as leaving the option unset, which lets the generator pick
      // a kind at random.
      arguments.options.kind = kind;
    } else if (flag == "--plate") {
      ok = AllDigits(value) && value.size() >= 5 && value.size() <= 8;
      arguments.options.plate = std::string(value);
    } else {
      error = "unknown option " + std::string(flag);
      return false;
    }
    if (!ok) {
      error = "bad value for " + std::string(flag) + ": " + std::string(value);
      return false;
    }
  }
  // Checked after the loop because the options may come in any order; an empty --out value ends
  // here too.
  if (arguments.out.empty()) {
    error = "--out DIR is required";
    return false;
  }
  return true;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when writing fails and 0 on success. A count of 0
// succeeds with a manifest holding just its header.
int main(int argc, char** argv) {
  Arguments arguments;
  std::string error;
  if (!ParseArguments(argc, argv, arguments, error)) {
    std::fprintf(stderr, "zelvora-plategen: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::error_code fsError;
  std::filesystem::create_directories(arguments.out, fsError);
  if (fsError) {
    std::fprintf(stderr, "zelvora-plategen: cannot create %s: %s\n", arguments.out.c_str(), fsError.message().c_str());
    return 1;
  }
  std::ofstream manifest(arguments.out / "manifest.tsv");
  if (!manifest) {
    std::fprintf(stderr, "zelvora-plategen: cannot write %s\n", (arguments.out / "manifest.tsv").c_str());
    return 1;
  }
  manifest << "file\tplate\tquarter_turns\tkinds\n";
  for (std::uint64_t i = 0; i < arguments.count; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(arguments.seed, i, arguments.options);
    char name[32];
    std::snprintf(name, sizeof name, "photo_%05llu.jpg", static_cast<unsigned long long>(i));
    if (!cv::imwrite((arguments.out / name).string(), photo.bgr, {cv::IMWRITE_JPEG_QUALITY, 95})) {
      std::fprintf(stderr, "zelvora-plategen: cannot write %s\n", (arguments.out / name).c_str());
      return 1;
    }
    // Written only once the image is saved, so a failed save leaves no row for that photo.
    manifest << name << '\t' << photo.plate << '\t' << photo.quarterTurns << '\t' << KindList(photo.kinds) << '\n';
  }
  // Rows may still sit in the stream's buffer, so a full disk might show only at the flush. Stream
  // errors persist, so this one check also covers the earlier writes.
  manifest.flush();
  if (!manifest) {
    std::fprintf(stderr, "zelvora-plategen: writing the manifest failed\n");
    return 1;
  }
  std::printf("wrote %llu photos to %s\n", static_cast<unsigned long long>(arguments.count), arguments.out.c_str());
  return 0;
}
