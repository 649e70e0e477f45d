/*
 * Keeps business objects, monikers and an object space in memory for tests. Objects hold named
 * values, record the calls made on them and raise the errors a test has set; where a call is
 * recorded, the record comes before such an error, so the attempt stays visible. Save, Delete and
 * Refresh go through Store when one is set, and CreateObject hands the space's Store to each new
 * object. Monikers and their collection wrap the objects, while the version action answers from a
 * table shared with the test.
 */
#include "tests/support/TestObjectSpace.h"

#include "base/lib/Core/backend/commands/Backend.Types.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/Core/model/uStructure.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/runtime/uError.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "platform/runtime/SysUtils.h"

namespace nx_test {

namespace {
// The known mark must be set before the throw, since the thrown error is a copy and later changes
// to the local one would not reach the catcher.
[[noreturn]] void RaiseTestError(Integer ACode, bool AKnown, const String& AText) {
  NxError e = NxError::Create(ACode, AText, esSerious);
  e.SetKnown(AKnown);
  throw NxError(e);
}
// Names are matched with SameText here, while IsDisabled uses plain equality, so letter case
// matters there.
bool Listed(const std::vector<String>& AList, const String& AName) {
  for (const auto& n : AList)
    if (SameText(n, AName)) return true;
  return false;
}
}  // namespace

// The state starts empty: the object is neither new nor changed until New or SetFieldValues marks
// it.
TTestBusinessObject::TTestBusinessObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace)
    : TInterfaced(std::move(AOID), TNxObjectState()), fCLSID(ACLSID), fObjectSpace(AObjectSpace) {
  DisplayTypeName = u"Testovací objekt";
}

String TTestBusinessObject::GetErrorMsg(String& AErrorFld) {
  fCalls.push_back(u"GetErrorMsg");
  AErrorFld = ErrorField;
  return ErrorMsg;
}

bool TTestBusinessObject::Validate() {
  fCalls.push_back(u"Validate");
  if (ValidateRaises) throw Exception(u"validation failed");
  return ValidateAnswer;
}

String TTestBusinessObject::NamedValue(const String& AName) const {
  const auto it = fNamed.find(AName);
  return it == fNamed.end() ? String() : it->second;
}

bool TTestBusinessObject::IsDisabled(const String& AName) const {
  for (const auto& d : Disabled)
    if (d == AName) return true;
  return false;
}

// False means that no field in the list is disabled and AEnabled is left untouched, so the caller
// goes on with the full list. Otherwise AEnabled gets a new list of clones: for A, B and C with B
// disabled it holds A and C, and AAll still has all three.
bool TTestBusinessObject::ExcludeDisabledFields(TNxParameters* AAll, TIntfPtr<IRc<TNxParameters>>& AEnabled,
                                                bool AWrite, bool) {
  fCalls.push_back(AWrite ? u"ExcludeDisabledFields(write)" : u"ExcludeDisabledFields(read)");
  bool any = false;
  for (Integer i = 0; i < AAll->Count(); ++i) any = any || IsDisabled(AAll->Params(i)->Name());
  if (!any) return false;
  auto* enabled = NxCreate<TNxParameters>();
  AEnabled = TRc<TNxParameters>::New(enabled);
  for (Integer i = 0; i < AAll->Count(); ++i)
    if (!IsDisabled(AAll->Params(i)->Name())) enabled->Add(AAll->Params(i)->Clone());
  return true;
}

// A parameter with no stored value keeps what it held; it is not cleared.
void TTestBusinessObject::GetFieldValues(TNxParameters* AParams, bool) {
  fCalls.push_back(u"GetFieldValues");
  for (Integer i = 0; i < AParams->Count(); ++i) {
    const auto it = fNamed.find(AParams->Params(i)->Name());
    if (it != fNamed.end()) AParams->Params(i)->SetAsString(it->second);
  }
}

