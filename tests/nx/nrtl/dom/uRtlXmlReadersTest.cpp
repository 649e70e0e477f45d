#include <gtest/gtest.h>

#include <sstream>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Records the signals a document reader sends.
class TSignalLog : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::unique_ptr<TXmlSignal>> signals;
  void ProcessSignal(TXmlSignal* s) override { signals.emplace_back(s->CloneSignal(nullptr)); }
  template <class T>
  std::vector<T*> Of() const {
    std::vector<T*> out;
    for (auto& s : signals)
      if (auto* t = dynamic_cast<T*>(s.get())) out.push_back(t);
    return out;
  }
};

struct ReaderRun {
  RecordingImpl r;
  TComponent owner{nullptr};
  TXmlStandardDocReader* reader = new TXmlStandardDocReader(&owner);
  TSignalLog* log = new TSignalLog(&owner);
  bool ok = false;
  explicit ReaderRun(const String& text, bool withHandler = true) {
    r.policy = RecordingImpl::Policy::AlwaysGoOn;
    reader->SetDOMImpl(r.impl.get());
    if (withHandler) reader->SetNextHandler(log);
    TXmlInputSource src(text, String(), u"urn:doc", 4096, false);
    ok = reader->Parse(&src);
  }
};

TEST(XmlStandardDocReader, CharacterReferences) {
  ReaderRun run(u"<a>&#65;&#x41;&#x1F600;&#xD800;&#;&#x;</a>");
  auto texts = run.log->Of<TXmlPCDATASignal>();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->Data, u"A");
  EXPECT_TRUE(texts[0]->CharRefGenerated);
  EXPECT_EQ(texts[1]->Data, u"A");
  EXPECT_EQ(texts[2]->Data, u"\U0001F600");
  EXPECT_EQ(texts[2]->Data.size(), 2u);
  std::vector<String> codes;
  for (size_t i = 0; i < run.r.errors.size(); ++i)
    if (run.r.errors[i] == ET_INVALID_CHAR_REF) codes.push_back(run.r.codes[i]);
  EXPECT_EQ(codes, (std::vector<String>{u"&#xD800;", u"&#;", u"&#x;"}));
}

TEST(XmlStandardDocReader, AttributesAsWritten) {
  ReaderRun run(u"<a x=\"a &lt; b\" y='say \"hi\"'/>");
  auto attrs = run.log->Of<TXmlAttributeSignal>();
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0]->Value, u"a &lt; b");
  EXPECT_EQ(attrs[1]->Value, u"say \"hi\"");
  EXPECT_EQ(run.log->Of<TXmlEndElementSignal>().size(), 1u);

  ReaderRun twice(u"<a x='1' x='2'/>");
  EXPECT_EQ(twice.log->Of<TXmlAttributeSignal>().size(), 1u);
  ASSERT_FALSE(twice.r.errors.empty());
  EXPECT_EQ(twice.r.errors[0], ET_DOUBLE_ATTRIBUTE_NAME);
  EXPECT_EQ(twice.r.codes[0], u"x");

  // Names given in one tag are not held against the next, however many there were.
  String many = u"<a";
  for (int i = 0; i < 20; ++i) many += u" n" + IntToStr(i) + u"='v'";
  ReaderRun apart(many + u"><b n3='w' n3x='w'/><c n1='v' n2='v' n1='again'/></a>");
  ASSERT_EQ(apart.r.errors.size(), 1u);
  EXPECT_EQ(apart.r.errors[0], ET_DOUBLE_ATTRIBUTE_NAME);
  EXPECT_EQ(apart.r.codes[0], u"n1");

  ReaderRun unclosed(u"<a x='1/>");
  EXPECT_TRUE(unclosed.r.Has(ET_MISSING_QUOTATION_MARK) || unclosed.r.Has(ET_UNCLOSED_ELEMENT));
}

