/*
 * Puts commands and messages on the wire, finds their classes by name and runs the structural
 * commands on the server. Writing goes from SerializeTo through WriteFullForm to the object's own
 * Serialize, which comes back to SerializeTo for the objects it contains. Reading mirrors this:
 * ReadFullForm takes a name, asks the registry for a constructor and lets the new object read its
 * fields, recursing for children. The two registries are shared by the whole process and filled
 * with this unit's classes before another unit's class or a lookup reaches them. On the server,
 * Run combines child answers into structural messages, whose NewEnv supplies the names a nested
 * child command can use.
 */
#include "base/lib/Core/backend/commands/Backend.Types.h"

#include <map>
#include <mutex>

#include "base/lib/Core/backend/commands/Backend.Env.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"

namespace {


// Class name -> class, compared ignoring case; a name keeps its first class.
template <class I>
class TBackendRegistry {
 public:
  // Holds the lock for the whole list, so a concurrent Find sees either none or all of it. emplace
  // leaves an existing key untouched, which is what makes the first class win.
  void Register(std::initializer_list<TBackendClass<I>> AClasses) {
    std::lock_guard guard(fLock);
    for (const TBackendClass<I>& c : AClasses) fClasses.emplace(KeyOf(c.fName), c);
  }
  // Answers a copy, so the caller uses it after the lock is gone. An unknown name gives a default
  // TBackendClass with a null fCreate, which ReadFullForm tests before it creates anything.
  TBackendClass<I> Find(const String& AName) {
    std::lock_guard guard(fLock);
    auto it = fClasses.find(KeyOf(AName));
    return it == fClasses.end() ? TBackendClass<I>{} : it->second;
  }

 private:
  // Both storing and looking up must go through this key: "TEmptyCmd" and "temptycmd" become the
  // same upper-case text and so meet in one entry.
  static String KeyOf(const String& AName) { return ZUDString::AnsiUpperCase(AName); }
  std::mutex fLock;
  std::map<String, TBackendClass<I>> fClasses;
};

// A function-local static is built on the first call, so a unit that registers its classes during
// static initialisation finds the registry ready.
TBackendRegistry<ICmd>& CmdRegistry() {
  static TBackendRegistry<ICmd> registry;
  return registry;
}
TBackendRegistry<IMsg>& MsgRegistry() {
  static TBackendRegistry<IMsg> registry;
  return registry;
}

// Threads that arrive during the first registration wait in call_once until it is finished, so
// none looks up a name in a half-filled registry.
void EnsureUnitRegistered() {
  static std::once_flag once;
  std::call_once(once, [] { BackendTypesUnitInitialization(); });
}

// The nesting of objects being read on this thread.
thread_local Integer tReadDepth = 0;

// Lends a scope on this thread's counter with the limit of 128 and the error for going past it.
// The counter is per thread, so exchanges read in parallel do not add to each other's depth.
TNestingScope<Integer> ReadDeeper() {
  return TNestingScope<Integer>(tReadDepth, cBackendMaxNesting, [] {
    return ETCPError(u"Backend commands and messages nest too deeply in the exchange.");
  });
}

// These four give SerializeTo and DeserializeFrom as plain functions, for single child fields and
// as the item functions of WriteArray and ReadArray. A child therefore travels in full form, with
// its own class name.
void WriteCmd(const TIntfPtr<INxTCPWriter>& AWriter, const TCmdPtr& ACmd) { TCmd::SerializeTo(AWriter, ACmd); }
TCmdPtr ReadCmd(const TIntfPtr<INxTCPReader>& AReader) { return TCmd::DeserializeFrom(AReader); }
void WriteMsg(const TIntfPtr<INxTCPWriter>& AWriter, const TMsgPtr& AMsg) { TMsg::SerializeTo(AWriter, AMsg); }
TMsgPtr ReadMsg(const TIntfPtr<INxTCPReader>& AReader) { return TMsg::DeserializeFrom(AReader); }

// The class name an object is written under.
String WireClassName(IInterface* AObject) {
  // The class name belongs to TObject and not to the interface, hence the cast across. It yields
  // null for an object that is not a TObject, and the assertion stops there.
  auto* obj = dynamic_cast<TObject*>(AObject);
  NX_ASSERT(obj, u"A backend object to send must be a framework object.");
  return obj->ClassName();
}

// The full form: the class name of the object, then its fields.
template <class I>
void WriteFullForm(const TIntfPtr<INxTCPWriter>& AWriter, const TIntfPtr<I>& AObject) {
  // The name must come first: the reader has to create the object before it can let it read its
  // fields.
  AWriter->WriteString(WireClassName(AObject.get()));
  AObject->Serialize(AWriter);
}

// Reads a full form of the base class T (TCmd or TMsg); AUnknown gives the text of the
// assertion for a name the registry does not know.
template <class T, class F>
auto ReadFullForm(const TIntfPtr<INxTCPReader>& AReader, F&& AUnknown) {
  // Taken before the first read and kept until the return, so children read inside Deserialize
  // count as deeper. A batch holding a batch holding one empty command reaches three levels.
  const auto depth = ReadDeeper();
  const String name = AReader->ReadString();
  const auto cls = T::FindClass(name);
  // The message text is built only for a name that was not found.
  if (!cls.fCreate) ::AssertFailed(AUnknown(name), __FILE__, __LINE__);
  auto object = cls.fCreate();
  // No length is written with the fields, so a Deserialize that reads more or less than its
  // Serialize wrote shifts whatever follows in the exchange.
  object->Deserialize(AReader);
  return object;
}

}  // namespace

