#include "nx/nrtl/dom/uRtlDtdValidationAgent.h"

#include <map>
#include <sstream>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "tests/support/ExceptionMessage.h"

namespace {

// Hands out the text registered for the last part of a system identifier.
class MapResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  std::unique_ptr<std::istream> ResolveResource(const String&, String&, String& systemId) override {
    ++calls;
    for (const auto& [name, bytes] : files)
      if (systemId.size() >= name.size() && systemId.compare(systemId.size() - name.size(), name.size(), name) == 0)
        return std::make_unique<std::istringstream>(bytes);
    return nullptr;
  }
  std::map<String, std::string> files;
  int calls = 0;
};

// Counts the model's lookups: the measure of the work a validation does.
class CountingModel : public TDtdModel {
 public:
  TDtdEntityDecl* FindEntityDecl(const String& name) const override {
    ++lookups;
    return TDtdModel::FindEntityDecl(name);
  }
  TDtdElementDecl* FindElementDecl(const String& name) const override {
    ++lookups;
    return TDtdModel::FindElementDecl(name);
  }
  TDtdAttDeclCollection* FindAttDeclCollection(const String& name) const override {
    ++lookups;
    return TDtdModel::FindAttDeclCollection(name);
  }
  mutable long lookups = 0;
};

class CountingAgent : public TDtdValidationAgent {
 public:
  explicit CountingAgent(TDomDocument* doc) : TDtdValidationAgent(doc, std::make_unique<CountingModel>()) {}
  CountingModel* Model() const { return static_cast<CountingModel*>(DtdModel()); }
};

class DtdValidation : public ::testing::Test {
 protected:
  void SetUp() override { r.impl->SetResourceResolver(&resolver); }
  void TearDown() override { r.impl->SetResourceResolver(nullptr); }

  TDomDocument* Parse(const std::string& xml) {
    r.policy = RecordingImpl::Policy::BySeverity;
    TDomDocument* d = ParseBytes(r, xml);
    EXPECT_NE(d, nullptr) << xml << "\n" << Names(r);
    r.errors.clear();
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    return d;
  }
  // Validates and returns the reported kinds; the result goes to valid.
  std::vector<TXmlErrorType> Validate(TDomDocument* d, bool& valid, TDomEntityResolveOption opt = erExpand) {
    r.errors.clear();
    valid = d->ValidationAgent()->ValidateDocument(opt);
    return r.errors;
  }
  static TDomElement* Child(TDomNode* n, int index = 0) {
    for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling())
      if (c->NodeType() == ntElement_Node && index-- == 0) return static_cast<TDomElement*>(c);
    return nullptr;
  }

  RecordingImpl r;
  MapResolver resolver{nullptr};
};

// The node names of a parent's children (text nodes by their data), joined with ",".
String ChildNames(TDomNode* parent) {
  String r;
  for (TDomNode* c = parent->FirstChild(); c; c = c->NextSibling()) {
    if (!r.empty()) r += u",";
    r += c->NodeType() == ntText_Node ? c->NodeValue() : c->NodeName();
  }
  return r;
}

std::string Names(const std::vector<TXmlErrorType>& kinds) {
  std::string s;
  for (auto k : kinds) s += StringToUtf8(XmlErrorTypeName(k)) + " ";
  return s;
}

// ---------------------------------------------------------------------------
// Small documents, one per validity constraint of XML 1.0.

