// Backend commands over the server's database: the entity commands (load, existence test,
// insert, update, delete, count of one persistent class), the action commands (numbered
// SQL statements of a class's SQL descriptor, with parameter macros, batches and paged
// results), the transaction, object-id and database commands, the entity query builder
// (EntityQuery) and the load of an object with its linked objects in one nested command
// tree (Op::LoadEntity with a query). The Op functions that build them are declared with
// Op in Backend.Types.
//
// On the server every command runs against the context's session (ISession): it takes
// the class's SQL descriptor, has the session prepare the statement and runs it, inside
// the implicit transaction of Transaction::Run when the client has none open.
//
// Parameter macros of an action: a string parameter "@{NAME}" fills the macro "{NAME}" of
// the action's text; a macro the text does not name is ignored. A macro that is the whole
// of a quoted literal ('{NAME}') stands for a value and is replaced by a bound parameter
// that carries it. Anywhere else a macro stands for a name in the statement (a table, a
// column) and its value goes into the text only when it is an SQL name: ASCII letters,
// digits and underscores, parts joined by dots, each part bare or in the dialect's
// identifier quotes; any other value is refused (TError) before the text reaches the
// database. The free SQL text of an action item (its SQL field, the macro "{SQL}") is the
// one text that is put into the statement as it is, once, and only where the action's
// text names "{SQL}".
#pragma once

#include <map>

#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"
#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/backend/commands/iPstCon.h"
#include "nx/zud/containers/uGenericsDictionary.h"

// ---------------------------------------------------------------------------
// Entity queries

class EntityQuery {
 public:
  EntityQuery() = delete;
  static TIntfPtr<IEntityQuery> New(const TGUID& AClassId, const TGUID& APersistClassId,
                                    const TArray<TEntityQueryField>& AFields);
  static TEntityQueryField NewField(const String& AName, const TIntfPtr<IEntityQuery>& AQuery);
  // The tree of link fields named by the dotted paths (LINK.FIELD, to any depth): runs of
  // neighbouring paths (ordinal order) with the same first part, ignoring case, make one
  // link field when the class has it as a persistent object link whose class takes part
  // in entity loading. Plain names and unknown fields are left out.
  static TIntfPtr<IEntityQuery> Prepare(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId,
                                        const TArray<String>& AFields);
  static TIntfPtr<IEntityQuery> Prepare(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId,
                                        const TVec<String>& AFields);
};

// One procedure calling every procedure of AProcs in order.
TProcRef<TIntfPtr<IEntity>> JoinEntityProcs(const TVec<TProcRef<TIntfPtr<IEntity>>>& AProcs);

// ---------------------------------------------------------------------------
// The implicit transaction

class Transaction {
 public:
  Transaction() = delete;
  // AFunc's result. Unless ANoTransaction, a connection outside a transaction gets one
  // (read committed) for the call: committed after AFunc, rolled back when AFunc raises.
  // A transaction the client opened is joined and left alone.
  template <class T>
  static T Run(const TIntfPtr<IContext>& AContext, const TFuncRef<T>& AFunc, bool ANoTransaction) {
    TIntfPtr<INxDBConnection> connection = AContext->Session()->Transaction();
    NX_ASSERT(connection, u"The session has no database connection.");
    const bool own = !ANoTransaction && !connection->InTransaction();
    if (own) connection->StartTransaction(taReadCommited);
    try {
      T result = AFunc();
      if (own) connection->Commit();
      return result;
    } catch (...) {
      if (own) RollbackAfterFailure(connection);
      throw;
    }
  }

 private:
  static void RollbackAfterFailure(const TIntfPtr<INxDBConnection>& AConnection);
};

// ---------------------------------------------------------------------------
// Held SQL commands of a session

// The commands a session keeps between the pages of their results, for a session to use:
// each under a new hold id, stamped with the caller's clock at every use; idle ones are
// released by ReleaseIdle and all of them when the registry is freed. Releasing closes
// the command.
class TNxHeldSQLCommands {
 public:
  TNxHeldSQLCommands() = default;
  TNxHeldSQLCommands(const TNxHeldSQLCommands&) = delete;
  TNxHeldSQLCommands& operator=(const TNxHeldSQLCommands&) = delete;
  ~TNxHeldSQLCommands() { ReleaseAll(); }

  String Hold(const THoldSQLCommand& ACommand, UInt64 ANow);
  bool Find(const String& AHoldId, THoldSQLCommand& ACommand, UInt64 ANow);
  void Release(const String& AHoldId);
  // Whether the command is held (a session then does not hand it out for another call).
  bool Holds(const TIntfPtr<INxSQLCommand>& ACommand) const;
  // Releases the commands last used before ANow - AMaxIdle; answers how many.
  Integer ReleaseIdle(UInt64 ANow, UInt64 AMaxIdle);
  void ReleaseAll();
  Integer Count() const { return Integer(fCommands.size()); }

