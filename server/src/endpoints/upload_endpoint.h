// "licenseupload.php": a plate photo checked, read by the plate reader and
// kept for 7 days.
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

Reply LicenseUpload(Dataset& dataset, const Form& form);

}  // namespace zserver
