/*
 * Turns the signals of an XML reader into checked, namespace-aware events and finally into a DOM
 * tree or a DTD model. One stage tests order and nesting, another derives prefix mappings from
 * attributes, and both hand signals to a next handler; the two builders consume them. The stages
 * keep stacks and status between calls, so signals must arrive in document order. The tree builder
 * relies on mappings arriving before the element that uses them, and ending in reverse order, as
 * the namespace stage sends them.
 */
#include "nx/nrtl/uRtlXmlHandlers.h"

#include <algorithm>
#include <functional>
#include <map>

#include "nx/nrtl/uRtlDomExceptions.h"
#include "nx/nrtl/uRtlXmlDtdReader.h"
#include "nx/nrtl/uRtlXmlRules.h"

namespace {
// Selects by dynamic type and yields nullptr on a mismatch, which lets the handlers below use it
// directly as a branch condition.
template <class T>
T* As(TXmlSignal* s) {
  return dynamic_cast<T*>(s);
}
// An empty string gives false, so it is not taken for white space.
bool IsAllWhiteSpace(const String& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsXmlWhiteSpace(c)) return false;
  return true;
}

// Walks the references of a general entity once: a reference back into the walk is
// recursion; an expansion larger or deeper than the engine's bounds is refused too.
// Linear in the declarations and references, however often each is referenced.
enum class TEntityCheck { Ok, Recursive, TooLarge };

// Adds up sizes depth first. With a text of 10 characters in a and two references to b, whose
// expansion is 20, a counts 10 + 20 + 20 = 50. The results are kept by name for this call only,
// because a later declaration can change what a reference leads to.
TEntityCheck CheckEntityExpansion(TDtdModel* model, TDtdEntityDecl* decl) {
  struct TState {
    bool done = false;
    uint64_t size = 0;
    int depth = 0;
  };
  std::map<String, TState> state;
  std::vector<String> path;
  constexpr uint64_t kMaxSize = 8u * 1024u * 1024u;
  constexpr int kMaxDepth = 64;
  TEntityCheck result = TEntityCheck::Ok;
  std::function<TState(TDtdEntityDecl*)> visit = [&](TDtdEntityDecl* d) -> TState {
    auto it = state.find(d->Name());
    if (it != state.end() && it->second.done) return it->second;
    // The path holds the entities still being expanded, so meeting one again closes a cycle: for a
    // -> b -> a the path is [a, b] when a comes up the second time. Finished entities were
    // answered above and do not count as cycles.
    if (std::find(path.begin(), path.end(), d->Name()) != path.end()) {
      result = TEntityCheck::Recursive;
      return {};
    }
    // A chain of 64 nested entities passes; the 65th finds 64 names on the path and is refused.
    if (static_cast<int>(path.size()) >= kMaxDepth) {
      result = TEntityCheck::TooLarge;
      return {};
    }
    path.push_back(d->Name());
    TState s;
    s.size = d->ReplacementText().size();
    for (const String& ref : d->EntityRefs()) {
      if (result != TEntityCheck::Ok) break;
      TDtdEntityDecl* r = model->FindEntityDecl(ref);
      // An undeclared name adds nothing. If it is declared later, the walk started for that
      // declaration finds a cycle through it.
      if (!r) continue;
      TState rs = visit(r);
      // Capping at one above the limit keeps the sum from overflowing through repeated
      // multiplication, yet still lets the test after the loop see that the limit was passed.
      s.size = std::min<uint64_t>(s.size + rs.size, kMaxSize + 1);
      s.depth = std::max(s.depth, rs.depth + 1);
    }
    path.pop_back();
    if (result == TEntityCheck::Ok && s.size > kMaxSize) result = TEntityCheck::TooLarge;
    s.done = true;
    state[d->Name()] = s;
    return s;
  };
  visit(decl);
  return result;
}
}  // namespace

// ---------------------------------------------------------------------------

void TXmlForwardingHandler::SetNextHandler(TXmlCustomHandler* Value) {
  if (fNextHandler == Value) return;
  // The notification request moves along with the pointer, so that only the current next handler
  // reports its removal here.
  if (fNextHandler) RemoveFreeNotification(fNextHandler);
  fNextHandler = Value;
  if (fNextHandler) FreeNotification(fNextHandler);
}

void TXmlForwardingHandler::Notification(TComponent* AComponent, TOperation Operation) {
  TXmlCustomHandler::Notification(AComponent, Operation);
  // Without this the pointer would dangle once the next handler is destroyed; afterwards the chain
  // simply ends here.
  if (Operation == TOperation::opRemove && AComponent == fNextHandler) fNextHandler = nullptr;
}

// ---------------------------------------------------------------------------
// TXmlWFTestHandler

void TXmlWFTestHandler::Reset() {
  fActivityStatus = asInactive;
  fDoctypeFound = false;
  fRootProcessingStatus = rsBeforeRoot;
  fPrefixStack.clear();
  fTagStack.clear();
}

