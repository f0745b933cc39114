/*
 * Takes a photo with login details, has the number plates in it read and returns them with their
 * scores. The checks run from the login through the company to the photo's size and JPEG header,
 * so a request refused early costs no plate reading. The photo and its results are then stored if
 * the dataset has a photo store, and the reply carries one image entry.
 */
#include "endpoints/upload_endpoint.h"

#include <algorithm>
#include <cstdio>

#include "endpoints/auth_endpoints.h"
#include "endpoints/common.h"
#include "endpoints/transaction.h"
#include "http/wash_server.h"
#include "photos/jpeg_check.h"
#include "photos/photo_store.h"
#include "photos/reader_pool.h"

namespace zserver {

Reply LicenseUpload(Dataset& dataset, const Form& form) {
  std::string finger;
  if (auto bad = ReadText(form, "finger", 128, true, finger)) return *bad;
  CredentialCheck check =
      CheckCredentials(dataset, finger, form.Get("username"), form.Get("password"), form.source());
  if (check.refusal) {
    // The photo flow reads only JSON: the login texts travel as its status.
    if (check.refusal->content_type.rfind("text/plain", 0) == 0)
      return Reply::Json({{"code", check.refusal->body}});
    return *check.refusal;
  }
  // Only a login of a valid company has photos read (and kept).
  Reply company = InReadTransaction(dataset, [&](Store& store) -> TxReply {
    if (!check.user->company_id) return Rollback(NotAllowed("this login belongs to no company"));
    ZS_TRY(found, store.FindCompany(*check.user->company_id));
    if (!found || found->valid != "1") return Rollback(NotAllowed("the company is not valid"));
    // Rolls back even on success, as this run only looks the company up; the reply code alone
    // tells the result.
    return Rollback(Reply::Ok());
  });
  if (company.code != status::kOk) return company;
  const std::string* photo = form.File("bindata");
  if (photo == nullptr) return BadField("bindata", "missing photo");
  // The size is tested before the header, so an oversized file is refused without being examined.
  if (photo->size() > kMaxPhotoBytes)
    return Reply::Refusal(status::kTooLarge, "the photo is larger than 8 MiB", "bindata");
  auto size = CheckJpegHeader(*photo);
  if (!size) return Reply::Refusal(status::kBadPhoto, size.error(), "bindata");
  if (dataset.readers == nullptr)
    return Reply::Refusal(status::kReaderUnavailable, "no plate reader");
  auto plates = dataset.readers->ReadJpeg(*photo);
  if (!plates) return Reply::Refusal(status::kReaderUnavailable, plates.error());

  nlohmann::json results = nlohmann::json::array();
  for (const PlateResult& r : plates.value()) {
    // A double always, so that the score is written with a decimal point.
    double score = std::clamp(r.score, 0.0, 1.0);
    results.push_back({{"plate", r.plate}, {"score", score}});
  }
  nlohmann::json image = {{"results", results}};
  if (dataset.photos != nullptr) {
    // A failed save is only logged. The caller still gets the plates, but the image then has no
    // "name".
    auto name = dataset.photos->Save(*photo, image);
    if (name) image["name"] = name.value();
    else std::fprintf(stderr, "photo not kept: %s\n", name.error().c_str());
  }
  return Reply::Ok({{"images", nlohmann::json::array({image})}});
}

}  // namespace zserver
