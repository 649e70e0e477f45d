// Test support for the backend: a writer that records its items as text, commands made
// for the tests, a server-side stand-in (context, session, lock table), and a loopback
// service that really sends a command as bytes over a socket pair, reads it back on the
// "server" end, runs it there and sends the answer back the same way.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/Backend.Env.h"
#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/repos/iRepository.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/SocketPair.h"

namespace nx_backend_test {

inline std::string Utf8Of(const String& s) { return StringToUtf8(s); }

// Writes each item as one text line ("string TBatchCmd", "integer 2", ...).
class TRecordingWriter : public TInterfaced<TInterfacedObject, INxTCPWriter> {
 public:
  // Kept in call order, framing calls included, so a test can check what lies between "begin" and
  // "send".
  std::vector<std::string> fItems;

  void BeginWrite() override { fItems.push_back("begin"); }
  void EndWrite() override { fItems.push_back("end"); }
  void Send() override { fItems.push_back("send"); }
  void WriteInteger(Integer v) override { fItems.push_back("integer " + std::to_string(v)); }
  void WriteString(const String& v) override { fItems.push_back("string " + Utf8Of(v)); }
  // std::to_string writes six decimals: 1.5 is recorded as "float 1.500000".
  void WriteFloat(double v) override { fItems.push_back("float " + std::to_string(v)); }
  // Records the length and not the content, as WriteBytes does; two blocks of equal size look the
  // same here.
  void WriteBinary(const void*, Integer n) override { fItems.push_back("binary " + std::to_string(n)); }
  void WriteBoolean(bool v) override { fItems.push_back(v ? "boolean true" : "boolean false"); }
  void WriteParameters(const TNxParameters*) override { fItems.push_back("parameters"); }
  void WriteGuid(const TGUID& v) override { fItems.push_back("guid " + Utf8Of(v.ToString())); }
  void WriteOleVariant(const OleVariant& v) override {
    // An empty variant gets a word of its own, which keeps it apart from a variant holding an
    // empty string.
    fItems.push_back("variant " + (v.IsEmpty() ? std::string("unassigned") : Utf8Of(v.AsString())));
  }
  void WriteInt64(int64_t v) override { fItems.push_back("int64 " + std::to_string(v)); }
  void WriteBytes(const TBytes& v) override { fItems.push_back("bytes " + std::to_string(v.size())); }
  void HandleException(const Exception& e) override { fItems.push_back("exception " + Utf8Of(e.Message())); }
  int64_t GetBytesSent() override { return 0; }
};

// ---------------------------------------------------------------------------
// Commands of the tests

// Answers TValueMsg of its value.
class TTestValueCmd : public TCmd {
 public:
  // The object is created without arguments and filled afterwards, which is also how Deserialize
  // works: it fills a command that already exists.
  static TCmdPtr New(const OleVariant& AValue) {
    auto* c = NxCreate<TTestValueCmd>();
    c->fValue = AValue;
    return TCmdPtr(static_cast<ICmd*>(c));
  }
  TMsgPtr Run(const TIntfPtr<IContext>&) override { return TValueMsg::New(fValue); }
  // Serialize and Deserialize must handle the same items in the same order, or the reader loses
  // its place in the frame.
  void Serialize(const TIntfPtr<INxTCPWriter>& w) override { w->WriteOleVariant(fValue); }
  void Deserialize(const TIntfPtr<INxTCPReader>& r) override { fValue = r->ReadOleVariant(); }
  OleVariant fValue;
};

// Answers TValueMsg of what its context's environment binds to the name.
class TTestLookupCmd : public TCmd {
 public:
  static TCmdPtr New(const String& AName) {
    auto* c = NxCreate<TTestLookupCmd>();
    c->fName = AName;
    return TCmdPtr(static_cast<ICmd*>(c));
  }
  // The name is resolved where the command runs, so over the loopback service it is the server
  // context's environment that counts, not anything on the client side.
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override { return TValueMsg::New(AContext->Env()->Apply(fName)); }
  void Serialize(const TIntfPtr<INxTCPWriter>& w) override { w->WriteString(fName); }
  void Deserialize(const TIntfPtr<INxTCPReader>& r) override { fName = r->ReadString(); }
  String fName;
};

// Answers TCachedMsg of its key.
class TTestCachedCmd : public TCmd {
 public:
  static TCmdPtr New(const String& AKey) {
    auto* c = NxCreate<TTestCachedCmd>();
    c->fKey = AKey;
    return TCmdPtr(static_cast<ICmd*>(c));
  }
  TMsgPtr Run(const TIntfPtr<IContext>&) override { return TCachedMsg::New(fKey); }
  void Serialize(const TIntfPtr<INxTCPWriter>& w) override { w->WriteString(fKey); }
  void Deserialize(const TIntfPtr<INxTCPReader>& r) override { fKey = r->ReadString(); }
  String fKey;
};

// Raises TError with its text.
class TTestFailCmd : public TCmd {
 public:
  static TCmdPtr New(const String& AText) {
    auto* c = NxCreate<TTestFailCmd>();
    c->fText = AText;
    return TCmdPtr(static_cast<ICmd*>(c));
  }
  // Over the loopback service the exception is caught in Serve and travels back in place of the
  // answer.
  TMsgPtr Run(const TIntfPtr<IContext>&) override { throw TError(fText); }
  void Serialize(const TIntfPtr<INxTCPWriter>& w) override { w->WriteString(fText); }
  void Deserialize(const TIntfPtr<INxTCPReader>& r) override { fText = r->ReadString(); }
  String fText;
};

// Answers nil, which no command may.
class TTestNilCmd : public TCmd {
 public:
  static TCmdPtr New() { return TCmdPtr(static_cast<ICmd*>(NxCreate<TTestNilCmd>())); }
  // There are no fields to carry, so the inherited Serialize and Deserialize are left as they are.
  TMsgPtr Run(const TIntfPtr<IContext>&) override { return nullptr; }
};

// Runs its inner command (while an outer command is running) and answers its answer.
class TTestInnerRunCmd : public TCmd {
 public:
  static TCmdPtr New(const TCmdPtr& AInner) {
    auto* c = NxCreate<TTestInnerRunCmd>();
    c->fInner = AInner;
    return TCmdPtr(static_cast<ICmd*>(c));
  }
  // Calls the inner command directly with the same context, so no second exchange takes place and
  // the service's execution count rises by one for both commands together.
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override { return fInner->Run(AContext); }
  // Goes through the static SerializeTo rather than the inner command's own Serialize, because the
  // receiver does not know beforehand which class the inner command has.
  void Serialize(const TIntfPtr<INxTCPWriter>& w) override { TCmd::SerializeTo(w, fInner); }
  void Deserialize(const TIntfPtr<INxTCPReader>& r) override { fInner = TCmd::DeserializeFrom(r); }
  TCmdPtr fInner;
};

// Commands reach the server end as bytes and are rebuilt there by class, so this has to run before
// the first one is sent. A new test command that is to travel must be added to the list.
inline void RegisterTestCommands() {
  TCmd::Register({TCmd::ClassOf<TTestValueCmd>(), TCmd::ClassOf<TTestLookupCmd>(), TCmd::ClassOf<TTestCachedCmd>(),
                  TCmd::ClassOf<TTestFailCmd>(), TCmd::ClassOf<TTestNilCmd>(), TCmd::ClassOf<TTestInnerRunCmd>()});
}

// ---------------------------------------------------------------------------
// The server side

using TLockTable = INxThreadStrings<TIntfPtr<INxServerLockParameters>>;

// Fixed answers that differ from each other, user name and login name included, so that a mix-up
// of two of them shows in a test.
class TTestClient : public TInterfaced<TInterfacedObject, ISessionClient> {
 public:
  String GetUserName() override { return u"jana"; }
  String GetMachineName() override { return u"PC-7"; }
  String GetLoginUserName() override { return u"jana.k"; }
  uint64_t GetClientPID() override { return 4242; }
};

class TTestLockHost : public TInterfaced<TInterfacedObject, ILockRegistry> {
 public:
  TIntfPtr<TLockTable> Locks() override { return fLocks; }
  // dupAccept keeps several entries under one string, so a second lock with the same name is added
  // beside the first instead of being dropped or refused.
  TIntfPtr<TLockTable> fLocks = CFxCollectionsFactory<TIntfPtr<INxServerLockParameters>>::NewThreadStrings(dupAccept);
};

// A session with a lock host and a client only; the database, descriptor and storage
// operations are refused (TSQLTestSession of SQLSessionTestSupport serves them).
class TTestSession : public TInterfaced<TInterfacedObject, ISession> {
 public:
  TIntfPtr<IInterface> LockHost() override {
    // The registry belongs to the session, so all contexts over one session see the same lock
    // table, and locks taken in one exchange are there in the next.
    return TIntfPtr<IInterface>(static_cast<ILockRegistry*>(fLockHost.get()));
  }
  TIntfPtr<ISessionClient> Client() override { return fClient; }
  TIntfPtr<INxProfiler> Profiler() override { return nullptr; }
  TIntfPtr<INxComStorage> Storage() override { return nullptr; }
  TIntfPtr<INxDBConnection> Transaction() override {
    // Answers null instead of refusing, and counts the call, so a test can tell whether a command
    // asked for the database connection.
    ++fTransactionCalls;
    return nullptr;
  }
  TNxPersistSQLClassDescriptor* SQLClassDescriptor(const TGUID&) override { Refuse(); }
  TNxBOExtraFieldsDescriptor* ExtraFieldsDescriptor(const TGUID&) override { Refuse(); }
  TIntfPtr<INxSQLCommand> SQLCommand(const String&, const TFuncRef<TNxSQLText>&) override { Refuse(); }
  String HoldSQLCommand(const THoldSQLCommand&) override { Refuse(); }
  bool FindHeldSQLCommand(const String&, THoldSQLCommand&) override { Refuse(); }
  void ReleaseHeldSQLCommand(const String&) override { Refuse(); }
  String CreateOID(const TGUID&) override { Refuse(); }
  void CreateDatabase(const TGUID&) override { Refuse(); }
  void DropDatabase(const TGUID&) override { Refuse(); }
  void SetRunningTests(bool) override { Refuse(); }
  void PrepareRunningTests() override { Refuse(); }
  String TestConnection(const String&) override { Refuse(); }
  // Being noreturn, it lets the methods above that have a result type end without a return
  // statement.
  [[noreturn]] static void Refuse() { throw TError(u"This test session has no database."); }
  TIntfPtr<TTestLockHost> fLockHost = TIntfPtr<TTestLockHost>(new TTestLockHost);
  // Null until a test assigns a client, for instance a TTestClient; Client() then answers null.
  TIntfPtr<ISessionClient> fClient;
  int fTransactionCalls = 0;
};

// A light view over shared state. Contexts derived from one another share the session and the
// release counter; WithEnv changes the environment and keeps the key set, while ForExchange keeps
// the environment and starts a new key set.
class TTestContext : public TInterfaced<TInterfacedObject, IContext> {
 public:
  TTestContext(TIntfPtr<TTestSession> ASession, TIntfPtr<IEnv> AEnv, std::shared_ptr<int> AReleases,
               TIntfPtr<INxHashSet<String>> AKeys = CFxHashSetFactory<String>::New())
      : fSession(std::move(ASession)), fEnv(std::move(AEnv)), fReleases(std::move(AReleases)), fKeys(std::move(AKeys)) {}
  // The context of one exchange: the same session, a new set of answered load keys.
  TIntfPtr<TTestContext> ForExchange() { return TIntfPtr<TTestContext>(new TTestContext(fSession, fEnv, fReleases)); }
  // The default argument is evaluated at each call, so two contexts made without a session do not
  // share locks or counters.
  static TIntfPtr<TTestContext> Make(TIntfPtr<TTestSession> ASession = TIntfPtr<TTestSession>(new TTestSession)) {
    return TIntfPtr<TTestContext>(new TTestContext(ASession, New::Empty(), std::make_shared<int>(0)));
  }
  TIntfPtr<IEnv> Env() override { return fEnv; }
  TIntfPtr<IContext> WithEnv(const TIntfPtr<IEnv>& AEnv) override {
    // Passing fKeys on matters: a key answered under the inner environment must still count as
    // answered in the outer one, since both belong to one exchange.
    return TIntfPtr<IContext>(new TTestContext(fSession, AEnv, fReleases, fKeys));
  }
  TIntfPtr<IInterface> KeyCache() override { return TIntfPtr<IInterface>(fKeys.get()); }
  TIntfPtr<ISession> Session() override { return TIntfPtr<ISession>(fSession.get()); }
  // The counter is shared, so a release made on a derived context can be read from the context the
  // test holds.
  void ReleaseSession() override { ++*fReleases; }

