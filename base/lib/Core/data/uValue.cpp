/*
 * Holds single values of several types behind one interface, plus a list of such values that can
 * keep itself sorted. A value converts between what it stores and the type asked for, and its
 * setters report through Changed to the registered listeners. A list registers itself with values
 * added to it, so that while sorted it can move an item whose content changes. Lists own their
 * values by counted references, while values know their listeners only weakly, which avoids an
 * ownership cycle. Factory functions create the values, and the type names let saved lists be
 * rebuilt from XML and data trees.
 */
#include "base/lib/Core/data/uValue.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/text/Collation.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char16_t* const SDuplicateValue = u"Duplicitná hodnota \"%s\" v zozname";
const char16_t* const SNestedTooDeeply = u"Value lists nested too deeply";
// Changed sends this code and a list's Receive acts on no other, so the two must agree or sorted
// lists stop moving changed items.
constexpr Integer cChangedCode = 1;
// Nested lists read from outside text are bounded, so a crafted document cannot exhaust
// the stack.
constexpr Integer cMaxNesting = 256;

// Indexed by TNxValueType, so the order must follow the enumeration up to valList. The names are
// also written as the "type" attribute in XML and data trees; renaming one makes data saved under
// the old name unreadable.
const char16_t* const cTypeNames[] = {u"Integer", u"Float",    u"Boolean",    u"String",
                                      u"GUID",    u"TextData", u"BinaryData", u"List"};

// Kept per thread, so lists loading in parallel do not use up each other's depth. Loading recurses
// from a list to a list value inside it and on to that value's own list, and each such list load
// takes its own guard.
thread_local Integer gNesting = 0;

// The caller has to keep the returned guard in a named local until its load ends; a discarded
// result would be destroyed at once and the level would no longer be counted.
TNestingScope<Integer> Nested() {
  return TNestingScope<Integer>(gNesting, cMaxNesting, [] { return EInvalidOperation(SNestedTooDeeply); });
}

void Require(bool ACondition) { NX_ASSERT(ACondition, SAssertionFailure); }

// Drops the fraction toward zero and gives 0 for NaN, infinity and numbers out of range. The
// bounds lie one beyond the ends of Integer because it is the truncated result that has to fit:
// 2147483647.9 becomes 2147483647 and -2147483648.5 becomes -2147483648, but 2147483648.0 gives 0.
// Without the test the cast would be undefined for such input.
Integer TruncToInteger(double A) {
  if (!std::isfinite(A) || A >= 2147483648.0 || A <= -2147483649.0) return 0;
  return static_cast<Integer>(A);
}

// Text that is not a whole number yields 0 instead of an error. The text "2.5" therefore gives 0,
// while a float value of 2.5 read as an integer gives 2.
Integer IntegerOfText(const String& A) { return StrToIntDef(A, 0); }
// Only the word "True", in upper or lower case, counts as true; "1" or "yes" gives false.
bool BooleanOfText(const String& A) { return AnsiSameText(A, u"True"); }
String TextOfBoolean(bool A) { return A ? u"True" : u"False"; }

// Keeps a counted reference to the value, so a listener that holds on to the event also keeps the
// value alive.
class TNxValueEvent : public TInterfaced<TInterfacedObject, INxValueEvent> {
 public:
  TNxValueEvent(INxValuePtr AValue, Integer ACode) : fValue(std::move(AValue)), fCode(ACode) {}
  INxValuePtr GetValue() override { return fValue; }
  Integer GetCode() override { return fCode; }

 private:
  INxValuePtr fValue;
  Integer fCode;
};

}  // namespace

// --- weak references ---------------------------------------------------------------------

TIntfPtr<IInterface> TNxWeakRef::GetObj() {
  // The life token is consulted only for a target that supplied one. Once it has expired the
  // stored pointer must not be touched, so the test comes before a counted reference is made from
  // it.
  if (!fObj || (fTracked && fLife.expired())) return nullptr;
  return TIntfPtr<IInterface>(fObj);
}

// Stores the object's IInterface pointer without counting it, so the reference does not keep its
// target alive. The old token is dropped first, because the new object may not support
// INxWeakTarget and must not be judged by its predecessor's lifetime.
void TNxWeakRef::SetObj(const TIntfPtr<IInterface>& AObj) {
  fObj = AObj ? Supports<IInterface>(AObj).get() : nullptr;
  fLife.reset();
  fTracked = false;
  if (auto target = Supports<INxWeakTarget>(AObj)) {
    fLife = target->GetLifeToken();
    fTracked = true;
  }
}

// Answers for its own interfaces first and passes other requests on to the target, so the
// reference can stand in for the object. When the target is gone, the caller gets the result of
// the reference's own failed query.
HRESULT TNxWeakRef::QueryInterface(const TGUID& iid, void** obj) {
  const HRESULT own = TInterfaced::QueryInterface(iid, obj);
  if (own == S_OK) return own;
  auto target = GetObj();
  return target ? target->QueryInterface(iid, obj) : own;
}

TIntfPtr<INxWeakRef> NewWeakRef(const TIntfPtr<IInterface>& AObj) {
  return TIntfPtr<INxWeakRef>(NxCreate<TNxWeakRef>(AObj));
}