// Lets the templates of Op in the header report a wrong kind of answer with their own file and
// line.
[[noreturn]] void nx_detail::RaiseBackendAssertion(const char* AFile, int ALine) {
  ::AssertFailed(SAssertionFailure, AFile, ALine);
}

// Fills the registries directly. TCmd::Register would come back to EnsureUnitRegistered while its
// call_once is still running. A new structural class has to be listed here, or the receiving side
// refuses its name.
void BackendTypesUnitInitialization() {
  CmdRegistry().Register({TCmd::ClassOf<TEmptyCmd>(), TCmd::ClassOf<TBatchCmd>(), TCmd::ClassOf<TNestedCmd>(),
                          TCmd::ClassOf<TWithLockCmd>(), TCmd::ClassOf<TNopeCmd>(),
                          TCmd::ClassOf<TReleaseSessionCmd>()});
  MsgRegistry().Register({TMsg::ClassOf<TEmptyMsg>(), TMsg::ClassOf<TBatchMsg>(), TMsg::ClassOf<TNestedMsg>(),
                          TMsg::ClassOf<TOptionalMsg>(), TMsg::ClassOf<TCachedMsg>(), TMsg::ClassOf<TValueMsg>()});
}

// ---------------------------------------------------------------------------
// Records

TSessionConnectionItem TSessionConnectionItem::Create(const TGUID& AID, bool AServiceMode, const String& APassphrase,
                                                      const String& AClientIdentifier, bool AIsSupporting) {
  TSessionConnectionItem r;
  // Made anew on each call, so two items created from equal arguments still differ in SessionID.
  r.SessionID = CreateGUID();
  r.ID = AID;
  r.ServiceMode = AServiceMode;
  r.Passphrase = APassphrase;
  r.ClientIdentifier = AClientIdentifier;
  r.IsSupporting = AIsSupporting;
  return r;
}

// The six values go out without names or tags; Deserialize must take them in exactly this order.
void TSessionConnectionItem::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const {
  AWriter->WriteGuid(SessionID);
  AWriter->WriteGuid(ID);
  AWriter->WriteBoolean(ServiceMode);
  AWriter->WriteString(Passphrase);
  AWriter->WriteString(ClientIdentifier);
  AWriter->WriteBoolean(IsSupporting);
}

void TSessionConnectionItem::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  SessionID = AReader->ReadGuid();
  ID = AReader->ReadGuid();
  ServiceMode = AReader->ReadBoolean();
  Passphrase = AReader->ReadString();
  ClientIdentifier = AReader->ReadString();
  IsSupporting = AReader->ReadBoolean();
}

// Reads into a local item, so a read that raises halfway hands no partly filled item to the
// caller.
TSessionConnectionItem TSessionConnectionItem::DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader) {
  TSessionConnectionItem r;
  r.Deserialize(AReader);
  return r;
}

void TReposValueItem::SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TReposValueItem& AItem) {
  AWriter->WriteString(AItem.Name);
  AWriter->WriteOleVariant(AItem.Value);
}

TReposValueItem TReposValueItem::DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader) {
  TReposValueItem r;
  r.Name = AReader->ReadString();
  r.Value = AReader->ReadOleVariant();
  return r;
}

void TReposKeyItem::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const {
  AWriter->WriteString(Key);
  // With two values the exchange holds Key, 2, Name, Value, Name, Value; an empty list is just Key
  // and 0.
  TBackendWire::WriteArray(AWriter, Values, &TReposValueItem::SerializeTo);
}

void TReposKeyItem::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  Key = AReader->ReadString();
  Values = TBackendWire::ReadArray<TReposValueItem>(AReader, &TReposValueItem::DeserializeFrom);
}

