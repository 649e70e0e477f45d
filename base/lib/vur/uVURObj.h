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
#include "platform/os/PageArena.h"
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

// Texts of an object kept one after another in one block (orders and statements have many
// rows): each is read as a view, valid until a text of the same object is set. The block
// comes from the heap, or from an arena when one is given (a statement's rows keep their
// texts in the statement's own memory); a block outgrown in an arena stays there until the
// arena goes.
class TNxVURTextsBase {
 protected:
  // Sets text AField of ACount; AEnds: where each text ends; ARoom: the characters the
  // block has room for, at least AMinRoom once it is made. Returns the block the texts are
  // in afterwards: ABlock, or a new one (ABlock is then no longer used).
  static char16_t* Set(char16_t* ABlock, nx_os::TPageArena* AArena, uint32_t& ARoom, uint32_t* AEnds, size_t ACount,
                       size_t AField, StringView AValue, size_t AMinRoom);
  static StringView Get(const char16_t* ABlock, const uint32_t* AEnds, size_t AField) {
    const uint32_t from = AField == 0 ? 0 : AEnds[AField - 1];
    return StringView(ABlock ? ABlock + from : u"", AEnds[AField] - from);
  }
};

template <size_t N, size_t MinRoom = 0>
class TNxVURTexts : TNxVURTextsBase {
 public:
  explicit TNxVURTexts(nx_os::TPageArena* AArena = nullptr) : fArena(AArena) {}
  ~TNxVURTexts() {
    if (!fArena) delete[] fBlock;
  }
  TNxVURTexts(const TNxVURTexts&) = delete;
  TNxVURTexts& operator=(const TNxVURTexts&) = delete;
  StringView Get(size_t AField) const { return TNxVURTextsBase::Get(fBlock, fEnds.data(), AField); }
  void Set(size_t AField, StringView AValue) {
    char16_t* block = TNxVURTextsBase::Set(fBlock, fArena, fRoom, fEnds.data(), N, AField, AValue, MinRoom);
    if (block == fBlock) return;
    if (!fArena) delete[] fBlock;
    fBlock = block;
  }

 private:
  char16_t* fBlock = nullptr;
  nx_os::TPageArena* fArena;
  std::array<uint32_t, N> fEnds{};
  uint32_t fRoom = 0;
};

