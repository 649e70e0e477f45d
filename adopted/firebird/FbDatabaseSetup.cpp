// What every database of the framework holds from its creation on.
#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/commands/iDBTypes.h"

// Create leaves ADb attached with no transaction open, so each ExecSQL below runs and commits in a
// transaction of its own. A failure part way raises and leaves the new database in place with the
// objects made so far.
void FbCreateDatabase(TFbDatabase& ADb, const TFbConnectParams& AParams) {
  ADb.Create(AParams);
  // The locale is one of the fixed names of the localization table, never outside input.
  const String locale = CFxDatabaseLocalization::FB_Unicode_Collation_Locale(CFxLocalization::Kind());
  const String charset = CFxDatabaseLocalization::FB_Unicode_Charset(CFxLocalization::Kind());
  ADb.ExecSQL(u"CREATE COLLATION " +
              CFxDatabaseLocalization::FB_Unicode_Collation_Case_Insensitive(CFxLocalization::Kind()) + u" FOR " +
              charset + u" FROM UNICODE CASE INSENSITIVE 'LOCALE=" + locale + u"'");
  ADb.ExecSQL(u"CREATE COLLATION " +
              CFxDatabaseLocalization::FB_Unicode_Collation_Case_Sensitive(CFxLocalization::Kind()) + u" FOR " +
              charset + u" FROM UNICODE 'LOCALE=" + locale + u"'");
  ADb.ExecSQL(u"CREATE SEQUENCE NX_OID");
}

String FbCreateOID(TFbDatabase& ADb) {
  TFbStatement stmt(&ADb, u"SELECT NEXT VALUE FOR NX_OID FROM RDB$DATABASE");
  stmt.Execute();
  if (!stmt.Fetch()) throw EFirebirdError(u"The generator of object ids gave no value.");
  UInt64 n = UInt64(stmt.ColumnAsInt64(0));
  stmt.CloseCursor();
  String digits(9, u'0');
  // The places are filled from the right, lowest first: 37 puts "1" at index 8, then 37 / 36 = 1
  // puts "1" at index 7, so the id is "~000000011".
  for (int i = 8; i >= 0 && n > 0; --i, n /= 36) digits[size_t(i)] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
  if (n > 0) throw EFirebirdError(u"The generator of object ids ran past nine base-36 places.");
  return u"~" + digits;
}