// Works in three steps: the activity status decides which signals are allowed and updates the
// stacks, the signal then checks its own content if no flaw was found, and only a flawless signal
// is passed on. A flawed one is reported instead, so the next handler does not see it.
void TXmlWFTestHandler::ProcessSignal(TXmlSignal* Signal) {
  TXmlErrorType kind = ET_NONE;
  String flaw, clue;
  auto find = [&](TXmlErrorType k, const String& f, const String& c = {}) {
    kind = k;
    flaw = f;
    clue = c;
  };
  auto requireScope = [&](TXmlSignalScope sc) {
    if (!(Signal->Scope() & sc)) RaiseInternalParserException();
  };
  auto startElement = [&](const String& tag, bool checkDouble) {
    // Returns before the tag is pushed, so a second root leaves the state at "after root".
    // Fragments skip this test because they may hold several elements side by side.
    if (checkDouble && fRootProcessingStatus == rsAfterRoot) return find(ET_DOUBLE_ROOT_ELEMENT, tag);
    fRootProcessingStatus = rsInRoot;
    fTagStack.push_back(tag);
  };
  auto endElement = [&](const String& tag) {
    // Only the innermost open tag can be closed. For <a><b></a> the top is b, so the end tag a is
    // reported and b stays open; on completion b is the clue of the missing end tag.
    if (!fTagStack.empty() && fTagStack.back() == tag) {
      fTagStack.pop_back();
      if (fTagStack.empty()) fRootProcessingStatus = rsAfterRoot;
    } else {
      find(ET_MISSING_START_TAG, tag);
    }
  };
  auto doctype = [&](const String& name) {
    if (fDoctypeFound) return find(ET_DOUBLE_DOCTYPE, name);
    // Set before the order test, so a doctype that comes too late still counts, and another one
    // after it is reported as a double.
    fDoctypeFound = true;
    if (fRootProcessingStatus != rsBeforeRoot) find(ET_WRONG_ORDER, name);
  };
  auto prefixEnd = [&](const String& prefix) {
    if (!fPrefixStack.empty() && fPrefixStack.back() == prefix) fPrefixStack.pop_back();
    else find(ET_WRONG_PREFIX_MAPPING_NESTING, prefix);
  };
  auto startSource = [&](TXmlActivityStatus st) {
    fActivityStatus = st;
    // A source that ended with a flaw can leave open tags and prefixes behind; they must not be
    // matched against the new one.
    fPrefixStack.clear();
    fTagStack.clear();
    fDoctypeFound = false;
    fRootProcessingStatus = rsBeforeRoot;
  };

  // While inactive only a start signal or an abort is accepted; anything else means that the
  // reader broke the protocol, which raises instead of being reported as a document error.
  switch (fActivityStatus) {
    case asInactive:
      if (As<TXmlStartDocumentSignal>(Signal)) startSource(asDocActive);
      else if (As<TXmlStartDocumentFragmentSignal>(Signal)) startSource(asDocFragActive);
      else if (As<TXmlStartExtDtdSignal>(Signal)) fActivityStatus = asExtDtdActive;
      else if (As<TXmlStartIntDtdSignal>(Signal)) fActivityStatus = asIntDtdActive;
      else if (As<TXmlAbortedSignal>(Signal)) Reset();
      else RaiseInternalParserException();
      break;
    case asDocActive:
    case asDocFragActive: {
      bool frag = fActivityStatus == asDocFragActive;
      if (auto* s = As<TXmlDoctypeSignal>(Signal)) {
        doctype(s->DoctypeName);
      } else if (auto* s = As<TXmlEndElementSignal>(Signal)) {
        endElement(s->TagName);
      } else if (auto* s = As<TXmlStartPrefixMappingSignal>(Signal)) {
        fPrefixStack.push_back(s->Prefix);
      } else if (auto* s = As<TXmlEndPrefixMappingSignal>(Signal)) {
        prefixEnd(s->Prefix);
      } else if (As<TXmlSkippedEntitySignal>(Signal)) {
      } else if (As<TXmlAbortedSignal>(Signal)) {
        Reset();
      } else if (auto* s = As<TXmlStartElementSignal>(Signal)) {
        startElement(s->TagName, !frag);
      } else if (As<TXmlCompletedSignal>(Signal)) {
        // Still being in the root means that a tag is open, and the innermost one is named as the
        // clue. A document also needs a root element, while a fragment may be empty or hold text
        // only.
        if (fRootProcessingStatus == rsInRoot) {
          find(ET_MISSING_END_TAG, {}, fTagStack.empty() ? String() : fTagStack.back());
        } else if (!frag && fRootProcessingStatus == rsBeforeRoot) {
          find(ET_ROOT_ELEMENT_NOT_FOUND, {});
        } else {
          fDoctypeFound = false;
          fRootProcessingStatus = rsBeforeRoot;
        }
        // Done even when a flaw was found, so that the next source can start.
        fActivityStatus = asInactive;
      } else if (!frag && As<TXmlCDATASignal>(Signal)) {
        // Outside the root element a document allows no CDATA section. Fragments leave out this
        // test and the two after it, since they have no single root to be inside of.
        if (fRootProcessingStatus != rsInRoot) find(ET_NOT_IN_ROOT_ELEMENT, As<TXmlCDATASignal>(Signal)->Data);
      } else if (!frag && As<TXmlEntityRefSignal>(Signal)) {
        if (fRootProcessingStatus != rsInRoot)
          find(ET_NOT_IN_ROOT_ELEMENT, u"&" + As<TXmlEntityRefSignal>(Signal)->EntityName + u";");
      } else if (auto* s = frag ? nullptr : As<TXmlPCDATASignal>(Signal)) {
        if (fRootProcessingStatus != rsInRoot) {
          // A character reference outside the root is a flaw even if it stands for a space, as in
          // &#32;, whereas literal white space there is allowed.
          if (s->CharRefGenerated) find(ET_NOT_IN_ROOT_ELEMENT, u"&#");
          else if (!IsAllWhiteSpace(s->Data)) find(ET_NOT_IN_ROOT_ELEMENT, s->Data);
        }
      } else {
        requireScope(ssDoc);
      }
      break;
    }
    case asExtDtdActive:
    case asIntDtdActive:
      // Inside a DTD only the scope is tested here; the content of a declaration is left to the
      // signal's own check below.
      requireScope(ssDtd);
      if (As<TXmlCompletedSignal>(Signal)) fActivityStatus = asInactive;
      else if (As<TXmlAbortedSignal>(Signal)) Reset();
      break;
  }
  if (kind == ET_NONE) Signal->CheckWellformedness(kind, flaw, clue);
  if (kind != ET_NONE) {
    SendErrorNotification(Signal->Reader(), kind, Signal, flaw, clue);
    return;
  }
  PassOn(Signal);
}

