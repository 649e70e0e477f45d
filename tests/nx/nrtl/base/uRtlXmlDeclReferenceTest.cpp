// The pre-read of the XML or text declaration compared with a reference written from its
// rules, over many random declarations, sound and broken (fixed seed; the seed and the
// text are printed on a mismatch).
#include <gtest/gtest.h>

#include <random>

#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The defaults are the result for a text without a declaration: version "1.0", nothing else
// specified, and reading from the start.
struct RefDecl {
  TDomXMLDeclType type = DT_UNSPECIFIED;
  bool malformed = false;
  String version = u"1.0", encoding;
  TDomStandalone standalone = STANDALONE_UNSPECIFIED;
  size_t rest = 0;  // where reading starts
};

RefDecl RefPreRead(const String& s) {
  RefDecl d;
  // The prefix is matched case-sensitively, so "<?XML" counts as no declaration rather than a
  // broken one.
  if (s.compare(0, 5, u"<?xml") != 0) return d;
  d.type = DT_XML_OR_TEXT_DECLARATION;
  size_t i = 5;
  // Past the end this yields zero, which equals none of the expected characters, so the checks
  // below fail at the end of the text without bounds tests of their own.
  auto at = [&](size_t k) -> char16_t { return k < s.size() ? s[k] : char16_t(0); };
  auto white = [](char16_t c) { return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA; };
  // Tells whether whitespace stood before the next keyword. skip only ever sets it, so it has to
  // be cleared before each skip whose result matters.
  bool skipped = false;
  auto skip = [&] {
    while (white(at(i))) {
      ++i;
      skipped = true;
    }
  };
  // Keeps the type and the values read so far and resets only the reading position: a sound
  // version stays in the result when the encoding after it is broken.
  auto fail = [&] {
    d.malformed = true;
    d.rest = 0;
    return d;
  };
  // On a mismatch the position stays at the offending character; that does no harm, as the callers
  // then give up.
  auto word = [&](const char16_t* w) {
    for (; *w; ++w, ++i)
      if (at(i) != *w) return false;
    return true;
  };
  // Name = value: the keyword's first letter is already known to be there.
  auto value = [&](const char16_t* rest, bool (*first)(char16_t), bool (*more)(char16_t), String& out) {
    ++i;
    if (!word(rest)) return false;
    skip();
    if (at(i) != u'=') return false;
    ++i;
    skip();
    char16_t q = at(i);
    if (q != u'"' && q != u'\'') return false;
    ++i;
    String v;
    // At least one character is required, so an empty value fails. The encoding "9x" fails too,
    // since it must begin with a letter, while the version "..." passes.
    if (!first(at(i))) return false;
    v += at(i++);
    while (more(at(i))) v += at(i++);
    if (at(i) != q) return false;
    ++i;
    // Stored only after the closing quote has matched, so a half-read value does not reach the
    // result.
    out = v;
    return true;
  };
  auto versionChar = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  auto encChar = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
  };
  skipped = false;
  skip();
  bool hasVersion = at(i) == u'v';
  if (hasVersion) {
    if (!skipped) return fail();
    skipped = false;
    String v;
    if (!value(u"ersion", versionChar, versionChar, v)) return fail();
    d.version = v;
    skipped = false;
    skip();
  } else {
    // The type follows from the parts present: an encoding alone means a text declaration, a
    // version alone an XML declaration, and both without standalone leave it open. For "<?xml-a"
    // this type is set before the missing encoding makes the declaration fail, and the result
    // keeps it.
    d.type = DT_TEXT_DECLARATION;
  }
  if (at(i) == u'e') {
    if (!skipped) return fail();
    skipped = false;
    String v;
    if (!value(u"ncoding", letter, encChar, v)) return fail();
    d.encoding = v;
    skipped = false;
    skip();
  } else {
    if (!hasVersion) return fail();
    d.type = DT_XML_DECLARATION;
  }
  if (at(i) == u's') {
    if (!skipped) return fail();
    skipped = false;
    // Standalone is allowed only after a version, even when an encoding is present.
    if (!hasVersion) return fail();
    ++i;
    if (!word(u"tandalone")) return fail();
    d.type = DT_XML_DECLARATION;  // once the keyword is read (the rules leave the moment open)
    skip();
    if (at(i) != u'=') return fail();
    ++i;
    skip();
    char16_t q = at(i);
    if (q != u'"' && q != u'\'') return fail();
    ++i;
    // Held back until the closing quote matches, so a mismatch leaves standalone unspecified.
    TDomStandalone sa;
    if (at(i) == u'y') {
      if (!word(u"yes")) return fail();
      sa = STANDALONE_YES;
    } else if (at(i) == u'n') {
      if (!word(u"no")) return fail();
      sa = STANDALONE_NO;
    } else {
      return fail();
    }
    if (at(i) != q) return fail();
    ++i;
    d.standalone = sa;
    skipped = false;
    skip();
  }
  // The two characters must be adjacent; "? >" is malformed. Leftover text after the last value
  // fails here as well.
  if (!word(u"?>")) return fail();
  d.rest = i;
  return d;
}

