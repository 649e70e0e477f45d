// Backend commands and messages.
//
// Every request of the client to the backend is a command (TCmd, ICmd) and every answer
// a message (TMsg, IMsg). Both serialise themselves through the transport writer and
// reader; the full form of an object is its class name followed by its fields, and the
// reading side finds the class by that name in a process-wide registry (ignoring case;
// the first class registered under a name keeps it). The structural commands and
// messages that combine others live here, with the operations (TOp<T>, Op) that pair a
// command with the function turning its answer into a result, the environment interface
// IEnv (the environments themselves: Backend.Env) and the server-side interfaces that a
// command runs against, which the host's server implements.
//
// A command or message of another unit derives from TCmd (TMsg) and an interface of its
// own, offers a static New, writes its fields in Serialize and reads them back in the
// same order in Deserialize (arrays with TBackendWire, optional values with
// TMaybeHelper), and is registered with TCmd::Register (TMsg::Register) by its unit's
// initialisation.
#pragma once

#include <initializer_list>

#include "base/lib/repos/iComServerLock.h"
#include "base/lib/Core/backend/commands/iPstCon.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "platform/classes/Variants.h"

class IMsg;
class ICmd;
class IContext;
class IEnv;
class INxProfiler;
class INxComStorage;
class TNxPersistSQLClassDescriptor;
class TNxBOExtraFieldsDescriptor;
class IEntityQuery;
class IEntityValues;
struct TActionItem;
struct TActionResult;
class TNxInputRowBuffer;
class TNxParameters;
class INxObjectSpace;
template <class K, class V>
class INxDictionary;
template <class T>
class IRc;

// The backend's own refusals.
NX_DECLARE_EXCEPTION(TError, Exception);

// Values bound to variable names; Unassigned (the empty variant) for an unknown name.
class IEnv : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{878911A3-6C99-4C3D-BB44-02ED5127C2B6}");
  virtual OleVariant Apply(const String& AName) = 0;
};

class INxTCPSerialization : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{199F2372-96DC-46A1-8650-2743F452F0AF}");
  virtual void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) = 0;
  virtual void Deserialize(const TIntfPtr<INxTCPReader>& AReader) = 0;
};

class ICmd : public virtual INxTCPSerialization {
 public:
  NX_INTERFACE_GUID("{313EE02A-A973-467E-8909-6B5C5FF831F7}");
  virtual TIntfPtr<IMsg> Run(const TIntfPtr<IContext>& AContext) = 0;
  virtual String GetClassName() = 0;
  virtual bool GetTriggeredByUser() = 0;
};

class IMsg : public virtual INxTCPSerialization {
 public:
  NX_INTERFACE_GUID("{0611C1A6-0999-4158-8A27-4281384CFDE8}");
  // The environment the message offers to a nested child command.
  virtual TIntfPtr<IEnv> NewEnv() = 0;
};

using TCmdPtr = TIntfPtr<ICmd>;
using TMsgPtr = TIntfPtr<IMsg>;

// ---------------------------------------------------------------------------
// The server side (implemented by the host's server)

// The description of the client a session serves.
class ISessionClient : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5B0C6E0D-2F41-4C8A-9E53-7A1D3C9B6E24}");
  virtual String GetUserName() = 0;
  virtual String GetMachineName() = 0;
  virtual String GetLoginUserName() = 0;
  virtual uint64_t GetClientPID() = 0;
};

