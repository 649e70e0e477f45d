#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"
#include "platform/os/SystemInfo.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

namespace {

// Small documents written from the XML 1.0 rules, with the outcome expected.
TEST(XmlToDomParser, WellFormedAndNotWellFormedDocuments) {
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
    RecordingImpl r;
    TDomDocument* d = ParseBytes(r, c.text);
    EXPECT_EQ(d != nullptr, c.wellFormed) << Names(r);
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
  ASSERT_NE(d, nullptr) << Names(r);
  EXPECT_EQ(d->XmlVersion(), u"1.0");
  EXPECT_EQ(d->XmlEncoding(), u"UTF-8");
  EXPECT_EQ(d->InputEncoding(), u"UTF-8");
  EXPECT_EQ(d->XmlStandalone(), STANDALONE_NO);
  EXPECT_EQ(d->DocumentUri(), u"file:///test.xml");
  ASSERT_NE(d->DoctypeDecl(), nullptr);
  EXPECT_EQ(d->DoctypeDecl()->InternalSubset(), u"<!ENTITY e \"v\">");
  EXPECT_EQ(d->ValidationAgent()->DtdModel()->PreparationStatus(), PS_COMPLETED);
  EXPECT_NE(d->ValidationAgent()->DtdModel()->FindEntityDecl(u"e"), nullptr);
  TDomElement* root = d->DocumentElement();
  EXPECT_EQ(root->GetAttributeLiteralValue(u"a"), u"x & y");
  TDomNode* n = root->FirstChild();
  ASSERT_EQ(n->NodeType(), ntText_Node);
  EXPECT_EQ(n->NodeValue(), u"tA");
  EXPECT_TRUE(static_cast<TDomText*>(n)->CharRefGenerated());
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntEntity_Reference_Node);
  EXPECT_EQ(n->NodeName(), u"e");
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntCDATA_Section_Node);
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntComment_Node);
  n = n->NextSibling();
  EXPECT_EQ(n->NodeType(), ntProcessing_Instruction_Node);
  EXPECT_EQ(n->NodeValue(), u"q");
  // Prolog white space leaves no text under the document.
  for (TDomNode* c = d->FirstChild(); c; c = c->NextSibling()) EXPECT_NE(c->NodeType(), ntText_Node);
}

TEST(XmlToDomParser, KeepOptions) {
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
      // Without entity-reference nodes a declared entity's text takes the reference's place.
      {false, false, false, {ntText_Node}, u"acb&o"},
  };
  for (const Case& c : cases) {
    RecordingImpl r;
    TXmlToDomParser p(nullptr);
    p.SetKeepCDATASections(c.cdata);
    p.SetKeepComments(c.comments);
    p.SetKeepEntityRefs(c.entityRefs);
    TDomDocument* d = ParseBytes(r, "<!DOCTYPE r [<!ENTITY other 'o'>]><r>a<![CDATA[c]]>b<!--m-->&amp;&other;</r>", &p);
    ASSERT_NE(d, nullptr) << Names(r);
    std::vector<TDomNodeType> kinds;
    for (TDomNode* n = d->DocumentElement()->FirstChild(); n; n = n->NextSibling()) kinds.push_back(n->NodeType());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(d->DocumentElement()->FirstChild()->NodeValue(), c.firstText);
  }
}

TEST(XmlToDomParser, PositionsOfErrors) {
  RecordingImpl r;
  ParseBytes(r, "<a>\n  <b></c>\n</a>");
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], ET_MISSING_START_TAG);
  EXPECT_EQ(r.codes[0], u"c");
  EXPECT_EQ(r.lines[0], 2);
  EXPECT_EQ(r.columns[0], 8);
}

