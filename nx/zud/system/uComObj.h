// The COM object layer, in process: COM-visible objects (TComObject), the class
// factories that make them by class id (TComObjectFactory, also INxClassFactory), the
// process-wide list of factories (TComClassManager), the description of the server that
// owns them (TComServerObject), the turning of exceptions into error information and a
// result code, and the OLE exception classes.
//
// There is no operating-system class registry here: writing registry entries of a class
// (UpdateRegistry(true), WriteRegKey) raises EOleRegistrationError, registering class
// objects with the system (RegisterClassObject) raises EOleSysError, and removing
// entries does nothing. Objects are made by class id through the factories of this
// process (CreateComObject).
#pragma once

#include "platform/classes/Automation.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <atomic>
#include <exception>
#include <shared_mutex>
#include <typeinfo>

constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// The result a safe call reports for a silent abort (EAbort).
constexpr HRESULT E_ABORT_SAFECALL = static_cast<HRESULT>(0xA0004004u);

// EOleError is the runtime's (platform/runtime/SysUtils); these two derive from it.
class EOleSysError : public EOleError {
 public:
  // An empty message takes the system's text for the code, else "OLE error %.8x".
  EOleSysError(const String& AMessage, HRESULT AErrorCode, Integer AHelpContext);
  HRESULT ErrorCode() const { return FErrorCode; }

 private:
  HRESULT FErrorCode;
};
class EOleRegistrationError : public EOleSysError {
 public:
  using EOleSysError::EOleSysError;
};

// The code when it is not negative; else raises EOleSysError with the code.
HRESULT CheckOleResult(HRESULT AResult);
// The registry form of a class id: braced, upper-case hexadecimal.
String ClassIdToText(const TGUID& AClassID);
// There is no system registry for COM classes: raises EOleRegistrationError.
[[noreturn]] void WriteRegKey(const String& AKey, const String& AValueName, const String& AValue,
                              const String& ARootKey);
// Removing entries never fails; here there is nothing to remove.
void RemoveRegKey(const String& AKey, const String& ARootKey);

enum TClassInstancing : uint8_t { ciInternal = 0, ciSingleInstance = 1, ciMultiInstance = 2 };
enum TThreadingModel : uint8_t { tmSingle = 0, tmApartment = 1, tmFree = 2, tmBoth = 3, tmNeutral = 4 };
// The registry name of a threading model (empty for tmSingle).
String ThreadingModelName(TThreadingModel AModel);

class IClassFactory : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IInterface* AUnkOuter, const TGUID& AIID, void** AObj) = 0;
  virtual HRESULT LockServer(bool AfLock) = 0;
};

class INxClassFactory : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{76B19120-52E3-11D5-A0BB-001060902721}");
  virtual HRESULT CreateInstance(IInterface* AUnkOuter, const TGUID& AIID, void** AObj) = 0;
};

class ISupportErrorInfo : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  virtual HRESULT InterfaceSupportsErrorInfo(const TGUID& AIID) = 0;
};

class IServerExceptionHandler : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6A8D432B-EB81-11D1-AAB1-00C04FB16FBC}");
  virtual void OnException(const String& AServerClass, const String& AExceptionClass, const String& AErrorMessage,
                           const void* AExceptAddr, const String& AErrorIID, const String& AProgID,
                           Integer& AHandled, HRESULT& AResult) = 0;
};

// The error information of the calling thread, as the last safe call or Error set it.
struct TOleErrorInfo {
  TGUID IID{};
  String Source;  // the ProgID
  String HelpFile;
  String Description;
  Integer HelpContext = 0;
};
// Sets the thread's error information; returns the code (E_UNEXPECTED when 0).
HRESULT SetOleErrorInfo(const String& ADescription, Integer AHelpContext, HRESULT AResultCode, const TGUID& AErrorIID,
                        const String& AProgID, const String& AHelpFile);
// Takes the thread's error information; false when there is none.
bool GetOleErrorInfo(TOleErrorInfo& AInfo);
// The result code and error information for a failure of a safe call.
HRESULT HandleSafeCallError(std::exception_ptr AException, const void* AExceptAddr, const TGUID& AErrorIID,
                            const String& AProgID, const String& AHelpFile);

// The server that owns the factories (the module's in-process server is not part of
// this module).
class TComServerObject : public TObject {
 public:
  virtual void AdjustObjectCount(bool AIncrement) = 0;
  virtual Integer AdjustFactoryCount(bool AIncrement) = 0;
  virtual String HelpFilePath() = 0;
  virtual String ServerModulePath() = 0;
  virtual String ServerKeyName() = 0;
  virtual String ServerProgName() = 0;
  virtual bool RegisterSuspended() = 0;
  // HKEY_CURRENT_USER with "Software\Classes\" when RegisterPerUser is set, else
  // HKEY_CLASSES_ROOT with no prefix.
  static void GetRegRootAndPrefix(String& ARootKey, String& ARootPrefix);
};

class TComObject;
class TComObjectFactory;

// The class a factory makes: its type and how to construct one.
struct TComClass {
  const std::type_info* Type = nullptr;
  TComObject* (*New)() = nullptr;
};
template <class T>
TComClass ComClassOf() {
  return TComClass{&typeid(T), []() -> TComObject* { return new T; }};
}

// The base of COM-visible objects. Made by a factory (CreateFromFactory) or by the
// program with Create<T> (then it does not keep the server alive). The count starts at
// 0 after construction; the object frees itself when ObjRelease brings it back to 0.
// Aggregated (a controller given), IInterface's counting and unknown interfaces go to
// the controller; NonDelegatingUnknown always reaches the object itself.
class TComObject : public TObject, public virtual ISupportErrorInfo {
 public:
  ~TComObject() override;

