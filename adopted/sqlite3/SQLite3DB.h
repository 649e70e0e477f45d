// SQLite databases and prepared statements: TSQLite3Database (a connection with the
// collations "ansi" and "ansi_ic", transactions, pragma properties, schema look-ups)
// and TSQLite3Statement (prepare, bind by index or name, step, typed column reads).
// Every library call goes through CFxSQLite3Wrapper.
//
// SQL texts with values: the formatted forms of ExecSQL and CreateStatement never put an
// argument into the SQL text. Each placeholder of the pattern becomes a parameter and
// its argument is bound to it:
//   %d %u            an integer parameter
//   %e %f %g %n %m   a floating-point parameter
//   %s %x %p         a text parameter (the argument as the placeholder formats it)
//   '%s' (a placeholder that is the whole quoted literal) a text parameter
//   "%s" (a placeholder that is the whole quoted identifier) the argument quoted as an
//        identifier (QuoteIdentifier)
// "%%" stands for "%". A placeholder anywhere else inside quotes or a comment, and the
// "*" width or precision, raise EConvertError.
//
// A database object and its statements are used by one thread at a time.
#pragma once

#include "adopted/sqlite3/libsqlite3.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"

#include <memory>
#include <vector>

enum TSQLite3TransactionType : uint8_t { sqttDeferred, sqttImmediate, sqttExclusive };
enum TSQLite3TempStore : uint8_t { sqtsDefault, sqtsFile, sqtsMemory };
enum TSQLite3SyncMode : uint8_t { sqsmOff, sqsmNormal, sqsmFull };
// The text form of the file name at open and of the SQL at prepare.
enum TSQLite3Encoding : uint8_t { sqeUTF8, sqeUTF16 };
enum TSQLite3DataType : uint8_t { sqdtInteger, sqdtInt64, sqdtFloat, sqdtText, sqdtBlob, sqdtClob, sqdtNull };

// A failure of the library (its text is the connection's error message) or of the
// wrapper's own checks.
class ESQLite3Error : public Exception {
 public:
  using Exception::Exception;
};

// What the library knows of one column of a table.
class TSQLite3ColumnMetadata : public TObject {
 public:
  bool AutoIncrement() const { return FAutoIncrement; }
  bool NotNull() const { return FNotNull; }
  bool PrimaryKey() const { return FPrimaryKey; }
  const String& DeclDataType() const { return FDeclDataType; }
  const String& Collation() const { return FCollation; }

 private:
  friend class TSQLite3Database;
  bool FAutoIncrement = false;
  bool FNotNull = false;
  bool FPrimaryKey = false;
  String FDeclDataType;
  String FCollation;
};

class TSQLite3Statement;

class TSQLite3Database : public TComponent {
 public:
  explicit TSQLite3Database(TComponent* AOwner = nullptr);
  // Finalises the statements that still use this database (they lose it), then closes.
  ~TSQLite3Database() override;

  // Opens FileName (created when missing) with the file name in the chosen Encoding,
  // applies PageSize when set and registers the collations. Nothing when open. A failed
  // open leaves the object closed.
  void Open();
  // Nothing when closed. Fails (and stays open) while statements of the connection are
  // prepared.
  void Close();
  bool Active() const { return FDb != nullptr; }
  void SetActive(bool AValue);

  const String& FileName() const { return FFileName; }
  // Closes first; the name is used at the next Open.
  void SetFileName(const String& AValue);
  TSQLite3Encoding Encoding() const { return FEncoding; }
  // Only while closed ("Cannot set encoding for active database").
  void SetEncoding(TSQLite3Encoding AValue);

  // Runs every statement of the text in turn; a statement that yields a row fails. The
  // error text is the library's message, a line break and the SQL.
  void ExecSQL(const String& ASQL);
  // The pattern with its arguments bound as parameters (see the top of this file).
  void ExecSQL(const String& AFormat, TVarRecs AArgs);
  // A prepared statement of this database, owned by the caller. The text must hold one
  // statement.
  std::unique_ptr<TSQLite3Statement> CreateStatement(const String& ASQL);
  // Prepared, with the pattern's arguments bound to its parameters.
  std::unique_ptr<TSQLite3Statement> CreateStatement(const String& AFormat, TVarRecs AArgs);

  void BeginTransaction(TSQLite3TransactionType AType);
  void CommitTransaction();
  void RollBackTransaction();
  // Set by a successful BEGIN, cleared by a successful COMMIT or ROLLBACK of this object.
  bool TransactionIsActive() const { return FInTransaction; }

