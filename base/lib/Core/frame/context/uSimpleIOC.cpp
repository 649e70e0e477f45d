/*
 * Maps names to factory functions and runs the matching one for each request. Exchange sets an
 * override beside the registered factory, and RestoreAll drops the overrides so that the
 * registered factories answer again. A name first seen by Exchange becomes an ordinary
 * registration, which RestoreAll leaves in place.
 */
#include "base/lib/Core/frame/context/uSimpleIOC.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"

namespace {
const char16_t* const kEmptyTypeName = u"Názov musí byť vyplnený!";
const char16_t* const kNilProc = u"Prečo pre typ %s musí byť odovzdaná!";
const char16_t* const kAlreadyRegistered = u"Druhá registrácia triedy %s!";
const char16_t* const kHaveNotBeenRegistered = u"Trieda %s nebola registrovaná!";
}  // namespace

TNxDeprecatedIOC::TNxDeprecatedIOC() : fList(CFxCollectionsFactory<TItem*>::NewStrings()) {
  fList->SetDuplicates(dupError);
  fList->SetSorted(true);
}

TNxDeprecatedIOC::~TNxDeprecatedIOC() {
  // The list holds plain pointers, so the items are deleted here before it is cleared.
  for (Integer i = 0; i < fList->GetCount(); ++i) delete fList->GetDataValue(i);
  fList->Clear();
}

void TNxDeprecatedIOC::CheckArguments(const String& AName, const TIOCFunc& AProc) {
  if (AName.empty()) throw ESimpleIOC_EmptyTypeName(kEmptyTypeName);
  if (!AProc) throw ESimpleIOC_NilProc(Exception::SafeFormat(kNilProc, {AName}));
}

void TNxDeprecatedIOC::DoRegisterType(const String& AName, const TIOCFunc& AProc) {
  CheckArguments(AName, AProc);
  auto item = std::make_unique<TItem>();
  item->Proc = AProc;
  // Look first, so a refused key leaves the list exactly as it was.
  Integer index = -1;
  if (fList->Find(AName, index))
    throw ESimpleIOC_AlreadyRegistered(Exception::SafeFormat(kAlreadyRegistered, {AName}));
  try {
    fList->AddData(AName, item.get());
  } catch (const EStringListError&) {
    throw ESimpleIOC_AlreadyRegistered(Exception::SafeFormat(kAlreadyRegistered, {AName}));
  }
  // Ownership passes to the list only after AddData has succeeded; until then an exception frees
  // the item.
  item.release();
}

TIntfPtr<IInterface> TNxDeprecatedIOC::DoNew(const String& AName) {
  Integer index = -1;
  if (AName.empty() || !fList->Find(AName, index))
    throw ESimpleIOC_HaveNotBeenRegistered(Exception::SafeFormat(kHaveNotBeenRegistered, {AName}));
  TItem* item = fList->GetDataValue(index);
  // Working on a copy matters when a factory calls Exchange or RestoreAll for its own key: the
  // stored function changes while the copy runs on.
  TIOCFunc proc = item->OverrideProc ? item->OverrideProc : item->Proc;  // held while it runs
  return proc();
}

void TNxDeprecatedIOC::DoExchange(const String& AName, const TIOCFunc& AProc) {
  CheckArguments(AName, AProc);
  Integer index = -1;
  // Exchanging twice replaces the first override, while Proc keeps the registered factory for
  // RestoreAll.
  if (fList->Find(AName, index))
    fList->GetDataValue(index)->OverrideProc = AProc;
  else
    DoRegisterType(AName, AProc);
}

void TNxDeprecatedIOC::DoRestoreAll() {
  for (Integer i = 0; i < fList->GetCount(); ++i) fList->GetDataValue(i)->OverrideProc = nullptr;
}

TIntfPtr<INxSimpleIOC> NewSimpleIOC() { return TIntfPtr<INxSimpleIOC>(NxCreate<TNxSimpleIOC>()); }
