// Locale-aware comparison and case mapping of the platform, over ICU.
//
// The framework compares texts by the user's locale; this build pins that locale to
// Slovak ("sk"), whatever the process locale is. The invariant locale is ICU's root
// collation. Comparisons are "string sort": hyphen and apostrophe are ordinary
// symbols that sort before letters and digits.
#pragma once

#include "platform/runtime/Types.h"

// Whole-string collation compare: -1, 0 or 1; -2 when the collator is not available.
// AIgnoreCase ignores case only (accents still count); AUseLocale selects the Slovak
// collation, otherwise the invariant one.
Integer CollateStrings(StringView s1, StringView s2, bool ignoreCase, bool useLocale);
// The collation sort key of s for the same collator: comparing two keys bytewise (as
// zero-terminated byte strings) orders exactly as CollateStrings orders the texts.
// False when the collator is not available.
bool CollationSortKey(StringView s, bool ignoreCase, bool useLocale, std::string& key);

// The user-locale comparisons of the platform's string routines (-1, 0, 1).
Integer AnsiCompareStr(StringView s1, StringView s2);
Integer AnsiCompareText(StringView s1, StringView s2);
bool AnsiSameText(StringView s1, StringView s2);

// Full Unicode simple case mapping, one code unit for one: the length never changes.
String AnsiUpperCase(StringView s);
String AnsiLowerCase(StringView s);
