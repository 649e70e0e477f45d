/*
 * Wraps a SQLite connection and its prepared statements. The database opens the file, registers
 * locale collations and runs SQL directly, or hands out statements that go through prepare, bind,
 * step and column reading. Formatted SQL is rewritten so that arguments travel as bound
 * parameters, or as quoted identifiers, instead of as SQL text. Each statement is listed with its
 * database, because compiled statements must be finalized before the connection can close. Errors
 * become ESQLite3Error with the connection's message, which has to be read before another library
 * call replaces it.
 */
#include "adopted/sqlite3/SQLite3DB.h"

#include "adopted/sqlite3/libsqlite3Wrapper.h"
#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <variant>

namespace {

using W = CFxSQLite3Wrapper;

// ---------------------------------------------------------------------------
// Texts the library hands out. Its UTF-16 texts may lie at any byte address (a value
// read straight from a page), so they are copied byte-wise.

String Utf16At(const void* AData, size_t AByteCount) {
  // Halving drops an odd last byte, so the copy does not read past AByteCount.
  String s(AByteCount / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), AData, s.size() * 2);
  return s;
}

// Each character is copied out by memcpy because the address may be odd, where a direct char16_t
// access is not allowed.
String Utf16Z(const void* AData) {
  if (!AData) return String();
  const auto* p = static_cast<const unsigned char*>(AData);
  size_t n = 0;
  for (char16_t c;; ++n) {
    std::memcpy(&c, p + n * 2, 2);
    if (c == 0) break;
  }
  return Utf16At(AData, n * 2);
}

String ConnectionMessage(PSQLite3 ADb) { return Utf16Z(W::sqlite3_errmsg16(ADb)); }

String Utf8Text(const char* AText) { return AText ? Utf8ToString(AText) : String(); }

const char16_t* const STooBig = u"string or blob too big";
const char16_t* const STextContinues = u"SQL text continues after the first statement";

// The library takes lengths as int. Without this check a larger size would turn negative, which
// the library reads as "up to the terminator".
int ByteCount(size_t ACount) {
  if (ACount > static_cast<size_t>(INT_MAX)) throw ESQLite3Error(STooBig);
  return static_cast<int>(ACount);
}

// ---------------------------------------------------------------------------
// Collations: the user locale's comparison over UTF-16 or UTF-8 keys.

String DecodeKey(const void* AKey, int ALength, bool AUtf16) {
  if (!AKey || ALength <= 0) return String();
  if (AUtf16) return Utf16At(AKey, static_cast<size_t>(ALength));
  return Utf8ToString(std::string_view(static_cast<const char*>(AKey), static_cast<size_t>(ALength)));
}

// The signature is that of the library's collation callback, with lengths in bytes. The function
// is noexcept because the library's C frames lie between it and any handler.
template <bool AIgnoreCase, bool AUtf16>
int CollateKeys(void*, int ALength1, const void* AKey1, int ALength2, const void* AKey2) noexcept {
  try {
    String s1 = DecodeKey(AKey1, ALength1, AUtf16);
    String s2 = DecodeKey(AKey2, ALength2, AUtf16);
    return AIgnoreCase ? AnsiCompareText(s1, s2) : AnsiCompareStr(s1, s2);
  } catch (...) {
    // Nothing can be raised through the library; the order of the bytes keeps the
    // comparison consistent.
    int common = std::min(ALength1, ALength2);
    // Equal common bytes leave the decision to the length, so a key that is the beginning of
    // another sorts before it.
    int r = common > 0 ? std::memcmp(AKey1, AKey2, static_cast<size_t>(common)) : 0;
    return r != 0 ? r : ALength1 - ALength2;
  }
}

struct TCollation {
  const char16_t* Name;
  int TextRep;
  int (*Compare)(void*, int, const void*, int, const void*);
};

// Each name is registered for both text encodings, so a UTF-8 and a UTF-16 database both find a
// comparison for it.
const TCollation kCollations[] = {
    {u"ansi", SQLITE_UTF16, CollateKeys<false, true>},
    {u"ansi_ic", SQLITE_UTF16, CollateKeys<true, true>},
    {u"ansi", SQLITE_UTF8, CollateKeys<false, false>},
    {u"ansi_ic", SQLITE_UTF8, CollateKeys<true, false>},
};

// ---------------------------------------------------------------------------
// Formatted SQL: placeholders become parameters "?1", "?2", ... with their values.

using TBoundValue = std::variant<int64_t, double, String>;

// Value k of the list belongs to the parameter written as "?k" in the text, so the first value is
// number 1.
struct TFormattedSQL {
  String SQL;
  std::vector<TBoundValue> Values;
};

struct TPlaceholder {
  size_t End = 0;  // just after the type letter
  bool HasIndex = false;
  size_t Index = 0;
  String Spec;        // the placeholder without its index, for one argument
  char16_t Type = 0;  // lower case
};

// The placeholder at AAt ("%" not followed by "%") of a pattern Format has accepted.
TPlaceholder ParsePlaceholder(StringView AFormat, size_t AAt) {
  // Splits "%2:-8.3d" into index 2, type d and the spec "%-8.3d", which can then be used with that
  // one argument alone.
  TPlaceholder p;
  size_t i = AAt + 1, n = AFormat.size();
  auto digits = [&] {
    size_t start = i;
    while (i < n && AFormat[i] >= u'0' && AFormat[i] <= u'9') ++i;
    return start;
  };
  // Leading digits may be an index or a width; only a colon after them decides. In "%5d" there is
  // none, so i goes back and the digits are read again as the width. A colon without digits means
  // index 0.
  size_t start = digits();
  if (i < n && AFormat[i] == u':') {
    p.HasIndex = true;
    p.Index = i > start ? static_cast<size_t>(StrToInt64(AFormat.substr(start, i - start))) : 0;
    start = ++i;
  } else {
    i = start;
  }
  while (i < n && (AFormat[i] == u'-' || AFormat[i] == u'.' || AFormat[i] == u'*' ||
                   (AFormat[i] >= u'0' && AFormat[i] <= u'9'))) {
    // A "*" would use up an argument of its own, while Spec is later formatted with exactly one.
    if (AFormat[i] == u'*') throw EConvertError(u"A width or precision from the arguments (\"*\") is not taken in SQL");
    ++i;
  }
  if (i >= n) throw EConvertError(Format(u"Format '%s' invalid or incompatible with argument", {String(AFormat)}));
  p.Type = AFormat[i] >= u'A' && AFormat[i] <= u'Z' ? char16_t(AFormat[i] - u'A' + u'a') : AFormat[i];
  p.End = i + 1;
  p.Spec = u"%" + String(AFormat.substr(start, p.End - start));
  return p;
}

