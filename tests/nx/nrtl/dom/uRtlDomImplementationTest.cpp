/*
 * Tests how an implementation answers errors, fetches external resources, keeps its documents and
 * passes on events. Small resolver classes supply the streams, and handlers record calls in local
 * logs or counters that the tests compare with the expected order. A document registers itself
 * when constructed and is freed by Clear, by the implementation's destructor or on its own. A
 * resolver is only linked, so the tests check either side going first.
 */
#include "nx/nrtl/dom/uRtlDomImplementation.h"

#include <random>
#include <sstream>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

class StringResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  // The identifier is rewritten before the answer is decided, so a caller sees the change even
  // when nothing is found. Repeated calls with the same string add the prefix again.
  std::unique_ptr<std::istream> ResolveResource(const String& base, String& publicId, String& systemId) override {
    lastBase = base;
    systemId = u"rewritten:" + systemId;
    if (!found) return nullptr;
    return std::make_unique<std::istringstream>("data");
  }
  bool found = true;
  String lastBase;
};

// Hands out fixed bytes for every request.
class BytesResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  std::unique_ptr<std::istream> ResolveResource(const String&, String&, String&) override {
    // The stream copies the bytes, so a test can change them between requests.
    return std::make_unique<std::istringstream>(bytes);
  }
  std::string bytes;
};

// The caller owns the result; the tests here hold it in a unique_ptr.
TDomError* MakeError(TXmlErrorType kind) { return TDomError::CreateFromLocator(kind, nullptr, u"", u""); }

TEST(DomImplementation, ErrorPolicy) {
  TDomImplementation impl;
  EXPECT_EQ(impl.DOMEngineVersion(), u"5.1.6");
  std::unique_ptr<TDomError> warning(MakeError(ET_DOCTYPE_NOT_FOUND));
  std::unique_ptr<TDomError> error(MakeError(ET_UNDEFINED_ATTRIBUTE));
  std::unique_ptr<TDomError> fatal(MakeError(ET_UNCLOSED_ELEMENT));
  // Without a handler the severity decides: warnings and errors go on, a fatal error stops.
  EXPECT_TRUE(impl.HandleError(nullptr, warning.get()));
  EXPECT_TRUE(impl.HandleError(nullptr, error.get()));
  EXPECT_FALSE(impl.HandleError(nullptr, fatal.get()));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { impl.HandleError(nullptr, nullptr); }, "Not supported error."));

  int calls = 0;
  impl.OnError = [&](TObject* sender, TDomError* e, bool& go) {
    ++calls;
    EXPECT_EQ(sender, &impl);
    go = e->Severity() == DOM_SEVERITY_FATAL_ERROR;  // the handler turns the defaults round
  };
  EXPECT_FALSE(impl.HandleError(&impl, warning.get()));
  EXPECT_TRUE(impl.HandleError(&impl, fatal.get()));
  EXPECT_EQ(calls, 2);
  // Disabling nests, so two calls need two enabling ones before the handler is reached again. That
  // is why the state is still disabled after the first.
  impl.DisableErrorEvents();
  impl.DisableErrorEvents();
  EXPECT_TRUE(impl.ErrorEventsDisabled());
  EXPECT_TRUE(impl.HandleError(&impl, warning.get()));  // defaults apply, the handler is not called
  impl.EnableErrorEvents();
  EXPECT_TRUE(impl.ErrorEventsDisabled());
  impl.EnableErrorEvents();
  EXPECT_FALSE(impl.ErrorEventsDisabled());
  // The count is still 2, so the warning handled while events were disabled did not reach the
  // handler.
  EXPECT_EQ(calls, 2);
}

