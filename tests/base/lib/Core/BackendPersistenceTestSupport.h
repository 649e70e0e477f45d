// The host's persistence service for tests that go all the way to a database: the
// actions of a class's persistence run as backend action commands (class actions of the
// class's SQL descriptor) through a service, as the host's object space sends them. The
// object space is the test object space with this persistence in place of its own.
#pragma once

#include "base/lib/Core/backend/commands/Backend.Entity.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/BackendTestSupport.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/base/lib/Core/SQLSessionTestSupport.h"
#include "tests/support/TestObjectSpace.h"

namespace nx_backend_test {

// One action: the input row goes out as the action's parameters, the answer's rows are
// read one by one.
class TBackendPersistAction : public TInterfaced<TNxInterfacedObject, INxPersistAction> {
 public:
  TBackendPersistAction(TIntfPtr<IService> AService, const TGUID& AClassId, Integer ACode)
      : fService(std::move(AService)), fClassId(AClassId), fCode(ACode) {}
  ~TBackendPersistAction() override { TObject::Free(fInput); }

  TNxInputRowBuffer* GetInputParams() override { return fInput; }
  // The host may answer from its query cache; this one always asks the server.
  void Execute(bool) override {
    TActionItem item = TActionItem::Create(fClassId, fCode, false);
    item.WithParams([&](TNxInputRowBuffer* AParams) {
      if (fInput->Structure()->FieldCount() > 0) AParams->Assign(fInput);
    });
    const TOp<TActionResult> op = Op::ExecuteAction(item);
    fResult = op.fHandle(fService->Execute(op.fCmd, Maybe::Nothing<TSessionConnectionItem>()));
    fRead = 0;
  }
  bool ReadLine() override {
    TNxParamMultiRowsBuffer* rows = fResult.Rows ? fResult.Rows->Get() : nullptr;
    if (!rows || fRead >= rows->RowCount()) return false;
    rows->FirstRow();
    for (Integer i = 0; i < fRead; ++i) rows->NextRow();
    ++fRead;
    return true;
  }
  TNxCustomRowBuffer* GetReadBuffer() override { return fResult.Rows ? fResult.Rows->Get() : nullptr; }

 private:
  TIntfPtr<IService> fService;
  TGUID fClassId;
  Integer fCode;
  TNxInputRowBuffer* fInput = NxCreate<TNxInputRowBuffer>();
  TActionResult fResult;
  Integer fRead = 0;
};

class TBackendClassPersistence : public TNxInterfacedObject, public virtual INxClassPersistence {
 public:
  TBackendClassPersistence(TIntfPtr<IService> AService, const TGUID& AClassId)
      : fService(std::move(AService)), fClassId(AClassId) {}
  TIntfPtr<INxPersistAction> GetAction(Integer AActionNumber, bool) override {
    return TIntfPtr<INxPersistAction>(NxCreate<TBackendPersistAction>(fService, fClassId, AActionNumber));
  }

 private:
  TIntfPtr<IService> fService;
  TGUID fClassId;
};

// The test object space whose persistence runs every class's actions on the server.
class TBackendObjectSpace : public nx_test::TTestObjectSpace {
 public:
  TIntfPtr<IService> Service;
  TIntfPtr<INxClassPersistence> GetClassPersistence(const TGUID& ACLSID) override {
    return TIntfPtr<INxClassPersistence>(NxCreate<TBackendClassPersistence>(Service, ACLSID));
  }
  TIntfPtr<INxObjectSpace> AsSpace() { return TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(this)); }
};

// The server of the object-version query: the dynamic-SQL class's action 13
// ("SELECT VER FROM {TableName} WHERE ID = :ID") on a session of the kind with the table
// ATable (ID, VER), the object space that sends it over the loopback wire, and the root
// context's repository naming ATable as the table of the class AClass (for the scope).
class TVersionServer {
 public:
  static constexpr TGUID cDynamicSqlClass = TGUID::Parse("{C5819FA0-EE61-11D1-950D-0000E8D78F59}");

  TVersionServer(TSQLSessionKind AKind, const TGUID& AClass, const String& ATable)
      : Session(new TSQLTestSession(AKind)) {
    BackendEntityUnitInitialization();
    TOwnedPtr<TNxPersistSQLClassDescriptor> table(NxCreate<TNxPersistSQLClassDescriptor>(RootAppContext()));
    if (!table->Open(AClass, toWriteOnly)) throw Exception(u"The class's SQL descriptor cannot be written.");
    table->TableName = ATable;
    table->BeginUpdate();
    table->EndUpdate();
    if (!Session->Available()) return;
    Session->Exec(u"CREATE TABLE " + ATable + u" (ID VARCHAR(10) NOT NULL PRIMARY KEY, VER INTEGER)");
    Session->AddClass(cDynamicSqlClass, u"", u"", u"", u"", u"")
        ->SetCmdClassAction(13, u"SELECT VER FROM {TableName} WHERE ID = :ID");
    Service = TIntfPtr<TLoopbackService>(new TLoopbackService(TTestContext::Make(TIntfPtr<TTestSession>(Session.get()))));
    Space->Service = TIntfPtr<IService>(Service.get());
  }

 private:
  TIntfPtr<nx_test::TRepoTestContext> fRepository{new nx_test::TRepoTestContext(nx_test::TStorageKind::Memory, u"")};
  nx_test::TRootStorageScope fRoot{fRepository};

 public:
  TIntfPtr<TSQLTestSession> Session;  // not Available when the kind has no database in this run
  TIntfPtr<TLoopbackService> Service;
  TIntfPtr<TBackendObjectSpace> Space{NxCreate<TBackendObjectSpace>()};
};

}  // namespace nx_backend_test
