// The DOM node tree of the XML engine: the node base with checked mutation,
// node values, cloning and user data; node lists and named node maps; navigation
// and queries; elements and attributes; character data and the other node kinds.
//
// Every node is made by its class's constructor with its owner (normally its
// document), and the owner frees it. Create nodes with NxCreate<T>(...) so that the
// owner's checks run (a document with XPath support accepts only node classes).
// Removing a node from the tree never frees it; freeing a node frees its children.
//
// Memory: a node is one block of the node storage (uRtlDomNodePool: cut from large
// chunks, not a heap call of its own), plus its value's text when that is longer than
// the string's inline buffer. Element, attribute and entity-reference names are
// shared records interned per document (TDomName); fields few nodes use (the child
// node list object, user data, the value of kinds without a value field, the owner
// document once the node has left its document's ownership) live in a side block
// made on demand, and an element's attributes in a block made with the first one (the
// block and the array listing them, while short, in the node storage too).
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlDomNodePool.h"
#include "nx/nrtl/base/uRtlDomTypes.h"
#include "platform/classes/OwnedTree.h"

class TDomCustomDocument;
class TDomDocument;
class TDomDocumentNS;
class TDomElement;
class TDomNamedNodeMap;
class TDomNodeList;
struct TDomNameRef;

// ---------------------------------------------------------------------------

// The name parts of an element, attribute or entity reference. A document keeps one
// record per distinct name (and node kind) and its nodes point to it; a node that
// has no document, or has left its document's ownership, has a record of its own.
struct TDomName {
  String nodeName, localName, prefix, namespaceURI;
  TDomXmlnsDeclType xmlnsDecl = NSDT_NONE;  // attributes: whether the name declares a namespace
};

// The names of one document: a record per (node kind, namespace name, qualified
// name), made on first use and freed with the document.
class TDomNameTable {
 public:
  enum TKind : uint8_t { nkElement, nkElementNS, nkAttr, nkAttrNS, nkEntityRef };
  TDomNameTable();
  ~TDomNameTable();
  TDomNameTable(const TDomNameTable&) = delete;
  TDomNameTable& operator=(const TDomNameTable&) = delete;
  const TDomName* Find(TKind kind, StringView namespaceURI, StringView qualifiedName) const;
  // Takes the record (its namespace name and node name are the key).
  const TDomName* Add(TKind kind, std::unique_ptr<TDomName> name);

 private:
  // Find when the name is not the one that followed the last name found.
  __attribute__((noinline)) const TDomName* FindElsewhere(TKind kind, StringView namespaceURI,
                                                          StringView qualifiedName) const;
  struct TImpl;
  std::unique_ptr<TImpl> fImpl;
};

#if defined(__SANITIZE_ADDRESS__)
#define NX_DOM_NODES_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NX_DOM_NODES_POOLED 0
#endif
#endif
#ifndef NX_DOM_NODES_POOLED
#define NX_DOM_NODES_POOLED 1
#endif

