#include "base/lib/vur/uVURObj.h"

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXML.h"
#include "nx/zud/aConsts.h"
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
      fXML(std::make_unique<TIntfPtr<INxXMLDOMDocument>>()),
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

// --- Reading the host's payment order ---

namespace {

using TDoc = TIntfPtr<INxXMLDOMDocument>;

// Each child element of the cursor's element becomes a string member named after it.
void ReadUserFields(const TDoc& aParent, TNxParameters* aUserFields) {
  TDoc doc = aParent->Clone();
  if (!doc->OpenElement(u"UserFields")) return;
  Integer count = doc->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    TDoc child = doc->Clone();
    if (!child->OpenElement(i) || child->GetElementType() != xeSubElement) continue;
    aUserFields->NewFromDataType(dtString, child->GetElementName())->SetAsString(child->GetElementText());
  }
}

void ReadRow(const TDoc& doc, TNxVURPaymentOrderRow* row) {
  row->SetPosition(doc->ReadAsInteger(u"Position", 0));
  row->SetDescription(doc->ReadAsString(u"Description", String()));
  row->SetAmount(doc->ReadAsFloat(u"Amount", 0));
  row->SetCurrencyCode(doc->ReadAsString(u"CurrencyCode", String()));
  row->SetCountryCode(doc->ReadAsString(u"CountryCode", String()));
  // The enumerations are single bytes: the lowest byte of the number is kept.
  row->SetForeignIssue(static_cast<TNxVURForeignIssue>(static_cast<uint8_t>(doc->ReadAsInteger(u"ForeignIssue", 0))));
  row->SetUrgent(static_cast<TNxVURPaymentOrderType>(static_cast<uint8_t>(doc->ReadAsInteger(u"Urgent", 0))));
  row->SetVarSymbol(doc->ReadAsString(u"VarSymbol", String()));
  row->SetConstSymbolCode(doc->ReadAsString(u"ConstSymbolCode", String()));
  row->SetSpecSymbol(doc->ReadAsString(u"SpecSymbol", String()));

  TNxVURBankAccount* account = row->TargetBankAccount();
  account->SetBankAccount(doc->ReadAsString(u"TargetBankAccount", String()));
  account->SetName(doc->ReadAsString(u"TargetBankName", String()));
  account->SetSwiftCode(doc->ReadAsString(u"SwiftCode", String()));
  account->SetBankCountryCode(doc->ReadAsString(u"TargetBankCountryCode", row->CountryCode()));
  row->SetDueDate(doc->ReadAsDateTime(u"DueDate", cNullDate));
  account->SetIBANCode(IsIBAN(account->BankAccount()) ? account->BankAccount()
                                                        : MakeIBAN(account->BankAccount(), account->BankCountryCode()));

  TNxVURAddress* bank = row->TargetBankAddress();
  bank->SetStreet(doc->ReadAsString(u"TargetBankStreet", String()));
  bank->SetCity(doc->ReadAsString(u"TargetBankCity", String()));
  bank->SetPostCode(doc->ReadAsString(u"TargetBankPostCode", String()));
  bank->SetCountry(doc->ReadAsString(u"TargetBankCountry", String()));

  TDoc company = doc->Clone();
  if (company->OpenElement(u"TargetCompany")) {
    row->SetTargetCompanyName(company->ReadAsString(u"Name", String()));
    TNxVURAddress* address = row->TargetCompanyAddress();
    address->SetStreet(company->ReadAsString(u"Street", String()));
    address->SetCity(company->ReadAsString(u"City", String()));
    address->SetPostCode(company->ReadAsString(u"PostCode", String()));
    address->SetCountry(company->ReadAsString(u"Country", String()));
  }
  row->SetPDocumentsDisplayNames(doc->ReadAsString(u"PDocumentsDisplayNames", String()));
  row->SetIsSEPAPayment(doc->ReadAsBoolean(u"SEPAPayment", false));
  row->SetPaymentType(static_cast<TNxPaymentOrderType>(static_cast<uint8_t>(doc->ReadAsInteger(u"PaymentType", 0))));
  ReadUserFields(doc, row->UserFields());
}

}  // namespace

const TIntfPtr<INxXMLDOMDocument>& TNxVURPaymentOrder::XML() const { return *fXML; }

