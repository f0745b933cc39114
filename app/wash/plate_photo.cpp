// The plate photo: the photo button takes the camera's current frame, keeps
// its left 70 % turned a quarter turn, drops frames too dark or too bright,
// sends the rest as a JPEG to the server's plate reader and hands the plate
// it reads on to the lookup (car washes), the fleet check or the company
// check. A white flash, the dark overlay and a 15-second safety timer frame
// the wait.
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/bufferme.h"
#include "foundation/connection.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"
#include "wash/plate_photo_image.h"

namespace zw {

namespace {

// The last photo sent, kept in the data folder.
constexpr const char* kLastPhotoFile = "testfile.jpg";
constexpr int kJpegQuality = 70;

std::string FloatText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << static_cast<float>(value);
  return out.str();
}

}  // namespace

void cameracode::TakePictureButton() {
  if (pictureunderpressure) return;
  pictureunderpressure = true;
  StartTask("TakePictureButtonAndroid", TakePictureButtonAndroid());
}

Task<> cameracode::TakePictureButtonAndroid() {
  StartTask("SendPicture", SendPicture());
  co_await NextFrame();
}

void cameracode::EndOfFoto() {
  StopTask("FadeSystem");
  Hide(ui.flash);
  Show(ui.picturebutton);
  Show(ui.picturebutton2);
  Show(ui.logo);
  Hide(ui.blackmask);
}

Task<> cameracode::FadeSystem() {
  Rgba colour{255, 255, 255, 255};
  ui.flash->color = colour;
  Show(ui.flash);
  float value = 1;
  co_await NextFrame();
  for (;;) {
    ui.flash->color = colour;
    colour.a = ChannelToByte(value);
    value -= 2 * static_cast<float>(time().delta);
    if (value <= 0) {
      Hide(ui.flash);
      Show(ui.blackmask);
      co_return;
    }
    co_await NextFrame();
  }
}

Task<> cameracode::EndlessSpinResolver() {
  co_await Seconds(15);
  if (!ui.blackmask->shown()) co_return;
  // The photo ends here, and so does its upload: stopping the task gives the
  // broker's slot back and cancels the transfer, so a late reply is never read.
  if (IsTaskRunning("SendPicture")) {
    devicelog::Log("SendPicture() abandoned after 15 s");
    StopTask("SendPicture");
  }
  if (PlateNumber->FieldText().empty()) ShowTagged(tag::kPhotoWaitEmpty);
  pictureunderpressure = false;
  EndOfFoto();
}

Task<> cameracode::SendPicture() {
  StartGetMaintenance();
  StopTask("EndlessSpinResolver");
  StartTask("EndlessSpinResolver", EndlessSpinResolver());

  const CameraFrame frame = webcamTexture ? webcamTexture->CurrentFrame() : CameraFrame{};
  // With the grey border the turned image keeps its left three quarters.
  // It is turned a band of rows at a time as the encoder takes them; a frame
  // too dark or too bright is not sent, whatever became of its JPEG.
  photo::TurnedRows turned(frame, ui.grayborderextra->shown() ? frame.height * 75 / 100 : frame.height);
  std::vector<std::uint8_t> jpeg;
  std::string codec_error = "no image codec";
  const bool encoded = platform().codec && platform().codec->EncodeJpegRows(turned.Width(), turned.Height(),
                                                                            kJpegQuality, turned, jpeg, codec_error);
  const double brightness = turned.Brightness();
  if (brightness > photo::kBrightest || brightness < photo::kDarkest) {
    devicelog::Log("SendPicture() totalLuminance reject " + FloatText(brightness));
    EndOfFoto();
    pictureunderpressure = false;
    co_return;
  }
  if (!encoded) {
    // Nothing to send: the photo ends as a rejected frame does.
    devicelog::Log("SendPicture() JPEG not made: " + codec_error);
    EndOfFoto();
    pictureunderpressure = false;
    co_return;
  }
  if (!platform().files || !platform().files->Write(kLastPhotoFile, jpeg)) {
    devicelog::Log("SendPicture() the photo could not be kept");
  }
  connection::Log("SAVED FILE ...");
  StopTask("FadeSystem");
  StartTask("FadeSystem", FadeSystem());

  ServerForm form;
  form.Add("username", bufferme::GetString(keys::kLogin));
  form.Add("password", bufferme::GetString(keys::kPassword));
  form.AddFile("bindata", std::string(jpeg.begin(), jpeg.end()));
  const ServerReply reply = co_await Post(endpoint::kLicenseUpload, std::move(form));

  if (reply.network_failed()) {
    connection::Log("FAILED:" + reply.error);
    OnFailConnect();
    EndOfFoto();
    pictureunderpressure = false;
    co_return;
  }
  devicelog::Log("SendPicture() Upload");
  connection::Log(reply.text);
  // No status at all: the safety timer ends the photo.
  if (reply.json.is_object() && (!HasField(reply.json, "code") || reply.json["code"].is_null())) co_return;
  const std::string code = StatusText(reply.json).value_or("FAIL");
  if (StatusIsRefusal(code)) {
    ShowError(localization::GetTextWithKey(tag::kUploadRefused.message_key) + CDisp(code), tag::kUploadRefused);
    StopTask("FadeSystem");
    EndOfFoto();
    co_return;
  }

  EndOfFoto();
  const photo::PlateChoice choice = photo::ChoosePlate(reply.json);
  if (choice.kind != photo::PlateChoice::Kind::Plate) {
    const bool malformed = choice.kind == photo::PlateChoice::Kind::Malformed;
    if (malformed) devicelog::Log("SendPicture() unreadable plate readings");
    PlateCleaner();
    GoButtonPress = false;
    ShowTagged(malformed ? tag::kUploadRefused : tag::kNoPlateRead);
    EndOfFoto();
    // An unreadable answer ends the photo at once, so that the next can be taken.
    if (malformed) pictureunderpressure = false;
    co_return;
  }

  const std::string plate = photo::CleanLookAlikes(choice.plate);
  WritePlate(plate == "0" ? "" : plate);
  SetAutoInput();
  if (PlateNumber->FieldText().empty()) {
    PlateCleaner();
    GoButtonPress = false;
    ShowTagged(tag::kPlateEmptyAfterCleanup);
    EndOfFoto();
    co_return;
  }

  devicelog::Log("Picture taken Requested Licenseplate:" + PlateNumber->FieldText());
  if (IsCarwash()) {
    ReadPlateAndRequest();
  } else {
    GoButtonPress = false;
    if (PersonalUser || !IsFleet()) {
      pictureunderpressure = false;
      if (restriction == 1) StartTask("CompanyCheck", CompanyCheck());
    } else {
      StartTask("_CheckFleetProduct", _CheckFleetProduct());
    }
  }
  EndOfFoto();
}

}  // namespace zw