// Arrays of the node storage for the lists nodes keep (up to the storage's largest
// block; longer ones, and all of them in the checked builds, from the heap). Like the
// nodes, they may be freed on any thread and after their document.
template <class T>
struct TDomNodeAllocator {
  using value_type = T;
  TDomNodeAllocator() noexcept = default;
  template <class U>
  TDomNodeAllocator(const TDomNodeAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (Pooled(n)) return static_cast<T*>(TDomNodePool::Allocate(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (Pooled(n)) TDomNodePool::Release(p, n * sizeof(T));
    else std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const TDomNodeAllocator&, const TDomNodeAllocator&) noexcept { return true; }

 private:
  static bool Pooled(size_t n) {
    return NX_DOM_NODES_POOLED != 0 && n != 0 && n <= TDomNodePool::kMaxBlock / sizeof(T);
  }
};
// The items of a named node map kept by a node (an element's attributes).
using TDomNodeListing = std::vector<TCustomOwnedNode*, TDomNodeAllocator<TCustomOwnedNode*>>;

class TDomCustomNode : public TCustomOwnedNode {
 public:
  using TCustomOwnedNode::TCustomOwnedNode;
  virtual String NodeName() const = 0;

 protected:
  [[noreturn]] void RaiseTreeError(TOwnedTreeError kind) override;
};

// Node lists (the other kinds and the named node maps are further below)

class TDomNodeList : public TObject {
 public:
  explicit TDomNodeList(const TDomNodeListing* nodeList) : fNodeList(nodeList) {}
  virtual int Length() const;
  virtual int IndexOf(const TDomNode* node) const;
  virtual TDomNode* Item(int index) const;

 protected:
  const TDomNodeListing* fNodeList;
};

// The live list of a node's children. Item walks the sibling chain from the nearest
// of the first child, the last child and the place of the previous call, so reading
// the items in order costs constant time per item.
class TDomChildNodeList : public TDomNodeList {
 public:
  explicit TDomChildNodeList(const TDomNode* aParent) : TDomNodeList(nullptr), fParent(aParent) {}
  int Length() const override;
  int IndexOf(const TDomNode* node) const override;
  TDomNode* Item(int index) const override;
  // The parent's child chain changed: the remembered place is no longer valid.
  void Forget() { fCursor = nullptr; }

 private:
  const TDomNode* fParent;
  mutable TCustomOwnedNode* fCursor = nullptr;
  mutable int fCursorIndex = 0;
};

// ---------------------------------------------------------------------------

class TDomNode : public TDomCustomNode {
 public:
  explicit TDomNode(TCustomOwnedObject* aOwner);
  ~TDomNode() override;
  // Nodes of every kind come from the node storage (large ones from the heap). The
  // checked builds keep each on the heap, where the address checker sees it.
  static void* operator new(size_t aSize) {
    if (kPooled && aSize <= TDomNodePool::kMaxBlock) return TDomNodePool::Allocate(aSize);
    return ::operator new(aSize);
  }
  static void operator delete(void* aBlock, size_t aSize) noexcept {
    if (kPooled && aSize <= TDomNodePool::kMaxBlock) TDomNodePool::Release(aBlock, aSize);
    else ::operator delete(aBlock);
  }
  // Runs the owner's ownership check (see NxCreate).
  void AfterConstruction() override;
  // Moves its document's node iterators off the node (and its subtree) and tells the
  // node's watchers before it goes.
  void BeforeDestruction() override;

  // -- read properties
  String NodeName() const override { return {}; }
  virtual String NodeValue() const;
  // NodeValue without a copy, for the kinds that keep a value of their own (character
  // data, attributes, processing instructions); valid until the value changes.
  const String& NodeValueRef() const;
  virtual TDomNodeType NodeType() const { return ntUnknown; }
  TDomNode* ParentNode() const { return static_cast<TDomNode*>(Parent()); }
  // The live child list; made on first use.
  TDomNodeList* ChildNodes() const;
  TDomNode* FirstChild() const { return static_cast<TDomNode*>(First()); }
  TDomNode* LastChild() const { return static_cast<TDomNode*>(Last()); }
  virtual TDomNode* PreviousSibling() const { return static_cast<TDomNode*>(Previous()); }
  virtual TDomNode* NextSibling() const { return static_cast<TDomNode*>(Next()); }
  virtual TDomNamedNodeMap* Attributes() const { return nullptr; }
  virtual TDomCustomDocument* OwnerDocument() const;
  virtual String NamespaceURI() const { return {}; }
  virtual String Prefix() const { return {}; }
  virtual String LocalName() const { return {}; }
  bool IsNamespaceNode() const { return (fFlags & kNamespaceNode) != 0; }
  virtual TDomCustomDocument* RootDocument() const { return OwnerDocument(); }
  virtual int AbsoluteIndex() const;
  virtual String BaseUri() const;
  virtual String ExpandedName() const { return {}; }
  virtual String Language() const;
  virtual int Level() const;
  virtual String TextContent() const;
  virtual String XPathStringValue() const;

  // -- written properties
  virtual void SetNodeValue(const String& value);
  virtual void SetPrefix(const String& value);

  // -- tree mutation
  virtual TDomNode* AppendChild(TDomNode* newChild);
  // For tree builders: AppendChild for aChild, a node just made with this node's
  // owner document as owner (no parent, no children yet). Below an element of the
  // engine's own class the checks that cannot fail for such a node are left out.
  void AppendNewChild(TDomNode* aChild);
  virtual TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild);
  virtual TDomNode* ReplaceChild(TDomNode* newChild, TDomNode* oldChild);
  virtual TDomNode* RemoveChild(TDomNode* oldChild);
  // Removes and frees every child.
  void Clear() override;
  virtual TDomNode* CloneNode(bool deep);
  virtual TDomDocumentPosition CompareDocumentPosition(TDomNode* other) const;

  // -- finders
  virtual TDomNode* FindFirstChildElement() const;
  virtual TDomNode* FindLastChildElement() const;
  virtual TDomNode* FindNextSiblingElement() const;
  virtual TDomNode* FindParentElement() const;
  virtual TDomNode* FindPreviousSiblingElement() const;
  virtual TDomElement* GetFirstChildElement(const String& name) const;
  virtual TDomElement* GetFirstChildElementNS(const String& namespaceURI, const String& localName) const;
  virtual TDomElement* GetLastChildElement(const String& name) const;
  virtual TDomElement* GetLastChildElementNS(const String& namespaceURI, const String& localName) const;
  virtual TDomElement* GetNextSiblingElement(const String& name) const;
  virtual TDomElement* GetNextSiblingElementNS(const String& namespaceURI, const String& localName) const;
  virtual TDomElement* GetParentElement(const String& name) const;
  virtual TDomElement* GetParentElementNS(const String& namespaceURI, const String& localName) const;
  virtual TDomElement* GetPreviousSiblingElement(const String& name) const;
  virtual TDomElement* GetPreviousSiblingElementNS(const String& namespaceURI, const String& localName) const;

  // -- user data and queries
  virtual TObject* GetUserData(const String& key) const;
  virtual TObject* SetUserData(const String& key, TObject* data, TDomUserDataEvent handler);
  bool HasUserData() const {
    TRare* r = RarePtr();
    return r && !r->userData.empty();
  }
  virtual bool HasAttributes() const;
  virtual bool HasChildNodes() const { return HasChildren(); }
  virtual String LookupNamespaceURI(const String& prefix) const;
  virtual bool HasNamespaceURI(const String& prefix) const;
  virtual void Normalize();

  // -- XPath shortcuts (uRtlXPathExpression): the value of the expression with this
  // node as context node; false, NaN, nullptr or empty when it fails. A namespace
  // node as first result gives nullptr (it dies with the value).
  bool EvaluateToBoolean(const String& AExpression);
  double EvaluateToNumber(const String& AExpression);
  TDomNode* EvaluateToNode(const String& AExpression);
  String EvaluateToWideString(const String& AExpression);

  // A qualified name split into prefix and local part; raises ENamespace_Err for a
  // malformed XML Name and EInvalid_Character_Err for a string that is no XML Name.
  struct TQNameParts {
    String prefix, local;
  };
  static TQNameParts SplitQName(const String& qualifiedName);

  // Moves the node to another owner. Its owner document becomes the new owner's (the
  // new owner itself when that is a document); a node that changes document takes
  // its own copies of the names it shared in the old one.
  void Reown(TCustomOwnedObject* newOwner) override;

 protected:
  friend class TDomCustomDocument;
  friend class TDtdValidationAgent;
  void CheckChildTypeAllowed(TDomNode* newChild) const;
  void AppendValuePiece(const String& s);
  // The same for aValue, the node's value field.
  void AppendValuePieceTo(String& aValue, const String& s);
  void MarkDescendantsReadOnly();
  // The previous node in document order: the previous sibling's deepest last
  // descendant, or the parent.
  TDomNode* PreviousInDocumentOrder() const;
  // The node above this one for document-position chains (parent, or the owner
  // element of an attribute or namespace node).
  virtual TDomNode* PositionParent() const { return ParentNode(); }
  // Calls the user-data handlers with the operation (used by cloning and importing).
  void NotifyUserDataHandlers(TDomOperationType operation, TDomNode* src, TDomNode* dst);
  void SetAllowedChildTypes(TDomWhatToShow set) { fAllowedChildTypes = set; }
  void SetIsNamespaceNode(bool v) { SetFlag(kNamespaceNode, v); }

  void AfterInsert(TCustomOwnedNode* node) override;
  void BeforeClear(TCustomOwnedNode* node) override;
  void BeforeRemove(TCustomOwnedNode* node) override;
  // A node freed with its ancestor's subtree tells its destroy handlers before its
  // children go, as its destructor does for a node freed on its own.
  void BeforeFreeInTree() override { TellDestroyed(); }
  void ChildrenChanged() override;

  // The value field of the node kinds that have one (character data, attributes,
  // processing instructions); the others keep a value in the side block.
  virtual String* OwnValue() { return nullptr; }
  const String* ValuePtr() const;
  String& ValueRef();
  // Called when the node leaves its document's ownership: shared name records are
  // replaced by copies of its own.
  virtual void TakeOwnNames() {}
  // The record of a new node (taking it over when it is the node's own).
  const TDomName* TakeName(TDomNameRef& aName);
  // Replaces a shared record in aSlot by a copy of the node's own.
  void CopyOwnName(const TDomName*& aSlot);
  // Makes aName the node's own name record in aSlot (freeing an own record it had).
  void SetOwnName(const TDomName*& aSlot, std::unique_ptr<TDomName> aName);
  void FreeOwnName(const TDomName* aName) {
    if (Flag(kOwnsName)) delete aName;
  }
  // For the node kinds that know their document already.
  TDomNode(TCustomOwnedObject* aOwner, TDomCustomDocument* aDocument) : TDomCustomNode(aOwner) {
    if (aDocument) fFlags = kOwnerIsDocument;
  }

  static constexpr bool kPooled = NX_DOM_NODES_POOLED != 0;

  // Flags of the node and its kinds, in one byte.
  enum : uint8_t {
    kNamespaceNode = 0x01,
    kValuePending = 0x02,     // the value was appended to and has not been read since
    kOwnerIsDocument = 0x04,  // Owner() is the owner document
    kOwnsName = 0x08,         // the name record is the node's own (not a document's)
    kCharRefGenerated = 0x10,
    kSpecified = 0x20,
    kDefaultNamespaceAware = 0x40,
    kInIdList = 0x80,  // elements: a document's ID list names it
  };
  bool Flag(uint8_t aFlag) const { return (fFlags & aFlag) != 0; }
  void SetFlag(uint8_t aFlag, bool aValue) const {
    fFlags = static_cast<uint8_t>(aValue ? fFlags | aFlag : fFlags & ~aFlag);
  }

 private:
  struct TUserDataEntry {
    String key;
    TObject* data;
    TDomUserDataEvent handler;
  };
  // Calls the destroy handlers of the user data, once, and drops the entries.
  void TellDestroyed();
  // What few nodes need: the tree base's side block, made on first use; in it what
  // fewer still need, in a block of its own.
  struct TRare {
    std::vector<TUserDataEntry> userData;
    String value;
  };
  struct TExtra : TSideBlock {
    explicit TExtra(const TDomNode* aNode) : childNodes(aNode) {}
    TDomChildNodeList childNodes;
    TDomCustomDocument* ownerDocument = nullptr;  // once the owner is no longer the document
    std::unique_ptr<TRare> rare;
  };
  TSideBlock* NewSideBlock() const override { return new TExtra(this); }
  // The side block (made now when needed), or nullptr when the node has none yet.
  TExtra& Extra() const { return static_cast<TExtra&>(SideBlock()); }
  TExtra* ExtraPtr() const { return HasSideBlock() ? &Extra() : nullptr; }
  TRare& Rare() const {
    TExtra& x = Extra();
    if (!x.rare) x.rare = std::make_unique<TRare>();
    return *x.rare;
  }
  TRare* RarePtr() const {
    TExtra* x = ExtraPtr();
    return x ? x->rare.get() : nullptr;
  }

  // (These two fill the tree base's tail padding.)
  mutable uint8_t fFlags = 0;
  TDomWhatToShow fAllowedChildTypes = 0x06FA;
};

// dynamic_cast<T*> with a shortcut for an object of exactly class T (the engine's
// node classes are seldom derived from, and the tree's hot paths ask often).
template <class T, class S>
T* DomCast(S* aObject) {
  if (!aObject) return nullptr;
  if (typeid(*aObject) == typeid(T)) return static_cast<T*>(aObject);
  return dynamic_cast<T*>(aObject);
}

// The object as a document (nullptr when it is none), quick for the two document
// classes of the engine.
TDomCustomDocument* DomDocumentCast(TCustomOwnedObject* aObject);

// ---------------------------------------------------------------------------
// Node lists and named node maps

// Live list of the descendant elements with a node name ("*" matches all).
class TDomElementsNodeList : public TDomNodeList {
 public:
  TDomElementsNodeList(const String& queryName, TDomNode* startElement);
  int Length() const override;
  int IndexOf(const TDomNode* node) const override;
  TDomNode* Item(int index) const override;
  const String& QueryName() const { return fQueryName; }

