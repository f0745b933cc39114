// What one server process keeps holds on every other on the same database:
// the clock override, the login limits, and the outbox, whose e-mails only one
// of them sends.
#include <chrono>
#include <set>
#include <thread>

#include "fake_smtp.h"
#include "shared_database_fixture.h"

namespace zserver::testing {
namespace {

// Sends requests to two servers by index, to set something through one and look for it through the
// other. `smtp_` stays null unless a derived class fills it before this SetUp runs, because the
// base SetUp calls Configure while it builds the servers.
class SeveralServersTest : public SharedDatabaseFixture {
 protected:
  void SetUp() override {
    // The skip returns before the base SetUp, so no server is started. TearDown still runs and has
    // to cope with that.
    if (OnDeployment()) GTEST_SKIP() << "runs servers of its own";
    SharedDatabaseFixture::SetUp();
  }
  void Configure(ServerOptions& options) override {
    if (!smtp_) return;
    options.smtp_url = smtp_->url();
    options.smtp_from = "wash@example.com";
  }
  // The server's current time as text. A reply without "time" gives an empty string, which then
  // fails the test's comparison of dates.
  std::string Time(size_t server) {
    HttpResult r = PostTo(server, "datetime.php", {{"command", "gettime"}});
    EXPECT_EQ(r.code(), "OK") << r.body;
    return r.json.value("time", "");
  }
  std::unique_ptr<FakeSmtp> smtp_;
};

TEST_F(SeveralServersTest, TheClockOverrideOfOneServerHoldsOnTheOther) {
  HttpResult set = PostTo(0, "datetime.php", {{"command", "set"}, {"day", "15"}, {"month", "3"}, {"year", "2030"}});
  ASSERT_EQ(set.code(), "OK") << set.body;
  EXPECT_EQ(Time(1).substr(0, 10), "2030-03-15");
  ASSERT_EQ(PostTo(1, "datetime.php", {{"command", "reset"}}).code(), "OK");
  // The reset went through server 1 and is looked for on server 0, so the override is shared in
  // both directions.
  EXPECT_NE(Time(0).substr(0, 10), "2030-03-15");
}

TEST_F(SeveralServersTest, FailedLoginsOnOneServerBlockTheUserOnTheOther) {
  SeedFleetAndWash();
  std::string username;
  AddUser(wash_id_, "administrator", &username);
  auto login = [&](size_t server, const std::string& device, const std::string& password) {
    return PostTo(server, "authenticate.php",
                  {{"finger", device}, {"username", username}, {"password", password}});
  };
  // Each try from a device of its own: the user name is what gets blocked.
  for (int i = 0; i < 11; ++i) {
    // Server 0 gets tries 0, 2, 4, 6, 8 and 10 and server 1 the other five. Neither sees all 11
    // failures itself, so the block below depends on a count they share.
    HttpResult r = login(static_cast<size_t>(i % 2), "device-" + std::to_string(i), "wrong-password");
    ASSERT_NE(r.code(), "FAIL_0003") << "blocked after " << i << " failures";
  }
  // The password is right this time: a blocked name is refused whatever the password.
  EXPECT_EQ(login(0, "device-a", "password123").code(), "FAIL_0003");
  EXPECT_EQ(login(1, "device-b", "password123").code(), "FAIL_0003");
  // 901 seconds, one past a quarter of an hour. Both servers read the same offset, so one call
  // moves both.
  AdvanceSeconds(15 * 60 + 1);
  HttpResult after = login(1, "device-c", "password123");
  EXPECT_EQ(after.code(), "OK") << after.body;
}

class SeveralSendersTest : public SeveralServersTest {
 protected:
  void SetUp() override {
    if (!smtp_) smtp_ = std::make_unique<FakeSmtp>();
    SeveralServersTest::SetUp();
  }
  void TearDown() override {
    SeveralServersTest::TearDown();
    smtp_.reset();
  }
  // Bodies of the messages received, each once, and the check that the
  // message not for the mail server is not among them.
  std::set<std::string> Bodies(const std::vector<std::string>& sent) {
    std::set<std::string> bodies;
    for (const std::string& data : sent) {
      size_t at = data.find("message ");
      EXPECT_NE(at, std::string::npos) << data;
      if (at != std::string::npos) bodies.insert(data.substr(at));
      EXPECT_EQ(data.find("not for the mail server"), std::string::npos);
    }
    return bodies;
  }
};

TEST_F(SeveralSendersTest, EachEmailIsSentOnceByOneOfTheServers) {
  constexpr int kMessages = 30;
  WithStore([&](Store& store) {
    for (int i = 0; i < kMessages; ++i) {
      OutboxMessage m;
      m.created = "2030-01-01 10:00:00";
      m.channel = "email";
      m.recipient = "car" + std::to_string(i) + "@example.com";
      m.subject = "Code";
      m.body = "message " + std::to_string(i);
      m.deliver = true;
      ASSERT_TRUE(store.InsertOutbox(m).ok());
    }
    OutboxMessage kept{0, "2030-01-01 10:00:00", "email", "kept@example.com", "", "not for the mail server"};
    ASSERT_TRUE(store.InsertOutbox(kept).ok());
  });
  for (int waited = 0; waited < 600 && static_cast<int>(smtp_->messages().size()) < kMessages; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Both senders look at the outbox every second: a few rounds more.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::vector<std::string> sent = smtp_->messages();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kMessages));
  EXPECT_EQ(Bodies(sent).size(), static_cast<size_t>(kMessages));
}

// A mail server that takes 15 s of the senders' clock (and a little real
// time, so that the other sender looks at the outbox meanwhile) to accept
// each message, one sender at a time: a sender never delivers a message after
// its taking may have run out and the other sender may have taken it again.
class SlowSendersTest : public SeveralSendersTest {
 protected:
  void SetUp() override {
    smtp_ = std::make_unique<FakeSmtp>([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      AdvanceSeconds(15);
    });
    SeveralSendersTest::SetUp();
  }
};

TEST_F(SlowSendersTest, EachEmailIsSentOnceThoughTheMailServerIsSlow) {
  constexpr size_t kMessages = 30;  // one sender takes more of them than the other
  WithStore([&](Store& store) {
    for (size_t i = 0; i < kMessages; ++i) {
      OutboxMessage m;
      m.created = "2030-01-01 10:00:00";
      m.channel = "email";
      m.recipient = "slow" + std::to_string(i) + "@example.com";
      m.subject = "Code";
      m.body = "message " + std::to_string(i);
      m.deliver = true;
      ASSERT_TRUE(store.InsertOutbox(m).ok());
    }
  });
  // Messages left for later wait until their taking runs out: while no
  // sender talks to the mail server, time passes in small steps.
  for (int waited = 0; waited < 1200 && Bodies(smtp_->messages()).size() < kMessages; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!smtp_->talking()) AdvanceSeconds(5);
  }
  // Long enough for every taking of the last messages to run out.
  for (int step = 0; step < 70; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!smtp_->talking()) AdvanceSeconds(5);
  }
  std::vector<std::string> sent = smtp_->messages();
  EXPECT_EQ(Bodies(sent).size(), kMessages);
  EXPECT_EQ(sent.size(), kMessages) << "some message was delivered twice";
}

