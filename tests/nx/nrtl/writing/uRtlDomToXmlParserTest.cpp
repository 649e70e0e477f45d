#include "nx/nrtl/writing/uRtlDomToXmlParser.h"

#include <gtest/gtest.h>

#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/XmlWriteSupport.h"
#include "platform/text/CodePages.h"

using enum TDomPieceType;

namespace {

struct WriterRig {
  RecordingImpl r;
  TDomToXmlParser writer{nullptr};
  WriterRig() { writer.SetDOMImpl(r.impl.get()); }
  std::string Write(TDomNode* n, const String& encoding = u"UTF-8", bool* ok = nullptr) {
    TMemoryStream s;
    bool result = writer.WriteToStream(n, encoding, &s);
    if (ok) *ok = result;
    return StreamBytes(s);
  }
};

// A document made by parsing UTF-8 text (owned by the implementation).
TDomDocument* Doc(RecordingImpl& r, const std::string& text) {
  TDomDocument* d = ParseBytes(r, text);
  EXPECT_NE(d, nullptr) << text << " " << Names(r);
  return d;
}

}  // namespace

TEST(DomToXmlParser, DocumentsWithTheDefaults) {
  WriterRig w;
  TDomDocument* d = Doc(w.r, "<r a='1'><k>x\ny</k><e/></r>");
  EXPECT_EQ(w.Write(d), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"1\"><k>x\r\ny</k><e/></r>\r\n");

  w.writer.SetWriteLFOption(lwLF);
  EXPECT_EQ(w.Write(d), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\"><k>x\ny</k><e/></r>\n");

  w.writer.SetWriteLFOption(lwCRLF);
  w.writer.SetIncludeXmlDecl(false);
  EXPECT_FALSE(w.writer.GetIncludeXmlDecl());
  EXPECT_EQ(w.Write(d), "\r\n<r a=\"1\"><k>x\r\ny</k><e/></r>\r\n");

  // A single element: no declaration and no leading line break.
  w.writer.SetIncludeXmlDecl(true);
  EXPECT_EQ(w.Write(d->DocumentElement()->FirstChild()), "<k>x\r\ny</k>\r\n");

  // Standalone and the declared encoding when none is asked for.
  TDomDocument* sa = Doc(w.r, "<?xml version='1.0' encoding='ISO-8859-2' standalone='yes'?><r>\xB9</r>");
  EXPECT_EQ(w.Write(sa, String()),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-2\" standalone=\"yes\"?>\r\n<r>\xB9</r>\r\n");
  TDomDocument* plain = Doc(w.r, "<r/>");
  EXPECT_EQ(w.Write(plain, String()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r/>\r\n");
}

TEST(DomToXmlParser, BankStatementAsUtf16LE) {
  WriterRig w;
  auto* d = new TDomDocument(w.r.impl.get());
  TDomElement* root = TDomElement::Create(d, u"WEXO-QV-BankStatement");
  d->AppendChild(root);
  TDomElement* row = TDomElement::Create(d, u"Row");
  root->AppendChild(row);
  row->SetAttribute(u"Name", u"Ko\u0161ice & syn");
  TDomText* t = TDomText::Create(d);
  t->SetData(u"Platba \u20AC 12,50");
  row->AppendChild(t);

  std::string bytes = w.Write(d, u"UTF-16LE");
  EXPECT_EQ(bytes, "\xFF\xFE" + Utf16LE("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n<WEXO-QV-BankStatement>"
                                        "<Row Name=\"Ko\xC5\xA1ice &amp; syn\">Platba \xE2\x82\xAC 12,50</Row>"
                                        "</WEXO-QV-BankStatement>\r\n"));

  // The bytes read back into the same tree.
  RecordingImpl r2;
  TDomDocument* back = ParseBytes(r2, bytes);
  ASSERT_NE(back, nullptr) << Names(r2);
  EXPECT_EQ(back->XmlEncoding(), u"UTF-16LE");
  TDomElement* row2 = static_cast<TDomElement*>(back->DocumentElement()->FirstChild());
  EXPECT_EQ(row2->GetAttributeLiteralValue(u"Name"), u"Ko\u0161ice & syn");
  EXPECT_EQ(row2->FirstChild()->NodeValue(), u"Platba \u20AC 12,50");
}

TEST(DomToXmlParser, StringsAndByteOrderMarks) {
  WriterRig w;
  TDomDocument* d = Doc(w.r, "<r>\xC5\xA1</r>");
  String s;
  EXPECT_TRUE(w.writer.WriteToWideString(d, s));
  EXPECT_EQ(s, u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n<r>\u0161</r>\r\n");
  w.writer.SetUseByteOrderMark(0);
  EXPECT_TRUE(w.writer.WriteToWideString(d->DocumentElement(), s));
  EXPECT_EQ(s, u"<r>\u0161</r>\r\n");

  // WriteToString reads the bytes back through the ANSI code page.
  EXPECT_TRUE(w.writer.WriteToString(d->DocumentElement(), u"windows-1250", s));
  EXPECT_EQ(s, u"<r>\u0161</r>\r\n");
  EXPECT_TRUE(w.writer.WriteToString(d->DocumentElement(), u"UTF-8", s));
  EXPECT_EQ(s, CodePageToString("<r>\xC5\xA1</r>\r\n", CP_ACP));  // not a faithful copy

  w.writer.SetUseByteOrderMark(bomUTF8);
  EXPECT_EQ(w.Write(d->DocumentElement()), "\xEF\xBB\xBF<r>\xC5\xA1</r>\r\n");

  w.writer.SetUseActiveCodePage(true);
  EXPECT_EQ(w.Write(d, u"UTF-16LE"), "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<r>\x9A</r>\r\n");
}

TEST(DomToXmlParser, ArgumentChecksAndUnknownEncodings) {
  TDomToXmlParser p(nullptr);
  TMemoryStream s;
  RecordingImpl r;
  TDomDocument* d = Doc(r, "<r/>");
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.WriteToStream(nullptr, u"UTF-8", nullptr); },
                                           "DOMImplementation not specified."));
  p.SetDOMImpl(r.impl.get());
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.WriteToStream(nullptr, u"UTF-8", nullptr); },
                                           "Destination stream not specified."));
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { p.WriteToStream(nullptr, u"UTF-8", &s); },
                                           "Source node not specified."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { p.WriteToStream(d, u"x-unknown", &s); },
                                             "Encoding not supported error."));
  EXPECT_EQ(s.Size(), 0);
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { p.SetBufferSize(1023); }, "BufferSize must not be less than 1024."));
  p.SetBufferSize(1024);
  EXPECT_EQ(p.BufferSize(), 1024);
}