// Text, values and names are read in runs straight from the buffer; the place of an
// error behind such runs (tabs, line feeds, CR LF, characters of several bytes and
// outside the BMP, buffer ends anywhere) is the one counted character by character.
TEST(XmlToDomParser, PositionsOfErrorsBehindLongRuns) {
  const std::string pad(3000, 'x');
  struct Case {
    std::string text;
    TXmlErrorType kind;
    Int64 line, column, byte, chr;
  } cases[] = {
      {"<a>\tx\n\t\tyy\xC3\xA9 zz</b></a>", ET_MISSING_START_TAG, 2, 11, 17, 17},
      {"<a>" + pad + "\r\n\t" + pad + "</b></a>", ET_MISSING_START_TAG, 2, 3004, 6008, 6008},
      {"<a v=\"" + pad + "\t\n\xF0\x9F\x98\x80\">\n" + pad + "\xC5\xBE</b></a>", ET_MISSING_START_TAG, 3, 3004,
       6019, 6016},
      {"<a>\n" + pad + "\n\t\t<b c='1' c='2'/></a>", ET_DOUBLE_ATTRIBUTE_NAME, 3, 4, 3008, 3009},
      {"<a>" + pad + "]]>" + "</a>", ET_INVALID_CHARACTER, 1, 4, 3, 4},
  };
  for (const Case& c : cases) {
    for (Integer buf : {1, 7, 64, 4096}) {
      SCOPED_TRACE(c.text.substr(0, 12) + " / buffer " + std::to_string(buf));
      RecordingImpl r;
      TObject::Free(ParseBytes(r, c.text, nullptr, buf));
      ASSERT_FALSE(r.errors.empty());
      EXPECT_EQ(r.errors[0], c.kind) << Names(r);
      EXPECT_EQ(r.lines[0], c.line);
      EXPECT_EQ(r.columns[0], c.column);
      EXPECT_EQ(r.bytes[0], c.byte);
      EXPECT_EQ(r.chars[0], c.chr);
    }
    // The same document as UTF-16LE: the same lines, columns and characters.
    String text = Utf8ToString(c.text);
    std::string wide = "\xFF\xFE";
    for (char16_t u : text) wide += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    for (Integer buf : {1, 7, 4096}) {
      SCOPED_TRACE("UTF-16LE " + c.text.substr(0, 12) + " / buffer " + std::to_string(buf));
      RecordingImpl r;
      TObject::Free(ParseBytes(r, wide, nullptr, buf));
      ASSERT_FALSE(r.errors.empty());
      EXPECT_EQ(r.errors[0], c.kind) << Names(r);
      EXPECT_EQ(r.lines[0], c.line);
      EXPECT_EQ(r.columns[0], c.column);
      EXPECT_EQ(r.chars[0], c.chr);
    }
  }
}

