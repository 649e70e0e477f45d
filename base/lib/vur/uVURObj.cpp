#include "base/lib/vur/uVURObj.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uXML.h"
#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/text/aConsts.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Utf16.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace {

template <class TRows>
auto* RowAt(const TRows& ARows, int32_t AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(ARows.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return &*ARows[static_cast<size_t>(AIndex)];
}

}  // namespace

TNxVURParametersPtr NewVURParameters() { return TNxVURParametersPtr(NxCreate<TNxParameters>()); }

// --- TNxVURPaymentOrderRow ---

TNxVURPaymentOrderRow::TNxVURPaymentOrderRow(TNxVURPaymentOrder* AOwner)
    : FOwner(AOwner) {
  NX_ASSERT(AOwner != nullptr, u"A payment-order row needs its order");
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
      fUserFields(NewVURParameters()) {}

TNxVURPaymentOrder::~TNxVURPaymentOrder() = default;

TNxVURPaymentOrderRow* TNxVURPaymentOrder::Rows(int32_t AIndex) const { return RowAt(fRows, AIndex); }

TNxVURPaymentOrderRow* TNxVURPaymentOrder::AddRow() {
  fRows.push_back(std::make_unique<TNxVURPaymentOrderRow>(this));
  return fRows.back().get();
}

double TNxVURPaymentOrder::TotalAmount() const {
  double sum = 0;
  for (const auto& row : fRows) sum += row->Amount();
  return sum;
}

// --- Texts kept in one block ---

namespace {

// The characters given room for ALength: all that the allocator's block for them holds
// anyway (blocks of 24 + 16k bytes).
uint32_t RoomFor(size_t ALength) { return ALength <= 12 ? 12 : static_cast<uint32_t>(((ALength + 3) | 7) - 3); }

void PutChars(char16_t* ATo, const char16_t* AFrom, size_t ACount) {
  if (ACount > 0) std::memmove(ATo, AFrom, ACount * sizeof(char16_t));
}

}  // namespace

char16_t* TNxVURTextsBase::Set(char16_t* ABlock, nx_os::TPageArena* AArena, uint32_t& ARoom, uint32_t* AEnds,
                               size_t ACount, size_t AField, StringView AValue, size_t AMinRoom) {
  char16_t* block = ABlock;
  const size_t total = AEnds[ACount - 1];
  // A text of this object given back to it is copied first: the block changes under it.
  if (!AValue.empty() && block && AValue.data() >= block && AValue.data() < block + total)
    return Set(ABlock, AArena, ARoom, AEnds, ACount, AField, String(AValue), AMinRoom);
  const size_t from = AField == 0 ? 0 : AEnds[AField - 1];
  const size_t to = AEnds[AField];
  const size_t rest = total - (to - from);
  // The ends are 32-bit, with headroom for the rounding of RoomFor.
  if (AValue.size() > UINT32_MAX - 64 - rest) throw EOutOfMemory(u"Out of memory");
  const size_t newTotal = rest + AValue.size();
  if (newTotal > ARoom) {
    const uint32_t room = RoomFor(std::max(newTotal, AMinRoom));
    char16_t* grown = AArena ? AArena->AllocateArray<char16_t>(room) : new char16_t[room];
    PutChars(grown, block, from);
    PutChars(grown + from + AValue.size(), block + to, total - to);
    ARoom = room;
    block = grown;
  } else {
    PutChars(block + from + AValue.size(), block + to, total - to);
  }
  PutChars(block + from, AValue.data(), AValue.size());
  for (size_t i = AField; i < ACount; ++i) AEnds[i] = static_cast<uint32_t>(AEnds[i] - (to - from) + AValue.size());
  return block;
}

// --- TNxVURBankStatementRow ---

void TNxVURBankStatementRow::SetVarSymbol(StringView AValue) {
  StringView v = TrimmedView(AValue);
  if (fTrimZeroes) v.remove_prefix(std::min(v.size(), v.find_first_not_of(u'0')));
  fTexts.Set(tfVarSymbol, v);
}

// --- TNxVURBankStatement ---

TNxVURBankStatement::TNxVURBankStatement() : fExternalNumber(cNoNumber) {}

TNxVURBankStatement::~TNxVURBankStatement() {
  for (TNxVURBankStatementRow* row : fRows) row->~TNxVURBankStatementRow();
}

TNxVURBankStatementRow* TNxVURBankStatement::Rows(int32_t AIndex) const { return RowAt(fRows, AIndex); }

TNxVURBankStatementRow* TNxVURBankStatement::AddRow() {
  if (fRows.size() == fRows.capacity()) fRows.reserve(2 * fRows.size() + 16);  // listing the new row cannot fail
  void* place = fArena.Allocate(sizeof(TNxVURBankStatementRow), alignof(TNxVURBankStatementRow));
  fRows.push_back(new (place) TNxVURBankStatementRow(&fArena));
  return fRows.back();
}

String VURAmountText(double AValue) {
  // A positive amount of whole hundredths (nearly every amount) is written from its
  // hundredths: within a millionth of a hundredth, rounding to two places gives exactly
  // those. Every other value goes through the pattern.
  if (AValue > 0 && AValue < 1e12) {
    const double hundredths = AValue * 100;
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
  return FormatFloatText(u"#.##", AValue, nullptr, u".");
}

// --- Reading the host's payment order ---

namespace {

using TDoc = TIntfPtr<INxXMLDOMDocument>;

// Each child element of the cursor's element "UserFields" becomes a string member named
// after it, in the parameters AUserFieldsOf gives (asked for only when there is one).
template <class F>
void ReadUserFields(const TDoc& AParent, F&& AUserFieldsOf) {
  TDoc doc = AParent->Clone();
  if (!doc->OpenElement(u"UserFields")) return;
  TNxParameters* userFields = AUserFieldsOf();
  Integer count = doc->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    TDoc child = doc->Clone();
    if (!child->OpenElement(i) || child->GetElementType() != xeSubElement) continue;
    userFields->NewFromDataType(dtString, child->GetElementName())->SetAsString(child->GetElementText());
  }
}

// The values of an element through the document's cursor standing on it.
struct TCursorValues {
  TDoc doc;
  const TDoc& Cursor() const { return doc; }
  String ReadAsString(const String& AName, const String& ADefault) const { return doc->ReadAsString(AName, ADefault); }
  Integer ReadAsInteger(const String& AName, Integer ADefault) const { return doc->ReadAsInteger(AName, ADefault); }
  double ReadAsFloat(const String& AName, double ADefault) const { return doc->ReadAsFloat(AName, ADefault); }
  TDateTime ReadAsDateTime(const String& AName, TDateTime ADefault) const { return doc->ReadAsDateTime(AName, ADefault); }
  bool ReadAsBoolean(const String& AName, bool ADefault) const { return doc->ReadAsBoolean(AName, ADefault); }
  std::optional<TCursorValues> Child(const String& AName) const {
    TDoc child = doc->Clone();
    if (!child->OpenElement(AName)) return std::nullopt;
    return TCursorValues{child};
  }
};

// The same values of an element read from its children gathered once (the cursor only
// for the user fields).
struct TNodeValues {
  TNxXMLChildReader reader;
  TDoc doc;
  const TDoc& Cursor() const { return doc; }
  String ReadAsString(const String& AName, const String& ADefault) const { return reader.ReadAsString(AName, ADefault); }
  Integer ReadAsInteger(const String& AName, Integer ADefault) const { return reader.ReadAsInteger(AName, ADefault); }
  double ReadAsFloat(const String& AName, double ADefault) const { return reader.ReadAsFloat(AName, ADefault); }
  TDateTime ReadAsDateTime(const String& AName, TDateTime ADefault) const { return reader.ReadAsDateTime(AName, ADefault); }
  bool ReadAsBoolean(const String& AName, bool ADefault) const { return reader.ReadAsBoolean(AName, ADefault); }
  std::optional<TNodeValues> Child(const String& AName) const {
    TDomNode* node = reader.Find(AName);
    if (!node) return std::nullopt;
    return TNodeValues{TNxXMLChildReader(node), nullptr};
  }
};

template <class TValues>
void ReadRow(const TValues& AValues, TNxVURPaymentOrderRow* ARow) {
  ARow->SetPosition(AValues.ReadAsInteger(u"Position", 0));
  ARow->SetDescription(AValues.ReadAsString(u"Description", String()));
  // An amount that is missing or no number is read as 0, and marked so.
  double amount = 0;
  const bool unreadable =
      !TNxXMLDOMDocument::TryTextAsFloat(AValues.ReadAsString(u"Amount", String()), amount) || !std::isfinite(amount);
  ARow->SetAmount(unreadable ? 0 : amount);
  ARow->SetAmountUnreadable(unreadable);
  ARow->SetCurrencyCode(AValues.ReadAsString(u"CurrencyCode", String()));
  ARow->SetCountryCode(AValues.ReadAsString(u"CountryCode", String()));
  // The enumerations are single bytes: the lowest byte of the number is kept.
  ARow->SetForeignIssue(static_cast<TNxVURForeignIssue>(static_cast<uint8_t>(AValues.ReadAsInteger(u"ForeignIssue", 0))));
  ARow->SetUrgent(static_cast<TNxVURPaymentOrderType>(static_cast<uint8_t>(AValues.ReadAsInteger(u"Urgent", 0))));
  ARow->SetVarSymbol(AValues.ReadAsString(u"VarSymbol", String()));
  ARow->SetConstSymbolCode(AValues.ReadAsString(u"ConstSymbolCode", String()));
  ARow->SetSpecSymbol(AValues.ReadAsString(u"SpecSymbol", String()));

  TNxVURBankAccount* account = ARow->TargetBankAccount();
  account->SetBankAccount(AValues.ReadAsString(u"TargetBankAccount", String()));
  account->SetName(AValues.ReadAsString(u"TargetBankName", String()));
  account->SetSwiftCode(AValues.ReadAsString(u"SwiftCode", String()));
  account->SetBankCountryCode(AValues.ReadAsString(u"TargetBankCountryCode", String(ARow->CountryCode())));
  ARow->SetDueDate(AValues.ReadAsDateTime(u"DueDate", cNullDate));
  // The account itself when it is an IBAN (MakeIBAN gives it back then), else the IBAN made of it.
  account->SetIBANCode(MakeIBAN(account->BankAccount(), account->BankCountryCode()));

  // An address is made only for a text to set (a new one holds empty texts).
  auto setAddress = [&](TNxVURAddress* (TNxVURPaymentOrderRow::*AAddress)() const, const TValues& AFrom,
                        const char16_t* AStreet, const char16_t* ACity, const char16_t* APostCode,
                        const char16_t* ACountry) {
    String street = AFrom.ReadAsString(AStreet, String()), city = AFrom.ReadAsString(ACity, String());
    String postCode = AFrom.ReadAsString(APostCode, String()), country = AFrom.ReadAsString(ACountry, String());
    if (street.empty() && city.empty() && postCode.empty() && country.empty()) return;
    TNxVURAddress* address = (ARow->*AAddress)();
    address->SetStreet(std::move(street));
    address->SetCity(std::move(city));
    address->SetPostCode(std::move(postCode));
    address->SetCountry(std::move(country));
  };
  setAddress(&TNxVURPaymentOrderRow::TargetBankAddress, AValues, u"TargetBankStreet", u"TargetBankCity",
             u"TargetBankPostCode", u"TargetBankCountry");

  if (const std::optional<TValues> company = AValues.Child(u"TargetCompany")) {
    ARow->SetTargetCompanyName(company->ReadAsString(u"Name", String()));
    setAddress(&TNxVURPaymentOrderRow::TargetCompanyAddress, *company, u"Street", u"City", u"PostCode", u"Country");
  }
  ARow->SetPDocumentsDisplayNames(AValues.ReadAsString(u"PDocumentsDisplayNames", String()));
  ARow->SetIsSEPAPayment(AValues.ReadAsBoolean(u"SEPAPayment", false));
  ARow->SetPaymentType(static_cast<TNxPaymentOrderType>(static_cast<uint8_t>(AValues.ReadAsInteger(u"PaymentType", 0))));
  ReadUserFields(AValues.Cursor(), [&] { return ARow->UserFields(); });
}

}  // namespace

void TNxVURPaymentOrder::ReadHeader(const TIntfPtr<INxXMLDOMDocument>& ADocument) {
  fXML = ADocument;
  TDoc doc = ADocument->Clone();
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
}

void TNxVURPaymentOrder::LoadFromXML(const TIntfPtr<INxXMLDOMDocument>& ADocument) {
  NX_ASSERT(ADocument, u"A payment order is read from a document");
  ReadHeader(ADocument);
  TDoc rows = ADocument->Clone();
  if (rows->OpenElement(u"Rows")) {
    Integer count = rows->GetElementCount();
    for (Integer i = 0; i < count; ++i) {
      TDoc row = rows->Clone();
      if (row->OpenElement(i) && row->GetElementType() == xeSubElement) ReadRow(TCursorValues{row}, AddRow());
    }
  }
}

void TNxVURPaymentOrder::LoadFromBytes(const void* AData, size_t ASize, const std::function<void()>& AParsed) {
  fRows.clear();
  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  auto* loader = dynamic_cast<TNxXMLDOMDocument*>(document.get());
  NX_ASSERT(loader != nullptr, u"Assertion failure");
  // The rows are the element children of the root's first child named "Rows" (depth 2),
  // so each element of depth 3 under that child is a row, complete at its end tag.
  TDomNode* rowsElement = nullptr;
  TDomNode* otherElement = nullptr;
  // The first row that could not be read; the rows after it are left in the tree.
  std::exception_ptr rowFailure;
  auto takeRow = [&](TNxXMLDOMDocument& ACursor, int ADepth) {
    if (ADepth != 3 || rowFailure) return false;
    TDomNode* parent = ACursor.CurrentNode()->ParentNode();
    if (parent != rowsElement) {
      if (parent == otherElement) return false;
      TIntfPtr<INxXMLDOMDocument> root = ACursor.Clone();
      root->OpenRoot();
      const bool isRows = root->OpenElement(u"Rows") && dynamic_cast<TNxXMLDOMDocument&>(*root).CurrentNode() == parent;
      (isRows ? rowsElement : otherElement) = parent;
      if (!isRows) return false;
    }
    try {
      ReadRow(TNodeValues{TNxXMLChildReader(ACursor.CurrentNode()), TDoc(&ACursor)}, AddRow());
    } catch (...) {
      // Raised once the order's own values are read; the element stays.
      rowFailure = std::current_exception();
      return false;
    }
    return true;
  };
  try {
    loader->LoadFromMemory(AData, ASize, true, 3, takeRow);
  } catch (...) {
    fRows.clear();
    throw;
  }
  if (AParsed) AParsed();
  ReadHeader(document);
  if (rowFailure) std::rethrow_exception(rowFailure);
}

// --- Writing the statement ---

namespace {

// The statement's elements in document order, told to a sink: Text(name, value) for an
// element with text, Made(name, make) for one whose text make() formats, Open(name) and
// Close() around an element with children. The one place that decides what the
// statement document holds.
template <class TSink>
void EmitStatement(const TNxVURBankStatement& AStatement, TSink& ASink) {
  // The rows of a statement share a few dates: each is formatted once.
  struct {
    bool known = false;
    TDateTime date = 0;
    String text;
    const String& Text(TDateTime ADate) {
      if (!known || ADate != date) {
        text = DateToYYYYMMDD(ADate);
        date = ADate;
        known = true;
      }
      return text;
    }
  } dates;
  if (AStatement.DocDate() != cNullDate) ASink.Made(u"DocDate", [&] { return DateToYYYYMMDD(AStatement.DocDate()); });
  if (AStatement.ExternalNumber() != TNxVURBankStatement::cNoNumber)
    ASink.Text(u"ExternalNumber", AStatement.ExternalNumber());
  ASink.Open(u"Rows");
  for (int32_t i = 0; i < AStatement.RowCount(); ++i) {
    const TNxVURBankStatementRow* r = AStatement.Rows(i);
    ASink.Open(u"Row");
    ASink.Made(u"DocDate", [&]() -> const String& { return dates.Text(r->DocDate()); });
    ASink.Text(u"Credit", BoolToStrAN(r->Credit()));
    ASink.Made(u"Amount", [&] { return VURAmountText(r->Amount()); });
    // An amount of exactly zero is left out without the rounding comparison.
    if (r->TAmount() != 0 && !CFxFloat::Equal2(r->TAmount(), 0))
      ASink.Made(u"TAmount", [&] { return VURAmountText(r->TAmount()); });
    if (r->LocalAmount() != 0 && !CFxFloat::Equal2(r->LocalAmount(), 0))
      ASink.Made(u"LocalAmount", [&] { return VURAmountText(r->LocalAmount()); });
    ASink.Text(u"CurrencyCode", r->CurrencyCode());
    ASink.Text(u"CurrencyBankCode", r->CurrencyBankCode());
    ASink.Text(u"VarSymbol", r->VarSymbol());
    if (!r->OwnBankAccount().empty()) ASink.Text(u"OwnBankAccount", r->OwnBankAccount());
    ASink.Text(u"BankAccount", r->BankAccount());
    ASink.Text(u"SpecSymbol", r->SpecSymbol());
    ASink.Text(u"ConstSymbolCode", r->ConstSymbolCode());
    ASink.Text(u"Description", r->Description());
    ASink.Made(u"ExternalNumber", [&] { return IntToStr(r->ExternalNumber()); });
    ASink.Made(u"LegalSeqNumber", [&] { return IntToStr(r->LegalSeqNumber()); });
    ASink.Text(u"IBANCode", r->IBANCode());
    ASink.Text(u"FirmName", r->FirmName());
    ASink.Close();
  }
  ASink.Close();
}

// Into the host's document through its cursor.
class TStatementTreeSink {
 public:
  explicit TStatementTreeSink(const TDoc& ADoc) : fDoc(ADoc) {}
  void Text(const char16_t* AName, StringView AValue) {
    fDoc->AddChildElementWithText(AName, CFxString::RemoveXmlBannedChars(AValue));
  }
  template <class F>
  void Made(const char16_t* AName, F&& AMake) {
    Text(AName, AMake());
  }
  void Open(const char16_t* AName) { fDoc->CreateChildElement(AName); }
  void Close() { fDoc->OpenParent(); }

 private:
  const TDoc& fDoc;
};

// Straight into UTF-16 text as the engine's serializer writes the document (no white
// space between elements, an element without text as an empty-element tag, line feeds
// as CR LF). Without an output it only counts, so the text can be sized first; what
// the counting learns (the texts it formats, the values that need more than a copy) is
// kept in ACounted (in an arena of the writing's own) and taken from there when writing.
class TStatementTextSink {
 public:
  struct TCounted {
    explicit TCounted(nx_os::TPageArena& AArena)
        : Arena(AArena),
          Made(nx_os::TPageArenaAllocator<StringView>(AArena)),
          Escaped(nx_os::TPageArenaAllocator<size_t>(AArena)) {}
    nx_os::TPageArena& Arena;
    std::vector<StringView, nx_os::TPageArenaAllocator<StringView>> Made;  // the formatted texts, in the arena
    std::vector<size_t, nx_os::TPageArenaAllocator<size_t>> Escaped;  // the numbers of the values not written as they stand
  };

  // AOut: where the text goes, at any address (the host's buffer need not be aligned).
  TStatementTextSink(void* AOut, TCounted& ACounted) : fOut(static_cast<char*>(AOut)), fCounted(ACounted) {}
  size_t Length() const { return fLength; }

  template <class F>
  void Made(StringView AName, F&& AMake) {
    if (!fOut) {
      decltype(auto) text = AMake();
      const StringView made(text);
      char16_t* kept = fCounted.Arena.AllocateArray<char16_t>(made.size());
      PutChars(kept, made.data(), made.size());
      fCounted.Made.emplace_back(kept, made.size());
      Text(AName, fCounted.Made.back());
    } else {
      Text(AName, fCounted.Made[fNextMade++]);
    }
  }

  void Raw(StringView AText) {
    if (fOut) std::memcpy(fOut + fLength * sizeof(char16_t), AText.data(), AText.size() * sizeof(char16_t));
    fLength += AText.size();
  }
  // The names come as views of the literals, measured where they are written.
  void Text(StringView AName, StringView AValue) {
    EndStartTag();
    if (AValue.empty()) {
      EmptyTag(AName);
      return;
    }
    // Most values hold nothing to remove or escape: they are written as they stand.
    bool plain;
    if (!fOut) {
      plain = IsPlain(AValue);
      if (!plain) fCounted.Escaped.push_back(fValues);
    } else {
      plain = fNextEscaped == fCounted.Escaped.size() || fCounted.Escaped[fNextEscaped] != fValues;
      if (!plain) ++fNextEscaped;
    }
    ++fValues;
    if (plain) {
      if (!fOut) {
        fLength += 2 * AName.size() + AValue.size() + 5;
        return;
      }
      const TTags& tags = TagsOf(AName);
      Raw(tags.Start());
      Raw(AValue);
      Raw(tags.End());
      return;
    }
    if (!EscapedValue(AName, AValue)) EmptyTag(AName);
  }
  void Open(StringView AName) {
    EndStartTag();
    if (fOut)
      Raw(TagsOf(AName).Empty().substr(0, AName.size() + 1));
    else
      fLength += AName.size() + 1;
    fOpen.push_back(AName);
    fStartTagOpen = true;
  }
  void Close() {
    if (fStartTagOpen) {
      Raw(u"/>");
      fStartTagOpen = false;
    } else if (fOut) {
      Raw(TagsOf(fOpen.back()).End());
    } else {
      fLength += fOpen.back().size() + 3;
    }
    fOpen.pop_back();
  }

 private:
  // An element's tags, made once per name: "<Name>", "</Name>" and "<Name/>" one after
  // another.
  struct TTags {
    const char16_t* Key = nullptr;
    size_t NameLength = 0;
    String Texts;
    StringView Start() const { return StringView(Texts).substr(0, NameLength + 2); }
    StringView End() const { return StringView(Texts).substr(NameLength + 2, NameLength + 3); }
    StringView Empty() const { return StringView(Texts).substr(2 * NameLength + 5); }
  };
  static constexpr size_t kTagSlots = 64;

  // The tags of the name, found by the address of its text (the names are literals).
  // Once the table is nearly full a new name's tags are made for this one use.
  const TTags& TagsOf(StringView AName) {
    size_t slot = (reinterpret_cast<uintptr_t>(AName.data()) >> 1) & (kTagSlots - 1);
    while (fTags[slot].Key && (fTags[slot].Key != AName.data() || fTags[slot].NameLength != AName.size()))
      slot = (slot + 1) & (kTagSlots - 1);
    if (fTags[slot].Key) return fTags[slot];
    TTags& tags = fTagCount + 1 < kTagSlots ? fTags[slot] : fOneUseTags;
    if (&tags != &fOneUseTags) ++fTagCount;
    tags.Key = AName.data();
    tags.NameLength = AName.size();
    tags.Texts.clear();
    tags.Texts.reserve(3 * AName.size() + 8);
    tags.Texts.append(u"<").append(AName).append(u"></").append(AName).append(u"><").append(AName).append(u"/>");
    return tags;
  }

  void EmptyTag(StringView AName) {
    if (!fOut) {
      fLength += AName.size() + 3;
      return;
    }
    Raw(TagsOf(AName).Empty());
  }

  void EndStartTag() {
    if (!fStartTagOpen) return;
    Raw(u">");
    fStartTagOpen = false;
  }

  // No character of the value is removed or escaped.
  static bool IsPlain(StringView AValue) {
    static constexpr auto kSpecial = [] {
      std::array<bool, 0x80> special{};
      for (char16_t c = 0; c < 0x20; ++c) special[c] = true;
      for (char16_t c : u"&<>\"'") special[c] = true;
      return special;
    }();
    bool special = false;
    for (char16_t c : AValue) special |= c < 0x80 ? kSpecial[c] : c <= 0x98 || c >= 0xD800;
    return !special;
  }

  // The element with the value escaped as element text; false (nothing written) when
  // nothing of the value is left to write.
  bool EscapedValue(StringView AName, StringView AValue) {
    const String clean = CFxString::RemoveXmlBannedChars(AValue);
    if (clean.empty()) return false;
    if (HasUnpairedSurrogate(clean))
      throw EWriteError(u"The XML document could not be written: " + XmlErrorTypeName(ET_INVALID_CHARACTER));
    const String escaped = EscapeMarkupChars(clean, false, true);
    Raw(u"<");
    Raw(AName);
    Raw(u">");
    size_t from = 0;
    for (size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] != u'\n') continue;
      Raw(StringView(escaped).substr(from, i - from));
      Raw(u"\r\n");
      from = i + 1;
    }
    Raw(StringView(escaped).substr(from));
    Raw(u"</");
    Raw(AName);
    Raw(u">");
    return true;
  }

  char* fOut;
  TCounted& fCounted;
  size_t fNextMade = 0;
  size_t fValues = 0;  // the values met so far
  size_t fNextEscaped = 0;
  size_t fLength = 0;
  std::vector<StringView> fOpen;
  bool fStartTagOpen = false;
  std::array<TTags, kTagSlots> fTags;
  TTags fOneUseTags;
  size_t fTagCount = 0;
};

}  // namespace