// --- values --------------------------------------------------------------------------------

class TNxAbstractValue : public TInterfaced<TInterfacedObject, INxValue> {
 public:
  // Surrounding white space in the element is trimmed before conversion, so a string value does
  // not keep leading or trailing blanks when read from XML. LoadFromTree takes the node's text as
  // it is. Both end in SetAsString and therefore notify listeners.
  void LoadFromXML(TNxXMLTree* AXML) override {
    Require(AXML != nullptr);
    SetAsString(Trim(AXML->ElementText()));
  }
  void SaveToXML(TNxXMLTree* AXML) override {
    Require(AXML != nullptr);
    AXML->SetElementText(GetAsString());
  }
  void LoadFromTree(const INxDataTreeNodePtr& AData) override {
    Require(AData != nullptr);
    SetAsString(AData->GetAsString());
  }
  void SaveToTree(const INxDataTreeNodePtr& AData) override {
    Require(AData != nullptr);
    AData->SetAsString(GetAsString());
  }
  void AddListener(const TIntfPtr<INxValueEventListener>& AListener) override {
    Require(AListener != nullptr);
    // Wrapped in a weak reference because a list already owns its values; a counted reference back
    // to the list would keep both alive for good.
    fListeners.emplace_back(NxCreate<TNxWeakRef>(TIntfPtr<IInterface>(AListener.get())));
  }
  void RemoveListener(INxValueEventListener* AListener) override {
    // Entries are matched by the object's IInterface address, since the listener pointer itself
    // may point at a different base part of the same object.
    const IInterface* identity = AListener ? dynamic_cast<const IInterface*>(AListener) : nullptr;
    // Runs backwards so that erasing an entry does not shift those still to be checked. Every
    // entry for this listener goes, not just the first.
    for (size_t i = fListeners.size(); i-- > 0;)
      if (fListeners[i]->Identity() == identity) fListeners.erase(fListeners.begin() + static_cast<ptrdiff_t>(i));
  }

 protected:
  // Tells every listener that still exists, in order, with code 1.
  void Changed() {
    // Values fresh from a factory function have no listeners yet, so filling them ends here
    // without creating an event.
    if (fListeners.empty()) return;
    // Working on a copy also means that a listener added during the round first hears of the next
    // change, and one removed during it can still receive this one.
    const auto listeners = fListeners;  // a listener may remove itself meanwhile
    // The event's counted reference keeps this value alive through the round, even if a listener
    // releases the last one held elsewhere.
    TIntfPtr<INxValueEvent> event(NxCreate<TNxValueEvent>(INxValuePtr(this), cChangedCode));
    for (const auto& entry : listeners)
      if (auto listener = Supports<INxValueEventListener>(entry->GetObj())) listener->Receive(event);
  }
  void RequireStream(TStream* AStream) { Require(AStream != nullptr); }

 private:
  std::vector<TIntfPtr<TNxWeakRef>> fListeners;
};

namespace {

// The first item of a list, or none.
INxValuePtr FirstOf(const INxValueListPtr& AList) {
  Require(AList != nullptr);
  return AList->GetCount() > 0 ? AList->GetItem(0) : nullptr;
}

// Backs GetAsList of the single-value types. They pass in a newly made value, so editing the
// returned list or its item does not alter the value that was asked.
INxValueListPtr ListOf(const INxValuePtr& AValue) {
  auto list = NewValueList();
  list->Add(AValue);
  return list;
}

// Copies raw bytes in the machine's own layout, so T has to be a plain type with no pointers or
// constructors to respect. The matching SaveToStream must write the same number of bytes.
template <class T>
void ReadPod(TStream* AStream, T& AValue) {
  AStream->ReadBuffer(&AValue, sizeof(T));
}

}  // namespace

// Stores one Integer. Setters go through Set and so notify, including those for types with no
// integer meaning, such as GUID and binary, which store 0. ResetToDefaultValue and LoadFromStream
// write the field directly and notify nobody.
class TNxIntegerValue : public TNxAbstractValue {
 public:
  TNxValueType GetDataType() override { return valInteger; }
  Integer GetAsInteger() override { return fValue; }
  double GetAsFloat() override { return fValue; }
  bool GetAsBoolean() override { return fValue != 0; }
  String GetAsString() override { return IntToStr(fValue); }
  TGUID GetAsGUID() override { return TGUID{}; }
  INxValueListPtr GetAsList() override { return ListOf(NewIntegerValue(fValue)); }
  TBytes GetAsBinary() override { return {}; }
  void SetAsInteger(Integer A) override { Set(A); }
  void SetAsFloat(double A) override { Set(TruncToInteger(A)); }
  void SetAsBoolean(bool A) override { Set(A ? 1 : 0); }
  void SetAsString(const String& A) override { Set(IntegerOfText(A)); }
  void SetAsGUID(const TGUID&) override { Set(0); }
  // Takes the first item, converted to an integer, and ignores the rest; an empty list gives 0.
  // The list pointer itself must not be null. The other single-value types follow the same pattern
  // with their own zero value.
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsInteger() : 0);
  }
  void SetAsBinary(const TBytes&) override { Set(0); }
  // The other value is converted to this one's type before comparing, so integer 2 equals a float
  // value of 2.7. The order is found by comparison, because subtracting could overflow with
  // operands such as -2147483648 and 1.
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    const Integer other = AItem->GetAsInteger();
    return fValue < other ? -1 : (fValue > other ? 1 : 0);
  }
  void ResetToDefaultValue() override { fValue = 0; }
  bool HasDefaultValue() override { return fValue == 0; }
  INxValuePtr Clone() override { return NewIntegerValue(fValue); }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    ReadPod(AStream, fValue);
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    AStream->WriteBuffer(&fValue, sizeof(fValue));
  }

 private:
  void Set(Integer A) {
    fValue = A;
    Changed();
  }
  Integer fValue = 0;
};