// Start tags are taken apart in one pass that also proves plain names and values; what
// that pass cannot prove goes to the full checks. Either way a document's faults are
// reported alike: the same first fault, flaw and place, whatever the buffer size and
// whether the document comes as UTF-8 or UTF-16LE.
TEST(XmlToDomParser, StartTagFaultsWhateverTheWayTheTagIsRead) {
  const std::string blocks = "0123456789abcdef";  // two runs of eight units
  struct Case {
    std::string text;
    TXmlErrorType kind;
    String flaw;
  } cases[] = {
      {"<a  b = \"1\"\t\nc='2'\r\n d:e-f.g_h9='" + blocks + "'/>", ET_NONE, {}},
      {"<a:b-c.d\tx='\"" + blocks + "\"' y=\"'" + blocks + "'\"></a:b-c.d>", ET_NONE, {}},
      {"<a b='x&amp;y&#65;z&#x42;" + blocks + "&lt;'/>", ET_NONE, {}},
      {"<a b='\xC3\xA9" + blocks + "' \xC3\xA9='1'><\xC3\xA9/></a>", ET_NONE, {}},
      {"<a\n b='1'\n c='2' b='3'/>", ET_DOUBLE_ATTRIBUTE_NAME, u"b"},
      {"<a b='x<y'/>", ET_LT_IN_ATTRIBUTE_VALUE, u"<"},
      {"<a b='" + blocks + "<'/>", ET_LT_IN_ATTRIBUTE_VALUE, u"<"},
      {"<a b='" + blocks + blocks + "\t\n&'/>", ET_UNCLOSED_ENTITY_REF, Utf8ToString(blocks + blocks + "\t\n&")},
      {"<a b='0123456&'/>", ET_UNCLOSED_ENTITY_REF, u"0123456&"},
      {"<a b='x&1;'/>", ET_INVALID_ENTITY_NAME, u"1"},
      {"<a b='&#0;'/>", ET_INVALID_CHAR_REF, u"&#0;"},
      {"<a 1b='x'/>", ET_INVALID_ATTRIBUTE_NAME, u"1b"},
      {"<a b$='x'/>", ET_INVALID_ATTRIBUTE_NAME, u"b$"},
      {"<a b\xC3\x97='x'/>", ET_INVALID_ATTRIBUTE_NAME, u"b\u00D7"},
      {"<1a/>", ET_INVALID_ELEMENT_NAME, u"1a"},
      {"<a\xC3\x97 b='1'/>", ET_INVALID_ELEMENT_NAME, u"a\u00D7"},
      {"<a b='1'c='2'/>", ET_MISSING_WHITE_SPACE, {}},
      {"<a b '1'/>", ET_MISSING_EQUALITY_SIGN, {}},
      {"<a b=1/>", ET_MISSING_QUOTATION_MARK, {}},
      {"<a xml:space='" + blocks + "'/>", ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, Utf8ToString(blocks)},
      {"<r><a xml:space='preserve'/><a xml:space='keep'/></r>", ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED,
       u"keep"},
      // A closed element's name is no longer open, whatever comes at its depth next.
      {"<r><aaaaaaaaaaaa/><b></aaaaaaaaaaaa></b></r>", ET_MISSING_START_TAG, {}},
  };
  for (const Case& c : cases) {
    String text = Utf8ToString(c.text);
    std::string wide = "\xFF\xFE";
    for (char16_t u : text) wide += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    std::vector<Int64> place;  // line, column, character of the first fault
    std::vector<Int64> bytes[2];
    for (int utf16 = 0; utf16 < 2; ++utf16) {
      for (Integer buf : {1, 7, 4096}) {
        SCOPED_TRACE(c.text + (utf16 ? " as UTF-16LE" : "") + " / buffer " + std::to_string(buf));
        RecordingImpl r;
        r.policy = RecordingImpl::Policy::AlwaysGoOn;
        TObject::Free(ParseBytes(r, utf16 ? wide : c.text, nullptr, buf));
        if (c.kind == ET_NONE) {
          EXPECT_TRUE(r.errors.empty()) << Names(r);
          continue;
        }
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.errors[0], c.kind) << Names(r);
        if (!c.flaw.empty()) {
          EXPECT_EQ(r.codes[0], c.flaw);
        }
        std::vector<Int64> at{r.lines[0], r.columns[0], r.chars[0]};
        if (place.empty()) place = at;
        EXPECT_EQ(at, place);
        if (bytes[utf16].empty()) bytes[utf16].push_back(r.bytes[0]);
        EXPECT_EQ(r.bytes[0], bytes[utf16][0]);
      }
    }
  }
}

