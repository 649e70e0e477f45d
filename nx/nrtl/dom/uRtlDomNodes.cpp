/*
 * Implements the nodes of the DOM tree: their names, values, mutation, navigation, attribute maps
 * and the queries that climb or walk the tree. A new element, attribute or entity reference first
 * gets a name record, shared through its document's table or owned by the node when it has no
 * document or was renamed or moved to another one. Changes to the tree run through the owned-tree
 * base class, whose hooks pass them on to the root document as notifications; attribute changes go
 * the same way through the owning element. Attributes are not children: they sit in a map made on
 * demand, and each points back to that map, a link that both destructors must undo. Walks over
 * whole subtrees use loops or a stack of their own, because trees may be nested deeper than the
 * call stack allows.
 */
#include "nx/nrtl/dom/uRtlDomNodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/os/DebugOutput.h"
#include "platform/text/Uri.h"

namespace {

const char16_t* const kNoModification = u"No modification allowed error.";
using nx_dom_texts::kInvalidCharacter;
const char16_t* const kNamespaceError = u"Namespace error.";
const char16_t* const kNotFound = u"Node not found error.";
using nx_dom_texts::kNotSupported;

bool IsText(const TDomNode* n) { return n && n->NodeType() == ntText_Node; }

// Qualified-name split that raises the way node constructors do.
void SplitOrRaise(const String& qualifiedName, String& prefix, String& localName) {
  if (!SplitQualifiedName(qualifiedName, prefix, localName)) {
    // Tells two failures apart: a text such as "a:b:c" is an XML name but no qualified name and
    // raises the namespace error, while "1a" is no name at all and raises the character error.
    if (IsXmlName(qualifiedName)) throw ENamespace_Err(kNamespaceError);
    throw EInvalid_Character_Err(kInvalidCharacter);
  }
}

void CheckXmlName(const String& name) {
  if (!IsXmlName(name)) throw EInvalid_Character_Err(kInvalidCharacter);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

struct TDomNameTable::TImpl {
  // The kind is part of the key, so an element and an attribute of the same text keep separate
  // records. That matters because an attribute's record also carries whether it declares a
  // namespace.
  struct TKey {
    TKind kind;
    StringView namespaceURI, nodeName;
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      std::hash<StringView> h;
      // Multiplying by 8 leaves the low three bits free for the kind, so equal texts of different
      // kinds get different hashes.
      return (h(k.nodeName) * 31 + h(k.namespaceURI)) * 8 + k.kind;
    }
  };
  struct TEqual {
    bool operator()(const TKey& a, const TKey& b) const {
      return a.kind == b.kind && a.nodeName == b.nodeName && a.namespaceURI == b.namespaceURI;
    }
  };
  // The keys view the records' own strings, which never change.
  std::unordered_map<TKey, std::unique_ptr<TDomName>, THash, TEqual> names;
  // The records found or added last, in a small table of slots picked by a cheap
  // hash: a document uses few names over and over. The slots go in pairs, so that two
  // names of the same hash both stay (a third replaces the one met less lately).
  // Records are never removed before the table goes, so a slot never points to a
  // freed one.
  struct TRecent {
    const TDomName* name = nullptr;
    TKind kind = nkElement;
  };
  // Must stay a power of two, since RecentPair masks with kRecentSlots - 2, and small enough for a
  // slot number to fit the uint8_t fields below.
  static constexpr size_t kRecentSlots = 64;
  TRecent recent[kRecentSlots];
  // Names come in the same order again and again (an element, its attributes, its
  // first child): the two slots found after each slot lately are tried first, the
  // later one first (a name is followed by one of two names often: an element by its
  // first attribute or its first child, the last of a run of like elements by the
  // next sibling).
  uint8_t follower[kRecentSlots] = {};
  uint8_t earlierFollower[kRecentSlots] = {};
  uint8_t lastSlot = 0;
  [[gnu::always_inline]] static inline bool Holds(const TRecent& r, TKind kind, StringView namespaceURI,
                                                  StringView qualifiedName);
  // The record in the slot when it is the name's, the slot then the one found last;
  // else nullptr.
  [[gnu::always_inline]] inline const TDomName* TakeIfHolds(uint8_t slot, TKind kind, StringView namespaceURI,
                                                            StringView qualifiedName);
  // The first slot of the pair for the name.
  static size_t RecentPair(TKind kind, StringView namespaceURI, StringView qualifiedName) {
    // Looks at the length and three characters instead of the whole text, so its cost does not
    // grow with the name. Names that agree in these land in the same pair and are told apart by
    // Holds.
    size_t h = qualifiedName.size() * 8 + kind;
    if (!qualifiedName.empty())
      h = ((h * 31 + qualifiedName.front()) * 31 + qualifiedName[qualifiedName.size() / 2]) * 31 +
          qualifiedName.back();
    h = h * 31 + namespaceURI.size();
    // The higher bits are folded in before the mask. The mask is 62, binary 111110, so the result
    // is even and names the first slot of a pair: a folded value of 77 gives 12, hence slots 12
    // and 13.
    return (h ^ (h >> 6) ^ (h >> 12)) & (kRecentSlots - 2);
  }
  // The slot of the pair that a record not in it takes: an empty one, else the one
  // not used last.
  uint8_t SlotToFill(size_t pair) const {
    if (!recent[pair].name) return static_cast<uint8_t>(pair);
    if (!recent[pair + 1].name) return static_cast<uint8_t>(pair + 1);
    // Example: for pair 12, entry 6 of lastUsedOfPair holds 0 when slot 12 was used last, so slot
    // 13 is given up; when it holds 1, slot 12 is.
    return static_cast<uint8_t>(lastUsedOfPair[pair / 2] == 0 ? pair + 1 : pair);
  }
  // Slot 13 belongs to entry 13 / 2 = 6, and its low bit 1 marks the second slot of that pair.
  void Used(uint8_t slot) { lastUsedOfPair[slot / 2] = slot & 1; }
  uint8_t lastUsedOfPair[kRecentSlots / 2] = {};
};

TDomNameTable::TDomNameTable() : fImpl(std::make_unique<TImpl>()) {}
TDomNameTable::~TDomNameTable() = default;

namespace {
// Equal texts; names are short and most differ in length. Four letters are
// compared at a time, then two and one.
[[gnu::always_inline]] inline bool SameText(const String& a, StringView b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char16_t* p = a.data();
  const char16_t* q = b.data();
  for (; n >= 4; n -= 4, p += 4, q += 4) {
    uint64_t x, y;
    // Copied with memcpy because a string's characters need not be aligned for a 64-bit read.
    // Seven letters take one step of four here, then the step of two below, then the single
    // comparison at the end.
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    if (x != y) return false;
  }
  if (n >= 2) {
    uint32_t x, y;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    if (x != y) return false;
    n -= 2, p += 2, q += 2;
  }
  // At most one character is left at this point; with none left the pointers stand at the end and
  // must not be read.
  return n == 0 || *p == *q;
}
}  // namespace

[[gnu::always_inline]] inline bool TDomNameTable::TImpl::Holds(const TRecent& r, TKind kind,
                                                               StringView namespaceURI, StringView qualifiedName) {
  // An empty slot has a null name, which has to be ruled out before the record is read. The
  // qualified name is compared before the namespace name because it differs more often.
  return r.name && r.kind == kind && SameText(r.name->nodeName, qualifiedName) &&
         SameText(r.name->namespaceURI, namespaceURI);
}

[[gnu::always_inline]] inline const TDomName* TDomNameTable::TImpl::TakeIfHolds(uint8_t slot, TKind kind,
                                                                               StringView namespaceURI,
                                                                               StringView qualifiedName) {
  // On a miss nothing changes, so the caller can try its next guess from the same last slot.
  if (!Holds(recent[slot], kind, namespaceURI, qualifiedName)) return nullptr;
  lastSlot = slot;
  return recent[slot].name;
}

const TDomName* TDomNameTable::Find(TKind kind, StringView namespaceURI, StringView qualifiedName) const {
  TImpl& t = *fImpl;
  // The cheapest guess: the name that followed the last one found the time before. On a fresh
  // table this looks at slot 0, which is empty, and falls through. Although the method is const, a
  // hit moves lastSlot, so lookups change the table's state.
  if (const TDomName* n = t.TakeIfHolds(t.follower[t.lastSlot], kind, namespaceURI, qualifiedName)) return n;
  return FindElsewhere(kind, namespaceURI, qualifiedName);
}

// Tries the remaining places from cheap to dear: the earlier follower, the two slots of the name's
// pair, then the full map. A record found in the map is put into the pair, so the next lookup can
// stop sooner.
const TDomName* TDomNameTable::FindElsewhere(TKind kind, StringView namespaceURI, StringView qualifiedName) const {
  TImpl& t = *fImpl;
  if (const TDomName* n = t.TakeIfHolds(t.earlierFollower[t.lastSlot], kind, namespaceURI, qualifiedName))
    return n;
  const size_t pair = TImpl::RecentPair(kind, namespaceURI, qualifiedName);
  uint8_t slot = static_cast<uint8_t>(pair);
  if (!TImpl::Holds(t.recent[slot], kind, namespaceURI, qualifiedName)) {
    ++slot;
    if (!TImpl::Holds(t.recent[slot], kind, namespaceURI, qualifiedName)) {
      auto it = t.names.find(TImpl::TKey{kind, namespaceURI, qualifiedName});
      // An unknown name is not added here; the caller builds and checks the record, then hands it
      // to Add. The slots and followers stay as they were.
      if (it == t.names.end()) return nullptr;
      slot = t.SlotToFill(pair);
      t.recent[slot] = {it->second.get(), kind};
    }
  }
  // Reached from the pair or the map. The slot becomes the newest follower of the last one, and
  // the former newest moves to second place; this must happen before lastSlot moves on, because
  // lastSlot says whose followers are being updated.
  t.Used(slot);
  t.earlierFollower[t.lastSlot] = t.follower[t.lastSlot];
  t.follower[t.lastSlot] = slot;
  t.lastSlot = slot;
  return t.recent[slot].name;
}

const TDomName* TDomNameTable::Add(TKind kind, std::unique_ptr<TDomName> name) {
  // Taken before the pointer is moved into the map. The key's views stay valid through the move,
  // since the record and its strings remain where they are on the heap. When the name exists
  // already, r is dead after the call and must not be used.
  const TDomName* r = name.get();
  // A name the table has already keeps its record (the one given is dropped).
  auto [at, added] = fImpl->names.emplace(TImpl::TKey{kind, r->namespaceURI, r->nodeName}, std::move(name));
  if (!added) return at->second.get();
  TImpl& t = *fImpl;
  // A new name is about to be used again, so it goes straight into its pair. It gets no place
  // among the followers yet: that comes with the first lookup that finds it through FindElsewhere.
  const uint8_t slot = t.SlotToFill(TImpl::RecentPair(kind, r->namespaceURI, r->nodeName));
  t.recent[slot] = {r, kind};
  t.Used(slot);
  return r;
}

// A name record for a new node: the document's shared one, or one of the node's own
// (owned here until the node takes it).
struct TDomNameRef {
  // Carries the document along with the name, so that the node constructors need not cast the
  // owner a second time. The name is set in either case, while own is filled just when there is no
  // document to share a record.
  TDomCustomDocument* document = nullptr;
  const TDomName* name = nullptr;
  std::unique_ptr<TDomName> own;
};

namespace {
// The record of (kind, namespace name, qualified name) in the owner's document, made
// by make (which checks the name and raises) when the document has none yet; a node
// without a document gets its own record. A name found in the table passed the same
// checks when it was added.
template <class Make>
TDomNameRef InternName(TCustomOwnedObject* owner, TDomNameTable::TKind kind, const String& namespaceURI,
                       const String& qualifiedName, Make make) {
  TDomNameRef r;
  r.document = DomDocumentCast(owner);
  TDomNameTable* table = r.document ? &r.document->NameTable() : nullptr;
  // A hit skips make and with it the whole name check, which is what makes repeated names cheap.
  if (table && (r.name = table->Find(kind, namespaceURI, qualifiedName))) return r;
  // May raise for a bad name. Nothing has entered the table by then, so a refused name leaves no
  // trace.
  std::unique_ptr<TDomName> made = make();
  if (table) {
    r.name = table->Add(kind, std::move(made));
  } else {
    r.name = made.get();
    r.own = std::move(made);
  }
  return r;
}

// Fills in the node name alone. The local name, prefix and namespace name stay empty, which is why
// nodes of the plain kind must not be treated as if they had a local part.
std::unique_ptr<TDomName> PlainName(const String& name) {
  CheckXmlName(name);
  auto r = std::make_unique<TDomName>();
  r->nodeName = name;
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------
// TDomCustomNode

void TDomCustomNode::RaiseTreeError(TOwnedTreeError kind) {
  // Translates the failures of the owned-tree base class into the DOM exceptions callers expect.
  // The throw after the switch covers a value outside the cases, so the function does not return.
  switch (kind) {
    case TOwnedTreeError::oteHierarchyRequest: throw EHierarchy_Request_Err(u"EHierarchy request error.");
    case TOwnedTreeError::oteNoModificationAllowed: throw ENo_Modification_Allowed_Err(u"No modification allowed.");
    case TOwnedTreeError::oteNotAssigned: throw ENot_Supported_Err(u"Node not specified.");
    case TOwnedTreeError::oteNotFound: throw ENot_Found_Err(u"Node not found.");
    case TOwnedTreeError::oteWrongOwner: throw EWrong_Document_Err(u"Wrong document.");
  }
  throw EDomException(u"EDomException");
}

// ---------------------------------------------------------------------------
// TDomNode: construction, values, mutation

TDomCustomDocument* DomDocumentCast(TCustomOwnedObject* aObject) {
  if (!aObject) return nullptr;
  // Comparing the exact type settles the two common document classes without the dearer
  // dynamic_cast. Classes derived from them, such as TDomDocumentXPath, take the last line.
  const std::type_info& t = typeid(*aObject);
  if (t == typeid(TDomDocument)) return static_cast<TDomDocument*>(aObject);
  if (t == typeid(TDomDocumentNS)) return static_cast<TDomDocumentNS*>(aObject);
  return dynamic_cast<TDomCustomDocument*>(aObject);
}

TDomNode::TDomNode(TCustomOwnedObject* aOwner) : TDomNode(aOwner, DomDocumentCast(aOwner)) {}

TDomCustomDocument* TDomNode::OwnerDocument() const {
  // The owner document is kept in one of two places: it is the owner itself when the flag is set,
  // else it stands in the side block. Having no side block then means having no document.
  if (Flag(kOwnerIsDocument)) return static_cast<TDomCustomDocument*>(Owner());
  return HasSideBlock() ? Extra().ownerDocument : nullptr;
}

void TDomNode::Reown(TCustomOwnedObject* newOwner) {
  if (newOwner == Owner()) return;
  // The node now lives as long as its new owner: its owner document becomes the new
  // owner when that is a document, else the new owner's document (a document it left
  // may be freed before it).
  auto* newDocument = dynamic_cast<TDomCustomDocument*>(newOwner);
  bool ownerIsDocument = newDocument != nullptr;
  if (!newDocument)
    if (auto* n = dynamic_cast<TDomNode*>(newOwner)) newDocument = n->OwnerDocument();
  // A shared name record lives in the old document's table and could be freed with it, so the node
  // takes a copy first. The test needs the old owner document, hence it comes before the base
  // class changes the owner.
  if (newDocument != OwnerDocument()) TakeOwnNames();
  TDomCustomNode::Reown(newOwner);
  SetFlag(kOwnerIsDocument, ownerIsDocument);
  // The side block is made just when there is a document to remember. One that exists already is
  // written even with nullptr, or it would go on naming the old document.
  if (!ownerIsDocument && (newDocument || HasSideBlock())) Extra().ownerDocument = newDocument;
}

const TDomName* TDomNode::TakeName(TDomNameRef& aName) {
  // Ownership passes from the reference to the node, and the flag makes the node's destructor free
  // the record. A shared record sets no flag and remains the table's.
  if (aName.own) {
    aName.own.release();
    SetFlag(kOwnsName, true);
  }
  return aName.name;
}

void TDomNode::CopyOwnName(const TDomName*& aSlot) {
  if (!Flag(kOwnsName)) SetOwnName(aSlot, std::make_unique<TDomName>(*aSlot));
}

void TDomNode::SetOwnName(const TDomName*& aSlot, std::unique_ptr<TDomName> aName) {
  // Frees an owned record that is being replaced and leaves a shared one alone. Whoever builds the
  // new record from the old one has to finish copying before this call.
  FreeOwnName(aSlot);
  aSlot = aName.release();
  SetFlag(kOwnsName, true);
}

TDomNodeList* TDomNode::ChildNodes() const {
  TExtra& x = Extra();
  // The child list keeps a cursor to a child and its index, which changes to the children would
  // make stale. Watching starts with the first request, so nodes whose list nobody asked for do
  // not pay for it.
  const_cast<TDomNode*>(this)->SetWatchChildren(true);
  return &x.childNodes;
}

void TDomNode::ChildrenChanged() {
  // Without a side block no child list was handed out, so there is nothing to forget.
  if (TExtra* x = ExtraPtr()) x->childNodes.Forget();
}

TDomNode::~TDomNode() { TellDestroyed(); }

void TDomNode::TellDestroyed() {
  TRare* r = RarePtr();
  if (!r || r->userData.empty()) return;
  // Told once: the entries go with the call.
  std::vector<TUserDataEntry> entries;
  entries.swap(r->userData);
  // A handler may not throw out of a destructor; its failure is reported.
  for (auto& e : entries) {
    if (!e.handler) continue;
    try {
      // Handlers get the key and their data but no nodes: the node is already in its destructor
      // and must not be used through them.
      e.handler(OT_NODE_DESTROYED, e.key, e.data, nullptr, nullptr);
    } catch (...) {
      ReportUnraisedFailure(u"A user data handler failed while its node was freed", std::current_exception());
    }
  }
}

void TDomNode::BeforeDestruction() {
  // The document the node belongs to, not the one an override derives (an XPath
  // namespace node's element may be gone already).
  TDomCustomDocument* d =
      Flag(kOwnerIsDocument) ? static_cast<TDomCustomDocument*>(Owner()) : TDomNode::OwnerDocument();
  // The three tests keep freeing cheap in a document that nobody follows. The call comes before
  // the base class goes on with the destruction, so iterators and watchers hear of the node while
  // it is still whole.
  if (d && (d->NodeIteratorCount() || d->TreeWalkerCount() || d->HasNodeWatchers())) d->NodeFreeing(this);
  TDomCustomNode::BeforeDestruction();
}

// The owner judges the node here and not in the constructor, where virtual calls such as NodeType
// would still answer for the base class.
void TDomNode::AfterConstruction() {
  if (Flag(kOwnerIsDocument))
    static_cast<TDomCustomDocument*>(Owner())->CheckAddNode(this);
  else if (Owner())
    Owner()->CheckOwnedObject(this);
}

// The value is kept whole: appended pieces are added to it at once (the string grows
// geometrically, so many pieces cost linear time). A value that was appended to and
// not read since counts as pieces not yet joined: clearing the node drops it.
const String* TDomNode::ValuePtr() const {
  // Reading makes no storage: a kind with a value field of its own answers from it, others from
  // the rare block, and a node that has neither yields nullptr. ValueRef, used for writing,
  // creates the rare block on demand.
  if (const String* v = const_cast<TDomNode*>(this)->OwnValue()) return v;
  TRare* r = RarePtr();
  return r ? &r->value : nullptr;
}

String& TDomNode::ValueRef() {
  if (String* v = OwnValue()) return *v;
  return Rare().value;
}

String TDomNode::NodeValue() const { return NodeValueRef(); }

const String& TDomNode::NodeValueRef() const {
  static const String kNoValue;
  // Reading counts as joining the appended pieces, so the value is no longer pending and a later
  // Clear keeps it. The returned reference points into the node, or to the shared empty string
  // when no value was ever written.
  SetFlag(kValuePending, false);
  const String* v = ValuePtr();
  return v ? *v : kNoValue;
}

void TDomNode::AppendValuePiece(const String& s) { AppendValuePieceTo(ValueRef(), s); }

void TDomNode::AppendValuePieceTo(String& aValue, const String& s) {
  aValue += s;
  SetFlag(kValuePending, true);
}

void TDomNode::SetNodeValue(const String& value) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  ValueRef() = value;
  // A value set whole is not pending, whatever was appended before it, so Clear leaves it in
  // place.
  SetFlag(kValuePending, false);
}

void TDomNode::SetPrefix(const String&) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
}

void TDomNode::CheckChildTypeAllowed(TDomNode* newChild) const {
  // A null child passes and is left to the tree operation that follows.
  if (!newChild) return;
  auto check = [this](TDomNode* n) {
    if (!IsNodeTypeIn(n->NodeType(), fAllowedChildTypes))
      throw EHierarchy_Request_Err(Format(u"Nodes of type %s are not allowed as children of nodes of type %s",
                                          {n->ClassName(), ClassName()}));
  };
  // A fragment's own type has to be allowed as well as that of its children. All of them are
  // checked before the first one moves, so a fragment with one forbidden child changes neither
  // tree.
  check(newChild);
  if (newChild->NodeType() == ntDocument_Fragment_Node)
    for (TCustomOwnedNode* c : newChild->Items()) check(static_cast<TDomNode*>(c));
}

TDomNode* TDomNode::AppendChild(TDomNode* newChild) {
  CheckChildTypeAllowed(newChild);
  if (!newChild || newChild->NodeType() != ntDocument_Fragment_Node) {
    Append(newChild);
    return newChild;
  }
  // The fragment's children move one by one, the first each time, so a, b, c arrive in that order
  // and the loop ends when the fragment is empty. The fragment itself is not linked in; it is
  // returned empty.
  CheckSameOwner(newChild);
  // Into itself or below itself its children would never run out.
  CheckNoCycle(newChild);
  while (newChild->HasChildren()) Append(newChild->First());
  return newChild;
}

void TDomNode::AppendNewChild(TDomNode* aChild) {
  // Below an element of the engine's own class, for a child owned by the element's
  // document that has no parent and no children, AppendChild could only fail on the
  // child's node type or a read-only element, and tells the document of the insertion.
  TDomCustomDocument* d = Flag(kOwnerIsDocument) ? static_cast<TDomCustomDocument*>(Owner()) : nullptr;
  // Any condition the short road cannot vouch for sends the child down the usual one, which does
  // the full checks and raises the proper error. The exact type test keeps out derived elements
  // that may override AppendChild.
  if (!d || !aChild || typeid(*this) != typeid(TDomElement) || aChild->Owner() != d || aChild->Parent() ||
      aChild->HasChildren() || TCustomOwnedNode::IsReadonly()) {
    AppendChild(aChild);
    return;
  }
  const TDomNodeType t = aChild->NodeType();
  if (t == ntDocument_Fragment_Node || !IsNodeTypeIn(t, fAllowedChildTypes)) {
    AppendChild(aChild);
    return;
  }
  // The child goes in without the base class's checks, which the tests above have made needless.
  // The notification, which AfterInsert sends on the usual road, is therefore sent by hand.
  LinkLast(aChild);
  d->DoNodeInserted(aChild);
}

TDomNode* TDomNode::InsertBefore(TDomNode* newChild, TDomNode* refChild) {
  CheckChildTypeAllowed(newChild);
  if (!newChild || newChild->NodeType() != ntDocument_Fragment_Node) {
    Insert(newChild, refChild);
    return newChild;
  }
  // Each child goes in front of the same reference node, which keeps their order: a and b put
  // before x give a, b, x.
  CheckSameOwner(newChild);
  CheckNoCycle(newChild);
  // The loop would insert the fragment's children before the fragment itself, which is not a child
  // of this node.
  if (newChild == refChild) RaiseTreeError(TOwnedTreeError::oteHierarchyRequest);
  while (newChild->HasChildren()) InsertBefore(newChild->FirstChild(), refChild);
  return newChild;
}

TDomNode* TDomNode::ReplaceChild(TDomNode* newChild, TDomNode* oldChild) {
  CheckChildTypeAllowed(newChild);
  if (!newChild || newChild->NodeType() != ntDocument_Fragment_Node) {
    Replace(newChild, oldChild);
    return oldChild;
  }
  CheckSameOwner(newChild);
  CheckNoCycle(newChild);
  // Checked before anything moves, so a wrong oldChild leaves the fragment whole.
  CheckIsChild(oldChild);
  // Replacing a child by an empty fragment comes down to removing it.
  if (!newChild->HasChildren()) return RemoveChild(oldChild);
  // The last child takes the old one's place and then serves as the reference for the rest. With
  // a, b, c replacing x, first c stands for x, then a and b are inserted before c, giving a, b, c.
  TDomNode* last = newChild->LastChild();
  ReplaceChild(last, oldChild);
  while (newChild->HasChildren()) InsertBefore(newChild->FirstChild(), last);
  return oldChild;
}

TDomNode* TDomNode::RemoveChild(TDomNode* oldChild) {
  Remove(oldChild);
  return oldChild;
}

void TDomNode::Clear() {
  // Example: after AppendValuePiece("ab") a Clear empties the value, but if NodeValue was read in
  // between the flag is off and "ab" stays. The children are cleared by the base class in either
  // case.
  if (Flag(kValuePending)) {
    if (const String* v = ValuePtr()) const_cast<String*>(v)->clear();
    SetFlag(kValuePending, false);
  }
  TDomCustomNode::Clear();
}

void TDomNode::AfterInsert(TCustomOwnedNode* node) {
  if (TDomCustomDocument* d = RootDocument()) d->DoNodeInserted(static_cast<TDomNode*>(node));
}

void TDomNode::BeforeClear(TCustomOwnedNode*) {
  // The node reported is the one being cleared, not the argument the hook receives.
  if (TDomCustomDocument* d = RootDocument()) d->DoNodeClearing(this);
}

void TDomNode::BeforeRemove(TCustomOwnedNode* node) {
  // Sent before the node is unlinked, so a handler still finds it in its old place.
  if (TDomCustomDocument* d = RootDocument()) d->DoNodeRemoving(static_cast<TDomNode*>(node));
}

// Marks the nodes below this one but not the node itself, whose own flag the caller decides.
void TDomNode::MarkDescendantsReadOnly() {
  // Every descendant in document order, walked without recursion (an entity's content
  // may be nested deeply).
  TDomNode* n = FirstChild();
  while (n) {
    n->SetReadOnly(true);
    if (n->HasChildNodes()) {
      n = n->FirstChild();
      continue;
    }
    while (n != this && !n->NextSibling()) n = n->ParentNode();
    // The climb stops either at a node with a next sibling or at the starting node, and the latter
    // ends the walk without straying into its siblings.
    n = n == this ? nullptr : n->NextSibling();
  }
}

TDomNode* TDomNode::CloneNode(bool deep) {
  TDomCustomDocument* d = RootDocument();
  if (!d) throw ENot_Supported_Err(kNotSupported);
  // The document makes the copy, so the document class decides how nodes are duplicated. This
  // node's handlers are told after the copy is complete, and nothing is sent when none was made.
  TDomNode* copy = d->DuplicateNode(this, deep);
  if (copy) NotifyUserDataHandlers(OT_NODE_CLONED, this, copy);
  return copy;
}

void TDomNode::NotifyUserDataHandlers(TDomOperationType operation, TDomNode* src, TDomNode* dst) {
  if (!HasUserData()) return;
  // A handler may change the entries; work on a copy.
  std::vector<TUserDataEntry> entries = Rare().userData;
  for (auto& e : entries)
    if (e.handler) e.handler(operation, e.key, e.data, src, dst);
}

TObject* TDomNode::GetUserData(const String& key) const {
  TRare* r = RarePtr();
  if (!r) return nullptr;
  for (const auto& e : r->userData)
    if (e.key == key) return e.data;
  return nullptr;
}

// Null data removes the entry. Example for one key: setting A returns nullptr, setting B then
// returns A, and setting nullptr returns B and drops the entry. The handler of a replaced or
// removed entry is not called.
TObject* TDomNode::SetUserData(const String& key, TObject* data, TDomUserDataEvent handler) {
  int index = -1;
  if (TRare* r = RarePtr())
    for (size_t i = 0; i < r->userData.size(); ++i)
      if (r->userData[i].key == key) {
        index = static_cast<int>(i);
        break;
      }
  if (data) {
    auto& entries = Rare().userData;
    if (index < 0) {
      entries.push_back({key, data, std::move(handler)});
      return nullptr;
    }
    auto& e = entries[static_cast<size_t>(index)];
    TObject* old = e.data;
    e = {key, data, std::move(handler)};
    return old;
  }
  if (index < 0) return nullptr;
  auto& entries = Rare().userData;
  TObject* old = entries[static_cast<size_t>(index)].data;
  entries.erase(entries.begin() + index);
  if (entries.empty()) entries.shrink_to_fit();
  return old;
}

// ---------------------------------------------------------------------------
// TDomNode: navigation and queries

namespace {
// Walks from start with step and returns the first element that passes the test.
template <class Step, class Test>
TDomElement* FindElement(TDomNode* start, Step step, Test test) {
  for (TDomNode* n = start; n; n = step(n))
    if (n->NodeType() == ntElement_Node && test(n)) return static_cast<TDomElement*>(n);
  return nullptr;
}
auto ByName(const String& name) {
  // Holds the name by reference, so the test must not outlive the caller's string. The finders
  // below use it within a single call.
  return [&name](TDomNode* n) { return n->NodeName() == name; };
}
auto ByNS(const String& ns, const String& local) {
  return [&ns, &local](TDomNode* n) { return n->NamespaceURI() == ns && n->LocalName() == local; };
}
const auto kNext = [](TDomNode* n) { return n->NextSibling(); };
const auto kPrev = [](TDomNode* n) { return n->PreviousSibling(); };
const auto kUp = [](TDomNode* n) { return n->ParentNode(); };
}  // namespace

namespace {
const auto kAny = [](TDomNode*) { return true; };
}  // namespace

TDomNode* TDomNode::FindFirstChildElement() const { return FindElement(FirstChild(), kNext, kAny); }
TDomNode* TDomNode::FindLastChildElement() const { return FindElement(LastChild(), kPrev, kAny); }
TDomNode* TDomNode::FindNextSiblingElement() const { return FindElement(NextSibling(), kNext, kAny); }
TDomNode* TDomNode::FindPreviousSiblingElement() const { return FindElement(PreviousSibling(), kPrev, kAny); }
TDomNode* TDomNode::FindParentElement() const { return FindElement(ParentNode(), kUp, kAny); }

TDomElement* TDomNode::GetFirstChildElement(const String& name) const {
  return FindElement(FirstChild(), kNext, ByName(name));
}
TDomElement* TDomNode::GetFirstChildElementNS(const String& ns, const String& local) const {
  return FindElement(FirstChild(), kNext, ByNS(ns, local));
}
TDomElement* TDomNode::GetLastChildElement(const String& name) const {
  return FindElement(LastChild(), kPrev, ByName(name));
}
TDomElement* TDomNode::GetLastChildElementNS(const String& ns, const String& local) const {
  return FindElement(LastChild(), kPrev, ByNS(ns, local));
}
TDomElement* TDomNode::GetNextSiblingElement(const String& name) const {
  return FindElement(NextSibling(), kNext, ByName(name));
}
TDomElement* TDomNode::GetNextSiblingElementNS(const String& ns, const String& local) const {
  return FindElement(NextSibling(), kNext, ByNS(ns, local));
}
TDomElement* TDomNode::GetPreviousSiblingElement(const String& name) const {
  return FindElement(PreviousSibling(), kPrev, ByName(name));
}
TDomElement* TDomNode::GetPreviousSiblingElementNS(const String& ns, const String& local) const {
  return FindElement(PreviousSibling(), kPrev, ByNS(ns, local));
}
TDomElement* TDomNode::GetParentElement(const String& name) const {
  return FindElement(ParentNode(), kUp, ByName(name));
}
TDomElement* TDomNode::GetParentElementNS(const String& ns, const String& local) const {
  return FindElement(ParentNode(), kUp, ByNS(ns, local));
}

bool TDomNode::HasAttributes() const {
  TDomNamedNodeMap* a = Attributes();
  return a && a->Length() > 0;
}

String TDomNode::LookupNamespaceURI(const String& prefix) const {
  // The two prefixes that the XML namespace rules bind for good. Any other prefix is unknown at
  // this level and gives an empty string; elements override this to search their declarations
  // first.
  if (prefix == u"xml") return XML_NAMESPACE_URI;
  if (prefix == u"xmlns") return XMLNS_NAMESPACE_URI;
  return {};
}

bool TDomNode::HasNamespaceURI(const String& prefix) const { return prefix == u"xml" || prefix == u"xmlns"; }

namespace {
// Normalizes the subtree below Top with a stack of its own (trees may be nested
// deeper than the call stack reaches): an element walks its children from the last to
// the first, a text child whose right neighbour is text takes the neighbour's data and
// the neighbour is freed; every other node walks its children in order; each child
// that has children is normalized in turn.
void NormalizeSubtree(TDomNode* top) {
  // One open node: its children are being walked, next is the child to visit and right the one
  // visited before it. For an element that is the right-hand neighbour, since it is walked
  // backwards.
  struct TFrame {
    TDomNode* node;
    TDomNode* next;
    TDomNode* right;
  };
  std::vector<TFrame> stack;
  auto open = [&](TDomNode* n) {
    bool element = n->NodeType() == ntElement_Node;
    // An element starts at its last child so that runs of text fold to the left; for other nodes,
    // whose texts are not merged, the direction has no such purpose.
    stack.push_back({n, element ? n->LastChild() : n->FirstChild(), nullptr});
  };
  open(top);
  while (!stack.empty()) {
    TFrame& f = stack.back();
    TDomNode* c = f.next;
    if (!c) {
      stack.pop_back();
      continue;
    }
    if (f.node->NodeType() != ntElement_Node) {
      f.next = c->NextSibling();
    } else {
      // The next step is read before anything is freed. Example: texts "a", "b", "c" are met from
      // the right; "b" takes "c" and becomes "bc", then "a" takes that and becomes "abc", each
      // donor being freed. CDATA sections have a node type of their own and are not merged.
      f.next = c->PreviousSibling();
      if (IsText(c) && IsText(f.right)) {
        auto* t = static_cast<TDomText*>(c);
        auto* r = static_cast<TDomText*>(f.right);
        t->AppendData(r->Data());
        // The mark survives the merge: one part made from a character reference marks the whole.
        if (r->CharRefGenerated()) t->SetCharRefGenerated(true);
        TObject::Free(r);
        f.right = c;
        continue;
      }
      f.right = c;
    }
    if (c->HasChildNodes()) open(c);  // f is not used after this
  }
}
}  // namespace

void TDomNode::Normalize() { NormalizeSubtree(this); }

TDomNode* TDomNode::PreviousInDocumentOrder() const {
  // The node just before this one is the deepest last descendant of the previous sibling or, for a
  // first child, the parent. The top of a tree has none and gives nullptr.
  TDomNode* p = static_cast<TDomNode*>(Previous());
  if (!p) return ParentNode();
  while (p->HasChildren()) p = p->LastChild();
  return p;
}

// Counts the steps back in document order to the enclosing document or fragment and adds that
// node's own index, 0 for a document. In a document whose root element holds a and b, b passes a,
// the root and the document and gets 3. A tree under neither gives -1, and a negative answer from
// the container is passed on unchanged.
int TDomNode::AbsoluteIndex() const {
  int steps = 0;
  const TDomNode* n = this;
  for (;;) {
    TDomNode* p = n->PreviousInDocumentOrder();
    if (!p) return -1;
    ++steps;
    TDomNodeType t = p->NodeType();
    if (t == ntDocument_Node || t == ntDocument_Fragment_Node) {
      int r = p->AbsoluteIndex();
      return r < 0 ? r : r + steps;
    }
    n = p;
  }
}

// The depth below the document, which is level 0: the root element gets 1, its children 2. In a
// tree with no document or fragment at its top, the topmost node gets -1 and its children 0.
int TDomNode::Level() const {
  int steps = 0;
  for (const TDomNode* n = this; TDomNode* p = n->ParentNode(); n = p) {
    ++steps;
    TDomNodeType t = p->NodeType();
    if (t == ntDocument_Node || t == ntDocument_Fragment_Node) return p->Level() + steps;
  }
  return steps - 1;
}

TDomDocumentPosition TDomNode::CompareDocumentPosition(TDomNode* other) const {
  if (!other) throw ENot_Supported_Err(kNotSupported);
  if (other == this) return Document_Position_Equivalent | Document_Position_Same_Node;
  // Both nodes climb to their common ancestor; A and B are the nodes just below it on
  // each side (none where a node is the common ancestor itself).
  auto depth = [](const TDomNode* n, const TDomNode*& root) {
    size_t d = 0;
    for (; n; n = n->PositionParent()) {
      root = n;
      ++d;
    }
    return d;
  };
  const TDomNode* rootA = nullptr;
  const TDomNode* rootB = nullptr;
  size_t da = depth(this, rootA), db = depth(other, rootB);
  if (rootA != rootB) return Document_Position_Disconnected;
  const TDomNode* x = this;
  const TDomNode* y = other;
  const TDomNode* A = nullptr;
  const TDomNode* B = nullptr;
  // The deeper side climbs first until both stand at the same depth. With this three nodes deep
  // and other at the root, A ends as the root's child, B stays null, and the result says that
  // other contains this node.
  for (; da > db; --da) A = std::exchange(x, x->PositionParent());
  for (; db > da; --db) B = std::exchange(y, y->PositionParent());
  while (x != y) {
    A = std::exchange(x, x->PositionParent());
    B = std::exchange(y, y->PositionParent());
  }
  // A side that never moved is the common ancestor itself. The result tells where other stands as
  // seen from this node.
  if (!B) return Document_Position_Contains | Document_Position_Preceding;
  if (!A) return Document_Position_Contained_By | Document_Position_Following;
  auto is = [](const TDomNode* n, TDomNodeType t) { return n->NodeType() == t; };
  // Under one element, namespace nodes come first, then attributes, then children. Testing for
  // namespace nodes before attributes is what yields that order. Two nodes of the same kind among
  // the first two groups have no order and count as equivalent.
  if (is(A, ntXPath_Namespace_Node))
    return is(B, ntXPath_Namespace_Node) ? Document_Position_Equivalent : Document_Position_Following;
  if (is(B, ntXPath_Namespace_Node)) return Document_Position_Preceding;
  if (is(A, ntAttribute_Node))
    return is(B, ntAttribute_Node) ? Document_Position_Equivalent : Document_Position_Following;
  if (is(B, ntAttribute_Node)) return Document_Position_Preceding;
  // Two children of the common node: walk outwards from A in both directions, so
  // near siblings (as in XPath's merges of adjacent nodes) cost little.
  const TCustomOwnedNode* fwd = A->Next();
  // B is a sibling of A and is looked for on both sides at once, so the cost depends on the
  // distance between them and not on the length of the child list.
  const TCustomOwnedNode* back = A->Previous();
  while (fwd || back) {
    if (fwd == B) return Document_Position_Following;
    if (back == B) return Document_Position_Preceding;
    if (fwd) fwd = fwd->Next();
    if (back) back = back->Previous();
  }
  return Document_Position_Disconnected;
}

String TDomNode::TextContent() const {
  auto isContainer = [](TDomNodeType t) {
    return t == ntElement_Node || t == ntEntity_Reference_Node || t == ntDocument_Fragment_Node;
  };
  switch (NodeType()) {
    case ntElement_Node:
    case ntEntity_Reference_Node:
    case ntDocument_Fragment_Node: {
      // The texts of the descendants in document order, walked without recursion;
      // comments and processing instructions are left out.
      String r;
      const TDomNode* n = FirstChild();
      while (n) {
        TDomNodeType t = n->NodeType();
        if (t == ntText_Node || t == ntCDATA_Section_Node) r += n->NodeValue();
        // Entity references are entered like elements, so replacement text counts. Children of any
        // other kind of node are not looked at.
        if (isContainer(t) && n->HasChildNodes()) {
          n = n->FirstChild();
          continue;
        }
        while (n != this && !n->NextSibling()) n = n->ParentNode();
        n = n == this ? nullptr : n->NextSibling();
      }
      return r;
    }
    case ntAttribute_Node:
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntProcessing_Instruction_Node:
    case ntComment_Node: return NodeValue();
    // Documents and the remaining kinds have no text content and give an empty string.
    default: return {};
  }
}

String TDomNode::XPathStringValue() const {
  switch (NodeType()) {
    case ntElement_Node: return TextContent();
    case ntAttribute_Node:
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntProcessing_Instruction_Node:
    case ntComment_Node: return NodeValue();
    case ntDocument_Node: {
      // A document's string value is taken from its first element child alone, as top-level
      // comments and processing instructions add nothing. A document without an element gives an
      // empty string.
      TDomNode* e = FindFirstChildElement();
      return e ? e->TextContent() : String();
    }
    case ntXPath_Namespace_Node: return NamespaceURI();
    default: return {};
  }
}

namespace {
// The xml:base or xml:lang attribute of an element, looked up by its flavour.
TDomAttr* XmlAttribute(const TDomElement* e, const String& local) {
  // The two lookups are not interchangeable: each raises the namespace error on an element of the
  // other flavour, so the flavour has to be asked first.
  if (e->IsNamespaceNode()) return e->GetAttributeNodeNS(XML_NAMESPACE_URI, local);
  return e->GetAttributeNode(u"xml:" + local);
}
bool IsXmlBaseAttr(const TDomAttr* a) {
  return (a->NamespaceURI() == XML_NAMESPACE_URI && a->LocalName() == u"base") ||
         (a->NamespaceURI().empty() && a->NodeName() == u"xml:base");
}
}  // namespace

String TDomNode::BaseUri() const {
  // Climbs to the nearest absolute base (an xml:base with a scheme, or what a node of
  // another kind answers), keeping the relative xml:base values met on the way, which
  // are then resolved from the top down. A loop, not recursion: trees may be deep.
  std::vector<String> relative;
  String base;
  const TDomNode* n = this;
  while (n) {
    const TDomNode* up = nullptr;
    switch (n->NodeType()) {
      case ntElement_Node:
        if (TDomAttr* a = XmlAttribute(static_cast<const TDomElement*>(n), u"base")) {
          String v = a->Value();
          // An absolute value ends the climb, because nothing further up can change it: up stays
          // null and the loop stops.
          if (UriHasScheme(v)) {
            base = v;
            break;
          }
          relative.push_back(v);
        }
        up = n->ParentNode();
        break;
      case ntAttribute_Node: {
        auto* a = static_cast<const TDomAttr*>(n);
        TDomElement* e = a->OwnerElement();
        // An xml:base attribute is itself resolved against the base of the element's parent, since
        // its value cannot be relative to itself. Other attributes share the base of their
        // element.
        if (e) up = IsXmlBaseAttr(a) ? e->ParentNode() : e;
        break;
      }
      case ntText_Node:
      case ntCDATA_Section_Node:
      case ntEntity_Reference_Node:
      case ntProcessing_Instruction_Node:
      case ntComment_Node:
      case ntDocument_Type_Decl_Node: up = n->ParentNode(); break;
      default:
        // The guard matters where this very method answers for the starting node: asking it again
        // would recurse without end.
        if (n != this) base = n->BaseUri();  // a document answers by its own rule
        break;
    }
    n = up;
  }
  // The list runs from the innermost value outwards, so it is applied in reverse. An inner "y/"
  // within an outer "x/" was stored as y/, x/; first x/ is resolved against the base, then y/
  // against that result.
  for (auto v = relative.rbegin(); v != relative.rend(); ++v) base = ResolveRelativeUri(base, *v);
  return base;
}

String TDomNode::Language() const {
  // Climbs to the nearest xml:lang; a loop, not recursion: trees may be deep.
  const TDomNode* n = this;
  while (n) {
    switch (n->NodeType()) {
      case ntElement_Node:
        // The nearest attribute decides even when its value is empty, so an inner empty xml:lang
        // hides an outer one.
        if (TDomAttr* a = XmlAttribute(static_cast<const TDomElement*>(n), u"lang")) return a->Value();
        n = n->ParentNode();
        break;
      case ntAttribute_Node: n = static_cast<const TDomAttr*>(n)->OwnerElement(); break;
      case ntXPath_Namespace_Node: n = static_cast<const TDomXPathNamespace*>(n)->OwnerElement(); break;
      case ntText_Node:
      case ntCDATA_Section_Node:
      case ntEntity_Reference_Node:
      case ntProcessing_Instruction_Node:
      case ntComment_Node: n = n->ParentNode(); break;
      default: return {};
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// Node lists

int TDomNodeList::Length() const { return fNodeList ? static_cast<int>(fNodeList->size()) : 0; }

int TDomNodeList::IndexOf(const TDomNode* node) const {
  if (!fNodeList) return -1;
  for (size_t i = 0; i < fNodeList->size(); ++i)
    if ((*fNodeList)[i] == node) return static_cast<int>(i);
  return -1;
}

TDomNode* TDomNodeList::Item(int index) const {
  if (!fNodeList || index < 0 || index >= Length()) return nullptr;
  return static_cast<TDomNode*>((*fNodeList)[static_cast<size_t>(index)]);
}

int TDomChildNodeList::Length() const { return fParent->ChildCount(); }

int TDomChildNodeList::IndexOf(const TDomNode* node) const {
  // Compares addresses only, as the list of any other kind does.
  int i = 0;
  for (TCustomOwnedNode* c : fParent->Items()) {
    if (c == node) return i;
    ++i;
  }
  return -1;
}

TDomNode* TDomChildNodeList::Item(int index) const {
  int count = fParent->ChildCount();
  if (index < 0 || index >= count) return nullptr;
  // Start from the nearest known place: the first child, the last or the cursor.
  TCustomOwnedNode* c = fParent->First();
  int i = 0;
  if (count - 1 - index < index) {
    c = fParent->Last();
    i = count - 1;
  }
  // Example: with 100 children and the cursor at 40, item 42 would be 42 steps from the first
  // child and 57 from the last, but is 2 from the cursor. Reading the items in order thus costs
  // one step each.
  if (fCursor && std::abs(index - fCursorIndex) < std::abs(index - i)) {
    c = fCursor;
    i = fCursorIndex;
  }
  for (; i < index; ++i) c = c->Next();
  for (; i > index; --i) c = c->Previous();
  // Remembered for the next call. The pointer and the index must change together, and both go
  // stale when the children change.
  fCursor = c;
  fCursorIndex = index;
  return static_cast<TDomNode*>(c);
}

TDomElementsNodeList::TDomElementsNodeList(const String& queryName, TDomNode* startElement)
    : TDomNodeList(nullptr), fQueryName(queryName), fStartElement(startElement) {}

bool TDomElementsNodeList::Matches(const TDomNode* node) const {
  return fQueryName == u"*" || node->NodeName() == fQueryName;
}

template <class F>
void TDomElementsNodeList::Walk(F visit) const {
  // Visits the matching elements below the start element in document order, without the start
  // element itself. The visitor returns false to stop early.
  if (!fStartElement) return;
  TCustomOwnedNode* start = fStartElement;
  TCustomOwnedNode* n = start->First();
  while (n) {
    auto* d = static_cast<TDomNode*>(n);
    if (d->NodeType() == ntElement_Node && Matches(d) && !visit(d)) return;
    if (n->HasChildren()) {
      n = n->First();
      continue;
    }
    while (n != start && !n->Next()) n = n->Parent();
    if (n == start) return;
    n = n->Next();
  }
}

// The list stores no nodes and no count: every call walks the tree as it stands, so results follow
// later changes. A loop over Length and Item therefore repeats the walk each time.
int TDomElementsNodeList::Length() const {
  int count = 0;
  Walk([&](TDomNode*) {
    ++count;
    return true;
  });
  return count;
}

TDomNode* TDomElementsNodeList::Item(int index) const {
  if (index < 0) return nullptr;
  TDomNode* found = nullptr;
  int i = 0;
  Walk([&](TDomNode* n) {
    if (i++ == index) {
      found = n;
      return false;
    }
    return true;
  });
  return found;
}

int TDomElementsNodeList::IndexOf(const TDomNode* node) const {
  if (!node || node->NodeType() != ntElement_Node) return -1;
  int i = 0, r = -1;
  Walk([&](TDomNode* n) {
    if (n == node) {
      r = i;
      return false;
    }
    ++i;
    return true;
  });
  return r;
}

TDomElementsNodeListNS::TDomElementsNodeListNS(const String& queryNamespaceURI, const String& queryLocalName,
                                               TDomNode* startElement)
    : TDomElementsNodeList(String(), startElement),
      fQueryNamespaceURI(queryNamespaceURI),
      fQueryLocalName(queryLocalName) {}

bool TDomElementsNodeListNS::Matches(const TDomNode* node) const {
  // Either part may be "*". The base class does the walking and calls this test, so the two kinds
  // of list differ in nothing but the match.
  return (fQueryNamespaceURI == u"*" || node->NamespaceURI() == fQueryNamespaceURI) &&
         (fQueryLocalName == u"*" || node->LocalName() == fQueryLocalName);
}

// ---------------------------------------------------------------------------
// Named node maps

struct TDomNamedNodeMap::TNameIndex {
  struct TKey {
    String first, second;
  };
  // The same key as views, so that a lookup need not copy two strings; the transparent hash and
  // comparison let the map accept it in place of a TKey.
  struct TKeyView {
    StringView first, second;
  };
  struct THash {
    using is_transparent = void;
    size_t operator()(const TKeyView& k) const {
      std::hash<StringView> h;
      return h(k.first) * 31 + h(k.second);
    }
    // Has to go through the view form: both key types must hash alike or a lookup by view would
    // miss stored entries.
    size_t operator()(const TKey& k) const { return (*this)(TKeyView{k.first, k.second}); }
  };
  struct TEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return StringView(a.first) == StringView(b.first) && StringView(a.second) == StringView(b.second);
    }
  };
  // Items of one key with their list order (items are only ever appended, so the
  // order of addition is the list order).
  struct TEntry {
    uint64_t order;
    TDomNode* node;
  };

  explicit TNameIndex(bool aNs) : ns(aNs) {}

  void Add(TDomNode* node, uint64_t order) {
    StringView a, b;
    String h1, h2;
    // The views may point into h1 and h2, so these must live until the key has been looked up or
    // copied. In a plain map the second part is empty.
    KeyOf(node, ns, a, b, h1, h2);
    auto it = buckets.find(TKeyView{a, b});
    if (it == buckets.end()) it = buckets.emplace(TKey{String(a), String(b)}, std::vector<TEntry>()).first;
    it->second.push_back({order, node});
  }
  // The item's list order; false when the index does not hold it under its key.
  bool Remove(TDomNode* node, uint64_t& order) {
    StringView a, b;
    String h1, h2;
    KeyOf(node, ns, a, b, h1, h2);
    auto it = buckets.find(TKeyView{a, b});
    if (it == buckets.end()) return false;
    auto& entries = it->second;
    for (auto e = entries.begin(); e != entries.end(); ++e)
      if (e->node == node) {
        order = e->order;
        entries.erase(e);
        // An emptied bucket goes at once, so the number of buckets matches the keys in use.
        if (entries.empty()) buckets.erase(it);
        return true;
      }
    return false;
  }
  TDomNode* Find(StringView a, StringView b) const {
    auto it = buckets.find(TKeyView{a, b});
    if (it == buckets.end()) return nullptr;
    const TEntry* first = nullptr;
    // The earliest item wins, as in a search through the list. The entries have to be compared
    // because a renamed item joins the end of its new bucket with its old, lower order number.
    for (const TEntry& e : it->second)
      if (!first || e.order < first->order) first = &e;
    return first ? first->node : nullptr;
  }

  bool ns;
  uint64_t nextOrder = 0;
  std::unordered_map<TKey, std::vector<TEntry>, THash, TEqual> buckets;
};

TDomNamedNodeMap::TDomNamedNodeMap(TDomNode* aOwner, TDomNodeListing* nodeList,
                                   TDomWhatToShow allowedNTs, bool defaultNamespaceAware)
    : TDomNodeList(nodeList),
      fItems(nodeList),
      fAllowedNodeTypes(allowedNTs),
      fDefaultNamespaceAware(defaultNamespaceAware),
      fOwnerNode(aOwner) {}

TDomNamedNodeMap::~TDomNamedNodeMap() = default;

bool TDomNamedNodeMap::NamespaceAware() const {
  // The owner node decides how the map is keyed; the default applies just to a map without an
  // owner.
  return fOwnerNode ? fOwnerNode->IsNamespaceNode() : fDefaultNamespaceAware;
}

bool TDomNamedNodeMap::ReadOnly() const { return fOwnerNode && fOwnerNode->IsReadonly(); }

void TDomNamedNodeMap::CheckAware(bool nsOperation) const {
  if (NamespaceAware() != nsOperation) throw ENamespace_Err(kNamespaceError);
}

void TDomNamedNodeMap::CheckWritable() const {
  if (ReadOnly()) throw ENo_Modification_Allowed_Err(kNoModification);
}

void TDomNamedNodeMap::KeyOf(const TDomNode* node, bool ns, StringView& first, StringView& second, String& holder1,
                             String& holder2) {
  if (node->NodeType() == ntAttribute_Node) {
    const auto* a = static_cast<const TDomAttr*>(node);
    // An attribute's name record outlives the call, so views into it are enough and nothing is
    // copied. Other nodes return their names by value, and the caller's holders keep those alive
    // for the views.
    first = ns ? StringView(a->fName->namespaceURI) : StringView(a->fName->nodeName);
    second = ns ? StringView(a->fName->localName) : StringView();
    return;
  }
  holder1 = ns ? node->NamespaceURI() : node->NodeName();
  holder2 = ns ? node->LocalName() : String();
  first = holder1;
  second = holder2;
}

TDomNode* TDomNamedNodeMap::Find(StringView first, StringView second, bool ns) const {
  // The index is keyed one way at a time, by name or by namespace and local name; one built the
  // other way is useless here.
  if (fIndex && fIndex->ns != ns) fIndex.reset();
  // Small maps are searched in the list itself, as an index would cost more than it saves. The new
  // index is filled before it is stored, so a failure halfway leaves the map without one and not
  // with an incomplete one.
  if (!fIndex && fItems->size() >= kIndexThreshold) {
    auto index = std::make_unique<TNameIndex>(ns);
    for (TCustomOwnedNode* c : *fItems) index->Add(static_cast<TDomNode*>(c), index->nextOrder++);
    fIndex = std::move(index);
  }
  if (fIndex) return fIndex->Find(first, second);
  StringView a, b;
  String h1, h2;
  for (TCustomOwnedNode* c : *fItems) {
    auto* n = static_cast<TDomNode*>(c);
    KeyOf(n, ns, a, b, h1, h2);
    if (a == first && b == second) return n;
  }
  return nullptr;
}

TDomNode* TDomNamedNodeMap::GetNamedItem(const String& name) const {
  CheckAware(false);
  return Find(name, StringView(), false);
}

TDomNode* TDomNamedNodeMap::GetNamedItemNS(const String& namespaceURI, const String& localName) const {
  CheckAware(true);
  return Find(namespaceURI, localName, true);
}

void TDomNamedNodeMap::InternalAdd(TDomNode* node) {
  // Does no checks and does not look for an item of the same name; callers have settled both. An
  // attribute also learns its map, which is how it finds its element.
  fItems->push_back(node);
  if (auto* a = DomCast<TDomAttr>(node)) a->fOwnerMap = this;
  if (fIndex) {
    try {
      fIndex->Add(node, fIndex->nextOrder++);
    } catch (...) {
      fIndex.reset();  // only a cache: the next lookup builds it afresh
    }
  }
}

void TDomNamedNodeMap::InternalRemove(TDomNode* node) {
  // Items leave mostly from either end (freeing a document takes the newest first,
  // clearing an element the oldest), so the search runs in from both ends.
  auto& items = *fItems;
  // With a, b, c, d the order of comparison is d, a, c, b. The lo < hi test in the second
  // comparison keeps the middle item of an odd count from being looked at twice. A node that is
  // not in the list leaves it unchanged.
  for (size_t lo = 0, hi = items.size(); lo < hi;) {
    if (items[--hi] == node) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(hi));
      break;
    }
    if (lo < hi && items[lo] == node) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(lo));
      break;
    }
    ++lo;
  }
  uint64_t order;
  // An index that does not hold the item under its present name no longer mirrors the list, so it
  // is thrown away and rebuilt when needed.
  if (fIndex && !fIndex->Remove(node, order)) fIndex.reset();
  if (auto* a = DomCast<TDomAttr>(node))
    if (a->fOwnerMap == this) a->fOwnerMap = nullptr;
}

