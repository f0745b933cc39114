// The device log: daily files and their line format, the week of files kept
// when focus is gained, a data folder that cannot be written, SendLog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/devicelog.h"
#include "platform/scene.h"
#include "shell/component_catalog.h"
#include "test_platform.h"

namespace zw {
namespace {

// Writes log lines through the static devicelog::Log on a test clock and an in-test file store,
// then compares whole files and file lists. Moving the clock chooses the day's file, since the
// name derives from the current date. Tests of the focus clean-up and of SendLog also need a live
// component, which AddDevicelog() creates in a scene. Registering the components starts a new run
// and resets the static state of devicelog, which some tests do a second time on purpose.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return *DateTime::FromParts(year, month, day, hour, minute);
}

class DevicelogTest : public ::testing::Test {
 protected:
  DevicelogTest() {
    // Besides filling the registry, this clears what an earlier test left in devicelog's static
    // members.
    RegisterStoreAndLogComponents(registry);
    tp.clock.SetLocalNow(At(2023, 12, 17, 16, 5));
  }

  std::string FileText(const std::string& name) {
    std::string text;
    // A missing file is recorded as a failure, but the test goes on with an empty text.
    EXPECT_TRUE(tp.files.Read(name, text)) << name;
    return text;
  }

  // A scene with one devicelog component, woken as the screen would be.
  devicelog* AddDevicelog() {
    scene = std::make_unique<Scene>(tp.platform, registry);
    auto* host = scene->root().AddChild(std::make_unique<SceneObject>(*scene, "devicelog", ObjectKind::Object));
    auto* component = static_cast<devicelog*>(host->AddComponent(registry.Find("devicelog")->create()));
    scene->Awaken(scene->root());
    return component;
  }

  testing::TestPlatform tp;
  ComponentRegistry registry;
  // Declared last so that the scene is destroyed before the registry and the platform it was built
  // from.
  std::unique_ptr<Scene> scene;
};

TEST_F(DevicelogTest, FirstLineOfADayCreatesItsFileAndLaterLinesAppend) {
  // No component exists in this test: Log() works without one.
  devicelog::Log("first");
  EXPECT_EQ(tp.files.List("*.log"), std::vector<std::string>{"12_17_2023.log"});
  EXPECT_EQ(FileText("12_17_2023.log"), "12/17/2023 4:05 PM:first\n");

  tp.clock.Advance(3 * 3600 + 60);  // 7:06 PM
  devicelog::Log(" second");
  EXPECT_EQ(FileText("12_17_2023.log"), "12/17/2023 4:05 PM:first\n12/17/2023 7:06 PM: second\n");

  // From 7:06 PM, five hours lead to 12:06 AM on the 18th. The file is chosen anew for each line,
  // and the old day's file stays as it was.
  tp.clock.Advance(5 * 3600);  // past midnight: a new file
  devicelog::Log("next day");
  EXPECT_EQ(FileText("12_18_2023.log"), "12/18/2023 12:06 AM:next day\n");
  EXPECT_EQ(FileText("12_17_2023.log"), "12/17/2023 4:05 PM:first\n12/17/2023 7:06 PM: second\n");
}

TEST_F(DevicelogTest, TextIsWrittenUnchangedFollowedByOneLineFeed) {
  // The text's own final line feed is kept and another one added, which leaves an empty line in
  // the file. An empty text still gives a line with its time stamp.
  devicelog::Log("a\nb\n");
  devicelog::Log("");
  devicelog::Log("שלום");
  EXPECT_EQ(FileText("12_17_2023.log"),
            "12/17/2023 4:05 PM:a\nb\n\n12/17/2023 4:05 PM:\n12/17/2023 4:05 PM:שלום\n");
}

TEST_F(DevicelogTest, CleanDateReplacesEverySlash) {
  EXPECT_EQ(devicelog::CleanDate("1/2/2024"), "1_2_2024");
  EXPECT_EQ(devicelog::FileNameFor(At(2024, 1, 2)), "1_2_2024.log");
}

TEST_F(DevicelogTest, GainingFocusKeepsOnlyTheWeeksLogFiles) {
  const DateTime now = tp.clock.LocalNow();
  // Creates the files of December 17 back to December 8. With foreign.log below, that makes the 11
  // files matching the pattern.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(tp.files.WriteText(devicelog::FileNameFor(now.AddDays(-i)), "x"));
  }
  for (const char* other : {"notes.txt", "12_17_2023.log.bak", "foreign.log", "12_17_2023.LOG"}) {
    ASSERT_TRUE(tp.files.WriteText(other, "x"));
  }
  devicelog* log = AddDevicelog();

