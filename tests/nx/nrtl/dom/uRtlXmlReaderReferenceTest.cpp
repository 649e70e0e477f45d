// Random documents through the real reader: the bytes of each (in one of several
// encodings, with line ends of every kind, references, CDATA sections, comments and deep
// nesting) are parsed from a stream, and every element's name, attribute values and text
// are compared with what XML 1.0 says they are, worked out while the document was made.
// Fixed seed; the seed, the round and the document are printed on a mismatch.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/dom/uRtlDomNodes.h"

namespace {

struct Expected {
  String name;
  std::vector<std::pair<String, String>> attrs;  // name, normalized value
  String text;                                   // all text below the element
  std::vector<Expected> children;
};

void AppendCodePoint(String& s, uint32_t cp) {
  if (cp > 0xFFFF) {
    cp -= 0x10000;
    s += char16_t(0xD800 + (cp >> 10));
    s += char16_t(0xDC00 + (cp & 0x3FF));
  } else {
    s += char16_t(cp);
  }
}

struct DocGen {
  std::mt19937 rng;
  bool latin1 = false;  // only characters an ISO-8859-1 document can carry
  explicit DocGen(uint32_t seed) : rng(seed) {}
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

  String Name() {
    static const char16_t* names[] = {u"a", u"b:c", u"_x", u"\u00E1\u010D", u"z-9.y", u"A\u00B7"};
    String n = names[Below(latin1 ? 3 : 6)];
    return n + String(1, char16_t(u'a' + Below(3)));
  }
  // A plain character allowed in text and attribute values: the expected value gets it as
  // XML reads it (line ends as a line feed, in attributes white space as a space).
  uint32_t PlainChar() {
    static const uint32_t pool[] = {u'x', u'Y', u'1', u' ', u'\t', u'>', u'\'', u'"',
                                    0xE1, 0xFF, 0x10D, 0x20AC, 0xFFFD, 0x10000, 0x10FFFF, 0xA0};
    for (;;) {
      uint32_t c = pool[Below(16)];
      if (!latin1 || c <= 0xFF) return c;
    }
  }
  // One piece of content; lit gets the text as written, val what it stands for.
  void Piece(String& lit, String& val, bool attr, char16_t quote) {
    switch (Below(9)) {
      case 0: lit += u"&lt;"; val += u'<'; break;
      case 1: lit += u"&amp;"; val += u'&'; break;
      case 2: lit += u"&quot;&apos;&gt;"; val += u"\"'>"; break;
      case 3: {  // a character reference, decimal or hexadecimal, to any allowed character
        static const uint32_t cps[] = {0x9, 0xA, 0xD, 0x20, 0x3C, 0x26, 0x10000, 0x10FFFF, 0xFFFD, 0xD7FF, 0xE000};
        uint32_t cp = cps[Below(11)];
        std::ostringstream o;
        if (Below(2)) o << "&#x" << std::hex << std::uppercase << cp << ";";
        else o << "&#" << cp << ";";
        lit += Utf8ToString(o.str());
        AppendCodePoint(val, cp);
        break;
      }
      case 4: lit += u"\r\n"; val += attr ? u" " : u"\n"; break;
      case 5: lit += u"\rx"; val += attr ? u" x" : u"\nx"; break;  // a lone CR (never before a LF)
      case 6: lit += u"\n"; val += attr ? u" " : u"\n"; break;
      default: {
        uint32_t c = PlainChar();
        if (attr && c == quote) c = u'x';
        String one;
        AppendCodePoint(one, c);
        lit += one;
        val += (attr && (c == u'\t')) ? String(u" ") : one;
      }
    }
  }

