/*
 * Implements the DOM documents: which children a document accepts and in what order, how nodes are
 * copied in, how attribute values are normalized, and how ids and tag names are looked up. The
 * common base holds the tree rules and the events, and its descendants add a DTD validation agent
 * or namespace-aware lists. A change to the tree marks the document modified and is then passed to
 * the document's handler, the implementation's handler and, for clearing and removal, the node
 * iterators. Iterators, walkers and node lists handed to callers stay owned by the document and
 * are dropped when it is cleared or destroyed.
 */
#include "nx/nrtl/dom/uRtlDomDocuments.h"

#include <exception>
#include <typeinfo>

#include "nx/nrtl/base/uRtlXmlAttrValueTokenizer.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/text/Uri.h"

namespace {
using nx_dom_texts::kNotSupported;
const char16_t* const kHierarchy = u"Hierarchy request error.";

// Runs the document's event, then the implementation's, then the final step, each
// also when an earlier one raised; the first exception is passed on at the end.
template <class A, class B, class C>
void RunNotification(A&& documentEvent, B&& implementationEvent, C&& finally) {
  std::exception_ptr ex;
  try {
    documentEvent();
  } catch (...) {
    ex = std::current_exception();
  }
  try {
    implementationEvent();
  } catch (...) {
    if (!ex) ex = std::current_exception();
  }
  try {
    finally();
  } catch (...) {
    if (!ex) ex = std::current_exception();
  }
  // By now the final step has run as well, so a handler that raises during a removal cannot keep
  // the node iterators from hearing of it.
  if (ex) std::rethrow_exception(ex);
}

// A null child gives -1, which sorts before every real index. The callers below test their nodes
// for null first, so their comparisons do not depend on it.
int IndexIn(const TDomNode* parent, const TDomNode* child) { return child ? parent->IndexOfChild(child) : -1; }
}  // namespace

// ---------------------------------------------------------------------------
// TDomCustomDocument

TDomCustomDocument::TDomCustomDocument(TDomImplementation* aOwner) : TDomNode(nullptr), fDOMImpl(aOwner) {
  SetAllowedChildTypes(0x06C2);
  if (fDOMImpl) {
    // Asks for the exact class, not for descent: a derived implementation may react to events by
    // other means than the handler fields, so empty fields prove silence only for the plain class.
    fPlainImpl = typeid(*fDOMImpl) == typeid(TDomImplementation);
    fDOMImpl->RegisterDocument(this);
  }
}


TDomCustomDocument::~TDomCustomDocument() { DestroyTree(); }

void TDomCustomDocument::DestroyTree() {
  if (fDestroying) return;
  // Set before anything is freed, so the notifications caused by the teardown return at once,
  // ForgetIdsOf passes over this document, and a second call from a base destructor does nothing.
  fDestroying = true;
  // These three lists are emptied before the nodes go, so NodeFreeing finds nobody to tell for the
  // nodes freed below. Watchers are dropped here without a call.
  fCreatedNodeIterators.clear();
  fCreatedTreeWalkers.clear();
  fNodeWatchers.clear();
  if (fDOMImpl) {
    // The implementation forgets the document while the document is still whole; the pointer is
    // then cleared so that no later step can reach the implementation through it.
    fDOMImpl->UnregisterDocument(this);
    fDOMImpl = nullptr;
  }
  FreeOwnedObjects();
  FreeChildren();
}

// A relative document URI cannot serve as a base, so it yields an empty string just as a missing
// one does.
String TDomCustomDocument::BaseUri() const { return IsAbsoluteUri(fDocumentUri) ? fDocumentUri : String(); }

// Scans the children on each call and caches nothing, so the answer follows every change of the
// tree. Null means the document has no doctype.
TDomDocumentTypeDecl* TDomCustomDocument::DoctypeDecl() const {
  for (TCustomOwnedNode* c : Items())
    if (static_cast<TDomNode*>(c)->NodeType() == ntDocument_Type_Decl_Node) return static_cast<TDomDocumentTypeDecl*>(c);
  return nullptr;
}

TDomElement* TDomCustomDocument::DocumentElement() const {
  return static_cast<TDomElement*>(FindFirstChildElement());
}

void TDomCustomDocument::CheckOwnNode(TDomNode* newChild) {
  // Nodes of other documents fail the tree's own check; one of no owner at all (a
  // document type made for a new document) would pass it, as a document has no owner
  // either, and be freed by this document while its maker still holds it.
  // (The document itself is refused as a child by the rules of the tree.)
  if (newChild->Owner() != this && newChild != this) RaiseTreeError(TOwnedTreeError::oteWrongOwner);
}