TReposKeyItem TReposKeyItem::DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader) {
  TReposKeyItem r;
  r.Deserialize(AReader);
  return r;
}

// ---------------------------------------------------------------------------
// TCmd, TMsg

void TCmd::Register(std::initializer_list<TCmdClass> AClasses) {
  // This unit's classes go in first, so another unit cannot take a name such as TBatchCmd for a
  // class of its own.
  EnsureUnitRegistered();
  CmdRegistry().Register(AClasses);
}

TCmdClass TCmd::FindClass(const String& AName) {
  EnsureUnitRegistered();
  return CmdRegistry().Find(AName);
}

void TCmd::SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TCmdPtr& ACmd) {
  // The full form has no way to express nil, since it begins with the object's class name. A
  // message that may be absent travels inside TOptionalMsg.
  NX_ASSERT(ACmd, u"A nil command cannot be sent to the backend.");
  WriteFullForm(AWriter, ACmd);
}

TCmdPtr TCmd::DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader) {
  return ReadFullForm<TCmd>(AReader,
                            [](const String& AName) { return u"Backend class name " + AName + u" not registered."; });
}

// The default for messages that offer no names to a nested child; TCachedMsg and TEmptyMsg rely on
// it.
TIntfPtr<IEnv> TMsg::NewEnv() { return New::Empty(); }

void TMsg::Register(std::initializer_list<TMsgClass> AClasses) {
  EnsureUnitRegistered();
  MsgRegistry().Register(AClasses);
}

TMsgClass TMsg::FindClass(const String& AName) {
  EnsureUnitRegistered();
  return MsgRegistry().Find(AName);
}

void TMsg::SerializeTo(const TIntfPtr<INxTCPWriter>& AWriter, const TMsgPtr& AMsg) {
  NX_ASSERT(AMsg, u"A nil message cannot be sent from the backend.");
  WriteFullForm(AWriter, AMsg);
}

TMsgPtr TMsg::DeserializeFrom(const TIntfPtr<INxTCPReader>& AReader) {
  return ReadFullForm<TMsg>(AReader, [](const String& AName) {
    return Exception::SafeFormat(u"\"%s\" not register on backend messages.", {AName});
  });
}

// ---------------------------------------------------------------------------
// Commands

TIntfPtr<IEmptyCmd> TEmptyCmd::New() { return TIntfPtr<IEmptyCmd>(NxCreate<TEmptyCmd>()); }

TMsgPtr TEmptyCmd::Run(const TIntfPtr<IContext>& AContext) {
  (void)AContext;
  return TEmptyMsg::New();
}

TIntfPtr<IBatchCmd> TBatchCmd::New(const TArray<TCmdPtr>& AItems) {
  auto* cmd = NxCreate<TBatchCmd>();
  cmd->fItems = TVec<TCmdPtr>::FromArray(AItems);
  return TIntfPtr<IBatchCmd>(cmd);
}

// Runs the items in order in the same context, so one item does not see another's answer. Answer j
// belongs to item j, and Op::Zip and Op::Join depend on that and on the equal count. An exception
// ends the batch at that item; an empty batch answers an empty TBatchMsg.
TMsgPtr TBatchCmd::Run(const TIntfPtr<IContext>& AContext) {
  TArray<TMsgPtr> answers;
  for (const TCmdPtr& item : fItems) {
    TMsgPtr answer = item->Run(AContext);
    // Stopping here names the command at fault; later, TMsg::SerializeTo could only say that some
    // message was nil.
    if (!answer)
      ::AssertFailed(Exception::SafeFormat(u"The return value of class \"%s\" is Nil, it must be a child of IMsg.",
                                           {item->GetClassName()}),
                     __FILE__, __LINE__);
    answers.push_back(answer);
  }
  return TBatchMsg::New(answers);
}

void TBatchCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TBackendWire::WriteArray(AWriter, fItems, WriteCmd);
}

void TBatchCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fItems = TBackendWire::ReadArray<TCmdPtr>(AReader, ReadCmd);
}

TIntfPtr<INestedCmd> TNestedCmd::New(const String& AVariable, const TCmdPtr& AParent, const TCmdPtr& AChild) {
  auto* cmd = NxCreate<TNestedCmd>();
  cmd->fVariable = AVariable;
  cmd->fParent = AParent;
  cmd->fChild = AChild;
  return TIntfPtr<INestedCmd>(cmd);
}