// The server's session of one client. The operations that reach the database, the
// descriptors and the repository storage come with the commands that call them.
class ISession : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7A13934A-0CC2-4559-A29A-9469CD2F9CEA}");
  // The server's lock host (cast to ILockRegistry by the with-lock command).
  virtual TIntfPtr<IInterface> LockHost() = 0;
  // The client's description; nil when the session has none.
  virtual TIntfPtr<ISessionClient> Client() = 0;
  // The session's profiler; nil when it has none.
  virtual TIntfPtr<INxProfiler> Profiler() = 0;
  // The repository storage of the session.
  virtual TIntfPtr<INxComStorage> Storage() = 0;
  // The database connection of the session.
  virtual TIntfPtr<INxDBConnection> Transaction() = 0;
  // The SQL class descriptor of the persistent class (kept by the session; an unknown
  // class raises the descriptor's error).
  virtual TNxPersistSQLClassDescriptor* SQLClassDescriptor(const TGUID& APersistClassId) = 0;
  // The extra fields of the persistent class; nil when it has none.
  virtual TNxBOExtraFieldsDescriptor* ExtraFieldsDescriptor(const TGUID& APersistClassId) = 0;
  // The prepared command kept under AKey; AProvider gives its text when the session has
  // none yet or when the text depends on the call's parameters.
  virtual TIntfPtr<INxSQLCommand> SQLCommand(const String& AKey, const TFuncRef<TNxSQLText>& AProvider) = 0;
  // Keeps the command between pages of its result; answers the hold id.
  virtual String HoldSQLCommand(const THoldSQLCommand& ACommand) = 0;
  // The command kept under the hold id; false when none is.
  virtual bool FindHeldSQLCommand(const String& AHoldId, THoldSQLCommand& ACommand) = 0;
  // Closes and forgets the command kept under the hold id (nothing for an unknown id).
  virtual void ReleaseHeldSQLCommand(const String& AHoldId) = 0;
  virtual String CreateOID(const TGUID& AClassId) = 0;
  virtual void CreateDatabase(const TGUID& AConnectionId) = 0;
  virtual void DropDatabase(const TGUID& AConnectionId) = 0;
  virtual void SetRunningTests(bool AIsRunning) = 0;
  // Called after SetRunningTests(true).
  virtual void PrepareRunningTests() = 0;
  virtual String TestConnection(const String& AConnectionParams) = 0;
};

// The context a command runs in on the server.
class IContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{51E8756C-A655-4700-8A8A-DCC66627ED67}");
  virtual TIntfPtr<IEnv> Env() = 0;
  // A context for a child command whose environment is AEnv.
  virtual TIntfPtr<IContext> WithEnv(const TIntfPtr<IEnv>& AEnv) = 0;
  virtual TIntfPtr<IInterface> KeyCache() = 0;
  virtual TIntfPtr<ISession> Session() = 0;
  virtual void ReleaseSession() = 0;
};

// The server's table of held locks: lock id -> the lock's parameters.
class ILockRegistry : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4E52ACF1-0940-4866-89E4-CE0AF1685B89}");
  virtual TIntfPtr<INxThreadStrings<TIntfPtr<INxServerLockParameters>>> Locks() = 0;
};

// ---------------------------------------------------------------------------
// Records that travel inside commands

struct TSessionConnectionItem {
  TGUID SessionID;
  TGUID ID;
  bool ServiceMode = false;
  String Passphrase;
  String ClientIdentifier;
  bool IsSupporting = false;

  TSessionConnectionItem() = default;
  // A new random SessionID; the rest copied.
  static TSessionConnectionItem Create(const TGUID& AID, bool AServiceMode, const String& APassphrase,
                                       const String& AClientIdentifier, bool AIsSupporting);
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader);
  static void SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TSessionConnectionItem& AItem) {
    AItem.Serialize(AWriter);
  }
  static TSessionConnectionItem DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader);
};

struct TReposValueItem {
  String Name;
  OleVariant Value;

  TReposValueItem() = default;
  TReposValueItem(const String& AName, const OleVariant& AValue) : Name(AName), Value(AValue) {}
  static void SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TReposValueItem& AItem);
  static TReposValueItem DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader);
};

struct TReposKeyItem {
  String Key;
  TVec<TReposValueItem> Values;  // shared, not copied

  TReposKeyItem() = default;
  TReposKeyItem(const String& AKey, const TVec<TReposValueItem>& AValues) : Key(AKey), Values(AValues) {}
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader);
  static void SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TReposKeyItem& AItem) {
    AItem.Serialize(AWriter);
  }
  static TReposKeyItem DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader);
};

// ---------------------------------------------------------------------------
// The client side's way to the backend (implemented by the host)

// Carries a command to the backend and brings its answer back.
class IService : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7D0172D7-08D0-498E-AE34-31E3896A9F49}");
  virtual TMsgPtr Execute(const TCmdPtr& ACmd, const TMaybe<TSessionConnectionItem>& AConnection) = 0;
};

// A connection of an object space.
class IConnectionItem : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D94CB55B-96C5-433F-965F-8C56788EC094}");
  virtual TSessionConnectionItem GetItem() = 0;
};

// The pool of services: the application context is cast to it, and ThreadPool gives
// the pool the calling thread uses; Acquire lends a pooled service (nil when it has
// none) and Release takes one back.
class IServicePool : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{15AC7A76-618F-4475-A298-12B7542122A1}");
  virtual TIntfPtr<IService> Acquire() = 0;
  virtual void Release(const TIntfPtr<IService>& AService) = 0;
  virtual TIntfPtr<IServicePool> ThreadPool() = 0;
};

