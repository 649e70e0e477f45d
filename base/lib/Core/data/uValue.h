// Typed values (integer, float, boolean, string, GUID, text data, binary data, list) that
// convert between kinds, compare, copy themselves, stream themselves and tell listeners
// when they change; value lists of them, optionally sorted, that keep their order when a
// value changes.
//
// Listener entries are weak references. A weak reference to an object that offers
// INxWeakTarget (every value list does) answers none once that object is gone, and a value
// list removes itself from all its values when it is destroyed, so a value that outlives
// its list never calls it. Other listeners must remove themselves before they end.
#pragma once

#include "base/lib/Core/data/uDataTree.h"
#include "base/lib/Core/data/uXMLTree.h"
#include "platform/classes/Classes.h"

#include <memory>
#include <vector>

enum TNxValueType : uint8_t {
  valInteger,
  valFloat,
  valBoolean,
  valString,
  valGUID,
  valTextData,
  valBinaryData,
  valList
};

class INxValue;
class INxValueList;
using INxValuePtr = TIntfPtr<INxValue>;
using INxValueListPtr = TIntfPtr<INxValueList>;

class INxValueEvent : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CCAE3B90-C943-4DF9-A290-AD4689D8A5A9}");
  virtual INxValuePtr GetValue() = 0;
  virtual Integer GetCode() = 0;
};

class INxValueEventListener : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9D035C77-4335-4DD5-B557-AE013A932D2E}");
  virtual void Receive(const TIntfPtr<INxValueEvent>& AEvent) = 0;
};

// An object that can tell weak references when it ends: the token expires with it.
class INxWeakTarget : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1F0B6E52-8C4D-4B8E-9C71-2E5AA3D1C6B4}");
  virtual std::weak_ptr<void> GetLifeToken() = 0;
};

class INxWeakRef : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9560373F-8FF5-48DE-95C9-86D581292D69}");
  // None once the object is known to be gone.
  virtual TIntfPtr<IInterface> GetObj() = 0;
  virtual void SetObj(const TIntfPtr<IInterface>& AObj) = 0;
};

class TNxWeakRef : public TInterfaced<TInterfacedObject, INxWeakRef> {
 public:
  explicit TNxWeakRef(const TIntfPtr<IInterface>& AObj) { SetObj(AObj); }
  TIntfPtr<IInterface> GetObj() override;
  void SetObj(const TIntfPtr<IInterface>& AObj) override;
  // Interfaces this object lacks are asked of the referred object, while it lives.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  // The referred object's identity, without touching it.
  const IInterface* Identity() const { return fObj; }

 private:
  IInterface* fObj = nullptr;
  std::weak_ptr<void> fLife;
  bool fTracked = false;
};

class INxValue : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{886101ED-3F53-405D-88B7-7A79D4FEC256}");
  virtual TNxValueType GetDataType() = 0;
  virtual Integer GetAsInteger() = 0;
  virtual double GetAsFloat() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual String GetAsString() = 0;
  virtual TGUID GetAsGUID() = 0;
  virtual INxValueListPtr GetAsList() = 0;
  virtual TBytes GetAsBinary() = 0;
  virtual void SetAsInteger(Integer AValue) = 0;
  virtual void SetAsFloat(double AValue) = 0;
  virtual void SetAsBoolean(bool AValue) = 0;
  virtual void SetAsString(const String& AValue) = 0;
  virtual void SetAsGUID(const TGUID& AValue) = 0;
  virtual void SetAsList(const INxValueListPtr& AValue) = 0;
  virtual void SetAsBinary(const TBytes& AValue) = 0;
  virtual Integer CompareWith(const INxValuePtr& AItem) = 0;
  virtual void ResetToDefaultValue() = 0;
  virtual bool HasDefaultValue() = 0;
  virtual INxValuePtr Clone() = 0;
  virtual void LoadFromStream(TStream* AStream) = 0;
  virtual void SaveToStream(TStream* AStream) = 0;
  virtual void LoadFromXML(TNxXMLTree* AXML) = 0;
  virtual void SaveToXML(TNxXMLTree* AXML) = 0;
  virtual void LoadFromTree(const INxDataTreeNodePtr& AData) = 0;
  virtual void SaveToTree(const INxDataTreeNodePtr& AData) = 0;
  virtual void AddListener(const TIntfPtr<INxValueEventListener>& AListener) = 0;
  // Every entry that refers to the listener goes; the listener is not touched otherwise.
  virtual void RemoveListener(INxValueEventListener* AListener) = 0;
};