TMsgPtr TNestedCmd::Run(const TIntfPtr<IContext>& AContext) {
  TMsgPtr parent = fParent->Run(AContext);
  // An empty or cached parent answer is returned as it is and the child does not run. Op::Nested
  // expects this: it leaves all parts unset for the empty message and sets just fKey for the
  // cached one.
  if (Supports<IEmptyMsg>(parent) || Supports<ICachedMsg>(parent)) return parent;
  NX_ASSERT(parent, SAssertionFailure);
  // The child finds the parent's names under fVariable. The environment of AContext is not passed
  // on to New::Nested.
  TIntfPtr<IContext> childContext = AContext->WithEnv(New::Nested(fVariable, parent->NewEnv()));
  return TNestedMsg::New(parent, fChild->Run(childContext));
}

void TNestedCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteString(fVariable);
  WriteCmd(AWriter, fParent);
  WriteCmd(AWriter, fChild);
}

void TNestedCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fVariable = AReader->ReadString();
  fParent = ReadCmd(AReader);
  fChild = ReadCmd(AReader);
}

TIntfPtr<IWithLockCmd> TWithLockCmd::New(const String& ALockId, const TCmdPtr& ACmd) {
  auto* cmd = NxCreate<TWithLockCmd>();
  cmd->fLockId = ALockId;
  cmd->fCmd = ACmd;
  return TIntfPtr<IWithLockCmd>(cmd);
}

// Works in three steps: add the entry, run the command, remove the entry. The list itself is
// locked for the first and last step but not while the command runs, so a long command does not
// block users of other lock ids. An inner run with the same id is refused like that of a stranger.
TMsgPtr TWithLockCmd::Run(const TIntfPtr<IContext>& AContext) {
  TNxLockInfo info;
  info.Init();
  // Marks the entry as belonging to this run; release compares it before deleting.
  info.GUID = CreateGUID();
  info.CreatedAt = Now();
  TIntfPtr<ISession> session = AContext->Session();
  // A session may have no client description; the entry then keeps what Init put in these fields.
  if (TIntfPtr<ISessionClient> client = session->Client()) {
    info.UserName = client->GetUserName();
    info.MachineName = client->GetMachineName();
    info.WexoLoginUserName = client->GetLoginUserName();
    info.ClientPID = client->GetClientPID();
  }
  TIntfPtr<INxThreadStrings<TIntfPtr<INxServerLockParameters>>> locks =
      IntfCast<ILockRegistry>(session->LockHost())->Locks();

  bool held = false;
  {
    // The test and the insertion share one locked stretch. Unlocking between them would let two
    // runs both find the id absent and both take it.
    TIntfPtr<INxStrings<TIntfPtr<INxServerLockParameters>>> list = locks->LockList();
    try {
      if (list->IndexOf(fLockId) < 0) {
        list->AddData(fLockId, TIntfPtr<INxServerLockParameters>(new TNxServerLockParameters(info, nullptr)));
        held = true;
      }
    } catch (...) {
      // The list must be unlocked on this path too, or the next LockList would wait for a lock
      // nobody gives back.
      locks->UnlockList();
      throw;
    }
    locks->UnlockList();
  }
  // The command has not run at this point, and there is no entry of this run to remove.
  if (!held) return TOptionalMsg::New(nullptr);

  // The entry this run added goes also when the command raises; an entry of another
  // holder under the same id stays.
  auto release = [&] {
    TIntfPtr<INxStrings<TIntfPtr<INxServerLockParameters>>> list = locks->LockList();
    try {
      for (Integer i = list->GetCount() - 1; i >= 0; --i) {
        if (list->GetString(i) != fLockId) continue;
        TIntfPtr<INxServerLockParameters> entry = list->GetDataValue(i);
        // The lock id alone does not prove ownership, so the GUID must match as well. If this
        // run's entry is already gone, the loop ends without deleting anything.
        if (entry && entry->GetLockInfo().GUID == info.GUID) {
          list->Delete(i);
          break;
        }
      }
    } catch (...) {
      locks->UnlockList();
      throw;
    }
    locks->UnlockList();
  };
  TMsgPtr answer;
  try {
    answer = fCmd->Run(AContext);
  } catch (...) {
    // Releases before passing the exception on; the normal path does the same below once the
    // answer is stored.
    release();
    throw;
  }
  release();
  return TOptionalMsg::New(answer);
}

void TWithLockCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteString(fLockId);
  WriteCmd(AWriter, fCmd);
}

void TWithLockCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fLockId = AReader->ReadString();
  fCmd = ReadCmd(AReader);
}

TIntfPtr<INopeCmd> TNopeCmd::New() { return TIntfPtr<INopeCmd>(NxCreate<TNopeCmd>()); }

