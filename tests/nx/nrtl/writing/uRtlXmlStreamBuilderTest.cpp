/*
 * Feeds hand-made signals to a stream builder and checks the bytes it writes, its counters, its
 * events and its errors. The rig joins a reader, a builder, an output source and a memory stream;
 * its helpers fill one signal and hand it to the builder at once. A start tag stays open until a
 * later signal closes it, so attributes must follow their start signal directly. Errors go through
 * the signal's reader to a recording implementation, whose policy decides whether the run goes on
 * or an exception is raised.
 */
#include "nx/nrtl/writing/uRtlXmlStreamBuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/XmlWriteSupport.h"
#include "nx/nrtl/writing/uRtlXmlDomReader.h"

using enum TDomPieceType;

namespace {

// A builder writing into a memory stream; signals carry a reader whose errors go to a
// recording implementation.
struct BuilderRig {
  // Holds the error types and the texts reported with them; it is declared first so that the
  // reader and the builder are destroyed before it.
  RecordingImpl r;
  TXmlStandardDomReader reader{nullptr};
  TXmlStreamBuilder builder{nullptr};
  TMemoryStream stream;
  // Declared after the stream so that it is destroyed first and can still write its buffered bytes
  // there.
  std::unique_ptr<TXmlOutputSource> source;

  explicit BuilderRig(TCodecWriteLFOption lf = lwCRLF, Integer bufSize = 1024) {
    reader.SetDOMImpl(r.impl.get());
    source = std::make_unique<TXmlOutputSource>(&stream, bufSize);
    source->SetWriteLFOption(lf);
    builder.SetOutputSource(source.get());
  }
  template <class T, class Fill>
  void Send(Fill&& fill) {
    // The signal lives on the stack for one call. It is tied to the reader before fill runs, then
    // fill sets the fields that matter to the case.
    T s;
    s.InitSignal(&reader, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, String(), nullptr, nullptr);
    fill(s);
    builder.ProcessSignal(&s);
  }
  template <class T>
  void Send() {
    Send<T>([](T&) {});
  }
  void StartDoc(const String& encoding = u"UTF-8", const String& version = u"1.0",
                TDomStandalone sa = STANDALONE_UNSPECIFIED) {
    Send<TXmlStartDocumentSignal>([&](TXmlStartDocumentSignal& s) {
      s.EncodingName = encoding;
      s.Version = version;
      s.StandaloneDecl = sa;
    });
  }
  void StartFragment() { Send<TXmlStartDocumentFragmentSignal>(); }
  void Start(const String& tag) { Send<TXmlStartElementSignal>([&](auto& s) { s.TagName = tag; }); }
  void End(const String& tag) { Send<TXmlEndElementSignal>([&](auto& s) { s.TagName = tag; }); }
  void Attr(const String& name, const String& value) {
    Send<TXmlAttributeSignal>([&](auto& s) {
      s.Name = name;
      s.Value = value;
    });
  }
  void Text(const String& data) { Send<TXmlPCDATASignal>([&](auto& s) { s.Data = data; }); }
  void Comment(const String& data) { Send<TXmlCommentSignal>([&](auto& s) { s.Data = data; }); }
  // Sends one attribute definition; the builder, not this helper, gathers those of one element
  // into a list.
  void AttDef(const String& el, const String& name, TDomAttrValueConstraint c, const String& def = String(),
              TXmlDataType t = AS_STRING_DATATYPE, std::vector<String> en = {}) {
    Send<TXmlAttributeDefinitionSignal>([&](auto& s) {
      s.ElementName = el;
      s.AttributeName = name;
      s.Constraint = c;
      s.DefaultValue = def;
      s.AttributeType = t;
      s.Enumeration = en;
    });
  }
  // Flushes first, so a test may read the output in the middle of a run; later signals append to
  // it.
  std::string Bytes() {
    source->FlushBuffer();
    return StreamBytes(stream);
  }
};

}  // namespace

