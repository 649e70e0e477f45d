// The typed value nodes of the parameter tree (uParams): every class holds one value of
// its type beside the member nodes it inherits from TNxParameters. The value cell, its
// clearing and its exchange come from one template; the fixed-size values also take
// their raw bytes, their hash and (unless the class streams otherwise) their stream form
// from the little-endian bytes of the value. The stream forms are a stored format.
#pragma once

#include "base/lib/Core/data/uParams.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace nx_params {

// Copies min(ASize, ASourceSize) bytes to AData (nothing for nil or sizes below 1).
void PutBytes(void* AData, Integer ASize, const void* ASource, Integer ASourceSize);
// Folds the text's UTF-16LE bytes into a running lookup3 hash.
void HashText(uint32_t& Hash, StringView AText);
// NxError 1301: a node cannot take the value of the other.
[[noreturn]] void RaiseAssign();
// What a reference node hashes: the address of the object or interface.
Int64 IdentityOf(TObject* AValue);
Int64 IdentityOf(const TIntfPtr<IInterface>& AValue);

// The little-endian bytes of a fixed-size value.
template <class V>
struct TValueBytes;
template <>
struct TValueBytes<Int64> {
  static constexpr Integer Size = 8;
  static void Put(Int64 v, Byte* b) {
    for (int i = 0; i < 8; ++i) b[i] = static_cast<Byte>(uint64_t(v) >> (8 * i));
  }
  static Int64 Take(const Byte* b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(b[i]) << (8 * i);
    return static_cast<Int64>(v);
  }
};
template <>
struct TValueBytes<double> {
  static constexpr Integer Size = 8;
  static void Put(double v, Byte* b) { TValueBytes<Int64>::Put(static_cast<Int64>(std::bit_cast<uint64_t>(v)), b); }
  static double Take(const Byte* b) { return std::bit_cast<double>(static_cast<uint64_t>(TValueBytes<Int64>::Take(b))); }
};
template <>
struct TValueBytes<Currency> {
  static constexpr Integer Size = 8;
  static void Put(Currency v, Byte* b) { TValueBytes<Int64>::Put(v.Scaled, b); }
  static Currency Take(const Byte* b) { return Currency::FromScaled(TValueBytes<Int64>::Take(b)); }
};
template <>
struct TValueBytes<bool> {
  static constexpr Integer Size = 1;
  static void Put(bool v, Byte* b) { b[0] = v ? 1 : 0; }
  static bool Take(const Byte* b) { return b[0] != 0; }
};
template <>
struct TValueBytes<TGUID> {
  static constexpr Integer Size = 16;
  static void Put(const TGUID& v, Byte* b) {
    auto bytes = v.ToBytes();
    std::copy(bytes.begin(), bytes.end(), b);
  }
  static TGUID Take(const Byte* b) { return TGUID::FromBytes(b); }
};

}  // namespace nx_params

// A node with one value of type V in FValue: cleared to V{} and exchanged with a node
// of the same class.
template <class V>
class TNxValueParameter : public TNxParameters {
 public:
  void ClearData() override { FValue = V{}; }

 protected:
  void ExchangeValue(TNxParameter& AOther) override {
    using std::swap;
    swap(FValue, dynamic_cast<TNxValueParameter&>(AOther).FValue);
  }
  V FValue{};
};

// A node with one fixed-size value: its raw data, its hash and its default stream form
// are the value's little-endian bytes.
template <class V>
class TNxFixedValueParameter : public TNxValueParameter<V> {
  using Bytes = nx_params::TValueBytes<V>;

 public:
  Integer DataSize() const override { return Bytes::Size; }
  void GetData(void* AData, Integer ASize) const override {
    Byte b[Bytes::Size];
    Bytes::Put(this->FValue, b);
    nx_params::PutBytes(AData, ASize, b, Bytes::Size);
  }
  // Takes at most the value's size; missing bytes count as zero.
  void SetData(const void* AData, Integer ASize) override {
    this->ClearData();
    Byte b[Bytes::Size] = {};
    nx_params::PutBytes(b, Bytes::Size, AData, ASize);
    this->FValue = Bytes::Take(b);
  }
  void ReadDataOnly(TNxReader* Reader) override {
    Byte b[Bytes::Size];
    Reader->Read(b, Bytes::Size);
    this->FValue = Bytes::Take(b);
  }
  void WriteDataOnly(TNxWriter* Writer) override {
    Byte b[Bytes::Size];
    Bytes::Put(this->FValue, b);
    Writer->Write(b, Bytes::Size);
  }

