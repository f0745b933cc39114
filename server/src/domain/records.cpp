/*
 * Accepts six exact role names; case counts, and an empty text is unknown.
 */
#include "domain/records.h"

namespace zserver {

bool IsKnownRole(const std::string& role) {
  return role == "administrator" || role == "profile0" || role == "profile1" ||
         role == "profile2" || role == "profile3" || role == "profile4";
}

}  // namespace zserver
