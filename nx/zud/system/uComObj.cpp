/*
 * Creates COM-style objects inside the process, counts their references and turns their failures
 * into result codes with error details. Factories link themselves into one global list when
 * constructed; a lookup by class id finds one there, which constructs the object, ties it to
 * itself and queries it for the wanted interface. Counted objects report their birth and death to
 * the factory's server. Objects keep a bare pointer to their factory, so it has to outlive them
 * until shutdown. Error details are kept per thread: the thread that failed must fetch them before
 * its next failure replaces them.
 */
#include "nx/zud/system/uComObj.h"

#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Module.h"

#include <mutex>

std::atomic<bool> ComObjShuttingDown{false};
std::atomic<bool> RegisterPerUser{false};

namespace {

const String kNoRegistry = u"COM class registration is not available on this platform";

// Tells "no error stored" apart from a stored error whose fields are all empty.
thread_local bool tHasErrorInfo = false;
thread_local TOleErrorInfo tErrorInfo;

// Set while ObjQueryInterface walks the object's own interfaces: an aggregated object
// then answers for itself instead of asking its controller.
thread_local int tOwnLookup = 0;

// The single instance has static storage, so its destructor runs during static destruction and
// raises the flag that ~TComObject tests.
struct TComObjUnit {
  ~TComObjUnit() {
    ComObjShuttingDown = true;
    // The manager lives on: factories still linked at the process's end unlink from it.
  }
} gComObjUnit;

}  // namespace

// ---------------------------------------------------------------------------
// Errors

EOleSysError::EOleSysError(const String& AMessage, HRESULT AErrorCode, Integer AHelpContext)
    : EOleError(AMessage, AHelpContext), FErrorCode(AErrorCode) {
  if (fMessage.empty()) {
    String text = ZUDSystem::SysErrorMessage(AErrorCode);
    if (text.empty()) ZUDSystem::FmtStr(text, u"OLE error %.8x", {Integer(AErrorCode)});
    SetMessage(text);
  }
}

// Only the sign decides: S_FALSE (1) is returned to the caller, while E_NOTIMPL, negative as an
// HRESULT, is thrown.
HRESULT CheckOleResult(HRESULT AResult) {
  if (AResult < 0) throw EOleSysError(String(), AResult, 0);
  return AResult;
}

String ClassIdToText(const TGUID& AClassID) { return AClassID.ToString(); }

void WriteRegKey(const String&, const String&, const String&, const String&) {
  throw EOleRegistrationError(kNoRegistry, E_NOTIMPL, 0);
}

void RemoveRegKey(const String&, const String&) {}

// The table is indexed by the enum value without a range check, so its order must follow
// TThreadingModel: tmBoth is 3 and gives Both.
String ThreadingModelName(TThreadingModel AModel) {
  static const char16_t* const kNames[] = {u"", u"Apartment", u"Free", u"Both", u"Neutral"};
  return kNames[AModel];
}

// The details are built in a local and replace the thread's previous ones as a whole, so no field
// of an older error survives. Code 0 would read as success and becomes E_UNEXPECTED; any other
// code comes back unchanged.
HRESULT SetOleErrorInfo(const String& ADescription, Integer AHelpContext, HRESULT AResultCode, const TGUID& AErrorIID,
                        const String& AProgID, const String& AHelpFile) {
  HRESULT result = E_UNEXPECTED;
  TOleErrorInfo info;
  info.IID = AErrorIID;
  if (!AProgID.empty()) info.Source = AProgID;
  if (!AHelpFile.empty()) info.HelpFile = AHelpFile;
  if (!ADescription.empty()) info.Description = ADescription;
  if (AHelpContext != 0) info.HelpContext = AHelpContext;
  if (AResultCode != 0) result = AResultCode;
  tErrorInfo = std::move(info);
  tHasErrorInfo = true;
  return result;
}

// Reading consumes the information: a second call without a new error in between returns false and
// leaves AInfo as it was.
bool GetOleErrorInfo(TOleErrorInfo& AInfo) {
  if (!tHasErrorInfo) return false;
  AInfo = std::move(tErrorInfo);
  tErrorInfo = TOleErrorInfo();
  tHasErrorInfo = false;
  return true;
}