TDomNode* TDomCustomDocument::AppendChild(TDomNode* newChild) {
  // Must come first, since CheckOwnNode already uses the node.
  if (!newChild) throw ENot_Supported_Err(kNotSupported);
  CheckOwnNode(newChild);
  TDomNodeType t = newChild->NodeType();
  // The children of a fragment go in one by one under the rules below, as InsertBefore
  // takes them: a document never gets a second element or doctype.
  if (t == ntDocument_Fragment_Node) return InsertBefore(newChild, nullptr);
  if (t == ntElement_Node && DocumentElement()) throw EHierarchy_Request_Err(kHierarchy);
  // Appending puts the doctype last, and it has to stand before the document element, so an
  // element already present rules it out as much as a second doctype does.
  if (t == ntDocument_Type_Decl_Node && (DocumentElement() || DoctypeDecl())) throw EHierarchy_Request_Err(kHierarchy);
  return TDomNode::AppendChild(newChild);
}

TDomNode* TDomCustomDocument::InsertBefore(TDomNode* newChild, TDomNode* refChild) {
  if (!newChild) throw ENot_Supported_Err(kNotSupported);
  CheckOwnNode(newChild);
  // Without a reference child the node goes to the end, so the conditions are those of AppendChild
  // and no positions need comparing.
  if (!refChild) {
    TDomNodeType t = newChild->NodeType();
    if (t == ntElement_Node && DocumentElement()) throw EHierarchy_Request_Err(kHierarchy);
    if (t == ntDocument_Type_Decl_Node && (DocumentElement() || DoctypeDecl()))
      throw EHierarchy_Request_Err(kHierarchy);
    return TDomNode::InsertBefore(newChild, nullptr);
  }
  TDomElement* element = DocumentElement();
  TDomDocumentTypeDecl* doctype = DoctypeDecl();
  switch (newChild->NodeType()) {
    case ntElement_Node:
      // The element takes the place of refChild, which must therefore lie behind the doctype. With
      // children [doctype, comment], inserting before the doctype compares 0 >= 0 and is refused,
      // while inserting before the comment compares 0 >= 1 and passes.
      if (element || (doctype && IndexIn(this, doctype) >= IndexIn(this, refChild)))
        throw EHierarchy_Request_Err(kHierarchy);
      break;
    case ntDocument_Type_Decl_Node:
      // The mirror case: a doctype may go directly before the element but not further back. With
      // [comment, element, comment], refChild at 1 passes because 1 > 1 is false, and refChild at
      // 2 is refused.
      if (doctype || (element && IndexIn(this, refChild) > IndexIn(this, element)))
        throw EHierarchy_Request_Err(kHierarchy);
      break;
    default: break;
  }
  return TDomNode::InsertBefore(newChild, refChild);
}

TDomNode* TDomCustomDocument::ReplaceChild(TDomNode* newChild, TDomNode* oldChild) {
  if (!newChild || !oldChild) throw ENot_Supported_Err(kNotSupported);
  CheckOwnNode(newChild);
  TDomElement* element = DocumentElement();
  TDomDocumentTypeDecl* doctype = DoctypeDecl();
  switch (newChild->NodeType()) {
    case ntElement_Node:
      // The old child leaves, so it does not count as a second element. With [comment, doctype]
      // and no element, replacing the comment is refused because 0 < 1, but replacing the doctype
      // itself passes, since its index is not below its own.
      if ((element && oldChild != element) || (doctype && IndexIn(this, oldChild) < IndexIn(this, doctype)))
        throw EHierarchy_Request_Err(kHierarchy);
      break;
    case ntDocument_Type_Decl_Node:
      // Here too the node being replaced does not stand in the way: a doctype may take the place
      // of the old doctype, or of the element itself, but not of a node behind the element.
      if ((doctype && oldChild != doctype) || (element && IndexIn(this, oldChild) > IndexIn(this, element)))
        throw EHierarchy_Request_Err(kHierarchy);
      break;
    default: break;
  }
  return TDomNode::ReplaceChild(newChild, oldChild);
}

