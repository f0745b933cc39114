// The include rule of the application's folders: a file includes its own
// layer and the layers below it (platform < foundation < shell < wash < fleet
// < personal), only the desktop implementations include SDL, curl, V4L2,
// SQLite, fontconfig or turbojpeg, and the platform's own files include neither
// the desktop implementations nor the test fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace zw {
namespace {

const std::filesystem::path kAppDir = std::filesystem::path(ZW_RESOURCE_DIR).parent_path();

const std::map<std::string, int> kRank = {{"platform", 0}, {"foundation", 1}, {"shell", 2},
                                          {"wash", 3},     {"fleet", 4},      {"personal", 5}};

struct SourceFile {
  std::string layer;         // the first folder under app/
  bool desktop = false;      // under app/platform/desktop/
  std::filesystem::path path;
  bool seam = false;         // directly in app/platform/, the seam itself
};

std::vector<SourceFile> AppSources() {
  std::vector<SourceFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kAppDir)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::filesystem::path relative = entry.path().lexically_relative(kAppDir);
    if (relative.begin() == relative.end() || kRank.count(relative.begin()->string()) == 0) continue;
    SourceFile file{relative.begin()->string(), false, entry.path()};
    file.desktop = relative.string().rfind("platform/desktop/", 0) == 0;
    file.seam = relative.parent_path() == "platform";
    files.push_back(file);
  }
  return files;
}

TEST(Layers, NoFileIncludesALayerAboveItsOwnAndOnlyTheDesktopIncludesTheLibraries) {
  const std::regex project_include(R"re(^\s*#\s*include\s*"([a-z_]+)/)re");
  const std::regex library_include(
      R"re(^\s*#\s*include\s*<(SDL2/|SDL[._]|curl/|sqlite3|linux/videodev2|fontconfig/|turbojpeg))re");
  const std::regex implementation_include(R"re(^\s*#\s*include\s*"platform/(desktop|testing)/)re");
  const std::vector<SourceFile> files = AppSources();
  ASSERT_GT(files.size(), 50u) << "the sources were not found under " << kAppDir;
  for (const SourceFile& file : files) {
    std::ifstream in(file.path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (std::regex_search(line, m, project_include)) {
        const auto rank = kRank.find(m[1].str());
        if (rank == kRank.end()) continue;
        EXPECT_LE(rank->second, kRank.at(file.layer)) << file.path.string() << ":" << number << ": " << line;
      }
      if (!file.desktop && std::regex_search(line, library_include)) {
        ADD_FAILURE() << file.path.string() << ":" << number << " outside platform/desktop: " << line;
      }
      if (file.seam && std::regex_search(line, implementation_include)) {
        ADD_FAILURE() << file.path.string() << ":" << number << " the seam includes an implementation: " << line;
      }
    }
  }
}

}  // namespace
}  // namespace zw