TEST(XmlToDomParser, ErrorPolicyDecidesWhetherToGoOn) {
  RecordingImpl r;
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  TDomDocument* d = ParseBytes(r, "<a><b></c></b></a>");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(r.Has(ET_MISSING_START_TAG));
  RecordingImpl stop;
  stop.policy = RecordingImpl::Policy::AlwaysStop;
  // xml:space with a wrong value is only a warning, but this handler stops on anything.
  EXPECT_EQ(ParseBytes(stop, "<a xml:space='x'/>"), nullptr);
  RecordingImpl warn;
  d = ParseBytes(warn, "<a xml:space='x' b='1'/>");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(warn.Has(ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED));
  // The faulty attribute is not passed on, the others are.
  EXPECT_FALSE(d->DocumentElement()->HasAttribute(u"xml:space"));
  EXPECT_TRUE(d->DocumentElement()->HasAttribute(u"b"));
  // A handler that goes on past a faulty element name hears of it at the end tag too,
  // while sound names are not reported at theirs.
  RecordingImpl on;
  on.policy = RecordingImpl::Policy::AlwaysGoOn;
  TObject::Free(ParseBytes(on, "<a><1b></1b><c></c></a>"));
  EXPECT_EQ(Names(on), "ET_INVALID_ELEMENT_NAME ET_INVALID_ELEMENT_NAME ");
  EXPECT_EQ(on.codes, (std::vector<String>{u"1b", u"1b"}));
}

TEST(XmlToDomParser, ArgumentChecksAndBufferSize) {
  TXmlToDomParser p(nullptr);
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.Parse(nullptr); }, "Input source not specified."));
  TXmlInputSource src(String(u"<a/>"), String(), String(), 4096, false);
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.Parse(&src); }, "DOM implementation not specified."));
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.ParseFile(String(), false); }, "Filename not specified."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { p.SetBufferSize(1023); }, "BufferSize must not be less than 1024."));
  EXPECT_EQ(p.BufferSize(), 4096);
  p.SetBufferSize(1024);
  EXPECT_EQ(p.BufferSize(), 1024);
  RecordingImpl r;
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
  EXPECT_EQ(ParseBytes(r, "<a>", &p), nullptr);
  EXPECT_EQ(r.impl->Documents()->Length(), before);
}

TEST(XmlToDomParser, ParseFile) {
  nx_test::TTempFolder dir("xmlparser");
  std::filesystem::path file = dir.Root() / "doc 1.xml";
  {
    std::ofstream f(file, std::ios::binary);
    f << "\xFF\xFE" << std::string("<\0a\0/\0>\0", 8);
  }
  RecordingImpl r;
  TXmlToDomParser p(nullptr);
  p.SetDOMImpl(r.impl.get());
  TDomDocument* d = p.ParseFile(Utf8ToString(file.string()), false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->InputEncoding(), u"UTF-16LE");
  EXPECT_EQ(d->DocumentElement()->NodeName(), u"a");
  EXPECT_TRUE(d->DocumentUri().starts_with(u"file:///"));
  EXPECT_NE(d->DocumentUri().find(u"doc%201.xml"), String::npos);
  // A name relative to the working folder names the same file: the same system id, so that
  // the document's external subset and entities are looked for beside it.
  const String relative = Utf8ToString(std::filesystem::relative(file).string());
  ASSERT_NE(relative[0], u'/');
  TDomDocument* again = p.ParseFile(relative, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->DocumentUri(), d->DocumentUri());
}

// Names, values and attributes of a subtree, in document order.
String Dump(TDomNode* n) {
  String s = IntToStr(int(n->NodeType())) + u"<" + n->NodeName() + u"=" + n->NodeValue();
  if (TDomNamedNodeMap* a = n->Attributes())
    for (int i = 0; i < a->Length(); ++i) s += u" " + a->Item(i)->NodeName() + u"=" + a->Item(i)->NodeValue();
  for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) s += Dump(c);
  return s + u">";
}