void TTestBusinessObject::SetFieldValues(TNxParameters* AParams) {
  fCalls.push_back(u"SetFieldValues");
  // The refusal comes before any change, so both the state and the values stay as they were.
  if (SetValuesError) RaiseTestError(SetValuesError, false, u"value change refused");
  // A new object stays just new; osUpdated is for one that is not marked new.
  if (!State.Contains(osNew)) State = State.Include(osUpdated);
  for (Integer i = 0; i < AParams->Count(); ++i) fNamed[AParams->Params(i)->Name()] = AParams->Params(i)->GetAsString();
}

// Carries values back by name from the reduced list to the full one. If AAll has A and B and
// AEnabled only A, then A is copied, and B is cleared in the dpfmClear mode or keeps its value in
// the other.
void TTestBusinessObject::FillValuesFromEnabledFields(TNxParameters* AAll, TNxParameters* AEnabled,
                                                      TNxDataProtectionDisabledFieldsFillMode AFillMode) {
  fCalls.push_back(AFillMode == dpfmClear ? u"FillValuesFromEnabledFields(clear)"
                                          : u"FillValuesFromEnabledFields(ignore)");
  for (Integer i = 0; i < AAll->Count(); ++i) {
    TNxParameter* p = AAll->Params(i);
    TNxParameter* e = AEnabled->ParamByName(p->Name());
    if (e)
      p->SetAsString(e->GetAsString());
    else if (AFillMode == dpfmClear)
      p->ClearData();
  }
}


void TTestBusinessObject::Save() {
  fCalls.push_back(u"Save");
  if (SaveError) {
    // The mark has to be set before the raise, which leaves the method; without SaveInvalidates a
    // refused save keeps the state unchanged.
    if (SaveInvalidates) State = State.Include(osInvalid);
    RaiseTestError(SaveError, KnownErrors, u"save refused");
  }
  if (Store) Store->Save(*this);
  // Reached only when the store has taken the object, so an exception from the store leaves the
  // new or updated mark in place.
  State = TNxObjectState();
}

void TTestBusinessObject::Delete() {
  fCalls.push_back(u"Delete");
  if (DeleteError) RaiseTestError(DeleteError, KnownErrors, u"delete refused");
  if (Store) Store->Delete(*this);
  // The whole state is replaced, so an earlier osMarkForDelete does not survive the delete.
  State = TNxObjectState{osDeleted};
}

void TTestBusinessObject::Refresh() {
  fCalls.push_back(u"Refresh");
  if (RefreshError) RaiseTestError(RefreshError, false, u"refresh failed");
  // Without a store a refresh just resets the state. With one, an object that Reload does not find
  // raises the error and keeps its state.
  if (Store && !Store->Reload(*this)) RaiseTestError(1107, false, u"object not found");
  State = TNxObjectState();
}

void TTestBusinessObject::New() {
  fCalls.push_back(u"New");
  State = TNxObjectState{osNew};
}

void TTestBusinessObject::Prefill() {
  fCalls.push_back(u"Prefill");
  for (const auto& [name, value] : PrefillValues) fNamed[name] = value;
}

void TTestBusinessObject::MarkForDelete() {
  fCalls.push_back(u"MarkForDelete");
  State = State.Include(osMarkForDelete);
}

// Copies named values from another test object; a source of a different type is passed over
// without an error. The ID stays this object's own, and names the source lacks keep their values.
void TTestBusinessObject::Assign(const TIntfPtr<INxBusinessObject>& ASource) {
  fCalls.push_back(u"Assign");
  if (auto* source = dynamic_cast<TTestBusinessObject*>(ASource.get()))
    for (const auto& [name, value] : source->fNamed)
      if (name != u"ID") fNamed[name] = value;
}

bool TTestBusinessObject::CanUpdateField(const String& AFieldName) { return !Listed(ReadOnlyFields, AFieldName); }

bool TTestBusinessObject::CanReadField(const String& AFieldName) { return !Listed(Unreadable, AFieldName); }

TIntfPtr<INxBusinessMoniker> TTestBusinessObject::CreateMoniker() {
  return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(
      NxCreate<TTestBusinessMoniker>(TIntfPtr<TTestBusinessObject>(this))));
}

// The moniker's own marks and the object's are joined: osMarkForDelete on the moniker and
// osUpdated on the object are both reported.
TNxObjectState TTestBusinessMoniker::GetState() {
  return fObject ? TNxObjectState::FromBits(State.Bits() | fObject->GetState().Bits()) : State;
}

