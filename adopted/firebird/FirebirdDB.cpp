/*
 * Wraps Firebird's C client interface in a database class, which owns the attachment and one
 * shared transaction, and a statement class, which owns a prepared statement with its buffers.
 * Named parameters are rewritten to question marks, since the server knows parameters by position.
 * A statement works in the database's open transaction, or else in one of its own that ends with
 * the execution or its cursor. The order of use is bind, Execute, Fetch, read the columns, then
 * Fetch again or CloseCursor. Failures reported in a status vector are raised as EFirebirdError,
 * and strings cross the interface as UTF-8.
 */
#include "adopted/firebird/FirebirdDB.h"

#include "platform/os/DebugOutput.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Days from 17 November 1858 (the server's day 0) to 30 December 1899 (the framework's).
constexpr Int64 cFbDateOffset = 15018;
// ISC_TIME counts ten-thousandths of a second, so a day has 864,000,000 units.
constexpr double cTimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// The vector opens with the tag 1 and the error code. A code of 0 means success, also when
// warnings follow it.
bool Failed(const ISC_STATUS* AStatus) { return AStatus[0] == 1 && AStatus[1] != 0; }

// The status vector as one message, without the lines that repeat a value.
String StatusMessage(const ISC_STATUS* AStatus) {
  std::string text;
  const ISC_STATUS* p = AStatus;
  char line[1024];
  // Each call writes one line and moves p to the next part of the vector; 0 marks the end.
  while (fb_interpret(line, sizeof(line), &p) > 0) {
    std::string s(line);
    if (s.rfind("Problematic key value is", 0) == 0) continue;
    // The server puts the offending value after this prefix; cutting the line here keeps stored
    // data out of the message. The key-value line above is dropped for the same reason.
    if (s.rfind("conversion error from string", 0) == 0) s = "conversion error from string";
    if (!text.empty()) text += "\n";
    text += s;
  }
  return Utf8ToString(text);
}

void Check(const ISC_STATUS* AStatus) {
  if (Failed(AStatus)) throw EFirebirdError(StatusMessage(AStatus), AStatus[1]);
}

void AddString(std::vector<char>& ABlock, char ATag, const std::string& AValue) {
  // The length goes into a single byte, which is where the limit comes from. "UTF8" is stored as
  // the tag, the byte 4 and its four letters.
  if (AValue.size() > 255) throw EFirebirdError(u"A connection parameter is longer than 255 bytes.");
  ABlock.push_back(ATag);
  ABlock.push_back(char(AValue.size()));
  ABlock.insert(ABlock.end(), AValue.begin(), AValue.end());
}

void AddInt(std::vector<char>& ABlock, char ATag, uint32_t AValue) {
  ABlock.push_back(ATag);
  ABlock.push_back(4);
  // The lowest byte goes first whatever the machine's own order: 8192 is 0x2000 and becomes 00 20
  // 00 00.
  for (int i = 0; i < 4; ++i) ABlock.push_back(char((AValue >> (8 * i)) & 0xFF));
}

std::vector<char> ConnectBlock(const TFbConnectParams& AParams, bool ACreate) {
  std::vector<char> dpb{char(isc_dpb_version1)};
  AddString(dpb, isc_dpb_user_name, StringToUtf8(AParams.User));
  if (!AParams.Password.empty()) AddString(dpb, isc_dpb_password, StringToUtf8(AParams.Password));
  // Makes the server send and expect text as UTF-8, which the StringToUtf8 and Utf8ToString calls
  // of this layer depend on.
  AddString(dpb, isc_dpb_lc_ctype, "UTF8");
  if (ACreate) {
    AddString(dpb, isc_dpb_set_db_charset, "UTF8");
    AddInt(dpb, isc_dpb_sql_dialect, 3);
    AddInt(dpb, isc_dpb_page_size, 8192);
  }
  return dpb;
}

std::vector<char> TransactionBlock(TFbIsolation AIsolation) {
  std::vector<char> tpb{char(isc_tpb_version3)};
  auto add = [&](std::initializer_list<int> AItems) {
    for (int i : AItems) tpb.push_back(char(i));
  };
  switch (AIsolation) {
    // With rec_version a reader gets the last committed version of a row that another transaction
    // is changing, instead of a conflict.
    case TFbIsolation::ReadCommitted: add({isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version}); break;
    case TFbIsolation::ReadCommittedReadOnly:
      add({isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version});
      break;
    case TFbIsolation::Snapshot: add({isc_tpb_write, isc_tpb_concurrency}); break;
    case TFbIsolation::SnapshotReadOnly: add({isc_tpb_read, isc_tpb_concurrency}); break;
    // Consistency reserves whole tables, so it shuts out far more concurrent work than the
    // snapshot modes.
    case TFbIsolation::Serializable: add({isc_tpb_write, isc_tpb_consistency}); break;
  }
  // A lock conflict is reported at once instead of waiting for the other transaction.
  add({isc_tpb_nowait});
  return tpb;
}