// Rethrows the stored exception to find its type. A code still 0 at the end, as for a plain
// Exception, is turned into E_UNEXPECTED by SetOleErrorInfo. An exception from outside the
// framework leaves the help context at -1, which is stored because it is not 0.
HRESULT HandleSafeCallError(std::exception_ptr AException, const void*, const TGUID& AErrorIID, const String& AProgID,
                            const String& AHelpFile) {
  String description;
  Integer helpContext = -1;
  HRESULT code = 0;
  try {
    std::rethrow_exception(AException);
  } catch (const Exception& e) {
    description = e.Message();
    helpContext = e.HelpContext();
    // A code that is not negative would report success for a failed call, so it is passed over
    // here.
    if (const auto* ole = dynamic_cast<const EOleSysError*>(&e); ole && ole->ErrorCode() < 0)
      code = ole->ErrorCode();
    else if (dynamic_cast<const EAbort*>(&e))
      code = E_ABORT_SAFECALL;
  } catch (...) {
    // Not one of the framework's exceptions: no text, no help context.
  }
  return SetOleErrorInfo(description, helpContext, code, AErrorIID, AProgID, AHelpFile);
}

void TComServerObject::GetRegRootAndPrefix(String& ARootKey, String& ARootPrefix) {
  if (RegisterPerUser) {
    ARootKey = u"HKEY_CURRENT_USER";
    ARootPrefix = u"Software\\Classes\\";
  } else {
    ARootKey = u"HKEY_CLASSES_ROOT";
    ARootPrefix.clear();
  }
}

// ---------------------------------------------------------------------------
// TComObject

TComObject::~TComObject() {
  // This test comes before FFactory is touched, because at shutdown the factory and its server may
  // already be gone.
  if (ComObjShuttingDown) return;
  if (FFactory && !FNonCountedObject && FFactory->ComServer()) FFactory->ComServer()->AdjustObjectCount(false);
  // No COM clients outside this process to disconnect.
}

TComObjectFactory* TComObject::FactoryOf(const std::type_info& AType) {
  return GetComClassManager()->GetFactoryFromClass(AType);
}

void TComObject::CreateFromFactory(TComObjectFactory* AFactory, IInterface* AController) {
  // The count is held at 1 while Initialize runs, so that a reference taken and released in there
  // does not bring it to 0 and free the half-made object. The plain decrement at the end goes back
  // to 0 without freeing.
  FRefCount = 1;
  FFactory = AFactory;
  FController = AController;
  // Counted before Initialize: if that throws, the creator deletes the object and the destructor
  // takes this count back.
  if (!FNonCountedObject && AFactory && AFactory->ComServer()) AFactory->ComServer()->AdjustObjectCount(true);
  Initialize();
  --FRefCount;
}

HRESULT TComObject::QueryInterface(const TGUID& AIID, void** AObj) {
  // An aggregated object hands outside queries to its controller. During ObjQueryInterface the
  // counter is above 0, and the lookup goes on below instead of circling back to the controller.
  if (FController && tOwnLookup == 0) return FController->QueryInterface(AIID, AObj);
  if (!AObj) return E_NOINTERFACE;
  if (nx_detail::QueryOwn<TComObject, IInterface, ISupportErrorInfo>(this, AIID, AObj)) return S_OK;
  *AObj = nullptr;
  return E_NOINTERFACE;
}

int32_t TComObject::_AddRef() { return FController ? FController->_AddRef() : ObjAddRef(); }
int32_t TComObject::_Release() { return FController ? FController->_Release() : ObjRelease(); }

int32_t TComObject::ObjAddRef() { return FRefCount.fetch_add(1) + 1; }

HRESULT TComObject::ObjQueryInterface(const TGUID& AIID, void** AObj) {
  if (!AObj) return E_NOINTERFACE;
  // The controller must get the inner unknown here, since the object's ordinary IInterface would
  // lead back to the controller itself. The reference is counted on the object with ObjAddRef;
  // _AddRef would count it on the controller.
  if (FController && AIID == IInterface::IID) {
    *AObj = &fInner;
    ObjAddRef();
    return S_OK;
  }
  // A counter rather than a flag, so that a nested lookup on the same thread does not end the
  // outer one early. Both ways out lower it, as a leftover count would stop delegation on this
  // thread.
  ++tOwnLookup;
  HRESULT r;
  try {
    r = static_cast<ISupportErrorInfo*>(this)->QueryInterface(AIID, AObj);
  } catch (...) {
    --tOwnLookup;
    throw;
  }
  --tOwnLookup;
  return r == S_OK ? S_OK : E_NOINTERFACE;
}

int32_t TComObject::ObjRelease() {
  // The result is kept in a local because no member may be read after Free.
  const int32_t r = FRefCount.fetch_sub(1) - 1;
  if (r == 0) TObject::Free(this);
  return r;
}

HRESULT TComObject::InterfaceSupportsErrorInfo(const TGUID& AIID) {
  void* obj = nullptr;
  // The query itself is the test, and on success it leaves a reference that has to be given back.
  if (ObjQueryInterface(AIID, &obj) != S_OK || !obj) return S_FALSE;
  // The pointer is one of the interface asked for, a type not known here: the reference
  // the query took goes back through the object, on the road that took it.
  if (obj == static_cast<void*>(&fInner))
    ObjRelease();
  else
    _Release();
  return S_OK;
}

