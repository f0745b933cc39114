// The gift entries of a plate as the fleet check reports them:
// "giftid;companyid;washesleft;servicetype", entries joined by "#".
#pragma once

#include <string>
#include <vector>

#include "domain/records.h"

namespace zserver {

struct GiftLists {
  std::string gifts;   // active gifts
  std::string backup;  // gifts waiting behind another company's product
};

// `products` are all products of one plate.
GiftLists DescribeGifts(const std::vector<ProductRecord>& products);

}  // namespace zserver
