// Business keys: comparing key values by their key data type, the maps between data
// types and key data types, and key definitions (the chosen keys of a class by which
// collections and indexes sort and search).
#pragma once

#include "base/lib/Core/model/iBusinessKeys.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <memory>
#include <vector>

class TNxParameter;

class CfxBusinessKey {
 public:
  CfxBusinessKey() = delete;
  // Texts by the user's locale ignoring case (ktString), ASCII texts ignoring case
  // (ktASCIIString), integers (ktInteger) or floats (ktFloat, ktDateTime); a key that
  // is empty or no number counts as 0. ktUnknown and ktCurrency always give -1. The
  // text comparisons give what the underlying comparison gives, the others -1, 0, 1.
  static Integer Compare(TNxKeyDataType DataType, const String& Key1, const String& Key2);
  // As Compare, but an empty numeric or date key sorts after every other key, and
  // ktUnknown compares as text by the user's locale.
  static Integer CompareTakeIntoAccountKeyType(const String& AString1, const String& AString2,
                                               TNxKeyDataType DataType);
};

class CfxBusinessKeyTyped {
 public:
  CfxBusinessKeyTyped() = delete;
  static TNxKeyDataType KeyDataTypeFromDataType(TNxDataType DT);
  static TNxDataType DataTypeFromKeyDataType(TNxKeyDataType DT);
  // Texts and GUIDs as texts by the user's locale ignoring case; Booleans with true
  // before false (a text is true when its upper-case form followed by "," occurs in
  // "A,ANO,Y,YES,T,TRUE,1,+,"); the others by their key data type.
  static Integer Compare(TNxDataType ADataType, const String& AString1, const String& AString2);
  // -1 for a nil parameter, else Compare of its type and text with AString.
  static Integer CompareParameterWithString(TNxParameter* AParam, const String& AString);
};

// A list of key descriptors, each its own copy.
class TNxKeyDescriptions : public TObject {
 public:
  Integer Add(const TNxBusinessKeyDescRecord& AItem);
  void Clear() { fKeysList.clear(); }
  // Copies of the items of ASource (nil: just clears).
  void Assign(const TNxKeyDescriptions* ASource);
  void Assign(const TIntfPtr<INxKeysStructure>& ASource);
  // A copy of the item; an index outside the list raises EListError.
  TNxBusinessKeyDescRecord GetItem(Integer AIndex) const;
  Integer GetCount() const { return static_cast<Integer>(fKeysList.size()); }
  Integer Count() const { return GetCount(); }
  // The first key of the name (expression), ignoring case; -1 when none.
  Integer IndexOfName(const String& AKeyName) const;
  Integer IndexOfExpression(const String& AKeyExpression) const;

 private:
  std::vector<std::unique_ptr<TNxBusinessKeyDescRecord>> fKeysList;
};

class INxKeysDefinition : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00898F00-BA9A-11D1-950D-0000E8D78F59}");
  // The definition's own list (not a copy).
  virtual TNxKeyDescriptions* GetKeyDescriptions() = 0;
  // Clears ANames and adds the key names in order.
  virtual void FillKeyNames(TStrings* ANames) = 0;
  virtual void Assign(const TIntfPtr<INxKeysDefinition>& AKeyDef) = 0;
};

class TNxKeysDefinition : public TInterfaced<TNxInterfacedObject, INxKeysDefinition> {
 public:
  TNxKeyDescriptions* GetKeyDescriptions() override { return &fKeyDescriptions; }
  void FillKeyNames(TStrings* ANames) override;
  // A nil definition clears.
  void Assign(const TIntfPtr<INxKeysDefinition>& AKeyDef) override;

 private:
  TNxKeyDescriptions fKeyDescriptions;
};

class CfxKeysDefinitionFactory {
 public:
  CfxKeysDefinitionFactory() = delete;
  static TIntfPtr<INxKeysDefinition> New();
  // Filled by SetKeys; a nil name list counts as empty.
  static TIntfPtr<INxKeysDefinition> New(const TGUID& ACOMCLSID, TStrings* AKeyNames,
                                         const TIntfPtr<INxObjectSpace>& AObjectSpace);
  // The names separated by ";" (blank ones skipped).
  static TIntfPtr<INxKeysDefinition> New(const TGUID& ACOMCLSID, const String& AKeyNames,
                                         const TIntfPtr<INxObjectSpace>& AObjectSpace);
};

class CfxKeysDefinitionFunc {
 public:
  CfxKeysDefinitionFunc() = delete;
  // Fills the definition with copies of the class's keys of those names, in the order
  // the class gives them: the object space's dummy object of the class is asked for the
  // keys. A class without a dummy object, or one that does not answer for its keys,
  // raises EIntfCastError.
  static void SetKeys(const TIntfPtr<INxKeysDefinition>& AKeysDefinition, const TGUID& ACOMCLSID,
                      TStrings* AKeyNames, const TIntfPtr<INxObjectSpace>& AObjectSpace);
};