void TDomNamedNodeMap::FreeItems() {
  fIndex.reset();
  while (!fItems->empty()) {
    auto* n = static_cast<TDomNode*>(fItems->back());
    // Each item leaves the list and forgets the map before it is freed, so the attribute's
    // destructor finds no map to go back to and sends no removal event.
    fItems->pop_back();
    if (auto* a = DomCast<TDomAttr>(n)) a->fOwnerMap = nullptr;
    TObject::Free(n);
  }
}

void TDomNamedNodeMap::BeforeItemRename(TDomNode* node) {
  // Must run while the node still has its old name, since the index finds the entry by it. The
  // item's place in the list is kept in fRenameOrder for AfterItemRename, so the two calls belong
  // together around a single rename.
  if (fIndex && !fIndex->Remove(node, fRenameOrder)) fIndex.reset();
}

void TDomNamedNodeMap::AfterItemRename(TDomNode* node) {
  if (!fIndex) return;
  try {
    // Put back under the new name with the old order number, because renaming does not move the
    // item in the list.
    fIndex->Add(node, fRenameOrder);
  } catch (...) {
    fIndex.reset();
  }
}

TDomNode* TDomNamedNodeMap::SetItem(TDomNode* arg, bool ns) {
  CheckAware(ns);
  CheckWritable();
  if (!arg) throw ENot_Supported_Err(kNotSupported);
  // Nodes from another document are refused because their lifetime is not tied to the owner's. A
  // map without an owner node has nothing to compare with and skips the test.
  if (fOwnerNode && arg->RootDocument() != fOwnerNode->RootDocument())
    throw EWrong_Document_Err(u"Wrong document error.");
  if (!IsNodeTypeIn(arg->NodeType(), fAllowedNodeTypes)) throw EHierarchy_Request_Err(u"Hierarchy request error.");
  if (arg->ParentNode()) throw EInuse_Err(u"Inuse node error.");
  // An attribute has no parent node, so the test before does not catch one in use elsewhere; its
  // map pointer does. One that is already in this map gets through to the lookup.
  if (auto* a = dynamic_cast<TDomAttr*>(arg))
    if (a->OwnerMap() && a->OwnerMap() != this) throw EInuse_Err(u"Inuse attribute error.");
  TDomNode* existing = ns ? GetNamedItemNS(arg->NamespaceURI(), arg->LocalName()) : GetNamedItem(arg->NodeName());
  // Setting an item that is already in place changes nothing and returns nullptr, the same answer
  // as for a new name.
  if (existing == arg) return nullptr;
  // The replaced item is not freed but returned to the caller. The new one goes to the end of the
  // list and does not take over the old position.
  if (existing) InternalRemove(existing);
  InternalAdd(arg);
  return existing;
}

