// An application context for repository tests: it serves the local-storage provider and
// the object factory, and hands out storages of one kind (in memory or SQLite) that all
// see the same keys. It counts the storages it made and took back, and can wrap them in
// a recording storage that logs every call.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/repos/uComStorage.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace nx_test {

enum class TStorageKind { Memory, SQLite };

// Has the signature googletest expects of a name generator for parameterized tests; the result
// becomes part of the test name, so it must stay alphanumeric.
inline std::string StorageKindName(const ::testing::TestParamInfo<TStorageKind>& AInfo) {
  return AInfo.param == TStorageKind::Memory ? "Memory" : "SQLite";
}

// Passes every call to the storage it wraps and records the names of the calls.
class TRecordingStorage : public TInterfaced<TInterfacedObject, INxComStorage> {
 public:
  explicit TRecordingStorage(TIntfPtr<INxComStorage> AInner) : fInner(std::move(AInner)) {}
  std::vector<std::string> fCalls;
  // Not owned, so the list must outlive the recorder. While it is null, calls go to fCalls alone.
  std::vector<std::string>* fShared = nullptr;  // the calls of every recorder of a context

  // The forwarding methods share one pattern: the comma operator runs Rec first, drops its result
  // and then yields the value of the inner call. A call is therefore on record even when the
  // wrapped storage throws.
  String Get_CurrentMachine() override { return Rec("Get_CurrentMachine"), fInner->Get_CurrentMachine(); }
  String Get_CurrentPath() override { return Rec("Get_CurrentPath"), fInner->Get_CurrentPath(); }
  String Get_CurrentUser() override { return Rec("Get_CurrentUser"), fInner->Get_CurrentUser(); }
  String Get_FileName() override { return Rec("Get_FileName"), fInner->Get_FileName(); }
  String Get_Id() override { return Rec("Get_Id"), fInner->Get_Id(); }
  TNxRootKey Get_RootKey() override { return Rec("Get_RootKey"), fInner->Get_RootKey(); }
  void Set_RootKey(TNxRootKey AValue) override { Rec("Set_RootKey"), fInner->Set_RootKey(AValue); }
  String Get_RootPath() override { return Rec("Get_RootPath"), fInner->Get_RootPath(); }
  void Close() override { Rec("Close"), fInner->Close(); }
  void CloseKey() override { Rec("CloseKey"), fInner->CloseKey(); }
  bool CloseStorage() override { return Rec("CloseStorage"), fInner->CloseStorage(); }
  bool CreateKey(const String& K) override { return Rec("CreateKey"), fInner->CreateKey(K); }
  bool DeleteKey(const String& K) override { return Rec("DeleteKey"), fInner->DeleteKey(K); }
  bool DeleteValue(const String& N) override { return Rec("DeleteValue"), fInner->DeleteValue(N); }
  bool GetDataInfo(const String& N, OleVariant& I) override { return Rec("GetDataInfo"), fInner->GetDataInfo(N, I); }
  Integer GetDataSize(const String& N) override { return Rec("GetDataSize"), fInner->GetDataSize(N); }
  TNxStorageDataType GetDataType(const String& N) override { return Rec("GetDataType"), fInner->GetDataType(N); }
  bool GetKeyInfo(OleVariant& I) override { return Rec("GetKeyInfo"), fInner->GetKeyInfo(I); }
  void GetKeyNames(TStrings* S) override { Rec("GetKeyNames"), fInner->GetKeyNames(S); }
  String GetStringOfType(TNxStorageDataType T) override { return Rec("GetStringOfType"), fInner->GetStringOfType(T); }
  void GetValueNames(TStrings* S) override { Rec("GetValueNames"), fInner->GetValueNames(S); }
  bool HasSubKeys() override { return Rec("HasSubKeys"), fInner->HasSubKeys(); }
  bool KeyExists(const String& K) override { return Rec("KeyExists"), fInner->KeyExists(K); }
  bool LoadKey(const String& F) override { return Rec("LoadKey"), fInner->LoadKey(F); }
  bool LockKey(bool& W) override { return Rec("LockKey"), fInner->LockKey(W); }
  bool MoveKey(const String& O, const String& N, bool D) override { return Rec("MoveKey"), fInner->MoveKey(O, N, D); }
  void Open(const String& M, const String& U) override { Rec("Open"), fInner->Open(M, U); }
  bool OpenKey(const String& K, bool C) override { return Rec("OpenKey"), fInner->OpenKey(K, C); }
  OleVariant ReadData(const String& N) override { return Rec("ReadData"), fInner->ReadData(N); }
  void ReadValues(const String& N, OleVariant& V) override { Rec("ReadValues"), fInner->ReadValues(N, V); }
  bool ReadValuesEx(const String& K, bool C, bool S, const String& N, OleVariant& V) override {
    return Rec("ReadValuesEx"), fInner->ReadValuesEx(K, C, S, N, V);
  }
  bool RenameStorage(const String& O, const String& N) override {
    return Rec("RenameStorage"), fInner->RenameStorage(O, N);
  }
  bool RenameValue(const String& O, const String& N) override { return Rec("RenameValue"), fInner->RenameValue(O, N); }
  bool SaveKey(const String& F) override { return Rec("SaveKey"), fInner->SaveKey(F); }
  bool UnLockKey() override { return Rec("UnLockKey"), fInner->UnLockKey(); }
  bool ValueExists(const String& N) override { return Rec("ValueExists"), fInner->ValueExists(N); }
  void WriteData(const String& N, const OleVariant& V) override { Rec("WriteData"), fInner->WriteData(N, V); }
  void WriteValues(const String& N, const OleVariant& V) override { Rec("WriteValues"), fInner->WriteValues(N, V); }
  bool WriteValuesEx(const String& K, bool C, bool S, const String& N, const OleVariant& V) override {
    // Names and values are stored before the call is passed on, so a test can read them even if
    // the inner write fails. WriteValues and WriteData do not touch these two fields.
    fLastNames = N;
    fLastValues = V;
    return Rec("WriteValuesEx"), fInner->WriteValuesEx(K, C, S, N, V);
  }
  String fLastNames;
  OleVariant fLastValues;
  TBytes GetStorageBytes() override { return Rec("GetStorageBytes"), fInner->GetStorageBytes(); }
  TGUID GetTimestamp() override { return Rec("GetTimestamp"), fInner->GetTimestamp(); }

