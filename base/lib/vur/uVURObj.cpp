#include "base/lib/vur/uVURObj.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uXML.h"
#include "nx/nrtl/uRtlDomErrors.h"
#include "nx/nrtl/uRtlXmlRules.h"
#include "nx/zud/NRLMemoryStream.h"
#include "nx/zud/aConsts.h"
#include "platform/Classes.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Utf16.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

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
    : FOwner(aOwner) {
  NX_ASSERT(aOwner != nullptr, u"A payment-order row needs its order");
}

TNxVURPaymentOrderRow::~TNxVURPaymentOrderRow() = default;

TNxParameters* TNxVURPaymentOrderRow::UserFields() const {
  if (!fUserFields) fUserFields = NewVURParameters();
  return fUserFields.get();
}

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

String VURAmountText(double aValue) {
  // A positive amount of whole hundredths (nearly every amount) is written from its
  // hundredths: within a millionth of a hundredth, rounding to two places gives exactly
  // those. Every other value goes through the pattern.
  if (aValue > 0 && aValue < 1e12) {
    const double hundredths = aValue * 100;
    const double whole = std::nearbyint(hundredths);
    if (whole >= 1 && std::fabs(hundredths - whole) < 1e-6) {
      const auto cents = static_cast<int64_t>(whole);
      String text = cents >= 100 ? IntToStr(cents / 100) : String();
      if (const int64_t rest = cents % 100; rest != 0) {
        text += u'.';
        text += static_cast<char16_t>(u'0' + rest / 10);
        if (rest % 10 != 0) text += static_cast<char16_t>(u'0' + rest % 10);
      }
      return text;
    }
  }
  return FormatFloatText(u"#.##", aValue, nullptr, u".");
}

// --- Reading the host's payment order ---

namespace {

using TDoc = TIntfPtr<INxXMLDOMDocument>;

// Each child element of the cursor's element "UserFields" becomes a string member named
// after it, in the parameters aUserFields gives (asked for only when there is one).
template <class F>
void ReadUserFields(const TDoc& aParent, F&& aUserFieldsOf) {
  TDoc doc = aParent->Clone();
  if (!doc->OpenElement(u"UserFields")) return;
  TNxParameters* aUserFields = aUserFieldsOf();
  Integer count = doc->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    TDoc child = doc->Clone();
    if (!child->OpenElement(i) || child->GetElementType() != xeSubElement) continue;
    aUserFields->NewFromDataType(dtString, child->GetElementName())->SetAsString(child->GetElementText());
  }
}

// The values of an element through the document's cursor standing on it.
struct TCursorValues {
  TDoc doc;
  const TDoc& Cursor() const { return doc; }
  String ReadAsString(const String& n, const String& d) const { return doc->ReadAsString(n, d); }
  Integer ReadAsInteger(const String& n, Integer d) const { return doc->ReadAsInteger(n, d); }
  double ReadAsFloat(const String& n, double d) const { return doc->ReadAsFloat(n, d); }
  TDateTime ReadAsDateTime(const String& n, TDateTime d) const { return doc->ReadAsDateTime(n, d); }
  bool ReadAsBoolean(const String& n, bool d) const { return doc->ReadAsBoolean(n, d); }
  std::optional<TCursorValues> Child(const String& aName) const {
    TDoc child = doc->Clone();
    if (!child->OpenElement(aName)) return std::nullopt;
    return TCursorValues{child};
  }
};

// The same values of an element read from its children gathered once (the cursor only
// for the user fields).
struct TNodeValues {
  TNxXMLChildReader reader;
  TDoc doc;
  const TDoc& Cursor() const { return doc; }
  String ReadAsString(const String& n, const String& d) const { return reader.ReadAsString(n, d); }
  Integer ReadAsInteger(const String& n, Integer d) const { return reader.ReadAsInteger(n, d); }
  double ReadAsFloat(const String& n, double d) const { return reader.ReadAsFloat(n, d); }
  TDateTime ReadAsDateTime(const String& n, TDateTime d) const { return reader.ReadAsDateTime(n, d); }
  bool ReadAsBoolean(const String& n, bool d) const { return reader.ReadAsBoolean(n, d); }
  std::optional<TNodeValues> Child(const String& aName) const {
    TDomNode* node = reader.Find(aName);
    if (!node) return std::nullopt;
    return TNodeValues{TNxXMLChildReader(node), nullptr};
  }
};

