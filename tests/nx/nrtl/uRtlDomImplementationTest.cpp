/*
 * Tests the DOM implementation as the hub for errors, resources and documents. Errors pass through
 * HandleError, whose result says whether work goes on; resource requests pass to an assigned
 * resolver; documents register themselves on construction, and their events are passed on to the
 * implementation. Much of the checking concerns lifetime: resolvers and documents may be destroyed
 * before the implementation, and it must then forget them.
 */
#include "nx/nrtl/uRtlDomImplementation.h"

#include <sstream>

#include "DomTestSupport.h"

namespace {

class StringResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  std::unique_ptr<std::istream> ResolveResource(const String& base, String& publicId, String& systemId) override {
    lastBase = base;
    // Runs before the found test, so the caller's system id is changed even when no stream is
    // returned.
    systemId = u"rewritten:" + systemId;
    if (!found) return nullptr;
    return std::make_unique<std::istringstream>("data");
  }
  bool found = true;
  String lastBase;
};

// The caller owns the returned error; the tests wrap it in a unique_ptr.
TDomError* MakeError(TXmlErrorType kind) { return TDomError::CreateFromLocator(kind, nullptr, u"", u""); }

TEST(DomImplementation, ErrorPolicy) {
  TDomImplementation impl;
  EXPECT_EQ(impl.DOMEngineVersion(), u"5.1.6");
  std::unique_ptr<TDomError> warning(MakeError(ET_DOCTYPE_NOT_FOUND));
  std::unique_ptr<TDomError> error(MakeError(ET_UNDEFINED_ATTRIBUTE));
  std::unique_ptr<TDomError> fatal(MakeError(ET_UNCLOSED_ELEMENT));
  // With no handler the severity decides: warnings and errors go on, a fatal error stops.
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
  // Disabling nests: two calls need two enables before the handler is heard again.
  impl.DisableErrorEvents();
  impl.DisableErrorEvents();
  EXPECT_TRUE(impl.ErrorEventsDisabled());
  EXPECT_TRUE(impl.HandleError(&impl, warning.get()));  // defaults apply, the handler is not called
  impl.EnableErrorEvents();
  EXPECT_TRUE(impl.ErrorEventsDisabled());
  impl.EnableErrorEvents();
  EXPECT_FALSE(impl.ErrorEventsDisabled());
  EXPECT_EQ(calls, 2);
}

TEST(DomImplementation, ResourceResolver) {
  TDomImplementation impl;
  String pub = u"p", sys = u"s";
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { impl.ResolveResourceAsStream(u"base", pub, sys); },
                                         "No resource resolver assigned to DOM implementation."));
  // Held by a raw pointer because the test deletes it while the implementation still refers to it.
  auto* resolver = new StringResolver(nullptr);
  impl.SetResourceResolver(resolver);
  auto stream = impl.ResolveResourceAsStream(u"base", pub, sys);
  ASSERT_TRUE(stream);
  EXPECT_EQ(sys, u"rewritten:s");
  EXPECT_EQ(resolver->lastBase, u"base");
  resolver->found = false;
  EXPECT_FALSE(impl.ResolveResourceAsStream(u"base", pub, sys));
  delete resolver;  // freeing the resolver clears the property
  EXPECT_EQ(impl.ResourceResolver(), nullptr);

  // a resolver that outlives the implementation is left alone
  StringResolver survivor(nullptr);
  {
    // Destroyed at the end of this block, before survivor, which is then assigned to a further
    // implementation.
    TDomImplementation other;
    other.SetResourceResolver(&survivor);
  }
  TDomImplementation third;
  third.SetResourceResolver(&survivor);
  third.SetResourceResolver(nullptr);
}

TEST(DomImplementation, DocumentRegistry) {
  TDomImplementation impl;
  // The constructor registers the document, so the list follows creation order: a at 0, b at 1.
  auto* a = new TDomDocument(&impl);
  auto* b = new TDomDocumentNS(&impl);
  EXPECT_EQ(impl.Documents()->Length(), 2);
  EXPECT_EQ(impl.Documents()->Item(0), a);
  EXPECT_EQ(impl.Documents()->IndexOf(b), 1);
  delete a;  // freed on its own: unregisters
  EXPECT_EQ(impl.Documents()->Length(), 1);
  // Gives b some content, so that Clear has to deal with a populated document. The pointer b is
  // not used after that.
  b->AppendChild(TDomElement::CreateNS(b, u"", u"root"));
  impl.Clear();
  EXPECT_EQ(impl.Documents()->Length(), 0);

  // the implementation's events follow the documents' own
  std::vector<String> log;
  auto* d = new TDomDocument(&impl);
  // Each handler checks its sender: the document's event names the document, the implementation's
  // event names the implementation.
  d->OnNodeInserted = [&](TObject* s, TDomNode*) { log.push_back(s == d ? u"document" : u"?"); };
  impl.OnNodeInserted = [&](TObject* s, TDomNode*) { log.push_back(s == &impl ? u"implementation" : u"?"); };
  d->AppendChild(TDomElement::Create(d, u"r"));
  EXPECT_EQ(log, (std::vector<String>{u"document", u"implementation"}));
  // a raising document handler does not keep the implementation from being told
  log.clear();
  d->OnNodeInserted = [&](TObject*, TDomNode*) { throw EAbort(u"stop"); };
  // The exception still reaches the caller, although the implementation's handler has run by then.
  EXPECT_THROW(d->DocumentElement()->AppendChild(TDomElement::Create(d, u"c")), EAbort);
  EXPECT_EQ(log, (std::vector<String>{u"implementation"}));
}

}  // namespace