// An installed handler is asked first. If it sets handled to something other than 0, its result is
// returned and no error information is stored here; otherwise the default conversion runs and
// overwrites whatever result the handler left.
HRESULT TComObject::SafeCallException(std::exception_ptr AException, const void* AExceptAddr) {
  Integer handled = 0;
  HRESULT result = E_UNEXPECTED;
  const TGUID errorIID = FFactory ? FFactory->ErrorIID() : IInterface::IID;
  const String progID = FFactory ? FFactory->ProgID() : String();
  if (FServerExceptionHandler) {
    result = 0;
    String exceptionClass, message;
    try {
      std::rethrow_exception(AException);
    } catch (const Exception& e) {
      exceptionClass = e.ClassName();
      message = e.Message();
    } catch (...) {
      // Not an exception of the framework: no class name or text to pass on.
    }
    FServerExceptionHandler->OnException(ClassName(), exceptionClass, message, AExceptAddr, ClassIdToText(errorIID),
                                         progID, handled, result);
  }
  if (handled == 0) {
    const String helpFile = FFactory && FFactory->ComServer() ? FFactory->ComServer()->HelpFilePath() : String();
    result = HandleSafeCallError(AException, AExceptAddr, errorIID, progID, helpFile);
  }
  return result;
}

HRESULT TComObject::Error(const String& AMsg) {
  return Error(AMsg, FFactory ? FFactory->ErrorIID() : IInterface::IID, DISP_E_EXCEPTION);
}

HRESULT TComObject::Error(const String& AMsg, const TGUID& AIID, HRESULT AhRes) {
  const String helpFile = FFactory && FFactory->ComServer() ? FFactory->ComServer()->HelpFilePath() : String();
  return SetOleErrorInfo(AMsg, 0, AhRes, AIID, FFactory ? FFactory->ProgID() : String(), helpFile);
}

// Being static, this overload has no factory to ask, so the source stays empty and the caller
// supplies the help file.
HRESULT TComObject::Error(const String& AMsg, Integer AHelpID, const String& AHelpFile, const TGUID& AIID,
                          HRESULT AhRes) {
  return SetOleErrorInfo(AMsg, AHelpID, AhRes, AIID, String(), AHelpFile);
}

// ---------------------------------------------------------------------------
// TComObjectFactory

TComObjectFactory::TComObjectFactory(TComServerObject* AComServer, TComClass AComClass, const TGUID& AClassID,
                                     const String& AClassName, const String& ADescription,
                                     TClassInstancing AInstancing, TThreadingModel AThreadingModel)
    : FComServer(AComServer),
      FComClass(AComClass),
      FClassID(AClassID),
      FClassName(AClassName),
      FDescription(ADescription),
      FInstancing(AInstancing),
      FThreadingModel(AThreadingModel) {
  GetComClassManager()->LinkFactory(this);
}

TComObjectFactory::~TComObjectFactory() {
  FRegister = -1;  // no class-object registration to revoke here
  GetComClassManager()->UnlinkFactory(this);
}

String TComObjectFactory::BuildProgID() {
  // Without a class name there is no ProgID; with the server name Srv and the class Doc it is
  // Srv.Doc.
  if (FClassName.empty()) return String();
  return (FComServer ? FComServer->ServerProgName() : String()) + u"." + FClassName;
}

TComObject* TComObjectFactory::CreateComObject(IInterface* AController) {
  NX_ASSERT(FComClass.New != nullptr, u"Factory without a class");
  TComObject* obj = FComClass.New();
  try {
    obj->CreateFromFactory(this, AController);
  } catch (...) {
    // The destructor also undoes the server count that CreateFromFactory may already have added.
    delete obj;
    throw;
  }
  return obj;
}

void TComObjectFactory::RegisterClassObject() {
  if (FInstancing == ciInternal) return;
  throw EOleSysError(u"Registering class objects with the system is not available on this platform", E_NOTIMPL, 0);
}

void TComObjectFactory::UpdateRegistry(bool ARegister) {
  if (FInstancing == ciInternal || !ARegister) return;
  throw EOleRegistrationError(kNoRegistry, E_NOTIMPL, 0);
}

HRESULT TComObjectFactory::QueryInterface(const TGUID& AIID, void** AObj) {
  if (!AObj) return E_NOINTERFACE;
  if (nx_detail::QueryOwn<TComObjectFactory, IInterface, IClassFactory, INxClassFactory>(this, AIID, AObj)) return S_OK;
  *AObj = nullptr;
  return E_NOINTERFACE;
}