 private:
  struct TEntry {
    THoldSQLCommand Command;
    UInt64 LastUse = 0;
  };
  std::map<String, TEntry> fCommands;
};

// ---------------------------------------------------------------------------
// Messages

// The field of the row's current record by name: strings and memos as strings, integers
// as Integer, floats as double, the date kinds as dates, Int64 as Int64, blobs as byte
// arrays; a null value is Null, and an unknown name (or no row) Unassigned.
OleVariant RowFieldValue(TNxCustomRowBuffer* ARow, const String& AName);

class ILoadEntityMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{2C6B1F0E-5D3A-4E27-9A84-0F61D2B7C3E5}");
  virtual TIntfPtr<IRc<TNxRowBuffer>> Row() = 0;
  virtual String Key() = 0;
};

class TLoadEntityMsg : public TInterfaced<TMsg, ILoadEntityMsg> {
 public:
  // The fields of the row by name (RowFieldValue).
  class TEnv : public TInterfaced<TInterfacedObject, IEnv> {
   public:
    explicit TEnv(TIntfPtr<IInterface> AHolder, TNxCustomRowBuffer* ARow) : fHolder(std::move(AHolder)), fRow(ARow) {}
    OleVariant Apply(const String& AName) override;

   private:
    TIntfPtr<IInterface> fHolder;  // keeps fRow alive
    TNxCustomRowBuffer* fRow;
  };

  static TIntfPtr<ILoadEntityMsg> New(const TIntfPtr<IRc<TNxRowBuffer>>& ARow, const String& AKey);
  TIntfPtr<IRc<TNxRowBuffer>> Row() override { return fRow; }
  String Key() override { return fKey; }
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TIntfPtr<IRc<TNxRowBuffer>> fRow;
  String fKey;
};

class IExecuteActionMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{6E0A9C47-1B2D-4F58-8C3E-D7B5A4026F19}");
  virtual TActionResult Result() = 0;
};
class IPrepareActionMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{B4D27E13-9F60-4A8C-A1E5-3C8F07D96B2A}");
  virtual TActionResult Result() = 0;
};

// The environment of both action messages reads the current row of the result.
class TExecuteActionMsg : public TInterfaced<TMsg, IExecuteActionMsg> {
 public:
  static TIntfPtr<IExecuteActionMsg> New(const TActionResult& AResult);
  TActionResult Result() override { return fResult; }
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { fResult.Serialize(AWriter); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fResult.Deserialize(AReader); }

 private:
  TActionResult fResult;
};

class TPrepareActionMsg : public TInterfaced<TMsg, IPrepareActionMsg> {
 public:
  static TIntfPtr<IPrepareActionMsg> New(const TActionResult& AResult);
  TActionResult Result() override { return fResult; }
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { fResult.Serialize(AWriter); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fResult.Deserialize(AReader); }

 private:
  TActionResult fResult;
};

// ---------------------------------------------------------------------------
// Entity commands

class ILoadEntityCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{8F3C5A21-6D4E-4B90-B7A2-1E9C0D54F863}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
  virtual bool Cached() = 0;
};
class IEntityExistsCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{0D7B94E6-3A15-4C2F-8E61-B5F2C9A7D034}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
};
class IInsertEntityCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{C15E2B78-4F09-4D6A-9B3C-6A8E1F27D590}");
  virtual TGUID PersistClassId() = 0;
  virtual TIntfPtr<IRc<TNxInputRowBuffer>> Params() = 0;
};
class IUpdateEntityCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{5A9D0C34-E2B7-41F8-A6D5-90C3B8E4F172}");
  virtual TGUID PersistClassId() = 0;
  virtual TIntfPtr<IRc<TNxInputRowBuffer>> Params() = 0;
};
class IDeleteEntityCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{E7264F1B-8C3A-4E95-B0D2-4F1A6C93E8B7}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
  virtual Integer ObjVer() = 0;
};
class IEntityCountCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{3B8E6D50-F1C2-4A79-8D4E-2C7B95A0E613}");
  virtual TGUID PersistClassId() = 0;
};