// The example payment order loaded from its file with the 1st, 2nd, ... call of the file
// input failing (seeks too, a small buffer so that the text comes in several reads): each
// failure raises the open or read error and leaves no document and no handle behind (a
// failed close after the whole text was read gives the whole document), the
// error handler hears nothing of a text cut short, and the next load gives the whole
// document. An interrupted read is repeated, so that countdown never fails a load.
TEST(XmlToDomParser, ParseFileFaultCountdown) {
  const std::filesystem::path order = std::filesystem::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml";
  const String name = Utf8ToString(order.string());
  RecordingImpl r;
  TXmlToDomParser p(nullptr);
  p.SetDOMImpl(r.impl.get());
  p.SetBufferSize(1024);
  TDomDocument* clean = p.ParseFile(name, false);
  ASSERT_NE(clean, nullptr);
  const String expected = Dump(clean);
  ASSERT_NE(expected.find(u"PaymentOrder"), String::npos);
  TObject::Free(clean);
  const int documents = r.impl->Documents()->Length();
  const Integer handles = nx_os::OpenHandleCount();

  for (int err : {EIO, EACCES}) {
    SCOPED_TRACE(testing::Message() << "errno " << err);
    TDomDocument* doc = nullptr;
    String message;
    auto load = [&] {
      doc = nullptr;
      message.clear();
      try {
        doc = p.ParseFile(name, false);
      } catch (const EFOpenError& e) {
        message = e.Message();
      } catch (const EReadError& e) {
        message = e.Message();
      }
    };
    auto result = nx_test::CountdownFaults(
        err, load,
        [&](unsigned) {
          if (doc) {
            // Only the closing of the file, once all was read, failed: that loses nothing.
            EXPECT_EQ(Dump(doc), expected);
            TObject::Free(doc);
          } else {
            EXPECT_TRUE(message.starts_with(u"Cannot open file \"" + name + u"\".") ||
                        message == u"Cannot read file \"" + name + u"\". " + SysErrorMessage(err))
                << StringToUtf8(message);
          }
          EXPECT_EQ(r.impl->Documents()->Length(), documents);
          EXPECT_TRUE(r.errors.empty()) << Names(r);
          EXPECT_EQ(nx_os::OpenHandleCount(), handles);
        },
        false, 1, 400, /*aChangesOnly=*/false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Dump(doc), expected);
    TObject::Free(doc);
    // Opens, reads up to the end and seeks: each one a failure point of its own.
    EXPECT_GE(result.Points, 6u);
    RecordProperty(err == EIO ? "points_eio" : "points_eacces", int(result.Points));
  }

  TDomDocument* doc = nullptr;
  auto interrupted = nx_test::CountdownFaults(
      EINTR, [&] { doc = p.ParseFile(name, false); },
      [&](unsigned) {
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Dump(doc), expected);
        TObject::Free(doc);
      });
  EXPECT_GE(interrupted.Points, 4u);
  EXPECT_EQ(Dump(doc), expected);
  TObject::Free(doc);
  EXPECT_TRUE(r.errors.empty()) << Names(r);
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
    TDomNode* first = p.ParseWithContext(&s, x, ACTION_INSERT_AFTER);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NodeName(), u"y");
    EXPECT_EQ(x->NextSibling(), first);
    EXPECT_EQ(first->NextSibling()->NodeValue(), u"t");
  }
  {
    TXmlInputSource s(String(u"<w/>"), String(), String(), 4096, false);
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { p.ParseWithContext(&s, root, ACTION_INSERT_BEFORE); },
                                                   "Hierarchy request error."));
  }
  {
    TXmlInputSource s(String(u"<?xml version=\"1.0\"?><n/>"), String(), String(), 4096, false);
    EXPECT_TRUE(RaisesWith<EParserException>([&] { p.ParseWithContext(&s, root, ACTION_APPEND_AS_CHILDREN); },
                                             "XML declaration not allowed here."));
  }
  {
    TXmlInputSource s(String(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><n/>"), u"", u"urn:new",
                      4096, false);
    p.ParseWithContext(&s, d, ACTION_REPLACE_CHILDREN);
    EXPECT_EQ(d->DocumentElement()->NodeName(), u"n");
    EXPECT_EQ(d->XmlStandalone(), STANDALONE_YES);
    EXPECT_EQ(d->DocumentUri(), u"urn:new");
  }
  {
    TDomDocumentNS* ns = new TDomDocumentNS(r.impl.get());
    TXmlInputSource s(String(u"<n/>"), String(), String(), 4096, false);
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { p.ParseWithContext(&s, ns, ACTION_REPLACE_CHILDREN); },
                                                   "Hierarchy request error."));
  }
  {
    TDomNode* n = d->DocumentElement();
    TXmlInputSource s(String(u"<m/>"), String(), String(), 4096, false);
    EXPECT_EQ(p.ParseWithContext(&s, n, ACTION_REPLACE_CHILDREN)->NodeName(), u"m");
    TXmlInputSource empty(String(u""), String(), String(), 4096, false);
    EXPECT_EQ(p.ParseWithContext(&empty, n, ACTION_APPEND_AS_CHILDREN), nullptr);
  }
  // Content the context node cannot take is refused with its old children kept.
  for (const char16_t* text : {u"<a/><b/>", u"t<a/>"}) {
    TXmlInputSource s(String(text), String(), String(), 4096, false);
    EXPECT_THROW(p.ParseWithContext(&s, d, ACTION_REPLACE_CHILDREN), EHierarchy_Request_Err) << StringToUtf8(text);
    ASSERT_NE(d->DocumentElement(), nullptr) << StringToUtf8(text);
    EXPECT_EQ(d->DocumentElement()->NodeName(), u"n");
    EXPECT_EQ(d->DocumentElement()->NextSibling(), nullptr);
    ASSERT_NE(d->DocumentElement()->FirstChild(), nullptr);
    EXPECT_EQ(d->DocumentElement()->FirstChild()->NodeName(), u"m");
    EXPECT_EQ(d->DocumentUri(), u"urn:new");
  }
  {
    TXmlInputSource s(String(u"<!--c--><a/>"), String(), String(), 4096, false);
    EXPECT_THROW(p.ParseWithContext(&s, d, ACTION_APPEND_AS_CHILDREN), EHierarchy_Request_Err);
    EXPECT_EQ(d->FirstChild(), d->DocumentElement());
    EXPECT_EQ(d->LastChild(), d->DocumentElement());
  }
}

