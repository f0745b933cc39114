// Endpoints outside the product flows: maintenance file, server clock, prices,
// statistics and the SMS to all cars of a fleet.
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

Reply MaintenanceFile(Dataset& dataset, const Form& form);
Reply DateTime(Dataset& dataset, const Form& form);
Reply BuyService(Dataset& dataset, const Form& form);
Reply Stats(Dataset& dataset, const Form& form);
Reply AdminData(Dataset& dataset, const Form& form);

}  // namespace zserver