TDomNode* TDomNamedNodeMap::SetNamedItem(TDomNode* arg) { return SetItem(arg, false); }
TDomNode* TDomNamedNodeMap::SetNamedItemNS(TDomNode* arg) { return SetItem(arg, true); }

TDomNode* TDomNamedNodeMap::RemoveNamedItem(const String& name) {
  CheckAware(false);
  CheckWritable();
  TDomNode* n = GetNamedItem(name);
  if (!n) throw ENot_Found_Err(kNotFound);
  // The item leaves the map but is not freed; it is handed back to the caller.
  InternalRemove(n);
  return n;
}

TDomNode* TDomNamedNodeMap::RemoveNamedItemNS(const String& namespaceURI, const String& localName) {
  CheckAware(true);
  CheckWritable();
  TDomNode* n = GetNamedItemNS(namespaceURI, localName);
  if (!n) throw ENot_Found_Err(kNotFound);
  InternalRemove(n);
  return n;
}

TDomNode* TDomNamedNodeMap::RemoveItem(TDomNode* node) {
  CheckWritable();
  // An attribute knows its map; anything else is looked for in the list.
  auto* a = dynamic_cast<TDomAttr*>(node);
  // The stored map pointer settles it for an attribute without a search. A null node is not an
  // attribute, is not found in the list either, and so raises the not-found error.
  if (a ? a->fOwnerMap != this : IndexOf(node) < 0) throw ENot_Found_Err(kNotFound);
  InternalRemove(node);
  return node;
}

