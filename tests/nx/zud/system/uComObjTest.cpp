/*
 * Tests the COM object layer with small classes, a server that counts and factories that live on
 * the stack or are freed by hand. A factory enters the process-wide class manager when it is
 * constructed and leaves it when it is destroyed, and creation by class id or by class finds it
 * there. The tests follow objects through creation, queries, failures and the last release, and
 * compare the server's counts and the number of living objects before and after. Because the
 * manager is shared, a test must not leave a factory behind whose server is gone.
 */
#include <gtest/gtest.h>

#include "nx/zud/system/uComObj.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/ExceptionMessage.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// Virtual inheritance gives a class that implements several such interfaces a single IInterface
// base, so a conversion to IInterface stays unambiguous.
class IGreeter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0B6E38A4-6A55-4C1B-9B4D-0E1F2A3B4C01}");
  virtual String Greet() = 0;
};

// Number of TGreeter objects alive. The tests compare it with a value read earlier in the same
// test and not with zero, so they do not depend on one another.
std::atomic<int> gLiving{0};

class TGreeter : public TInterfaced<TNxCOMObject, IGreeter> {
 public:
  TGreeter() { ++gLiving; }
  ~TGreeter() override { --gLiving; }
  String Greet() override { return u"Ahoj"; }
};

// Has a factory only while a test makes one for it. CreateInstanceRefusals relies on there being
// none, so the other tests must free theirs.
class TUnregistered : public TComObject {};

// The server counts objects and factory references.
class TTestServer : public TComServerObject {
 public:
  // Reached by objects created through a factory and also by LockServer, one step up or down each
  // time. Objects made with TComObject::Create do not arrive here.
  void AdjustObjectCount(bool AIncrement) override { fObjects += AIncrement ? 1 : -1; }
  // The value of the compound assignment is the new count, which is the answer.
  Integer AdjustFactoryCount(bool AIncrement) override { return fFactoryRefs += AIncrement ? 1 : -1; }
  String HelpFilePath() override { return u"help.chm"; }
  String ServerModulePath() override { return u"/opt/x/SK_TarvoBanka.vur"; }
  String ServerKeyName() override { return u"InprocServer32"; }
  // First half of the program id: with the class name "Greeter" it gives "TarvoBanka.Greeter",
  // which the error information also names as its source.
  String ServerProgName() override { return u"TarvoBanka"; }
  bool RegisterSuspended() override { return false; }
  int fObjects = 0;
  int fFactoryRefs = 0;
};

constexpr TGUID kGreeterClass = TGUID::Parse("{5D1C9E70-3B2A-4E8F-A6D4-7C0B1E2F3A10}");

class ComObjTest : public ::testing::Test {
 protected:
  ComObjTest()
      : factory_(&server_, ComClassOf<TGreeter>(), kGreeterClass, u"Greeter", u"A greeter", ciMultiInstance,
                 tmApartment) {}
  // Must be declared before factory_, which is given its address. Members are destroyed in reverse
  // order, so the factory leaves the manager while its server still exists.
  TTestServer server_;
  TComObjectFactory factory_;
};

TEST(ComObjErrors, SystemTextsOfResultCodes) {
  const struct {
    // Unsigned, because these codes have the top bit set and are negative as HRESULT. The casts in
    // both directions keep the comparisons and the hexadecimal output in one form.
    uint32_t code;
    const char* message;
  } rows[] = {
      {0x80004001u, "Not implemented"},
      {0x80004002u, "No such interface supported"},
      {0x80004003u, "Invalid pointer"},
      {0x80004005u, "Unspecified error"},
      {0x8000FFFFu, "Catastrophic failure"},
      {0x80020009u, "Exception occurred."},
      {0x80040110u, "Class does not support aggregation (or class object is remote)"},
      {0x80040154u, "Class not registered"},
      {0x80070057u, "The parameter is incorrect."},
      {0x80041234u, "OLE error 80041234"},  // a code the system does not know
      {0x8FFFFFFFu, "OLE error 8FFFFFFF"},
  };
  for (const auto& r : rows) {
    // Without a message of its own the exception takes the system's text for the code. A code
    // without such a text gives "OLE error " and its eight hexadecimal digits.
    EOleSysError e(String(), HRESULT(r.code), 0);
    EXPECT_STREQ(e.what(), r.message) << std::hex << r.code;
    EXPECT_EQ(uint32_t(e.ErrorCode()), r.code);
    // CheckOleResult must raise the same text as the exception built by hand.
    EXPECT_TRUE(nx_test::RaisesWith<EOleSysError>([&] { CheckOleResult(HRESULT(r.code)); }, r.message));
  }
  // A given message is kept; results that are not failures pass.
  EXPECT_STREQ(EOleSysError(u"own text", E_FAIL, 7).what(), "own text");
  EXPECT_EQ(EOleSysError(u"own text", E_FAIL, 7).HelpContext(), 7);
  EXPECT_EQ(CheckOleResult(S_OK), S_OK);
  EXPECT_EQ(CheckOleResult(S_FALSE), S_FALSE);
  // Both are the runtime's EOleError, which NxError recognises.
  EXPECT_THROW(throw EOleRegistrationError(u"x", E_FAIL, 0), EOleError);
}