  scene->ApplicationFocus(false);
  EXPECT_EQ(tp.files.List("*.log").size(), 11u) << "losing focus removes nothing";

  log->ApplicationFocus(true);
  std::vector<std::string> kept = tp.files.List("*.log");
  // Sorted so that the test does not depend on the order in which List() returns names.
  std::sort(kept.begin(), kept.end());
  // Today and the six days before it remain.
  EXPECT_EQ(kept, (std::vector<std::string>{"12_11_2023.log", "12_12_2023.log", "12_13_2023.log",
                                            "12_14_2023.log", "12_15_2023.log", "12_16_2023.log",
                                            "12_17_2023.log"}));
  EXPECT_TRUE(tp.files.Exists("notes.txt"));
  EXPECT_TRUE(tp.files.Exists("12_17_2023.log.bak"));
  EXPECT_TRUE(tp.files.Exists("12_17_2023.LOG")) << "the pattern is case-sensitive";
  // A file is kept for its name alone: whatever matches *.log and is not one of the seven expected
  // names is removed, even if it is no daily log.
  EXPECT_FALSE(tp.files.Exists("foreign.log"));
}

TEST_F(DevicelogTest, KeepNamesFollowTheMonthAndYearBoundaries) {
  // Six days before January 3 is December 28, so that file is the oldest one kept and December 27
  // goes, across both a month and a year boundary.
  tp.clock.SetLocalNow(At(2024, 1, 3, 0, 10));
  for (const char* name : {"1_3_2024.log", "12_28_2023.log", "12_27_2023.log"}) {
    ASSERT_TRUE(tp.files.WriteText(name, "x"));
  }
  AddDevicelog();
  scene->ApplicationFocus(true);
  std::vector<std::string> kept = tp.files.List("*.log");
  std::sort(kept.begin(), kept.end());
  // In text order "12_" comes before "1_", because the digit 2 sorts before the underscore.
  EXPECT_EQ(kept, (std::vector<std::string>{"12_28_2023.log", "1_3_2024.log"}));
}

TEST_F(DevicelogTest, UnwritableDataFolderDropsLinesWithOneConsoleMessage) {
  tp.files.fail_writes = true;
  ::testing::internal::CaptureStderr();
  devicelog::Log("lost 1");
  devicelog::Log("lost 2");
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(tp.files.List("*.log").size(), 0u);
  EXPECT_NE(console.find("devicelog:"), std::string::npos);
  // The first and last occurrence coincide, so the message appeared exactly once for two lost
  // lines. The check above is needed because both searches would also agree if there were no
  // message.
  EXPECT_EQ(console.find("devicelog:"), console.rfind("devicelog:")) << console;

  tp.files.fail_writes = false;
  devicelog::Log("back");
  // Writing resumes without a restart, and the lost lines are not made up for.
  EXPECT_EQ(FileText("12_17_2023.log"), "12/17/2023 4:05 PM:back\n");

  // A new run says it again.
  ComponentRegistry next_run;
  // Registering again re-arms the message that is otherwise given once per run.
  RegisterStoreAndLogComponents(next_run);
  tp.files.fail_writes = true;
  ::testing::internal::CaptureStderr();
  devicelog::Log("lost 3");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("devicelog:"), std::string::npos);
}

TEST_F(DevicelogTest, MyselfIsSetAtCreationAndClearedForANewRun) {
  devicelog* log = AddDevicelog();
  EXPECT_EQ(devicelog::myself, log);
  ComponentRegistry next_run;
  RegisterStoreAndLogComponents(next_run);
  // The pointer is cleared by the registration itself: the first component still exists in its
  // scene at this point.
  EXPECT_EQ(devicelog::myself, nullptr);
  EXPECT_NE(next_run.Find("devicelog"), nullptr);
  EXPECT_NE(next_run.Find("bufferme"), nullptr);
}

TEST_F(DevicelogTest, SendLogTaskEndsAtItsFirstStepAndSendsNothing) {
  devicelog* log = AddDevicelog();
  log->SendLog();
  // No frame has been run since the call, so the task must have started and ended within SendLog()
  // itself.
  EXPECT_FALSE(log->IsTaskRunning("_SendLog"));
  EXPECT_EQ(scene->tasks().Count(), 0u);
  EXPECT_TRUE(tp.files.List("*").empty());
}

}  // namespace
}  // namespace zw