// Stores a double. Reading it as an integer truncates, and its text form uses FloatToStrDot and
// StrToFloatDot as a pair, so what one writes is meant for the other to read.
class TNxFloatValue : public TNxAbstractValue {
 public:
  TNxValueType GetDataType() override { return valFloat; }
  Integer GetAsInteger() override { return TruncToInteger(fValue); }
  double GetAsFloat() override { return fValue; }
  // Uses the same precision argument as CompareWith and as a boolean value's SetAsFloat, so the
  // question of what counts as zero gets one answer in these places.
  bool GetAsBoolean() override { return !ZUDFloat::IsZero(fValue, 6); }
  String GetAsString() override { return FloatToStrDot(fValue); }
  TGUID GetAsGUID() override { return TGUID{}; }
  INxValueListPtr GetAsList() override { return ListOf(NewFloatValue(fValue)); }
  TBytes GetAsBinary() override { return {}; }
  void SetAsInteger(Integer A) override { Set(A); }
  void SetAsFloat(double A) override { Set(A); }
  void SetAsBoolean(bool A) override { Set(A ? 1.0 : 0.0); }
  void SetAsString(const String& A) override { Set(StrToFloatDot(A)); }
  void SetAsGUID(const TGUID&) override { Set(0); }
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsFloat() : 0.0);
  }
  void SetAsBinary(const TBytes&) override { Set(0); }
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    return ZUDFloat::Compare(fValue, AItem->GetAsFloat(), 6);
  }
  void ResetToDefaultValue() override { fValue = 0; }
  // An exact test, unlike GetAsBoolean: a tiny value that IsZero accepts reads as false and yet is
  // not the default.
  bool HasDefaultValue() override { return fValue == 0.0; }
  INxValuePtr Clone() override { return NewFloatValue(fValue); }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    ReadPod(AStream, fValue);
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    AStream->WriteBuffer(&fValue, sizeof(fValue));
  }

 private:
  void Set(double A) {
    fValue = A;
    Changed();
  }
  double fValue = 0;
};

class TNxBooleanValue : public TNxAbstractValue {
 public:
  TNxValueType GetDataType() override { return valBoolean; }
  Integer GetAsInteger() override { return fValue ? 1 : 0; }
  double GetAsFloat() override { return fValue ? 1.0 : 0.0; }
  bool GetAsBoolean() override { return fValue; }
  String GetAsString() override { return TextOfBoolean(fValue); }
  TGUID GetAsGUID() override { return TGUID{}; }
  INxValueListPtr GetAsList() override { return ListOf(NewBooleanValue(fValue)); }
  TBytes GetAsBinary() override { return {}; }
  void SetAsInteger(Integer A) override { Set(A != 0); }
  void SetAsFloat(double A) override { Set(!ZUDFloat::IsZero(A, 6)); }
  void SetAsBoolean(bool A) override { Set(A); }
  void SetAsString(const String& A) override { Set(BooleanOfText(A)); }
  void SetAsGUID(const TGUID&) override { Set(false); }
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsBoolean() : false);
  }
  void SetAsBinary(const TBytes&) override { Set(false); }
  // Orders false before true: false against true gives 0 - 1 = -1. A null item counts as false, so
  // null is accepted here, while the other value types require an item.
  Integer CompareWith(const INxValuePtr& AItem) override {
    return (fValue ? 1 : 0) - (AItem && AItem->GetAsBoolean() ? 1 : 0);
  }
  void ResetToDefaultValue() override { fValue = false; }
  bool HasDefaultValue() override { return !fValue; }
  INxValuePtr Clone() override { return NewBooleanValue(fValue); }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    // The stream holds a single byte, independent of how bool is laid out in memory. Any nonzero
    // byte reads as true; SaveToStream writes 0 or 1.
    Byte b = 0;
    ReadPod(AStream, b);
    fValue = b != 0;
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    const Byte b = fValue ? 1 : 0;
    AStream->WriteBuffer(&b, 1);
  }

 private:
  void Set(bool A) {
    fValue = A;
    Changed();
  }
  bool fValue = false;
};