TEST_F(DtdValidation, ValidityConstraints) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<TXmlErrorType> expected;  // empty: valid
  } cases[] = {
      {"valid", R"(<!DOCTYPE a [<!ELEMENT a (b, c?)> <!ELEMENT b (#PCDATA)> <!ELEMENT c EMPTY>]><a><b>t</b><c/></a>)",
       {}},
      {"root element type", R"(<!DOCTYPE x [<!ELEMENT a EMPTY>]><a/>)", {ET_WRONG_ROOT_ELEMENT_TYPE}},
      {"element valid: undeclared", R"(<!DOCTYPE a [<!ELEMENT a ANY>]><a><u/></a>)", {ET_UNDEFINED_ELEMENT_TYPE}},
      {"element valid: children", R"(<!DOCTYPE a [<!ELEMENT a (b)> <!ELEMENT b EMPTY>]><a><b/><b/></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE}},
      {"element valid: missing child", R"(<!DOCTYPE a [<!ELEMENT a (b)> <!ELEMENT b EMPTY>]><a></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE}},
      {"element valid: text in element content", R"(<!DOCTYPE a [<!ELEMENT a (b)> <!ELEMENT b EMPTY>]><a>x<b/></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY}},
      {"element valid: CDATA in element content",
       R"(<!DOCTYPE a [<!ELEMENT a (b)> <!ELEMENT b EMPTY>]><a><![CDATA[ ]]><b/></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CDATA_SECTION_WHERE_ELEMENT_ONLY}},
      {"element valid: EMPTY", R"(<!DOCTYPE a [<!ELEMENT a EMPTY>]><a><!--c--></a>)",
       {ET_ELEMENT_DECLARED_EMPTY_HAS_CONTENT}},
      {"element valid: mixed", R"(<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)*> <!ELEMENT b EMPTY> <!ELEMENT c EMPTY>]>
                                  <a>t<b/>t<c/></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE}},
      {"element valid: PCDATA only", R"(<!DOCTYPE a [<!ELEMENT a (#PCDATA)> <!ELEMENT b EMPTY>]><a>t<b/></a>)",
       {ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_ELEMENT_WHERE_PCDATA_ONLY}},
      {"element valid: ambiguous model", R"(<!DOCTYPE a [<!ELEMENT a (b | (b, c))> <!ELEMENT b EMPTY>
                                           <!ELEMENT c EMPTY>]><a><b/><c/></a>)",
       {ET_NONDETERMINISTIC_ELEMENT_CONTENT_MODEL}},
      {"attribute value type: undeclared", R"(<!DOCTYPE a [<!ELEMENT a EMPTY>]><a x="1"/>)", {ET_UNDEFINED_ATTRIBUTE}},
      {"ID", R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a id ID #IMPLIED>]><a id="k"><a id="k"/></a>)",
       {ET_DUPLICATE_ID_VALUE}},
      {"ID: a Name", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a id ID #IMPLIED>]><a id="1k"/>)",
       {ET_ATTRIBUTE_TYPE_MISMATCH}},
      {"one ID per element type",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a i ID #IMPLIED j ID #IMPLIED>]><a/>)",
       {ET_DUPLICATE_ID_ON_ELEMENT_TYPE}},
      {"ID attribute default", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a i ID "k">]><a/>)",
       {ET_ID_NEITHER_IMPLIED_NOR_REQUIRED}},
      {"IDREF", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a r IDREF #IMPLIED>]><a r="none"/>)",
       {ET_TARGET_ID_VALUE_NOT_FOUND}},
      {"IDREFS", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a r IDREFS #IMPLIED i ID #IMPLIED>]>
                   <a i="x" r="x y"/>)",
       {ET_TARGET_ID_VALUE_NOT_FOUND}},
      {"entity name", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ENTITY p "text"> <!ATTLIST a e ENTITY #IMPLIED>]>
                        <a e="p"/>)",
       {ET_UNDEFINED_TARGET_UNPARSED_ENTITY}},
      {"entity name: unparsed entity passes",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!NOTATION n SYSTEM "viewer"> <!ENTITY pic SYSTEM "p.gif" NDATA n>
          <!ATTLIST a e ENTITIES #IMPLIED>]><a e="pic pic"/>)",
       {}},
      {"name token", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t NMTOKEN #IMPLIED>]><a t="x y"/>)",
       {ET_ATTRIBUTE_TYPE_MISMATCH}},
      {"notation attributes: undeclared notation",
       R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a n NOTATION (gif) #IMPLIED>]><a/>)", {ET_UNDEFINED_NOTATION}},
      {"notation attributes: value",
       R"(<!DOCTYPE a [<!ELEMENT a ANY> <!NOTATION gif SYSTEM "g"> <!ATTLIST a n NOTATION (gif) #IMPLIED>]>
          <a n="png"/>)",
       {ET_ATTRIBUTE_TYPE_MISMATCH}},
      {"one notation per element type",
       R"(<!DOCTYPE a [<!ELEMENT a ANY> <!NOTATION g SYSTEM "g">
          <!ATTLIST a n NOTATION (g) #IMPLIED m NOTATION (g) #IMPLIED>]><a/>)",
       {ET_DUPLICATE_NOTATION_ON_ELEMENT_TYPE}},
      {"no notation on empty element",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!NOTATION g SYSTEM "g"> <!ATTLIST a n NOTATION (g) #IMPLIED>]><a/>)",
       {ET_NOTATION_ON_EMPTY_ELEMENT}},
      {"no duplicate tokens", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t (x|y|x) #IMPLIED>]><a/>)",
       {ET_DUPLICATE_ENUMERATION_TOKEN}},
      {"no duplicate notation tokens",
       R"(<!DOCTYPE a [<!ELEMENT a ANY> <!NOTATION g SYSTEM "g"> <!ATTLIST a n NOTATION (g|g) #IMPLIED>]><a/>)",
       {ET_DUPLICATE_NOTATION_TOKEN}},
      {"enumeration", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t (x|y) #IMPLIED>]><a t="z"/>)",
       {ET_ATTRIBUTE_TYPE_MISMATCH}},
      {"required attribute", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t CDATA #REQUIRED>]><a/>)",
       {ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED}},
      {"attribute default syntactically correct",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t (x|y) "z">]><a t="x"/>)",
       {ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH}},
      {"fixed attribute default", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t CDATA #FIXED "f">]><a t="g"/>)",
       {ET_FIXED_ATTRIBUTE_MISMATCH}},
      {"no duplicate types in mixed content",
       R"(<!DOCTYPE a [<!ELEMENT a (#PCDATA|b|b)*> <!ELEMENT b EMPTY>]><a/>)", {ET_DUPLICATE_NAME_IN_MIXED_CONTENT}},
      {"notation declared", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ENTITY pic SYSTEM "p.gif" NDATA none>]><a/>)",
       {ET_UNDEFINED_NOTATION}},
      // reported when its children are rebuilt and again when the reference is checked
      {"entity declared", R"(<!DOCTYPE a [<!ENTITY % p ""> %p; <!ELEMENT a ANY>]><a>&u;</a>)",
       {ET_UNDEFINED_ENTITY_VC, ET_UNDEFINED_ENTITY_VC}},
      {"xml:space declared with other values",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a xml:space (default|preserve|keep) #IMPLIED>]><a/>)",
       {ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED}},
      {"xml:space (preserve)",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a xml:space (preserve) #IMPLIED>]><a xml:space="preserve"/>)",
       {}},
  };
  for (const auto& c : cases) {
    TDomDocument* d = Parse(c.xml);
    if (!d) continue;
    bool valid = false;
    std::vector<TXmlErrorType> got = Validate(d, valid);
    EXPECT_EQ(got, c.expected) << c.name << ": " << Names(got);
    // a warning alone leaves the document valid
    bool onlyWarnings = true;
    for (auto k : c.expected) onlyWarnings = onlyWarnings && IsXmlWarningKind(k);
    EXPECT_EQ(valid, onlyWarnings) << c.name;
  }
}

