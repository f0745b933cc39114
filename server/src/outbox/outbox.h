// Every SMS and e-mail goes to the outbox table in the request's transaction;
// when an SMTP server is configured, e-mails are also handed to it after the
// commit, by whichever server process takes them first (see MailSender).
#pragma once

#include <string>

#include "endpoints/dataset.h"
#include "storage/repository.h"

namespace zserver {

// REQUIRES: called inside the request's transaction. The body may hold a code;
// it is stored for delivery and never logged.
Status QueueMessage(Store& store, Dataset& dataset, const std::string& channel,
                    const std::string& recipient, const std::string& subject,
                    const std::string& body);

}  // namespace zserver
