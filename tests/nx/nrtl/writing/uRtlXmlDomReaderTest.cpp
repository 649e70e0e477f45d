/*
 * Checks the signals a DOM reader sends while it walks trees built by hand or parsed from text. A
 * recording handler, set as the reader's next handler, turns each signal into a short text, and
 * the tests compare the joined texts with the expected order. A walk opens with a document or
 * fragment signal and closes with completed, or with aborted when the source cannot be walked or
 * the handler throws; the result of Parse tells which. The last test writes its expected signals
 * while it generates random XML.
 */
#include "nx/nrtl/writing/uRtlXmlDomReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/nx/nrtl/XPathTestSupport.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"

namespace {

// Records each signal as a short text and the node it relates to.
class RecordingHandler : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::string> seen;
  std::vector<TDomNode*> related;
  std::vector<String> uris;
  std::string throwAt;  // raise when this entry is recorded

  // The casts are tried in order and the first match names the entry, so a start tag r becomes
  // "<r" and an attribute a with value 1 becomes "@a=1". A trailing # marks text whose
  // CharRefGenerated flag is set, which keeps "t:A#" apart from a plain "t:A".
  void ProcessSignal(TXmlSignal* s) override {
    std::string e;
    if (auto* x = dynamic_cast<TXmlStartDocumentSignal*>(s))
      e = "doc(" + StringToUtf8(x->Version + u"," + x->EncodingName + u"," + x->InputEncoding) + ")";
    else if (auto* x = dynamic_cast<TXmlStartDocumentFragmentSignal*>(s))
      e = "frag(" + StringToUtf8(x->EncodingName) + ")";
    else if (auto* x = dynamic_cast<TXmlStartElementSignal*>(s))
      e = "<" + StringToUtf8(x->TagName);
    else if (auto* x = dynamic_cast<TXmlAttributeSignal*>(s))
      e = "@" + StringToUtf8(x->Name + u"=" + x->Value);
    else if (auto* x = dynamic_cast<TXmlEndElementSignal*>(s))
      e = "/" + StringToUtf8(x->TagName);
    else if (auto* x = dynamic_cast<TXmlPCDATASignal*>(s))
      e = "t:" + StringToUtf8(x->Data) + (x->CharRefGenerated ? "#" : "");
    else if (auto* x = dynamic_cast<TXmlCDATASignal*>(s))
      e = "cdata:" + StringToUtf8(x->Data);
    else if (auto* x = dynamic_cast<TXmlCommentSignal*>(s))
      e = "!" + StringToUtf8(x->Data);
    else if (auto* x = dynamic_cast<TXmlProcessingInstructionSignal*>(s))
      e = "?" + StringToUtf8(x->Target + u" " + x->Data);
    else if (auto* x = dynamic_cast<TXmlEntityRefSignal*>(s))
      e = "&" + StringToUtf8(x->EntityName);
    else if (auto* x = dynamic_cast<TXmlDoctypeSignal*>(s))
      e = "dt(" + StringToUtf8(x->DoctypeName + u"," + x->PublicId + u"," + x->SystemId + u"," + x->Data) + ")";
    else if (dynamic_cast<TXmlCompletedSignal*>(s))
      e = "completed";
    else if (dynamic_cast<TXmlAbortedSignal*>(s))
      e = "aborted";
    else
      e = "?";
    // Signals made from nodes carry the same fixed location whatever the node, since the walk
    // reads no text.
    EXPECT_EQ(s->StartLineNumber(), 1);
    EXPECT_EQ(s->StartColumnNumber(), 0);
    EXPECT_EQ(s->EndByteNumber(), 0);
    seen.push_back(e);
    related.push_back(s->RelatedNode());
    uris.push_back(s->Uri());
    // Thrown after the entry is stored, so the signal that failed still shows in seen, followed by
    // whatever the reader sends because of the failure.
    if (e == throwAt) throw EConvertError(u"handler failed");
  }
  std::string Joined() const {
    std::string r;
    for (auto& e : seen) r += (r.empty() ? "" : " ") + e;
    return r;
  }
};