// References are counted on the server, not on the factory, so releasing the last one does not
// free the factory here.
int32_t TComObjectFactory::_AddRef() { return FComServer ? FComServer->AdjustFactoryCount(true) : 1; }
int32_t TComObjectFactory::_Release() { return FComServer ? FComServer->AdjustFactoryCount(false) : 1; }

HRESULT TComObjectFactory::CreateInstance(IInterface* AUnkOuter, const TGUID& AIID, void** AObj) {
  if (!AObj) return E_POINTER;
  *AObj = nullptr;
  // An outer object has to ask for IInterface first, the one request that ObjQueryInterface
  // answers with the inner unknown.
  if (AUnkOuter && AIID != IInterface::IID) return CLASS_E_NOAGGREGATION;
  TComObject* obj;
  try {
    obj = CreateComObject(AUnkOuter);
  } catch (...) {
    // No exception leaves this method from the construction; whatever was thrown, the caller sees
    // E_UNEXPECTED.
    return E_UNEXPECTED;
  }
  const HRESULT r = obj->ObjQueryInterface(AIID, AObj);
  // A new object starts at 0 and a successful query raises it to 1. If the interface is refused
  // the count is still 0, no release will ever come, and the object is freed here.
  if (obj->RefCount() == 0) TObject::Free(obj);
  return r;
}

HRESULT TComObjectFactory::LockServer(bool AfLock) {
  // A lock counts like one more living object, so each lock needs its matching unlock.
  if (FComServer) FComServer->AdjustObjectCount(AfLock);
  return S_OK;
}

// ---------------------------------------------------------------------------
// TComClassManager

void TComClassManager::LinkFactory(TComObjectFactory* AFactory) {
  std::unique_lock<std::shared_mutex> g(FLock);
  // Inserting at the head means that of two factories with the same class id the one linked later
  // is found.
  AFactory->FNext = FFactoryList;
  FFactoryList = AFactory;
}

void TComClassManager::UnlinkFactory(TComObjectFactory* AFactory) {
  std::unique_lock<std::shared_mutex> g(FLock);
  // Walking over the links rather than the nodes treats the head like any other entry. A factory
  // that is not in the list is ignored.
  for (TComObjectFactory** p = &FFactoryList; *p; p = &(*p)->FNext) {
    if (*p == AFactory) {
      *p = AFactory->FNext;
      AFactory->FNext = nullptr;
      return;
    }
  }
}

void TComClassManager::ForEachFactory(TComServerObject* AComServer, const TFactoryProc& AFactoryProc) {
  // The walk holds no lock while the callback runs, since it may unlink (and so lock)
  // the factory it gets; the successor is read first.
  std::unique_lock<std::shared_mutex> g(FLock);
  TComObjectFactory* f = FFactoryList;
  while (f) {
    TComObjectFactory* next = f->FNext;
    if (f->FComServer == AComServer) {
      g.unlock();
      AFactoryProc(f);
      g.lock();
    }
    f = next;
  }
}

// The types must be identical: a factory for a base class does not serve a derived one.
TComObjectFactory* TComClassManager::GetFactoryFromClass(const std::type_info& AComClass) {
  {
    std::shared_lock<std::shared_mutex> g(FLock);
    for (TComObjectFactory* f = FFactoryList; f; f = f->FNext)
      if (f->FComClass.Type && *f->FComClass.Type == AComClass) return f;
  }
  throw EOleError(Format(u"Object factory for class %s missing", {ClassNameOf(AComClass)}));
}

TComObjectFactory* TComClassManager::GetFactoryFromClassID(const TGUID& AClassID) {
  std::shared_lock<std::shared_mutex> g(FLock);
  for (TComObjectFactory* f = FFactoryList; f; f = f->FNext)
    if (f->FClassID == AClassID) return f;
  return nullptr;
}

TComClassManager* GetComClassManager() {
  // Made once, even when two threads ask first at the same moment; kept for the
  // process's life so that factories freed late still find it.
  static auto* manager = NeverDestroyed(new TComClassManager);
  return manager;
}

TIntfPtr<IInterface> CreateComObject(const TGUID& AClassID) {
  TComObjectFactory* factory = GetComClassManager()->GetFactoryFromClassID(AClassID);
  // The code is negative, so CheckOleResult throws and factory is not null below.
  if (!factory) CheckOleResult(REGDB_E_CLASSNOTREG);
  void* obj = nullptr;
  CheckOleResult(factory->CreateInstance(nullptr, IInterface::IID, &obj));
  // The query in CreateInstance has already taken one reference, which passes to the returned
  // pointer.
  return TIntfPtr<IInterface>::Attach(static_cast<IInterface*>(obj));
}