// Builds the value token by token, knowing only the five predefined entities. A fatal problem or
// an unresolvable reference ends the work with an empty value, whereas a milder one is reported in
// error and the value is still delivered. For example, "a&lt;b" becomes "a<b".
void TDomCustomDocument::NormalizeAttrValueWithoutDtd(const String& literalValue, String& normalizedValue,
                                                      TXmlErrorType& error) {
  // Emptied before the tokenizer reads literalValue, so a caller must not pass the same string for
  // both.
  normalizedValue.clear();
  error = ET_NONE;
  String buffer;
  auto stop = [&](TXmlErrorType kind) {
    error = kind;
    normalizedValue.clear();
  };
  TXmlAttrValueTokenizer tokenizer(literalValue);
  for (tokenizer.Next(); tokenizer.TokenType() != ATTR_END_OF_SOURCE_TOKEN; tokenizer.Next()) {
    TXmlErrorType kind = tokenizer.ErrorType();
    if (IsXmlFatalKind(kind)) return stop(kind);
    // A kind that is not an error proper gives way to a later one; once an error proper is stored,
    // it stays, so the first of them is reported.
    if (kind != ET_NONE && !IsXmlErrorKind(error)) error = kind;
    const String& v = tokenizer.TokenValue();
    switch (tokenizer.TokenType()) {
      case ATTR_CHAR_REF: {
        String c;
        try {
          // The token holds only the part between "&#" and ";", so the reference is put together
          // again for the conversion: "60" becomes "&#60;" and yields "<". A failed conversion
          // ends the whole normalization.
          c = CharRefToString(u"&#" + v + u";");
        } catch (const EConvertError&) {
          return stop(ET_INVALID_CHAR_REF);
        }
        // A "<" written as a character reference is data, as XML allows; only one that
        // reaches the value literally (or through an entity) is refused by the parser.
        buffer += c;
        break;
      }
      case ATTR_ENTITY_REF:
        if (v == u"lt")
          buffer += u'<';
        else if (v == u"gt")
          buffer += u'>';
        else if (v == u"amp")
          buffer += u'&';
        else if (v == u"apos")
          buffer += u'\'';
        else if (v == u"quot")
          buffer += u'"';
        else
          return stop(ET_UNDEFINED_ENTITY_VC);
        break;
      case ATTR_TEXT:
        // White space standing literally in the value turns into a space. White space written as a
        // character reference went through the ATTR_CHAR_REF case and is kept, so "&#10;" remains
        // a line feed.
        if (v.size() == 1 && IsXmlWhiteSpace(v[0]))
          buffer += u' ';
        else
          buffer += v;
        break;
      default: break;
    }
  }
  normalizedValue = std::move(buffer);
}

// This base version has no declarations to consult, so it ignores the data type; TDomDocument
// overrides it to ask its validation agent.
void TDomCustomDocument::NormalizeAttrValue(const String& literalValue, TXmlDataType, String& normalizedValue,
                                            TXmlErrorType& error) const {
  NormalizeAttrValueWithoutDtd(literalValue, normalizedValue, error);
}

TXmlDataType TDomCustomDocument::GetAttrDataType(const String&, const String&) const { return AS_STRING_DATATYPE; }

void TDomCustomDocument::DoAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr) {
  if (fDestroying) return;
  fModified = true;
  // The modified flag is already set at this point, so leaving early saves only the calls. An
  // implementation of a derived class is told whether or not it has a handler.
  if (!OnAttrModified && (!fDOMImpl || (fPlainImpl && !fDOMImpl->OnAttrModified))) return;  // nobody hears it
  SendAttrModified(modifiedNode, attrChange, relatedAttr);
}

bool TDomCustomDocument::AttrModifiedHeard() const {
  const std::type_info& type = typeid(*this);
  // A document class other than these three may do something of its own with attribute changes, so
  // for it the answer is true even without handlers. A false answer therefore means that no one
  // would notice the event.
  const bool own = type == typeid(TDomDocument) || type == typeid(TDomDocumentNS) || type == typeid(TDomDocumentXPath);
  // As DoAttrModified tells who hears.
  return !own || OnAttrModified || (fDOMImpl && (!fPlainImpl || fDOMImpl->OnAttrModified));
}

void TDomCustomDocument::SendAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr) {
  RunNotification(
      [&] {
        if (OnAttrModified) OnAttrModified(this, modifiedNode, attrChange, relatedAttr);
      },
      [&] {
        if (fDOMImpl) fDOMImpl->FireAttrModified(modifiedNode, attrChange, relatedAttr);
      },
      [] {});
}

void TDomCustomDocument::DoCharacterDataModified(TDomNode* node) {
  if (fDestroying) return;
  fModified = true;
  if (!OnCharacterDataModified && ImplementationSilent(&TDomImplementation::OnCharacterDataModified)) return;
  SendCharacterDataModified(node);
}