// Checks of the attribute side that the table above leaves out: every failing piece of
// an ENTITIES value is reported, an ID value is listed also after a type mismatch, the
// declarations' own checks (defaults, xml:space, system identifiers, entity texts).
TEST_F(DtdValidation, AttributeChecksByPieceAndDeclaration) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<TXmlErrorType> expected;
  } cases[] = {
      {"every failing ENTITIES piece",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!NOTATION n SYSTEM "v"> <!ENTITY pic SYSTEM "p.gif" NDATA n>
          <!ATTLIST a e ENTITIES #IMPLIED>]><a e="no pic nix"/>)",
       {ET_UNDEFINED_TARGET_UNPARSED_ENTITY, ET_UNDEFINED_TARGET_UNPARSED_ENTITY}},
      {"ID listed after a mismatch",
       R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a id ID #IMPLIED>]><a id="1k"><a id="1k"/></a>)",
       {ET_ATTRIBUTE_TYPE_MISMATCH, ET_ATTRIBUTE_TYPE_MISMATCH, ET_DUPLICATE_ID_VALUE}},
      {"IDREF default not a Name", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a r IDREF "1x">]><a r="k"/>)",
       {ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH, ET_TARGET_ID_VALUE_NOT_FOUND}},
      {"NMTOKENS default", R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t NMTOKENS "x ,y">]><a t="x"/>)",
       {ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH}},
      {"xml:space of another type",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a xml:space CDATA #IMPLIED>]><a/>)",
       {ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE}},
      {"xml:space both values in either order",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a xml:space (preserve|default) "default">]><a/>)", {}},
      {"xml:space (default|default)",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a xml:space (default|default) #IMPLIED>]><a/>)",
       {ET_DUPLICATE_ENUMERATION_TOKEN, ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED}},
      {"fragment in a system identifier",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!NOTATION n SYSTEM "v"> <!ENTITY pic SYSTEM "p.gif#x" NDATA n>]><a/>)",
       {ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER}},
      {"a notation on an undeclared element type passes",
       R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!NOTATION g SYSTEM "g"> <!ATTLIST u n NOTATION (g) #IMPLIED>]><a/>)", {}},
  };
  for (const auto& c : cases) {
    TDomDocument* d = Parse(c.xml);
    if (!d) continue;
    bool valid = false;
    std::vector<TXmlErrorType> got = Validate(d, valid);
    EXPECT_EQ(got, c.expected) << c.name << ": " << Names(got);
    bool onlyWarnings = true;
    for (auto k : c.expected) onlyWarnings = onlyWarnings && IsXmlWarningKind(k);
    EXPECT_EQ(valid, onlyWarnings) << c.name;
  }
}

// The standalone constraints: declarations in the external subset.
TEST_F(DtdValidation, StandaloneDocumentDeclaration) {
  resolver.files[u"ext.dtd"] =
      R"(<!ELEMENT a (b)> <!ELEMENT b EMPTY> <!ATTLIST b t NMTOKENS #IMPLIED d CDATA "x"> <!ENTITY e "t">)";
  struct Case {
    const char* name;
    std::string body;
    std::vector<TXmlErrorType> expected;
  } cases[] = {
      {"defaulted attribute", "<a><b t='x'/></a>", {ET_UNSPECIFIED_EXT_ATTR_IN_STANDALONE_DOC}},
      {"unnormalized value", "<a><b d='x' t=' x '/></a>", {ET_UNNORMALIZED_EXT_ATTR_IN_STANDALONE_DOC}},
      {"white space in element content", "<a> <b d='x'/></a>", {ET_WHITESPACE_IN_EXT_ELEMENT_CONTENT_IN_STANDALONE_DOC}},
  };
  for (const auto& c : cases) {
    TDomDocument* d = Parse("<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'ext.dtd'>" + c.body);
    if (!d) continue;
    bool valid = true;
    EXPECT_EQ(Validate(d, valid), c.expected) << c.name << ": " << Names(r);
    EXPECT_FALSE(valid) << c.name;
  }
  // without standalone="yes" the same documents are valid
  TDomDocument* d = Parse("<!DOCTYPE a SYSTEM 'ext.dtd'><a> <b t=' x '/></a>");
  bool valid = false;
  EXPECT_TRUE(Validate(d, valid).empty()) << Names(r);
  EXPECT_TRUE(valid);
  EXPECT_EQ(d->ValidationAgent()->DtdModel()->PreparationStatus(), PS_COMPLETED);
}

// ---------------------------------------------------------------------------
// Document walk, content and identity (the edge cases of the validation agent)

