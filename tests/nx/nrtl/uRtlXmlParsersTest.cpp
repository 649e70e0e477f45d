/*
 * Runs TXmlToDomParser over small documents and checks the DOM tree it builds, the errors it
 * reports and the places where it inserts parsed content. Most tests go through ParseBytes, which
 * returns the document, or null when parsing fails, while a RecordingImpl collects error kinds,
 * codes and positions and decides by its policy whether parsing goes on. Tests that call the
 * parser directly must first give it the recorder's DOM implementation, and then see failures as
 * exceptions instead of null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Small documents written from the XML 1.0 rules, with the outcome expected.
TEST(XmlToDomParser, WellFormedAndNotWellFormedDocuments) {
  // Similar faults can have different kinds. "&#0;" is a readable reference to a forbidden
  // character, whereas "&#xD800;" and "&#x110000;" are invalid references. An unclosed "<a>"
  // misses its end tag, but "</b>" inside "<a>" misses a start tag. With a space in front, "<?xml"
  // is no longer a declaration but a processing instruction with a reserved name.
  struct Case {
    const char* text;
    bool wellFormed;
    TXmlErrorType kind;  // the first error reported (ET_NONE: none)
  } cases[] = {
      {"<a/>", true, ET_NONE},
      {"<?xml version=\"1.0\"?><a/>", true, ET_NONE},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a b='1' c=\"2\">x<b/>y</a>\n", true, ET_NONE},
      {"<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;</a>", true, ET_NONE},
      {"<a><![CDATA[<not markup>]]></a>", true, ET_NONE},
      {"<!-- before --><?pi data?><a/><!-- after -->", true, ET_NONE},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a>t</a>", true, ET_NONE},
      {"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", true, ET_NONE},
      {"<a xml:space='preserve'> </a>", true, ET_NONE},
      {"<\xC3\xA1\xC5\xA1>\xE2\x82\xAC</\xC3\xA1\xC5\xA1>", true, ET_NONE},
      {"<a \n b = '1'\t/>", true, ET_NONE},
      {"", false, ET_ROOT_ELEMENT_NOT_FOUND},
      {"<!-- only a comment -->", false, ET_ROOT_ELEMENT_NOT_FOUND},
      {"<a>", false, ET_MISSING_END_TAG},
      {"<a></b>", false, ET_MISSING_START_TAG},
      {"<a/><b/>", false, ET_DOUBLE_ROOT_ELEMENT},
      {"x<a/>", false, ET_NOT_IN_ROOT_ELEMENT},
      {"<a/>&#65;", false, ET_NOT_IN_ROOT_ELEMENT},
      {"<a b='1' b='2'/>", false, ET_DOUBLE_ATTRIBUTE_NAME},
      {"<a b='1'c='2'/>", false, ET_MISSING_WHITE_SPACE},
      {"<a b/>", false, ET_MISSING_EQUALITY_SIGN},
      {"<a b=1/>", false, ET_MISSING_QUOTATION_MARK},
      {"<a b='<'/>", false, ET_LT_IN_ATTRIBUTE_VALUE},
      {"<a>&#0;</a>", false, ET_INVALID_CHARACTER},
      {"<a>&#xD800;</a>", false, ET_INVALID_CHAR_REF},
      {"<a>&#;</a>", false, ET_INVALID_CHAR_REF},
      {"<a>&#x110000;</a>", false, ET_INVALID_CHAR_REF},
      {"<a>]]></a>", false, ET_INVALID_CHARACTER},
      {"<a><!-- a--b --></a>", false, ET_DOUBLE_HYPHEN_IN_COMMENT},
      {"<a><!-- a---></a>", false, ET_DOUBLE_HYPHEN_IN_COMMENT},
      {"<a><?xml bad?></a>", false, ET_INVALID_PROCESSING_INSTRUCTION},
      {"<1a/>", false, ET_INVALID_ELEMENT_NAME},
      {"<a>&1;</a>", false, ET_MISSING_ENTITY_NAME},
      {"<a>&b</a>", false, ET_UNCLOSED_ENTITY_REF},
      {"<a><![CDATA[x</a>", false, ET_UNCLOSED_CDATA_SECTION},
      {"<a/><!DOCTYPE a>", false, ET_WRONG_ORDER},
      {"<!DOCTYPE a><!DOCTYPE a><a/>", false, ET_DOUBLE_DOCTYPE},
      {"<!DOCTYPE a [<!ELEMENT a (b,)>]><a/>", false, ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL},
      {"<a\xC3(/>", false, ET_INVALID_CHARACTER},
      {"<?xml version=\"2.0\"?><a/>", false, ET_XML_VERSION_NOT_SUPPORTED},
      {"<?xml encoding=\"UTF-8\"?><a/>", false, ET_INVALID_XML_DECL},
      {"<?xml version=\"1.0\" standalone=\"perhaps\"?><a/>", false, ET_INVALID_XML_DECL},
      {"<?xml-stylesheet href='s'?><a/>", false, ET_INVALID_XML_DECL},
      {" <?xml version=\"1.0\"?><a/>", false, ET_INVALID_PROCESSING_INSTRUCTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new recorder for each case, so that errors.front() can't come from an earlier document.
    RecordingImpl r;
    TDomDocument* d = ParseBytes(r, c.text);
    EXPECT_EQ(d != nullptr, c.wellFormed) << Names(r);
    // Only the first error is compared, because one fault may lead to further reports. The check
    // for an empty list comes before front(), which must not be called on an empty vector.
    if (c.kind == ET_NONE) EXPECT_TRUE(r.errors.empty()) << Names(r);
    else if (!r.errors.empty()) EXPECT_EQ(r.errors.front(), c.kind) << Names(r);
    else ADD_FAILURE() << "no error reported";
  }
}

TEST(XmlToDomParser, DocumentContentAndProperties) {
  RecordingImpl r;
  TDomDocument* d = ParseBytes(
      r, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE r [<!ENTITY e \"v\">]>\n"
         "<r a=\"x &amp; y\">t&#65;&e;<![CDATA[c]]><!--m--><?p q?></r>");
  // Stops the test here on failure, as everything below dereferences the document.
  ASSERT_NE(d, nullptr) << Names(r);
  EXPECT_EQ(d->XmlVersion(), u"1.0");
  EXPECT_EQ(d->XmlEncoding(), u"UTF-8");
  EXPECT_EQ(d->InputEncoding(), u"UTF-8");
  EXPECT_EQ(d->XmlStandalone(), STANDALONE_NO);
  EXPECT_EQ(d->DocumentUri(), u"file:///test.xml");
  ASSERT_NE(d->DoctypeDecl(), nullptr);
  // The subset is kept as written, without its brackets.
  EXPECT_EQ(d->DoctypeDecl()->InternalSubset(), u"<!ENTITY e \"v\">");
  EXPECT_EQ(d->ValidationAgent()->DtdModel()->PreparationStatus(), PS_COMPLETED);
  EXPECT_NE(d->ValidationAgent()->DtdModel()->FindEntityDecl(u"e"), nullptr);
  TDomElement* root = d->DocumentElement();
  // The reference in the attribute value is resolved: "&amp;" arrives as "&".
  EXPECT_EQ(root->GetAttributeLiteralValue(u"a"), u"x & y");
  TDomNode* n = root->FirstChild();
  // Must be an assertion that ends the test, since the node is cast to TDomText below.
  ASSERT_EQ(n->NodeType(), ntText_Node);
  // The reference "&#65;" is merged into the text around it, giving "tA" in one node; only the
  // CharRefGenerated flag still tells of it.
  EXPECT_EQ(n->NodeValue(), u"tA");
  EXPECT_TRUE(static_cast<TDomText*>(n)->CharRefGenerated());
  n = n->NextSibling();
  // The entity is declared with the value "v", yet the tree holds a reference node and not the
  // replacement text.
  EXPECT_EQ(n->NodeType(), ntEntity_Reference_Node);
  EXPECT_EQ(n->NodeName(), u"e");
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntCDATA_Section_Node);
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntComment_Node);
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntProcessing_Instruction_Node);
  // The value is only the data, "q"; the target "p" is not part of it.
  EXPECT_EQ(n->NodeValue(), u"q");
  // Prolog white space leaves no text under the document.
  for (TDomNode* c = d->FirstChild(); c; c = c->NextSibling()) EXPECT_NE(c->NodeType(), ntText_Node);
}

TEST(XmlToDomParser, KeepOptions) {
  // Each option that is switched off can join neighbouring text. Without CDATA sections, "a", "c"
  // and "b" become one node, "acb". With comments and entity references dropped as well, "&amp;"
  // adds its character and gives "acb&". The reference "&other;" has no declaration in the
  // document and remains a node in every row.
  struct Case {
    bool cdata, comments, entityRefs;
    std::vector<TDomNodeType> kinds;
    const char16_t* firstText;
  } cases[] = {
      {true, true, true, {ntText_Node, ntCDATA_Section_Node, ntText_Node, ntComment_Node, ntEntity_Reference_Node,
                          ntEntity_Reference_Node}, u"a"},
      {false, true, true, {ntText_Node, ntComment_Node, ntEntity_Reference_Node, ntEntity_Reference_Node}, u"acb"},
      {true, false, true, {ntText_Node, ntCDATA_Section_Node, ntText_Node, ntEntity_Reference_Node,
                           ntEntity_Reference_Node}, u"a"},
      {false, false, false, {ntText_Node, ntEntity_Reference_Node}, u"acb&"},
  };
  for (const Case& c : cases) {
    RecordingImpl r;
    // Created without a DOM implementation; the options have to be set before ParseBytes uses the
    // parser.
    TXmlToDomParser p(nullptr);
    p.SetKeepCDATASections(c.cdata);
    p.SetKeepComments(c.comments);
    p.SetKeepEntityRefs(c.entityRefs);
    TDomDocument* d = ParseBytes(r, "<r>a<![CDATA[c]]>b<!--m-->&amp;&other;</r>", &p);
    ASSERT_NE(d, nullptr) << Names(r);
    std::vector<TDomNodeType> kinds;
    for (TDomNode* n = d->DocumentElement()->FirstChild(); n; n = n->NextSibling()) kinds.push_back(n->NodeType());
    // Comparing whole vectors checks the order and also that no extra node was added.
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(d->DocumentElement()->FirstChild()->NodeValue(), c.firstText);
  }
}

TEST(XmlToDomParser, PositionsOfErrors) {
  RecordingImpl r;
  ParseBytes(r, "<a>\n  <b></c>\n</a>");
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], ET_MISSING_START_TAG);
  // The code holds the name from the end tag that matches no open element.
  EXPECT_EQ(r.codes[0], u"c");
  EXPECT_EQ(r.lines[0], 2);
  // In the second line, "  <b></c>", the name "c" is the eighth character: two spaces, "<b>" up to
  // column 5, "</" in 6 and 7. The position is thus that of the name, not of the tag's start.
  EXPECT_EQ(r.columns[0], 8);
}

TEST(XmlToDomParser, ErrorPolicyDecidesWhetherToGoOn) {
  RecordingImpl r;
  // This error would end the parse under the default policy, as the "<a></b>" case above shows;
  // here a document comes back and the error is still recorded.
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  TDomDocument* d = ParseBytes(r, "<a><b></c></b></a>");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(r.Has(ET_MISSING_START_TAG));
  RecordingImpl stop;
  stop.policy = RecordingImpl::Policy::AlwaysStop;
  // xml:space with a wrong value is only a warning, but this handler stops on anything.
  EXPECT_EQ(ParseBytes(stop, "<a xml:space='x'/>"), nullptr);
  // The default policy stops on errors but goes on after warnings, so the same attribute that made
  // the strict handler fail now yields a document.
  RecordingImpl warn;
  d = ParseBytes(warn, "<a xml:space='x' b='1'/>");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(warn.Has(ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED));
  // The faulty attribute is not passed on, the others are.
  EXPECT_FALSE(d->DocumentElement()->HasAttribute(u"xml:space"));
  EXPECT_TRUE(d->DocumentElement()->HasAttribute(u"b"));
}

TEST(XmlToDomParser, ArgumentChecksAndBufferSize) {
  TXmlToDomParser p(nullptr);
  // The parser lacks a DOM implementation too, so the message shows that the source is checked
  // first.
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.Parse(nullptr); }, "Input source not specified."));
  TXmlInputSource src(String(u"<a/>"), String(), String(), 4096, false);
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.Parse(&src); }, "DOM implementation not specified."));
  // The filename is checked before the missing DOM implementation is noticed.
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.ParseFile(String(), false); }, "Filename not specified."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { p.SetBufferSize(1023); }, "BufferSize must not be less than 1024."));
  // The refused value changes nothing: the default of 4096 is still in force. 1024 itself is the
  // smallest size accepted.
  EXPECT_EQ(p.BufferSize(), 4096);
  p.SetBufferSize(1024);
  EXPECT_EQ(p.BufferSize(), 1024);
  RecordingImpl r;
  // Errors reach the recorder through this implementation, which is why r.Has can be asked after
  // the parse below.
  p.SetDOMImpl(r.impl.get());
  EXPECT_TRUE(RaisesWith<EParserException>(
      [&] {
        TXmlInputSource s(String(u"<?xml version=\"2.0\"?><a/>"), String(), String(), 4096, false);
        p.Parse(&s);
      },
      "Parser error."));
  EXPECT_TRUE(r.Has(ET_XML_VERSION_NOT_SUPPORTED));
  // A failed parse leaves no document behind.
  int before = r.impl->Documents()->Length();
  // The same parser is used again after a failed parse, so a failure must not leave it in a state
  // that blocks the next run.
  EXPECT_EQ(ParseBytes(r, "<a>", &p), nullptr);
  EXPECT_EQ(r.impl->Documents()->Length(), before);
}

TEST(XmlToDomParser, ParseFile) {
  nx_test::TTempFolder dir("xmlparser");
  // The space in the name is there to show that the document URI is escaped.
  std::filesystem::path file = dir.Root() / "doc 1.xml";
  {
    // The inner block closes the file, so its bytes are written out before the parser opens it.
    // Binary mode keeps them unchanged.
    std::ofstream f(file, std::ios::binary);
    // The length of 8 is given because the text holds zero bytes: "<a/>" as four little endian
    // units behind the mark FF FE.
    f << "\xFF\xFE" << std::string("<\0a\0/\0>\0", 8);
  }
  RecordingImpl r;
  TXmlToDomParser p(nullptr);
  p.SetDOMImpl(r.impl.get());
  TDomDocument* d = p.ParseFile(Utf8ToString(file.string()), false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->InputEncoding(), u"UTF-16LE");
  EXPECT_EQ(d->DocumentElement()->NodeName(), u"a");
  // The temporary folder differs between runs, so only the scheme and the escaped file name are
  // compared.
  EXPECT_TRUE(d->DocumentUri().starts_with(u"file:///"));
  EXPECT_NE(d->DocumentUri().find(u"doc%201.xml"), String::npos);
}

TEST(XmlToDomParser, ParseWithContext) {
  RecordingImpl r;
  TXmlToDomParser p(nullptr);
  p.SetDOMImpl(r.impl.get());
  TDomDocument* d = ParseBytes(r, "<r><x/></r>", &p);
  ASSERT_NE(d, nullptr);
  TDomElement* root = d->DocumentElement();
  TDomNode* x = root->FirstChild();
  {
    TXmlInputSource s(String(u"<y/>t"), String(), String(), 4096, false);
    // The result is the first of the inserted nodes; the rest follow it as siblings, so the
    // children of "r" are now x, y and the text "t".
    TDomNode* first = p.ParseWithContext(&s, x, ACTION_INSERT_AFTER);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NodeName(), u"y");
    EXPECT_EQ(x->NextSibling(), first);
    EXPECT_EQ(first->NextSibling()->NodeValue(), u"t");
  }
  {
    TXmlInputSource s(String(u"<w/>"), String(), String(), 4096, false);
    // The root's parent is the document, so inserting "w" in front of it would give the document a
    // second root element.
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { p.ParseWithContext(&s, root, ACTION_INSERT_BEFORE); },
                                                   "Hierarchy request error."));
  }
  {
    TXmlInputSource s(String(u"<?xml version=\"1.0\"?><n/>"), String(), String(), 4096, false);
    // A declaration is accepted only when a whole document is being filled, as in the next block,
    // not for content placed inside an element.
    EXPECT_TRUE(RaisesWith<EParserException>([&] { p.ParseWithContext(&s, root, ACTION_APPEND_AS_CHILDREN); },
                                             "XML declaration not allowed here."));
  }
  {
    TXmlInputSource s(String(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><n/>"), u"", u"urn:new",
                      4096, false);
    // With the document as context, its content is replaced, and the declaration's standalone
    // value and the source's URI are taken over. The variables root and x point to the old content
    // from here on, so later blocks fetch the element again.
    p.ParseWithContext(&s, d, ACTION_REPLACE_CHILDREN);
    EXPECT_EQ(d->DocumentElement()->NodeName(), u"n");
    EXPECT_EQ(d->XmlStandalone(), STANDALONE_YES);
    EXPECT_EQ(d->DocumentUri(), u"urn:new");
  }
  {
    TDomDocumentNS* ns = new TDomDocumentNS(r.impl.get());
    TXmlInputSource s(String(u"<n/>"), String(), String(), 4096, false);
    // The same action worked on d, so it is the kind of document, TDomDocumentNS, that this parser
    // refuses.
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { p.ParseWithContext(&s, ns, ACTION_REPLACE_CHILDREN); },
                                                   "Hierarchy request error."));
  }
  {
    TDomNode* n = d->DocumentElement();
    TXmlInputSource s(String(u"<m/>"), String(), String(), 4096, false);
    // Only the children of n are replaced. n itself stays in the tree and can serve as context
    // again below.
    EXPECT_EQ(p.ParseWithContext(&s, n, ACTION_REPLACE_CHILDREN)->NodeName(), u"m");
    TXmlInputSource empty(String(u""), String(), String(), 4096, false);
    // Empty content is no error here, unlike an empty document, which lacks a root element.
    // Nothing is inserted, so there is no first node to return, and callers have to expect null.
    EXPECT_EQ(p.ParseWithContext(&empty, n, ACTION_APPEND_AS_CHILDREN), nullptr);
  }
}

}  // namespace