  Expected Element(String& out, int depth) {
    Expected e;
    e.name = Name();
    out += u"<" + e.name;
    size_t nattr = Below(4);
    for (size_t i = 0; i < nattr; ++i) {
      String an = u"t" + String(1, char16_t(u'0' + i));
      char16_t q = Below(2) ? u'"' : u'\'';
      String lit, val;
      size_t n = Below(6);
      for (size_t k = 0; k < n; ++k) Piece(lit, val, true, q);
      static const char16_t* gaps[] = {u" ", u"\t", u"\r\n", u"\n  "};
      out += gaps[Below(4)] + an + (Below(2) ? u"=" : u" = ") + String(1, q) + lit + String(1, q);
      e.attrs.emplace_back(an, val);
    }
    if (depth > 60 || Below(5) == 0) {
      out += Below(2) ? u"/>" : u"></" + e.name + u">";
      return e;
    }
    out += u">";
    size_t nkids = Below(5);
    for (size_t k = 0; k < nkids; ++k) {
      switch (Below(5)) {
        case 0: {
          Expected c = Element(out, depth + 1);
          e.text += c.text;
          e.children.push_back(std::move(c));
          break;
        }
        case 1: {  // a CDATA section: markup characters and line ends read as text
          String lit = u"<&]>\r\n]]", val = u"<&]>\n]]";
          out += u"<![CDATA[" + lit + u"]]>";
          e.text += val;
          break;
        }
        case 2: out += u"<!-- a - b \r\n -->"; break;
        default: {
          String lit, val;
          size_t n = 1 + Below(6);
          for (size_t i = 0; i < n; ++i) Piece(lit, val, false, 0);
          out += lit;
          e.text += val;
        }
      }
    }
    out += u"</" + e.name + u" >";
    return e;
  }
};

std::string Encode(const String& s, int encoding) {
  std::string b;
  switch (encoding) {
    case 0: return StringToUtf8(s);
    case 1:  // UTF-16LE with its mark
      b = "\xFF\xFE";
      for (char16_t c : s) { b += char(c & 0xFF); b += char(c >> 8); }
      return b;
    case 2:  // UTF-16BE with its mark
      b = "\xFE\xFF";
      for (char16_t c : s) { b += char(c >> 8); b += char(c & 0xFF); }
      return b;
    case 3:  // UTF-8 with its mark
      return "\xEF\xBB\xBF" + StringToUtf8(s);
    default:  // ISO-8859-1, one byte a character
      for (char16_t c : s) b += char(c);
      return b;
  }
}

void Compare(const Expected& want, TDomElement* got, const std::string& where) {
  ASSERT_NE(got, nullptr) << where;
  ASSERT_EQ(StringToUtf8(got->NodeName()), StringToUtf8(want.name)) << where;
  ASSERT_EQ(got->Attributes()->Length(), int(want.attrs.size())) << where;
  for (const auto& [n, v] : want.attrs) {
    ASSERT_TRUE(got->HasAttribute(n)) << where;
    ASSERT_EQ(got->GetAttributeNormalizedValue(n), v) << where << " attribute " << StringToUtf8(n);
  }
  ASSERT_EQ(got->TextContent(), want.text) << where << " element " << StringToUtf8(want.name);
  size_t i = 0;
  for (TDomNode* c = got->FirstChild(); c; c = c->NextSibling()) {
    if (c->NodeType() != ntElement_Node) continue;
    ASSERT_LT(i, want.children.size()) << where;
    Compare(want.children[i++], static_cast<TDomElement*>(c), where);
  }
  ASSERT_EQ(i, want.children.size()) << where;
}

TEST(XmlReaderReference, RandomDocumentsReadAsXmlSays) {
  constexpr uint32_t kSeed = 0x6132;
  DocGen g(kSeed);
  static const char* declared[] = {"UTF-8", "UTF-16", "UTF-16", "UTF-8", "ISO-8859-1"};
  for (int round = 0; round < 1500; ++round) {
    int enc = int(g.Below(5));
    g.latin1 = enc == 4;
    String body;
    Expected root = g.Element(body, 0);
    String doc;
    if (enc == 4 || g.Below(2))
      doc = u"<?xml version=\"1.0\" encoding=\"" + Utf8ToString(declared[enc]) + u"\"?>\r\n";
    doc += u"<!-- lead -->" + body + u"\n";
    std::string bytes = Encode(doc, enc);
    std::string where = "seed " + std::to_string(kSeed) + " round " + std::to_string(round) + " encoding " +
                        std::to_string(enc) + " document " + StringToUtf8(doc);
    RecordingImpl r;
    // The predefined entities read as their characters (kept as reference nodes, they
    // would be nodes without children).
    TXmlToDomParser parser(nullptr);
    parser.SetKeepEntityRefs(false);
    std::unique_ptr<TDomDocument> d(ParseBytes(r, bytes, &parser, round % 3 == 0 ? 1024 : 4096));
    ASSERT_TRUE(d) << where << " errors " << Names(r);
    ASSERT_TRUE(r.errors.empty()) << where << " errors " << Names(r);
    Compare(root, d->DocumentElement(), where);
    if (HasFatalFailure()) return;
  }
}

}  // namespace


