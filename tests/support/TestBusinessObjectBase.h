// The plain answers of a business object, written once for the test doubles of the
// business-object interfaces, over the base class a double needs (a COM object for the
// host of extensions, an interfaced object elsewhere). The object is valid and
// deletable, reports no changed field, changes nothing by itself and takes part in
// entity loading; a double overrides what it watches or answers otherwise.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"

#include <utility>

namespace nx_test {

template <class TBase>
class TTestBusinessObjectBase : public TInterfaced<TBase, INxBusinessObject, IEntity> {
 public:
  TTestBusinessObjectBase(String AOID, TNxObjectState AState) : State(AState), fOID(std::move(AOID)) {}

  TNxObjectState State;
  Integer Version = 1;
  String DisplayTypeName;

  // INxBusinessObject
  TNxObjectState GetState() override { return State; }
  String GetOID() override { return fOID; }
  Integer GetVersion() override { return Version; }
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

 protected:
  String fOID;
};

}  // namespace nx_test