// Serves both valString and valTextData, which share storage and conversions and differ only in
// the type they report. That type is fixed at construction.
class TNxStringValue : public TNxAbstractValue {
 public:
  explicit TNxStringValue(TNxValueType ADataType = valString) : fDataType(ADataType) {}
  TNxValueType GetDataType() override { return fDataType; }
  Integer GetAsInteger() override { return IntegerOfText(fValue); }
  double GetAsFloat() override { return StrToFloatDot(fValue); }
  bool GetAsBoolean() override { return BooleanOfText(fValue); }
  String GetAsString() override { return fValue; }
  TGUID GetAsGUID() override { return ZUDGuid::UnpackEx(fValue); }
  INxValueListPtr GetAsList() override {
    // Built directly rather than with NewStringValue, which always makes a valString; a text data
    // value would lose its type that way. Clone does the same for this reason.
    INxValuePtr item(NxCreate<TNxStringValue>(fDataType));
    item->SetAsString(fValue);
    return ListOf(item);
  }
  TBytes GetAsBinary() override { return {}; }
  void SetAsInteger(Integer A) override { Set(IntToStr(A)); }
  void SetAsFloat(double A) override { Set(FloatToStrDot(A)); }
  void SetAsBoolean(bool A) override { Set(TextOfBoolean(A)); }
  void SetAsString(const String& A) override { Set(A); }
  void SetAsGUID(const TGUID& A) override { Set(ZUDGuid::Pack(A)); }
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsString() : String());
  }
  void SetAsBinary(const TBytes&) override { Set(String()); }
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    return AnsiCompareStr(fValue, AItem->GetAsString());
  }
  void ResetToDefaultValue() override { fValue.clear(); }
  bool HasDefaultValue() override { return fValue.empty(); }
  INxValuePtr Clone() override {
    INxValuePtr clone(NxCreate<TNxStringValue>(fDataType));
    clone->SetAsString(fValue);
    return clone;
  }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    // The length comes from the size of the whole stream, so the stream must hold just this text
    // and stand at its start. Characters take two bytes and an odd last byte is left unread: 7
    // bytes give 3 characters.
    String text(static_cast<size_t>(AStream->Size() / 2), u'\0');
    if (!text.empty()) AStream->ReadBuffer(text.data(), static_cast<NativeInt>(text.size() * 2));
    fValue = std::move(text);
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    if (!fValue.empty()) AStream->WriteBuffer(fValue.data(), static_cast<NativeInt>(fValue.size() * 2));
  }

 private:
  void Set(const String& A) {
    fValue = A;
    Changed();
  }
  String fValue;
  TNxValueType fDataType;
};

// Stores raw bytes and converts only to and from binary values and lists. Reading it as another
// single type gives that type's zero value, and setting it from one leaves it empty.
class TNxBinaryValue : public TNxAbstractValue {
 public:
  TNxValueType GetDataType() override { return valBinaryData; }
  Integer GetAsInteger() override { return 0; }
  double GetAsFloat() override { return 0; }
  bool GetAsBoolean() override { return false; }
  String GetAsString() override { return String(); }
  TGUID GetAsGUID() override { return TGUID{}; }
  INxValueListPtr GetAsList() override {
    INxValuePtr item = NewValue(valBinaryData);
    item->SetAsBinary(fValue);
    return ListOf(item);
  }
  TBytes GetAsBinary() override { return fValue; }
  void SetAsInteger(Integer) override { Set({}); }
  void SetAsFloat(double) override { Set({}); }
  void SetAsBoolean(bool) override { Set({}); }
  void SetAsString(const String&) override { Set({}); }
  void SetAsGUID(const TGUID&) override { Set({}); }
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsBinary() : TBytes());
  }
  void SetAsBinary(const TBytes& A) override { Set(A); }
  // Tells equal from different and gives no order: the result is 0 or 1, never negative. Types
  // without a binary form return empty bytes, so an empty binary value compares equal to an
  // integer value.
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    return AItem->GetAsBinary() == fValue ? 0 : 1;
  }
  void ResetToDefaultValue() override { fValue.clear(); }
  bool HasDefaultValue() override { return fValue.empty(); }
  INxValuePtr Clone() override {
    INxValuePtr clone = NewValue(valBinaryData);
    clone->SetAsBinary(fValue);
    return clone;
  }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    // Reads as many bytes as the whole stream holds, so the stream must contain nothing else and
    // be positioned at its start.
    TBytes bytes(static_cast<size_t>(AStream->Size()));
    if (!bytes.empty()) AStream->ReadBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
    fValue = std::move(bytes);
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    if (!fValue.empty()) AStream->WriteBuffer(fValue.data(), static_cast<NativeInt>(fValue.size()));
  }
  // Replaces the inherited text route, since this type's GetAsString is empty and the bytes would
  // be lost on the way through a tree.
  void LoadFromTree(const INxDataTreeNodePtr& AData) override {
    Require(AData != nullptr);
    SetAsBinary(AData->GetAsData());
  }
  void SaveToTree(const INxDataTreeNodePtr& AData) override {
    Require(AData != nullptr);
    AData->SetAsData(fValue);
  }

 private:
  void Set(const TBytes& A) {
    fValue = A;
    Changed();
  }
  TBytes fValue;
};