  Int64 LastInsertRowID();
  // The rows changed by the last INSERT, UPDATE or DELETE that finished on the connection.
  Integer Changes();
  // Milliseconds a statement waits for a lock held by another connection; set on the open
  // connection (not applied again by a later Open).
  Integer BusyTimeOut() const { return FBusyTimeOut; }
  void SetBusyTimeOut(Integer AValue);

  // Pragma properties. PageSize set while closed is applied at the next Open.
  TSQLite3TempStore TempStore();
  void SetTempStore(TSQLite3TempStore AValue);
  Integer CacheSize();
  void SetCacheSize(Integer AValue);
  Integer DefaultCacheSize();
  void SetDefaultCacheSize(Integer AValue);
  Integer PageSize();
  void SetPageSize(Integer AValue);
  TSQLite3SyncMode Synchronous();
  void SetSynchronous(TSQLite3SyncMode AValue);

  // Schema objects, their names compared without regard to case; AWithTemp also looks at
  // the temporary schema.
  bool TableExists(const String& AName, bool AWithTemp = false);
  bool ViewExists(const String& AName, bool AWithTemp = false);
  bool IndexExists(const String& AName, bool AWithTemp = false);
  // Appends the names in name order (AList keeps what it holds).
  void GetTables(TStrings* AList, bool AWithTemp = false);
  void GetViews(TStrings* AList, bool AWithTemp = false);

  bool TableColumnMetadataSupported();
  std::unique_ptr<TSQLite3ColumnMetadata> GetTableColumnMetadata(const String& ATableName, const String& AColumnName);

  // AName as an SQL identifier: in double quotes, each double quote doubled.
  static String QuoteIdentifier(StringView AName);

 private:
  friend class TSQLite3Statement;

  PSQLite3 RequireDb(const char16_t* AClosedMessage = u"Database is not open") const;
  bool ObjectExists(const char16_t* AType, const String& AName, bool AWithTemp);
  void GetNames(const char16_t* AType, TStrings* AList, bool AWithTemp);
  Integer PragmaValue(const String& APragma, const char16_t* ANoRowMessage);
  void SetPragma(const String& APragma);
  void RunSQL(const String& ASQL, const void* AValues);
  void Attach(TSQLite3Statement* AStatement);
  void Detach(TSQLite3Statement* AStatement);

  PSQLite3 FDb = nullptr;
  String FFileName;
  Integer FBusyTimeOut = 0;
  Integer FPageSize = 0;
  Integer FTableColumnMetadataSupported = -1;
  bool FInTransaction = false;
  TSQLite3Encoding FEncoding = sqeUTF8;
  std::vector<TSQLite3Statement*> FStatements;  // statements whose Database is this
};

class TSQLite3Statement : public TComponent {
 public:
  explicit TSQLite3Statement(TComponent* AOwner = nullptr);
  ~TSQLite3Statement() override;

  TSQLite3Database* Database() const { return FDatabase; }
  // Finalises first. The database is not owned; when it is freed first, the statement is
  // finalised and loses it.
  void SetDatabase(TSQLite3Database* AValue);
  // The SQL lines; any change finalises the statement.
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(const TStrings& AValue);

  // Prepares the text (in the database's Encoding). The text must hold one statement:
  // anything but blanks and comments after it fails. A failure leaves it unprepared.
  void Prepare();
  void Finalize();
  bool Prepared() const { return FStmt != nullptr; }
  // True for a row, false when done.
  bool Step();
  // Ready to run again; bound values stay.
  void Reset();
  void ClearBindings();

  // Parameters are numbered from 1; names carry their prefix character (":id").
  Integer ParamCount();
  String ParamName(Integer AIndex);
  Integer ParamIndex(const String& AName);