// The signals of a document read from UTF-8 bytes with a buffer of the given size
// (or, with no bytes, from the text itself): kinds, names, values, what the reader
// proved, and places (bytes too when Bytes is set).
std::vector<std::string> SignalsOf(const String& text, Integer bufSize, bool fromUtf8, bool bytes) {
  RecordingImpl r;
  r.policy = RecordingImpl::Policy::AlwaysGoOn;
  TComponent owner{nullptr};
  auto* reader = new TXmlStandardDocReader(&owner);
  auto* log = new TSignalLog(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);
  std::istringstream in(StringToUtf8(text));
  std::unique_ptr<TXmlInputSource> src = fromUtf8
      ? std::make_unique<TXmlInputSource>(&in, String(), u"urn:doc", bufSize, u"UTF-8", false)
      : std::make_unique<TXmlInputSource>(text, String(), u"urn:doc", bufSize, false);
  reader->Parse(src.get());
  std::vector<std::string> out;
  for (auto& sig : log->signals) {
    std::string d;
    if (auto* t = dynamic_cast<TXmlStartElementSignal*>(sig.get()))
      d = "start " + StringToUtf8(t->TagName) + (t->NameProven ? " proven" : "");
    else if (auto* a = dynamic_cast<TXmlAttributeSignal*>(sig.get()))
      d = "attr " + StringToUtf8(a->Name) + "=" + StringToUtf8(a->Value) + (a->Proven ? " proven" : "");
    else if (auto* e = dynamic_cast<TXmlEndElementSignal*>(sig.get()))
      d = "end " + StringToUtf8(e->TagName);
    else if (auto* x = dynamic_cast<TXmlPCDATASignal*>(sig.get()))
      d = "text " + StringToUtf8(x->Data);
    else if (auto* n = dynamic_cast<TXmlEntityRefSignal*>(sig.get()))
      d = "ref " + StringToUtf8(n->EntityName);
    else
      continue;
    for (Int64 v : {sig->StartCharNumber(), sig->StartColumnNumber(), sig->StartLineNumber(), sig->StartTabsInLine(),
                    sig->EndCharNumber(), sig->EndColumnNumber(), sig->EndLineNumber(), sig->EndTabsInLine()})
      d += " " + std::to_string(v);
    if (bytes) d += " " + std::to_string(sig->StartByteNumber()) + " " + std::to_string(sig->EndByteNumber());
    out.push_back(d);
  }
  for (size_t i = 0; i < r.errors.size(); ++i) out.push_back("error " + std::to_string(r.errors[i]));
  return out;
}

// Tags and texts taken in one step from a buffer of UTF-8, or of UTF-16LE when read
// from the text, give the same signals, proofs, places and errors as those read
// character by character (a buffer of one byte), and either encoding the same as the
// other.
TEST(XmlStandardDocReader, SignalsAlikeHoweverRead) {
  const String docs[] = {
      u"<order Type=\"L\" Date=\"20261212\">\n  <row No=\"1\" Amount=\"10.00\" Note='a \"quoted\" /> mark'>\n"
      u"    <account Iban=\"SK89 1100 0000 0026\" Bank=\"1100\"/>\n    <name>Dod\u00E1vate\u013E \u010D. 1 &amp; syn</name>\n"
      u"    <message>\u00DAhrada &lt;splatn\u00E1&gt; do 31.12.</message>\n  </row>\n</order>\n",
      u"<a-very-long-element-name x=\"1\"><b y='2' z=\"3\"/>text of the element</a-very-long-element-name>tail",
      u"<r a='1' a='2' b=\"x&amp;y\" c=\"x<y\">t</r><r\ta='1'>\t</r ><r a='1'/ >x</r>",
      u"<r 1a='1' b:c='2' d=\"\u00E9\"  >text\u00E9</r><\u00E9l\u00E9ment attribute='value'>x</\u00E9l\u00E9ment>",
      u"<r a='1'>\U0001F600</r>\r\n<s\u013E b='\u0122'/>\r\n<t>x</t>\r<u>\u013C</u>\U0001F600",
      // Values with characters of two, three and four bytes (units whose low byte looks
      // like markup among them), where the values are sound and where they hold errors.
      u"<record id=\"r1\" kind=\"\u017Elt\u00FD\" flag=\"yes\">\n  <c attr=\"\u6771\u4EAC\" e='\U0001F600x\u0122\u013E\u012F'/>\n"
      u"  <c a=\"\u00E9<\" b='\uFFFE\u00E9' c=\"\u00E9&amp;\u00E9&#x10FFFF;\" d='\u0085\u00E9'>t\u00E9</c>\n"
      u"  <d a='\u00E9' a='\u6771' b='\U0001F600\U0001F600'/><e f='\u0122\u0127\u013E' g=\"\u00E9\"h=''/>\n</record>",
  };
  for (const String& doc : docs) {
    SCOPED_TRACE(StringToUtf8(doc));
    const auto quick = SignalsOf(doc, 4096, true, true);
    EXPECT_EQ(quick, SignalsOf(doc, 1, true, true));
    EXPECT_EQ(SignalsOf(doc, 4096, false, true), SignalsOf(doc, 1, false, true));  // UTF-16LE, bytes too
    EXPECT_EQ(SignalsOf(doc, 4096, true, false), SignalsOf(doc, 4096, false, false));
  }
}