// Stores a GUID whose text form comes from ZUDGuid::Pack and is read back with UnpackEx. Numbers,
// booleans and binary data have no GUID meaning and set it to the null GUID, which is also the
// default and reads as false.
class TNxGUIDValue : public TNxAbstractValue {
 public:
  TNxValueType GetDataType() override { return valGUID; }
  Integer GetAsInteger() override { return 0; }
  double GetAsFloat() override { return 0; }
  bool GetAsBoolean() override { return !ZUDGuid::IsNull(fValue); }
  String GetAsString() override { return ZUDGuid::Pack(fValue); }
  TGUID GetAsGUID() override { return fValue; }
  INxValueListPtr GetAsList() override { return ListOf(NewGUIDValue(fValue)); }
  TBytes GetAsBinary() override { return {}; }
  void SetAsInteger(Integer) override { Set(TGUID{}); }
  void SetAsFloat(double) override { Set(TGUID{}); }
  void SetAsBoolean(bool) override { Set(TGUID{}); }
  void SetAsString(const String& A) override { Set(ZUDGuid::UnpackEx(A)); }
  void SetAsGUID(const TGUID& A) override { Set(A); }
  void SetAsList(const INxValueListPtr& A) override {
    auto first = FirstOf(A);
    Set(first ? first->GetAsGUID() : TGUID{});
  }
  void SetAsBinary(const TBytes&) override { Set(TGUID{}); }
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    // Compares the packed texts, so GUIDs sort in the order of their written form and not by their
    // bytes in memory.
    return AnsiCompareStr(ZUDGuid::Pack(fValue), ZUDGuid::Pack(AItem->GetAsGUID()));
  }
  void ResetToDefaultValue() override { fValue = TGUID{}; }
  bool HasDefaultValue() override { return ZUDGuid::IsNull(fValue); }
  INxValuePtr Clone() override { return NewGUIDValue(fValue); }
  void LoadFromStream(TStream* AStream) override {
    RequireStream(AStream);
    ReadPod(AStream, fValue);
  }
  void SaveToStream(TStream* AStream) override {
    RequireStream(AStream);
    AStream->WriteBuffer(&fValue, sizeof(fValue));
  }

 private:
  void Set(const TGUID& A) {
    fValue = A;
    Changed();
  }
  TGUID fValue{};
};

// Wraps a value list so that a list can itself be an item of another list. Read as a single value
// it answers with its first item, or the type's zero value when empty; set from a single value it
// becomes a list of that one item.
class TNxListValue : public TNxAbstractValue {
 public:
  TNxListValue() : fValue(NewValueList()) {}
  TNxValueType GetDataType() override { return valList; }
  Integer GetAsInteger() override {
    auto f = First();
    return f ? f->GetAsInteger() : 0;
  }
  double GetAsFloat() override {
    auto f = First();
    return f ? f->GetAsFloat() : 0.0;
  }
  bool GetAsBoolean() override {
    auto f = First();
    return f ? f->GetAsBoolean() : false;
  }
  String GetAsString() override {
    auto f = First();
    return f ? f->GetAsString() : String();
  }
  TGUID GetAsGUID() override {
    auto f = First();
    return f ? f->GetAsGUID() : TGUID{};
  }
  // Hands out the list itself and not a copy, unlike the single-value types. Edits made through it
  // change this value, but the value's own listeners hear nothing of them.
  INxValueListPtr GetAsList() override { return fValue; }
  TBytes GetAsBinary() override {
    auto f = First();
    return f ? f->GetAsBinary() : TBytes();
  }
  void SetAsInteger(Integer A) override { Replace(NewIntegerValue(A)); }
  void SetAsFloat(double A) override { Replace(NewFloatValue(A)); }
  void SetAsBoolean(bool A) override { Replace(NewBooleanValue(A)); }
  void SetAsString(const String& A) override { Replace(NewStringValue(A)); }
  void SetAsGUID(const TGUID& A) override { Replace(NewGUIDValue(A)); }
  void SetAsBinary(const TBytes& A) override {
    auto item = NewValue(valBinaryData);
    item->SetAsBinary(A);
    Replace(item);
  }
  void SetAsList(const INxValueListPtr& A) override {
    // Adopts the given list without copying, so this value and the caller then share it; pass a
    // clone to keep them apart. A null list empties the current one in place, so fValue is never
    // null afterwards.
    if (A)
      fValue = A;
    else
      fValue->Clear();
    Changed();
  }
  // Compares lengths only, not contents: three items against one gives 2. A single value turns
  // into a one-item list, so it counts as length 1.
  Integer CompareWith(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    auto other = AItem->GetAsList();
    return fValue->GetCount() - (other ? other->GetCount() : 0);
  }
  void ResetToDefaultValue() override { fValue->Clear(); }
  bool HasDefaultValue() override { return fValue->GetCount() == 0; }
  // Clones the inner list as well, because passing fValue on would leave both values sharing one
  // list.
  INxValuePtr Clone() override { return NewListValue(fValue->Clone()); }
  void LoadFromStream(TStream* AStream) override { RequireStream(AStream); }
  void SaveToStream(TStream* AStream) override { RequireStream(AStream); }
  // Reading and writing are left to the list, which handles its items one by one. The inherited
  // versions work through GetAsString and would carry only the first item's text.
  void LoadFromXML(TNxXMLTree* AXML) override { fValue->LoadFromXML(AXML); }
  void SaveToXML(TNxXMLTree* AXML) override { fValue->SaveToXML(AXML); }
  void LoadFromTree(const INxDataTreeNodePtr& AData) override { fValue->LoadFromTree(AData); }
  void SaveToTree(const INxDataTreeNodePtr& AData) override { fValue->SaveToTree(AData); }

