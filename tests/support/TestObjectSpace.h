// A small object space for the tests of the business-object units: business classes
// registered by class id, each with a dummy object that answers for the class's keys,
// and plain business objects with field values set by the test.
#pragma once

#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"
#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "tests/support/TestBusinessObjectBase.h"

#include <map>
#include <vector>

namespace nx_test {

class TTestBusinessObject;

// Where the test objects of a space keep their rows (a real table in the dataset tests):
// Save writes the object's named values, Delete removes its row, Reload reads them back
// and answers false when the row is gone.
class TTestObjectStore {
 public:
  virtual ~TTestObjectStore() = default;
  virtual void Save(TTestBusinessObject& AObject) = 0;
  virtual void Delete(TTestBusinessObject& AObject) = 0;
  virtual bool Reload(TTestBusinessObject& AObject) = 0;
};

// A business object whose field values the test sets; it changes nothing by itself.
// Its named fields answer INxBusinessData; the fields named in Disabled are hidden by
// data protection. The answers of its validations are set by the test, and Calls()
// records the operations called, in order.
class TTestBusinessObject
    : public TInterfaced<TTestBusinessObjectBase<TNxInterfacedObject>, INxBusinessObjectSpaceLink, INxBusinessData,
                         INxObjectDataProtection, INxHeaderRows> {
 public:
  TTestBusinessObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace);

  void SetFieldValue(Integer ACode, const String& AValue) { fValues[ACode] = AValue; }
  void SetState(TNxObjectState AState) { State = AState; }
  void SetVersion(Integer AVersion) { Version = AVersion; }
  // A field read and written by name through INxBusinessData.
  void SetNamedValue(const String& AName, const String& AValue) { fNamed[AName] = AValue; }
  String NamedValue(const String& AName) const;
  // Describes a named field of that data type in FieldDescs, so GetFieldDesc answers
  // for it (set the types before asking for descriptors).
  void SetFieldType(const String& AName, TNxDataType AType);
  std::vector<String> Disabled;
  // The answers of Validate, SoftValidate, CanDelete and SoftDelete; the error of
  // GetErrorMsg; a failure Validate raises when set.
  bool ValidateAnswer = true, SoftValidateAnswer = true, CanDeleteAnswer = true, SoftDeleteAnswer = true;
  bool ValidateRaises = false;
  String ErrorMsg, ErrorField;
  const std::vector<String>& Calls() const { return fCalls; }
  // The store Save, Delete and Refresh go to (none: they are only recorded).
  TTestObjectStore* Store = nullptr;
  // Save, Delete, Refresh and SetFieldValues raise NxError with these codes when not 0
  // (Known set for KnownErrors); the save failure makes the object invalid when
  // SaveInvalidates is set.
  Integer SaveError = 0, DeleteError = 0, RefreshError = 0, SetValuesError = 0;
  bool KnownErrors = false, SaveInvalidates = false;
  // The values Prefill sets; the fields CanUpdateField refuses; the fields data
  // protection does not let the user read.
  std::map<String, String> PrefillValues;
  std::vector<String> ReadOnlyFields, Unreadable;
  // The class's fields as INxBusinessData describes them; the objects of link fields
  // by field code (GetFieldCode answers the index in FieldDescs + 1).
  TNxBusinessFieldDescArray FieldDescs;
  std::map<Integer, TIntfPtr<INxBusinessMoniker>> Links;
  // The rows of the object as a header.
  TIntfPtr<INxBusinessMonikerCollection> Rows;
  const std::map<String, String>& NamedValues() const { return fNamed; }
  void SetOID(const String& AOID) { fOID = AOID; }

  // INxBusinessObject: the operations are recorded
  void ClearValidateErrors() override { fCalls.push_back(u"ClearValidateErrors"); }
  String GetErrorMsg(String& AErrorFld) override;
  // Marks the object for validation (recorded; the state is not changed).
  void Invalidate() override { fCalls.push_back(u"Invalidate"); }
  bool Validate() override;
  bool SoftValidate() override { return Record(u"SoftValidate", SoftValidateAnswer); }
  bool CanDelete() override { return Record(u"CanDelete", CanDeleteAnswer); }
  bool SoftDelete() override { return Record(u"SoftDelete", SoftDeleteAnswer); }
  void Save() override;
  void Delete() override;
  void Refresh() override;
  // A moniker of this object.
  TIntfPtr<INxBusinessMoniker> CreateMoniker() override;
  // Each key of ADefinition gets the named value of the key's name (recorded).
  void PopulateKeys(TStrings* AKeys, const TIntfPtr<INxKeysDefinition>& ADefinition) override;
  String GetFieldValueAsString(Integer ACode) override;
  Integer GetFieldValueAsInteger(Integer ACode) override;
  double GetFieldValueAsFloat(Integer ACode) override;
  void New() override;
  void NewWithoutIdentity() override { fCalls.push_back(u"NewWithoutIdentity"); }
  void Prefill() override;
  void MarkForDelete() override;
  // The named values of a test object (other sources: nothing).
  void Assign(const TIntfPtr<INxBusinessObject>& ASource) override;
  bool CanUpdateField(const String& AFieldName) override;