 protected:
  virtual bool Matches(const TDomNode* node) const;
  // Walks the start node's descendants in document order; stops when visit says so.
  template <class F>
  void Walk(F visit) const;

  String fQueryName;
  TDomNode* fStartElement;
};

// Live list of the descendant elements with a namespace name and local name.
class TDomElementsNodeListNS : public TDomElementsNodeList {
 public:
  TDomElementsNodeListNS(const String& queryNamespaceURI, const String& queryLocalName, TDomNode* startElement);
  const String& QueryNamespaceURI() const { return fQueryNamespaceURI; }
  const String& QueryLocalName() const { return fQueryLocalName; }

 protected:
  bool Matches(const TDomNode* node) const override;

 private:
  String fQueryNamespaceURI;
  String fQueryLocalName;
};

class TDomNamedNodeMap : public TDomNodeList {
 public:
  TDomNamedNodeMap(TDomNode* aOwner, TDomNodeListing* nodeList, TDomWhatToShow allowedNTs,
                   bool defaultNamespaceAware);
  ~TDomNamedNodeMap() override;
  TDomNode* OwnerNode() const { return fOwnerNode; }
  bool NamespaceAware() const;
  bool ReadOnly() const;
  virtual TDomNode* GetNamedItem(const String& name) const;
  virtual TDomNode* GetNamedItemNS(const String& namespaceURI, const String& localName) const;
  virtual TDomNode* RemoveNamedItem(const String& name);
  virtual TDomNode* RemoveNamedItemNS(const String& namespaceURI, const String& localName);
  virtual TDomNode* SetNamedItem(TDomNode* arg);
  virtual TDomNode* SetNamedItemNS(TDomNode* arg);

