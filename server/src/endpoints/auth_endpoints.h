// Login, logout and the company record of the session.
#pragma once

#include <optional>
#include <string>

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

struct CredentialCheck {
  std::optional<UserRecord> user;  // set when the credentials are right
  std::optional<Reply> refusal;    // the reply otherwise
};

// Checks a user name and password with the login limits ("licenseupload.php"
// uses it too): too long a field, too many failures, unknown user, wrong
// password. `source` is the client's address.
CredentialCheck CheckCredentials(Dataset& dataset, const std::string& finger,
                                 const std::string& username, const std::string& password,
                                 const std::string& source);

Reply Authenticate(Dataset& dataset, const Form& form);
Reply GetCompany(Dataset& dataset, const Form& form);

}  // namespace zserver