void TNxVURBankStatement::SaveToXML(const TIntfPtr<INxXMLDOMDocument>& ADocument) const {
  NX_ASSERT(ADocument, u"A bank statement is written into a document");
  TDoc doc = ADocument->Clone();
  TStatementTreeSink sink(doc);
  EmitStatement(*this, sink);
  doc->OpenRoot();
}

// What measuring the document learnt, for writing it: the texts it formats and the values
// that need more than a copy, in an arena of the measure's own.
struct TNxVURStatementDocument::TMeasure {
  TMeasure(const TNxVURBankStatement& AStatement, bool ARootOnly)
      : Statement(AStatement), RootOnly(ARootOnly), Counted(Arena) {
    Counted.Made.reserve(static_cast<size_t>(AStatement.RowCount()) * 6 + 1);  // at most six per row, one of the statement's
    TStatementTextSink counter(nullptr, Counted);
    Emit(counter);
    Bytes = static_cast<Int64>(counter.Length() * sizeof(char16_t));
    if (Bytes > TNRLMemoryStream::MaxSize) throw EStreamError(u"Memory stream size out of range");
  }
  void Emit(TStatementTextSink& ASink) const {
    ASink.Raw(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n");
    ASink.Open(TNxVURBankStatement::cDocumentElement);
    if (!RootOnly) EmitStatement(Statement, ASink);
    ASink.Close();
    ASink.Raw(u"\r\n");
  }

  const TNxVURBankStatement& Statement;
  const bool RootOnly;
  nx_os::TPageArena Arena;
  TStatementTextSink::TCounted Counted;
  Int64 Bytes = 0;
};

TNxVURStatementDocument::TNxVURStatementDocument(std::unique_ptr<TNxVURBankStatement> AStatement) {
  const bool rootOnly = !AStatement;
  fOwned = rootOnly ? std::make_unique<TNxVURBankStatement>() : std::move(AStatement);
  fMeasure = std::make_unique<TMeasure>(*fOwned, rootOnly);
}

TNxVURStatementDocument::TNxVURStatementDocument(const TNxVURBankStatement& AStatement, bool ARootOnly)
    : fMeasure(std::make_unique<TMeasure>(AStatement, ARootOnly)) {}

TNxVURStatementDocument::~TNxVURStatementDocument() = default;

Int64 TNxVURStatementDocument::Size() const { return fMeasure->Bytes; }

void TNxVURStatementDocument::WriteTo(void* AOut) const {
  TStatementTextSink writer(AOut, fMeasure->Counted);
  fMeasure->Emit(writer);
}

void TNxVURBankStatement::WriteDocument(TNRLMemoryStream& AStream, bool ARootOnly) const {
  // Measured first (a failure leaves the stream untouched), then written into a block of
  // the exact size: no growing copies of the whole text.
  const TNxVURStatementDocument document(*this, ARootOnly);
  AStream.SetSize(0);
  AStream.SetSizeForOverwrite(document.Size());  // the writer fills every byte
  document.WriteTo(AStream.Memory());
  AStream.SetPosition(document.Size());
}