// ---------------------------------------------------------------------------
// TXmlNamespaceSignalGenerator

void TXmlNamespaceSignalGenerator::Reset() {
  fPrefixMappingStack.clear();
  fAttributeSignals.clear();
  fStartElementIsOpen = false;
}

// Holds a start element back until its attributes are known. For <p:a xmlns:p="u" x="1"> the
// element is stored, the mapping of p goes out at once, and x is kept; the next signal that is not
// an attribute releases the element and then its attributes. The next handler thus knows p before
// it meets p:a.
void TXmlNamespaceSignalGenerator::ProcessSignal(TXmlSignal* Signal) {
  if (auto* a = As<TXmlAttributeSignal>(Signal)) return ProcessAttributeSignal(a);
  // Tested before the flush below, so that an abort drops the held element instead of sending it.
  if (As<TXmlAbortedSignal>(Signal)) {
    Reset();
    return PassOn(Signal);
  }
  // Must come before the signal itself is handled: for an empty element the end signal arrives
  // directly after the start, and the start has to go out first.
  SendPendingStartElement(Signal->Reader(), Signal);
  if (auto* s = As<TXmlStartElementSignal>(Signal)) return ProcessStartElementSignal(s);
  if (As<TXmlEndElementSignal>(Signal)) {
    // The end element goes first and the end of its mappings second, mirroring the start, so the
    // prefixes remain bound until the element is closed.
    PassOn(Signal);
    return ProcessEndElementSignal(Signal->Reader(), Signal);
  }
  if (As<TXmlCompletedSignal>(Signal) || As<TXmlStartDocumentSignal>(Signal) ||
      As<TXmlStartDocumentFragmentSignal>(Signal))
    Reset();
  PassOn(Signal);
}

void TXmlNamespaceSignalGenerator::ProcessStartElementSignal(TXmlStartElementSignal* Signal) {
  if (fStartElementIsOpen) RaiseInternalParserException();
  fElementName = Signal->TagName;
  fAttributeSignals.clear();
  fStartElementIsOpen = true;
  // An element without declarations gets an empty list too; otherwise the end of that element
  // would remove the list of an ancestor.
  if (fPrefixMapping) fPrefixMappingStack.emplace_back();
}

void TXmlNamespaceSignalGenerator::ProcessAttributeSignal(TXmlAttributeSignal* Signal) {
  if (!fStartElementIsOpen) RaiseInternalParserException();
  const String& n = Signal->Name;
  if (n == u"xmlns" || n.starts_with(u"xmlns:")) {
    if (fPrefixMapping) {
      if (fPrefixMappingStack.empty()) RaiseInternalParserException();
      // The default namespace is recorded under the empty prefix; for "xmlns:p" the six characters
      // "xmlns:" are cut off, leaving "p".
      String prefix = n == u"xmlns" ? String() : n.substr(6);
      fPrefixMappingStack.back().push_back(prefix);
      SendStartPrefixMappingSignal(Signal->Reader(), Signal, prefix, Signal->Value);
    }
    // Suppressing affects only the attribute; its mapping signal has already been sent.
    if (!fSuppressXmlns) fAttributeSignals.emplace_back(Signal->CloneSignal(Signal->Reader()));
    return;
  }
  // A copy is kept because the attribute is sent on only after this call has returned.
  fAttributeSignals.emplace_back(Signal->CloneSignal(Signal->Reader()));
}

