// "getproducts.php" (lookups and the car stock) and "setproduct.php" (save,
// delete, relink, gifts).
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

Reply GetProducts(Dataset& dataset, const Form& form);
Reply SetProduct(Dataset& dataset, const Form& form);

}  // namespace zserver