// ---------------------------------------------------------------------------
// Character data

TDomCharacterData::TDomCharacterData(TCustomOwnedObject* aOwner) : TDomNode(aOwner) { SetAllowedChildTypes(0); }

TDomCharacterData::TDomCharacterData(TDomCustomDocument* aDocument, const String& aData)
    : TDomNode(aDocument, aDocument), fValue(aData) {
  // The value is already in place from the initializer. Nobody has been told of it, which is why
  // CreateWithData sends the notification itself.
  SetAllowedChildTypes(0);
}

void TDomCharacterData::SetData(const String& value) {
  // The value is written before the document is told, so a handler reads the new text.
  // SetNodeValue alone sends no such notification.
  SetNodeValue(value);
  NotifyDataModified();
}

void TDomCharacterData::NotifyDataModified() {
  if (TDomCustomDocument* d = RootDocument()) d->DoCharacterDataModified(this);
}

String TDomCharacterData::SubstringData(int offset, int count) const {
  String d = Data();
  int len = static_cast<int>(d.size());
  if (offset < 0 || offset > len || count < 0) throw EIndex_Size_Err(u"Index size error.");
  // Example: offset 3 and count 10 on "hello" are cut to min(10, 5 - 3) = 2 and give "lo". Offset
  // 5 is still allowed and gives an empty string, 6 raises.
  return d.substr(static_cast<size_t>(offset), static_cast<size_t>(std::min(count, len - offset)));
}