// The writer writes exactly the encodings the reader reads: every single-byte encoding
// of the reader's list is written by the reader's own table, so each character the
// reader gives for a byte goes back to that byte and the document reads back the same;
// a name outside the list is refused before anything is written.
TEST(DomToXmlParser, WritesTheReadersEncodingsAndNoOthers) {
  const char16_t* readable[] = {u"x-mac-greek", u"MacTurkish", u"x-mac-ce",     u"x-mac-icelandic", u"macintosh",
                                u"ibm737",      u"IBM00858",   u"windows-864",  u"windows-1047",    u"IBM01140",
                                u"JIS_X0201",   u"NextStep",   u"windows-1250", u"KOI8-R",          u"US-ASCII",
                                u"IBM852",      u"ISO-8859-2", u"EBCDIC-US"};
  for (const char16_t* name : readable) {
    SCOPED_TRACE(StringToUtf8(name));
    std::unique_ptr<TUnicodeCodec> codec = TEncodingRepository::CreateCodec(name);
    ASSERT_NE(codec, nullptr);
    ASSERT_NE(codec->ByteTable(), nullptr);
    // Every character of the encoding that XML text may hold as it is.
    String text;
    for (uint32_t cp : *codec->ByteTable())
      if (cp != kUndefinedByte && cp >= 0x20 && cp != u'<' && cp != u'&' && cp != u'>' && cp != u'\'' && cp != u'"' &&
          text.find(char16_t(cp)) == String::npos)
        AppendUtf16(text, cp);
    ASSERT_GT(text.size(), 40u);
    WriterRig w;
    TDomDocument* d = Doc(w.r, "<r/>");
    d->DocumentElement()->AppendChild(TDomText::CreateWithData(d, text));
    bool ok = false;
    const std::string bytes = w.Write(d, name, &ok);
    ASSERT_TRUE(ok) << Names(w.r);
    // Read in the encoding named (the EBCDIC ones cannot be told from their bytes).
    RecordingImpl back;
    TXmlToDomParser parser(nullptr);
    parser.SetDOMImpl(back.impl.get());
    std::istringstream in(bytes);
    TXmlInputSource source(&in, String(), u"file:///back.xml", 4096, name, false);
    std::unique_ptr<TDomDocument> read(parser.Parse(&source));
    ASSERT_NE(read, nullptr) << Names(back);
    EXPECT_EQ(read->DocumentElement()->TextContent(), text);
  }
  for (const char16_t* name : {u"MAC-SAMI", u"MACUK", u"CP1250//TRANSLIT", u"unicode", u"UTF-7", u"GB18030"}) {
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_EQ(TEncodingRepository::CreateCodec(name), nullptr);
    WriterRig w;
    TMemoryStream s;
    TDomDocument* d = Doc(w.r, "<r>a</r>");
    EXPECT_TRUE(
        RaisesWith<ENot_Supported_Err>([&] { w.writer.WriteToStream(d, name, &s); }, "Encoding not supported error."));
    EXPECT_EQ(s.Size(), 0);
  }
}

