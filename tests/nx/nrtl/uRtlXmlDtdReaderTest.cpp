/*
 * Exercises DTD reading from the tokenizer up to the finished model. Text or bytes go through an
 * input source into a reader or parser; declarations end up in a TDtdModel or as signals in a log,
 * while errors go to the DOM implementation, whose policy decides whether reading goes on. Several
 * tests cut or damage a subset at chosen points and compare the result, the errors and the closing
 * signal. A reader keeps names, entities and error flags between runs until Prepare is called, so
 * tests that reuse one depend on where that call stands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Serves texts by system id; counts the requests.
class TMapResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  // The key is the whole system id, so an id with a fragment is a separate entry from the same id
  // without one.
  std::map<String, std::string> files;
  int requests = 0;
  // Counts misses as well as hits. Each hit gets a fresh stream over the stored text, and a null
  // result means the resource was not found.
  std::unique_ptr<std::istream> ResolveResource(const String&, String&, String& systemId) override {
    ++requests;
    auto it = files.find(systemId);
    if (it == files.end()) return nullptr;
    return std::make_unique<std::istringstream>(it->second);
  }
};

// Ties a recording implementation, a resolver and a document parser together. The resolver is
// owned here: the destructor deletes it while the implementation still exists, which is allowed
// because freeing a resolver clears the implementation's property.
struct DtdFixture {
  RecordingImpl r;
  TMapResolver* resolver = new TMapResolver(nullptr);
  TXmlToDomParser parser{nullptr};
  DtdFixture() {
    r.impl->SetResourceResolver(resolver);
    parser.SetDOMImpl(r.impl.get());
  }
  ~DtdFixture() { delete resolver; }
  // Parses the document and then builds its model with the given options.
  TDtdModel* Model(const std::string& doc, bool resolveExt, TDomDocument** out = nullptr) {
    // The text is read twice: this parse yields the document, then a second parser reads its
    // doctype into the model of the document's validation agent. A document that cannot be parsed
    // gives nullptr, and one without a doctype gives the model as the agent holds it.
    TDomDocument* d = ParseBytes(r, doc, &parser);
    if (!d) return nullptr;
    if (out) *out = d;
    TDtdToDtdModelParser p(nullptr);
    p.SetDOMImpl(r.impl.get());
    p.SetTargetDtdModel(d->ValidationAgent()->DtdModel());
    if (d->DoctypeDecl()) p.ParseDocTypeDecl(d->DoctypeDecl(), resolveExt, true);
    return d->ValidationAgent()->DtdModel();
  }
  // Reads an internal subset into a model of its own.
  TDtdModel model;
  // Fills the fixture's own model, so the returned pointer is good only as long as the fixture. A
  // second call would write into the same model.
  TDtdModel* ModelFromSubset(const std::string& subset, bool resolveExtPEs = true) {
    TDtdToDtdModelParser p(nullptr);
    p.SetDOMImpl(r.impl.get());
    p.SetTargetDtdModel(&model);
    p.Prepare();
    TXmlSimpleInputSource src(Utf8ToString(subset), String(), u"file:///doc.xml", 4096);
    try {
      // A run that is stopped throws; the exception is dropped here so that the caller can look at
      // the recorded errors and at whatever the model holds by then.
      p.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, resolveExtPEs);
    } catch (const EParserException&) {
    }
    return &model;
  }
};

TEST(DtdToDtdModelParser, PreparationStatuses) {
  // With fetching off, an external subset leaves the status incomplete if there is an internal
  // subset to read and inexistent if there is none. With fetching on, a missing or refused
  // resource aborts the preparation. In the last two cases %pe; is undeclared, and the standalone
  // value decides the kind of incompleteness.
  struct Case {
    const char* doc;
    bool resolveExt;
    TDomPreparationStatus status;
  } cases[] = {
      {"<!DOCTYPE a><a/>", false, PS_INEXISTANT},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", false, PS_COMPLETED},
      {"<!DOCTYPE a SYSTEM \"ext.dtd\" [<!ELEMENT a ANY>]><a/>", false, PS_INCOMPLETE_STANDALONE},
      {"<!DOCTYPE a SYSTEM \"ext.dtd\"><a/>", false, PS_INEXISTANT},
      {"<!DOCTYPE a SYSTEM \"missing.dtd\"><a/>", true, PS_INCOMPLETE_ABORTED},
      {"<!DOCTYPE a SYSTEM \"ext.dtd\"><a/>", true, PS_COMPLETED},
      {"<!DOCTYPE a SYSTEM \"ext.dtd#frag\"><a/>", true, PS_COMPLETED},  // warned about, still fetched
      {"<!DOCTYPE a SYSTEM \"decl.dtd\"><a/>", true, PS_INCOMPLETE_ABORTED},
      {"<?xml version='1.0' standalone='no'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>", false,
       PS_INCOMPLETE_NOT_STANDALONE},
      {"<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>", false,
       PS_INCOMPLETE_STANDALONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    // A new fixture for each case keeps models, recorded errors and resolver contents apart.
    DtdFixture f;
    f.resolver->files[u"ext.dtd"] = "<!ELEMENT a EMPTY><!ATTLIST a b CDATA 'd'>";
    f.resolver->files[u"ext.dtd#frag"] = "<!ELEMENT a EMPTY>";
    // An external subset may not carry a standalone declaration, so this text is refused although
    // the resource itself is found.
    f.resolver->files[u"decl.dtd"] = "<?xml version='1.0' standalone='yes'?><!ELEMENT a EMPTY>";
    TDtdModel* m = f.Model(c.doc, c.resolveExt);
    ASSERT_NE(m, nullptr) << Names(f.r);
    EXPECT_EQ(m->PreparationStatus(), c.status) << Names(f.r);
  }
}

TEST(DtdToDtdModelParser, ExternalParameterEntityInStandaloneDocuments) {
  DtdFixture f;
  // The reference %pe; cannot be resolved. Without standalone='yes' it might have hidden
  // declarations that take precedence, so entity declarations after it are not taken over: x
  // stays, y is dropped.
  TDtdModel* m = f.Model("<?xml version='1.0' standalone='no'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>",
                         false);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindEntityDecl(u"x"), nullptr);
  EXPECT_EQ(m->FindEntityDecl(u"y"), nullptr);
  DtdFixture g;
  // With standalone='yes' nothing outside the document may matter, so reading carries on past the
  // reference and y is declared too.
  m = g.Model("<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>", false);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindEntityDecl(u"y"), nullptr);
  EXPECT_TRUE(m->PEsInIntSubset());
}

TEST(DtdModelBuilder, DeclarationsAndContentModels) {
  DtdFixture f;
  // The subset below contains deliberate errors, and everything after them has to be read as well.
  f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
  // The repetitions are intended: r is declared twice, its attribute k is defined twice, and so it
  // has two attribute lists. The entities ea and eb refer to each other, which closes a cycle once
  // eb is declared.
  TDtdModel* m = f.ModelFromSubset(
      "\n"
      "<!ELEMENT r ( a , ( b | c )* , d? )>\n"
      "<!ELEMENT r EMPTY>\n"
      "<!ELEMENT m ( #PCDATA | x | y )*>\n"
      "<!ELEMENT p ( #PCDATA )>\n"
      "<!ATTLIST r k CDATA 'first' t (a|b) 'a' n NOTATION (n1) #IMPLIED f CDATA #FIXED 'v' q ID #REQUIRED>\n"
      "<!ATTLIST r k CDATA 'second'>\n"
      "<!ENTITY % pe 'x'>\n"
      "<!NOTATION n1 SYSTEM 'n.exe'>\n"
      "<!ENTITY ea '&eb;'>\n"
      "<!ENTITY eb '&ea;'>\n");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(f.r.Has(ET_DUPLICATE_ELEMENT_TYPE_DECL));
  EXPECT_TRUE(f.r.Has(ET_DOUBLE_ATTDEF));
  EXPECT_TRUE(f.r.Has(ET_DOUBLE_ATTLISTDECL));
  EXPECT_TRUE(f.r.Has(ET_RECURSIVE_REFERENCE));
  // The cycle is reported, but the declaration that closes it is kept.
  EXPECT_NE(m->FindEntityDecl(u"eb"), nullptr);
  // Parameter entities have a name space of their own and do not show up among the general
  // entities.
  EXPECT_EQ(m->FindEntityDecl(u"pe"), nullptr);
  EXPECT_NE(m->FindNotationDecl(u"n1"), nullptr);

  TDtdElementDecl* r = m->FindElementDecl(u"r");
  ASSERT_NE(r, nullptr);
  // The first declaration wins: the later EMPTY has not replaced the element content.
  EXPECT_EQ(r->ContentType(), DTD_ELEMENT_CONTENTTYPE);
  EXPECT_EQ(r->Origin(), DTD_INTERNALLY_DECLARED);
  TDtdContentModel* top = r->ContentModel();
  ASSERT_NE(top, nullptr);
  // The model mirrors the brackets: a sequence of a, the group (b|c)* and d?. A frequency belongs
  // to the particle its mark follows, so the unmarked outer group is required exactly once.
  EXPECT_EQ(top->ContentModelType(), DTD_SEQUENCE_CM);
  EXPECT_EQ(top->Frequency(), DTD_REQUIRED_FRQ);
  ASSERT_EQ(top->SubModels()->Length(), 3);
  auto* a = static_cast<TDtdContentModel*>(top->SubModels()->Item(0));
  auto* bc = static_cast<TDtdContentModel*>(top->SubModels()->Item(1));
  auto* d = static_cast<TDtdContentModel*>(top->SubModels()->Item(2));
  EXPECT_EQ(a->Name(), u"a");
  EXPECT_EQ(bc->ContentModelType(), DTD_CHOICE_CM);
  EXPECT_EQ(bc->Frequency(), DTD_ZERO_OR_MORE_FRQ);
  EXPECT_EQ(bc->SubModels()->Length(), 2);
  EXPECT_EQ(d->Frequency(), DTD_OPTIONAL_FRQ);

  TDtdElementDecl* mx = m->FindElementDecl(u"m");
  EXPECT_EQ(mx->ContentType(), DTD_MIXED_CONTENTTYPE);
  EXPECT_EQ(mx->ContentModel()->Frequency(), DTD_ZERO_OR_MORE_FRQ);
  // #PCDATA is not counted as a particle: m has x and y, which makes 2, and p below has 0.
  EXPECT_EQ(mx->ContentModel()->SubModels()->Length(), 2);
  TDtdElementDecl* p = m->FindElementDecl(u"p");
  EXPECT_EQ(p->ContentModel()->Frequency(), DTD_REQUIRED_FRQ);
  EXPECT_EQ(p->ContentModel()->SubModels()->Length(), 0);

  TDtdAttributeDecl* k = m->FindAttributeDecl(u"r", u"k");
  ASSERT_NE(k, nullptr);
  TDtdAttributeDecl* t = m->FindAttributeDecl(u"r", u"t");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(m->FindAttributeDecl(u"r", u"f"), nullptr);
  EXPECT_NE(m->FindAttributeDecl(u"r", u"q"), nullptr);
}

// A content model nested as deep as a document may write: within the engine's limit it
// is built and validates; beyond it the declaration is refused with an error (the
// document stays unread), never a crash.
TEST(DtdModelBuilder, DeeplyNestedContentModels) {
  // Wraps a single name in the given number of brackets; depth 2 gives "((a))".
  auto nested = [](int depth) {
    std::string model;
    for (int i = 0; i < depth; ++i) model += "(";
    model += "a";
    for (int i = 0; i < depth; ++i) model += ")";
    return model;
  };
  {
    DtdFixture f;
    TDomDocument* d = nullptr;
    // Exactly at the limit, which must still be accepted without any error.
    TDtdModel* m = f.Model("<!DOCTYPE r [<!ELEMENT r " + nested(XML_MAX_CONTENT_MODEL_DEPTH) +
                               "><!ELEMENT a EMPTY>]><r><a/></r>",
                           false, &d);
    ASSERT_NE(m, nullptr) << Names(f.r);
    EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    int depth = 0;
    // Goes down through the first child at every level until it meets the element particle. Each
    // bracket pair makes one group, so the number of steps equals the number of brackets written.
    for (TDtdContentModel* cm = m->FindElementDecl(u"r")->ContentModel(); cm->ContentModelType() != DTD_ELEMENT_CM;
         cm = static_cast<TDtdContentModel*>(cm->SubModels()->Item(0)))
      ++depth;
    EXPECT_EQ(depth, XML_MAX_CONTENT_MODEL_DEPTH);
    // Validation has to cope with the same nesting, so it is tried at the limit as well.
    EXPECT_TRUE(d->ValidationAgent()->ValidateDocument(erExpand)) << Names(f.r);
  }
  // The first depth fixes the exact boundary. The second is far beyond it, deep enough that
  // unbounded recursion would endanger the stack.
  for (int depth : {XML_MAX_CONTENT_MODEL_DEPTH + 1, 50000}) {
    DtdFixture f;
    EXPECT_EQ(ParseBytes(f.r, "<!DOCTYPE r [<!ELEMENT r " + nested(depth) + ">]><r/>", &f.parser), nullptr);
    ASSERT_FALSE(f.r.errors.empty()) << depth;
    // The last error names the refused declaration: its code is the element name, and its clue
    // tells the limit apart from an ordinary syntax error.
    EXPECT_EQ(f.r.errors.back(), ET_INVALID_ELEMENT_DECL) << depth << ": " << Names(f.r);
    EXPECT_EQ(f.r.codes.back(), u"r");
    EXPECT_EQ(f.r.clues.back(), XML_CONTENT_MODEL_LIMIT_CLUE);
  }
  // Built by a caller: the limit holds there too.
  TDtdModel model;
  TDtdElementDecl* decl = nullptr;
  // The declaration comes back through the last argument and is what the builder then fills.
  ASSERT_TRUE(model.SetElementDecl(u"r", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl));
  TXmlDtdModelBuilder builder(nullptr);
  // Called directly, without a reader around it, the builder signals the refusal by throwing.
  EXPECT_THROW(builder.BuildElementContentModel(decl, Utf8ToString(nested(50000))), EParserException);
}

// Mixed content with a long list of names: every name becomes a particle, in order,
// read in one pass over the list; the forms around the bars as before.
TEST(DtdModelBuilder, MixedContentLists) {
  std::string names;
  const int count = 30000;
  // Produces " | n0 | n1 | n2" and so on, to be placed straight after #PCDATA.
  for (int i = 0; i < count; ++i) names += " | n" + std::to_string(i);
  DtdFixture f;
  TDtdModel* m = f.ModelFromSubset("<!ELEMENT r (#PCDATA" + names + ")*>");
  ASSERT_NE(m->FindElementDecl(u"r"), nullptr) << Names(f.r);
  TDtdContentModel* cm = m->FindElementDecl(u"r")->ContentModel();
  ASSERT_NE(cm, nullptr);
  // One particle per name; #PCDATA adds none.
  ASSERT_EQ(cm->SubModels()->Length(), count);
  EXPECT_EQ(cm->SubModels()->Item(0)->Name(), u"n0");
  EXPECT_EQ(cm->SubModels()->Item(count - 1)->Name(), u"n29999");

  TDtdModel model;
  TDtdElementDecl* decl = nullptr;
  ASSERT_TRUE(model.SetElementDecl(u"m", DTD_MIXED_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl));
  TXmlDtdModelBuilder builder(nullptr);
  // A list with names needs the closing star, so "(#PCDATA|x)" fails, while "(#PCDATA)" alone may
  // go without. An empty place between two bars and a name starting with a digit are errors too.
  struct {
    const char16_t* data;
    int particles;  // -1: "Parser error."
  } cases[] = {
      {u"( #PCDATA | x | y )*", 2}, {u"(#PCDATA|x)*", 1},   {u"(#PCDATA| )*", 0},      {u"(#PCDATA|x|)*", -1},
      {u"(#PCDATA||x)*", -1},       {u"(#PCDATA|x|1)*", -1}, {u"(#PCDATA|x)", -1},      {u"(#PCDATA)", 0},
  };
  for (const auto& c : cases) {
    if (c.particles < 0) {
      EXPECT_TRUE(RaisesWith<EParserException>([&] { builder.BuildMixedContentModel(decl, c.data); }, "Parser error."))
          << StringToUtf8(c.data);
      continue;
    }
    // All cases share one declaration. Each successful build replaces the earlier content model,
    // otherwise the counts would add up from case to case.
    builder.BuildMixedContentModel(decl, c.data);
    EXPECT_EQ(decl->ContentModel()->SubModels()->Length(), c.particles) << StringToUtf8(c.data);
  }
}

TEST(DtdModelBuilder, ExternalOrigin) {
  DtdFixture f;
  f.resolver->files[u"ext.dtd"] = "<!ELEMENT a EMPTY>";
  f.resolver->files[u"pe.ent"] = "<!ELEMENT b EMPTY>";
  // The origin follows the place the text comes from, not the place of the reference. So b is
  // external although %p; stands in the internal subset, and c, written after the reference, is
  // internal again.
  TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd' [<!ENTITY % p SYSTEM 'pe.ent'>%p;<!ELEMENT c EMPTY>]><a/>",
                         true);
  ASSERT_NE(m, nullptr) << Names(f.r);
  EXPECT_EQ(m->PreparationStatus(), PS_COMPLETED) << Names(f.r);
  EXPECT_EQ(m->FindElementDecl(u"a")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindElementDecl(u"b")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindElementDecl(u"c")->Origin(), DTD_INTERNALLY_DECLARED);
}

TEST(DtdSubsetTokenizer, ParameterEntitiesAndSections) {
  // In an internal subset a parameter entity reference may stand only between declarations, so %v;
  // inside a value and %g; inside an element declaration are refused. A conditional section is
  // refused when written directly but accepted as the replacement text of %s;. A percent sign
  // written as &#37; passes the declaration of r, leaves "%r;" as its value, and shows up as
  // recursion only when %r; is expanded.
  struct Case {
    const char* subset;
    TXmlErrorType kind;  // first error, ET_NONE for none
  } cases[] = {
      {"<!ENTITY % v '&#65;&lt;'><!ENTITY e '%v;'>", ET_PARAMETER_ENTITY_REF_NOT_ALLOWED},
      {"<![INCLUDE[<!ELEMENT a ANY>]]>", ET_CONDITIONAL_SECTION_NOT_ALLOWED},
      {"<!ENTITY % s '<![INCLUDE[<!ELEMENT a ANY>]]>'>%s;", ET_NONE},
      {"<!ENTITY % open '<!ELEMENT a (b'>%open;)>", ET_PE_BETWEEN_DECLARATIONS},
      {"<!ENTITY % g '(b'><!ELEMENT a %g;)>", ET_PARAMETER_ENTITY_REF_NOT_ALLOWED},
      {"%undeclared;", ET_UNDEFINED_PARAMETER_ENTITY},
      {"<!ENTITY % a 'x'><!ENTITY % a 'y'>", ET_DOUBLE_PARAMETER_ENTITY_DECL},
      {"<!ATTLIST a b CDATA #FIXED>", ET_INVALID_ATTRIBUTE_DECL},
      {"<!ATTLIST a b (x|) 'x'>", ET_INVALID_ATTRIBUTE_DECL},
      // a definition after a quoted default needs white space before it
      {"<!ATTLIST a x CDATA 'v'y CDATA #IMPLIED>", ET_INVALID_ATTRIBUTE_DECL},
      {"<!ATTLIST a x CDATA #FIXED \"v\"y CDATA #IMPLIED>", ET_INVALID_ATTRIBUTE_DECL},
      {"<!ATTLIST a x CDATA 'v'\ty CDATA #IMPLIED z (p|q) 'p'>", ET_NONE},
      {"<!FOO a>", ET_INVALID_MARKUP_DECL},
      {"<!ENTITY % r '%r;'>", ET_PARAMETER_ENTITY_REF_NOT_ALLOWED},
      {"<!ENTITY % r '&#37;r;'>%r;", ET_RECURSIVE_REFERENCE},
      {"<!NOTATION n PUBLIC 'p' 'a b'>", ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE},
      {"<?pi data?><!-- c -->", ET_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subset);
    DtdFixture f;
    // Reading goes on after an error, so further errors may follow from the first; that is why
    // only the first one is compared.
    f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    f.ModelFromSubset(c.subset);
    if (c.kind == ET_NONE) EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    else if (f.r.errors.empty()) ADD_FAILURE() << "nothing reported";
    else EXPECT_EQ(f.r.errors.front(), c.kind) << Names(f.r);
  }
}

// External subsets: a "(" that a parameter entity opens and the declaration closes is
// reported and the declaration still kept; an XML declaration (with standalone) at the
// start of an external subset ends it at once.
TEST(DtdSubsetTokenizer, ExternalSubsetNestingAndTextDeclaration) {
  // Unlike in an internal subset, %g; may stand inside a declaration here. Brackets must still
  // open and close in the same text: '(b' closed by the declaration is reported, '(b)' is fine.
  struct Case {
    const char* ext;
    TXmlErrorType kind;
    const char16_t* declaredElement;  // an element the model keeps, or nullptr
  } cases[] = {
      {"<!ENTITY % g '(b'><!ELEMENT a %g;)>", ET_PE_NOT_PROPERLY_NESTED_WITH_PARENTHESIZED_GROUP, u"a"},
      {"<!ENTITY % g '(b)'><!ELEMENT a %g;>", ET_NONE, u"a"},
      {"<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL, nullptr},
      {"<?xml version='1.0' encoding='UTF-8'?><!ELEMENT a ANY>", ET_NONE, u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    DtdFixture f;
    f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    f.resolver->files[u"ext.dtd"] = c.ext;
    TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd'><a/>", true);
    ASSERT_NE(m, nullptr);
    if (c.kind == ET_NONE) EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    else if (f.r.errors.empty()) ADD_FAILURE() << "nothing reported";
    else EXPECT_EQ(f.r.errors.front(), c.kind) << Names(f.r);
    // When the head is refused, the declaration behind it must not reach the model.
    if (c.declaredElement) EXPECT_NE(m->FindElementDecl(c.declaredElement), nullptr);
    else EXPECT_EQ(m->FindElementDecl(u"a"), nullptr);
  }
}

TEST(DtdSubsetTokenizer, ExternalSubsetExpandsInMarkup) {
  DtdFixture f;
  // Combines expansion in several places: %v; within an entity value, %g; as a content model, and
  // %inc; as the keyword of a conditional section. The IGNORE section contains a nested section,
  // so the first "]]>" closes only the inner one and z stays ignored up to the second.
  f.resolver->files[u"ext.dtd"] =
      "<!ENTITY % v 'x'><!ENTITY e \"%v;&#34;\"><!ENTITY % g '(b|c)'><!ELEMENT a %g;>"
      "<![IGNORE[<!ELEMENT z ANY><![INCLUDE[ ]]>]]><![ %inc; [<!ELEMENT y ANY>]]>";
  // The keyword entity comes from the internal subset, which is read first, so %inc; turns the
  // last section into an INCLUDE and y is declared.
  TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd' [<!ENTITY % inc 'INCLUDE'>]><a/>", true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->PreparationStatus(), PS_COMPLETED) << Names(f.r);
  ASSERT_NE(m->FindEntityDecl(u"e"), nullptr);
  // %v; gives x and &#34; gives the quotation mark. The character reference is resolved after the
  // value's delimiters are recognised, so it does not end the value.
  EXPECT_EQ(m->FindEntityDecl(u"e")->ReplacementText(), u"x\"");
  ASSERT_NE(m->FindElementDecl(u"a"), nullptr);
  EXPECT_EQ(m->FindElementDecl(u"a")->ContentModel()->SubModels()->Length(), 2);
  EXPECT_EQ(m->FindElementDecl(u"z"), nullptr);
  EXPECT_NE(m->FindElementDecl(u"y"), nullptr);
}

TEST(DtdPERepository, DeclarationAndResolution) {
  // The reader has no DOM implementation, so its repository can hold external entities but cannot
  // load them.
  TXmlStandardDtdReader reader(nullptr);
  TDomPERepository& rep = *reader.PERepository();
  EXPECT_TRUE(rep.Add(u"a", u"&#65;&lt;&other;"));
  // The first declaration is binding; a repeated name returns false and leaves the stored value
  // alone.
  EXPECT_FALSE(rep.Add(u"a", u"second"));
  // A bad name and a reference to a character XML forbids both throw, unlike a duplicate, which is
  // an ordinary result.
  EXPECT_THROW(rep.Add(u"1x", u"v"), EInvalid_Character_Err);
  EXPECT_THROW(rep.Add(u"b", u"&#0;"), EInvalid_Character_Err);
  // Only records the identifiers; nothing is loaded until the entity is resolved.
  EXPECT_TRUE(rep.Add(u"ext", u"http://h/base/", u"", u"e.ent"));
  String v, pub, sys;
  EXPECT_EQ(rep.ResolvePE(u"a", true, v, pub, sys), ET_NONE);
  // The character reference and the predefined &lt; are replaced, while the reference to another
  // general entity stays as text.
  EXPECT_EQ(v, u"A<&other;");
  EXPECT_EQ(rep.ResolvePE(u"zz", true, v, pub, sys), ET_UNDEFINED_PARAMETER_ENTITY);
  EXPECT_EQ(rep.ResolvePE(u"1", true, v, pub, sys), ET_INVALID_PARAMETER_ENTITY_NAME);
  // The second argument being false forbids loading, and an external entity that may not be loaded
  // counts as not found.
  EXPECT_EQ(rep.ResolvePE(u"ext", false, v, pub, sys), ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
  // Without an implementation the load fails, once; the failure is kept.
  EXPECT_EQ(rep.ResolvePE(u"ext", true, v, pub, sys), ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
  EXPECT_EQ(rep.ResolvePE(u"ext", true, v, pub, sys), ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
  EXPECT_TRUE(rep.Delete(u"a"));
  EXPECT_FALSE(rep.Delete(u"a"));
  EXPECT_TRUE(RaisesWith<EAccessViolation>([] { TDomPERepository r(nullptr); }, "AOwner not specified."));
}

TEST(DtdPERepository, ExternalEntityLoadedOnce) {
  DtdFixture f;
  // The text declaration at the head is not part of the replacement text. If it were passed on, it
  // would land in the middle of the internal subset.
  f.resolver->files[u"pe.ent"] = "<?xml encoding='UTF-8'?><!ELEMENT b EMPTY>";
  TDtdModel* m = f.Model("<!DOCTYPE a [<!ENTITY % p SYSTEM 'pe.ent'>%p;%p;]><a/>", true);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindElementDecl(u"b"), nullptr);
  // Two references, one request: the text is kept after the first load.
  EXPECT_EQ(f.resolver->requests, 1);
  // The second reference still delivers its declaration, so b is declared twice. Keeping the text
  // saves the load, not the expansion.
  EXPECT_TRUE(f.r.Has(ET_DUPLICATE_ELEMENT_TYPE_DECL));
}

// Entity expansion is bounded: these documents stop at the limit with a clear error
// instead of expanding to billions of characters.
TEST(EntityExpansion, BillionLaughs) {
  // Each level refers ten times to the one below, so lol12 stands for 10^12 copies of "lol", or 3
  // * 10^12 characters. The limit has to act during expansion, before such a text is built.
  std::string general = "<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 12; ++i) {
    general += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) general += "&lol" + std::to_string(i - 1) + ";";
    general += "\">";
  }
  general += "]><lolz>&lol12;</lolz>";
  std::string parameter = "<!DOCTYPE lolz [<!ENTITY % l0 \"<!-- lol -->\">";
  for (int i = 1; i <= 12; ++i) {
    parameter += "<!ENTITY % l" + std::to_string(i) + " \"";
    // The percent sign is written as &#37; because a direct reference is not allowed inside a
    // value of the internal subset. The nested references therefore come alive only when %l12; is
    // expanded.
    for (int j = 0; j < 10; ++j) parameter += "&#37;l" + std::to_string(i - 1) + ";";
    parameter += "\">";
  }
  parameter += "%l12;]><lolz/>";
  for (const std::string& doc : {general, parameter}) {
    RecordingImpl r;
    EXPECT_EQ(ParseBytes(r, doc), nullptr);
    // Reaching the limit is reported under the same kind as real recursion, although nothing here
    // is cyclic. The clue checked below is what tells the two apart.
    EXPECT_TRUE(r.Has(ET_RECURSIVE_REFERENCE)) << Names(r);
    bool limitNamed = false;
    for (const String& clue : r.clues) limitNamed |= clue == XML_ENTITY_LIMIT_CLUE;
    EXPECT_TRUE(limitNamed);
  }
  // Within the bounds nothing is refused.
  RecordingImpl ok;
  // &y; expands to three times "xx", six characters in all.
  EXPECT_NE(ParseBytes(ok, "<!DOCTYPE a [<!ENTITY x 'xx'><!ENTITY y '&x;&x;&x;'>]><a>&y;</a>"), nullptr);
}

TEST(DtdReader, RunFlagsAndSignals) {
  TXmlStandardDtdReader reader(nullptr);
  {
    TXmlSimpleInputSource src(String(u""), String(), String(), 4096);
    // An empty subset is a valid one.
    EXPECT_TRUE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
  }
  {
    // A fatal error without an implementation stops the run.
    TXmlSimpleInputSource src(String(u"<!ELEMENT a"), String(), String(), 4096);
    // The declaration never closes. With nobody to ask, the reader treats the error as final.
    EXPECT_FALSE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
    EXPECT_TRUE(reader.XmlFatalErrorDetected());
  }
  // The fatal flag outlasts the run that set it; Prepare clears it for the next one.
  reader.Prepare();
  EXPECT_FALSE(reader.XmlFatalErrorDetected());
  {
    TXmlSimpleInputSource src(String(u"<!ENTITY % p 'v'>"), String(), String(), 4096);
    // The entity declared in this run can still be resolved after the run has ended.
    EXPECT_TRUE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
    String v, pub, sys;
    EXPECT_EQ(reader.PERepository()->ResolvePE(u"p", true, v, pub, sys), ET_NONE);
  }
  {
    std::istringstream in("<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>");
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    // Refused because of the standalone declaration, which belongs to a document's head and not to
    // an external subset.
    EXPECT_FALSE(reader.ParseExtSubset(&src));
  }
}


// The names of the signals a reader sends, in order.
class TSignalNames : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::string> names;
  void ProcessSignal(TXmlSignal* s) override {
    // Types not listed here are logged as "other" rather than dropped, so an unexpected signal
    // breaks an exact comparison of the names.
    if (dynamic_cast<TXmlStartIntDtdSignal*>(s)) names.push_back("int");
    else if (dynamic_cast<TXmlStartExtDtdSignal*>(s)) names.push_back("ext");
    else if (dynamic_cast<TXmlAttributeDefinitionSignal*>(s)) names.push_back("attdef");
    else if (dynamic_cast<TXmlElementTypeDeclarationSignal*>(s)) names.push_back("element");
    else if (dynamic_cast<TXmlPEReferenceFoundSignal*>(s)) names.push_back("peref");
    else if (dynamic_cast<TXmlParameterEntityDeclarationSignal*>(s)) names.push_back("pedecl");
    else if (dynamic_cast<TXmlCompletedSignal*>(s)) names.push_back("completed");
    else if (dynamic_cast<TXmlAbortedSignal*>(s)) names.push_back("aborted");
    else names.push_back("other");
  }
};

TEST(DtdReader, SubsetsSignalsAndWarnings) {
  RecordingImpl r;
  // Declared after r, so it is destroyed first; the reader and the log are created with it as
  // owner and are not deleted by the test.
  TComponent owner(nullptr);
  auto* reader = new TXmlStandardDtdReader(&owner);
  auto* log = new TSignalNames(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);
  // Clears the signal names but neither the recorded errors nor the reader's memory. Whether two
  // runs know of each other depends on a Prepare between them.
  auto intSubset = [&](const char16_t* text) {
    log->names.clear();
    TXmlSimpleInputSource src{String(text), String(), String(), 4096};
    return reader->ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false);
  };

  // An empty subset: the start signal and the completed signal only.
  EXPECT_TRUE(intSubset(u""));
  EXPECT_EQ(log->names, (std::vector<std::string>{"int", "completed"}));

  // A second attribute-list declaration for one element type: both reach the next
  // handler, one warning is reported, and the run counts as sound.
  reader->Prepare();
  // The list for f stands between the two for e, so comparing with the previous list alone would
  // miss the repetition.
  EXPECT_TRUE(intSubset(u"<!ATTLIST e a CDATA #IMPLIED><!ATTLIST f b CDATA #IMPLIED><!ATTLIST e c CDATA #IMPLIED>"));
  EXPECT_EQ(log->names, (std::vector<std::string>{"int", "attdef", "attdef", "attdef", "completed"}));
  ASSERT_EQ(r.errors.size(), 1u) << Names(r);
  EXPECT_EQ(r.errors[0], ET_DOUBLE_ATTLISTDECL);
  EXPECT_EQ(r.codes[0], u"e");
  EXPECT_FALSE(reader->XmlErrorDetected());
  EXPECT_FALSE(reader->XmlFatalErrorDetected());

  // The names and the parameter entities of the internal subset are known while the
  // external one is read.
  r.errors.clear();
  r.codes.clear();
  // No Prepare comes before this run or the next: f, named in the earlier subset, and t, declared
  // here, must both still be known when the external subset is read.
  EXPECT_TRUE(intSubset(u"<!ENTITY % t 'CDATA'>"));
  {
    log->names.clear();
    std::istringstream in("<!ATTLIST f d %t; #IMPLIED>");
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_TRUE(reader->ParseExtSubset(&src)) << Names(r);
  }
  // The reference inside the declaration is signalled before the attribute definition it helps to
  // form.
  EXPECT_EQ(log->names, (std::vector<std::string>{"ext", "peref", "attdef", "completed"}));
  ASSERT_EQ(r.errors.size(), 1u) << Names(r);
  EXPECT_EQ(r.errors[0], ET_DOUBLE_ATTLISTDECL);
  EXPECT_EQ(r.codes[0], u"f");

  // After Prepare neither is remembered.
  reader->Prepare();
  r.errors.clear();
  EXPECT_TRUE(intSubset(u"<!ATTLIST e a CDATA #IMPLIED>"));
  EXPECT_TRUE(r.errors.empty()) << Names(r);

  // An implementation that always goes on: the run reads to its end and completes,
  // and the error still makes it fail.
  reader->Prepare();
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  // The second declaration is cut off, so the run has one sound declaration and one error.
  EXPECT_FALSE(intSubset(u"<!ELEMENT a ANY><!ELEMENT b"));
  EXPECT_EQ(log->names.front(), "int");
  EXPECT_EQ(log->names.back(), "completed");
  EXPECT_TRUE(reader->XmlFatalErrorDetected() || reader->XmlErrorDetected());

  // The default policy stops at a fatal error: aborted, and failed.
  reader->Prepare();
  r.policy = RecordingImpl::Policy::BySeverity;
  // The same text as above; only the policy differs, and with it the closing signal.
  EXPECT_FALSE(intSubset(u"<!ELEMENT a ANY><!ELEMENT b"));
  EXPECT_EQ(log->names.back(), "aborted");
  EXPECT_TRUE(reader->XmlFatalErrorDetected());
}


// Every run sends one start signal and then one completed or aborted signal; its result
// is true exactly when the subset read to a declaration boundary without an error. The
// subset is cut after every code unit (inside a surrogate pair too), once under the
// default policy and once with an implementation that always goes on.
TEST(DtdReader, TruncatedInternalSubsets) {
  // The order matters in two places: d is declared before %d; uses it, and its value is a whole
  // declaration. The last piece mixes characters of one UTF-16 unit with one that takes two, so
  // one of the cuts falls between two surrogates.
  const std::vector<std::u16string> pieces = {
      u"<!ENTITY % t 'CDATA'>", u" ", u"<!ELEMENT a (b|c)*>", u"\n", u"<!ATTLIST a x CDATA #IMPLIED>",
      u"<!-- c -->", u"<?pi d?>", u"<!ENTITY % d '<!ELEMENT d EMPTY>'>", u"%d;", u"\t",
      u"<!NOTATION n SYSTEM 'n'>", u"<!ENTITY e '\u00FC\u20AC\U0001D11E'>"};
  std::u16string whole;
  // Entry n says whether the first n units end where a subset may end; entry 0 is the empty
  // subset. The first piece has 21 units, so entries 1 to 20 are false, 21 is true, and 22, after
  // the blank, is true as well.
  std::vector<bool> boundary{true};
  for (const auto& p : pieces) {
    // White space between declarations may be cut anywhere, unlike a declaration, which counts
    // only when complete.
    bool blank = p.find_first_not_of(u" \t\n") == std::u16string::npos;
    for (size_t i = 1; i <= p.size(); ++i) boundary.push_back(blank || i == p.size());
    whole += p;
  }
  for (auto policy : {RecordingImpl::Policy::BySeverity, RecordingImpl::Policy::AlwaysGoOn}) {
    RecordingImpl r;
    r.policy = policy;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDtdReader(&owner);
    auto* log = new TSignalNames(&owner);
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(log);
    // The upper bound is included, so the uncut text is tested too; boundary has one entry more
    // than the text has units.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
      // One reader serves all cuts. Without this call, declarations and error flags from the
      // previous cut would affect the next result.
      reader->Prepare();
      log->names.clear();
      r.errors.clear();

      TXmlSimpleInputSource src{String(whole.substr(0, cut)), String(), String(), 4096};
      bool ok = reader->ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false);
      std::string where = "cut " + std::to_string(cut) + " policy " + std::to_string(int(policy)) + " errors " +
                          StringToUtf8(r.Names());
      EXPECT_EQ(ok, bool(boundary[cut])) << where;
      // The returned value and the two flags must tell the same story under both policies.
      EXPECT_EQ(ok, !reader->XmlErrorDetected() && !reader->XmlFatalErrorDetected()) << where;
      ASSERT_GE(log->names.size(), 2u) << where;
      EXPECT_EQ(log->names.front(), "int") << where;
      const std::string& last = log->names.back();
      EXPECT_TRUE(last == "completed" || last == "aborted") << where;
      // Under this policy no error ends the run early, so it must reach its end and say so.
      if (policy == RecordingImpl::Policy::AlwaysGoOn) EXPECT_EQ(last, "completed") << where;
      EXPECT_EQ(std::count(log->names.begin(), log->names.end(), "int"), 1) << where;
      // Looking at the last name alone would miss a second closing signal earlier in the log, so
      // both kinds are counted together.
      EXPECT_EQ(std::count(log->names.begin(), log->names.end(), "completed") +
                    std::count(log->names.begin(), log->names.end(), "aborted"),
                1)
          << where;
    }
  }
}

// An external subset whose head the tokenizer refuses: the error is reported, nothing of
// that source is read, and the completed signal follows when the handler goes on.
TEST(DtdReader, RefusedExternalSubsetHeadsReadNothing) {
  // A text declaration takes an optional version, then the encoding, and nothing else. The cases
  // break this with standalone set to either value and with the two parts in the wrong order; the
  // unsupported version has an error kind of its own.
  const std::pair<const char*, TXmlErrorType> cases[] = {
      {"<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml version='1.0' encoding='UTF-8' standalone='no'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml encoding='UTF-8' version='1.0'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml version='2.0' encoding='UTF-8'?><!ELEMENT a ANY>", ET_XML_VERSION_NOT_SUPPORTED},
  };
  for (const auto& c : cases) {
    RecordingImpl r;
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDtdReader(&owner);
    auto* log = new TSignalNames(&owner);
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(log);
    std::istringstream in(c.first);
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_FALSE(reader->ParseExtSubset(&src)) << c.first;
    // There is no "element" between the two signals: the declaration after the refused head was
    // not read.
    EXPECT_EQ(log->names, (std::vector<std::string>{"ext", "completed"})) << c.first;
    // A second error would mean that the reader had gone on into the rest of the source.
    ASSERT_EQ(r.errors.size(), 1u) << c.first << " " << StringToUtf8(r.Names());
    EXPECT_EQ(r.errors[0], c.second) << c.first;
  }
}

// An external subset cut after every byte (inside a text declaration, a multi-byte
// character, a conditional section, an instruction): one start and one end signal each
// time, the end is reached when the handler goes on, and only whole declarations pass.
TEST(DtdReader, TruncatedExternalSubsets) {
  // The entity value holds a two-byte and a four-byte UTF-8 sequence, so some cuts leave a
  // character incomplete. The conditional sections count as one piece each: a cut after the inner
  // declaration but before "]]>" is still a failure.
  const std::vector<std::string> pieces = {"<?xml version='1.0' encoding='UTF-8'?>", "<!ELEMENT a ANY>", "\n",
                                           "<![INCLUDE[<!ENTITY e '\xC5\xBE\xF0\x9D\x84\x9E'>]]>", " ",
                                           "<![IGNORE[<!ELEMENT b ANY>]]>", "<?pi x?>", "<!-- \xC3\xA1 -->"};
  std::string whole;
  // Works as in the internal test, but counts bytes. The text declaration is a piece too, so a
  // source that ends right after it is sound.
  std::vector<bool> boundary{true};
  for (const auto& p : pieces) {
    bool blank = p.find_first_not_of(" \n") == std::string::npos;
    for (size_t i = 1; i <= p.size(); ++i) boundary.push_back(blank || i == p.size());
    whole += p;
  }
  for (auto policy : {RecordingImpl::Policy::BySeverity, RecordingImpl::Policy::AlwaysGoOn}) {
    RecordingImpl r;
    r.policy = policy;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDtdReader(&owner);
    auto* log = new TSignalNames(&owner);
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(log);
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
      reader->Prepare();
      log->names.clear();
      r.errors.clear();
      // The source reads from this stream, so the stream is declared first and outlives it.
      std::istringstream in(whole.substr(0, cut));
      TXmlInputSource src(&in, String(), String(), 4096, String(), true);
      bool ok = reader->ParseExtSubset(&src);
      std::string where = "cut " + std::to_string(cut) + " policy " + std::to_string(int(policy)) + " errors " +
                          StringToUtf8(r.Names());
      // The expectation does not depend on the policy: going on after an error changes the closing
      // signal, not the result.
      EXPECT_EQ(ok, bool(boundary[cut])) << where;
      ASSERT_GE(log->names.size(), 2u) << where;
      EXPECT_EQ(log->names.front(), "ext") << where;
      if (policy == RecordingImpl::Policy::AlwaysGoOn) EXPECT_EQ(log->names.back(), "completed") << where;
      EXPECT_EQ(std::count(log->names.begin(), log->names.end(), "completed") +
                    std::count(log->names.begin(), log->names.end(), "aborted"),
                1)
          << where;
    }
  }
}

// Hostile subsets: surrogate halves without their pair, markup the internal subset does
// not allow, and external subsets as bytes in several encodings, whole and truncated.
// (Characters outside XML's range in values, comments and instructions are judged by the
// well-formedness test after the reader.)
TEST(DtdReader, HostileSubsetsFailCleanly) {
  struct Case {
    std::u16string text;
    bool ok;
  };
  // The first three hold half of a surrogate pair, high or low, while U+10FFFD is a complete pair
  // and passes. In the last case the entity supplies the beginning of a declaration and the subset
  // the rest, which is not allowed here.
  const Case intCases[] = {
      {u"<!ENTITY e '\xD800'>", false},
      {u"<!ENTITY e 'x\xDC00'>", false},
      {u"<!ATTLIST a x CDATA '\xDBFF'>", false},
      {u"<!ENTITY e '\U0010FFFD'>", true},
      {u"]]>", false},
      {u"<![INCLUDE[<!ELEMENT a ANY>]]>", false},
      {u"<!ELEMENT a ANY", false},
      {u"<!", false},
      {u"%", false},
      {u"<!ENTITY % p '<!ELEMENT'>%p; a ANY>", false},
  };
  for (const Case& c : intCases) {
    RecordingImpl r;
    // A new reader and implementation for each case, so no Prepare is needed.
    TXmlStandardDtdReader reader(nullptr);
    reader.SetDOMImpl(r.impl.get());
    TXmlSimpleInputSource src{String(c.text), String(), String(), 4096};
    EXPECT_EQ(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false), c.ok) << StringToUtf8(c.text);
  }
  struct ByteCase {
    std::string bytes;
    bool ok;
  };
  // Starts with the little-endian byte order mark; every ASCII character then becomes its own byte
  // followed by a zero byte. The 16 characters give 2 + 32 = 34 bytes, and the truncated case
  // keeps 33.
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("<!ELEMENT a ANY>")) utf16 += std::string{ch, '\0'};
  // The byte 0xB5 alone is not valid UTF-8 and passes only because the head declares ISO-8859-2.
  // In the last IGNORE section the inner "<![" opens a further level, so both closing marks are
  // needed before the section ends.
  const ByteCase extCases[] = {
      {"<?xml encoding='UTF-8'?><!ELEMENT a ANY>", true},
      {"\xEF\xBB\xBF<!ELEMENT a ANY><!ENTITY e '\xC5\xBE'>", true},
      {utf16, true},
      {utf16.substr(0, utf16.size() - 1), false},  // half a code unit at the end
      {"<?xml encoding='ISO-8859-2'?><!ENTITY e '\xB5'>", true},
      {"<!ENTITY e '\xC3'>", false},            // a UTF-8 sequence cut short
      {"<!ENTITY e '\xED\xA0\x80'>", false},    // an encoded surrogate
      {"<!ENTITY e '\xF4\x90\x80\x80'>", false},  // beyond U+10FFFF
      {"<?xml version='1.0'?><!ELEMENT a ANY>", false},  // a text declaration needs its encoding
      {"<?xml encoding='UTF-8'", false},
      {"<![INCLUDE[<!ELEMENT a ANY>]]><![IGNORE[<!ELEMENT", false},
      {"<![INCLUDE[<!ELEMENT a ANY>]]><![IGNORE[ x <![ y ]]> ]]>", true},
      {"", true},
  };
  for (const ByteCase& c : extCases) {
    RecordingImpl r;
    TXmlStandardDtdReader reader(nullptr);
    reader.SetDOMImpl(r.impl.get());
    std::istringstream in(c.bytes);
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_EQ(reader.ParseExtSubset(&src), c.ok) << c.bytes << " errors " << StringToUtf8(r.Names());
  }
}

}  // namespace