void TDomCharacterData::AppendData(const String& arg) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  // Adds to the value without the change notification SetData sends. The text counts as pending
  // until it is read, as with any appended piece.
  AppendValuePieceTo(fValue, arg);
}

void TDomCharacterData::InsertData(int offset, const String& arg) { ReplaceData(offset, 0, arg); }

void TDomCharacterData::DeleteData(int offset, int count) { ReplaceData(offset, count, String()); }

// InsertData and DeleteData are special cases of this, with a count of 0 and with an empty text.
// On "hello", offset 1, count 3 and "ipp" join "h", "ipp" and "o" into "hippo".
void TDomCharacterData::ReplaceData(int offset, int count, const String& arg) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  String d = Data();
  int len = static_cast<int>(d.size());
  if (offset < 0 || offset > len || count < 0) throw EIndex_Size_Err(u"Index size error.");
  // Clamping by what is left avoids adding offset and count, a sum that could overflow for a very
  // large count.
  int n = std::min(count, len - offset);
  SetData(d.substr(0, static_cast<size_t>(offset)) + arg + d.substr(static_cast<size_t>(offset + n)));
}

TDomText::TDomText(TCustomOwnedObject* aOwner) : TDomCharacterData(aOwner) {}

TDomText* TDomText::CreateSameKind(TCustomOwnedObject* owner) const { return NxCreate<TDomText>(owner); }

