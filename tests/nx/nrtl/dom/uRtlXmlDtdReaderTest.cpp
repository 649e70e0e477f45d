/*
 * Tests DTD handling stage by stage: a tokenizer that expands parameter entities, the repository
 * that answers for them, a reader that turns a subset into signals, and a builder that records
 * those signals in a model. DtdFixture joins the stages to a recording implementation and a
 * resolver that serves texts from memory; TExpansionRun and TLoggedDtdReader drive single stages
 * instead. State carries over from an internal subset to the external one read after it, and
 * Prepare on the reader ends that carry-over. The random tests use fixed seeds and compare results
 * with small reference readers written here, or with a std::map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Serves texts by system id; counts the requests.
class TMapResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  // The key is compared with the system identifier exactly as it is requested, so an entry must be
  // spelled the way the document spells it. "ext.dtd" and "ext.dtd#frag" are two different
  // entries.
  std::map<String, std::string> files;
  int requests = 0;
  std::unique_ptr<std::istream> ResolveResource(const String&, String&, String& systemId) override {
    // Counted before the lookup, so a request that finds nothing counts too. Tests rely on this to
    // show that a failed load is not tried again.
    ++requests;
    auto it = files.find(systemId);
    if (it == files.end()) return nullptr;
    return std::make_unique<std::istringstream>(it->second);
  }
};

// Gives two routes to a model. Model() reads a whole document and then builds the model held by
// that document's validation agent. ModelFromSubset() skips the document and feeds a bare internal
// subset to the fixture's own model. Both report into r, so a test looks there for what went
// wrong.
struct DtdFixture {
  RecordingImpl r;
  // Created without an owner, so the destructor has to delete it. The pointer stays reachable here
  // because tests fill its files and read its request count after the parser has been wired up.
  TMapResolver* resolver = new TMapResolver(nullptr);
  TXmlToDomParser parser{nullptr};
  DtdFixture() {
    r.impl->SetResourceResolver(resolver);
    parser.SetDOMImpl(r.impl.get());
  }
  ~DtdFixture() { delete resolver; }
  // Parses the document and then builds its model with the given options.
  TDtdModel* Model(const std::string& doc, bool resolveExt, TDomDocument** out = nullptr) {
    // The document is read first and its DTD is then gone through a second time by the model
    // parser. A document that fails in the first pass gives nullptr, and the caller's out pointer
    // is left as it was.
    TDomDocument* d = ParseBytes(r, doc, &parser);
    if (!d) return nullptr;
    if (out) *out = d;
    TDtdToDtdModelParser p(nullptr);
    p.SetDOMImpl(r.impl.get());
    p.SetTargetDtdModel(d->ValidationAgent()->DtdModel());
    // A document without a DOCTYPE has nothing to build from, so the model is handed back
    // untouched with whatever status it already had.
    if (d->DoctypeDecl()) p.ParseDocTypeDecl(d->DoctypeDecl(), resolveExt, true);
    return d->ValidationAgent()->DtdModel();
  }
  // Reads an internal subset into a model of its own.
  TDtdModel model;
  // Runs the model parser on the text alone, with no document around it. The result is the address
  // of a member, so it cannot be null and lives as long as the fixture. Success has to be judged
  // from the recorded errors and from what the model contains.
  TDtdModel* ModelFromSubset(const std::string& subset, bool resolveExtPEs = true) {
    TDtdToDtdModelParser p(nullptr);
    p.SetDOMImpl(r.impl.get());
    p.SetTargetDtdModel(&model);
    // ParseIntSubset is called directly here, not through ParseDocTypeDecl, so the parser has to
    // be put into its starting state by hand first.
    p.Prepare();
    TXmlSimpleInputSource src(Utf8ToString(subset), String(), u"file:///doc.xml", 4096);
    // The exception is swallowed on purpose: a subset that breaks off still leaves its reports in
    // r and the earlier declarations in the model, and those are what the tests examine.
    try {
      p.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, resolveExtPEs);
    } catch (const EParserException&) {
    }
    return &model;
  }
};

TEST(DtdToDtdModelParser, PreparationStatuses) {
  // Each row pairs a document and the choice of reading external parts with the status the model
  // must end in. With ext.dtd left unread, an internal subset gives PS_INCOMPLETE_STANDALONE,
  // while no internal subset gives PS_INEXISTANT. An external part that cannot be found or has a
  // refused head gives PS_INCOMPLETE_ABORTED. The last two rows differ only in standalone, which
  // decides the status after the reference to the undeclared pe.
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
    // A new fixture for each row keeps the status, the reports and the request count of one
    // document out of the next.
    DtdFixture f;
    f.resolver->files[u"ext.dtd"] = "<!ELEMENT a EMPTY><!ATTLIST a b CDATA 'd'>";
    // Served under both spellings, so the fragment row completes whether or not the request still
    // carries the "#frag" part.
    f.resolver->files[u"ext.dtd#frag"] = "<!ELEMENT a EMPTY>";
    // A standalone declaration does not belong at the head of an external subset. The element
    // after it is well formed, so the aborted status can only come from that head.
    f.resolver->files[u"decl.dtd"] = "<?xml version='1.0' standalone='yes'?><!ELEMENT a EMPTY>";
    TDtdModel* m = f.Model(c.doc, c.resolveExt);
    ASSERT_NE(m, nullptr) << Names(f.r);
    EXPECT_EQ(m->PreparationStatus(), c.status) << Names(f.r);
  }
}

TEST(DtdToDtdModelParser, ExternalParameterEntityInStandaloneDocuments) {
  // The two halves use the same subset and differ only in standalone. x stands before the
  // reference to the undeclared pe and is recorded. y stands after it: with standalone 'no' the
  // declarations from there on are passed over, because the unknown text might have declared y
  // first; with 'yes' y is recorded.
  DtdFixture f;
  TDtdModel* m = f.Model("<?xml version='1.0' standalone='no'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>",
                         false);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindEntityDecl(u"x"), nullptr);
  EXPECT_EQ(m->FindEntityDecl(u"y"), nullptr);
  DtdFixture g;
  m = g.Model("<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY x 'x'>%pe;<!ENTITY y 'y'>]><a/>", false);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindEntityDecl(u"y"), nullptr);
  // The model notes that a parameter-entity reference occurred even though the reference could not
  // be answered.
  EXPECT_TRUE(m->PEsInIntSubset());
}

TEST(DtdModelBuilder, DeclarationsAndContentModels) {
  DtdFixture f;
  // The subset contains duplicates and two entities that refer to each other. Going on after every
  // report lets one run collect all of these and still reach the last declaration.
  f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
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
  // ea may name eb before eb exists. The circle only closes when eb is declared with a reference
  // back to ea, which is where it can be detected. The declaration of eb is still kept, as the
  // next line checks.
  EXPECT_TRUE(f.r.Has(ET_RECURSIVE_REFERENCE));
  EXPECT_NE(m->FindEntityDecl(u"eb"), nullptr);
  // Parameter entities live in the reader's repository and not among the model's entities, so
  // looking one up as a general entity finds nothing.
  EXPECT_EQ(m->FindEntityDecl(u"pe"), nullptr);
  EXPECT_NE(m->FindNotationDecl(u"n1"), nullptr);

  TDtdElementDecl* r = m->FindElementDecl(u"r");
  ASSERT_NE(r, nullptr);
  // The later "r EMPTY" is a duplicate and is only reported. Had it replaced the first
  // declaration, the content type here would be the empty one.
  EXPECT_EQ(r->ContentType(), DTD_ELEMENT_CONTENTTYPE);
  EXPECT_EQ(r->Origin(), DTD_INTERNALLY_DECLARED);
  TDtdContentModel* top = r->ContentModel();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->ContentModelType(), DTD_SEQUENCE_CM);
  // No mark after the closing parenthesis means exactly once, which the model stores as
  // DTD_REQUIRED_FRQ and not as a missing value.
  EXPECT_EQ(top->Frequency(), DTD_REQUIRED_FRQ);
  // Commas separate the top level, so ( a , ( b | c )* , d? ) has three particles: a name, a
  // nested choice and an optional name. The choice counts as one here and holds b and c one level
  // down.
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
  // #PCDATA is not a particle of its own. ( #PCDATA | x | y )* therefore has two submodels, and (
  // #PCDATA ) below has none, with the required frequency because it has no star.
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
  // Wraps a single name in the wanted number of parentheses, so nested(2) gives "((a))". Each pair
  // makes one group with one member, which lets the depth of the model be counted directly.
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
    TDtdModel* m = f.Model("<!DOCTYPE r [<!ELEMENT r " + nested(XML_MAX_CONTENT_MODEL_DEPTH) +
                               "><!ELEMENT a EMPTY>]><r><a/></r>",
                           false, &d);
    ASSERT_NE(m, nullptr) << Names(f.r);
    EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    int depth = 0;
    // Walks down through the first member of each group until it meets the particle for the name.
    // Every step passes one pair of parentheses, so a result equal to the limit shows that no
    // level was merged or dropped while building.
    for (TDtdContentModel* cm = m->FindElementDecl(u"r")->ContentModel(); cm->ContentModelType() != DTD_ELEMENT_CM;
         cm = static_cast<TDtdContentModel*>(cm->SubModels()->Item(0)))
      ++depth;
    EXPECT_EQ(depth, XML_MAX_CONTENT_MODEL_DEPTH);
    // Validation has to follow the same nesting as the builder, so a depth that can be built must
    // also be one that can be validated.
    EXPECT_TRUE(d->ValidationAgent()->ValidateDocument(erExpand)) << Names(f.r);
  }
  // The first depth is the smallest one refused and pins the limit exactly. The second is far
  // beyond it and shows that refusal does not depend on first descending through the whole
  // nesting.
  for (int depth : {XML_MAX_CONTENT_MODEL_DEPTH + 1, 50000}) {
    DtdFixture f;
    EXPECT_EQ(ParseBytes(f.r, "<!DOCTYPE r [<!ELEMENT r " + nested(depth) + ">]><r/>", &f.parser), nullptr);
    ASSERT_FALSE(f.r.errors.empty()) << depth;
    EXPECT_EQ(f.r.errors.back(), ET_INVALID_ELEMENT_DECL) << depth << ": " << Names(f.r);
    // Errors, codes and clues are recorded in parallel, so the last entry of each belongs to one
    // report. The code names the element being declared, and the clue tells this limit apart from
    // other faults in an element declaration.
    EXPECT_EQ(f.r.codes.back(), u"r");
    EXPECT_EQ(f.r.clues.back(), XML_CONTENT_MODEL_LIMIT_CLUE);
  }
  // Built by a caller: the limit holds there too.
  TDtdModel model;
  TDtdElementDecl* decl = nullptr;
  ASSERT_TRUE(model.SetElementDecl(u"r", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl));
  TXmlDtdModelBuilder builder(nullptr);
  // The builder is called here with no reader or syntax check in front of it, so it must enforce
  // the depth limit itself. The failure arrives as an exception because nothing stands between it
  // and the caller.
  EXPECT_THROW(builder.BuildElementContentModel(decl, Utf8ToString(nested(50000))), EParserException);
}

// Mixed content with a long list of names: every name becomes a particle, in order,
// read in one pass over the list; the forms around the bars as before.
TEST(DtdModelBuilder, MixedContentLists) {
  std::string names;
  const int count = 30000;
  // Produces " | n0 | n1" and so on, each name with its own leading bar, so the list can be placed
  // directly after #PCDATA. The last name is n29999, one less than the count.
  for (int i = 0; i < count; ++i) names += " | n" + std::to_string(i);
  DtdFixture f;
  TDtdModel* m = f.ModelFromSubset("<!ELEMENT r (#PCDATA" + names + ")*>");
  ASSERT_NE(m->FindElementDecl(u"r"), nullptr) << Names(f.r);
  TDtdContentModel* cm = m->FindElementDecl(u"r")->ContentModel();
  ASSERT_NE(cm, nullptr);
  // The count equals the number of names alone, since #PCDATA adds no particle. Checking the first
  // and last name as well shows that the order was kept.
  ASSERT_EQ(cm->SubModels()->Length(), count);
  EXPECT_EQ(cm->SubModels()->Item(0)->Name(), u"n0");
  EXPECT_EQ(cm->SubModels()->Item(count - 1)->Name(), u"n29999");

  TDtdModel model;
  TDtdElementDecl* decl = nullptr;
  ASSERT_TRUE(model.SetElementDecl(u"m", DTD_MIXED_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl));
  TXmlDtdModelBuilder builder(nullptr);
  // The rows mark the edges of what is accepted. A lone blank after the first bar gives an empty
  // list, but a bar after a name must be followed by another name, so (#PCDATA|x|)* fails. Any
  // list with a bar needs the closing star, while (#PCDATA) alone does not.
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
    // The same declaration is used for every row. The expected counts of 2, then 1, then 0
    // therefore also show that a new model replaces the previous one and does not add to it.
    builder.BuildMixedContentModel(decl, c.data);
    EXPECT_EQ(decl->ContentModel()->SubModels()->Length(), c.particles) << StringToUtf8(c.data);
  }
}

TEST(DtdModelBuilder, ExternalOrigin) {
  DtdFixture f;
  f.resolver->files[u"ext.dtd"] = "<!ELEMENT a EMPTY>";
  f.resolver->files[u"pe.ent"] = "<!ELEMENT b EMPTY>";
  // Three declarations reach the model by different ways. a comes from the external subset, b from
  // an external entity referenced inside the internal subset, and c is written there directly
  // after that reference. c must be internal again, so the origin has to be switched back when the
  // entity's text ends.
  TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd' [<!ENTITY % p SYSTEM 'pe.ent'>%p;<!ELEMENT c EMPTY>]><a/>",
                         true);
  ASSERT_NE(m, nullptr) << Names(f.r);
  EXPECT_EQ(m->PreparationStatus(), PS_COMPLETED) << Names(f.r);
  EXPECT_EQ(m->FindElementDecl(u"a")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindElementDecl(u"b")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindElementDecl(u"c")->Origin(), DTD_INTERNALLY_DECLARED);
}

TEST(DtdSubsetTokenizer, ParameterEntitiesAndSections) {
  // Rows come in contrasting pairs. A conditional section is refused when written directly in the
  // internal subset but accepted from an entity's text. '%r;' inside an entity value is refused
  // where it is declared, while '&#37;r;' passes there, since &#37; is the percent sign, and
  // becomes a self-reference only when %r; is used.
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
    // Reading continues after the first error so that a broken row cannot pass by stopping early,
    // but later reports may be consequences of the first. That is why only the front of the list
    // is compared.
    f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    f.ModelFromSubset(c.subset);
    // A row without an expected error must be completely silent: warnings land in the same list
    // and would fail it too.
    if (c.kind == ET_NONE) EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    else if (f.r.errors.empty()) ADD_FAILURE() << "nothing reported";
    else EXPECT_EQ(f.r.errors.front(), c.kind) << Names(f.r);
  }
}

// External subsets: a "(" that a parameter entity opens and the declaration closes is
// reported and the declaration still kept; an XML declaration (with standalone) at the
// start of an external subset ends it at once.
TEST(DtdSubsetTokenizer, ExternalSubsetNestingAndTextDeclaration) {
  // The first row has the same text as one in the internal-subset table above, with a different
  // outcome. In an external subset a reference inside a declaration is allowed, so what remains to
  // report is the group that opens in the entity and closes outside it.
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
    // The document has no internal subset of its own, so anything found in the model or in the
    // reports comes from ext.dtd.
    TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd'><a/>", true);
    ASSERT_NE(m, nullptr);
    if (c.kind == ET_NONE) EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
    else if (f.r.errors.empty()) ADD_FAILURE() << "nothing reported";
    else EXPECT_EQ(f.r.errors.front(), c.kind) << Names(f.r);
    // Both directions are checked: a row with a name must keep that element, and the row without
    // one must not have recorded a, which proves that reading stopped at the refused head.
    if (c.declaredElement) EXPECT_NE(m->FindElementDecl(c.declaredElement), nullptr);
    else EXPECT_EQ(m->FindElementDecl(u"a"), nullptr);
  }
}

TEST(DtdSubsetTokenizer, ExternalSubsetExpandsInMarkup) {
  DtdFixture f;
  // The text uses references in places that only an external subset permits: inside an entity
  // value, inside a content model and as the keyword of a conditional section. The ignored section
  // contains another section, so its first "]]>" closes only the inner one.
  f.resolver->files[u"ext.dtd"] =
      "<!ENTITY % v 'x'><!ENTITY e \"%v;&#34;\"><!ENTITY % g '(b|c)'><!ELEMENT a %g;>"
      "<![IGNORE[<!ELEMENT z ANY><![INCLUDE[ ]]>]]><![ %inc; [<!ELEMENT y ANY>]]>";
  // inc is declared in the internal subset and used in the external one. The section with y is
  // included only if the parameter entities of the first are still known while the second is read.
  TDtdModel* m = f.Model("<!DOCTYPE a SYSTEM 'ext.dtd' [<!ENTITY % inc 'INCLUDE'>]><a/>", true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->PreparationStatus(), PS_COMPLETED) << Names(f.r);
  ASSERT_NE(m->FindEntityDecl(u"e"), nullptr);
  // The value is formed when e is declared: %v; gives x and &#34; gives a double quote. The quote
  // comes from a character reference, so it does not end the quoted literal it stands in.
  EXPECT_EQ(m->FindEntityDecl(u"e")->ReplacementText(), u"x\"");
  ASSERT_NE(m->FindElementDecl(u"a"), nullptr);
  EXPECT_EQ(m->FindElementDecl(u"a")->ContentModel()->SubModels()->Length(), 2);
  // z must be absent. If the inner "]]>" had ended the ignored section, the remaining "]]>" would
  // have been left over as stray markup.
  EXPECT_EQ(m->FindElementDecl(u"z"), nullptr);
  EXPECT_NE(m->FindElementDecl(u"y"), nullptr);
}

TEST(DtdPERepository, DeclarationAndResolution) {
  TXmlStandardDtdReader reader(nullptr);
  // The repository is borrowed from a reader because it must have an owner; the last check in this
  // test shows that constructing one with a null owner raises.
  TDomPERepository& rep = *reader.PERepository();
  // Character references and the predefined entities are replaced when the entity is added, while
  // a reference to another general entity stays as text. So "&#65;&lt;&other;" is stored as
  // "A<&other;", which the lookup below returns.
  EXPECT_TRUE(rep.Add(u"a", u"&#65;&lt;&other;"));
  // A repeated name is an ordinary outcome answered with false, since the first declaration binds.
  // Invalid names and invalid characters are different: they raise.
  EXPECT_FALSE(rep.Add(u"a", u"second"));
  EXPECT_THROW(rep.Add(u"1x", u"v"), EInvalid_Character_Err);
  EXPECT_THROW(rep.Add(u"b", u"&#0;"), EInvalid_Character_Err);
  // The longer form declares an external entity. Its arguments are the base to resolve against,
  // then the public identifier, then the system identifier. Nothing is loaded at this point, which
  // is why the call succeeds without an implementation.
  EXPECT_TRUE(rep.Add(u"ext", u"http://h/base/", u"", u"e.ent"));
  String v, pub, sys;
  EXPECT_EQ(rep.ResolvePE(u"a", true, v, pub, sys), ET_NONE);
  EXPECT_EQ(v, u"A<&other;");
  EXPECT_EQ(rep.ResolvePE(u"zz", true, v, pub, sys), ET_UNDEFINED_PARAMETER_ENTITY);
  EXPECT_EQ(rep.ResolvePE(u"1", true, v, pub, sys), ET_INVALID_PARAMETER_ENTITY_NAME);
  // With the flag false the external entity is not available and is answered as not found.
  // Internal entities are not affected by this flag, as the random test further down shows by
  // varying it.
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
  f.resolver->files[u"pe.ent"] = "<?xml encoding='UTF-8'?><!ELEMENT b EMPTY>";
  // The entity is referenced twice but must be fetched once. The stored text is still expanded
  // both times, so b is declared twice and the duplicate report shows that the second reference
  // was not simply skipped.
  TDtdModel* m = f.Model("<!DOCTYPE a [<!ENTITY % p SYSTEM 'pe.ent'>%p;%p;]><a/>", true);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindElementDecl(u"b"), nullptr);
  EXPECT_EQ(f.resolver->requests, 1);
  EXPECT_TRUE(f.r.Has(ET_DUPLICATE_ELEMENT_TYPE_DECL));
}

// Entity expansion is bounded: these documents stop at the limit with a clear error
// instead of expanding to billions of characters.
TEST(EntityExpansion, BillionLaughs) {
  // Each level holds ten references to the one below it. From the three letters of lol0, twelve
  // levels would give 3 times 10 to the 12th characters, although the document itself stays small.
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
    // The percent sign is written as &#37; because a plain reference is not allowed inside an
    // entity value in the internal subset. After the declaration the stored text holds real
    // references, which multiply by ten at each level once %l12; is used.
    for (int j = 0; j < 10; ++j) parameter += "&#37;l" + std::to_string(i - 1) + ";";
    parameter += "\">";
  }
  parameter += "%l12;]><lolz/>";
  for (const std::string& doc : {general, parameter}) {
    RecordingImpl r;
    EXPECT_EQ(ParseBytes(r, doc), nullptr);
    EXPECT_TRUE(r.Has(ET_RECURSIVE_REFERENCE)) << Names(r);
    bool limitNamed = false;
    // The limit is reported under the same error kind as a true self-reference. Only the clue
    // tells the two apart, and it may belong to any of the reports, so all of them are searched.
    for (const String& clue : r.clues) limitNamed |= clue == XML_ENTITY_LIMIT_CLUE;
    EXPECT_TRUE(limitNamed);
  }
  // Within the bounds nothing is refused.
  RecordingImpl ok;
  // y expands to three times 'xx', six characters in two levels. This guards against a limit so
  // strict that it refuses ordinary nested entities.
  EXPECT_NE(ParseBytes(ok, "<!DOCTYPE a [<!ENTITY x 'xx'><!ENTITY y '&x;&x;&x;'>]><a>&y;</a>"), nullptr);
}

TEST(DtdReader, RunFlagsAndSignals) {
  // No implementation is set, so nobody can decide to go on after a fatal error and the run must
  // end by itself.
  TXmlStandardDtdReader reader(nullptr);
  {
    TXmlSimpleInputSource src(String(u""), String(), String(), 4096);
    EXPECT_TRUE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
  }
  {
    // A fatal error without an implementation stops the run.
    TXmlSimpleInputSource src(String(u"<!ELEMENT a"), String(), String(), 4096);
    EXPECT_FALSE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
    EXPECT_TRUE(reader.XmlFatalErrorDetected());
  }
  // The flags describe the runs since the last Prepare. Without this call the failure above would
  // still show when the next run is judged.
  reader.Prepare();
  EXPECT_FALSE(reader.XmlFatalErrorDetected());
  {
    TXmlSimpleInputSource src(String(u"<!ENTITY % p 'v'>"), String(), String(), 4096);
    EXPECT_TRUE(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false));
    String v, pub, sys;
    // The entity outlives the source it was declared in: the repository holds it after the run,
    // ready for an external subset read next.
    EXPECT_EQ(reader.PERepository()->ResolvePE(u"p", true, v, pub, sys), ET_NONE);
  }
  {
    std::istringstream in("<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>");
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_FALSE(reader.ParseExtSubset(&src));
  }
}


// The names of the signals a reader sends, in order.
class TSignalNames : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::string> names;
  void ProcessSignal(TXmlSignal* s) override {
    // The branches are tried in order and the first match names the signal. A signal that matches
    // none of them is logged as "other", so the list still has exactly one entry for each signal
    // and its length can be trusted.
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
  TComponent owner(nullptr);
  // Reader and handler are created with an owner, so the test does not delete them itself. The
  // handler is placed directly after the reader and sees its signals unfiltered.
  auto* reader = new TXmlStandardDtdReader(&owner);
  auto* log = new TSignalNames(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);
  // Clears the log but does not prepare the reader. Entities and attribute-list names from an
  // earlier call therefore stay known unless the test calls Prepare in between, and the steps
  // below depend on that difference.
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
  EXPECT_TRUE(intSubset(u"<!ATTLIST e a CDATA #IMPLIED><!ATTLIST f b CDATA #IMPLIED><!ATTLIST e c CDATA #IMPLIED>"));
  // There is one signal for each attribute definition and none for the list around it. The doubled
  // list for e is thus visible only in the report, and since that report is a warning it sets
  // neither flag.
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
  EXPECT_TRUE(intSubset(u"<!ENTITY % t 'CDATA'>"));
  {
    log->names.clear();
    // t is known only from the internal subset, and f had its first attribute list in the run
    // before that. A single line thus tests that both kinds of memory survive, because Prepare was
    // not called between the runs.
    std::istringstream in("<!ATTLIST f d %t; #IMPLIED>");
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_TRUE(reader->ParseExtSubset(&src)) << Names(r);
  }
  // The reference is announced before the attribute definition, because it is met while the
  // declaration is still being read and the definition is complete only afterwards.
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
  // The second declaration is cut off. With this policy the run continues to the end of the
  // source, so the last signal is "completed" although the result is false: the closing signal
  // tells how far reading went, not whether the text was sound.
  EXPECT_FALSE(intSubset(u"<!ELEMENT a ANY><!ELEMENT b"));
  EXPECT_EQ(log->names.front(), "int");
  EXPECT_EQ(log->names.back(), "completed");
  EXPECT_TRUE(reader->XmlFatalErrorDetected() || reader->XmlErrorDetected());

  // The default policy stops at a fatal error: aborted, and failed.
  reader->Prepare();
  r.policy = RecordingImpl::Policy::BySeverity;
  // The same text under the stopping policy. The only visible difference in the log is its last
  // entry, while the result is false in both cases.
  EXPECT_FALSE(intSubset(u"<!ELEMENT a ANY><!ELEMENT b"));
  EXPECT_EQ(log->names.back(), "aborted");
  EXPECT_TRUE(reader->XmlFatalErrorDetected());
}


// Reads a DTD text through the expanding tokenizer, answering references from a
// repository, and lists each token as "type:value" (with "!kind" for an error).
struct TExpansionRun {
  // Must be declared before rep, which is a reference taken from it: members are initialised in
  // the order of their declaration.
  TXmlStandardDtdReader reader{nullptr};
  TDomPERepository& rep = *reader.PERepository();
  std::vector<String> tokens;
  std::vector<TXmlErrorType> errors;
  std::vector<String> clues;

  // Results are appended to the vectors, so a test that needs a clean list uses a new object.
  // Without a handler the tokenizer has nobody to ask about a reference, which is a case of its
  // own. The callback sees the tokenizer while it stands on the token, the only moment when its
  // position can be read.
  void Run(const String& text, bool inDeclSep, TXmlPERefTreatment treatment, bool withHandler = true,
           const std::function<void(TXmlDtdDetailPETokenizer&)>& onToken = nullptr) {
    TXmlSimpleInputSource src(text, String(), u"file:///d/doc.dtd", 4096);
    TXmlDtdDetailPETokenizer t(&src, inDeclSep);
    t.SetPERefTreatment(treatment);
    if (withHandler)
      t.OnResolveParameterEntity = [&](TObject*, const String& name, String& value, String& pub, String& sys,
                                       TXmlErrorType& error) { error = rep.ResolvePE(name, true, value, pub, sys); };
    // A bound in place of an endless loop: if an expansion fails to end, the test reports it after
    // 200000 steps and does not hang.
    for (int stall = 0; stall < 200000; ++stall) {
      t.Next();
      if (t.ErrorType() != ET_NONE) {
        errors.push_back(t.ErrorType());
        clues.push_back(t.Clue());
        // After a fatal error nothing more is read and its token is not listed. For a lesser error
        // the kind and clue are kept and the token is still listed as usual.
        if (IsXmlFatalKind(t.ErrorType())) return;
      }
      // An end token also occurs where a replacement text ends. Only one met outside every
      // parameter entity is the end of the source itself, so both conditions are needed.
      if (t.TokenType() == DTD_DETAIL_END_OF_SOURCE_TOKEN && !t.IsProcessingPE()) return;
      if (onToken) onToken(t);
      // The token type becomes one letter, counted from 'a', followed by a colon and the value.
      // Text() relies on this fixed two-character prefix when it cuts the value out again.
      tokens.push_back(String(1, char16_t(u'a' + t.TokenType())) + u":" + t.TokenValue());
    }
    ADD_FAILURE() << "the expansion did not end";
  }
  String Text() const {  // the token values joined
    String r;
    for (const String& tok : tokens) r += tok.substr(2);
    return r;
  }
};

TEST(DtdPEExpansion, SpacingTreatmentAndErrors) {
  {
    // Each replacement is set off by a space on both sides, but where two meet the space is
    // shared. %p1;%p2; gives " A B " with five characters, not six.
    TExpansionRun run;
    run.rep.Add(u"p1", u"A");
    run.rep.Add(u"p2", u"B");
    run.Run(u"%p1;%p2;", true, petResolve);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.Text(), u" A B ");  // one separating space each, not two
  }
  {
    TExpansionRun run;
    run.rep.Add(u"p", u"A");
    run.Run(u" %p;", true, petResolve);  // white space before: no leading space
    EXPECT_EQ(run.Text(), u" A ");
  }
  {
    TExpansionRun run;  // no handler: every reference is undefined
    run.Run(u"%p;", true, petResolve, false);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], ET_UNDEFINED_PARAMETER_ENTITY);
  }
  {
    TExpansionRun run;  // left unexpanded without error
    run.rep.Add(u"ext", u"file:///d/doc.dtd", u"", u"missing.ent");
    run.Run(u"%undefined;%ext;", true, petResolveInDeclSepSkipExt);
    EXPECT_TRUE(run.errors.empty());
    // Builds the type letter the same way Run does, so the comparison states that the two
    // references came through as reference tokens with their own text and that no part of them was
    // expanded.
    const String ref(1, char16_t(u'a' + DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN));
    EXPECT_EQ(run.tokens, (std::vector<String>{ref + u":%undefined;", ref + u":%ext;"}));
  }
  {
    // The same text is run twice with different treatments. With petResolveInDeclSep a reference
    // counts only between declarations, so %g; inside one is an error. With petResolve it is
    // replaced, and "(b)" appears in the output.
    TExpansionRun run;  // inside a declaration only the external subset expands
    run.rep.Add(u"g", u"(b)");
    run.Run(u"<!ELEMENT a %g;>", true, petResolveInDeclSep);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], ET_PARAMETER_ENTITY_REF_NOT_ALLOWED);
    TExpansionRun ext;
    ext.rep.Add(u"g", u"(b)");
    ext.Run(u"<!ELEMENT a %g;>", true, petResolve);
    EXPECT_TRUE(ext.errors.empty());
    EXPECT_NE(ext.Text().find(u"(b)"), String::npos);
  }
  {
    // The entity opens a declaration and the ">" in the source would close it. Joined together the
    // text would be a valid declaration, so the error shows that the boundary of the entity is
    // checked, not just the combined text.
    TExpansionRun run;  // a declaration left open by a text referenced between declarations
    run.rep.Add(u"open", u"<!ELEMENT a ANY");
    run.Run(u"%open;>", true, petResolve);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], ET_PE_BETWEEN_DECLARATIONS);
  }
  {
    // The name starts with a character that takes two UTF-16 units, so name scanning must read the
    // pair as one character. A digit cannot start a name, so "%1;" passes through as plain text.
    TExpansionRun run;  // names beyond the BMP are names; "%1;" is no reference
    run.rep.Add(u"\U0001F600\u010D", u"X");
    run.Run(u"%\U0001F600\u010D; %1;", true, petResolve);
    EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : StringToUtf8(XmlErrorTypeName(run.errors[0])));
    // The four characters are the space before the replacement, the X, the space after it, and
    // then the blank that the source itself has between the two items.
    EXPECT_EQ(run.Text().substr(0, 4), u" X  ");
    const String ref(1, char16_t(u'a' + DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN));
    for (const String& tok : run.tokens) EXPECT_NE(tok.substr(0, 1), ref) << StringToUtf8(tok);
  }
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([] { TXmlDtdDetailPETokenizer t(nullptr, true); },
                                             "Not supported error."));
}

// Tokens inside a replacement text are placed in the entity: its resolved system
// identifier and positions counted from 0 at the start of the text, leading space included.
TEST(DtdPEExpansion, LocatorInsideReplacementText) {
  // The implementation and the resolver are declared before the run, so they exist for as long as
  // the reader that uses them.
  TDomImplementation impl;
  TMapResolver resolver(nullptr);
  resolver.files[u"sub/e.ent"] = "ab\ncd";
  impl.SetResourceResolver(&resolver);
  TExpansionRun run;
  run.reader.SetDOMImpl(&impl);
  run.rep.Add(u"e", u"file:///d/doc.dtd", u"", u"sub/e.ent");
  struct Seen {
    String value, uri;
    Int64 line, column, chr, byte;
  };
  std::vector<Seen> seen;
  run.Run(u"%e;", true, petResolve, true, [&](TXmlDtdDetailPETokenizer& t) {
    seen.push_back({t.TokenValue(), t.Uri(), t.StartLineNumber(), t.StartColumnNumber(), t.StartCharNumber(),
                    t.StartByteNumber()});
  });
  EXPECT_TRUE(run.errors.empty());
  bool ab = false, cd = false;
  for (const Seen& s : seen) {
    if (s.value == u"ab") {
      ab = true;
      EXPECT_EQ(s.uri, u"file:///d/sub/e.ent");
      EXPECT_EQ(s.line, 0);
      // The count takes in the first character of the token. The text begins with the added space,
      // so the a of "ab" is the second character on its line and the second overall.
      EXPECT_EQ(s.column, 2);
      EXPECT_EQ(s.chr, 2);
      EXPECT_EQ(s.byte, 2);
    }
    if (s.value == u"cd") {
      cd = true;
      EXPECT_EQ(s.line, 1);
      EXPECT_EQ(s.column, 1);
      EXPECT_EQ(s.chr, 5);
    }
  }
  // The position checks sit inside conditions and would pass unnoticed if the tokens were missing,
  // so it is required that both were seen.
  EXPECT_TRUE(ab && cd) << seen.size();
  EXPECT_EQ(resolver.requests, 1);
}

// Self-reference, mutual reference, deep chains and huge texts end with a clear
// error instead of hanging; a chain within the bounds expands.
TEST(DtdPEExpansion, RecursionAndHugeExpansionsEnd) {
  {
    TExpansionRun run;
    // Neither entity names itself, so the circle only shows while expanding: a opens b, and b asks
    // for a, which is still open.
    run.rep.Add(u"a", u"x %b;");
    run.rep.Add(u"b", u"%a;");
    run.Run(u"%a;", true, petResolve);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.back(), ET_RECURSIVE_REFERENCE);
  }
  // Builds a chain in which c0 names c1 and so on, with the last one holding "end". The depth
  // limit decides which outcome is expected. No entity is repeated in the chain, so a refusal here
  // must carry the limit clue and not just the kind used for recursion.
  for (int depth : {40, 200}) {
    TExpansionRun run;
    for (int i = 0; i < depth; ++i)
      run.rep.Add(u"c" + IntToStr(i), u"%c" + IntToStr(i + 1) + u";");
    run.rep.Add(u"c" + IntToStr(depth), u"end");
    run.Run(u"%c0;", true, petResolve);
    if (depth <= XML_MAX_ENTITY_DEPTH) {
      EXPECT_TRUE(run.errors.empty()) << depth;
      EXPECT_NE(run.Text().find(u"end"), String::npos);
    } else {
      ASSERT_FALSE(run.errors.empty()) << depth;
      EXPECT_EQ(run.errors.back(), ET_RECURSIVE_REFERENCE);
      EXPECT_EQ(run.clues.back(), XML_ENTITY_LIMIT_CLUE);
    }
  }
  {
    TExpansionRun run;
    // One character more than the limit allows, in a single entity without any nesting. The size
    // limit therefore has to act on its own, independent of the depth.
    run.rep.Add(u"big", String(XML_MAX_ENTITY_EXPANDED_CHARS + 1, u'x'));  // refused before it is read
    run.Run(u"%big;", true, petResolve);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.back(), ET_RECURSIVE_REFERENCE);
  }
}

// The repository against a map in which the first declaration binds: random runs of
// declarations, deletions, clearing and lookups over valid and hostile names.
TEST(DtdPERepository, RandomRunsAgainstFirstBindingMap) {
  const String names[] = {u"a", u"b", u"_x", u"\u010D\u00ED", u"a:b", u"\U00010000z", u"n.1-2"};
  // Each entry breaks the name rules differently: a wrong first character, a blank inside, half of
  // a surrogate pair, an embedded zero character, or reference syntax used as a name. The entry
  // with the zero character is given its length because it would otherwise end at that zero.
  const String badNames[] = {u"", u"1a", u"a b", u"-x", String(1, char16_t(0xD800)), String(u"a\0", 2), u"%a;"};
  // The replacement is written out by hand and serves as the expected result of the lookup. An
  // unknown entity reference and a percent reference stay as they are, character references are
  // replaced, and references to characters that XML does not allow, or that are incomplete, refuse
  // the whole declaration.
  struct Value {
    String literal, replacement;  // empty replacement: refused
  } values[] = {{u"plain", u"plain"},
                {u"&#65;&lt;&gt;&amp;&apos;&quot;", u"A<>&'\""},
                {u"&undeclared;", u"&undeclared;"},
                {u"&#x1F600;", u"\U0001F600"},
                {u"%other;", u"%other;"},
                {u"&#0;", u""},
                {u"&#xD800;", u""},
                {u"&", u""},
                {u"&#65", u""},
                {String(1, char16_t(0xDC00)), u""},
                {u"&#x110000;", u""}};
  // The seed is fixed, so every run goes through the same sequence and a failing round number can
  // be reproduced.
  std::mt19937 rng(134);
  TXmlStandardDtdReader reader(nullptr);
  TDomPERepository& rep = *reader.PERepository();
  std::map<String, String> model;
  for (int round = 0; round < 4000; ++round) {
    const bool hostileName = rng() % 5 == 0;
    const String& name = hostileName ? badNames[rng() % std::size(badNames)] : names[rng() % std::size(names)];
    // The outputs start with junk so that the lookup must overwrite them itself, also when it
    // fails and when the entity has no identifiers.
    String v, pub = u"junk", sys = u"junk";
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {
        const Value& value = values[rng() % std::size(values)];
        // a name already declared is answered before anything is checked
        const bool refused = hostileName || (!model.count(name) && value.replacement.empty());
        if (refused) {
          // The names and values may hold unpaired surrogates or a zero character, which do not
          // print well, so a failure message lists them as numbers.
          std::string units;
          for (char16_t c : name + u"|" + value.literal) units += std::to_string(int(c)) + " ";
          EXPECT_THROW(rep.Add(name, value.literal), EInvalid_Character_Err) << units;
        } else {
          // Has to be determined before the model is changed. A repeated declaration leaves the
          // model as it was, which is the rule that the first one binds.
          const bool fresh = !model.count(name);
          EXPECT_EQ(rep.Add(name, value.literal), fresh) << round;
          if (fresh) model[name] = value.replacement;
        }
        break;
      }
      case 3:
        if (rng() % 10 == 0) {
          rep.Clear();
          model.clear();
        } else {
          // The map's erase returns 1 when it removed something, which matches the repository's
          // true. Hostile names are not in the map at all, so deleting one must answer false and
          // not raise.
          EXPECT_EQ(rep.Delete(name), model.erase(name) == 1) << round;
        }
        break;
      default: {
        const TXmlErrorType got = rep.ResolvePE(name, rng() % 2 == 0, v, pub, sys);
        // The validity of the name is judged before the lookup, so a hostile name gives its own
        // error kind and not the one for an undefined entity.
        const TXmlErrorType want = hostileName        ? ET_INVALID_PARAMETER_ENTITY_NAME
                                   : model.count(name) ? ET_NONE
                                                       : ET_UNDEFINED_PARAMETER_ENTITY;
        ASSERT_EQ(got, want) << round;
        EXPECT_EQ(v, want == ET_NONE ? model[name] : String()) << round;
        EXPECT_EQ(pub, u"") << round;
        EXPECT_EQ(sys, u"") << round;
      }
    }
  }
}

// External entities: the request carries the declaring entity's base and the system
// identifier as written; the outputs give the identifier resolved; a failed load is
// kept and not retried.
TEST(DtdPERepository, ExternalEntityRequestsAndOutputs) {
  struct Recorder : TCustomResourceResolver {
    using TCustomResourceResolver::TCustomResourceResolver;
    std::vector<String> asked;
    std::unique_ptr<std::istream> ResolveResource(const String& base, String& pub, String& sys) override {
      // Writes down the request exactly as it arrives. This is what proves that the identifier is
      // passed on as written, together with its base, and is not already resolved.
      asked.push_back(base + u"|" + pub + u"|" + sys);
      if (sys == u"missing.ent") return nullptr;
      // The reply starts with a text declaration and then has a t and the two bytes that encode
      // U+010D in UTF-8. The value expected below has just these two characters, so the
      // declaration must be removed and the bytes decoded.
      return std::make_unique<std::istringstream>("<?xml encoding='UTF-8'?>t\xC4\x8D");
    }
  } resolver(nullptr);
  TDomImplementation impl;
  impl.SetResourceResolver(&resolver);
  TXmlStandardDtdReader reader(nullptr);
  reader.SetDOMImpl(&impl);
  TDomPERepository& rep = *reader.PERepository();
  EXPECT_TRUE(rep.Add(u"e", u"http://h/a/b/doc.dtd", u"-//P//EN", u"../e.ent"));
  EXPECT_FALSE(rep.Add(u"e", u"http://h/", u"", u"other.ent"));
  EXPECT_TRUE(rep.Add(u"m", u"http://h/", u"", u"missing.ent"));
  // The three refused declarations each break one rule: a system identifier with both kinds of
  // quote, which no literal could hold, a public identifier with characters outside its permitted
  // set, and a control character.
  EXPECT_THROW(rep.Add(u"q", u"http://h/", u"", u"a\"b'c"), EInvalid_Character_Err);
  EXPECT_THROW(rep.Add(u"q", u"http://h/", u"{bad}", u"q.ent"), EInvalid_Character_Err);
  EXPECT_THROW(rep.Add(u"q", u"http://h/", u"", String(u"a\x01", 2)), EInvalid_Character_Err);
  String v, pub, sys;
  // The second pass must give the same answers as the first. The list of requests checked after
  // the loop has one entry for each entity, so both the loaded text and the failure were kept.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rep.ResolvePE(u"e", true, v, pub, sys), ET_NONE);
    EXPECT_EQ(v, u"t\u010D");
    EXPECT_EQ(pub, u"-//P//EN");
    EXPECT_EQ(sys, u"http://h/a/e.ent");
    EXPECT_EQ(rep.ResolvePE(u"m", true, v, pub, sys), ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
    EXPECT_EQ(v, u"");
    EXPECT_EQ(sys, u"");
  }
  EXPECT_EQ(resolver.asked, (std::vector<String>{u"http://h/a/b/doc.dtd|-//P//EN|../e.ent", u"http://h/||missing.ent"}));
}


// A content model as text: "seq(...)" / "choice(...)" with frequency marks and names,
// written from a token list by the grammar, and the same read back from a built model.
String FrequencyMark(TDtdFrequency f) {
  switch (f) {
    case DTD_OPTIONAL_FRQ: return u"?";
    case DTD_ZERO_OR_MORE_FRQ: return u"*";
    case DTD_ONE_OR_MORE_FRQ: return u"+";
    default: return u"";
  }
}
// Works recursively: a name is printed with its mark, a group with its members in order. Groups
// that are not choices are printed as sequences. The text shows structure, order and frequency
// together, so one string comparison covers the whole tree.
String ModelText(const TDtdContentModel* cm) {
  if (cm->ContentModelType() == DTD_ELEMENT_CM) return cm->Name() + FrequencyMark(cm->Frequency());
  String r = cm->ContentModelType() == DTD_CHOICE_CM ? u"choice(" : u"seq(";
  for (int i = 0; i < cm->SubModels()->Length(); ++i) {
    if (i) r += u" ";
    r += ModelText(static_cast<TDtdContentModel*>(cm->SubModels()->Item(i)));
  }
  return r + u")" + FrequencyMark(cm->Frequency());
}
struct RefModelWriter {
  // Holds a reference to the token list and a position that moves forward as items are read, so
  // the list must outlive the writer. It expects a well-formed list and does not look for missing
  // parentheses, which is enough for what RandomGroup produces.
  const std::vector<String>& t;
  size_t i = 0;
  String Mark() {
    if (i < t.size() && (t[i] == u"?" || t[i] == u"*" || t[i] == u"+")) return t[i++];
    return u"";
  }
  String Item() {
    if (t[i] != u"(") {
      String name = t[i++];
      return name + Mark();
    }
    ++i;  // "("
    std::vector<String> items{Item()};
    // A group with a single member has no separator to tell its kind. The comma is taken as the
    // default, so "(a)" becomes seq(a), the same answer the builder is expected to give.
    String sep = u",";
    while (t[i] != u")") {
      sep = t[i++];
      items.push_back(Item());
    }
    ++i;  // ")"
    String r = sep == u"|" ? u"choice(" : u"seq(";
    for (size_t k = 0; k < items.size(); ++k) r += (k ? u" " : u"") + items[k];
    return r + u")" + Mark();
  }
};
// Appends one group with one to three members. One separator is chosen for the whole group, since
// the grammar does not allow commas and bars to be mixed at one level. Groups stop nesting at
// depth 4. The mark after the outermost group is left to the caller.
void RandomGroup(std::vector<String>& t, std::mt19937& rng, int depth) {
  t.push_back(u"(");
  const char16_t* sep = rng() % 2 ? u"|" : u",";
  const int n = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < n; ++k) {
    if (k) t.push_back(sep);
    if (depth < 4 && rng() % 3 == 0) RandomGroup(t, rng, depth + 1);
    else t.push_back(rng() % 3 == 0 ? u"x.y" : rng() % 2 ? u"a" : u"\u010Db");
    const char16_t* marks[] = {u"", u"", u"?", u"*", u"+"};
    if (const char16_t* m = marks[rng() % 5]; *m) t.push_back(m);
  }
  t.push_back(u")");
}

// Element content read through the internal subset builds the tree the grammar gives,
// over random nestings, separators, frequencies and white space.
TEST(DtdModelBuilder, RandomElementContentAgainstGrammar) {
  std::mt19937 rng(148);
  for (int round = 0; round < 300; ++round) {
    std::vector<String> t;
    RandomGroup(t, rng, 1);
    const char16_t* marks[] = {u"", u"?", u"*", u"+"};
    if (const char16_t* m = marks[rng() % 4]; *m) t.push_back(m);
    String spec;
    for (size_t k = 0; k < t.size(); ++k) {
      // A frequency mark has to follow its item directly, so white space is put only in front of
      // other tokens.
      const bool mark = t[k] == u"?" || t[k] == u"*" || t[k] == u"+";
      if (k && !mark && rng() % 3 == 0) spec += rng() % 2 ? u" " : u"\n";
      spec += t[k];
    }
    DtdFixture f;
    TDtdModel* m = f.ModelFromSubset(StringToUtf8(u"<!ELEMENT e " + spec + u">"));
    TDtdElementDecl* e = m->FindElementDecl(u"e");
    ASSERT_NE(e, nullptr) << StringToUtf8(spec) << " " << Names(f.r);
    EXPECT_TRUE(f.r.errors.empty()) << StringToUtf8(spec) << " " << Names(f.r);
    EXPECT_EQ(e->ContentType(), DTD_ELEMENT_CONTENTTYPE);
    ASSERT_NE(e->ContentModel(), nullptr);
    // The expected text is derived from the tokens and the actual one from the built tree. The two
    // have only the printing form in common, so an error in the builder's splitting cannot hide in
    // both.
    ASSERT_EQ(ModelText(e->ContentModel()), RefModelWriter{t}.Item()) << StringToUtf8(spec);
  }
}

// Duplicates: the first declaration binds, the report names the duplicate.
TEST(DtdModelBuilder, DuplicatesKeepTheFirstAndNameTheSecond) {
  // The code is the name that the report must carry: the element, attribute, entity or notation
  // declared a second time. For the two entities that refer to each other it is the one whose
  // declaration closes the circle.
  struct Case {
    const char* subset;
    TXmlErrorType kind;
    const char16_t* code;
  } cases[] = {
      {"<!ELEMENT r (a)><!ELEMENT r (b|c)>", ET_DUPLICATE_ELEMENT_TYPE_DECL, u"r"},
      {"<!ATTLIST r k CDATA 'first'><!ATTLIST r k CDATA 'second'>", ET_DOUBLE_ATTDEF, u"k"},
      {"<!ATTLIST r k CDATA 'first' k CDATA 'second'>", ET_DOUBLE_ATTDEF, u"k"},
      {"<!ENTITY g 'first'><!ENTITY g 'second'>", ET_DOUBLE_ENTITY_DECL, u"g"},
      {"<!NOTATION n SYSTEM 'first'><!NOTATION n SYSTEM 'second'>", ET_DUPLICATE_NOTATION_DECL, u"n"},
      {"<!ENTITY ea '&eb;'><!ENTITY eb '&ea;'>", ET_RECURSIVE_REFERENCE, u"eb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subset);
    DtdFixture f;
    f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    TDtdModel* m = f.ModelFromSubset(c.subset);
    // Other reports can come first. Two attribute lists for r, for example, also bring a warning
    // about the doubled list, so the wanted kind is searched for and its code is read at the same
    // position.
    size_t at = 0;
    while (at < f.r.errors.size() && f.r.errors[at] != c.kind) ++at;
    ASSERT_LT(at, f.r.errors.size()) << Names(f.r);
    EXPECT_EQ(f.r.codes[at], c.code);
    // Each row declares only one or two kinds of things, so a lookup is compared only where it
    // finds something. That way one set of checks serves all the rows: the content must still be
    // seq(a) and the values still "first".
    if (auto* r = m->FindElementDecl(u"r")) EXPECT_EQ(ModelText(r->ContentModel()), u"seq(a)");
    if (auto* k = m->FindAttributeDecl(u"r", u"k")) EXPECT_EQ(k->DefaultValue(), u"first");
    if (auto* g = m->FindEntityDecl(u"g")) EXPECT_EQ(g->ReplacementText(), u"first");
    if (auto* n = m->FindNotationDecl(u"n")) EXPECT_EQ(n->SystemId(), u"first");
  }
  DtdFixture f;  // the recursive entity stays declared
  TDtdModel* m = f.ModelFromSubset("<!ENTITY ea '&eb;'><!ENTITY eb '&ea;'>");
  EXPECT_NE(m->FindEntityDecl(u"eb"), nullptr);
}

// Declarations that come from a parameter entity's text count as external ones.
TEST(DtdModelBuilder, OriginOfDeclarationsFromParameterEntities) {
  DtdFixture f;
  // Everything declared with a z comes from the text of %d; and everything with a w is written
  // directly after it. All four kinds of declaration appear in both places, so the origin must be
  // set for each kind and set back once the entity ends.
  TDtdModel* m = f.ModelFromSubset(
      "<!ENTITY % d '<!ELEMENT z ANY><!ATTLIST z q CDATA #IMPLIED><!ENTITY gz \"v\"><!NOTATION nz SYSTEM \"s\">'>"
      "%d;<!ELEMENT w ANY><!ATTLIST w q CDATA #IMPLIED><!ENTITY gw 'v'><!NOTATION nw SYSTEM 's'>");
  EXPECT_TRUE(f.r.errors.empty()) << Names(f.r);
  ASSERT_TRUE(m->FindElementDecl(u"z") && m->FindElementDecl(u"w"));
  EXPECT_EQ(m->FindElementDecl(u"z")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindElementDecl(u"w")->Origin(), DTD_INTERNALLY_DECLARED);
  ASSERT_TRUE(m->FindAttributeDecl(u"z", u"q") && m->FindAttributeDecl(u"w", u"q"));
  EXPECT_EQ(m->FindAttributeDecl(u"z", u"q")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindAttributeDecl(u"w", u"q")->Origin(), DTD_INTERNALLY_DECLARED);
  ASSERT_TRUE(m->FindEntityDecl(u"gz") && m->FindEntityDecl(u"gw"));
  EXPECT_EQ(m->FindEntityDecl(u"gz")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindEntityDecl(u"gw")->Origin(), DTD_INTERNALLY_DECLARED);
  ASSERT_TRUE(m->FindNotationDecl(u"nz") && m->FindNotationDecl(u"nw"));
  EXPECT_EQ(m->FindNotationDecl(u"nz")->Origin(), DTD_EXTERNALLY_DECLARED);
  EXPECT_EQ(m->FindNotationDecl(u"nw")->Origin(), DTD_INTERNALLY_DECLARED);
}

// After an unread external parameter entity in a document that is not standalone,
// declarations stay unrecorded through the external subset that follows.
TEST(DtdModelBuilder, IgnoringLastsThroughTheExternalSubset) {
  // Unspecified is expected to act like 'no': only an explicit 'yes' allows declarations after the
  // unread reference to be recorded.
  for (TDomStandalone standalone : {STANDALONE_NO, STANDALONE_UNSPECIFIED, STANDALONE_YES}) {
    SCOPED_TRACE(int(standalone));
    RecordingImpl r;
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    TDtdModel model;
    TDtdToDtdModelParser p(nullptr);
    p.SetDOMImpl(r.impl.get());
    p.SetTargetDtdModel(&model);
    p.Prepare();
    // pe is external and the run is told not to load it, so the reference stays unread. x stands
    // before it and is recorded in all three cases; y stands after it and depends on standalone.
    TXmlSimpleInputSource intSrc(u"<!ENTITY % pe SYSTEM 'pe.ent'><!ENTITY x 'x'>%pe;<!ENTITY y 'y'>", String(),
                                 u"file:///doc.xml", 4096);
    EXPECT_NO_THROW(p.ParseIntSubset(&intSrc, standalone, false)) << Names(r);
    std::istringstream ext("<!ENTITY z 'z'><!ELEMENT e ANY>");
    TXmlInputSource extSrc(&ext, String(), u"file:///ext.dtd", 4096, String(), false);
    // The parser is not prepared again between the two subsets, because the ignoring that began in
    // the first must still be in force here. z and e then share the fate of y.
    EXPECT_NO_THROW(p.ParseExtSubset(&extSrc)) << Names(r);
    EXPECT_NE(model.FindEntityDecl(u"x"), nullptr);
    const bool records = standalone == STANDALONE_YES;
    EXPECT_EQ(model.FindEntityDecl(u"y") != nullptr, records);
    EXPECT_EQ(model.FindEntityDecl(u"z") != nullptr, records);
    EXPECT_EQ(model.FindElementDecl(u"e") != nullptr, records);
    EXPECT_EQ(model.PreparationStatus(), records ? PS_INCOMPLETE_STANDALONE : PS_INCOMPLETE_NOT_STANDALONE);
  }
}

// Content specifications the builder cannot take apart (the syntax check stands in
// front of it in a pipeline; here they reach it bare): the declaration stays with the
// content type its text names, the failure is a fatal report, and nothing crashes.
TEST(DtdModelBuilder, MalformedContentSpecificationsReachingTheBuilder) {
  const char16_t* specs[] = {u"", u" ", u"(", u")", u"()", u"( )", u"(a", u"a)", u"((a)", u"(a))", u"(a|)",
                             u"(,a)", u"(a,,b)", u"(a b)", u"(1a)", u"(a)(b)", u"(a)**",
                             u"(#PCDATA|a)", u"(#PCDATA)+", u"(#PCDATA|a||b)*", u"(#PCDATA|1)*", u"#PCDATA",
                             u"(\xD800)"};
  for (const char16_t* spec : specs) {
    SCOPED_TRACE(StringToUtf8(spec));
    TDtdModel model;
    TXmlDtdModelBuilder builder(nullptr);
    // The order matters: the builder needs a model to write to and a start signal before it
    // accepts a declaration. Without the model the declaration would be passed over, and no
    // exception would come.
    builder.SetDtdModel(&model);
    TXmlStartIntDtdSignal start;
    builder.ProcessSignal(&start);
    TXmlElementTypeDeclarationSignal decl;
    decl.ElementName = u"e";
    decl.Data = spec;
    EXPECT_TRUE(RaisesWith<EParserException>([&] { builder.ProcessSignal(&decl); }, "Signal Processing Exception"));
    // The declaration is recorded before its content model is built, so a failure in the second
    // step does not take it away.
    TDtdElementDecl* e = model.FindElementDecl(u"e");
    ASSERT_NE(e, nullptr);
    const String trimmed = TrimWhiteSpace(spec);
    // The type follows from the text alone, before anyone knows whether the rest can be read.
    // "(#PCDATA)+" counts as mixed although its mark is refused, and "(a" counts as element
    // content although it is never closed.
    const TDtdContentType type = trimmed == u"EMPTY"                        ? DTD_EMPTY_CONTENTTYPE
                                 : trimmed == u"ANY"                        ? DTD_ANY_CONTENTTYPE
                                 : trimmed.find(u"#PCDATA") != String::npos ? DTD_MIXED_CONTENTTYPE
                                                                            : DTD_ELEMENT_CONTENTTYPE;
    EXPECT_EQ(e->ContentType(), type);
  }
}

// Signals out of their place stop the run; without a model everything is passed over.
TEST(DtdModelBuilder, SignalsOutOfPlace) {
  TDtdModel model;
  TXmlDtdModelBuilder builder(nullptr);
  TXmlStartElementSignal element;
  TXmlCompletedSignal completed;
  TXmlExternalPEReferenceSignal extRef;
  builder.ProcessSignal(&element);  // no model yet
  builder.ProcessSignal(&completed);
  builder.SetDtdModel(&model);
  // The very same signal passed without effect before the model was set. With a model, the end of
  // a run that was never started is an error.
  EXPECT_TRUE(RaisesWith<EParserException>([&] { builder.ProcessSignal(&completed); }, "Internal Parser Exception"));
  EXPECT_TRUE(RaisesWith<EParserException>([&] { builder.ProcessSignal(&element); }, "Internal Parser Exception"));
  TXmlStartExtDtdSignal ext;
  builder.ProcessSignal(&ext);
  // An unread parameter entity is only accepted from the internal subset. The builder is in the
  // external one here, so the signal is out of place.
  EXPECT_TRUE(RaisesWith<EParserException>([&] { builder.ProcessSignal(&extRef); }, "Internal Parser Exception"));
  TXmlCommentSignal comment;
  // After the refused signal the builder still accepts a comment, and the aborted signal then
  // brings it back to the inactive state.
  builder.ProcessSignal(&comment);
  TXmlAbortedSignal aborted;
  builder.ProcessSignal(&aborted);
  EXPECT_EQ(builder.ActivityStatus(), asInactive);
}


// The builder's own reading of a content specification, written from its rules: the
// model as ModelText would print it, or nothing where the text cannot be taken apart.
bool RefWs(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
String RefTrim(const String& s) {
  size_t a = 0, b = s.size();
  while (a < b && RefWs(s[a])) ++a;
  while (b > a && RefWs(s[b - 1])) --b;
  return s.substr(a, b - a);
}
// Looks only at the two ends, not at whether they belong together. "(a)(b)" is unwrapped to
// "a)(b", and the caller has to find the unmatched parenthesis with its own depth count.
bool RefUnwrap(const String& s, String& inner) {
  const String t = RefTrim(s);
  if (t.size() <= 1 || t.front() != u'(' || t.back() != u')') return false;
  inner = RefTrim(t.substr(1, t.size() - 2));
  return true;
}
// Takes at most one mark off the end and changes the string it is given. For "(a)**" one star
// remains, so the check for a closing parenthesis that follows refuses the text.
String RefMark(String& s) {
  if (!s.empty() && (s.back() == u'?' || s.back() == u'*' || s.back() == u'+')) {
    const String m(1, s.back());
    s.pop_back();
    return m;
  }
  return u"";
}
// Knows only ASCII names. That is sufficient because the random test that uses it builds its text
// from ASCII pieces.
bool IsDtdReaderRefName(const String& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool start = c == u':' || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!(start || (i > 0 && (c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))))) return false;
  }
  return true;
}
std::optional<String> RefElementGroup(const String& data) {
  String s = RefTrim(data);
  if (s.empty()) return std::nullopt;
  const String mark = RefMark(s);
  String inner;
  if (s.empty() || s.back() != u')' || !RefUnwrap(s, inner) || inner.empty()) return std::nullopt;
  char16_t sep = 0;
  int depth = 0;
  // The first pass finds the separator, which is the first comma or bar outside any inner
  // parentheses. In "(a|b),c" the bar is at depth 1 and is skipped, so the comma decides. A
  // closing parenthesis at depth 0 has no partner and ends the reading.
  for (char16_t c : inner) {
    if (c == u'(') ++depth;
    else if (c == u')' && depth-- == 0) return std::nullopt;
    else if (depth == 0 && !sep && (c == u',' || c == u'|')) sep = c;
  }
  if (!sep) sep = u',';
  std::vector<String> parts{u""};
  depth = 0;
  // The second pass cuts at that separator only. A different one at the same level stays inside
  // its part: "a,b|c" gives "a" and "b|c", and the latter then fails as a name, which is how mixed
  // separators are refused.
  for (char16_t c : inner) {
    if (c == u'(') ++depth;
    if (c == u')' && depth-- == 0) return std::nullopt;
    if (c == sep && depth == 0) parts.emplace_back();
    else parts.back() += c;
  }
  if (depth != 0) return std::nullopt;
  String r = sep == u'|' ? u"choice(" : u"seq(";
  for (size_t k = 0; k < parts.size(); ++k) {
    String part = RefTrim(parts[k]);
    String item;
    // A part that starts with a parenthesis is read as a group of its own, including its mark.
    // Something like "(a)b" fails there because it does not end with a parenthesis. An empty part,
    // as in "a,,b", goes to the other branch and fails the name check.
    if (!part.empty() && part[0] == u'(') {
      auto nested = RefElementGroup(part);
      if (!nested) return std::nullopt;
      item = *nested;
    } else {
      const String m = RefMark(part);
      if (!IsDtdReaderRefName(part)) return std::nullopt;
      item = part + m;
    }
    r += (k ? u" " : u"") + item;
  }
  return r + u")" + mark;
}
std::optional<String> RefMixed(const String& data) {
  String s = RefTrim(data);
  if (s.empty()) return std::nullopt;
  String mark;
  // Only a star is taken as the mark of mixed content. With "(#PCDATA)+" the plus stays in place,
  // so the text does not end with a parenthesis and is refused.
  if (s.back() == u'*') {
    mark = u"*";
    s.pop_back();
  }
  String inner;
  if (s.empty() || s.back() != u')' || !RefUnwrap(s, inner) || inner.empty()) return std::nullopt;
  String r = u"choice(";
  if (inner != u"#PCDATA") {
    const size_t bar = inner.find(u'|');
    // Bare #PCDATA passes with or without a star. Anything longer needs both the star and at least
    // one bar.
    if (mark.empty() || bar == String::npos) return std::nullopt;
    String rest = RefTrim(inner.substr(bar + 1));
    bool first = true;
    // Takes one name off the front in each round. "x | y" gives x with "y" left, and then y with
    // nothing left. A bar with nothing behind it is refused, and two bars in a row give an empty
    // name, which fails the name check.
    while (!rest.empty()) {
      String name;
      const size_t next = rest.find(u'|');
      if (next != String::npos) {
        name = RefTrim(rest.substr(0, next));
        rest = RefTrim(rest.substr(next + 1));
        if (rest.empty()) return std::nullopt;
      } else {
        name = rest;
        rest.clear();
      }
      if (!IsDtdReaderRefName(name)) return std::nullopt;
      r += (first ? u"" : u" ") + name;
      first = false;
    }
  }
  return r + u")" + mark;
}

// Random content specifications handed to the builder bare: it builds what its rules
// take apart and refuses the rest with a fatal report, the declaration kept.
TEST(DtdModelBuilder, RandomContentTextAgainstItsRules) {
  // Parentheses are listed twice so that they are drawn more often, which makes nested and
  // unbalanced groups more likely.
  const String pieces[] = {u"(", u")", u"(", u")", u"|", u",", u"?", u"*", u"+", u" ", u"a", u"b1", u"#PCDATA",
                           u"1", u"-", u"\t"};
  std::mt19937 rng(1481);
  int built = 0;
  for (int round = 0; round < 4000; ++round) {
    String data;
    // Half of the texts begin like mixed content and half get a closing parenthesis. Purely random
    // pieces would rarely form anything that can be built, and the comparison would then mostly
    // cover refusals.
    if (rng() % 2) data = u"(#PCDATA";
    for (int n = static_cast<int>(rng() % 9); n > 0; --n) data += pieces[rng() % std::size(pieces)];
    if (rng() % 2) data += u")";
    if (rng() % 3 == 0) data += u"*";
    const String trimmed = RefTrim(data);
    if (trimmed == u"EMPTY" || trimmed == u"ANY") continue;
    const bool mixed = data.find(u"#PCDATA") != String::npos;
    const std::optional<String> want = mixed ? RefMixed(data) : RefElementGroup(data);
    TDtdModel model;
    TXmlDtdModelBuilder builder(nullptr);
    builder.SetDtdModel(&model);
    TXmlStartIntDtdSignal start;
    builder.ProcessSignal(&start);
    TXmlElementTypeDeclarationSignal decl;
    decl.ElementName = u"e";
    decl.Data = data;
    bool refused = false;
    try {
      builder.ProcessSignal(&decl);
    } catch (const EParserException&) {
      refused = true;
    }
    TDtdElementDecl* e = model.FindElementDecl(u"e");
    ASSERT_NE(e, nullptr) << StringToUtf8(data);
    ASSERT_EQ(e->ContentType(), mixed ? DTD_MIXED_CONTENTTYPE : DTD_ELEMENT_CONTENTTYPE);
    // The two readings must agree on whether the text can be taken apart at all. Only when both
    // accept it are the resulting trees compared.
    ASSERT_EQ(refused, !want) << StringToUtf8(data);
    if (want) {
      ++built;
      ASSERT_NE(e->ContentModel(), nullptr);
      ASSERT_EQ(ModelText(e->ContentModel()), *want) << StringToUtf8(data);
    }
  }
  // Makes sure that the run was meaningful: if nearly every text were refused, the comparison of
  // trees would have tested next to nothing.
  EXPECT_GT(built, 100);
}


// External parameter entities read through a document: texts that refer back to
// themselves, declarations that do not belong in an entity, versions not supported
// and bytes that do not decode all end with a report, never a hang.
TEST(DtdPEExpansion, HostileExternalParameterEntities) {
  // The expected kind only has to be among the reports, since with reading that goes on one fault
  // can bring several. The first row refers to itself directly; in the second, a and b refer to
  // each other through two separate files.
  struct Case {
    const char* subset;
    TXmlErrorType kind;
  } cases[] = {
      {"<!ENTITY % self SYSTEM 'self.ent'>%self;", ET_RECURSIVE_REFERENCE},
      {"<!ENTITY % a SYSTEM 'a.ent'><!ENTITY % b SYSTEM 'b.ent'>%a;", ET_RECURSIVE_REFERENCE},
      {"<!ENTITY % t SYSTEM 'standalone.ent'>%t;", ET_INVALID_TEXT_DECL},
      {"<!ENTITY % t SYSTEM 'v2.ent'>%t;", ET_XML_VERSION_NOT_SUPPORTED},
      {"<!ENTITY % t SYSTEM 'missing.ent'>%t;%t;", ET_EXT_ENTITY_RESOURCE_NOT_FOUND},
      {"<!ENTITY % t SYSTEM 'open.ent'>%t;<!ELEMENT z ANY>", ET_PE_BETWEEN_DECLARATIONS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subset);
    DtdFixture f;
    f.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    f.resolver->files[u"self.ent"] = "<!ELEMENT s ANY>%self;";
    f.resolver->files[u"a.ent"] = "%b;";
    f.resolver->files[u"b.ent"] = "%a;";
    f.resolver->files[u"standalone.ent"] = "<?xml version='1.0' standalone='yes'?><!ELEMENT s ANY>";
    f.resolver->files[u"v2.ent"] = "<?xml version='2.0' encoding='UTF-8'?><!ELEMENT s ANY>";
    f.resolver->files[u"open.ent"] = "<!ELEMENT s (a";
    f.ModelFromSubset(c.subset);
    EXPECT_TRUE(f.r.Has(c.kind)) << Names(f.r);
    // The most that any row needs is two loads, for a and b. More than that would mean an entity
    // was fetched again on reuse, and the missing one, referenced twice, would show that first.
    EXPECT_LE(f.resolver->requests, 2);
  }
}


// The preparation status and the activity through the signals of one run, step by step.
TEST(DtdModelBuilder, StatusThroughTheSignalsOfARun) {
  enum Step { IntNo, IntYes, IntUnspecified, Ext, ExtRef, Done, Abort, Entity, PERef };
  // The status before the run is part of each row, because an external subset builds on what came
  // earlier: after PS_INT_SUBSET_COMPLETED it can become complete, but after an abort it stays
  // aborted. An unread reference stops the recording unless the run is standalone, and an abort
  // ends that stop without improving the status.
  struct Case {
    const char* name;
    TDomPreparationStatus before;
    std::vector<Step> steps;
    TDomPreparationStatus after;
    std::vector<const char16_t*> recorded;  // the entities the model ends with
  } cases[] = {
      {"internal only", PS_UNPREPARED, {IntNo, Entity, Done}, PS_INT_SUBSET_COMPLETED, {u"e1"}},
      {"internal then external", PS_UNPREPARED, {IntNo, Done, Ext, Entity, Done}, PS_COMPLETED, {u"e1"}},
      {"external only", PS_UNPREPARED, {Ext, Entity, Done}, PS_COMPLETED, {u"e1"}},
      {"external after completion", PS_COMPLETED, {Ext, Done}, PS_COMPLETED, {}},
      {"external after none", PS_INEXISTANT, {Ext}, PS_INCOMPLETE, {}},
      {"external after an abort", PS_INCOMPLETE_ABORTED, {Ext, Entity, Done}, PS_INCOMPLETE_ABORTED, {u"e1"}},
      {"unread reference, standalone", PS_UNPREPARED, {IntYes, Entity, ExtRef, Entity, Done, Ext, Entity, Done},
       PS_INCOMPLETE_STANDALONE, {u"e1", u"e2", u"e3"}},
      {"unread reference, not standalone", PS_UNPREPARED, {IntNo, Entity, ExtRef, Entity, Done, Ext, Entity, Done},
       PS_INCOMPLETE_NOT_STANDALONE, {u"e1"}},
      {"unread reference, standalone unspecified", PS_UNPREPARED, {IntUnspecified, ExtRef, Entity, Done},
       PS_INCOMPLETE_NOT_STANDALONE, {}},
      {"an abort ends the ignoring", PS_UNPREPARED, {IntNo, ExtRef, Entity, Abort, Ext, Entity, Done},
       PS_INCOMPLETE_NOT_STANDALONE, {u"e2"}},
      {"standalone is the run's", PS_UNPREPARED, {IntYes, Done, IntNo, ExtRef, Entity, Done},
       PS_INCOMPLETE_NOT_STANDALONE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDtdModel model;
    model.SetPreparationStatus(c.before);
    TXmlDtdModelBuilder builder(nullptr);
    builder.SetDtdModel(&model);
    int entities = 0;
    for (Step step : c.steps) {
      switch (step) {
        case IntNo:
        case IntYes:
        case IntUnspecified: {
          TXmlStartIntDtdSignal s;
          s.SystemId = u"file:///doc.xml";
          s.XmlStandalone = step == IntYes ? STANDALONE_YES : step == IntNo ? STANDALONE_NO : STANDALONE_UNSPECIFIED;
          builder.ProcessSignal(&s);
          EXPECT_EQ(builder.ActivityStatus(), asIntDtdActive);
          EXPECT_EQ(model.IntSubsetSysId(), u"file:///doc.xml");
          break;
        }
        case Ext: {
          TXmlStartExtDtdSignal s;
          s.SystemId = u"file:///ext.dtd";
          builder.ProcessSignal(&s);
          EXPECT_EQ(builder.ActivityStatus(), asExtDtdActive);
          EXPECT_EQ(model.ExtSubsetSysId(), u"file:///ext.dtd");
          break;
        }
        case ExtRef: {
          TXmlExternalPEReferenceSignal s;
          s.ParameterEntityName = u"pe";
          builder.ProcessSignal(&s);
          break;
        }
        case Done: {
          TXmlCompletedSignal s;
          builder.ProcessSignal(&s);
          EXPECT_EQ(builder.ActivityStatus(), asInactive);
          break;
        }
        case Abort: {
          TXmlAbortedSignal s;
          builder.ProcessSignal(&s);
          EXPECT_EQ(builder.ActivityStatus(), asInactive);
          break;
        }
        case Entity: {
          TXmlEntityDeclarationSignal s;
          // The number goes up for every entity sent, recorded or not. In the row where an abort
          // ends the ignoring, e1 is sent while ignoring and e2 afterwards, so finding only e2
          // shows exactly when recording began again.
          s.EntityName = u"e" + IntToStr(++entities);
          s.EntityValue = u"v";
          builder.ProcessSignal(&s);
          break;
        }
        case PERef: {
          TXmlPEReferenceFoundSignal s;
          builder.ProcessSignal(&s);
          break;
        }
      }
    }
    EXPECT_EQ(model.PreparationStatus(), c.after);
    // Goes through all the entities that were sent, so those that must be missing are checked as
    // well as those that must be present.
    for (int i = 1; i <= entities; ++i) {
      const String name = u"e" + IntToStr(i);
      bool expected = false;
      for (const char16_t* r : c.recorded) expected |= name == r;
      EXPECT_EQ(model.FindEntityDecl(name) != nullptr, expected) << StringToUtf8(name);
    }
  }
  // parameter-entity references are noted for the internal subset only
  for (bool internal : {true, false}) {
    TDtdModel model;
    TXmlDtdModelBuilder builder(nullptr);
    builder.SetDtdModel(&model);
    // Both branches are cast to the base type because the conditional operator needs a common type
    // for two unrelated pointer types.
    std::unique_ptr<TXmlSignal> start(internal ? static_cast<TXmlSignal*>(new TXmlStartIntDtdSignal)
                                               : static_cast<TXmlSignal*>(new TXmlStartExtDtdSignal));
    builder.ProcessSignal(start.get());
    TXmlPEReferenceFoundSignal found;
    builder.ProcessSignal(&found);
    EXPECT_EQ(model.PEsInIntSubset(), internal);
  }
}


// Random subsets, sound and broken, through the DTD reader and a well-formedness stage
// into the model builder: each run starts once and ends once, whatever the policy.
TEST(DtdReader, RandomSubsetsStartAndEndOnce) {
  // Whole declarations are mixed with fragments such as a lone quote, an open section or half of a
  // UTF-8 character. Joined at random they give valid text as well as text that breaks off in the
  // middle of some construct.
  const char* pieces[] = {"<!ELEMENT a (b|c)*>", "<!ELEMENT a ANY>", "<!ATTLIST a x CDATA 'v' y (p|q) #IMPLIED>",
                          "<!ENTITY e 'v'>", "<!ENTITY % p '<!ELEMENT z ANY>'>", "%p;", "%q;", "<!-- c -->",
                          "<?pi x?>", "<!NOTATION n SYSTEM 'n'>", "<![INCLUDE[", "]]>", "<![IGNORE[ x ]]>",
                          "<!ELEMENT", " (a", ">", "'", "\"", "<!ATTLIST a x CDATA #FIXED>", "<!ENTITY % r '&#37;r;'>",
                          "%r;", "<!ENTITY e '&e;'>", "\xC3", "<?xml version='1.0'?>", "<!FOO>", " ", "]", "%"};
  std::mt19937 rng(1491);
  for (int round = 0; round < 600; ++round) {
    std::string text;
    for (int n = static_cast<int>(rng() % 7); n > 0; --n) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(text);
    RecordingImpl r;
    r.policy = rng() % 2 ? RecordingImpl::Policy::AlwaysGoOn : RecordingImpl::Policy::BySeverity;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDtdReader(&owner);
    auto* wf = new TXmlWFTestHandler(&owner);
    auto* names = new TSignalNames(&owner);
    reader->SetDOMImpl(r.impl.get());
    // The handlers form a chain: the reader sends to the well-formedness stage, which sends on to
    // the name log. The log therefore sees what remains after that stage, and the single start and
    // end must survive it.
    reader->SetNextHandler(wf);
    wf->SetNextHandler(names);
    const bool external = rng() % 2;
    if (external) {
      std::istringstream in(text);
      try {
        TXmlInputSource src(&in, String(), u"file:///ext.dtd", 4096, String(), false);
        reader->ParseExtSubset(&src);
      } catch (const EConvertError&) {
        // The round is left without any check, since no run need have started. Reader, log and
        // recorder are made anew for each round, so nothing carries over from the one given up.
        continue;  // bytes that do not decode while the declaration is read ahead
      }
    } else {
      TXmlSimpleInputSource src(Utf8ToString(text), String(), u"file:///doc.xml", 4096);
      reader->ParseIntSubset(&src, STANDALONE_UNSPECIFIED, rng() % 2);
    }
    ASSERT_FALSE(names->names.empty());
    EXPECT_EQ(names->names.front(), external ? "ext" : "int");
    int ends = 0;
    // Completed and aborted are counted together: either may end a run, but a run that sent both,
    // or one of them twice, gives 2 and fails.
    for (const std::string& n : names->names) ends += n == "completed" || n == "aborted";
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(names->names.back() == "completed" || names->names.back() == "aborted");
  }
}

// A DTD reader owned by a component, its signals named in order by the handler after it.
struct TLoggedDtdReader {
  // Declared first because the two members below are created with its address. It is also
  // destroyed last among them for the same reason.
  TComponent owner{nullptr};
  TXmlStandardDtdReader* reader = new TXmlStandardDtdReader(&owner);
  TSignalNames* log = new TSignalNames(&owner);
  explicit TLoggedDtdReader(RecordingImpl& ARecorder) {
    reader->SetDOMImpl(ARecorder.impl.get());
    reader->SetNextHandler(log);
  }
};

// The pieces joined, and for every length of a cut (0 .. the whole) whether the cut falls at
// the end of a piece or inside a run of blanks.
template <class S>
std::pair<S, std::vector<bool>> JoinedAtBoundaries(const std::vector<S>& APieces) {
  S whole;
  // Indexed by the length of the cut, so it has one entry more than the text has units. The first
  // entry stands for a cut of length 0, which is a valid end. For the pieces "ab" and " " the
  // result is true, false, true, true.
  std::vector<bool> boundary{true};
  for (const S& p : APieces) {
    const bool blank = std::all_of(p.begin(), p.end(), [](auto c) { return c == ' ' || c == '\t' || c == '\n'; });
    for (size_t i = 1; i <= p.size(); ++i) boundary.push_back(blank || i == p.size());
    whole += p;
  }
  return {whole, boundary};
}

// Every run sends one start signal and then one completed or aborted signal; its result
// is true exactly when the subset read to a declaration boundary without an error. The
// subset is cut after every code unit (inside a surrogate pair too), once under the
// default policy and once with an implementation that always goes on.
// Every cut of a subset read under both error policies: the answer is true exactly at a
// boundary, one start signal (AStart) and one end signal come, and the end is "completed"
// when the handler always goes on.
void ReadEveryCut(size_t ALength, const std::vector<bool>& ABoundary, const std::string& AStart,
                  const std::function<bool(TXmlStandardDtdReader&, size_t)>& ARead) {
  for (auto policy : {RecordingImpl::Policy::BySeverity, RecordingImpl::Policy::AlwaysGoOn}) {
    RecordingImpl r;
    r.policy = policy;
    TLoggedDtdReader logged(r);
    const std::vector<std::string>& names = logged.log->names;
    for (size_t cut = 0; cut <= ALength; ++cut) {
      // Forgets the entities and attribute-list names of the previous cut. The same declarations
      // come again in every longer cut and would otherwise be reported as duplicates.
      logged.reader->Prepare();
      logged.log->names.clear();
      r.errors.clear();
      const bool ok = ARead(*logged.reader, cut);
      const std::string where = "cut " + std::to_string(cut) + " policy " + std::to_string(int(policy)) +
                                " errors " + StringToUtf8(r.Names());
      // Gives the rule its exact form: a cut inside a declaration must fail, and one between
      // declarations must pass. The conversion is needed because a vector of bool hands out a
      // proxy object.
      EXPECT_EQ(ok, bool(ABoundary[cut])) << where;
      // The checks that follow read the first and last entries, so the test stops here if a run
      // sent fewer than a start and an end.
      ASSERT_GE(names.size(), 2u) << where;
      EXPECT_EQ(names.front(), AStart) << where;
      EXPECT_TRUE(names.back() == "completed" || names.back() == "aborted") << where;
      if (policy == RecordingImpl::Policy::AlwaysGoOn) EXPECT_EQ(names.back(), "completed") << where;
      EXPECT_EQ(std::count(names.begin(), names.end(), AStart), 1) << where;
      EXPECT_EQ(std::count(names.begin(), names.end(), "completed") + std::count(names.begin(), names.end(), "aborted"), 1)
          << where;
    }
  }
}

TEST(DtdReader, TruncatedInternalSubsets) {
  // Every piece is complete in itself, so its end is a place where the subset may stop. The last
  // one holds a character of two UTF-16 units, so one of the cuts leaves half of a pair at the
  // very end of the text.
  const std::vector<std::u16string> pieces = {
      u"<!ENTITY % t 'CDATA'>", u" ", u"<!ELEMENT a (b|c)*>", u"\n", u"<!ATTLIST a x CDATA #IMPLIED>",
      u"<!-- c -->", u"<?pi d?>", u"<!ENTITY % d '<!ELEMENT d EMPTY>'>", u"%d;", u"\t",
      u"<!NOTATION n SYSTEM 'n'>", u"<!ENTITY e '\u00FC\u20AC\U0001D11E'>"};
  const auto joined = JoinedAtBoundaries(pieces);
  const auto& whole = joined.first;
  ReadEveryCut(whole.size(), joined.second, "int", [&](TXmlStandardDtdReader& AReader, size_t ACut) {
    TXmlSimpleInputSource src{String(whole.substr(0, ACut)), String(), String(), 4096};
    const bool ok = AReader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false);
    // Ties the result to the flags at every cut: the run succeeds exactly when neither an error
    // nor a fatal error was noted.
    EXPECT_EQ(ok, !AReader.XmlErrorDetected() && !AReader.XmlFatalErrorDetected()) << "cut " << ACut;
    return ok;
  });
}

// An external subset whose head the tokenizer refuses: the error is reported, nothing of
// that source is read, and the completed signal follows when the handler goes on.
TEST(DtdReader, RefusedExternalSubsetHeadsReadNothing) {
  // The heads fail for different reasons: a standalone part, which is not allowed here even beside
  // an encoding, the version after the encoding, and a version that is not supported. The element
  // that follows is correct in all of them, so its absence from the log shows that reading ended
  // at the head.
  const std::pair<const char*, TXmlErrorType> cases[] = {
      {"<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml version='1.0' encoding='UTF-8' standalone='no'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml encoding='UTF-8' version='1.0'?><!ELEMENT a ANY>", ET_INVALID_TEXT_DECL},
      {"<?xml version='2.0' encoding='UTF-8'?><!ELEMENT a ANY>", ET_XML_VERSION_NOT_SUPPORTED},
  };
  for (const auto& c : cases) {
    RecordingImpl r;
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    TLoggedDtdReader logged(r);
    TXmlStandardDtdReader* reader = logged.reader;
    TSignalNames* log = logged.log;
    std::istringstream in(c.first);
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_FALSE(reader->ParseExtSubset(&src)) << c.first;
    EXPECT_EQ(log->names, (std::vector<std::string>{"ext", "completed"})) << c.first;
    ASSERT_EQ(r.errors.size(), 1u) << c.first << " " << StringToUtf8(r.Names());
    EXPECT_EQ(r.errors[0], c.second) << c.first;
  }
}

// An external subset cut after every byte (inside a text declaration, a multi-byte
// character, a conditional section, an instruction): one start and one end signal each
// time, the end is reached when the handler goes on, and only whole declarations pass.
TEST(DtdReader, TruncatedExternalSubsets) {
  // The conditional section with the entity is one piece on purpose: a cut directly after the
  // inner declaration leaves the section open and must fail. The value holds one character of two
  // bytes and one of four, so cuts fall inside both.
  const std::vector<std::string> pieces = {"<?xml version='1.0' encoding='UTF-8'?>", "<!ELEMENT a ANY>", "\n",
                                           "<![INCLUDE[<!ENTITY e '\xC5\xBE\xF0\x9D\x84\x9E'>]]>", " ",
                                           "<![IGNORE[<!ELEMENT b ANY>]]>", "<?pi x?>", "<!-- \xC3\xA1 -->"};
  const auto joined = JoinedAtBoundaries(pieces);
  const auto& whole = joined.first;
  ReadEveryCut(whole.size(), joined.second, "ext", [&](TXmlStandardDtdReader& AReader, size_t ACut) {
    std::istringstream in(whole.substr(0, ACut));
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    return AReader.ParseExtSubset(&src);
  });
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
  // The rows with a surrogate test each half alone, while the highest pair in the list is a legal
  // character and must pass. In the last row the entity holds only the start of a declaration,
  // which may not be completed by the text after the reference.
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
    TXmlStandardDtdReader reader(nullptr);
    reader.SetDOMImpl(r.impl.get());
    TXmlSimpleInputSource src{String(c.text), String(), String(), 4096};
    EXPECT_EQ(reader.ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false), c.ok) << StringToUtf8(c.text);
  }
  struct ByteCase {
    std::string bytes;
    bool ok;
  };
  std::string utf16 = "\xFF\xFE";
  // Builds the same declaration in UTF-16 with the low byte first, after the matching byte order
  // mark: '<' becomes the bytes 3C 00. Leaving out the very last byte gives the case with half a
  // code unit.
  for (char ch : std::string("<!ELEMENT a ANY>")) utf16 += std::string{ch, '\0'};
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

namespace {

// Keeps what the next handler is told: the signals' kinds, the start signals' fields and
// the reader each signal names.
class TSignalRecord : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::string> kinds;
  std::vector<TXmlCustomReader*> readers;
  // Used as plain holders for the fields. The values are copied out while the signal is being
  // processed, so the test can compare them after the run, when the signals themselves may be
  // gone.
  TXmlStartIntDtdSignal intStart;
  TXmlStartExtDtdSignal extStart;
  String comment, piTarget;
  void ProcessSignal(TXmlSignal* s) override {
    readers.push_back(s->Reader());
    if (auto* i = dynamic_cast<TXmlStartIntDtdSignal*>(s)) {
      kinds.push_back("int");
      intStart.SystemId = i->SystemId;
      intStart.XmlStandalone = i->XmlStandalone;
    } else if (auto* e = dynamic_cast<TXmlStartExtDtdSignal*>(s)) {
      kinds.push_back("ext");
      extStart.EncodingName = e->EncodingName;
      extStart.InputEncoding = e->InputEncoding;
      extStart.PublicId = e->PublicId;
      extStart.SystemId = e->SystemId;
      extStart.Version = e->Version;
    } else if (auto* c = dynamic_cast<TXmlCommentSignal*>(s)) {
      kinds.push_back("comment");
      // Only the latest comment is kept. The test below sends two, so it expects the single blank
      // of the second one and not the text of the first.
      comment = c->Data;
    } else if (auto* p = dynamic_cast<TXmlProcessingInstructionSignal*>(s)) {
      kinds.push_back("pi");
      piTarget = p->Target;
    } else if (dynamic_cast<TXmlCompletedSignal*>(s)) {
      kinds.push_back("completed");
    } else if (dynamic_cast<TXmlAbortedSignal*>(s)) {
      kinds.push_back("aborted");
    } else {
      kinds.push_back("other");
    }
  }
};

TEST(DtdReader, StartSignalsCarryTheSourceAndEverySignalNamesTheReader) {
  RecordingImpl r;
  TComponent owner(nullptr);
  auto* reader = new TXmlStandardDtdReader(&owner);
  auto* log = new TSignalRecord(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);

  reader->Prepare();
  {
    TXmlSimpleInputSource src(String(u"<!-- pozn\u00E1mka --><?cieľ d?><!-- -->"), String(u"-//P//EN"),
                              String(u"file:///dtd/int.xml"), 4096);
    EXPECT_TRUE(reader->ParseIntSubset(&src, STANDALONE_YES, false)) << Names(r);
  }
  EXPECT_EQ(log->kinds, (std::vector<std::string>{"int", "comment", "pi", "comment", "completed"}));
  EXPECT_EQ(log->intStart.SystemId, u"file:///dtd/int.xml");
  EXPECT_EQ(log->intStart.XmlStandalone, STANDALONE_YES);
  EXPECT_EQ(log->comment, u" ");
  EXPECT_EQ(log->piTarget, u"cieľ");
  // Every signal, including start and end, must name the reader that sent it, so the handlers
  // behind it can find the source of what they are told.
  for (TXmlCustomReader* named : log->readers) EXPECT_EQ(named, reader);

  log->kinds.clear();
  log->readers.clear();
  {
    std::istringstream in("<?xml version='1.0' encoding='ISO-8859-2'?><!ELEMENT a ANY>");
    TXmlInputSource src(&in, String(u"-//E//EN"), String(u"file:///dtd/ext.dtd"), 4096, String(), true);
    EXPECT_TRUE(reader->ParseExtSubset(&src)) << Names(r);
  }
  // The "other" is the element declaration, for which this handler has no branch of its own.
  EXPECT_EQ(log->kinds, (std::vector<std::string>{"ext", "other", "completed"}));
  EXPECT_EQ(log->extStart.PublicId, u"-//E//EN");
  EXPECT_EQ(log->extStart.SystemId, u"file:///dtd/ext.dtd");
  EXPECT_EQ(log->extStart.Version, u"1.0");
  // The name is taken from the text declaration as written there. The encoding used for the input
  // is a separate field, and it is only required to be filled.
  EXPECT_EQ(log->extStart.EncodingName, u"ISO-8859-2");
  EXPECT_FALSE(log->extStart.InputEncoding.empty());
  for (TXmlCustomReader* named : log->readers) EXPECT_EQ(named, reader);

  // A refused head: its error is reported, nothing of the source is read, and the run
  // still ends with the completed signal once the report returns.
  reader->Prepare();
  log->kinds.clear();
  r.errors.clear();
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  {
    std::istringstream in("<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>");
    TXmlInputSource src(&in, String(), String(), 4096, String(), true);
    EXPECT_FALSE(reader->ParseExtSubset(&src));
  }
  EXPECT_EQ(log->kinds, (std::vector<std::string>{"ext", "completed"}));
  ASSERT_EQ(r.errors.size(), 1u) << Names(r);
  EXPECT_EQ(r.errors[0], ET_INVALID_TEXT_DECL);
}

}  // namespace

namespace {
// The flags follow the class of each reported error (an error of the error class sets
// only XmlErrorDetected), the result is false when either is set, and each run starts
// once and ends with completed, or aborted when a fatal error stops it.
TEST(DtdReader, FlagsFollowTheClassOfEachError) {
  // Covers the severities: references that cannot be answered, a doubled attribute list that only
  // warns, stray text and a section that is not allowed here, and finally a sound subset with an
  // expanded entity.
  const char16_t* subsets[] = {
      u"<!ELEMENT a ANY>%undefined;<!ELEMENT b ANY>",
      u"<!ENTITY % e SYSTEM 'nowhere.ent'>%e;<!ELEMENT b ANY>",
      u"<!ATTLIST a x CDATA #IMPLIED><!ATTLIST a y CDATA #IMPLIED>",
      u"<!ELEMENT a ANY> junk <!ELEMENT b ANY>",
      u"<![INCLUDE[<!ELEMENT a ANY>]]>",
      u"<!ENTITY % d '<!ELEMENT q ANY>'>%d;",
  };
  for (auto policy : {RecordingImpl::Policy::AlwaysGoOn, RecordingImpl::Policy::BySeverity}) {
    for (const char16_t* s : subsets) {
      RecordingImpl r;
      r.policy = policy;
      TLoggedDtdReader logged(r);
      logged.reader->Prepare();
      TXmlSimpleInputSource src{String(s), String(), String(u"file:///x/doc.xml"), 4096};
      bool ok = logged.reader->ParseIntSubset(&src, STANDALONE_UNSPECIFIED, true);
      bool fatal = false, error = false;
      // The expected flags are worked out from the reports themselves, so no row needs to state
      // its severity. The kinds are told apart strictly, and a warning sets neither flag.
      for (auto e : r.errors) {
        if (IsXmlFatalKind(e)) fatal = true;
        else if (IsXmlErrorKind(e)) error = true;
      }
      SCOPED_TRACE(StringToUtf8(s));
      SCOPED_TRACE(StringToUtf8(r.Names()));
      EXPECT_EQ(logged.reader->XmlFatalErrorDetected(), fatal);
      EXPECT_EQ(logged.reader->XmlErrorDetected(), error);
      EXPECT_EQ(ok, !fatal && !error);
      ASSERT_FALSE(logged.log->names.empty());
      EXPECT_EQ(logged.log->names.front(), "int");
      // A run is cut short only when both hold: the policy judges by severity and one of the
      // errors is fatal. In the other cases the last signal must be "completed", even if the
      // result is false.
      bool stopped = policy == RecordingImpl::Policy::BySeverity && fatal;
      EXPECT_EQ(logged.log->names.back(), stopped ? "aborted" : "completed");
      EXPECT_EQ(std::count(logged.log->names.begin(), logged.log->names.end(), "int"), 1);
    }
  }
}
}  // namespace

namespace {
class TThrowingNames : public TSignalNames {
 public:
  using TSignalNames::TSignalNames;
  std::string throwOn;
  void ProcessSignal(TXmlSignal* s) override {
    // The name is logged before the exception is raised, so the signal that raised appears in the
    // expected lists.
    TSignalNames::ProcessSignal(s);
    if (names.back() == throwOn || throwOn == "all") throw EParserException(u"Internal Parser Exception");
  }
};
// An exception of the next handler does not leave the run: the aborted signal takes the
// place of the completed one (and follows a completed signal that raised).
TEST(DtdReader, AHandlerThatRaisesAbortsTheRun) {
  // With "element" the second declaration is not sent any more, because the first exception ends
  // the run. With "completed" both end signals appear, since the failure comes only after the
  // first was delivered. With "all" the aborted signal raises as well, and that exception must not
  // leave the reader either.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"element", {"int", "element", "aborted"}},
      {"completed", {"int", "element", "element", "completed", "aborted"}},
      {"int", {"int", "aborted"}},
      {"all", {"int", "aborted"}},
  };
  for (const auto& [on, want] : cases) {
    RecordingImpl r;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDtdReader(&owner);
    auto* log = new TThrowingNames(&owner);
    log->throwOn = on;
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(log);
    reader->Prepare();
    TXmlSimpleInputSource src{String(u"<!ELEMENT a ANY><!ELEMENT b ANY>"), String(), String(), 4096};
    EXPECT_NO_THROW(reader->ParseIntSubset(&src, STANDALONE_UNSPECIFIED, false)) << on;
    EXPECT_EQ(log->names, want) << on;
  }
}
}  // namespace
