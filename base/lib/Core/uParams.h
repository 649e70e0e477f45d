// The typed parameter tree: every node is a TNxParameter with a name, a kind and,
// depending on its class, one typed value; every node can also hold member nodes.
// The tree streams itself as persistent objects (uPersistent), and the stream of a
// root TNxParameters is the driver's property blob, so the layout written by
// WriteData / WriteDataOnly and the class ids registered below are a stored format.
//
// Every node answers every typed property (AsString, AsInteger, ...); a property that
// its class does not serve raises NxError 9. Conversions never lose data silently: a
// value that does not fit the target raises NxError 12200, and copying between nodes
// of different classes goes through the typed value.
#pragma once

#include "base/lib/Core/uHierarchicalPersistent.h"
#include "platform/Classes.h"
#include "nx/zud/iZUDTypeCast.h"
#include "platform/Currency.h"

#include <memory>

enum TNxDataType : uint8_t {
  dtUnknown = 0,
  dtString,
  dtSmallint,
  dtInteger,
  dtWord,
  dtBoolean,
  dtFloat,
  dtCurrency,
  dtBCD,
  dtDate,
  dtTime,
  dtDateTime,
  dtBytes,
  dtVarBytes,
  dtAutoInc,
  dtBlob,
  dtMemo,
  dtGraphic,
  dtFmtMemo,
  dtTypedBinary,
  dtCursor,
  dtGuid,
  dtList,
  dtObject,
  dtInterface,
  dtInt64,
};
constexpr Integer cNxDataTypeCount = 26;

// A label carried and streamed with every node. A stored kind byte is kept as read.
enum TNxParamKind : uint8_t { pkUnknown = 0, pkInput, pkOutput, pkInputOutput, pkResult };
constexpr Integer cNxParamKindCount = 5;

enum TNxCompareKind : uint8_t { ckBasic = 0, ckAnsi, ckNormalized, ckStructure };

// Text tables indexed by the enumerations.
extern const char16_t* const DataTypeNames[cNxDataTypeCount];
extern const char16_t* const DataTypeCaptions[cNxDataTypeCount];
extern const char16_t* const ParamKindNames[cNxParamKindCount];
extern const char16_t* const ParamKindCaptions[cNxParamKindCount];

// Error codes and texts (NxError, severity esFatal).
constexpr Integer cNxErrNotSupported = 9;
constexpr Integer cNxErrParamAssign = 1301;
constexpr Integer cNxErrParamDataType = 1300;
constexpr Integer cNxErrParamRange = 12200;
extern const char16_t* const SNxNotSupported;         // "Funkcia nie je podporovaná"
extern const char16_t* const SNxParamAssign;          // "Chyba v priradení parametra"
extern const char16_t* const SNxParamDataType;        // "Nepodporovaný typ dát parametra"
extern const char16_t* const SNxParamInt64ToInteger;  // writing Int64 into an integer node
extern const char16_t* const SNxParamReadAsInteger;   // reading a 64-bit value as Integer
extern const char16_t* const SNxParamValueOutOfRange; // any other value that does not fit
extern const char16_t* const SNxNotValidParameter;    // "NotValidParameter"

class TNxParameter;
class TNxParameters;
using TNxParameterClass = TNxPersistentClass;

// Declares the class's virtual constructor CreateSame (a new empty node of the same
// class) and that the class moves all of its content in ExchangeContent (its value
// through ExchangeValue). A descendant that adds fields declares it again.
#define NX_PARAMETER_CLASS(T)                                                                  \
 public:                                                                                       \
  TNxParameter* CreateSame() const override { return NxCreate<T>(); }                         \
  const std::type_info* ContentExchangeClass() const override { return &typeid(T); }          \
                                                                                               \
 private:

class TNxParameter : public TNxHierarchicalPersistent {
 public:
  TNxParameter() = default;
  // A new node of class T with that name and kind pkUnknown.
  template <class T>
  static T* CreateParam(const String& AName) {
    T* p = NxCreate<T>();
    p->FName = AName;
    return p;
  }
  // A new empty node of this node's class.
  virtual TNxParameter* CreateSame() const { return NxCreate<TNxParameter>(); }
  const std::type_info* ContentExchangeClass() const override { return &typeid(TNxParameter); }
  TNxParameter* CreateSameParam(const String& AName) const;
  // The node of the class that serves the data type; NxError 1300 for dtUnknown,
  // dtBCD and dtAutoInc.
  static TNxParameter* CreateFromDataType(TNxDataType ADataType, const String& AName);
  // A node of a registered parameter class.
  static TNxParameter* CreateFromClass(const TNxParameterClass& AClass, const String& AName);

