/*
 * Turns the gifts of one plate into two joined texts, split by whether another company has a
 * regular product there.
 */
#include "endpoints/gift_lists.h"

#include "util/text.h"

namespace zserver {

GiftLists DescribeGifts(const std::vector<ProductRecord>& products) {
  std::vector<std::string> gifts, backup;
  for (const ProductRecord& gift : products) {
    // Used-up gifts are left out.
    if (!gift.IsGift() || gift.gift_left <= 0) continue;
    // A personal product counts as another company's too. Example: gift 12 of company 7 with 3
    // washes and type "1" gives "12;7;3;1", in `backup` if company 8 has a product on the plate.
    bool behind_other = false;
    for (const ProductRecord& p : products)
      if (!p.IsGift() && p.company_id != gift.company_id) behind_other = true;
    std::string entry = std::to_string(gift.id) + ";" + std::to_string(gift.company_id) + ";" +
                        std::to_string(gift.gift_left) + ";" + gift.servicetype;
    (behind_other ? backup : gifts).push_back(entry);
  }
  return {Join(gifts, "#"), Join(backup, "#")};
}

}  // namespace zserver