 protected:
  friend class TDomElement;
  friend class TDomAttr;
  void InternalAdd(TDomNode* node);
  void InternalRemove(TDomNode* node);
  virtual TDomNode* RemoveItem(TDomNode* node);
  // Frees every item without the removal steps (its owner node goes with its document).
  void FreeItems();

 private:
  void CheckAware(bool nsOperation) const;
  void CheckWritable() const;
  TDomNode* SetItem(TDomNode* arg, bool ns);

  // Maps with many items (an element with thousands of attributes or namespace
  // declarations) answer name lookups from a hash index, built on the first lookup
  // once the map is large and kept in step with every addition, removal and rename;
  // small maps are scanned.
  struct TNameIndex;
  static constexpr size_t kIndexThreshold = 16;
  // The key an item is looked up by: its node name (second empty), or its namespace
  // name and local name. Attributes lend their own fields; other nodes fill the holders.
  static void KeyOf(const TDomNode* node, bool ns, StringView& first, StringView& second, String& holder1,
                    String& holder2);
  TDomNode* Find(StringView first, StringView second, bool ns) const;
  // Called around a change of an item's name, so that the index follows it.
  void BeforeItemRename(TDomNode* node);
  void AfterItemRename(TDomNode* node);

  TDomNodeListing* fItems;
  TDomWhatToShow fAllowedNodeTypes;
  bool fDefaultNamespaceAware;
  TDomNode* fOwnerNode;
  mutable std::unique_ptr<TNameIndex> fIndex;
  uint64_t fRenameOrder = 0;  // list position of the item being renamed
};

// ---------------------------------------------------------------------------
// Character data

class TDomCharacterData : public TDomNode {
 public:
  explicit TDomCharacterData(TCustomOwnedObject* aOwner);
  virtual String Data() const { return NodeValue(); }
  virtual void SetData(const String& value);
  virtual int Length() const { return static_cast<int>(NodeValue().size()); }
  virtual String SubstringData(int offset, int count) const;
  virtual void AppendData(const String& arg);
  virtual void InsertData(int offset, const String& arg);
  virtual void DeleteData(int offset, int count);
  virtual void ReplaceData(int offset, int count, const String& arg);