  // INxObjectDataProtection
  bool CanReadField(const String& AFieldName) override;
  void LinkFieldChanged(const String& AFieldName) override { fCalls.push_back(u"LinkFieldChanged(" + AFieldName + u")"); }
  // INxHeaderRows
  TIntfPtr<INxBusinessMonikerCollection> GetRows() override { return Rows; }

  // INxBusinessObjectSpaceLink
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fObjectSpace; }
  TGUID GetPersistCLSID() override { return fCLSID; }

  // INxBusinessData: codes and descriptors of the fields in FieldDescs
  Integer GetFieldCode(const String& AName) override;
  PNxBusinessFieldDescRecord GetFieldDesc(const String& AName) override;
  bool FindFieldDesc(Integer, PNxBusinessFieldDescRecord&) override { return false; }
  TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) override;
  // The class id of a field's description (links: the linked class); raises for a name
  // the class does not describe.
  TGUID GetFieldClassID(const String& AFieldName) override;
  // From FieldDescs.
  TNxBusinessFieldDescArray GetFieldDescriptions(TStrings* AFieldNames, TNxFieldsSource ASource) override;
  void GetFields(TStrings* AFieldNames, TNxParameters* AParams) override;
  // True when a member of AAll is disabled; AEnabled then holds copies of the others.
  bool ExcludeDisabledFields(TNxParameters* AAll, TIntfPtr<IRc<TNxParameters>>& AEnabled, bool AWrite,
                             bool AIgnoreDataProtection) override;
  // Every member named like a field gets the field's text.
  void GetFieldValues(TNxParameters* AParams, bool AIgnoreDataProtection) override;
  // Every member's text goes to the field of its name.
  void SetFieldValues(TNxParameters* AParams) override;
  void FillValuesFromEnabledFields(TNxParameters* AAll, TNxParameters* AEnabled,
                                   TNxDataProtectionDisabledFieldsFillMode AFillMode) override;

  // The edit-method settings by field code, name=value lines (a code without: none).
  std::map<Integer, std::vector<String>> EditMethods;
  // The lines of EditMethods for the code, after those AEnumeration held.
  void GetFieldEditMethod(Integer ACode, TStrings* AEnumeration) override;

 private:
  bool Record(const String& ACall, bool AAnswer) {
    fCalls.push_back(ACall);
    return AAnswer;
  }
  bool IsDisabled(const String& AName) const;

  TGUID fCLSID;
  TIntfPtr<INxObjectSpace> fObjectSpace;  // may be nil (a detached object)
  std::map<Integer, String> fValues;
  std::map<String, String> fNamed;
  std::vector<String> fCalls;
};

// The moniker of one test business object; loaded, state and display name as set. Its
// key values are the object's named values of the keys' expressions. It keeps the load
// cache handed to it.
class TTestBusinessMoniker : public TTestMonikerBase<TNxInterfacedObject> {
 public:
  explicit TTestBusinessMoniker(const TIntfPtr<TTestBusinessObject>& AObject) : fObject(AObject) {}
  bool Loaded = true;
  TNxObjectState State;
  String DisplayName;
  // When set, GetBusinessObject raises.
  bool Unreachable = false;

  String GetOID() override { return fObject ? fObject->GetOID() : String(); }
  bool GetBinded() override { return static_cast<bool>(fObject); }
  bool GetIsNull() override { return !fObject; }
  TIntfPtr<INxBusinessObject> GetBusinessObject() override;
  TGUID GetCLSID() override { return fObject ? fObject->GetPersistCLSID() : TGUID(); }
  String GetDisplayName() override { return DisplayName; }
  // The moniker's own state joined with its object's.
  TNxObjectState GetState() override;
  bool IsLoaded() override { return Loaded; }
  // Values handed by SetKeyValues win over those read from the object.
  String GetKeyValue(Integer AIndex) override;
  TTestBusinessObject* Object() const { return fObject.get(); }

 private:
  TIntfPtr<TTestBusinessObject> fObject;
};

class TTestObjectSpace;

