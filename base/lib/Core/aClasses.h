// Constant tables of the application: the IBAN structures by country, the
// statement-file action record, the payment-order types and the tables whose
// entries depend on the national localization.
#pragma once

#include "base/lib/Core/uParams.h"
#include "platform/Types.h"

#include <array>

struct TNxIBANStructure {
  const char16_t* Code;       // two letters; "--" in row 0 (no country)
  const char16_t* Structure;  // one character per IBAN position
};

constexpr int cIBANStructureCount = 74;
extern const std::array<TNxIBANStructure, cIBANStructureCount> cIBANStructures;

// What happens to a statement file after it was processed.
struct TNxStatementFileAction {
  bool ProcessedAll = false;
  String StatementFileName;
  String StatementMoveFolder;
  int32_t ActionType = 0;  // 0 keep, 1 move to the chosen folder, 2 delete
  String ZipExt;
  bool Zipped = false;
  String ZippedFileName;

  friend bool operator==(const TNxStatementFileAction&, const TNxStatementFileAction&) = default;
};

enum TNxPaymentOrderType : uint8_t { potAutomatic = 0, potLocal = 1, potForeign = 2 };
extern const std::array<const char16_t*, 3> cPaymentOrderTypeNames;  // "Určí ovládač", ...
extern const std::array<const char16_t*, 3> cForeignIssueCodes;      // "OUR", "BEN", "SHA"
extern const std::array<const char16_t*, 2> cPaymentOrderPriorityCodes;  // "STD", "URG"

// Tables whose entries depend on the national localization (Slovak build).
extern const std::array<const char16_t*, 4> cContractDurationTexts;
extern const std::array<const char16_t*, 10> cEmploymentRelationTexts;  // positions 4-13 of the payroll texts
extern const std::array<const char16_t*, 6> cVATRateNames;

struct TNxCashBookCategory {
  const char16_t* Text;
  int32_t Code;
};
extern const std::array<TNxCashBookCategory, 7> cCashBookIncomeCategories;
extern const std::array<TNxCashBookCategory, 11> cCashBookExpenseCategories;

// The fields of an asset card whose history is kept.
struct recAssetCardHistFields {
  int32_t FieldCode;
  const char16_t* FieldName;
  const char16_t* FieldLabel;
  TNxDataType FieldDataType;
};
extern const std::array<recAssetCardHistFields, 5> cAssetCardHistFields;