  const String& Name() const { return FName; }
  void SetName(const String& AValue) { FName = AValue; }
  TNxParamKind Kind() const { return FKind; }
  void SetKind(TNxParamKind AValue) { FKind = AValue; }
  // Name with caption: "name=caption".
  String ParamNameCap() const;
  void SetParamNameCap(const String& AValue);
  String Caption() const;
  void SetCaption(const String& AValue);

  virtual Integer DataSize() const { return 0; }
  virtual TNxDataType DataType() const { return dtUnknown; }

  // Typed properties; the base serves none (NxError 9).
  virtual bool GetAsBoolean() const;
  virtual Currency GetAsCurrency() const;
  virtual TDateTime GetAsDateTime() const;
  virtual double GetAsFloat() const;
  virtual TGUID GetAsGuid() const;
  virtual Integer GetAsInteger() const;
  virtual Int64 GetAsInt64() const;
  virtual String GetAsString() const;
  virtual Variant GetAsVariant() const;
  virtual String GetAsHex() const;
  virtual TObject* GetAsObject() const;
  virtual TIntfPtr<IInterface> GetAsInterface() const;
  virtual void SetAsBoolean(bool AValue);
  virtual void SetAsCurrency(Currency AValue);
  virtual void SetAsDateTime(TDateTime AValue);
  virtual void SetAsFloat(double AValue);
  virtual void SetAsGuid(const TGUID& AValue);
  virtual void SetAsInteger(Integer AValue);
  virtual void SetAsInt64(Int64 AValue);
  virtual void SetAsString(const String& AValue);
  virtual void SetAsVariant(const Variant& AValue);
  virtual void SetAsHex(const String& AValue);
  virtual void SetAsObject(TObject* AValue);
  virtual void SetAsInterface(const TIntfPtr<IInterface>& AValue);
  virtual String GetAsNormalizedString() const { return GetAsString(); }
  virtual void SetAsNormalizedString(const String& AValue) { SetAsString(AValue); }
  virtual TBytes GetAsBytes() const;
  virtual void SetAsBytes(const TBytes& AValue);

  // Members.
  TNxParameter* Params(Integer Index) const;
  TNxParameters* AsList();
  template <class T>
  T* New(const String& AName) {
    T* p = CreateParam<T>(AName);
    Add(p);
    return p;
  }
  TNxParameter* New(const TNxParameterClass& AClass, const String& AName);
  TNxParameter* NewFromDataType(TNxDataType ADataType, const String& AName);
  // The first member of that name (a-z folded) and data type (dtBlob meaning the
  // class that serves it), else a new one.
  TNxParameter* GetOrCreateParam(TNxDataType ADataType, const String& AName);
  TNxParameter* ParamByName(const String& AName) const;
  TNxParameter* ParamByNameCap(const String& AName) const;
  Integer IndexOf(const TNxParameter* AParameter) const;
  Integer IndexOfName(const String& AParamName) const;
  bool ParamExist(const String& AName) const { return IndexOfName(AName) >= 0; }

  bool ParamAsBoolean(const String& AName, bool ADefault) const;
  Currency ParamAsCurrency(const String& AName, Currency ADefault) const;
  TDateTime ParamAsDateTime(const String& AName, TDateTime ADefault) const;
  double ParamAsFloat(const String& AName, double ADefault) const;
  TGUID ParamAsGUID(const String& AName, const TGUID& ADefault) const;
  Integer ParamAsInteger(const String& AName, Integer ADefault) const;
  Int64 ParamAsInt64(const String& AName, Int64 ADefault) const;
  String ParamAsString(const String& AName, const String& ADefault) const;
  Variant ParamAsVariant(const String& AName, const Variant& ADefault) const;
  TObject* ParamAsObject(const String& AName, TObject* ADefault) const;
  TIntfPtr<IInterface> ParamAsInterface(const String& AName, const TIntfPtr<IInterface>& ADefault) const;

  // Raw value access: GetData copies min(DataSize, ASize) bytes; SetData clears the
  // value and takes at most its fixed size.
  virtual void GetData(void* AData, Integer ASize) const {}
  virtual void SetData(const void* AData, Integer ASize) {}
  TBytes DataBytes() const;

  // Streaming.
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  virtual void ReadDataOnly(TNxReader* Reader) {}
  virtual void WriteDataOnly(TNxWriter* Writer) {}
  void SaveToFile(const String& AName);
  void LoadFromFile(const String& AName);
  void ExchangeContent(TNxPersistent& AOther) override;