void TDomCustomDocument::SendCharacterDataModified(TDomNode* node) {
  RunNotification(
      [&] {
        if (OnCharacterDataModified) OnCharacterDataModified(this, node);
      },
      [&] {
        if (fDOMImpl) fDOMImpl->FireCharacterDataModified(node);
      },
      [] {});
}

void TDomCustomDocument::DoNodeInserted(TDomNode* node) {
  if (fDestroying) return;
  fModified = true;
  if (!OnNodeInserted && ImplementationSilent(&TDomImplementation::OnNodeInserted)) return;
  SendNodeInserted(node);
}

void TDomCustomDocument::SendNodeInserted(TDomNode* node) {
  RunNotification(
      [&] {
        if (OnNodeInserted) OnNodeInserted(this, node);
      },
      [&] {
        if (fDOMImpl) fDOMImpl->FireNodeInserted(node);
      },
      [] {});
}

void TDomCustomDocument::DoNodeClearing(TDomNode* node) {
  if (fDestroying) return;
  fModified = true;
  // There is no early return here for want of handlers, unlike in DoNodeInserted: the iterators in
  // the final step must learn of the change in any case.
  RunNotification(
      [&] {
        if (OnNodeClearing) OnNodeClearing(this, node);
      },
      [&] {
        if (fDOMImpl) fDOMImpl->FireNodeClearing(node);
      },
      [&] {
        // The second argument separates clearing (0) from removal (1, below). The iterators come
        // last, so the handlers still see them in their earlier state. The loop runs over the live
        // list, which must not change meanwhile.
        for (auto& it : fCreatedNodeIterators) it->HandleNodeEvent(node, 0);
      });
}

void TDomCustomDocument::DoNodeRemoving(TDomNode* node) {
  if (fDestroying) return;
  fModified = true;
  RunNotification(
      [&] {
        if (OnNodeRemoving) OnNodeRemoving(this, node);
      },
      [&] {
        if (fDOMImpl) fDOMImpl->FireNodeRemoving(node);
      },
      [&] {
        for (auto& it : fCreatedNodeIterators) it->HandleNodeEvent(node, 1);
      });
}

// DuplicateNode is virtual, so a descendant's additions apply here too. The user-data handlers
// hear of the copy only once it is complete, including its descendants when deep is set.
TDomNode* TDomCustomDocument::ImportNode(TDomNode* importedNode, bool deep) {
  TDomNode* copy = DuplicateNode(importedNode, deep);
  return copy ? Imported(importedNode, copy) : nullptr;
}

namespace {
// Makes an unsuitable target document an EInvalidCast instead of a null pointer: a namespace node
// can only be copied into a TDomDocumentNS, and a plain element or attribute only into a
// TDomDocument.
template <class TDoc>
TDoc* RequireDocument(TDomCustomDocument* d) {
  auto* r = dynamic_cast<TDoc*>(d);
  if (!r) throw EInvalidCast(u"Invalid class typecast");
  return r;
}
}  // namespace

