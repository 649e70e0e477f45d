/*
 * Adapts the backend's connection and command interfaces to the Firebird client classes. A
 * command's SQL is prepared when the command is built; an execution binds the input by name, runs
 * the statement and reads the first row ahead. From then on fEOF tells whether a row is current:
 * Fetch copies that row into a buffer and Next moves to the following one. Row buffers take their
 * fields from the statement's columns, and values are matched to them by position.
 */
#include "adopted/firebird/FbSQLSession.h"

#include "base/lib/Core/backend/commands/uRowBuffer.h"

// ---------------------------------------------------------------------------
// TNxFbDBConnection

void TNxFbDBConnection::StartTransaction(TNxTransactionType ATransactionType) {
  // Backup shares the read-only snapshot, so it sees one unchanging state of the data. A type
  // without a case of its own gets a writable read-committed transaction.
  switch (ATransactionType) {
    case taReadCommitedReadonly: fDb->StartTransaction(TFbIsolation::ReadCommittedReadOnly); break;
    case taRepeatableRead: fDb->StartTransaction(TFbIsolation::Snapshot); break;
    case taRepeatableReadReadOnly:
    case taBackup: fDb->StartTransaction(TFbIsolation::SnapshotReadOnly); break;
    case taSerializable: fDb->StartTransaction(TFbIsolation::Serializable); break;
    default: fDb->StartTransaction(TFbIsolation::ReadCommitted); break;
  }
}

void TNxFbDBConnection::SetClientIdentifier(const String& AValue) {
  TFbStatement stmt(fDb, u"SELECT RDB$SET_CONTEXT('USER_SESSION', 'CLIENT_IDENTIFIER', :VALUE) FROM RDB$DATABASE");
  stmt.BindText(0, AValue);
  stmt.Execute();
  // The function is called through a SELECT, so its row has to be fetched for the value to be set;
  // the result itself is not needed.
  stmt.Fetch();
  stmt.CloseCursor();
}

// ---------------------------------------------------------------------------
// TNxFbSQLCommand

void TNxFbSQLCommand::Close() {
  fStmt.CloseCursor();
  fEOF = true;
}

void TNxFbSQLCommand::ForgetRowCount() {
  fRowsAffected = 0;
  fRowsAffectedToRead = false;
}

// After a SELECT the first row is already current, so a caller tests GetEOF before the first Fetch
// and calls Next after it. An empty result sets fEOF at once.
void TNxFbSQLCommand::Run() {
  fStmt.Execute();
  if (fStmt.IsSelect()) {
    fEOF = !fStmt.Fetch();
  } else {
    // Asked of the engine only when someone wants it (a bulk insert never does): the
    // question is one more call into the engine for every row. The statement keeps the
    // count until it runs again, also after its transaction has ended.
    fRowsAffectedToRead = true;
    fEOF = true;
  }
}

Integer TNxFbSQLCommand::RowsAffected() {
  // The engine is asked once per execution; later calls return the stored number.
  if (fRowsAffectedToRead) {
    fRowsAffected = fStmt.RowsAffected();
    fRowsAffectedToRead = false;
  }
  return fRowsAffected;
}

// Parameters other than OBJID stay NULL here. When a row is found the cursor stays open on it
// until Close or the next execution; without a row AResult is left untouched.
bool TNxFbSQLCommand::Load(const String& AOID, TNxCustomRowBuffer* AResult) {
  ForgetRowCount();
  fStmt.ClearBindings();
  BindNamed(u"OBJID", AOID);
  Run();
  if (fEOF) return false;
  StructureFromColumns(AResult->Structure());
  FillRow(AResult);
  return true;
}

void TNxFbSQLCommand::Execute(TNxInputRowBuffer* AParams, TNxMultiRowsBuffer* ARows) {
  ForgetRowCount();
  Bind(AParams);
  Run();
  // A buffer that already has fields keeps them, and FillRow then goes by their types. Only an
  // empty structure is built from the columns.
  if (fStmt.IsSelect() && ARows && ARows->Structure()->FieldCount() == 0) StructureFromColumns(ARows->Structure());
}

void TNxFbSQLCommand::PrepareStructure(TNxRowBufferStructure* AStructure, TNxInputRowBuffer*) {
  // The columns are known since the statement was prepared, so this works before any execution.
  StructureFromColumns(AStructure);
}

// Copies the current row without moving on; calling it twice without Next gives the same row
// twice.
void TNxFbSQLCommand::Fetch(TNxMultiRowsBuffer* ARows) { FillRow(ARows); }

bool TNxFbSQLCommand::Delete(const String& AOID, Integer AObjVer) {
  ForgetRowCount();
  fStmt.ClearBindings();
  BindNamed(u"OBJID", AOID);
  // The version takes part only if the SQL names OBJVER. In that case a false result can also mean
  // that the object exists with another version.
  for (Integer i = 0; i < fStmt.ParamCount(); ++i)
    if (SameText(fStmt.ParamName(i), u"OBJVER")) fStmt.BindInt64(i, AObjVer);
  Run();
  return RowsAffected() > 0;
}

bool TNxFbSQLCommand::Save(TNxInputRowBuffer* AParams) {
  Execute(AParams, nullptr);
  return RowsAffected() > 0;
}

Integer TNxFbSQLCommand::GetObjectCount() {
  ForgetRowCount();
  fStmt.ClearBindings();
  Run();
  // The value is read before Close, which gives up the current row.
  const Integer count = fEOF ? 0 : Integer(fStmt.ColumnAsInt64(0));
  Close();
  return count;
}