TEST_F(DtdValidation, DocumentWalk) {
  bool valid = true;
  // no document type declaration: one warning, then every element is undeclared
  TDomDocument* d = Parse("<a><b/></a>");
  EXPECT_EQ(Validate(d, valid),
            (std::vector<TXmlErrorType>{ET_DOCTYPE_NOT_FOUND, ET_UNDEFINED_ELEMENT_TYPE, ET_UNDEFINED_ELEMENT_TYPE}));
  EXPECT_FALSE(valid);

  // the wrong root is reported and validation goes on
  d = Parse(R"(<!DOCTYPE x [<!ELEMENT a (b)> <!ELEMENT b EMPTY>]><a><c/></a>)");
  EXPECT_EQ(Validate(d, valid), (std::vector<TXmlErrorType>{ET_WRONG_ROOT_ELEMENT_TYPE,
                                                             ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE,
                                                             ET_UNDEFINED_ELEMENT_TYPE}));
  // a stop ends the walk at once
  r.policy = RecordingImpl::Policy::AlwaysStop;
  r.errors.clear();
  EXPECT_FALSE(d->ValidationAgent()->ValidateDocument(erExpand));
  EXPECT_EQ(r.errors, std::vector<TXmlErrorType>{ET_WRONG_ROOT_ELEMENT_TYPE});

  // EMPTY: an empty text child passes, a comment does not
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>)");
  TDomElement* a = d->DocumentElement();
  a->AppendChild(NxCreate<TDomText>(d));
  EXPECT_TRUE(Validate(d, valid).empty());
  EXPECT_TRUE(valid);

  // element content: white space passes, a character reference to a space does not
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a (b*)> <!ELEMENT b EMPTY>]><a> <b/>
</a>)");
  EXPECT_TRUE(Validate(d, valid).empty()) << Names(r);
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a (b*)> <!ELEMENT b EMPTY>]><a>&#32;<b/></a>)");
  EXPECT_EQ(Validate(d, valid),
            std::vector<TXmlErrorType>{ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY});

  // the children of entity references count in their place
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a (b, c)> <!ELEMENT b EMPTY> <!ELEMENT c EMPTY>
               <!ENTITY in "<c/>"> <!ENTITY out "<b/>&in;">]><a>&out;</a>)");
  EXPECT_TRUE(Validate(d, valid).empty()) << Names(r);
  EXPECT_TRUE(valid);

  // a document without an element
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>)");
  d->RemoveChild(d->DocumentElement());
  EXPECT_EQ(Validate(d, valid), std::vector<TXmlErrorType>{ET_ROOT_ELEMENT_NOT_FOUND});
  EXPECT_FALSE(valid);
}

TEST_F(DtdValidation, IdentityLists) {
  bool valid = false;
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a id ID #IMPLIED r IDREFS #IMPLIED>]>
                             <a id="one" r="two one"><a id="two"/></a>)");
  EXPECT_TRUE(Validate(d, valid).empty()) << Names(r);
  EXPECT_TRUE(valid);
  TDtdValidationAgent* agent = d->ValidationAgent();
  EXPECT_EQ(d->GetElementById(u"one"), d->DocumentElement());
  EXPECT_EQ(d->GetElementById(u"two"), Child(d->DocumentElement()));
  {
    // a freed element is no longer found; one that only left the tree still is
    TDomDocument* e = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a id ID #IMPLIED>]>
                               <a id="one"><a id="two"/><a id="three"/></a>)");
    ASSERT_TRUE(Validate(e, valid).empty()) << Names(r);
    TDomElement* top = e->DocumentElement();
    TDomElement* two = Child(top, 0);
    TDomElement* three = Child(top, 1);
    top->RemoveChild(two);
    top->RemoveChild(three);
    TObject::Free(two);
    EXPECT_EQ(e->GetElementById(u"two"), nullptr);
    EXPECT_EQ(e->GetElementById(u"three"), three);
    EXPECT_EQ(e->GetElementById(u"one"), top);
    TObject::Free(three);
    EXPECT_EQ(e->GetElementById(u"three"), nullptr);
    EXPECT_EQ(e->ValidationAgent()->IDs().size(), 1u);
  }
  // an IDREFS value of two names: two entries pointing at the same attribute
  ASSERT_EQ(agent->IDREFs().size(), 2u);
  EXPECT_EQ(agent->IDREFs()[0].first, u"two");
  EXPECT_EQ(agent->IDREFs()[1].first, u"one");
  EXPECT_EQ(agent->IDREFs()[0].second, agent->IDREFs()[1].second);

  // the second of two equal IDs is reported; the first keeps the value until the
  // failed validation empties the list
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ATTLIST a id ID #IMPLIED r IDREF #IMPLIED>]>
               <a id="k" r="gone"><a id="k" r="gone"/></a>)");
  TDomElement* first = d->DocumentElement();
  std::vector<TDomElement*> owners;
  r.impl->OnError = [&](TObject*, TDomError* e, bool& go) {
    r.errors.push_back(e->RelatedException());
    if (e->RelatedException() == ET_DUPLICATE_ID_VALUE) owners.push_back(d->ValidationAgent()->IDs()[u"k"]);
    go = true;
  };
  EXPECT_EQ(Validate(d, valid), (std::vector<TXmlErrorType>{ET_DUPLICATE_ID_VALUE, ET_TARGET_ID_VALUE_NOT_FOUND,
                                                             ET_TARGET_ID_VALUE_NOT_FOUND}));
  EXPECT_EQ(owners, std::vector<TDomElement*>{first});
  EXPECT_FALSE(valid);
  EXPECT_EQ(d->GetElementById(u"k"), nullptr);
  EXPECT_TRUE(d->ValidationAgent()->IDREFs().empty());
}