// Key values handed to the moniker win, and indexes past them are answered from the object through
// the keys definition. With one value handed over and three keys described, index 0 comes from the
// list and index 1 from the field of the second key. With no source for the index the answer is
// empty.
String TTestBusinessMoniker::GetKeyValue(Integer AIndex) {
  if (AIndex >= 0 && AIndex < static_cast<Integer>(fKeyValues.size())) return fKeyValues[static_cast<size_t>(AIndex)];
  if (!fKeysDefinition || !fObject || AIndex < 0 || AIndex >= fKeysDefinition->GetKeyDescriptions()->Count())
    return String();
  // The key's expression names the field it is made of.
  const TNxBusinessKeyDescRecord key = fKeysDefinition->GetKeyDescriptions()->GetItem(AIndex);
  // A key without an expression is looked up by its own name.
  return fObject->NamedValue(key.Expression().empty() ? key.Name() : key.Expression());
}

void TTestMonikerCollection::Add(const TIntfPtr<TTestBusinessObject>& AObject) {
  fMonikers.push_back(TIntfPtr<TTestBusinessMoniker>(NxCreate<TTestBusinessMoniker>(AObject)));
}

TTestBusinessObject* TTestMonikerCollection::Object(Integer AIndex) const {
  // The checked access throws for a bad index; a negative one turns into a huge unsigned number
  // and is caught too.
  return fMonikers.at(static_cast<size_t>(AIndex))->Object();
}

TIntfPtr<INxBusinessMoniker> TTestMonikerCollection::GetMoniker(Integer AIndex) {
  return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(fMonikers.at(static_cast<size_t>(AIndex)).get()));
}

TIntfPtr<INxBusinessObject> TTestMonikerCollection::GetBusinessObject(Integer AIndex) {
  return GetMoniker(AIndex)->GetBusinessObject();
}

// The object is marked new before it joins the collection, and the caller gets the same object
// that the new moniker holds. The space has to create objects of TTestBusinessObject, as
// TTestObjectSpace does, for the cast to find it.
TIntfPtr<INxBusinessObject> TTestMonikerCollection::AddNewObject() {
  const TIntfPtr<INxBusinessObject> object = HostGiven(fSpace)->CreateObject(fCLSID);
  object->New();
  Add(TIntfPtr<TTestBusinessObject>(dynamic_cast<TTestBusinessObject*>(object.get())));
  return object;
}

// Compares identity, not OIDs: another object with an equal OID is not found, and the answer is
// then -1.
Integer TTestMonikerCollection::IndexOfObject(const TIntfPtr<INxBusinessObject>& AObject) {
  for (size_t i = 0; i < fMonikers.size(); ++i)
    if (static_cast<INxBusinessObject*>(fMonikers[i]->Object()) == AObject.get()) return static_cast<Integer>(i);
  return -1;
}

// AIndex must name an existing entry. Later entries move down by one, so indexes taken earlier are
// out of date after a removal.
void TTestMonikerCollection::Remove(Integer AIndex) { fMonikers.erase(fMonikers.begin() + AIndex); }

// A known field is changed in place and a new one goes to the end, so the codes of the other
// fields, which follow from their positions, do not change.
void TTestBusinessObject::SetFieldType(const String& AName, TNxDataType AType) {
  if (PNxBusinessFieldDescRecord desc = GetFieldDesc(AName)) {
    desc->DataType = AType;
    return;
  }
  TNxBusinessFieldDescRecord desc;
  desc.Name = AName;
  desc.DataType = AType;
  FieldDescs.push_back(desc);
}

void TTestBusinessObject::GetFieldEditMethod(Integer ACode, TStrings* AEnumeration) {
  const auto it = EditMethods.find(ACode);
  if (it == EditMethods.end() || !AEnumeration) return;
  for (const String& line : it->second) AEnumeration->Add(line);
}

// The pointer leads into FieldDescs itself: writing through it changes the field, and it must not
// be kept across a change of the list.
PNxBusinessFieldDescRecord TTestBusinessObject::GetFieldDesc(const String& AName) {
  for (auto& desc : FieldDescs)
    if (SameText(desc.Name, AName)) return &desc;
  return nullptr;
}