class DomReaderTest : public DomFixture {
 protected:
  void SetUp() override {
    DomFixture::SetUp();
    reader = std::make_unique<TXmlStandardDomReader>(nullptr);
    handler = std::make_unique<RecordingHandler>(nullptr);
    reader->SetDOMImpl(impl);
    reader->SetNextHandler(handler.get());
  }
  void TearDown() override {
    // The reader holds a raw pointer to the handler, so it is freed first; the base fixture comes
    // last.
    reader.reset();
    handler.reset();
    DomFixture::TearDown();
  }
  std::unique_ptr<TXmlStandardDomReader> reader;
  std::unique_ptr<RecordingHandler> handler;
};

TEST_F(DomReaderTest, DocumentGivesTheSignalsOfItsText) {
  doc->SetXmlVersion(u"1.0");
  doc->SetXmlEncoding(u"UTF-16LE");
  doc->SetInputEncoding(u"UTF-8");
  doc->SetDocumentUri(u"file:///d.xml");
  doc->AppendChild(TDomDocumentTypeDecl::Create(doc, u"r", u"-//P", u"r.dtd", u"<!ENTITY e 'v'>"));
  auto* c = TDomComment::Create(doc);
  c->SetData(u"before");
  doc->AppendChild(c);
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  r->SetAttribute(u"a", u"1");
  r->SetAttribute(u"b", u"2");
  TDomElement* k = El(u"k");
  r->AppendChild(k);
  k->AppendChild(Text(u"x"));
  TDomText* ref = Text(u"A");
  ref->SetCharRefGenerated(true);
  r->AppendChild(ref);
  r->AppendChild(Text(u""));  // sends nothing
  auto* cd = TDomCDATASection::Create(doc);
  cd->SetData(u"<c>");
  r->AppendChild(cd);
  auto* er = TDomEntityReference::Create(doc, u"e");
  r->AppendChild(er);
  auto* pi = TDomProcessingInstruction::Create(doc, u"p");
  pi->SetData(u"d");
  r->AppendChild(pi);

  EXPECT_TRUE(reader->Parse(doc));
  // The entry "t:\n" after the start signal is a line feed sent as text, although doc was given no
  // such node; the doctype, comment and root follow without one.
  EXPECT_EQ(handler->Joined(),
            "doc(1.0,UTF-16LE,UTF-8) t:\n dt(r,-//P,r.dtd,<!ENTITY e 'v'>) !before <r @a=1 @b=2 <k t:x /k t:A# "
            "cdata:<c> &e ?p d /r completed");
  // The related node follows the walk; attributes relate to themselves.
  EXPECT_EQ(handler->related[0], doc);
  // Index 4 is the start of r: the start signal, the line feed, the doctype and the comment take 0
  // to 3. Then come both attributes at 5 and 6, the start of k at 7, its text at 8 and its end at
  // 9.
  EXPECT_EQ(handler->related[4], r);
  EXPECT_EQ(handler->related[5], r->GetAttributeNode(u"a"));
  EXPECT_EQ(handler->related[8], k->FirstChild());
  EXPECT_EQ(handler->related[9], k);
  EXPECT_EQ(handler->uris[4], u"file:///d.xml");
  EXPECT_EQ(reader->ContextNode(), doc);
}

TEST_F(DomReaderTest, NodeSourcesAndUnwalkableNodes) {
  // Without an XML encoding the fragment signal names the input encoding, here ISO-8859-2; once
  // the XML encoding is set below, it wins.
  doc->SetInputEncoding(u"ISO-8859-2");
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  EXPECT_TRUE(reader->Parse(r));
  EXPECT_EQ(handler->Joined(), "frag(ISO-8859-2) <r /r completed");
  // A walk that began at an element leaves no context node, while one that began at the document
  // leaves the document.
  EXPECT_EQ(reader->ContextNode(), nullptr);

  doc->SetXmlEncoding(u"UTF-8");
  auto* frag = TDomDocumentFragment::Create(doc);
  // Just the texts are cleared, so related and uris keep the entries of the first walk and are
  // read from their end.
  handler->seen.clear();
  // A document fragment cannot be a source: the start signal still goes out, then aborted, with no
  // related node and no URI.
  EXPECT_FALSE(reader->Parse(frag));
  EXPECT_EQ(handler->Joined(), "frag(UTF-8) aborted");
  EXPECT_EQ(handler->related.back(), nullptr);
  EXPECT_EQ(handler->uris.back(), u"");

  handler->seen.clear();
  EXPECT_FALSE(reader->Parse(r->SetAttribute(u"a", u"1")));
  EXPECT_EQ(handler->Joined(), "frag(UTF-8) aborted");

  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { reader->Parse(nullptr); }, "Source node not specified."));
}