 protected:
  void HashValue(uint32_t& Hash) const override {
    Byte b[Bytes::Size];
    Bytes::Put(this->FValue, b);
    Hash = NxHashLittle(b, Bytes::Size, Hash);
  }
};

// A node of its base's value that only answers another data type (Self: the class
// itself).
template <class Self, class TBase, TNxDataType ADataType>
class TNxDataTypeParameter : public TBase {
 public:
  TNxParameter* CreateSame() const override { return NxCreate<Self>(); }
  const std::type_info* ContentExchangeClass() const override { return &typeid(Self); }
  TNxDataType DataType() const override { return ADataType; }
};

class TNxStringParameter : public TNxValueParameter<String> {
  NX_PARAMETER_CLASS(TNxStringParameter)
 public:
  TNxDataType DataType() const override { return dtString; }
  Integer DataSize() const override { return static_cast<Integer>(FValue.size() * 2); }
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool AValue) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency AValue) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime AValue) override;
  double GetAsFloat() const override;
  void SetAsFloat(double AValue) override;
  TGUID GetAsGuid() const override;
  void SetAsGuid(const TGUID& AValue) override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override;
  Int64 GetAsInt64() const override;
  String GetAsString() const override { return FValue; }
  void SetAsString(const String& AValue) override { FValue = AValue; }
  Variant GetAsVariant() const override { return Variant(FValue); }
  void SetAsVariant(const Variant& AValue) override;
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsString(Source->GetAsString()); }
  void HashValue(uint32_t& Hash) const override;
};

class TNxCustomMemoParameter : public TNxStringParameter {
  NX_PARAMETER_CLASS(TNxCustomMemoParameter)
 public:
  // The whole stream as UTF-16LE text (an odd last byte is dropped).
  void LoadDataFromStream(TStream* AStream);
  // The text's UTF-16LE bytes from position 0; the stream is cut behind them.
  void SaveDataToStream(TStream* AStream);
  void LoadDataFromFile(const String& AFileName);
  void SaveDataToFile(const String& AFileName);
};

class TNxMemoParameter : public TNxDataTypeParameter<TNxMemoParameter, TNxCustomMemoParameter, dtMemo> {};
class TNxFmtMemoParameter : public TNxDataTypeParameter<TNxFmtMemoParameter, TNxCustomMemoParameter, dtFmtMemo> {};

class TNxIntegerParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxIntegerParameter)
 public:
  TNxDataType DataType() const override { return dtInteger; }
  Integer DataSize() const override { return 4; }
  void ClearData() override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override;
  Int64 GetAsInt64() const override;
  void SetAsInt64(Int64 AValue) override;
  Int64 GetAsFullInt64() const { return FValue64; }
  void SetAsFullInt64(Int64 AValue);
  bool IsFullInt64() const { return FIsFullInt64; }
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency AValue) override;
  double GetAsFloat() const override;
  void SetAsFloat(double AValue) override;
  TDateTime GetAsDateTime() const override { return GetAsFloat(); }
  void SetAsDateTime(TDateTime AValue) override { SetAsFloat(AValue); }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override;
  void SetAsVariant(const Variant& AValue) override;
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override;
  // A full 64-bit value outside the 32-bit range cannot be stored (NxError 12200).
  void WriteDataOnly(TNxWriter* Writer) override;
  // Integer nodes compare their whole values (a full 64-bit value included).
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const override;

 protected:
  void AssignValue(const TNxParameter* Source) override;
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  // The 32-bit view; a full 64-bit value outside the range raises 12200.
  Integer Value32(const char16_t* AMethod) const;
  Int64 FValue64 = 0;  // one cell: the 32-bit view is its low half
  bool FIsFullInt64 = false;
};

class TNxWordParameter : public TNxDataTypeParameter<TNxWordParameter, TNxIntegerParameter, dtWord> {};
class TNxSmallIntParameter : public TNxDataTypeParameter<TNxSmallIntParameter, TNxIntegerParameter, dtSmallint> {};

class TNxInt64Parameter : public TNxFixedValueParameter<Int64> {
  NX_PARAMETER_CLASS(TNxInt64Parameter)
 public:
  TNxDataType DataType() const override { return dtInt64; }
  Int64 GetAsInt64() const override { return FValue; }
  void SetAsInt64(Int64 AValue) override { FValue = AValue; }
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override { FValue = AValue; }
  double GetAsFloat() const override { return static_cast<double>(FValue); }
  void SetAsFloat(double AValue) override;
  TDateTime GetAsDateTime() const override { return GetAsFloat(); }
  void SetAsDateTime(TDateTime AValue) override { SetAsFloat(AValue); }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(static_cast<int64_t>(FValue)); }
  void SetAsVariant(const Variant& AValue) override { FValue = AValue.AsInt64(); }
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsInt64(Source->GetAsInt64()); }
};

