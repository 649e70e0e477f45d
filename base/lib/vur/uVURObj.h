// Payment orders and bank statements of the banking drivers.
//
// TNxVURPaymentOrder is the host's payment order as the driver reads it from the host's
// XML document (LoadFromXML, or LoadFromBytes from the document's bytes);
// TNxVURBankStatement is the statement the driver builds from the bank's file and writes
// into the XML document the host imports (SaveToXML).
// Each object owns the objects and lists it creates. Amounts are doubles, dates are
// days since 30 December 1899 with 0 meaning "no date".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/lib/Core/model/aClasses.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/Types.h"

class TNxParameters;
class INxXMLDOMDocument;
class TNRLMemoryStream;

// Who pays the charges of a foreign payment.
enum TNxVURForeignIssue : uint8_t { hfiOUR = 0, hfiBEN = 1, hfiSHA = 2 };
// Standard or urgent payment.
enum TNxVURPaymentOrderType : uint8_t { hptSTD = 0, hptURG = 1 };

using TNxVURParametersPtr = TOwnedPtr<TNxParameters>;
// A new, empty parameter list owned by the caller.
TNxVURParametersPtr NewVURParameters();

// A text property: getter Name(), setter SetName(), field fName.
#define NX_VUR_PROPERTY(TYPE, NAME)                      \
 public:                                                 \
  const TYPE& NAME() const { return f##NAME; }           \
  void Set##NAME(const TYPE& AValue) { f##NAME = AValue; } \
  void Set##NAME(TYPE&& AValue) { f##NAME = std::move(AValue); } \
                                                         \
 private:                                                \
  TYPE f##NAME{};

class TNxVURAddress : public TObject {
  NX_VUR_PROPERTY(String, OrgIdentNumber)
  NX_VUR_PROPERTY(String, PostCode)
  NX_VUR_PROPERTY(String, City)
  NX_VUR_PROPERTY(String, Street)
  NX_VUR_PROPERTY(String, VATIdentNumber)
  NX_VUR_PROPERTY(String, Country)
};

class TNxVURBankAccount : public TObject {
  NX_VUR_PROPERTY(String, BankAccount)
  NX_VUR_PROPERTY(String, CurrencyBankCode)
  NX_VUR_PROPERTY(String, IBANCode)
  NX_VUR_PROPERTY(String, SpecSymbol)
  NX_VUR_PROPERTY(String, Name)
  NX_VUR_PROPERTY(String, SwiftCode)
  NX_VUR_PROPERTY(String, CurrencyCode)
  NX_VUR_PROPERTY(String, BankCountryCode)
};

class TNxVURPaymentOrder;

// One payment of an order; owned by its order.
class TNxVURPaymentOrderRow : public TObject {
 public:
  // The owner must be given (assertion).
  explicit TNxVURPaymentOrderRow(TNxVURPaymentOrder* AOwner);
  ~TNxVURPaymentOrderRow() override;
  TNxVURPaymentOrder* Owner() const { return FOwner; }

  // An order holds a row per payment, thousands of them: the members are declared widest
  // first, so the small ones share one word instead of each padding one of its own.
  NX_VUR_PROPERTY(double, Amount)
  NX_VUR_PROPERTY(TDateTime, DueDate)
  NX_VUR_PROPERTY(String, ConstSymbolCode)
  NX_VUR_PROPERTY(String, Description)
  NX_VUR_PROPERTY(String, VarSymbol)
  NX_VUR_PROPERTY(String, CountryCode)
  NX_VUR_PROPERTY(String, CurrencyCode)
  NX_VUR_PROPERTY(String, TargetCompanyName)
  NX_VUR_PROPERTY(String, SpecSymbol)
  NX_VUR_PROPERTY(String, PDocumentsDisplayNames)
  NX_VUR_PROPERTY(int32_t, Position)
  NX_VUR_PROPERTY(TNxVURForeignIssue, ForeignIssue)
  NX_VUR_PROPERTY(TNxVURPaymentOrderType, Urgent)
  NX_VUR_PROPERTY(TNxPaymentOrderType, PaymentType)

 public:
  // The two addresses and the user fields are made on first use (an order of many rows
  // mostly has none of them); each is there whenever it is asked for.
  TNxVURAddress* TargetBankAddress() const { return Made(fTargetBankAddress); }
  TNxVURAddress* TargetCompanyAddress() const { return Made(fTargetCompanyAddress); }
  TNxVURBankAccount* TargetBankAccount() const { return &fTargetBankAccount; }
  bool IsSEPAPayment() const { return fSEPAPayment; }
  void SetIsSEPAPayment(bool AValue) { fSEPAPayment = AValue; }
  TNxParameters* UserFields() const;

 private:
  static TNxVURAddress* Made(std::unique_ptr<TNxVURAddress>& AAddress) {
    if (!AAddress) AAddress = std::make_unique<TNxVURAddress>();
    return AAddress.get();
  }

  bool fSEPAPayment = false;  // beside the small properties above
  TNxVURPaymentOrder* FOwner;
  mutable std::unique_ptr<TNxVURAddress> fTargetBankAddress;
  mutable std::unique_ptr<TNxVURAddress> fTargetCompanyAddress;
  mutable TNxVURBankAccount fTargetBankAccount;  // part of the row
  mutable TNxVURParametersPtr fUserFields;
};

// The host's payment order.
class TNxVURPaymentOrder : public TObject {
 public:
  TNxVURPaymentOrder();
  ~TNxVURPaymentOrder() override;

  NX_VUR_PROPERTY(int32_t, OrdNumber)
  NX_VUR_PROPERTY(String, LocalCountryCode)
  NX_VUR_PROPERTY(String, LocalCurrencyBankCode)
  NX_VUR_PROPERTY(String, CompanyName)
  NX_VUR_PROPERTY(String, LocalCurrencyCode)
  NX_VUR_PROPERTY(TDateTime, DocDate)
  NX_VUR_PROPERTY(TDateTime, DueDate)
  NX_VUR_PROPERTY(TDateTime, SentDate)

 public:
  TNxVURAddress* CompanyAddress() const { return fCompanyAddress.get(); }
  // The ordering party's own account.
  TNxVURBankAccount* BankAccount() const { return fBankAccount.get(); }
  TNxParameters* UserFields() const { return fUserFields.get(); }
  // The document the order was loaded from; none before it was loaded.
  const TIntfPtr<INxXMLDOMDocument>& XML() const { return fXML; }

  int32_t RowCount() const { return static_cast<int32_t>(fRows.size()); }
  // The row at the index (0-based); an index out of range raises EListError.
  TNxVURPaymentOrderRow* Rows(int32_t AIndex) const;
  // Appends a new row owned by the order.
  TNxVURPaymentOrderRow* AddRow();
  // The sum of the rows' amounts.
  double TotalAmount() const;

  // Fills the order from the host's document; the cursor must stand on the order's
  // element. Reads through a clone of the cursor and keeps a reference to the document.
  void LoadFromXML(const TIntfPtr<INxXMLDOMDocument>& ADocument);
  // Fills the order from the host's document in its bytes (read in place), as loading
  // them into a document and LoadFromXML do, with the document parsed once: each row is
  // read while it is parsed and its element then leaves the tree, so the document is
  // never held whole. A document that does not parse raises as its load does, with no
  // row in the order. AParsed, when given, runs once the document has parsed and before
  // the order is read from it, where the host's road passes from loading the document to
  // reading the order; a row that could not be read raises after that, once the order's
  // own values are read, where LoadFromXML raises it.
  void LoadFromBytes(const void* AData, size_t ASize, const std::function<void()>& AParsed = nullptr);

 private:
  // The order's own values (all but its rows) and the reference to the document.
  void ReadHeader(const TIntfPtr<INxXMLDOMDocument>& ADocument);

  std::unique_ptr<TNxVURAddress> fCompanyAddress;
  std::unique_ptr<TNxVURBankAccount> fBankAccount;
  std::vector<std::unique_ptr<TNxVURPaymentOrderRow>> fRows;
  TIntfPtr<INxXMLDOMDocument> fXML;
  TNxVURParametersPtr fUserFields;
};

// One item of a bank statement. Its texts are kept one after another in one string (a
// statement has many rows): they are read as views, valid until a text of the row is set.
class TNxVURBankStatementRow : public TObject {
 public:
  // Set before VarSymbol: the variable symbol then loses its leading zeros.
  NX_VUR_PROPERTY(bool, TrimZeroes)
  NX_VUR_PROPERTY(bool, Credit)  // true: money received
  NX_VUR_PROPERTY(double, LocalAmount)
  NX_VUR_PROPERTY(double, Amount)
  NX_VUR_PROPERTY(double, TAmount)
  NX_VUR_PROPERTY(TDateTime, DocDate)
  NX_VUR_PROPERTY(int32_t, ExternalNumber)
  NX_VUR_PROPERTY(int32_t, LegalSeqNumber)

 private:
  enum TTextField : uint8_t {
    tfCurrencyCode,
    tfOwnBankAccount,
    tfVarSymbol,
    tfCurrencyBankCode,
    tfConstSymbolCode,
    tfBankAccount,
    tfDescription,
    tfSpecSymbol,
    tfIBANCode,
    tfFirmName,
    tfCount
  };

#define NX_VUR_ROW_TEXT(NAME)                                    \
 public:                                                         \
  StringView NAME() const { return TextOf(tf##NAME); }           \
  void Set##NAME(StringView AValue) { SetText(tf##NAME, AValue); } \
                                                                 \
 private:

  NX_VUR_ROW_TEXT(CurrencyCode)
  NX_VUR_ROW_TEXT(OwnBankAccount)
  NX_VUR_ROW_TEXT(CurrencyBankCode)
  NX_VUR_ROW_TEXT(ConstSymbolCode)
  NX_VUR_ROW_TEXT(BankAccount)
  NX_VUR_ROW_TEXT(Description)
  NX_VUR_ROW_TEXT(SpecSymbol)
  NX_VUR_ROW_TEXT(IBANCode)
  NX_VUR_ROW_TEXT(FirmName)
#undef NX_VUR_ROW_TEXT

 public:
  StringView VarSymbol() const { return TextOf(tfVarSymbol); }
  // Trimmed; without leading "0" characters when TrimZeroes is set.
  void SetVarSymbol(StringView AValue);

 private:
  StringView TextOf(TTextField AField) const {
    const size_t from = AField == 0 ? 0 : fTextEnds[AField - 1];
    return StringView(fTexts).substr(from, fTextEnds[AField] - from);
  }
  void SetText(TTextField AField, StringView AValue);

  String fTexts;
  std::array<uint32_t, tfCount> fTextEnds{};  // where each text ends in fTexts
};

// A bank statement as the driver hands it to the host.
class TNxVURBankStatement : public TObject {
 public:
  // The text of ExternalNumber that means "no number".
  static constexpr const char16_t* cNoNumber = u"-1";

  NX_VUR_PROPERTY(String, ExternalNumber)
  NX_VUR_PROPERTY(TDateTime, DocDate)

 public:
  TNxVURBankStatement();
  ~TNxVURBankStatement() override;
  int32_t RowCount() const { return static_cast<int32_t>(fRows.size()); }
  // The row at the index (0-based); an index out of range raises EListError.
  TNxVURBankStatementRow* Rows(int32_t AIndex) const;
  // Appends a new empty row; the rows keep their places while rows are added.
  TNxVURBankStatementRow* AddRow();

  // Writes the statement under the element the cursor stands on (the root); works on a
  // clone of the cursor. A document must be given (assertion).
  void SaveToXML(const TIntfPtr<INxXMLDOMDocument>& ADocument) const;

  // The root element of the statement document the host receives.
  static constexpr const char16_t* cDocumentElement = u"WEXO-QV-BankStatement";
  // The statement document the host receives, written without building its tree: the
  // bytes of a document made by CreateEmpty(cDocumentElement), filled by SaveToXML
  // (left empty when ARootOnly) and saved with code page 1200 (UTF-16LE with its
  // byte-order mark and declaration). Replaces the stream's content, sized once; a value
  // that XML cannot carry (an unpaired surrogate) raises EWriteError, a document beyond
  // the stream's size limit EStreamError, and the stream then stays as it was.
  void WriteDocument(TNRLMemoryStream& AStream, bool ARootOnly = false) const;

 private:
  // The rows in order; they live in blocks of rows made a block at a time (a statement
  // has many), not one allocation each.
  std::vector<TNxVURBankStatementRow*> fRows;
  std::vector<std::unique_ptr<TNxVURBankStatementRow[]>> fRowBlocks;
  size_t fLastBlockSize = 0;
  size_t fRowsInLastBlock = 0;
};

#undef NX_VUR_PROPERTY

// An amount as the statement XML writes it: pattern "#.##" with "." (so 0.25 is ".25",
// 12 is "12" and 0 is empty).
String VURAmountText(double AValue);