void TXmlNamespaceSignalGenerator::SendStartPrefixMappingSignal(TXmlCustomReader* Reader, IDomLocator* Location,
                                                                const String& Prefix, const String& Uri) {
  if (!fNextHandler) return;
  std::unique_ptr<TXmlStartPrefixMappingSignal> s(
      TXmlSignal::CreateFromLocator<TXmlStartPrefixMappingSignal>(Reader, Location));
  s->Prefix = Prefix;
  s->NamespaceUri = Uri;
  PassOn(s.get());
}

void TXmlNamespaceSignalGenerator::SendPendingStartElement(TXmlCustomReader* Reader, IDomLocator* Location) {
  if (fStartElementIsOpen && fNextHandler) {
    // The flag is cleared and the list moved out before the attributes are passed on, so an
    // exception or a nested call from the next handler cannot send the same element twice.
    fStartElementIsOpen = false;
    std::unique_ptr<TXmlStartElementSignal> s(TXmlSignal::CreateFromLocator<TXmlStartElementSignal>(Reader, Location));
    s->TagName = fElementName;
    PassOn(s.get());
    auto attrs = std::move(fAttributeSignals);
    fAttributeSignals.clear();
    for (auto& a : attrs) PassOn(a.get());
  }
  fStartElementIsOpen = false;
}

void TXmlNamespaceSignalGenerator::ProcessEndElementSignal(TXmlCustomReader* Reader, IDomLocator* Location) {
  if (!fPrefixMapping || fPrefixMappingStack.empty()) return;
  std::vector<String> prefixes = std::move(fPrefixMappingStack.back());
  // Popped even when there is no next handler, to keep the stack level with the open elements.
  fPrefixMappingStack.pop_back();
  if (!fNextHandler) return;
  // Last declared, first ended: the well-formedness handler accepts only the top of its prefix
  // stack, and the tree builder removes its last entry without comparing names.
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
    std::unique_ptr<TXmlEndPrefixMappingSignal> s(
        TXmlSignal::CreateFromLocator<TXmlEndPrefixMappingSignal>(Reader, Location));
    s->Prefix = *it;
    PassOn(s.get());
  }
}

// ---------------------------------------------------------------------------
// TXmlDomBuilder

String TXmlDomBuilder::LookupNamespaceUri(const String& Prefix) const {
  // Searches from the newest entry back, so an inner declaration hides an outer one: with p bound
  // to u1 and then to u2, u2 is found. An unbound prefix gives an empty string.
  for (auto it = fPrefixUriList.rbegin(); it != fPrefixUriList.rend(); ++it)
    if (it->first == Prefix) return it->second;
  return {};
}

// Takes charge of a fresh node: if the tree refuses it, the node is freed before the exception
// goes on, so callers need no cleanup for this step.
template <class T>
T* TXmlDomBuilder::Append(T* node) {
  try {
    fRefNode->AppendChild(node);
  } catch (...) {
    TObject::Free(node);
    throw;
  }
  return node;
}

void TXmlDomBuilder::AppendText(const String& Data, bool CharRefGenerated) {
  TDomNode* last = fRefNode->LastChild();
  // Adjacent text is merged into one node: the pieces "a", "&" and "b" end up as "a&b". The
  // character reference mark is only ever added by a merge, since one such piece is enough to set
  // it for the whole node.
  if (last && last->NodeType() == ntText_Node) {
    auto* t = static_cast<TDomText*>(last);
    t->AppendData(Data);
    if (CharRefGenerated) t->SetCharRefGenerated(true);
    return;
  }
  TDomText* t = NxCreate<TDomText>(fRefNode->RootDocument());
  // Until Append is reached nobody else frees the node, hence the separate cleanup here.
  try {
    t->SetData(Data);
    t->SetCharRefGenerated(CharRefGenerated);
  } catch (...) {
    TObject::Free(t);
    throw;
  }
  Append(t);
}

