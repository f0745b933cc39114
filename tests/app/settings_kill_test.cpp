// The settings store killed in the middle of its writes: a child process
// writes 1,000 settings through the enciphered store on the SQLite file
// (texts, numbers and the recent-wash list's shift), telling the parent
// after each write that it was saved; the parent kills it with SIGKILL at a
// random point. Reopened, the store holds every write the child was told was
// saved, and of the write under way either nothing or all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "platform/desktop/sqlite_settings.h"
#include "platform/platform.h"
#include "platform/testing/virtual_clock.h"
#include "shell/persistent_keys.h"
#include "test_platform.h"
#include "wash/wash_line.h"

namespace zw {
namespace {

constexpr int kWrites = 1000;
constexpr int kListLines = 21;

// Write i is a text, a whole number, a fractional number or a new line of the
// recent-wash list (which moves all 21 lines), in turn.
enum class Kind { Text, Int, Float, WashLine };
Kind KindOf(int i) { return static_cast<Kind>(i % 4); }
std::string KeyOf(int i) { return "kill_" + std::to_string(i); }
// Texts of many lengths, so that a torn write would show.
std::string TextOf(int i) { return std::string(1 + (i * 37) % 900, static_cast<char>('a' + i % 26)) + std::to_string(i); }
std::int32_t IntOf(int i) { return i * 7919 - 3000000; }
float FloatOf(int i) { return static_cast<float>(i) + 0.25f; }
std::string LineOf(int i) { return "15/03/2026 10:" + std::to_string(i % 60) + "   van\n" + std::to_string(1000000 + i) + " (x)"; }
std::string ListKey(int n) { return std::string(keys::kNewLastWashPrefix) + std::to_string(n); }

// The enciphered store on the SQLite file at `path`, as the application uses it.
struct Store {
  explicit Store(const std::string& path) {
    (void)ApplySettingsFile(build, std::string(ZW_RESOURCE_DIR) + "/build_settings.json");
    std::string error;
    file = SqliteSettings::Open(path, error);
    platform.clock = &clock;
    platform.settings = file.get();
    context = std::make_unique<ScopedAppContext>(platform, build);
    bufferme::ResetForNewRun();
  }
  BuildSettings build;
  VirtualClock clock;
  std::unique_ptr<SqliteSettings> file;
  Platform platform;
  std::unique_ptr<ScopedAppContext> context;
};

// The child: every write, then its number on `acks`.
[[noreturn]] void WriteAll(const std::string& path, int acks) {
  Store store(path);
  if (!store.file) _exit(3);
  for (int i = 0; i < kWrites; ++i) {
    switch (KindOf(i)) {
      case Kind::Text: bufferme::SetString(KeyOf(i), TextOf(i)); break;
      case Kind::Int: bufferme::SetInt(KeyOf(i), IntOf(i)); break;
      case Kind::Float: bufferme::SetFloat(KeyOf(i), FloatOf(i)); break;
      case Kind::WashLine: washline::StoreNewestWash(LineOf(i)); break;
    }
    if (write(acks, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

// Whether write i is in the store whole.
bool Holds(int i) {
  switch (KindOf(i)) {
    case Kind::Text: return bufferme::GetString(KeyOf(i)) == TextOf(i);
    case Kind::Int: return bufferme::GetInt(KeyOf(i), -1) == IntOf(i);
    case Kind::Float: return bufferme::GetFloat(KeyOf(i)) == FloatOf(i);
    case Kind::WashLine: return true;  // checked as a list
  }
  return false;
}
bool HoldsNothingOf(int i) { return KindOf(i) == Kind::WashLine || !bufferme::HasKey(KeyOf(i)); }

// The recent-wash list after the writes 0..last: the newest 21 lines, the
// oldest first, empty entries before them.
std::vector<std::string> ListAfter(int last) {
  std::vector<std::string> lines(kListLines);
  for (int i = 0; i <= last; ++i) {
    if (KindOf(i) != Kind::WashLine) continue;
    lines.erase(lines.begin());
    lines.push_back(LineOf(i));
  }
  return lines;
}

class SettingsKillTest : public ::testing::Test {
 protected:
  // A kill, unlike a power cut, loses nothing that the kernel holds, so the
  // file may live in memory, where a save costs no wait for the disk.
  void SetUp() override {
    std::string pattern = std::filesystem::exists("/dev/shm") ? "/dev/shm/zw-kill-XXXXXX" : "";
    folder = !pattern.empty() && mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : testing::MakeTempFolder();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

TEST_F(SettingsKillTest, EveryAcknowledgedWriteSurvivesAKillAndNoneIsHalfWritten) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 30; ++round) {
    const std::string path = (folder / ("settings_" + std::to_string(round) + ".db")).string();
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      WriteAll(path, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    // Killed after a random number of acknowledged writes, then a random
    // moment more, so that the kill falls anywhere inside a write.
    const int kill_after = std::uniform_int_distribution<int>(0, kWrites - 50)(random);
    const int then_us = std::uniform_int_distribution<int>(0, 3000)(random);
    int last = -1, got = 0;
    while (last < kill_after && read(pipe_ends[0], &got, sizeof got) == sizeof got) last = got;
    usleep(static_cast<useconds_t>(then_us));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (read(pipe_ends[0], &got, sizeof got) == sizeof got) last = got;
    close(pipe_ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "round " << round << ": the child failed by itself, status " << status;

    Store store(path);
    ASSERT_TRUE(store.file) << "round " << round << ": the store does not open after the kill";
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after write " + std::to_string(last));
    for (int i = 0; i <= last; ++i) ASSERT_TRUE(Holds(i)) << "acknowledged write " << i << " is missing or changed";
    const int under_way = last + 1;
    if (under_way < kWrites) {
      EXPECT_TRUE(Holds(under_way) || HoldsNothingOf(under_way)) << "write " << under_way << " is half there";
    }
    for (int i = under_way + 1; i < kWrites; ++i) ASSERT_TRUE(HoldsNothingOf(i)) << "write " << i << " was never made";
    std::vector<std::string> list;
    for (int n = 0; n < kListLines; ++n) list.push_back(bufferme::GetString(ListKey(n)));
    const bool before = list == ListAfter(last);
    const bool after = under_way < kWrites && list == ListAfter(under_way);
    EXPECT_TRUE(before || after) << "the recent-wash list is half moved; its newest line: " << list.back();
  }
}

}  // namespace
}  // namespace zw
