// The company check: "getcompany.php" refreshes the logged-in company's
// restriction and, for a car wash, the figures of the wash menu. The login,
// the photo, the fleet check and the menus start it.
#include "foundation/helper.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"

namespace zw {

Task<> cameracode::CompanyCheck() {
  CompanyCheckRunning = true;
  ServerForm form;
  const ServerReply r = co_await Post(endpoint::kGetCompany, std::move(form));
  if (r.network_failed()) {
    ShowLoginAfterNetworkFailure();
    CompanyCheckRunning = false;
    co_return;
  }
  if (const nlohmann::json* admins = ListOf(r.json, "admin")) {
    for (const nlohmann::json& record : *admins) {
      if (!record.is_object()) continue;
      restriction = ParseInt32(TextOf(record, "restriction"));
      AllowStats = false;
      if (TextOf(record, "companytype") != "type1") continue;
      ReadCompanyStatistics(record);
    }
  }
  CompanyCheckRunning = false;
}

void cameracode::ReadCompanyStatistics(const nlohmann::json& record) {
  stats.washes_today = Helper::GetDictionaryInt(record, "washes_today");
  stats.washes_yesterday = Helper::GetDictionaryInt(record, "washes_yesterday");
  stats.washes_thismonth = Helper::GetDictionaryInt(record, "washes_thismonth");
  stats.washes_lastmonth = Helper::GetDictionaryInt(record, "washes_lastmonth");
  if (TextOf(record, "canseestats") == "0") return;
  AllowStats = true;
  stats.income_today = Helper::GetDictionaryFloat(record, "income_today");
  stats.income_yesterday = Helper::GetDictionaryFloat(record, "income_yesterday");
  stats.income_thismonth = Helper::GetDictionaryFloat(record, "income_thismonth");
  stats.income_lastmonth = Helper::GetDictionaryFloat(record, "income_lastmonth");
}

}  // namespace zw