// The code is the position counted from one, so the third field has code 3 and 0 is free to mean
// an unknown name.
Integer TTestBusinessObject::GetFieldCode(const String& AName) {
  for (size_t i = 0; i < FieldDescs.size(); ++i)
    if (SameText(FieldDescs[i].Name, AName)) return static_cast<Integer>(i) + 1;
  return 0;
}

TIntfPtr<INxBusinessMoniker> TTestBusinessObject::ResolveReference(Integer ACode) {
  const auto it = Links.find(ACode);
  return it == Links.end() ? nullptr : it->second;
}

// An unknown name raises here, unlike in GetFieldCode, which answers 0.
TGUID TTestBusinessObject::GetFieldClassID(const String& AFieldName) {
  fCalls.push_back(u"GetFieldClassID(" + AFieldName + u")");
  if (PNxBusinessFieldDescRecord desc = GetFieldDesc(AFieldName)) return desc->CLSID;
  throw Exception(u"No field " + AFieldName);
}

// A nil or empty list means every field in its own order. Otherwise the result follows the order
// of the names asked for and leaves unknown ones out: asking for B, X and A when only A and B
// exist gives B, then A.
TNxBusinessFieldDescArray TTestBusinessObject::GetFieldDescriptions(TStrings* AFieldNames, TNxFieldsSource) {
  if (!AFieldNames || AFieldNames->Count() == 0) return FieldDescs;
  TNxBusinessFieldDescArray result;
  for (Integer i = 0; i < AFieldNames->Count(); ++i)
    for (const auto& d : FieldDescs)
      if (SameText(d.Name, AFieldNames->Get(i))) result.push_back(d);
  return result;
}

// Rebuilds AParams from scratch with parameters typed by the field descriptions; a field whose
// data type yields no parameter is skipped.
void TTestBusinessObject::GetFields(TStrings* AFieldNames, TNxParameters* AParams) {
  AParams->ClearMembers();
  for (const auto& d : GetFieldDescriptions(AFieldNames, fsFixed))
    if (TNxParameter* p = TNxParameter::CreateFromDataType(d.DataType, d.Name)) AParams->Add(p);
}

TIntfPtr<INxBusinessObject> TTestObjectSpace::CreateObject(const TGUID& ACLSID) {
  // The OID is made from the running count, padded to eight digits: count 12 gives 0500000012, so
  // objects of one space get different OIDs.
  auto* object = NxCreate<TTestBusinessObject>(ACLSID, Format(u"05%.8d", {++CreatedCount}),
                                               TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(this)));
  object->Store = Store;
  object->PrefillValues = PrefillValues;
  // A new object takes the field descriptions of its class's dummy, so fields have to be set on
  // the dummy before objects are created.
  if (const auto it = fDummies.find(ACLSID); it != fDummies.end())
    if (auto* dummy = dynamic_cast<TTestBusinessObject*>(it->second.get())) object->FieldDescs = dummy->FieldDescs;
  return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(object));
}

TIntfPtr<INxBusinessObject> TTestBusinessMoniker::GetBusinessObject() {
  if (Unreachable) throw Exception(u"object space gone");
  return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(fObject.get()));
}

// Adds one value for each key, in the order of the definition, with an empty string for a missing
// one, so positions match key indexes. The lookup is by the key's name, not its expression as in
// the moniker's GetKeyValue.
void TTestBusinessObject::PopulateKeys(TStrings* AKeys, const TIntfPtr<INxKeysDefinition>& ADefinition) {
  fCalls.push_back(u"PopulateKeys");
  AKeys->Clear();
  TNxKeyDescriptions* keys = ADefinition->GetKeyDescriptions();
  for (Integer k = 0; k < keys->GetCount(); ++k) AKeys->Add(NamedValue(keys->GetItem(k).Name()));
}

// Values by code live in fValues, apart from the named values: SetFieldValues does not change what
// this returns. The integer and float getters parse this text and fall back to 0.
String TTestBusinessObject::GetFieldValueAsString(Integer ACode) {
  const auto it = fValues.find(ACode);
  return it == fValues.end() ? String() : it->second;
}

