// The plate photo on the shipped screen with the fake camera and the real
// JPEG codec, against a scripted plate reader: the turn and trim of the
// frame, the brightness rule, the upload, every outcome of the reply, the
// choice and clean-up of the plate, the flash, the overlay and the safety
// timer, and the hand-over to the lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/image_codec.h"
#include "wash/plate_photo_image.h"
#include "foundation/connection.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

using nlohmann::json;

// Wraps the readings as the plate reader sends them, with all of them under the "results" of a
// single image. An empty vector gives an empty list, which is still a reply of the right shape.
std::string Readings(const std::vector<json>& results) {
  json image = json::object();
  // The parentheses matter: braces would make the json library wrap the list in one more array.
  image["results"] = json(results);
  json reply = {{"code", "OK"}};
  reply["images"] = json::array();
  reply["images"].push_back(image);
  return reply.dump();
}
// The score is passed as a double, so even zero is written as 0.0. A score without a decimal point
// is refused, as one of the reply cases below shows.
json Reading(const std::string& plate, double score) { return json{{"plate", plate}, {"score", score}}; }

class PlatePhotoTest : public testing::WashStationTest {
 protected:
  // The camera is prepared in the constructor because googletest runs it before SetUp, where the
  // app starts and needs the camera in place.
  PlatePhotoTest() {
    tp.camera.devices = {{"back", false}};
    // Small frames keep the tests quick; the sizes of a 1280 x 720 frame have tests of their own.
    tp.camera.SetFrame(320, 180, 120, 110, 100);
  }
  void SetUp() override { StartLoggedIn(); }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void Press() { ASSERT_TRUE(app->scene().Click(*Find("picturebutton"))); }
  // A photo answered with `reply`; the lookup that may follow is refused by the server.
  void PhotoAnswered(ScriptedReply reply) {
    // The reply has to be scripted before the press, which starts the upload.
    tp.http.Queue("licenseupload.php", std::move(reply));
    tp.http.Always("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
    Press();
  }
  // Decodes the file field of the latest upload. Without an upload the image comes back empty, so
  // a test should check its size or pixels before it indexes them.
  RgbaImage SentPhoto() {
    RgbaImage image;
    const SentRequest* upload = LastSent("licenseupload.php");
    if (!upload) return image;
    for (const HttpFormField& f : upload->params.form) {
      if (!f.is_file) continue;
      std::string error;
      EXPECT_TRUE(tp.codec.DecodeJpeg(reinterpret_cast<const std::uint8_t*>(f.value.data()), f.value.size(), image, error))
          << error;
    }
    return image;
  }
  // The tag must follow the message text directly. As many failures share that text, the tag is
  // what shows which one occurred.
  bool LoggedWithTag(const char* tag) { return DeviceLog().find(Text("FAIL_UNKNOW") + tag) != std::string::npos; }
};

TEST_F(PlatePhotoTest, ThePhotoIsTheLeftPartTurnedAndGoesWithTheLogin) {
  tp.camera.SetFrame(1280, 720, 120, 110, 100);
  PhotoAnswered(ScriptedReply::Ok(Readings({Reading("1234567", 0.8)})));
  RunFor(0.5);
  ASSERT_EQ(tp.http.CountSent("licenseupload.php"), 1u);
  const SentRequest& upload = *LastSent("licenseupload.php");
  EXPECT_EQ(FieldNames(upload), (std::vector<std::string>{"finger", "username", "password", "bindata"}));
  EXPECT_EQ(upload.Field("finger"), cameracode::myuniqueidentifier);
  EXPECT_EQ(upload.Field("username"), "station");
  EXPECT_EQ(upload.Field("password"), "pw");
  EXPECT_TRUE(upload.params.form.back().is_file);
  const RgbaImage photo = SentPhoto();
  // The quarter turn swaps the sides: the width is the frame's height of 720, and the height is
  // the kept 70 percent of its width, 1280 * 0.7 = 896.
  EXPECT_EQ(photo.width, 720);
  EXPECT_EQ(photo.height, 896);
  ASSERT_FALSE(photo.pixels.empty());
  EXPECT_NEAR(photo.pixels[0], 120, 3);  // quality 70 keeps a flat colour
  std::string kept;
  // The copy kept on the device is the very JPEG that was sent, byte for byte, and not a second
  // encoding.
  ASSERT_TRUE(tp.files.Read("testfile.jpg", kept));
  EXPECT_EQ(kept, upload.Field("bindata"));
}

TEST_F(PlatePhotoTest, TheGrayBorderTrimsThePhotoToThreeQuartersOfItsWidth) {
  tp.camera.SetFrame(1280, 720, 120, 110, 100);
  // Showing this object is what switches the trim on: 720 * 3 / 4 = 540 columns remain, while the
  // height of 896 is untouched.
  Find("Canvas/grayborderextra")->SetShown(true);
  PhotoAnswered(ScriptedReply::Ok(Readings({Reading("1234567", 0.8)})));
  RunFor(0.5);
  const RgbaImage photo = SentPhoto();
  EXPECT_EQ(photo.width, 540);
  EXPECT_EQ(photo.height, 896);
}

TEST_F(PlatePhotoTest, FramesTooDarkOrTooBrightAreNotSent) {
  struct Case {
    int value;  // r = g = b
    bool sent;
  };
  // The mean carries the 60 the total starts with: a flat 30 is just above 30, a flat 230 just above 230.
  for (const Case& c : {Case{29, false}, Case{30, true}, Case{229, true}, Case{230, false}, Case{0, false}}) {
    SCOPED_TRACE(c.value);
    const std::uint8_t v = static_cast<std::uint8_t>(c.value);
    // The kept part is 224 x 180 = 40320 pixels with three channels each, so the starting 60 adds
    // 60 / 120960, about 0.0005, to the mean. That is enough to let a flat 30 in and to keep a
    // flat 230 out.
    tp.camera.SetFrame(320, 180, v, v, v);
    const std::size_t before = tp.http.CountSent("licenseupload.php");
    PhotoAnswered(ScriptedReply::Ok(Readings({})));
    RunFor(0.2);
    EXPECT_EQ(tp.http.CountSent("licenseupload.php"), before + (c.sent ? 1 : 0));
    if (!c.sent) {
      EXPECT_FALSE(controller->pictureunderpressure);
      EXPECT_FALSE(Shown("flash"));
      EXPECT_NE(DeviceLog().find("SendPicture() totalLuminance reject"), std::string::npos);
    }
    RunFor(8);
    // A photo still marked as under way would swallow the press of the next case, so the flag is
    // taken down by hand.
    controller->pictureunderpressure = false;
  }
}

TEST_F(PlatePhotoTest, WithoutACameraPictureNothingIsSent) {
  // Without a camera the press still counts as a click, but it has to end without an upload and
  // with the flag down, or no further photo could be taken.
  controller->SetWebCam(nullptr);
  Press();
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("licenseupload.php"), 0u);
  EXPECT_FALSE(controller->pictureunderpressure);
}