TEST(DomImplementation, ResourceResolver) {
  TDomImplementation impl;
  String pub = u"p", sys = u"s";
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { impl.ResolveResourceAsStream(u"base", pub, sys); },
                                         "No resource resolver assigned to DOM implementation."));
  auto* resolver = new StringResolver(nullptr);
  impl.SetResourceResolver(resolver);
  auto stream = impl.ResolveResourceAsStream(u"base", pub, sys);
  ASSERT_TRUE(stream);
  EXPECT_EQ(sys, u"rewritten:s");
  EXPECT_EQ(resolver->lastBase, u"base");
  resolver->found = false;
  // A resolver that finds nothing gives an empty stream, whereas having no resolver at all raises.
  EXPECT_FALSE(impl.ResolveResourceAsStream(u"base", pub, sys));
  delete resolver;  // freeing the resolver clears the property
  EXPECT_EQ(impl.ResourceResolver(), nullptr);

  // a resolver that outlives the implementation is left alone
  StringResolver survivor(nullptr);
  {
    TDomImplementation other;
    // The inner implementation dies first and has to drop its link to the resolver, which is then
    // given to a third one.
    other.SetResourceResolver(&survivor);
  }
  TDomImplementation third;
  third.SetResourceResolver(&survivor);
  third.SetResourceResolver(nullptr);
}

TEST(DomImplementation, DocumentRegistry) {
  TDomImplementation impl;
  auto* a = new TDomDocument(&impl);
  auto* b = new TDomDocumentNS(&impl);
  EXPECT_EQ(impl.Documents()->Length(), 2);
  EXPECT_EQ(impl.Documents()->Item(0), a);
  EXPECT_EQ(impl.Documents()->IndexOf(b), 1);
  // Without unregistering, the list would keep a dangling entry and the Clear below would free the
  // document twice.
  delete a;  // freed on its own: unregisters
  EXPECT_EQ(impl.Documents()->Length(), 1);
  b->AppendChild(TDomElement::CreateNS(b, u"", u"root"));
  impl.Clear();
  EXPECT_EQ(impl.Documents()->Length(), 0);

  // the implementation's events follow the documents' own
  std::vector<String> log;
  auto* d = new TDomDocument(&impl);
  d->OnNodeInserted = [&](TObject* s, TDomNode*) { log.push_back(s == d ? u"document" : u"?"); };
  impl.OnNodeInserted = [&](TObject* s, TDomNode*) { log.push_back(s == &impl ? u"implementation" : u"?"); };
  d->AppendChild(TDomElement::Create(d, u"r"));
  EXPECT_EQ(log, (std::vector<String>{u"document", u"implementation"}));
  // a raising document handler does not keep the implementation from being told
  log.clear();
  d->OnNodeInserted = [&](TObject*, TDomNode*) { throw EAbort(u"stop"); };
  // The exception still reaches the caller, but only after the implementation's handler has run.
  EXPECT_THROW(d->DocumentElement()->AppendChild(TDomElement::Create(d, u"c")), EAbort);
  EXPECT_EQ(log, (std::vector<String>{u"implementation"}));
}

// Works for ASCII, where the low byte is the character and the high byte is zero: "A" becomes FF
// FE 41 00.
std::string Utf16LeWithMark(std::string_view ascii) {
  std::string r = "\xFF\xFE";
  for (char c : ascii) {
    r += c;
    r += '\0';
  }
  return r;
}

