// The typed parameter tree: every node is a TNxParameter with a name, a kind and,
// depending on its class, one typed value; every node can also hold member nodes.
// The tree streams itself as persistent objects (uPersistent), and the stream of a
// root TNxParameters is the driver's property blob, so the layout written by
// WriteData / WriteDataOnly and the class ids registered below are a stored format.
//
// Every node answers every typed property (AsString, AsInteger, ...); a property that
// its class does not serve raises NxError 9. Conversions never lose data silently: a
// value that does not fit the target raises NxError 12200, and copying between nodes
// of different classes goes through the typed value. The nodes that hold a value are
// in uParamValues.
#pragma once

#include "base/lib/Core/data/uHierarchicalPersistent.h"
#include "platform/classes/Classes.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OwnedPtr.h"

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
    TOwnedPtr<T> p(NxCreate<T>());
    p->FName = AName;
    return p.release();
  }
  // Adds a member just made; one that cannot be added (out of memory) is freed.
  template <class T>
  T* AddNew(T* p) {
    TOwnedPtr<T> owned(p);
    Add(p);
    return owned.release();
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
    return AddNew(CreateParam<T>(AName));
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

// The typed value nodes (TNxStringParameter ... TNxInterfaceParameter).
#include "base/lib/Core/data/uParamValues.h"