// Makes an unattached copy that belongs to this document. Node types without a case, such as a
// document type, are refused. Attributes are copied with their element even when deep is false.
TDomNode* TDomCustomDocument::DuplicateNode(TDomNode* source, bool deep) {
  if (!source) throw ENot_Supported_Err(kNotSupported);
  TDomNode* copy = nullptr;
  switch (source->NodeType()) {
    case ntElement_Node: {
      auto* src = static_cast<TDomElement*>(source);
      bool ns = src->IsNamespaceNode();
      TDomElement* e = ns ? TDomElement::CreateNS(RequireDocument<TDomDocumentNS>(this), src->NamespaceURI(),
                                                  src->NodeName())
                          : TDomElement::Create(RequireDocument<TDomDocument>(this), src->NodeName());
      copy = e;
      try {
        TDomNamedNodeMap* attrs = src->HasAttributes() ? src->Attributes() : nullptr;
        for (int i = 0; attrs && i < attrs->Length(); ++i) {
          auto* a = static_cast<TDomAttr*>(attrs->Item(i));
          // Attributes that merely carry a default are left behind, as they come from the
          // declarations of the source's document and not from the element itself.
          if (!a->Specified()) continue;
          // Goes through ImportNode and not DuplicateNode, so that user-data handlers set on the
          // attribute are told as well.
          auto* ac = static_cast<TDomAttr*>(ImportNode(a, true));
          if (ns)
            e->SetAttributeNodeNS(ac);
          else
            e->SetAttributeNode(ac);
        }
      } catch (...) {
        // The copy is not yet in any tree or in the caller's hands, so it has to be freed here
        // before the exception goes on.
        TObject::Free(copy);
        throw;
      }
      break;
    }
    case ntAttribute_Node: {
      auto* src = static_cast<TDomAttr*>(source);
      TDomAttr* a = src->IsNamespaceNode()
                        ? TDomAttr::CreateNS(RequireDocument<TDomDocumentNS>(this), src->NamespaceURI(),
                                             src->NodeName(), true)
                        : TDomAttr::Create(RequireDocument<TDomDocument>(this), src->NodeName(), true);
      // The qualified call goes to TDomNode's own version and passes by anything the attribute
      // class does in its place.
      a->TDomNode::SetNodeValue(src->NodeValue());
      copy = a;
      break;
    }
    case ntText_Node: {
      TDomText* t = NxCreate<TDomText>(this);
      t->TDomNode::SetNodeValue(source->NodeValue());
      // Has to travel with the text, because IsWhitespaceInElementContent never treats text made
      // by a character reference as ignorable.
      t->SetCharRefGenerated(static_cast<TDomText*>(source)->CharRefGenerated());
      copy = t;
      break;
    }
    case ntCDATA_Section_Node: {
      TDomCDATASection* t = NxCreate<TDomCDATASection>(this);
      t->TDomNode::SetNodeValue(source->NodeValue());
      copy = t;
      break;
    }
    case ntComment_Node: {
      TDomComment* t = NxCreate<TDomComment>(this);
      t->TDomNode::SetNodeValue(source->NodeValue());
      copy = t;
      break;
    }
    // Only the name is copied. What the reference stands for depends on the target's declarations,
    // so TDomDocument::DuplicateNode expands it anew.
    case ntEntity_Reference_Node: copy = NxCreate<TDomEntityReference>(this, source->NodeName()); break;
    case ntProcessing_Instruction_Node: {
      auto* pi = NxCreate<TDomProcessingInstruction>(this, static_cast<TDomProcessingInstruction*>(source)->Target());
      pi->TDomNode::SetNodeValue(source->NodeValue());
      copy = pi;
      break;
    }
    case ntDocument_Fragment_Node: copy = NxCreate<TDomDocumentFragment>(this); break;
    default: throw ENot_Supported_Err(kNotSupported);
  }
  TDomNodeType t = copy->NodeType();
  // Only elements and fragments have their children copied. An attribute has already received its
  // whole value, and the children of an entity reference come from expansion.
  if (deep && (t == ntElement_Node || t == ntDocument_Fragment_Node) && source->HasChildNodes())
    DuplicateDescendants(source, copy);
  return copy;
}

void TDomCustomDocument::DuplicateDescendants(TDomNode* source, TDomNode* copy) {
  // Every descendant is imported as ImportNode(child, true) would do it: copied, its own
  // children copied into the copy, its user-data handlers told, and the copy appended.
  // A stack of its own instead of recursion, since trees may be deep.
  struct TFrame {
    TDomNode* source;
    TDomNode* copy;
    TDomNode* next;  // the next child of source to copy
  };
  std::vector<TFrame> stack{{source, copy, source->FirstChild()}};
  try {
    // For a source holding b, which contains c, and then d, the frame for b is pushed, c is
    // appended to the copy of b, b is popped and appended to the top copy, and d follows. Handlers
    // thus hear of c before b, and sibling order is kept.
    while (!stack.empty()) {
      TFrame& f = stack.back();
      if (TDomNode* c = f.next) {
        // Stepped on before the push below, which may move the frames in memory and leave f
        // dangling.
        f.next = c->NextSibling();
        TDomNode* cc = DuplicateNode(c, false);
        TDomNodeType ct = cc->NodeType();
        if ((ct == ntElement_Node || ct == ntDocument_Fragment_Node) && c->HasChildNodes()) {
          stack.push_back({c, cc, c->FirstChild()});  // f is not used after this
          continue;
        }
        stack.back().copy->AppendChild(Imported(c, cc));
        continue;
      }
      // Taken by value because pop_back destroys the frame. When the stack is then empty, this was
      // the top copy: it is neither appended nor announced here, which is left to the caller.
      TFrame done = f;
      stack.pop_back();
      if (!stack.empty()) stack.back().copy->AppendChild(Imported(done.source, done.copy));
    }
  } catch (...) {
    // The copies not yet appended go (with what was appended to them); the top one is
    // the caller's copy, freed here as well.
    for (auto f = stack.rbegin(); f != stack.rend(); ++f) TObject::Free(f->copy);
    throw;
  }
}

