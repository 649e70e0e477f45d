/*
 * Turns a database kind, a collation kind and a national kind into SQL fragments: collation and
 * character set names, COLLATE clauses, literal prefixes and quoted text. The name functions made
 * by the macro share NameOf, which applies the client's Czech setting before it picks from a
 * three-name table. GetCollationClause takes the database kind from its caller, while
 * GetStringLiteralPrefix asks CurrentDatabaseKind, which settles its answer on the first call.
 */
#include "base/lib/Core/backend/commands/iDBTypes.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/runtime/iWexoSystem.h"

namespace {


using TNames = const char16_t* const[3];

// The kind's number is the index, so each table must keep the order of the TKind values. The range
// check comes after the replacement, so it tests the kind really used.
String NameOf(TNames& ANames, CFxLocalization::TKind AKind) {
  const CFxLocalization::TKind kind = CFxDatabaseLocalization::EffectiveCollationKind(AKind);
  NX_ASSERT(kind >= 0 && kind < 3, SAssertionFailure);
  return ANames[kind];
}

}  // namespace

Byte CurrentDatabaseKind() {
  // The static is set on the first call and then kept, so the product line must be settled before
  // anything asks.
  static const Byte kind = ZUDWexoSystem::IsActualSystem(2)   ? dkOracle
                           : ZUDWexoSystem::IsActualSystem(4) ? dkMSSQL
                                                              : dkFirebird;
  return kind;
}

CFxLocalization::TKind CFxDatabaseLocalization::EffectiveCollationKind(TKind AKind) {
  // The setting is looked up on each call, so a change shows in the next name requested. Without
  // the client settings the kind passes through unchanged.
  if (TIntfPtr<INxUlvexClientACe> client = TryGetExtension<INxUlvexClientACe>(RootAppContext()))
    if (client->GetUseCzechCollate()) return CFxLocalization::lkCzech;
  return AKind;
}

// For example, index 2 in FB_Ansi_Charset gives WIN1252, but WIN1250 while the Czech setting is
// on.
#define NX_DB_NAMES(Function, Czech, Slovak, Switzer)     \
  String CFxDatabaseLocalization::Function(TKind AKind) { \
    static TNames names = {Czech, Slovak, Switzer};       \
    return NameOf(names, AKind);                          \
  }

NX_DB_NAMES(FB_Ansi_Charset, u"WIN1250", u"WIN1250", u"WIN1252")
NX_DB_NAMES(FB_Unicode_Charset, u"UTF8", u"UTF8", u"UTF8")
NX_DB_NAMES(FB_Ansi_Collation, u"PXW_CSY", u"PXW_CSY", u"PXW_INTL850")
NX_DB_NAMES(FB_Unicode_Collation_Case_Insensitive, u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI")
NX_DB_NAMES(FB_Unicode_Collation_Case_Sensitive, u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS")
NX_DB_NAMES(FB_Unicode_Collation_Locale, u"cs_CZ", u"sk_SK", u"de_CH")
NX_DB_NAMES(MSSQL_Ansi_Collation, u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS")
NX_DB_NAMES(MSSQL_Unicode_Collation_Case_Insensitive, u"Czech_CI_AS", u"Slovak_CI_AS", u"Latin1_General_CI_AS")
NX_DB_NAMES(MSSQL_Unicode_Collation_Case_Sensitive, u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS")
NX_DB_NAMES(ORA_Unicode_Collation_Case_Insensitive, u"XCZECH_CI", u"XSLOVAK_CI", u"XGERMAN_CI")
NX_DB_NAMES(ORA_Unicode_Collation_Case_Sensitive, u"XCZECH", u"XSLOVAK", u"XGERMAN")
NX_DB_NAMES(ORA_NLS_SORT_SessionParameter, u"CZECH", u"SLOVAK", u"SWISS")

#undef NX_DB_NAMES

String GetCollationClause(TNxCollationKind ACollationKind, Byte ADatabaseKind, CFxLocalization::TKind ANationalKind) {
  using enum TNxCollationKind;
  using L = CFxDatabaseLocalization;
  // Both kinds are unsigned, so an upper bound is enough. The branches below rely on it: what is
  // left after the two Unicode tests is ANSI, and the default case is SQL Server.
  NX_ASSERT(ACollationKind <= ckAnsi && ADatabaseKind <= dkMSSQL, SAssertionFailure);
  switch (ADatabaseKind) {
    case dkFirebird:
      if (ACollationKind == ckUnicodeCaseInsensitive)
        return u"COLLATE " + L::FB_Unicode_Collation_Case_Insensitive(ANationalKind);
      if (ACollationKind == ckUnicodeCaseSensitive)
        return u"COLLATE " + L::FB_Unicode_Collation_Case_Sensitive(ANationalKind);
      return u"COLLATE " + L::FB_Ansi_Collation(ANationalKind);
    case dkOracle:
      if (ACollationKind == ckUnicodeCaseInsensitive)
        return u"COLLATE " + L::ORA_Unicode_Collation_Case_Insensitive(ANationalKind);
      if (ACollationKind == ckUnicodeCaseSensitive)
        return u"COLLATE " + L::ORA_Unicode_Collation_Case_Sensitive(ANationalKind);
      return String();
    default:
      if (ACollationKind == ckUnicodeCaseInsensitive)
        return u"COLLATE " + L::MSSQL_Unicode_Collation_Case_Insensitive(ANationalKind);
      if (ACollationKind == ckUnicodeCaseSensitive)
        return u"COLLATE " + L::MSSQL_Unicode_Collation_Case_Sensitive(ANationalKind);
      return u"COLLATE " + L::MSSQL_Ansi_Collation(ANationalKind);
  }
}

String GetStringLiteralPrefix(Byte AColumnType) {
  // Codes up to 10 leave before the database kind is asked for.
  if (AColumnType <= 10) return String();
  NX_ASSERT(AColumnType <= 13, SAssertionFailure);
  const Byte kind = CurrentDatabaseKind();
  if (kind == dkOracle || kind == dkMSSQL) return u"N";
  // A new database kind stops here until its prefix is decided.
  NX_ASSERT(kind == dkFirebird, SAssertionFailure);
  return String();
}

// Quotes are taken in pairs from the left: O'Neil becomes O''Neil, O''Neil stays, and three quotes
// in a row become four. Running the result through again changes nothing.
String SQLLiteralBody(StringView AText) {
  String result;
  result.reserve(AText.size() + 2);
  for (size_t i = 0; i < AText.size(); ++i) {
    result += AText[i];
    if (AText[i] != u'\'') continue;
    if (i + 1 < AText.size() && AText[i + 1] == u'\'') ++i;  // a doubled quote stays doubled
    result += u'\'';
  }
  return result;
}

// Unlike SQLLiteralBody, this treats the text as raw: two adjacent quotes become four. O'Neil with
// prefix N gives N'O''Neil'. The prefix is copied as it stands.
String SQLStringLiteral(StringView AText, const String& APrefix) {
  String result = APrefix + u"'";
  for (char16_t c : AText) {
    result += c;
    if (c == u'\'') result += u'\'';
  }
  return result + u"'";
}

String NationalStringLiteralPrefix() {
  // The lowest code past the early return in GetStringLiteralPrefix, so the result depends on the
  // database kind alone.
  constexpr Byte cNationalCharColumnType = 11;
  return GetStringLiteralPrefix(cNationalCharColumnType);
}
