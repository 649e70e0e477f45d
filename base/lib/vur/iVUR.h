// The banks of the banking-driver family with their national codes and BICs.
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

enum TNxVURBank : uint8_t {
  hbbNone, hbbABN_CZ, hbbUniCredit_CZ, hbbBNP_CZ, hbbCiti_CZ, hbbComm_CZ, hbbCredit_CZ, hbbCEB_CZ, hbbCS_CZ,
  hbbCSOB_CZ, hbbDeut_CZ, hbbEBanka_CZ, hbbGECB_CZ, hbbING_CZ, hbbInter_CZ, hbbKB_CZ, hbbKoB_CZ, hbbPB_CZ,
  hbbJT_CZ, hbbPMB_CZ, hbbRaiff_CZ, hbbSocie_CZ, hbbUnion_CZ, hbbSber_CZ, hbbZIBA_CZ, hbbOTP_SK, hbbCNB_CZ,
  hbbBNPParibas_CZ, hbbSlSp_SK, hbbUni_SK, hbbIstro_SK, hbbCSOB_SK, hbbING_SK, hbbKB_SK, hbbExpobank_CZ,
  hbbTatra_SK, hbbVUB_SK, hbbLUBA_SK, hbbOberbank_CZ, hbbCiti_SK, hbbHVB_SK, hbbUniCredit_SK, hbbFio_CZ,
  hbbVeltra_SK, hbbWaldViertler_CZ, hbbVUB_CZ, hbbHSBC_CZ, hbbSber_SK, hbbmBank_CZ, hbbERBBank_CZ,
  hbbPPFBank_CZ, hbbCitfin_CZ, hbbTarvoBanka_SK, hbbEquaBank_CZ, hbbCreditSuisse_CH, hbbUBS_CH,
  hbbPostFinance_CH, hbbCantonalBank_CH, hbbBTV_AT, hbbFio_SK
};
constexpr int cVURBankCount = 60;
using TNxVURBankArray = std::vector<TNxVURBank>;

class CFxVURBankCommon {
 public:
  CFxVURBankCommon() = delete;
  // Fills the array with the banks of a country ("CZ", "SK", "CH", exact case);
  // any other code leaves the array as it is.
  static void BanksForCountry(StringView ACountryCode, TNxVURBankArray& ABanks);
  static bool IsBankForCountry(StringView ACountryCode, TNxVURBank ABank);
  static String BankName(TNxVURBank ABank);
  static String BankCode(TNxVURBank ABank);
  static String BankBIC(TNxVURBank ABank);
  // Starts the bank tables (once; the module's attach does it): the BICs that changed on
  // a known date are those of the day they start.
  static void StartTables();
};