Integer TTestBusinessObject::GetFieldValueAsInteger(Integer ACode) {
  return StrToIntDef(GetFieldValueAsString(ACode), 0);
}

double TTestBusinessObject::GetFieldValueAsFloat(Integer ACode) {
  return ZUDFloat::StrToFloatDef(GetFieldValueAsString(ACode), 0);
}

TTestClassDummy::TTestClassDummy(const TGUID& ACLSID, const TIntfPtr<INxKeysStructure>& AKeys)
    : TInterfaced(ACLSID, u"0000000000", nullptr), fKeys(AKeys) {}

// Every request is recorded, a nil list as an empty one. A nil list gets the shared full
// structure, while a given list gets a new structure with just the named keys, which for an empty
// list has none.
TIntfPtr<INxKeysStructure> TTestClassDummy::GetKeysByNames(TStrings* AKeyNames) {
  std::vector<String> names;
  for (Integer i = 0; AKeyNames && i < AKeyNames->Count(); ++i) names.push_back(AKeyNames->Get(i));
  fAskedNames.push_back(names);
  // No list at all: every key of the class.
  if (!AKeyNames) return fKeys;
  const TIntfPtr<INxStructure> result(static_cast<INxStructure*>(NxCreate<TNxNewStructure>()));
  const auto services = Supports<INxKeysStructureCloneServices>(result);
  for (const auto& name : names) services->AddKeyFrom(fKeys, name);
  return Supports<INxKeysStructure>(result);
}

// With keys the dummy is a TTestClassDummy that answers key requests; without them it is a plain
// object, for which DummyOf returns nil. Adding a class again replaces its dummy.
void TTestObjectSpace::AddClass(const TGUID& ACLSID, const TIntfPtr<INxKeysStructure>& AKeys) {
  if (AKeys)
    fDummies[ACLSID] = TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(NxCreate<TTestClassDummy>(ACLSID, AKeys)));
  else
    fDummies[ACLSID] = TIntfPtr<INxBusinessObject>(
        static_cast<INxBusinessObject*>(NxCreate<TTestBusinessObject>(ACLSID, u"0000000000", nullptr)));
}

TTestClassDummy* TTestObjectSpace::DummyOf(const TGUID& ACLSID) {
  const auto it = fDummies.find(ACLSID);
  return it == fDummies.end() ? nullptr : dynamic_cast<TTestClassDummy*>(it->second.get());
}

TIntfPtr<IConnectionItem> TTestObjectSpace::GetConnection() { return nullptr; }

TIntfPtr<INxBusinessObject> TTestObjectSpace::GetDummyObject(const TGUID& ACLSID) {
  const auto it = fDummies.find(ACLSID);
  return it == fDummies.end() ? nullptr : it->second;
}

// Transactions are counted, so they can nest: two starts and one commit leave one open.
void TTestObjectSpace::StartTransaction(TNxTransactionType) {
  fTransactionCalls.push_back(u"Start");
  ++fTransactions;
}

void TTestObjectSpace::Commit() {
  fTransactionCalls.push_back(u"Commit");
  // A commit without a start is still recorded, but the count never falls below zero; RollBack
  // keeps the same rule.
  if (fTransactions > 0) --fTransactions;
}

void TTestObjectSpace::RollBack() {
  fTransactionCalls.push_back(u"RollBack");
  if (fTransactions > 0) --fTransactions;
}

// The key uses the OID the object has at this moment, and a second object with the same class and
// OID replaces the first. Objects from CreateObject are not entered here by themselves.
void TTestObjectSpace::AddObject(const TGUID& ACLSID, const TIntfPtr<INxBusinessObject>& AObject) {
  fObjects[{ACLSID, AObject->GetOID()}] = AObject;
}

void TTestObjectSpace::RemoveObject(const TGUID& ACLSID, const String& AOID) { fObjects.erase({ACLSID, AOID}); }

