/*
 * Checks the stages behind the XML reader: the namespace signal generator, the well-formedness
 * test and the DOM builder. Chain puts the reader, one stage and TRecorder in a row, so a parsed
 * string becomes signals that pass through the stage and end as text lines held against an
 * expected list. Findings take another road and land in RecordingImpl, whose errors, codes and
 * clues are compared separately. Some tests have no reader and hand signals to a stage directly,
 * so they must keep the order themselves: start document, then element, then attribute. The
 * builder tests examine the resulting tree, and where a builder is wired by hand its reference
 * node is set before the first signal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Last stage that writes each signal as a short line.
class TRecorder : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<std::string> log;
  // Finds the signal's type by trying one cast after another. A type not listed here still leaves
  // a line, "other", so an unexpected signal cannot slip through a comparison of whole logs.
  // Nothing is passed on, as this is the end of the chain.
  void ProcessSignal(TXmlSignal* s) override {
    std::string line;
    if (auto* x = dynamic_cast<TXmlStartPrefixMappingSignal*>(s))
      line = "map " + StringToUtf8(x->Prefix) + "=" + StringToUtf8(x->NamespaceUri);
    else if (auto* x = dynamic_cast<TXmlEndPrefixMappingSignal*>(s)) line = "unmap " + StringToUtf8(x->Prefix);
    else if (auto* x = dynamic_cast<TXmlStartElementSignal*>(s)) line = "start " + StringToUtf8(x->TagName);
    else if (auto* x = dynamic_cast<TXmlEndElementSignal*>(s)) line = "end " + StringToUtf8(x->TagName);
    else if (auto* x = dynamic_cast<TXmlAttributeSignal*>(s)) line = "attr " + StringToUtf8(x->Name);
    else if (auto* x = dynamic_cast<TXmlPCDATASignal*>(s)) line = "text " + StringToUtf8(x->Data);
    else if (auto* x = dynamic_cast<TXmlEntityRefSignal*>(s))
      line = "ref " + StringToUtf8(x->EntityName);
    else if (dynamic_cast<TXmlStartDocumentSignal*>(s)) line = "doc";
    else if (dynamic_cast<TXmlCompletedSignal*>(s)) line = "completed";
    else if (dynamic_cast<TXmlAbortedSignal*>(s)) line = "aborted";
    else line = "other";
    log.push_back(line);
  }
};

// Reader, the stage under test and a recorder.
template <class Stage>
struct Chain {
  // Member order matters: the initialisers below run from top to bottom, so owner exists before
  // the stages that receive its address, and r is destroyed after owner, so the DOM implementation
  // outlives it.
  RecordingImpl r;
  TComponent owner{nullptr};
  TXmlStandardDocReader* reader = new TXmlStandardDocReader(&owner);
  Stage* stage = new Stage(&owner);
  TRecorder* rec = new TRecorder(&owner);
  Chain() {
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(stage);
    stage->SetNextHandler(rec);
  }
  // The source lives only for this call. The recorder's log is not cleared here, so a second parse
  // on the same chain would append to the first one's lines; the tests take a new chain for each
  // text.
  bool Parse(const String& text) {
    TXmlInputSource src(text, String(), String(), 4096, false);
    return reader->Parse(&src);
  }
};
using NsChain = Chain<TXmlNamespaceSignalGenerator>;

// The same for the well-formedness test; findings are recorded and the parse goes on.
struct WFChain : Chain<TXmlWFTestHandler> {
  // Several cases expect two or three findings from one text; a policy that stops at the first
  // error would hide the later ones.
  WFChain() { r.policy = RecordingImpl::Policy::AlwaysGoOn; }
};

TEST(XmlNamespaceSignalGenerator, MappingOrder) {
  NsChain c;
  // Mappings come before the start of the element that declares them, in document order, and are
  // undone after its end in reverse: u1 then p on the way in, p then the default on the way out.
  // The default namespace has an empty prefix, hence "map =u1" and "unmap " with nothing behind
  // it. The inner f declares nothing and so has no mapping lines.
  EXPECT_TRUE(c.Parse(u"<e xmlns='u1' xmlns:p='u2' a='1'><f/></e>"));
  std::vector<std::string> want = {"doc",    "map =u1",     "map p=u2", "start e", "attr xmlns", "attr xmlns:p",
                                   "attr a", "start f",     "end f",    "end e",   "unmap p",    "unmap ",
                                   "completed"};
  EXPECT_EQ(c.rec->log, want);

  NsChain s;
  // Suppression takes away only the xmlns attributes; the map and unmap signals must still come.
  s.stage->SetSuppressXmlns(true);
  s.Parse(u"<e xmlns='u1' xmlns:p='u2' a='1'/>");
  EXPECT_EQ(s.rec->log, (std::vector<std::string>{"doc", "map =u1", "map p=u2", "start e", "attr a", "end e",
                                                  "unmap p", "unmap ", "completed"}));
  NsChain n;
  // With mapping off, declarations travel as ordinary attributes. The name xmlnsfoo merely begins
  // like a declaration and has no colon, so it must arrive as a plain attribute too.
  n.stage->SetPrefixMapping(false);
  n.Parse(u"<e xmlns:p='u2' xmlnsfoo='x'/>");
  EXPECT_EQ(n.rec->log,
            (std::vector<std::string>{"doc", "start e", "attr xmlns:p", "attr xmlnsfoo", "end e", "completed"}));
}

// The namespace name of a declaration is the attribute's value: its references stand for
// the characters they name, as in any other attribute value.
TEST(XmlNamespaceSignalGenerator, NamespaceNameIsTheResolvedValue) {
  NsChain c;
  // The reference &#x75; is "u" and &#49; is "1", so the default namespace becomes u1. Here p is
  // declared first, so it is undone last.
  EXPECT_TRUE(c.Parse(u"<p:e xmlns:p='urn:a&amp;b' xmlns='&#x75;&#49;'/>"));
  EXPECT_EQ(c.rec->log, (std::vector<std::string>{"doc", "map p=urn:a&b", "map =u1", "start p:e", "attr xmlns:p",
                                                  "attr xmlns", "end p:e", "unmap ", "unmap p", "completed"}))
      << Names(c.r);

  // The reserved names are refused also when written with references; a reference that
  // names no character leaves no declaration behind.
  for (const char16_t* text : {u"<e xmlns:p='http://www.w3.org/XML/1998/&#x6E;amespace'/>",
                               u"<e xmlns:p='urn:&#0;'/>", u"<e xmlns:p='urn:&#xD800;'/>"}) {
    NsChain n;
    // Going on after the error lets the rest of the signals reach the recorder, so a mapping sent
    // in spite of the finding would show up in the log.
    n.r.policy = RecordingImpl::Policy::AlwaysGoOn;
    n.Parse(text);
    EXPECT_TRUE(n.r.Has(ET_INVALID_NAMESPACE_URI)) << StringToUtf8(text) << ": " << Names(n.r);
    // Among the recorder's lines only "map ..." starts with an m; "unmap" starts with a u and is
    // not counted.
    EXPECT_EQ(std::count_if(n.rec->log.begin(), n.rec->log.end(), [](const std::string& l) { return l[0] == 'm'; }),
              0)
        << StringToUtf8(text);
  }

  // The document built on this road: elements and lookups see the resolved name.
  RecordingImpl r;
  TComponent owner(nullptr);
  auto* reader = new TXmlStandardDocReader(&owner);
  auto* wf = new TXmlWFTestHandler(&owner);
  auto* ns = new TXmlNamespaceSignalGenerator(&owner);
  auto* builder = new TXmlDomBuilder(&owner);
  reader->SetDOMImpl(r.impl.get());
  reader->SetNextHandler(wf);
  wf->SetResolveEntities(true);
  wf->SetNextHandler(ns);
  ns->SetNextHandler(builder);
  TOwnedPtr<TDomDocumentNS> doc(NxCreate<TDomDocumentNS>(r.impl.get()));
  builder->SetReferenceNode(doc.get());
  // The value is resolved in two steps. In the declaration &#38; becomes "&", so the text of t is
  // "urn:&#116;"; when &t; is used, &#116; becomes "t". With &amp; and x behind it the name is
  // "urn:t&x".
  TXmlInputSource src(String(u"<!DOCTYPE p:e [<!ENTITY t 'urn:&#38;#116;'>]><p:e xmlns:p='&t;&amp;x'><p:f/></p:e>"),
                      String(), String(), 4096, false);
  ASSERT_TRUE(reader->Parse(&src)) << Names(r);
  // The document is declared after owner and is therefore destroyed first, so the builder has to
  // let go of it here, before the scope ends.
  builder->SetReferenceNode(nullptr);
  EXPECT_EQ(doc->DocumentElement()->NamespaceURI(), u"urn:t&x");
  // p:f carries no declaration of its own, so its namespace can only come from the mapping still
  // in force from p:e.
  EXPECT_EQ(static_cast<TDomElement*>(doc->DocumentElement()->FirstChild())->NamespaceURI(), u"urn:t&x");
}

TEST(XmlWFTestHandler, SignalsOutOfPlace) {
  TXmlWFTestHandler h(nullptr);
  TXmlStartElementSignal e;
  e.TagName = u"a";
  // No document has been started, so an element is a fault in the use of the handler, not in a
  // text: it raises "Internal Parser Exception", unlike the finding at the end of this test.
  EXPECT_TRUE(RaisesWith<EParserException>([&] { h.ProcessSignal(&e); }, "Internal Parser Exception"));
  TXmlStartDocumentSignal d;
  h.ProcessSignal(&d);
  TXmlElementTypeDeclarationSignal decl;
  EXPECT_TRUE(RaisesWith<EParserException>([&] { h.ProcessSignal(&decl); }, "Internal Parser Exception"));
  TXmlAbortedSignal ab;
  // An abort puts the handler back to idle, and a new start document must then be accepted as on a
  // fresh handler.
  h.ProcessSignal(&ab);
  EXPECT_EQ(h.ActivityStatus(), asInactive);
  h.ProcessSignal(&d);
  EXPECT_EQ(h.ActivityStatus(), asDocActive);
  // Without a reader, a fatal finding raises.
  TXmlEndElementSignal end;
  end.TagName = u"z";
  EXPECT_TRUE(RaisesWith<EParserException>([&] { h.ProcessSignal(&end); }, "Signal Processing Exception"));
}

TEST(XmlWFTestHandler, FindingsAtCompletion) {
  struct Case {
    const char16_t* text;
    TXmlErrorType kind;
    const char16_t* clue;
  } cases[] = {
      {u"<a><b></a>", ET_MISSING_START_TAG, u"b"},
      {u"<a><b>", ET_MISSING_END_TAG, u"b"},
      {u" \n ", ET_ROOT_ELEMENT_NOT_FOUND, u""},
  };
  for (const Case& c : cases) {
    WFChain w;
    EXPECT_TRUE(w.Parse(c.text));
    ASSERT_FALSE(w.r.errors.empty());
    EXPECT_EQ(w.r.errors.front(), c.kind);
    // The first finding and the last clue may belong to different findings. In <a><b></a> the end
    // tag does not match b and gives ET_MISSING_START_TAG; at completion b is still open, and that
    // second finding supplies the clue "b".
    EXPECT_EQ(w.r.clues.back(), c.clue);
    // The completed signal carries the finding and is not passed on; the handler is idle again.
    EXPECT_EQ(w.rec->log.back() == "completed", w.r.errors.back() == ET_MISSING_START_TAG);
    EXPECT_EQ(w.stage->ActivityStatus(), asInactive);
  }
}

// End tags are held against the open names: a name that only shares a beginning, a
// length or its last letters with the open one does not close it, a closed name
// uncovers the one around it whole, and names deeper and longer than any before
// still match. Each finding names the innermost open element where it tells one.
TEST(XmlWFTestHandler, EndTagsAgainstTheOpenNames) {
  String deep, deepEnds;
  for (int i = 0; i < 40; ++i) {
    const String name = u"element_with_a_long_name_" + Utf8ToString(std::to_string(i));
    deep += u"<" + name + u">";
    // Each new end tag goes in front, so the innermost element is closed first. Element 0 gets no
    // end tag, which leaves exactly one finding, naming it.
    if (i > 0) deepEnds = u"</" + name + u">" + deepEnds;
  }
  struct Case {
    String text;
    bool resolve;
    std::vector<TXmlErrorType> kinds;
    // A stray end tag puts its own name in the code and leaves the clue empty; a missing end tag
    // does the reverse and names the innermost open element. In <a><ab></a></ab></a> the early
    // </a> is reported but closes nothing, so the two tags after it still match.
    std::vector<String> findings;  // each as "code|clue"
  } cases[] = {
      {u"<r><ab><abc></abc><b></b></ab><abd/></r>", false, {}, {}},
      {u"<a><ab></a></ab></a>", false, {ET_MISSING_START_TAG}, {u"a|"}},
      {u"<ab><a></ab>", false, {ET_MISSING_START_TAG, ET_MISSING_END_TAG}, {u"ab|", u"|a"}},
      {u"<ab><a></a>", false, {ET_MISSING_END_TAG}, {u"|ab"}},
      {u"<x><xy></yy>", false, {ET_MISSING_START_TAG, ET_MISSING_END_TAG}, {u"yy|", u"|xy"}},
      {deep + deepEnds, false, {ET_MISSING_END_TAG}, {u"|element_with_a_long_name_0"}},
      // Names about the length where short names are copied apart from long ones.
      {u"<p23456789012345><q234567890123456><r2345678901234567/></q234567890123456></p23456789012345>",
       false,
       {},
       {}},
      {u"<q234567890123456></q234567890123457>",
       false,
       {ET_MISSING_START_TAG, ET_MISSING_END_TAG},
       {u"q234567890123457|", u"|q234567890123456"}},
      {u"<r2345678901234567></r2345678901234568>",
       false,
       {ET_MISSING_START_TAG, ET_MISSING_END_TAG},
       {u"r2345678901234568|", u"|r2345678901234567"}},
      {u"<!DOCTYPE a [<!ENTITY e '<b><c>'>]><a>&e;</c></b></a>",
       true,
       {ET_NO_PROPER_MARKUP_REFERENCED, ET_MISSING_START_TAG, ET_MISSING_START_TAG},
       {u"e|c", u"c|", u"b|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text.substr(0, 60)));
    WFChain w;
    // Resolving matters for the last case: e opens b and c without closing them, giving "e|c".
    // Both count as closed once the entity ends, so </c> and </b> are then stray, while </a> still
    // matches.
    w.stage->SetResolveEntities(c.resolve);
    EXPECT_TRUE(w.Parse(c.text));
    EXPECT_EQ(w.r.errors, c.kinds) << Names(w.r);
    std::vector<String> findings;
    for (size_t i = 0; i < w.r.codes.size(); ++i) findings.push_back(w.r.codes[i] + u"|" + w.r.clues[i]);
    EXPECT_EQ(findings, c.findings);
  }
}

TEST(XmlWFTestHandler, EntityReferencesInContent) {
  // References reach the next stage as they are, expanded (with entity resolution) or
  // reported; the first finding and what was passed on tell them apart.
  struct Case {
    const char16_t* text;
    bool resolve;
    // "other" here marks the signals that frame the expansion of e, which TRecorder does not know
    // by type. Names such as ampx, am or quo resemble predefined entities and must not be taken
    // for them.
    std::vector<std::string> passed;  // between the root's start and end
    TXmlErrorType kind;               // first finding (ET_NONE: none)
  } cases[] = {
      {u"<a>x&amp;y&lt;&gt;&apos;&quot;</a>",
       false,
       {"text x", "ref amp", "text y", "ref lt", "ref gt", "ref apos", "ref quot"},
       ET_NONE},
      {u"<a>x&amp;y&lt;&gt;&apos;&quot;</a>",
       true,
       {"text x", "ref amp", "text y", "ref lt", "ref gt", "ref apos", "ref quot"},
       ET_NONE},
      {u"<a>&ampx;&amp;</a>", false, {"ref ampx", "ref amp"}, ET_NONE},
      {u"<a>&ampx;&amp;</a>", true, {"ref amp"}, ET_UNDEFINED_ENTITY_WFC},
      {u"<a>&lg;&am;&quo;</a>", true, {}, ET_UNDEFINED_ENTITY_WFC},
      {u"<!DOCTYPE a [<!ENTITY e 'v&amp;'>]><a>&e;&amp;</a>",
       true,
       {"other", "text v", "ref amp", "other", "ref amp"},
       ET_NONE},
      {u"<a/>&amp;", true, {}, ET_NOT_IN_ROOT_ELEMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text) + (c.resolve ? " resolving" : ""));
    WFChain w;
    w.stage->SetResolveEntities(c.resolve);
    w.Parse(c.text);
    std::vector<std::string> inside;
    bool in = false;
    for (const std::string& line : w.rec->log) {
      // The end is tested before the line is stored and the start after it, so neither of the
      // root's own tags gets into the list.
      if (line == "end a") in = false;
      if (in) inside.push_back(line);
      if (line == "start a") in = true;
    }
    EXPECT_EQ(inside, c.passed);
    EXPECT_EQ(w.r.errors.empty() ? ET_NONE : w.r.errors.front(), c.kind) << Names(w.r);
  }
}

TEST(XmlDomBuilder, NamespaceAwareDocument) {
  RecordingImpl r;
  TNamespaceAwareChain chain(r);
  TXmlStandardDocReader* reader = chain.reader;
  TXmlDomBuilder* builder = chain.builder;
  TDomDocumentNS* doc = chain.doc;
  TXmlInputSource src(String(u"<r xmlns='d' xmlns:p='u'><p:e p:a='1' b='2' xml:lang='sk'/><p:f/></r>"), String(),
                      String(), 4096, false);
  ASSERT_TRUE(reader->Parse(&src)) << Names(r);
  TDomElement* root = doc->DocumentElement();
  EXPECT_EQ(root->NamespaceURI(), u"d");
  auto* e = static_cast<TDomElement*>(root->FirstChild());
  EXPECT_EQ(e->NamespaceURI(), u"u");
  // An unprefixed attribute stays in no namespace even under a default namespace.
  EXPECT_NE(e->GetAttributeNodeNS(u"u", u"a"), nullptr);
  EXPECT_NE(e->GetAttributeNodeNS(u"", u"b"), nullptr);
  EXPECT_NE(e->GetAttributeNodeNS(XML_NAMESPACE_URI, u"lang"), nullptr);
  EXPECT_NE(root->GetAttributeNodeNS(XMLNS_NAMESPACE_URI, u"xmlns"), nullptr);
  EXPECT_EQ(builder->ReferenceNode(), doc);
  // The prefix p was bound only inside r, so after the parse the builder knows it no longer,
  // although its reference node stays set.
  EXPECT_EQ(builder->LookupNamespaceUri(u"p"), u"");
}

TEST(XmlDomBuilder, IdAttributesAndDtdSignals) {
  RecordingImpl r;
  auto* doc = new TDomDocumentNS(r.impl.get());
  TXmlDomBuilder b(nullptr);
  b.SetReferenceNode(doc);
  TXmlStartDocumentSignal sd;
  b.ProcessSignal(&sd);
  TXmlStartElementSignal se;
  se.TagName = u"a";
  b.ProcessSignal(&se);
  TXmlAttributeSignal id;
  id.Name = u"i";
  id.Value = u"k1";
  // The data type carried by the signal makes this an ID; the attribute's name, "i", plays no
  // part.
  id.DataType = AS_ID_DATATYPE;
  b.ProcessSignal(&id);
  EXPECT_EQ(doc->GetElementById(u"k1"), doc->DocumentElement());
  // With the list switched off, the same kind of attribute must not be registered, so k2 finds no
  // element.
  b.SetBuildIDList(false);
  id.Name = u"j";
  id.Value = u"k2";
  b.ProcessSignal(&id);
  EXPECT_EQ(doc->GetElementById(u"k2"), nullptr);
  TXmlNotationDeclarationSignal n;
  EXPECT_TRUE(RaisesWith<EParserException>([&] { b.ProcessSignal(&n); }, "Internal Parser Exception"));
}

TEST(XmlDomBuilder, DoctypeTreatment) {
  for (TDomDocTypeDeclTreatment t : {dtIgnore, dtCheckWellformedness}) {
    RecordingImpl r;
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDocReader(&owner);
    auto* builder = new TXmlDomBuilder(&owner);
    builder->SetDocTypeDeclTreatment(t);
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(builder);
    auto* doc = new TDomDocument(r.impl.get());
    builder->SetReferenceNode(doc);
    TXmlInputSource src(String(u"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>"), String(), String(), 4096, false);
    EXPECT_TRUE(reader->Parse(&src));
    // One comparison covers both rounds: no doctype node under dtIgnore, and one under
    // dtCheckWellformedness.
    EXPECT_EQ(doc->DoctypeDecl() != nullptr, t != dtIgnore);
  }
  // A broken internal subset stops the parse of a DTD-aware document.
  RecordingImpl r;
  // The choice (b|) lacks a name after the bar, so the content model is malformed and no document
  // is returned.
  EXPECT_EQ(ParseBytes(r, "<!DOCTYPE a [<!ELEMENT a (b|)>]><a/>"), nullptr);
  EXPECT_TRUE(r.Has(ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL));
}

TEST(XmlDomBuilder, ListenersHearTheBuildingAsBefore) {
  // Whether or not anybody listens, the same tree comes out; listeners hear every
  // insertion, attribute addition and new text in document order.
  const std::string text = "<r a='1' b='2'>x&amp;y<e a='3'/><e a='4' c='5'>z</e></r>";
  std::vector<std::string> trees;
  for (bool listen : {false, true}) {
    RecordingImpl r;
    std::vector<std::string> log;
    if (listen) {
      r.impl->OnNodeInserted = [&](TObject*, TDomNode* n) { log.push_back("inserted " + StringToUtf8(n->NodeName())); };
      r.impl->OnAttrModified = [&](TObject*, TDomNode* e, TDomAttrChange c, TDomAttr* a) {
        log.push_back("attr " + std::to_string(c) + " " + StringToUtf8(e->NodeName()) + "/" +
                      StringToUtf8(a->NodeName()) + "=" + StringToUtf8(a->NodeValue()));
      };
      r.impl->OnCharacterDataModified = [&](TObject*, TDomNode* n) { log.push_back("data " + StringToUtf8(n->NodeValue())); };
    }
    TXmlToDomParser parser(nullptr);
    // Without reference nodes &amp; joins the text around it, so x&amp;y becomes the single text
    // node "x&y".
    parser.SetKeepEntityRefs(false);
    TDomDocument* doc = ParseBytes(r, text, &parser);
    ASSERT_NE(doc, nullptr) << Names(r);
    EXPECT_TRUE(doc->Modified());
    std::string tree;
    // A std::function, because the lambda has to call itself by name for the children. Each node
    // is written as "(name:value attributes children)", so nesting and order both show in the
    // string.
    std::function<void(TDomNode*)> walk = [&](TDomNode* n) {
      tree += "(" + StringToUtf8(n->NodeName()) + ":" + StringToUtf8(n->NodeValue());
      // Text nodes and the document have no attributes to list, so the map is fetched only where
      // there are some.
      if (n->HasAttributes())
        for (int k = 0; k < n->Attributes()->Length(); ++k)
          tree += " " + StringToUtf8(n->Attributes()->Item(k)->NodeName()) + "=" +
                  StringToUtf8(n->Attributes()->Item(k)->NodeValue());
      for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) walk(c);
      tree += ")";
    };
    walk(doc);
    trees.push_back(tree);
    if (listen) {
      // The first text is reported once, as "data x", before its node is inserted; the "&y" added
      // to it later gives no further line, though the tree holds the whole "x&y".
      EXPECT_EQ(log, (std::vector<std::string>{"inserted r", "attr 0 r/a=1", "attr 0 r/b=2", "data x",
                                               "inserted #text", "inserted e", "attr 0 e/a=3", "inserted e",
                                               "attr 0 e/a=4", "attr 0 e/c=5", "data z", "inserted #text"}));
    }
  }
  // The round without listeners is held against a literal and the other against that round, so a
  // failure of the second check alone points to the listeners.
  EXPECT_EQ(trees[0], "(#document:(r: a=1 b=2(#text:x&y)(e: a=3)(e: a=4 c=5(#text:z))))");
  EXPECT_EQ(trees[1], trees[0]);
}

}  // namespace
