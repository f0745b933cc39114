// "zelvora-server admin --db FILE ...": companies, users, products, prices,
// maintenance and the outbox, straight on the database.
#include <cstdio>
#include <iostream>
#include <map>

#include "auth/password_hash.h"
#include "cli/serve_command.h"
#include "domain/prices.h"
#include "endpoints/validation.h"
#include "storage/repository.h"
#include "util/text.h"

namespace zserver {
namespace {

// Printed with exit code 2 when arguments are too few, do not start with --db, or name an unknown
// command. Mistakes within a known command go through Fail and end in exit code 1.
constexpr const char* kUsage =
    "usage: zelvora-server admin --db FILE|postgresql://... COMMAND\n"
    "  company-add --type type0|type1 --name NAME [--displayname X] [--phone P]\n"
    "              [--alphanum 0|1] [--gifts]\n"
    "  company-list\n"
    "  company-set ID FIELD VALUE   (name displayname phonenumber type alphanum restriction\n"
    "              canseestats parameters periodlimitator valid invalidhours invalidphotohours)\n"
    "  user-add USERNAME --company ID [--role administrator|profile0..profile4]\n"
    "              (the password is read from the first line of standard input)\n"
    "  user-list\n"
    "  product-add --company ID --plate PLATE [--servicetype N] [--producttype N] [--period N]\n"
    "              [--maxservices N] [--category C] [--phone P] [--email E] [--service1..4 N]\n"
    "  product-list [--company ID]\n"
    "  service-list --owner ID      (the washes of the company's vehicles)\n"
    "  prices | price-set INDEX VALUE | multiplier-set INDEX VALUE\n"
    "  maintenance on|off\n"
    "  outbox [--after ID]\n";

using Options = std::map<std::string, std::string>;

// "--key value" pairs and bare flags after the positional arguments.
Options ParseOptions(const std::vector<std::string>& args, size_t from,
                     std::vector<std::string>& positional) {
  // An option takes the next argument as its value unless that one starts with two dashes, so
  // "--servicetype -1" works. A bare flag such as --gifts must therefore come last or before
  // another option, or it takes the following word as its value. When a key is repeated, the last
  // value wins.
  Options options;
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) == 0) {
      std::string key = args[i].substr(2);
      bool has_value = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
      options[key] = has_value ? args[++i] : "1";
    } else {
      positional.push_back(args[i]);
    }
  }
  return options;
}

// Returns the exit code so that callers can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zelvora-server admin: %s\n", message.c_str());
  return 1;
}

// Runs `work` in one transaction; storage and usage errors end in exit code 1.
int Run(Repository& repo, const std::function<std::string(Store&)>& work) {
  // The work reports success with an empty string. Its message is kept out here because the
  // transaction callback can only return true or false, and false is what tells Transact that the
  // work failed.
  std::string error;
  Status status = repo.Transact([&](Store& store) {
    error = work(store);
    return error.empty();
  });
  // Transact's own error takes precedence over the message from the work.
  if (!status) return Fail(status.error());
  if (!error.empty()) return Fail(error);
  return 0;
}

// The table holds pointers into the caller's record, so the assignment changes it directly. Names
// outside the table, such as id, are refused, and only type has its value checked. A false result
// leaves the record unchanged.
bool SetCompanyField(CompanyRecord& c, const std::string& field, const std::string& value) {
  std::map<std::string, std::string*> fields = {
      {"name", &c.name}, {"displayname", &c.displayname}, {"phonenumber", &c.phonenumber},
      {"type", &c.type}, {"alphanum", &c.alphanum}, {"restriction", &c.restriction},
      {"canseestats", &c.canseestats}, {"parameters", &c.parameters},
      {"periodlimitator", &c.periodlimitator}, {"valid", &c.valid},
      {"invalidhours", &c.invalidhours}, {"invalidphotohours", &c.invalidphotohours}};
  auto it = fields.find(field);
  if (it == fields.end()) return false;
  if (field == "type" && value != "type0" && value != "type1") return false;
  *it->second = value;
  return true;
}