XSQLDA* NewDA(Integer ACount) {
  // At least one entry is allocated, so sqlvar can be addressed even without parameters or
  // columns. The block comes from calloc, so its owner must release it with std::free.
  const Integer n = ACount < 1 ? 1 : ACount;
  auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (!da) throw EOutOfMemory(u"Out of memory");
  da->version = SQLDA_VERSION1;
  da->sqln = short(n);
  return da;
}

bool IsIdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$'; }

}  // namespace

// Copies the SQL with each :NAME replaced by a question mark and adds the names to ANames in order
// of appearance, repeats included. "A = :X OR B = :X" becomes "A = ? OR B = ?" with the names X,
// X. Colons inside literals, quoted names and comments are left alone.
String FbPositionalSQL(const String& ASQL, std::vector<String>& ANames) {
  String out;
  out.reserve(ASQL.size());
  const size_t n = ASQL.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = ASQL[i];
    if (c == u'\'' || c == u'"') {  // a literal or a quoted name, doubled quotes inside
      size_t j = i + 1;
      while (j < n) {
        if (ASQL[j] == c) {
          // A doubled quote belongs to the text: in 'it''s' the scan steps over both quotes in the
          // middle and ends at the last one.
          if (j + 1 < n && ASQL[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Takes the closing quote along; an unclosed literal runs to the end of the SQL and is left
      // for the server to reject.
      j = j < n ? j + 1 : n;
      out.append(ASQL, i, j - i);
      i = j;
    } else if (c == u'-' && i + 1 < n && ASQL[i + 1] == u'-') {
      size_t j = ASQL.find(u'\n', i);
      j = j == String::npos ? n : j;
      out.append(ASQL, i, j - i);
      i = j;
    } else if (c == u'/' && i + 1 < n && ASQL[i + 1] == u'*') {
      size_t j = ASQL.find(u"*/", i + 2);
      j = j == String::npos ? n : j + 2;
      out.append(ASQL, i, j - i);
      i = j;
    } else if (c == u':' && i + 1 < n && ASQL[i + 1] == u':') {  // a cast, not a parameter
      // Both colons are consumed together; otherwise the second one in "X::INT" would start a
      // parameter named INT.
      out.append(u"::");
      i += 2;
    } else if (c == u':' && i + 1 < n && IsIdentStart(ASQL[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsIdentChar(ASQL[j])) ++j;
      // The name is stored without its colon, in the spelling of the SQL.
      ANames.push_back(ASQL.substr(i + 1, j - i - 1));
      out += u'?';
      i = j;
    } else {
      // Also takes a colon that no identifier follows, as in "[1:2]".
      out += c;
      ++i;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TFbDatabase

TFbDatabase::~TFbDatabase() {
  try {
    Detach();
  } catch (...) {
    // A destructor cannot raise: the failed detach is reported, the handle is given up.
    ReportUnraisedFailure(u"TFbDatabase: detaching the database failed", std::current_exception());
  }
}

void TFbDatabase::Attach(const TFbConnectParams& AParams) {
  if (fDb) throw EFirebirdError(u"The database is attached already.");
  ISC_STATUS_ARRAY status;
  const std::string name = StringToUtf8(AParams.Database);
  const std::vector<char> dpb = ConnectBlock(AParams, false);
  isc_attach_database(status, short(name.size()), name.c_str(), &fDb, short(dpb.size()), dpb.data());
  if (Failed(status)) {
    // The handle doubles as the sign of being attached, so it is cleared before Check raises; the
    // object can then be used for another attempt.
    fDb = 0;
    Check(status);
  }
}

void TFbDatabase::Create(const TFbConnectParams& AParams) {
  if (fDb) throw EFirebirdError(u"The database is attached already.");
  ISC_STATUS_ARRAY status;
  const std::string name = StringToUtf8(AParams.Database);
  const std::vector<char> dpb = ConnectBlock(AParams, true);
  isc_create_database(status, short(name.size()), name.c_str(), &fDb, short(dpb.size()), dpb.data(), 0);
  if (Failed(status)) {
    fDb = 0;
    Check(status);
  }
}

void TFbDatabase::Drop() {
  if (!fDb) return;
  // Unfinished work is given up first, because the server does not drop a database under an open
  // transaction of this attachment.
  if (fTr) Rollback();
  ISC_STATUS_ARRAY status;
  isc_drop_database(status, &fDb);
  Check(status);
  fDb = 0;
}

void TFbDatabase::Detach() {
  if (!fDb) return;
  ISC_STATUS_ARRAY status;
  // The server refuses to detach while a transaction is open, so the rollback comes first.
  if (fTr) isc_rollback_transaction(status, &fTr);
  fTr = 0;
  isc_detach_database(status, &fDb);
  // Cleared before Check, so that even after a failed detach a second call, such as the
  // destructor's, does nothing.
  fDb = 0;
  Check(status);
}

// Starts a transaction in the handle given, which is either the database's shared one or one
// belonging to a single call or statement. On failure the handle is 0, the value that every user
// of it reads as "no transaction".
void TFbDatabase::StartOwn(isc_tr_handle* ATr, TFbIsolation AIsolation) {
  if (!fDb) throw EFirebirdError(u"The database is not attached.");
  ISC_STATUS_ARRAY status;
  std::vector<char> tpb = TransactionBlock(AIsolation);
  *ATr = 0;
  isc_start_transaction(status, ATr, 1, &fDb, unsigned(tpb.size()), tpb.data());
  if (Failed(status)) *ATr = 0;
  Check(status);
}

void TFbDatabase::EndOwn(isc_tr_handle* ATr, bool ACommit) {
  // Callers may end a transaction they did not start: their handle is then 0 and nothing happens.
  // The shared transaction is touched only when its own handle is passed.
  if (!*ATr) return;
  ISC_STATUS_ARRAY status;
  if (ACommit) {
    isc_commit_transaction(status, ATr);
    if (!Failed(status)) return;
    // Message and code are taken before the rollback, which writes over the same status vector. A
    // failed commit leaves the transaction active on the server, so it is rolled back before the
    // error is raised.
    const String message = StatusMessage(status);
    const Int64 code = status[1];
    isc_rollback_transaction(status, ATr);
    *ATr = 0;
    throw EFirebirdError(message, code);
  }
  // The outcome is not turned into an exception, so handlers that already carry an error can call
  // this without replacing it.
  isc_rollback_transaction(status, ATr);
  *ATr = 0;
}

void TFbDatabase::StartTransaction(TFbIsolation AIsolation) {
  if (fTr) throw EFirebirdError(u"A transaction is open already.");
  StartOwn(&fTr, AIsolation);
}

void TFbDatabase::Commit() {
  if (!fTr) throw EFirebirdError(u"No transaction is open.");
  // The transaction is over even if this raises: EndOwn has rolled it back, and a following
  // Rollback would find none open.
  EndOwn(&fTr, true);
}

void TFbDatabase::Rollback() {
  if (!fTr) throw EFirebirdError(u"No transaction is open.");
  EndOwn(&fTr, false);
}

void TFbDatabase::ExecSQL(const String& ASQL) {
  if (!fDb) throw EFirebirdError(u"The database is not attached.");
  const std::string sql = StringToUtf8(ASQL);
  isc_tr_handle own = 0;
  isc_tr_handle* tr = &fTr;
  // With a shared transaction open, own stays 0 and both EndOwn calls below do nothing; the
  // statement then stands or falls with that transaction. Otherwise it is committed on its own.
  if (!fTr) {
    StartOwn(&own, TFbIsolation::ReadCommitted);
    tr = &own;
  }
  ISC_STATUS_ARRAY status;
  isc_dsql_execute_immediate(status, &fDb, tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
  if (Failed(status)) {
    const String message = StatusMessage(status);
    const Int64 code = status[1];
    EndOwn(&own, false);
    throw EFirebirdError(message, code);
  }
  EndOwn(&own, true);
}

String TFbDatabase::ServerVersion() {
  TFbStatement stmt(this, u"SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
  stmt.Execute();
  String version = stmt.Fetch() ? stmt.ColumnAsText(0) : String();
  stmt.CloseCursor();
  return u"Firebird " + version;
}

// ---------------------------------------------------------------------------
// TFbStatement

TFbStatement::TFbStatement(TFbDatabase* ADb, const String& ASQL) : fDb(ADb), fSQL(ASQL) {
  // The SQL is prepared right here, so faulty SQL raises at construction. ADb must outlive the
  // statement, whose destructor still uses it.
  if (!fDb->Connected()) throw EFirebirdError(u"The database is not attached.");
  const std::string sql = StringToUtf8(FbPositionalSQL(ASQL, fParamNames));
  ISC_STATUS_ARRAY status;
  isc_dsql_allocate_statement(status, fDb->Handle(), &fStmt);
  Check(status);
  // Room for 20 columns is a first guess; a wider result is described again below.
  fOut = NewDA(20);
  // Preparing needs a transaction: the open one, else a short one of its own.
  isc_tr_handle own = 0;
  isc_tr_handle* tr = fDb->Transaction();
  if (!*tr) {
    fDb->StartOwn(&own, TFbIsolation::ReadCommittedReadOnly);
    tr = &own;
  }
  try {
    isc_dsql_prepare(status, tr, &fStmt, 0, sql.c_str(), SQL_DIALECT_V6, fOut);
    Check(status);
    // sqld is the number of columns the statement has, sqln the number there was room for. With 35
    // columns the first block is replaced by one of 35 entries and filled by a second describe.
    if (fOut->sqld > fOut->sqln) {
      const short n = fOut->sqld;
      std::free(fOut);
      fOut = NewDA(n);
      isc_dsql_describe(status, &fStmt, SQL_DIALECT_V6, fOut);
      Check(status);
    }
    fIn = NewDA(Integer(fParamNames.size()));
    isc_dsql_describe_bind(status, &fStmt, SQL_DIALECT_V6, fIn);
    Check(status);
    // The server's count must match the names found, since binding pairs them by index. A bare
    // question mark in the SQL, for example, is counted by the server but has no name.
    if (fIn->sqld != short(fParamNames.size()))
      throw EFirebirdError(u"The statement's parameters could not be told apart from its text.");
    char item = isc_info_sql_stmt_type;
    char info[16] = {};
    isc_dsql_sql_info(status, &fStmt, 1, &item, sizeof(info), info);
    Check(status);
    if (info[0] == isc_info_sql_stmt_type) {
      // The reply is the item byte, a two-byte length and then the value, hence the offsets 1 and
      // 3.
      const short len = short(isc_vax_integer(info + 1, 2));
      fType = int(isc_vax_integer(info + 3, len));
    }
    fDb->EndOwn(&own, true);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what was acquired so
    // far is released here by hand.
    fDb->EndOwn(&own, false);
    if (fStmt) isc_dsql_free_statement(status, &fStmt, DSQL_drop);
    std::free(fIn);
    std::free(fOut);
    throw;
  }
  fColumns = fOut->sqld;
  fOutData.resize(size_t(fColumns));
  fOutNull.resize(size_t(fColumns));
  for (Integer i = 0; i < fColumns; ++i) {
    XSQLVAR& v = fOut->sqlvar[i];
    const short type = short(v.sqltype & ~1);
    // A varying column needs two more bytes for its length prefix. For a VARCHAR(10) in UTF8
    // sqllen is 40, so the buffer has 40 + 2 + 8 = 50 bytes.
    fOutData[size_t(i)].assign(size_t(v.sqllen) + (type == SQL_VARYING ? 2 : 0) + 8, 0);
    // The server writes straight into these vectors through the stored pointers, so neither they
    // nor fOutNull may be resized from here on.
    v.sqldata = fOutData[size_t(i)].data();
    v.sqlind = &fOutNull[size_t(i)];
    // The low bit marks the column as nullable, which makes the server report NULL through sqlind.
    v.sqltype = short(type | 1);
  }
  fParams.resize(fParamNames.size());
  // Binding overwrites the types in fIn, so the server's own description is kept aside for
  // BindNull, BindText and BindBytes.
  fDescribed.assign(fIn->sqlvar, fIn->sqlvar + fParamNames.size());
  ClearBindings();
}

TFbStatement::~TFbStatement() {
  ISC_STATUS_ARRAY status;
  try {
    // This also commits the statement's own transaction, if it has one.
    CloseCursor();
  } catch (...) {
    // A destructor cannot raise: the failed close is reported, the statement is freed below.
    ReportUnraisedFailure(u"TFbStatement: closing the cursor failed", std::current_exception());
  }
  fDb->EndOwn(&fOwnTr, false);
  // DSQL_drop gives up the prepared statement itself, whereas CloseCursor uses DSQL_close to keep
  // it for another run.
  if (fStmt) isc_dsql_free_statement(status, &fStmt, DSQL_drop);
  std::free(fIn);
  std::free(fOut);
}

XSQLVAR& TFbStatement::In(Integer AIndex) {
  if (AIndex < 0 || AIndex >= ParamCount()) throw EFirebirdError(u"No parameter of that number.");
  return fIn->sqlvar[AIndex];
}

const XSQLVAR& TFbStatement::Out(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= fColumns) throw EFirebirdError(u"No column of that number.");
  return fOut->sqlvar[AIndex];
}

// Describes parameter AIndex as the given type and returns its buffer of ASize bytes for the
// caller to fill. The type may differ from the column's; the server converts the value when it
// runs the statement.
char* TFbStatement::ParamData(Integer AIndex, short AType, short ASubType, short AScale, size_t ASize) {
  XSQLVAR& v = In(AIndex);
  TParam& p = fParams[size_t(AIndex)];
  p.fData.resize(ASize);
  p.fNull = 0;
  v.sqltype = short(AType | 1);
  v.sqlsubtype = ASubType;
  v.sqlscale = AScale;
  // For varying data sqllen leaves out the two-byte prefix: five bytes of text give an ASize of 7
  // and a sqllen of 5.
  v.sqllen = short(AType == SQL_VARYING ? ASize - 2 : ASize);
  // Set after the resize, which may have moved the buffer.
  v.sqldata = p.fData.data();
  v.sqlind = &p.fNull;
  return p.fData.data();
}

void TFbStatement::SetParam(Integer AIndex, short AType, short ASubType, short AScale, const void* AData,
                            size_t ASize) {
  std::memcpy(ParamData(AIndex, AType, ASubType, AScale, ASize), AData, ASize);
}

// Stores the data behind a two-byte length. The callers keep ASize within 32765, so it fits both
// that prefix and the short sqllen.
void TFbStatement::SetVarying(Integer AIndex, short ACharset, const void* AData, size_t ASize) {
  char* data = ParamData(AIndex, SQL_VARYING, ACharset, 0, 2 + ASize);
  const unsigned short len = static_cast<unsigned short>(ASize);
  std::memcpy(data, &len, 2);
  if (ASize > 0) std::memcpy(data + 2, AData, ASize);
}

void TFbStatement::BindNull(Integer AIndex) {
  XSQLVAR& v = In(AIndex);
  TParam& p = fParams[size_t(AIndex)];
  const XSQLVAR& d = fDescribed[size_t(AIndex)];
  p.fNull = -1;
  // The server's described type is restored, because an earlier value may have left another type
  // in fIn.
  p.fData.assign(size_t(d.sqllen) + 8, 0);
  v.sqltype = short(d.sqltype | 1);
  v.sqlsubtype = d.sqlsubtype;
  v.sqlscale = d.sqlscale;
  v.sqllen = d.sqllen;
  v.sqldata = p.fData.data();
  v.sqlind = &p.fNull;
}

void TFbStatement::BindText(Integer AIndex, const String& AValue) {
  const std::string text = StringToUtf8(AValue);
  // Called for its range check alone, before the index is used on fDescribed.
  In(AIndex);
  if ((fDescribed[size_t(AIndex)].sqltype & ~1) == SQL_BLOB) {
    BindBytes(AIndex, TBytes(text.begin(), text.end()));
    return;
  }
  // The limit counts UTF-8 bytes, not characters: 16383 Cyrillic letters take 32766 bytes and are
  // refused.
  if (text.size() > 32765) throw EFirebirdError(u"A text parameter is longer than 32765 bytes.");
  // A text parameter goes in the character set the server described for it (the
  // attachment's, UTF8): text marked NONE would cost the engine a second pass over every
  // value to take it into that set. Other parameters take the text as NONE, as before.
  const XSQLVAR& d = fDescribed[size_t(AIndex)];
  const short described = short(d.sqltype & ~1);
  // The low byte is the character set; the collation in the high byte is dropped.
  const short charset = described == SQL_TEXT || described == SQL_VARYING ? short(d.sqlsubtype & 0xFF) : short(0);
  SetVarying(AIndex, charset, text.data(), text.size());
}

void TFbStatement::BindInt64(Integer AIndex, Int64 AValue) {
  const ISC_INT64 v = AValue;
  SetParam(AIndex, SQL_INT64, 0, 0, &v, sizeof(v));
}

void TFbStatement::BindDouble(Integer AIndex, double AValue) {
  SetParam(AIndex, SQL_DOUBLE, 0, 0, &AValue, sizeof(AValue));
}

void TFbStatement::BindDateTime(Integer AIndex, double AValue) {
  // Rounding down keeps the time part from going negative before day 0: -0.25 becomes day -1 and
  // 0.75 of a day. For 1.75 the date is 1 + 15018 = 15019 and the time 648,000,000 units.
  const double day = std::floor(AValue);
  ISC_TIMESTAMP ts;
  ts.timestamp_date = ISC_DATE(Int64(day) + cFbDateOffset);
  ts.timestamp_time = ISC_TIME(std::llround((AValue - day) * cTimeUnitsPerDay));
  // A time just short of midnight can round up to a full day, which is no valid time; it becomes
  // 0:00 of the next day.
  if (ts.timestamp_time >= ISC_TIME(cTimeUnitsPerDay)) {
    ts.timestamp_time = 0;
    ++ts.timestamp_date;
  }
  SetParam(AIndex, SQL_TIMESTAMP, 0, 0, &ts, sizeof(ts));
}

void TFbStatement::BindBytes(Integer AIndex, const TBytes& AValue) {
  In(AIndex);
  const XSQLVAR& v = fDescribed[size_t(AIndex)];
  if ((v.sqltype & ~1) == SQL_BLOB) {
    // The content goes to the server now, and the parameter carries just the blob's id. The
    // statement therefore has to run in the transaction the blob was written in.
    const ISC_QUAD id = WriteBlob(AValue.data(), AValue.size());
    SetParam(AIndex, SQL_BLOB, v.sqlsubtype, 0, &id, sizeof(id));
    return;
  }
  if (AValue.size() > 32765) throw EFirebirdError(u"A binary parameter is longer than 32765 bytes.");
  // Character set OCTETS: the bytes go as they are.
  SetVarying(AIndex, 1, AValue.data(), AValue.size());
}

void TFbStatement::ClearBindings() {
  for (Integer i = 0; i < ParamCount(); ++i) BindNull(i);
}

// The statement's own transaction goes first: if a shared one is opened while it lasts, the cursor
// and its blobs stay where they began.
isc_tr_handle* TFbStatement::CurrentTransaction() { return fOwnTr ? &fOwnTr : fDb->Transaction(); }

void TFbStatement::EndOwn(bool ACommit) { fDb->EndOwn(&fOwnTr, ACommit); }

ISC_QUAD TFbStatement::WriteBlob(const void* AData, size_t ASize) {
  // A blob is written before the statement runs: in the open transaction, else in the
  // statement's own, started here and used by the execution too.
  if (!fOwnTr && !fDb->InTransaction()) fDb->StartOwn(&fOwnTr, TFbIsolation::ReadCommitted);
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  isc_create_blob2(status, fDb->Handle(), CurrentTransaction(), &blob, &id, 0, nullptr);
  Check(status);
  const char* p = static_cast<const char*>(AData);
  size_t left = ASize;
  // A segment's length is an unsigned short, so the data goes in pieces: 70000 bytes are sent as
  // 32768, 32768 and 4464. Empty data sends none and still yields a blob, which is not NULL.
  while (left > 0) {
    const unsigned short chunk = static_cast<unsigned short>(left > 32768 ? 32768 : left);
    isc_put_segment(status, &blob, chunk, p);
    if (Failed(status)) {
      // The cancel gets a status vector of its own, so that Check raises the error of the write.
      ISC_STATUS_ARRAY ignored;
      isc_cancel_blob(ignored, &blob);
      Check(status);
    }
    p += chunk;
    left -= chunk;
  }
  isc_close_blob(status, &blob);
  Check(status);
  return id;
}

String TFbStatement::ColumnName(Integer AIndex) const {
  const XSQLVAR& v = Out(AIndex);
  // The alias is the name given with AS, or else the column's own. It is taken by length, as it
  // has no guaranteed terminator.
  return Utf8ToString(std::string(v.aliasname, size_t(v.aliasname_length)));
}

TFbColumnKind TFbStatement::ColumnKind(Integer AIndex) const {
  const XSQLVAR& v = Out(AIndex);
  // The low bit of sqltype only says nullable and is masked off before comparing.
  switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return (v.sqlsubtype & 0xFF) == 1 ? TFbColumnKind::Bytes : TFbColumnKind::String;
    case SQL_SHORT:
    // Scaled numbers are stored as integers: a NUMERIC(9,2) arrives as SQL_LONG with scale -2 and
    // is therefore reported as Float.
    case SQL_LONG: return v.sqlscale == 0 ? TFbColumnKind::Integer : TFbColumnKind::Float;
    case SQL_INT64: return v.sqlscale == 0 ? TFbColumnKind::Int64 : TFbColumnKind::Float;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFbColumnKind::Float;
    case SQL_TYPE_DATE: return TFbColumnKind::Date;
    case SQL_TYPE_TIME: return TFbColumnKind::Time;
    case SQL_TIMESTAMP: return TFbColumnKind::DateTime;
    case SQL_BLOB: return v.sqlsubtype == 1 ? TFbColumnKind::Text : TFbColumnKind::Bytes;
    case SQL_BOOLEAN: return TFbColumnKind::Boolean;
    default: throw EFirebirdError(Format(u"The column %s has a type this client does not read.", {ColumnName(AIndex)}));
  }
}

Integer TFbStatement::ColumnSize(Integer AIndex) const {
  const XSQLVAR& v = Out(AIndex);
  const short type = short(v.sqltype & ~1);
  if (type != SQL_TEXT && type != SQL_VARYING) return v.sqlsubtype == 1 ? v.sqllen : 0;
  // A text column's sub-type is its character set, with its collation in the high byte.
  // UTF8 takes up to 4 bytes a character.
  return (v.sqlsubtype & 0xFF) == 4 ? v.sqllen / 4 : v.sqllen;
}

// Runs the statement with the current bindings, which are NULL again afterwards whether it
// succeeds or fails. A query leaves a cursor open, a statement with RETURNING columns leaves one
// row waiting for Fetch, and anything else is finished at once.
void TFbStatement::Execute() {
  // The statement's own transaction may hold the blobs bound for this execution.
  if (fCursorOpen || fSingletonRow) CloseCursor();
  ISC_STATUS_ARRAY status;
  const bool select = fType == isc_info_sql_stmt_select || fType == isc_info_sql_stmt_select_for_upd;
  // Without a shared transaction the statement starts its own, unless writing a blob already did.
  // A plain SELECT gets a read-only one; SELECT FOR UPDATE and changes need to write.
  if (!fOwnTr && !fDb->InTransaction())
    fDb->StartOwn(&fOwnTr, fType == isc_info_sql_stmt_select ? TFbIsolation::ReadCommittedReadOnly
                                                            : TFbIsolation::ReadCommitted);
  if (select) {
    isc_dsql_execute(status, CurrentTransaction(), &fStmt, SQL_DIALECT_V6, fIn);
  } else {
    // A statement that is no query but returns columns delivers its single row directly into fOut,
    // without a cursor.
    isc_dsql_execute2(status, CurrentTransaction(), &fStmt, SQL_DIALECT_V6, fIn, fColumns > 0 ? fOut : nullptr);
  }
  if (Failed(status)) {
    const String message = StatusMessage(status);
    const Int64 code = status[1];
    // Ends the statement's own transaction only; a shared one stays open for its owner to decide
    // about.
    EndOwn(false);
    ClearBindings();
    throw EFirebirdError(message, code);
  }
  ClearBindings();
  if (select) {
    fCursorOpen = true;
  } else if (fColumns > 0) {
    fSingletonRow = true;  // committed when the row has been read
  } else {
    EndOwn(true);
  }
}

bool TFbStatement::Fetch() {
  // The row is already in fOut, so the first call just declares it current. The second call finds
  // a statement that is no query, closes it and returns false.
  if (fSingletonRow) {
    fSingletonRow = false;
    fCursorOpen = true;  // the row is current until the next Fetch
    return true;
  }
  if (!fCursorOpen) return false;
  if (fType != isc_info_sql_stmt_select && fType != isc_info_sql_stmt_select_for_upd) {
    CloseCursor();
    return false;
  }
  ISC_STATUS_ARRAY status;
  const ISC_STATUS rc = isc_dsql_fetch(status, &fStmt, SQL_DIALECT_V6, fOut);
  // 100 is the code for no more rows. Closing also commits the statement's own transaction, so the
  // blobs of a row must be read before the Fetch that finds the end.
  if (rc == 100) {
    CloseCursor();
    return false;
  }
  if (Failed(status)) {
    const String message = StatusMessage(status);
    const Int64 code = status[1];
    try {
      CloseCursor();
    } catch (...) {
      // Best-effort clean-up: the fetch's own error, raised next, is the one the caller sees.
    }
    throw EFirebirdError(message, code);
  }
  return true;
}

void TFbStatement::CloseCursor() {
  const bool select = fType == isc_info_sql_stmt_select || fType == isc_info_sql_stmt_select_for_upd;
  // The server has a cursor to close only for a query; for a RETURNING row the flag is purely
  // local.
  if (fCursorOpen && select) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &fStmt, DSQL_close);
  }
  fCursorOpen = false;
  fSingletonRow = false;
  // The flags are reset before this commit, which may raise, and the cursor is closed before its
  // transaction ends. With nothing open the whole call has no effect.
  EndOwn(true);
}

bool TFbStatement::ColumnIsNull(Integer AIndex) const { return *Out(AIndex).sqlind < 0; }

String TFbStatement::ColumnAsText(Integer AIndex) {
  const XSQLVAR& v = Out(AIndex);
  // NULL and an empty text look alike here; ColumnIsNull tells them apart.
  if (*v.sqlind < 0) return String();
  switch (v.sqltype & ~1) {
    case SQL_VARYING: {
      unsigned short len = 0;
      std::memcpy(&len, v.sqldata, 2);
      return Utf8ToString(std::string_view(v.sqldata + 2, len));
    }
    case SQL_TEXT: {
      // A CHAR(3) holding "ab" arrives as 12 bytes, ten of them spaces. Trimming stops at three
      // characters and leaves "ab" with one space.
      String s = Utf8ToString(std::string_view(v.sqldata, size_t(v.sqllen)));
      // A CHAR(n) of UTF8 comes padded to its bytes; it keeps n characters.
      const size_t chars = size_t(ColumnSize(AIndex));
      while (s.size() > chars && !s.empty() && s.back() == u' ') s.pop_back();
      return s;
    }
    case SQL_BLOB: {
      const TBytes bytes = ColumnAsBytes(AIndex);
      return Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT:
      // std::to_string writes six decimals, so 1.5 reads "1.500000".
      return Utf8ToString(std::to_string(ColumnAsDouble(AIndex)));
    case SQL_BOOLEAN: return *reinterpret_cast<const unsigned char*>(v.sqldata) ? u"TRUE" : u"FALSE";
    default:
      // Dates and times come out as their day number in decimal form, not as a calendar date.
      if (v.sqlscale != 0 || ColumnKind(AIndex) == TFbColumnKind::DateTime || ColumnKind(AIndex) == TFbColumnKind::Date ||
          ColumnKind(AIndex) == TFbColumnKind::Time)
        return Utf8ToString(std::to_string(ColumnAsDouble(AIndex)));
      return Utf8ToString(std::to_string(ColumnAsInt64(AIndex)));
  }
}

Int64 TFbStatement::ColumnAsInt64(Integer AIndex) const {
  const XSQLVAR& v = Out(AIndex);
  if (*v.sqlind < 0) return 0;
  Int64 raw = 0;
  switch (v.sqltype & ~1) {
    case SQL_SHORT: {
      // The buffers are plain char arrays, so values are copied out instead of being read through
      // a cast pointer that might be misaligned.
      int16_t x;
      std::memcpy(&x, v.sqldata, 2);
      raw = x;
      break;
    }
    case SQL_LONG: {
      int32_t x;
      std::memcpy(&x, v.sqldata, 4);
      raw = x;
      break;
    }
    case SQL_INT64: std::memcpy(&raw, v.sqldata, 8); break;
    case SQL_BOOLEAN: return *reinterpret_cast<const unsigned char*>(v.sqldata) ? 1 : 0;
    // Rounds to the nearest whole number, unlike the scaled integers below. Text columns end in
    // the error of ColumnAsDouble.
    default: return Int64(std::llround(ColumnAsDouble(AIndex)));
  }
  // Each step drops one decimal without rounding: 1999 with scale -2 is 19.99 and gives 19.
  for (short s = v.sqlscale; s < 0; ++s) raw /= 10;
  return raw;
}

double TFbStatement::ColumnAsDouble(Integer AIndex) const {
  const XSQLVAR& v = Out(AIndex);
  if (*v.sqlind < 0) return 0;
  switch (v.sqltype & ~1) {
    case SQL_FLOAT: {
      float x;
      std::memcpy(&x, v.sqldata, 4);
      return x;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double x;
      std::memcpy(&x, v.sqldata, 8);
      return x;
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, v.sqldata, sizeof(ts));
      // Reverses BindDateTime: date 15019 with time 648,000,000 gives 1 + 0.75 = 1.75.
      return double(Int64(ts.timestamp_date) - cFbDateOffset) + double(ts.timestamp_time) / cTimeUnitsPerDay;
    }
    case SQL_TYPE_DATE: {
      ISC_DATE d;
      std::memcpy(&d, v.sqldata, sizeof(d));
      return double(Int64(d) - cFbDateOffset);
    }
    case SQL_TYPE_TIME: {
      ISC_TIME t;
      std::memcpy(&t, v.sqldata, sizeof(t));
      return double(t) / cTimeUnitsPerDay;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      Int64 raw = 0;
      if ((v.sqltype & ~1) == SQL_SHORT) {
        int16_t x;
        std::memcpy(&x, v.sqldata, 2);
        raw = x;
      } else if ((v.sqltype & ~1) == SQL_LONG) {
        int32_t x;
        std::memcpy(&x, v.sqldata, 4);
        raw = x;
      } else {
        std::memcpy(&raw, v.sqldata, 8);
      }
      // The scale is zero or negative, so its negation is the number of decimals: 1234 with scale
      // -2 is 1234 / 100 = 12.34.
      return double(raw) / std::pow(10.0, -v.sqlscale);
    }
    case SQL_BOOLEAN: return *reinterpret_cast<const unsigned char*>(v.sqldata) ? 1 : 0;
    default: throw EFirebirdError(Format(u"The column %s is not a number.", {ColumnName(AIndex)}));
  }
}

TBytes TFbStatement::ColumnAsBytes(Integer AIndex) {
  const XSQLVAR& v = Out(AIndex);
  if (*v.sqlind < 0) return TBytes();
  switch (v.sqltype & ~1) {
    case SQL_VARYING: {
      unsigned short len = 0;
      std::memcpy(&len, v.sqldata, 2);
      return TBytes(v.sqldata + 2, v.sqldata + 2 + len);
    }
    case SQL_TEXT: return TBytes(v.sqldata, v.sqldata + v.sqllen);
    case SQL_BLOB: break;
    default: {
      // ColumnAsText calls back into this method just for blobs, which do not reach this branch,
      // so the two cannot recurse endlessly.
      const std::string text = StringToUtf8(ColumnAsText(AIndex));
      return TBytes(text.begin(), text.end());
    }
  }
  ISC_QUAD id;
  // The row holds only the blob's id; the content is fetched below in the transaction that read
  // the row, which must still be open.
  std::memcpy(&id, v.sqldata, sizeof(id));
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  isc_open_blob2(status, fDb->Handle(), CurrentTransaction(), &blob, &id, 0, nullptr);
  Check(status);
  TBytes out;
  char buffer[32768];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof(buffer), buffer);
    if (rc == isc_segstr_eof) break;
    // isc_segment is no failure: the segment is longer than the buffer and its rest comes with the
    // next call. Segments written by WriteBlob are at most 32768 bytes and fit whole.
    if (rc != 0 && rc != isc_segment) {
      ISC_STATUS_ARRAY ignored;
      isc_close_blob(ignored, &blob);
      Check(status);
    }
    out.insert(out.end(), buffer, buffer + got);
  }
  isc_close_blob(status, &blob);
  Check(status);
  return out;
}

// Adds up the rows inserted, updated and deleted by the last execution. Rows merely read are
// reported too but not counted: an update that read 3 rows and changed 3 gives 3.
Integer TFbStatement::RowsAffected() {
  char item = isc_info_sql_records;
  char info[64] = {};
  ISC_STATUS_ARRAY status;
  isc_dsql_sql_info(status, &fStmt, 1, &item, sizeof(info), info);
  Check(status);
  if (info[0] != isc_info_sql_records) return 0;
  Integer total = 0;
  // Skips the item byte and the two-byte total length. What follows is a run of entries, each a
  // code byte, a two-byte length and the count, closed by isc_info_end.
  const char* p = info + 3;
  const char* end = info + sizeof(info);
  while (p < end && *p != isc_info_end) {
    const char code = *p++;
    const short len = short(isc_vax_integer(p, 2));
    p += 2;
    const Integer count = Integer(isc_vax_integer(p, len));
    p += len;
    if (code == isc_info_req_insert_count || code == isc_info_req_update_count || code == isc_info_req_delete_count)
      total += count;
  }
  return total;
}