TEST(DomImplementation, ResourceAsText) {
  TDomImplementation impl;
  String pub, sys, text;
  TXmlErrorType error = ET_NONE;
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { impl.ResolveResourceAsWideString(u"", pub, sys, text, error); },
                                         "No resource resolver assigned to DOM implementation."));
  StringResolver missing(nullptr);
  missing.found = false;
  impl.SetResourceResolver(&missing);
  // With a resolver set, a missing resource is reported through the error argument, with empty
  // text, instead of being raised.
  impl.ResolveResourceAsWideString(u"", pub, sys, text, error);
  EXPECT_EQ(error, ET_EXT_ENTITY_RESOURCE_NOT_FOUND);
  EXPECT_EQ(text, u"");

  BytesResolver r(nullptr);
  impl.SetResourceResolver(&r);
  // A failed case expects empty text. Line ends become line feeds and a valid text declaration is
  // cut off. A version passes if it starts with "1.", so "1." and "1.1" do and "1" and "10.0" do
  // not. A declaration without an encoding is refused, while "<?xm" is ordinary text. In the last
  // case the declaration takes 25 single bytes and the other 4 form two big-endian units, so 01 0D
  // is U+010D and not a line end.
  struct Case {
    std::string bytes;
    TXmlErrorType error;
    String text;
  } cases[] = {
      {"plain\r\ntext\rend", ET_NONE, u"plain\ntext\nend"},
      {"<?xml encoding='UTF-8'?>abc", ET_NONE, u"abc"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>abc", ET_NONE, u"abc"},
      {"<?xml version=\"1.0\"?>abc", ET_INVALID_TEXT_DECL, u""},                          // an XML declaration
      {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?>x", ET_INVALID_TEXT_DECL, u""},
      {"<?xml version=\"2.0\" encoding=\"UTF-8\"?>abc", ET_XML_VERSION_NOT_SUPPORTED, u""},
      {"<?xml-stylesheet href='a'?>", ET_INVALID_TEXT_DECL, u""},                          // malformed
      {"<?xml version='1.0'encoding='UTF-8'?>", ET_INVALID_TEXT_DECL, u""},
      {"<?xml encoding='ISO-8859-2'?>\xB5", ET_NONE, u"\u013E"},
      {"\xEF\xBB\xBF\xC4\x8D", ET_NONE, u"\u010D"},
      {Utf16LeWithMark("<?xml encoding='UTF-16'?>A\r\n"), ET_NONE, u"A\n"},
      {"\xF0\x9F\x98\x80", ET_NONE, u"\U0001F600"},
      // empty, NUL, versions at the edge of "1.", declarations cut short, astral characters
      {"", ET_NONE, u""},
      {std::string("a\0b", 3), ET_NONE, String(u"a\0b", 3)},
      {"<?xml version='1.' encoding='UTF-8'?>x", ET_NONE, u"x"},
      {"<?xml version='1.1' encoding='UTF-8'?>x", ET_NONE, u"x"},
      {"<?xml version='10.0' encoding='UTF-8'?>x", ET_XML_VERSION_NOT_SUPPORTED, u""},
      {"<?xml version='1' encoding='UTF-8'?>x", ET_XML_VERSION_NOT_SUPPORTED, u""},
      {"<?xml encoding='UTF-8' standalone='no'?>x", ET_INVALID_TEXT_DECL, u""},
      {"<?xml", ET_INVALID_TEXT_DECL, u""},
      {"<?xml ?>", ET_INVALID_TEXT_DECL, u""},
      {"<?xm", ET_NONE, u"<?xm"},
      {"\xEF\xBB\xBF", ET_NONE, u""},
      {"\xF4\x8F\xBF\xBF", ET_NONE, u"\U0010FFFF"},
      {std::string("<?xml encoding='UTF-16'?>\x00\x41\x01\x0D", 29), ET_NONE, u"A\u010D"},  // no mark: big-endian
  };
  for (const auto& c : cases) {
    r.bytes = c.bytes;
    // Junk shows that text is replaced even on failure. The error still holds the previous case's
    // value, so each call has to set it as well.
    text = u"junk";
    impl.ResolveResourceAsWideString(u"", pub, sys, text, error);
    EXPECT_EQ(error, c.error) << c.bytes;
    EXPECT_EQ(text, c.text) << c.bytes;
  }
  r.bytes = "\xEF\xBB\xBF<?xml encoding='ISO-8859-1'?>x";
  // Faults in the declaration's syntax come back as error codes, but a conflict between mark and
  // declared encoding is raised, as is an unknown encoding.
  EXPECT_TRUE(RaisesWith<EConvertError>([&] { impl.ResolveResourceAsWideString(u"", pub, sys, text, error); },
                                        "Declared encoding does not match byte order mark."));
  r.bytes = Utf16LeWithMark("<?xml encoding='UTF-8'?>x");
  EXPECT_TRUE(RaisesWith<EConvertError>([&] { impl.ResolveResourceAsWideString(u"", pub, sys, text, error); },
                                        "Declared encoding does not match byte order mark."));
  r.bytes = "<?xml encoding='x-unknown'?>x";
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { impl.ResolveResourceAsWideString(u"", pub, sys, text, error); },
                                             "Encoding not supported error."));
}