void PrintCompany(const CompanyRecord& c) {
  std::printf("%lld\t%s\t%s\tdisplay=%s\tphone=%s\talphanum=%s\tparameters=%s\tvalid=%s\n",
              static_cast<long long>(c.id), c.type.c_str(), c.name.c_str(), c.displayname.c_str(),
              c.phonenumber.c_str(), c.alphanum.c_str(), c.parameters.c_str(), c.valid.c_str());
}

void PrintProduct(const ProductRecord& p) {
  // The gift text is a temporary string that lives until this printf call ends, so its c_str() has
  // to stay within the statement.
  std::printf("%lld\tcompany=%lld\t%s\tservice=%s type=%s period=%s max=%s%s\tphone=%s email=%s"
              "\tpersonal=%lld/%lld/%lld/%lld\n",
              static_cast<long long>(p.id), static_cast<long long>(p.company_id), p.plate.c_str(),
              p.servicetype.c_str(), p.producttype.c_str(), p.period.c_str(), p.maxservices.c_str(),
              p.IsGift() ? (" gift left=" + std::to_string(p.gift_left)).c_str() : "",
              p.phonenr.c_str(), p.email.c_str(), static_cast<long long>(p.service1),
              static_cast<long long>(p.service2), static_cast<long long>(p.service3),
              static_cast<long long>(p.service4));
}

// A code option in [min, max], or the default.
bool CodeOption(const Options& o, const std::string& key, int64_t min, int64_t max,
                std::string& out) {
  // A missing option leaves the output untouched, so the caller must put the default there first.
  // A value that is no number or lies outside the range returns false, also without changing it.
  auto it = o.find(key);
  if (it == o.end()) return true;
  auto value = ParseInt(it->second);
  if (!value || *value < min || *value > max) return false;
  out = std::to_string(*value);
  return true;
}

}  // namespace

