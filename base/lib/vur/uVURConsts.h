// Constants of the banking drivers: countries, the driver's own identity, the
// local/foreign rule and the texts of the SEPA settings.
#pragma once

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/vur/iVUR.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/Interfaces.h"

#include <array>

class INxXMLDOMDocument;

enum TNxVURCountry : uint8_t { hcCzech = 0, hcSlovak = 1, hcSwitzer = 2 };

// The bank driver's identity.
extern const char16_t* const cDriverName;           // "TarvoBanka"
constexpr TGUID cDriverID = "{CE427BD4-12F0-4353-8440-03D9D1031C73}"_guid;
constexpr TNxVURBank cDriverBank = hbbTarvoBanka_SK;  // 52
constexpr int32_t cDriverSupportedStructureID = 1;
constexpr int32_t cDriverWhoIsWho = 37004;

extern const std::array<const char16_t*, 4> cSEPAPaymentOrderModes;
extern const std::array<const char16_t*, 3> cSEPAStatementModes;
extern const std::array<const char16_t*, 3> cSEPAMessageVersions;

class CFxHBDriverCommon {
 public:
  CFxHBDriverCommon() = delete;
  static TNxVURCountry VURCountry() { return hcSlovak; }
  // The banks of the driver's country, kept for the module's life.
  static const TNxVURBankArray& CountryBanks();
  // Whether the build's national localization is the driver's country.
  static bool IsDriverUsedInHomeLand();
  // True when the element "Rows" under the cursor has a row whose "PaymentType" is 0,
  // missing or not a number (the driver decides for such rows). The cursor stays.
  static bool IsThereAutomaticPaymentType(const TIntfPtr<INxXMLDOMDocument>& ADocument);
  // For potLocal/potForeign: sets AIsLocal and returns false (the type decided).
  // For potAutomatic: returns true (the caller decides) and leaves AIsLocal alone.
  static bool LocalPaymentAccordingDriver(TNxPaymentOrderType APaymentType, bool& AIsLocal);
};