TEST_F(ComObjTest, CreateByClassIdThroughTheFactory) {
  // Read before the object exists, so living + 1 means that exactly one greeter was created and
  // living that it is gone again.
  const int living = gLiving;
  {
    TIntfPtr<IInterface> obj = CreateComObject(kGreeterClass);
    ASSERT_TRUE(obj);
    EXPECT_EQ(gLiving, living + 1);
    EXPECT_EQ(server_.fObjects, 1);
    TIntfPtr<IGreeter> greeter = Supports<IGreeter>(obj);
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->Greet(), u"Ahoj");
    TIntfPtr<INxCOMObject> com = Supports<INxCOMObject>(obj);
    ASSERT_TRUE(com);
    EXPECT_EQ(com->GetCOMCLSID(), kGreeterClass);
    EXPECT_TRUE(Supports<ISupportErrorInfo>(obj));
  }
  EXPECT_EQ(gLiving, living);  // freed with the last reference
  EXPECT_EQ(server_.fObjects, 0);
  // The factory answers as a class factory; its references only count on the server.
  EXPECT_EQ(GetComClassManager()->GetFactoryFromClassID(kGreeterClass), &factory_);
  // The factory is a member of the fixture and must not be destroyed by a release. That is why its
  // references go to the server's factory count, where cf alone makes 1.
  TIntfPtr<INxClassFactory> cf = Supports<INxClassFactory>(static_cast<IClassFactory*>(&factory_));
  ASSERT_TRUE(cf);
  EXPECT_EQ(server_.fFactoryRefs, 1);
  void* raw = nullptr;
  ASSERT_EQ(cf->CreateInstance(nullptr, IGreeter::IID, &raw), S_OK);
  // CreateInstance has already counted a reference for the caller, so Attach takes it over. Adding
  // another one here would keep the object alive for good. The cast from void* is right only
  // because IGreeter::IID was the id asked for.
  TIntfPtr<IGreeter> g = TIntfPtr<IGreeter>::Attach(static_cast<IGreeter*>(raw));
  EXPECT_EQ(g->Greet(), u"Ahoj");
}

