// A personal product's phone or e-mail changes only through a confirmation
// link: the request sends the link (through the outbox) to the contact on
// file, or to the new contact when none is on file; opening the link
// ("confirmcontact.php?token=...", a small Hebrew page) applies the change.
// Until then nothing changes.
#pragma once

#include "endpoints/transaction.h"
#include "http/form.h"

namespace zserver {

inline constexpr int64_t kContactLinkLifetimeSeconds = 24 * 60 * 60;
inline constexpr const char* kConfirmContactEndpoint = "confirmcontact.php";

// "updatephone" (`phone`) or "updateemail" of "customproduct.php".
TxReply RequestContactChange(Dataset& dataset, Store& store, const Form& form,
                             ProductRecord product, bool phone);

// The page of the link: applies the change once and says so in Hebrew.
Reply ConfirmContact(Dataset& dataset, const Form& form);

}  // namespace zserver
