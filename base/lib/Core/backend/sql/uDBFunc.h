// The SQL script preprocessor: a script written once, with sections per database
// ("#ALL", "#IB", "#ORA", "#MS", "#ORAMS" on lines of their own) and macros for
// collations ("#COLLATION", "#COLLATION_CS", ...) and national character types
// ("#NVARCHAR", "#NCHAR"), is turned into the dialect of a database kind (iDBTypes).
// Replacements ignore the case of letters and need no word boundaries.
#pragma once

#include "base/lib/Core/backend/commands/iDBTypes.h"

// The collation macros replaced for the database kind and national kind; the first
// form for CurrentDatabaseKind and the build's national kind.
String ReplaceCollationMacros(const String& AText);
String ReplaceCollationMacros(const String& AText, Byte ADatabaseKind, CFxLocalization::TKind ANationalKind);

// The lines of the sections open for the database kind, joined by CR LF (empty lines
// dropped, Oracle's line conversions applied), then the collation and national type
// macros replaced for CurrentDatabaseKind. ASetTerm encloses an Oracle procedure call
// in "#SET TERM" lines.
String PrepareSQLScript(const String& AScript, bool ASetTerm);
String PrepareSQLScript(Byte ADatabaseKind, const String& AScript, bool ASetTerm);
