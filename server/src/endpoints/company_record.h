// The company record that "getcompany.php" lists, with a station's wash
// counts and income for today, yesterday, this month and last month.
#pragma once

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "domain/records.h"
#include "storage/repository.h"

namespace zserver {

Result<nlohmann::json> CompanyRecordJson(Store& store, const CompanyRecord& company,
                                         const CivilTime& now);

// "admin" for administrators, else the role name ("profile0" .. "profile4").
std::string CompanyListKey(const std::string& role);

}  // namespace zserver
