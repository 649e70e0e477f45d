// XML 1.0 (fifth edition) character and name tests and the engine's text helpers:
// white-space trimming and normalisation, qualified-name splitting, escaping for
// markup, reference resolution, character references, the version test and the
// XPath number conversions. All strings are UTF-16; positions count code units.
#pragma once

#include "platform/runtime/Types.h"

// ---------------------------------------------------------------------------
// Character and name tests (never raise).

inline bool IsXmlWhiteSpace(char16_t c) { return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA; }
// One code unit; surrogates count as characters.
inline bool IsXmlChar(char16_t c) { return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD); }
bool IsXmlNameStartChar(char16_t c);   // one code unit
bool IsXmlNameChar(char16_t c);        // one code unit
bool IsXmlHighSurrogate(char16_t c);
bool IsXmlLowSurrogate(char16_t c);
bool IsXmlName(StringView s);
// How many units from p on (at most n) are ASCII name characters, stopping at the first
// other unit; Start tells whether the first of them may begin a name. A name of these
// units alone, followed by none or by a unit that cannot be part of any name, is sound.
size_t XmlAsciiNameLength(const char16_t* p, size_t n, bool& Start);
bool IsXmlNCName(StringView s);
bool IsXmlPITarget(StringView s);
bool IsXmlDefaultNamespaceDeclName(StringView s);   // exactly "xmlns"
bool IsXmlPrefixedNamespaceDeclName(StringView s);  // "xmlns:" + NCName
bool IsXmlCharRef(StringView s);
bool IsXmlEntityRef(StringView s);
bool IsXmlPredefinedEntityName(StringView s);
bool IsXmlPubidChars(StringView s);       // every code unit a PubidChar (empty passes)
bool IsXmlSystemLiteral(StringView s);    // XML characters, not both quote kinds (empty passes)

// The namespace names that Namespaces in XML reserves for the prefixes xml and xmlns.
extern const String XML_NAMESPACE_URI;    // http://www.w3.org/XML/1998/namespace
extern const String XMLNS_NAMESPACE_URI;  // http://www.w3.org/2000/xmlns/

// ---------------------------------------------------------------------------
// Helpers.

String TrimWhiteSpace(StringView s);
String NormalizeWhiteSpace(StringView s);
String CollapseSpaces(StringView s);
String UnwrapParenthesized(StringView s, bool& failed);
bool SplitQualifiedName(StringView qualifiedName, String& prefix, String& localName);
String PrefixOfQualifiedName(StringView qualifiedName);     // EInvalid_Character_Err
String LocalPartOfQualifiedName(StringView qualifiedName);  // EInvalid_Character_Err
String EscapeQuotes(StringView s);
bool StartsWithPredefinedEntityTail(StringView textAtPosition);
// Quotation mark, apostrophe, less-than, greater-than and ampersand written as the
// references of the predefined entities: the one place that escapes markup characters.
// keepEntityRefs: an ampersand that begins a predefined entity reference ("&lt;", ...)
// stays as it is. escapeCarriageReturn: a carriage return becomes "&#xD;".
String EscapeMarkupChars(StringView s, bool keepEntityRefs, bool escapeCarriageReturn);
// The same appended to Out (which keeps its storage between calls).
void AppendEscapedMarkupChars(StringView s, bool keepEntityRefs, bool escapeCarriageReturn, String& Out);
// The reference c is written as by them ("&#xD;" for a carriage return); empty for any
// other character.
StringView MarkupCharReference(char16_t c);
// EscapeMarkupChars keeping predefined entity references (attribute values).
String EscapeMarkup(StringView s);
// The attribute literal that stands for the value s: an attribute keeps its literal as
// its node value, references included, so "&" and "<" become references, and so do
// tab, line feed and carriage return, which the literal's normalisation would turn
// into blanks ("&#x9;", "&#xA;", "&#xD;", as the serializer writes them). Everything
// else stays; the serializer escapes the quotes and ">" as it writes.
String AttributeLiteralOf(StringView s);
// Character references and (unless told otherwise) references to the five
// predefined entities replaced; other entity references stay. EConvertError.
String ResolveReferences(StringView s, bool resolvePredefined = true);
uint32_t CharRefToCodePoint(StringView charRef);  // EConvertError
String CharRefToString(StringView charRef);       // EConvertError
String CodePointToHexCharRef(uint32_t codePoint);
bool IsXmlVersion1(StringView version);
double XPathRound(double x);
double XPathStringToNumber(StringView s);