template <class TValues>
void ReadRow(const TValues& doc, TNxVURPaymentOrderRow* row) {
  row->SetPosition(doc.ReadAsInteger(u"Position", 0));
  row->SetDescription(doc.ReadAsString(u"Description", String()));
  row->SetAmount(doc.ReadAsFloat(u"Amount", 0));
  row->SetCurrencyCode(doc.ReadAsString(u"CurrencyCode", String()));
  row->SetCountryCode(doc.ReadAsString(u"CountryCode", String()));
  // The enumerations are single bytes: the lowest byte of the number is kept.
  row->SetForeignIssue(static_cast<TNxVURForeignIssue>(static_cast<uint8_t>(doc.ReadAsInteger(u"ForeignIssue", 0))));
  row->SetUrgent(static_cast<TNxVURPaymentOrderType>(static_cast<uint8_t>(doc.ReadAsInteger(u"Urgent", 0))));
  row->SetVarSymbol(doc.ReadAsString(u"VarSymbol", String()));
  row->SetConstSymbolCode(doc.ReadAsString(u"ConstSymbolCode", String()));
  row->SetSpecSymbol(doc.ReadAsString(u"SpecSymbol", String()));

  TNxVURBankAccount* account = row->TargetBankAccount();
  account->SetBankAccount(doc.ReadAsString(u"TargetBankAccount", String()));
  account->SetName(doc.ReadAsString(u"TargetBankName", String()));
  account->SetSwiftCode(doc.ReadAsString(u"SwiftCode", String()));
  account->SetBankCountryCode(doc.ReadAsString(u"TargetBankCountryCode", row->CountryCode()));
  row->SetDueDate(doc.ReadAsDateTime(u"DueDate", cNullDate));
  // The account itself when it is an IBAN (MakeIBAN gives it back then), else the IBAN made of it.
  account->SetIBANCode(MakeIBAN(account->BankAccount(), account->BankCountryCode()));

  // An address is made only for a text to set (a new one holds empty texts).
  auto setAddress = [&](TNxVURAddress* (TNxVURPaymentOrderRow::*aAddress)() const, const TValues& aFrom,
                        const char16_t* aStreet, const char16_t* aCity, const char16_t* aPostCode,
                        const char16_t* aCountry) {
    String street = aFrom.ReadAsString(aStreet, String()), city = aFrom.ReadAsString(aCity, String());
    String postCode = aFrom.ReadAsString(aPostCode, String()), country = aFrom.ReadAsString(aCountry, String());
    if (street.empty() && city.empty() && postCode.empty() && country.empty()) return;
    TNxVURAddress* address = (row->*aAddress)();
    address->SetStreet(std::move(street));
    address->SetCity(std::move(city));
    address->SetPostCode(std::move(postCode));
    address->SetCountry(std::move(country));
  };
  setAddress(&TNxVURPaymentOrderRow::TargetBankAddress, doc, u"TargetBankStreet", u"TargetBankCity",
             u"TargetBankPostCode", u"TargetBankCountry");

  if (const std::optional<TValues> company = doc.Child(u"TargetCompany")) {
    row->SetTargetCompanyName(company->ReadAsString(u"Name", String()));
    setAddress(&TNxVURPaymentOrderRow::TargetCompanyAddress, *company, u"Street", u"City", u"PostCode", u"Country");
  }
  row->SetPDocumentsDisplayNames(doc.ReadAsString(u"PDocumentsDisplayNames", String()));
  row->SetIsSEPAPayment(doc.ReadAsBoolean(u"SEPAPayment", false));
  row->SetPaymentType(static_cast<TNxPaymentOrderType>(static_cast<uint8_t>(doc.ReadAsInteger(u"PaymentType", 0))));
  ReadUserFields(doc.Cursor(), [&] { return row->UserFields(); });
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
  ReadUserFields(doc, [&] { return fUserFields.get(); });

  if (fRowsTaken) {
    // Read while the document was parsed: a row that failed fails the order here, where
    // reading it in the document's order would have.
    fRowsTaken = false;
    if (std::exception_ptr failure = std::exchange(fRowFailure, nullptr)) std::rethrow_exception(failure);
    return;
  }
  TDoc rows = doc->Clone();
  if (rows->OpenElement(u"Rows")) {
    Integer count = rows->GetElementCount();
    for (Integer i = 0; i < count; ++i) {
      TDoc row = rows->Clone();
      if (row->OpenElement(i) && row->GetElementType() == xeSubElement) ReadRow(TCursorValues{row}, AddRow());
    }
  }
}