// Expects "--db", the database and the command name as the first three arguments, with options and
// positional arguments after them. Each branch checks its input first, then does its storage work
// through Run and returns its exit code: 0 for success, 1 for failure, 2 for wrong usage.
int AdminCommand(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[0] != "--db") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // libsodium must be initialised before its other functions are used; doing it here covers the
  // hashing in user-add.
  if (!InitSodium()) return Fail("libsodium cannot be initialised");
  auto repo_result = OpenRepository(args[1]);
  if (!repo_result) return Fail(repo_result.error());
  // Refers to what repo_result holds, so repo_result must stay in scope for as long as commands
  // run.
  Repository& repo = *repo_result.value();
  const std::string& command = args[2];
  std::vector<std::string> pos;
  Options o = ParseOptions(args, 3, pos);
  // Gives an empty string for a missing option. Where missing and empty must differ, as with
  // displayname and role, the code asks o.count instead.
  auto opt = [&](const std::string& key) { return o.count(key) ? o.at(key) : std::string(); };

  if (command == "company-add") {
    CompanyRecord c;
    c.type = opt("type");
    c.name = opt("name");
    if ((c.type != "type0" && c.type != "type1") || c.name.empty())
      return Fail("company-add needs --type type0|type1 and --name");
    // The name stands in only when the option is absent; an explicitly empty display name is kept.
    c.displayname = o.count("displayname") ? opt("displayname") : c.name;
    c.phonenumber = opt("phone");
    // Anything other than exactly "1" is stored as "0".
    c.alphanum = opt("alphanum") == "1" ? "1" : "0";
    if (o.count("gifts")) c.parameters = "gift";
    return Run(repo, [&](Store& store) -> std::string {
      auto id = store.InsertCompany(c);
      if (!id) return id.error();
      // A fleet also gets a product under kDefaultPlate. Both inserts share one transaction, and a
      // failure of the second makes the whole command fail.
      if (c.IsFleet()) {
        ProductRecord def;
        def.company_id = id.value();
        def.plate = kDefaultPlate;
        def.servicetype = "2";
        def.producttype = "1";
        def.period = "4";
        def.maxservices = "3";
        auto d = store.InsertProduct(def);
        if (!d) return d.error();
      }
      std::printf("%lld\n", static_cast<long long>(id.value()));
      return "";
    });
  }
  if (command == "company-list") {
    return Run(repo, [&](Store& store) -> std::string {
      auto list = store.ListCompanies();
      if (!list) return list.error();
      for (const auto& c : list.value()) PrintCompany(c);
      return "";
    });
  }
  if (command == "company-set") {
    // A new value that starts with two dashes is parsed as an option, so the count here falls
    // short and the command stops.
    if (pos.size() != 3) return Fail("company-set ID FIELD VALUE");
    auto id = ParseInt(pos[0]);
    if (!id) return Fail("not a company id: " + pos[0]);
    return Run(repo, [&](Store& store) -> std::string {
      // Two different failures: the lookup itself may go wrong, or it may succeed and find no
      // company.
      auto found = store.FindCompany(*id);
      if (!found) return found.error();
      if (!found.value()) return "no company " + pos[0];
      // Edits a copy of the stored record and writes it back whole, so fields that were not named
      // keep their values.
      CompanyRecord c = *found.value();
      if (!SetCompanyField(c, pos[1], pos[2])) return "unknown field or value: " + pos[1];
      Status updated = store.UpdateCompany(c);
      return updated ? "" : updated.error();
    });
  }
  if (command == "user-add") {
    if (pos.size() != 1 || !IsValidUserName(pos[0])) return Fail("user-add USERNAME (3 to 32 of a-z 0-9 . _ -)");
    auto company = ParseInt(opt("company"));
    std::string role = o.count("role") ? opt("role") : "administrator";
    if (!company || !IsKnownRole(role)) return Fail("user-add needs --company ID and a known --role");
    std::string password;
    // Reading from standard input keeps the password off the command line. If there is no input,
    // the string stays empty and the length check rejects it.
    std::getline(std::cin, password);
    if (password.size() < kMinPasswordLength) return Fail("the password needs at least 8 characters");
    // Hashing is slow on purpose, so it is done before the transaction opens.
    auto hash = HashPassword(password, HashCost::Interactive());
    if (!hash) return Fail(hash.error());
    return Run(repo, [&](Store& store) -> std::string {
      auto c = store.FindCompany(*company);
      if (!c) return c.error();
      if (!c.value()) return "no company " + opt("company");
      // The 0 is only a placeholder for the id; the one printed comes from InsertUser.
      auto id = store.InsertUser(UserRecord{0, pos[0], hash.value(), *company, role});
      if (!id) return id.error();
      std::printf("%lld\n", static_cast<long long>(id.value()));
      return "";
    });
  }
  if (command == "user-list") {
    return Run(repo, [&](Store& store) -> std::string {
      auto list = store.ListUsers();
      if (!list) return list.error();
      // A user without a company is shown with "-" in that column.
      for (const auto& u : list.value())
        std::printf("%lld\t%s\tcompany=%s\t%s\n", static_cast<long long>(u.id), u.username.c_str(),
                    u.company_id ? std::to_string(*u.company_id).c_str() : "-", u.role.c_str());
      return "";
    });
  }
  if (command == "product-add") {
    ProductRecord p;
    auto company = ParseInt(opt("company"));
    // Lower-cased before the checks, so the plate is stored in that form however it was typed.
    p.plate = ToLower(opt("plate"));
    if (!company || p.plate.empty() || p.plate.size() > 12 || !IsAlphanumeric(p.plate))
      return Fail("product-add needs --company ID and --plate (1 to 12 letters or digits)");
    p.company_id = *company;
    p.category = opt("category");
    p.phonenr = opt("phone");
    p.email = opt("email");
    if (!IsValidPhone(p.phonenr) || !IsValidEmail(p.email)) return Fail("invalid phone or e-mail");
    // CodeOption writes text, so the four counts pass through strings. Starting at "0" makes an
    // omitted option count as zero.
    std::string s1 = "0", s2 = "0", s3 = "0", s4 = "0";
    // Stops at the first bad code, before any storage work. Options left out keep the values a new
    // ProductRecord starts with.
    if (!CodeOption(o, "servicetype", -1, 4, p.servicetype) ||
        !CodeOption(o, "producttype", -1, 4, p.producttype) ||
        !CodeOption(o, "period", 0, 7, p.period) || !CodeOption(o, "maxservices", 0, 999, p.maxservices) ||
        !CodeOption(o, "service1", 0, 999, s1) || !CodeOption(o, "service2", 0, 999, s2) ||
        !CodeOption(o, "service3", 0, 999, s3) || !CodeOption(o, "service4", 0, 999, s4))
      return Fail("a code is out of its range");
    // Dereferenced without a check because each string is either the initial "0" or a number that
    // CodeOption has written.
    p.service1 = *ParseInt(s1);
    p.service2 = *ParseInt(s2);
    p.service3 = *ParseInt(s3);
    p.service4 = *ParseInt(s4);
    return Run(repo, [&](Store& store) -> std::string {
      auto c = store.FindCompany(p.company_id);
      if (!c) return c.error();
      if (!c.value()) return "no company " + opt("company");
      auto id = store.InsertProduct(p);
      if (!id) return id.error();
      std::printf("%lld\n", static_cast<long long>(id.value()));
      return "";
    });
  }
  if (command == "product-list") {
    auto company = ParseInt(opt("company"));
    return Run(repo, [&](Store& store) -> std::string {
      // Without a usable number in --company the list is not narrowed to one company.
      auto list = company ? store.ProductsOfCompany(*company) : store.ListProducts();
      if (!list) return list.error();
      for (const auto& p : list.value()) PrintProduct(p);
      return "";
    });
  }
  if (command == "service-list") {
    auto company = ParseInt(opt("owner"));
    if (!company) return Fail("service-list --owner ID");
    return Run(repo, [&](Store& store) -> std::string {
      auto list = store.ServicesOfOwner(*company, 100000);
      if (!list) return list.error();
      for (const auto& v : list.value())
        std::printf("%lld\tproduct=%lld\t%s\tprovider=%lld\t%s\tinput=%s\tgift=%d\n",
                    static_cast<long long>(v.id), static_cast<long long>(v.product_id), v.plate.c_str(),
                    static_cast<long long>(v.provider_company_id), v.creationdate.c_str(), v.inputtype.c_str(),
                    v.gift ? 1 : 0);
      return "";
    });
  }
  if (command == "prices" || command == "price-set" || command == "multiplier-set") {
    // All three commands load the table and print it at the end, so a change shows its result at
    // once. Loading and saving in the same transaction keeps the change and the values it was
    // based on together.
    return Run(repo, [&](Store& store) -> std::string {
      auto table = LoadPrices(store);
      if (!table) return table.error();
      if (command != "prices") {
        if (pos.size() != 2) return command + " INDEX VALUE";
        auto index = ParseInt(pos[0]);
        auto value = ParseDouble(pos[1]);
        // Allows indexes 0 to 15 for prices and 0 to 9 for multipliers.
        size_t size = command == "price-set" ? 16 : 10;
        // The order matters: the index is known to exist before it is read, and to be non-negative
        // before the cast, which would turn -1 into a huge number.
        if (!index || *index < 0 || static_cast<size_t>(*index) >= size || !value || *value < 0)
          return "index 0 to " + std::to_string(size - 1) + " and a value of 0 or more";
        (command == "price-set" ? table->prices[*index] : table->multipliers[*index]) = *value;
        // Writes the whole table back, not just the changed entry.
        Status saved = SavePrices(store, table.value());
        if (!saved) return saved.error();
      }
      for (double p : table->prices) std::printf("%g ", p);
      std::printf("\n");
      for (double m : table->multipliers) std::printf("%g ", m);
      std::printf("\n");
      return "";
    });
  }
  if (command == "maintenance") {
    // Only these two words get through, so the setting written here is exactly "on" or "off".
    if (pos.size() != 1 || (pos[0] != "on" && pos[0] != "off")) return Fail("maintenance on|off");
    return Run(repo, [&](Store& store) -> std::string {
      Status set = store.SetSetting("maintenance", pos[0]);
      return set ? "" : set.error();
    });
  }
  if (command == "outbox") {
    // A missing or unreadable --after counts as 0.
    int64_t after = ParseInt(opt("after")).value_or(0);
    return Run(repo, [&](Store& store) -> std::string {
      auto list = store.ListOutbox(after);
      if (!list) return list.error();
      for (const auto& m : list.value())
        std::printf("%lld\t%s\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.created.c_str(),
                    m.channel.c_str(), m.recipient.c_str(), m.body.c_str());
      return "";
    });
  }
  // Reached when no command matched. The name is compared only after the database has been opened,
  // so an opening error is reported ahead of a mistyped command.
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace zserver