 private:
  // Adds the name to the recorder's own list and, if one is set, to the shared list, where calls
  // of several recorders stand in the order they were made. The 0 has no meaning.
  int Rec(const char* AName) {
    fCalls.emplace_back(AName);
    if (fShared) fShared->emplace_back(AName);
    return 0;
  }
  TIntfPtr<INxComStorage> fInner;
};

// The context: provider and factory over storages of one kind and one set of keys.
class TRepoTestContext : public TInterfaced<TInterfacedObject, INxApplicationContext, INxLocalStorageProviderACe,
                                            INxComStorageProvider, INxObjectFactory> {
 public:
  TRepoTestContext(TStorageKind AKind, const String& AFileName) : fKind(AKind), fFileName(AFileName) {}

  // INxApplicationContext
  void GetExtension(const TGUID& aIID, void** aObj) override {
    // The extensions of this context are the interfaces the object itself implements, looked up by
    // QueryInterface. The three lookups differ in how they report a miss: an exception here, false
    // from TryGetExtension, the HRESULT from QueryExtension.
    if (!TryGetExtension(aIID, aObj)) throw EIntfCastError(u"no such extension");
  }
  bool TryGetExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj) == S_OK; }
  HRESULT QueryExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj); }
  // INxLocalStorageProviderACe
  TIntfPtr<INxComStorageProvider> GetProvider() override {
    // With fUseProvider off, the context still answers for the provider interface but hands out
    // null, while CreateByCLSID goes on making storages. A test can so drive both cases of its
    // caller.
    if (!fUseProvider) return nullptr;
    return TIntfPtr<INxComStorageProvider>(static_cast<INxComStorageProvider*>(this));
  }
  // INxComStorageProvider
  TIntfPtr<INxComStorage> AcquireStorage() override {
    ++fAcquired;
    return NewStorage();
  }
  // Counts the return and does nothing to the storage: it is neither closed nor kept for reuse,
  // and its lifetime stays with the references to it.
  void ReleaseStorage(const TIntfPtr<INxComStorage>& AStorage) override {
    (void)AStorage;
    ++fReleased;
  }
  // INxObjectFactory
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    // Any class id yields a storage; the id is kept in fLastCLSID for the test to check. These
    // storages do not count in fAcquired.
    ++fFactoryCalls;
    fLastCLSID = ACLSID;
    AObject = NewStorage();
  }

  // A new storage over the context's keys.
  TIntfPtr<INxComStorage> NewStorage() {
    // Each call makes a separate storage object, yet all work on the same keys: memory storages
    // share fMemory, SQLite ones open the same fFileName.
    TIntfPtr<INxComStorage> storage;
    if (fKind == TStorageKind::Memory)
      storage = TIntfPtr<INxComStorage>(new TNxMemoryComStorage(fMemory));
    else
      storage = TIntfPtr<INxComStorage>(new TNxSQLiteComStorage(fFileName));
    // The flag is read for each new storage, so it must be set before the storage is made; those
    // handed out earlier stay unrecorded.
    if (fRecord) {
      fLastRecorder = TIntfPtr<TRecordingStorage>(new TRecordingStorage(storage));
      fLastRecorder->fShared = &fAllCalls;
      // The caller gets the recorder in place of the bare storage, which now lives on inside it.
      // fLastRecorder holds a second reference, so its calls can be read after the caller lets go,
      // until the next recorded storage replaces it.
      storage = TIntfPtr<INxComStorage>(fLastRecorder.get());
    }
    return storage;
  }

  TIntfPtr<INxApplicationContext> AsApp() {
    return TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(this));
  }

  TStorageKind fKind;
  String fFileName;
  // Taken from a temporary storage that is gone after this initializer; the shared pointer keeps
  // the data alive for the storages made later.
  std::shared_ptr<TNxMemoryStoreData> fMemory = TNxMemoryComStorage().Data();
  bool fUseProvider = true;
  bool fRecord = false;
  TIntfPtr<TRecordingStorage> fLastRecorder;
  std::vector<std::string> fAllCalls;
  // Matches the whole name exactly, over all recorders of this context. If two storages each
  // record one OpenKey and one of them a Close, Count("OpenKey") is 2 and Count("Close") is 1.
  // Without fRecord the result is 0.
  int Count(const std::string& ACall) const { return static_cast<int>(std::count(fAllCalls.begin(), fAllCalls.end(), ACall)); }
  // Equal to fReleased once each storage taken from the provider has been given back.
  int fAcquired = 0;
  int fReleased = 0;
  int fFactoryCalls = 0;
  TGUID fLastCLSID;
};