  // Made by the program: looks up the factory of T (EOleError when there is none).
  template <class T>
  static T* Create(IInterface* AController = nullptr) {
    T* obj = new T;
    obj->FNonCountedObject = true;
    try {
      obj->CreateFromFactory(FactoryOf(typeid(T)), AController);
    } catch (...) {
      delete obj;
      throw;
    }
    return obj;
  }
  void CreateFromFactory(TComObjectFactory* AFactory, IInterface* AController);

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  IInterface* NonDelegatingUnknown() { return &fInner; }
  IInterface* Controller() const { return FController; }
  TComObjectFactory* Factory() const { return FFactory; }
  int32_t RefCount() const { return FRefCount.load(); }

  virtual void Initialize() {}
  virtual int32_t ObjAddRef();
  virtual HRESULT ObjQueryInterface(const TGUID& AIID, void** AObj);
  virtual int32_t ObjRelease();

  HRESULT InterfaceSupportsErrorInfo(const TGUID& AIID) override;
  // Turns the failure of a safe call into error information and a result code.
  virtual HRESULT SafeCallException(std::exception_ptr AException, const void* AExceptAddr);
  HRESULT Error(const String& AMsg);
  HRESULT Error(const String& AMsg, const TGUID& AIID, HRESULT AhRes);
  static HRESULT Error(const String& AMsg, Integer AHelpID, const String& AHelpFile, const TGUID& AIID, HRESULT AhRes);

  void SetServerExceptionHandler(const TIntfPtr<IServerExceptionHandler>& AHandler) { FServerExceptionHandler = AHandler; }

 protected:
  static TComObjectFactory* FactoryOf(const std::type_info& AType);

  IInterface* FController = nullptr;  // not counted
  TComObjectFactory* FFactory = nullptr;
  bool FNonCountedObject = false;
  std::atomic<int32_t> FRefCount{0};
  TIntfPtr<IServerExceptionHandler> FServerExceptionHandler;

 private:
  // The non-delegating unknown of an aggregated object.
  class TInner : public IInterface {
   public:
    explicit TInner(TComObject* AOwner) : fOwner(AOwner) {}
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override { return fOwner->ObjQueryInterface(AIID, AObj); }
    int32_t _AddRef() override { return fOwner->ObjAddRef(); }
    int32_t _Release() override { return fOwner->ObjRelease(); }

   private:
    TComObject* fOwner;
  };
  TInner fInner{this};
};

class TComObjectFactory : public TObject, public virtual IClassFactory, public virtual INxClassFactory {
 public:
  // Links the factory into the class manager (newest first).
  TComObjectFactory(TComServerObject* AComServer, TComClass AComClass, const TGUID& AClassID, const String& AClassName,
                    const String& ADescription, TClassInstancing AInstancing, TThreadingModel AThreadingModel);
  // Unlinks it.
  ~TComObjectFactory() override;

  virtual String BuildProgID();
  String ProgID() { return BuildProgID(); }
  virtual TComObject* CreateComObject(IInterface* AController);
  // Nothing for ciInternal; otherwise raises EOleSysError (no system class table).
  void RegisterClassObject();
  // Nothing for ciInternal and for unregistering; registering raises
  // EOleRegistrationError (no system registry).
  virtual void UpdateRegistry(bool ARegister);
  virtual void RegisterUlvexClassObject() {}

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  HRESULT CreateInstance(IInterface* AUnkOuter, const TGUID& AIID, void** AObj) override;
  HRESULT LockServer(bool AfLock) override;

  TComServerObject* ComServer() const { return FComServer; }
  const TComClass& ComClass() const { return FComClass; }
  const TGUID& ClassID() const { return FClassID; }
  const String& ComClassName() const { return FClassName; }
  const String& Description() const { return FDescription; }
  const TGUID& ErrorIID() const { return FErrorIID; }
  void SetErrorIID(const TGUID& AIID) { FErrorIID = AIID; }
  TClassInstancing Instancing() const { return FInstancing; }
  TThreadingModel ThreadingModel() const { return FThreadingModel; }

 private:
  friend class TComClassManager;
  TComObjectFactory* FNext = nullptr;
  TComServerObject* FComServer;
  TComClass FComClass;
  TGUID FClassID;
  String FClassName;
  String FDescription;
  TGUID FErrorIID = IInterface::IID;
  TClassInstancing FInstancing;
  int32_t FRegister = -1;
  TThreadingModel FThreadingModel;
};

class TComClassManager : public TObject {
 public:
  using TFactoryProc = std::function<void(TComObjectFactory*)>;
  void LinkFactory(TComObjectFactory* AFactory);
  void UnlinkFactory(TComObjectFactory* AFactory);
  // Calls AFactoryProc for each factory of AComServer; it may unlink or free the
  // factory it gets.
  void ForEachFactory(TComServerObject* AComServer, const TFactoryProc& AFactoryProc);
  // The factory of exactly that class; EOleError "Object factory for class %s missing".
  TComObjectFactory* GetFactoryFromClass(const std::type_info& AComClass);
  // The factory with that class id, or nil.
  TComObjectFactory* GetFactoryFromClassID(const TGUID& AClassID);

 private:
  TComObjectFactory* FFactoryList = nullptr;
  std::shared_mutex FLock;
};

// The process's class manager, made on first use.
TComClassManager* GetComClassManager();
// Set when the unit shuts down: objects freed afterwards skip the server's count.
extern std::atomic<bool> ComObjShuttingDown;
// Registration per user instead of per machine (nothing here sets it).
extern std::atomic<bool> RegisterPerUser;

// A new object of the class with that id, made by its factory in this process, as its
// IInterface; raises EOleSysError "Class not registered" when no factory has the id.
TIntfPtr<IInterface> CreateComObject(const TGUID& AClassID);
