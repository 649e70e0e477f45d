#include "base/lib/vur/uVURObj.h"

#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace {

template <class T>
T* RowAt(const std::vector<std::unique_ptr<T>>& aRows, int32_t aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int32_t>(aRows.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {aIndex}));
  return aRows[static_cast<size_t>(aIndex)].get();
}

}  // namespace

TNxVURParametersPtr NewVURParameters() { return TNxVURParametersPtr(NxCreate<TNxParameters>()); }

// --- TNxVURPaymentOrderRow ---

TNxVURPaymentOrderRow::TNxVURPaymentOrderRow(TNxVURPaymentOrder* aOwner)
    : FOwner(aOwner),
      fTargetBankAddress(std::make_unique<TNxVURAddress>()),
      fTargetCompanyAddress(std::make_unique<TNxVURAddress>()),
      fTargetBankAccount(std::make_unique<TNxVURBankAccount>()),
      fUserFields(NewVURParameters()) {
  NX_ASSERT(aOwner != nullptr, u"A payment-order row needs its order");
}

TNxVURPaymentOrderRow::~TNxVURPaymentOrderRow() = default;

// --- TNxVURPaymentOrder ---

TNxVURPaymentOrder::TNxVURPaymentOrder()
    : fCompanyAddress(std::make_unique<TNxVURAddress>()),
      fBankAccount(std::make_unique<TNxVURBankAccount>()),
      fUserFields(NewVURParameters()) {}

TNxVURPaymentOrder::~TNxVURPaymentOrder() = default;

TNxVURPaymentOrderRow* TNxVURPaymentOrder::Rows(int32_t aIndex) const { return RowAt(fRows, aIndex); }

TNxVURPaymentOrderRow* TNxVURPaymentOrder::AddRow() {
  fRows.push_back(std::make_unique<TNxVURPaymentOrderRow>(this));
  return fRows.back().get();
}

double TNxVURPaymentOrder::TotalAmount() const {
  double sum = 0;
  for (const auto& row : fRows) sum += row->Amount();
  return sum;
}

// --- TNxVURBankStatementRow ---

void TNxVURBankStatementRow::SetVarSymbol(const String& aValue) {
  String v = Trim(aValue);
  if (fTrimZeroes) {
    size_t first = v.find_first_not_of(u'0');
    v = first == String::npos ? String() : v.substr(first);
  }
  fVarSymbol = v;
}

// --- TNxVURBankStatement ---

TNxVURBankStatement::TNxVURBankStatement() : fExternalNumber(cNoNumber) {}

TNxVURBankStatement::~TNxVURBankStatement() = default;

TNxVURBankStatementRow* TNxVURBankStatement::Rows(int32_t aIndex) const { return RowAt(fRows, aIndex); }

TNxVURBankStatementRow* TNxVURBankStatement::AddRow() {
  fRows.push_back(std::make_unique<TNxVURBankStatementRow>());
  return fRows.back().get();
}

String VURAmountText(double aValue) { return FormatFloatText(u"#.##", aValue, nullptr, u"."); }