TEST_F(DtdValidation, ReportingAndBuilding) {
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>)");
  TDtdValidationAgent* agent = d->ValidationAgent();
  EXPECT_TRUE(nx_test::RaisesWith<ENot_Supported_Err>([] { TDtdValidationAgent a(nullptr); }, "Not supported error."));
  // disabled reporting: an error does not stop, a fatal kind does; nothing reaches the handler
  agent->SetErrorReportingEnabled(false);
  r.errors.clear();
  EXPECT_TRUE(agent->ReportError(ET_UNDEFINED_ATTRIBUTE, nullptr, nullptr));
  EXPECT_FALSE(agent->ReportError(ET_RECURSIVE_REFERENCE, nullptr, nullptr));
  EXPECT_TRUE(r.errors.empty());
  agent->SetErrorReportingEnabled(true);
  // an error carries no position, only what it relates to
  TDomNode* seenNode = nullptr;
  Int64 seenLine = 0;
  r.impl->OnError = [&](TObject* sender, TDomError* e, bool& go) {
    EXPECT_EQ(sender, agent);
    seenNode = e->RelatedNode();
    seenLine = e->StartLineNumber();
    go = true;
  };
  EXPECT_TRUE(agent->ReportError(ET_UNDEFINED_ATTRIBUTE, nullptr, d->DocumentElement()));
  EXPECT_EQ(seenNode, d->DocumentElement());
  EXPECT_EQ(seenLine, -1);

  // an external subset that cannot be read: the build aborts and the document is not valid
  r.impl->OnError = nullptr;
  d = Parse(R"(<!DOCTYPE a SYSTEM "missing.dtd" [<!ELEMENT a EMPTY>]><a/>)");
  EXPECT_EQ(d->ValidationAgent()->DtdModel()->PreparationStatus(), PS_INCOMPLETE_STANDALONE);
  EXPECT_FALSE(d->ValidationAgent()->ValidateDocument(erExpand));
  EXPECT_EQ(d->ValidationAgent()->DtdModel()->PreparationStatus(), PS_INCOMPLETE_ABORTED);

  // a document type declaration added later is read by the build
  d = Parse("<a/>");
  d->InsertBefore(TDomDocumentTypeDecl::Create(d, u"a", u"", u"", u"<!ELEMENT a EMPTY>"), d->DocumentElement());
  d->ValidationAgent()->BuildDtdModel(false);
  EXPECT_NE(d->ValidationAgent()->FindElementDecl(u"a"), nullptr);
  EXPECT_EQ(d->ValidationAgent()->GetContentType(u"a"), DTD_EMPTY_CONTENTTYPE);
  EXPECT_EQ(d->ValidationAgent()->GetContentType(u"nope"), DTD_ANY_CONTENTTYPE);
  bool valid = false;
  EXPECT_TRUE(Validate(d, valid).empty());
  EXPECT_TRUE(valid);
}

// ---------------------------------------------------------------------------
// Entity references

TEST_F(DtdValidation, EntityReferences) {
  bool valid = true;
  // replaced: the reference disappears and its text merges with its neighbours;
  // an undeclared one is reported and removed
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ENTITY % p ""> %p; <!ELEMENT a (#PCDATA)> <!ENTITY e "mid">]>
                             <a>x&e;y&u;z</a>)");
  TDomElement* a = d->DocumentElement();
  EXPECT_EQ(Validate(d, valid, erReplace), std::vector<TXmlErrorType>{ET_UNDEFINED_ENTITY_VC});
  EXPECT_FALSE(valid);
  ASSERT_NE(a->FirstChild(), nullptr);
  EXPECT_EQ(a->FirstChild()->NextSibling(), nullptr);
  EXPECT_EQ(a->FirstChild()->NodeValue(), u"xmidyz");

  // replaced references nested in replaced content are replaced in turn
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a (b, b)> <!ELEMENT b EMPTY> <!ENTITY i "<b/>"> <!ENTITY o "&i;&i;">]>
               <a>&o;</a>)");
  EXPECT_TRUE(Validate(d, valid, erReplace).empty()) << Names(r);
  EXPECT_TRUE(valid);
  EXPECT_EQ(ChildNames(d->DocumentElement()), u"b,b");

  // unparsed and recursive references (built by hand: the parser refuses both)
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!NOTATION n SYSTEM "v"> <!ENTITY pic SYSTEM "p" NDATA n>]><a/>)");
  TDtdModel* m = d->ValidationAgent()->DtdModel();
  TDtdEntityDecl* decl;
  m->SetEntityDecl(u"loop", u"x&loop;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, decl);
  for (const char16_t* name : {u"pic", u"loop"})
    d->DocumentElement()->AppendChild(TDomEntityReference::Create(d, name));
  EXPECT_EQ(Validate(d, valid), (std::vector<TXmlErrorType>{ET_REFERS_TO_UNPARSED_ENTITY, ET_RECURSIVE_REFERENCE,
                                                             ET_REFERS_TO_UNPARSED_ENTITY, ET_RECURSIVE_REFERENCE}))
      << Names(r);
  EXPECT_FALSE(valid);
}

// An entity whose content is nested a hundred thousand elements deep: its reference in
// the document gets the whole content, read-only to the bottom.
TEST_F(DtdValidation, DeeplyNestedEntityContentIsExpanded) {
  std::string open, close;
  for (int i = 0; i < 100000; ++i) {
    open += "<a>";
    close += "</a>";
  }
  TDomDocument* d = Parse("<!DOCTYPE r [<!ENTITY e '" + open + "x" + close + "'>]><r>&e;</r>");
  ASSERT_NE(d, nullptr);
  TDomNode* ref = d->DocumentElement()->FirstChild();
  ASSERT_EQ(ref->NodeType(), ntEntity_Reference_Node);
  TDomNode* n = ref;
  while (n->HasChildNodes()) n = n->FirstChild();
  EXPECT_EQ(n->NodeValue(), u"x");
  EXPECT_TRUE(n->IsReadonly());
  EXPECT_EQ(n->Level(), 100003);
}