TEST_F(PlatePhotoTest, TwoQuickPressesSendOnePhoto) {
  // The reply is held back for five frames, so that the second press falls while the first photo
  // is still under way.
  PhotoAnswered(ScriptedReply::Ok(Readings({Reading("1234567", 0.8)})).AfterFrames(5));
  Press();
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("licenseupload.php"), 1u);
}

TEST_F(PlatePhotoTest, ThePlateReadGoesIntoTheFieldAndToTheLookup) {
  struct Case {
    const char* name;
    std::vector<json> results;
    const char* plate;
  };
  const Case cases[] = {
      {"digits beat a better plate with letters",
       std::vector<json>{Reading("12ab345", 0.9), Reading("1234567", 0.6)}, "1234567"},
      {"the better of two digit plates", std::vector<json>{Reading("1111111", 0.5), Reading("2222222", 0.7)}, "2222222"},
      {"a tie keeps the earlier", std::vector<json>{Reading("3333333", 0.7), Reading("4444444", 0.7)}, "3333333"},
      {"look-alike letters become digits", std::vector<json>{Reading("8O5I2S7", 0.5)}, "8051257"},
      {"every look-alike", std::vector<json>{Reading("BoOiIZzsST-x", 0.5)}, "8001122557-x"},
      {"B is 8 even before the plate is made lower case", std::vector<json>{Reading("AB-123", 0.5)}, "a8-123"},
      {"readings without plate or score are passed over",
       std::vector<json>{json{{"plate", "5555555"}}, json{{"score", 0.9}}, json{{"plate", nullptr}, {"score", 0.9}},
                    Reading("6666666", 0.2)},
       "6666666"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t lookups = tp.http.CountSent("getproducts.php");
    // The refusal comes 5 s late because a refused lookup clears the field, and the plate could
    // then no longer be read there.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})").AfterSeconds(5));
    PhotoAnswered(ScriptedReply::Ok(Readings(c.results)));
    RunFor(0.2);
    EXPECT_EQ(Find("PlateNumber")->FieldText(), c.plate);
    EXPECT_EQ(controller->plateinputtype, "auto");
    RunFor(1);
    ASSERT_EQ(tp.http.CountSent("getproducts.php"), lookups + 1);
    // The lookup follows the photo without a press of the go button and asks for the cleaned
    // plate, not for the raw reading.
    EXPECT_EQ(LastSent("getproducts.php")->Field("licenseplate"), c.plate);
    RunFor(8);  // the refused lookup and its message
  }
}

TEST_F(PlatePhotoTest, AReplyWithoutAUsablePlateShowsItsTaggedMessage) {
  struct Case {
    const char* name;
    std::string reply;
    const char* tag;
    // The false cases are replies turned down as a whole, before their images are looked at; they
    // leave the old plate alone. Once the images are being read, the field ends up empty, even
    // where the tag is "2_" again.
    bool plate_cleared = true;
  };
  // A score of zero counts as no reading at all and ends with "3_". A plate that comes out as "0"
  // ends with "4_", and so does "O", since the look-alike letter has become a digit by then.
  const Case cases[] = {
      {"a refusal", R"({"code":"FAIL_0005"})", "2_", false},
      {"an error status", R"({"code":"ERROR reader"})", "2_", false},
      {"an array", R"([{"code":"OK"}])", "2_", false},
      {"plain text", "Internal Server Error", "2_", false},
      {"a code that is a number", R"({"code":12,"images":[]})", "2_", false},
      {"no images", R"({"code":"OK"})", "3_"},
      {"no results", R"({"code":"OK","images":[{"name":"x"}]})", "3_"},
      {"scores of zero", Readings({Reading("1234567", 0.0), Reading("ab", 0.0)}), "3_"},
      {"a plate of 0", Readings({Reading("0", 0.9)}), "4_"},
      {"a plate of O", Readings({Reading("O", 0.9)}), "4_"},
      {"an image that is no object", R"({"code":"OK","images":["x"]})", "2_"},
      {"results that are no list", R"({"code":"OK","images":[{"results":{"plate":"1"}}]})", "2_"},
      {"a plate that is a number", R"({"code":"OK","images":[{"results":[{"plate":1234567,"score":0.5}]}]})", "2_"},
      {"a score without a decimal point", R"({"code":"OK","images":[{"results":[{"plate":"1234567","score":1}]}]})", "2_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An old plate is planted so that a field left alone can be told from a cleared one.
    Find("PlateNumber")->SetFieldTextQuiet("9999999");
    PhotoAnswered(ScriptedReply::Ok(c.reply));
    RunFor(2.5);
    EXPECT_TRUE(LoggedWithTag(c.tag));
    EXPECT_EQ(Banner(), Text("FAIL_UNKNOW"));
    EXPECT_FALSE(Shown("blackmask"));
    EXPECT_FALSE(Shown("flash"));
    EXPECT_TRUE(Shown("picturebutton"));
    EXPECT_FALSE(controller->pictureunderpressure);  // a new photo may be taken
    EXPECT_EQ(tp.http.CountSent("getproducts.php"), 0u);
    EXPECT_EQ(Find("PlateNumber")->FieldText().empty(), c.plate_cleared);
    RunFor(5);
  }
}

TEST_F(PlatePhotoTest, AMalformedReadingEndsThePhotoAtOnce) {
  // The only reading is a number and not an object. The checks come after 0.2 s, long before the
  // safety timer, so it is the handling of the reply that must release the photo; the second
  // upload shows that it did.
  PhotoAnswered(ScriptedReply::Ok(R"({"code":"OK","images":[{"results":[7]}]})"));
  RunFor(0.2);
  EXPECT_FALSE(controller->pictureunderpressure);
  EXPECT_FALSE(Shown("blackmask"));
  PhotoAnswered(ScriptedReply::Ok(Readings({Reading("1234567", 0.8)})));
  RunFor(0.2);
  EXPECT_EQ(tp.http.CountSent("licenseupload.php"), 2u);
}

TEST_F(PlatePhotoTest, ANetworkFailureShowsTheNetworkScreen) {
  tp.http.Always("licenseupload.php", ScriptedReply::Refused());
  Press();
  RunFor(3);
  // An upload that finds no server brings up a screen of its own, not one of the tagged messages.
  EXPECT_TRUE(Shown("errorscreennetwork"));
  EXPECT_FALSE(controller->pictureunderpressure);
  EXPECT_FALSE(Shown("blackmask"));
}

TEST_F(PlatePhotoTest, TheFlashFadesIntoTheOverlayAndTheSafetyTimerEndsALostAnswer) {
  // A reply without a status leaves the photo to the safety timer.
  PhotoAnswered(ScriptedReply::Ok(R"({"images":[]})").AfterSeconds(0.8));
  Frame();
  EXPECT_TRUE(Shown("flash"));
  RunFor(0.25);
  EXPECT_TRUE(Shown("flash"));
  EXPECT_LT(Find("flash")->color.a, 255);
  RunFor(0.35);
  EXPECT_FALSE(Shown("flash"));
  EXPECT_TRUE(Shown("blackmask"));
  // About 0.6 s have gone by, so this reaches roughly 13.6 s, long after the useless reply came in
  // at 0.8 s. The overlay and the flag still hold; the timer ends both within the next 2 s.
  RunFor(13);
  EXPECT_TRUE(Shown("blackmask"));
  EXPECT_TRUE(controller->pictureunderpressure);
  RunFor(2);
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(controller->pictureunderpressure);
  EXPECT_TRUE(LoggedWithTag("1_"));
}

TEST_F(PlatePhotoTest, TheSafetyTimerAbandonsTheUploadAndItsLateReplyIsNeverRead) {
  // The first attempt times out after 8 s; the broker's second brings the plate at 15.5 s.
  tp.http.Queue("licenseupload.php", ScriptedReply::TimedOut());
  tp.http.Queue("licenseupload.php", ScriptedReply::Ok(Readings({Reading("1234567", 0.9)})).AfterSeconds(7.5));
  tp.http.Always("getproducts.php", ScriptedReply::Ok(testing::LookupReply({testing::Product()})));
  tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":2})"));
  // Good replies stand ready for the lookup and the recording, so a late plate that was read after
  // all would run through to a recorded wash and fail the counts at the end.
  Press();
  // The moment lies between the safety timer and the late reply due at 15.5 s, so what is seen
  // here is the work of the timer alone.
  RunFor(15.1);
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(controller->pictureunderpressure);
  EXPECT_TRUE(LoggedWithTag("1_"));
  RunFor(0.1);
  // Ignoring the late reply would not be enough: the upload has to be cancelled, so that its
  // connection slot is free and nothing remains in flight.
  EXPECT_EQ(connection::myself->TakenSlots(), 0);
  EXPECT_EQ(tp.http.InFlight(), 0u);
  const auto uploads = SentTo("licenseupload.php");
  ASSERT_FALSE(uploads.empty());
  EXPECT_TRUE(uploads.back()->cancelled);
  RunFor(60);
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
  EXPECT_FALSE(Shown("informationscreen"));
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 0u);
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
}