void TNxVURPaymentOrder::LoadFromXML(const TIntfPtr<INxXMLDOMDocument>& aDocument) {
  NX_ASSERT(aDocument, u"A payment order is read from a document");
  *fXML = aDocument;
  TDoc doc = aDocument->Clone();
  fCompanyName = doc->ReadAsString(u"CompanyName", String());
  fDueDate = doc->ReadAsDateTime(u"DueDate", cNullDate);
  fSentDate = doc->ReadAsDateTime(u"SentDate", cNullDate);
  fDocDate = doc->ReadAsDateTime(u"DocDate", cNullDate);
  fOrdNumber = doc->ReadAsInteger(u"OrdNumber", 0);
  fLocalCurrencyCode = doc->ReadAsString(u"LocalCurrencyCode", String());
  fLocalCurrencyBankCode = doc->ReadAsString(u"LocalCurrencyBankCode", String());
  fLocalCountryCode = doc->ReadAsString(u"LocalCountryCode", String());

  TDoc account = doc->Clone();
  if (account->OpenElement(u"BankAccount")) {
    fBankAccount->SetName(account->ReadAsString(u"Name", String()));
    fBankAccount->SetBankAccount(account->ReadAsString(u"BankAccount", String()));
    fBankAccount->SetSpecSymbol(account->ReadAsString(u"SpecSymbol", String()));
    fBankAccount->SetCurrencyCode(account->ReadAsString(u"CurrencyCode", String()));
    fBankAccount->SetCurrencyBankCode(account->ReadAsString(u"CurrencyBankCode", String()));
    fBankAccount->SetSwiftCode(account->ReadAsString(u"SwiftCode", String()));
    fBankAccount->SetIBANCode(account->ReadAsString(u"IBANCode", String()));
    fBankAccount->SetBankCountryCode(account->ReadAsString(u"BankCountryCode", fLocalCountryCode));
  }
  TDoc address = doc->Clone();
  if (address->OpenElement(u"CompanyAddress")) {
    fCompanyAddress->SetStreet(address->ReadAsString(u"Street", String()));
    fCompanyAddress->SetCity(address->ReadAsString(u"City", String()));
    fCompanyAddress->SetCountry(address->ReadAsString(u"Country", String()));
    fCompanyAddress->SetPostCode(address->ReadAsString(u"PostCode", String()));
    fCompanyAddress->SetOrgIdentNumber(address->ReadAsString(u"OrgIdentNumber", String()));
    fCompanyAddress->SetVATIdentNumber(address->ReadAsString(u"VATIdentNumber", String()));
  }
  ReadUserFields(doc, fUserFields.get());

  TDoc rows = doc->Clone();
  if (rows->OpenElement(u"Rows")) {
    Integer count = rows->GetElementCount();
    for (Integer i = 0; i < count; ++i) {
      TDoc row = rows->Clone();
      if (row->OpenElement(i) && row->GetElementType() == xeSubElement) ReadRow(row, AddRow());
    }
  }
}

// --- Writing the statement ---

void TNxVURBankStatement::SaveToXML(const TIntfPtr<INxXMLDOMDocument>& aDocument) const {
  NX_ASSERT(aDocument, u"A bank statement is written into a document");
  TDoc doc = aDocument->Clone();
  auto text = [&](const String& name, const String& value) {
    doc->AddChildElementWithText(name, CFxString::RemoveXmlBannedChars(value));
  };
  if (fDocDate != cNullDate) text(u"DocDate", DateToYYYYMMDD(fDocDate));
  if (fExternalNumber != cNoNumber) text(u"ExternalNumber", fExternalNumber);
  doc->CreateChildElement(u"Rows");
  for (const auto& r : fRows) {
    doc->CreateChildElement(u"Row");
    text(u"DocDate", DateToYYYYMMDD(r->DocDate()));
    text(u"Credit", BoolToStrAN(r->Credit()));
    text(u"Amount", VURAmountText(r->Amount()));
    if (!CFxFloat::Equal2(r->TAmount(), 0)) text(u"TAmount", VURAmountText(r->TAmount()));
    if (!CFxFloat::Equal2(r->LocalAmount(), 0)) text(u"LocalAmount", VURAmountText(r->LocalAmount()));
    text(u"CurrencyCode", r->CurrencyCode());
    text(u"CurrencyBankCode", r->CurrencyBankCode());
    text(u"VarSymbol", r->VarSymbol());
    if (!r->OwnBankAccount().empty()) text(u"OwnBankAccount", r->OwnBankAccount());
    text(u"BankAccount", r->BankAccount());
    text(u"SpecSymbol", r->SpecSymbol());
    text(u"ConstSymbolCode", r->ConstSymbolCode());
    text(u"Description", r->Description());
    text(u"ExternalNumber", IntToStr(r->ExternalNumber()));
    text(u"LegalSeqNumber", IntToStr(r->LegalSeqNumber()));
    text(u"IBANCode", r->IBANCode());
    text(u"FirmName", r->FirmName());
    doc->OpenParent();
  }
  doc->OpenRoot();
}