// The connection is asked for and dropped; what matters is that an error raised while obtaining it
// reaches the caller instead of the empty answer.
TMsgPtr TNopeCmd::Run(const TIntfPtr<IContext>& AContext) {
  (void)AContext->Session()->Transaction();
  return TEmptyMsg::New();
}

TIntfPtr<IReleaseSessionCmd> TReleaseSessionCmd::New() {
  return TIntfPtr<IReleaseSessionCmd>(NxCreate<TReleaseSessionCmd>());
}

TMsgPtr TReleaseSessionCmd::Run(const TIntfPtr<IContext>& AContext) {
  AContext->ReleaseSession();
  return TEmptyMsg::New();
}

// ---------------------------------------------------------------------------
// Messages

TIntfPtr<IEmptyMsg> TEmptyMsg::New() { return TIntfPtr<IEmptyMsg>(NxCreate<TEmptyMsg>()); }

TIntfPtr<IBatchMsg> TBatchMsg::New(const TArray<TMsgPtr>& AItems) {
  auto* msg = NxCreate<TBatchMsg>();
  msg->fItems = TVec<TMsgPtr>::FromArray(AItems);
  return TIntfPtr<IBatchMsg>(msg);
}

TIntfPtr<IEnv> TBatchMsg::NewEnv() {
  TIntfPtr<IEnv> env = New::Empty();
  // The new item goes in front of what was gathered so far. For TValueMsg items holding 1 and then
  // 2, "Value" gives 2; swapping the arguments would give 1. A batch without items yields the
  // empty environment.
  for (const TMsgPtr& item : fItems) env = New::Extend(item->NewEnv(), env);
  return env;
}

void TBatchMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TBackendWire::WriteArray(AWriter, fItems, WriteMsg);
}

void TBatchMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fItems = TBackendWire::ReadArray<TMsgPtr>(AReader, ReadMsg);
}

TIntfPtr<INestedMsg> TNestedMsg::New(const TMsgPtr& AParent, const TMsgPtr& AChild) {
  auto* msg = NxCreate<TNestedMsg>();
  msg->fParent = AParent;
  msg->fChild = AChild;
  return TIntfPtr<INestedMsg>(msg);
}

// The child's answer is left out, so a command nested under this message cannot refer to the
// child's names.
TIntfPtr<IEnv> TNestedMsg::NewEnv() { return New::Extend(fParent->NewEnv(), New::Empty()); }

void TNestedMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  WriteMsg(AWriter, fParent);
  WriteMsg(AWriter, fChild);
}

void TNestedMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fParent = ReadMsg(AReader);
  fChild = ReadMsg(AReader);
}

TIntfPtr<IOptionalMsg> TOptionalMsg::New(const TMsgPtr& AMsg) {
  auto* msg = NxCreate<TOptionalMsg>();
  msg->fMsg = AMsg;
  return TIntfPtr<IOptionalMsg>(msg);
}

// An absent message still gives an environment, so TNestedCmd can bind it without a test for nil.
TIntfPtr<IEnv> TOptionalMsg::NewEnv() { return fMsg ? fMsg->NewEnv() : New::Empty(); }

void TOptionalMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  // The flag comes first because WriteMsg refuses nil: an absent message is a single False, a
  // present one True and then its full form.
  AWriter->WriteBoolean(static_cast<bool>(fMsg));
  if (fMsg) WriteMsg(AWriter, fMsg);
}

void TOptionalMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fMsg = AReader->ReadBoolean() ? ReadMsg(AReader) : nullptr;
}

// Carries a key in place of the data. As a parent's answer it makes TNestedCmd stop early, and
// Op::Nested hands the key to the client in fKey.
TIntfPtr<ICachedMsg> TCachedMsg::New(const String& AKey) {
  auto* msg = NxCreate<TCachedMsg>();
  msg->fKey = AKey;
  return TIntfPtr<ICachedMsg>(msg);
}

void TCachedMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) { AWriter->WriteString(fKey); }

void TCachedMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) { fKey = AReader->ReadString(); }

TIntfPtr<IValueMsg> TValueMsg::New(const OleVariant& AValue) {
  auto* msg = NxCreate<TValueMsg>();
  msg->fValue = AValue;
  return TIntfPtr<IValueMsg>(msg);
}

// The name is fixed, so several values in one batch share it and the last one is visible.
TIntfPtr<IEnv> TValueMsg::NewEnv() { return New::Value(u"Value", fValue); }

void TValueMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) { AWriter->WriteOleVariant(fValue); }

// Fills the object that ReadFullForm created through its registered constructor, which has no
// value of its own before this call.
void TValueMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) { fValue = AReader->ReadOleVariant(); }