// The class id of the backend service made by the application context's object factory.
constexpr TGUID CLSID_BackendService = TGUID::Parse("{367F14E9-D501-4398-8A7A-359A269A6ED5}");

// ---------------------------------------------------------------------------
// Typed forms inside Serialize and Deserialize

class TBackendWire {
 public:
  TBackendWire() = delete;
  // The count, then each item.
  template <class T, class F>
  static void WriteArray(const TIntfPtr<INxTCPWriter>& AWriter, const TVec<T>& AItems, F&& AItemWriter) {
    AWriter->WriteInteger(AItems.GetCount());
    for (const T& item : AItems) AItemWriter(AWriter, item);
  }
  // Reads what WriteArray wrote. The count comes from the other side: it must not be
  // negative, and the items are read one by one (nothing is reserved for the count),
  // so a count larger than what follows runs out of bytes.
  template <class T, class F>
  static TVec<T> ReadArray(const TIntfPtr<INxTCPReader>& AReader, F&& AItemReader) {
    const Integer count = AReader->ReadInteger();
    if (count < 0) throw ETCPError(u"The backend exchange holds a negative array count.");
    TArray<T> items;
    for (Integer i = 0; i < count; ++i) items.push_back(AItemReader(AReader));
    return TVec<T>(std::move(items));
  }
};

// Optional values: a Boolean, then the value when present.
class TMaybeHelper {
 public:
  TMaybeHelper() = delete;
  template <class T>
  static void Serialize(const TIntfPtr<INxTCPWriter>& AWriter, const TMaybe<T>& AValue,
                        const TProcRef<TIntfPtr<INxTCPWriter>, T>& AItemWriter) {
    WriteMaybe(AWriter, AValue, AItemWriter);
  }
  template <class T, class F>
  static TMaybe<T> Deserialize(const TIntfPtr<INxTCPReader>& AReader, F&& AItemReader) {
    return ReadMaybe<T>(AReader, std::forward<F>(AItemReader));
  }
};

// ---------------------------------------------------------------------------
// The base classes and their registries

// A class of the registry: its name and its constructor.
template <class I>
struct TBackendClass {
  String fName;
  TIntfPtr<I> (*fCreate)() = nullptr;
};

class TCmd;
class TMsg;
using TCmdClass = TBackendClass<ICmd>;
using TMsgClass = TBackendClass<IMsg>;

class TCmd : public TInterfaced<TInterfacedObject, ICmd, INxTCPSerialization> {
 public:
  TCmd() = default;

  TIntfPtr<IMsg> Run(const TIntfPtr<IContext>& AContext) override = 0;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { (void)AWriter; }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { (void)AReader; }
  String GetClassName() override { return ClassName(); }
  bool GetTriggeredByUser() override { return true; }

  template <class T>
  static TCmdClass ClassOf() {
    return {ClassNameOf(typeid(T)), [] { return TIntfPtr<ICmd>(static_cast<ICmd*>(NxCreate<T>())); }};
  }
  // Registers the classes in order; a name already present keeps its first class.
  static void Register(std::initializer_list<TCmdClass> AClasses);
  // The registered class of the name (ignoring case), nil constructor when absent.
  static TCmdClass FindClass(const String& AName);
  static void SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TCmdPtr& ACmd);
  static TCmdPtr DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader);
};

class TMsg : public TInterfaced<TInterfacedObject, IMsg, INxTCPSerialization> {
 public:
  TMsg() = default;

  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { (void)AWriter; }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { (void)AReader; }
  // New.Empty.
  TIntfPtr<IEnv> NewEnv() override;

  template <class T>
  static TMsgClass ClassOf() {
    return {ClassNameOf(typeid(T)), [] { return TIntfPtr<IMsg>(static_cast<IMsg*>(NxCreate<T>())); }};
  }
  static void Register(std::initializer_list<TMsgClass> AClasses);
  static TMsgClass FindClass(const String& AName);
  static void SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TMsgPtr& AMsg);
  static TMsgPtr DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader);
};

// How deeply commands and messages may nest inside each other on the wire.
constexpr Integer cBackendMaxNesting = 128;

// Registers the commands and messages of this unit (idempotent; the registries call
// it before their first lookup).
void BackendTypesUnitInitialization();

// ---------------------------------------------------------------------------
// Structural commands

class IEmptyCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{8BD4570E-D4B0-4CD7-9B09-D1BD27769CA7}");
};
class IBatchCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{6F51EF3C-770D-428D-959D-5A6FECD9CDE8}");
  virtual TVec<TCmdPtr> Items() = 0;
};
class INestedCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{16EAB8E7-2641-4B03-B9C1-637AED865966}");
  virtual String Variable() = 0;
  virtual TCmdPtr Parent() = 0;
  virtual TCmdPtr Child() = 0;
};
class IWithLockCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{B3FD9AA6-B9E6-40DE-9085-33A24B325B1E}");
  virtual String LockId() = 0;
  virtual TCmdPtr Cmd() = 0;
};
class INopeCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{81197A27-A204-4301-9C58-EC12690F4B27}");
};
class IReleaseSessionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{70979BB4-DA48-417F-A9B3-83F5E92363AA}");
};

class TEmptyCmd : public TInterfaced<TCmd, IEmptyCmd> {
 public:
  static TIntfPtr<IEmptyCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TBatchCmd : public TInterfaced<TCmd, IBatchCmd> {
 public:
  static TIntfPtr<IBatchCmd> New(const TArray<TCmdPtr>& AItems);
  static TIntfPtr<IBatchCmd> New(std::initializer_list<TCmdPtr> AItems) { return New(TArray<TCmdPtr>(AItems)); }
  TVec<TCmdPtr> Items() override { return fItems; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TVec<TCmdPtr> fItems;
};

class TNestedCmd : public TInterfaced<TCmd, INestedCmd> {
 public:
  static TIntfPtr<INestedCmd> New(const String& AVariable, const TCmdPtr& AParent, const TCmdPtr& AChild);
  String Variable() override { return fVariable; }
  TCmdPtr Parent() override { return fParent; }
  TCmdPtr Child() override { return fChild; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  String fVariable;
  TCmdPtr fParent;
  TCmdPtr fChild;
};

class TWithLockCmd : public TInterfaced<TCmd, IWithLockCmd> {
 public:
  static TIntfPtr<IWithLockCmd> New(const String& ALockId, const TCmdPtr& ACmd);
  String LockId() override { return fLockId; }
  TCmdPtr Cmd() override { return fCmd; }
  // Runs the command while this run holds the lock id in the server's lock table and
  // answers TOptionalMsg of its answer; answers an empty TOptionalMsg when another
  // holder has the id. The entry is removed also when the command raises.
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  String fLockId;
  TCmdPtr fCmd;
};

class TNopeCmd : public TInterfaced<TCmd, INopeCmd> {
 public:
  static TIntfPtr<INopeCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TReleaseSessionCmd : public TInterfaced<TCmd, IReleaseSessionCmd> {
 public:
  static TIntfPtr<IReleaseSessionCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

// ---------------------------------------------------------------------------
// Structural messages

class IEmptyMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{FCFB8034-4D0B-4B01-8621-D13E4E2BF49E}");
};
class IBatchMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{B5F2405F-EF3E-4D87-AA5D-A1D362FDE4CC}");
  virtual TVec<TMsgPtr> Items() = 0;
};
class INestedMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{1833DCE6-3104-455E-AA88-40AA5557B438}");
  virtual TMsgPtr Parent() = 0;
  virtual TMsgPtr Child() = 0;
};
class IOptionalMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{4AC3893F-70C0-40EB-AC24-E313E0B64B56}");
  virtual TMsgPtr Msg() = 0;
};
class ICachedMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{D50D3254-8E31-475D-85A5-777E01D28ABE}");
  virtual String Key() = 0;
};
class IValueMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{A7CFA722-ED60-4ABC-A87F-FB8A0D63BDC5}");
  virtual OleVariant Value() = 0;
};

class TEmptyMsg : public TInterfaced<TMsg, IEmptyMsg> {
 public:
  static TIntfPtr<IEmptyMsg> New();
};

class TBatchMsg : public TInterfaced<TMsg, IBatchMsg> {
 public:
  static TIntfPtr<IBatchMsg> New(const TArray<TMsgPtr>& AItems);
  TVec<TMsgPtr> Items() override { return fItems; }
  // The items' environments folded from the first to the last; a later item's name
  // hides the same name of an earlier one.
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TVec<TMsgPtr> fItems;
};

class TNestedMsg : public TInterfaced<TMsg, INestedMsg> {
 public:
  static TIntfPtr<INestedMsg> New(const TMsgPtr& AParent, const TMsgPtr& AChild);
  TMsgPtr Parent() override { return fParent; }
  TMsgPtr Child() override { return fChild; }
  // The parent's names only.
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TMsgPtr fParent;
  TMsgPtr fChild;
};