 private:
  INxValuePtr First() { return fValue->GetCount() > 0 ? fValue->GetItem(0) : nullptr; }
  void Replace(const INxValuePtr& AItem) {
    fValue->Clear();
    fValue->Add(AItem);
    Changed();
  }
  INxValueListPtr fValue;
};

// --- value list ----------------------------------------------------------------------------------

class TNxValueList : public TInterfaced<TInterfacedObject, INxValueList, INxValueEventListener, INxWeakTarget> {
 public:
  using INxValueList::Add;
  using INxValueList::Insert;
  TNxValueList() : fLife(std::make_shared<int>(0)) {}

  // The list ends: weak references to it expire and its values forget it.
  void BeforeDestruction() override {
    // The token goes first, so a value that changes from here on finds the weak reference expired
    // and does not call into a list being destroyed. RemoveListener takes a plain pointer, which
    // avoids making a counted reference to the dying list.
    fLife.reset();
    for (const auto& item : fItems) item->RemoveListener(this);
    TInterfaced::BeforeDestruction();
  }

  std::weak_ptr<void> GetLifeToken() override { return fLife; }

  Integer GetCount() override { return static_cast<Integer>(fItems.size()); }
  INxValuePtr GetItem(Integer AIndex) override { return fItems[CheckIndex(AIndex)]; }
  bool GetSorted() override { return fSorted; }
  TDuplicates GetDuplicates() override { return fDuplicates; }
  void SetItem(Integer AIndex, const INxValuePtr& AValue) override { fItems[CheckIndex(AIndex)] = AValue; }
  // Switching sorting on orders the present items at once, since BinarySearch depends on it;
  // duplicates already there stay. Switching it off leaves the order as it is.
  void SetSorted(bool AValue) override {
    if (AValue == fSorted) return;
    fSorted = AValue;
    if (fSorted) Sort();
  }
  void SetDuplicates(TDuplicates AValue) override { fDuplicates = AValue; }

  // The value is added while it still holds its type's zero. In a sorted list with dupIgnore that
  // already has an equal item, the returned value is therefore not part of the list.
  INxValuePtr Add(TNxValueType ADataType) override {
    auto value = NewValue(ADataType);
    Add(value);
    return value;
  }
  void Add(const INxValuePtr& AItem) override {
    Require(AItem != nullptr);
    Integer index = GetCount();
    // The duplicates setting matters only while the list is sorted; an unsorted list appends
    // without looking. On a match, dupIgnore drops the item silently, dupError throws, and
    // otherwise the item goes in front of its equals.
    if (fSorted) {
      bool found = false;
      index = BinarySearch(AItem, found);
      if (found) {
        if (fDuplicates == dupIgnore) return;
        if (fDuplicates == dupError) throw Exception(Format(SDuplicateValue, {AItem->GetAsString()}));
      }
    }
    InsertAt(AItem, index);
  }
  void Add(Integer AValue) override { Add(NewIntegerValue(AValue)); }
  void Add(double AValue) override { Add(NewFloatValue(AValue)); }
  void Add(bool AValue) override { Add(NewBooleanValue(AValue)); }
  void Add(const String& AValue) override { Add(NewStringValue(AValue)); }
  void Add(const TGUID& AValue) override { Add(NewGUIDValue(AValue)); }
  void Add(const INxValueListPtr& AValue) override { Add(NewListValue(AValue)); }

