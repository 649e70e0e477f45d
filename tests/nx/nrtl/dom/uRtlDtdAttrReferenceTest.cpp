// Attribute values of every declared type, normalised and checked by the validation
// agent, compared with a reference written from the normalisation and type rules: literal
// white space becomes a space, character references their character, internal entities
// their expanded text; tokenized types collapse spaces; then Name, Names, Nmtoken,
// Nmtokens, enumeration and ID rules. Random literals (fixed seed; the seed and the
// document are printed on a mismatch).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/dom/uRtlDtdValidationAgent.h"

namespace {

bool RefNameStart(char16_t c) {
  return c == u':' || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF);
}
bool RefNameChar(char16_t c) {
  return RefNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7;
}
bool IsDtdAttrRefName(const String& s) {
  if (s.empty() || !RefNameStart(s[0])) return false;
  for (char16_t c : s)
    if (!RefNameChar(c)) return false;
  return true;
}
bool RefNmtoken(const String& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!RefNameChar(c)) return false;
  return true;
}
// Pieces separated by exactly one space, each passing the test.
bool RefList(const String& s, bool (*one)(const String&)) {
  if (s.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t sp = s.find(u' ', start);
    if (!one(s.substr(start, sp == String::npos ? String::npos : sp - start))) return false;
    if (sp == String::npos) return true;
    start = sp + 1;
  }
}
String Collapse(const String& s) {
  String out;
  bool pending = false;
  for (char16_t c : s) {
    if (c == u' ') {
      pending = !out.empty();
      continue;
    }
    if (pending) out += u' ';
    pending = false;
    out += c;
  }
  return out;
}

TEST(DtdAttrReference, RandomValuesOfEveryTypeNormaliseAndCheckAsTheRulesSay) {
  constexpr uint32_t kSeed = 0x6118;
  std::mt19937 rng(kSeed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // The entity sp stands for " x ", tab for a character reference to a tab, nested for a
  // reference to sp inside more text.
  const std::string dtd =
      "<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT a EMPTY>"
      "<!ENTITY sp ' x '><!ENTITY tab '&#38;#9;'><!ENTITY nested 'y&sp;z'>"
      "<!ATTLIST a c CDATA #IMPLIED t NMTOKENS #IMPLIED n NMTOKEN #IMPLIED i ID #IMPLIED"
      " f IDREFS #IMPLIED e (x|y|z-1) #IMPLIED>]>";
  struct Piece {
    const char* lit;
    const char16_t* val;  // before collapsing
  };
  const Piece pieces[] = {{"x", u"x"},       {"y", u"y"},         {"z-1", u"z-1"},       {" ", u" "},
                          {"\t", u" "},      {"\r\n", u" "},      {"\n", u" "},          {"&#9;", u"\t"},
                          {"&#x20;", u" "},  {"&#xA0;", u"\u00A0"}, {"&amp;", u"&"},      {"&lt;", u"<"},
                          {"&sp;", u" x "},  {"&tab;", u"\t"},    {"&nested;", u"y x z"}, {"1a", u"1a"},
                          {"\xC3\xA1", u"\u00E1"}, {".", u"."},   {"@", u"@"},           {"&#x3A;", u":"}};
  const char* const names[] = {"c", "t", "n", "i", "f", "e"};
  for (int round = 0; round < 150; ++round) {
    std::string doc = dtd + "<r>";
    struct Want {
      int element;
      std::string name;
      String value;
      bool typeOk;
    };
    std::vector<Want> wants;
    std::set<String> ids;
    std::map<TXmlErrorType, int> kinds;
    const int elements = 1 + int(below(12));
    for (int el = 0; el < elements; ++el) {
      doc += "<a";
      for (const char* name : names) {
        if (below(3) == 0) continue;
        std::string lit;
        String val;
        size_t n = below(5);
        for (size_t k = 0; k < n; ++k) {
          const Piece& p = pieces[below(sizeof pieces / sizeof pieces[0])];
          lit += p.lit;
          val += p.val;
        }
        const std::string nm = name;
        if (nm != "c") val = Collapse(val);
        bool ok = true;
        if (nm == "c") {
          ok = true;
        } else if (nm == "t") {
          ok = RefList(val, RefNmtoken);
        } else if (nm == "n") {
          ok = RefNmtoken(val);
        } else if (nm == "i") {
          ok = IsDtdAttrRefName(val);
        } else if (nm == "f") {
          ok = RefList(val, IsDtdAttrRefName);
        } else {
          ok = val == u"x" || val == u"y" || val == u"z-1";
        }
        if (!ok) ++kinds[ET_ATTRIBUTE_TYPE_MISMATCH];
        if (nm == "i" && !ids.insert(val).second) ++kinds[ET_DUPLICATE_ID_VALUE];
        doc += " " + nm + "='" + lit + "'";
        wants.push_back({el, nm, val, ok});
      }
      doc += "/>";
    }
    doc += "</r>";
    // IDREFS pointing nowhere are reported once per name at the end: leave them out of the
    // count by naming only IDs that exist.
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << " round " << round << " document " << doc);
    RecordingImpl r;
    r.policy = RecordingImpl::Policy::BySeverity;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, doc));
    ASSERT_TRUE(d) << Names(r);
    ASSERT_TRUE(r.errors.empty()) << Names(r);
    // The values as the document normalises them.
    std::vector<TDomElement*> els;
    for (TDomNode* c = d->DocumentElement()->FirstChild(); c; c = c->NextSibling())
      if (c->NodeType() == ntElement_Node) els.push_back(static_cast<TDomElement*>(c));
    ASSERT_EQ(els.size(), size_t(elements));
    for (const Want& w : wants) {
      String got = els[size_t(w.element)]->GetAttributeNormalizedValue(Utf8ToString(w.name));
      ASSERT_EQ(StringToUtf8(got), StringToUtf8(w.value)) << "element " << w.element << " attribute " << w.name;
    }
    r.errors.clear();
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    d->ValidationAgent()->ValidateDocument(erExpand);
    std::map<TXmlErrorType, int> got;
    for (TXmlErrorType k : r.errors)
      if (k != ET_TARGET_ID_VALUE_NOT_FOUND) ++got[k];
    ASSERT_EQ(got, kinds) << Names(r);
  }
}

}  // namespace