TEST_F(DtdValidation, ExpandEntityReferenceRebuildsChildren) {
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ENTITY i "<c/>"> <!ENTITY e "t<b>&i;</b>">
                             <!ENTITY bad "a</b>">]><a/>)");
  TDtdValidationAgent* agent = d->ValidationAgent();
  auto* ref = TDomEntityReference::Create(d, u"e");
  d->DocumentElement()->AppendChild(ref);
  EXPECT_EQ(agent->ExpandEntityReference(ref), ET_NONE);
  EXPECT_EQ(ChildNames(ref), u"t,b");
  TDomNode* b = ref->LastChild();
  ASSERT_EQ(b->FirstChild()->NodeType(), ntEntity_Reference_Node);
  EXPECT_EQ(ChildNames(b->FirstChild()), u"c");  // references inside are expanded too
  EXPECT_TRUE(ref->IsReadonly());
  EXPECT_TRUE(b->IsReadonly());
  // again: the children are rebuilt, not added
  EXPECT_EQ(agent->ExpandEntityReference(ref), ET_NONE);
  EXPECT_EQ(ChildNames(ref), u"t,b");

  auto* bad = TDomEntityReference::Create(d, u"bad");
  r.policy = RecordingImpl::Policy::BySeverity;  // the parse of the text stops at its fatal error
  EXPECT_EQ(agent->ExpandEntityReference(bad), ET_NO_PROPER_MARKUP_REFERENCED);
  EXPECT_FALSE(bad->HasChildNodes());
  EXPECT_TRUE(bad->IsReadonly());
  auto* undeclared = TDomEntityReference::Create(d, u"nope");
  EXPECT_EQ(agent->ExpandEntityReference(undeclared), ET_UNDEFINED_ENTITY_WFC);
  // copies of references are rebuilt from the DTD
  auto* copy = static_cast<TDomEntityReference*>(d->DuplicateNode(ref, false));
  EXPECT_EQ(ChildNames(copy), u"t,b");
}

// ---------------------------------------------------------------------------
// Attribute values (normalization by declared type, defaults, write-back)

TEST_F(DtdValidation, AttributeNormalization) {
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ENTITY e "in&#9;side"> <!ENTITY two "&e;&e;">
                             <!ENTITY ext SYSTEM "x.ent">]><a/>)");
  TDtdValidationAgent* agent = d->ValidationAgent();
  TDtdEntityDecl* decl;
  agent->DtdModel()->SetEntityDecl(u"lt2", u"a<b", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, decl);
  struct Case {
    const char16_t* literal;
    TXmlDataType type;
    const char16_t* value;
    TXmlErrorType error;
  } cases[] = {
      {u"  x   y  ", AS_NMTOKENS_DATATYPE, u"x y", ET_NONE},
      {u"  x   y  ", AS_STRING_DATATYPE, u"  x   y  ", ET_NONE},
      {u" x\t\ny ", AS_STRING_DATATYPE, u" x  y ", ET_NONE},
      {u" x\t\ny ", AS_NMTOKENS_DATATYPE, u"x y", ET_NONE},
      {u"x\r\ny\rz", AS_STRING_DATATYPE, u"x y z", ET_NONE},  // line ends are read as one line feed
      {u"&e;\r\n&e;", AS_STRING_DATATYPE, u"in side in side", ET_NONE},
      {u" &#9;x ", AS_NMTOKEN_DATATYPE, u"\tx", ET_NONE},  // a tab from a reference survives
      {u"&e;", AS_STRING_DATATYPE, u"in side", ET_NONE},
      {u"[&two;]", AS_STRING_DATATYPE, u"[in sidein side]", ET_NONE},
      {u"&lt;&amp;&#60;", AS_STRING_DATATYPE, u"<&<", ET_NONE},
      {u"&ext;", AS_STRING_DATATYPE, u"", ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY},
      {u"&lt2;", AS_STRING_DATATYPE, u"", ET_LT_IN_ATTRIBUTE_VALUE},
      {u"x&nope;", AS_STRING_DATATYPE, u"", ET_UNDEFINED_ENTITY_WFC},
      {u"x&e", AS_STRING_DATATYPE, u"", ET_UNCLOSED_ENTITY_REF},
      {u"&#xD800;", AS_STRING_DATATYPE, u"", ET_INVALID_CHAR_REF},
  };
  for (const auto& c : cases) {
    String value = u"junk";
    TXmlErrorType error = ET_DOUBLE_ATTDEF;
    agent->NormalizeAttrValue(c.literal, c.type, value, error);
    EXPECT_EQ(value, c.value) << StringToUtf8(c.literal);
    EXPECT_EQ(error, c.error) << StringToUtf8(c.literal);
  }
  EXPECT_EQ(resolver.calls, 0);  // an external entity in a value is refused unread

  // the document answers attribute values with the DTD's entities and types
  TDomElement* a = d->DocumentElement();
  a->SetAttribute(u"v", u"&e;");
  EXPECT_EQ(a->GetAttributeNode(u"v")->Value(), u"in side");
}

