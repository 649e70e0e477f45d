/*
 * Checks the XML rule functions directly on strings: names, white space, qualified names,
 * escaping, references and XPath numbers. Many tests walk a table of inputs and expected results
 * in one loop, so a new case is often just one more row. The tests share no state and can run in
 * any order. The functions report bad input in different ways, by a false result, an out flag, NaN
 * or an exception, and the checks follow the way of each.
 */
#include "nx/nrtl/base/uRtlXmlRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/writing/uRtlXmlStreamBuilder.h"

namespace {

TEST(XmlRules, NameTests) {
  struct Case {
    String s;
    // The flags are separate because the rules differ: the colon in "a:b" rules out only the
    // NCName, and "xml" or "XmL" is reserved only as a whole PI target, so "xml-stylesheet"
    // passes.
    bool name, ncname, piTarget;
  } cases[] = {
      {u"abc", true, true, true},
      {u"a:b", true, false, true},
      {u":a", true, false, true},
      {u"1a", false, false, false},
      {u"", false, false, false},
      {u"xml", true, true, false},
      {u"XmL", true, true, false},
      {u"xml-stylesheet", true, true, true},
      {u"a\u00B7b", true, true, true},
      {u"-a", false, false, false},
      {String(u"a") + char16_t(0xD800) + char16_t(0xDC00), true, true, true},
      {String(u"a") + char16_t(0xD800), false, true, false},   // unpaired high surrogate
      {String(1, char16_t(0xDC00)), false, true, false},  // lone low surrogate: no Name, but NCNames test units alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.s));
    EXPECT_EQ(IsXmlName(c.s), c.name);
    EXPECT_EQ(IsXmlPITarget(c.s), c.piTarget);
    EXPECT_EQ(IsXmlNCName(c.s), c.ncname);
  }
  // The quick test of ASCII names agrees with the character rules everywhere, also
  // where ASCII and other characters meet in one name.
  for (uint32_t c = 0; c < 0x10000; ++c) {
    // A lone surrogate is half a character, so it cannot be compared by character class; the table
    // above has rows for it.
    if (IsSurrogate(c)) continue;
    const char16_t u = static_cast<char16_t>(c);
    // ASSERT stops at the first mismatch, so one wrong range does not print thousands of failures.
    ASSERT_EQ(IsXmlName(String(1, u)), IsXmlNameStartChar(u)) << c;
    ASSERT_EQ(IsXmlName(String(u"a") + u), IsXmlNameChar(u)) << c;
    // U+00E9 before or after the tested unit keeps the name from being all ASCII, so both ways of
    // checking have to agree at the change-over.
    ASSERT_EQ(IsXmlName(String(u"\u00E9") + u + u"b"), IsXmlNameChar(u)) << c;
    ASSERT_EQ(IsXmlName(String(u"ab") + u + u"\u00E9"), IsXmlNameChar(u)) << c;
  }
  EXPECT_TRUE(IsXmlDefaultNamespaceDeclName(u"xmlns"));
  EXPECT_TRUE(IsXmlPrefixedNamespaceDeclName(u"xmlns:p"));
  EXPECT_FALSE(IsXmlPrefixedNamespaceDeclName(u"xmlns:"));
  EXPECT_TRUE(IsXmlCharRef(u"&#65;"));
  EXPECT_TRUE(IsXmlCharRef(u"&#x4a;"));
  // The hex marker must be a lower-case x, and at least one digit has to follow.
  EXPECT_FALSE(IsXmlCharRef(u"&#X41;"));
  EXPECT_FALSE(IsXmlCharRef(u"&#;"));
  EXPECT_TRUE(IsXmlPubidChars(u"-//W3C//DTD XHTML 1.0//EN"));
  EXPECT_FALSE(IsXmlPubidChars(u"a\"b"));
  EXPECT_TRUE(IsXmlSystemLiteral(u"a'b"));
  // A literal is enclosed in one kind of quote, so text holding both kinds cannot be one.
  EXPECT_FALSE(IsXmlSystemLiteral(u"a'b\"c"));
}

TEST(XmlRules, WhiteSpace) {
  EXPECT_EQ(NormalizeWhiteSpace(u"\tb  c\n"), u"b c");
  EXPECT_EQ(NormalizeWhiteSpace(u" \t\r\n "), u"");
  // A NUL ends the input, so the c behind it never reaches the result.
  EXPECT_EQ(NormalizeWhiteSpace(String(u"a b") + char16_t(0) + u"c"), u"a b");
  // Only spaces are trimmed and collapsed here; the tab between a and b stays.
  EXPECT_EQ(CollapseSpaces(u"  a\tb   c  "), u"a\tb c");
  EXPECT_EQ(TrimWhiteSpace(u"\r\n x y \t"), u"x y");
  bool failed = false;
  EXPECT_EQ(UnwrapParenthesized(u"  ( a|b ) ", failed), u"a|b");
  EXPECT_FALSE(failed);
  EXPECT_EQ(UnwrapParenthesized(u"(", failed), u"");
  EXPECT_TRUE(failed);
  UnwrapParenthesized(u"a|b)", failed);
  EXPECT_TRUE(failed);
}

TEST(XmlRules, SplitQualifiedName) {
  struct Case {
    String q;
    bool ok;
    String prefix, local;
  } cases[] = {{u"a:b", true, u"a", u"b"}, {u"abc", true, u"", u"abc"}, {u":b", false, u"", u""},
               {u"a:", false, u"", u""},   {u"a:b:c", false, u"", u""}, {u"1a", false, u"", u""}};
  for (const auto& c : cases) {
    // Starting from junk proves that a failed split empties both outputs instead of leaving the
    // caller's old values.
    String p = u"junk", l = u"junk";
    EXPECT_EQ(SplitQualifiedName(c.q, p, l), c.ok) << StringToUtf8(c.q);
    EXPECT_EQ(p, c.prefix);
    EXPECT_EQ(l, c.local);
  }
  EXPECT_EQ(PrefixOfQualifiedName(u"x:y"), u"x");
  EXPECT_EQ(LocalPartOfQualifiedName(u"x:y"), u"y");
  EXPECT_EQ(PrefixOfQualifiedName(u"y"), u"");
  // SplitQualifiedName returns false for a bad name, but these helpers throw: neither a prefix nor
  // a local part may start with a digit.
  EXPECT_THROW(PrefixOfQualifiedName(u"1:y"), EInvalid_Character_Err);
  EXPECT_THROW(LocalPartOfQualifiedName(u"x:1"), EInvalid_Character_Err);
}

TEST(XmlRules, Escaping) {
  EXPECT_EQ(EscapeQuotes(u"a\"b'c"), u"a&#34;b&#39;c");
  // A predefined reference is kept, so "&amp;" is not escaped twice, while the lone ampersand is.
  // In the next check "&foo;" is not predefined and loses its ampersand to "&amp;".
  EXPECT_EQ(EscapeMarkup(u"&amp; & <x> \"'"), u"&amp; &amp; &lt;x&gt; &quot;&apos;");
  EXPECT_EQ(EscapeMarkup(u"&lt;&foo;"), u"&lt;&amp;foo;");
  // The argument is the text after the ampersand. It counts only if the name and its semicolon are
  // complete; what follows them does not matter.
  EXPECT_TRUE(StartsWithPredefinedEntityTail(u"quot;x"));
  EXPECT_FALSE(StartsWithPredefinedEntityTail(u"quo"));
}

// The one escaping routine in its three uses: attribute values keep predefined entity
// references, text content escapes every ampersand and the carriage return, and the
// document API's delimiter escaping escapes every ampersand but not the carriage return.
TEST(XmlRules, EscapeMarkupCharsModes) {
  struct Case {
    const char* name;
    bool keepEntityRefs, escapeCarriageReturn;
    String expected;
  };
  // Between the three rows only "&amp;" and the carriage return come out differently. "&#65;" is
  // escaped in all of them, because keepEntityRefs covers predefined names and not character
  // references.
  const String input = u"&amp; &#65; a&b <\"'>\r\n\t";
  const Case cases[] = {
      {"attribute values", true, false, u"&amp; &amp;#65; a&amp;b &lt;&quot;&apos;&gt;\r\n\t"},
      {"text content", false, true, u"&amp;amp; &amp;#65; a&amp;b &lt;&quot;&apos;&gt;&#xD;\n\t"},
      {"delimiters", false, false, u"&amp;amp; &amp;#65; a&amp;b &lt;&quot;&apos;&gt;\r\n\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeMarkupChars(input, c.keepEntityRefs, c.escapeCarriageReturn), c.expected);
  }
  // These indexes tie each wrapper to a pair of flags, so the order of the rows matters.
  EXPECT_EQ(EscapeMarkup(input), cases[0].expected);
  EXPECT_EQ(EscapeXmlText(input), cases[1].expected);
  EXPECT_EQ(EscapeMarkupChars(u"", true, true), u"");
  // The writer's attribute values also keep character references as they stand; tab,
  // line feed and carriage return stay as they are.
  EXPECT_EQ(EscapeXmlAttributeValue(input), u"&amp; &#65; a&amp;b &lt;&quot;&apos;&gt;\r\n\t");
}

TEST(XmlRules, ResolveReferences) {
  EXPECT_EQ(ResolveReferences(u"&lt;&#x41;&#66;&gt;&amp;&apos;&quot;"), u"<AB>&'\"");
  // A reference that is well formed but unknown is no error and stays as written.
  EXPECT_EQ(ResolveReferences(u"a&undeclared;b"), u"a&undeclared;b");
  EXPECT_EQ(ResolveReferences(String(1, char16_t(0xFEFF)) + u"x"), String(1, char16_t(0xFEFF)) + u"x");
  // The surrogate messages depend on which half is found and what follows: a low one without its
  // high one, a high one at the end, or a high one before an ordinary character.
  struct Bad {
    String s;
    const char* message;
  } bad[] = {
      {u"&#xD800;", "&#xD800; is not a valid XmlCharRef value."},
      {u"a & b;", "String contains an invalid reference & b;."},
      {u"a &b", "String contains an '&' without a ';'."},
      {String(u"a") + char16_t(0xDC00), "String must not start with a UTF-16 low surrogate."},
      {String(u"a") + char16_t(0xD800), "String must not end with a UTF-16 high surrogate."},
      {String(u"a") + char16_t(0xD800) + u"b",
       "String contains an UTF-16 high surrogate without its corresponding low surrogate."},
      {String(u"a") + char16_t(1), "String contains an invalid character."},
  };
  for (const auto& b : bad) {
    try {
      ResolveReferences(b.s);
      // Reached only if nothing was thrown; the failure is recorded and the next row still runs.
      ADD_FAILURE() << b.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
  // the "invalid reference" message quotes the reference up to the semicolon
  try {
    ResolveReferences(u"x&#xZZ;");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "String contains an invalid reference &#xZZ;.");
  }
}

TEST(XmlRules, CharacterReferences) {
  EXPECT_EQ(CharRefToCodePoint(u"&#x10000;"), 0x10000u);
  // 0x10000 is the first code point that needs two units. Its offset is 0, so the pair is exactly
  // D800 and DC00.
  EXPECT_EQ(CharRefToString(u"&#x10000;"), String({char16_t(0xD800), char16_t(0xDC00)}));
  EXPECT_EQ(CharRefToString(u"&#65;"), u"A");
  EXPECT_THROW(CharRefToCodePoint(u"&#X41;"), EConvertError);
  // 0x110000 is one past the last code point. The long decimal below must be refused too, not
  // wrapped round to a value that looks valid.
  EXPECT_THROW(CharRefToCodePoint(u"&#x110000;"), EConvertError);
  EXPECT_THROW(CharRefToCodePoint(u"&#0;"), EConvertError);
  EXPECT_THROW(CharRefToCodePoint(u"&#99999999999999999999;"), EConvertError);
  // The digits are upper case without padding. Formatting does not check the value: 0 is written
  // here, though CharRefToCodePoint rejects it.
  EXPECT_EQ(CodePointToHexCharRef(255), u"&#xFF;");
  EXPECT_EQ(CodePointToHexCharRef(0), u"&#x0;");
  EXPECT_TRUE(IsXmlVersion1(u"1.0"));
  EXPECT_TRUE(IsXmlVersion1(u"1.1"));
  EXPECT_FALSE(IsXmlVersion1(u"2.0"));
  EXPECT_FALSE(IsXmlVersion1(u"1"));
}

TEST(XmlRules, XPathNumbers) {
  EXPECT_EQ(XPathRound(2.5), 3);
  // Ties go towards positive infinity, hence -2 and not -3.
  EXPECT_EQ(XPathRound(-2.5), -2);
  double r = XPathRound(-0.3);
  EXPECT_EQ(r, 0);
  // Zero and negative zero compare equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(r));
  // This value does not fit a signed 32-bit integer, so rounding through one would fail here.
  EXPECT_EQ(XPathRound(3000000000.4), 3000000000.0);
  EXPECT_TRUE(std::isnan(XPathRound(NAN)));
  EXPECT_TRUE(std::signbit(XPathRound(-0.0)));
  // The nearest integer, also where X + 0.5 is not a double: the largest number below
  // one half rounds down, and an integer beyond 2^52 stays itself.
  const struct {
    // Computing floor(x + 0.5) would fail here: 0.49999999999999994 + 0.5 becomes 1.0 as a double
    // and gives 1 instead of 0. For 4503599627370497, which is 2^52 + 1, the sum is a tie that
    // goes to the even neighbour ending in 498.
    double x, rounded;
  } nearest[] = {{0.49999999999999994, 0.0},          {-0.49999999999999994, -0.0},
                 {0.5, 1.0},                          {-0.5, -0.0},
                 {1.5, 2.0},                          {-1.5, -1.0},
                 {-0.5000000000000001, -1.0},         {4503599627370497.0, 4503599627370497.0},
                 {-4503599627370497.0, -4503599627370497.0}, {2251799813685248.5, 2251799813685249.0},
                 {1e300, 1e300}};
  for (const auto& c : nearest) {
    EXPECT_EQ(XPathRound(c.x), c.rounded) << std::setprecision(17) << c.x;
    EXPECT_EQ(std::signbit(XPathRound(c.x)), std::signbit(c.rounded)) << std::setprecision(17) << c.x;
  }

  struct Case {
    String s;
    // The accepted form is narrower than that of strtod: a plus sign or an exponent gives NaN.
    // White space is allowed around the number but not inside it.
    double v;  // NaN for "not a number"
  } cases[] = {{u"  12 ", 12}, {u"-.5", -0.5}, {u".5", 0.5}, {u"\t3.25\n", 3.25}, {u"1.", NAN}, {u"+1", NAN},
               {u"-", NAN},    {u"1 2", NAN},  {u"", NAN},   {u"1.2.3", NAN},      {u"1e3", NAN}};
  for (const auto& c : cases) {
    double v = XPathStringToNumber(c.s);
    // NaN is not equal to itself, so EXPECT_EQ cannot check these rows.
    if (std::isnan(c.v))
      EXPECT_TRUE(std::isnan(v)) << StringToUtf8(c.s);
    else
      EXPECT_EQ(v, c.v) << StringToUtf8(c.s);
  }
}

}  // namespace