// The common double cell of float and date-time nodes.
class TNxDoubleValueParameter : public TNxFixedValueParameter<double> {
 public:
  double GetAsFloat() const override { return FValue; }
  void SetAsFloat(double AValue) override { FValue = AValue; }
  TDateTime GetAsDateTime() const override { return FValue; }
  void SetAsDateTime(TDateTime AValue) override { FValue = AValue; }
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override { FValue = AValue; }
  String GetAsNormalizedString() const override;
  void SetAsNormalizedString(const String& AValue) override;
};

class TNxFloatParameter : public TNxDoubleValueParameter {
  NX_PARAMETER_CLASS(TNxFloatParameter)
 public:
  TNxDataType DataType() const override { return dtFloat; }
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency AValue) override;
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(FValue); }
  void SetAsVariant(const Variant& AValue) override { FValue = AValue.AsDouble(); }
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsFloat(Source->GetAsFloat()); }
};

// Streams the eight bytes of its double.
class TNxDateTimeParameter : public TNxDoubleValueParameter {
  NX_PARAMETER_CLASS(TNxDateTimeParameter)
 public:
  TNxDataType DataType() const override { return dtDateTime; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant::FromDate(FValue); }
  void SetAsVariant(const Variant& AValue) override { FValue = AValue.AsDouble(); }

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsDateTime(Source->GetAsDateTime()); }
};

class TNxDateParameter : public TNxDataTypeParameter<TNxDateParameter, TNxDateTimeParameter, dtDate> {};
class TNxTimeParameter : public TNxDataTypeParameter<TNxTimeParameter, TNxDateTimeParameter, dtTime> {};

// Streams the eight bytes of its scaled value.
class TNxCurrencyParameter : public TNxFixedValueParameter<Currency> {
  NX_PARAMETER_CLASS(TNxCurrencyParameter)
 public:
  TNxDataType DataType() const override { return dtCurrency; }
  Currency GetAsCurrency() const override { return FValue; }
  void SetAsCurrency(Currency AValue) override { FValue = AValue; }
  double GetAsFloat() const override { return FValue.ToDouble(); }
  void SetAsFloat(double AValue) override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override { FValue.Scaled = Int64(AValue) * Currency::Scale; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  String GetAsNormalizedString() const override;
  void SetAsNormalizedString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant::FromCurrency(FValue.ToDouble()); }
  void SetAsVariant(const Variant& AValue) override { SetAsFloat(AValue.AsDouble()); }

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsCurrency(Source->GetAsCurrency()); }
};

class TNxBooleanParameter : public TNxFixedValueParameter<bool> {
  NX_PARAMETER_CLASS(TNxBooleanParameter)
 public:
  TNxDataType DataType() const override { return dtBoolean; }
  bool GetAsBoolean() const override { return FValue; }
  void SetAsBoolean(bool AValue) override { FValue = AValue; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(FValue); }
  void SetAsVariant(const Variant& AValue) override;
  void ReadDataOnly(TNxReader* Reader) override { FValue = Reader->ReadBoolean(); }
  void WriteDataOnly(TNxWriter* Writer) override { Writer->WriteBoolean(FValue); }

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsBoolean(Source->GetAsBoolean()); }
};

// Streams the sixteen bytes of its GUID.
class TNxGuidParameter : public TNxFixedValueParameter<TGUID> {
  NX_PARAMETER_CLASS(TNxGuidParameter)
 public:
  TNxDataType DataType() const override { return dtGuid; }
  TGUID GetAsGuid() const override { return FValue; }
  void SetAsGuid(const TGUID& AValue) override { FValue = AValue; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetAsVariant(const Variant& AValue) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsGuid(Source->GetAsGuid()); }
};