TEST(XmlStreamBuilder, SmallDocumentAndDeclarationForms) {
  BuilderRig b;
  b.StartDoc();
  b.Start(u"a");
  b.Attr(u"b", u"x");
  // No content came between start and end, so the open tag is closed as "/>". The line end after
  // it comes because no element is left open.
  b.End(u"a");
  b.Send<TXmlCompletedSignal>();
  EXPECT_EQ(b.Bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"x\"/>\r\n");

  struct Case {
    const char16_t* version;
    TDomStandalone sa;
    const char* decl;
  } cases[] = {
      {u"", STANDALONE_UNSPECIFIED, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
      {u"1.0", STANDALONE_YES, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"},
      {u"1.0", STANDALONE_NO, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"},
  };
  // An empty version is written as 1.0, and standalone appears when it was stated as yes or no.
  for (const Case& c : cases) {
    BuilderRig r;
    r.StartDoc(String(), c.version, c.sa);  // no encoding named: UTF-8
    EXPECT_EQ(r.Bytes(), c.decl);
  }

  BuilderRig noDecl;
  noDecl.builder.SetIncludeXmlDecl(false);
  noDecl.StartDoc();
  noDecl.Start(u"a");
  noDecl.End(u"a");
  EXPECT_EQ(noDecl.Bytes(), "<a/>\r\n");

  BuilderRig frag;
  frag.StartFragment();
  frag.Start(u"a");
  frag.Text(u"t");
  frag.End(u"a");
  // A fragment gets no declaration, but its outermost end tag is followed by a line feed all the
  // same.
  EXPECT_EQ(frag.Bytes(), "<a>t</a>\r\n");
}

TEST(XmlStreamBuilder, EscapingOfTextAndAttributeValues) {
  BuilderRig b(lwLF);
  b.StartFragment();
  b.Start(u"e");
  // The value holds both a ready &amp; and a bare ampersand: the first is kept, the second
  // escaped, so both come out as &amp;. Tab, line feed and carriage return pass unchanged in a
  // value.
  b.Attr(u"v", u"q\" a' l< g> &amp; & x\ty\nz\r");
  // In text the carriage return becomes &#xD;, since an XML parser would turn a bare one into a
  // line feed. Both greater-than signs are escaped, so "]]>" does not reach the output.
  b.Text(u"a\r<&b \" ' > \t\n]]>");
  b.End(u"e");
  EXPECT_EQ(b.Bytes(),
            "<e v=\"q&quot; a&apos; l&lt; g&gt; &amp; &amp; x\ty\nz\r\">"
            "a&#xD;&lt;&amp;b &quot; &apos; &gt; \t\n]]&gt;</e>\n");
}

TEST(XmlStreamBuilder, CharacterReferencesOnlyInTextAndAttributeValues) {
  BuilderRig b;
  // Without this policy the error in the comment would raise and end the test there.
  b.r.policy = RecordingImpl::Policy::AlwaysGoOn;
  b.StartDoc(u"ISO-8859-1");
  b.Start(u"e");
  b.Attr(u"a", u"\u20AC");
  b.Text(u"1\u20AC \U0001F600\u00E9");
  // A comment has no way to hold a character reference, so the euro sign is an error; the comment
  // is cut there and closed, which loses the d as well.
  b.Comment(u"c\u20ACd");
  b.End(u"e");
  EXPECT_EQ(b.Bytes(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><e a=\"&#x20AC;\">1&#x20AC; &#x1F600;\xE9"
                       "<!--c--></e>\r\n");
  ASSERT_EQ(b.r.errors.size(), 1u) << Names(b.r);
  EXPECT_EQ(b.r.errors[0], ET_INVALID_CHARACTER);
  EXPECT_EQ(b.r.codes[0], u"c\u20ACd");  // the whole text piece
  // Character count: a reference counts as the one character it stands for.
  EXPECT_EQ(b.builder.LineFeedCount(), 1);
}

TEST(XmlStreamBuilder, BrokenSurrogatesAreInvalidCharacters) {
  // A high surrogate at the end, a high one before an ordinary character and a low one alone; each
  // gives one error that carries the whole text.
  for (const String& bad : {String(u"ab\xD800"), String(u"a\xD800x"), String(u"\xDC00")}) {
    BuilderRig b;
    b.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    b.StartFragment();
    b.Text(bad);
    EXPECT_EQ(b.r.errors, std::vector<TXmlErrorType>{ET_INVALID_CHARACTER});
    EXPECT_EQ(b.r.codes[0], bad);
  }
  // A fatal error under the default policy stops the run.
  BuilderRig stop;
  stop.StartFragment();
  EXPECT_THROW(stop.Text(u"\xD800"), EParserException);
  // The exception came before any byte of the text was written.
  EXPECT_EQ(stop.Bytes(), "");
}

TEST(XmlStreamBuilder, ByteOrderMarkAndByteCount) {
  BuilderRig utf8;
  // The UTF-8 mark has to be asked for; UTF-16 below gets one by default.
  utf8.builder.SetUseByteOrderMark(bomUTF8);
  utf8.Send<TXmlStartDocumentFragmentSignal>([](auto& s) { s.EncodingName = u"UTF-8"; });
  EXPECT_EQ(utf8.builder.ByteCount(), 3);
  utf8.Text(u"x");
  EXPECT_EQ(utf8.builder.ByteCount(), 4);
  EXPECT_EQ(utf8.Bytes(), "\xEF\xBB\xBFx");

  BuilderRig plain;
  plain.StartFragment();
  plain.Text(u"x");
  EXPECT_EQ(plain.Bytes(), "x");

  BuilderRig utf16;
  utf16.StartDoc(u"UTF-16LE");
  EXPECT_EQ(utf16.Bytes(), "\xFF\xFE" + Utf16LE("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>"));
  EXPECT_EQ(utf16.builder.CurrentEncoding(), u"UTF-16LE");

  // A second start on the same output cannot have a mark.
  BuilderRig twice;
  twice.StartDoc(u"UTF-16LE");
  // The output source allows a mark at its start alone; the caller sees the refusal as a parser
  // exception.
  EXPECT_TRUE(RaisesWith<EParserException>([&] { twice.StartDoc(u"UTF-16LE"); }, "Signal Processing Exception"));
}

TEST(XmlStreamBuilder, UnknownEncodings) {
  TXmlStreamBuilder b(nullptr);
  // A rejected name must change neither the default nor the current encoding.
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { b.SetDefaultEncoding(u"x-unknown"); },
                                             "Encoding not supported error."));
  EXPECT_EQ(b.DefaultEncoding(), u"");
  EXPECT_EQ(b.CurrentEncoding(), u"UTF-8");

  BuilderRig r;
  r.r.policy = RecordingImpl::Policy::AlwaysGoOn;
  std::vector<TDomPieceType> events;
  r.builder.OnBeforeWrite = [&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { events.push_back(p); };
  r.StartDoc(u"x-unknown");
  EXPECT_EQ(r.r.errors, std::vector<TXmlErrorType>{ET_ENCODING_NOT_SUPPORTED});
  EXPECT_EQ(r.r.codes[0], u"x-unknown");
  // With the policy set to go on, the unsupported encoding is reported once and the declaration is
  // dropped along with its events.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(r.Bytes(), "");

  // The default encoding wins over the document's own.
  BuilderRig d;
  d.builder.SetDefaultEncoding(u"UTF-16BE");
  // The unknown name raises no error because the default replaces it, in the declaration too.
  d.StartDoc(u"x-unknown");
  EXPECT_TRUE(d.r.errors.empty());
  EXPECT_EQ(d.Bytes(), "\xFE\xFF" + Utf16BE("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>"));
}

TEST(XmlStreamBuilder, LineFeedsCommentsAndCounters) {
  BuilderRig b(lwLF);
  b.StartDoc();
  b.Comment(u"c");
  b.Send<TXmlProcessingInstructionSignal>([](auto& s) { s.Target = u"p"; });
  b.Start(u"r");
  b.Comment(u"i");
  b.Send<TXmlProcessingInstructionSignal>([](auto& s) {
    s.Target = u"q";
    s.Data = u"d";
  });
  b.Send<TXmlCDATASignal>([](auto& s) { s.Data = u"<x>"; });
  b.Send<TXmlEntityRefSignal>([](auto& s) { s.EntityName = u"e"; });
  b.Text(u"\tab\t");
  b.End(u"r");
  b.Comment(u"after");
  // Outside the root, a comment, an instruction and the root's end are each followed by a line
  // feed; inside it none is added. The XML declaration is not followed by one either, which makes
  // 4.
  EXPECT_EQ(b.Bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--c-->\n<?p?>\n<r><!--i--><?q d?>"
                       "<![CDATA[<x>]]>&e;\tab\t</r>\n<!--after-->\n");
  EXPECT_EQ(b.builder.LineFeedCount(), 4);
  EXPECT_EQ(b.builder.ColumnCount(), 0);

  BuilderRig c(lwCRLF);
  c.StartFragment();
  // Seven characters: a, b, line feed, tab, c, d, tab. After the line feed come four, which is the
  // column, and both tabs are among them.
  c.Text(u"ab\n\tcd\t");
  EXPECT_EQ(c.builder.LineFeedCount(), 1);
  EXPECT_EQ(c.builder.ColumnCount(), 4);
  EXPECT_EQ(c.builder.TabCount(), 2);
  EXPECT_EQ(c.builder.CharacterCount(), 7);
  EXPECT_EQ(c.builder.ByteCount(), 8);  // the line feed became two bytes
}

// Text is written a run at a time: a character the encoding lacks ends a run and is
// written as a reference, and the counters come out as if counted one by one.
TEST(XmlStreamBuilder, RunsAroundCharactersTheEncodingLacks) {
  struct TCase {
    const char16_t* encoding;
    String text;
    std::string bytes;
    Integer chars, lineFeeds, column, tabs;
  };
  // TabCount starts again at each line feed: the tab of the second case comes before two line
  // feeds and counts 0, that of the first case comes after one and counts 1.
  const TCase cases[] = {
      {u"ISO-8859-1", u"a\u00E9\u03A9b\U0001F600\nc\t", "a\xE9&#x3A9;b&#x1F600;\nc\t", 8, 1, 2, 1},
      // The escaped text is what is written and counted.
      {u"UTF-8", u"\t\u03A9\U0001F600\n\n<&x", "\t\xCE\xA9\xF0\x9F\x98\x80\n\n&lt;&amp;x", 15, 2, 10, 0},
      {u"UTF-16LE", u"x\U0001F600\ty", std::string("x\0\x3D\xD8\x00\xDE\t\0y\0", 10), 4, 0, 4, 1},
      {u"US-ASCII", String(40000, u'q') + u"\u00E9", std::string(40000, 'q') + "&#xE9;", 40001, 0, 40001, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.encoding));
    BuilderRig b(lwLF);
    // A mark would add bytes to the UTF-16LE case that the expected string does not hold.
    b.builder.SetUseByteOrderMark(0);
    b.builder.SetDefaultEncoding(c.encoding);
    b.StartFragment();
    b.Text(c.text);
    EXPECT_EQ(b.Bytes(), c.bytes);
    // A reference for a missing character counts as 1, while an escape counts at its full length:
    // in the second case &lt; and &amp; and x after the line feeds make column 4 + 5 + 1 = 10.
    EXPECT_EQ(b.builder.CharacterCount(), c.chars);
    EXPECT_EQ(b.builder.LineFeedCount(), c.lineFeeds);
    EXPECT_EQ(b.builder.ColumnCount(), c.column);
    EXPECT_EQ(b.builder.TabCount(), c.tabs);
    EXPECT_EQ(b.builder.ByteCount(), static_cast<Integer>(c.bytes.size()));
  }
}

TEST(XmlStreamBuilder, AttributeListDeclarations) {
  BuilderRig b(lwLF);
  b.Send<TXmlStartIntDtdSignal>();
  // Definitions for the same element in a row share one declaration; the change from e to f closes
  // the first and opens the second, and completed closes the last.
  b.AttDef(u"e", u"a", AVC_IMPLIED);
  b.AttDef(u"e", u"b", AVC_DEFAULT, u"v");
  b.AttDef(u"f", u"c", AVC_FIXED, u"say \"x\"", AS_ID_DATATYPE);
  // NOTATION is written before its list of names, whereas the NMTOKEN type with a list becomes the
  // bare list.
  b.AttDef(u"f", u"d", AVC_REQUIRED, String(), AS_NOTATION_DATATYPE, {u"n1", u"n2"});
  b.AttDef(u"f", u"g", AVC_DEFAULT, u"y", AS_NMTOKEN_DATATYPE, {u"x", u"y"});
  b.Send<TXmlCompletedSignal>();
  // A line feed follows a definition that has a default value, not one that ends in #IMPLIED or
  // #REQUIRED.
  EXPECT_EQ(b.Bytes(),
            "\n<!ATTLIST e\n"
            "          a CDATA  #IMPLIED"
            "          b CDATA  \"v\"\n"
            ">\n<!ATTLIST f\n"
            "          c ID  #FIXED 'say \"x\"'\n"
            "          d NOTATION ( n1 | n2 )  #REQUIRED"
            "          g ( x | y )  \"y\"\n"
            ">");

  BuilderRig bad;
  bad.Send<TXmlStartIntDtdSignal>();
  // The boolean type has no DTD form, so it raises instead of being written.
  EXPECT_TRUE(RaisesWith<EConvertError>([&] { bad.AttDef(u"e", u"a", AVC_IMPLIED, String(), AS_BOOLEAN_DATATYPE); },
                                        "Datatype conversion not supported"));
}

TEST(XmlStreamBuilder, DoctypeAndDtdDeclarations) {
  struct Case {
    const char16_t *pub, *sys, *subset;
    const char* out;
  } doctypes[] = {
      {u"", u"", u"", "<!DOCTYPE d >\n"},
      {u"", u"d.dtd", u"", "<!DOCTYPE d SYSTEM \"d.dtd\" >\n"},
      {u"", u"say\"x", u"", "<!DOCTYPE d SYSTEM 'say\"x' >\n"},
      {u"-//P", u"d.dtd", u"", "<!DOCTYPE d PUBLIC \"-//P\" \"d.dtd\" >\n"},
      {u"-//P", u"", u"", "<!DOCTYPE d PUBLIC \"-//P\" >\n"},
      {u"", u"", u"<!ELEMENT d ANY>", "<!DOCTYPE d [<!ELEMENT d ANY>] >\n"},
  };
  // SYSTEM appears for a system identifier alone, PUBLIC as soon as there is a public one; a
  // system identifier with a double quote goes between single quotes.
  for (const Case& c : doctypes) {
    BuilderRig b(lwLF);
    b.Send<TXmlDoctypeSignal>([&](auto& s) {
      s.DoctypeName = u"d";
      s.PublicId = c.pub;
      s.SystemId = c.sys;
      s.Data = c.subset;
    });
    EXPECT_EQ(b.Bytes(), c.out);
  }

  BuilderRig b(lwLF);
  // An external subset opens with a text declaration, naming UTF-8 because the signal gives no
  // encoding.
  b.Send<TXmlStartExtDtdSignal>([](auto& s) { s.Version = u"1.0"; });
  // From here each declaration starts with a line feed of its own, hence the blank line after the
  // text declaration.
  b.Send<TXmlElementTypeDeclarationSignal>([](auto& s) {
    s.ElementName = u"e";
    s.Data = u"(#PCDATA)";
  });
  b.Send<TXmlEntityDeclarationSignal>([](auto& s) {
    s.EntityName = u"i";
    s.EntityValue = u"a\"b";
  });
  b.Send<TXmlEntityDeclarationSignal>([](auto& s) {
    s.EntityName = u"x";
    s.PublicId = u"-//P";
    s.SystemId = u"x.xml";
  });
  b.Send<TXmlEntityDeclarationSignal>([](auto& s) {
    s.EntityName = u"u";
    s.SystemId = u"u.gif";
    s.NotationName = u"gif";
  });
  b.Send<TXmlNotationDeclarationSignal>([](auto& s) {
    s.NotationName = u"gif";
    s.PublicId = u"-//G";
  });
  // With neither identifier the notation still needs one, so an empty SYSTEM is written.
  b.Send<TXmlNotationDeclarationSignal>([](auto& s) { s.NotationName = u"n"; });
  b.Send<TXmlParameterEntityDeclarationSignal>([](auto& s) {
    s.EntityName = u"p";
    s.EntityValue = u"v";
  });
  EXPECT_EQ(b.Bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "\n<!ELEMENT e (#PCDATA) >"
            "\n<!ENTITY i 'a\"b'>"
            "\n<!ENTITY x PUBLIC \"-//P\" \"x.xml\">"
            "\n<!ENTITY u SYSTEM \"u.gif\" NDATA gif>"
            "\n<!NOTATION gif  PUBLIC \"-//G\">"
            "\n<!NOTATION n SYSTEM \"\">"
            "\n<!ENTITY % p \"v\">");

  BuilderRig pe;
  // The builder cannot write this signal and raises instead of skipping it.
  EXPECT_TRUE(RaisesWith<EParserException>([&] { pe.Send<TXmlPEReferenceFoundSignal>(); },
                                           "Internal Parser Exception"));
}

TEST(XmlStreamBuilder, EventsAndMissingOutputSource) {
  TXmlStandardDomReader reader(nullptr);
  // No output source is set: events still come, but nothing is counted.
  TXmlStreamBuilder b(nullptr);
  std::vector<std::pair<char, TDomPieceType>> events;
  b.OnBeforeWrite = [&](TXmlStreamBuilder* s, TDomPieceType p, IDomLocator*) {
    EXPECT_EQ(s, &b);
    events.push_back({'b', p});
  };
  b.OnAfterWrite = [&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { events.push_back({'a', p}); };
  // Takes ownership: the signal is deleted once the builder has seen it.
  auto send = [&](TXmlSignal* s) {
    s->InitSignal(&reader, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, String(), nullptr, nullptr);
    b.ProcessSignal(s);
    delete s;
  };
  send(new TXmlStartDocumentSignal());
  auto* st = new TXmlStartElementSignal();
  st->TagName = u"a";
  send(st);
  auto* at = new TXmlAttributeSignal();
  at->Name = u"b";
  send(at);
  auto* en = new TXmlEndElementSignal();
  en->TagName = u"a";
  send(en);
  // The event after a start tag waits until the tag is closed, so it comes after those of its
  // attribute and, for an empty element, after the event before the end tag.
  std::vector<std::pair<char, TDomPieceType>> want = {
      {'b', xmlXmlDeclaration}, {'a', xmlXmlDeclaration}, {'b', xmlStartTag}, {'b', xmlAttribute},
      {'a', xmlAttribute},      {'b', xmlEndTag},         {'a', xmlStartTag}, {'a', xmlEndTag}};
  EXPECT_EQ(events, want);
  EXPECT_EQ(b.CharacterCount(), 0);
}

// UTF-8 and UTF-16 are written straight into the output buffer when it has room for a
// few characters; a tiny buffer sends every character through the encoder instead.
// Both roads must give the same bytes, counters, events and errors.
TEST(XmlStreamBuilder, DirectRoadMatchesTheEncoderRoad) {
  // The added pieces repeat every 3, 5 and 7 rounds, so characters of different lengths fall on
  // changing buffer offsets.
  String longText;
  for (int i = 0; i < 300; ++i) {
    longText += u"plain ascii run of text ";
    longText += (i % 3 == 0) ? u"\u00E9\u20AC" : u"";
    longText += (i % 5 == 0) ? u"\U0001D11E" : u"x";  // pairs land on many offsets
    longText += (i % 7 == 0) ? u"<&>\"'\r\t\n" : u"";
  }
  String longBroken = longText.substr(0, 2500) + u"\xDC00" + longText.substr(2500, 100);
  using TSeq = std::function<void(BuilderRig&)>;
  const std::vector<std::pair<const char*, TSeq>> sequences = {
      {"markup and escapes",
       [](BuilderRig& b) {
         b.Start(u"r\u00E9");
         b.Attr(u"a", u"q\"uo'te <&> &amp; &#x41; & x \t\n\r end");
         b.Attr(u"b", u"");
         b.Attr(u"c", u"plain value long enough for blocks");
         b.Text(u"\n  ");
         b.Start(u"e");
         b.End(u"e");
         b.Text(u"a\rb<c>&d\"e'f\tg\nh \u00E9\u20AC\U0001D11E end of a longer text run");
         b.Send<TXmlCDATASignal>([](auto& s) { s.Data = u"<x>&\n\t\U0001D11E"; });
         b.Comment(u"c\u20AC\n");
         b.Send<TXmlProcessingInstructionSignal>([](auto& s) {
           s.Target = u"pi";
           s.Data = u"d\te";
         });
         b.Send<TXmlEntityRefSignal>([](auto& s) { s.EntityName = u"ent"; });
         b.End(u"r\u00E9");
         b.Comment(u"after");
       }},
      {"long texts",
       [&](BuilderRig& b) {
         b.Start(u"r");
         b.Attr(u"v", longText);
         b.Text(longText);
         b.Send<TXmlCommentSignal>([&](auto& s) { s.Data = longText.substr(0, 1500); });
         b.End(u"r");
       }},
      {"broken surrogates",
       [&](BuilderRig& b) {
         b.Start(u"a\xD800");
         b.Attr(u"n\xDC00", u"v");
         b.Attr(u"m", u"x<\xD800y");
         b.Text(u"\xD800");
         b.Text(u"ab<c\xD800");
         b.Text(longBroken);
         b.Comment(String(u"c\xDC00") + u"d");
         b.End(u"a\xD800");
       }},
  };
  for (const char16_t* enc : {u"UTF-8", u"UTF-16LE", u"UTF-16BE"}) {
    for (TCodecWriteLFOption lf : {lwLF, lwCR, lwCRLF}) {
      for (const auto& [name, seq] : sequences) {
        // Runs without listeners as well, so the roads are also compared when no event is raised.
        for (bool listen : {false, true}) {
          std::vector<std::string> seen;  // bytes, counters, events and errors per buffer size
          // The 16-byte buffer stands for the encoder road and gives the result the two larger
          // ones are compared with.
          for (Integer bufSize : {16, 64, 1024}) {
            BuilderRig b(lf, bufSize);
            b.r.policy = RecordingImpl::Policy::AlwaysGoOn;
            std::string events;
            if (listen) {
              // Counters are noted at each event, so both roads must have them right at that
              // moment and not just at the end.
              b.builder.OnBeforeWrite = [&](TXmlStreamBuilder* w, TDomPieceType p, IDomLocator*) {
                events += "<" + std::to_string(int(p)) + ":" + std::to_string(w->ByteCount()) + "," +
                          std::to_string(w->CharacterCount()) + "," + std::to_string(w->ColumnCount());
              };
              b.builder.OnAfterWrite = [&](TXmlStreamBuilder* w, TDomPieceType p, IDomLocator*) {
                events += ">" + std::to_string(int(p)) + ":" + std::to_string(w->ByteCount()) + "," +
                          std::to_string(w->TabCount()) + "," + std::to_string(w->LineFeedCount());
              };
            }
            b.StartDoc(enc);
            seq(b);
            b.Send<TXmlCompletedSignal>();
            std::string r = b.Bytes() + "|" + std::to_string(b.builder.ByteCount()) + "," +
                            std::to_string(b.builder.CharacterCount()) + "," +
                            std::to_string(b.builder.ColumnCount()) + "," +
                            std::to_string(b.builder.LineFeedCount()) + "," + std::to_string(b.builder.TabCount()) +
                            "|" + events + "|" + Names(b.r);
            for (const String& c : b.r.codes) {
              // Written as numbers because the reported texts may hold lone surrogates, which
              // UTF-8 cannot carry.
              for (char16_t u : c) r += std::to_string(int(u)) + ".";
              r += "/";
            }
            // Bytes has flushed the buffer, so the stream's size is final here; the count includes
            // any byte order mark.
            EXPECT_EQ(b.builder.ByteCount(), b.stream.Size()) << name;
            seen.push_back(std::move(r));
          }
          EXPECT_EQ(seen[1], seen[0]) << name << " " << StringToUtf8(enc) << " lf " << int(lf);
          EXPECT_EQ(seen[2], seen[0]) << name << " " << StringToUtf8(enc) << " lf " << int(lf);
        }
      }
    }
  }
}

// Forms the other tests leave out: the references an attribute value keeps, entity
// declarations with a public identifier, an external subset's text declaration, where
// line feeds fall among nested elements, and what a start signal resets.
TEST(XmlStreamBuilder, MoreFormsEscapesAndResets) {
  {  // attribute values keep the predefined references, nothing that only looks like one
    BuilderRig b(lwLF);
    b.StartFragment();
    b.Start(u"e");
    // The last four only begin like references: a longer name, a shorter one, one with no
    // semicolon and a lone ampersand.
    b.Attr(u"v", u"&lt;&gt;&amp;&apos;&quot;&ampx;&am;&lt&");
    b.End(u"e");
    EXPECT_EQ(b.Bytes(), "<e v=\"&lt;&gt;&amp;&apos;&quot;&amp;ampx;&amp;am;&amp;lt&amp;\"/>\n");
  }
  {  // text escapes every ampersand
    BuilderRig b(lwLF);
    b.StartFragment();
    b.Text(u"&lt;");
    EXPECT_EQ(b.Bytes(), "&amp;lt;");
  }
  {  // entity with public id only; PE with both ids; doctype public + system with a quote
    BuilderRig b(lwLF);
    b.Send<TXmlEntityDeclarationSignal>([](auto& s) {
      s.EntityName = u"x";
      s.PublicId = u"-//P";
    });
    b.Send<TXmlParameterEntityDeclarationSignal>([](auto& s) {
      s.EntityName = u"p";
      s.PublicId = u"-//Q";
      s.SystemId = u"a\"b";
    });
    b.Send<TXmlParameterEntityDeclarationSignal>([](auto& s) {
      s.EntityName = u"q";
      s.SystemId = u"q.ent";
    });
    b.Send<TXmlDoctypeSignal>([&](auto& s) {
      s.DoctypeName = u"d";
      s.PublicId = u"-//P";
      s.SystemId = u"s\"y";
      s.Data = u"x";
    });
    EXPECT_EQ(b.Bytes(), "\n<!ENTITY x  PUBLIC \"-//P\">\n<!ENTITY % p PUBLIC \"-//Q\" 'a\"b'>\n<!ENTITY % q SYSTEM \"q.ent\">"
                         "<!DOCTYPE d PUBLIC \"-//P\" 's\"y' [x] >\n");
  }
  {  // one-entry enumeration; external subset text decl with encoding; nested elements
    BuilderRig b(lwLF);
    b.Send<TXmlStartExtDtdSignal>([](auto& s) { s.EncodingName = u"ISO-8859-1"; });
    b.AttDef(u"e", u"a", AVC_DEFAULT, u"x", AS_NMTOKEN_DATATYPE, {u"x"});
    // Ends the open attribute list, which supplies the ">" before the comment.
    b.Comment(u"c");
    EXPECT_EQ(b.Bytes(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<!ATTLIST e\n          a ( x )  \"x\"\n><!--c-->\n");
  }
  {
    BuilderRig b(lwLF);
    b.StartFragment();
    b.Start(u"a");
    b.Start(u"b");
    b.End(u"b");
    b.Comment(u"c");
    b.Start(u"c");
    // Even an empty text closes the start tag, which makes <c></c> of what would have been <c/>.
    b.Text(u"");
    b.End(u"c");
    b.End(u"a");
    b.Send<TXmlProcessingInstructionSignal>([](auto& s) { s.Target = u"t"; });
    EXPECT_EQ(b.Bytes(), "<a><b/><!--c--><c></c></a>\n<?t?>\n");
    EXPECT_EQ(b.builder.LineFeedCount(), 2);
    EXPECT_EQ(b.builder.ColumnCount(), 0);
  }
  {  // an open start tag at the end of the source is closed, a new source starts fresh
    BuilderRig b(lwLF);
    b.StartFragment();
    b.Start(u"a");
    // Closes the tag with ">" and not "/>", since no end signal came.
    b.Send<TXmlCompletedSignal>();
    b.Text(u"x");
    EXPECT_EQ(b.Bytes(), "<a>x");
  }
  {  // counters reset at a start signal; UTF-16 BOM counts
    BuilderRig b(lwLF);
    b.StartFragment();
    b.Text(u"abc\n");
    // The second start is accepted in the middle of the output because UTF-8 has no mark by
    // default.
    b.StartDoc(u"UTF-8");
    EXPECT_EQ(b.builder.LineFeedCount(), 0);
    // The declaration's length alone: 6 for the opening, 13 for the version, 1 space, 16 for the
    // encoding and 2 for the end.
    EXPECT_EQ(b.builder.CharacterCount(), 38);
    EXPECT_EQ(b.builder.ByteCount(), 38);
  }
  {  // CDATA and names: a character the encoding lacks is an error, not a reference
    BuilderRig b(lwLF);
    b.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    b.StartDoc(u"ISO-8859-1");
    b.Start(u"\u0101");
    b.Send<TXmlCDATASignal>([](auto& s) { s.Data = u"x\u20ACy"; });
    EXPECT_EQ(b.r.errors.size(), 2u);
  }
}

namespace {
// A byte order mark counts in bytes, not in characters; the events of attribute-list
// declarations come when one opens and when it closes; a start signal closes an open
// start tag.
TEST(XmlStreamBuilder, AttListEventsAndCountsAfterAByteOrderMark) {
  {
    BuilderRig b(lwLF);
    b.StartDoc(u"UTF-16LE");
    // The name UTF-16LE is 3 longer than UTF-8, so 38 becomes 41; 41 characters of 2 bytes and the
    // 2-byte mark give 84.
    EXPECT_EQ(b.builder.CharacterCount(), 41);
    EXPECT_EQ(b.builder.ByteCount(), 84);
    EXPECT_EQ(b.builder.ColumnCount(), 41);
  }
  {  // events of attribute-list declarations
    BuilderRig b(lwLF);
    std::vector<std::pair<char, TDomPieceType>> events;
    b.builder.OnBeforeWrite = [&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { events.push_back({'b', p}); };
    b.builder.OnAfterWrite = [&](TXmlStreamBuilder*, TDomPieceType p, IDomLocator*) { events.push_back({'a', p}); };
    b.Send<TXmlStartIntDtdSignal>();
    b.AttDef(u"e", u"a", AVC_IMPLIED);
    b.AttDef(u"e", u"b", AVC_IMPLIED);
    b.AttDef(u"f", u"c", AVC_IMPLIED);
    b.Comment(u"x");
    // Three definitions make two lists, so two pairs of events; the second list is closed by the
    // comment, before the comment's own first event.
    std::vector<std::pair<char, TDomPieceType>> want = {{'b', xmlAttributeDecl}, {'a', xmlAttributeDecl},
                                                        {'b', xmlAttributeDecl}, {'a', xmlAttributeDecl},
                                                        {'b', xmlComment},       {'a', xmlComment}};
    EXPECT_EQ(events, want);
    EXPECT_EQ(b.Bytes(), "\n<!ATTLIST e\n          a CDATA  #IMPLIED          b CDATA  #IMPLIED>\n<!ATTLIST f\n          c CDATA  #IMPLIED><!--x-->\n");
  }
  {  // a start document signal while a start tag is open closes it first
    BuilderRig b(lwLF);
    b.builder.SetIncludeXmlDecl(false);
    b.StartFragment();
    b.Start(u"a");
    b.StartFragment();
    b.Start(u"b");
    b.End(u"b");
    // The line feed after b shows that the second start also forgot the open a; otherwise b would
    // count as nested and get none.
    EXPECT_EQ(b.Bytes(), "<a><b/>\n");
  }
}
}  // namespace

namespace {
// An aborted source keeps the counters, closes an open start tag and gives the output
// its default encoding back; the default encoding reaches the output at once.
TEST(XmlStreamBuilder, AbortedKeepsCountersAndRestoresTheEncoding) {
  BuilderRig b(lwLF);
  b.StartDoc(u"ISO-8859-1");
  EXPECT_EQ(b.builder.CurrentEncoding(), u"ISO-8859-1");
  b.Start(u"e");
  b.Text(u"ab");
  Integer chars = b.builder.CharacterCount();
  b.Send<TXmlAbortedSignal>();
  EXPECT_EQ(b.builder.CharacterCount(), chars);
  EXPECT_EQ(b.builder.CurrentEncoding(), u"UTF-8");
  // Text sent after the abort is still written, now in the restored encoding.
  b.Text(u"c");
  EXPECT_EQ(b.Bytes(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><e>abc");
  BuilderRig c(lwLF);
  c.builder.SetIncludeXmlDecl(false);
  c.StartDoc();
  c.Start(u"e");
  // The open tag is closed with ">", and f then counts as an outermost element, which gives it the
  // line feed.
  c.Send<TXmlAbortedSignal>();
  c.Start(u"f");
  c.End(u"f");
  EXPECT_EQ(c.Bytes(), "<e><f/>\n");
  c.builder.SetDefaultEncoding(u"UTF-16LE");
  EXPECT_EQ(c.builder.CurrentEncoding(), u"UTF-16LE");
  c.builder.SetDefaultEncoding(u"");
  EXPECT_EQ(c.builder.CurrentEncoding(), u"UTF-8");
}
}  // namespace

namespace {
// Each family of encodings has its own switch for the byte order mark; the encoding is
// named in the declaration as the document gave it.
TEST(XmlStreamBuilder, ByteOrderMarksPerEncodingFamily) {
  struct C {
    const char16_t* enc;
    TXmlBOMOpt bom;
    std::string head;
  } cases[] = {
      {u"UTF-16", bomUTF16 | bomUCS2, "\xFF\xFE"},
      {u"UCS-2LE", bomUCS2, "\xFF\xFE"},
      {u"UCS-2BE", bomUCS2, "\xFE\xFF"},
      {u"UCS-2LE", bomUTF16, "<"},
      {u"UTF-16BE", bomUCS2, std::string("\0<", 2)},
      {u"utf-8", bomUTF16 | bomUCS2, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
  };
  for (const C& c : cases) {
    BuilderRig b(lwLF);
    // UCS-2 and UTF-16 share the same mark bytes but not the switch: UCS-2LE with bomUTF16 alone
    // starts straight with the declaration.
    b.builder.SetUseByteOrderMark(c.bom);
    b.StartDoc(c.enc);
    std::string bytes = b.Bytes();
    // Compares just the head, so a case without a mark can get by with the first character of the
    // declaration.
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << StringToUtf8(c.enc);
    EXPECT_TRUE(b.r.errors.empty()) << StringToUtf8(c.enc);
  }
}
}  // namespace