// Uses fRefNode as a cursor: a start element is appended and becomes the cursor, an end element
// moves it back to the parent, and other content is added beneath it. Mapping and control signals
// are dealt with first because they need neither document scope nor a cursor.
void TXmlDomBuilder::ProcessSignal(TXmlSignal* Signal) {
  if (As<TXmlStartPrefixMappingSignal>(Signal)) {
    auto* s = As<TXmlStartPrefixMappingSignal>(Signal);
    fPrefixUriList.emplace_back(s->Prefix, s->NamespaceUri);
    return;
  }
  if (As<TXmlEndPrefixMappingSignal>(Signal)) {
    // Removes the newest entry whatever its prefix, which is right only while mappings end in the
    // reverse order of their start.
    if (!fPrefixUriList.empty()) fPrefixUriList.pop_back();
    return;
  }
  if (As<TXmlStartDocumentFragmentSignal>(Signal)) return Reset();
  if (As<TXmlAbortedSignal>(Signal)) return Reset();
  if (As<TXmlSkippedEntitySignal>(Signal) || As<TXmlCompletedSignal>(Signal)) return;
  if (!(Signal->Scope() & ssDoc)) RaiseInternalParserException();
  if (auto* s = As<TXmlStartDocumentSignal>(Signal)) {
    Reset();
    if (fRefNode && fRefNode->NodeType() == ntDocument_Node) {
      auto* d = static_cast<TDomCustomDocument*>(fRefNode);
      d->SetInputEncoding(s->InputEncoding);
      d->SetXmlEncoding(s->EncodingName);
      d->SetXmlStandalone(s->StandaloneDecl);
      d->SetXmlVersion(s->Version);
      d->SetDocumentUri(s->Uri());
      // IDs of an earlier parse must not survive into the new content.
      if (auto* ns = dynamic_cast<TDomDocumentNS*>(d)) ns->IDs().clear();
    }
    return;
  }
  if (!fRefNode) return;
  TDomCustomDocument* doc = fRefNode->RootDocument();
  auto* nsDoc = dynamic_cast<TDomDocumentNS*>(doc);
  if (auto* s = As<TXmlStartElementSignal>(Signal)) {
    TDomElement* e;
    if (nsDoc) {
      String prefix, local;
      SplitQualifiedName(s->TagName, prefix, local);
      // The element's own declarations must already be in the list at this point, because the
      // namespace is fixed on creation.
      e = TDomElement::CreateNS(doc, LookupNamespaceUri(prefix), s->TagName);
    } else {
      e = TDomElement::Create(doc, s->TagName);
    }
    // The attribute signals that follow rely on the cursor being the new element.
    fRefNode = Append(e);
  } else if (auto* s = As<TXmlAttributeSignal>(Signal)) {
    auto* e = dynamic_cast<TDomElement*>(fRefNode);
    if (!e) throw EInvalidCast(u"Invalid class typecast");
    if (nsDoc) {
      String uri;
      if (s->Name != u"xmlns") {
        String prefix, local;
        SplitQualifiedName(s->Name, prefix, local);
        // An attribute without a prefix has no namespace, even where a default namespace is in
        // force; this differs from elements, which look up the empty prefix. The prefixes xml and
        // xmlns are fixed by the namespace standard and need no declaration.
        if (prefix.empty()) uri.clear();
        else if (prefix == u"xml") uri = XML_NAMESPACE_URI;
        else if (prefix == u"xmlns") uri = XMLNS_NAMESPACE_URI;
        else uri = LookupNamespaceUri(prefix);
      } else {
        uri = XMLNS_NAMESPACE_URI;
      }
      e->SetAttributeNS(uri, s->Name, s->Value);
      if (fBuildIDList && s->DataType == AS_ID_DATATYPE) nsDoc->AddID(s->Value, e);
    } else {
      e->SetAttribute(s->Name, s->Value);
    }
  } else if (As<TXmlEndElementSignal>(Signal)) {
    // At a node without a parent the cursor stays, so it does not become null here.
    if (fRefNode->ParentNode()) fRefNode = fRefNode->ParentNode();
  } else if (auto* s = As<TXmlPCDATASignal>(Signal)) {
    // White space around the root element is legal in the source but has no place as a child of
    // the document, so it is dropped.
    if (fRefNode->NodeType() != ntDocument_Node) AppendText(s->Data, s->CharRefGenerated);
  } else if (auto* s = As<TXmlCDATASignal>(Signal)) {
    if (fKeepCDATASections) {
      auto* c = NxCreate<TDomCDATASection>(doc);
      c->SetData(s->Data);
      Append(c);
    } else {
      // Without a section node of its own the data joins the neighbouring text.
      AppendText(s->Data, false);
    }
  } else if (auto* s = As<TXmlCommentSignal>(Signal)) {
    if (fKeepComments) {
      auto* c = NxCreate<TDomComment>(doc);
      c->SetData(s->Data);
      Append(c);
    }
  } else if (auto* s = As<TXmlProcessingInstructionSignal>(Signal)) {
    auto* pi = NxCreate<TDomProcessingInstruction>(doc, s->Target);
    try {
      pi->SetData(s->Data);
    } catch (...) {
      TObject::Free(pi);
      throw;
    }
    Append(pi);
  } else if (auto* s = As<TXmlEntityRefSignal>(Signal)) {
    const String& n = s->EntityName;
    // The five predefined names become plain characters and merge with the text around them; other
    // names become reference nodes, as do these five when references are to be kept.
    if (!fKeepEntityRefs && IsXmlPredefinedEntityName(n)) {
      AppendText(n == u"lt" ? u"<" : n == u"gt" ? u">" : n == u"amp" ? u"&" : n == u"apos" ? u"'" : u"\"", false);
    } else {
      Append(NxCreate<TDomEntityReference>(doc, n));
    }
  } else if (auto* s = As<TXmlDoctypeSignal>(Signal)) {
    ProcessDoctype(s);
  }
}

