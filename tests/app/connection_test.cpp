// The request broker on scripted HTTP and the virtual clock: the table of 32
// slots, the passes and attempts, the failures that count, the reading of
// the outcome, the byte counters and their labels, empty replies, slots
// given back, and ids of one clock reading.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/connection.h"
#include "platform/scene.h"
#include "shell/application.h"
#include "test_platform.h"

namespace zw {
namespace {

// The object names are a contract with the tests: Label looks the two labels up by name, and the
// hidden-broker test hides "network", the object that carries the connection component.
constexpr const char* kBrokerScene = R"({
  "objects": [
    {"name": "displaydownloads", "kind": "label"},
    {"name": "displayuploads", "kind": "label"},
    {"name": "network", "kind": "object", "components": [{"class": "connection"}]}
  ]
})";

constexpr const char* kUrl = "http://wash.test/api/vorindel/getproducts.php";

// The counter test expects this total as 30 uploaded bytes, so a changed name or value here must
// be matched there.
HttpForm SmallForm() {
  HttpForm form;
  form.push_back({"finger", "device-1"});
  form.push_back({"command", "findplate"});
  return form;  // 6 + 8 + 7 + 9 = 30 bytes of names and values
}

// Drives the broker without a real network or real waiting. A test scripts replies by a part of
// the address, starts requests, and moves time on with Frame, so time-outs and ids come out the
// same on every run.
class ConnectionTest : public ::testing::Test {
 protected:
  // The broker is picked up from connection::myself once the scene has started. A failed ASSERT
  // here keeps the test body from running on a null broker.
  void SetUp() override {
    app = std::make_unique<Application>(tp.platform, tp.build);
    const auto problems = app->StartWith(kBrokerScene);
    ASSERT_TRUE(problems.empty()) << problems.front();
    broker = connection::myself;
    ASSERT_NE(broker, nullptr);
  }
  // The clock moves first, so the application's frame already sees the new time; 60 calls make one
  // virtual second.
  void Frame() {
    tp.clock.Advance(1.0 / 60);
    app->Frame();
  }
  // Frames until `id` is no longer pending; the number of frames run.
  int RunUntilDone(double id, int limit = 20000) {
    int frames = 0;
    while (broker->Wait(id) && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // The found object is used at once, so the name must be one from kBrokerScene.
  const std::string& Label(const char* name) { return app->scene().Find(name)->text(); }
  // Ids are doubles made from the clock's milliseconds; this gives the value the first request of
  // a clock reading is expected to get.
  double ClockMilliseconds() const { return static_cast<double>(tp.clock.LocalNow().Milliseconds()); }

  // Declared before app, so it is destroyed after it: the application still has its platform while
  // it shuts down.
  testing::TestPlatform tp;
  std::unique_ptr<Application> app;
  connection* broker = nullptr;
};

TEST_F(ConnectionTest, AnsweredRequestIsSentOnceAndReadOnce) {
  tp.http.Queue("getproducts", ScriptedReply::Ok(R"({"code":"OK"})"));
  const double id = broker->Post(kUrl, SmallForm());
  EXPECT_EQ(id, ClockMilliseconds());
  // The reply is already scripted, yet the request counts as pending until a frame has run.
  EXPECT_TRUE(broker->Wait(id));
  EXPECT_EQ(RunUntilDone(id), 1);  // the reply arrives in the first frame's poll
  ASSERT_EQ(tp.http.CountSent(), 1u);
  const SentRequest& sent = tp.http.sent()[0];
  EXPECT_EQ(sent.params.method, HttpMethod::Post);
  EXPECT_EQ(sent.params.url, kUrl);
  EXPECT_EQ(sent.Field("command"), "findplate");
  EXPECT_EQ(sent.params.timeout_seconds, 8);

  // Error is read before Result because Result gives the slot back. After that the id reads as
  // nothing, and a check of the error would pass whatever had happened.
  EXPECT_EQ(broker->Error(id), "");
  EXPECT_EQ(broker->Result(id), R"({"code":"OK"})");
  EXPECT_EQ(broker->Result(id), "");  // the slot is free now
  EXPECT_FALSE(broker->Wait(id));
  EXPECT_EQ(broker->TakenSlots(), 0);
}

TEST_F(ConnectionTest, GetAndPostWithoutFormAreGets) {
  tp.http.Always("", ScriptedReply::Ok("x"));
  const double get = broker->Get(kUrl);
  // A post without a form goes out as a GET, so the two requests differ in nothing but their place
  // in the sent list.
  const double post = broker->Post(kUrl, std::nullopt);
  // The frames run for the first request move the second one along too; the next call just covers
  // what is left of it.
  RunUntilDone(get);
  RunUntilDone(post);
  ASSERT_EQ(tp.http.CountSent(), 2u);
  EXPECT_EQ(tp.http.sent()[0].params.method, HttpMethod::Get);
  EXPECT_EQ(tp.http.sent()[1].params.method, HttpMethod::Get);
}

// Zero is also what Post and Get return when the table is full, so a caller may hand a refused id
// to these readers without a check of its own.
TEST_F(ConnectionTest, IdsNoSlotHoldsReadAsNothing) {
  EXPECT_FALSE(broker->Wait(0));
  EXPECT_EQ(broker->Error(0), "");
  EXPECT_EQ(broker->Result(0), "");
  EXPECT_FALSE(broker->Wait(12345));
  EXPECT_EQ(broker->Result(12345), "");
}

TEST_F(ConnectionTest, FullTableReturnsZeroAndSendsNothing) {
  // The first request succeeds while the other 31 keep timing out, so slot 0 is the one that can
  // be given back later in the test.
  tp.http.Queue("first", ScriptedReply::Ok("done").AfterFrames(3));
  tp.http.Always("", ScriptedReply::TimedOut());
  std::vector<double> ids;
  ids.push_back(broker->Post("http://wash.test/first", SmallForm()));
  // The count starts at 1 because slot 0 is already taken: 1 + 31 requests fill the 32 slots.
  for (int i = 1; i < connection::nr; ++i) ids.push_back(broker->Post(kUrl, SmallForm()));
  // No frame has run since the first post, so the 32 requests share one clock reading and still
  // need 32 different ids.
  EXPECT_EQ(std::set<double>(ids.begin(), ids.end()).size(), 32u);
  EXPECT_EQ(ids.front(), broker->keys[0]);
  EXPECT_EQ(tp.http.CountSent(), 32u);

  // With no slot left both calls answer 0 and send nothing, so the count of sent requests stays at
  // 32.
  EXPECT_EQ(broker->Post(kUrl, SmallForm()), 0);
  EXPECT_EQ(broker->Get(kUrl), 0);
  EXPECT_EQ(tp.http.CountSent(), 32u);

  RunUntilDone(ids.front());
  // A finished request keeps its slot until its result is read. This read is what makes room for
  // the next post.
  EXPECT_EQ(broker->Result(ids.front()), "done");
  const double next = broker->Post(kUrl, SmallForm());
  EXPECT_NE(next, 0);
  EXPECT_EQ(broker->keys[0], next);  // the freed slot, searched from slot 0
}

// Every way an attempt can fail, each made to happen on all 15 attempts.
struct FailureCase {
  // Also becomes the last part of the test's name, so it must be unique in the list and made of
  // letters and digits, as GoogleTest requires.
  const char* name;
  ScriptedReply reply;
  // The attempt fails before anything is sent, so the scripted reply goes unused and the count of
  // sent requests stays at 0.
  bool cannot_start;
  const char* error;
};
// GoogleTest finds this by the type's namespace and prints the case's name in its messages;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ConnectionFailureTest : public ConnectionTest, public ::testing::WithParamInterface<FailureCase> {};

// The 15 attempts are five passes of three. Each failure in the table must use them all up, file
// its own error text, and leave the counters and labels untouched.
TEST_P(ConnectionFailureTest, FifteenFailedAttemptsFileTheLastError) {
  const FailureCase& c = GetParam();
  tp.http.Always("", c.reply);
  tp.http.fail_to_start = c.cannot_start;
  const double id = broker->Post(kUrl, SmallForm());
  ASSERT_NE(id, 0);
  RunUntilDone(id);
  EXPECT_FALSE(broker->Wait(id));
  EXPECT_EQ(tp.http.CountSent(), c.cannot_start ? 0u : 15u);
  EXPECT_EQ(broker->Error(id), c.error);
  EXPECT_EQ(broker->Result(id), "");
  // The counters are static members, not part of one broker object, so this check relies on them
  // standing at 0 when the test begins.
  EXPECT_EQ(connection::alldownloads, 0u);
  EXPECT_EQ(connection::alluploads, 0u);
  EXPECT_EQ(Label("displaydownloads"), "");
  EXPECT_EQ(Label("displayuploads"), "");
}

// Some cases look like successes on purpose. The late reply is well formed but comes after 9
// seconds against a time-out of 8, and the 500 reply carries a body that would pass as an answer,
// yet its status alone makes it fail.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectionFailureTest,
    ::testing::Values(FailureCase{"Refused", ScriptedReply::Refused(), false, kRefusedDescription},
                      FailureCase{"TimedOut", ScriptedReply::TimedOut(), false, kTimedOutDescription},
                      FailureCase{"SlowerThanTheTimeOut", ScriptedReply::Ok("late").AfterSeconds(9), false,
                                  kTimedOutDescription},
                      FailureCase{"Http500WithABody", ScriptedReply::Status(500, R"({"code":"OK"})"), false,
                                  "HTTP error 500"},
                      FailureCase{"Http404", ScriptedReply::Status(404, "not here"), false, "HTTP error 404"},
                      FailureCase{"TruncatedBody", ScriptedReply::Truncated(R"({"code":)"), false,
                                  kTruncatedDescription},
                      FailureCase{"CannotStart", ScriptedReply::Ok("never"), true, connection::kCrashError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, TheLastAttemptOfTheLastPassGivesTheError) {
  // Even turns give status 500 and odd turns a refusal, seven of each. The fifteenth reply is a
  // 503 that occurs nowhere else, so an error kept from an earlier attempt would show.
  for (int i = 0; i < 14; ++i) tp.http.Queue("", i % 2 ? ScriptedReply::Refused() : ScriptedReply::Status(500));
  tp.http.Queue("", ScriptedReply::Status(503));
  const double id = broker->Post(kUrl, SmallForm());
  RunUntilDone(id);
  EXPECT_EQ(tp.http.CountSent(), 15u);
  EXPECT_EQ(broker->Error(id), "HTTP error 503");
}

TEST_F(ConnectionTest, AReplyInALaterPassEndsTheRequest) {
  // Four refusals use up the first pass of three attempts and the first attempt of the second
  // pass, so the fifth attempt is the one that gets the answer.
  for (int i = 0; i < 4; ++i) tp.http.Queue("", ScriptedReply::Refused());
  tp.http.Queue("", ScriptedReply::Ok("second pass"));
  const double id = broker->Post(kUrl, SmallForm());
  RunUntilDone(id);
  EXPECT_EQ(tp.http.CountSent(), 5u);  // 3 in the first pass, the second answered on its second attempt
  EXPECT_EQ(broker->Error(id), "");
  EXPECT_EQ(broker->Result(id), "second pass");
}

TEST_F(ConnectionTest, CountersAndLabelsChangeOnlyAfterSuccess) {
  tp.http.Queue("", ScriptedReply::Status(500, "server trouble"));
  tp.http.Queue("", ScriptedReply::Truncated("half"));
  tp.http.Queue("", ScriptedReply::Ok("0123456789"));
  const double id = broker->Post(kUrl, SmallForm());
  // One frame for each of the two failing replies; the third, good reply is still to come when the
  // labels are checked.
  Frame();
  Frame();
  EXPECT_EQ(Label("displaydownloads"), "");  // two failed attempts so far
  EXPECT_EQ(connection::alldownloads, 0u);
  RunUntilDone(id);
  // Ten bytes are the length of the good body alone; the bodies of the failed attempts are left
  // out. The form went out three times but counts once, as 30.
  EXPECT_EQ(connection::alldownloads, 10u);
  EXPECT_EQ(connection::alluploads, 30u);
  EXPECT_EQ(Label("displaydownloads"), "10");
  EXPECT_EQ(Label("displayuploads"), "30");

  tp.http.Queue("", ScriptedReply::Ok("abc"));
  const double get = broker->Get(kUrl);
  RunUntilDone(get);
  // The counters add up over requests: 10 + 3 = 13 downloaded. The GET carries no form, so the
  // uploads stay at 30.
  EXPECT_EQ(Label("displaydownloads"), "13");
  EXPECT_EQ(Label("displayuploads"), "30");
}

// An empty success is not retried within its pass, so five passes send 5 requests, not the 15 of a
// plain failure.
TEST_F(ConnectionTest, OnlyEmptyRepliesEndInAnError) {
  tp.http.Always("", ScriptedReply::Ok(""));
  const double id = broker->Post(kUrl, SmallForm());
  RunUntilDone(id);
  EXPECT_FALSE(broker->Wait(id));
  EXPECT_EQ(tp.http.CountSent(), 5u);  // an empty success ends its pass
  EXPECT_EQ(broker->Error(id), connection::kEmptyReplyError);
  EXPECT_EQ(broker->Result(id), "");
  EXPECT_EQ(connection::alldownloads, 0u);
}

// The counterpart of the test before: the first pass ends on the empty reply, and the second pass
// gets its text on its first attempt, which makes two requests.
TEST_F(ConnectionTest, AnEmptyReplyIsTriedAgainInTheNextPass) {
  tp.http.Queue("", ScriptedReply::Ok(""));
  tp.http.Queue("", ScriptedReply::Ok("filled"));
  const double id = broker->Post(kUrl, SmallForm());
  RunUntilDone(id);
  EXPECT_EQ(tp.http.CountSent(), 2u);
  EXPECT_EQ(broker->Result(id), "filled");
}

TEST_F(ConnectionTest, AnAbandonedSlotIsFreeAndItsRequestStops) {
  tp.http.Queue("", ScriptedReply::Ok("too late").AfterFrames(5));
  const double id = broker->Post(kUrl, SmallForm());
  Frame();
  broker->Abandon(id);
  EXPECT_EQ(broker->TakenSlots(), 0);
  EXPECT_FALSE(broker->Wait(id));

  // A new request takes the slot; the old one must not file into it.
  tp.http.Queue("", ScriptedReply::Ok("mine").AfterFrames(10));
  // The new request is posted while the old reply is still due, four frames on, and it lands in
  // the same slot 0. This is the case in which a late reply could reach the wrong owner.
  const double next = broker->Post(kUrl, SmallForm());
  EXPECT_EQ(broker->keys[0], next);
  Frame();
  // The cancel is looked for after a frame has run, not straight after Abandon.
  EXPECT_TRUE(tp.http.sent()[0].cancelled);
  // With the frame above, nine frames pass: beyond the old reply's fifth frame but short of the
  // new one's tenth. If the new request is still waiting, the old reply was not filed into its
  // slot.
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(broker->Wait(next));
  RunUntilDone(next);
  EXPECT_EQ(broker->Result(next), "mine");
  EXPECT_EQ(tp.http.CountSent(), 2u);
  EXPECT_EQ(tp.http.InFlight(), 0u);
}

// Reading a pending result works like giving the request up. Time-outs are scripted throughout, so
// further attempts would show as more than one sent request.
TEST_F(ConnectionTest, ResultReadWhilePendingFreesTheSlotAndStopsTheRequest) {
  tp.http.Always("", ScriptedReply::TimedOut());
  const double id = broker->Post(kUrl, SmallForm());
  EXPECT_EQ(broker->Result(id), "");
  EXPECT_EQ(broker->TakenSlots(), 0);
  Frame();
  EXPECT_EQ(tp.http.InFlight(), 0u);
  EXPECT_EQ(tp.http.CountSent(), 1u);
}

TEST_F(ConnectionTest, AHiddenBrokerEndsItsRequestsInsteadOfLeavingThemPending) {
  tp.http.Always("", ScriptedReply::TimedOut());
  const double id = broker->Post(kUrl, SmallForm());
  // Hiding the object takes effect at once; the checks that follow run without a single frame.
  app->scene().Find("network")->SetShown(false);
  EXPECT_FALSE(broker->Wait(id));
  EXPECT_EQ(broker->Error(id), connection::kCancelledError);
  EXPECT_EQ(tp.http.InFlight(), 0u);

  // A request made while the broker is hidden still gets an id that can be asked for its error,
  // but it ends as cancelled and is not sent, so the count stays at 1.
  const double later = broker->Post(kUrl, SmallForm());
  EXPECT_FALSE(broker->Wait(later));
  EXPECT_EQ(broker->Error(later), connection::kCancelledError);
  EXPECT_EQ(tp.http.CountSent(), 1u);
}

// The reply to b arrives before the reply to a, so each text must be found by its id and not by
// the order of arrival. Nothing is scripted for c, and such an address reads as refused.
TEST_F(ConnectionTest, RequestsOfOneClockReadingGetDistinctIds) {
  tp.http.Queue("/a", ScriptedReply::Ok("reply a").AfterFrames(2));
  tp.http.Queue("/b", ScriptedReply::Ok("reply b"));
  const double a = broker->Post("http://wash.test/a", SmallForm());
  const double b = broker->Post("http://wash.test/b", SmallForm());
  const double c = broker->Get("http://wash.test/c");
  EXPECT_EQ(a, ClockMilliseconds());
  EXPECT_GT(b, a);
  EXPECT_GT(c, b);
  RunUntilDone(a);
  RunUntilDone(b);
  EXPECT_EQ(broker->Result(b), "reply b");
  EXPECT_EQ(broker->Result(a), "reply a");
  RunUntilDone(c);
  EXPECT_EQ(broker->Error(c), kRefusedDescription);
}

TEST_F(ConnectionTest, IdsNeverRepeatWhenTheWallClockGoesBack) {
  tp.http.Always("", ScriptedReply::Ok("x"));
  const double first = broker->Get(kUrl);
  RunUntilDone(first);
  (void)broker->Result(first);
  // One hour back. An id taken straight from the clock would now be 3600000 lower than the first.
  tp.clock.SetLocalNow(SecondsAfter(tp.clock.LocalNow(), -3600));
  const double second = broker->Get(kUrl);
  EXPECT_GT(second, first);
}

}  // namespace
}  // namespace zw