TEST_F(ComObjTest, CreateInstanceRefusals) {
  const int living = gLiving;
  EXPECT_EQ(factory_.CreateInstance(nullptr, IGreeter::IID, nullptr), E_POINTER);
  TIntfPtr<IInterface> outer(new TInterfacedObject);
  // A value other than null, so that the nullptr expected below shows that the failing call
  // cleared the pointer and did not just leave it alone.
  void* obj = reinterpret_cast<void*>(1);
  // An outer object is accepted only together with a request for IInterface, as the aggregation
  // test below makes it. The outer needs the inner unknown to control the object's life, and
  // IGreeter would not give it that.
  EXPECT_EQ(factory_.CreateInstance(outer.get(), IGreeter::IID, &obj), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(obj, nullptr);
  // An interface the class lacks: nothing is kept.
  EXPECT_EQ(factory_.CreateInstance(nullptr, TGUID::Parse("{11111111-2222-3333-4444-555555555555}"), &obj),
            E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  // Holds after all the refusals above: whatever was created on the way is gone, and the server's
  // count is level again.
  EXPECT_EQ(gLiving, living);
  EXPECT_EQ(server_.fObjects, 0);
  // An unknown class id.
  EXPECT_EQ(GetComClassManager()->GetFactoryFromClassID(TGUID::Parse("{11111111-2222-3333-4444-555555555555}")),
            nullptr);
  EXPECT_TRUE(nx_test::RaisesWith<EOleSysError>(
      [] { CreateComObject(TGUID::Parse("{11111111-2222-3333-4444-555555555555}")); }, "Class not registered"));
  EXPECT_TRUE(nx_test::RaisesWith<EOleError>([] { TComObject::Create<TUnregistered>(); },
                                             "Object factory for class TUnregistered missing"));
}

TEST_F(ComObjTest, AnAggregatedObjectCountsOnItsController) {
  // outer owns the controller; the raw pointer is kept only to read the count.
  auto* controller = new TInterfacedObject;
  TIntfPtr<IInterface> outer(controller);
  // Taken after outer has its reference and before the inner object exists. The later outerCount +
  // 1 is therefore greeter alone, which also shows that the inner object holds no reference to its
  // controller. If it did, the two could keep each other alive.
  const int32_t outerCount = controller->RefCount();
  void* raw = nullptr;
  // Asking for IInterface with an outer object returns the inner unknown, the one interface whose
  // references count on the inner object itself.
  ASSERT_EQ(factory_.CreateInstance(outer.get(), IInterface::IID, &raw), S_OK);
  TIntfPtr<IInterface> inner = TIntfPtr<IInterface>::Attach(static_cast<IInterface*>(raw));
  EXPECT_EQ(server_.fObjects, 1);
  // The inner unknown hands out the object's interfaces; their references count on the
  // controller.
  TIntfPtr<IGreeter> greeter = Supports<IGreeter>(inner);
  ASSERT_TRUE(greeter);
  EXPECT_EQ(controller->RefCount(), outerCount + 1);
  // Asked about error information, it answers without keeping a reference anywhere.
  auto* com = dynamic_cast<TComObject*>(Supports<INxInstance>(inner)->GetInstance());
  ASSERT_NE(com, nullptr);
  const int32_t innerCount = com->RefCount();
  // The controller's count and the object's own are both read again afterwards, so a reference
  // left behind by a query would show on either side.
  for (const TGUID& implemented : {IGreeter::IID, IInterface::IID})
    EXPECT_EQ(com->InterfaceSupportsErrorInfo(implemented), S_OK);
  EXPECT_EQ(controller->RefCount(), outerCount + 1);
  EXPECT_EQ(com->RefCount(), innerCount);
  // greeter has to go before inner. Its reference counts on the controller and does not keep the
  // inner object alive, so after inner is released it would point into a destroyed object.
  greeter = nullptr;
  inner = nullptr;  // the inner object goes with its own count
  EXPECT_EQ(server_.fObjects, 0);
}

TEST_F(ComObjTest, ObjectsMadeByTheProgramDoNotKeepTheServerAlive) {
  // Create returns the object with a count of 0; held takes the first reference and thereby owns
  // it.
  TGreeter* obj = TComObject::Create<TGreeter>();
  TIntfPtr<IGreeter> held(obj);
  EXPECT_EQ(server_.fObjects, 0);
  EXPECT_EQ(obj->Factory(), &factory_);
  EXPECT_TRUE(obj->FastClassNameIs("TGreeter"));
  EXPECT_FALSE(obj->FastClassNameIs("tgreeter"));
  EXPECT_EQ(obj->GetDebugText().substr(0, 10), u"TGreeter (");
  // The address is padded to 16 digits, so the length is 10 + 16 + 1 = 27 wherever the object
  // lies.
  EXPECT_EQ(obj->GetDebugText().size(), String(u"TGreeter (0123456789ABCDEF)").size());
  // Held, the object outlives its last outside reference.
  const int living = gLiving;
  // Hold gives the object a reference to itself. It is the only one left after held is cleared, so
  // obj stays usable until Unhold returns it, and must not be touched after that.
  obj->Hold();
  held = nullptr;
  EXPECT_EQ(gLiving, living);
  obj->Unhold();
  EXPECT_EQ(gLiving, living - 1);
}

TEST_F(ComObjTest, SafeCallFailuresBecomeResultCodesAndErrorInformation) {
  TIntfPtr<IInterface> obj = CreateComObject(kGreeterClass);
  auto* com = dynamic_cast<TComObject*>(Supports<INxInstance>(obj)->GetInstance());
  ASSERT_NE(com, nullptr);
  // The caller sees a failure only in a negative code. EOleSysError passes its own code on if it
  // is negative, so 0x80070005 is kept while 5 becomes 0x8000FFFF. EInvalidOperation carries no
  // code and gets 0x8000FFFF too, as does the thrown int, which has no message either. EAbort has
  // a code of its own.
  const struct {
    std::exception_ptr error;
    uint32_t code;
    const char16_t* description;
  } rows[] = {
      {std::make_exception_ptr(EAbort(u"stop")), 0xA0004004u, u"stop"},
      {std::make_exception_ptr(EOleSysError(u"denied", HRESULT(0x80070005u), 0)), 0x80070005u, u"denied"},
      {std::make_exception_ptr(EOleSysError(u"positive", 5, 0)), 0x8000FFFFu, u"positive"},
      {std::make_exception_ptr(EInvalidOperation(u"bad")), 0x8000FFFFu, u"bad"},
      {std::make_exception_ptr(42), 0x8000FFFFu, u""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(uint32_t(com->SafeCallException(r.error, nullptr)), r.code);
    TOleErrorInfo info;
    // Reading takes the information away, so what the next row finds must come from its own call.
    ASSERT_TRUE(GetOleErrorInfo(info));
    EXPECT_EQ(info.Description, r.description);
    EXPECT_EQ(info.Source, u"TarvoBanka.Greeter");
    EXPECT_EQ(info.HelpFile, u"help.chm");
    EXPECT_FALSE(GetOleErrorInfo(info));  // taken
  }
  // The short form of Error returns DISP_E_EXCEPTION for the caller to pass on. Given no interface
  // id, it names IInterface in the information.
  EXPECT_EQ(com->Error(u"failed"), DISP_E_EXCEPTION);
  TOleErrorInfo info;
  ASSERT_TRUE(GetOleErrorInfo(info));
  EXPECT_EQ(info.Description, u"failed");
  EXPECT_EQ(info.IID, IInterface::IID);

  // A server exception handler that handles the failure decides the result.
  class THandler : public TInterfaced<TInterfacedObject, IServerExceptionHandler> {
   public:
    void OnException(const String& AServerClass, const String& AExceptionClass, const String& AErrorMessage,
                     const void*, const String& AErrorIID, const String& AProgID, Integer& AHandled,
                     HRESULT& AResult) override {
      // Joining the five texts lets one comparison check both their values and their order.
      fSeen = AServerClass + u"|" + AExceptionClass + u"|" + AErrorMessage + u"|" + AErrorIID + u"|" + AProgID;
      // A value other than 0 makes AResult the answer, here E_FAIL instead of the 0x8000FFFF that
      // the same exception gave above.
      AHandled = 1;
      AResult = E_FAIL;
    }
    String fSeen;
  };
  // com holds the lasting reference to the handler. The raw pointer serves to read fSeen and is
  // good only until the handler is set to nullptr.
  auto* handler = new THandler;
  com->SetServerExceptionHandler(TIntfPtr<IServerExceptionHandler>(handler));
  EXPECT_EQ(com->SafeCallException(std::make_exception_ptr(EInvalidOperation(u"bad")), nullptr), E_FAIL);
  EXPECT_EQ(handler->fSeen,
            u"TGreeter|EInvalidOperation|bad|{00000000-0000-0000-C000-000000000046}|TarvoBanka.Greeter");
  com->SetServerExceptionHandler(nullptr);
}

TEST_F(ComObjTest, NoSystemRegistration) {
  EXPECT_EQ(factory_.BuildProgID(), u"TarvoBanka.Greeter");
  // Registering raises, while removing has nothing to undo and returns quietly. The two directions
  // differ on purpose in the three calls that follow as well.
  EXPECT_TRUE(nx_test::RaisesWith<EOleRegistrationError>([&] { factory_.UpdateRegistry(true); },
                                                         "COM class registration is not available on this platform"));
  factory_.UpdateRegistry(false);  // removing never fails
  EXPECT_THROW(factory_.RegisterClassObject(), EOleSysError);
  EXPECT_THROW(WriteRegKey(u"CLSID", u"", u"x", u"HKEY_CLASSES_ROOT"), EOleRegistrationError);
  RemoveRegKey(u"CLSID", u"HKEY_CLASSES_ROOT");
  // An internal class is never registered.
  TComObjectFactory internal(&server_, ComClassOf<TUnregistered>(), TGUID::Parse("{22222222-2222-3333-4444-555555555555}"),
                             String(), u"internal", ciInternal, tmSingle);
  // For ciInternal both calls return quietly where factory_ raised above. They need no
  // expectation, since an exception would fail the test.
  internal.UpdateRegistry(true);
  internal.RegisterClassObject();
  EXPECT_EQ(internal.BuildProgID(), u"");
  String root, prefix;
  TComServerObject::GetRegRootAndPrefix(root, prefix);
  EXPECT_EQ(root, u"HKEY_CLASSES_ROOT");
  EXPECT_EQ(ThreadingModelName(tmApartment), u"Apartment");
  EXPECT_EQ(ClassIdToText(kGreeterClass), u"{5D1C9E70-3B2A-4E8F-A6D4-7C0B1E2F3A10}");
}

TEST_F(ComObjTest, TheManagerListsFactoriesNewestFirstAndUnlinksFreedOnes) {
  // A server of its own separates a and b from the fixture's factory_, which is in the same list
  // but belongs to server_.
  TTestServer other;
  std::vector<const TComObjectFactory*> seen;
  {
    TComObjectFactory a(&other, ComClassOf<TUnregistered>(), TGUID::Parse("{33333333-2222-3333-4444-555555555555}"),
                        u"A", u"", ciInternal, tmSingle);
    TComObjectFactory b(&other, ComClassOf<TUnregistered>(), TGUID::Parse("{44444444-2222-3333-4444-555555555555}"),
                        u"B", u"", ciInternal, tmSingle);
    GetComClassManager()->ForEachFactory(&other, [&](TComObjectFactory* f) { seen.push_back(f); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &b);
    EXPECT_EQ(seen[1], &a);
    // Both factories make TUnregistered. The search by class gives the newer one, in line with the
    // order of the walk.
    EXPECT_EQ(GetComClassManager()->GetFactoryFromClass(typeid(TUnregistered)), &b);
  }
  // The end of the block destroyed b and then a, and each took itself out of the list.
  EXPECT_EQ(GetComClassManager()->GetFactoryFromClassID(TGUID::Parse("{33333333-2222-3333-4444-555555555555}")),
            nullptr);
  seen.clear();
  GetComClassManager()->ForEachFactory(&other, [&](TComObjectFactory* f) { seen.push_back(f); });
  EXPECT_TRUE(seen.empty());
}

// The walk reads the next factory before the call, so the callback may free the one
// it is given; factories of other servers are passed over.
TEST_F(ComObjTest, AFactoryMayBeFreedByTheWalkThatReachesIt) {
  TTestServer other;
  std::vector<TComObjectFactory*> made;
  for (int i = 0; i < 5; ++i) {
    TGUID id = TGUID::Parse("{55555555-2222-3333-4444-555555555555}");
    // Adding i to the first field gives five different class ids, 55555555 to 55555559.
    id.D1 += Cardinal(i);
    // Servers alternate: made[0], made[2] and made[4] belong to other, made[1] and made[3] to
    // server_. The walk over other therefore has to step across factories that stay.
    made.push_back(new TComObjectFactory(i % 2 ? &server_ : &other, ComClassOf<TUnregistered>(), id, u"F", u"",
                                         ciInternal, tmSingle));
  }
  std::vector<TComObjectFactory*> freed;
  GetComClassManager()->ForEachFactory(&other, [&](TComObjectFactory* f) {
    freed.push_back(f);
    delete f;
  });
  // Only the pointer values are compared; the factories behind them are already gone.
  EXPECT_EQ(freed, (std::vector<TComObjectFactory*>{made[4], made[2], made[0]}));
  std::vector<TComObjectFactory*> left;
  GetComClassManager()->ForEachFactory(&server_, [&](TComObjectFactory* f) { left.push_back(f); });
  // factory_ was made by the fixture before the loop, so as the oldest it comes last.
  EXPECT_EQ(left, (std::vector<TComObjectFactory*>{made[3], made[1], &factory_}));
  // made[1] lies between made[3] and factory_, so this unlinks from the middle of the list. The
  // lookup below shows that factory_ can still be reached. Both must be deleted before the
  // fixture's server goes.
  delete made[1];
  delete made[3];
  EXPECT_EQ(GetComClassManager()->GetFactoryFromClassID(kGreeterClass), &factory_);
}

// Events in the order they happen; TheGuardedReleaseDestroysOnce clears it before use.
std::vector<std::string> gComLog;

// Hands itself out and drops the reference while it is being destroyed.
class TSelfRefCom : public TInterfaced<TNxCOMObject, IGreeter> {
 public:
  ~TSelfRefCom() override {
    void* p = nullptr;
    // The query counts a reference and the next line drops it. Without the guard that release
    // could take the count to zero again and start a second destruction from inside the
    // destructor.
    ObjQueryInterface(IGreeter::IID, &p);
    gComLog.push_back("inner release " + std::to_string(static_cast<IGreeter*>(p)->_Release()));
    gComLog.push_back("destroyed");
  }
  String Greet() override { return u"me"; }
};

// The guarded release over the COM count: a release from 2 answers 1, the last one
// destroys the object once, and releases made by its own destruction answer 0.
TEST_F(ComObjTest, TheGuardedReleaseDestroysOnce) {
  TComObjectFactory selfFactory(&server_, ComClassOf<TSelfRefCom>(),
                                TGUID::Parse("{66666666-2222-3333-4444-555555555555}"), u"Self", u"", ciInternal,
                                tmSingle);
  gComLog.clear();
  TSelfRefCom* obj = TComObject::Create<TSelfRefCom>();
  EXPECT_EQ(obj->ObjAddRef(), 1);
  EXPECT_EQ(obj->ObjAddRef(), 2);
  EXPECT_EQ(obj->ObjRelease(), 1);
  EXPECT_TRUE(gComLog.empty());
  // The last release: it runs the destructor before it returns, so both entries are in the log and
  // obj is no longer valid.
  EXPECT_EQ(obj->ObjRelease(), 0);
  EXPECT_EQ(gComLog, (std::vector<std::string>{"inner release 0", "destroyed"}));
  // The class's own name only, byte for byte.
  TGreeter* greeter = TComObject::Create<TGreeter>();
  TIntfPtr<IGreeter> held(greeter);
  // Near misses: a base class, a trailing blank, a missing letter and another case.
  for (const char* name : {"TNxCOMObject", "TGreeter ", "TGreete", "", "TGREETER"})
    EXPECT_FALSE(greeter->FastClassNameIs(name)) << name;
  EXPECT_TRUE(greeter->FastClassNameIs("TGreeter"));
}

std::atomic<int> gFailingLiving{0};
class TFailingInit : public TComObject {
 public:
  TFailingInit() { ++gFailingLiving; }
  ~TFailingInit() override { --gFailingLiving; }
  // Runs on the constructed object, since a virtual call from a base constructor would not reach
  // this override. The destructor therefore runs after the failure and brings gFailingLiving back
  // to 0.
  void Initialize() override { throw EInvalidOperation(u"no start"); }
};

// A class whose start fails: the factory reports E_UNEXPECTED, hands out nothing and the
// half-made object gives its server count back. Locks keep the server alive like
// objects; error information support is answered per interface; the Error overloads and
// a handler that leaves the failure unhandled.
TEST_F(ComObjTest, FailedStartsLocksErrorSupportAndErrorInformation) {
  TComObjectFactory failing(&server_, ComClassOf<TFailingInit>(), TGUID::Parse("{77777777-2222-3333-4444-555555555555}"),
                            u"Failing", u"", ciInternal, tmSingle);
  void* none = reinterpret_cast<void*>(1);
  // The exception does not leave CreateInstance; the caller gets a result code, and the pointer is
  // cleared as in the other refusals.
  EXPECT_EQ(failing.CreateInstance(nullptr, IInterface::IID, &none), E_UNEXPECTED);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(gFailingLiving, 0);
  EXPECT_EQ(server_.fObjects, 0);

  EXPECT_EQ(factory_.LockServer(true), S_OK);
  EXPECT_EQ(server_.fObjects, 1);
  EXPECT_EQ(factory_.LockServer(false), S_OK);
  EXPECT_EQ(server_.fObjects, 0);

  TIntfPtr<IInterface> obj = CreateComObject(kGreeterClass);
  auto* com = dynamic_cast<TComObject*>(Supports<INxInstance>(obj)->GetInstance());
  ASSERT_NE(com, nullptr);
  const int32_t count = com->RefCount();
  for (const TGUID& implemented : {IGreeter::IID, INxCOMObject::IID, ISupportErrorInfo::IID, IInterface::IID})
    EXPECT_EQ(com->InterfaceSupportsErrorInfo(implemented), S_OK);
  // S_FALSE is a success code, so a caller has to compare the answer with S_OK and not just test
  // for failure.
  EXPECT_EQ(com->InterfaceSupportsErrorInfo(TGUID::Parse("{11111111-2222-3333-4444-555555555555}")), S_FALSE);
  EXPECT_EQ(com->RefCount(), count);  // the answer takes no reference

  const TGUID iid = TGUID::Parse("{88888888-2222-3333-4444-555555555555}");
  // The values that differ between the Error calls below; interface id and text are the same for
  // them.
  struct Row {
    HRESULT result;
    const char16_t* source;
    const char16_t* helpFile;
    Integer helpContext;
  };
  // The call to Error is an argument, so it has finished and stored its information before this
  // body reads it.
  auto expectInfo = [&](const Row& r, HRESULT got) {
    EXPECT_EQ(uint32_t(got), uint32_t(r.result));
    TOleErrorInfo info;
    ASSERT_TRUE(GetOleErrorInfo(info));
    EXPECT_EQ(info.IID, iid);
    EXPECT_EQ(info.Description, u"msg");
    EXPECT_EQ(info.Source, r.source);
    EXPECT_EQ(info.HelpFile, r.helpFile);
    EXPECT_EQ(info.HelpContext, r.helpContext);
  };
  expectInfo({HRESULT(0x80041111u), u"TarvoBanka.Greeter", u"help.chm", 0},
             com->Error(u"msg", iid, HRESULT(0x80041111u)));
  // A result of 0 would tell the caller of success, so Error answers E_UNEXPECTED instead.
  expectInfo({E_UNEXPECTED, u"TarvoBanka.Greeter", u"help.chm", 0}, com->Error(u"msg", iid, 0));
  // The static form has no object to ask for a source or a help file: the source stays empty, and
  // help file and context are those passed in.
  expectInfo({HRESULT(0x80041112u), u"", u"f.hlp", 12}, TComObject::Error(u"msg", 12, u"f.hlp", iid, HRESULT(0x80041112u)));

  // Help contexts of failures: the exception's own, -1 for a raised object that is none.
  EXPECT_EQ(com->SafeCallException(std::make_exception_ptr(EOleSysError(u"x", E_FAIL, 7)), nullptr), E_FAIL);
  TOleErrorInfo info;
  ASSERT_TRUE(GetOleErrorInfo(info));
  EXPECT_EQ(info.HelpContext, 7);
  EXPECT_EQ(com->SafeCallException(std::make_exception_ptr(42), nullptr), E_UNEXPECTED);
  ASSERT_TRUE(GetOleErrorInfo(info));
  EXPECT_EQ(info.HelpContext, -1);

  class TPassingHandler : public TInterfaced<TInterfacedObject, IServerExceptionHandler> {
   public:
    void OnException(const String&, const String& AExceptionClass, const String& AErrorMessage, const void*,
                     const String&, const String&, Integer& AHandled, HRESULT& AResult) override {
      // Recording both numbers shows that they arrive as 0, so a handler that sets nothing leaves
      // the failure unhandled.
      fSeen = AExceptionClass + u"|" + AErrorMessage + u"|" + IntToStr(AHandled) + u"|" + IntToStr(AResult);
      AResult = E_FAIL;  // not handled: the result does not count
    }
    String fSeen;
  };
  auto* handler = new TPassingHandler;
  com->SetServerExceptionHandler(TIntfPtr<IServerExceptionHandler>(handler));
  // With AHandled still 0 the normal mapping applies, and the error information is written as if
  // there were no handler.
  EXPECT_EQ(com->SafeCallException(std::make_exception_ptr(EAbort(u"stop")), nullptr), E_ABORT_SAFECALL);
  EXPECT_EQ(handler->fSeen, u"EAbort|stop|0|0");
  ASSERT_TRUE(GetOleErrorInfo(info));
  EXPECT_EQ(info.Description, u"stop");
  com->SetServerExceptionHandler(nullptr);
}

}  // namespace
