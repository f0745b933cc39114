// The server conventions: endpoint addresses and the server switch, the
// common fields, the reply envelope, the error tags, and the awaitable
// exchange that every flow uses, run from a component's task on scripted
// HTTP.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/build_settings.h"
#include "foundation/connection.h"
#include "foundation/server_api.h"
#include "foundation/server_api_tags.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/testing/memory_settings.h"
#include "test_platform.h"

namespace zw {
namespace {

// ---- Envelope, tags, addresses, forms ----

TEST(ReplyEnvelope, RefusalIsFailOrErrorInUpperCase) {
  struct Case {
    const char* status;
    bool refusal;
    bool service_refusal;
  };
  // The two readings differ on purpose. StatusIsRefusal looks for FAIL or ERROR in capitals
  // anywhere in the text, so "xxERRORxx" counts and "Fail" does not. ServiceStatusIsRefusal takes
  // "fail" in either case but lets ERROR pass, so "fail_0016" is a refusal for the second alone.
  const Case cases[] = {
      {"FAIL_0021", true, true}, {"ERROR", true, false},   {"xxERRORxx", true, false}, {"OK", false, false},
      {"", false, false},        {"fail_0016", false, true}, {"Fail", false, true},      {"Error", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusIsRefusal(c.status), c.refusal) << c.status;
    EXPECT_EQ(ServiceStatusIsRefusal(c.status), c.service_refusal) << c.status;
  }
}

// A number is turned into text, so 16 reads as "16". Null, a list, a missing code, a body that is
// no object and a body that is no JSON all read as the empty status, so a caller needs no check of
// the shape first.
TEST(ReplyEnvelope, StatusIsReadTolerantly) {
  struct Case {
    const char* body;
    const char* status;
  };
  const Case cases[] = {
      {R"({"code":"OK","x":1})", "OK"}, {R"({"code":16})", "16"}, {R"({"code":null})", ""},
      {R"({"code":["FAIL"]})", ""},     {R"({"other":"FAIL"})", ""}, {R"(["FAIL"])", ""},
      {"ERROR incorrect password", ""}, {"", ""},                   {R"({"code":"FAIL_0020")", ""},
  };
  for (const Case& c : cases) {
    // The false argument makes parse return a discarded value instead of throwing, and the readers
    // have to cope with it. The last body lacks its closing brace and takes this path.
    EXPECT_EQ(ReplyStatus(nlohmann::json::parse(c.body, nullptr, false)), c.status) << c.body;
  }
}

// Unlike ReplyStatus, these readers convert nothing: a value of the wrong type gives nullopt, or
// null for a list, so a flow can tell a malformed reply from a usable one.
TEST(ReplyEnvelope, StrictReadersTakeOnlyTheShapeTheyName) {
  struct Case {
    const char* body;
    std::optional<std::string> status;  // StatusText
    bool list;                          // ListOf(.., "items")
    std::optional<std::string> text;    // TextOrNothing(.., "name")
    std::optional<long long> number;    // IntegerOf(.., "n")
  };
  // TextOrNothing has two kinds of absence: a missing or null name gives the empty text, while a
  // name of another type, such as 7 or ["A"], gives nullopt. IntegerOf takes JSON integers alone,
  // so both "1" and 1.0 are turned down. An empty list still counts as a list.
  const Case cases[] = {
      {R"({"code":"OK","items":[],"name":"A","n":1})", "OK", true, "A", 1},
      {R"({"code":16,"items":{},"name":7,"n":"1"})", std::nullopt, false, std::nullopt, std::nullopt},
      {R"({"code":null,"items":null,"name":null,"n":null})", std::nullopt, false, "", std::nullopt},
      {R"({"code":["FAIL"],"items":"[]","name":["A"],"n":1.0})", std::nullopt, false, std::nullopt, std::nullopt},
      {R"({"code":"","items":[1,2],"n":-7})", "", true, "", -7},
      {R"(["FAIL"])", std::nullopt, false, "", std::nullopt},
      {"ERROR incorrect password", std::nullopt, false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const nlohmann::json reply = nlohmann::json::parse(c.body, nullptr, false);
    EXPECT_EQ(StatusText(reply), c.status) << c.body;
    EXPECT_EQ(ListOf(reply, "items") != nullptr, c.list) << c.body;
    EXPECT_EQ(TextOrNothing(reply, "name"), c.text) << c.body;
    EXPECT_EQ(IntegerOf(reply, "n"), c.number) << c.body;
  }
}

// The error text outranks the body. With the same FAIL body in place, refused() is false while an
// error is set and turns true once it is cleared, so a flow can handle the two failures
// separately.
TEST(ReplyEnvelope, ANetworkFailureIsNoRefusal) {
  ServerReply reply;
  reply.error = "Couldn't connect to server";
  reply.json = nlohmann::json::parse(R"({"code":"FAIL"})");
  EXPECT_TRUE(reply.network_failed());
  EXPECT_FALSE(reply.refused());
  reply.error.clear();
  EXPECT_TRUE(reply.refused());
}

// Every tag of the table, each with its tag and message as the device log
// and the screen show them.
struct TagCase {
  // A reference to the tag constant itself; the three views beside it are the literals it is
  // compared with.
  const ErrorTag& entry;
  std::string_view tag, message_key, raised_by;
};
// The numbers have gaps, from 17 to 20 and from 22 to 41. The test below walks these rows alone,
// so a new tag is checked only after it gets a row here.
const TagCase kEveryTag[] = {
    {tag::kPhotoWaitEmpty, "1_", "FAIL_UNKNOW", "EndlessSpinResolver"},
    {tag::kUploadRefused, "2_", "FAIL_UNKNOW", "SendPicture"},
    {tag::kNoPlateRead, "3_", "FAIL_UNKNOW", "SendPicture"},
    {tag::kPlateEmptyAfterCleanup, "4_", "FAIL_UNKNOW", "SendPicture"},
    {tag::kLookupNetwork, "5_", "FAIL_UNREACH", "GetVehiculeInformation"},
    {tag::kLookupRefused, "6_", "FAIL_UNKNOW", "GetVehiculeInformation"},
    {tag::kLookupNotValid, "7_", "FAIL_UNKNOW", "GetVehiculeInformation"},
    {tag::kDeleteRefused, "8_", "FAIL_NOTFOUND", "_TryDelete"},
    {tag::kPlateCheckNetwork, "9_", "FAIL_ERRORREAD", "_CheckFleetProduct"},
    {tag::kPlateCheckExists, "10_", "FAIL_ALREADYEXISTS", "_CheckFleetProduct"},
    {tag::kPlateCheckRefused, "11_", "FAIL_UNKNOW", "_CheckFleetProduct"},
    {tag::kPlateCheckNotValid, "12_", "FAIL_UNKNOW", "_CheckFleetProduct"},
    {tag::kGiftRefused, "13_", "FAIL_UNKNOW", "Sendgift"},
    {tag::kAddCheckNetwork, "14_", "FAIL_ERRORREAD", "_TryAddProduct"},
    {tag::kAddCheckRefused, "15_", "FAIL_ERRORREAD", "_TryAddProduct"},
    {tag::kAddExists, "16_", "FAIL_ALREADYEXISTS", "_TryAddProduct"},
    {tag::kSaveExists, "17_", "FAIL_ALREADYEXISTS", "_SaveProduct"},
    {tag::kRelinkNetwork, "20_", "FAIL_ERRORREAD", "_ChangeProductLink"},
    {tag::kRelinkRefused, "21_", "FAIL_ERRORREAD", "_ChangeProductLink"},
    {tag::kGiftRemovalRefused, "22_", "FAIL_UNKNOW", "_ClickDeleteGift"},
    {tag::kValidationCodeRefused, "41_", "CODE_REFUSED", "PersonalUseServiceWithCode"},
    {tag::kPhoneInvalid, "42_", "PHONE_INVALID", "_Phonenumberchanged"},
    {tag::kEmailInvalid, "43_", "EMAIL_INVALID", "_Emailchanged"},
    {tag::kContactNotSaved, "44_", "CONTACT_NOT_SAVED", "ReportContactUpdate"},
    {tag::kPricesUnreadable, "45_", "FAIL_UNKNOW", "GetPrices"},
    {tag::kValidationCodeEmpty, "46_", "TYPECODE", "SendValidationCode"},
};

TEST(ErrorTags, EachTagIsANumberAndAnUnderscoreUsedOnceWithItsMessage) {
  std::set<std::string_view> seen;
  const std::regex shape("[0-9]+_");
  for (const TagCase& c : kEveryTag) {
    EXPECT_EQ(c.entry.tag, c.tag);
    // regex_match has to cover the whole tag, so "17_" passes and "17_x" would not. It takes a
    // std::string, not a view, hence the copy.
    EXPECT_TRUE(std::regex_match(std::string(c.entry.tag), shape)) << c.tag;
    // insert reports false for a value already in the set, which is how a number used twice shows
    // up.
    EXPECT_TRUE(seen.insert(c.entry.tag).second) << "twice: " << c.tag;
    EXPECT_EQ(c.entry.message_key, c.message_key) << c.tag;
    EXPECT_EQ(c.entry.raised_by, c.raised_by) << c.tag;
  }
}

class ServerChoiceTest : public ::testing::Test {
 protected:
  ServerChoiceTest() {
    // The test address begins with the production address, so code that compared only the
    // beginning would take one server for the other.
    build.production_api_url = "http://prod.test";
    build.test_api_url = "http://prod.test/test";
  }
  BuildSettings build;
  // Each test gets a new fixture, so these settings start without a chosen server.
  MemorySettings plain;
};

TEST_F(ServerChoiceTest, EndpointUrlIsBaseThenApiPathThenName) {
  EXPECT_EQ(ServerEndpointUrl(build.production_api_url, endpoint::kSetProduct),
            "http://prod.test/api/vorindel/setproduct.php");
  // An endpoint name may carry its own query, which stays at the end of the address unchanged.
  EXPECT_EQ(ServerEndpointUrl("http://t", endpoint::kBuyServiceGet), "http://t/api/vorindel/buyservice.php?command=get");
}

// With nothing stored the choice falls to production. Each later SetString replaces the stored
// address, so the three steps depend on their order.
TEST_F(ServerChoiceTest, NextServerUrlChoosesTheServer) {
  EXPECT_EQ(ChosenServerUrl(plain, build), "http://prod.test");
  EXPECT_FALSE(TestServerChosen(plain, build));

  plain.SetString(kNextServerUrlKey, build.production_api_url);
  EXPECT_EQ(ChosenServerUrl(plain, build), "http://prod.test");
  EXPECT_FALSE(TestServerChosen(plain, build));

  plain.SetString(kNextServerUrlKey, build.test_api_url);
  EXPECT_EQ(ChosenServerUrl(plain, build), "http://prod.test/test");
  EXPECT_TRUE(TestServerChosen(plain, build));
}

TEST_F(ServerChoiceTest, TheSwitchGoesToTestOnlyFromExactlyProduction) {
  EXPECT_EQ(ToggledServerUrl("http://prod.test", build), build.test_api_url);
  EXPECT_EQ(ToggledServerUrl(build.test_api_url, build), build.production_api_url);
  // One trailing slash is enough to differ from production, so the switch leads to production
  // rather than to test. The empty address below goes the same way: whatever is not recognised
  // ends on the production server.
  EXPECT_EQ(ToggledServerUrl("http://prod.test/", build), build.production_api_url);
  EXPECT_EQ(ToggledServerUrl("", build), build.production_api_url);
}

TEST(ServerForms, FingerComesFirstWhereTheEndpointTakesIt) {
  ServerForm lookup = FormFor(endpoint::kGetProducts, "device-7");
  // Add returns the form, so calls can be chained. The fields land after the finger that FormFor
  // has already put at index 0.
  lookup.Add("command", "findplate").Add("limit", "-12");
  ASSERT_EQ(lookup.fields().size(), 3u);
  EXPECT_EQ(lookup.fields()[0].name, "finger");
  EXPECT_EQ(lookup.fields()[0].value, "device-7");
  EXPECT_EQ(lookup.fields()[2].value, "-12");
  EXPECT_FALSE(FormHoldsFile(lookup.fields()));

  EXPECT_TRUE(FormFor(endpoint::kCustomProduct, "device-7").fields().empty());
  EXPECT_TRUE(FormFor(endpoint::kDateTime, "device-7").fields().empty());

  ServerForm upload;
  // The fields keep the order in which they were added and are not sorted: "b" stays ahead of "a".
  upload.Add("b", "2").Add("a", "1").AddFile("photo", "JPEG");
  EXPECT_EQ(upload.fields()[0].name, "b");
  EXPECT_TRUE(FormHoldsFile(upload.fields()));
  EXPECT_TRUE(upload.fields()[2].is_file);
}

// What each endpoint takes, as the server expects it; every flow's form is
// built from this rule (cameracode::Post), so no flow writes "finger" itself.
TEST(ServerForms, EachEndpointStartsItsFormAsItsRuleSays) {
  const std::pair<std::string_view, bool> expected[] = {
      {"authenticate.php", true},   {"getcompany.php", true},    {"getproducts.php", true},
      {"setproduct.php", true},     {"setservice.php", true},    {"getservices.php", true},
      {"licenseupload.php", true},  {"admindata.php", true},     {"stats.php", true},
      {"createaccount.php", true},  {"createcompany.php", true}, {"modifycompany.php", true},
      {"customproduct.php", false}, {"datetime.php", false},     {"maint.txt", false},
      {"buyservice.php?command=get", false},
  };
  for (const auto& [name, finger] : expected) {
    // The lookup gives null for an unknown name, so the assertion must come before the rule is
    // read.
    const EndpointRule* rule = FindEndpointRule(name);
    ASSERT_NE(rule, nullptr) << name;
    EXPECT_EQ(rule->takes_finger, finger) << name;
    EXPECT_EQ(EndpointTakesFinger(name), finger) << name;
    const ServerForm form = FormFor(name, "device-7");
    if (finger) {
      ASSERT_EQ(form.fields().size(), 1u) << name;
      EXPECT_EQ(form.fields()[0].name, "finger");
      EXPECT_EQ(form.fields()[0].value, "device-7");
    } else {
      EXPECT_TRUE(form.fields().empty()) << name;
    }
  }
  // Equal sizes close the gap the loop leaves: a rule added to the table without a row above fails
  // here.
  EXPECT_EQ(std::size(kEndpointRules), std::size(expected));
  EXPECT_EQ(FindEndpointRule("unknown.php"), nullptr);
}

TEST(ServerForms, AppendedFieldsFollowInTheirOrderFilesIncluded) {
  ServerForm flow;
  flow.Add("username", "u").AddFile("bindata", "JPEG");
  ServerForm form = FormFor(endpoint::kLicenseUpload, "device-7");
  // Append puts the flow's fields behind those already there and keeps the file mark, so the
  // finger stays first even in an upload.
  form.Append(flow);
  ASSERT_EQ(form.fields().size(), 3u);
  EXPECT_EQ(form.fields()[0].name, "finger");
  EXPECT_EQ(form.fields()[1].name, "username");
  EXPECT_EQ(form.fields()[2].name, "bindata");
  EXPECT_TRUE(form.fields()[2].is_file);
  EXPECT_TRUE(FormHoldsFile(form.fields()));
}

// ---- The awaitable exchange ----

class holder : public Component {
  // The name given here is the class name by which the scene descriptions below create this
  // component. It has no behaviour of its own and serves as the owner of the tasks under test.
  ZW_COMPONENT("holder")
};

struct Outcome {
  // Kept apart from the reply because an empty reply can be a genuine result. The tasks set it
  // last, so once it is true the reply is complete.
  bool finished = false;
  ServerReply reply;
};

// The address and form are taken by value so that they live in the coroutine's frame; references
// to a caller's temporaries would dangle after the first suspension. The outcome is a plain
// pointer, so it must outlive the running task.
Task<> PostAndKeep(std::string url, ServerForm form, Outcome* out) {
  out->reply = co_await PostForm(std::move(url), std::move(form));
  out->finished = true;
}

Task<> FetchAndKeep(std::string url, Outcome* out) {
  out->reply = co_await FetchUrl(std::move(url));
  out->finished = true;
}

constexpr const char* kUrl = "http://wash.test/api/vorindel/getproducts.php";

class ExchangeTest : public ::testing::Test {
 protected:
  // The order matters: the classes must be registered before the scene names them, and the
  // broker's static state is reset before loading, because connection::myself is read afterwards
  // as the broker of this scene.
  void SetUp() override {
    registry.Register<connection>();
    registry.Register<holder>();
    connection::ResetForNewRun();
    scene = std::make_unique<Scene>(tp.platform, registry);
    const auto problems = LoadScene(*scene, R"({"objects": [
        {"name": "displaydownloads", "kind": "label"}, {"name": "displayuploads", "kind": "label"},
        {"name": "network", "kind": "object", "components": [{"class": "connection"}]},
        {"name": "flows", "kind": "object", "components": [{"class": "holder"}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    broker = connection::myself;
    flows = scene->FindComponent<holder>();
    ASSERT_NE(broker, nullptr);
  }
  // The application's frame order: poll HTTP, then the components and tasks.
  void Frame() {
    tp.clock.Advance(1.0 / 60);
    // Polling comes before the scene's frame, so a reply that arrives in this poll can be seen by
    // the components and tasks in the same frame.
    tp.http.Poll();
    scene->Frame(tp.clock.Seconds());
  }
  // The limit keeps a stuck exchange from hanging the run: 20000 frames of 1/60 second are about
  // 333 seconds on the test clock. Reaching it is not reported here, so the caller must check
  // out.finished.
  void RunUntil(const Outcome& out, int limit = 20000) {
    for (int i = 0; i < limit && !out.finished; ++i) Frame();
  }
  void Post(Outcome& out, ServerForm form = FormFor(endpoint::kGetProducts, "device-7")) {
    flows->StartTask("flow", PostAndKeep(kUrl, std::move(form), &out));
  }

  // Members are destroyed in reverse order, so the scene goes first, while the platform and
  // registry it was built on still exist.
  testing::TestPlatform tp;
  ComponentRegistry registry;
  std::unique_ptr<Scene> scene;
  connection* broker = nullptr;
  holder* flows = nullptr;
};

TEST_F(ExchangeTest, ReplyIsParsedAndTheSlotFreed) {
  tp.http.Queue("getproducts", ScriptedReply::Ok(R"({"code":"OK","products":[{"licenseplate":"1234567"}]})"));
  ServerForm form = FormFor(endpoint::kGetProducts, "device-7");
  form.Add("command", "findplate");
  Outcome out;
  Post(out, form);
  // Starting the task does not complete the exchange; the reply needs frames to arrive.
  EXPECT_FALSE(out.finished);
  RunUntil(out);
  ASSERT_TRUE(out.finished);
  EXPECT_FALSE(out.reply.network_failed());
  EXPECT_TRUE(out.reply.is_object());
  EXPECT_EQ(out.reply.status(), "OK");
  EXPECT_FALSE(out.reply.refused());
  EXPECT_EQ(out.reply.json["products"][0]["licenseplate"], "1234567");
  EXPECT_EQ(broker->TakenSlots(), 0);
  ASSERT_EQ(tp.http.CountSent(), 1u);
  ASSERT_EQ(tp.http.sent()[0].params.form.size(), 2u);
  EXPECT_EQ(tp.http.sent()[0].params.form[0].name, "finger");
  EXPECT_EQ(tp.http.sent()[0].params.form[1].value, "findplate");
}

TEST_F(ExchangeTest, RepliesOfEveryShapeReachTheFlow) {
  struct Case {
    ScriptedReply reply;
    std::string error;
    bool refused;
    bool is_object;
    std::string text;
  };
  // A body that is no JSON object is not a network failure: the error stays empty and the raw text
  // is kept for the flow. With HTTP status 500 the body is dropped, even though it says OK, and
  // only the error is left.
  const Case cases[] = {
      {ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), "", true, true, R"({"code":"FAIL_0021"})"},
      {ScriptedReply::Ok(R"({"code":"ERROR"})"), "", true, true, R"({"code":"ERROR"})"},
      {ScriptedReply::Ok("ERROR incorrect password"), "", false, false, "ERROR incorrect password"},
      {ScriptedReply::Ok(R"({"code":"OK")"), "", false, false, R"({"code":"OK")"},
      {ScriptedReply::Refused(), kRefusedDescription, false, false, ""},
      {ScriptedReply::Status(500, R"({"code":"OK"})"), "HTTP error 500", false, false, ""},
  };
  for (const Case& c : cases) {
    tp.http.Always("", c.reply);
    Outcome out;
    Post(out);
    RunUntil(out);
    ASSERT_TRUE(out.finished) << c.text;
    EXPECT_EQ(out.reply.error, c.error) << c.text;
    EXPECT_EQ(out.reply.refused(), c.refused) << c.text;
    EXPECT_EQ(out.reply.is_object(), c.is_object) << c.text;
    EXPECT_EQ(out.reply.text, c.text);
    // The slot has to come back after failures too, or repeated errors would use up the broker's
    // table.
    EXPECT_EQ(broker->TakenSlots(), 0);
  }
}

TEST_F(ExchangeTest, GetHasNoForm) {
  tp.http.Queue("maint.txt", ScriptedReply::Ok("all fine"));
  Outcome out;
  flows->StartTask("flow", FetchAndKeep("http://wash.test/api/vorindel/maint.txt", &out));
  RunUntil(out);
  EXPECT_EQ(out.reply.text, "all fine");
  EXPECT_EQ(tp.http.sent()[0].params.method, HttpMethod::Get);
}

TEST_F(ExchangeTest, AFullTableIsAskedAgainEachFrame) {
  tp.http.Always("held", ScriptedReply::TimedOut());
  std::vector<double> held;
  // Takes all connection::nr slots with requests that get no answer, so the flow posted next finds
  // no room.
  for (int i = 0; i < connection::nr; ++i) held.push_back(broker->Get("http://wash.test/held"));
  tp.http.Queue("getproducts", ScriptedReply::Ok(R"({"code":"OK"})"));
  Outcome out;
  Post(out);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(out.finished);
  // The waiting flow has sent nothing yet. Giving up one held request frees a slot, and the flow
  // then posts by itself, exactly once.
  EXPECT_EQ(tp.http.CountSent("getproducts"), 0u);
  broker->Abandon(held[7]);
  RunUntil(out);
  EXPECT_EQ(out.reply.status(), "OK");
  EXPECT_EQ(tp.http.CountSent("getproducts"), 1u);
}

TEST_F(ExchangeTest, AStoppedFlowGivesItsSlotBack) {
  tp.http.Always("", ScriptedReply::TimedOut());
  Outcome out;
  Post(out);
  Frame();
  EXPECT_EQ(broker->TakenSlots(), 1);
  // Stopping the task gives the slot back at once, without another frame. The HTTP side is checked
  // after the next frame, and the flow's code after co_await does not run, so the outcome stays
  // unfinished.
  flows->StopTask("flow");
  EXPECT_EQ(broker->TakenSlots(), 0);
  Frame();
  EXPECT_EQ(tp.http.InFlight(), 0u);
  EXPECT_TRUE(tp.http.sent()[0].cancelled);
  EXPECT_FALSE(out.finished);
}

TEST_F(ExchangeTest, ABrokerThatGoesAwayEndsTheWait) {
  tp.http.Always("", ScriptedReply::TimedOut());
  Outcome out;
  Post(out);
  Frame();
  // The broker disappears while the flow is waiting on it. The wait must end with an error reply
  // within the next frame, and the request must not stay in flight.
  scene->Destroy(scene->Find("network"));
  Frame();
  ASSERT_TRUE(out.finished);
  EXPECT_TRUE(out.reply.network_failed());
  EXPECT_EQ(tp.http.InFlight(), 0u);
}

TEST(ExchangeWithoutBroker, FailsInsteadOfWaitingForever) {
  testing::TestPlatform tp;
  ComponentRegistry registry;
  registry.Register<holder>();
  // The broker is static state shared between tests, so it is reset here; this scene has no
  // connection object to set it again.
  connection::ResetForNewRun();
  Scene scene(tp.platform, registry);
  ASSERT_TRUE(LoadScene(scene, R"({"objects": [{"name": "flows", "kind": "object",
      "components": [{"class": "holder"}]}]})")
                  .empty());
  Outcome out;
  scene.FindComponent<holder>()->StartTask("flow", PostAndKeep(kUrl, ServerForm(), &out));
  // Three frames at most, with no HTTP polling, because the failure has to come from the missing
  // broker and not from any reply.
  for (int i = 0; i < 3 && !out.finished; ++i) scene.Frame(i + 1.0);
  ASSERT_TRUE(out.finished);
  EXPECT_EQ(out.reply.error, kNoBrokerError);
  EXPECT_EQ(tp.http.CountSent(), 0u);
}

}  // namespace
}  // namespace zw