  // Binding; the name forms take the name without the colon. Texts and buffers are copied.
  void BindInteger(Integer AIndex, Integer AValue);
  void BindInteger(const String& AName, Integer AValue);
  void BindInt64(Integer AIndex, Int64 AValue);
  void BindInt64(const String& AName, Int64 AValue);
  void BindDouble(Integer AIndex, double AValue);
  void BindDouble(const String& AName, double AValue);
  void BindNull(Integer AIndex);
  void BindNull(const String& AName);
  // An empty string binds an empty text, not NULL.
  void BindText(Integer AIndex, const String& AValue);
  void BindText(const String& AName, const String& AValue);
  // Blobs and clobs: an empty value binds an empty blob, not NULL.
  // The whole stream from its start; its position is kept.
  void BindBlob(Integer AIndex, TStream* AStream);
  void BindBlob(const String& AName, TStream* AStream);
  // The string in the system ANSI code page (windows-1250).
  void BindBlob(Integer AIndex, const String& AValue);
  void BindBlob(const String& AName, const String& AValue);
  // The UTF-16 code units.
  void BindBlobAsWideString(Integer AIndex, const String& AValue);
  void BindBlobAsWideString(const String& AName, const String& AValue);
  void BindBlobAsAnsiString(Integer AIndex, const RawByteString& AValue);
  void BindBlobAsAnsiString(const String& AName, const RawByteString& AValue);
  void BindBlobAsBytes(Integer AIndex, const TBytes& AValue);
  void BindBlobAsBytes(const String& AName, const TBytes& AValue);
  void BindClob(Integer AIndex, const String& AValue);
  void BindClob(const String& AName, const String& AValue);
  void BindClobAsWideString(Integer AIndex, const String& AValue);
  void BindClobAsWideString(const String& AName, const String& AValue);
  void BindClobAsAnsiString(Integer AIndex, const RawByteString& AValue);
  void BindClobAsAnsiString(const String& AName, const RawByteString& AValue);
  void BindClobAsBytes(Integer AIndex, const TBytes& AValue);
  void BindClobAsBytes(const String& AName, const TBytes& AValue);

  // Columns are numbered from 0; the name forms find the column with ColumnIndex (-1 when
  // none has the name, which the library reads as NULL).
  Integer ColumnCount();
  String ColumnName(Integer AIndex);
  // Empty when the column has no declared type.
  String ColumnDeclType(Integer AIndex);
  // The first column with the name, ASCII letters compared without case; -1 when none.
  Integer ColumnIndex(const String& AName);
  Integer ColumnAsInteger(Integer AIndex);
  Integer ColumnAsInteger(const String& AName);
  Int64 ColumnAsInt64(Integer AIndex);
  Int64 ColumnAsInt64(const String& AName);
  double ColumnAsDouble(Integer AIndex);
  double ColumnAsDouble(const String& AName);
  // A clob column as by ColumnAsClob; otherwise the text (empty for NULL).
  String ColumnAsText(Integer AIndex);
  String ColumnAsText(const String& AName);
  // Blob readers: a NULL value raises ESQLite3Error, an empty blob reads as empty.
  // Writes the bytes at the stream's position.
  void ColumnAsBlob(Integer AIndex, TStream* AStream);
  void ColumnAsBlob(const String& AName, TStream* AStream);
  // The bytes decoded from the system ANSI code page.
  String ColumnAsBlob(Integer AIndex);
  String ColumnAsBlob(const String& AName);
  RawByteString ColumnAsBlobAnsiString(Integer AIndex);
  RawByteString ColumnAsBlobAnsiString(const String& AName);
  TBytes ColumnAsBlobBytes(Integer AIndex);
  TBytes ColumnAsBlobBytes(const String& AName);
  // The bytes as UTF-16 code units; an odd last byte becomes the low byte of a last
  // character.
  String ColumnAsBlobWideString(Integer AIndex);
  String ColumnAsBlobWideString(const String& AName);
  String ColumnAsClob(Integer AIndex);
  String ColumnAsClob(const String& AName);
  String ColumnAsClobWideString(Integer AIndex);
  String ColumnAsClobWideString(const String& AName);
  RawByteString ColumnAsClobAnsiString(Integer AIndex);
  RawByteString ColumnAsClobAnsiString(const String& AName);
  TBytes ColumnAsClobBytes(Integer AIndex);
  TBytes ColumnAsClobBytes(const String& AName);

  // The type of the value in the current row (integers are sqdtInteger; a blob in a column
  // declared CLOB is sqdtClob).
  TSQLite3DataType ColumnType(Integer AIndex);
  // The type the column is declared with (an unknown declaration fails an assertion).
  TSQLite3DataType ColumnTypeFromDeclType(Integer AIndex);

  // Binds every parameter ":name" to the column "name" of AStmt's current row, by the
  // type of its value.
  void BindSelectStatement(TSQLite3Statement* AStmt);

 private:
  friend class TSQLite3Database;

  PSQLite3Stmt RequireStmt() const;
  [[noreturn]] void RaiseError() const;
  void Check(int AResult) const;
  Integer NamedIndex(const String& AName);
  void BindBytes(Integer AIndex, const void* AData, size_t ACount);
  // The blob of the column (after the NULL test); ACount gets its byte count.
  const void* BlobOf(Integer AIndex, int& ACount);
  void DatabaseGone();

  PSQLite3Stmt FStmt = nullptr;
  TSQLite3Database* FDatabase = nullptr;
  std::unique_ptr<TStringList> FSQL;
};