TDomText* TDomText::CreateWithData(TDomCustomDocument* aDocument, const String& aData) {
  if (!aDocument) {
    TDomText* t = NxCreate<TDomText>(aDocument);
    t->SetData(aData);  // no document: nobody to tell, nothing to raise
    return t;
  }
  // SetData on a new node: the value, then its document is told.
  TDomText* t = NxCreate<TDomText>(aDocument, aData);
  try {
    aDocument->DoCharacterDataModified(t);
  } catch (...) {
    // A handler raised before the caller got the node, so it has to be freed here.
    TObject::Free(t);
    throw;
  }
  return t;
}

TDomText* TDomCDATASection::CreateSameKind(TCustomOwnedObject* owner) const {
  return NxCreate<TDomCDATASection>(owner);
}

bool TDomText::IsElementContentWhitespace() const {
  // Whether white space is element content is known from the DTD, which just the plain document
  // kind has; in any other document the answer is false.
  auto* d = dynamic_cast<TDomDocument*>(RootDocument());
  return d && d->IsWhitespaceInElementContent(this);
}

TDomText* TDomText::SplitText(int offset) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  if (offset < 0 || offset > Length()) throw EIndex_Size_Err(u"Index size error.");
  // The same kind matters: splitting a CDATA section must give another CDATA section. Splitting
  // "hello" at 2 leaves "he" here and puts "llo" into the new node.
  TDomText* rest = CreateSameKind(RootDocument());
  try {
    rest->SetData(Data().substr(static_cast<size_t>(offset)));
    rest->SetCharRefGenerated(CharRefGenerated());
    DeleteData(offset, Length() - offset);
    // The new node becomes the next sibling. Without a parent it stays outside any tree and is
    // simply returned.
    if (TDomNode* p = ParentNode()) p->InsertBefore(rest, NextSibling());
  } catch (...) {
    TObject::Free(rest);
    throw;
  }
  return rest;
}

// ---------------------------------------------------------------------------
// Attributes

TDomNode::TQNameParts TDomNode::SplitQName(const String& qualifiedName) {
  TQNameParts p;
  SplitOrRaise(qualifiedName, p.prefix, p.local);
  return p;
}

namespace {
TDomNameRef AttrName(TCustomOwnedObject* owner, const String& name) {
  return InternName(owner, TDomNameTable::nkAttr, String(), name, [&] {
    std::unique_ptr<TDomName> r = PlainName(name);
    // Whether the name declares a namespace is worked out once, when the record is made, so
    // namespace lookups need not examine attribute names again.
    if (IsXmlDefaultNamespaceDeclName(name))
      r->xmlnsDecl = NSDT_DEFAULT;
    else if (IsXmlPrefixedNamespaceDeclName(name))
      r->xmlnsDecl = NSDT_PREFIXED;
    return r;
  });
}

TDomNameRef AttrNameNS(TCustomOwnedObject* owner, const String& namespaceURI, const String& qualifiedName) {
  return InternName(owner, TDomNameTable::nkAttrNS, namespaceURI, qualifiedName, [&] {
    TDomNode::TQNameParts p = TDomNode::SplitQName(qualifiedName);
    auto r = std::make_unique<TDomName>();
    r->nodeName = qualifiedName;
    r->localName = std::move(p.local);
    r->prefix = std::move(p.prefix);
    r->namespaceURI = namespaceURI;
    // "xmlns:p" splits into the prefix xmlns and the local name p and declares p; plain "xmlns"
    // has no prefix and declares the default namespace.
    if (r->prefix == u"xmlns")
      r->xmlnsDecl = NSDT_PREFIXED;
    else if (qualifiedName == u"xmlns")
      r->xmlnsDecl = NSDT_DEFAULT;
    return r;
  });
}
}  // namespace

TDomAttr::TDomAttr(TCustomOwnedObject* aOwner, const String& name, bool spcfd)
    : TDomAttr(AttrName(aOwner, name), aOwner, spcfd) {}

TDomAttr::TDomAttr(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName, bool spcfd)
    : TDomAttr(AttrNameNS(aOwner, namespaceURI, qualifiedName), aOwner, spcfd) {
  SetIsNamespaceNode(true);
}

// TakeName sets a flag in the node, so it can run only after the TDomNode part is built; the
// initializer order provides that.
TDomAttr::TDomAttr(TDomNameRef aName, TCustomOwnedObject* aOwner, bool spcfd)
    : TDomNode(aOwner, aName.document), fName(TakeName(aName)) {
  SetAllowedChildTypes(0);
  SetFlag(kSpecified, spcfd);
}

// The name must come from this document's own table: the node does not mark it as owned, and so
// will not free it.
TDomAttr::TDomAttr(const TDomName* aName, TDomCustomDocument* aDocument, bool spcfd, const String& aValue)
    : TDomNode(aDocument, aDocument), fName(aName), fValue(aValue) {
  SetAllowedChildTypes(0);
  SetFlag(kSpecified, spcfd);
}

void TDomAttr::TakeOwnNames() { CopyOwnName(fName); }

TDomAttr* TDomAttr::Create(TCustomOwnedObject* aOwner, const String& name, bool spcfd) {
  return NxCreate<TDomAttr>(aOwner, name, spcfd);
}

TDomAttr* TDomAttr::CreateNS(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName,
                             bool spcfd) {
  return NxCreate<TDomAttr>(aOwner, namespaceURI, qualifiedName, spcfd);
}

namespace {
// True while the node's whole document is being freed: then nobody hears of changes,
// and a node only has to leave the lists of nodes that outlive it.
bool DocumentGoing(const TDomNode* node) {
  TDomCustomDocument* d = node->OwnerDocument();
  return d && d->IsDestroying();
}
}  // namespace

TDomAttr::~TDomAttr() {
  if (!fOwnerMap || DocumentGoing(this)) {
    // nothing to tell: the map below forgets the attribute
  } else if (TDomElement* e = OwnerElement()) {
    // A read-only element would refuse the removal, yet the attribute is going in any case. The
    // flag is lifted for the call and then put back, also when the removal raised.
    bool wasReadOnly = e->IsReadonly();
    e->SetReadOnly(false);
    try {
      e->RemoveAttributeNode(this);
    } catch (...) {
      // Not in the element's list: the owner map below still forgets it.
    }
    e->SetReadOnly(wasReadOnly);
  }
  // After a successful removal the map pointer is already null and this does nothing. It does the
  // work when the document is being freed, when the map's owner is no element, or when the removal
  // failed.
  if (fOwnerMap) fOwnerMap->InternalRemove(this);
  // Has to come last, since leaving the map reads the name to find the index entry.
  FreeOwnName(fName);
}

TDomElement* TDomAttr::OwnerElement() const {
  // A map may also belong to a node of another kind or to none; then the attribute has no owner
  // element.
  return fOwnerMap ? dynamic_cast<TDomElement*>(fOwnerMap->OwnerNode()) : nullptr;
}

// An attribute has no parent in the tree, but for comparing positions it counts as standing below
// its element.
TDomNode* TDomAttr::PositionParent() const { return OwnerElement(); }

void TDomAttr::NotifyAttrModified(TDomAttrChange attrChange) {
  // The element is reported as the modified node and the attribute as the related one. An
  // attribute outside any element tells nobody, which lets new attributes get their value
  // silently.
  if (TDomElement* e = OwnerElement()) e->NotifyAttrModified(e, attrChange, this);
}

void TDomAttr::SetNodeValue(const String& value) {
  TDomNode::SetNodeValue(value);
  NotifyAttrModified(AC_MODIFICATION);
}

void TDomAttr::SetPrefix(const String& value) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  // An attribute of the plain kind has no prefix and no local part: its name is all it
  // has, and no prefix may take it away.
  if (!IsNamespaceNode()) {
    if (value.empty()) return;
    throw ENamespace_Err(kNamespaceError);
  }
  if (value.empty()) {
    // Without a prefix the local name is the whole name: "x:href" becomes "href".
    Rename(String(), fName->localName);
    return;
  }
  // The order of the two tests picks the error: "1a" is no name and raises the character error,
  // "a:b" is a name but holds a colon and raises the namespace error.
  if (!IsXmlName(value)) throw EInvalid_Character_Err(kInvalidCharacter);
  if (!IsXmlNCName(value)) throw ENamespace_Err(kNamespaceError);
  Rename(value, value + u":" + fName->localName);
}

void TDomAttr::Rename(String prefix, String nodeName) {
  // A renamed node has a record of its own.
  auto renamed = std::make_unique<TDomName>(*fName);
  renamed->prefix = std::move(prefix);
  renamed->nodeName = std::move(nodeName);
  // The map looks attributes up by name: it is told before and after.
  if (fOwnerMap) fOwnerMap->BeforeItemRename(this);
  SetOwnName(fName, std::move(renamed));
  if (fOwnerMap) fOwnerMap->AfterItemRename(this);
}

String TDomAttr::LookupNamespaceURI(const String& prefix) const {
  // The default namespace does not apply to attributes, so no prefix means no namespace and the
  // element is not asked.
  if (prefix.empty()) return {};
  if (TDomElement* e = OwnerElement()) return e->LookupNamespaceURI(prefix);
  return TDomNode::LookupNamespaceURI(prefix);
}

TXmlDataType TDomAttr::DataType() const {
  TDomCustomDocument* d = RootDocument();
  TDomElement* e = OwnerElement();
  // Without a document or an element there is no declaration to look up, and the attribute counts
  // as a plain string.
  if (!d || !e) return AS_STRING_DATATYPE;
  return d->GetAttrDataType(e->TagNameRef(), fName->nodeName);
}

String TDomAttr::NamespaceName() const {
  try {
    return ResolveReferences(NodeValue());
  } catch (const EConvertError&) {
    // A value whose references cannot be resolved is used as it is written, so a namespace lookup
    // does not fail because of it.
    return NodeValue();
  }
}

String TDomAttr::Value() const {
  String normalized;
  TXmlErrorType error = ET_NONE;
  if (TDomCustomDocument* d = RootDocument())
    d->NormalizeAttrValue(NodeValue(), DataType(), normalized, error);
  else
    TDomCustomDocument::NormalizeAttrValueWithoutDtd(NodeValue(), normalized, error);
  // Warnings let the normalized value through; any other error raises, so a caller never receives
  // a half-normalized text.
  if (!IsXmlWarningKind(error)) throw EConvertError(u"Attribute value normalization failed.");
  return normalized;
}

// ---------------------------------------------------------------------------
// Elements

namespace {
TDomNode::TQNameParts CheckElementNS(const String& namespaceURI, const String& qualifiedName) {
  TDomNode::TQNameParts p = TDomNode::SplitQName(qualifiedName);
  // Elements may use neither the prefix xmlns nor its namespace, and a prefix needs a namespace
  // name.
  if (p.prefix == u"xmlns" || namespaceURI == XMLNS_NAMESPACE_URI) throw ENamespace_Err(kNamespaceError);
  if (namespaceURI.empty() && !p.prefix.empty()) throw ENamespace_Err(kNamespaceError);
  // The prefix xml and the XML namespace belong together: one without the other raises, whichever
  // of them is missing.
  if ((p.prefix == u"xml") != (namespaceURI == XML_NAMESPACE_URI)) throw ENamespace_Err(kNamespaceError);
  return p;
}
}  // namespace