// Walks the pattern once and handles four contexts: bare SQL, quoted text, line comments and block
// comments. A placeholder in bare SQL becomes a parameter; one that fills a whole quoted text
// replaces the quotes as well; elsewhere in quotes or comments it raises. So "WHERE a = %d AND b =
// '%s'" becomes "WHERE a = ?1 AND b = ?2".
TFormattedSQL FormatSQL(StringView AFormat, TVarRecs AArgs) {
  // Format checks the pattern and every argument against its placeholder.
  Format(AFormat, AArgs);
  const std::vector<TVarRec> args(AArgs);
  TFormattedSQL r;
  size_t argIndex = 0, i = 0, n = AFormat.size();
  auto take = [&](const TPlaceholder& p) -> const TVarRec& {
    // An explicit index also moves the running position: "%1:s %s" takes arguments 1 and then 2.
    if (p.HasIndex) argIndex = p.Index;
    if (argIndex >= args.size())
      throw EConvertError(Format(u"Format '%s' invalid or incompatible with argument", {String(AFormat)}));
    return args[argIndex++];
  };
  auto text = [](const TPlaceholder& p, const TVarRec& a) { return Format(p.Spec, {a}); };
  auto addParam = [&](TBoundValue AValue) {
    // The value is stored first, so the list size is its number. An argument used by two
    // placeholders gets two parameters.
    r.Values.push_back(std::move(AValue));
    r.SQL += u"?" + IntToStr(static_cast<int64_t>(r.Values.size()));
  };
  auto misplaced = [&] {
    throw EConvertError(Format(u"A placeholder inside quotes or a comment of SQL: %s", {String(AFormat)}));
  };
  // Copies a quoted text or a comment up to and with its end; "%%" becomes "%".
  auto copySection = [&](StringView AOpen, StringView AClose, bool ADoubledCloseEscapes) {
    // The opening mark is copied first and the scan starts behind it; otherwise the opening quote
    // itself would be taken for the end.
    r.SQL += AOpen;
    i += AOpen.size();
    while (i < n) {
      if (AFormat[i] == u'%') {
        if (i + 1 < n && AFormat[i + 1] == u'%') {
          r.SQL += u'%';
          i += 2;
          continue;
        }
        misplaced();
      }
      if (AFormat.substr(i, AClose.size()) == AClose) {
        r.SQL += AClose;
        i += AClose.size();
        // A doubled quote stands for one quote inside the text: in 'it''s' the scan goes on after
        // the pair and ends at the last quote. Brackets and comments have no such form.
        if (ADoubledCloseEscapes && i < n && AFormat.substr(i, AClose.size()) == AClose) {
          r.SQL += AClose;
          i += AClose.size();
          continue;
        }
        return;
      }
      r.SQL += AFormat[i++];
    }
  };

  while (i < n) {
    char16_t c = AFormat[i];
    if (c == u'%') {
      if (i + 1 < n && AFormat[i + 1] == u'%') {
        r.SQL += u'%';
        i += 2;
        continue;
      }
      TPlaceholder p = ParsePlaceholder(AFormat, i);
      const TVarRec& a = take(p);
      switch (p.Type) {
        case u'd':
        case u'u': {
          // Formatting first applies the conversion of the placeholder, and trimming removes the
          // padding of a width: "%5d" with 42 gives three blanks and 42, which is bound as the
          // integer 42.
          String t = Trim(text(p, a));
          int64_t v;
          if (TryStrToInt64(t, v))
            addParam(v);
          else
            addParam(t);  // an unsigned value beyond the 64-bit signed range
          break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        // The number itself is bound, so a precision such as in "%.2f" does not round the stored
        // value.
        case u'm': addParam(std::get<double>(a.value)); break;
        default: addParam(text(p, a)); break;
      }
      i = p.End;
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      char16_t close = c == u'[' ? u']' : c;
      // A placeholder that is the whole quoted text: a value in a literal, else an
      // identifier.
      if (i + 2 < n && AFormat[i + 1] == u'%' && AFormat[i + 2] != u'%') {
        TPlaceholder p = ParsePlaceholder(AFormat, i + 1);
        bool closes = p.End < n && AFormat[p.End] == close;
        // If the quote after the placeholder is doubled, the literal goes on, as in '%s''x'. The
        // text then falls through to copySection, which raises because the placeholder is only a
        // part of the quoted text.
        bool escaped = close != u']' && p.End + 1 < n && AFormat[p.End + 1] == close;
        if (closes && !escaped) {
          // The argument is taken only once the quoted text is known to be nothing but the
          // placeholder. In '%s' the value O'Brien is bound unchanged; in "%s" the name a"b
          // becomes "a""b".
          const TVarRec& a = take(p);
          if (c == u'\'')
            addParam(text(p, a));
          else
            r.SQL += TSQLite3Database::QuoteIdentifier(text(p, a));
          i = p.End + 1;
          continue;
        }
      }
      copySection(StringView(&AFormat[i], 1), StringView(&close, 1), close != u']');
      continue;
    }
    if (c == u'-' && i + 1 < n && AFormat[i + 1] == u'-') {
      copySection(u"--", u"\n", false);
      continue;
    }
    if (c == u'/' && i + 1 < n && AFormat[i + 1] == u'*') {
      copySection(u"/*", u"*/", false);
      continue;
    }
    r.SQL += c;
    ++i;
  }
  return r;
}

// Binds the values to the parameters "?N" of the statement; the library's result.
int BindValues(PSQLite3Stmt AStmt, const std::vector<TBoundValue>& AValues) {
  int count = W::sqlite3_bind_parameter_count(AStmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = W::sqlite3_bind_parameter_name(AStmt, i);
    if (!name || name[0] != '?') continue;
    int64_t k;
    // Parameters under other names and numbers without a value are left unbound, and SQLite treats
    // an unbound parameter as NULL.
    if (!TryStrToInt64(Utf8ToString(name + 1), k) || k < 1 || k > static_cast<int64_t>(AValues.size())) continue;
    const TBoundValue& v = AValues[static_cast<size_t>(k - 1)];
    int rc;
    if (auto* iv = std::get_if<int64_t>(&v)) {
      rc = W::sqlite3_bind_int64(AStmt, i, *iv);
    } else if (auto* dv = std::get_if<double>(&v)) {
      rc = W::sqlite3_bind_double(AStmt, i, *dv);
    } else {
      const String& s = std::get<String>(v);
      // SQLITE_TRANSIENT makes the library take its own copy, so the value list may go away before
      // the statement runs.
      rc = W::sqlite3_bind_text16(AStmt, i, s.data(), ByteCount(s.size() * 2), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// True when nothing but blanks, semicolons and comments lies between AFrom and AEnd.
template <class C>
bool RestIsBlank(PSQLite3 ADb, const C* AFrom, const C* AEnd) {
  auto isSpace = [](C c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (AFrom < AEnd && isSpace(*AFrom)) ++AFrom;
  while (AFrom < AEnd) {
    PSQLite3Stmt stmt = nullptr;
    const void* tail = nullptr;
    int bytes = ByteCount(static_cast<size_t>(AEnd - AFrom) * sizeof(C));
    int rc;
    if constexpr (sizeof(C) == 2) {
      rc = W::sqlite3_prepare16_v2(ADb, AFrom, bytes, &stmt, &tail);
    } else {
      const char* tail8 = nullptr;
      rc = W::sqlite3_prepare_v2(ADb, AFrom, bytes, &stmt, &tail8);
      tail = tail8;
    }
    if (stmt) W::sqlite3_finalize(stmt);
    // A text that does not compile counts as content too, as does a real statement, which is
    // finalized without having been run.
    if (rc != SQLITE_OK || stmt) return false;
    const C* next = static_cast<const C*>(tail);
    // A tail that has not moved forward means there is nothing more to compile; the test also
    // keeps the loop from running forever.
    if (!next || next <= AFrom) return true;
    AFrom = next;
  }
  return true;
}

// Only its address matters: it gives an empty blob a pointer that is not null.
const uint8_t kEmptyBlob = 0;

}  // namespace

// ---------------------------------------------------------------------------
// TSQLite3Database

TSQLite3Database::TSQLite3Database(TComponent* AOwner) : TComponent(AOwner) {}

TSQLite3Database::~TSQLite3Database() {
  // The list is taken out before the statements are told, so the loop does not depend on
  // FStatements. They are finalized first because sqlite3_close refuses while compiled statements
  // exist.
  std::vector<TSQLite3Statement*> statements;
  statements.swap(FStatements);
  for (TSQLite3Statement* s : statements) s->DatabaseGone();
  try {
    Close();
  } catch (...) {
    // An exception must not leave a destructor, so a failed close is only reported.
    ReportUnraisedFailure(u"TSQLite3Database.Destroy", std::current_exception());
  }
}

// Guards the calls that need a live handle; the caller can pass its own wording for the closed
// case.
PSQLite3 TSQLite3Database::RequireDb(const char16_t* AClosedMessage) const {
  if (!FDb) throw ESQLite3Error(AClosedMessage);
  return FDb;
}

// Does nothing when already open. The encoding picks the open call, and with it the text encoding
// SQLite gives a newly created database.
void TSQLite3Database::Open() {
  if (FDb) return;
  PSQLite3 db = nullptr;
  int rc = FEncoding == sqeUTF16 ? W::sqlite3_open16(FFileName.c_str(), &db)
                                 : W::sqlite3_open(StringToUtf8(FFileName).c_str(), &db);
  if (rc != SQLITE_OK) {
    // The message belongs to the connection, so it has to be copied before that connection is
    // closed.
    String message = ConnectionMessage(db);
    W::sqlite3_close(db);
    throw ESQLite3Error(message);
  }
  FDb = db;
  // SQLite applies a page size only while the database is still empty, so this comes before
  // anything can create a table.
  if (FPageSize > 0) ExecSQL(u"PRAGMA page_size = " + IntToStr(FPageSize));
  for (const TCollation& c : kCollations)
    if (W::sqlite3_create_collation16(db, c.Name, c.TextRep, nullptr, c.Compare) != SQLITE_OK)
      throw ESQLite3Error(ConnectionMessage(db));
}

void TSQLite3Database::Close() {
  if (!FDb) return;
  // FDb is cleared only after success. If the library refuses, for example because a statement is
  // still compiled, the connection stays open and usable.
  if (W::sqlite3_close(FDb) != SQLITE_OK) throw ESQLite3Error(ConnectionMessage(FDb));
  FDb = nullptr;
}

void TSQLite3Database::SetActive(bool AValue) {
  if (AValue)
    Open();
  else
    Close();
}

void TSQLite3Database::SetFileName(const String& AValue) {
  // The name can change only on a closed database; if closing raises, the old name stays.
  Close();
  FFileName = AValue;
}

void TSQLite3Database::SetEncoding(TSQLite3Encoding AValue) {
  // The encoding decides which open call is used and how Prepare passes its text, so it must stay
  // the same while the connection lives.
  if (FDb) throw ESQLite3Error(u"Cannot set encoding for active database");
  FEncoding = AValue;
}

// AValues is an untyped pointer because the value type is known only inside this source. Null
// means that there is nothing to bind. Statements that ran before a failing one keep their effect
// unless a transaction is rolled back.
void TSQLite3Database::RunSQL(const String& ASQL, const void* AValues) {
  PSQLite3 db = RequireDb();
  const auto* values = static_cast<const std::vector<TBoundValue>*>(AValues);
  // Called only for its range check, which lets the byte counts in the loop be cast to int.
  ByteCount(ASQL.size() * 2);
  const char16_t* p = ASQL.data();
  const char16_t* end = p + ASQL.size();
  auto fail = [&](PSQLite3Stmt AStmt) {
    // The message is copied before sqlite3_finalize, a further call on the same connection.
    String message = ConnectionMessage(db);
    if (AStmt) W::sqlite3_finalize(AStmt);
    throw ESQLite3Error(message + u"\r\n" + ASQL);
  };
  // Every statement of the text runs in turn.
  while (p < end) {
    PSQLite3Stmt stmt = nullptr;
    const void* tail = nullptr;
    if (W::sqlite3_prepare16_v2(db, p, static_cast<int>((end - p) * 2), &stmt, &tail) != SQLITE_OK) fail(stmt);
    // Compiling gives no statement for an empty piece, such as a comment or a lone semicolon.
    if (stmt) {
      if (values && BindValues(stmt, *values) != SQLITE_OK) fail(stmt);
      // A statement that delivers a row is treated as failed here. SQL with a result has to go
      // through CreateStatement, as SetPragma does.
      if (W::sqlite3_step(stmt) != SQLITE_DONE) fail(stmt);
      W::sqlite3_finalize(stmt);
    }
    const auto* next = static_cast<const char16_t*>(tail);
    // The tail points just behind the statement compiled last; when it no longer advances, the
    // text is finished.
    if (!next || next <= p) break;
    p = next;
  }
}

void TSQLite3Database::ExecSQL(const String& ASQL) { RunSQL(ASQL, nullptr); }

void TSQLite3Database::ExecSQL(const String& AFormat, TVarRecs AArgs) {
  TFormattedSQL f = FormatSQL(AFormat, AArgs);
  RunSQL(f.SQL, &f.Values);
}

// The caller owns the result. The database must be set before Prepare, which needs its handle;
// filling the SQL list earlier than Prepare matters too, as each change of it discards the
// compiled statement.
std::unique_ptr<TSQLite3Statement> TSQLite3Database::CreateStatement(const String& ASQL) {
  auto stmt = std::make_unique<TSQLite3Statement>();
  stmt->SetDatabase(this);
  // One item, so line breaks inside literals stay as written.
  stmt->FSQL->Add(ASQL);
  stmt->Prepare();
  return stmt;
}

// The values are bound at once, so the statement comes back ready for its first Step. If binding
// fails, it is freed while the exception passes.
std::unique_ptr<TSQLite3Statement> TSQLite3Database::CreateStatement(const String& AFormat, TVarRecs AArgs) {
  TFormattedSQL f = FormatSQL(AFormat, AArgs);
  auto stmt = CreateStatement(f.SQL);
  stmt->Check(BindValues(stmt->FStmt, f.Values));
  return stmt;
}

void TSQLite3Database::BeginTransaction(TSQLite3TransactionType AType) {
  // Indexed by the enum value, so the order must follow TSQLite3TransactionType.
  static const char16_t* const kKeywords[] = {u"DEFERRED", u"IMMEDIATE", u"EXCLUSIVE"};
  ExecSQL(String(u"BEGIN ") + kKeywords[AType] + u" TRANSACTION");
  // The flag changes only after the SQL has succeeded: a commit that fails, say on a busy
  // database, leaves it set. Transaction commands sent through ExecSQL do not touch it.
  FInTransaction = true;
}

void TSQLite3Database::CommitTransaction() {
  ExecSQL(u"COMMIT TRANSACTION");
  FInTransaction = false;
}

void TSQLite3Database::RollBackTransaction() {
  ExecSQL(u"ROLLBACK TRANSACTION");
  FInTransaction = false;
}

Int64 TSQLite3Database::LastInsertRowID() { return W::sqlite3_last_insert_rowid(RequireDb()); }

Integer TSQLite3Database::Changes() { return W::sqlite3_changes(RequireDb()); }

void TSQLite3Database::SetBusyTimeOut(Integer AValue) {
  PSQLite3 db = RequireDb();
  if (W::sqlite3_busy_timeout(db, AValue) != SQLITE_OK) throw ESQLite3Error(ConnectionMessage(db));
  // Stored only once the library has accepted it, so the field shows the value in force.
  FBusyTimeOut = AValue;
}

// Reads the first column of the first row. The statement is finalized on return, so it does not
// stand in the way of a later Close.
Integer TSQLite3Database::PragmaValue(const String& APragma, const char16_t* ANoRowMessage) {
  auto stmt = CreateStatement(APragma);
  NX_ASSERT(stmt->Step(), ANoRowMessage);
  return stmt->ColumnAsInteger(0);
}

void TSQLite3Database::SetPragma(const String& APragma) { CreateStatement(APragma)->Step(); }

TSQLite3TempStore TSQLite3Database::TempStore() {
  return static_cast<TSQLite3TempStore>(PragmaValue(u"PRAGMA temp_store", u"PRAGMA execution failed"));
}

void TSQLite3Database::SetTempStore(TSQLite3TempStore AValue) {
  // The position in the table is the enum value, so TSQLite3TempStore and these names must keep
  // the same order.
  static const char16_t* const kNames[] = {u"DEFAULT", u"FILE", u"MEMORY"};
  RequireDb(u"Cannot set temp store on closed database");
  SetPragma(String(u"PRAGMA temp_store = ") + kNames[AValue]);
}

Integer TSQLite3Database::CacheSize() { return PragmaValue(u"PRAGMA cache_size", u"PRAGMA execution failed"); }

void TSQLite3Database::SetCacheSize(Integer AValue) {
  RequireDb(u"Cannot set cache size on closed database");
  SetPragma(u"PRAGMA cache_size = " + IntToStr(AValue));
}

Integer TSQLite3Database::DefaultCacheSize() {
  return PragmaValue(u"PRAGMA default_cache_size", u"PRAGMA execution failed");
}

void TSQLite3Database::SetDefaultCacheSize(Integer AValue) {
  RequireDb(u"Cannot set default cache size on closed database");
  SetPragma(u"PRAGMA default_cache_size = " + IntToStr(AValue));
}

Integer TSQLite3Database::PageSize() {
  // While closed this is the size wished for the next Open; once open it is the size the file
  // really has.
  if (!FDb) return FPageSize;
  return PragmaValue(u"PRAGMA page_size", u"Assertion failure");
}

// Only remembered: Open sends it to the database, so a change during an open connection has no
// effect until the next one. Zero or less leaves SQLite's default.
void TSQLite3Database::SetPageSize(Integer AValue) { FPageSize = AValue; }

TSQLite3SyncMode TSQLite3Database::Synchronous() {
  return static_cast<TSQLite3SyncMode>(PragmaValue(u"PRAGMA synchronous", u"Assertion failure"));
}

void TSQLite3Database::SetSynchronous(TSQLite3SyncMode AValue) {
  SetPragma(u"PRAGMA synchronous = " + IntToStr(static_cast<int>(AValue)));
}

namespace {
// SQLite lists temporary objects in a schema table of their own, so they are seen only when both
// tables are joined by UNION ALL.
String SchemaSource(bool AWithTemp) {
  return AWithTemp ? u"(SELECT * FROM sqlite_master UNION ALL SELECT * FROM sqlite_temp_master)" : u"sqlite_master";
}
}  // namespace

// Type and name are compared through UPPER on both sides, so case does not matter; SQLite's
// built-in UPPER changes ASCII letters only. Both are bound as parameters, so quotes in a name
// need no care.
bool TSQLite3Database::ObjectExists(const char16_t* AType, const String& AName, bool AWithTemp) {
  auto stmt = CreateStatement(u"SELECT count(*) FROM " + SchemaSource(AWithTemp) +
                              u" WHERE UPPER(type) = UPPER(:type) AND UPPER(name) = UPPER(:name)");
  stmt->BindText(u"type", AType);
  stmt->BindText(u"name", AName);
  return stmt->Step() && stmt->ColumnAsInteger(0) != 0;
}

bool TSQLite3Database::TableExists(const String& AName, bool AWithTemp) {
  return ObjectExists(u"table", AName, AWithTemp);
}
bool TSQLite3Database::ViewExists(const String& AName, bool AWithTemp) {
  return ObjectExists(u"view", AName, AWithTemp);
}
bool TSQLite3Database::IndexExists(const String& AName, bool AWithTemp) {
  return ObjectExists(u"index", AName, AWithTemp);
}

// Names are appended in sorted order, and what the list held before stays. Unlike in ObjectExists
// the type is compared exactly, so it must be given in lower case, as SQLite stores it.
void TSQLite3Database::GetNames(const char16_t* AType, TStrings* AList, bool AWithTemp) {
  NX_ASSERT(AList != nullptr, u"AList must be assigned");
  auto stmt = CreateStatement(u"SELECT name FROM " + SchemaSource(AWithTemp) + u" WHERE type = :type ORDER BY name");
  stmt->BindText(u"type", AType);
  while (stmt->Step()) AList->Add(stmt->ColumnAsText(0));
}

void TSQLite3Database::GetTables(TStrings* AList, bool AWithTemp) { GetNames(u"table", AList, AWithTemp); }
void TSQLite3Database::GetViews(TStrings* AList, bool AWithTemp) { GetNames(u"view", AList, AWithTemp); }

bool TSQLite3Database::TableColumnMetadataSupported() {
  // Three states: negative means not asked yet, 0 no and 1 yes. The library is asked once for each
  // database object.
  if (FTableColumnMetadataSupported < 0) FTableColumnMetadataSupported = SQLite3TableColumnMetadataSupported() ? 1 : 0;
  return FTableColumnMetadataSupported == 1;
}

std::unique_ptr<TSQLite3ColumnMetadata> TSQLite3Database::GetTableColumnMetadata(const String& ATableName,
                                                                                 const String& AColumnName) {
  if (!TableColumnMetadataSupported()) throw ESQLite3Error(u"Table column metadata are not supported");
  PSQLite3 db = RequireDb();
  const char* declType = nullptr;
  const char* collation = nullptr;
  int notNull = 0, primaryKey = 0, autoIncrement = 0;
  // The null database name makes SQLite search all attached databases. The returned texts belong
  // to the library, so they are copied right below.
  if (W::sqlite3_table_column_metadata(db, nullptr, StringToUtf8(ATableName).c_str(), StringToUtf8(AColumnName).c_str(),
                                       &declType, &collation, &notNull, &primaryKey, &autoIncrement) != SQLITE_OK)
    throw ESQLite3Error(ConnectionMessage(db));
  auto r = std::make_unique<TSQLite3ColumnMetadata>();
  r->FDeclDataType = Utf8Text(declType);
  r->FCollation = Utf8Text(collation);
  r->FNotNull = notNull != 0;
  r->FPrimaryKey = primaryKey != 0;
  r->FAutoIncrement = autoIncrement != 0;
  return r;
}

// Doubling each quote keeps it from ending the identifier: a"b comes out as "a""b".
String TSQLite3Database::QuoteIdentifier(StringView AName) {
  String r = u"\"";
  for (char16_t c : AName) {
    r += c;
    if (c == u'"') r += c;
  }
  return r + u"\"";
}

// The list holds plain pointers without ownership; a statement enters and leaves it by SetDatabase
// and its destructor.
void TSQLite3Database::Attach(TSQLite3Statement* AStatement) { FStatements.push_back(AStatement); }

void TSQLite3Database::Detach(TSQLite3Statement* AStatement) {
  FStatements.erase(std::remove(FStatements.begin(), FStatements.end(), AStatement), FStatements.end());
}

// ---------------------------------------------------------------------------
// TSQLite3Statement

TSQLite3Statement::TSQLite3Statement(TComponent* AOwner) : TComponent(AOwner), FSQL(std::make_unique<TStringList>()) {
  // A compiled statement must match its text, so each change of the SQL list discards it and
  // Prepare has to be called again.
  FSQL->OnChange = [this](TObject*) { Finalize(); };
}

TSQLite3Statement::~TSQLite3Statement() {
  Finalize();
  if (FDatabase) FDatabase->Detach(this);
}

void TSQLite3Statement::SetDatabase(TSQLite3Database* AValue) {
  // Done even when the database stays the same, so after this call the statement has to be
  // prepared again. A compiled statement belongs to the connection that made it and cannot move to
  // another.
  Finalize();
  if (FDatabase == AValue) return;
  if (FDatabase) FDatabase->Detach(this);
  FDatabase = AValue;
  if (FDatabase) FDatabase->Attach(this);
}

// Called from the database's destructor. It does not call Detach, as the database has already
// emptied its list.
void TSQLite3Statement::DatabaseGone() {
  Finalize();
  FDatabase = nullptr;
}

void TSQLite3Statement::SetSQL(const TStrings& AValue) { FSQL->Assign(AValue); }

void TSQLite3Statement::Finalize() {
  if (!FStmt) return;
  // The result is not checked: SQLite returns here the error of the last step, which Step has
  // already raised.
  W::sqlite3_finalize(FStmt);
  FStmt = nullptr;
}

// FStmt is set only at the very end, so after a failure the object holds no statement. Blank SQL
// compiles without error but gives no statement, and the next use then stops in RequireStmt.
void TSQLite3Statement::Prepare() {
  Finalize();
  NX_ASSERT(FDatabase != nullptr, u"Database must be assigned");
  // A closed database has no handle to give the library.
  PSQLite3 db = FDatabase->RequireDb();
  String sql = FSQL->Text();
  PSQLite3Stmt stmt = nullptr;
  int rc;
  bool blankRest;
  if (FDatabase->Encoding() == sqeUTF16) {
    const void* tail = nullptr;
    rc = W::sqlite3_prepare16_v2(db, sql.data(), ByteCount(sql.size() * 2), &stmt, &tail);
    // The order of the tests matters: after a failed compilation RestIsBlank is not called,
    // because its own library calls would replace the error message that is read below.
    blankRest =
        rc != SQLITE_OK || !tail || RestIsBlank(db, static_cast<const char16_t*>(tail), sql.data() + sql.size());
  } else {
    // The tail points into this buffer, so the buffer has to live until RestIsBlank is done.
    UTF8String utf8 = StringToUtf8(sql);
    const char* tail = nullptr;
    rc = W::sqlite3_prepare_v2(db, utf8.data(), ByteCount(utf8.size()), &stmt, &tail);
    blankRest = rc != SQLITE_OK || !tail || RestIsBlank(db, tail, utf8.data() + utf8.size());
  }
  if (rc != SQLITE_OK || !blankRest) {
    String message = rc != SQLITE_OK ? ConnectionMessage(db) : String(STextContinues);
    // The first statement may have compiled well although more SQL follows; it has to be freed
    // before the exception.
    if (stmt) W::sqlite3_finalize(stmt);
    throw ESQLite3Error(message + u"\r\n\r\n" + sql);
  }
  FStmt = stmt;
}

PSQLite3Stmt TSQLite3Statement::RequireStmt() const {
  NX_ASSERT(FStmt != nullptr, u"Statement is not prepared");
  return FStmt;
}

void TSQLite3Statement::RaiseError() const {
  NX_ASSERT(FDatabase != nullptr, u"Database must be assigned");
  throw ESQLite3Error(ConnectionMessage(FDatabase->FDb));
}

void TSQLite3Statement::Check(int AResult) const {
  if (AResult != SQLITE_OK) RaiseError();
}

// True means a row is ready for the Column methods, false that the statement has finished.
// RaiseError does not return, so no value is needed after it.
bool TSQLite3Statement::Step() {
  int rc = W::sqlite3_step(RequireStmt());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  RaiseError();
}

// Makes the statement ready to run again and keeps its bound values, which ClearBindings sets to
// NULL. After a failed Step the library repeats that error code here, so this raises as well.
void TSQLite3Statement::Reset() {
  if (FStmt) Check(W::sqlite3_reset(FStmt));
}

void TSQLite3Statement::ClearBindings() { Check(W::sqlite3_clear_bindings(RequireStmt())); }

// SQLite reports the largest parameter number, so with numbered parameters such as ?5 the count
// can exceed the parameters really written.
Integer TSQLite3Statement::ParamCount() { return W::sqlite3_bind_parameter_count(RequireStmt()); }

String TSQLite3Statement::ParamName(Integer AIndex) {
  return Utf8Text(W::sqlite3_bind_parameter_name(RequireStmt(), AIndex));
}

// Expects the full name with its prefix, such as ":id" or "@id".
Integer TSQLite3Statement::ParamIndex(const String& AName) {
  Integer r = W::sqlite3_bind_parameter_index(RequireStmt(), StringToUtf8(AName).c_str());
  if (r == 0) throw ESQLite3Error(Format(u"Unknown parameter name: %s", {AName}));
  return r;
}

// The named Bind methods take the bare name: "id" is looked up as ":id". A parameter with another
// prefix needs ParamIndex and a bind by number.
Integer TSQLite3Statement::NamedIndex(const String& AName) { return ParamIndex(u":" + AName); }

// Parameters count from 1, while columns count from 0. As with the other binds, the library
// refuses if the statement has been stepped and not reset.
void TSQLite3Statement::BindInteger(Integer AIndex, Integer AValue) {
  Check(W::sqlite3_bind_int(RequireStmt(), AIndex, AValue));
}
void TSQLite3Statement::BindInteger(const String& AName, Integer AValue) { BindInteger(NamedIndex(AName), AValue); }

void TSQLite3Statement::BindInt64(Integer AIndex, Int64 AValue) {
  Check(W::sqlite3_bind_int64(RequireStmt(), AIndex, AValue));
}
void TSQLite3Statement::BindInt64(const String& AName, Int64 AValue) { BindInt64(NamedIndex(AName), AValue); }

void TSQLite3Statement::BindDouble(Integer AIndex, double AValue) {
  Check(W::sqlite3_bind_double(RequireStmt(), AIndex, AValue));
}
void TSQLite3Statement::BindDouble(const String& AName, double AValue) { BindDouble(NamedIndex(AName), AValue); }

void TSQLite3Statement::BindNull(Integer AIndex) { Check(W::sqlite3_bind_null(RequireStmt(), AIndex)); }
void TSQLite3Statement::BindNull(const String& AName) { BindNull(NamedIndex(AName)); }

void TSQLite3Statement::BindText(Integer AIndex, const String& AValue) {
  PSQLite3Stmt stmt = RequireStmt();
  // The length is given in bytes, two for each character, and the library copies the text, so
  // AValue need not outlive the call.
  Check(W::sqlite3_bind_text16(stmt, AIndex, AValue.data(), ByteCount(AValue.size() * 2), SQLITE_TRANSIENT));
}
void TSQLite3Statement::BindText(const String& AName, const String& AValue) { BindText(NamedIndex(AName), AValue); }

void TSQLite3Statement::BindBytes(Integer AIndex, const void* AData, size_t ACount) {
  PSQLite3Stmt stmt = RequireStmt();
  // A null pointer would bind NULL; an empty value is an empty blob.
  const void* data = ACount > 0 ? AData : &kEmptyBlob;
  Check(W::sqlite3_bind_blob(stmt, AIndex, data, ByteCount(ACount), SQLITE_TRANSIENT));
}

// Binds the whole stream from its beginning, wherever it stands, and puts the position back
// afterwards, on failure too.
void TSQLite3Statement::BindBlob(Integer AIndex, TStream* AStream) {
  NX_ASSERT(AStream != nullptr, u"AStream must be assigned");
  Int64 position = AStream->Position();
  TBytes data;
  try {
    Int64 size = AStream->Size();
    // Checked before the buffer is sized, so an oversized stream fails without the memory being
    // requested.
    if (size > INT_MAX) throw ESQLite3Error(STooBig);
    data.resize(static_cast<size_t>(size));
    AStream->SetPosition(0);
    if (!data.empty()) AStream->ReadBuffer(data.data(), static_cast<NativeInt>(data.size()));
  } catch (...) {
    AStream->SetPosition(position);
    throw;
  }
  AStream->SetPosition(position);
  BindBytes(AIndex, data.data(), data.size());
}
void TSQLite3Statement::BindBlob(const String& AName, TStream* AStream) { BindBlob(NamedIndex(AName), AStream); }

// Stores the text as bytes of the system code page; ColumnAsBlob reads it back by the same code
// page. Characters which that page lacks do not survive.
void TSQLite3Statement::BindBlob(Integer AIndex, const String& AValue) {
  BindBlobAsAnsiString(AIndex, StringToCodePage(AValue, CP_ACP));
}
void TSQLite3Statement::BindBlob(const String& AName, const String& AValue) { BindBlob(NamedIndex(AName), AValue); }

// Stores two bytes for each character and no terminator. ColumnAsBlobWideString is the matching
// reader.
void TSQLite3Statement::BindBlobAsWideString(Integer AIndex, const String& AValue) {
  BindBytes(AIndex, AValue.data(), AValue.size() * 2);
}
void TSQLite3Statement::BindBlobAsWideString(const String& AName, const String& AValue) {
  BindBlobAsWideString(NamedIndex(AName), AValue);
}

void TSQLite3Statement::BindBlobAsAnsiString(Integer AIndex, const RawByteString& AValue) {
  BindBytes(AIndex, AValue.data(), AValue.size());
}
void TSQLite3Statement::BindBlobAsAnsiString(const String& AName, const RawByteString& AValue) {
  BindBlobAsAnsiString(NamedIndex(AName), AValue);
}

void TSQLite3Statement::BindBlobAsBytes(Integer AIndex, const TBytes& AValue) {
  BindBytes(AIndex, AValue.data(), AValue.size());
}
void TSQLite3Statement::BindBlobAsBytes(const String& AName, const TBytes& AValue) {
  BindBlobAsBytes(NamedIndex(AName), AValue);
}

// A clob is bound as a blob of UTF-16 bytes, not as SQLite text. Only the declared column type
// CLOB lets ColumnType tell it from other blobs when it is read.
void TSQLite3Statement::BindClob(Integer AIndex, const String& AValue) { BindBlobAsWideString(AIndex, AValue); }
void TSQLite3Statement::BindClob(const String& AName, const String& AValue) { BindBlobAsWideString(AName, AValue); }
void TSQLite3Statement::BindClobAsWideString(Integer AIndex, const String& AValue) {
  BindBlobAsWideString(AIndex, AValue);
}
void TSQLite3Statement::BindClobAsWideString(const String& AName, const String& AValue) {
  BindBlobAsWideString(AName, AValue);
}
void TSQLite3Statement::BindClobAsAnsiString(Integer AIndex, const RawByteString& AValue) {
  BindBlobAsAnsiString(AIndex, AValue);
}
void TSQLite3Statement::BindClobAsAnsiString(const String& AName, const RawByteString& AValue) {
  BindBlobAsAnsiString(AName, AValue);
}
void TSQLite3Statement::BindClobAsBytes(Integer AIndex, const TBytes& AValue) { BindBlobAsBytes(AIndex, AValue); }
void TSQLite3Statement::BindClobAsBytes(const String& AName, const TBytes& AValue) { BindBlobAsBytes(AName, AValue); }

Integer TSQLite3Statement::ColumnCount() { return W::sqlite3_column_count(RequireStmt()); }

String TSQLite3Statement::ColumnName(Integer AIndex) { return Utf16Z(W::sqlite3_column_name16(RequireStmt(), AIndex)); }

String TSQLite3Statement::ColumnDeclType(Integer AIndex) {
  return Utf16Z(W::sqlite3_column_decltype16(RequireStmt(), AIndex));
}

// Takes the first column whose name matches, ignoring case; -1 tells the caller there is none.
Integer TSQLite3Statement::ColumnIndex(const String& AName) {
  Integer count = ColumnCount();
  for (Integer i = 0; i < count; ++i)
    if (SameText(ColumnName(i), AName)) return i;
  return -1;
}

Integer TSQLite3Statement::ColumnAsInteger(Integer AIndex) { return W::sqlite3_column_int(RequireStmt(), AIndex); }
Integer TSQLite3Statement::ColumnAsInteger(const String& AName) { return ColumnAsInteger(ColumnIndex(AName)); }

Int64 TSQLite3Statement::ColumnAsInt64(Integer AIndex) { return W::sqlite3_column_int64(RequireStmt(), AIndex); }
Int64 TSQLite3Statement::ColumnAsInt64(const String& AName) { return ColumnAsInt64(ColumnIndex(AName)); }

double TSQLite3Statement::ColumnAsDouble(Integer AIndex) { return W::sqlite3_column_double(RequireStmt(), AIndex); }
double TSQLite3Statement::ColumnAsDouble(const String& AName) { return ColumnAsDouble(ColumnIndex(AName)); }

// A clob holds UTF-16 bytes in a blob, so it is read as such and not through SQLite's text
// conversion. A NULL value gives an empty text here, where the blob readers raise.
String TSQLite3Statement::ColumnAsText(Integer AIndex) {
  if (ColumnType(AIndex) == sqdtClob) return ColumnAsClob(AIndex);
  PSQLite3Stmt stmt = FStmt;
  // The text is fetched before its length: the first call converts the value to UTF-16, and the
  // count then fits that form.
  const void* p = W::sqlite3_column_text16(stmt, AIndex);
  int bytes = W::sqlite3_column_bytes16(stmt, AIndex);
  return p ? Utf16At(p, static_cast<size_t>(bytes)) : String();
}
String TSQLite3Statement::ColumnAsText(const String& AName) { return ColumnAsText(ColumnIndex(AName)); }

// The pointer belongs to the library and lasts only until the statement moves on or the value is
// converted, so callers copy the bytes at once. An empty blob gives null with a count of 0.
const void* TSQLite3Statement::BlobOf(Integer AIndex, int& ACount) {
  PSQLite3Stmt stmt = RequireStmt();
  // The type is asked first because reading a value in another form may convert it.
  if (W::sqlite3_column_type(stmt, AIndex) == SQLITE_NULL) throw ESQLite3Error(Format(u"Column %d is NULL", {AIndex}));
  const void* p = W::sqlite3_column_blob(stmt, AIndex);
  ACount = p ? W::sqlite3_column_bytes(stmt, AIndex) : 0;
  // The library gives no pointer for an empty blob, nor when it ran out of memory.
  if (!p && FDatabase && W::sqlite3_errcode(FDatabase->FDb) == SQLITE_NOMEM) RaiseError();
  return p;
}

void TSQLite3Statement::ColumnAsBlob(Integer AIndex, TStream* AStream) {
  NX_ASSERT(AStream != nullptr, u"AStream must be assigned");
  int count;
  const void* p = BlobOf(AIndex, count);
  if (count > 0) AStream->WriteBuffer(p, count);
}
void TSQLite3Statement::ColumnAsBlob(const String& AName, TStream* AStream) {
  ColumnAsBlob(ColumnIndex(AName), AStream);
}

String TSQLite3Statement::ColumnAsBlob(Integer AIndex) {
  return CodePageToString(ColumnAsBlobAnsiString(AIndex), CP_ACP);
}
String TSQLite3Statement::ColumnAsBlob(const String& AName) { return ColumnAsBlob(ColumnIndex(AName)); }

RawByteString TSQLite3Statement::ColumnAsBlobAnsiString(Integer AIndex) {
  int count;
  const void* p = BlobOf(AIndex, count);
  return count > 0 ? RawByteString(static_cast<const char*>(p), static_cast<size_t>(count)) : RawByteString();
}
RawByteString TSQLite3Statement::ColumnAsBlobAnsiString(const String& AName) {
  return ColumnAsBlobAnsiString(ColumnIndex(AName));
}

TBytes TSQLite3Statement::ColumnAsBlobBytes(Integer AIndex) {
  int count;
  const auto* p = static_cast<const uint8_t*>(BlobOf(AIndex, count));
  return count > 0 ? TBytes(p, p + count) : TBytes();
}
TBytes TSQLite3Statement::ColumnAsBlobBytes(const String& AName) { return ColumnAsBlobBytes(ColumnIndex(AName)); }

String TSQLite3Statement::ColumnAsBlobWideString(Integer AIndex) {
  int count;
  const void* p = BlobOf(AIndex, count);
  // Rounds up so that an odd byte count keeps its last byte: the three bytes 41 00 42 give (3 + 1)
  // / 2 = 2 characters, "AB", with the missing high byte taken as 0.
  String r((static_cast<size_t>(count) + 1) / 2, u'\0');
  if (count > 0) {
    // An odd last byte is the low byte of the last character (little-endian).
    TBytes bytes(r.size() * 2, 0);
    std::memcpy(bytes.data(), p, static_cast<size_t>(count));
    for (size_t i = 0; i < r.size(); ++i) r[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return r;
}
String TSQLite3Statement::ColumnAsBlobWideString(const String& AName) {
  return ColumnAsBlobWideString(ColumnIndex(AName));
}

String TSQLite3Statement::ColumnAsClob(Integer AIndex) { return ColumnAsBlobWideString(AIndex); }
String TSQLite3Statement::ColumnAsClob(const String& AName) { return ColumnAsBlobWideString(AName); }
String TSQLite3Statement::ColumnAsClobWideString(Integer AIndex) { return ColumnAsBlobWideString(AIndex); }
String TSQLite3Statement::ColumnAsClobWideString(const String& AName) { return ColumnAsBlobWideString(AName); }
RawByteString TSQLite3Statement::ColumnAsClobAnsiString(Integer AIndex) { return ColumnAsBlobAnsiString(AIndex); }
RawByteString TSQLite3Statement::ColumnAsClobAnsiString(const String& AName) { return ColumnAsBlobAnsiString(AName); }
TBytes TSQLite3Statement::ColumnAsClobBytes(Integer AIndex) { return ColumnAsBlobBytes(AIndex); }
TBytes TSQLite3Statement::ColumnAsClobBytes(const String& AName) { return ColumnAsBlobBytes(AName); }

// Reports how the value in the current row is stored, which may differ from row to row. Only for
// blobs does the declared type matter, to separate CLOB.
TSQLite3DataType TSQLite3Statement::ColumnType(Integer AIndex) {
  switch (W::sqlite3_column_type(RequireStmt(), AIndex)) {
    case SQLITE_INTEGER: return sqdtInteger;
    case SQLITE_FLOAT: return sqdtFloat;
    case SQLITE_TEXT: return sqdtText;
    case SQLITE_BLOB: return SameText(ColumnDeclType(AIndex), u"CLOB") ? sqdtClob : sqdtBlob;
    default: return sqdtNull;
  }
}

// Goes by the declaration alone, so it needs no current row. Lengths are not split off:
// VARCHAR(20) is found as text because it contains CHAR, while DECIMAL(10,2) matches nothing and
// ends in the assertion. An expression column has no declared type and gives sqdtNull.
TSQLite3DataType TSQLite3Statement::ColumnTypeFromDeclType(Integer AIndex) {
  String t = UpperCase(ColumnDeclType(AIndex));
  if (t == u"INTEGER" || t == u"INT") return sqdtInteger;
  if (t == u"INT64") return sqdtInt64;
  if (t == u"DOUBLE PRECISION" || t == u"DOUBLE" || t == u"FLOAT") return sqdtFloat;
  if (t == u"TEXT" || t.find(u"CHAR") != String::npos) return sqdtText;
  if (t == u"BLOB") return sqdtBlob;
  if (t == u"CLOB") return sqdtClob;
  if (t.empty() || t == u"NULL") return sqdtNull;
  AssertFailed(Format(u"Unknown declared type: %s", {t}), __FILE__, __LINE__);
}

// Copies the current row of AStmt into the parameters of the same name, so AStmt must stand on a
// row. This statement must be prepared, and reset if it has already run.
void TSQLite3Statement::BindSelectStatement(TSQLite3Statement* AStmt) {
  NX_ASSERT(AStmt != nullptr, u"Assertion failure");
  Integer count = ParamCount();
  for (Integer i = 1; i <= count; ++i) {
    String name = ParamName(i);
    // The first character is the prefix, so the parameter ":id" takes its value from the column
    // "id".
    Integer column = AStmt->ColumnIndex(name.empty() ? name : name.substr(1));
    // The stored type of the value picks the bind call, so the same column may be bound as an
    // integer for one row and as NULL for the next.
    switch (AStmt->ColumnType(column)) {
      case sqdtInteger:
      case sqdtInt64:
        // Integers are copied whole: the stored value may need 64 bits.
        BindInt64(i, AStmt->ColumnAsInt64(column));
        break;
      case sqdtFloat: BindDouble(i, AStmt->ColumnAsDouble(column)); break;
      case sqdtText: BindText(i, AStmt->ColumnAsText(column)); break;
      case sqdtBlob:
      case sqdtClob:
        // Bytes are copied as they are: through a text, bytes the code page lacks or an odd
        // last byte would change.
        BindBlobAsBytes(i, AStmt->ColumnAsBlobBytes(column));
        break;
      case sqdtNull: BindNull(i); break;
    }
  }
}