class TNxRawParameter : public TNxValueParameter<TBytes> {
  NX_PARAMETER_CLASS(TNxRawParameter)
 public:
  Integer DataSize() const override { return static_cast<Integer>(FValue.size()); }
  TBytes GetAsBytes() const override { return FValue; }
  void SetAsBytes(const TBytes& AValue) override { FValue = AValue; }
  // The bytes in the national ANSI code page (1250).
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  String GetAsHex() const override;
  void SetAsHex(const String& AValue) override;
  String GetAsNormalizedString() const override { return GetAsHex(); }
  void SetAsNormalizedString(const String& AValue) override { SetAsHex(AValue); }
  Variant GetAsVariant() const override { return Variant::FromBytes(FValue, 0); }
  void SetAsVariant(const Variant& AValue) override;
  virtual void SetDataSize(Integer ASize);
  void GetData(void* AData, Integer ASize) const override;
  void LoadDataFromStream(TStream* AStream);
  void SaveDataToStream(TStream* AStream);
  void LoadDataFromFile(const String& AFileName);
  void SaveDataToFile(const String& AFileName);
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsBytes(Source->GetAsBytes()); }
  void HashValue(uint32_t& Hash) const override;
  // Resizes to ASize and copies ASize bytes.
  void CopyData(const void* AData, Integer ASize);
};

// The byte nodes whose raw data replaces the whole value.
template <class Self, class TBase, TNxDataType ADataType>
class TNxBytesDataParameter : public TNxDataTypeParameter<Self, TBase, ADataType> {
 public:
  void SetData(const void* AData, Integer ASize) override { this->CopyData(AData, ASize); }
};

class TNxBytesParameter : public TNxBytesDataParameter<TNxBytesParameter, TNxRawParameter, dtBytes> {};
class TNxVarBytesParameter : public TNxBytesDataParameter<TNxVarBytesParameter, TNxRawParameter, dtVarBytes> {};
class TNxGraphicParameter : public TNxDataTypeParameter<TNxGraphicParameter, TNxVarBytesParameter, dtGraphic> {};
class TNxCursorParameter : public TNxDataTypeParameter<TNxCursorParameter, TNxVarBytesParameter, dtCursor> {};
class TNxTypedBinaryParameter
    : public TNxDataTypeParameter<TNxTypedBinaryParameter, TNxBytesParameter, dtTypedBinary> {};

// A node that holds a reference (not owned) and compares and hashes by identity. Never
// streamed, no raw data, no normalized text; assigned only from a node of its class.
template <class V>
class TNxReferenceParameter : public TNxValueParameter<V> {
 public:
  Integer DataSize() const override { return 8; }
  void SetAsNormalizedString(const String&) override { this->NotSupported(); }
  void GetData(void*, Integer) const override { this->NotSupported(); }
  void SetData(const void*, Integer) override { this->NotSupported(); }
  void ReadDataOnly(TNxReader*) override { this->NotSupported(); }
  void WriteDataOnly(TNxWriter*) override { this->NotSupported(); }
  void Assign(TNxPersistent* Source) override {
    if (!Source) {
      this->ClearData();
      return;
    }
    auto* src = dynamic_cast<TNxReferenceParameter*>(Source);
    if (!src) nx_params::RaiseAssign();
    this->FValue = src->FValue;
    this->FKind = src->FKind;
    this->FName = src->FName;
  }
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind) const override {
    auto* o = dynamic_cast<const TNxReferenceParameter*>(AParam);
    return o && o->FValue == this->FValue;
  }

 protected:
  void HashValue(uint32_t& Hash) const override {
    Byte b[8];
    nx_params::TValueBytes<Int64>::Put(nx_params::IdentityOf(this->FValue), b);
    Hash = NxHashLittle(b, 8, Hash);
  }
};

// Holds a typed reference to an object (not owned).
class TNxObjectParameter : public TNxReferenceParameter<TObject*> {
  NX_PARAMETER_CLASS(TNxObjectParameter)
 public:
  TNxDataType DataType() const override { return dtObject; }
  TObject* GetAsObject() const override { return FValue; }
  void SetAsObject(TObject* AValue) override { FValue = AValue; }
  // The class name of the object; empty without one.
  String GetAsString() const override { return FValue ? FValue->ClassName() : String(); }
  String GetAsNormalizedString() const override { return GetAsString(); }
  // A counted script reference that does not free the object (empty without one).
  Variant GetAsVariant() const override;
  // Takes the object of a script reference variant; an empty or null variant clears;
  // any other variant raises NxError 9 (numbers are never taken as addresses).
  void SetAsVariant(const Variant& AValue) override;
};

class TNxInterfaceParameter : public TNxReferenceParameter<TIntfPtr<IInterface>> {
  NX_PARAMETER_CLASS(TNxInterfaceParameter)
 public:
  TNxDataType DataType() const override { return dtInterface; }
  TIntfPtr<IInterface> GetAsInterface() const override { return FValue; }
  void SetAsInterface(const TIntfPtr<IInterface>& AValue) override { FValue = AValue; }
  String GetAsString() const override { return String(); }
  String GetAsNormalizedString() const override { return String(); }
};
