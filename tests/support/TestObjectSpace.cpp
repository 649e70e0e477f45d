#include "tests/support/TestObjectSpace.h"

#include "base/lib/Core/uStructure.h"
#include "nx/zud/iZUDFloats.h"
#include "platform/SysUtils.h"

namespace nx_test {

TTestBusinessObject::TTestBusinessObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace)
    : fCLSID(ACLSID), fOID(std::move(AOID)), fObjectSpace(AObjectSpace) {}

String TTestBusinessObject::GetErrorMsg(String& AErrorFld) {
  AErrorFld.clear();
  return String();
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

TIntfPtr<INxBusinessObject> TTestObjectSpace::GetDummyObject(const TGUID& ACLSID) {
  const auto it = fDummies.find(ACLSID);
  return it == fDummies.end() ? nullptr : it->second;
}

void TTestObjectSpace::Commit() {
  if (fTransactions > 0) --fTransactions;
}

void TTestObjectSpace::RollBack() {
  if (fTransactions > 0) --fTransactions;
}

TIntfPtr<TTestObjectSpace> NewTestObjectSpace() { return TIntfPtr<TTestObjectSpace>(NxCreate<TTestObjectSpace>()); }

}  // namespace nx_test
