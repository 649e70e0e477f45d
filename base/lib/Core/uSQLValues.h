// Values in SQL text. A value's text becomes SQL only through these: a literal is always
// closed where it was opened, whatever quotes the value holds. (A unit of its own, beside
// the dialect units: iDBTypes and the parameter unit both name a constant ckAnsi.)
#pragma once

#include "platform/SysUtils.h"

// The dialect's string literal: APrefix (see NationalStringLiteralPrefix), then the text
// in single quotes with every quote doubled.
String SQLStringLiteral(StringView AText, const String& APrefix = String());
// The inside of a string literal: a doubled quote stays, a lone quote is doubled.
String SQLLiteralBody(StringView AText);
// The prefix of a literal compared with a national character column ("N" on Oracle and
// SQL Server, else empty).
String NationalStringLiteralPrefix();