// The row monikers of a header object, of one class; new rows come from the space.
class TTestMonikerCollection : public TInterfaced<TNxInterfacedObject, INxBusinessMonikerCollection> {
 public:
  TTestMonikerCollection(const TGUID& ACLSID, const TIntfPtr<INxObjectSpace>& ASpace) : fCLSID(ACLSID), fSpace(ASpace) {}
  void Add(const TIntfPtr<TTestBusinessObject>& AObject);
  TTestBusinessObject* Object(Integer AIndex) const;
  Integer GetCount() override { return static_cast<Integer>(fMonikers.size()); }
  TIntfPtr<INxBusinessMoniker> GetMoniker(Integer AIndex) override;
  TIntfPtr<INxBusinessObject> GetBusinessObject(Integer AIndex) override;
  String GetOID(Integer AIndex) override { return GetBusinessObject(AIndex)->GetOID(); }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fSpace; }
  TGUID GetCLSID() override { return fCLSID; }
  TIntfPtr<INxBusinessObject> AddNewObject() override;
  Integer IndexOfObject(const TIntfPtr<INxBusinessObject>& AObject) override;
  void Remove(Integer AIndex) override;

 private:
  TGUID fCLSID;
  TIntfPtr<INxObjectSpace> fSpace;
  std::vector<TIntfPtr<TTestBusinessMoniker>> fMonikers;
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

// The stored rows of the test object space's version action: table name and object id
// to version. Every Execute is recorded with its parameters and cache flag.
struct TTestVersionTable {
  std::map<std::pair<String, String>, Integer> Versions;
  std::vector<String> Executed;  // "table/id/cache" per Execute
  // When set, Execute raises it.
  String Failure;
};

// The object space of the business-object tests. Objects put in with AddObject are what
// Load finds (by class id and object id); the space answers the persistence service with
// the version action of the dynamic-SQL class over Versions.
class TTestObjectSpace : public TInterfaced<TNxInterfacedObject, INxObjectSpace, INxObjectSpacePersistence> {
 public:
  // Load finds AObject under its class id and object id from now on.
  void AddObject(const TGUID& ACLSID, const TIntfPtr<INxBusinessObject>& AObject);
  void RemoveObject(const TGUID& ACLSID, const String& AOID);
  // Every Load: "packed class id/object id/test flag/caching".
  const std::vector<String>& LoadCalls() const { return fLoadCalls; }
  // When set, Load raises this message.
  String LoadFailure;
  TTestVersionTable VersionTable;
  // What new objects get: their store and prefill values.
  TTestObjectStore* Store = nullptr;
  std::map<String, String> PrefillValues;
  Integer CreatedCount = 0;
  void SetAppContext(const TIntfPtr<INxApplicationContext>& AContext) { fAppContext = AContext; }

  // Registers a class whose dummy object answers for the keys of AKeys (nil: a class
  // whose dummy object knows nothing of keys).
  void AddClass(const TGUID& ACLSID, const TIntfPtr<INxKeysStructure>& AKeys);
  // The dummy object of a registered class; nil for others.
  TTestClassDummy* DummyOf(const TGUID& ACLSID);

  // INxObjectSpace
  TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID& ACLSID) override;
  TIntfPtr<INxBusinessObject> Load(const TGUID& ACLSID, const String& AOID, bool ACallTest,
                                   TNxSupportsBOCaching ACaching) override;
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fAppContext; }
  // A new object of the class with the next object id (from "0500000001"), over Store,
  // with the class's PrefillValues.
  TIntfPtr<INxBusinessObject> CreateObject(const TGUID& ACLSID) override;
  TIntfPtr<IConnectionItem> GetConnection() override;  // none
  bool GetInTransaction() override { return fTransactions > 0; }
  void StartTransaction(TNxTransactionType ATransactionType = taReadCommited) override;
  void Commit() override;
  void RollBack() override;
  // What the transactions of the space did: "Start", "Commit", "RollBack".
  const std::vector<String>& TransactionCalls() const { return fTransactionCalls; }

  // INxObjectSpacePersistence: the dynamic-SQL class only.
  TIntfPtr<INxClassPersistence> GetClassPersistence(const TGUID& ACLSID) override;

 private:
  std::map<std::pair<TGUID, String>, TIntfPtr<INxBusinessObject>> fObjects;
  std::vector<String> fLoadCalls;
  TIntfPtr<INxApplicationContext> fAppContext;
  std::vector<String> fTransactionCalls;
  std::map<TGUID, TIntfPtr<INxBusinessObject>> fDummies;
  Integer fTransactions = 0;
};

// A new object space with no classes.
TIntfPtr<TTestObjectSpace> NewTestObjectSpace();

// The test object space with a company cache: it knows the logged user and login as set;
// the company has no parameters and no stored properties, and makes no contexts.
class TTestCompanySpace : public TInterfaced<TTestObjectSpace, INxCompanyCache> {
 public:
  String UserID, LoginID;

  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  String GetUserID() override { return UserID; }
  String GetLoginID() override { return LoginID; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadPropertiesForCompany(const String&, TNxParameters*) override {}
  void SavePropertiesForCompany(const String&, TNxParameters*) override {}
};

}  // namespace nx_test