 protected:
  // Owned by its document, with its data.
  TDomCharacterData(TDomCustomDocument* aDocument, const String& aData);
  virtual void NotifyDataModified();
  String* OwnValue() final { return &fValue; }

 private:
  String fValue;
};

class TDomText : public TDomCharacterData {
 public:
  explicit TDomText(TCustomOwnedObject* aOwner);
  static TDomText* Create(TCustomOwnedObject* aOwner) { return NxCreate<TDomText>(aOwner); }
  // For tree builders: Create(aDocument) followed by SetData(aData), in one step.
  static TDomText* CreateWithData(TDomCustomDocument* aDocument, const String& aData);
  String NodeName() const override { return u"#text"; }
  TDomNodeType NodeType() const override { return ntText_Node; }
  bool CharRefGenerated() const { return Flag(kCharRefGenerated); }
  void SetCharRefGenerated(bool v) { SetFlag(kCharRefGenerated, v); }
  virtual bool IsElementContentWhitespace() const;
  virtual TDomText* SplitText(int offset);

 protected:
  virtual TDomText* CreateSameKind(TCustomOwnedObject* owner) const;

 private:
  template <class T, class... A>
  friend T* NxCreate(A&&... args);
  TDomText(TDomCustomDocument* aDocument, const String& aData) : TDomCharacterData(aDocument, aData) {}
};

class TDomCDATASection : public TDomText {
 public:
  explicit TDomCDATASection(TCustomOwnedObject* aOwner) : TDomText(aOwner) {}
  static TDomCDATASection* Create(TCustomOwnedObject* aOwner) { return NxCreate<TDomCDATASection>(aOwner); }
  String NodeName() const override { return u"#cdata-section"; }
  TDomNodeType NodeType() const override { return ntCDATA_Section_Node; }

 protected:
  TDomText* CreateSameKind(TCustomOwnedObject* owner) const override;
};

class TDomComment : public TDomCharacterData {
 public:
  explicit TDomComment(TCustomOwnedObject* aOwner) : TDomCharacterData(aOwner) {}
  static TDomComment* Create(TCustomOwnedObject* aOwner) { return NxCreate<TDomComment>(aOwner); }
  String NodeName() const override { return u"#comment"; }
  TDomNodeType NodeType() const override { return ntComment_Node; }
};

// ---------------------------------------------------------------------------
// Elements and attributes

class TDomAttr : public TDomNode {
 public:
  // Plain attribute (for TDomDocument); name must be an XML Name.
  TDomAttr(TCustomOwnedObject* aOwner, const String& name, bool spcfd);
  // Namespace-aware attribute (for TDomDocumentNS).
  TDomAttr(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName, bool spcfd);
  static TDomAttr* Create(TCustomOwnedObject* aOwner, const String& name, bool spcfd);
  static TDomAttr* CreateNS(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName,
                            bool spcfd);
  ~TDomAttr() override;

