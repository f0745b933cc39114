// "licenseupload.php": credentials, size and dimension refusals, the reply shape.
#include <turbojpeg.h>

#include "server_fixture.h"

#ifdef ZELVORA_HAVE_PLATEREADER
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "photo_generator.h"
#endif

namespace zserver::testing {
namespace {

// The tests log in as washadmin, a user of the company wash_id_, and differ mainly in the photo
// bytes they send. Refusals are told apart by the code field of the JSON reply, so most tests
// change one thing and keep the rest of the request acceptable.
class UploadTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
  }
  // Posts the whole form as multipart, the photo as a file part. When no reply arrives, the
  // returned HttpResult keeps its default values, so the caller's expectations about the code fail
  // instead of a null reply being read.
  HttpResult Upload(const std::string& bytes, const std::string& password = "password123") {
    httplib::MultipartFormDataItems items = {
        {"finger", "wash-device", "", ""},
        {"username", "washadmin", "", ""},
        {"password", password, "", ""},
        {"bindata", bytes, "bindata.dat", "application/octet-stream"},
    };
    auto r = client_->Post("/api/vorindel/licenseupload.php", items);
    HttpResult out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing; the raw text stays in body for the failure message.
    out.json = nlohmann::json::parse(r->body, nullptr, false);
    return out;
  }
  // A grey JPEG of the given size, made with libturbojpeg.
  static std::string Jpeg(int width, int height) {
    // Three bytes a pixel, all 128, which is mid grey in RGB. The cast comes first so that the
    // product is computed as size_t rather than int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 128);
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows packed without padding. Since out starts as null, the library
    // allocates the buffer itself, which is why the bytes are copied into the string before tjFree
    // releases it.
    tjCompress2(h, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 70, 0);
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(h);
    return bytes;
  }
};

TEST_F(UploadTest, WrongCredentialsAreRefusedAsJson) {
  // The photo is a valid one, so the refusal can only come from the password.
  HttpResult r = Upload(Jpeg(64, 64), "wrong-password");
  EXPECT_EQ(r.code(), "ERROR incorrect password");
}

TEST_F(UploadTest, OnlyALoginOfAValidCompanyHasItsPhotoRead) {
  AddUser("nocompany", "password123", std::nullopt);
  // Upload always logs in as washadmin, so this lambda builds the same form for a user of choice,
  // with the same password for each.
  auto upload_as = [&](const std::string& user) {
    httplib::MultipartFormDataItems items = {{"finger", "dev-" + user, "", ""},
                                             {"username", user, "", ""},
                                             {"password", "password123", "", ""},
                                             {"bindata", Jpeg(64, 64), "bindata.dat", "application/octet-stream"}};
    auto r = client_->Post("/api/vorindel/licenseupload.php", items);
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  };
  EXPECT_EQ(upload_as("nocompany").value("code", ""), "FAIL_0002");
  EXPECT_EQ(upload_as("washadmin").value("code", ""), "OK");
  // The same login was answered OK just before. Only the company's valid field changes here, so
  // the refusal that follows shows that the company is checked on each upload and not just the
  // user.
  WithStore([&](Store& store) {
    CompanyRecord wash = *store.FindCompany(wash_id_).value();
    wash.valid = "0";
    ASSERT_TRUE(store.UpdateCompany(wash).ok());
  });
  EXPECT_EQ(upload_as("washadmin").value("code", ""), "FAIL_0002");
}

TEST_F(UploadTest, NotAJpegIsRefused) {
  EXPECT_EQ(Upload("GIF89a not a photo").code(), "FAIL_0005");
  // Twenty bytes keep the start marker but end before the frame header, so the picture's
  // dimensions cannot be found.
  std::string truncated = Jpeg(64, 64).substr(0, 20);
  EXPECT_EQ(Upload(truncated).code(), "FAIL_0005");
}

TEST_F(UploadTest, APhotoWiderThan4096IsRefusedFromItsHeader) {
  // One pixel over the limit in width, while the height of 16 keeps the file far below the size
  // limit, so the two refusals cannot be confused. The body must name the limit as well.
  HttpResult r = Upload(Jpeg(4097, 16));
  EXPECT_EQ(r.code(), "FAIL_0005");
  EXPECT_NE(r.body.find("4096"), std::string::npos);
}

TEST_F(UploadTest, APhotoOver8MiBIsRefused) {
  std::string big = Jpeg(64, 64);
  // The zeros follow a complete small JPEG, so its header still reads as 64 x 64. At 8388618
  // bytes, 10 over 8 MiB, only the length is wrong, and the code differs from the FAIL_0005 of an
  // unreadable photo.
  big.resize(8 * 1024 * 1024 + 10, '\0');
  HttpResult r = Upload(big);
  EXPECT_EQ(r.code(), "FAIL_0004");
}

TEST_F(UploadTest, MissingPhotoIsRefusedNamingTheField) {
  // The credentials are good and bindata is left out altogether, unlike the empty photo sent by
  // the broken-photo test.
  HttpResult r = Post("licenseupload.php", {{"finger", "wash-device"}, {"username", "washadmin"},
                                            {"password", "password123"}});
  EXPECT_EQ(r.json["field"], "bindata");
}

