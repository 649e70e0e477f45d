#include "tests/support/TestObjectSpace.h"

#include "base/lib/Core/Backend.Types.h"

#include "base/lib/Core/uBusinessKeys.h"
#include "base/lib/Core/uRowBuffer.h"
#include "base/lib/Core/uStructure.h"
#include "nx/zud/iZUDGuid.h"
#include "nx/zud/iZUDFloats.h"
#include "platform/SysUtils.h"

namespace nx_test {

TTestBusinessObject::TTestBusinessObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace)
    : fCLSID(ACLSID), fOID(std::move(AOID)), fObjectSpace(AObjectSpace) {}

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

void TTestBusinessObject::GetFieldValues(TNxParameters* AParams, bool) {
  fCalls.push_back(u"GetFieldValues");
  for (Integer i = 0; i < AParams->Count(); ++i) {
    const auto it = fNamed.find(AParams->Params(i)->Name());
    if (it != fNamed.end()) AParams->Params(i)->SetAsString(it->second);
  }
}

void TTestBusinessObject::SetFieldValues(TNxParameters* AParams) {
  fCalls.push_back(u"SetFieldValues");
  for (Integer i = 0; i < AParams->Count(); ++i) fNamed[AParams->Params(i)->Name()] = AParams->Params(i)->GetAsString();
}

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

TIntfPtr<INxBusinessObject> TTestBusinessMoniker::GetBusinessObject() {
  if (Unreachable) throw Exception(u"object space gone");
  return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(fObject.get()));
}

void TTestBusinessObject::PopulateKeys(TStrings* AKeys, const TIntfPtr<INxKeysDefinition>& ADefinition) {
  fCalls.push_back(u"PopulateKeys");
  AKeys->Clear();
  TNxKeyDescriptions* keys = ADefinition->GetKeyDescriptions();
  for (Integer k = 0; k < keys->GetCount(); ++k) AKeys->Add(NamedValue(keys->GetItem(k).Name()));
}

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

TIntfPtr<INxKeysStructure> TTestClassDummy::GetKeysByNames(TStrings* AKeyNames) {
  std::vector<String> names;
  for (Integer i = 0; AKeyNames && i < AKeyNames->Count(); ++i) names.push_back(AKeyNames->Get(i));
  fAskedNames.push_back(names);
  const TIntfPtr<INxStructure> result(static_cast<INxStructure*>(NxCreate<TNxNewStructure>()));
  const auto services = Supports<INxKeysStructureCloneServices>(result);
  for (const auto& name : names) services->AddKeyFrom(fKeys, name);
  return Supports<INxKeysStructure>(result);
}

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

void TTestObjectSpace::StartTransaction(TNxTransactionType) {
  fTransactionCalls.push_back(u"Start");
  ++fTransactions;
}

void TTestObjectSpace::Commit() {
  fTransactionCalls.push_back(u"Commit");
  if (fTransactions > 0) --fTransactions;
}

void TTestObjectSpace::RollBack() {
  fTransactionCalls.push_back(u"RollBack");
  if (fTransactions > 0) --fTransactions;
}

void TTestObjectSpace::AddObject(const TGUID& ACLSID, const TIntfPtr<INxBusinessObject>& AObject) {
  fObjects[{ACLSID, AObject->GetOID()}] = AObject;
}

void TTestObjectSpace::RemoveObject(const TGUID& ACLSID, const String& AOID) { fObjects.erase({ACLSID, AOID}); }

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
  explicit TTestVersionAction(TTestVersionTable& ATable) : fTable(ATable) {}
  TNxInputRowBuffer* GetInputParams() override { return &fInput; }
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
    if (AActionNumber != 13 || !AFlag) throw Exception(u"unknown persistence action");
    return TIntfPtr<INxPersistAction>(NxCreate<TTestVersionAction>(fTable));
  }

 private:
  TTestVersionTable& fTable;
};

constexpr TGUID kDynamicSqlClass = TGUID::Parse("{C5819FA0-EE61-11D1-950D-0000E8D78F59}");

}  // namespace

TIntfPtr<INxClassPersistence> TTestObjectSpace::GetClassPersistence(const TGUID& ACLSID) {
  if (!(ACLSID == kDynamicSqlClass)) throw Exception(u"no persistence for the class");
  return TIntfPtr<INxClassPersistence>(NxCreate<TTestDynamicSqlPersistence>(VersionTable));
}

TIntfPtr<TTestObjectSpace> NewTestObjectSpace() { return TIntfPtr<TTestObjectSpace>(NxCreate<TTestObjectSpace>()); }

}  // namespace nx_test
