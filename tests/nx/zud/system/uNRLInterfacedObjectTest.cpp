/*
 * Tests the reference-counted base classes, above all that a release is guarded: an object that
 * takes and drops references to itself while it is being destroyed must be destroyed once.
 * NxCreate returns an object with a count of 0, and the first smart pointer or _AddRef takes the
 * first reference. Small classes write what happens to them into logs, and a hook captures the
 * debug output, so that whole sequences can be compared. The logs are shared between tests and are
 * cleared before they are read. Other tests cover the application context, Hold and Unhold, and
 * the helpers for classes that keep their own count or none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Has no methods of its own; the tests need just an id to query and an interface to count on.
class ISelfRefThing : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3C1D2E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F}");
};

std::vector<std::string> gLog;

// Takes a reference to itself and drops it while it is being destroyed.
class TSelfRef : public TInterfaced<TNRLInterfacedObject, ISelfRefThing> {
 public:
  TSelfRef() {
    TIntfPtr<ISelfRefThing> me(this);  // the count is 1 during construction: this does not free us
  }
  ~TSelfRef() override {
    void* p = nullptr;
    // Adds a reference in the middle of destruction. Its release must answer 0 and must not begin
    // another destruction.
    QueryInterface(IInterface::IID, &p);
    gLog.push_back("inner release " + std::to_string(static_cast<IInterface*>(p)->_Release()));
    gLog.push_back("destroyed");
  }
  // Runs before the destructor, while the object is still whole. The reference taken and dropped
  // here is the first one the guard has to withstand.
  void BeforeDestruction() override {
    TIntfPtr<ISelfRefThing> me(this);
    me = nullptr;
    gLog.push_back("before");
  }
  // Makes the guard's flag visible. It must still be false after a release that does not reach
  // zero.
  bool Destroying() const { return fDestroying; }
};

TEST(NRLInterfacedObject, SelfReferenceDuringDestructionDestroysOnce) {
  gLog.clear();
  auto* obj = NxCreate<TSelfRef>();
  EXPECT_EQ(obj->RefCount(), 0);  // construction done: the constructor's count is taken back
  TIntfPtr<ISelfRefThing> ref(obj);
  ref = nullptr;
  EXPECT_EQ(gLog, (std::vector<std::string>{"before", "inner release 0", "destroyed"}));
}

TEST(NRLInterfacedObject, ReleaseFromTwoAndFromOne) {
  gLog.clear();
  auto* obj = NxCreate<TSelfRef>();
  // References are counted by hand here, so that the answer of each release can be compared.
  obj->_AddRef();
  obj->_AddRef();
  EXPECT_EQ(obj->_Release(), 1);
  EXPECT_FALSE(obj->Destroying());
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(obj->_Release(), 0);
  EXPECT_EQ(gLog.back(), "destroyed");

  // Freeing directly while references exist raises nothing.
  gLog.clear();
  auto* held = NxCreate<TSelfRef>();
  held->_AddRef();
  held->_AddRef();
  EXPECT_NO_THROW(TObject::Free(held));
  EXPECT_EQ(gLog.back(), "destroyed");
}

TEST(NRLInterfacedObject, DebugTextIsClassNameAndAddress) {
  auto* obj = NxCreate<TSelfRef>();
  TIntfPtr<ISelfRefThing> ref(obj);
  String text = obj->GetDebugText();
  // The address is that of the TObject part. With several bases, a pointer to another part of the
  // same object can have a different value, hence the cast.
  EXPECT_EQ(text, u"TSelfRef (" + IntToHex(reinterpret_cast<uintptr_t>(static_cast<TObject*>(obj)), 16) + u")");
  // "TSelfRef (" has 10 characters, followed by 16 digits and the closing bracket.
  ASSERT_EQ(text.size(), 10u + 16u + 1u);
  for (char16_t c : text.substr(10, 16)) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
  EXPECT_TRUE(obj->CanRelease());
  gLog.clear();
}

std::vector<String> gDebug;
// SetDebugOutputHook returns the hook it replaces. A test that installs this one has to put the
// former back, or later output would still land in gDebug.
void Capture(const String& s) { gDebug.push_back(s); }

class TBoom : public TInterfaced<TNRLInterfacedObject, ISelfRefThing> {
 public:
  void BeforeDestruction() override {
    if (fFail) {
      // Cleared before the throw, so that destruction fails once and the TObject::Free at the end
      // of the test succeeds.
      fFail = false;
      throw EInvalidOperation(u"boom");
    }
  }
  bool fFail = true;
};

TEST(NRLInterfacedObject, FailingReleaseIsReportedAndRaisedAgain) {
  gDebug.clear();
  auto prev = SetDebugOutputHook(Capture);
  auto* obj = NxCreate<TBoom>();
  obj->_AddRef();
  // The failure is written to the debug output first and then reaches the caller. The object is
  // still there afterwards.
  EXPECT_THROW(obj->_Release(), EInvalidOperation);
  EXPECT_EQ(gDebug, (std::vector<String>{u"Error in TBoom.ObjRelease()\r\nboom"}));
  EXPECT_EQ(obj->_Release(), 0);  // destruction has begun: further releases do nothing
  SetDebugOutputHook(prev);
  // Releases no longer destroy this object, so it has to be freed directly.
  TObject::Free(obj);
}

// Offers no extensions. The tests use it for its identity and its reference count.
class TCtx : public TInterfaced<TInterfacedObject, INxApplicationContext> {
 public:
  void GetExtension(const TGUID&, void**) override {}
  bool TryGetExtension(const TGUID&, void**) override { return false; }
  HRESULT QueryExtension(const TGUID&, void**) override { return E_NOINTERFACE; }
};

class TConnected : public TNRLInterfacedObject2 {
 public:
  explicit TConnected(std::vector<std::string>* log) : fEvents(log) {}

 protected:
  // The texts record whether the context is set while the hook runs: it is still there on a
  // disconnection and already there on a connection.
  void DisconnectAppContext() override { fEvents->push_back(fAppContext ? "disconnect ctx" : "disconnect none"); }
  void ConnectedToAppContext() override { fEvents->push_back(fAppContext ? "connected ctx" : "connected none"); }

 private:
  // Not owned. The vector must outlive the object, whose last release still writes to it.
  std::vector<std::string>* fEvents;
};

TEST(NRLInterfacedObject2, DisposeAndDestructionDisconnect) {
  // Declared before the smart pointers and so destroyed after them; unconnected writes its last
  // entry only at the end of the test.
  std::vector<std::string> events;
  TIntfPtr<INxDisposable> unconnected = NxCreate<TConnected>(&events);
  unconnected->Dispose();
  EXPECT_EQ(events, (std::vector<std::string>{"disconnect none"}));
  EXPECT_FALSE(Supports<INxAppContext>(unconnected)->GetAppContext());

  events.clear();
  auto* ctxObj = NxCreate<TCtx>();
  TIntfPtr<INxApplicationContext> ctx(ctxObj);
  {
    TIntfPtr<INxAppContext2> obj = NxCreate<TConnected>(&events);
    obj->ConnectToAppContext(ctx);
    // One reference from ctx and one from the connected object; it falls back to 1 once that
    // object is gone.
    EXPECT_EQ(ctxObj->RefCount(), 2);
    EXPECT_EQ(Supports<INxAppContext>(obj)->GetAppContext(), ctx);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"connected ctx", "disconnect ctx"}));
  EXPECT_EQ(ctxObj->RefCount(), 1);

  // Dispose twice: the hook runs each time and bears the missing context.
  events.clear();
  TIntfPtr<INxAppContext2> twice = NxCreate<TConnected>(&events);
  twice->ConnectToAppContext(ctx);
  Supports<INxDisposable>(twice)->Dispose();
  // Dispose has already let the context go, so the disconnection run by the last release finds
  // none.
  twice = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"connected ctx", "disconnect ctx", "disconnect none"}));
}

class TRefusingDisconnect : public TNRLInterfacedObject2 {
 protected:
  void DisconnectAppContext() override {
    // Refuses only while a context is set, so once the context is let go nothing more is raised.
    if (fAppContext) throw EInvalidOperation(u"still busy");
  }
};

// Disposed explicitly, the failure reaches the caller; disposed by the last reference,
// which a smart pointer lets go where nothing can be raised, it is written as a failing
// release is, the context is let go and the object goes all the same.
TEST(NRLInterfacedObject2, AFailingDisconnectOnTheLastReleaseIsReportedAndTheObjectStillGoes) {
  gDebug.clear();
  auto prev = SetDebugOutputHook(Capture);
  auto* ctxObj = NxCreate<TCtx>();
  TIntfPtr<INxApplicationContext> ctx(ctxObj);
  TIntfPtr<INxAppContext2> obj = NxCreate<TRefusingDisconnect>();
  obj->ConnectToAppContext(ctx);
  EXPECT_THROW(Supports<INxDisposable>(obj)->Dispose(), EInvalidOperation);
  EXPECT_TRUE(gDebug.empty());
  // The failed Dispose kept the context: ctx and obj still hold it. The last release therefore
  // runs into the same refusal again.
  EXPECT_EQ(ctxObj->RefCount(), 2);
  obj = nullptr;
  SetDebugOutputHook(prev);
  EXPECT_EQ(gDebug, (std::vector<String>{u"Error in TRefusingDisconnect.ObjRelease()\r\nstill busy"}));
  EXPECT_EQ(ctxObj->RefCount(), 1);
}

int gHeldAlive = 0;
class THeld : public TNxInterfacedObject {
 public:
  THeld() { ++gHeldAlive; }
  ~THeld() override { --gHeldAlive; }
};

TEST(NxInterfacedObject, HoldKeepsAliveUntilUnhold) {
  gHeldAlive = 0;
  auto* obj = NxCreate<THeld>();
  TIntfPtr<INxHeldObject> held(obj);
  held->Hold();
  held->Hold();  // still one self-reference
  // One reference from held and one from the object itself; counting the second Hold would give 3.
  EXPECT_EQ(obj->RefCount(), 2);
  EXPECT_EQ(Supports<INxInstance>(held)->GetInstance(), static_cast<TObject*>(obj));
  // From here only the self-reference keeps obj valid, and Unhold ends that.
  held = nullptr;
  EXPECT_EQ(gHeldAlive, 1);
  obj->Unhold();
  EXPECT_EQ(gHeldAlive, 0);

  TIntfPtr<INxHeldObject> plain = NxCreate<THeld>();
  plain->Unhold();  // never held: nothing happens
  EXPECT_EQ(gHeldAlive, 1);
  plain = nullptr;
  EXPECT_EQ(gHeldAlive, 0);

  auto* freed = NxCreate<THeld>();
  freed->Hold();
  TObject::Free(freed);  // freed while held: the self-reference goes without a release
  EXPECT_EQ(gHeldAlive, 0);
}

// A class that keeps its own count and forwards to the helper.
class TOwnCount : public TObject, public virtual ISelfRefThing {
 public:
  // Belongs together with MyAfterConstruction below: the two enclose the construction, and after
  // both the count is 0, as the test checks.
  TOwnCount() { TNxRefCountImplementation::MyNewInstance(fRefCount); }
  ~TOwnCount() override { gLog.push_back("own count freed"); }
  void AfterConstruction() override { TNxRefCountImplementation::MyAfterConstruction(fRefCount); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return TNxRefCountImplementation::QueryInterface<ISelfRefThing>(this, iid, obj);
  }
  int32_t _AddRef() override { return TNxRefCountImplementation::AddRef(fRefCount); }
  // Unlike AddRef, the helper needs the object too, because it destroys it when the count reaches
  // zero.
  int32_t _Release() override { return TNxRefCountImplementation::Release(this, fRefCount); }
  std::atomic<int32_t> fRefCount{0};
};

class TNoCount : public TInterfaced<TNxNoRefCountObject, ISelfRefThing> {};

TEST(RefCountHelpers, CountedAndUncounted) {
  gLog.clear();
  auto* own = NxCreate<TOwnCount>();
  EXPECT_EQ(own->fRefCount, 0);
  void* p = nullptr;
  EXPECT_EQ(own->QueryInterface(ISelfRefThing::IID, &p), S_OK);
  EXPECT_EQ(p, static_cast<ISelfRefThing*>(own));
  // The reference counted by the successful query; the release in the next line is therefore the
  // last one and frees the object.
  EXPECT_EQ(own->fRefCount, 1);
  EXPECT_EQ(static_cast<ISelfRefThing*>(p)->_Release(), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"own count freed"}));

  EXPECT_EQ(TNxNoRefCountImplementation::AddRef(), -1);
  EXPECT_EQ(TNxNoRefCountImplementation::Release(), -1);

  TNoCount plain;
  // Starts with a value other than null, so that the nullptr below shows that the failing query
  // cleared it.
  void* out = &plain;
  EXPECT_EQ(plain.QueryInterface("{11111111-2222-3333-4444-555555555555}"_guid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(plain.QueryInterface(ISelfRefThing::IID, &out), S_OK);
  EXPECT_EQ(plain._AddRef(), -1);
  EXPECT_EQ(plain._Release(), -1);
  {
    TIntfPtr<ISelfRefThing> ref(&plain);  // uncounted: the owner (this stack frame) frees it
  }
  EXPECT_EQ(TNxRefCountImplementation::QueryInterface<ISelfRefThing>(own, IInterface::IID, nullptr), E_NOINTERFACE);
}

// Raises on the first attempt at destruction only, as TBoom does, so that the test can free the
// object in the end.
class TBoomCom : public TNxCOMObject {
 public:
  void BeforeDestruction() override {
    if (fFail) {
      fFail = false;
      throw EInvalidOperation(u"com boom");
    }
  }
  bool fFail = true;
};

// Counts nothing and has no paths; it is there because a factory has to be given a server.
class TProbeServer : public TComServerObject {
 public:
  void AdjustObjectCount(bool) override {}
  Integer AdjustFactoryCount(bool) override { return 1; }
  String HelpFilePath() override { return String(); }
  String ServerModulePath() override { return String(); }
  String ServerKeyName() override { return String(); }
  String ServerProgName() override { return u"P"; }
  bool RegisterSuspended() override { return false; }
};

// A second context replaces the first without a disconnection; a release past zero
// (one the count never had) frees nothing and answers the count; the helper's count
// answers the new count on both sides; the COM object's release is guarded the same way
// (the failure is reported and raised again, and releases after it answer 0).
TEST(NRLInterfacedObject, ReconnectOverReleaseHelperCountsAndTheCOMGuard) {
  std::vector<std::string> events;
  auto* first = NxCreate<TCtx>();
  auto* second = NxCreate<TCtx>();
  TIntfPtr<INxApplicationContext> ctx1(first), ctx2(second);
  TIntfPtr<INxAppContext2> obj = NxCreate<TConnected>(&events);
  obj->ConnectToAppContext(ctx1);
  obj->ConnectToAppContext(ctx2);
  EXPECT_EQ(events, (std::vector<std::string>{"connected ctx", "connected ctx"}));
  // Only ctx1 is left: the replaced context was let go although no disconnect hook ran for it.
  EXPECT_EQ(first->RefCount(), 1);
  EXPECT_EQ(second->RefCount(), 2);
  EXPECT_EQ(Supports<INxAppContext>(obj)->GetAppContext(), ctx2);
  obj = nullptr;

  gLog.clear();
  auto* loose = NxCreate<TSelfRef>();
  // The count goes from 0 to -1. Destruction starts only when a release arrives at exactly zero,
  // so the object stays and is freed by hand.
  EXPECT_EQ(loose->_Release(), -1);
  EXPECT_TRUE(gLog.empty());
  EXPECT_FALSE(loose->Destroying());
  TObject::Free(loose);

  gLog.clear();
  auto* own = NxCreate<TOwnCount>();
  EXPECT_EQ(own->_AddRef(), 1);
  EXPECT_EQ(own->_AddRef(), 2);
  EXPECT_EQ(own->_Release(), 1);
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(own->_Release(), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"own count freed"}));

  {
    TProbeServer server;
    // Declared after the server and thus destroyed before it. Create below needs it to be in place
    // for TBoomCom.
    TComObjectFactory factory(&server, ComClassOf<TBoomCom>(), "{9A9A9A9A-2222-3333-4444-555555555555}"_guid, u"Boom",
                              u"", ciInternal, tmSingle);
    gDebug.clear();
    auto prev = SetDebugOutputHook(Capture);
    TBoomCom* boom = TComObject::Create<TBoomCom>();
    boom->ObjAddRef();
    EXPECT_THROW(boom->ObjRelease(), EInvalidOperation);
    EXPECT_EQ(gDebug, (std::vector<String>{u"Error in TBoomCom.ObjRelease()\r\ncom boom"}));
    // The failed release left the guard set, so this one answers 0 without a second attempt.
    EXPECT_EQ(boom->ObjRelease(), 0);
    SetDebugOutputHook(prev);
    // Freed inside the block, while its factory and server still exist.
    TObject::Free(boom);
  }
}

}  // namespace