// The entity rules of XML 1.0 (2.8, 3.1, 4.1, 4.3.2, 4.4): what a load must refuse,
// and where the error is reported (at the reference).
TEST(XmlToDomParser, EntityWellFormednessConstraints) {
  struct Case {
    const char* text;
    TXmlErrorType kind;
  } cases[] = {
      // Entity Declared: no DTD, an internal subset without parameter entities, standalone
      {"<a>\n &u;</a>", ET_UNDEFINED_ENTITY_WFC},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>\n &u;</a>", ET_UNDEFINED_ENTITY_WFC},
      {"<r>\n<a t='1&u;'/></r>", ET_UNDEFINED_ENTITY_WFC},
      {"<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'a.dtd'><a>\n &e;</a>", ET_UNDEFINED_ENTITY_WFC},
      // ... and with standalone='yes' a declaration in a parameter entity does not count
      {"<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY % p '<!ENTITY e \"x\">'>%p;]><a>\n &e;</a>",
       ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC},
      // a well-formed parsed entity is balanced content
      {"<!DOCTYPE a [<!ENTITY e '</a><a>'>]><a>\n &e;</a>", ET_NO_PROPER_MARKUP_REFERENCED},
      {"<!DOCTYPE a [<!ENTITY e '<b>'>]><a>\n &e;</b></a>", ET_NO_PROPER_MARKUP_REFERENCED},
      {"<!DOCTYPE a [<!ENTITY e 'x &#38; y'>]><a>\n &e;</a>", ET_MISSING_ENTITY_NAME},
      // No < in Attribute Values, No External Entity References, Parsed Entity
      {"<!DOCTYPE r [<!ENTITY e '&#60;b'>]><r>\n<a t='&e;'/></r>", ET_LT_IN_ATTRIBUTE_VALUE},
      {"<!DOCTYPE r [<!ENTITY i '&e;'><!ENTITY e '&#60;'>]><r>\n<a t='&i;'/></r>", ET_LT_IN_ATTRIBUTE_VALUE},
      {"<!DOCTYPE r [<!ENTITY e SYSTEM 'e.xml'>]><r>\n<a t='&e;'/></r>", ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY},
      {"<!DOCTYPE a [<!NOTATION n SYSTEM 'n'><!ENTITY e SYSTEM 'e.bin' NDATA n>]><a>\n &e;</a>",
       ET_REFERS_TO_UNPARSED_ENTITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingImpl r;
    EXPECT_EQ(ParseBytes(r, c.text), nullptr);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.front(), c.kind) << Names(r);
    EXPECT_EQ(r.lines.front(), 2);
  }
}