// The record joins the class, the OID and both options, ending for example in "/notest/cache". An
// unknown object gives nil; an exception is raised only when the test has set LoadFailure.
TIntfPtr<INxBusinessObject> TTestObjectSpace::Load(const TGUID& ACLSID, const String& AOID, bool ACallTest,
                                                   TNxSupportsBOCaching ACaching) {
  fLoadCalls.push_back(ZUDGuid::Pack(ACLSID) + u"/" + AOID + (ACallTest ? u"/test" : u"/notest") +
                       (ACaching == sbocEnable ? u"/cache" : u"/nocache"));
  if (!LoadFailure.empty()) throw Exception(LoadFailure);
  auto it = fObjects.find({ACLSID, AOID});
  return it == fObjects.end() ? nullptr : it->second;
}

namespace {

// The version action: "@{TableName}" and "ID" in, one integer column out.
class TTestVersionAction : public TInterfaced<TNxInterfacedObject, INxPersistAction> {
 public:
  // The action keeps a reference, so the table must outlive it.
  explicit TTestVersionAction(TTestVersionTable& ATable) : fTable(ATable) {}
  TNxInputRowBuffer* GetInputParams() override { return &fInput; }
  // Reads the inputs, checks their order, records the run and then raises the set failure or looks
  // up the version. The result waits in fHasRow and fVersion for ReadLine, so Execute has to come
  // first.
  void Execute(bool AUseCache) override {
    const String table = fInput.GetStrData(u"@{TableName}");
    const String id = fInput.GetStrData(u"ID");
    // The parameters must be given in this order.
    if (fInput.Structure()->FindField(u"@{TableName}") != 0 || fInput.Structure()->FindField(u"ID") != 1)
      throw Exception(u"version action: parameters out of order");
    fTable.Executed.push_back(table + u"/" + id + (AUseCache ? u"/cache" : u"/nocache"));
    if (!fTable.Failure.empty()) throw Exception(fTable.Failure);
    auto it = fTable.Versions.find({table, id});
    fHasRow = it != fTable.Versions.end();
    if (fHasRow) fVersion = it->second;
  }
  bool ReadLine() override {
    if (!fHasRow) return false;
    // Dropping the flag makes the next call return false, so a reading loop ends after one row;
    // another Execute that finds a version sets it again.
    fHasRow = false;
    fRead.NewIntData(u"VERSION", fVersion);
    return true;
  }
  TNxCustomRowBuffer* GetReadBuffer() override { return &fRead; }

 private:
  TTestVersionTable& fTable;
  TNxInputRowBuffer fInput;
  TNxInputRowBuffer fRead;
  bool fHasRow = false;
  Integer fVersion = 0;
};

// The class persistence has no interface id of its own: it is only handed out.
class TTestDynamicSqlPersistence : public TNxInterfacedObject, public virtual INxClassPersistence {
 public:
  explicit TTestDynamicSqlPersistence(TTestVersionTable& ATable) : fTable(ATable) {}
  TIntfPtr<INxPersistAction> GetAction(Integer AActionNumber, bool AFlag) override {
    // Only action 13 with the flag set is answered; any other request raises, so a wrong call
    // shows up in the test at once.
    if (AActionNumber != 13 || !AFlag) throw Exception(u"unknown persistence action");
    return TIntfPtr<INxPersistAction>(NxCreate<TTestVersionAction>(fTable));
  }

 private:
  TTestVersionTable& fTable;
};

constexpr TGUID kDynamicSqlClass = TGUID::Parse("{C5819FA0-EE61-11D1-950D-0000E8D78F59}");

}  // namespace

// Only the one class has a persistence here. Each call makes a new one over the same VersionTable,
// so changes to the table are seen by actions handed out earlier when they next execute.
TIntfPtr<INxClassPersistence> TTestObjectSpace::GetClassPersistence(const TGUID& ACLSID) {
  if (!(ACLSID == kDynamicSqlClass)) throw Exception(u"no persistence for the class");
  return TIntfPtr<INxClassPersistence>(NxCreate<TTestDynamicSqlPersistence>(VersionTable));
}

TIntfPtr<TTestObjectSpace> NewTestObjectSpace() { return TIntfPtr<TTestObjectSpace>(NxCreate<TTestObjectSpace>()); }

}  // namespace nx_test