  TIntfPtr<TTestSession> fSession;
  TIntfPtr<IEnv> fEnv;
  std::shared_ptr<int> fReleases;
  TIntfPtr<INxHashSet<String>> fKeys;
};

inline TIntfPtr<IContext> AsContext(const TIntfPtr<TTestContext>& c) { return TIntfPtr<IContext>(c.get()); }

// ---------------------------------------------------------------------------
// The loopback service

// Carries each command as bytes to a "server" end of a socket pair, runs it there
// against the stand-in context and carries the answer (or the failure) back.
class TLoopbackService : public TInterfaced<TInterfacedObject, IService> {
 public:
  explicit TLoopbackService(TIntfPtr<TTestContext> AContext) : fContext(std::move(AContext)) {
    // Makes the frame source of one end. It captures the descriptor number alone; the pair keeps
    // ownership, so a source must not be called after its end has been closed.
    auto receiver = [](int fd) {
      return [fd]() -> TBytes {
        TBytes frame;
        bool got = false;
        try {
          got = nx_test::ReceiveFrame(fd, frame);
        } catch (const EOSError& e) {
          // A socket error and an orderly close both become ETCPDisconnected, so the caller has
          // one type to handle; the texts still tell them apart. Exceptions of other types pass
          // through unchanged.
          throw ETCPDisconnected(u"The backend connection was lost: " + e.Message());
        }
        if (!got) throw ETCPDisconnected(u"The backend closed the connection.");
        return frame;
      };
    };
    const int client = fPair.Client(), server = fPair.Server();
    fClientWriter =
        TIntfPtr<INxTCPWriter>(new TNxWireWriter([client](const TBytes& f) { nx_test::SendFrame(client, f); }));
    fServerWriter =
        TIntfPtr<INxTCPWriter>(new TNxWireWriter([server](const TBytes& f) { nx_test::SendFrame(server, f); }));
    fClientReader = TIntfPtr<INxTCPReader>(new TNxWireReader(receiver(client)));
    fServerReader = TIntfPtr<INxTCPReader>(new TNxWireReader(receiver(server)));
  }

