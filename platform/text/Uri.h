// URI-reference tests and relative reference resolution (RFC 3986), as the XML
// rules of the platform offer them.
#pragma once

#include "platform/runtime/Types.h"

// True when s has a scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
bool UriHasScheme(StringView s);
// True when s is an absolute URI: a scheme followed by a non-empty rest.
bool IsAbsoluteUri(StringView s);
// True when s is a URI reference: no white space, no control characters, no
// characters outside the URI repertoire except percent-escapes and non-ASCII text,
// at most one "#", and a colon before the first "/", "?" or "#" only after a scheme.
bool IsUriReference(StringView s);
// Resolves reference against base (RFC 3986, section 5.2). The result is empty when
// either string is not a URI reference or neither of them has a scheme.
String ResolveRelativeUri(StringView base, StringView reference);
