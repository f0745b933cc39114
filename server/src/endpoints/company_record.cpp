/*
 * Builds the JSON record of a company, with wash totals added for a car wash. Each time range
 * takes its own query, and the first that fails ends the build with its error.
 */
#include "endpoints/company_record.h"

#include "domain/periods.h"

namespace zserver {

std::string CompanyListKey(const std::string& role) {
  return role == "administrator" ? "admin" : role;
}

Result<nlohmann::json> CompanyRecordJson(Store& store, const CompanyRecord& c,
                                         const CivilTime& now) {
  nlohmann::json record = {
      {"companyid", std::to_string(c.id)},
      {"name", c.name},
      {"displayname", c.displayname},
      {"companytype", c.type},
      {"phonenumber", c.phonenumber},
      {"alphanum", c.alphanum},
      {"restriction", c.restriction},
      {"canseestats", c.canseestats},
      {"parameters", c.parameters},
      {"periodlimitator", c.periodlimitator},
      {"valid", c.valid},
      {"invalidhours", c.invalidhours},
      {"invalidphotohours", c.invalidphotohours},
  };
  if (!c.IsCarWash()) return record;
  // All four ranges come from the same `now`, so midnight passing between the queries cannot mix
  // two days.
  const std::pair<const char*, TimeRange> ranges[] = {
      {"today", Today(now)},
      {"yesterday", Yesterday(now)},
      {"thismonth", ThisMonth(now)},
      {"lastmonth", LastMonth(now)},
  };
  for (const auto& [suffix, range] : ranges) {
    auto totals = store.StationTotals(c.id, range.begin, range.end);
    if (!totals) return Error{totals.error()};
    record[std::string("washes_") + suffix] = totals->count;
    // With canseestats "0" the income keys are left out rather than sent as zero; the wash counts,
    // such as "washes_today", remain.
    if (c.canseestats != "0") record[std::string("income_") + suffix] = totals->income;
  }
  return record;
}

}  // namespace zserver