TEST(DomImplementation, XPathRequestsPassThrough) {
  TDomImplementation impl;
  TDomXPathCustomResult* value = nullptr;
  impl.FireRequestXPathVariable(nullptr, u"urn:x", u"v", value);  // no handler: nothing happens
  EXPECT_EQ(value, nullptr);
  // An address to compare with, not a real result object; it must not be dereferenced or freed.
  auto* marker = reinterpret_cast<TDomXPathCustomResult*>(&impl);
  impl.OnRequestXPathVariable = [&](TXPathExpression*, const String& ns, const String& local,
                                    TDomXPathCustomResult*& v) {
    EXPECT_EQ(ns, u"urn:x");
    EXPECT_EQ(local, u"v");
    v = marker;
  };
  impl.FireRequestXPathVariable(nullptr, u"urn:x", u"v", value);
  EXPECT_EQ(value, marker);
  int args = -1;
  impl.OnRequestXPathFunctionResult = [&](const String&, const String& local, TDomNode*, int pos, int size,
                                          const std::vector<TDomXPathSyntaxNode*>& a, TDomXPathCustomResult*&) {
    EXPECT_EQ(local, u"f");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(size, 3);
    // Just the number of arguments is checked, so null entries are enough in the call below.
    args = static_cast<int>(a.size());
  };
  impl.FireRequestXPathFunctionResult(u"", u"f", nullptr, 2, 3, {nullptr, nullptr}, value);
  EXPECT_EQ(args, 2);
}


// The severity of a kind by the three classification sets: 0-11 warnings, 12-49
// errors, 50-157 fatal except 94 and 115, which stand in none and count as warnings.
TDomSeverity SeverityBySets(int kind) {
  // The two exceptions lie outside 12 to 49 as well, so kind 94 falls through both tests and ends
  // as a warning.
  if (kind >= 50 && kind <= 157 && kind != 94 && kind != 115) return DOM_SEVERITY_FATAL_ERROR;
  if (kind >= 12 && kind <= 49) return DOM_SEVERITY_ERROR;
  return DOM_SEVERITY_WARNING;
}

TEST(DomImplementation, ErrorAnswerOverRandomKindsHandlersAndNesting) {
  std::mt19937 rng(105);
  TDomImplementation impl;
  int nesting = 0;
  for (int round = 0; round < 4000; ++round) {
    const int kind = static_cast<int>(rng() % XML_ERROR_TYPE_COUNT);
    const int handler = static_cast<int>(rng() % 4);  // none, leaves Go, sets true, sets false
    // The local count mirrors the implementation's. Enabling is skipped at zero because the real
    // count is unguarded and would wrap round, leaving events disabled.
    if (rng() % 3 == 0 && nesting < 3) {
      impl.DisableErrorEvents();
      ++nesting;
    } else if (rng() % 3 == 0 && nesting > 0) {
      impl.EnableErrorEvents();
      --nesting;
    }
    const bool byDefault = SeverityBySets(kind) != DOM_SEVERITY_FATAL_ERROR;
    bool called = false, seenOnEntry = false;
    // The handler refers to variables of one round, so it is removed before the next round can
    // report an error.
    impl.OnError = nullptr;
    if (handler > 0)
      impl.OnError = [&](TObject* sender, TDomError*, bool& go) {
        called = true;
        seenOnEntry = go;
        EXPECT_EQ(sender, &impl);
        if (handler == 2) go = true;
        if (handler == 3) go = false;
      };
    std::unique_ptr<TDomError> e(TDomError::CreateFromLocator(TXmlErrorType(kind), nullptr, u"", u""));
    const bool go = impl.HandleError(&impl, e.get());
    // A handler is called when one is set and no disabling is open; otherwise the default answer
    // stands, whatever the handler would have said.
    const bool reaches = handler > 0 && nesting == 0;
    bool expected = byDefault;
    if (reaches && handler == 2) expected = true;
    if (reaches && handler == 3) expected = false;
    ASSERT_EQ(impl.ErrorEventsDisabled(), nesting != 0) << round;
    ASSERT_EQ(called, reaches) << round;
    if (called) ASSERT_EQ(seenOnEntry, byDefault) << "kind " << kind;  // the handler starts from the default
    ASSERT_EQ(go, expected) << "kind " << kind << " handler " << handler << " nesting " << nesting;
  }
}