// A surrogate without its other half in an attribute value set through the API: the
// well-formedness check refuses the attribute, the writer never puts the unit out, and
// what it writes (the parse going on) reads back as a well-formed document.
TEST(DomToXmlParser, LoneSurrogatesInAttributeValuesAreNeverWritten) {
  for (bool strict : {true, false}) {
    for (const char16_t* encoding : {u"UTF-8", u"UTF-16LE", u"UTF-16BE", u"ISO-8859-1"}) {
      for (const String& value : {String(u"1\xD800"
                                         u"2"),
                                  String(u"\xDC00"), String(u"ab\xDBFF")}) {
        SCOPED_TRACE(testing::Message() << (strict ? "strict " : "") << StringToUtf8(encoding) << " " << value.size());
        WriterRig w;
        TDomDocument* d = Doc(w.r, "<r/>");
        d->DocumentElement()->SetAttribute(u"x", value);
        w.r.policy = RecordingImpl::Policy::AlwaysGoOn;
        w.writer.SetStrictErrorChecking(strict);
        const std::string bytes = w.Write(d, encoding);
        ASSERT_FALSE(w.r.errors.empty());
        EXPECT_EQ(w.r.errors.front(), strict ? ET_INVALID_ATTRIBUTE_VALUE : ET_INVALID_CHARACTER) << Names(w.r);
        RecordingImpl back;
        std::unique_ptr<TDomDocument> read(ParseBytes(back, bytes));
        ASSERT_NE(read, nullptr) << Names(back);
        const String written = read->DocumentElement()->GetAttributeLiteralValue(u"x");
        for (char16_t c : written) EXPECT_FALSE(IsSurrogate(c));
      }
    }
  }
}

TEST(DomToXmlParser, FailuresEndTheWalkWithFalse) {
  WriterRig w;
  w.r.policy = RecordingImpl::Policy::BySeverity;
  TDomDocument* d = Doc(w.r, "<r>a<!--\xE2\x82\xAC--></r>");
  bool ok = true;
  std::string out = w.Write(d, u"ISO-8859-1", &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w.r.Has(ET_INVALID_CHARACTER)) << Names(w.r);
  EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>a<!--");  // what was written stays

  // A fragment: at most a byte order mark.
  auto* frag = TDomDocumentFragment::Create(d);
  EXPECT_EQ(w.Write(frag, u"UTF-16LE", &ok), "\xFF\xFE");
  EXPECT_FALSE(ok);

  // The well-formedness test stops what the builder alone would write.
  TDomElement* bad = TDomElement::Create(d, u"r");
  TDomComment* c = TDomComment::Create(d);
  c->SetData(u"a--b");
  bad->AppendChild(c);
  EXPECT_EQ(w.Write(bad, u"UTF-8", &ok), "<r><!--a--b--></r>\r\n");
  EXPECT_TRUE(ok);
  EXPECT_FALSE(w.writer.StrictErrorChecking());
  w.writer.SetStrictErrorChecking(true);
  EXPECT_TRUE(w.writer.StrictErrorChecking());
  w.Write(bad, u"UTF-8", &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w.r.Has(ET_DOUBLE_HYPHEN_IN_COMMENT)) << Names(w.r);
  w.writer.SetStrictErrorChecking(false);
  EXPECT_FALSE(w.writer.StrictErrorChecking());
  w.Write(bad, u"UTF-8", &ok);
  EXPECT_TRUE(ok);
}