TEST_F(PlatePhotoTest, AFleetAccountChecksThePlateInsteadOfLookingItUp) {
  app.reset();
  StartLoggedIn("type0");
  // Both counts are taken after the fleet login, so they stay equal only if the photo causes
  // neither a re-login nor a question for the server clock.
  const std::size_t logins = tp.http.CountSent("authenticate.php");
  const std::size_t clocks = tp.http.CountSent("datetime.php");
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  PhotoAnswered(ScriptedReply::Ok(Readings({Reading("1234567", 0.8)})));
  RunFor(2);
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "1234567");
  // The fleet check asks about the plate; no lookup (re-login, server clock) runs.
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 1u);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), logins);
  EXPECT_EQ(tp.http.CountSent("datetime.php"), clocks);
  // A refusal from the fleet check is not shown as a failure; it leads to the offer to add the
  // plate.
  EXPECT_TRUE(Shown("FleetButtons/AddButton"));
  EXPECT_FALSE(controller->GoButtonPress);
  EXPECT_FALSE(Shown("blackmask"));
}

TEST(PlatePhotoImageTest, TheLeftSeventyPercentIsTurnedAQuarterTurn) {
  // Frames whose pixel (x, y) has red x and green y; the larger ones span
  // several blocks and strips of the turn and leave remainders of both.
  // A turned width of -1 asks for the whole turned image.
  const struct {
    int width, height, turned_width, expected_width;
  } cases[] = {
      {10, 3, -1, 3},     {110, 75, -1, 75},   {110, 75, 56, 56}, {131, 67, 50, 50},
      {131, 67, 1000, 67}, {131, 67, 0, 0},    {64, 32, 16, 16},
      {300, 40, 24, 24},  // rows long enough to be fetched ahead
      {131, 80, 77, 77},  // turned rows in strips of 16, 8, 4 and 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " turned width " << c.turned_width);
    std::vector<std::uint8_t> rgba;
    double sum = 0;
    const int kept = static_cast<int>(c.width * 0.7f);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        rgba.insert(rgba.end(), {std::uint8_t(x), std::uint8_t(y), 100, 255});
        if (x < kept) sum += x + y + 100;
      }
    }
    const CameraFrame frame{c.width, c.height, rgba.data(), 1};
    const photo::TurnedFrame turned =
        c.turned_width < 0 ? photo::TurnLeftPart(frame) : photo::TurnLeftPart(frame, c.turned_width);
    ASSERT_EQ(turned.image.Width(), c.expected_width);
    ASSERT_EQ(turned.image.Height(), kept);
    const std::uint8_t* px = turned.image.Bytes();
    int wrong = 0;
    for (int row = 0; row < kept && px; ++row) {
      for (int col = 0; col < c.expected_width; ++col) {
        const std::uint8_t* p = px + (row * c.expected_width + col) * 4;
        wrong += p[0] != kept - 1 - row || p[1] != col || p[2] != 100 || p[3] != 255;  // source column, source row
      }
    }
    EXPECT_EQ(wrong, 0);
    // The brightness is that of the whole kept part, trimmed or not.
    EXPECT_DOUBLE_EQ(turned.brightness, (60.0 + sum) / (3.0 * c.height * kept));
  }
  EXPECT_TRUE(std::isinf(photo::TurnLeftPart(CameraFrame{}).brightness));
}