void TXmlDomBuilder::ProcessDoctype(TXmlDoctypeSignal* s) {
  if (fDocTypeDeclTreatment == dtIgnore) return;
  TDomCustomDocument* doc = fRefNode->RootDocument();
  auto* decl = NxCreate<TDomDocumentTypeDecl>(doc, s->DoctypeName, s->PublicId, s->SystemId, s->Data);
  try {
    decl->SetIntSubsetStartByteNumber(s->IntSubsetStartByteNumber);
    decl->SetIntSubsetStartCharNumber(s->IntSubsetStartCharNumber);
    decl->SetIntSubsetStartColumn(s->IntSubsetStartColumn);
    decl->SetIntSubsetStartLine(s->IntSubsetStartLine);
    // Attached before the model is built, because the builder call below receives only the
    // document and not the declaration.
    fRefNode->AppendChild(decl);
    // Only this document class gets a DTD model here; for another target the declaration node is
    // all that is added.
    auto* d = dynamic_cast<TDomDocument*>(fRefNode);
    if (d) {
      bool validity = fDocTypeDeclTreatment == dtCheckValidity;
      BuildDocumentDtdModel(d, validity, fErrorReportingEnabled);
      if (d->ValidationAgent()->DtdModel()->PreparationStatus() == PS_INCOMPLETE_ABORTED)
        throw EParserException(validity ? u"Non-wellformed or invalid DTD." : u"Non-wellformed DTD.");
    }
  } catch (...) {
    // The parent is null if appending itself failed. Otherwise the node has to leave the tree
    // before it is freed, or the tree would keep a pointer to it.
    if (decl->ParentNode()) decl->ParentNode()->RemoveChild(decl);
    TObject::Free(decl);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TXmlDtdModelBuilder

void TXmlDtdModelBuilder::Reset() {
  fActivityStatus = asInactive;
  fDocStandalone = STANDALONE_UNSPECIFIED;
  fIgnoreDeclarations = false;
}

// Fills the model and tracks how complete it is. An internal subset goes from PS_INCOMPLETE to
// PS_INT_SUBSET_COMPLETED; an external one read afterwards sets PS_INCOMPLETE again and ends at
// PS_COMPLETED. Without a model, signals are ignored.
void TXmlDtdModelBuilder::ProcessSignal(TXmlSignal* Signal) {
  if (!fDtdModel) return;
  TDtdModel* m = fDtdModel;
  auto report = [&](TXmlErrorType k, const String& code) {
    SendErrorNotification(Signal->Reader(), k, Signal, code, String());
  };
  if (auto* s = As<TXmlAttributeDefinitionSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    TDtdAttributeDecl* decl = nullptr;
    if (!m->SetAttributeDecl(s->ElementName, s->AttributeName, s->DefaultValue, s->Enumeration, s->AttributeType,
                             s->Constraint, Origin(s->IsDeclaredInPE), decl))
      report(ET_DOUBLE_ATTDEF, s->AttributeName);
  } else if (auto* s = As<TXmlElementTypeDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    String S = TrimWhiteSpace(s->Data);
    // EMPTY and ANY must match exactly; otherwise the presence of #PCDATA decides. "(#PCDATA|b)*"
    // is mixed content, "(a,b?)" is element content.
    TDtdContentType ct = S == u"EMPTY" ? DTD_EMPTY_CONTENTTYPE
                         : S == u"ANY" ? DTD_ANY_CONTENTTYPE
                         : S.find(u"#PCDATA") != String::npos ? DTD_MIXED_CONTENTTYPE
                                                              : DTD_ELEMENT_CONTENTTYPE;
    bool failed = false;
    try {
      TDtdElementDecl* decl = nullptr;
      if (!m->SetElementDecl(s->ElementName, ct, Origin(s->IsDeclaredInPE), decl)) {
        report(ET_DUPLICATE_ELEMENT_TYPE_DECL, s->ElementName);
      } else if (ct == DTD_ELEMENT_CONTENTTYPE) {
        BuildElementContentModel(decl, s->Data);
      } else if (ct == DTD_MIXED_CONTENTTYPE) {
        BuildMixedContentModel(decl, s->Data);
      }
    } catch (const Exception& e) {
      // This exception is recognized by its message, so the text must stay the same as where it is
      // raised; with another text it would be reported as an invalid element declaration.
      if (dynamic_cast<const EParserException*>(&e) && e.Message() == u"Signal Processing Exception") throw;
      failed = true;
    }
    // Reported outside the try block, so an exception from the report itself is not caught and
    // taken for a second failure.
    if (failed) report(ET_INVALID_ELEMENT_DECL, s->ElementName);
  } else if (auto* s = As<TXmlEntityDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    String text;
    try {
      text = ResolveReferences(s->EntityValue);
    } catch (const EConvertError&) {
      return report(ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, s->EntityName);
    }
    TDtdEntityDecl* decl = nullptr;
    // The expansion check needs the entity in the model, since the walk looks names up there; it
    // therefore runs only after the declaration was accepted. An expansion that is too large
    // shares the error type of a recursion and differs by its clue.
    if (!m->SetEntityDecl(s->EntityName, text, s->PublicId, s->SystemId, s->NotationName, s->BaseUri,
                          Origin(s->IsDeclaredInPE), decl))
      report(ET_DOUBLE_ENTITY_DECL, s->EntityName);
    else if (TEntityCheck r = CheckEntityExpansion(m, decl); r == TEntityCheck::Recursive)
      report(ET_RECURSIVE_REFERENCE, s->EntityName);
    else if (r == TEntityCheck::TooLarge)
      SendErrorNotification(Signal->Reader(), ET_RECURSIVE_REFERENCE, Signal, s->EntityName, XML_ENTITY_LIMIT_CLUE);
  } else if (auto* s = As<TXmlNotationDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    TDtdNotationDecl* decl = nullptr;
    if (!m->SetNotationDecl(s->NotationName, s->PublicId, s->SystemId, Origin(s->IsDeclaredInPE), decl))
      report(ET_DUPLICATE_NOTATION_DECL, s->NotationName);
  } else if (As<TXmlParameterEntityDeclarationSignal>(Signal)) {
  } else if (As<TXmlPEReferenceFoundSignal>(Signal)) {
    if (fActivityStatus == asIntDtdActive) m->SetPEsInIntSubset(true);
  } else if (As<TXmlExternalPEReferenceSignal>(Signal)) {
    if (fActivityStatus != asIntDtdActive) RaiseInternalParserException();
    // An external entity that is not read might hold declarations that take precedence over later
    // ones. Only a standalone document rules that out, so otherwise the declarations that follow
    // are skipped.
    if (fDocStandalone == STANDALONE_YES) {
      m->SetPreparationStatus(PS_INCOMPLETE_STANDALONE);
    } else {
      fIgnoreDeclarations = true;
      m->SetPreparationStatus(PS_INCOMPLETE_NOT_STANDALONE);
    }
  } else if (auto* s = As<TXmlStartIntDtdSignal>(Signal)) {
    m->SetPreparationStatus(PS_INCOMPLETE);
    m->SetIntSubsetSysId(s->SystemId);
    fDocStandalone = s->XmlStandalone;
    fActivityStatus = asIntDtdActive;
  } else if (auto* s = As<TXmlStartExtDtdSignal>(Signal)) {
    TDomPreparationStatus ps = m->PreparationStatus();
    // Statuses outside this list, such as the one set after a skipped external entity, are kept,
    // so the model does not look complete later.
    if (ps == PS_UNPREPARED || ps == PS_INT_SUBSET_COMPLETED || ps == PS_COMPLETED || ps == PS_INEXISTANT)
      m->SetPreparationStatus(PS_INCOMPLETE);
    m->SetExtSubsetSysId(s->SystemId);
    fActivityStatus = asExtDtdActive;
  } else if (As<TXmlCompletedSignal>(Signal)) {
    if (fActivityStatus == asIntDtdActive) {
      // Only a plain PS_INCOMPLETE is raised to a completed status; the more specific incomplete
      // ones survive the end of the subset.
      if (m->PreparationStatus() == PS_INCOMPLETE) m->SetPreparationStatus(PS_INT_SUBSET_COMPLETED);
    } else if (fActivityStatus == asExtDtdActive) {
      if (m->PreparationStatus() == PS_INCOMPLETE) m->SetPreparationStatus(PS_COMPLETED);
    } else {
      RaiseInternalParserException();
    }
    fActivityStatus = asInactive;
    fDocStandalone = STANDALONE_UNSPECIFIED;
  } else if (As<TXmlAbortedSignal>(Signal)) {
    Reset();
  } else if (!(Signal->Scope() & ssDtd)) {
    RaiseInternalParserException();
  }
}

namespace {
// Takes a frequency mark off the end of s.
TDtdFrequency TakeFrequency(String& s) {
  // Shortens the caller's string: "(a,b)*" becomes "(a,b)" and yields zero or more. No mark means
  // exactly once, and the string stays as it is.
  if (s.empty()) return DTD_REQUIRED_FRQ;
  switch (s.back()) {
    case u'?': s.pop_back(); return DTD_OPTIONAL_FRQ;
    case u'*': s.pop_back(); return DTD_ZERO_OR_MORE_FRQ;
    case u'+': s.pop_back(); return DTD_ONE_OR_MORE_FRQ;
    default: return DTD_REQUIRED_FRQ;
  }
}

String Unwrap(const String& s) {
  // The frequency mark must be off by now, since the last character has to be the closing
  // parenthesis.
  if (s.empty() || s.back() != u')') RaiseParserError();
  bool failed = false;
  String inner = UnwrapParenthesized(s, failed);
  if (failed || inner.empty()) RaiseParserError();
  return inner;
}
}  // namespace

// Builds one group and calls itself for nested ones. "(a,(b|c)*,d?)" gives a sequence of a, a
// choice of b and c with zero or more, and an optional d.
void TXmlDtdModelBuilder::BuildElementContentModel(TDtdObject* Parent, const String& Data) {
  String S = TrimWhiteSpace(Data);
  if (S.empty()) RaiseParserError();
  TDtdFrequency freq = TakeFrequency(S);
  String I = Unwrap(S);
  char16_t sep = 0;
  int depth = 0;
  for (char16_t c : I) {
    if (c == u'(') ++depth;
    else if (c == u')') {
      if (depth == 0) RaiseParserError();
      --depth;
    } else if (depth == 0 && (c == u',' || c == u'|')) {
      // The first separator outside nested parentheses decides for the whole group. In "a,b|c"
      // that is the comma, so "b|c" is later tested as a name and refused, which keeps the two
      // kinds from being mixed in one group.
      sep = c;
      break;
    }
  }
  // A group with a single item, such as "(a)", counts as a sequence of one.
  if (sep == 0) sep = u',';
  TDtdElementDecl* owner;
  TDtdContentModel* parentCM = nullptr;
  if (Parent->ObjectType() == DTD_CONTENT_MODEL) {
    parentCM = static_cast<TDtdContentModel*>(Parent);
    owner = parentCM->OwnerElementDecl();
  } else if (Parent->ObjectType() == DTD_ELEMENT_DECLARATION) {
    owner = static_cast<TDtdElementDecl*>(Parent);
  } else {
    RaiseParserError();
  }
  TDtdContentModel* group = owner->CreateContentModel(String(), sep == u',' ? DTD_SEQUENCE_CM : DTD_CHOICE_CM);
  group->SetFrequency(freq);
  // A nested group joins its parent; only the outermost one becomes the model of the declaration.
  if (parentCM) parentCM->SubModels()->Append(group);
  else owner->ReplaceContentModel(group);
  // Split at the separator on depth 0.
  std::vector<String> parts;
  String part;
  depth = 0;
  for (char16_t c : I) {
    if (c == u'(') ++depth;
    else if (c == u')') {
      if (depth == 0) RaiseParserError();
      --depth;
    }
    // Separators inside nested parentheses stay in the part and are split by the recursive call.
    if (depth == 0 && c == sep) {
      parts.push_back(part);
      part.clear();
      continue;
    }
    part.push_back(c);
  }
  if (depth != 0) RaiseParserError();
  // No separator follows the last part, so it is added here.
  parts.push_back(part);
  for (String p : parts) {
    p = TrimWhiteSpace(p);
    if (!p.empty() && p[0] == u'(') {
      BuildElementContentModel(group, p);
      continue;
    }
    // The mark has to come off before the name test: "d?" is tested as "d".
    TDtdFrequency f = TakeFrequency(p);
    if (!IsXmlName(p)) RaiseParserError();
    TDtdContentModel* cm = owner->CreateContentModel(p, DTD_ELEMENT_CM);
    cm->SetFrequency(f);
    group->SubModels()->Append(cm);
  }
}

// Produces a choice of the allowed element names; #PCDATA gets no entry of its own.
// "(#PCDATA|a|b)*" yields a and b, while "(#PCDATA)" yields an empty choice.
void TXmlDtdModelBuilder::BuildMixedContentModel(TDtdElementDecl* ElementDecl, const String& Data) {
  String S = TrimWhiteSpace(Data);
  if (S.empty()) RaiseParserError();
  TDtdFrequency freq = DTD_REQUIRED_FRQ;
  if (S.back() == u'*') {
    freq = DTD_ZERO_OR_MORE_FRQ;
    S.pop_back();
  }
  String I = Unwrap(S);
  TDtdContentModel* choice = ElementDecl->CreateContentModel(String(), DTD_CHOICE_CM);
  choice->SetFrequency(freq);
  ElementDecl->ReplaceContentModel(choice);
  if (I == u"#PCDATA") return;
  size_t bar = I.find(u'|');
  // Element names beside #PCDATA require the trailing asterisk, so "(#PCDATA|a)" is refused.
  if (freq != DTD_ZERO_OR_MORE_FRQ || bar == String::npos) RaiseParserError();
  String R = TrimWhiteSpace(StringView(I).substr(bar + 1));
  while (!R.empty()) {
    String name;
    size_t b = R.find(u'|');
    if (b != String::npos) {
      name = TrimWhiteSpace(StringView(R).substr(0, b));
      R = TrimWhiteSpace(StringView(R).substr(b + 1));
      // A bar with nothing after it, as in "(#PCDATA|a|)*", is an error; without this test the
      // loop would end as if the list were complete.
      if (R.empty()) RaiseParserError();
    } else {
      name = R;
      R.clear();
    }
    if (!IsXmlName(name)) RaiseParserError();
    choice->SubModels()->Append(ElementDecl->CreateContentModel(name, DTD_ELEMENT_CM));
  }
}