TIntfPtr<INxXMLDOMDocument> TNxVURPaymentOrder::ParseXML(const void* aData, size_t aSize) {
  fRows.clear();
  fRowFailure = nullptr;
  fRowsTaken = false;
  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  auto* loader = dynamic_cast<TNxXMLDOMDocument*>(document.get());
  NX_ASSERT(loader != nullptr, u"Assertion failure");
  // The rows are the element children of the root's first child named "Rows" (depth 2),
  // so each element of depth 3 under that child is a row, complete at its end tag.
  TDomNode* rowsElement = nullptr;
  TDomNode* otherElement = nullptr;
  auto takeRow = [&](TNxXMLDOMDocument& aCursor, int aDepth) {
    if (aDepth != 3 || fRowFailure) return false;
    TDomNode* parent = aCursor.CurrentNode()->ParentNode();
    if (parent != rowsElement) {
      if (parent == otherElement) return false;
      TIntfPtr<INxXMLDOMDocument> root = aCursor.Clone();
      root->OpenRoot();
      const bool isRows = root->OpenElement(u"Rows") && dynamic_cast<TNxXMLDOMDocument&>(*root).CurrentNode() == parent;
      (isRows ? rowsElement : otherElement) = parent;
      if (!isRows) return false;
    }
    try {
      ReadRow(TNodeValues{TNxXMLChildReader(aCursor.CurrentNode()), TDoc(&aCursor)}, AddRow());
    } catch (...) {
      // Raised when the order is read (LoadFromXML); the element stays.
      fRowFailure = std::current_exception();
      return false;
    }
    return true;
  };
  try {
    loader->LoadFromMemory(aData, aSize, true, 3, takeRow);
  } catch (...) {
    fRows.clear();
    fRowFailure = nullptr;
    throw;
  }
  fRowsTaken = true;
  return document;
}

// --- Writing the statement ---

namespace {

// The statement's elements in document order, told to a sink: Text(name, value) for an
// element with text, Made(name, make) for one whose text make() formats, Open(name) and
// Close() around an element with children. The one place that decides what the
// statement document holds.
template <class TSink>
void EmitStatement(const TNxVURBankStatement& aStatement, TSink& aSink) {
  // The rows of a statement share a few dates: each is formatted once.
  struct {
    bool known = false;
    TDateTime date = 0;
    String text;
    const String& Text(TDateTime aDate) {
      if (!known || aDate != date) {
        text = DateToYYYYMMDD(aDate);
        date = aDate;
        known = true;
      }
      return text;
    }
  } dates;
  if (aStatement.DocDate() != cNullDate) aSink.Made(u"DocDate", [&] { return DateToYYYYMMDD(aStatement.DocDate()); });
  if (aStatement.ExternalNumber() != TNxVURBankStatement::cNoNumber)
    aSink.Text(u"ExternalNumber", aStatement.ExternalNumber());
  aSink.Open(u"Rows");
  for (int32_t i = 0; i < aStatement.RowCount(); ++i) {
    const TNxVURBankStatementRow* r = aStatement.Rows(i);
    aSink.Open(u"Row");
    aSink.Made(u"DocDate", [&] { return dates.Text(r->DocDate()); });
    aSink.Text(u"Credit", BoolToStrAN(r->Credit()));
    aSink.Made(u"Amount", [&] { return VURAmountText(r->Amount()); });
    // An amount of exactly zero is left out without the rounding comparison.
    if (r->TAmount() != 0 && !CFxFloat::Equal2(r->TAmount(), 0))
      aSink.Made(u"TAmount", [&] { return VURAmountText(r->TAmount()); });
    if (r->LocalAmount() != 0 && !CFxFloat::Equal2(r->LocalAmount(), 0))
      aSink.Made(u"LocalAmount", [&] { return VURAmountText(r->LocalAmount()); });
    aSink.Text(u"CurrencyCode", r->CurrencyCode());
    aSink.Text(u"CurrencyBankCode", r->CurrencyBankCode());
    aSink.Text(u"VarSymbol", r->VarSymbol());
    if (!r->OwnBankAccount().empty()) aSink.Text(u"OwnBankAccount", r->OwnBankAccount());
    aSink.Text(u"BankAccount", r->BankAccount());
    aSink.Text(u"SpecSymbol", r->SpecSymbol());
    aSink.Text(u"ConstSymbolCode", r->ConstSymbolCode());
    aSink.Text(u"Description", r->Description());
    aSink.Made(u"ExternalNumber", [&] { return IntToStr(r->ExternalNumber()); });
    aSink.Made(u"LegalSeqNumber", [&] { return IntToStr(r->LegalSeqNumber()); });
    aSink.Text(u"IBANCode", r->IBANCode());
    aSink.Text(u"FirmName", r->FirmName());
    aSink.Close();
  }
  aSink.Close();
}

// Into the host's document through its cursor.
class TStatementTreeSink {
 public:
  explicit TStatementTreeSink(const TDoc& aDoc) : fDoc(aDoc) {}
  void Text(const char16_t* aName, StringView aValue) {
    fDoc->AddChildElementWithText(aName, CFxString::RemoveXmlBannedChars(aValue));
  }
  template <class F>
  void Made(const char16_t* aName, F&& aMake) {
    Text(aName, aMake());
  }
  void Open(const char16_t* aName) { fDoc->CreateChildElement(aName); }
  void Close() { fDoc->OpenParent(); }