  String NodeName() const override { return fName->nodeName; }
  const String& NameRef() const { return fName->nodeName; }  // NodeName without a copy
  String ExpandedName() const override { return fName->nodeName; }
  String LocalName() const override { return fName->localName; }
  String NamespaceURI() const override { return fName->namespaceURI; }
  // LocalName and NamespaceURI without a copy (for tests that only compare them).
  const String& LocalNameRef() const { return fName->localName; }
  const String& NamespaceURIRef() const { return fName->namespaceURI; }
  String Prefix() const override { return fName->prefix; }
  TDomNodeType NodeType() const override { return ntAttribute_Node; }
  TDomNode* NextSibling() const override { return nullptr; }
  TDomNode* PreviousSibling() const override { return nullptr; }
  void SetPrefix(const String& value) override;
  void SetNodeValue(const String& value) override;
  String LookupNamespaceURI(const String& prefix) const override;

  TDomXmlnsDeclType IsXmlnsDecl() const { return fName->xmlnsDecl; }
  // The namespace name a declaration binds: its literal with the character and
  // predefined entity references replaced (a literal that does not resolve, as given).
  String NamespaceName() const;
  String Name() const { return fName->nodeName; }
  TDomElement* OwnerElement() const;
  bool Specified() const { return Flag(kSpecified); }
  // The normalized value; EConvertError "Attribute value normalization failed.".
  String Value() const;
  TXmlDataType DataType() const;
  TDomNamedNodeMap* OwnerMap() const { return fOwnerMap; }

 protected:
  friend class TDomNamedNodeMap;
  friend class TDomElement;
  TDomNode* PositionParent() const override;
  virtual void NotifyAttrModified(TDomAttrChange attrChange);
  String* OwnValue() override { return &fValue; }
  void TakeOwnNames() override;

 private:
  template <class T, class... A>
  friend T* NxCreate(A&&... args);
  TDomAttr(TDomNameRef aName, TCustomOwnedObject* aOwner, bool spcfd);
  // An attribute of aDocument with its shared name record and its value (set before
  // the attribute joins a map: nobody is told).
  TDomAttr(const TDomName* aName, TDomCustomDocument* aDocument, bool spcfd, const String& aValue = String());
  void Rename(String prefix, String nodeName);

  const TDomName* fName;
  String fValue;
  TDomNamedNodeMap* fOwnerMap = nullptr;
};

class TDomElement : public TDomNode {
 public:
  // Plain element (for TDomDocument); the tag name must be an XML Name.
  TDomElement(TCustomOwnedObject* aOwner, const String& tagName);
  // Namespace-aware element (for TDomDocumentNS).
  TDomElement(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName);
  static TDomElement* Create(TCustomOwnedObject* aOwner, const String& tagName);
  static TDomElement* CreateNS(TCustomOwnedObject* aOwner, const String& namespaceURI, const String& qualifiedName);
  // For tree builders: CreateNS (ns) or Create (namespaceURI unused) with aDocument as
  // owner, quicker for a name the document has met before.
  static TDomElement* CreateInDocument(TDomCustomDocument* aDocument, bool ns, const String& namespaceURI,
                                       const String& qualifiedName);
  ~TDomElement() override;

  String NodeName() const override { return fName->nodeName; }
  String TagName() const { return fName->nodeName; }
  // The tag name without a copy (for lookups that only compare it).
  const String& TagNameRef() const { return fName->nodeName; }
  String ExpandedName() const override { return fName->nodeName; }
  String LocalName() const override { return fName->localName; }
  String NamespaceURI() const override { return fName->namespaceURI; }
  // LocalName and NamespaceURI without a copy (for tests that only compare them).
  const String& LocalNameRef() const { return fName->localName; }
  const String& NamespaceURIRef() const { return fName->namespaceURI; }
  String Prefix() const override { return fName->prefix; }
  TDomNodeType NodeType() const override { return ntElement_Node; }
  // The attribute map; made on first use.
  TDomNamedNodeMap* Attributes() const override;
  bool HasAttributes() const override;
  void SetNodeValue(const String&) override {}
  void SetPrefix(const String& value) override;
  String LookupNamespaceURI(const String& prefix) const override;
  bool HasNamespaceURI(const String& prefix) const override;
  void Normalize() override;