TEST(XmlStandardDocReader, ProcessingInstructionsAndEntities) {
  ReaderRun run(u"<?t    d e?><?u?><a>&amp;</a>");
  auto pis = run.log->Of<TXmlProcessingInstructionSignal>();
  ASSERT_EQ(pis.size(), 2u);
  EXPECT_EQ(pis[0]->Target, u"t");
  EXPECT_EQ(pis[0]->Data, u"d e");
  EXPECT_EQ(pis[1]->Data, u"");
  auto refs = run.log->Of<TXmlEntityRefSignal>();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->EntityName, u"amp");
}

TEST(XmlStandardDocReader, DoctypeSignal) {
  ReaderRun run(u"<!DOCTYPE r PUBLIC 'p' 's' [\n<!ELEMENT r ANY>]><r/>");
  auto d = run.log->Of<TXmlDoctypeSignal>();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]->DoctypeName, u"r");
  EXPECT_EQ(d[0]->PublicId, u"p");
  EXPECT_EQ(d[0]->SystemId, u"s");
  EXPECT_EQ(d[0]->Data, u"\n<!ELEMENT r ANY>");
  EXPECT_EQ(d[0]->IntSubsetStartLine, 1);
  EXPECT_EQ(d[0]->IntSubsetStartCharNumber, 28);  // the "[" just before the subset

  ReaderRun col0(u"<!DOCTYPE r [\n]><r/>");
  ASSERT_EQ(col0.log->Of<TXmlDoctypeSignal>().size(), 1u);

  ReaderRun broken(u"<!DOCTYPE r PUBLIC 'p'><r/>");
  EXPECT_TRUE(broken.log->Of<TXmlDoctypeSignal>().empty());
  EXPECT_FALSE(broken.r.errors.empty());
}

TEST(XmlStandardDocReader, SignalSequenceAndNoHandler) {
  ReaderRun run(u"<a>t</a>");
  ASSERT_TRUE(run.ok);
  ASSERT_GE(run.log->signals.size(), 2u);
  EXPECT_NE(dynamic_cast<TXmlStartDocumentSignal*>(run.log->signals.front().get()), nullptr);
  EXPECT_NE(dynamic_cast<TXmlCompletedSignal*>(run.log->signals.back().get()), nullptr);
  EXPECT_EQ(run.log->signals.front()->Reader(), nullptr);  // clones name no reader

  ReaderRun silent(u"<a>&#0;</a", false);
  EXPECT_TRUE(silent.ok);
  EXPECT_TRUE(silent.r.Has(ET_UNCLOSED_ELEMENT));

  // A fatal error with the default policy aborts: the last signal says so.
  RecordingImpl r;
  TComponent owner(nullptr);
  auto* reader = new TXmlStandardDocReader(&owner);
  auto* log = new TSignalLog(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);
  TXmlInputSource src(String(u"<a b/>"), String(), String(), 4096, false);
  EXPECT_FALSE(reader->Parse(&src));
  EXPECT_NE(dynamic_cast<TXmlAbortedSignal*>(log->signals.back().get()), nullptr);
}