  // Both ends run on the calling thread, one after the other: the request is sent whole, Serve
  // reads, runs and answers it, and then the client side reads the answer. No server thread is
  // needed, and the order of a test stays fixed.
  TMsgPtr Execute(const TCmdPtr& ACmd, const TMaybe<TSessionConnectionItem>& AConnection) override {
    // Counted before anything is sent, so an exchange that fails is included.
    ++fExecutions;
    fSentClasses.push_back(Utf8Of(ACmd->GetClassName()));
    fClientWriter->BeginWrite();
    // The connection goes before the command, and Serve reads them in that order.
    TMaybeHelper::Serialize<TSessionConnectionItem>(fClientWriter, AConnection, &TSessionConnectionItem::SerializeTo);
    TCmd::SerializeTo(fClientWriter, ACmd);
    fClientWriter->Send();
    // Plays a server that is lost after the request went out. Serve is then skipped, and the
    // client's read finds the closed end and raises ETCPDisconnected.
    if (fCloseServerAfterSend) fPair.CloseServer();
    if (fPair.Server() >= 0) Serve();
    fClientReader->BeginRead();
    // A failure that Serve wrote comes out here, before an answer is looked for in the frame.
    fClientReader->ReadException();
    TMsgPtr answer = TMsg::DeserializeFrom(fClientReader);
    fClientReader->ReadEndTag();
    fClientReader->EndRead();
    return answer;
  }