// Returns the copy so that the call can stand inside AppendChild, which means that handlers run
// while the copy still has no parent.
TDomNode* TDomCustomDocument::Imported(TDomNode* source, TDomNode* copy) {
  if (source->HasUserData()) source->NotifyUserDataHandlers(OT_NODE_IMPORTED, source, copy);
  return copy;
}

// The document owns the iterator and the caller must not free it. Since the list holds pointers,
// the returned address stays valid while the list grows, until the iterator is purged as invalid
// or the document is cleared.
TDomNodeIterator* TDomCustomDocument::CreateNodeIterator(TDomNode* root, TDomWhatToShow whatToShow,
                                                         TDomNodeFilter* nodeFilter, bool entityReferenceExpansion) {
  fCreatedNodeIterators.push_back(
      std::make_unique<TDomNodeIterator>(root, whatToShow, nodeFilter, entityReferenceExpansion));
  return fCreatedNodeIterators.back().get();
}

TDomTreeWalker* TDomCustomDocument::CreateTreeWalker(TDomNode* root, TDomWhatToShow whatToShow,
                                                     TDomNodeFilter* nodeFilter, bool entityReferenceExpansion) {
  fCreatedTreeWalkers.push_back(
      std::make_unique<TDomTreeWalker>(root, whatToShow, nodeFilter, entityReferenceExpansion));
  return fCreatedTreeWalkers.back().get();
}

// Frees the walker early and sets the caller's own variable to null. A null is ignored, and a
// walker not made by this document raises an error and is left untouched.
void TDomCustomDocument::FreeTreeWalker(TDomTreeWalker*& treeWalker) {
  if (!treeWalker) return;
  for (auto it = fCreatedTreeWalkers.begin(); it != fCreatedTreeWalkers.end(); ++it)
    if (it->get() == treeWalker) {
      fCreatedTreeWalkers.erase(it);
      treeWalker = nullptr;
      return;
    }
  throw EWrong_Document_Err(u"Wrong document error.");
}

void TDomCustomDocument::ClearInvalidNodeIterators() {
  // Pointers that callers still hold to iterators reported as invalid dangle after this.
  std::erase_if(fCreatedNodeIterators, [](const auto& it) { return it->Invalid(); });
  fCreatedNodeIterators.shrink_to_fit();
}

void TDomCustomDocument::NodeFreeing(TDomNode* node) {
  for (auto& it : fCreatedNodeIterators) it->HandleNodeFreeing(node);
  for (auto& w : fCreatedTreeWalkers) w->HandleNodeFreeing(node);
  if (fNodeWatchers.empty()) return;
  // The node's watches end here; a watcher told may take back its other ones.
  auto [from, to] = fNodeWatchers.equal_range(node);
  if (from == to) return;
  std::vector<TDomNodeWatcher*> told;
  for (auto i = from; i != to; ++i) told.push_back(i->second);
  // The entries go before the calls, so a watcher that calls RemoveNodeWatcher from its handler
  // cannot disturb this loop, which runs over the copied list.
  fNodeWatchers.erase(from, to);
  for (TDomNodeWatcher* w : told) w->NodeFreeing(node);
}

void TDomCustomDocument::AddNodeWatcher(TDomNode* node, TDomNodeWatcher* watcher) {
  fNodeWatchers.emplace(node, watcher);
}

// Takes out one matching entry and stops, since erasing invalidates the loop's iterator. An
// unknown pair is ignored.
void TDomCustomDocument::RemoveNodeWatcher(TDomNode* node, TDomNodeWatcher* watcher) {
  auto [from, to] = fNodeWatchers.equal_range(node);
  for (auto i = from; i != to; ++i)
    if (i->second == watcher) {
      fNodeWatchers.erase(i);
      return;
    }
}

// Watchers are dropped without being told, and every iterator and walker handed out becomes
// invalid. Descendants extend this with their own node lists and must still call this version.
void TDomCustomDocument::BeforeClear(TCustomOwnedNode*) {
  ++fClearCount;
  fNodeWatchers.clear();
  fCreatedNodeIterators.clear();
  fCreatedTreeWalkers.clear();
}

// ---------------------------------------------------------------------------
// TDomDocument