class TLoadEntityCmd : public TInterfaced<TCmd, ILoadEntityCmd> {
 public:
  static TIntfPtr<ILoadEntityCmd> New(const TGUID& APersistClassId, const String& AObjId, bool ACached);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  bool Cached() override { return fCached; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
  bool fCached = false;
};

class TEntityExistsCmd : public TInterfaced<TCmd, IEntityExistsCmd> {
 public:
  static TIntfPtr<IEntityExistsCmd> New(const TGUID& APersistClassId, const String& AObjId);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
};

// Insert (AInsert) and update (TSelf the command class): the class and the parameter row
// (read back into a new input buffer).
template <class TSelf, class I, bool AInsert>
class TEntityWriteCmd : public TInterfaced<TCmd, I> {
 public:
  static TIntfPtr<I> New(const TGUID& APersistClassId, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams) {
    auto* cmd = NxCreate<TSelf>();
    cmd->fPersistClassId = APersistClassId;
    cmd->fParams = AParams;
    return TIntfPtr<I>(cmd);
  }
  TGUID PersistClassId() override { return fPersistClassId; }
  TIntfPtr<IRc<TNxInputRowBuffer>> Params() override { return fParams; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TGUID fPersistClassId;
  TIntfPtr<IRc<TNxInputRowBuffer>> fParams;
};

class TInsertEntityCmd : public TEntityWriteCmd<TInsertEntityCmd, IInsertEntityCmd, true> {};
class TUpdateEntityCmd : public TEntityWriteCmd<TUpdateEntityCmd, IUpdateEntityCmd, false> {};

class TDeleteEntityCmd : public TInterfaced<TCmd, IDeleteEntityCmd> {
 public:
  static TIntfPtr<IDeleteEntityCmd> New(const TGUID& APersistClassId, const String& AObjId, Integer AObjVer);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  Integer ObjVer() override { return fObjVer; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
  Integer fObjVer = 0;
};

class TEntityCountCmd : public TInterfaced<TCmd, IEntityCountCmd> {
 public:
  static TIntfPtr<IEntityCountCmd> New(const TGUID& APersistClassId);
  TGUID PersistClassId() override { return fPersistClassId; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteGuid(fPersistClassId); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fPersistClassId = AReader->ReadGuid(); }

 private:
  TGUID fPersistClassId;
};

// ---------------------------------------------------------------------------
// Action commands

class IExecuteActionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{91F0C6A3-2E5B-4D87-B3A9-7D4E08C15F26}");
  virtual TActionItem Action() = 0;
};
class IPrepareActionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{D2A85E07-6C14-4B3F-9E70-A1B6F83C4D95}");
  virtual TActionItem Action() = 0;
};
class IExecuteActionNextDataCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{47C3B9E2-0A8D-4F61-85B4-E29D6C7A1F03}");
  virtual TActionResult Action() = 0;
};

class TExecuteActionCmd : public TInterfaced<TCmd, IExecuteActionCmd> {
 public:
  static TIntfPtr<IExecuteActionCmd> New(const TActionItem& AAction);
  TActionItem Action() override { return fAction; }
  bool GetTriggeredByUser() override { return fAction.TriggeredByUser; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { fAction.Serialize(AWriter); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fAction.Deserialize(AReader); }

 private:
  TActionItem fAction;
};

class TPrepareActionCmd : public TInterfaced<TCmd, IPrepareActionCmd> {
 public:
  static TIntfPtr<IPrepareActionCmd> New(const TActionItem& AAction);
  TActionItem Action() override { return fAction; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { fAction.Serialize(AWriter); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fAction.Deserialize(AReader); }

 private:
  TActionItem fAction;
};

class TExecuteActionNextDataCmd : public TInterfaced<TCmd, IExecuteActionNextDataCmd> {
 public:
  static TIntfPtr<IExecuteActionNextDataCmd> New(const TActionResult& AAction);
  TActionResult Action() override { return fAction; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { fAction.Serialize(AWriter); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fAction.Deserialize(AReader); }

 private:
  TActionResult fAction;
};

// ---------------------------------------------------------------------------
// Transaction, object-id and database commands

class IStartTransactionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{A6E31D58-7B92-4C0F-9D15-38F2E6B4C70A}");
  virtual TNxTransactionType TransactionType() = 0;
};
class ICommitTransactionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{1F8C7A2D-B5E4-4963-A0C7-92E1D3F58B46}");
};
class IRollbackTransactionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{7C0D3E95-4A61-4B2E-8F9A-D5B17E26C034}");
};
class ICreateOIDCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{E39B5F04-2C8D-4A71-B6E3-0F94A7C2D158}");
  virtual TGUID ClassId() = 0;
};
class IGetDBVersionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{58A2C7E1-9D36-4F0B-A4C8-E6B03F91D72C}");
};
class ISetClientIdentifierCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{C4F60B39-8E27-4D15-9A3B-71C5E8D02A64}");
  virtual String Value() = 0;
};
class ICreateDatabaseCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{0B95E3C8-D4A7-4F26-B1E9-5C38A6F07D12}");
  virtual TGUID ConnectionId() = 0;
};
class IDropDatabaseCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{F2D84A16-3C59-4E7B-8A0D-B6E91C4F5372}");
  virtual TGUID ConnectionId() = 0;
};
class ISetRunningTestsCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{6A1E9D73-B08C-4F25-9E46-2D7C3B5A8F01}");
  virtual bool IsRunning() = 0;
};
class ITestConnectionCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{93B7C0E5-1F4A-4D68-B2C9-8E05D6A3F714}");
  virtual String ConnectionParams() = 0;
};