 private:
  const TDoc& fDoc;
};

// Straight into UTF-16 text as the engine's serializer writes the document (no white
// space between elements, an element without text as an empty-element tag, line feeds
// as CR LF). Without an output it only counts, so the text can be sized first; the
// texts it formats while counting are kept in aMade and taken from there when writing.
class TStatementTextSink {
 public:
  TStatementTextSink(char16_t* aOut, std::vector<String>& aMade) : fOut(aOut), fMade(aMade) {}
  size_t Length() const { return fLength; }

  template <class F>
  void Made(const char16_t* aName, F&& aMake) {
    if (!fOut) {
      fMade.push_back(aMake());
      Text(aName, fMade.back());
    } else {
      Text(aName, fMade[fNextMade++]);
    }
  }

  void Raw(StringView aText) {
    if (fOut) std::memcpy(fOut + fLength, aText.data(), aText.size() * sizeof(char16_t));
    fLength += aText.size();
  }
  void Text(const char16_t* aName, StringView aValue) {
    EndStartTag();
    Raw(u"<");
    Raw(aName);
    if (aValue.empty() || !Value(aValue)) {
      Raw(u"/>");
      return;
    }
    Raw(u"</");
    Raw(aName);
    Raw(u">");
  }
  void Open(const char16_t* aName) {
    EndStartTag();
    Raw(u"<");
    Raw(aName);
    fOpen.push_back(aName);
    fStartTagOpen = true;
  }
  void Close() {
    if (fStartTagOpen) {
      Raw(u"/>");
      fStartTagOpen = false;
    } else {
      Raw(u"</");
      Raw(fOpen.back());
      Raw(u">");
    }
    fOpen.pop_back();
  }

 private:
  void EndStartTag() {
    if (!fStartTagOpen) return;
    Raw(u">");
    fStartTagOpen = false;
  }
  // Writes ">" and the value as element text; false (nothing written) when nothing of
  // the value is left to write.
  bool Value(StringView aValue) {
    // Most values hold nothing to remove or escape: they are written as they stand.
    bool plain = true;
    for (char16_t c : aValue)
      if (c < 0x20 || (c >= 0x80 && c <= 0x98) || c >= 0xD800 || c == u'&' || c == u'<' || c == u'>' ||
          c == u'"' || c == u'\'') {
        plain = false;
        break;
      }
    if (plain) {
      Raw(u">");
      Raw(aValue);
      return true;
    }
    const String clean = CFxString::RemoveXmlBannedChars(aValue);
    if (clean.empty()) return false;
    if (HasUnpairedSurrogate(clean))
      throw EWriteError(u"The XML document could not be written: " + XmlErrorTypeName(ET_INVALID_CHARACTER));
    const String escaped = EscapeMarkupChars(clean, false, true);
    Raw(u">");
    size_t from = 0;
    for (size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] != u'\n') continue;
      Raw(StringView(escaped).substr(from, i - from));
      Raw(u"\r\n");
      from = i + 1;
    }
    Raw(StringView(escaped).substr(from));
    return true;
  }

  char16_t* fOut;
  std::vector<String>& fMade;
  size_t fNextMade = 0;
  size_t fLength = 0;
  std::vector<const char16_t*> fOpen;
  bool fStartTagOpen = false;
};

}  // namespace

void TNxVURBankStatement::SaveToXML(const TIntfPtr<INxXMLDOMDocument>& aDocument) const {
  NX_ASSERT(aDocument, u"A bank statement is written into a document");
  TDoc doc = aDocument->Clone();
  TStatementTreeSink sink(doc);
  EmitStatement(*this, sink);
  doc->OpenRoot();
}

void TNxVURBankStatement::WriteDocument(TNRLMemoryStream& aStream, bool aRootOnly) const {
  auto emit = [&](TStatementTextSink& aSink) {
    aSink.Raw(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n");
    aSink.Open(cDocumentElement);
    if (!aRootOnly) EmitStatement(*this, aSink);
    aSink.Close();
    aSink.Raw(u"\r\n");
  };
  // Counted first (a failure leaves the stream untouched), then written into a block of
  // the exact size: no growing copies of the whole text.
  std::vector<String> made;
  made.reserve(static_cast<size_t>(RowCount()) * 5 + 2);
  TStatementTextSink counter(nullptr, made);
  emit(counter);
  const Int64 bytes = static_cast<Int64>(counter.Length() * sizeof(char16_t));
  if (bytes > TNRLMemoryStream::MaxSize) throw EStreamError(u"Memory stream size out of range");
  aStream.SetSize(0);
  aStream.SetSizeForOverwrite(bytes);  // the writer fills every byte
  TStatementTextSink writer(static_cast<char16_t*>(aStream.Memory()), made);
  emit(writer);
  aStream.SetPosition(bytes);
}
