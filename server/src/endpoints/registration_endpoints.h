// Registration of a new company from the application: the account (with a
// session for the device), its company and the company's details.
#pragma once

#include "endpoints/dataset.h"
#include "http/form.h"
#include "http/reply.h"

namespace zserver {

Reply CreateAccount(Dataset& dataset, const Form& form);
Reply CreateCompany(Dataset& dataset, const Form& form);
Reply ModifyCompany(Dataset& dataset, const Form& form);

}  // namespace zserver
