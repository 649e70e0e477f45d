// A host business object as the extensions of the business-object units see it. The
// extensions are made over the host's COM object, so this is one; its business-object
// answers are plain (it is valid and deletable, reports no changed field and changes
// nothing by itself) and it keeps the extensions registered with it. A test derives from
// it, adds the facets the extension under test uses and overrides what it watches.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "nx/zud/uNRLInterfacedObject.h"

#include <vector>

namespace nx_test {

class TTestHostObject
    : public TInterfaced<TNxCOMObject, INxBusinessObject, IEntity, INxBOExtensionRegistry, INxBOExtensionLookup> {
 public:
  TTestHostObject(String AOID, TNxObjectState AState) : State(AState), fOID(std::move(AOID)) {}

  TNxObjectState State;
  String DisplayTypeName;
  // The registered extensions, in the order they came.
  std::vector<TIntfPtr<IInterface>> Extensions;

  // INxBusinessObject
  TNxObjectState GetState() override { return State; }
  String GetOID() override { return fOID; }
  Integer GetVersion() override { return 1; }
  bool IsFieldChange(Integer) override { return false; }
  bool IsFieldChange(const std::vector<Integer>&) override { return false; }
  bool IsFieldChange(const std::vector<String>&) override { return false; }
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

  // INxBOExtensionRegistry, INxBOExtensionLookup: the first registered extension that
  // offers the interface is the answer.
  void RegisterExtension(const TIntfPtr<IInterface>& AExtension) override { Extensions.push_back(AExtension); }
  bool FindExtension(const TGUID& AIID, TIntfPtr<IInterface>& AExtension) override {
    for (const auto& e : Extensions) {
      void* out = nullptr;
      if (e->QueryInterface(AIID, &out) == S_OK) {
        e->_Release();  // the answer is the extension itself
        AExtension = e;
        return true;
      }
    }
    return false;
  }

 private:
  String fOID;
};

}  // namespace nx_test