class TOptionalMsg : public TInterfaced<TMsg, IOptionalMsg> {
 public:
  // AMsg may be nil.
  static TIntfPtr<IOptionalMsg> New(const TMsgPtr& AMsg);
  TMsgPtr Msg() override { return fMsg; }
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TMsgPtr fMsg;
};

class TCachedMsg : public TInterfaced<TMsg, ICachedMsg> {
 public:
  static TIntfPtr<ICachedMsg> New(const String& AKey);
  String Key() override { return fKey; }
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  String fKey;
};

class TValueMsg : public TInterfaced<TMsg, IValueMsg> {
 public:
  static TIntfPtr<IValueMsg> New(const OleVariant& AValue);
  OleVariant Value() override { return fValue; }
  // "Value" bound to the value.
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  OleVariant fValue;
};

// ---------------------------------------------------------------------------
// Operations

// A command and the function that turns its answer into a T.
template <class T>
struct TOp {
  TCmdPtr fCmd;
  TFuncRef<TMsgPtr, T> fHandle;

  TOp() = default;
  TOp(TCmdPtr ACmd, TFuncRef<TMsgPtr, T> AHandle) : fCmd(std::move(ACmd)), fHandle(std::move(AHandle)) {}
  static TOp Create(const TCmdPtr& ACmd, const TFuncRef<TMsgPtr, T>& AHandle) { return TOp(ACmd, AHandle); }
};

template <class TParent, class TChild>
struct TNestedResult {
  TMaybe<String> fKey;
  TMaybe<TParent> fParent;
  TMaybe<TChild> fChild;
};

namespace nx_detail {
[[noreturn]] void RaiseBackendAssertion(const char* AFile, int ALine);
}  // namespace nx_detail

class Op {
 public:
  Op() = delete;

  // The handler ignores the answer.
  static TOp<TVoid> FromCmd(const TCmdPtr& ACmd) {
    return TOp<TVoid>(ACmd, [](const TMsgPtr&) { return TVoid{}; });
  }

  template <class T, class R>
  static TOp<R> Map(const TOp<T>& AOp, const TFuncRef<T, R>& AFunc) {
    TFuncRef<TMsgPtr, T> handle = AOp.fHandle;
    return TOp<R>(AOp.fCmd, [handle, AFunc](const TMsgPtr& m) { return AFunc(handle(m)); });
  }

  // The same command; AOp's handler does not run.
  template <class T>
  static TOp<TVoid> Void(const TOp<T>& AOp) {
    return FromCmd(AOp.fCmd);
  }

  template <class A, class B, class R>
  static TOp<R> Zip(const TOp<A>& AOp1, const TOp<B>& AOp2, const TFuncRef<A, B, R>& ACombine) {
    TFuncRef<TMsgPtr, A> h1 = AOp1.fHandle;
    TFuncRef<TMsgPtr, B> h2 = AOp2.fHandle;
    return TOp<R>(TCmdPtr(TBatchCmd::New({AOp1.fCmd, AOp2.fCmd})), [h1, h2, ACombine](const TMsgPtr& m) {
      TIntfPtr<IBatchMsg> batch = Supports<IBatchMsg>(m);
      if (!batch || batch->Items().GetCount() != 2) nx_detail::RaiseBackendAssertion(__FILE__, __LINE__);
      return ACombine(h1(batch->Items().GetItem(0)), h2(batch->Items().GetItem(1)));
    });
  }
  template <class A, class B>
  static TOp<TPair<A, B>> Zip(const TOp<A>& AOp1, const TOp<B>& AOp2) {
    return Zip<A, B, TPair<A, B>>(AOp1, AOp2, [](const A& a, const B& b) { return TPair<A, B>(a, b); });
  }

  // One batch of all the commands in order; result j is operation j's handler of item j.
  template <class T>
  static TOp<TVec<T>> Join(const TVec<TOp<T>>& AOps) {
    TArray<TCmdPtr> cmds;
    for (const TOp<T>& op : AOps) cmds.push_back(op.fCmd);
    return TOp<TVec<T>>(TCmdPtr(TBatchCmd::New(cmds)), [AOps](const TMsgPtr& m) {
      TIntfPtr<IBatchMsg> batch = Supports<IBatchMsg>(m);
      if (!batch || batch->Items().GetCount() != AOps.GetCount()) nx_detail::RaiseBackendAssertion(__FILE__, __LINE__);
      TArray<T> results;
      for (Integer j = 0; j < AOps.GetCount(); ++j)
        results.push_back(AOps.GetItem(j).fHandle(batch->Items().GetItem(j)));
      return TVec<T>(std::move(results));
    });
  }