  // Copying and comparison.
  void Assign(TNxPersistent* Source) override;
  TNxParameter* Clone() const;
  bool IsSame(const TNxParameter* AParam, TNxCompareKind ACompareKind) const;
  virtual bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const;
  bool IsSameMembers(const TNxParameter* AParam, TNxCompareKind ACompareKind) const;

  // Texts.
  String Text() const;
  String TotalText() const;
  String GetAsSQLString() const;
  // Folds the node into a running lookup3 hash.
  virtual void UpdateHash(uint32_t& Hash) const;

 protected:
  [[noreturn]] void NotSupported() const;
  // Copies the value of a node of another class through the typed value.
  virtual void AssignValue(const TNxParameter* Source) {}
  // Exchanges the value with a node of the same class.
  virtual void ExchangeValue(TNxParameter& AOther) {}
  virtual void HashValue(uint32_t& Hash) const {}

  String FName;
  TNxParamKind FKind = pkUnknown;

  friend class TNxParameters;
};

class TNxParameters;

class TNxParametersEnumerator : public TObject {
 public:
  explicit TNxParametersEnumerator(const TNxParameter* AList) : fList(AList) {}
  bool MoveNext();
  TNxParameter* Current() const { return fList->Params(fIndex); }
  // The script bridge.
  NativeInt ToScriptingInstance() const { return TObjectHelper::ToScriptingInstance(this); }
  NativeInt NxToNativeInt() const { return TObjectHelper::NxToNativeInt(this); }
  void* ToPointer() const { return TObjectHelper::ToPointer(this); }
  Variant ToARCScriptingInstance() { return TObjectHelper::ToARCScriptingInstance(this); }
  Variant ToARCScriptingInstance(const TARCFreeProc& AFreeProc) {
    return TObjectHelper::ToARCScriptingInstance(this, AFreeProc);
  }

 private:
  Integer fIndex = -1;
  const TNxParameter* fList;
};

class TNxParameters : public TNxParameter {
  NX_PARAMETER_CLASS(TNxParameters)
 public:
  class INxFastFind : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{A5257650-05E8-4DD0-AFF1-DADB1F0C47B4}");
    virtual bool TryFind(const String& AName, TNxParameter*& AParam) = 0;
  };

  TNxDataType DataType() const override { return dtList; }
  TNxParameters* Clone() const;

  TNxParameter* FindParamRecursive(const String& AName, Integer AOrder) const;
  TIntfPtr<INxFastFind> FastFind() const;
  std::unique_ptr<TNxParametersEnumerator> GetEnumerator() const;
  void ChangeValues(const TNxParameters* AValues);
  bool DeleteByName(const String& AName);
  bool IsSameStructure(const TNxParameters* AParams, bool AByName) const;
  String ShowValues() const;

  // The rows form: a list of rows, each a list of column nodes, written as groups of
  // equally structured rows.
  void SaveRowsToStream(TStream* AStream);
  void LoadRowsFromStream(TStream* AStream);
  // A switch byte (1 rows form, 0 object stream) and that form.
  void SaveToSuperStream(TStream* AStream);
  void LoadFromSuperStream(TStream* AStream);
};

// An owning list of parameter trees.
using TNxParametersList = TObjectList;

class TNxStringParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxStringParameter)
 public:
  TNxDataType DataType() const override { return dtString; }
  Integer DataSize() const override { return static_cast<Integer>(FValue.size() * 2); }
  void ClearData() override { FValue.clear(); }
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
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  String FValue;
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

class TNxMemoParameter : public TNxCustomMemoParameter {
  NX_PARAMETER_CLASS(TNxMemoParameter)
 public:
  TNxDataType DataType() const override { return dtMemo; }
};

class TNxFmtMemoParameter : public TNxCustomMemoParameter {
  NX_PARAMETER_CLASS(TNxFmtMemoParameter)
 public:
  TNxDataType DataType() const override { return dtFmtMemo; }
};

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

class TNxWordParameter : public TNxIntegerParameter {
  NX_PARAMETER_CLASS(TNxWordParameter)
 public:
  TNxDataType DataType() const override { return dtWord; }
};

class TNxSmallIntParameter : public TNxIntegerParameter {
  NX_PARAMETER_CLASS(TNxSmallIntParameter)
 public:
  TNxDataType DataType() const override { return dtSmallint; }
};

class TNxInt64Parameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxInt64Parameter)
 public:
  TNxDataType DataType() const override { return dtInt64; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = 0; }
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
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsInt64(Source->GetAsInt64()); }
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  Int64 FValue = 0;
};