  virtual String GetAttributeLiteralValue(const String& name) const;
  virtual TDomAttr* GetAttributeNode(const String& name) const;
  virtual TDomAttr* GetAttributeNodeNS(const String& namespaceURI, const String& localName) const;
  virtual String GetAttributeNormalizedValue(const String& name) const;
  virtual String GetAttributeNSLiteralValue(const String& namespaceURI, const String& localName) const;
  virtual String GetAttributeNSNormalizedValue(const String& namespaceURI, const String& localName) const;
  virtual TDomNodeList* GetElementsByTagName(const String& name);
  virtual TDomNodeList* GetElementsByTagNameNS(const String& namespaceURI, const String& localName);
  virtual bool HasAttribute(const String& name) const;
  virtual bool HasAttributeNS(const String& namespaceURI, const String& localName) const;
  virtual TDomAttr* RemoveAttribute(const String& name);
  virtual TDomAttr* RemoveAttributeNode(TDomAttr* oldAttr);
  virtual TDomAttr* RemoveAttributeNS(const String& namespaceURI, const String& localName);
  virtual TDomAttr* SetAttribute(const String& name, const String& value);
  virtual TDomAttr* SetAttributeNode(TDomAttr* newAttr);
  virtual TDomAttr* SetAttributeNodeNS(TDomAttr* newAttr);
  virtual TDomAttr* SetAttributeNS(const String& namespaceURI, const String& qualifiedName, const String& value);
  // For tree builders: SetAttributeNS (ns) or SetAttribute (namespaceURI unused), in
  // one step for an attribute the element does not have yet, of a name its document
  // has met before.
  TDomAttr* SetAttributeQuick(bool ns, const String& namespaceURI, const String& qualifiedName,
                              const String& value);
  // For the ID lists of documents: an element one of them names takes its entries
  // out of them when it is freed, so that no lookup hands out a freed element.
  void NoteInIdList() { SetFlag(kInIdList, true); }

 protected:
  friend class TDomAttr;
  virtual void NotifyAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr);
  void BeforeClear(TCustomOwnedNode* node) override;
  void TakeOwnNames() override;

 private:
  template <class T, class... A>
  friend T* NxCreate(A&&... args);
  TDomElement(TDomNameRef aName, TCustomOwnedObject* aOwner, bool namespaceAware);
  // An element of aDocument with its shared name record.
  TDomElement(const TDomName* aName, TDomCustomDocument* aDocument, bool namespaceAware);
  void SetKind(bool namespaceAware);
  void RemoveAllAttributes();
  // The attribute listing, or nullptr while the element has had no attribute block.
  const TDomNodeListing* AttributeListing() const;
  // An attribute lookup by name (ns: namespace name and local name).
  TDomAttr* FindAttribute(const String& first, const String& second, bool ns) const;

  // The attributes (listing and map), made on first use, and the element lists made
  // by the element (rarer still, in a block of their own).
  struct TElementLists {
    std::vector<std::unique_ptr<TDomElementsNodeListNS>> createdElementsNodeListNSs;
    std::vector<std::unique_ptr<TDomElementsNodeList>> createdElementsNodeLists;
  };
  struct TMore {
    explicit TMore(TDomElement* aOwner);
    // From the node storage, as the nodes are.
    static void* operator new(size_t aSize) { return TDomNode::operator new(aSize); }
    static void operator delete(void* aBlock, size_t aSize) noexcept { TDomNode::operator delete(aBlock, aSize); }
    TDomNodeListing attributeListing;
    TDomNamedNodeMap attributeList;
    std::unique_ptr<TElementLists> lists;
  };
  TMore& More() const;
  TElementLists& Lists();

  const TDomName* fName;
  mutable std::unique_ptr<TMore> fMore;
};

// ---------------------------------------------------------------------------
// The other node kinds

class TDomProcessingInstruction : public TDomNode {
 public:
  // The target must be an XML Name other than "xml" in any letter case.
  TDomProcessingInstruction(TCustomOwnedObject* aOwner, const String& targ);
  static TDomProcessingInstruction* Create(TCustomOwnedObject* aOwner, const String& targ) {
    return NxCreate<TDomProcessingInstruction>(aOwner, targ);
  }
  String Target() const { return fTarget; }
  String NodeName() const override { return fTarget; }
  String ExpandedName() const override { return fTarget; }
  TDomNodeType NodeType() const override { return ntProcessing_Instruction_Node; }
  virtual String Data() const { return NodeValue(); }
  virtual void SetData(const String& value);

 protected:
  virtual void NotifyDataModified();
  String* OwnValue() final { return &fValue; }

 private:
  String fTarget;
  String fValue;
};