TEST_F(DomReaderTest, HandlerFailuresAbortTheWalk) {
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  r->AppendChild(El(u"k"));
  // The exception raised at the start of k must not leave Parse: it becomes a false result and an
  // aborted signal. No end signals are sent for k or r, so a handler has to be ready for elements
  // that stay open.
  handler->throwAt = "<k";
  EXPECT_FALSE(reader->Parse(doc));
  EXPECT_EQ(handler->Joined(), "doc(,,) t:\n <r <k aborted");
  EXPECT_EQ(reader->ContextNode(), doc);
}

TEST_F(DomReaderTest, UnspecifiedAttributes) {
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  r->SetAttribute(u"a", u"1");
  // The third argument makes the attribute an unspecified one, as a DTD default would be; it is
  // left out of the walk until the reader is told not to ignore such attributes.
  TDomAttr* d = TDomAttr::Create(doc, u"d", false);
  d->SetNodeValue(u"dflt");
  r->SetAttributeNode(d);
  reader->Parse(r);
  EXPECT_EQ(handler->Joined(), "frag() <r @a=1 /r completed");
  reader->SetIgnoreUnspecified(false);
  handler->seen.clear();
  reader->Parse(r);
  EXPECT_EQ(handler->Joined(), "frag() <r @a=1 @d=dflt /r completed");
}

TEST_F(DomReaderTest, DeepTreesAreWalkedWithoutRecursion) {
  TDomNode* parent = doc;
  // Deep enough that a walk calling itself for each level would risk exhausting the stack.
  const int depth = 50000;
  for (int i = 0; i < depth; ++i) {
    TDomElement* e = El(u"e");
    parent->AppendChild(e);
    parent = e;
  }
  EXPECT_TRUE(reader->Parse(doc));
  // Each element gives a start and an end, and the start document, the line feed and completed add
  // 3, which makes 100003 entries.
  EXPECT_EQ(handler->seen.size(), static_cast<size_t>(2 * depth + 3));
  EXPECT_EQ(handler->seen[handler->seen.size() - 2], "/e");
}


// Parsed trees through the walk: an entity reference is sent as the reference only,
// whatever its expansion holds; the document's standalone value reaches the start
// signal; a text, comment or instruction alone is a fragment of one signal; an XPath
// namespace node cannot be walked.
TEST(DomReaderParsedTrees, ReferencesFragmentsAndNamespaceNodes) {
  TXPathDoc d("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
              "<!DOCTYPE r [<!ENTITY e '<k>in</k>t'>]><r xmlns:p='urn:p'>&e;<!--c--><?t d?>x</r>",
              true);
  TXmlStandardDomReader reader(nullptr);
  RecordingHandler handler(nullptr);
  reader.SetNextHandler(&handler);
  struct StandaloneSeen : TXmlCustomHandler {
    using TXmlCustomHandler::TXmlCustomHandler;
    TDomStandalone seen = STANDALONE_UNSPECIFIED;
    void ProcessSignal(TXmlSignal* s) override {
      if (auto* x = dynamic_cast<TXmlStartDocumentSignal*>(s)) seen = x->StandaloneDecl;
    }
  } standalone(nullptr);
  reader.SetNextHandler(&standalone);
  EXPECT_TRUE(reader.Parse(d.doc));
  EXPECT_EQ(standalone.seen, STANDALONE_YES);
  reader.SetNextHandler(&handler);

  TDomNode* r = d.Node(u"/r");
  ASSERT_EQ(r->FirstChild()->NodeType(), ntEntity_Reference_Node);
  ASSERT_NE(r->FirstChild()->FirstChild(), nullptr);  // the expansion is there
  EXPECT_TRUE(reader.Parse(r));
  // The reference's children, the element k and the text t, do not appear; the namespace
  // declaration comes as a plain attribute.
  EXPECT_EQ(handler.Joined(), "frag(UTF-8) <r @xmlns:p=urn:p &e !c ?t d t:x /r completed");

  const std::pair<TDomNode*, const char*> single[] = {{d.Node(u"/r/comment()"), "frag(UTF-8) !c completed"},
                                                     {d.Node(u"/r/processing-instruction()"), "frag(UTF-8) ?t d completed"},
                                                     {r->LastChild(), "frag(UTF-8) t:x completed"}};
  for (auto& c : single) {
    handler.seen.clear();
    EXPECT_TRUE(reader.Parse(c.first));
    EXPECT_EQ(handler.Joined(), c.second);
  }

  TXPathExpression x(nullptr);
  x.SetContextNode(r);
  x.SetExpression(u"namespace::*[1]");  // p, before xml
  ASSERT_TRUE(x.Evaluate());
  ASSERT_EQ(x.ResultLength(), 1);
  ASSERT_EQ(x.ResultNode(0)->NodeType(), ntXPath_Namespace_Node);
  handler.seen.clear();
  EXPECT_FALSE(reader.Parse(x.ResultNode(0)));
  EXPECT_EQ(handler.Joined(), "frag(UTF-8) aborted");
  EXPECT_EQ(reader.ContextNode(), nullptr);
}