// The common double cell of float and date-time nodes.
class TNxDoubleValueParameter : public TNxParameters {
 public:
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = 0; }
  double GetAsFloat() const override { return FValue; }
  void SetAsFloat(double AValue) override { FValue = AValue; }
  TDateTime GetAsDateTime() const override { return FValue; }
  void SetAsDateTime(TDateTime AValue) override { FValue = AValue; }
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer AValue) override { FValue = AValue; }
  String GetAsNormalizedString() const override;
  void SetAsNormalizedString(const String& AValue) override;
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;

 protected:
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  double FValue = 0;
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

class TNxDateTimeParameter : public TNxDoubleValueParameter {
  NX_PARAMETER_CLASS(TNxDateTimeParameter)
 public:
  TNxDataType DataType() const override { return dtDateTime; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant::FromDate(FValue); }
  void SetAsVariant(const Variant& AValue) override { FValue = AValue.AsDouble(); }
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsDateTime(Source->GetAsDateTime()); }
};

class TNxDateParameter : public TNxDateTimeParameter {
  NX_PARAMETER_CLASS(TNxDateParameter)
 public:
  TNxDataType DataType() const override { return dtDate; }
};

class TNxTimeParameter : public TNxDateTimeParameter {
  NX_PARAMETER_CLASS(TNxTimeParameter)
 public:
  TNxDataType DataType() const override { return dtTime; }
};

class TNxCurrencyParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxCurrencyParameter)
 public:
  TNxDataType DataType() const override { return dtCurrency; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = Currency{}; }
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
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsCurrency(Source->GetAsCurrency()); }
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  Currency FValue;
};

class TNxBooleanParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxBooleanParameter)
 public:
  TNxDataType DataType() const override { return dtBoolean; }
  Integer DataSize() const override { return 1; }
  void ClearData() override { FValue = false; }
  bool GetAsBoolean() const override { return FValue; }
  void SetAsBoolean(bool AValue) override { FValue = AValue; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(FValue); }
  void SetAsVariant(const Variant& AValue) override;
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override { FValue = Reader->ReadBoolean(); }
  void WriteDataOnly(TNxWriter* Writer) override { Writer->WriteBoolean(FValue); }

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsBoolean(Source->GetAsBoolean()); }
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  bool FValue = false;
};

class TNxGuidParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxGuidParameter)
 public:
  TNxDataType DataType() const override { return dtGuid; }
  Integer DataSize() const override { return 16; }
  void ClearData() override { FValue = TGUID{}; }
  TGUID GetAsGuid() const override { return FValue; }
  void SetAsGuid(const TGUID& AValue) override { FValue = AValue; }
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetAsVariant(const Variant& AValue) override;
  void GetData(void* AData, Integer ASize) const override;
  void SetData(const void* AData, Integer ASize) override;
  void ReadDataOnly(TNxReader* Reader) override;
  void WriteDataOnly(TNxWriter* Writer) override;

 protected:
  void AssignValue(const TNxParameter* Source) override { SetAsGuid(Source->GetAsGuid()); }
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  TGUID FValue;
};

class TNxRawParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxRawParameter)
 public:
  ~TNxRawParameter() override { ClearData(); }
  Integer DataSize() const override { return static_cast<Integer>(fValue.size()); }
  void ClearData() override { fValue.clear(); }
  TBytes GetAsBytes() const override { return fValue; }
  void SetAsBytes(const TBytes& AValue) override { fValue = AValue; }
  // The bytes in the national ANSI code page (1250).
  String GetAsString() const override;
  void SetAsString(const String& AValue) override;
  String GetAsHex() const override;
  void SetAsHex(const String& AValue) override;
  String GetAsNormalizedString() const override { return GetAsHex(); }
  void SetAsNormalizedString(const String& AValue) override { SetAsHex(AValue); }
  Variant GetAsVariant() const override { return Variant::FromBytes(fValue, 0); }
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
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  // Resizes to ASize and copies ASize bytes.
  void CopyData(const void* AData, Integer ASize);
  TBytes fValue;
};

class TNxBytesParameter : public TNxRawParameter {
  NX_PARAMETER_CLASS(TNxBytesParameter)
 public:
  TNxDataType DataType() const override { return dtBytes; }
  void SetData(const void* AData, Integer ASize) override { CopyData(AData, ASize); }
};

class TNxVarBytesParameter : public TNxRawParameter {
  NX_PARAMETER_CLASS(TNxVarBytesParameter)
 public:
  TNxDataType DataType() const override { return dtVarBytes; }
  void SetData(const void* AData, Integer ASize) override { CopyData(AData, ASize); }
};