// A default value in an attribute-list declaration names only entities declared before
// it (where the standalone rules apply) and no external entity, directly or through
// another entity's text, whether or not an element takes the default (XML 1.0, 4.1 and
// 3.1). Reported at the document type declaration.
TEST(XmlToDomParser, AttributeDefaultsNameEarlierInternalEntitiesOnly) {
  struct Case {
    const char* text;
    TXmlErrorType kind;  // ET_NONE: well-formed
  } cases[] = {
      {"<!DOCTYPE doc [<!ATTLIST doc a CDATA \"&e;\"> <!ENTITY e \"v\">]><doc/>",
       ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC},
      {"<!DOCTYPE doc [<!ATTLIST doc a CDATA \"&e;\"> <!ENTITY e \"v\">]><doc a='given'/>",
       ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC},
      {"<!DOCTYPE doc [<!ENTITY i 'x&e;'><!ATTLIST doc a CDATA '&i;'><!ENTITY e 'v'>]><doc/>",
       ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC},
      {"<!DOCTYPE doc [<!ENTITY e SYSTEM 'e.xml'><!ATTLIST doc a CDATA '&e;'>]><doc a='1'/>",
       ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY},
      {"<!DOCTYPE doc [<!ENTITY e SYSTEM 'e.xml'><!ENTITY i '&e;'><!ATTLIST doc a CDATA #FIXED '&i;'>]><doc/>",
       ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY},
      {"<!DOCTYPE doc [<!ATTLIST doc a CDATA '&u;'>]><doc a='1'/>", ET_UNDEFINED_ENTITY_WFC},
      {"<!DOCTYPE doc [<!ENTITY e 'v'><!ATTLIST doc a CDATA '&e;&amp;&#38;#38;'>]><doc/>", ET_NONE},
      {"<!DOCTYPE doc [<!ENTITY e '&f;'><!ENTITY f 'w'><!ATTLIST doc a CDATA '&e;'>]><doc/>", ET_NONE},
      // With an external subset the order is a validity matter only.
      {"<!DOCTYPE doc SYSTEM 'doc.dtd' [<!ATTLIST doc a CDATA '&e;'><!ENTITY e 'v'>]><doc a='1'/>", ET_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingImpl r;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, c.text));
    if (c.kind == ET_NONE) {
      EXPECT_NE(d, nullptr) << Names(r);
      continue;
    }
    EXPECT_EQ(d, nullptr);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.front(), c.kind) << Names(r);
  }
}

