/*
 * Compares key values held as text, and builds the lists of key descriptors that a keys definition
 * holds. A comparison goes from the parameter to its field type and then to the matching key type,
 * with booleans and empty numbers settled before any number is parsed. A definition from the
 * factory starts empty; SetKeys then asks the dummy object of the class for the named keys and
 * copies their records. The definition therefore owns its records and does not depend on the key
 * structure afterwards.
 */
#include "base/lib/Core/model/uBusinessKeys.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/IntfCast.h"

namespace {

// A key that is empty or no number counts as 0.
Integer KeyAsInteger(const String& AKey) {
  Integer v = 0;
  return ZUDString::TryStrToInt(AKey, v) ? v : 0;
}

double KeyAsFloat(const String& AKey) {
  double v = 0;
  return ZUDFloat::TryStrToFloat(AKey, v) ? v : 0;
}

bool IsNumericKeyType(TNxKeyDataType AType) { return AType == ktInteger || AType == ktFloat || AType == ktDateTime; }

// The texts that count as true, each followed by ",".
constexpr StringView kTrueTexts = u"A,ANO,Y,YES,T,TRUE,1,+,";

bool KeyAsBoolean(const String& AKey) {
  String text = AKey;
  for (auto& c : text)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return kTrueTexts.find(text + u",") != StringView::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// CfxBusinessKey

Integer CfxBusinessKey::Compare(TNxKeyDataType DataType, const String& Key1, const String& Key2) {
  switch (DataType) {
    case ktString:
      return ZUDString::CompareTextWithStringSort(Key1, Key2, true);
    case ktASCIIString:
      return CompareText(Key1, Key2);
    case ktInteger:
      // Parsing makes "9" sort before "10", which a text comparison would reverse. Text that is no
      // number compares equal to "0".
      return nx_detail::ThreeWay(KeyAsInteger(Key1), KeyAsInteger(Key2));
    case ktFloat:
    case ktDateTime:
      return nx_detail::ThreeWay(KeyAsFloat(Key1), KeyAsFloat(Key2));
    default:
      return -1;
  }
}

Integer CfxBusinessKey::CompareTakeIntoAccountKeyType(const String& AString1, const String& AString2,
                                                      TNxKeyDataType DataType) {
  // This has to come before the call to Compare, which returns -1 for an unknown type even when
  // both texts are equal.
  if (DataType == ktUnknown) return ZUDString::CompareTextWithStringSort(AString1, AString2, true);
  // Empty values sort after all numbers, and two empty ones are equal. Without this test an empty
  // text would be parsed as 0: "" against "5" gives 1 here, but would come out as smaller in
  // Compare.
  if (IsNumericKeyType(DataType) && (AString1.empty() || AString2.empty()))
    return AString1.empty() == AString2.empty() ? 0 : (AString1.empty() ? 1 : -1);
  return Compare(DataType, AString1, AString2);
}

// ---------------------------------------------------------------------------
// CfxBusinessKeyTyped

TNxKeyDataType CfxBusinessKeyTyped::KeyDataTypeFromDataType(TNxDataType DT) {
  switch (DT) {
    case dtString:
      return ktString;
    case dtSmallint:
    case dtInteger:
    case dtWord:
      return ktInteger;
    case dtFloat:
    case dtBCD:
      return ktFloat;
    case dtCurrency:
      return ktCurrency;
    case dtDate:
    case dtTime:
    case dtDateTime:
      return ktDateTime;
    // Types without a case of their own become ktUnknown, which CompareTakeIntoAccountKeyType
    // compares as text.
    default:
      return ktUnknown;
  }
}

// Not an exact inverse of KeyDataTypeFromDataType, because several field types share one key type.
// dtSmallint comes back as dtInteger, dtBCD as dtFloat and dtDate as dtDateTime.
TNxDataType CfxBusinessKeyTyped::DataTypeFromKeyDataType(TNxKeyDataType DT) {
  switch (DT) {
    case ktString:
    case ktASCIIString:
      return dtString;
    case ktInteger:
      return dtInteger;
    case ktFloat:
      return dtFloat;
    case ktCurrency:
      return dtCurrency;
    case ktDateTime:
      return dtDateTime;
    default:
      return dtUnknown;
  }
}

Integer CfxBusinessKeyTyped::Compare(TNxDataType ADataType, const String& AString1, const String& AString2) {
  switch (ADataType) {
    case dtString:
    case dtGuid:
      return ZUDString::CompareTextWithStringSort(AString1, AString2, true);
    case dtBoolean: {
      const bool b1 = KeyAsBoolean(AString1);
      const bool b2 = KeyAsBoolean(AString2);
      // True sorts before false. Booleans are settled here because KeyDataTypeFromDataType has no
      // key type for them.
      return b1 == b2 ? 0 : (b1 ? -1 : 1);
    }
    default:
      return CfxBusinessKey::CompareTakeIntoAccountKeyType(AString1, AString2, KeyDataTypeFromDataType(ADataType));
  }
}

Integer CfxBusinessKeyTyped::CompareParameterWithString(TNxParameter* AParam, const String& AString) {
  // A missing parameter counts as smaller than any text, even an empty one.
  if (!AParam) return -1;
  return Compare(AParam->DataType(), AParam->GetAsString(), AString);
}

// ---------------------------------------------------------------------------
// TNxKeyDescriptions

Integer TNxKeyDescriptions::Add(const TNxBusinessKeyDescRecord& AItem) {
  // Each record has its own allocation, so growing the vector moves only the pointers and the
  // address of a record stays the same until it is removed. Duplicate names are not checked.
  fKeysList.push_back(std::make_unique<TNxBusinessKeyDescRecord>(AItem));
  return GetCount() - 1;
}

void TNxKeyDescriptions::Assign(const TNxKeyDescriptions* ASource) {
  // Without this test, assigning a list to itself would clear the records before they could be
  // copied. A null source, in contrast, leaves the list empty.
  if (ASource == this) return;
  Clear();
  if (!ASource) return;
  for (const auto& item : ASource->fKeysList) Add(*item);
}

void TNxKeyDescriptions::Assign(const TIntfPtr<INxKeysStructure>& ASource) {
  Clear();
  if (!ASource) return;
  const Integer count = ASource->GetCount();
  // Add copies the record behind the pointer, so the list stays valid after ASource drops its own.
  for (Integer i = 0; i < count; ++i) Add(*ASource->GetDesc(i));
}

// Returns a copy, so changing the result does not change the list.
TNxBusinessKeyDescRecord TNxKeyDescriptions::GetItem(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return *fKeysList[size_t(AIndex)];
}

// Searches from the start, so the first of several equal names wins; -1 means that none matches.
Integer TNxKeyDescriptions::IndexOfName(const String& AKeyName) const {
  for (size_t i = 0; i < fKeysList.size(); ++i)
    if (CFxString::AnsiSame(fKeysList[i]->Name(), AKeyName)) return static_cast<Integer>(i);
  return -1;
}

Integer TNxKeyDescriptions::IndexOfExpression(const String& AKeyExpression) const {
  for (size_t i = 0; i < fKeysList.size(); ++i)
    if (CFxString::AnsiSame(fKeysList[i]->Expression(), AKeyExpression)) return static_cast<Integer>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// TNxKeysDefinition

void TNxKeysDefinition::FillKeyNames(TStrings* ANames) {
  NX_ASSERT(ANames, u"Assertion failure");
  ANames->Clear();
  for (Integer i = 0; i < fKeyDescriptions.GetCount(); ++i) ANames->Add(fKeyDescriptions.GetItem(i).Name());
}

void TNxKeysDefinition::Assign(const TIntfPtr<INxKeysDefinition>& AKeyDef) {
  // A null definition empties this one. Assigning a definition to itself changes nothing, thanks
  // to the self test in the pointer overload of Assign.
  fKeyDescriptions.Assign(AKeyDef ? AKeyDef->GetKeyDescriptions() : nullptr);
}

// ---------------------------------------------------------------------------
// Factory and SetKeys

TIntfPtr<INxKeysDefinition> CfxKeysDefinitionFactory::New() {
  return TIntfPtr<INxKeysDefinition>(static_cast<INxKeysDefinition*>(NxCreate<TNxKeysDefinition>()));
}

TIntfPtr<INxKeysDefinition> CfxKeysDefinitionFactory::New(const TGUID& ACOMCLSID, TStrings* AKeyNames,
                                                          const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  auto result = New();
  if (AKeyNames) {
    CfxKeysDefinitionFunc::SetKeys(result, ACOMCLSID, AKeyNames, AObjectSpace);
  } else {
    // A null name list is replaced by an empty one, so SetKeys gets a real list on either path.
    TStringList none;
    CfxKeysDefinitionFunc::SetKeys(result, ACOMCLSID, &none, AObjectSpace);
  }
  return result;
}

TIntfPtr<INxKeysDefinition> CfxKeysDefinitionFactory::New(const TGUID& ACOMCLSID, const String& AKeyNames,
                                                          const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  TStringList names;
  // The names are separated by ";". The list lives on the stack, which is enough because the keys
  // are resolved before New returns.
  ZUDToken::TokenToStrings(AKeyNames, u';', &names, true);
  return New(ACOMCLSID, &names, AObjectSpace);
}

void CfxKeysDefinitionFunc::SetKeys(const TIntfPtr<INxKeysDefinition>& AKeysDefinition, const TGUID& ACOMCLSID,
                                    TStrings* AKeyNames, const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  NX_ASSERT(AKeysDefinition && AObjectSpace, u"Assertion failure");
  const TIntfPtr<INxBusinessObject> dummy = AObjectSpace->GetDummyObject(ACOMCLSID);
  if (!dummy) RaiseIntfCastError();
  const TIntfPtr<INxKeysStructure> keys = IntfCast<INxBusinessClassKeys>(dummy)->GetKeysByNames(AKeyNames);
  // Replacing the descriptors comes last, so a failed class or key lookup that raises leaves the
  // definition with its earlier keys. If the lookup returns no structure, Assign leaves the
  // definition empty.
  AKeysDefinition->GetKeyDescriptions()->Assign(keys);
}
