// The views of a class structure: the structure itself, its definition (registering
// fields and keys), its fields, its keys, and the services that build a structure out
// of others.
#pragma once

#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"

class INxStructure : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{31D7AE8C-5738-4D5C-B3B0-2F27E3EDE573}");
  // True when the structure holds copied or shared descriptors.
  virtual bool GetCloned() = 0;
  // The packed class id of the class; empty for a structure of no class.
  virtual String GetClsid() = 0;
};

class INxStructureDefinition : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C690F76A-2C03-40B4-8C79-73D42DC369E1}");
  // Registers a copy of the record, checked and completed.
  virtual void RegisterField(const TNxBusinessFieldDescRecord* ADesc) = 0;
  // An unknown code changes nothing.
  virtual void UnregisterField(Integer ACode) = 0;
  virtual void RegisterKey(const TNxBusinessKeyDescRecord* ADesc) = 0;
  // False (and nothing registered) when the key name exists.
  virtual bool TryRegisterKey(const TNxBusinessKeyDescRecord* ADesc) = 0;
  virtual void UnregisterKey(const String& AKeyName) = 0;
};

class INxFieldsStructure : public virtual INxStructure {
 public:
  NX_INTERFACE_GUID("{1BD330D3-B6ED-45EA-98FB-8C3FB8637A12}");
  // Name lookups ignore case.
  virtual bool FindCode(const String& AName, Integer& ACode) = 0;
  virtual bool FindDescByName(const String& AName, PNxBusinessFieldDescRecord& ADesc) = 0;
  virtual Integer GetCount() = 0;
  // The number of user fields.
  virtual Integer GetExtraFldCount() = 0;
  // The record at the index, valid while the structure keeps it; an index outside
  // 0..Count-1 raises the list's bounds error.
  virtual PNxBusinessFieldDescRecord GetDesc(Integer Indx) = 0;
  // Clears AList unless AAdditive, then appends the names in index order.
  virtual void FillNames(TStrings* AList, bool AAdditive) = 0;
  // A read-only view listing the fields the filter takes.
  virtual TIntfPtr<INxFieldsStructure> Clone(const TNxStructureCloneRecord* AFilter) = 0;
  virtual TNxStructureCloneRecord EmptyFilter() = 0;
  virtual TNxBusinessFieldDescArray CreateArray() = 0;
  virtual bool GetHasUniqueCodes() = 0;
  // True when the structure has neither fields nor keys.
  virtual bool IsEmpty() = 0;
};

class INxBOFieldsStructure : public virtual INxFieldsStructure {
 public:
  NX_INTERFACE_GUID("{764A3B20-951D-45BF-9ACA-39C7F0D27B59}");
  virtual bool FindDesc(Integer ACode, PNxBusinessFieldDescRecord& ADesc) = 0;
  virtual bool HasField(Integer ACode) = 0;
  virtual bool GetHasHistoryField() = 0;
};

class INxKeysStructure : public virtual INxStructure {
 public:
  NX_INTERFACE_GUID("{607D521F-009F-4F11-88A7-A568C4C6459A}");
  virtual Integer GetCount() = 0;
  virtual void FillNames(TStrings* AList, bool AAdditive) = 0;
  virtual bool FindDesc(const String& AName, PNxBusinessKeyDescRecord& ADesc) = 0;
  // Not supported: fails an assertion.
  virtual TIntfPtr<INxKeysStructure> Clone() = 0;
  virtual bool IndexOfName(const String& AName, Integer& AIndex) = 0;
  // True when no key is registered.
  virtual bool IsEmpty() = 0;
  virtual PNxBusinessKeyDescRecord GetDesc(Integer Indx) = 0;
};

// Building a structure out of others; each call makes the receiver a copy-holding
// structure whose codes are no longer indexed.
class INxFieldsStructureCloneServices : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{06547D79-ED86-45D7-8641-0EF3521A942B}");
  virtual void AddFieldsFrom(const TIntfPtr<INxFieldsStructure>& AStructure) = 0;
  virtual bool AddFieldFrom(const TIntfPtr<INxFieldsStructure>& AStructure, const String& AName,
                            const String& ANewName) = 0;
  virtual Integer AddClonedField(const TNxBusinessFieldDescRecord* ADesc, const String& ANewName) = 0;
  virtual void AddClonedFields(const TNxBusinessFieldDescArray& AArray) = 0;
};

class INxKeysStructureCloneServices : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E8E508E8-E3D3-441A-AFBC-451B2310CE9E}");
  // Lists the keys of AStructure themselves (shared, not copied, not checked).
  virtual void AddKeysFrom(const TIntfPtr<INxKeysStructure>& AStructure) = 0;
  virtual bool AddKeyFrom(const TIntfPtr<INxKeysStructure>& AStructure, const String& AName) = 0;
  virtual Integer AddClonedKey(const TNxBusinessKeyDescRecord* ADesc) = 0;
};