TEST(XmlToDomParser, DeclaredEntitiesAndDefaultsAreUsed) {
  RecordingImpl r;
  TDomDocument* d = ParseBytes(
      r, "<!DOCTYPE a [<!ENTITY s 'S'><!ENTITY m '<b k=\"&s;\">&s;&amp;&#38;#38;</b>'>"
         "<!ATTLIST a d CDATA 'dv&s;' t CDATA #IMPLIED>]><a t='1&s;2'>x&s;y&m;</a>");
  ASSERT_NE(d, nullptr) << Names(r);
  EXPECT_TRUE(r.errors.empty()) << Names(r);
  TDomElement* a = d->DocumentElement();
  // The default is there but not specified; the given value has the entity's text.
  TDomAttr* dv = a->GetAttributeNode(u"d");
  ASSERT_NE(dv, nullptr);
  EXPECT_FALSE(dv->Specified());
  EXPECT_EQ(dv->Value(), u"dvS");
  EXPECT_EQ(a->GetAttributeNode(u"t")->Value(), u"1S2");
  // Kept references hold their expansion, read-only; the text is not lost (the kept
  // reference to amp has no children, the character reference gives its "&").
  EXPECT_EQ(a->TextContent(), u"xSyS&");
  TDomNode* ref = a->ChildNodes()->Item(1);
  ASSERT_EQ(ref->NodeType(), ntEntity_Reference_Node);
  EXPECT_EQ(ref->TextContent(), u"S");
  TDomNode* m = a->LastChild();
  ASSERT_EQ(m->NodeType(), ntEntity_Reference_Node);
  auto* b = static_cast<TDomElement*>(m->FirstChild());
  ASSERT_EQ(b->NodeName(), u"b");
  EXPECT_EQ(b->GetAttributeNode(u"k")->Value(), u"S");
  EXPECT_TRUE(b->IsReadonly());

  // Not declared where the rule applies (an external subset that is not read): the
  // reference stays as it is.
  RecordingImpl skipped;
  d = ParseBytes(skipped, "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>");
  ASSERT_NE(d, nullptr) << Names(skipped);
  EXPECT_EQ(d->DocumentElement()->FirstChild()->NodeType(), ntEntity_Reference_Node);
  EXPECT_FALSE(d->DocumentElement()->FirstChild()->HasChildNodes());
}

TEST(XmlToDomParser, EntityExpansionIsBounded) {
  // Recursion let through at the declaration is caught again where it is used.
  RecordingImpl r;
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  ParseBytes(r, "<!DOCTYPE a [<!ENTITY x '&y;'><!ENTITY y '&x;'>]><a>&x;<b t='&y;'/></a>");
  EXPECT_TRUE(r.Has(ET_RECURSIVE_REFERENCE)) << Names(r);
  // Each reference is allowed, their sum is not: the document's total expansion is
  // bounded (entities of a million characters each, written in a few hundred).
  std::string text = "<!DOCTYPE r [<!ENTITY e0 '" + std::string(1000, 'x') + "'>";
  for (int level = 1; level <= 3; ++level) {
    text += "<!ENTITY e" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) text += "&e" + std::to_string(level - 1) + ";";
    text += "'>";
  }
  text += "]><r t='";
  for (int i = 0; i < 9; ++i) text += "&e3;";
  text += "'/>";
  RecordingImpl limit;
  EXPECT_EQ(ParseBytes(limit, text), nullptr);
  ASSERT_TRUE(limit.Has(ET_RECURSIVE_REFERENCE)) << Names(limit);
  EXPECT_EQ(limit.clues.back(), XML_ENTITY_LIMIT_CLUE);
}

}  // namespace

// U+0098 and U+009C are characters XML allows (a statement read in ISO-8859-2 can hold
// them); the reader's start and end marks must not be taken for them.
TEST(XmlToDomParser, ControlCharactersOfTheC1RangeAreText) {
  RecordingImpl r;
  // UTF-8 of U+0098 and U+009C, in text, in an attribute and in a comment.
  TDomDocument* d = ParseBytes(r, "<r a=\"\xc2\x9c\xc2\x98\">x\xc2\x9cy\xc2\x98z<!--\xc2\x9c--><e/></r>");
  ASSERT_NE(d, nullptr) << Names(r);
  TDomElement* root = d->DocumentElement();
  EXPECT_EQ(root->GetAttributeLiteralValue(u"a"), u"\u009c\u0098");
  EXPECT_EQ(root->FirstChild()->NodeValue(), u"x\u009cy\u0098z");
  EXPECT_EQ(root->FirstChild()->NextSibling()->NodeValue(), u"\u009c");
  EXPECT_EQ(root->LastChild()->NodeName(), u"e");
}