// Random parsed documents walked by the reader, compared with the signals written down
// while the document was generated: elements with their attributes in order (their values
// as written, references kept), text (with
// characters beyond the BMP and markup characters), CDATA sections, comments and
// instructions, in document order and each once (fixed seed).
TEST(DomReaderParsedTrees, RandomDocumentsGiveTheSignalsOfTheirText) {
  std::mt19937 rng(0x6162);
  auto R = [&](int m) { return int(rng() % uint32_t(m)); };
  // The first of each pair goes into the XML, the second is the character data a parser makes of
  // it: &lt; is written, < is expected.
  const std::vector<std::pair<std::string, std::string>> chars = {
      {"a", "a"}, {"\xC5\xBE", "\xC5\xBE"}, {"\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"}, {"&lt;", "<"}, {"&amp;", "&"}, {" ", " "}};
  auto text = [&](std::string& xml, std::string& data) {
    int n = 1 + R(4);
    for (int i = 0; i < n; ++i) {
      auto& c = chars[size_t(R(int(chars.size())))];
      xml += c.first;
      data += c.second;
    }
  };
  for (int round = 0; round < 200; ++round) {
    std::string xml, want;
    int count = 0;
    std::function<void(int)> element = [&](int depth) {
      std::string name = std::string(1, "abc"[R(3)]) + std::to_string(count++);
      xml += "<" + name;
      want += " <" + name;
      if (R(2)) {
        std::string v, d;
        text(v, d);
        xml += " n=\"" + v + "\"";
        want += " @n=" + v;  // an attribute's node value keeps its references as written
        if (R(2)) xml += " x='1'", want += " @x=1";
      }
      xml += ">";
      // Elements at depth 4 get no children, which ends the recursion; the root is depth 0.
      int kids = depth > 3 ? 0 : R(5);
      bool lastText = false;
      for (int k = 0; k < kids; ++k) {
        switch (R(5)) {
          case 0: element(depth + 1); lastText = false; break;
          case 1:
            // Two texts in a row would be parsed into one node and give one signal, so the second
            // is skipped; this break leaves the switch, not the loop.
            if (lastText) break;
            {
              std::string d;
              text(xml, d);
              want += " t:" + d;
            }
            lastText = true;
            break;
          case 2: xml += "<![CDATA[x<y]]>", want += " cdata:x<y"; lastText = false; break;
          case 3: xml += "<!--k\xC3\xA1-->", want += " !k\xC3\xA1"; lastText = false; break;
          case 4: xml += "<?t d?>", want += " ?t d"; lastText = false; break;
        }
      }
      xml += "</" + name + ">";
      want += " /" + name;
    };
    element(0);
    TXPathDoc d(xml);
    TXmlStandardDomReader reader(nullptr);
    RecordingHandler handler(nullptr);
    reader.SetNextHandler(&handler);
    ASSERT_TRUE(reader.Parse(d.doc->DocumentElement()));
    std::string got = handler.Joined();
    // The first entry names the fragment and its encoding; cutting at the first space drops it and
    // keeps the space that want starts with. For <a0>a&lt;</a0> the rest is " <a0 t:a< /a0
    // completed".
    ASSERT_EQ(got.substr(got.find(' ')), want + " completed") << "round " << round << " document " << xml;
  }
}

}  // namespace
