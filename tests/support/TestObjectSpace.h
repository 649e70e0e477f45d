// A small object space for the tests of the business-object units: business classes
// registered by class id, each with a dummy object that answers for the class's keys,
// and plain business objects with field values set by the test.
#pragma once

#include "base/lib/Core/iBusinessObject.h"
#include "nx/zud/uNRLInterfacedObject.h"

#include <map>
#include <vector>

namespace nx_test {

// A business object whose field values the test sets; it changes nothing by itself.
class TTestBusinessObject
    : public TInterfaced<TNxInterfacedObject, INxBusinessObject, IEntity, INxBusinessObjectSpaceLink> {
 public:
  TTestBusinessObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace);

  void SetFieldValue(Integer ACode, const String& AValue) { fValues[ACode] = AValue; }
  void SetState(TNxObjectState AState) { fState = AState; }

  // INxBusinessObject
  TNxObjectState GetState() override { return fState; }
  String GetOID() override { return fOID; }
  Integer GetVersion() override { return 1; }
  bool IsFieldChange(Integer) override { return false; }
  bool IsFieldChange(const std::vector<Integer>&) override { return false; }
  bool IsFieldChange(const std::vector<String>&) override { return false; }
  void ClearValidateErrors() override {}
  String GetErrorMsg(String& AErrorFld) override;
  void Invalidate() override { fState.Include(osInvalid); }
  bool Validate() override { return true; }
  bool SoftValidate() override { return true; }
  bool CanDelete() override { return true; }
  void SoftDelete() override {}
  void Save() override {}
  void Delete() override {}
  void Refresh() override {}
  TIntfPtr<INxBusinessMoniker> CreateMoniker() override { return nullptr; }
  String GetFieldValueAsString(Integer ACode) override;
  Integer GetFieldValueAsInteger(Integer ACode) override;
  double GetFieldValueAsFloat(Integer ACode) override;

  // INxBusinessObjectSpaceLink
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fObjectSpace; }
  TGUID GetPersistCLSID() override { return fCLSID; }

 private:
  TGUID fCLSID;
  String fOID;
  TIntfPtr<INxObjectSpace> fObjectSpace;  // may be nil (a detached object)
  TNxObjectState fState;
  std::map<Integer, String> fValues;
};

// The dummy object of a class: answers for the class's keys from a keys structure and
// remembers the names it was asked for.
class TTestClassDummy : public TInterfaced<TTestBusinessObject, INxBusinessClassKeys> {
 public:
  TTestClassDummy(const TGUID& ACLSID, const TIntfPtr<INxKeysStructure>& AKeys);
  // A new structure holding the keys of those names, in the order asked; unknown names
  // are left out.
  TIntfPtr<INxKeysStructure> GetKeysByNames(TStrings* AKeyNames) override;
  const std::vector<std::vector<String>>& AskedNames() const { return fAskedNames; }

 private:
  TIntfPtr<INxKeysStructure> fKeys;
  std::vector<std::vector<String>> fAskedNames;
};

class TTestObjectSpace : public TInterfaced<TNxInterfacedObject, INxObjectSpace> {
 public:
  // Registers a class whose dummy object answers for the keys of AKeys (nil: a class
  // whose dummy object knows nothing of keys).
  void AddClass(const TGUID& ACLSID, const TIntfPtr<INxKeysStructure>& AKeys);
  // The dummy object of a registered class; nil for others.
  TTestClassDummy* DummyOf(const TGUID& ACLSID);

  // INxObjectSpace
  TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID& ACLSID) override;
  TIntfPtr<INxApplicationContext> GetAppContext() override { return nullptr; }
  bool GetInTransaction() override { return fTransactions > 0; }
  void Commit() override;
  void RollBack() override;
  void StartTransaction() { ++fTransactions; }

 private:
  std::map<TGUID, TIntfPtr<INxBusinessObject>> fDummies;
  Integer fTransactions = 0;
};

// A new object space with no classes.
TIntfPtr<TTestObjectSpace> NewTestObjectSpace();

}  // namespace nx_test