class INxValueList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A60A4DAF-17BA-433E-8343-7068233F3D57}");
  virtual Integer GetCount() = 0;
  virtual INxValuePtr GetItem(Integer AIndex) = 0;
  virtual bool GetSorted() = 0;
  virtual TDuplicates GetDuplicates() = 0;
  virtual void SetItem(Integer AIndex, const INxValuePtr& AValue) = 0;
  virtual void SetSorted(bool AValue) = 0;
  virtual void SetDuplicates(TDuplicates AValue) = 0;
  virtual INxValuePtr Add(TNxValueType ADataType) = 0;
  virtual void Add(const INxValuePtr& AItem) = 0;
  virtual void Add(Integer AValue) = 0;
  virtual void Add(double AValue) = 0;
  virtual void Add(bool AValue) = 0;
  virtual void Add(const String& AValue) = 0;
  virtual void Add(const TGUID& AValue) = 0;
  virtual void Add(const INxValueListPtr& AValue) = 0;
  // A text literal is a string, not a Boolean.
  void Add(const char16_t* AValue) { Add(String(AValue)); }
  virtual INxValuePtr Insert(TNxValueType ADataType, Integer AIndex) = 0;
  virtual void Insert(const INxValuePtr& AItem, Integer AIndex) = 0;
  virtual void Insert(Integer AValue, Integer AIndex) = 0;
  virtual void Insert(double AValue, Integer AIndex) = 0;
  virtual void Insert(bool AValue, Integer AIndex) = 0;
  virtual void Insert(const String& AValue, Integer AIndex) = 0;
  virtual void Insert(const TGUID& AValue, Integer AIndex) = 0;
  virtual void Insert(const INxValueListPtr& AValue, Integer AIndex) = 0;
  void Insert(const char16_t* AValue, Integer AIndex) { Insert(String(AValue), AIndex); }
  virtual INxValuePtr Remove(Integer AIndex) = 0;
  virtual void Clear() = 0;
  virtual void Sort() = 0;
  virtual Integer IndexOf(const INxValuePtr& AValue) = 0;
  virtual Integer BinarySearch(const INxValuePtr& AValue, bool& AFound) = 0;
  virtual void Exchange(Integer AIndex1, Integer AIndex2) = 0;
  virtual void LoadFromStrings(TStrings* AStrings) = 0;
  virtual void SaveToStrings(TStrings* AStrings) = 0;
  virtual void LoadFromXML(TNxXMLTree* AXML) = 0;
  virtual void SaveToXML(TNxXMLTree* AXML) = 0;
  virtual void LoadFromTree(const INxDataTreeNodePtr& AData) = 0;
  virtual void SaveToTree(const INxDataTreeNodePtr& AData) = 0;
  virtual INxValueListPtr Clone() = 0;
  virtual void Assign(const INxValueListPtr& AList) = 0;
  virtual String AsString(const String& ADelimiter) = 0;
};

INxValuePtr NewValue(TNxValueType ADataType);
INxValuePtr NewIntegerValue(Integer AValue);
INxValuePtr NewFloatValue(double AValue);
INxValuePtr NewBooleanValue(bool AValue);
INxValuePtr NewStringValue(const String& AValue);
INxValuePtr NewGUIDValue(const TGUID& AValue);
INxValuePtr NewListValue(const INxValueListPtr& AValue);
INxValueListPtr NewValueList();
String ValueTypeToStr(TNxValueType ADataType);
// Unknown names fail an assertion.
TNxValueType StrToValueType(const String& AText);
TIntfPtr<INxWeakRef> NewWeakRef(const TIntfPtr<IInterface>& AObj);