class TStartTransactionCmd : public TInterfaced<TCmd, IStartTransactionCmd> {
 public:
  static TIntfPtr<IStartTransactionCmd> New(TNxTransactionType ATransactionType);
  TNxTransactionType TransactionType() override { return fTransactionType; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteInteger(fTransactionType); }
  // An ordinal outside the enumeration raises ETCPError.
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TNxTransactionType fTransactionType = taReadCommited;
};

class TCommitTransactionCmd : public TInterfaced<TCmd, ICommitTransactionCmd> {
 public:
  static TIntfPtr<ICommitTransactionCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TRollbackTransactionCmd : public TInterfaced<TCmd, IRollbackTransactionCmd> {
 public:
  static TIntfPtr<IRollbackTransactionCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TCreateOIDCmd : public TInterfaced<TCmd, ICreateOIDCmd> {
 public:
  static TIntfPtr<ICreateOIDCmd> New(const TGUID& AClassId);
  TGUID ClassId() override { return fClassId; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteGuid(fClassId); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fClassId = AReader->ReadGuid(); }

 private:
  TGUID fClassId;
};

class TGetDBVersionCmd : public TInterfaced<TCmd, IGetDBVersionCmd> {
 public:
  static TIntfPtr<IGetDBVersionCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TSetClientIdentifierCmd : public TInterfaced<TCmd, ISetClientIdentifierCmd> {
 public:
  static TIntfPtr<ISetClientIdentifierCmd> New(const String& AValue);
  String Value() override { return fValue; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteString(fValue); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fValue = AReader->ReadString(); }

 private:
  String fValue;
};

class TCreateDatabaseCmd : public TInterfaced<TCmd, ICreateDatabaseCmd> {
 public:
  static TIntfPtr<ICreateDatabaseCmd> New(const TGUID& AConnectionId);
  TGUID ConnectionId() override { return fConnectionId; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteGuid(fConnectionId); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fConnectionId = AReader->ReadGuid(); }

 private:
  TGUID fConnectionId;
};

class TDropDatabaseCmd : public TInterfaced<TCmd, IDropDatabaseCmd> {
 public:
  static TIntfPtr<IDropDatabaseCmd> New(const TGUID& AConnectionId);
  TGUID ConnectionId() override { return fConnectionId; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteGuid(fConnectionId); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fConnectionId = AReader->ReadGuid(); }

 private:
  TGUID fConnectionId;
};

class TSetRunningTestsCmd : public TInterfaced<TCmd, ISetRunningTestsCmd> {
 public:
  static TIntfPtr<ISetRunningTestsCmd> New(bool AIsRunning);
  bool IsRunning() override { return fIsRunning; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteBoolean(fIsRunning); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fIsRunning = AReader->ReadBoolean(); }

 private:
  bool fIsRunning = false;
};

class TTestConnectionCmd : public TInterfaced<TCmd, ITestConnectionCmd> {
 public:
  static TIntfPtr<ITestConnectionCmd> New(const String& AConnectionParams);
  String ConnectionParams() override { return fConnectionParams; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteString(fConnectionParams); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fConnectionParams = AReader->ReadString(); }

 private:
  String fConnectionParams;
};

// Error codes and texts.
constexpr Integer cNxErrRecordChanged = 18;
constexpr Integer cNxErrObjectNotFound = 1107;
constexpr Integer cNxErrOneRowAffected = 1110;
extern const char16_t* const SNxRecordChanged;       // "Záznam bol zmenený iným užívateľom"
extern const char16_t* const SNxObjectNotFound;      // "Objekt sa nenašiel. PersistCLSID: %s, OID: %s"
extern const char16_t* const SNxBatchRowNotDone;     // count 0
extern const char16_t* const SNxBatchRowDoneTwice;   // any other count
extern const char16_t* const SNxHoldCommandNotFound;  // "Hold command for next read not found."

// Registers the 19 commands and 3 messages of this unit (idempotent).
void BackendEntityUnitInitialization();