// A text of an object that keeps its texts in fTexts, indexed by the enumerator tfNAME:
// getter NAME() (a view), setter SetNAME().
#define NX_VUR_TEXT(NAME)                                          \
 public:                                                           \
  StringView NAME() const { return fTexts.Get(tf##NAME); }         \
  void Set##NAME(StringView AValue) { fTexts.Set(tf##NAME, AValue); } \
                                                                   \
 private:
#define NX_VUR_TEXT_FIELD(NAME) tf##NAME,

#define NX_VUR_ADDRESS_TEXTS(X) X(OrgIdentNumber) X(PostCode) X(City) X(Street) X(VATIdentNumber) X(Country)

// An address; its texts are read as views (see TNxVURTexts).
class TNxVURAddress : public TObject {
  enum : uint8_t { NX_VUR_ADDRESS_TEXTS(NX_VUR_TEXT_FIELD) tfCount };
  NX_VUR_ADDRESS_TEXTS(NX_VUR_TEXT)
  TNxVURTexts<tfCount> fTexts;
};

#define NX_VUR_BANK_ACCOUNT_TEXTS(X) \
  X(BankAccount) X(CurrencyBankCode) X(IBANCode) X(SpecSymbol) X(Name) X(SwiftCode) X(CurrencyCode) X(BankCountryCode)

// A bank account; its texts are read as views (see TNxVURTexts).
class TNxVURBankAccount : public TObject {
  enum : uint8_t { NX_VUR_BANK_ACCOUNT_TEXTS(NX_VUR_TEXT_FIELD) tfCount };
  NX_VUR_BANK_ACCOUNT_TEXTS(NX_VUR_TEXT)
  TNxVURTexts<tfCount> fTexts;
};

class TNxVURPaymentOrder;

// One payment of an order; owned by its order.
class TNxVURPaymentOrderRow : public TObject {
 public:
  // The owner must be given (assertion).
  explicit TNxVURPaymentOrderRow(TNxVURPaymentOrder* AOwner);
  ~TNxVURPaymentOrderRow() override;
  TNxVURPaymentOrder* Owner() const { return FOwner; }

  // An order holds a row per payment, thousands of them: the texts are kept in one block
  // and read as views (see TNxVURTexts), and the members are declared widest first, so the
  // small ones share one word instead of each padding one of its own.
  NX_VUR_PROPERTY(double, Amount)
  NX_VUR_PROPERTY(TDateTime, DueDate)
#define NX_VUR_PAYMENT_ROW_TEXTS(X)                                                                      \
  X(ConstSymbolCode) X(Description) X(VarSymbol) X(CountryCode) X(CurrencyCode) X(TargetCompanyName) \
  X(SpecSymbol) X(PDocumentsDisplayNames)
  enum : uint8_t { NX_VUR_PAYMENT_ROW_TEXTS(NX_VUR_TEXT_FIELD) tfCount };
  NX_VUR_PAYMENT_ROW_TEXTS(NX_VUR_TEXT)
  TNxVURTexts<tfCount> fTexts;
  NX_VUR_PROPERTY(int32_t, Position)
  NX_VUR_PROPERTY(TNxVURForeignIssue, ForeignIssue)
  NX_VUR_PROPERTY(TNxVURPaymentOrderType, Urgent)
  NX_VUR_PROPERTY(TNxPaymentOrderType, PaymentType)
  // Set where the host's "Amount" was missing or no finite number, which the order reads
  // as 0: a payment file may not take that 0 for the payment's amount.
  NX_VUR_PROPERTY(bool, AmountUnreadable)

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

// One item of a bank statement; its texts are read as views (see TNxVURTexts). A row made
// by a statement keeps its texts in the statement's memory; a row made alone, on the heap.
class TNxVURBankStatementRow : public TObject {
 public:
  explicit TNxVURBankStatementRow(nx_os::TPageArena* AArena = nullptr) : fTexts(AArena) {}

  // Set before VarSymbol: the variable symbol then loses its leading zeros.
  NX_VUR_PROPERTY(bool, TrimZeroes)
  NX_VUR_PROPERTY(bool, Credit)  // true: money received
  NX_VUR_PROPERTY(double, LocalAmount)
  NX_VUR_PROPERTY(double, Amount)
  NX_VUR_PROPERTY(double, TAmount)
  NX_VUR_PROPERTY(TDateTime, DocDate)
  NX_VUR_PROPERTY(int32_t, ExternalNumber)
  NX_VUR_PROPERTY(int32_t, LegalSeqNumber)

#define NX_VUR_STATEMENT_ROW_TEXTS(X)                                                                     \
  X(CurrencyCode) X(OwnBankAccount) X(CurrencyBankCode) X(ConstSymbolCode) X(BankAccount) X(Description) \
  X(SpecSymbol) X(IBANCode) X(FirmName)
 private:
  enum : uint8_t { NX_VUR_STATEMENT_ROW_TEXTS(NX_VUR_TEXT_FIELD) tfVarSymbol, tfCount };
  NX_VUR_STATEMENT_ROW_TEXTS(NX_VUR_TEXT)

 public:
  StringView VarSymbol() const { return fTexts.Get(tfVarSymbol); }
  // Trimmed; without leading "0" characters when TrimZeroes is set.
  void SetVarSymbol(StringView AValue);

 private:
  // Room at once for the texts of a typical item (most are filled one after another).
  TNxVURTexts<tfCount, 96> fTexts;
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
  // The rows, their list and their texts live in the statement's own memory (a statement has many
  // rows): none is allocated alone, and all of it goes back to the system, whole, when
  // the statement goes.
  nx_os::TPageArena fArena;
  std::vector<TNxVURBankStatementRow*, nx_os::TPageArenaAllocator<TNxVURBankStatementRow*>> fRows{
      nx_os::TPageArenaAllocator<TNxVURBankStatementRow*>(fArena)};  // in order
};

// The statement document the host receives (see TNxVURBankStatement::WriteDocument),
// measured when it is made and written afterwards, as often as asked, into memory of
// its size: the host's own buffer takes it without a copy of the whole in between.
// What can fail is met while measuring: making it raises as WriteDocument does, and
// writing it then raises only where memory for its element tags runs out.
class TNxVURStatementDocument {
 public:
  // The document of the statement, which it keeps; of the root element alone when there
  // is none.
  explicit TNxVURStatementDocument(std::unique_ptr<TNxVURBankStatement> AStatement);
  // The document of a statement the caller keeps alive as long as this.
  TNxVURStatementDocument(const TNxVURBankStatement& AStatement, bool ARootOnly);
  ~TNxVURStatementDocument();
  TNxVURStatementDocument(const TNxVURStatementDocument&) = delete;
  TNxVURStatementDocument& operator=(const TNxVURStatementDocument&) = delete;

  // The document's bytes.
  Int64 Size() const;
  // Writes exactly Size() bytes at AOut.
  void WriteTo(void* AOut) const;

 private:
  struct TMeasure;
  std::unique_ptr<TNxVURBankStatement> fOwned;
  std::unique_ptr<TMeasure> fMeasure;
};

#undef NX_VUR_PROPERTY
#undef NX_VUR_TEXT
#undef NX_VUR_TEXT_FIELD
#undef NX_VUR_ADDRESS_TEXTS
#undef NX_VUR_BANK_ACCOUNT_TEXTS
#undef NX_VUR_PAYMENT_ROW_TEXTS
#undef NX_VUR_STATEMENT_ROW_TEXTS

// An amount as the statement XML writes it: pattern "#.##" with "." (so 0.25 is ".25",
// 12 is "12" and 0 is empty).
String VURAmountText(double AValue);
