// The backend's database side on Firebird: the session's connection (INxDBConnection) and
// its prepared SQL commands (INxSQLCommand) over a TFbDatabase.
//
// A command binds every ":NAME" of its text from the field of that name in the input row
// buffer (a missing field fails the execution), so values never become part of the SQL.
// Result columns become row-buffer fields by their server type: text as dtString of the
// declared length, SMALLINT and INTEGER as dtInteger, BIGINT as dtInt64, floating and
// scaled numbers as dtFloat, DATE, TIME and TIMESTAMP as dtDate, dtTime and dtDateTime,
// text blobs as dtMemo, other blobs and OCTETS text as dtVarBytes, BOOLEAN as dtInteger.
// Firebird keeps an empty string apart from NULL, so both travel as they are.
#pragma once

#include "adopted/firebird/FirebirdDB.h"
#include "base/lib/Core/backend/commands/iPstCon.h"

// Creates the database of AParams and what the framework's scripts expect of every
// database: the collations "UNICODE_LOCALE_CI" and "UNICODE_LOCALE_CS" for the national
// locale of the build (CFxDatabaseLocalization::FB_Unicode_Collation_Locale) and the
// generator of object ids.
void FbCreateDatabase(TFbDatabase& ADb, const TFbConnectParams& AParams);

// A new object id from the database's generator: "~" and 9 base-36 characters, most
// significant first.
String FbCreateOID(TFbDatabase& ADb);

class TNxFbDBConnection : public TInterfaced<TInterfacedObject, INxDBConnection> {
 public:
  explicit TNxFbDBConnection(TFbDatabase* ADb) : fDb(ADb) {}
  void StartTransaction(TNxTransactionType ATransactionType) override;
  void Commit() override { fDb->Commit(); }
  void Rollback() override { fDb->Rollback(); }
  bool InTransaction() override { return fDb->InTransaction(); }
  // Kept in the attachment's context (USER_SESSION, CLIENT_IDENTIFIER).
  void SetClientIdentifier(const String& AValue) override;
  String GetDBVersion() override { return fDb->ServerVersion(); }

 private:
  TFbDatabase* fDb;
};

class TNxFbSQLCommand : public TInterfaced<TInterfacedObject, INxSQLCommand> {
 public:
  TNxFbSQLCommand(TFbDatabase* ADb, const String& ASQL) : fStmt(ADb, ASQL) {}
  bool GetEOF() override { return fEOF; }
  String GetSQL() override { return fStmt.SQL(); }
  void Close() override;
  bool Load(const String& AOID, TNxCustomRowBuffer* AResult) override;
  void Execute(TNxInputRowBuffer* AParams, TNxMultiRowsBuffer* ARows) override;
  void PrepareStructure(TNxRowBufferStructure* AStructure, TNxInputRowBuffer* AParams) override;
  bool GetIsSelectSQL() override { return fStmt.IsSelect(); }
  void Fetch(TNxMultiRowsBuffer* ARows) override;
  void Next() override { fEOF = !fStmt.Fetch(); }
  // The parameters are bound by name at each execution; a missing one fails there.
  void BindServerInputParams(TNxInputRowBuffer*) override {}
  bool Delete(const String& AOID, Integer AObjVer) override;
  void Insert(TNxInputRowBuffer* AParams) override { Execute(AParams, nullptr); }
  bool Save(TNxInputRowBuffer* AParams) override;
  Integer GetObjectCount() override;
  Integer RowsAffected() override;
  void ClearInputParametersIndexCache() override {}

 private:
  void Bind(TNxInputRowBuffer* AParams);
  void BindNamed(const String& AName, const String& AValue);
  void StructureFromColumns(TNxRowBufferStructure* AStructure);
  void FillRow(TNxCustomRowBuffer* ARow);
  // Each execution starts counting anew: one that fails has affected nothing.
  void ForgetRowCount();
  void Run();

  TFbStatement fStmt;
  bool fEOF = true;
  Integer fRowsAffected = 0;
  bool fRowsAffectedToRead = false;  // the last execution's count is still the statement's to tell
};
