/*
 * Keeps a process-wide list of threads that serve a client in a language other than that of the
 * user interface, and prepares the repository branch used for such clients. A thread registers
 * itself through SetClientLanguage, is recognised by IsNonNativeClient and leaves through
 * DeleteClient; all three find it by its own thread id under one lock. TestInstrumentedStorage
 * builds on that check and loads the branch under a server lock, so that one process at a time
 * fills it. A separate helper reads the user id from a context.
 */
#include "base/lib/repos/uNonNativeClient.h"

#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/repos/uRepos.h"
#include "base/lib/repos/uServerLock.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/runtime/iUserLang.h"
#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/os/SyncObjs.h"
#include "platform/os/Threads.h"

#include <atomic>
#include <memory>

namespace {

const char16_t* const SClientEnded = u"Ukončený klient %s";
const char16_t* const SInstrumentingRepository = u"Inštrumentácia repository";
constexpr TGUID kInstrumentLockID = TGUID::Parse("{B6957437-B309-4643-A9D2-C9D1383BEE13}");

// Owns the info objects as well as the list: the string list holds them as plain pointers, so Free
// releases them before it drops the list. fCount changes only under fLock and must match the
// number of entries.
struct TClientRegistry {
  TCriticalSection fLock;
  std::unique_ptr<TStringList> fList;
  std::atomic<Integer> fCount{0};  // the entries, readable without the lock

  void Free() {
    TScopedLock guard(fLock);
    if (!fList) return;
    for (Integer i = 0; i < fList->Count(); ++i) TObject::Free(fList->GetObject(i));
    fList.reset();
    fCount = 0;
  }
  ~TClientRegistry() { Free(); }
} gClients;

// The caller must hold gClients.fLock, since the list may be created here.
TStringList* ListLocked() {
  if (!gClients.fList) {
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetCaseSensitive(false);
    gClients.fList = std::move(list);
  }
  return gClients.fList.get();
}

// The system may give the id of an ended thread to a new one, so an entry that outlives its thread
// would mark the newcomer as non-native; DeleteClient has to run on the same thread before it
// ends.
String ThreadKey() { return IntToStr(static_cast<int64_t>(nx_os::CurrentThreadId())); }

TNxCustomLog* ClientsLog() {
  TNxCustomLog* log = FindModuleLog(u"NonNativeClients");
  return log && log->GetActive() ? log : nullptr;
}

}  // namespace

TStrings* CFxNonNativeClient::List() {
  TScopedLock guard(gClients.fLock);
  return ListLocked();
}

bool CFxNonNativeClient::IsNonNativeClient() {
  // The count can be tested without the lock because a thread adds its own entry: an addition by
  // another thread concerns a different key.
  if (gClients.fCount.load() == 0) return false;
  TScopedLock guard(gClients.fLock);
  return ListLocked()->IndexOf(ThreadKey()) >= 0;
}

String CFxNonNativeClient::ClientLanguage() { return CFxUserLang::UserLanguage(); }

void CFxNonNativeClient::SetClientLanguage(const String& ALanguage) {
  using namespace std::string_literals;
  if (ALanguage == CFxUserLang::UserLanguage()) return;
  const String key = ThreadKey();
  bool added = false;
  {
    TScopedLock guard(gClients.fLock);
    TStringList* list = ListLocked();
    if (list->IndexOf(key) < 0) {
      auto info = std::make_unique<TNxNonNativeClientInfo>();
      info->fClientLanguage = ALanguage;
      info->fIsNonNative = true;
      list->AddObject(key, info.get());
      // Released only after AddObject has returned, so a throw there still frees the info.
      info.release();
      ++gClients.fCount;
      added = true;
    }
  }
  if (!added) return;
  if (TNxCustomLog* log = ClientsLog()) {
    log->WriteEventFmt(logInfo, u"New client id = %s", {key});
    log->WriteEventFmt(logInfo, u"Client id = %s; Language = %s; IsNonNative = %s", {key, ALanguage, u"-1"s});
  }
}

void CFxNonNativeClient::DeleteClient() {
  if (gClients.fCount.load() == 0) return;
  const String key = ThreadKey();
  TScopedLock guard(gClients.fLock);
  TStringList* list = ListLocked();
  const Integer index = list->IndexOf(key);
  if (index < 0) return;
  if (TNxCustomLog* log = ClientsLog()) log->WriteEventFmt(logNotice, SClientEnded, {list->Get(index)});
  // Fetched before Delete, after which the index no longer points at this entry.
  TObject* info = list->GetObject(index);
  list->Delete(index);
  --gClients.fCount;
  TObject::Free(info);
}

void CFxNonNativeClient::TestInstrumentedStorage(const TIntfPtr<INxApplicationContext>& AAppContext) {
  if (!IsNonNativeClient()) return;
  TOwnedPtr<TNxServerLock> lock(NxCreate<TNxServerLock>(kInstrumentLockID, TGUID(), -1));
  const String machine = ZUDSystem::GetMachineName();
  // Not obtained: another process of this machine is instrumenting; its key is not ours
  // to release, and it fills the branch.
  if (!lock->Acquire(machine)) return;
  try {
    TOwnedPtr<TNxRepository> repository(NxCreate<TNxRepository>(AAppContext, true));
    repository->SetRootKey(ROOT);
    const String key = u"\\LANG\\" + CFxUserLang::UserLanguage();
    // Tested under the lock: a process that gets the lock later finds the key and skips the load.
    if (!repository->KeyExists(key)) {
      if (TNxCustomLog* log = ClientsLog()) log->WriteEvent(logNotice, SInstrumentingRepository);
      repository->OpenKey(key, true);
      repository->LoadKey(ZUDUlvexEnv::ZUDPackagePath() + u"Storage.stf");
      repository->CloseKey();
      if (repository->OpenKey(key, false)) {
        repository->WriteString(u"InstrumentedAt", CFxDateTime::DateTimeToStr(Now()));
        repository->WriteString(u"InstrumentedBy", ZUDSystem::GetUserName());
        repository->WriteString(u"MachineName", machine);
        repository->CloseKey();
      }
    }
  } catch (...) {
    // Both paths must release the lock by hand; the repository, local to the try block, is already
    // destroyed by then.
    lock->Release(machine);
    throw;
  }
  lock->Release(machine);
}

String GetCurrentUserID(const TIntfPtr<IInterface>& AContext) {
  NX_ASSERT(AContext, u"GetCurrentUserID: the context is not given.");
  if (TIntfPtr<INxCompanyCache> cache = Supports<INxCompanyCache>(AContext)) return cache->GetUserID();
  return u"SUPER00000";
}

void NonNativeClientUnitFinalization() { gClients.Free(); }
