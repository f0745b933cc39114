// Tasks on the frame clock: start runs to the first wait, waits of frames and
// seconds, nested tasks, and stopping from anywhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/testing/virtual_clock.h"

namespace zw {
namespace {

// Coroutine bodies that write their progress to a log, and tests that start them by name on a
// scene and compare the log. Starting a task runs its body at once up to the first wait; from then
// on a frame of the scene, with the virtual clock moved first, resumes what is due. Guard objects
// inside some bodies write from their destructors, which shows when a coroutine frame is destroyed
// rather than finished.
class Recorder : public Component {
  ZW_COMPONENT("recorder")
 public:
  std::vector<std::string> log;

  // With count 2 the start logs 0, the first frame 1 and the second "end", so the task needs count
  // frames to finish.
  Task<> Ticker(std::string tag, int count) {
    for (int i = 0; i < count; ++i) {
      log.push_back(tag + std::to_string(i));
      co_await NextFrame();
    }
    log.push_back(tag + "end");
  }
  Task<> Sleeper(double seconds) {
    log.push_back("sleep");
    co_await Seconds(seconds);
    log.push_back("woke");
  }
  Task<int> Twice(int v) {
    co_await NextFrame();
    co_return v * 2;
  }
  Task<> UsesChild() {
    log.push_back("before");
    const int r = co_await Twice(21);
    log.push_back("got" + std::to_string(r));
  }
  Task<> StopsItself() {
    log.push_back("a");
    // The name must be the one the test starts this task under.
    StopTask("self");
    log.push_back("b");  // runs on to the next wait
    co_await NextFrame();
    log.push_back("never");
  }
  // The name is taken by value because the body reads it after a wait, when a caller's temporary
  // would be gone.
  Task<> StopsOther(std::string other) {
    co_await NextFrame();
    StopTask(other);
    log.push_back("stopped " + other);
  }
  Task<> StartsAnother() {
    co_await NextFrame();
    StartTask("child", Ticker("c", 2));
    log.push_back("parent done");
  }
  // The log it points to must outlive the coroutine frame, since the destructor writes to it.
  struct Guard {
    std::vector<std::string>* log;
    ~Guard() { log->push_back("frame destroyed"); }
  };
  Task<> Guarded(std::vector<std::string>* sink) {
    Guard g{sink};
    // The loop has no exit, so the guard's message can come only from the frame being destroyed.
    for (;;) co_await NextFrame();
  }
  // A wait whose end, also when its frame is destroyed, stops another task.
  struct StopsOnEnd {
    Recorder* rec;
    std::string other;
    ~StopsOnEnd() { rec->StopTask(other); }
  };
  Task<> StopsOtherWhenDestroyed(std::string other) {
    StopsOnEnd s{this, std::move(other)};
    for (;;) co_await NextFrame();
  }
};

class TaskTest : public ::testing::Test {
 protected:
  TaskTest() {
    registry.Register<Recorder>();
    platform.clock = &clock;
    scene = std::make_unique<Scene>(platform, registry);
    auto* obj = scene->root().AddChild(std::make_unique<SceneObject>(*scene, "host", ObjectKind::Object));
    rec = static_cast<Recorder*>(obj->AddComponent(std::make_unique<Recorder>()));
    scene->Awaken(scene->root());
  }
  void Frame(double dt = 1.0 / 60) {
    clock.Advance(dt);
    scene->Frame(clock.Seconds());
  }