TDomDocument::TDomDocument(TDomImplementation* aOwner)
    : TDomCustomDocument(aOwner), fValidationAgent(std::make_unique<TDtdValidationAgent>(this)) {}

// Called here and not left to the base destructor, since by then the validation agent would be
// gone while nodes were still being freed.
TDomDocument::~TDomDocument() { DestroyTree(); }

// Looks through every document of the implementation, not only the element's own, so that no id
// list keeps a pointer to it. Without an owner document or an implementation there is nothing to
// search.
void TDomCustomDocument::ForgetIdsOf(const TDomElement* e) {
  TDomCustomDocument* own = e->OwnerDocument();
  TDomImplementation* impl = own ? own->DomImplementation() : nullptr;
  if (!impl) return;
  auto forget = [e](std::map<String, TDomElement*>& ids) {
    // The map is keyed by id, so finding the element means walking all entries. The walk goes on
    // after a hit because one element may stand under several ids.
    for (auto it = ids.begin(); it != ids.end();) it = it->second == e ? ids.erase(it) : std::next(it);
  };
  TDomNodeList* docs = impl->Documents();
  for (int i = 0, n = docs->Length(); i < n; ++i) {
    auto* d = static_cast<TDomCustomDocument*>(docs->Item(i));
    if (d->IsDestroying()) continue;  // its lists go with it
    if (auto* plain = dynamic_cast<TDomDocument*>(d)) {
      forget(plain->ValidationAgent()->IDs());
    } else if (auto* ns = dynamic_cast<TDomDocumentNS*>(d)) {
      forget(ns->IDs());
    }
  }
}

TDomElement* TDomDocument::GetElementById(const String& elementId) const {
  auto& ids = fValidationAgent->IDs();
  auto it = ids.find(elementId);
  return it == ids.end() ? nullptr : it->second;
}

// Asking twice for the same name returns the same list object, which the document owns until it is
// cleared.
TDomNodeList* TDomDocument::GetElementsByTagName(const String& tagName) {
  for (auto& l : fCreatedElementsNodeLists)
    if (l->QueryName() == tagName) return l.get();
  fCreatedElementsNodeLists.push_back(std::make_unique<TDomElementsNodeList>(tagName, this));
  return fCreatedElementsNodeLists.back().get();
}

void TDomDocument::BeforeClear(TCustomOwnedNode* node) {
  TDomCustomDocument::BeforeClear(node);
  fCreatedElementsNodeLists.clear();
}

bool TDomDocument::PrepareAttributes() {
  TDomElement* e = DocumentElement();
  return e ? PrepareSubtreeAttributes(e) : true;
}

// Replaces the defaulted attributes of the subtree with those the current declarations give.
// Namespace elements are processed like the others but make the result false; the walk does not
// stop at them.
bool TDomDocument::PrepareSubtreeAttributes(TDomNode* node) {
  // The node and its descendants in document order, walked without recursion (trees
  // may be deep); the attributes change, the children do not.
  bool result = true;
  for (TDomNode* n = node; n;) {
    if (n->NodeType() == ntElement_Node) {
      auto* e = static_cast<TDomElement*>(n);
      if (e->HasAttributes()) {
        TDomNamedNodeMap* attrs = e->Attributes();
        // Runs from the end so that an attribute leaving the map does not shift those still to be
        // visited.
        for (int i = attrs->Length() - 1; i >= 0; --i) {
          auto* a = static_cast<TDomAttr*>(attrs->Item(i));
          if (!a->Specified()) TObject::Free(a);
        }
      }
      // Comes after the old defaults are gone, so that stale values are not taken for attributes
      // already present.
      fValidationAgent->AddDefaultAttributes(e);
      if (e->IsNamespaceNode()) result = false;
    }
    if (n->HasChildNodes()) {
      n = n->FirstChild();
      continue;
    }
    while (n != node && !n->NextSibling()) n = n->ParentNode();
    // Back at the starting node the walk ends, so its siblings are never touched. For a holding b,
    // which contains c, and then d, the order is a, b, c, d; after d the climb reaches a and
    // stops.
    n = n == node ? nullptr : n->NextSibling();
  }
  return result;
}

