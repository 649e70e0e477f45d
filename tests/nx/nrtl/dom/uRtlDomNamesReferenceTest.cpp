// Namespace-aware element and attribute names compared with a model of the
// name checks: construction over every namespace name and qualified name of a
// small table, and prefix writes on the nodes made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace dom_names_ref {

const String kXml = u"http://www.w3.org/XML/1998/namespace";
const String kXmlns = u"http://www.w3.org/2000/xmlns/";

// The rules below never produce Other, so an exception of any further type always shows up as a
// mismatch.
enum class Res { Ok, Namespace, InvalidChar, Other };

// The colon counts as a start character here; IsNCName excludes it separately. The ranges skip
// 0xD7 and 0xF7 and end at 0x2FF, so a table name with letters above that would be judged invalid
// by this model.
bool NameStart(char16_t c) {
  return c == u':' || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF);
}
bool NameChar(char16_t c) { return NameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'); }
bool IsName(const String& s) {
  // The empty test must come first, since the next condition reads the first character.
  if (s.empty() || !NameStart(s[0])) return false;
  for (char16_t c : s)
    if (!NameChar(c)) return false;
  return true;
}
bool IsNCName(const String& s) { return IsName(s) && s.find(u':') == String::npos; }

// Split into prefix and local part; false when the name is no qualified name.
bool Split(const String& q, String& prefix, String& local) {
  // The cut is at the first colon, so a:b:c gives a and b:c, and the second part then fails. An
  // empty part fails too, which rules out :a and a: as well. The outputs are written even when the
  // result is false.
  size_t colon = q.find(u':');
  if (colon == String::npos) {
    prefix.clear();
    local = q;
    return IsNCName(q);
  }
  prefix = q.substr(0, colon);
  local = q.substr(colon + 1);
  return IsNCName(prefix) && IsNCName(local);
}

Res ElementRule(const String& uri, const String& q) {
  String prefix, local;
  // A failed split has two outcomes. p:1a is still a name as a whole, since a digit may follow the
  // colon, so it is a namespace error; 1a is no name at all and gives an invalid character.
  if (!Split(q, prefix, local)) return IsName(q) ? Res::Namespace : Res::InvalidChar;
  if (prefix == u"xmlns" || uri == kXmlns) return Res::Namespace;
  if (uri.empty() && !prefix.empty()) return Res::Namespace;
  // The xml prefix and its namespace name are accepted only together, so an unprefixed a in that
  // namespace is refused as well.
  if ((prefix == u"xml" && uri != kXml) || (uri == kXml && prefix != u"xml")) return Res::Namespace;
  return Res::Ok;
}

template <class F>
Res Outcome(F f) {
  // When the call throws, the assignment inside the lambda does not happen, so the caller's
  // pointer stays null and later tells whether there is a node to check.
  try {
    f();
    return Res::Ok;
  } catch (const ENamespace_Err&) {
    return Res::Namespace;
  } catch (const EInvalid_Character_Err&) {
    return Res::InvalidChar;
  } catch (...) {
    return Res::Other;
  }
}

class DomNamesReference : public DomFixture {};

TEST_F(DomNamesReference, ConstructionAndPrefixWrites) {
  const std::vector<String> uris = {u"", u"urn:x", kXml, kXmlns};
  const std::vector<String> names = {u"a",   u"p:a", u"xml:a", u"xmlns:a", u"xmlns", u"xml", u":a",  u"a:",
                                     u"a:b:c", u"1a", u"p:1a", u"",        u"\u00e1:b", u"a b", u"-a", u"p:"};
  const std::vector<String> prefixes = {u"", u"p", u"xml", u"xmlns", u"1", u"a:b", u"\u00e9", u"-"};
  for (const String& uri : uris)
    for (const String& q : names) {
      const std::string where = StringToUtf8(uri) + " " + StringToUtf8(q);
      TDomElement* e = nullptr;
      Res want = ElementRule(uri, q);
      ASSERT_EQ(Outcome([&] { e = TDomElement::CreateNS(docNS, uri, q); }), want) << "element " << where;
      // Attributes: the split alone decides.
      String prefix, local;
      // xmlns:a without a namespace name is therefore expected to succeed as an attribute although
      // ElementRule refuses it. The prefix and local part filled in here also serve the element
      // checks further down.
      Res wantAttr = Split(q, prefix, local) ? Res::Ok : IsName(q) ? Res::Namespace : Res::InvalidChar;
      TDomAttr* a = nullptr;
      ASSERT_EQ(Outcome([&] { a = TDomAttr::CreateNS(docNS, uri, q, true); }), wantAttr) << "attribute " << where;
      if (a) {
        EXPECT_EQ(a->NodeName(), q);
        EXPECT_EQ(a->Prefix(), prefix);
        EXPECT_EQ(a->LocalName(), local);
        // The prefix xmlns marks a prefixed declaration, the bare name xmlns the default one. The
        // namespace name has no influence.
        EXPECT_EQ(a->IsXmlnsDecl(), prefix == u"xmlns" ? NSDT_PREFIXED : q == u"xmlns" ? NSDT_DEFAULT : NSDT_NONE);
        // The writes run one after another on the same attribute, so each starts from the name the
        // last accepted one left. That is why the old name is read again before each write.
        for (const String& p : prefixes) {
          // An empty prefix is accepted and removes the present one. 1 and - are no names and give
          // an invalid character, while a:b is a name with a colon and gives a namespace error.
          Res w = p.empty() ? Res::Ok : !IsName(p) ? Res::InvalidChar : !IsNCName(p) ? Res::Namespace : Res::Ok;
          String before = a->NodeName();
          ASSERT_EQ(Outcome([&] { a->SetPrefix(p); }), w) << "attribute prefix " << StringToUtf8(p) << " " << where;
          EXPECT_EQ(a->NodeName(), w != Res::Ok ? before : p.empty() ? local : p + u":" + local);
          if (w == Res::Ok) EXPECT_EQ(a->Prefix(), p);
        }
      }
      if (!e) continue;
      EXPECT_EQ(e->NodeName(), q);
      EXPECT_EQ(e->Prefix(), prefix);
      EXPECT_EQ(e->LocalName(), local);
      EXPECT_EQ(e->NamespaceURI(), uri);
      for (const String& p : prefixes) {
        Res w;
        // The order of the tests matters, because the namespace rules win over the character
        // rules: for an element without a namespace, prefix 1 gives a namespace error, not an
        // invalid character. In the xml namespace even removing the prefix is refused. The xmlns
        // namespace needs no branch, since no element is ever made in it.
        if (uri == kXml) w = p == u"xml" ? Res::Ok : Res::Namespace;
        else if ((uri.empty() && !p.empty()) || p == u"xml" || p == u"xmlns") w = Res::Namespace;
        else if (p.empty()) w = Res::Ok;
        else w = !IsName(p) ? Res::InvalidChar : !IsNCName(p) ? Res::Namespace : Res::Ok;
        String before = e->NodeName();
        ASSERT_EQ(Outcome([&] { e->SetPrefix(p); }), w) << "element prefix " << StringToUtf8(p) << " " << where;
        EXPECT_EQ(e->NodeName(), w != Res::Ok ? before : p.empty() ? local : p + u":" + local);
      }
    }
}

// The other named kinds: namespace nodes, processing-instruction targets and
// entity-reference names.
TEST_F(DomNamesReference, NamespaceNodesTargetsAndEntityNames) {
  const std::vector<String> uris = {u"", u"urn:x", kXml, kXmlns};
  const std::vector<String> prefixes = {u"", u"p", u"xml", u"xmlns", u"a:b", u"1", u"\u00e9", u"XML"};
  TDomElement* owner = TDomElement::CreateNS(docNS, u"urn:o", u"o");
  for (const String& uri : uris)
    for (const String& p : prefixes) {
      Res want = Res::Ok;
      // Unlike a prefix write, a:b counts as an invalid character here, and this test comes before
      // the namespace rules. The pairing is looser than for elements: p may be bound to the xml
      // namespace name, and XML in capitals is an ordinary prefix.
      if (!p.empty() && !IsNCName(p)) want = Res::InvalidChar;
      else if ((p == u"xmlns" && uri != kXmlns) || (uri.empty() && !p.empty()) || (p == u"xml" && uri != kXml))
        want = Res::Namespace;
      TDomXPathNamespace* ns = nullptr;
      ASSERT_EQ(Outcome([&] { ns = TDomXPathNamespace::Create(nullptr, owner, uri, p); }), want)
          << StringToUtf8(uri) << " " << StringToUtf8(p);
      if (!ns) continue;
      EXPECT_EQ(ns->NodeName(), u"#namespace");
      EXPECT_EQ(ns->NodeValue(), uri);
      EXPECT_EQ(ns->NamespaceURI(), uri);
      EXPECT_EQ(ns->LocalName(), p);
      EXPECT_EQ(ns->Prefix(), p);
      EXPECT_EQ(ns->OwnerElement(), owner);
      EXPECT_EQ(ns->OwnerDocument(), docNS);
      EXPECT_TRUE(ns->IsReadonly());
      // The test owns the node. The checks above are EXPECTs, which do not leave the function, so
      // a mismatch still reaches this delete.
      delete ns;
    }
  for (const String& name : {String(u"t"), String(u"xml"), String(u"XmL"), String(u"xml-stylesheet"), String(u"a:b"),
                             String(u""), String(u"1a"), String(u"\u017e"), String(u"x y")}) {
    String lower = name;
    // Only ASCII letters are folded. XmL becomes xml and is refused as a target, whereas
    // xml-stylesheet passes because the whole name is compared.
    for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    Res wantPI = IsName(name) && lower != u"xml" ? Res::Ok : Res::InvalidChar;
    TDomProcessingInstruction* pi = nullptr;
    ASSERT_EQ(Outcome([&] { pi = TDomProcessingInstruction::Create(doc, name); }), wantPI) << StringToUtf8(name);
    if (pi) EXPECT_EQ(pi->Target(), name);
    TDomEntityReference* ref = nullptr;
    // Entity references need only a valid name, so xml is accepted here although it is refused as
    // a target.
    ASSERT_EQ(Outcome([&] { ref = TDomEntityReference::Create(doc, name); }), IsName(name) ? Res::Ok : Res::InvalidChar)
        << StringToUtf8(name);
    if (ref) EXPECT_TRUE(ref->IsReadonly());
  }
}

}  // namespace dom_names_ref