TEST(XmlDeclReference, RandomDeclarationsPreReadAsTheRulesSay) {
  constexpr uint32_t kSeed = 0x6131;
  std::mt19937 rng(kSeed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // Repeating an entry in the list raises its chance, which keeps sound declarations frequent
  // among the broken ones.
  auto pick = [&](std::initializer_list<const char16_t*> l) { return String(l.begin()[below(l.size())]); };
  for (int round = 0; round < 20000; ++round) {
    auto ws = [&] { return pick({u"", u" ", u" ", u"\t", u"\r\n", u"  "}); };
    auto q = [&] { return pick({u"\"", u"'", u"\"", u"'", u"`", u""}); };
    String t = pick({u"<?xml", u"<?xml", u"<?xml", u"<?xm", u"<?XML", u"<?xml-a", u"<?xml:"});
    if (below(4)) {
      // Seven times in eight the closing quote equals the opening one; otherwise it is drawn anew
      // and may differ or be missing.
      String o = q(), c = below(8) ? o : q();
      t += ws() + pick({u"version", u"version", u"versio", u"Version"}) + ws() + pick({u"=", u"=", u""}) + ws() +
           o + pick({u"1.0", u"1.1", u"", u"1.x", u"2", u"..."}) + c;
    }
    if (below(3)) {
      String o = q(), c = below(8) ? o : q();
      t += ws() + pick({u"encoding", u"encoding", u"encodin", u"Encoding"}) + ws() + pick({u"=", u"=", u""}) + ws() +
           o + pick({u"UTF-8", u"x-y_z.1", u"", u"9x", u"a b", u"ISO-8859-2", u"\u00E1"}) + c;
    }
    if (below(3)) {
      String o = q(), c = below(8) ? o : q();
      t += ws() + pick({u"standalone", u"standalone", u"standalon"}) + ws() + pick({u"=", u"=", u""}) + ws() + o +
           pick({u"yes", u"no", u"Yes", u"maybe", u"ye", u""}) + c;
    }
    // The Z marks the first character after a sound declaration.
    t += ws() + pick({u"?>", u"?>", u"?>", u"? >", u">", u"", u"?"}) + u"Z";
    RefDecl want = RefPreRead(t);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << " round " << round << " text " << StringToUtf8(t));
    TXmlInputSource s(t, String(), String(), 4096, true);
    ASSERT_EQ(s.HasMalformedDecl(), want.malformed);
    ASSERT_EQ(s.DeclType(), want.type);
    ASSERT_EQ(StringToUtf8(s.XmlVersion()), StringToUtf8(want.version));
    ASSERT_EQ(StringToUtf8(s.XmlEncoding()), StringToUtf8(want.encoding));
    ASSERT_EQ(s.XmlStandalone(), want.standalone);
    s.Next();
    // Reading must start at the Z after a sound declaration, and at the opening "<" when the
    // declaration is malformed or absent, since rest is then 0.
    char16_t first = want.rest < t.size() ? t[want.rest] : char16_t(0);
    if (first == u'\r') first = u'\n';
    if (first) ASSERT_EQ(s.CurrentChar(), uint32_t(first));
  }
}

}  // namespace