  // The server's side of one exchange.
  void Serve() {
    fServerReader->BeginRead();
    fServerReader->ReadException();
    // Kept after the exchange so a test can check which connection item arrived, or that none did.
    fLastConnection =
        TMaybeHelper::Deserialize<TSessionConnectionItem>(fServerReader, &TSessionConnectionItem::DeserializeFrom);
    TCmdPtr cmd = TCmd::DeserializeFrom(fServerReader);
    // The request is read to its end before the command runs, so a command that raises leaves no
    // unread rest for the next exchange.
    fServerReader->ReadEndTag();
    fServerReader->EndRead();
    fServerWriter->BeginWrite();
    try {
      // ForExchange gives each request an empty key set, so a load key answered in one exchange is
      // not taken as known in the next. The session and its locks carry over.
      TMsg::SerializeTo(fServerWriter, cmd->Run(AsContext(fContext->ForExchange())));
    } catch (const Exception& e) {
      fServerWriter->HandleException(e);
    }
    // Stands after the catch, so one frame goes back whether the command answered or raised;
    // without it the client would wait for a reply.
    fServerWriter->Send();
  }

  // A closed server end has a negative descriptor. Release of the application context relies on
  // this to keep a dead service out of the pool.
  bool Disconnected() const { return fPair.Server() < 0; }