TEST(DomImplementation, ErrorEventNestingCountIsSixteenBitsWide) {
  TDomImplementation impl;
  impl.EnableErrorEvents();  // unguarded: the count goes round to 65535
  EXPECT_TRUE(impl.ErrorEventsDisabled());
  // 65535 plus one wraps to 0, which restores the enabled state.
  impl.DisableErrorEvents();
  EXPECT_FALSE(impl.ErrorEventsDisabled());
  // A full cycle of 65536 ends at the starting count of 0, so events count as enabled although
  // they were disabled that many times.
  for (int i = 0; i < 65536; ++i) impl.DisableErrorEvents();
  EXPECT_FALSE(impl.ErrorEventsDisabled());
}

// Hostile entity texts: the source's own conversion error leaves, nothing leaks, and
// the resolver's rewritten identifiers reach the caller.
TEST(DomImplementation, ResourceAsTextHostileBytes) {
  TDomImplementation impl;
  BytesResolver r(nullptr);
  impl.SetResourceResolver(&r);
  String pub = u"-//P", sys = u"s.ent", text;
  TXmlErrorType error = ET_NONE;
  // invalid, truncated, overlong, encoded surrogates, beyond U+10FFFF, lone UTF-16 surrogates, odd byte counts
  for (std::string bad : {std::string("ab\xC3"), std::string("\x80x"), std::string("\xC0\x80"),
                          std::string("\xE0\x80\xAF"), std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
                          std::string("\xFF\xFE\x00\xD8", 4), std::string("\xFF\xFE\x00\xD8\x41\x00", 6),
                          std::string("\xFE\xFF\xDC\x00", 4), std::string("\xFF\xFE" "A")}) {
    // Texts holding zero bytes are built with a length, as they would otherwise end at the first
    // one. The last literal is split because A would be read as a further hex digit of the escape.
    r.bytes = bad;
    text = u"junk";
    EXPECT_ANY_THROW(impl.ResolveResourceAsWideString(u"", pub, sys, text, error)) << bad;
  }

  StringResolver rewriting(nullptr);
  impl.SetResourceResolver(&rewriting);
  impl.ResolveResourceAsWideString(u"base", pub, sys, text, error);
  // The byte resolver left the identifier alone in the failed requests, so the prefix appears
  // once.
  EXPECT_EQ(sys, u"rewritten:s.ent");
  EXPECT_EQ(text, u"data");
}


// A document that notes, when it is freed, its place in the order and what its
// implementation still lists.
class TNotingDocument : public TDomDocument {
 public:
  // The implementation is kept separately because the document's own link may already be cleared
  // when the destructor needs the list.
  TNotingDocument(TDomImplementation* impl, int id, std::vector<String>& log)
      : TDomDocument(impl), fImpl(impl), fId(id), fLog(log) {}
  // This body runs before the base destructor, so the length and the link it notes show what was
  // done before the document was freed, not what its own destruction does.
  ~TNotingDocument() override {
    fLog.push_back(IntToStr(fId) + u":" + IntToStr(fImpl->Documents()->Length()) +
                   (DomImplementation() ? u":linked" : u":unlinked"));
  }

 private:
  TDomImplementation* fImpl;
  int fId;
  // A reference, so the log has to outlive the documents; the test declares it outside the
  // implementation's block.
  std::vector<String>& fLog;
};