  INxValuePtr Insert(TNxValueType ADataType, Integer AIndex) override {
    Require(!fSorted);
    auto value = NewValue(ADataType);
    Insert(value, AIndex);
    return value;
  }
  void Insert(const INxValuePtr& AItem, Integer AIndex) override {
    Require(!fSorted && AItem != nullptr);
    // An index equal to the count is valid and appends: with 3 items, 0 to 3 are accepted.
    if (AIndex < 0 || AIndex > GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
    InsertAt(AItem, AIndex);
  }
  void Insert(Integer AValue, Integer AIndex) override { Insert(NewIntegerValue(AValue), AIndex); }
  void Insert(double AValue, Integer AIndex) override { Insert(NewFloatValue(AValue), AIndex); }
  void Insert(bool AValue, Integer AIndex) override { Insert(NewBooleanValue(AValue), AIndex); }
  void Insert(const String& AValue, Integer AIndex) override { Insert(NewStringValue(AValue), AIndex); }
  void Insert(const TGUID& AValue, Integer AIndex) override { Insert(NewGUIDValue(AValue), AIndex); }
  void Insert(const INxValueListPtr& AValue, Integer AIndex) override { Insert(NewListValue(AValue), AIndex); }

  INxValuePtr Remove(Integer AIndex) override {
    // The local copy keeps the value alive after the erase and is handed to the caller. The list
    // also stops listening, so later changes to a removed value no longer reach it.
    INxValuePtr item = fItems[CheckIndex(AIndex)];
    item->RemoveListener(this);
    fItems.erase(fItems.begin() + AIndex);
    return item;
  }
  // Goes through Remove so that each value is detached from the list; values still held elsewhere
  // would otherwise keep reporting to it.
  void Clear() override {
    while (!fItems.empty()) Remove(0);
  }
  // Stable, so items that compare equal keep their relative order.
  void Sort() override {
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const INxValuePtr& A, const INxValuePtr& B) { return A->CompareWith(B) < 0; });
  }
  // Finds an item of equal content, not the same object, and returns -1 for null or no match. In a
  // sorted list the items do the comparing, otherwise the sought value does, so with mixed types
  // the conversion used depends on the mode.
  Integer IndexOf(const INxValuePtr& AValue) override {
    if (!AValue) return -1;
    if (fSorted) {
      bool found = false;
      const Integer index = BinarySearch(AValue, found);
      return found ? index : -1;
    }
    for (size_t i = 0; i < fItems.size(); ++i)
      if (AValue->CompareWith(fItems[i]) == 0) return static_cast<Integer>(i);
    return -1;
  }
  // Finds the first equal item, or the place to insert if there is none; the list must be in
  // order. A match does not end the search but moves hi below it to look for an earlier one. In 1,
  // 3, 3, 5 a search for 3 hits index 1, then rules out index 0 and returns 1 with AFound set. A
  // search for 4 returns 3 with AFound false.
  Integer BinarySearch(const INxValuePtr& AValue, bool& AFound) override {
    Integer lo = 0, hi = GetCount() - 1;
    AFound = false;
    while (lo <= hi) {
      const Integer mid = lo + (hi - lo) / 2;
      const Integer c = fItems[static_cast<size_t>(mid)]->CompareWith(AValue);
      if (c < 0) {
        lo = mid + 1;
      } else {
        if (c == 0) AFound = true;
        hi = mid - 1;
      }
    }
    return lo;
  }
  void Exchange(Integer AIndex1, Integer AIndex2) override {
    Require(!fSorted);
    std::swap(fItems[CheckIndex(AIndex1)], fItems[CheckIndex(AIndex2)]);
  }

  // Empties the list even when no strings are given. SaveToStrings, in contrast, adds to what the
  // target already holds.
  void LoadFromStrings(TStrings* AStrings) override {
    Clear();
    if (!AStrings) return;
    for (Integer i = 0; i < AStrings->Count(); ++i) Add(NewStringValue(AStrings->Get(i)));
  }
  void SaveToStrings(TStrings* AStrings) override {
    if (!AStrings) return;
    for (const auto& item : fItems) AStrings->Add(item->GetAsString());
  }

  void LoadFromXML(TNxXMLTree* AXML) override {
    Require(AXML != nullptr);
    // Taken before Clear, so a list that is nested too deeply is refused with its old content
    // intact.
    const auto guard = Nested();
    Clear();
    // Reading moves the tree's cursor to the children. Restoring it on success and on failure lets
    // a list inside a list work: the inner load returns to its own element, from where the outer
    // loop steps to the next sibling. Children are recognised by their type attribute; the element
    // name is not checked.
    AXML->PushBookmark();
    try {
      if (AXML->GoToFirstChildElement()) do {
          AddLoaded(StrToValueType(AXML->GetAttribute(u"type")), [&](const INxValuePtr& AItem) { AItem->LoadFromXML(AXML); });
        } while (AXML->GoToNextSiblingElement());
    } catch (...) {
      AXML->PopBookmark();
      throw;
    }
    AXML->PopBookmark();
  }
  void SaveToXML(TNxXMLTree* AXML) override {
    Require(AXML != nullptr);
    for (const auto& item : fItems) {
      // The cursor returns to the list's own element after each item, so the next one becomes a
      // sibling and not a child of the last.
      AXML->PushBookmark();
      AXML->NewChildElement(u"Item");
      AXML->SetAttribute(u"type", ValueTypeToStr(item->GetDataType()));
      item->SaveToXML(AXML);
      AXML->PopBookmark();
    }
  }
  void LoadFromTree(const INxDataTreeNodePtr& AData) override {
    const auto guard = Nested();
    Clear();
    // A missing node is taken as an empty list, whereas SaveToTree requires one.
    if (!AData) return;
    for (auto child = AData->GetFirstChild(); child; child = child->GetNext())
      AddLoaded(StrToValueType(child->ReadStringAttribute(u"type", u"")),
                [&](const INxValuePtr& AItem) { AItem->LoadFromTree(child); });
  }
  void SaveToTree(const INxDataTreeNodePtr& AData) override {
    Require(AData != nullptr);
    // Old children are removed first, so saving twice to the same node does not double the items.
    AData->DeleteChildren();
    for (const auto& item : fItems) {
      auto child = AData->AddChild(u"Value");
      child->WriteStringAttribute(u"type", ValueTypeToStr(item->GetDataType()), u"");
      item->SaveToTree(child);
    }
  }

  // Copies the items deeply and in order, but the new list is unsorted and has the default
  // duplicates setting whatever this list uses.
  INxValueListPtr Clone() override {
    auto clone = NewValueList();
    for (const auto& item : fItems) clone->Add(item->Clone());
    return clone;
  }
  // Fills this list with clones, so the two lists share no values. This list's own sorting and
  // duplicates settings stay in force, so a sorted one may reorder, drop or reject items.
  void Assign(const INxValueListPtr& AList) override {
    Clear();
    if (!AList) return;
    for (Integer i = 0; i < AList->GetCount(); ++i) Add(AList->GetItem(i)->Clone());
  }
  // The delimiter goes only between items: 1, 2, 3 with "; " gives "1; 2; 3", and an empty list
  // gives an empty string. Delimiters inside an item's text are not escaped.
  String AsString(const String& ADelimiter) override {
    String result;
    for (size_t i = 0; i < fItems.size(); ++i) {
      if (i > 0) result += ADelimiter;
      result += fItems[i]->GetAsString();
    }
    return result;
  }

  // Moves a changed item to its new place in a sorted list. If 1 in the list 1, 3, 5 becomes 4, it
  // is taken out, the search in 3, 5 gives index 1, and the list ends as 3, 4, 5. The duplicates
  // setting is not applied here, so a change can produce equal items.
  void Receive(const TIntfPtr<INxValueEvent>& AEvent) override {
    Require(AEvent != nullptr);
    if (AEvent->GetCode() != cChangedCode || !fSorted) return;
    const INxValuePtr value = AEvent->GetValue();
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i] == value) {
        // Has to happen before the search, which needs the remaining items in order; the changed
        // one may be out of place. The local reference keeps the value alive meanwhile.
        fItems.erase(fItems.begin() + static_cast<ptrdiff_t>(i));
        bool found = false;
        const Integer index = BinarySearch(value, found);
        fItems.insert(fItems.begin() + index, value);
        return;
      }
  }

 private:
  // A value read from outside is read whole before it is added, so a sorted list places it
  // by what it holds (a fresh value is still its type's zero, which the list may already have).
  template <class Load>
  void AddLoaded(TNxValueType ADataType, Load&& ALoad) {
    // While ALoad runs the list is not yet a listener, so the setters it calls cause no moves.
    auto item = NewValue(ADataType);
    ALoad(item);
    Add(item);
  }
  size_t CheckIndex(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<Integer>(fItems.size()))
      throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
    return static_cast<size_t>(AIndex);
  }
  // Shared last step of Add and Insert; AIndex is used unchecked, so callers must pass 0 to
  // GetCount(). Listening starts here, which is what later lets Receive follow the value's
  // changes.
  void InsertAt(const INxValuePtr& AItem, Integer AIndex) {
    fItems.insert(fItems.begin() + AIndex, AItem);
    AItem->AddListener(TIntfPtr<INxValueEventListener>(this));
  }

  std::vector<INxValuePtr> fItems;
  bool fSorted = false;
  TDuplicates fDuplicates = dupIgnore;
  // The number it points to has no meaning. Only ownership counts: this is the sole strong holder,
  // so resetting it expires the tokens given out.
  std::shared_ptr<int> fLife;
};