// The turn a band at a time gives the rows of the turned image and its
// brightness, whatever the bands, and also when only some rows were asked
// for or none (the rest is read for the brightness).
TEST(PlatePhotoImageTest, TheTurnByBandsGivesTheTurnedImage) {
  const struct {
    int width, height, turned_width, band, rows_asked;
  } cases[] = {
      {10, 3, 3, 16, 7},     {110, 75, 75, 16, 77},  {110, 75, 56, 5, 77}, {131, 67, 51, 16, 91},
      {131, 67, 1000, 1, 91}, {64, 32, 16, 16, 44},  {300, 40, 24, 16, 210},
      {110, 75, 56, 16, 30},  // half the rows
      {110, 75, 56, 16, 0},   // no row
      {131, 67, 0, 16, 91},   // nothing kept: only the brightness
      {131, 80, 77, 16, 91},  // turned rows in strips of 16, 8, 4 and 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " turned width " << c.turned_width << ", bands of "
                                      << c.band << ", " << c.rows_asked << " rows asked for");
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      rgba[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    const CameraFrame frame{c.width, c.height, rgba.data(), 1};
    const photo::TurnedFrame turned = photo::TurnLeftPart(frame, c.turned_width);
    photo::TurnedRows rows(frame, c.turned_width);
    const int w = turned.image.Width(), h = turned.image.Height();
    ASSERT_EQ(rows.Width(), w);
    ASSERT_EQ(rows.Height(), h);
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> band(row_bytes * c.band);
    int wrong_rows = 0;
    for (int first = 0; first < std::min(c.rows_asked, h); first += c.band) {
      const int count = std::min(c.band, h - first);
      rows.FillRows(first, count, band.data());
      for (int r = 0; r < count; ++r) {
        wrong_rows += !std::equal(band.begin() + r * row_bytes, band.begin() + (r + 1) * row_bytes,
                                  turned.image.Bytes() + (first + r) * row_bytes);
      }
    }
    EXPECT_EQ(wrong_rows, 0);
    EXPECT_DOUBLE_EQ(rows.Brightness(), turned.brightness);
  }
  EXPECT_TRUE(std::isinf(photo::TurnedRows(CameraFrame{}, 10).Brightness()));
}

}  // namespace
}  // namespace zw
