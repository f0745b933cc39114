// The tags passed with every error message a flow shows: a number followed
// by "_", written to the device log with the message and never shown. Each
// tells which place raised the message. There are no tags "18_" and "19_";
// the personal customer's flows and the price list have the forties. A flow
// passes its tag by name, never as a literal.
#pragma once

#include <string_view>

namespace zw {

struct ErrorTag {
  std::string_view tag;
  std::string_view message_key;  // the text key of the message shown
  std::string_view raised_by;    // the operation that shows it
};

namespace tag {
inline constexpr ErrorTag kPhotoWaitEmpty{"1_", "FAIL_UNKNOW", "EndlessSpinResolver"};
inline constexpr ErrorTag kUploadRefused{"2_", "FAIL_UNKNOW", "SendPicture"};
inline constexpr ErrorTag kNoPlateRead{"3_", "FAIL_UNKNOW", "SendPicture"};
inline constexpr ErrorTag kPlateEmptyAfterCleanup{"4_", "FAIL_UNKNOW", "SendPicture"};
inline constexpr ErrorTag kLookupNetwork{"5_", "FAIL_UNREACH", "GetVehiculeInformation"};
inline constexpr ErrorTag kLookupRefused{"6_", "FAIL_UNKNOW", "GetVehiculeInformation"};
inline constexpr ErrorTag kLookupNotValid{"7_", "FAIL_UNKNOW", "GetVehiculeInformation"};
inline constexpr ErrorTag kDeleteRefused{"8_", "FAIL_NOTFOUND", "_TryDelete"};
inline constexpr ErrorTag kPlateCheckNetwork{"9_", "FAIL_ERRORREAD", "_CheckFleetProduct"};
inline constexpr ErrorTag kPlateCheckExists{"10_", "FAIL_ALREADYEXISTS", "_CheckFleetProduct"};
inline constexpr ErrorTag kPlateCheckRefused{"11_", "FAIL_UNKNOW", "_CheckFleetProduct"};
inline constexpr ErrorTag kPlateCheckNotValid{"12_", "FAIL_UNKNOW", "_CheckFleetProduct"};
inline constexpr ErrorTag kGiftRefused{"13_", "FAIL_UNKNOW", "Sendgift"};
inline constexpr ErrorTag kAddCheckNetwork{"14_", "FAIL_ERRORREAD", "_TryAddProduct"};
inline constexpr ErrorTag kAddCheckRefused{"15_", "FAIL_ERRORREAD", "_TryAddProduct"};
inline constexpr ErrorTag kAddExists{"16_", "FAIL_ALREADYEXISTS", "_TryAddProduct"};
inline constexpr ErrorTag kSaveExists{"17_", "FAIL_ALREADYEXISTS", "_SaveProduct"};
inline constexpr ErrorTag kRelinkNetwork{"20_", "FAIL_ERRORREAD", "_ChangeProductLink"};
inline constexpr ErrorTag kRelinkRefused{"21_", "FAIL_ERRORREAD", "_ChangeProductLink"};
inline constexpr ErrorTag kGiftRemovalRefused{"22_", "FAIL_UNKNOW", "_ClickDeleteGift"};
inline constexpr ErrorTag kValidationCodeRefused{"41_", "CODE_REFUSED", "PersonalUseServiceWithCode"};
inline constexpr ErrorTag kPhoneInvalid{"42_", "PHONE_INVALID", "_Phonenumberchanged"};
inline constexpr ErrorTag kEmailInvalid{"43_", "EMAIL_INVALID", "_Emailchanged"};
inline constexpr ErrorTag kContactNotSaved{"44_", "CONTACT_NOT_SAVED", "ReportContactUpdate"};
inline constexpr ErrorTag kPricesUnreadable{"45_", "FAIL_UNKNOW", "GetPrices"};
inline constexpr ErrorTag kValidationCodeEmpty{"46_", "TYPECODE", "SendValidationCode"};

}  // namespace tag

}  // namespace zw
