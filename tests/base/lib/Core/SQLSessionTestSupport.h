// A server session over a real database for the backend's entity and action commands:
// SQLite in memory, or Firebird (a database file of its own on the embedded engine, or on
// the run's loopback server). SQL commands that bind every ":NAME" parameter from the
// input row buffer, real transactions and row counts, SQL class descriptors registered by
// the test, held commands with a clock the test moves, and a memory repository storage.
// The kind is the setting that picks the database; one table of test cases runs on each.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/backend/commands/Backend.Entity.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/repos/uComStorage.h"
#include "base/lib/repos/uRepObj.h"
#include "tests/base/lib/Core/BackendTestSupport.h"
#include "tests/support/RecordingProfiler.h"
#ifdef NX_HAVE_FIREBIRD
#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/sql/uDBFunc.h"
#include "tests/support/FirebirdTestEnv.h"
#endif

namespace nx_backend_test {

// The row-buffer kind of a result column (by its declared type, else by the value).
inline TNxDataType KindOfColumn(TSQLite3Statement* AStmt, Integer AColumn, Integer& ASize) {
  // Only the string kind gets a size; for the other kinds it stays 0, and StructureFromColumns
  // hands that 0 to Init.
  ASize = 0;
  String decl = UpperCase(AStmt->ColumnDeclType(AColumn));
  // SQLite has a declared type only for plain table columns. An expression such as COUNT(*) has
  // none, so the value in the current row decides, and a NULL there falls to the default, a string
  // of 100.
  if (decl.empty()) {
    switch (AStmt->ColumnType(AColumn)) {
      case sqdtInteger:
      case sqdtInt64: return dtInteger;
      case sqdtFloat: return dtFloat;
      case sqdtBlob: return dtVarBytes;
      default: ASize = 100; return dtString;
    }
  }
  // The tests look for a part of the declared type, so their order matters: "BIGINT" also contains
  // "INT" and would become a 32-bit dtInteger if the next line came first.
  if (decl.find(u"BIGINT") != String::npos) return dtInt64;
  if (decl.find(u"INT") != String::npos) return dtInteger;
  if (decl.find(u"REAL") != String::npos || decl.find(u"FLOA") != String::npos || decl.find(u"DOUB") != String::npos)
    return dtFloat;
  if (decl.find(u"BLOB") != String::npos) return dtVarBytes;
  if (decl.find(u"MEMO") != String::npos || decl.find(u"CLOB") != String::npos) return dtMemo;
  // The size is the number after the bracket: for "VARCHAR(40)" the rest is "40)" and stoi stops
  // at the bracket, giving 40. "TEXT" has no bracket and gets 100. What no test above has matched
  // ends here too, so "NUMERIC(10,2)" becomes a string of 10.
  const size_t open = decl.find(u'(');
  ASize = open == String::npos ? 100 : Integer(std::stoi(StringToUtf8(decl.substr(open + 1))));
  return dtString;
}

// Appends one field per result column and does not clear what is there, so the structure should
// come in empty. Execute checks that itself; Load and PrepareStructure rely on their caller.
inline void StructureFromColumns(TSQLite3Statement* AStmt, TNxRowBufferStructure* AStructure) {
  AStructure->BeginUpdate();
  for (Integer i = 0; i < AStmt->ColumnCount(); ++i) {
    Integer size = 0;
    const TNxDataType kind = KindOfColumn(AStmt, i, size);
    PNxRowBufferField f = AStructure->AddNewField();
    // The offset that AddNewField gave is read before Init and put back after it, so the field
    // keeps its place in the record whatever Init does to it.
    const Integer offset = f->fFieldOffset;
    f->Init(AStmt->ColumnName(i), kind, size);
    f->fFieldOffset = offset;
    // The record grows inside the loop, so its size already counts this field when the next one is
    // added.
    AStructure->IncRecordSize(f->fBufferSize);
  }
  AStructure->EndUpdate();
}

// The current row of the statement into the current record of ARow.
inline void FillRow(TSQLite3Statement* AStmt, TNxCustomRowBuffer* ARow) {
  // Fields and columns are matched by position, not by name, and the shorter of the two lists ends
  // the loop. A caller with a structure of its own must keep it in the order of the select.
  for (Integer i = 0; i < ARow->Structure()->FieldCount() && i < AStmt->ColumnCount(); ++i) {
    // NULL is asked of the value in this row and stored as Nothing, which keeps it apart from an
    // empty string or a zero.
    const bool null = AStmt->ColumnType(i) == sqdtNull;
    // The field's kind picks the accessor, not the type of the stored value. SQLite types values
    // one by one, so a text '12' in an INTEGER field is converted on reading.
    switch (ARow->Structure()->Field(i).fDataType) {
      case dtString:
        ARow->SetStrDataN(i, null ? Maybe::Nothing<String>() : Maybe::Just(AStmt->ColumnAsText(i)));
        break;
      case dtMemo: ARow->SetMemoDataN(i, null ? Maybe::Nothing<String>() : Maybe::Just(AStmt->ColumnAsText(i))); break;
      case dtInteger:
        ARow->SetIntDataN(i, null ? Maybe::Nothing<Integer>() : Maybe::Just(AStmt->ColumnAsInteger(i)));
        break;
      case dtInt64: ARow->SetIntDataN(i, null ? Maybe::Nothing<Int64>() : Maybe::Just(AStmt->ColumnAsInt64(i))); break;
      case dtVarBytes:
        ARow->SetBlobDataN(i, null ? Maybe::Nothing<TBytes>() : Maybe::Just(AStmt->ColumnAsBlobBytes(i)));
        break;
      default:
        ARow->SetFloatDataN(i, null ? Maybe::Nothing<double>() : Maybe::Just(AStmt->ColumnAsDouble(i)));
        break;
    }
  }
}

// One SQL command over a prepared SQLite statement.
class TSQLiteCommand : public TInterfaced<TInterfacedObject, INxSQLCommand> {
 public:
  // The database is kept as a plain pointer and must outlive the command. In the session, the
  // commands are released before fDb is destroyed.
  TSQLiteCommand(TSQLite3Database* ADb, const String& ASQL) : fDb(ADb), fSQL(ASQL) {
    fStmt = ADb->CreateStatement(ASQL);
  }
  bool GetEOF() override { return fEOF; }
  String GetSQL() override { return fSQL; }
  // Resets the statement but keeps it prepared, so a closed command can be executed again. This
  // matters because the session hands the same command out repeatedly from its cache. The count
  // lets a test see how often it was closed.
  void Close() override {
    ++fCloses;
    if (fStmt) fStmt->Reset();
    fEOF = true;
  }
  // Without a row the result is false and AResult stays as it was. With one, its structure is
  // built from the columns before the row is filled in. The end-of-data flag remains true from
  // Start, as this row is not meant to be fetched again.
  bool Load(const String& AOID, TNxCustomRowBuffer* AResult) override {
    Start();
    BindNamed(u":OBJID", AOID);
    if (!fStmt->Step()) return false;
    StructureFromColumns(fStmt.get(), AResult->Structure());
    FillRow(fStmt.get(), AResult);
    return true;
  }
  // Makes the first step itself, so after a select the statement already stands on row one. The
  // caller's loop is then Fetch and Next until GetEOF: with two rows, Execute reaches the first,
  // one Next the second, and another Next sets the flag.
  void Execute(TNxInputRowBuffer* AParams, TNxMultiRowsBuffer* ARows) override {
    Start();
    Bind(AParams);
    fEOF = !fStmt->Step();
    if (GetIsSelectSQL()) {
      fRowsAffected = 0;
      // A structure that the caller has prepared is left alone; just an empty one is built from
      // the columns. Insert and Save pass no rows at all, hence the null test.
      if (ARows && ARows->Structure()->FieldCount() == 0) StructureFromColumns(fStmt.get(), ARows->Structure());
    } else {
      // Read straight after the step, since the count belongs to the database and the next
      // changing statement replaces it.
      fRowsAffected = fDb->Changes();
      fEOF = true;
    }
  }
  // Describes the result from the prepared statement without running it, so the input parameters
  // are not needed.
  void PrepareStructure(TNxRowBufferStructure* AStructure, TNxInputRowBuffer*) override {
    StructureFromColumns(fStmt.get(), AStructure);
  }
  // Having result columns is what makes a select here. An INSERT with a RETURNING clause would
  // count as one too, and Execute would then report 0 rows affected.
  bool GetIsSelectSQL() override { return fStmt->ColumnCount() > 0; }
  void Fetch(TNxMultiRowsBuffer* ARows) override { FillRow(fStmt.get(), ARows); }
  void Next() override { fEOF = !fStmt->Step(); }
  // The parameters are bound by name at each execution; a missing one fails there.
  void BindServerInputParams(TNxInputRowBuffer*) override {}
  // The version is bound only if the SQL names it. With "WHERE ID = :OBJID AND OBJVER = :OBJVER"
  // an outdated AObjVer matches no row, the change count is 0 and the result is false, the same as
  // for an id that does not exist.
  bool Delete(const String& AOID, Integer AObjVer) override {
    Start();
    BindNamed(u":OBJID", AOID);
    if (HasParam(u":OBJVER")) fStmt->BindInteger(u"OBJVER", AObjVer);
    fStmt->Step();
    fRowsAffected = fDb->Changes();
    return fRowsAffected > 0;
  }
  void Insert(TNxInputRowBuffer* AParams) override { Execute(AParams, nullptr); }
  // False means that the statement ran but changed no row, for example because its condition on
  // the version did not match.
  bool Save(TNxInputRowBuffer* AParams) override {
    Execute(AParams, nullptr);
    return fRowsAffected > 0;
  }
  // Expects a statement whose first column is the count, such as SELECT COUNT(*), and binds no
  // parameters; one left in the SQL would be NULL.
  Integer GetObjectCount() override {
    Start();
    fStmt->Step();
    return fStmt->ColumnAsInteger(0);
  }
  Integer RowsAffected() override { return fRowsAffected; }
  // Just counted: Bind looks the parameters up by name at each run, so there is no index to
  // forget.
  void ClearInputParametersIndexCache() override { ++fIndexCacheClears; }