  template <class TParent, class TChild>
  static TOp<TNestedResult<TParent, TChild>> Nested(const String& AVariable, const TOp<TParent>& AParent,
                                                    const TOp<TChild>& AChild) {
    using R = TNestedResult<TParent, TChild>;
    TFuncRef<TMsgPtr, TParent> hp = AParent.fHandle;
    TFuncRef<TMsgPtr, TChild> hc = AChild.fHandle;
    return TOp<R>(TCmdPtr(TNestedCmd::New(AVariable, AParent.fCmd, AChild.fCmd)), [hp, hc](const TMsgPtr& m) {
      R r;
      r.fKey = Maybe::Nothing<String>();
      r.fParent = Maybe::Nothing<TParent>();
      r.fChild = Maybe::Nothing<TChild>();
      if (Supports<IEmptyMsg>(m)) return r;
      if (TIntfPtr<ICachedMsg> cached = Supports<ICachedMsg>(m)) {
        r.fKey = Maybe::Just(cached->Key());
        return r;
      }
      TIntfPtr<INestedMsg> nested = Supports<INestedMsg>(m);
      if (!nested) nx_detail::RaiseBackendAssertion(__FILE__, __LINE__);
      r.fParent = Maybe::Just(hp(nested->Parent()));
      r.fChild = Maybe::Just(hc(nested->Child()));
      return r;
    });
  }

  // Entity, action, transaction and database operations; defined with their commands in
  // Backend.Entity.
  using TEntityCache = TIntfPtr<INxDictionary<String, TIntfPtr<IEntityValues>>>;
  static TOp<TIntfPtr<IEntityValues>> LoadEntity(const TGUID& APersistClassId, const String& AObjId, bool ACached);
  static TOp<TIntfPtr<IEntityValues>> LoadEntity(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                                 const TIntfPtr<IEntityQuery>& AQuery, const String& AObjId,
                                                 const TEntityCache& ACache);
  static TOp<TIntfPtr<IEntityValues>> LoadEntity(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                                 const TIntfPtr<IEntityQuery>& AQuery, const String& AObjId);
  static TOp<bool> EntityExists(const TGUID& APersistClassId, const String& AObjId);
  static TOp<Integer> EntityCount(const TGUID& APersistClassId);
  static TOp<TVoid> InsertEntity(const TGUID& APersistClassId, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams);
  static TOp<TVoid> InsertEntity(const TGUID& APersistClassId, const TProcRef<TNxInputRowBuffer*>& ASetParams);
  static TOp<TVoid> InsertEntity(const TGUID& APersistClassId, const String& AObjId, const TNxParameters* AParams);
  static TOp<TVoid> UpdateEntity(const TGUID& APersistClassId, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams);
  static TOp<TVoid> UpdateEntity(const TGUID& APersistClassId, const TProcRef<TNxInputRowBuffer*>& ASetParams);
  static TOp<TVoid> UpdateEntity(const TGUID& APersistClassId, const String& AObjId, const TNxParameters* AParams);
  static TOp<TVoid> DeleteEntity(const TGUID& APersistClassId, const String& AObjId, Integer AObjVer);
  static TOp<TActionResult> ExecuteAction(const TActionItem& AnAction);
  static TOp<TVoid> ExecuteVoidAction(const TActionItem& AnAction);
  static TOp<TActionResult> PrepareAction(const TActionItem& AnAction);
  static TOp<TActionResult> ExecuteActionNextData(const TActionResult& AAction);
  static TOp<TVoid> StartTransaction(TNxTransactionType ATransactionType);
  static TOp<TVoid> CommitTransaction();
  static TOp<TVoid> RollbackTransaction();
  static TOp<String> CreateOID(const TGUID& AClassId);
  static TOp<String> GetDBVersion();
  static TOp<TVoid> SetClientIdentifier(const String& AValue);
  static TOp<TVoid> CreateDatabase(const TGUID& AConnectionId);
  static TOp<TVoid> DropDatabase(const TGUID& AConnectionId);
  static TOp<TVoid> SetRunningTests(bool AIsRunning);
  static TOp<String> TestConnection(const String& AConnectionParams);
};