TEST_F(DtdValidation, DefaultsAndDeclarationOrder) {
  // The parse reports the default that names a later entity (not well-formed without
  // external parts) and, told to go on, builds the document the agent then looks at.
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  TDomDocument* d = ParseBytes(r, R"(<!DOCTYPE a [<!ELEMENT a ANY>
      <!ENTITY early "E">
      <!ATTLIST a ok CDATA "&early;" late CDATA "&later;" toks NMTOKENS "  p   q " amp CDATA "x&amp;y">
      <!ENTITY later "L">]><a/>)");
  ASSERT_NE(d, nullptr) << Names(r);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.front(), ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC);
  r.errors.clear();
  TDtdValidationAgent* agent = d->ValidationAgent();
  String value;
  TXmlErrorType error;
  agent->NormalizeDefaultValue(agent->FindAttributeDecl(u"a", u"late"), value, error);
  EXPECT_EQ(error, ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC);  // no external parts: the standalone rules
  EXPECT_EQ(value, u"");
  // in a document attribute the same reference is fine
  agent->NormalizeAttrValue(u"&later;", AS_STRING_DATATYPE, value, error);
  EXPECT_EQ(value, u"L");

  TDomElement* a = d->DocumentElement();
  bool valid = true;
  EXPECT_EQ(Validate(d, valid), std::vector<TXmlErrorType>{ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC});
  EXPECT_FALSE(valid);
  // defaults are added as unspecified attributes whose values are the normalized defaults
  EXPECT_EQ(a->GetAttributeNode(u"ok")->Value(), u"E");
  EXPECT_FALSE(a->GetAttributeNode(u"ok")->Specified());
  EXPECT_EQ(a->GetAttributeNode(u"toks")->Value(), u"p q");
  EXPECT_EQ(a->GetAttributeNode(u"amp")->Value(), u"x&y");
  // on a new element: "late" cannot be normalized and is left out
  TDomElement* fresh = TDomElement::Create(d, u"a");
  a->AppendChild(fresh);
  EXPECT_FALSE(agent->AddDefaultAttributes(fresh));
  EXPECT_FALSE(fresh->HasAttribute(u"late"));
  EXPECT_EQ(fresh->GetAttributeNode(u"amp")->NodeValue(), u"x&amp;y");
  EXPECT_EQ(fresh->GetAttributeNode(u"toks")->NodeValue(), u"p q");
}

