// The server's database side as the backend commands see it: the database connection of a
// session (transactions, client identifier, version) and one prepared SQL command. The
// host's server implements both; the entity and action commands (Backend.Entity) only
// call them.
//
// Parameters of a statement are written ":NAME" and take their values from the field of
// that name in the input row buffer; values always travel as bound parameters, never as
// part of the SQL text.
#pragma once

#include "base/lib/Core/frame/projects/iUlvex.h"
#include "nx/zud/runtime/Core.Types.h"
#include "platform/runtime/Interfaces.h"

class TNxCustomRowBuffer;
class TNxMultiRowsBuffer;
class TNxInputRowBuffer;
class TNxRowBufferStructure;

// The database connection of a session.
class INxDBConnection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3D1E8C52-7A40-4B6F-9E13-58C2A7F04B91}");
  virtual void StartTransaction(TNxTransactionType ATransactionType) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() = 0;
  virtual void SetClientIdentifier(const String& AValue) = 0;
  virtual String GetDBVersion() = 0;
};

// One prepared SQL command of a session.
class INxSQLCommand : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9B4F2E61-0C87-4D3A-B5E2-71A6C83D0F4E}");
  // True when the open result has no current record (also before Execute).
  virtual bool GetEOF() = 0;
  virtual String GetSQL() = 0;
  // Ends the open result; the command may run again.
  virtual void Close() = 0;
  // Runs the command with ":OBJID" bound to AOID and takes the first row of the result
  // into AResult (its structure made from the result's columns); false when there is none.
  virtual bool Load(const String& AOID, TNxCustomRowBuffer* AResult) = 0;
  // Runs the command with the parameters of AParams. A select opens its result and gives
  // ARows the result's structure (no rows are fetched); any other statement counts the
  // rows it changed (RowsAffected).
  virtual void Execute(TNxInputRowBuffer* AParams, TNxMultiRowsBuffer* ARows) = 0;
  // The structure of the result into AStructure, without fetching rows.
  virtual void PrepareStructure(TNxRowBufferStructure* AStructure, TNxInputRowBuffer* AParams) = 0;
  virtual bool GetIsSelectSQL() = 0;
  // The current record of the open result into the current row of ARows.
  virtual void Fetch(TNxMultiRowsBuffer* ARows) = 0;
  // Steps to the next record of the open result.
  virtual void Next() = 0;
  // Checks that every parameter of the command has its field in AParams.
  virtual void BindServerInputParams(TNxInputRowBuffer* AParams) = 0;
  // Runs the command with ":OBJID" and ":OBJVER" bound; false when no row changed.
  virtual bool Delete(const String& AOID, Integer AObjVer) = 0;
  virtual void Insert(TNxInputRowBuffer* AParams) = 0;
  // False when no row changed.
  virtual bool Save(TNxInputRowBuffer* AParams) = 0;
  // The first column of the command's only row as an integer.
  virtual Integer GetObjectCount() = 0;
  virtual Integer RowsAffected() = 0;
  virtual void ClearInputParametersIndexCache() = 0;
};

// What a provider gives the session for a command it prepares: the SQL text, and whether
// the text depends on the parameters of this call (then the session prepares it anew
// instead of taking the command it keeps under the key).
struct TNxSQLText {
  String Text;
  bool DependsOnParams = false;
};

// A command the session keeps between the pages of a result.
struct THoldSQLCommand {
  TGUID PersistClassId;
  Integer Code = 0;
  TMaybe<String> ObjId;
  TIntfPtr<INxSQLCommand> Command;
};