// --- unit functions --------------------------------------------------------------------------------

INxValuePtr NewValue(TNxValueType ADataType) {
  switch (ADataType) {
    case valInteger: return INxValuePtr(NxCreate<TNxIntegerValue>());
    case valFloat: return INxValuePtr(NxCreate<TNxFloatValue>());
    case valBoolean: return INxValuePtr(NxCreate<TNxBooleanValue>());
    case valString:
    case valTextData: return INxValuePtr(NxCreate<TNxStringValue>(ADataType));
    case valGUID: return INxValuePtr(NxCreate<TNxGUIDValue>());
    case valBinaryData: return INxValuePtr(NxCreate<TNxBinaryValue>());
    case valList: return INxValuePtr(NxCreate<TNxListValue>());
  }
  AssertFailed(SAssertionFailure, __FILE__, __LINE__);
}

INxValuePtr NewIntegerValue(Integer AValue) {
  auto v = NewValue(valInteger);
  v->SetAsInteger(AValue);
  return v;
}
INxValuePtr NewFloatValue(double AValue) {
  auto v = NewValue(valFloat);
  v->SetAsFloat(AValue);
  return v;
}
INxValuePtr NewBooleanValue(bool AValue) {
  auto v = NewValue(valBoolean);
  v->SetAsBoolean(AValue);
  return v;
}
INxValuePtr NewStringValue(const String& AValue) {
  auto v = NewValue(valString);
  v->SetAsString(AValue);
  return v;
}
INxValuePtr NewGUIDValue(const TGUID& AValue) {
  auto v = NewValue(valGUID);
  v->SetAsGUID(AValue);
  return v;
}
// The value adopts AValue itself and not a copy; null gives an empty list.
INxValuePtr NewListValue(const INxValueListPtr& AValue) {
  auto v = NewValue(valList);
  v->SetAsList(AValue);
  return v;
}
INxValueListPtr NewValueList() { return INxValueListPtr(NxCreate<TNxValueList>()); }

String ValueTypeToStr(TNxValueType ADataType) {
  Require(ADataType <= valList);
  return cTypeNames[ADataType];
}

// Reverses ValueTypeToStr without regard to case: "guid" matches index 4 and gives the type with
// that number. An unknown name is an assertion failure and not a default type, so a list load
// stops there.
TNxValueType StrToValueType(const String& AText) {
  for (Integer i = 0; i <= valList; ++i)
    if (AnsiSameText(AText, cTypeNames[i])) return static_cast<TNxValueType>(i);
  AssertFailed(SAssertionFailure, __FILE__, __LINE__);
}