class TDomDocumentTypeDecl : public TDomNode {
 public:
  TDomDocumentTypeDecl(TCustomOwnedObject* aOwner, const String& doctypeName, const String& pubId,
                       const String& sysId, const String& intSubset);
  static TDomDocumentTypeDecl* Create(TCustomOwnedObject* aOwner, const String& doctypeName, const String& pubId,
                                      const String& sysId, const String& intSubset) {
    return NxCreate<TDomDocumentTypeDecl>(aOwner, doctypeName, pubId, sysId, intSubset);
  }
  String NodeName() const override { return fNodeName; }
  TDomNodeType NodeType() const override { return ntDocument_Type_Decl_Node; }
  void SetNodeValue(const String&) override {}
  String Name() const { return fNodeName; }
  String PublicId() const { return fPublicId; }
  String SystemId() const { return fSystemId; }
  String InternalSubset() const { return fInternalSubset; }
  Int64 IntSubsetStartColumn() const { return fIntSubsetStartColumn; }
  Int64 IntSubsetStartCharNumber() const { return fIntSubsetCharNumber; }
  Int64 IntSubsetStartByteNumber() const { return fIntSubsetByteNumber; }
  Int64 IntSubsetStartLine() const { return fIntSubsetStartLine; }
  void SetIntSubsetStartColumn(Int64 v) { fIntSubsetStartColumn = v; }
  void SetIntSubsetStartCharNumber(Int64 v) { fIntSubsetCharNumber = v; }
  void SetIntSubsetStartByteNumber(Int64 v) { fIntSubsetByteNumber = v; }
  void SetIntSubsetStartLine(Int64 v) { fIntSubsetStartLine = v; }

 private:
  String fInternalSubset;
  Int64 fIntSubsetStartColumn = 0, fIntSubsetCharNumber = 0, fIntSubsetByteNumber = 0, fIntSubsetStartLine = 1;
  String fNodeName, fPublicId, fSystemId;
};

class TDomEntityReference : public TDomNode {
 public:
  // The name must be an XML Name; the node is read-only.
  TDomEntityReference(TCustomOwnedObject* aOwner, const String& name);
  ~TDomEntityReference() override;
  static TDomEntityReference* Create(TCustomOwnedObject* aOwner, const String& name) {
    return NxCreate<TDomEntityReference>(aOwner, name);
  }
  String NodeName() const override { return fName->nodeName; }
  TDomNodeType NodeType() const override { return ntEntity_Reference_Node; }
  void SetNodeValue(const String&) override {}

 protected:
  void TakeOwnNames() override;

 private:
  TDomEntityReference(TDomNameRef aName, TCustomOwnedObject* aOwner);

  const TDomName* fName;
};

class TDomDocumentFragment : public TDomNode {
 public:
  explicit TDomDocumentFragment(TCustomOwnedObject* aOwner);
  static TDomDocumentFragment* Create(TCustomOwnedObject* aOwner) { return NxCreate<TDomDocumentFragment>(aOwner); }
  String NodeName() const override { return u"#document-fragment"; }
  TDomNodeType NodeType() const override { return ntDocument_Fragment_Node; }
  int AbsoluteIndex() const override { return -1; }
  int Level() const override { return -1; }
  void SetNodeValue(const String&) override {}
};

// The XPath 1.0 namespace node: owned by the node-set result that made it, in no
// child list, placed under its owner element before the attributes.
class TDomXPathNamespace : public TDomNode {
 public:
  TDomXPathNamespace(TCustomOwnedObject* aOwnerSet, TDomElement* aOwnerElement, const String& aNamespaceUri,
                     const String& aPrefix);
  static TDomXPathNamespace* Create(TCustomOwnedObject* aOwnerSet, TDomElement* aOwnerElement,
                                    const String& aNamespaceUri, const String& aPrefix) {
    return NxCreate<TDomXPathNamespace>(aOwnerSet, aOwnerElement, aNamespaceUri, aPrefix);
  }
  String NodeName() const override { return u"#namespace"; }
  TDomNodeType NodeType() const override { return ntXPath_Namespace_Node; }
  TDomCustomDocument* OwnerDocument() const override;
  String ExpandedName() const override { return fPrefix; }
  String LocalName() const override { return fPrefix; }
  String Prefix() const override { return fPrefix; }
  String NamespaceURI() const override { return fNamespaceURI; }
  String NodeValue() const override { return fNamespaceURI; }
  String LookupNamespaceURI(const String& prefix) const override;
  TDomElement* OwnerElement() const { return fOwnerElement; }
  // The owning node-set result; EInvalidCast when the owner is something else.
  template <class TSet>
  TSet* OwnerSet() const {
    auto* s = dynamic_cast<TSet*>(Owner());
    if (!s) throw EInvalidCast(u"Invalid class typecast");
    return s;
  }

 protected:
  TDomNode* PositionParent() const override;

 private:
  String fNamespaceURI;
  TDomElement* fOwnerElement;
  String fPrefix;
};