TEST(DomImplementation, ClearFreesLastFirstAndUnlinksBeforeFreeing) {
  std::vector<String> log;
  {
    TDomImplementation impl;
    for (int i = 1; i <= 3; ++i) new TNotingDocument(&impl, i, log);
    impl.Clear();
    // "3:2:unlinked" means that document 3 was freed while two others were still listed and its
    // link was already gone. It had thus left the list before it was freed.
    EXPECT_EQ(log, (std::vector<String>{u"3:2:unlinked", u"2:1:unlinked", u"1:0:unlinked"}));
    EXPECT_EQ(impl.Documents()->Length(), 0);
    log.clear();
    new TNotingDocument(&impl, 4, log);
  }  // freeing the implementation clears it
  // The document's destructor still reads the list here, so the list has to exist while the
  // implementation's destructor clears it.
  EXPECT_EQ(log, (std::vector<String>{u"4:0:unlinked"}));
}


// The tree notifications of a document reach the implementation's event after the
// document's own, with the implementation as sender and the same arguments, also when
// the document's handler raises.
TEST(DomImplementation, TreeNotificationsFollowTheDocuments) {
  TDomImplementation impl;
  auto* doc = new TDomDocument(&impl);
  std::vector<String> log;
  bool raise = false;
  // The entry is written before the raise, so the log keeps the document's side even when its
  // handler throws. The implementation's handler does not throw, so the exception seen by the
  // caller comes from the document.
  auto note = [&](const char16_t* who, TObject* sender, TDomNode* node, const String& more = {}) {
    const bool fromImpl = sender == &impl;
    EXPECT_TRUE(fromImpl || sender == doc);
    log.push_back(String(who) + (fromImpl ? u"@impl:" : u"@doc:") + node->NodeName() + more);
    if (!fromImpl && raise) throw EAbort(u"stop");
  };
  for (TDomNotifyNodeEvent* e : {&doc->OnCharacterDataModified, &impl.OnCharacterDataModified})
    *e = [&](TObject* s, TDomNode* n) { note(u"data", s, n); };
  for (TDomNotifyNodeEvent* e : {&doc->OnNodeRemoving, &impl.OnNodeRemoving})
    *e = [&](TObject* s, TDomNode* n) { note(u"removing", s, n); };
  // The entry adds the change as a number and the attribute's name, or "-" for null, so that the
  // comparison below covers these arguments too.
  for (TDomAttrModifiedEvent* e : {&doc->OnAttrModified, &impl.OnAttrModified})
    *e = [&](TObject* s, TDomNode* n, TDomAttrChange c, TDomAttr* a) {
      note(u"attr", s, n, u"," + IntToStr(int(c)) + u"," + (a ? a->NodeName() : u"-"));
    };
  TDomElement* root = TDomElement::Create(doc, u"r");
  doc->AppendChild(root);
  TDomText* t = NxCreate<TDomText>(doc);
  root->AppendChild(t);
  // The second pass sets the same attribute and text to the values they already hold, and still
  // expects a notification for each.
  for (bool raising : {false, true}) {
    raise = raising;
    log.clear();
    auto step = [&](const std::function<void()>& f) {
      if (raising) EXPECT_THROW(f(), EAbort);
      else f();
    };
    step([&] { root->SetAttribute(u"a", u"1"); });
    step([&] { t->SetData(u"x"); });
    TDomElement* child = TDomElement::Create(doc, u"c");
    root->AppendChild(child);  // not watched here
    step([&] { root->RemoveChild(child); });
    // Freeing the detached child adds no entry, as the count at the end of the pass shows.
    delete child;
    ASSERT_EQ(log.size() % 2, 0u) << raising;
    // Entries come in pairs, document first. Turning the 5 characters "@doc:" into "@impl:" must
    // make them equal, which proves that the node and the further arguments are the same on both
    // sides.
    for (size_t i = 0; i < log.size(); i += 2) {
      String docSide = log[i], implSide = log[i + 1];
      ASSERT_NE(docSide.find(u"@doc:"), String::npos) << StringToUtf8(docSide);
      docSide.replace(docSide.find(u"@doc:"), 5, u"@impl:");
      EXPECT_EQ(docSide, implSide);
    }
    String all;
    for (const String& l : log) all += l + u" ";
    // Three watched steps with two entries each; the insertion in between is not recorded.
    EXPECT_EQ(log.size(), 6u) << StringToUtf8(all);
  }
}

}  // namespace
