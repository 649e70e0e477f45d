// The document node classes: the custom document base with its child rules,
// change notifications, owned iterators and tree walkers and node copying; the
// plain document with its DTD agent; the namespace-aware document with its own ID
// list; and the namespace-aware document that XPath accepts as context.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nx/nrtl/dom/uRtlDomImplementation.h"
#include "nx/nrtl/dom/uRtlDomNodes.h"
#include "nx/nrtl/dom/uRtlDomTraversal.h"
#include "nx/nrtl/dom/uRtlDtdValidationAgent.h"

class TDomAbstractView;

// Someone outside the engine who holds on to nodes of a document (the DOM vendor's
// wrappers): told just before a watched node is freed, by whichever road frees it. A
// clearing of the whole tree tells nobody (the document's ClearCount changes) and
// forgets every watch.
class TDomNodeWatcher {
 public:
  virtual void NodeFreeing(TDomNode* node) = 0;

 protected:
  ~TDomNodeWatcher() = default;
};

class TDomCustomDocument : public TDomNode {
 public:
  explicit TDomCustomDocument(TDomImplementation* aOwner);
  ~TDomCustomDocument() override;

  String NodeName() const override { return u"#document"; }
  TDomNodeType NodeType() const override { return ntDocument_Node; }
  void SetNodeValue(const String&) override {}
  int AbsoluteIndex() const override { return 0; }
  int Level() const override { return 0; }
  TDomCustomDocument* RootDocument() const override { return const_cast<TDomCustomDocument*>(this); }
  String BaseUri() const override;

  TDomNode* AppendChild(TDomNode* newChild) override;
  TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild) override;
  TDomNode* ReplaceChild(TDomNode* newChild, TDomNode* oldChild) override;

  TDomDocumentTypeDecl* DoctypeDecl() const;
  TDomElement* DocumentElement() const;
  TDomAbstractView* DefaultView() const { return nullptr; }
  TDomImplementation* DomImplementation() const { return fDOMImpl; }
  const String& DocumentUri() const { return fDocumentUri; }
  void SetDocumentUri(const String& v) { fDocumentUri = v; }
  const String& InputEncoding() const { return fInputEncoding; }
  void SetInputEncoding(const String& v) { fInputEncoding = v; }
  bool Modified() const { return fModified; }
  void SetModified(bool v) { fModified = v; }
  const String& XmlEncoding() const { return fXmlEncoding; }
  void SetXmlEncoding(const String& v) { fXmlEncoding = v; }
  TDomStandalone XmlStandalone() const { return fXmlStandalone; }
  void SetXmlStandalone(TDomStandalone v) { fXmlStandalone = v; }
  const String& XmlVersion() const { return fXmlVersion; }
  void SetXmlVersion(const String& v) { fXmlVersion = v; }

  virtual TDomNode* ImportNode(TDomNode* importedNode, bool deep);
  virtual TDomNode* DuplicateNode(TDomNode* source, bool deep);
  virtual TDomNodeIterator* CreateNodeIterator(TDomNode* root, TDomWhatToShow whatToShow,
                                               TDomNodeFilter* nodeFilter, bool entityReferenceExpansion);
  virtual TDomTreeWalker* CreateTreeWalker(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* nodeFilter,
                                           bool entityReferenceExpansion);
  virtual void FreeTreeWalker(TDomTreeWalker*& treeWalker);
  virtual void ClearInvalidNodeIterators();
  int NodeIteratorCount() const { return static_cast<int>(fCreatedNodeIterators.size()); }
  // Moves the node iterators off a node of this document that is about to be freed,
  // whichever road frees it (no event goes out: the iterators are the engine's own), and
  // tells the node's watchers.
  void NodeFreeing(TDomNode* node);
  // How often the tree was cleared: after a clearing no node made before it is left.
  uint64_t ClearCount() const { return fClearCount; }
  // Watches of single nodes of this document (see TDomNodeWatcher); a watcher may watch
  // several nodes, a node have several watchers.
  void AddNodeWatcher(TDomNode* node, TDomNodeWatcher* watcher);
  void RemoveNodeWatcher(TDomNode* node, TDomNodeWatcher* watcher);
  bool HasNodeWatchers() const { return !fNodeWatchers.empty(); }
  int TreeWalkerCount() const { return static_cast<int>(fCreatedTreeWalkers.size()); }
  virtual TDomElement* GetElementById(const String& elementId) const = 0;

  // Used by the node classes and by the parser, validation and XPath.
  virtual void NormalizeAttrValue(const String& literalValue, TXmlDataType dataType, String& normalizedValue,
                                  TXmlErrorType& error) const;
  // The document-level rule: the five predefined entities, white space as blanks.
  static void NormalizeAttrValueWithoutDtd(const String& literalValue, String& normalizedValue, TXmlErrorType& error);
  virtual TXmlDataType GetAttrDataType(const String& elementName, const String& attrName) const;
  virtual void DoAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr);
  // Whether anybody may hear an attribute change (a handler, the implementation's event,
  // or a document class of its own with its own DoAttrModified): where nobody does, the
  // changes of many attributes may be made in one step.
  bool AttrModifiedHeard() const;
  virtual void DoCharacterDataModified(TDomNode* node);
  virtual void DoNodeClearing(TDomNode* node);
  virtual void DoNodeInserted(TDomNode* node);
  virtual void DoNodeRemoving(TDomNode* node);
  // Asks the document whether a node made with it as owner may stay owned by it
  // (raises when not). Every node of a parsed tree passes here, so a document that
  // restricts its nodes tells them apart by node type, not by casts.
  virtual void CheckAddNode(TDomNode* node) { CheckAddOwned(node); }
  // True while the document frees its tree (notifications are then not sent).
  bool IsDestroying() const { return fDestroying; }
  // Takes the entries naming e out of the ID lists of the documents of e's
  // implementation (those being freed aside): e is being freed.
  static void ForgetIdsOf(const TDomElement* e);

  // The names its nodes share.
  TDomNameTable& NameTable() { return fNameTable; }

  TDomAttrModifiedEvent OnAttrModified;
  TDomNotifyNodeEvent OnCharacterDataModified;
  TDomNotifyNodeEvent OnNodeClearing;
  TDomNotifyNodeEvent OnNodeInserted;
  TDomNotifyNodeEvent OnNodeRemoving;

 protected:
  friend class TDomImplementation;
  void BeforeClear(TCustomOwnedNode* node) override;
  // EWrong_Document_Err unless the document owns the node.
  void CheckOwnNode(TDomNode* newChild);
  // Frees iterators, walkers and the tree; called by the destructors.
  void DestroyTree();

 private:
  // The children of Source, deeply, into Copy (DuplicateNode's deep part).
  void DuplicateDescendants(TDomNode* source, TDomNode* copy);
  // Tells Source's user-data handlers that Copy was imported from it; returns Copy.
  static TDomNode* Imported(TDomNode* source, TDomNode* copy);
  // True when the implementation has no such event to hear (and no class of its own
  // that could hear it otherwise).
  bool ImplementationSilent(const TDomNotifyNodeEvent TDomImplementation::*aEvent) const {
    return !fDOMImpl || (fPlainImpl && !(fDOMImpl->*aEvent));
  }
  // The events of the Do... notifications above once someone may hear them (kept
  // apart so that the notifications nobody hears stay cheap).
  __attribute__((noinline)) void SendAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange,
                                                  TDomAttr* relatedAttr);
  __attribute__((noinline)) void SendCharacterDataModified(TDomNode* node);
  __attribute__((noinline)) void SendNodeInserted(TDomNode* node);

 private:
  std::vector<std::unique_ptr<TDomNodeIterator>> fCreatedNodeIterators;
  std::vector<std::unique_ptr<TDomTreeWalker>> fCreatedTreeWalkers;
  std::unordered_multimap<const TDomNode*, TDomNodeWatcher*> fNodeWatchers;
  String fDocumentUri;
  TDomImplementation* fDOMImpl;
  String fInputEncoding;
  bool fModified = false;
  String fSystemId;
  String fXmlEncoding;
  TDomStandalone fXmlStandalone = STANDALONE_UNSPECIFIED;
  String fXmlVersion;
  bool fDestroying = false;
  uint64_t fClearCount = 0;
  bool fPlainImpl = true;  // the implementation (if any) is of the engine's own class
  TDomNameTable fNameTable;  // outlives the tree: the destructors free the tree first
};

