/*
 * Looks up which link manager class serves a pair of source and target class ids and creates an
 * instance of it. New asks LinkManagerCLSID for the class id, which searches a sorted table keyed
 * by the two packed ids; the object factory of the root context then makes the object. The table
 * is shared by the whole process and filled from the repository under a lock.
 * BOLinkManagerUnitInitialization has to run before a lookup or FreeCache, because both assert
 * that the lock exists.
 */
#include "base/lib/Core/objects/business/uBOLinkManager.h"

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/uClasses.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/os/SyncObjs.h"

const char16_t* const SNxBOLinkManagerNotFound =
    u"Nepodarilo sa nájsť manažéra väzieb pre zdrojové CLSID %s a cieľové CLSID %s.";

namespace {

const String kLinkManagersKey = u"\\BOLinkManagers";

// The table and the lock that guards its loading and freeing. The lock lives from the
// unit's initialization to its finalization.
TCriticalSection* gLock = nullptr;
TNxObjectStringList* gTable = nullptr;

// The source comes first, so a pair and its reverse give different keys and need separate
// registrations.
String PairKey(const TGUID& ASourceCLSID, const TGUID& ATargetCLSID) {
  return ZUDGuid::Pack(ASourceCLSID) + ZUDGuid::Pack(ATargetCLSID);
}

TCriticalSection& Lock() {
  NX_ASSERT(gLock, u"CNxBOLinkManager: the unit is not initialised.");
  return *gLock;
}

// Reads the registrations of the repository into a new table.
TNxObjectStringList* ReadTable() {
  TOwnedPtr<TNxObjectStringList> table(NxCreate<TNxObjectStringList>());
  TOwnedPtr<TNxRepository> repository(NxCreate<TNxRepository>(RootAppContext(), true));
  repository->SetRootKey(CLASSES_ROOT);
  TOwnedPtr<TNRLStringList> names(NxCreate<TNRLStringList>());
  // Without the root key the name list stays empty and so does the table: lookups then raise the
  // not-found error until FreeCache lets the repository be read again.
  if (repository->OpenKey(kLinkManagersKey, false)) {
    repository->GetKeyNames(names.get());
    repository->CloseKey();
  }
  for (Integer i = 0; i < names->Count(); ++i) {
    const String name = names->Get(i);
    const bool opened = repository->OpenKey(kLinkManagersKey + u"\\" + name, false);
    NX_ASSERT(opened, u"CNxBOLinkManager: a registration key does not open.");
    // The name of the key is the link manager's own class id; the two classes it links are values
    // inside the key.
    const TGUID clsid = ZUDGuid::Unpack(name);
    const TGUID source = ZUDGuid::Unpack(repository->ReadString(u"SourceCLSID"));
    const TGUID target = ZUDGuid::Unpack(repository->ReadString(u"TargetCLSID"));
    repository->CloseKey();
    table->AddObject(PairKey(source, target), NxCreate<TNxBOLinkManagerRecord>(clsid, source, target));
  }
  table->SetDuplicates(dupError);
  table->SetSorted(true);
  return table.release();
}

// The table, read on first use.
TNxObjectStringList* Table() {
  TCriticalSection& lock = Lock();
  lock.Enter();
  try {
    // If reading raises, gTable stays null, so the next lookup tries again.
    if (!gTable) gTable = ReadTable();
  } catch (...) {
    lock.Leave();
    throw;
  }
  lock.Leave();
  return gTable;
}

}  // namespace

TGUID CNxBOLinkManager::LinkManagerCLSID(const TGUID& ASourceCLSID, const TGUID& ATargetCLSID) {
  TNxObjectStringList* table = Table();
  Integer index = -1;
  if (!table->Find(PairKey(ASourceCLSID, ATargetCLSID), index))
    throw NxError::CreateFmt(cNxBOLinkManagerNotFound, SNxBOLinkManagerNotFound, esSerious,
                             {ZUDGuid::Pack(ASourceCLSID), ZUDGuid::Pack(ATargetCLSID)});
  return static_cast<TNxBOLinkManagerRecord*>(table->GetObject(index))->fCLSID;
}

TIntfPtr<INxBOLinkManager> CNxBOLinkManager::New(const TGUID& ASourceCLSID, const TGUID& ATargetCLSID) {
  const TGUID clsid = LinkManagerCLSID(ASourceCLSID, ATargetCLSID);
  TIntfPtr<IInterface> made;
  HostGiven(IntfCast<INxObjectFactory>(RootAppContext()))->CreateByCLSID(made, clsid);
  return HostGiven(IntfCast<INxBOLinkManager>(made));
}

void CNxBOLinkManager::FreeCache() {
  TCriticalSection& lock = Lock();
  lock.Enter();
  FreeAndNil(gTable);
  lock.Leave();
}

void BOLinkManagerUnitInitialization() {
  if (!gLock) gLock = NxCreate<TCriticalSection>();
}

void BOLinkManagerUnitFinalization() {
  if (!gLock) return;
  // The cache goes first because FreeCache itself takes the lock.
  CNxBOLinkManager::FreeCache();
  FreeAndNil(gLock);
}