// True only for text made wholly of white space, empty text included, whose nearest parent outside
// entity references is an element declared with element content. Without such a declaration the
// answer is false.
bool TDomDocument::IsWhitespaceInElementContent(const TDomText* text) const {
  if (!text || text->CharRefGenerated()) return false;
  for (char16_t c : text->Data())
    if (!IsXmlWhiteSpace(c)) return false;
  TDomNode* p = text->ParentNode();
  while (p && p->NodeType() == ntEntity_Reference_Node) p = p->ParentNode();
  if (!p || p->NodeType() != ntElement_Node) return false;
  TDtdContentType ct;
  // The order matters: ct has no value until FindContentType succeeds, so it may be read only
  // after that.
  return fValidationAgent->FindContentType(p->NodeName(), ct) && ct == DTD_ELEMENT_CONTENTTYPE;
}

// The base class calls this override for each descendant as well, so entity references deep in a
// copied tree are expanded too.
TDomNode* TDomDocument::DuplicateNode(TDomNode* source, bool deep) {
  TDomNode* copy = TDomCustomDocument::DuplicateNode(source, deep);
  if (copy && copy->NodeType() == ntEntity_Reference_Node) {
    try {
      fValidationAgent->ExpandEntityReference(static_cast<TDomEntityReference*>(copy));
    } catch (const Exception&) {
      // The outcome of the expansion does not matter for the copy.
    }
  }
  return copy;
}

void TDomDocument::NormalizeAttrValue(const String& literalValue, TXmlDataType dataType, String& normalizedValue,
                                      TXmlErrorType& error) const {
  fValidationAgent->NormalizeAttrValue(literalValue, dataType, normalizedValue, error);
}

TXmlDataType TDomDocument::GetAttrDataType(const String& elementName, const String& attrName) const {
  return fValidationAgent->GetAttrDataType(elementName, attrName);
}

// ---------------------------------------------------------------------------
// TDomDocumentNS and TDomDocumentXPath

TDomDocumentNS::TDomDocumentNS(TDomImplementation* aOwner) : TDomCustomDocument(aOwner) {}

TDomDocumentNS::~TDomDocumentNS() { DestroyTree(); }

void TDomDocumentNS::SetIDs(const std::map<String, TDomElement*>& ids) {
  // The elements are notified before the map is taken over. An id may be mapped to null, which is
  // skipped here and looks like an unknown id in GetElementById.
  for (const auto& [id, e] : ids)
    if (e) e->NoteInIdList();
  fIDs = ids;
}

bool TDomDocumentNS::AddID(const String& id, TDomElement* element) {
  // The first element keeps its id: adding "x" again for another element returns false, leaves the
  // map as it was and does not notify the second element.
  if (!fIDs.emplace(id, element).second) return false;
  if (element) element->NoteInIdList();
  return true;
}

TDomElement* TDomDocumentNS::GetElementById(const String& elementId) const {
  auto it = fIDs.find(elementId);
  return it == fIDs.end() ? nullptr : it->second;
}

// A cached list is reused only when both the namespace URI and the local name match, so equal
// local names in two namespaces get separate lists.
TDomNodeList* TDomDocumentNS::GetElementsByTagNameNS(const String& namespaceURI, const String& localName) {
  for (auto& l : fCreatedElementsNodeListNSs)
    if (l->QueryNamespaceURI() == namespaceURI && l->QueryLocalName() == localName) return l.get();
  fCreatedElementsNodeListNSs.push_back(std::make_unique<TDomElementsNodeListNS>(namespaceURI, localName, this));
  return fCreatedElementsNodeListNSs.back().get();
}

void TDomDocumentNS::BeforeClear(TCustomOwnedNode* node) {
  TDomCustomDocument::BeforeClear(node);
  fCreatedElementsNodeListNSs.clear();
}

// Works as a list of permitted types, so a new node type is refused, with its class name in the
// message, until it is added here.
void TDomDocumentXPath::CheckAddNode(TDomNode* node) {
  switch (node->NodeType()) {
    case ntDocument_Fragment_Node:
    case ntProcessing_Instruction_Node:
    case ntElement_Node:
    case ntAttribute_Node:
    case ntComment_Node:
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntEntity_Reference_Node:
    case ntDocument_Type_Decl_Node:
      return;
    default:
      throw ENot_Supported_Err(u"Not supported error: " + node->ClassName());
  }
}

// Objects that are not nodes at all are refused outright; nodes are judged by their type in
// CheckAddNode.
void TDomDocumentXPath::CheckAddOwned(TCustomOwnedObject* obj) {
  if (auto* node = dynamic_cast<TDomNode*>(obj)) return CheckAddNode(node);
  throw ENot_Supported_Err(u"Not supported error: " + obj->ClassName());
}
