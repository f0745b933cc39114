// The stored records of the wash-management server. Codes that the
// application reads as texts are kept as texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zserver {

inline constexpr int64_t kAdminCompanyId = 1;  // owns the personal products
inline constexpr const char* kDefaultPlate = "<<default>>";
inline constexpr const char* kGiftPlateType = "gift";

struct CompanyRecord {
  int64_t id = 0;
  std::string type = "type1";  // "type0" fleet, "type1" car wash
  std::string name;
  std::string displayname;
  std::string phonenumber;
  std::string alphanum = "0";
  std::string restriction = "0";
  std::string canseestats = "1";
  std::string parameters;  // contains "gift" when gifts are allowed
  std::string periodlimitator = "4";
  std::string valid = "1";
  std::string invalidhours = "12";
  std::string invalidphotohours = "1";
  std::string sms_day;  // business day of the last SMS to all cars

  bool IsFleet() const { return type == "type0"; }
  bool IsCarWash() const { return type == "type1"; }
  bool GiftsAllowed() const { return parameters.find("gift") != std::string::npos; }
  const std::string& ShownName() const { return displayname.empty() ? name : displayname; }
};

// "administrator" or "profile0" to "profile4".
struct UserRecord {
  int64_t id = 0;
  std::string username;
  std::string password_hash;
  std::optional<int64_t> company_id;
  std::string role = "administrator";
};

bool IsKnownRole(const std::string& role);

struct SessionRecord {
  std::string finger;
  int64_t user_id = 0;
  int64_t login_at = 0;   // real time
  int64_t last_seen = 0;  // real time
};

// A device's session with its user and the user's company, when they exist.
struct SessionOfUser {
  SessionRecord session;
  std::optional<UserRecord> user;
  std::optional<CompanyRecord> company;
};

struct ProductRecord {
  int64_t id = 0;
  int64_t company_id = 0;
  std::string plate;
  std::string category;
  std::string servicetype = "0";
  std::string producttype = "0";
  std::string period = "0";
  std::string maxservices = "0";
  std::string email;
  std::string phonenr;
  int64_t service1 = 0, service2 = 0, service3 = 0, service4 = 0;  // personal washes left
  std::string platetype;  // "gift" for a gift
  int64_t gift_left = 0;
  std::string gift_text;
  std::string valid = "1";

  bool IsGift() const { return platetype == kGiftPlateType; }
  bool IsDefault() const { return plate == kDefaultPlate; }
};

// A company with its default product: the first of its products with the
// default plate, if it has one.
struct CompanyWithDefault {
  CompanyRecord company;
  std::optional<ProductRecord> default_product;
};

struct ServiceRecord {
  int64_t id = 0;
  int64_t product_id = 0;
  int64_t owner_company_id = 0;     // the product's company at the time of the wash
  int64_t provider_company_id = 0;  // the car wash
  std::string provider_name;
  std::string plate;
  std::string servicetype;
  std::string producttype;
  std::string inputtype;
  std::string creationdate;  // business time, "yyyy-mm-dd hh:mm:ss"
  bool gift = false;
  double price = 0;
};

// The washes of one product: all of them, those with begin <= creationdate
// < end, and the latest creationdate (empty when never washed).
struct ProductWashes {
  int64_t total = 0;
  int64_t in_range = 0;
  std::string last;
};

// Totals of a station's washes over a time range.
struct WashTotals {
  int64_t count = 0;
  double income = 0;
};

// A single-use code sent to a customer to use a wash.
// A reply as it was sent, kept to be sent again.
struct KeptReply {
  int http_status = 200;
  std::string content_type;
  std::string body;
  std::string code;
};

struct ValidationCode {
  int64_t product_id = 0;
  std::string purpose;  // "use1".."use4"
  std::string payload;  // unused by wash codes
  // The code as sent: a request while it lives sends it again. It lives
  // minutes and its message is in the outbox as well.
  std::string code;
  int64_t expires_at = 0;  // real time
  int64_t tries_left = 0;
};

// A phone or e-mail change of a personal product that waits for its
// confirmation link to be opened.
struct ContactChange {
  std::string token_digest;  // of the link's token; the token itself is never kept
  int64_t product_id = 0;
  std::string field;  // "phone" or "email"
  std::string value;
  int64_t expires_at = 0;  // real time
};

struct OutboxMessage {
  int64_t id = 0;
  std::string created;   // business time
  std::string channel;   // "sms" or "email"
  std::string recipient;
  std::string subject;
  std::string body;
  bool deliver = false;  // to be handed to the mail server by a sender
  int64_t attempts = 0;  // takings by a sender so far
};

}  // namespace zserver