class TNxGraphicParameter : public TNxVarBytesParameter {
  NX_PARAMETER_CLASS(TNxGraphicParameter)
 public:
  TNxDataType DataType() const override { return dtGraphic; }
};

class TNxCursorParameter : public TNxVarBytesParameter {
  NX_PARAMETER_CLASS(TNxCursorParameter)
 public:
  TNxDataType DataType() const override { return dtCursor; }
};

class TNxTypedBinaryParameter : public TNxBytesParameter {
  NX_PARAMETER_CLASS(TNxTypedBinaryParameter)
 public:
  TNxDataType DataType() const override { return dtTypedBinary; }
};

// Holds a typed reference to an object (not owned). Never streamed.
class TNxObjectParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxObjectParameter)
 public:
  TNxDataType DataType() const override { return dtObject; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = nullptr; }
  TObject* GetAsObject() const override { return FValue; }
  void SetAsObject(TObject* AValue) override { FValue = AValue; }
  // The class name of the object; empty without one.
  String GetAsString() const override;
  String GetAsNormalizedString() const override { return GetAsString(); }
  void SetAsNormalizedString(const String& AValue) override { NotSupported(); }
  // A counted script reference that does not free the object (empty without one).
  Variant GetAsVariant() const override;
  // Takes the object of a script reference variant; an empty or null variant clears;
  // any other variant raises NxError 9 (numbers are never taken as addresses).
  void SetAsVariant(const Variant& AValue) override;
  void GetData(void* AData, Integer ASize) const override { NotSupported(); }
  void SetData(const void* AData, Integer ASize) override { NotSupported(); }
  void ReadDataOnly(TNxReader* Reader) override { NotSupported(); }
  void WriteDataOnly(TNxWriter* Writer) override { NotSupported(); }
  void Assign(TNxPersistent* Source) override;
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const override;

 protected:
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  TObject* FValue = nullptr;
};

class TNxInterfaceParameter : public TNxParameters {
  NX_PARAMETER_CLASS(TNxInterfaceParameter)
 public:
  TNxDataType DataType() const override { return dtInterface; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = nullptr; }
  TIntfPtr<IInterface> GetAsInterface() const override { return FValue; }
  void SetAsInterface(const TIntfPtr<IInterface>& AValue) override { FValue = AValue; }
  String GetAsString() const override { return String(); }
  String GetAsNormalizedString() const override { return String(); }
  void SetAsNormalizedString(const String& AValue) override { NotSupported(); }
  void GetData(void* AData, Integer ASize) const override { NotSupported(); }
  void SetData(const void* AData, Integer ASize) override { NotSupported(); }
  void ReadDataOnly(TNxReader* Reader) override { NotSupported(); }
  void WriteDataOnly(TNxWriter* Writer) override { NotSupported(); }
  void Assign(TNxPersistent* Source) override;
  bool IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const override;

 protected:
  void ExchangeValue(TNxParameter& AOther) override;
  void HashValue(uint32_t& Hash) const override;
  TIntfPtr<IInterface> FValue;
};

// Helpers for variants and variant arrays.
class CFxVariant {
 public:
  CFxVariant() = delete;
  // Null when AParams is not an array; else a zero-based array of its elements
  // without the first one.
  static Variant DeleteFirstFromArray(const Variant& AParams);
  // A zero-based array of AValue followed by the elements of AParams (when an array).
  static Variant InsertIntoArray(const Variant& AParams, const Variant& AValue);
  // "[e1,e2,...]" for an array of variants; else the variant's text.
  static String VariantToString(const Variant& AVariant);
  // Converts AVariant to the variant type of the data type (unless dtUnknown), then
  // parses AData by the variant's type into it; false when either step fails or the
  // variant's type takes no text.
  static bool StrToVar(const String& AData, Variant& AVariant, TNxDataType ADataType);
  // Builds a zero-based array of variants.
  static Variant ArrayOf(const std::vector<Variant>& AItems);
  // The elements of an array variant (byte arrays give integer variants).
  static std::vector<Variant> ArrayElements(const Variant& AArray);
};

// Unit helpers.
bool IsSameParams(const TNxParameter* A, const TNxParameter* B);
// Clears AList and adds the AsString of every member of AParams.
void ParamValuesToStrings(const TNxParameter* AParams, TStrings* AList);
// Adds a text member for every "name=value" line (value of the first line of that name).
void StringsToParams(const TStrings* AStrings, TNxParameter* AParams);
// Bob Jenkins' lookup3 byte hash (hashlittle) with AInitVal as the initial value.
uint32_t NxHashLittle(const void* AKey, size_t ALength, uint32_t AInitVal);