  int fCloses = 0;
  int fIndexCacheClears = 0;

 private:
  // Must run before any binding. SQLite refuses to bind to a statement that has been stepped and
  // not reset, and a reset alone keeps the old values, so without ClearBindings a parameter of the
  // previous run could leak into this one.
  void Start() {
    fStmt->Reset();
    fStmt->ClearBindings();
    fEOF = true;
  }
  // Takes the name with its colon, as HasParam compares it, and strips the colon for BindText:
  // ":OBJID" becomes "OBJID". A name that the SQL does not use is skipped without an error.
  void BindNamed(const String& AName, const String& AValue) {
    if (HasParam(AName)) fStmt->BindText(AName.substr(1), AValue);
  }
  bool HasParam(const String& AName) {
    // SQLite numbers parameters from 1, and the name it returns includes the colon. Case is
    // ignored, so ":ObjId" in the SQL matches ":OBJID".
    for (Integer i = 1; i <= fStmt->ParamCount(); ++i)
      if (SameText(fStmt->ParamName(i), AName)) return true;
    return false;
  }
  // Walks the parameters of the statement rather than the fields of the buffer. Surplus fields are
  // therefore ignored, while a parameter without a field throws. A name used twice in the SQL is a
  // single parameter to SQLite and is bound once.
  void Bind(TNxInputRowBuffer* AParams) {
    // Without a buffer nothing is bound, and after Start that leaves the parameters NULL.
    if (!AParams) return;
    for (Integer i = 1; i <= fStmt->ParamCount(); ++i) {
      const String name = fStmt->ParamName(i).substr(1);
      const Integer f = AParams->Structure()->FindField(name);
      if (f < 0) throw TError(u"The parameter " + name + u" has no value.");
      // The field's kind chooses both the getter and the bind call. A value of Nothing is bound as
      // NULL explicitly, and kinds not listed here go through double.
      switch (AParams->Structure()->Field(f).fDataType) {
        case dtString: {
          const TMaybe<String> v = AParams->GetStrDataN(f);
          v.GetIsJust() ? fStmt->BindText(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
        case dtMemo: {
          const TMaybe<String> v = AParams->GetMemoDataN(f);
          v.GetIsJust() ? fStmt->BindText(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
        case dtInteger: {
          const TMaybe<Integer> v = AParams->GetIntDataN(f);
          v.GetIsJust() ? fStmt->BindInteger(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
        case dtInt64: {
          const TMaybe<Int64> v = AParams->GetInt64DataN(f);
          v.GetIsJust() ? fStmt->BindInt64(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
        case dtVarBytes: {
          const TMaybe<TBytes> v = AParams->GetBlobDataN(f);
          v.GetIsJust() ? fStmt->BindBlobAsBytes(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
        default: {
          const TMaybe<double> v = AParams->GetFloatDataN(f);
          v.GetIsJust() ? fStmt->BindDouble(i, v.fValue) : fStmt->BindNull(i);
          break;
        }
      }
    }
  }

  TSQLite3Database* fDb;
  String fSQL;
  std::unique_ptr<TSQLite3Statement> fStmt;
  bool fEOF = true;
  Integer fRowsAffected = 0;
};

// SQLite's transactions.
class TSQLiteConnection : public TInterfaced<TInterfacedObject, INxDBConnection> {
 public:
  explicit TSQLiteConnection(TSQLite3Database* ADb) : fDb(ADb) {}
  // The requested kind is ignored. A deferred transaction takes no lock until its first read or
  // write.
  void StartTransaction(TNxTransactionType) override { fDb->BeginTransaction(sqttDeferred); }
  void Commit() override { fDb->CommitTransaction(); }
  void Rollback() override { fDb->RollBackTransaction(); }
  bool InTransaction() override { return fDb->TransactionIsActive(); }
  void SetClientIdentifier(const String&) override {}
  String GetDBVersion() override {
    auto stmt = fDb->CreateStatement(u"SELECT sqlite_version()");
    stmt->Step();
    return u"SQLite " + stmt->ColumnAsText(0);
  }

 private:
  TSQLite3Database* fDb;
};

// The connection of the session: the database's own, with the calls recorded.
class TSQLTestConnection : public TInterfaced<TInterfacedObject, INxDBConnection> {
 public:
  explicit TSQLTestConnection(TIntfPtr<INxDBConnection> AInner) : fInner(std::move(AInner)) {}
  // The call is noted before it is passed on, so a start that throws is still in the list; Commit
  // and Rollback do the same.
  void StartTransaction(TNxTransactionType AType) override {
    fCalls.push_back("start");
    fLastType = AType;
    fInner->StartTransaction(AType);
  }
  void Commit() override {
    fCalls.push_back("commit");
    fInner->Commit();
  }
  void Rollback() override {
    fCalls.push_back("rollback");
    fInner->Rollback();
  }
  bool InTransaction() override { return fInner->InTransaction(); }
  // Kept here as well because the SQLite connection drops the value, and a test could not see it
  // otherwise.
  void SetClientIdentifier(const String& AValue) override {
    fClientIdentifier = AValue;
    fInner->SetClientIdentifier(AValue);
  }
  String GetDBVersion() override { return fInner->GetDBVersion(); }

  std::vector<std::string> fCalls;
  String fClientIdentifier;
  TNxTransactionType fLastType = taBackup;  // the kind of the last start

 private:
  TIntfPtr<INxDBConnection> fInner;
};

// The database a test session runs on.
enum class TSQLSessionKind { SQLite, FirebirdEmbedded, FirebirdServer };

inline const char* NameOf(TSQLSessionKind AKind) {
  switch (AKind) {
    case TSQLSessionKind::SQLite: return "SQLite";
    case TSQLSessionKind::FirebirdEmbedded: return "FirebirdEmbedded";
    default: return "FirebirdServer";
  }
}

// Every kind this build can run: SQLite always, Firebird where its client library is.
inline std::vector<TSQLSessionKind> SessionKinds() {
#ifdef NX_HAVE_FIREBIRD
  return {TSQLSessionKind::SQLite, TSQLSessionKind::FirebirdEmbedded, TSQLSessionKind::FirebirdServer};
#else
  return {TSQLSessionKind::SQLite};
#endif
}

// Stands in for the server session that backend commands ask for connections, descriptors and SQL
// commands. A test builds it for a kind, checks Available, creates tables with Exec, registers
// classes with AddClass and then runs the commands; Rows and the recorded lists show what they
// did.
class TSQLTestSession : public TTestSession {
 public:
  // Where the database cannot be had, the constructor returns early instead of throwing.
  // fAvailable then stays false, and connection and storage are empty, so a test must ask
  // Available before it uses them.
  explicit TSQLTestSession(TSQLSessionKind AKind = TSQLSessionKind::SQLite) : fKind(AKind) {
    if (AKind == TSQLSessionKind::SQLite) {
      fDb = std::make_unique<TSQLite3Database>();
      // An in-memory database lives as long as its connection, so each session starts with no
      // tables and leaves nothing behind.
      fDb->SetFileName(u":memory:");
      fDb->Open();
      fConnection = TIntfPtr<TSQLTestConnection>(
          new TSQLTestConnection(TIntfPtr<INxDBConnection>(new TSQLiteConnection(fDb.get()))));
    } else {
#ifdef NX_HAVE_FIREBIRD
      fFb = std::make_unique<nx_test::TFbTestDatabase>(AKind == TSQLSessionKind::FirebirdServer);
      if (!fFb->Available()) return;
      // A plain pointer into what fFb manages; fFb keeps the database and is reset in the
      // destructor.
      fFbDb = &fFb->Create(FbCreateDatabase);
      fConnection = TIntfPtr<TSQLTestConnection>(
          new TSQLTestConnection(TIntfPtr<INxDBConnection>(new TNxFbDBConnection(fFbDb))));
#else
      return;
#endif
    }
    fAvailable = true;
    auto* storage = NxCreate<TNxMemoryComStorage>();
    fStorage = TIntfPtr<INxComStorage>(static_cast<INxComStorage*>(storage));
    fStorage->Open(u"pc", u"user");
  }
  ~TSQLTestSession() override {
    // Held and cached commands go first because they point to the database. The descriptors are
    // plain pointers owned by the session and have to be freed by hand.
    fHeld.ReleaseAll();
    fCommands.clear();
    for (auto& [id, d] : fDescriptors) TObject::Free(d);
    for (auto& [id, d] : fExtra) TObject::Free(d);
#ifdef NX_HAVE_FIREBIRD
    fFb.reset();  // the database goes after its commands
#endif
  }

  // False when the kind's database is not there (no server for this run).
  bool Available() const { return fAvailable; }
  bool IsFirebird() const { return fKind != TSQLSessionKind::SQLite; }
  // The text for the session's database: SQLite's or Firebird's.
  const char16_t* Sql(const char16_t* ASQLite, const char16_t* AFirebird) const {
    return IsFirebird() ? AFirebird : ASQLite;
  }

  // The descriptor of a class: its entity templates; actions are set on it by the test.
  TNxPersistSQLClassDescriptor* AddClass(const TGUID& AClassId, const String& ASelect, const String& AInsert,
                                         const String& AUpdate, const String& ADelete, const String& AAllIDs) {
    // The session keeps ownership and frees the descriptor in its destructor. The returned pointer
    // is for adding actions and must not be used after the session is gone.
    auto* d = NxCreate<TNxPersistSQLClassDescriptor>(RootAppContext());
    d->CmdSelect = ASelect;
    d->CmdInsert = AInsert;
    d->CmdUpdate = AUpdate;
    d->CmdDelete = ADelete;
    d->CmdAllIDs = AAllIDs;
    fDescriptors[AClassId] = d;
    return d;
  }
  // Extra fields of a class, in order (string parameters).
  void AddExtraFields(const TGUID& AClassId, const std::vector<String>& ANames) {
    auto* d = NxCreate<TNxBOExtraFieldsDescriptor>(RootAppContext());
    for (const String& name : ANames) d->BOExtraFields()->NewFromDataType(dtString, name);
    fExtra[AClassId] = d;
  }
  // One statement; on Firebird it is a script of the framework's form, turned into
  // Firebird's dialect first (sections "#IB", collation and national type macros).
  void Exec(const String& ASQL) {
#ifdef NX_HAVE_FIREBIRD
    if (IsFirebird()) {
      fFbDb->ExecSQL(PrepareSQLScript(Byte(0) /* Firebird */, ASQL, false));
      return;
    }
#endif
    fDb->ExecSQL(ASQL);
  }
  // Gives one string per row, columns joined by "|" and NULL written as "null": the row (1, NULL,
  // 'a') reads "1|null|a". A text 'null' looks the same, and no rows give an empty list.
  std::vector<std::string> Rows(const String& ASQL) {
    std::vector<std::string> rows;
#ifdef NX_HAVE_FIREBIRD
    if (IsFirebird()) {
      TFbStatement stmt(fFbDb, ASQL);
      stmt.Execute();
      while (stmt.Fetch()) {
        std::string row;
        for (Integer i = 0; i < stmt.ColumnCount(); ++i)
          row += (i ? "|" : "") + (stmt.ColumnIsNull(i) ? std::string("null") : StringToUtf8(stmt.ColumnAsText(i)));
        rows.push_back(row);
      }
      return rows;
    }
#endif
    auto stmt = fDb->CreateStatement(ASQL);
    while (stmt->Step()) {
      std::string row;
      for (Integer i = 0; i < stmt->ColumnCount(); ++i)
        row += (i ? "|" : "") + (stmt->ColumnType(i) == sqdtNull ? std::string("null") : StringToUtf8(stmt->ColumnAsText(i)));
      rows.push_back(row);
    }
    return rows;
  }

  TIntfPtr<INxProfiler> Profiler() override { return fProfiler ? TIntfPtr<INxProfiler>(fProfiler.get()) : nullptr; }
  TIntfPtr<INxComStorage> Storage() override { return fStorage; }
  TIntfPtr<INxDBConnection> Transaction() override {
    // The same connection is handed out each time, so a transaction begun through one call is seen
    // by the next.
    ++fTransactionCalls;
    return TIntfPtr<INxDBConnection>(fConnection.get());
  }
  TNxPersistSQLClassDescriptor* SQLClassDescriptor(const TGUID& AId) override {
    auto it = fDescriptors.find(AId);
    // A class without SQL is an error, whereas a class without extra fields is normal and gives
    // null below.
    if (it == fDescriptors.end()) throw TError(u"No SQL descriptor of the class.");
    return it->second;
  }
  TNxBOExtraFieldsDescriptor* ExtraFieldsDescriptor(const TGUID& AId) override {
    auto it = fExtra.find(AId);
    return it == fExtra.end() ? nullptr : it->second;
  }
  TIntfPtr<INxSQLCommand> SQLCommand(const String& AKey, const TFuncRef<TNxSQLText>& AProvider) override {
    // The provider runs on each request, even if a kept command then serves it. fPrepared and
    // fKeys thus list requests, not newly created commands, and their entries match by index.
    const TNxSQLText text = AProvider();
    fPrepared.push_back(StringToUtf8(text.Text));
    fKeys.push_back(StringToUtf8(AKey));
    auto it = fCommands.find(AKey);
    // A command kept under the key serves again unless a paged result holds it.
    if (!text.DependsOnParams && it != fCommands.end() && it->second->GetSQL() == text.Text &&
        !fHeld.Holds(it->second))
      return it->second;
    TIntfPtr<INxSQLCommand> command = NewCommand(text.Text);
    // A text that depends on the parameters is not kept. A kept command still held by a paged
    // result stays in its place: the second request gets a fresh, unkept command, and once the
    // hold is released the first one serves again.
    if (!text.DependsOnParams && (it == fCommands.end() || !fHeld.Holds(it->second))) fCommands[AKey] = command;
    return command;
  }
  // Time comes from fNow alone, so a hold ages when the test moves that clock and not while the
  // test runs.
  String HoldSQLCommand(const THoldSQLCommand& ACommand) override { return fHeld.Hold(ACommand, fNow); }
  bool FindHeldSQLCommand(const String& AHoldId, THoldSQLCommand& ACommand) override {
    return fHeld.Find(AHoldId, ACommand, fNow);
  }
  void ReleaseHeldSQLCommand(const String& AHoldId) override { fHeld.Release(AHoldId); }
  String CreateOID(const TGUID&) override {
#ifdef NX_HAVE_FIREBIRD
    if (IsFirebird()) return FbCreateOID(*fFbDb);  // the database's generator
#endif
    // Pads the counter to nine digits behind a "~": the first id is "~" with eight zeros and 1,
    // ten characters in all. This holds for counters of up to nine digits.
    const String n = IntToStr(++fLastOID);
    return u"~" + String(9 - n.size(), u'0') + n;
  }
  // This call and the next three are just noted in fCalls; no database is created or dropped.
  void CreateDatabase(const TGUID& AId) override { fCalls.push_back("create " + StringToUtf8(AId.ToString())); }
  void DropDatabase(const TGUID& AId) override { fCalls.push_back("drop " + StringToUtf8(AId.ToString())); }
  void SetRunningTests(bool AValue) override { fCalls.push_back(AValue ? "tests on" : "tests off"); }
  void PrepareRunningTests() override { fCalls.push_back("prepare tests"); }
  String TestConnection(const String& AParams) override { return u"OK " + AParams; }

  // Gives a fresh command outside the cache, for SQLCommand or for a test that wants one of its
  // own.
  TIntfPtr<INxSQLCommand> NewCommand(const String& ASQL) {
#ifdef NX_HAVE_FIREBIRD
    if (IsFirebird()) return TIntfPtr<INxSQLCommand>(new TNxFbSQLCommand(fFbDb, ASQL));
#endif
    return TIntfPtr<INxSQLCommand>(new TSQLiteCommand(fDb.get(), ASQL));
  }

  TSQLSessionKind fKind;
  bool fAvailable = false;
  // Null for the Firebird kinds. It is declared before fCommands and fHeld, so it is destroyed
  // after them.
  std::unique_ptr<TSQLite3Database> fDb;
#ifdef NX_HAVE_FIREBIRD
  std::unique_ptr<nx_test::TFbTestDatabase> fFb;
  TFbDatabase* fFbDb = nullptr;
#endif
  TIntfPtr<TSQLTestConnection> fConnection;
  TIntfPtr<INxComStorage> fStorage;
  TIntfPtr<nx_test::TRecordingProfiler> fProfiler;
  std::map<TGUID, TNxPersistSQLClassDescriptor*> fDescriptors;
  std::map<TGUID, TNxBOExtraFieldsDescriptor*> fExtra;
  std::map<String, TIntfPtr<INxSQLCommand>> fCommands;
  std::vector<std::string> fPrepared;
  std::vector<std::string> fKeys;  // the command-cache key of every command asked for
  std::vector<std::string> fCalls;
  TNxHeldSQLCommands fHeld;
  UInt64 fNow = 0;  // the clock of the held commands, moved by the test
  Integer fLastOID = 0;
};

}  // namespace nx_backend_test