// A mail server that nobody answers at: each failed delivery is tried again
// once its taking runs out, kOutboxAttempts times in all, and then given up
// with one line in the log.
class UnreachableMailTest : public SeveralServersTest {
 protected:
  void Configure(ServerOptions& options) override {
    options.smtp_url = "smtp://127.0.0.1:1";
    options.smtp_from = "wash@example.com";
  }
  int64_t Attempts() {
    int64_t attempts = -1;
    WithStore([&](Store& store) {
      auto outbox = store.ListOutbox(0);
      ASSERT_TRUE(outbox.ok());
      for (const OutboxMessage& m : outbox.value())
        if (m.recipient == "unreachable@example.com") attempts = m.attempts;
    });
    return attempts;
  }
};

TEST_F(UnreachableMailTest, AMessageThatIsNeverDeliveredIsGivenUpAfterItsAttempts) {
  ::testing::internal::CaptureStderr();
  WithStore([&](Store& store) {
    OutboxMessage m{0, "2030-01-01 10:00:00", "email", "unreachable@example.com", "Code", "1234", true};
    ASSERT_TRUE(store.InsertOutbox(m).ok());
  });
  for (int round = 0; round < 200 && Attempts() < kOutboxAttempts; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    AdvanceSeconds(100);
  }
  // Both senders look at the outbox every second: many takings' time more.
  for (int round = 0; round < 10; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    AdvanceSeconds(400);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Attempts(), kOutboxAttempts);
  const std::string line = "mail to unreachable@example.com given up after " +
                           std::to_string(kOutboxAttempts) + " attempts\n";
  const size_t at = said.find(line);
  EXPECT_NE(at, std::string::npos) << said;
  if (at != std::string::npos) {
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "given up twice: " << said;
  }
}

}  // namespace
}  // namespace zserver::testing