namespace {
TDomNameRef ElementName(TCustomOwnedObject* owner, const String& tagName) {
  return InternName(owner, TDomNameTable::nkElement, String(), tagName, [&] { return PlainName(tagName); });
}

TDomNameRef ElementNameNS(TCustomOwnedObject* owner, const String& namespaceURI, const String& qualifiedName) {
  return InternName(owner, TDomNameTable::nkElementNS, namespaceURI, qualifiedName, [&] {
    TDomNode::TQNameParts p = CheckElementNS(namespaceURI, qualifiedName);
    auto r = std::make_unique<TDomName>();
    r->nodeName = qualifiedName;
    r->localName = std::move(p.local);
    r->prefix = std::move(p.prefix);
    r->namespaceURI = namespaceURI;
    return r;
  });
}
}  // namespace

TDomElement::TDomElement(TCustomOwnedObject* aOwner, const String& tagName)
    : TDomElement(ElementName(aOwner, tagName), aOwner, false) {}

TDomElement::TDomElement(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName)
    : TDomElement(ElementNameNS(aOwner, namespaceURI, qualifiedName), aOwner, true) {}

TDomElement::TDomElement(TDomNameRef aName, TCustomOwnedObject* aOwner, bool namespaceAware)
    : TDomNode(aOwner, aName.document), fName(TakeName(aName)) {
  SetKind(namespaceAware);
}

TDomElement::TDomElement(const TDomName* aName, TDomCustomDocument* aDocument, bool namespaceAware)
    : TDomNode(aDocument, aDocument), fName(aName) {
  SetKind(namespaceAware);
}

void TDomElement::SetKind(bool namespaceAware) {
  SetIsNamespaceNode(namespaceAware);
  // Kept apart from the node's own flavour because TMore reads it when the attribute map is made,
  // which may be much later or not at all.
  SetFlag(kDefaultNamespaceAware, namespaceAware);
  SetAllowedChildTypes(0x02FA);
}

void TDomElement::TakeOwnNames() { CopyOwnName(fName); }

// The map holds a pointer to the listing beside it, so a TMore must not be moved once built; the
// element keeps it behind a pointer.
TDomElement::TMore::TMore(TDomElement* aOwner)
    : attributeList(aOwner, &attributeListing, ShowNodeType(ntAttribute_Node), aOwner->Flag(kDefaultNamespaceAware)) {
  attributeListing.reserve(4);  // an element that has one attribute mostly has a few
}

TDomElement::TMore& TDomElement::More() const {
  // Elements without attributes or tag-name lists never pay for this block. Attributes() creates
  // it, so code that just wants to look should use HasAttributes or AttributeListing, which leave
  // it unmade.
  if (!fMore) fMore = std::make_unique<TMore>(const_cast<TDomElement*>(this));
  return *fMore;
}

TDomElement::TElementLists& TDomElement::Lists() {
  TMore& m = More();
  if (!m.lists) m.lists = std::make_unique<TElementLists>();
  return *m.lists;
}

TDomNamedNodeMap* TDomElement::Attributes() const { return &More().attributeList; }

bool TDomElement::HasAttributes() const { return fMore && !fMore->attributeListing.empty(); }

const TDomNodeListing* TDomElement::AttributeListing() const {
  return fMore ? &fMore->attributeListing : nullptr;
}

TDomAttr* TDomElement::FindAttribute(const String& first, const String& second, bool ns) const {
  if (!fMore) {
    // No map yet, so no attribute; the map's namespace check still applies.
    if (IsNamespaceNode() != ns) throw ENamespace_Err(kNamespaceError);
    return nullptr;
  }
  TDomNamedNodeMap* m = &fMore->attributeList;
  return static_cast<TDomAttr*>(ns ? m->GetNamedItemNS(first, second) : m->GetNamedItem(first));
}

TDomElement* TDomElement::CreateInDocument(TDomCustomDocument* aDocument, bool ns, const String& namespaceURI,
                                          const String& qualifiedName) {
  const TDomName* name =
      aDocument ? aDocument->NameTable().Find(ns ? TDomNameTable::nkElementNS : TDomNameTable::nkElement,
                                              ns ? StringView(namespaceURI) : StringView(), qualifiedName)
                : nullptr;
  // A new name is checked and added on the usual road.
  if (!name) return ns ? CreateNS(aDocument, namespaceURI, qualifiedName) : Create(aDocument, qualifiedName);
  // The name was found in the document's table, so it passed the checks when it was added and
  // needs no second one.
  return NxCreate<TDomElement>(name, aDocument, ns);
}

TDomElement* TDomElement::Create(TCustomOwnedObject* aOwner, const String& tagName) {
  return NxCreate<TDomElement>(aOwner, tagName);
}

TDomElement* TDomElement::CreateNS(TCustomOwnedObject* aOwner, const String& namespaceURI,
                                   const String& qualifiedName) {
  return NxCreate<TDomElement>(aOwner, namespaceURI, qualifiedName);
}

TDomElement::~TDomElement() {
  // While the whole document goes, nobody is to be told, so the attributes are freed directly with
  // no removal events.
  if (fMore && DocumentGoing(this)) {
    fMore->attributeList.FreeItems();
  } else if (fMore) {
    // The removal below would raise on a read-only element. The flag is not restored, since the
    // element ends here.
    SetReadOnly(false);
    try {
      RemoveAllAttributes();
    } catch (...) {
      // Handled below: the attributes left at least forget this element.
    }
    // Attributes that could not be removed at least forget this element.
    auto& listing = fMore->attributeListing;
    while (!listing.empty()) Attributes()->InternalRemove(static_cast<TDomNode*>(listing.back()));
  }
  // Searching the ID lists is dear, so it is done just for an element that was marked as being in
  // one. Left there, the entry would point to a freed element.
  if (Flag(kInIdList)) TDomCustomDocument::ForgetIdsOf(this);
  FreeOwnName(fName);
}

void TDomElement::RemoveAllAttributes() {
  if (!fMore) return;
  auto& listing = fMore->attributeListing;
  if (listing.empty()) return;
  TDomCustomDocument* d = RootDocument();
  if (!d || !d->AttrModifiedHeard()) {
    // Nobody hears the removals one by one: the attributes leave the map in one step, the
    // oldest first as they would one at a time (removing each from the front of the list
    // would move all the others, quadratic in an element of many attributes).
    Attributes()->CheckWritable();
    TDomNodeListing leaving;
    leaving.swap(listing);
    // The index still names the attributes that have left, and must go before anything looks into
    // the map again.
    fMore->attributeList.fIndex.reset();
    for (TCustomOwnedNode* c : leaving) static_cast<TDomAttr*>(c)->fOwnerMap = nullptr;
    // One notification with the oldest attribute stands for them all. It is sent after the map is
    // empty but before any attribute is freed, so the pointer it carries is still valid.
    if (d) d->DoAttrModified(this, AC_REMOVAL, static_cast<TDomAttr*>(leaving.front()));
    for (TCustomOwnedNode* c : leaving) TObject::Free(static_cast<TDomAttr*>(c));
    return;
  }
  // With listeners each removal is announced by itself. The list is read afresh on every turn
  // because a handler may change it.
  while (!listing.empty()) {
    auto* a = static_cast<TDomAttr*>(listing.front());
    RemoveAttributeNode(a);
    TObject::Free(a);
  }
}

// Clearing an element drops its attributes along with its children. This replaces the base class's
// hook, so the node-clearing notification is not sent from here.
void TDomElement::BeforeClear(TCustomOwnedNode*) { RemoveAllAttributes(); }

void TDomElement::NotifyAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr) {
  if (TDomCustomDocument* d = RootDocument()) d->DoAttrModified(modifiedNode, attrChange, relatedAttr);
}

TDomAttr* TDomElement::GetAttributeNode(const String& name) const { return FindAttribute(name, String(), false); }

TDomAttr* TDomElement::GetAttributeNodeNS(const String& namespaceURI, const String& localName) const {
  return FindAttribute(namespaceURI, localName, true);
}

bool TDomElement::HasAttribute(const String& name) const { return GetAttributeNode(name) != nullptr; }

bool TDomElement::HasAttributeNS(const String& namespaceURI, const String& localName) const {
  return GetAttributeNodeNS(namespaceURI, localName) != nullptr;
}

String TDomElement::GetAttributeLiteralValue(const String& name) const {
  TDomAttr* a = GetAttributeNode(name);
  // References are replaced, but the value is not normalized by data type. A missing attribute
  // gives the same empty string as an empty one; HasAttribute tells them apart.
  return a ? ResolveReferences(a->NodeValue()) : String();
}

String TDomElement::GetAttributeNSLiteralValue(const String& namespaceURI, const String& localName) const {
  TDomAttr* a = GetAttributeNodeNS(namespaceURI, localName);
  return a ? ResolveReferences(a->NodeValue()) : String();
}

namespace {
String NormalizedOrRaise(const TDomAttr* a) {
  if (!a) return {};
  try {
    return a->Value();
  } catch (...) {
    // Whatever went wrong inside, callers meet a single kind of error here. A missing attribute is
    // no failure and gives an empty string.
    throw EConvertError(u"Literal attribute value cannot be resolved.");
  }
}
}  // namespace

String TDomElement::GetAttributeNormalizedValue(const String& name) const {
  return NormalizedOrRaise(GetAttributeNode(name));
}

String TDomElement::GetAttributeNSNormalizedValue(const String& namespaceURI, const String& localName) const {
  return NormalizedOrRaise(GetAttributeNodeNS(namespaceURI, localName));
}

TDomAttr* TDomElement::SetAttribute(const String& name, const String& value) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  if (TDomAttr* a = GetAttributeNode(name)) {
    a->SetNodeValue(value);
    // nullptr means that an existing attribute was changed, whose own setter has announced the
    // modification; a new attribute is returned. Neither result signals an error.
    return nullptr;
  }
  // Without a document the element itself keeps the new attribute, so nothing leaks.
  TCustomOwnedObject* owner = this;
  if (TDomCustomDocument* d = RootDocument()) {
    if (!DomCast<TDomDocument>(d)) throw EInvalidCast(u"Invalid class typecast");
    owner = d;
  }
  TDomAttr* a = TDomAttr::Create(owner, name, true);
  // Set before the attribute joins the element, so that listeners hear one addition and not a
  // modification first.
  a->SetNodeValue(value);
  Attributes()->InternalAdd(a);
  NotifyAttrModified(this, AC_ADDITION, a);
  return a;
}

TDomAttr* TDomElement::SetAttributeQuick(bool ns, const String& namespaceURI, const String& qualifiedName,
                                         const String& value) {
  auto usual = [&] {
    return ns ? SetAttributeNS(namespaceURI, qualifiedName, value) : SetAttribute(qualifiedName, value);
  };
  // The one-step road: an element of the engine's own class in a document of the
  // kind the usual road asks for, writable, of the attribute's flavour, a name the
  // document knows (it passed the checks then) and no attribute of that name yet in
  // a small map.
  TDomCustomDocument* d = Flag(kOwnerIsDocument) ? static_cast<TDomCustomDocument*>(Owner()) : nullptr;
  if (!d || typeid(*this) != typeid(TDomElement) || IsNamespaceNode() != ns || TCustomOwnedNode::IsReadonly())
    return usual();
  // Compared exactly, because a document class of its own may have its own rules for new nodes.
  // The usual road then applies them.
  const std::type_info& docType = typeid(*d);
  if (ns ? docType != typeid(TDomDocumentNS) && docType != typeid(TDomDocumentXPath) : docType != typeid(TDomDocument))
    return usual();
  const TDomName* name = d->NameTable().Find(ns ? TDomNameTable::nkAttrNS : TDomNameTable::nkAttr,
                                             ns ? StringView(namespaceURI) : StringView(), qualifiedName);
  if (!name) return usual();
  if (fMore) {
    const auto& listing = fMore->attributeListing;
    // The short road appends to the listing behind the map's back, so it must not be taken when an
    // index exists that would miss the new item.
    if (listing.size() >= TDomNamedNodeMap::kIndexThreshold || fMore->attributeList.fIndex) return usual();
    for (TCustomOwnedNode* c : listing) {
      const auto* a = static_cast<TDomAttr*>(c);
      const TDomName* other = a->fName;
      // Names are interned, so the same record means the same name and the attribute exists: the
      // usual road changes its value.
      if (other == name) return usual();
      if (ns) {
        // Different records can still name the same attribute: a:x and b:x with one namespace
        // differ in prefix alone.
        if (SameText(other->localName, name->localName) && SameText(other->namespaceURI, name->namespaceURI))
          return usual();
      } else if (a->Flag(kOwnsName) || a->IsNamespaceNode() || !a->Flag(kOwnerIsDocument) || a->Owner() != d) {
        // Only a record of the same kind in this document's table is known to hold
        // another name when it is another record.
        if (SameText(other->nodeName, name->nodeName)) return usual();
      }
    }
  }
  // (The value written before the attribute joins the map tells nobody.)
  TDomAttr* a = NxCreate<TDomAttr>(name, d, true, value);
  // The short constructor does not set the flavour, and the map's namespace check and the lookups
  // depend on it.
  if (ns) a->SetIsNamespaceNode(true);
  try {
    More().attributeListing.push_back(a);
  } catch (...) {
    TObject::Free(a);
    throw;
  }
  // The attribute learns its map once it is surely in the list. Were it set before a failing push,
  // the destructor would try to remove an attribute the element does not hold.
  a->fOwnerMap = &fMore->attributeList;
  d->DoAttrModified(this, AC_ADDITION, a);
  return a;
}

