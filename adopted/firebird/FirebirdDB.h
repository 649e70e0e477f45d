// Firebird access over the client library's C interface (libfbclient): a database
// attachment with its transaction, and prepared statements.
//
// The attachment speaks UTF-8 (lc_ctype UTF8); framework strings go in and come out as
// UTF-16. A statement's parameters are written ":NAME" in the SQL text (outside quotes
// and comments); they are sent to the server as positional parameters and always travel
// as bound values, never as part of the text. A statement that runs while the database
// has no open transaction runs in one of its own: a select's lasts until its result is
// read to the end or closed, any other statement's is committed at once (rolled back
// when it fails).
//
// Failures raise EFirebirdError with the server's message; the parts of a message that
// would repeat a value (a duplicate key, a string that could not be converted) are left
// out, so the message can go to a log.
#pragma once

#include <ibase.h>

#include <memory>
#include <vector>

#include "platform/runtime/SysUtils.h"

class EFirebirdError : public Exception {
 public:
  EFirebirdError(const String& AMessage, Int64 AGdsCode = 0) : Exception(AMessage), fGdsCode(AGdsCode) {}
  // The first error code of the status vector (isc_... of iberror.h), 0 when none.
  Int64 GdsCode() const { return fGdsCode; }

 private:
  Int64 fGdsCode;
};

// How to reach a database: a file name for the embedded engine, or
// "host/port:file" for a server. User and password go in the attachment parameters.
struct TFbConnectParams {
  String Database;
  String User = u"SYSDBA";
  String Password;
};

// Transaction kinds, as the backend's transaction types need them.
enum class TFbIsolation : Byte {
  ReadCommitted,
  ReadCommittedReadOnly,
  Snapshot,
  SnapshotReadOnly,
  Serializable,
};

// The kind of a result column.
enum class TFbColumnKind : Byte { String, Integer, Int64, Float, Date, Time, DateTime, Bytes, Text, Boolean };

class TFbDatabase {
 public:
  TFbDatabase() = default;
  ~TFbDatabase();
  TFbDatabase(const TFbDatabase&) = delete;
  TFbDatabase& operator=(const TFbDatabase&) = delete;

  void Attach(const TFbConnectParams& AParams);
  // Creates the database file (dialect 3, default character set UTF8) and attaches to it.
  void Create(const TFbConnectParams& AParams);
  // Drops the attached database (its file goes).
  void Drop();
  void Detach();
  bool Connected() const { return fDb != 0; }

  void StartTransaction(TFbIsolation AIsolation);
  void Commit();
  void Rollback();
  bool InTransaction() const { return fTr != 0; }

  // Runs a statement without parameters (DDL, scripts' statements) in the open
  // transaction, or in one of its own that is committed at once.
  void ExecSQL(const String& ASQL);
  // "Firebird " and the engine version.
  String ServerVersion();

  // For the statements of this database.
  isc_db_handle* Handle() { return &fDb; }
  isc_tr_handle* Transaction() { return &fTr; }
  void StartOwn(isc_tr_handle* ATr, TFbIsolation AIsolation);
  void EndOwn(isc_tr_handle* ATr, bool ACommit);

 private:
  isc_db_handle fDb = 0;
  isc_tr_handle fTr = 0;
};

class TFbStatement {
 public:
  TFbStatement(TFbDatabase* ADb, const String& ASQL);
  ~TFbStatement();
  TFbStatement(const TFbStatement&) = delete;
  TFbStatement& operator=(const TFbStatement&) = delete;

  const String& SQL() const { return fSQL; }

  // Parameters, 0-based, in the order they appear; a name used twice is two parameters.
  Integer ParamCount() const { return Integer(fParamNames.size()); }
  const String& ParamName(Integer AIndex) const { return fParamNames[size_t(AIndex)]; }
  void BindNull(Integer AIndex);
  void BindText(Integer AIndex, const String& AValue);
  void BindInt64(Integer AIndex, Int64 AValue);
  void BindDouble(Integer AIndex, double AValue);
  // A date-time in days since 30 December 1899.
  void BindDateTime(Integer AIndex, double AValue);
  void BindBytes(Integer AIndex, const TBytes& AValue);
  void ClearBindings();

  // True for a statement that answers rows (a select, a procedure with outputs).
  bool IsSelect() const { return fColumns > 0; }
  Integer ColumnCount() const { return fColumns; }
  String ColumnName(Integer AIndex) const;
  TFbColumnKind ColumnKind(Integer AIndex) const;
  // The declared length in characters of a text column (0 for other kinds).
  Integer ColumnSize(Integer AIndex) const;

  // Runs the statement with the bound values; a select opens its result (read with Fetch).
  void Execute();
  // The next row of the open result; false at its end (the result is then closed).
  bool Fetch();
  // Ends the open result (and the statement's own transaction).
  void CloseCursor();

  bool ColumnIsNull(Integer AIndex) const;
  String ColumnAsText(Integer AIndex);
  Int64 ColumnAsInt64(Integer AIndex) const;
  double ColumnAsDouble(Integer AIndex) const;
  TBytes ColumnAsBytes(Integer AIndex);

  // The rows the last Execute inserted, changed or deleted.
  Integer RowsAffected();

 private:
  struct TParam {
    std::vector<char> fData;
    short fNull = -1;
  };
  XSQLVAR& In(Integer AIndex);
  const XSQLVAR& Out(Integer AIndex) const;
  // The parameter's own buffer of ASize bytes, the parameter set to that type and not NULL.
  char* ParamData(Integer AIndex, short AType, short ASubType, short AScale, size_t ASize);
  void SetParam(Integer AIndex, short AType, short ASubType, short AScale, const void* AData, size_t ASize);
  // A VARYING value: its length in two bytes, then the bytes.
  void SetVarying(Integer AIndex, short ACharset, const void* AData, size_t ASize);
  ISC_QUAD WriteBlob(const void* AData, size_t ASize);
  isc_tr_handle* CurrentTransaction();
  void EndOwn(bool ACommit);

  TFbDatabase* fDb;
  String fSQL;
  std::vector<String> fParamNames;
  isc_stmt_handle fStmt = 0;
  XSQLDA* fIn = nullptr;
  XSQLDA* fOut = nullptr;
  std::vector<TParam> fParams;
  std::vector<XSQLVAR> fDescribed;  // the parameters as the server described them
  std::vector<std::vector<char>> fOutData;
  std::vector<short> fOutNull;
  Integer fColumns = 0;
  int fType = 0;             // isc_info_sql_stmt_...
  isc_tr_handle fOwnTr = 0;  // the statement's own transaction while it runs or its result is open
  bool fCursorOpen = false;
  bool fSingletonRow = false;  // a procedure's outputs, waiting to be fetched once
};

// The SQL text with every ":NAME" outside quotes and comments turned into "?", and the
// names in order.
String FbPositionalSQL(const String& ASQL, std::vector<String>& ANames);