  // Declared first and so destroyed last, after the readers and writers that hold its descriptor
  // numbers.
  nx_test::TSocketPair fPair;
  TIntfPtr<TTestContext> fContext;
  TIntfPtr<INxTCPWriter> fClientWriter, fServerWriter;
  TIntfPtr<INxTCPReader> fClientReader, fServerReader;
  TMaybe<TSessionConnectionItem> fLastConnection;
  std::vector<std::string> fSentClasses;
  int fExecutions = 0;
  bool fCloseServerAfterSend = false;
};

// ---------------------------------------------------------------------------
// An application context over loopback services

// The application context of backend tests: its own service pool (one for every thread,
// counting the threads that ask) and object factory, which makes loopback services to
// fServer. It serves no extension.
class TLoopbackAppContext : public TInterfaced<TInterfacedObject, INxApplicationContext, IServicePool, INxObjectFactory> {
 public:
  // INxApplicationContext
  void GetExtension(const TGUID& aIID, void** aObj) override {
    // TryGetExtension finds nothing, so this raises for each id, and QueryExtension reports
    // E_NOINTERFACE.
    if (!TryGetExtension(aIID, aObj)) throw EIntfCastError(u"no such extension");
  }
  bool TryGetExtension(const TGUID&, void** aObj) override {
    *aObj = nullptr;
    return false;
  }
  HRESULT QueryExtension(const TGUID& aIID, void** aObj) override {
    return TryGetExtension(aIID, aObj) ? S_OK : E_NOINTERFACE;
  }
  // IServicePool
  TIntfPtr<IService> Acquire() override {
    std::lock_guard guard(fLock);
    // Null means that no service is free. The pool makes none itself; new ones come from
    // CreateByCLSID.
    if (fPooled.empty()) return nullptr;
    // Takes the service released last, so commands run one after another reuse the same
    // connection.
    TIntfPtr<IService> s = fPooled.back();
    fPooled.pop_back();
    return s;
  }
  void Release(const TIntfPtr<IService>& AService) override {
    std::lock_guard guard(fLock);
    // Counted before the check below, so a dropped service raises the count without returning to
    // the pool.
    ++fReleases;
    // Null for a service of another class, which then goes back into the pool unchecked.
    auto* loopback = dynamic_cast<TLoopbackService*>(AService.get());
    if (loopback && loopback->Disconnected()) return;  // a disconnected service is dropped
    fPooled.push_back(AService);
  }
  TIntfPtr<IServicePool> ThreadPool() override {
    std::lock_guard guard(fLock);
    ++fThreadPoolCalls;
    // All threads get this same object, which is why the pool's methods take the lock.
    return TIntfPtr<IServicePool>(static_cast<IServicePool*>(this));
  }
  // INxObjectFactory: backend services only; any other class is left unmade.
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    // Cleared first, so that for another class the caller sees null and not what the variable held
    // before.
    AObject = nullptr;
    if (!(ACLSID == CLSID_BackendService)) return;
    std::lock_guard guard(fLock);
    auto* service = new TLoopbackService(fServer);
    service->fCloseServerAfterSend = fNextDisconnects;
    // Works once: the service made now loses its server after its first send, and the one made
    // after it is normal. That lets a test follow a disconnect with a fresh service.
    fNextDisconnects = false;
    // This second reference keeps a service alive after the pool has dropped it, so its counters
    // can still be read.
    fMade.push_back(TIntfPtr<TLoopbackService>(service));
    AObject = TIntfPtr<IInterface>(static_cast<IService*>(service));
  }

  std::mutex fLock;
  // One server context for all services made here, so locks and session releases are common to
  // them.
  TIntfPtr<TTestContext> fServer = TTestContext::Make();
  std::vector<TIntfPtr<IService>> fPooled;
  std::vector<TIntfPtr<TLoopbackService>> fMade;
  int fReleases = 0;
  int fThreadPoolCalls = 0;
  bool fNextDisconnects = false;

  // Sums over all services made, dropped ones too: one failed exchange on a lost service and one
  // on its replacement give 2. It takes no lock, so call it when the threads that use the context
  // have ended.
  int Exchanges() {
    int n = 0;
    for (auto& s : fMade) n += s->fExecutions;
    return n;
  }
};

// The runner keeps its pool and profiler per thread, so a test that runs commands runs
// them on a thread of its own that ends with the per-thread clean-up.
inline void OnFreshThread(const std::function<void()>& ABody) {
  // Capturing by reference is enough because the join below keeps the caller's frame alive until
  // the thread ends.
  std::thread t([&] {
    try {
      ABody();
    } catch (const std::exception& e) {
      // An exception that leaves a thread's function ends the whole process, so it is turned into
      // a test failure here.
      ADD_FAILURE() << "raised: " << e.what();
    }
    // Stands after the catch, so the clean-up also runs for a body that raised, and on the thread
    // whose variables it has to release.
    RunThreadFinalizeProcs();
  });
  t.join();
}

}  // namespace nx_backend_test
