// The plain answers of the business-object interfaces, written once for the test doubles
// over the base class a double needs (a COM object for the host of extensions, an
// interfaced object elsewhere); a double overrides what it watches or answers otherwise.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uValidationRec.h"
#include "base/lib/Core/objects/uBusinessObjectCache.h"

#include <utility>
#include <vector>

namespace nx_test {

// A business object: valid and deletable, it reports no changed field, changes nothing
// by itself and takes part in entity loading.
template <class TBase>
class TTestBusinessObjectBase : public TInterfaced<TBase, INxBusinessObject, IEntity> {
 public:
  TTestBusinessObjectBase(String AOID, TNxObjectState AState) : State(AState), fOID(std::move(AOID)) {}

  TNxObjectState State;
  Integer Version = 1;
  String DisplayTypeName;
  // The findings GetValidations reports.
  TVec<TValidationRec> Validations;

  // INxBusinessObject
  TNxObjectState GetState() override { return State; }
  String GetOID() override { return fOID; }
  Integer GetVersion() override { return Version; }
  bool IsFieldChange(Integer) override { return false; }
  bool IsFieldChange(const std::vector<Integer>&) override { return false; }
  bool IsFieldChange(const std::vector<String>&) override { return false; }
  TVec<TValidationRec> GetValidations() override { return Validations; }
  void ClearValidateErrors() override {}
  String GetErrorMsg(String&) override { return String(); }
  void Invalidate() override {}
  bool Validate() override { return true; }
  bool SoftValidate() override { return true; }
  bool CanDelete() override { return true; }
  bool SoftDelete() override { return true; }
  void Save() override {}
  void Delete() override {}
  void Refresh() override {}
  TIntfPtr<INxBusinessMoniker> CreateMoniker() override { return nullptr; }
  void PopulateKeys(TStrings*, const TIntfPtr<INxKeysDefinition>&) override {}
  String GetFieldValueAsString(Integer) override { return String(); }
  Integer GetFieldValueAsInteger(Integer) override { return 0; }
  double GetFieldValueAsFloat(Integer) override { return 0; }
  String GetDisplayTypeName() override { return DisplayTypeName; }
  void New() override {}
  void NewWithoutIdentity() override {}
  void Prefill() override {}
  void MarkForDelete() override {}
  void Assign(const TIntfPtr<INxBusinessObject>&) override {}
  bool CanUpdateField(const String&) override { return true; }

  // IEntity: no additional loads; the object takes part in entity loading.
  TVec<TOp<TProcRef<TIntfPtr<IEntity>>>> GetAdditionalLoads(const String&) override { return {}; }
  bool GetTakesPartInEntityLoading() override { return true; }

 protected:
  String fOID;
};

// A moniker with the key and load-cache facets: it keeps the entity values, the keys
// definition, the key values and the load cache handed to it.
template <class TBase>
class TTestMonikerBase : public TInterfaced<TBase, INxBusinessMoniker, INxMonikerKeysFacet, INxExternalLoadCache> {
 public:
  TIntfPtr<IEntityValues> fEntityValues;
  TIntfPtr<INxKeysDefinition> fKeysDefinition;
  std::vector<String> fKeyValues;
  TIntfPtr<INxBusinessObjectLoadCache> fLoadCache;

  void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>&) override {}
  TIntfPtr<IEntityValues> GetEntityValues() override { return fEntityValues; }
  void SetEntityValues(const TIntfPtr<IEntityValues>& AValues) override { fEntityValues = AValues; }
  // INxMonikerKeysFacet
  TIntfPtr<INxKeysDefinition> GetKeysDefinition() override { return fKeysDefinition; }
  void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) override { fKeysDefinition = AValue; }
  void SetKeyValues(TStrings* AValues) override {
    fKeyValues.clear();
    if (AValues)
      for (Integer i = 0; i < AValues->GetCount(); ++i) fKeyValues.push_back(AValues->Get(i));
  }
  // The value handed by SetKeyValues (empty when there is none).
  String GetKeyValue(Integer AIndex) override {
    return AIndex >= 0 && size_t(AIndex) < fKeyValues.size() ? fKeyValues[size_t(AIndex)] : String();
  }
  // INxExternalLoadCache
  TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() override { return fLoadCache; }
  void SetExternalLoadCache(const TIntfPtr<INxBusinessObjectLoadCache>& AValue) override { fLoadCache = AValue; }
};

}  // namespace nx_test
