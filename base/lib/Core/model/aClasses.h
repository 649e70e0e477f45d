// Constant tables of the application: the IBAN structures by country, the
// statement-file action record, the payment-order types and the tables whose
// entries depend on the national localization.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/Types.h"

#include <array>
#include <span>
#include <vector>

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

// The business text tables, numbered from 1 in the unit's order; each is indexed from 0
// by the ordinal of the enumeration it names (or a fixed position). Tables 82 and 83
// are the IBAN country codes and structures of cIBANStructures; tables 43, 44, 45 and
// 180 are cForeignIssueCodes, cPaymentOrderPriorityCodes, cPaymentOrderTypeNames and
// cEmploymentRelationTexts.
constexpr int cBusinessTextTableCount = 274;
// Table aNumber (1 to cBusinessTextTableCount); another number raises ERangeError.
std::span<const char16_t* const> BusinessTextTable(int aNumber);

// The application's grids.
enum cGridIdentificator : uint8_t {
  gifAccList,
  gifDocConfirmationEdit,
  gifLogStorePreparationEdit,
  gifLogStorePreparationEdit2,
  gifLogStorePreparationEdit3,
  gifPaySrcs,
  gifPLMMaterialOutgoingDetailDialogWiz,
  gifStoreCardsWithUnitDlg,
  gifUsagesOut,
  gifNominalLedger,
  gifSimpleLedger,
  gifFirms,
  gifGDPRProcessingPermitsFrameForm,
  gifNotPaidDocsFrameForm,
  gifPersons,
  gifRelatedDocsFrameForm,
  gifCashReceived,
  gifRefundedCashReceived,
  gifAccDocQueuesUnusedNumbersFrameForm,
  gifCRMActivityQueuesUnusedNumbersFrameForm,
  gifDocQueuesUnusedNumbersFrameForm,
  giSiteRollBusinessSegments,
  gifCRPNPlan,
  gifCRPNPlan2,
  gifInputPanelDefinitions,
  gifScriptPackages,
  gifEmailsReceived,
  gifEmailsSent,
  gifMsg,
  gifMsg2,
  gifInstallSetsAddWizard,
  gifIssuedCreditNotes,
  gifIssuedInvoices,
  gifVATUsagesOut,
  gifIoTDataDocForm,
  gifLoanSchedules,
  gifLoanSchedules2,
  gifLoanSchedules3,
  gifLogStorePositions,
  gifLogStorePositions2,
  girDocuments,
  gifIssuedOffers,
  gifIssuedOrders,
  gifReceivedOrders,
  gifSupplierPriceListDlg,
  gifPLMCooperationsMIWiz,
  gifPLMCooperationsMIWiz2,
  gifPLMGenesis,
  gifPLMMaterialDistributionsWiz,
  gifPLMMaterialDistributionsWiz2,
  gifPLMMaterialOutgoingWiz,
  gifPLMMaterialOutgoingWiz2,
  gifPLMOfflineOperationsRoutineDialog,
  gifPLMReservationWiz,
  gifPLMReservationWiz2,
  girPLMBeforeRoutines,
  girPLMOperations,
  girPLMRelativeWSIs,
  gifPMChangeStateDialog,
  gifProcessManagementDocForm,
  gifApprovedSuppliers,
  gifApprovedSuppliers2,
  gifApprovingAreas,
  gifApprovingAreas2,
  gifApprSuppAddFromDocWizard,
  gifApprSuppAddFromFirmsWizard,
  gifApprSuppAddFromSCWizard,
  gifApprSuppApprove,
  gifApprSuppApprove2,
  gifServiceDispatching,
  gifServiceDispatching2,
  gifServiceDispatching3,
  gifServiceDispatching4,
  gifServiceDispatching5,
  gifServiceDispatching6,
  gifServiceDispatching7,
  gifServiceDispatching8,
  gifServiceDispatching9,
  gifServiceDispatching10,
  gifServiceDispatching11,
  gifServiceDispatching12,
  gifServicedObjects,
  gifServicedObjects2,
  gifServiceDocuments,
  gifServiceDocuments2,
  gifServiceDocuments3,
  gifServiceGroupInvDialog,
  gifServiceGroupInvDialog2,
  gifServiceGroupInvDialog3,
  gifServiceMaterialDelivery,
  gifServiceMaterialDelivery2,
  gifServiceMaterialDelivery3,
  gifServiceOperations,
  gifActionPriceLists,
  gifPriceLists,
  gifStoreFlowsDocForm,
  gifStoreSubCards,
  gifStoreSubCardsDocForm,
  gifBillOfDeliveries,
  gifBillOfDeliveries2,
  gifMainInvProtocols,
  gifMainInvProtocols2,
  gifMainInvProtocols3,
  gifOutgoingTransfers,
  gifPartialInvProtocols,
  gifReceiptCards,
  gifRefundedBillOfDeliveries,
  gifStoreClosing,
  gifStoreClosing2,
  gifTaskRelationsDocForm,
  gifHolidaysSchedulesFrameForm,
  gifCalcCharts,
  gifDynSite,
  gifLogStorePositionDlg,
  girRevisions,
  giSiteRollForms,
  girStoreClosingsCheckFrame,
  gifStoreClosingCheckResultDlg,
  gifPOSSummaredDocumentNegativePackagingCheckResultDlg,
  gifGeneralReceivedOrders,
  gifGeneralIssuedOrders,
  gifSCMDocumentCoverage,
  gifPRFLogs_grdList,
  gifUserParamGroups_grdParameters
};
constexpr int cGridIdentificatorCount = 124;

struct TNxGridIdentification {
  cGridIdentificator GridIdentificator;
  TGUID GridID;   // the grid (the nil GUID: not fixed here, see below)
  TGUID BOCLSID;  // the business object class the grid shows (the nil GUID: not fixed here)
  const char16_t* Name;
};
// One row per cGridIdentificator value, in ordinal order. The GUIDs are those of the
// business-object model and the stored grid settings; this module holds none of them,
// so every GUID here is the nil GUID until that model supplies them.
extern const std::array<TNxGridIdentification, cGridIdentificatorCount> cGridIdentifications;
// The same table under the name the project extension checks its order by.
inline const std::array<TNxGridIdentification, cGridIdentificatorCount>& aClassesGridGuids = cGridIdentifications;

// Document types that have system states; the states are ordinals of business text
// table 77 ("Nevyplnený", ...).
struct TNxDocumentTypeSystemStates {
  TGUID ClassID;  // the nil GUID: not fixed here
  const char16_t* Name;
  std::vector<int32_t> States;
  const char16_t* Text;
};
extern const std::array<TNxDocumentTypeSystemStates, 7> cDocumentTypeSystemStates;

// Stock and order document kinds.
struct TNxDocumentKind {
  TGUID DocClassID;  // the nil GUID: not fixed here
  const char16_t* Name;
  TGUID BOClassID;   // the nil GUID: not fixed here
};
extern const std::array<TNxDocumentKind, 23> cDocumentKinds;