// A document without namespace support with its DTD agent.
class TDomDocument : public TDomCustomDocument {
 public:
  explicit TDomDocument(TDomImplementation* aOwner);
  ~TDomDocument() override;

  TDtdValidationAgent* ValidationAgent() const { return fValidationAgent.get(); }
  TDomElement* GetElementById(const String& elementId) const override;
  virtual TDomNodeList* GetElementsByTagName(const String& tagName);
  virtual bool PrepareAttributes();
  virtual bool IsWhitespaceInElementContent(const TDomText* text) const;
  TDomNode* DuplicateNode(TDomNode* source, bool deep) override;
  void NormalizeAttrValue(const String& literalValue, TXmlDataType dataType, String& normalizedValue,
                          TXmlErrorType& error) const override;
  TXmlDataType GetAttrDataType(const String& elementName, const String& attrName) const override;

 protected:
  virtual bool PrepareSubtreeAttributes(TDomNode* node);
  void BeforeClear(TCustomOwnedNode* node) override;

 private:
  std::vector<std::unique_ptr<TDomElementsNodeList>> fCreatedElementsNodeLists;
  std::unique_ptr<TDtdValidationAgent> fValidationAgent;
};

// A namespace-aware document with an ID list of its own.
class TDomDocumentNS : public TDomCustomDocument {
 public:
  explicit TDomDocumentNS(TDomImplementation* aOwner);
  ~TDomDocumentNS() override;

  TDomElement* GetElementById(const String& elementId) const override;
  virtual TDomNodeList* GetElementsByTagNameNS(const String& namespaceURI, const String& localName);
  // ID value -> element, ordered by UTF-16 code units; duplicates are ignored.
  std::map<String, TDomElement*>& IDs() { return fIDs; }
  void SetIDs(const std::map<String, TDomElement*>& ids);
  // Adds an ID unless the value is present already; true when added.
  bool AddID(const String& id, TDomElement* element);

 protected:
  void BeforeClear(TCustomOwnedNode* node) override;

 private:
  std::vector<std::unique_ptr<TDomElementsNodeListNS>> fCreatedElementsNodeListNSs;
  std::map<String, TDomElement*> fIDs;
};

// A namespace-aware document that XPath accepts as context; it owns node objects only.
class TDomDocumentXPath : public TDomDocumentNS {
 public:
  using TDomDocumentNS::TDomDocumentNS;

  void CheckAddNode(TDomNode* node) override;

 protected:
  void CheckAddOwned(TCustomOwnedObject* obj) override;
};