TEST_F(UploadTest, ABrokenOrMisleadingPhotoIsRefusedWithoutACrash) {
  const std::string good = Jpeg(640, 480);
  std::string lying = good.substr(0, 2);  // SOI, then a frame header claiming 4096 x 4096
  const unsigned char sof[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x10, 0x00, 0x10, 0x00, 0x03,
                               0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
  lying.append(reinterpret_cast<const char*>(sof), sizeof sof);
  lying.append(4000, '\x55');
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"a PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
      {"only the start marker", good.substr(0, 2)},
      {"the header cut short", good.substr(0, 40)},
      {"a header claiming 4096 x 4096 over garbage", lying},
      {"the data cut in half", good.substr(0, good.size() / 2)},
  };
  for (const auto& [what, bytes] : cases) {
    HttpResult r = Upload(bytes);
    // A refusal is also sent with HTTP status 200; the outcome is only in the JSON code.
    EXPECT_EQ(r.status, 200) << what;
    // Either refused, or read as a photo without a plate: never a crash.
    if (r.code() == "OK") {
      // A decoder may accept damaged data and fill in the rest, so OK is allowed here, but no
      // plate may be reported from it.
      EXPECT_TRUE(r.json["images"][0]["results"].empty()) << what << ": " << r.body;
    } else {
      EXPECT_NE(r.code().find("FAIL"), std::string::npos) << what << ": " << r.body;
    }
  }
  EXPECT_EQ(Upload(good).code(), "OK");  // the readers are all still there
}

// The password is the one that works for washadmin, so the unknown name alone decides the reply.
TEST_F(UploadTest, AnUnknownUserIsRefusedAsJson) {
  httplib::MultipartFormDataItems items = {
      {"finger", "wash-device", "", ""},
      {"username", "nobody", "", ""},
      {"password", "password123", "", ""},
      {"bindata", Jpeg(64, 64), "bindata.dat", "application/octet-stream"},
  };
  auto r = client_->Post("/api/vorindel/licenseupload.php", items);
  ASSERT_TRUE(r);
  EXPECT_EQ(nlohmann::json::parse(r->body, nullptr, false)["code"], "ERROR incorrect usename");
}

#ifdef ZELVORA_HAVE_PLATEREADER
TEST_F(UploadTest, AGeneratedPlatePhotoIsReadExactly) {
  plategen::PhotoOptions options;
  options.plateShare = 1.0;
  options.allowTurns = false;
  options.plate = "8164372";
  const cv::Mat photo = plategen::GeneratePhoto(11, 2, options).bgr;
  // The application sends its frame turned a quarter turn, coded at quality 70.
  cv::Mat turned;
  // Since the photo arrives on its side, an exact read also shows that the server copes with the
  // turn.
  cv::rotate(photo, turned, cv::ROTATE_90_CLOCKWISE);
  std::vector<unsigned char> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", turned, jpeg, {cv::IMWRITE_JPEG_QUALITY, 70}));
  HttpResult r = Upload(std::string(jpeg.begin(), jpeg.end()));
  ASSERT_EQ(r.code(), "OK") << r.body;
  const auto& results = r.json["images"][0]["results"];
  ASSERT_FALSE(results.empty()) << r.body;
  EXPECT_EQ(results[0]["plate"], "8164372");
  // The score travels with a decimal point, as a double.
  EXPECT_NE(r.body.find("\"score\":"), std::string::npos);
  // The JSON parser takes 1 as an integer and 1.0 as a float, so a score written without its
  // decimal point would fail here.
  EXPECT_TRUE(results[0]["score"].is_number_float());
}

TEST_F(UploadTest, APhotoIsReadAndAnsweredInTheImagesShape) {
  cv::Mat image(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
  // Colours are in BGR order, so this is a yellow plate. It covers y 320 to 390, and the text
  // baseline at 375 leaves 15 pixels below the digits.
  cv::rectangle(image, cv::Rect(480, 320, 330, 70), cv::Scalar(0, 210, 240), cv::FILLED);
  cv::putText(image, "1234567", cv::Point(495, 375), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 4);
  std::vector<unsigned char> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", image, jpeg));
  HttpResult r = Upload(std::string(jpeg.begin(), jpeg.end()));
  ASSERT_EQ(r.code(), "OK") << r.body;
  ASSERT_TRUE(r.json["images"].is_array());
  ASSERT_EQ(r.json["images"].size(), 1u);
  const auto& results = r.json["images"][0]["results"];
  ASSERT_TRUE(results.is_array());
  // Starts above the highest allowed score of 1, so the first candidate passes the order check. An
  // empty list passes too, as this test is about the shape of the reply and not the reading.
  double previous = 2;
  for (const auto& candidate : results) {
    EXPECT_TRUE(candidate["plate"].is_string());
    ASSERT_TRUE(candidate["score"].is_number_float());
    double score = candidate["score"].get<double>();
    EXPECT_GE(score, 0.0);
    EXPECT_LE(score, 1.0);
    EXPECT_LE(score, previous);  // best first
    previous = score;
  }
  // The photo is kept with its results.
  size_t kept = 0;
  // The comparison adds 1 for a .jpg and 0 for other files, so one upload must leave exactly one
  // photo.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "photos"))
    kept += entry.path().extension() == ".jpg";
  EXPECT_EQ(kept, 1u);
}
#endif

}  // namespace
}  // namespace zserver::testing