TDomAttr* TDomElement::SetAttributeNS(const String& namespaceURI, const String& qualifiedName, const String& value) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  String prefix, local;
  if (!SplitQualifiedName(qualifiedName, prefix, local)) {
    if (IsXmlName(qualifiedName)) throw ENamespace_Err(kNamespaceError);
    throw EInvalid_Character_Err(kInvalidCharacter + qualifiedName);
  }
  if (TDomAttr* a = GetAttributeNodeNS(namespaceURI, local)) {
    // The attribute is identified by namespace and local name, so the prefix may differ: setting
    // b:x where a:x of the same namespace exists renames it and then changes the value.
    a->SetPrefix(prefix);
    a->SetNodeValue(value);
    return nullptr;
  }
  TCustomOwnedObject* owner = this;
  if (TDomCustomDocument* d = RootDocument()) {
    if (!DomCast<TDomDocumentNS>(d)) throw EInvalidCast(u"Invalid class typecast");
    owner = d;
  }
  TDomAttr* a = TDomAttr::CreateNS(owner, namespaceURI, qualifiedName, true);
  a->SetNodeValue(value);
  Attributes()->InternalAdd(a);
  NotifyAttrModified(this, AC_ADDITION, a);
  return a;
}

TDomAttr* TDomElement::SetAttributeNode(TDomAttr* newAttr) {
  // Asked before the call, which gives the attribute an owner. Setting one that this element
  // already holds changes nothing and so is not announced; one held by another element raises in
  // SetNamedItem, as does nullptr.
  bool hadOwner = newAttr && newAttr->OwnerElement();
  auto* replaced = static_cast<TDomAttr*>(Attributes()->SetNamedItem(newAttr));
  if (!hadOwner) NotifyAttrModified(this, AC_ADDITION, newAttr);
  return replaced;
}

TDomAttr* TDomElement::SetAttributeNodeNS(TDomAttr* newAttr) {
  bool hadOwner = newAttr && newAttr->OwnerElement();
  auto* replaced = static_cast<TDomAttr*>(Attributes()->SetNamedItemNS(newAttr));
  if (!hadOwner) NotifyAttrModified(this, AC_ADDITION, newAttr);
  return replaced;
}

TDomAttr* TDomElement::RemoveAttributeNode(TDomAttr* oldAttr) {
  Attributes()->RemoveItem(oldAttr);
  // Told after the attribute has left, so a handler no longer finds it in the element. The
  // attribute is not freed: it goes back to the caller.
  NotifyAttrModified(this, AC_REMOVAL, oldAttr);
  return oldAttr;
}

TDomAttr* TDomElement::RemoveAttribute(const String& name) {
  TDomAttr* a = GetAttributeNode(name);
  if (!a) throw ENot_Found_Err(kNotFound);
  return RemoveAttributeNode(a);
}

TDomAttr* TDomElement::RemoveAttributeNS(const String& namespaceURI, const String& localName) {
  TDomAttr* a = GetAttributeNodeNS(namespaceURI, localName);
  if (!a) throw ENot_Found_Err(kNotFound);
  return RemoveAttributeNode(a);
}

TDomNodeList* TDomElement::GetElementsByTagName(const String& name) {
  auto& lists = Lists().createdElementsNodeLists;
  for (auto& l : lists)
    if (l->QueryName() == name) return l.get();
  lists.push_back(std::make_unique<TDomElementsNodeList>(name, this));
  return lists.back().get();
}

TDomNodeList* TDomElement::GetElementsByTagNameNS(const String& namespaceURI, const String& localName) {
  auto& lists = Lists().createdElementsNodeListNSs;
  for (auto& l : lists)
    if (l->QueryNamespaceURI() == namespaceURI && l->QueryLocalName() == localName) return l.get();
  lists.push_back(std::make_unique<TDomElementsNodeListNS>(namespaceURI, localName, this));
  return lists.back().get();
}

namespace {
// The namespace declaration of a prefix (empty: the default one) among the attributes.
TDomAttr* FindNamespaceDecl(const TDomNodeListing* attributes, const String& prefix) {
  if (!attributes) return nullptr;
  for (TCustomOwnedNode* c : *attributes) {
    auto* a = static_cast<TDomAttr*>(c);
    // An empty prefix asks for "xmlns" itself; the prefix p matches "xmlns:p", whose local name is
    // p. Having no listing means there is no attribute and thus no declaration.
    if (prefix.empty() ? a->IsXmlnsDecl() == NSDT_DEFAULT
                       : a->IsXmlnsDecl() == NSDT_PREFIXED && a->LocalName() == prefix)
      return a;
  }
  return nullptr;
}
}  // namespace

// Both climb the element ancestors in a loop (trees may be deep); a parent of another
// kind answers by its own rule.
String TDomElement::LookupNamespaceURI(const String& prefix) const {
  const TDomNode* n = this;
  for (;;) {
    if (TDomAttr* a = FindNamespaceDecl(static_cast<const TDomElement*>(n)->AttributeListing(), prefix))
      return a->NamespaceName();
    TDomNode* p = n->ParentNode();
    if (!p) return TDomNode::LookupNamespaceURI(prefix);
    if (p->NodeType() != ntElement_Node) return p->LookupNamespaceURI(prefix);
    n = p;
  }
}

bool TDomElement::HasNamespaceURI(const String& prefix) const {
  const TDomNode* n = this;
  for (;;) {
    // Asks whether a declaration exists, not what it says: for xmlns="" this is true although
    // LookupNamespaceURI returns an empty string.
    if (FindNamespaceDecl(static_cast<const TDomElement*>(n)->AttributeListing(), prefix)) return true;
    TDomNode* p = n->ParentNode();
    if (!p) return TDomNode::HasNamespaceURI(prefix);
    if (p->NodeType() != ntElement_Node) return p->HasNamespaceURI(prefix);
    n = p;
  }
}

void TDomElement::SetPrefix(const String& value) {
  if (IsReadonly()) throw ENo_Modification_Allowed_Err(kNoModification);
  const String& ns = fName->namespaceURI;
  // An element in the XML namespace can have the prefix xml and no other, and outside it neither
  // xml nor xmlns is allowed. Without a namespace name no prefix can be given at all.
  if (ns == XML_NAMESPACE_URI) {
    if (value != u"xml") throw ENamespace_Err(kNamespaceError);
  } else if ((ns.empty() && !value.empty()) || value == u"xml" || value == u"xmlns") {
    throw ENamespace_Err(kNamespaceError);
  }
  if (!value.empty()) {
    if (!IsXmlName(value)) throw EInvalid_Character_Err(kInvalidCharacter);
    if (!IsXmlNCName(value)) throw ENamespace_Err(kNamespaceError);
  }
  // An element of the plain kind (no namespace name, so only the empty prefix gets
  // here) has no local part: its tag name stays.
  if (!IsNamespaceNode()) return;
  // A renamed node has a record of its own.
  auto renamed = std::make_unique<TDomName>(*fName);
  renamed->prefix = value;
  // With the local name item, the prefix b gives "b:item" and an empty prefix gives "item".
  renamed->nodeName = value.empty() ? fName->localName : value + u":" + fName->localName;
  // Comes last, because it may free the old record, into which ns still refers.
  SetOwnName(fName, std::move(renamed));
}

void TDomElement::Normalize() {
  NormalizeSubtree(this);
  if (const auto* attributes = AttributeListing())
    for (TCustomOwnedNode* a : *attributes) static_cast<TDomNode*>(a)->Normalize();
}

// ---------------------------------------------------------------------------
// The other node kinds

namespace {
TCustomOwnedObject* CheckPITarget(TCustomOwnedObject* owner, const String& target) {
  // Returns the owner unchanged so that the check can stand in the constructor's initializer: a
  // bad target raises before any part of the node is built. CheckNamespaceNode works the same way.
  if (!IsXmlPITarget(target)) throw EInvalid_Character_Err(kInvalidCharacter);
  return owner;
}
}  // namespace

TDomProcessingInstruction::TDomProcessingInstruction(TCustomOwnedObject* aOwner, const String& targ)
    : TDomNode(CheckPITarget(aOwner, targ)), fTarget(targ) {
  SetAllowedChildTypes(0);
}

void TDomProcessingInstruction::SetData(const String& value) {
  SetNodeValue(value);
  NotifyDataModified();
}

void TDomProcessingInstruction::NotifyDataModified() {
  if (TDomCustomDocument* d = RootDocument()) d->DoCharacterDataModified(this);
}

TDomDocumentTypeDecl::TDomDocumentTypeDecl(TCustomOwnedObject* aOwner, const String& doctypeName,
                                           const String& pubId, const String& sysId, const String& intSubset)
    : TDomNode(aOwner), fInternalSubset(intSubset), fNodeName(doctypeName), fPublicId(pubId), fSystemId(sysId) {
  SetAllowedChildTypes(0);
}

TDomEntityReference::TDomEntityReference(TCustomOwnedObject* aOwner, const String& name)
    : TDomEntityReference(
          InternName(aOwner, TDomNameTable::nkEntityRef, String(), name, [&] { return PlainName(name); }), aOwner) {}

TDomEntityReference::TDomEntityReference(TDomNameRef aName, TCustomOwnedObject* aOwner)
    : TDomNode(aOwner, aName.document), fName(TakeName(aName)) {
  SetAllowedChildTypes(0x02FA);
  // Its content comes from the entity's declaration and not from edits, so the node is read-only
  // from the start.
  SetReadOnly(true);
}

TDomEntityReference::~TDomEntityReference() { FreeOwnName(fName); }

void TDomEntityReference::TakeOwnNames() { CopyOwnName(fName); }

TDomDocumentFragment::TDomDocumentFragment(TCustomOwnedObject* aOwner) : TDomNode(aOwner) {
  SetAllowedChildTypes(0x02FA);
}

namespace {
TCustomOwnedObject* CheckNamespaceNode(TCustomOwnedObject* ownerSet, const String& uri, const String& prefix) {
  // An empty prefix stands for the default namespace and is allowed with any namespace name, even
  // an empty one. The prefixes xml and xmlns must come with their own namespace names.
  if (!prefix.empty() && !IsXmlNCName(prefix)) throw EInvalid_Character_Err(kInvalidCharacter);
  if (prefix == u"xmlns" && uri != XMLNS_NAMESPACE_URI) throw ENamespace_Err(kNamespaceError);
  if (uri.empty() && !prefix.empty()) throw ENamespace_Err(kNamespaceError);
  if (prefix == u"xml" && uri != XML_NAMESPACE_URI) throw ENamespace_Err(kNamespaceError);
  return ownerSet;
}
}  // namespace

TDomXPathNamespace::TDomXPathNamespace(TCustomOwnedObject* aOwnerSet, TDomElement* aOwnerElement,
                                       const String& aNamespaceUri, const String& aPrefix)
    : TDomNode(CheckNamespaceNode(aOwnerSet, aNamespaceUri, aPrefix)),
      fNamespaceURI(aNamespaceUri),
      fOwnerElement(aOwnerElement),
      fPrefix(aPrefix) {
  SetAllowedChildTypes(0);
  SetReadOnly(true);
}

TDomCustomDocument* TDomXPathNamespace::OwnerDocument() const {
  // The node is owned by a set and not by a document, so its document is that of its element. The
  // element may be gone when the node is freed, which is why BeforeDestruction avoids this
  // override.
  return fOwnerElement ? fOwnerElement->OwnerDocument() : nullptr;
}

String TDomXPathNamespace::LookupNamespaceURI(const String& prefix) const {
  if (fOwnerElement) return fOwnerElement->LookupNamespaceURI(prefix);
  return TDomNode::LookupNamespaceURI(prefix);
}

// Gives the node a place below its element for CompareDocumentPosition, although it is in no child
// list.
TDomNode* TDomXPathNamespace::PositionParent() const { return fOwnerElement; }