// A fixture base: a context of the test's storage kind over a fresh folder.
class TRepoTestBase : public ::testing::TestWithParam<TStorageKind> {
 protected:
  // Must stay declared before fContext, whose initializer asks it for a path. Members are
  // destroyed in reverse order, so the fixture also drops its context reference before the folder
  // goes.
  TTempFolder fFolder{"repos"};
  // A memory context gets the file name too but does not use it.
  TIntfPtr<TRepoTestContext> fContext{new TRepoTestContext(GetParam(), fFolder.PathOf("repository.db"))};
  TIntfPtr<INxApplicationContext> App() { return fContext->AsApp(); }
};

// Registers the test context's storage as the root context's local storage for the scope.
class TRootStorageScope {
 public:
  class TProvider : public TInterfaced<TNxApplicationContextExtension, INxLocalStorageProviderACe> {
   public:
    explicit TProvider(TIntfPtr<TRepoTestContext> AContext) : fContext(std::move(AContext)) {}
    // Asks the context anew at each call, so a change of fUseProvider takes effect after
    // registration as well.
    TIntfPtr<INxComStorageProvider> GetProvider() override { return fContext->GetProvider(); }
    // This reference keeps the context alive for as long as the provider exists.
    TIntfPtr<TRepoTestContext> fContext;
  };
  explicit TRootStorageScope(TIntfPtr<TRepoTestContext> AContext) : fProvider(new TProvider(std::move(AContext))) {
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxLocalStorageProviderACe::IID, fProvider);
  }
  // The body runs before fProvider is released, so the extension is unregistered while the scope
  // still holds it.
  ~TRootStorageScope() {
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->UnregisterExtension(INxLocalStorageProviderACe::IID, false);
  }

 private:
  TIntfPtr<TProvider> fProvider;
};

}  // namespace nx_test
