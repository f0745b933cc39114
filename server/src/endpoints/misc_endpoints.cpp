/*
 * Answers small requests that do not look up or change products: the maintenance state, the
 * business clock, the price tables, a count of stations and the daily SMS of a fleet. Commands are
 * checked before a transaction is opened. Statistics and the SMS need a session; the others do
 * not. Changes to the clock are made on the dataset's clock object and then saved in the store
 * within the same transaction.
 */
#include "endpoints/misc_endpoints.h"

#include <set>

#include "domain/prices.h"
#include "endpoints/clock_override.h"
#include "endpoints/common.h"
#include "outbox/outbox.h"
#include "util/text.h"

namespace zserver {

// A missing setting or a value other than "on" means "ok". If the setting cannot be read, the
// error reply is returned instead of "ok". Nothing is written, hence the rollback.
Reply MaintenanceFile(Dataset& dataset, const Form&) {
  std::string text = "ok";
  Reply failed = InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(value, store.GetSetting("maintenance"));
    if (value && *value == "on") text = "maintenance";
    return Rollback(Reply::Ok());
  });
  if (failed.code != status::kOk) return failed;
  return Reply::PlainText(text, text);
}

Reply DateTime(Dataset& dataset, const Form& form) {
  std::string command = form.Get("command");
  // The override is read from the database by each transaction.
  if (command == "gettime") {
    // The store is not used here; the transaction is opened so that the override is loaded before
    // the time is read.
    return InTransaction(dataset, [&](Store&) -> TxReply {
      return Rollback(Reply::Ok({{"time", dataset.clock.BusinessNowText()}}));
    });
  }
  if (command == "set" || command == "reset") {
    // Guards both commands, so a dataset with a locked clock refuses them before the date fields
    // are looked at.
    if (!dataset.clock.override_allowed())
      return Reply::Refusal(status::kClockLocked, "the server clock cannot be changed");
    if (command == "reset") {
      return InTransaction(dataset, [&](Store& store) -> TxReply {
        dataset.clock.ResetOverride();
        // The override must be saved, because the next transaction reads it from the database
        // again.
        ZS_CHECK(SaveClockOverride(store, dataset.clock));
        return Commit(Reply::Ok({{"time", dataset.clock.BusinessNowText()}}));
      });
    }
    int64_t day = 0, month = 0, year = 0;
    if (auto bad = ReadNumber(form, "day", 1, 31, day)) return *bad;
    if (auto bad = ReadNumber(form, "month", 1, 12, month)) return *bad;
    if (auto bad = ReadNumber(form, "year", 1970, 9999, year)) return *bad;
    return InTransaction(dataset, [&](Store& store) -> TxReply {
      // The range checks let day 31 pass for every month; whether the day exists in that month is
      // left to this call, and its error is reported for "day".
      Status set = dataset.clock.SetBusinessDate(static_cast<int>(year), static_cast<int>(month),
                                                 static_cast<int>(day));
      if (!set) return Rollback(BadField("day", set.error()));
      ZS_CHECK(SaveClockOverride(store, dataset.clock));
      return Commit(Reply::Ok({{"time", dataset.clock.BusinessNowText()}}));
    });
  }
  return BadField("command", "expected gettime, set or reset");
}

// Needs no session: prices are given to whoever asks.
Reply BuyService(Dataset& dataset, const Form& form) {
  if (form.Get("command") != "get") return BadField("command", "expected get");
  return InReadTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_TRY(table, LoadPrices(store));
    return Rollback(Reply::Ok({{"prices", table.prices}, {"multipliers", table.multipliers}}));
  });
}

Reply Stats(Dataset& dataset, const Form& form) {
  return InReadTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    (void)session;  // any logged-in device may ask
    ZS_TRY(count, store.CountCompaniesOfType("type1"));
    return Commit(Reply::Ok({{"nrcarwashes", count}}));
  });
}

Reply AdminData(Dataset& dataset, const Form& form) {
  if (form.Get("command") != "appsendssms") return BadField("command", "expected appsendssms");
  return InTransaction(dataset, [&](Store& store) -> TxReply {
    ZS_SESSION(session, store, dataset, form);
    if (!session.IsFleet()) return Rollback(NotAllowed("only a fleet sends SMS to its cars"));
    if (!session.MayEdit()) return Rollback(NotAllowed("this login may not send SMS"));
    CompanyRecord company = *session.company;
    // The first 10 characters hold the date of the business clock, so the limit of one SMS round
    // follows the business day, not the last 24 hours.
    std::string today = dataset.clock.BusinessNowText().substr(0, 10);
    if (company.sms_day == today)
      return Rollback(Reply::Refusal(status::kAlreadySentToday, "the SMS was sent today already"));
    ZS_TRY(products, store.ProductsOfCompany(company.id));
    // The set drops duplicates: three cars that share one phone number cause a single SMS.
    std::set<std::string> phones;
    for (const ProductRecord& p : products)
      if (!p.IsGift() && !p.IsDefault() && !p.phonenr.empty()) phones.insert(p.phonenr);
    for (const std::string& phone : phones) {
      ZS_CHECK(QueueMessage(store, dataset, "sms", phone, "",
                            company.ShownName() + ": your vehicle may be washed at any of our "
                                                  "partner stations."));
    }
    // Marked in the same transaction as the queued messages, so both are kept or neither. The day
    // is marked even when no car has a phone; the reply then says 0 queued and a second try today
    // is refused.
    company.sms_day = today;
    ZS_CHECK(store.UpdateCompany(company));
    return Commit(Reply::Ok({{"queued", static_cast<int64_t>(phones.size())},
                             {"message", std::to_string(phones.size()) + " SMS queued"}}));
  });
}

}  // namespace zserver