  // Members are destroyed in reverse order, so the scene goes before the registry, platform and
  // clock it was built with.
  VirtualClock clock;
  Platform platform;
  ComponentRegistry registry;
  std::unique_ptr<Scene> scene;
  // Owned by the scene's object; not to be used after scene.reset().
  Recorder* rec = nullptr;
};

TEST_F(TaskTest, StartRunsToFirstWaitThenOneStepPerFrame) {
  rec->StartTask("tick", rec->Ticker("t", 2));
  EXPECT_EQ(rec->log, (std::vector<std::string>{"t0"}));
  Frame();
  EXPECT_EQ(rec->log.back(), "t1");
  Frame();
  EXPECT_EQ(rec->log.back(), "tend");
  EXPECT_FALSE(rec->IsTaskRunning("tick"));
  EXPECT_EQ(scene->tasks().Count(), 0u);
}

TEST_F(TaskTest, SecondsWaitOnTheFrameClock) {
  rec->StartTask("sleep", rec->Sleeper(1.0));
  Frame(0.5);
  // 0.5 + 0.49 = 0.99 s is still short of the second; the next 0.02 makes it 1.01.
  Frame(0.49);
  EXPECT_EQ(rec->log.back(), "sleep");
  Frame(0.02);
  EXPECT_EQ(rec->log.back(), "woke");
}

TEST_F(TaskTest, ZeroSecondsStillWaitsAFrame) {
  rec->StartTask("sleep", rec->Sleeper(0));
  EXPECT_EQ(rec->log.back(), "sleep");
  Frame();
  EXPECT_EQ(rec->log.back(), "woke");
}

TEST_F(TaskTest, AwaitedTaskRunsInsideAndReturnsItsValue) {
  rec->StartTask("outer", rec->UsesChild());
  EXPECT_EQ(rec->log, (std::vector<std::string>{"before"}));
  // One frame is enough: the child's end resumes the outer task within the same frame, with 21 * 2
  // = 42.
  Frame();
  EXPECT_EQ(rec->log.back(), "got42");
  EXPECT_FALSE(rec->IsTaskRunning("outer"));
}

TEST_F(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
  rec->StartTask("self", rec->StopsItself());
  EXPECT_EQ(rec->log, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(rec->IsTaskRunning("self"));
  Frame();
  Frame();
  EXPECT_EQ(rec->log.back(), "b");
}

TEST_F(TaskTest, StoppedTaskFrameIsDestroyedAndNeverResumed) {
  rec->StartTask("guarded", rec->Guarded(&rec->log));
  rec->StartTask("killer", rec->StopsOther("guarded"));
  Frame();
  // The order shows that StopTask destroys a waiting frame before it returns.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"frame destroyed", "stopped guarded"}));
  Frame();
  EXPECT_EQ(rec->log.size(), 2u);
}

TEST_F(TaskTest, TaskStartedByATaskRunsAtOnceThenWaitsForTheNextFrame) {
  rec->StartTask("parent", rec->StartsAnother());
  Frame();
  EXPECT_EQ(rec->log, (std::vector<std::string>{"c0", "parent done"}));
  Frame();
  EXPECT_EQ(rec->log.back(), "c1");
}

TEST_F(TaskTest, StoppingByNameStopsEveryTaskOfThatNameOnly) {
  rec->StartTask("tick", rec->Ticker("x", 5));
  rec->StartTask("tick", rec->Ticker("y", 5));
  rec->StartTask("other", rec->Ticker("z", 5));
  rec->StopTask("tick");
  EXPECT_FALSE(rec->IsTaskRunning("tick"));
  EXPECT_TRUE(rec->IsTaskRunning("other"));
  Frame();
  EXPECT_EQ(rec->log.back(), "z1");
}

TEST_F(TaskTest, HidingTheObjectStopsItsTasksAndAHiddenObjectStartsNone) {
  rec->StartTask("guarded", rec->Guarded(&rec->log));
  rec->object().SetShown(false);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"frame destroyed"}));
  rec->StartTask("tick", rec->Ticker("t", 1));
  EXPECT_FALSE(rec->IsTaskRunning("tick"));
  // A start that ran even to its first wait would have added "t0".
  EXPECT_EQ(rec->log.size(), 1u);
}

TEST_F(TaskTest, DestroyingTheSceneDestroysWaitingFrames) {
  // The log is kept outside the recorder, which goes with the scene.
  std::vector<std::string> outside;
  rec->StartTask("guarded", rec->Guarded(&outside));
  scene.reset();
  EXPECT_EQ(outside, (std::vector<std::string>{"frame destroyed"}));
}

TEST_F(TaskTest, DestroyingTheSceneSurvivesAFrameThatStopsOthersOnItsWayOut) {
  std::vector<std::string> outside;
  // These destructors call StopTask while the scene is discarding its tasks, so tasks are stopped
  // in the middle of the teardown. Four stoppers aim at two guarded tasks, yet each guarded frame
  // must report its end exactly once.
  for (int i = 0; i < 4; ++i) rec->StartTask("stopper", rec->StopsOtherWhenDestroyed("guarded"));
  rec->StartTask("guarded", rec->Guarded(&outside));
  rec->StartTask("guarded", rec->Guarded(&outside));
  scene.reset();
  EXPECT_EQ(outside, (std::vector<std::string>{"frame destroyed", "frame destroyed"}));
}

}  // namespace
}  // namespace zw