TEST_F(DtdValidation, FixedRequiredAndWriteBack) {
  bool valid = true;
  // a fixed value with other spacing passes for a tokenized type and fails for CDATA
  TDomDocument* d = Parse(R"(<!DOCTYPE a [<!ELEMENT a ANY> <!ELEMENT b EMPTY>
      <!ATTLIST a t NMTOKENS #FIXED "x y" c CDATA #FIXED "x y">
      <!ATTLIST b r CDATA #REQUIRED i CDATA #IMPLIED>]><a t=" x  y " c=" x  y "><b/><b r="1"/><b/></a>)");
  EXPECT_EQ(Validate(d, valid), (std::vector<TXmlErrorType>{ET_FIXED_ATTRIBUTE_MISMATCH,
                                                             ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED,
                                                             ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED}));

  // erReplace writes normalized values back as literals
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a p CDATA #IMPLIED n CDATA #IMPLIED
                t NMTOKENS #IMPLIED>]><a p="x&amp;y" n="1&#10;2" t=" u  v "/>)");
  TDomElement* a = d->DocumentElement();
  EXPECT_TRUE(Validate(d, valid, erReplace).empty()) << Names(r);
  EXPECT_EQ(a->GetAttributeNode(u"p")->NodeValue(), u"x&amp;y");
  EXPECT_EQ(a->GetAttributeNode(u"n")->NodeValue(), u"1&#xA;2");
  EXPECT_EQ(a->GetAttributeNode(u"t")->NodeValue(), u"u v");
  EXPECT_EQ(a->GetAttributeNode(u"n")->Value(), u"1\n2");
  // erExpand leaves literals as they are
  d = Parse(R"(<!DOCTYPE a [<!ELEMENT a EMPTY> <!ATTLIST a t NMTOKENS #IMPLIED>]><a t=" u  v "/>)");
  EXPECT_TRUE(Validate(d, valid, erExpand).empty());
  EXPECT_EQ(d->DocumentElement()->GetAttributeNode(u"t")->NodeValue(), u" u  v ");
}

// ---------------------------------------------------------------------------
// Linear work: counted in lookups of the DTD model, never timed.

// Declares lol0 .. lolN, each referencing the one before Fan times.
void DeclareLaughs(TDtdModel* m, int n, int fan) {
  TDtdEntityDecl* decl;
  m->SetEntityDecl(u"lol0", u"lol", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, decl);
  for (int i = 1; i <= n; ++i) {
    String text;
    for (int k = 0; k < fan; ++k) text += u"&lol" + IntToStr(i - 1) + u";";
    m->SetEntityDecl(u"lol" + IntToStr(i), text, u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, decl);
  }
}

TEST(DtdValidationWork, RecursionCheckIsLinear) {
  // wide (a billion laughs) and deep (a long chain), each at two sizes
  for (int fan : {10, 1}) {
    long counts[2];
    for (int run = 0; run < 2; ++run) {
      int n = (fan == 10 ? 30 : 2000) * (run + 1);
      CountingModel m;
      DeclareLaughs(&m, n, fan);
      TDtdEntityDecl* top = m.TDtdModel::FindEntityDecl(u"lol" + IntToStr(n));
      m.lookups = 0;
      EXPECT_TRUE(top->CheckNoRecursion());
      counts[run] = m.lookups;
      EXPECT_LE(m.lookups, n + 1) << fan;
      // a loop back to the bottom is still found
      TDtdEntityDecl* decl;
      m.RemoveEntityDecl(u"lol0");
      m.SetEntityDecl(u"lol0", u"&lol" + IntToStr(n) + u";", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, decl);
      EXPECT_FALSE(top->CheckNoRecursion());
      EXPECT_EQ(CheckEntityExpansion(&m, top), TDtdExpansionCheck::Recursive);
    }
    EXPECT_LE(counts[1], 2 * counts[0] + 2) << fan;
  }
  // the bounds of the parser: too deep or too large
  CountingModel m;
  DeclareLaughs(&m, 70, 1);
  EXPECT_EQ(CheckEntityExpansion(&m, m.FindEntityDecl(u"lol70"), nullptr, 64, 1000), TDtdExpansionCheck::TooLarge);
  EXPECT_EQ(CheckEntityExpansion(&m, m.FindEntityDecl(u"lol50"), nullptr, 64, 1000), TDtdExpansionCheck::Ok);
  CountingModel wide;
  DeclareLaughs(&wide, 9, 10);
  EXPECT_EQ(CheckEntityExpansion(&wide, wide.FindEntityDecl(u"lol9"), nullptr, 64, 8u << 20),
            TDtdExpansionCheck::TooLarge);
  EXPECT_EQ(CheckEntityExpansion(&wide, wide.FindEntityDecl(u"lol4"), nullptr, 64, 8u << 20),
            TDtdExpansionCheck::Ok);
}

// A document of Size: its DTD declares a deep chain of element types e0 > e1 > ...
// nested Size deep, a wide element with Size attributes (IDs and references to them)
// and a billion laughs Size levels high that the root's attribute and content use.
long ValidationWork(int size, bool& valid, std::vector<TXmlErrorType>& errors) {
  RecordingImpl r;
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  auto* d = new TDomDocument(r.impl.get());
  d->AppendChild(TDomDocumentTypeDecl::Create(d, u"e0", u"", u"", u""));
  CountingAgent agent(d);
  CountingModel* m = agent.Model();
  DeclareLaughs(m, size, 10);
  TDtdElementDecl* ed;
  TDtdAttributeDecl* ad;
  for (int i = 0; i < size; ++i) {
    String name = u"e" + IntToStr(i);
    m->SetElementDecl(name, DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, ed);
    TDtdContentModel* seq = ed->CreateContentModel(u"", DTD_SEQUENCE_CM);
    seq->AppendSubModel(ed->CreateContentModel(i + 1 < size ? u"e" + IntToStr(i + 1) : String(u"w"), DTD_ELEMENT_CM));
    seq->SetFrequency(DTD_OPTIONAL_FRQ);
    ed->ReplaceContentModel(seq);
    m->SetAttributeDecl(name, u"id", u"", {}, AS_ID_DATATYPE, AVC_IMPLIED, DTD_INTERNALLY_DECLARED, ad);
    m->SetAttributeDecl(u"w", u"r" + IntToStr(i), u"", {}, AS_IDREF_DATATYPE, AVC_IMPLIED, DTD_INTERNALLY_DECLARED,
                        ad);
  }
  m->SetAttributeDecl(u"e0", u"laugh", u"&lol" + IntToStr(size) + u";", {}, AS_STRING_DATATYPE, AVC_IMPLIED,
                      DTD_INTERNALLY_DECLARED, ad);
  m->SetElementDecl(u"w", DTD_EMPTY_CONTENTTYPE, DTD_INTERNALLY_DECLARED, ed);
  m->SetPreparationStatus(PS_COMPLETED);
  TDomNode* parent = d;
  for (int i = 0; i < size; ++i) {
    TDomElement* e = TDomElement::Create(d, u"e" + IntToStr(i));
    e->SetAttribute(u"id", u"k" + IntToStr(i));
    if (i == 0) {
      e->SetAttribute(u"laugh", u"&lol" + IntToStr(size) + u";");
      e->AppendChild(TDomEntityReference::Create(d, u"lol" + IntToStr(size)));
    }
    parent->AppendChild(e);
    parent = e;
  }
  TDomElement* w = TDomElement::Create(d, u"w");
  for (int i = 0; i < size; ++i) w->SetAttribute(u"r" + IntToStr(i), u"k" + IntToStr(i));
  parent->AppendChild(w);
  m->lookups = 0;
  r.errors.clear();
  valid = agent.ValidateDocument(erExpand);
  errors = r.errors;
  return m->lookups;
}

TEST(DtdValidationWork, DeepAndWideDtdValidateInLinearWork) {
  bool valid = true;
  std::vector<TXmlErrorType> errors;
  long small = ValidationWork(100, valid, errors);
  // the laughs are refused: in the attribute value and in the content
  EXPECT_EQ(errors, (std::vector<TXmlErrorType>{ET_RECURSIVE_REFERENCE, ET_RECURSIVE_REFERENCE}))
      << Names(errors);
  EXPECT_FALSE(valid);
  long large = ValidationWork(400, valid, errors);
  EXPECT_EQ(errors.size(), 2u) << Names(errors);
  EXPECT_GT(small, 100);
  EXPECT_LE(large, 4 * small + 100) << small << " " << large;
}

}  // namespace
