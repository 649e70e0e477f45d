// The database the backend runs on and the names of its collations and character sets
// for each national variant.
//
// Database kinds: 0 Firebird (script section "IB"), 1 Oracle ("ORA"), 2 Microsoft SQL
// Server ("MS"). Collation kinds: 0 case-insensitive Unicode, 1 case-sensitive Unicode,
// 2 ANSI. Every failure here is an assertion failure "Assertion failure".
#pragma once

#include "nx/zud/runtime/iLocalization.h"
#include "platform/runtime/SysUtils.h"

constexpr Byte dkFirebird = 0;
constexpr Byte dkOracle = 1;
constexpr Byte dkMSSQL = 2;

// Scoped, so that it stands beside the parameter tree's compare kinds (uParams), which
// name a kind ckAnsi too.
enum class TNxCollationKind : Byte { ckUnicodeCaseInsensitive = 0, ckUnicodeCaseSensitive = 1, ckAnsi = 2 };

// The database kind of the process, fixed by the product line the module belongs to:
// Oracle for line 2, SQL Server for line 4, Firebird otherwise.
Byte CurrentDatabaseKind();

// The names by national kind. Each first replaces the kind by lkCzech when the root
// application context serves the client settings and "UseCzechCollate" is on.
class CFxDatabaseLocalization {
 public:
  using TKind = CFxLocalization::TKind;
  CFxDatabaseLocalization() = delete;

  static TKind EffectiveCollationKind(TKind AKind);

  static String FB_Ansi_Charset(TKind AKind);
  static String FB_Unicode_Charset(TKind AKind);
  static String FB_Ansi_Collation(TKind AKind);
  static String FB_Unicode_Collation_Case_Insensitive(TKind AKind);
  static String FB_Unicode_Collation_Case_Sensitive(TKind AKind);
  static String FB_Unicode_Collation_Locale(TKind AKind);
  static String MSSQL_Ansi_Collation(TKind AKind);
  static String MSSQL_Unicode_Collation_Case_Insensitive(TKind AKind);
  static String MSSQL_Unicode_Collation_Case_Sensitive(TKind AKind);
  static String ORA_Unicode_Collation_Case_Insensitive(TKind AKind);
  static String ORA_Unicode_Collation_Case_Sensitive(TKind AKind);
  static String ORA_NLS_SORT_SessionParameter(TKind AKind);
};

// "COLLATE <name>" for the collation kind on the database kind (empty for ANSI on
// Oracle).
String GetCollationClause(TNxCollationKind ACollationKind, Byte ADatabaseKind, CFxLocalization::TKind ANationalKind);

// The prefix of a quoted string literal compared with a column of the type code: "N"
// for the national types (11 to 13) on Oracle and SQL Server, else empty; a code above
// 13 fails an assertion.
String GetStringLiteralPrefix(Byte AColumnType);

// Values in SQL text. A value's text becomes SQL only through these: a literal is always
// closed where it was opened, whatever quotes the value holds.
// The dialect's string literal: APrefix (see NationalStringLiteralPrefix), then the text
// in single quotes with every quote doubled.
String SQLStringLiteral(StringView AText, const String& APrefix = String());
// The inside of a string literal: a doubled quote stays, a lone quote is doubled.
String SQLLiteralBody(StringView AText);
// The prefix of a literal compared with a national character column ("N" on Oracle and
// SQL Server, else empty).
String NationalStringLiteralPrefix();