TEST(DomToXmlParser, EventsReachTheCaller) {
  WriterRig w;
  TDomDocument* d = Doc(w.r, "<r/>");
  std::vector<TDomPieceType> before, after;
  w.writer.SetOnBeforeWrite([&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { before.push_back(p); });
  w.writer.SetOnAfterWrite([&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { after.push_back(p); });
  w.Write(d);
  std::vector<TDomPieceType> wantBefore = {xmlXmlDeclaration, xmlPCDATA, xmlStartTag, xmlEndTag};
  std::vector<TDomPieceType> wantAfter = {xmlXmlDeclaration, xmlPCDATA, xmlStartTag, xmlEndTag};
  EXPECT_EQ(before, wantBefore);
  EXPECT_EQ(after, wantAfter);
}

// Parse, write, parse again and write again: the second text equals the first, and
// the trees agree.
TEST(DomToXmlParser, RoundTripsOfParsedDocuments) {
  const char* docs[] = {
      "<a/>",
      "<?xml version=\"1.0\"?><a/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a b='1' c=\"2\">x<b/>y</a>\n",
      "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#13;</a>",
      "<a><![CDATA[<not markup>]]></a>",
      "<!-- before --><?pi data?><a/><!-- after -->",
      "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a>t</a>",
      "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>",
      "<a xml:space='preserve'> </a>",
      "<\xC3\xA1\xC5\xA1>\xE2\x82\xAC\xF0\x9F\x98\x80</\xC3\xA1\xC5\xA1>",
      "<a \n b = '1'\t/>",
      "<a b='x&#10;y&#9;z&#13;' c='&quot;&apos;&lt;&gt;&amp;'>x\r\ny\rz</a>",
      ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE r [<!ENTITY e \"v\">]>\n"
       "<r a=\"x &amp; y\">t&#65;&e;<![CDATA[c]]><!--m--><?p q?></r>"),
      "<p:r xmlns:p='urn:p' p:a='1'><p:k/></p:r>",
  };
  for (const char* text : docs) {
    SCOPED_TRACE(text);
    for (const char16_t* enc : {u"UTF-8", u"UTF-16LE", u"ISO-8859-1"}) {
      SCOPED_TRACE(StringToUtf8(enc));
      // Names cannot fall back to character references.
      if (String(enc) == u"ISO-8859-1" && std::string(text).rfind("<\xC3", 0) == 0) continue;
      WriterRig w;
      TDomDocument* d1 = Doc(w.r, text);
      if (!d1) continue;
      bool ok = false;
      std::string s1 = w.Write(d1, enc, &ok);
      EXPECT_TRUE(ok);
      TDomDocument* d2 = Doc(w.r, s1);
      if (!d2) continue;
      std::string s2 = w.Write(d2, enc);
      EXPECT_EQ(s1, s2);
      String t1, t2;
      w.writer.SetUseByteOrderMark(0);
      w.writer.WriteToWideString(d1->DocumentElement(), t1);
      w.writer.WriteToWideString(d2->DocumentElement(), t2);
      EXPECT_EQ(t1, t2);
      EXPECT_TRUE(w.r.errors.empty()) << Names(w.r);
    }
  }
}

// Without listeners the reader hands elements, attributes and texts to the serializer
// without making their signals; a listener (which must see the signals) puts every
// piece back on the signal road. Both roads give the same bytes and the same error
// reports (code, place, URI and node), whatever the encoding and the error policy.
TEST(DomToXmlParser, SignalFreeRoadMatchesTheSignalRoad) {
  const char* texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE r [<!ENTITY e \"v\">]>\n"
      "<!-- c --><r a=\"x &amp; y\" b='q&quot;&apos;&lt;&gt;&#9;&#10;&#13;' c=''>\n  t&#65;&e;<![CDATA[c]]>"
      "<!--m--><?p q?><k/><k>\xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80 x\r\ny\tz &lt;&amp;&gt;\"'</k></r><?after?>",
      "<p:r xmlns:p='urn:p' p:a='1'><p:k>text long enough to be taken eight units at a time</p:k></p:r>",
  };
  struct TReport {
    std::vector<std::string> items;
  };
  auto run = [](TDomNode* node, const char16_t* enc, bool listen, RecordingImpl::Policy policy, TReport& rep,
                bool& ok) {
    RecordingImpl r;
    r.policy = policy;
    r.impl->OnError = [&](TObject*, TDomError* e, bool& go) {
      std::string codes;
      for (char16_t u : e->Code()) codes += std::to_string(int(u)) + ".";
      rep.items.push_back(std::to_string(int(e->RelatedException())) + "|" + codes + "|" +
                          std::to_string(e->StartLineNumber()) + "," + std::to_string(e->StartColumnNumber()) + "," +
                          std::to_string(e->EndByteNumber()) + "|" + StringToUtf8(e->Uri()) + "|" +
                          std::to_string(reinterpret_cast<uintptr_t>(e->RelatedNode())));
      go = policy == RecordingImpl::Policy::AlwaysGoOn;
    };
    TDomToXmlParser writer(nullptr);
    writer.SetDOMImpl(r.impl.get());
    if (listen) writer.SetOnAfterWrite([](TXmlStreamBuilder*, TDomPieceType, IDomLocator*) {});
    TMemoryStream s;
    ok = writer.WriteToStream(node, enc, &s);
    rep.items.push_back(StreamBytes(s));
  };
  RecordingImpl owner;
  std::vector<TDomNode*> nodes;
  for (const char* text : texts) {
    TDomDocument* d = Doc(owner, text);
    ASSERT_NE(d, nullptr);
    d->SetDocumentUri(u"file:///in/doc.xml");
    nodes.push_back(d);
    nodes.push_back(d->DocumentElement());
  }
  // Broken surrogate pairs in an attribute value and in texts.
  TDomDocument* bad = Doc(owner, "<r><k a='v'>x</k></r>");
  bad->SetDocumentUri(u"file:///in/bad.xml");
  TDomElement* k = static_cast<TDomElement*>(bad->DocumentElement()->FirstChild());
  k->SetAttribute(u"b", String(u"1<\xD800") + u"2");
  auto text = [&](const String& data) {
    TDomText* t = TDomText::Create(bad);
    t->SetData(data);
    return t;
  };
  k->AppendChild(text(String(u"y&\xDC00") + u"z"));
  bad->DocumentElement()->AppendChild(text(String(u"\xD800")));
  nodes.push_back(bad);
  nodes.push_back(k);

  for (TDomNode* node : nodes) {
    for (const char16_t* enc : {u"UTF-8", u"UTF-16LE", u"UTF-16BE", u"ISO-8859-2"}) {
      for (auto policy : {RecordingImpl::Policy::AlwaysGoOn, RecordingImpl::Policy::AlwaysStop}) {
        TReport free, signalled;
        bool okFree = false, okSignalled = false;
        run(node, enc, false, policy, free, okFree);
        run(node, enc, true, policy, signalled, okSignalled);
        EXPECT_EQ(free.items, signalled.items) << StringToUtf8(enc) << " " << int(policy);
        EXPECT_EQ(okFree, okSignalled);
      }
    }
  }
  // The broken pairs were met and reported with the node they are in.
  TReport rep;
  bool ok = true;
  run(bad, u"UTF-8", false, RecordingImpl::Policy::AlwaysGoOn, rep, ok);
  EXPECT_EQ(rep.items.size(), 4u);
  EXPECT_NE(rep.items[0].find("file:///in/bad.xml"), std::string::npos) << rep.items[0];
}

// A tab, a line feed or a carriage return that stands in an attribute's literal reads
// as a blank; written as it stands it reads so again, while a reference would read as
// the character itself. References the literal holds are written as they stand.
TEST(DomToXmlParser, AttributeWhiteSpaceKeepsItsValueThroughASave) {
  WriterRig w;
  TDomDocument* d = Doc(w.r, "<r a=\"x\ty\nz\r\nw\" b=\"p&#x9;q&#xA;r\"/>");
  TDomElement* e = d->DocumentElement();
  ASSERT_EQ(e->GetAttributeNormalizedValue(u"a"), u"x y z w");
  ASSERT_EQ(e->GetAttributeNormalizedValue(u"b"), u"p\tq\nr");
  auto* raw = TDomElement::Create(d, u"s");
  raw->SetAttributeNode(TDomAttr::Create(d, u"c", true));
  raw->GetAttributeNode(u"c")->SetNodeValue(u"m\rn");
  e->AppendChild(raw);

  w.writer.SetWriteLFOption(lwLF);
  const std::string out = w.Write(d);
  EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"x\ty\nz\nw\" b=\"p&#x9;q&#xA;r\"><s c=\"m\rn\"/></r>\n");
  RecordingImpl r2;
  TDomDocument* back = ParseBytes(r2, out);
  ASSERT_NE(back, nullptr) << Names(r2);
  TDomElement* e2 = back->DocumentElement();
  EXPECT_EQ(e2->GetAttributeNormalizedValue(u"a"), u"x y z w");
  EXPECT_EQ(e2->GetAttributeLiteralValue(u"a"), u"x\ty\nz\nw");
  EXPECT_EQ(e2->GetAttributeNormalizedValue(u"b"), u"p\tq\nr");
  EXPECT_EQ(static_cast<TDomElement*>(e2->FirstChild())->GetAttributeNormalizedValue(u"c"),
            raw->GetAttributeNormalizedValue(u"c"));
}