TEST(XmlStandardDocReader, ErrorsInTheInternalSubsetKeepTheirPlace) {
  RecordingImpl r;
  EXPECT_EQ(ParseBytes(r, "<!DOCTYPE a [\n<!ELEMENT a ANY>\n  <!ELEMENT b (c,)>\n]><a/>"), nullptr);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL);
  EXPECT_EQ(r.lines[0], 3);
}

// The reader hands on the same signal object again for each piece of a kind, answering
// with the tokenizer's place while it is delivered: what a stage sees then, and what a
// copy taken then keeps, is the place of that piece.
TEST(XmlStandardDocReader, ReusedSignalsAnswerWithTheirOwnPlace) {
  struct TPlace {
    TXmlSignalKind kind;
    Int64 startLine, startColumn, endLine, endColumn, startByte;
    String uri;
  };
  class TPlaces : public TXmlCustomHandler {
   public:
    using TXmlCustomHandler::TXmlCustomHandler;
    std::vector<TPlace> seen;
    std::vector<std::unique_ptr<TXmlSignal>> copies;
    std::vector<const TXmlSignal*> objects;
    void ProcessSignal(TXmlSignal* s) override {
      seen.push_back({s->Kind(), s->StartLineNumber(), s->StartColumnNumber(), s->EndLineNumber(),
                      s->EndColumnNumber(), s->StartByteNumber(), s->Uri()});
      copies.emplace_back(s->CloneSignal(nullptr));
      objects.push_back(s);
    }
  };
  RecordingImpl r;
  TComponent owner(nullptr);
  auto* reader = new TXmlStandardDocReader(&owner);
  auto* log = new TPlaces(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(log);
  TXmlInputSource src(String(u"<a>\n <b x='1'>t</b>\n <c/>\n</a>"), String(), u"urn:places", 4096, false);
  ASSERT_TRUE(reader->Parse(&src));
  ASSERT_EQ(log->seen.size(), log->copies.size());
  std::vector<Int64> elementLines;
  for (size_t i = 0; i < log->seen.size(); ++i) {
    const TPlace& p = log->seen[i];
    const TXmlSignal& c = *log->copies[i];
    EXPECT_EQ(c.Kind(), p.kind);
    EXPECT_EQ(c.StartLineNumber(), p.startLine);
    EXPECT_EQ(c.StartColumnNumber(), p.startColumn);
    EXPECT_EQ(c.EndLineNumber(), p.endLine);
    EXPECT_EQ(c.EndColumnNumber(), p.endColumn);
    EXPECT_EQ(c.StartByteNumber(), p.startByte);
    EXPECT_EQ(c.Uri(), u"urn:places");
    if (p.kind == TXmlSignalKind::StartElement) elementLines.push_back(p.startLine);
  }
  EXPECT_EQ(elementLines, (std::vector<Int64>{1, 2, 3}));
  // The three start tags came in one object, told apart by kind alone.
  std::vector<const TXmlSignal*> starts;
  for (size_t i = 0; i < log->seen.size(); ++i)
    if (log->seen[i].kind == TXmlSignalKind::StartElement) starts.push_back(log->objects[i]);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0], starts[2]);
  EXPECT_NE(SignalAs<TXmlStartElementSignal>(log->copies[1].get()), nullptr);
  EXPECT_EQ(SignalAs<TXmlEndElementSignal>(log->copies[1].get()), nullptr);
}

TEST(XmlStandardDocReader, ResolveResource) {
  TXmlStandardDocReader reader(nullptr);
  String s;
  TXmlErrorType e;
  reader.ResolveResource(u"", u"", u"x", s, e);
  EXPECT_EQ(e, ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
}

}  // namespace