void TNxFbSQLCommand::BindNamed(const String& AName, const String& AValue) {
  // The loop goes on after a match because a name used twice in the SQL is two parameters. A name
  // that does not occur is passed over silently.
  for (Integer i = 0; i < fStmt.ParamCount(); ++i)
    if (SameText(fStmt.ParamName(i), AName)) fStmt.BindText(i, AValue);
}

// Every parameter gets its value here (the statement has them all NULL again after each
// execution); a missing one leaves none bound.
void TNxFbSQLCommand::Bind(TNxInputRowBuffer* AParams) {
  for (Integer i = 0; i < fStmt.ParamCount(); ++i) {
    const String& name = fStmt.ParamName(i);
    // A null AParams is accepted for SQL without parameters; with any parameter it counts as a
    // missing field.
    const Integer f = AParams ? AParams->Structure()->FindField(name) : -1;
    if (f < 0) {
      fStmt.ClearBindings();
      throw EFirebirdError(u"The parameter " + name + u" has no value.");
    }
    switch (AParams->Structure()->Field(f).fDataType) {
      case dtString: {
        const TMaybe<String> v = AParams->GetStrDataN(f);
        v.GetIsJust() ? fStmt.BindText(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
      case dtMemo: {
        const TMaybe<String> v = AParams->GetMemoDataN(f);
        v.GetIsJust() ? fStmt.BindText(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
      case dtInteger:
      case dtInt64: {
        const TMaybe<Int64> v = AParams->GetInt64DataN(f);
        v.GetIsJust() ? fStmt.BindInt64(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
      case dtVarBytes: {
        const TMaybe<TBytes> v = AParams->GetBlobDataN(f);
        v.GetIsJust() ? fStmt.BindBytes(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
      case dtDate:
      case dtTime:
      case dtDateTime: {
        // Dates and times travel as a day number with the time as its fraction, which BindDateTime
        // splits again.
        const TMaybe<double> v = AParams->GetFloatDataN(f);
        v.GetIsJust() ? fStmt.BindDateTime(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
      default: {
        const TMaybe<double> v = AParams->GetFloatDataN(f);
        v.GetIsJust() ? fStmt.BindDouble(i, v.fValue) : fStmt.BindNull(i);
        break;
      }
    }
  }
}

void TNxFbSQLCommand::StructureFromColumns(TNxRowBufferStructure* AStructure) {
  AStructure->BeginUpdate();
  for (Integer i = 0; i < fStmt.ColumnCount(); ++i) {
    TNxDataType kind = dtString;
    Integer size = 0;
    switch (fStmt.ColumnKind(i)) {
      // A text column that reports no length still gets room for one character.
      case TFbColumnKind::String: size = fStmt.ColumnSize(i) > 0 ? fStmt.ColumnSize(i) : 1; break;
      case TFbColumnKind::Integer:
      case TFbColumnKind::Boolean: kind = dtInteger; break;
      case TFbColumnKind::Int64: kind = dtInt64; break;
      case TFbColumnKind::Float: kind = dtFloat; break;
      case TFbColumnKind::Date: kind = dtDate; break;
      case TFbColumnKind::Time: kind = dtTime; break;
      case TFbColumnKind::DateTime: kind = dtDateTime; break;
      case TFbColumnKind::Text: kind = dtMemo; break;
      case TFbColumnKind::Bytes: kind = dtVarBytes; break;
    }
    PNxRowBufferField f = AStructure->AddNewField();
    // The offset given by AddNewField is put back after Init, so the field keeps its place in the
    // record whatever Init sets. The record then grows by the buffer size, read after Init has
    // received the type and length.
    const Integer offset = f->fFieldOffset;
    f->Init(fStmt.ColumnName(i), kind, size);
    f->fFieldOffset = offset;
    AStructure->IncRecordSize(f->fBufferSize);
  }
  AStructure->EndUpdate();
}

void TNxFbSQLCommand::FillRow(TNxCustomRowBuffer* ARow) {
  // Fields and columns are paired by index, and the shorter list ends the copy.
  for (Integer i = 0; i < ARow->Structure()->FieldCount() && i < fStmt.ColumnCount(); ++i) {
    const bool null = fStmt.ColumnIsNull(i);
    switch (ARow->Structure()->Field(i).fDataType) {
      case dtString:
        ARow->SetStrDataN(i, null ? Maybe::Nothing<String>() : Maybe::Just(fStmt.ColumnAsText(i)));
        break;
      case dtMemo: ARow->SetMemoDataN(i, null ? Maybe::Nothing<String>() : Maybe::Just(fStmt.ColumnAsText(i))); break;
      case dtInteger:
        ARow->SetIntDataN(i, null ? Maybe::Nothing<Integer>() : Maybe::Just(Integer(fStmt.ColumnAsInt64(i))));
        break;
      case dtInt64: ARow->SetIntDataN(i, null ? Maybe::Nothing<Int64>() : Maybe::Just(fStmt.ColumnAsInt64(i))); break;
      case dtVarBytes:
        ARow->SetBlobDataN(i, null ? Maybe::Nothing<TBytes>() : Maybe::Just(fStmt.ColumnAsBytes(i)));
        break;
      // Dates, times and floats all arrive here, as ColumnAsDouble gives each of them as a double.
      default:
        ARow->SetFloatDataN(i, null ? Maybe::Nothing<double>() : Maybe::Just(fStmt.ColumnAsDouble(i)));
        break;
    }
  }
}
