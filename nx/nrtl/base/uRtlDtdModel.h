// The in-memory form of a document type definition: element, attribute-list,
// entity and notation declarations with their content models, gathered in one
// TDtdModel. The first declaration of a name binds.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlDomTypes.h"

// Holds the declarations of a document type in memory, for lookup by name, for matching child
// element names against content models and for checking how far entities expand. A TDtdModel keeps
// four name maps, for attribute collections, elements, entities and notations; single attribute
// declarations sit one level lower, inside their collection. Declarations derive from TDtdObject
// and keep a plain pointer back to the model, so the model has to outlive them. The lists and maps
// also hold plain pointers and free none of them, so dropping an entry and deleting the object are
// separate steps. An element declaration creates the nodes of its content model tree, and matching
// passes one moving index through that tree.
class TDtdModel;
class TDtdElementDecl;
class TDtdAttDeclCollection;

enum TDtdObjectType : uint8_t {
  DTD_UNDEFINED, DTD_ATTLIST_DECLARATION, DTD_ATTRIBUTE_DECLARATION, DTD_CONTENT_MODEL,
  DTD_ELEMENT_DECLARATION, DTD_ENTITY_DECLARATION, DTD_NOTATION_DECLARATION,
};
// In DTD syntax a choice is (a | b), a sequence is (a, b), and an element model is a single name
// such as a.
enum TDtdContentModelType : uint8_t { DTD_CHOICE_CM, DTD_ELEMENT_CM, DTD_SEQUENCE_CM };
// In DTD syntax these are no mark, ?, + and *, in this order.
enum TDtdFrequency : uint8_t { DTD_REQUIRED_FRQ, DTD_OPTIONAL_FRQ, DTD_ONE_OR_MORE_FRQ, DTD_ZERO_OR_MORE_FRQ };
enum TDtdContentType : uint8_t {
  DTD_ANY_CONTENTTYPE, DTD_EMPTY_CONTENTTYPE, DTD_ELEMENT_CONTENTTYPE, DTD_MIXED_CONTENTTYPE,
  DTD_STRICT_MIXED_CONTENTTYPE,
};
// Tells where the replacement text comes from, whereas TDtdOrigin tells where the declaration
// itself stands. The two vary independently: a declaration in the internal subset can still name
// an external entity through a system id.
enum TDtdEntityType : uint8_t { DTD_INTERNAL_ENTITY, DTD_EXTERNAL_ENTITY, DTD_PREDEFINED_ENTITY };
enum TDtdOrigin : uint8_t { DTD_INTERNALLY_DECLARED, DTD_EXTERNALLY_DECLARED, DTD_PREDEFINED };
enum TDomAttrValueConstraint : uint8_t { AVC_DEFAULT, AVC_FIXED, AVC_IMPLIED, AVC_REQUIRED };
enum TDomPreparationStatus : uint8_t {
  PS_UNPREPARED, PS_INCOMPLETE, PS_INCOMPLETE_STANDALONE, PS_INCOMPLETE_NOT_STANDALONE, PS_INCOMPLETE_ABORTED,
  PS_INT_SUBSET_COMPLETED, PS_COMPLETED, PS_INEXISTANT,
};

// A set of content-model kinds.
using TDtdContentModelTypes = uint8_t;
// Gives each kind its own bit: choice is 1, element is 2, sequence is 4, so choice and sequence
// joined with | make 5. The set is eight bits wide, so an enumerator with the value 8 or more
// would be cut down to 0 by the cast and never be found in a set.
constexpr TDtdContentModelTypes CmSet(TDtdContentModelType t) { return static_cast<TDtdContentModelTypes>(1u << t); }

class TDtdObject : public TObject {
 public:
  // EAccessViolation "Owner DTD subset model not specified." without owner.
  TDtdObject(TDtdModel* aOwner, const String& aName);
  virtual String Name() const { return fName; }
  TDtdObjectType ObjectType() const { return fObjectType; }
  TDtdModel* OwnerModel() const { return fOwnerModel; }
  Int64 Key() const { return fKey; }

 protected:
  String fName;
  // The constructor takes no kind, so a subclass has to assign this itself; otherwise ObjectType
  // keeps answering DTD_UNDEFINED.
  TDtdObjectType fObjectType = DTD_UNDEFINED;
  // Not owned. The pointer is handed out as it is by OwnerModel, so it dangles once the model is
  // deleted.
  TDtdModel* fOwnerModel;
  // Has no initializer here, unlike fObjectType, so the constructor must give it a value. NextKey
  // of the model hands out the numbers.
  Int64 fKey;
};

// An ordered list of references; never frees its entries.
class TDtdObjectList : public TObject {
 public:
  virtual TDtdObject* Append(TDtdObject* obj);
  virtual void Delete(int index);
  virtual int IndexOf(const TDtdObject* obj) const;
  virtual TDtdObject* InsertBefore(TDtdObject* newObj, TDtdObject* refObj);
  virtual int Length() const { return static_cast<int>(fNodeList.size()); }
  virtual TDtdObject* Remove(TDtdObject* obj);
  virtual TDtdObject* Item(int index) const;
  // Forgets the pointers without deleting the objects. If this list holds the last reference to
  // them, delete them first.
  void Clear() { fNodeList.clear(); }

 private:
  std::vector<TDtdObject*> fNodeList;
};

// References searched by name (through an index, in declaration order when walked);
// never frees its entries.
class TDtdNamedObjectMap : public TObject {
 public:
  explicit TDtdNamedObjectMap(TDtdModel* aOwner) : fOwnerObject(aOwner) {}
  TDtdModel* OwnerModel() const { return fOwnerObject; }
  // Counts the ordered list and not the index, so both must hold the same entries for walks and
  // lookups to agree.
  virtual int Length() const { return static_cast<int>(fObjectList.size()); }
  virtual TDtdObject* RemoveNamedItem(const String& name);  // ENot_Found_Err "Not found error."
  virtual TDtdObject* SetNamedItem(TDtdObject* obj);
  // Empties both containers together. If only the list were cleared, GetNamedItem could still
  // return an object that Length no longer counts. The objects themselves stay alive.
  virtual void Clear() {
    fObjectList.clear();
    fIndex.clear();
  }
  virtual TDtdObject* GetNamedItem(const String& name) const;
  virtual TDtdObject* Item(int index) const;

 private:
  // Keeps the declaration order, which the hash index cannot give. Each change to this list needs
  // the matching change in fIndex.
  std::vector<TDtdObject*> fObjectList;
  // Has room for one object per name, so two entries with equal names cannot both be reached
  // through it.
  std::unordered_map<String, TDtdObject*> fIndex;
  TDtdModel* fOwnerObject;
};

class TDtdContentModel : public TDtdObject {
 public:
  // Takes the element declaration instead of a model, so the owner model that the base class
  // requires has to be obtained from that declaration, which therefore must not be null.
  TDtdContentModel(TDtdElementDecl* aOwnerElementDecl, const String& aName, TDtdContentModelType aContentModelType);
  TDtdContentModelType ContentModelType() const { return fContentModelType; }
  TDtdFrequency Frequency() const { return fFrequency; }
  void SetFrequency(TDtdFrequency f) { fFrequency = f; }
  TDtdElementDecl* OwnerElementDecl() const { return fOwnerElementDecl; }
  TDtdObjectList* SubModels() const { return fSubModels.get(); }
  // Has no public setter; outside this class and its subclasses, only TDtdElementDecl can change
  // the flag, as a friend.
  bool Inuse() const { return fInuse; }

  // The matchers share index and nonDeterministic by reference, so one continues where the last
  // stopped and a nested one can report ambiguity to the outermost caller. The optional flag goes
  // by value and holds for that call alone.
  virtual bool MatchChoice(const std::vector<String>& names, int& index, bool optional, bool& nonDeterministic);
  virtual bool MatchElement(const std::vector<String>& names, int& index, bool optional, bool& nonDeterministic);
  virtual bool MatchByType(const std::vector<String>& names, int& index, bool optional, bool& nonDeterministic);
  // Matches the names from index on; index moves past what was consumed.
  virtual bool Match(const std::vector<String>& names, int& index, bool& nonDeterministic);
  // Order matters here, unlike in a choice. For the model (a, b*) and the names a, b, b, c, a
  // match from index 0 leaves index at 3, in front of c. A successful match can thus leave names
  // over, so a caller that needs all of them consumed must also compare index with the number of
  // names.
  virtual bool MatchSequence(const std::vector<String>& names, int& index, bool optional, bool& nonDeterministic);
  virtual TDtdContentModel* AppendSubModel(TDtdContentModel* newCM);
  virtual TDtdContentModel* InsertBeforeSubModel(TDtdContentModel* newCM, TDtdContentModel* refCM);
  virtual TDtdContentModel* RemoveSubModel(TDtdContentModel* oldCM);

 protected:
  friend class TDtdElementDecl;
  // A bit set in the form CmSet builds, so one kind is tested with the & operator.
  TDtdContentModelTypes fAllowedChildTypes;
  TDtdContentModelType fContentModelType;
  TDtdFrequency fFrequency = DTD_REQUIRED_FRQ;
  bool fInuse = false;
  TDtdElementDecl* fOwnerElementDecl;
  // Owns the list object but not the sub-models in it, because a TDtdObjectList never frees its
  // entries.
  std::unique_ptr<TDtdObjectList> fSubModels;
};

// Has no setters: the values are given at construction, so a change means putting a new
// declaration in place of the old one.
class TDtdAttributeDecl : public TDtdObject {
 public:
  TDtdAttributeDecl(TDtdAttDeclCollection* aOwnerCollection, const String& aAttrName, const String& aDefaultValue,
                    const std::vector<String>& aEnumeration, TXmlDataType aAttrType,
                    TDomAttrValueConstraint aConstraintType, TDtdOrigin aOrigin);
  TXmlDataType AttrType() const { return fAttrType; }
  const String& DefaultValue() const { return fDefaultValue; }
  TDomAttrValueConstraint ConstraintType() const { return fConstraintType; }
  const std::vector<String>& Enumeration() const { return fEnumeration; }
  TDtdOrigin Origin() const { return fOrigin; }
  TDtdAttDeclCollection* OwnerCollection() const { return fOwnerCollection; }

 private:
  TXmlDataType fAttrType;
  String fDefaultValue;
  TDomAttrValueConstraint fConstraintType;
  std::vector<String> fEnumeration;
  TDtdOrigin fOrigin;
  // A plain pointer back to the collection, so the declaration must not be used after its
  // collection is gone.
  TDtdAttDeclCollection* fOwnerCollection;
};

class TDtdAttDeclCollection : public TDtdObject {
 public:
  TDtdAttDeclCollection(TDtdModel* aOwner, const String& aName);
  ~TDtdAttDeclCollection() override;
  TDtdNamedObjectMap* AttributeDecls() const { return fAttributeDeclarations.get(); }
  virtual void Clear();
  virtual TDtdAttributeDecl* FindAttributeDecl(const String& name) const;
  virtual bool RemoveAttributeDecl(const String& name);
  virtual bool SetAttributeDecl(const String& aAttrName, const String& aAttrValue,
                                const std::vector<String>& aEnumeration, TXmlDataType aAttrType,
                                TDomAttrValueConstraint aConstraintType, TDtdOrigin aOrigin,
                                TDtdAttributeDecl*& attributeDecl);

 private:
  // Deleting the map does not delete the attribute declarations listed in it; they have to be
  // freed before the map goes, or they leak.
  std::unique_ptr<TDtdNamedObjectMap> fAttributeDeclarations;
};

class TDtdElementDecl : public TDtdObject {
 public:
  TDtdElementDecl(TDtdModel* aOwner, const String& aName, TDtdContentType aContentType, TDtdOrigin aOrigin);
  ~TDtdElementDecl() override;
  TDtdOrigin Origin() const { return fOrigin; }
  TDtdContentModel* ContentModel() const { return fContentModel; }
  TDtdContentType ContentType() const { return fContentType; }
  TDtdObjectList* CreatedContentModels() const { return fCreatedContentModels.get(); }

  virtual void Clear();
  virtual TDtdContentModel* CreateContentModel(const String& name, TDtdContentModelType contentModelType);
  // Takes the pointer by reference so that the caller's own variable can be reset. Other copies of
  // it, such as one in a parent's SubModels, are out of reach here and must be dropped separately.
  virtual void FreeAndNilContentModel(TDtdContentModel*& cm);
  virtual TDtdContentModel* ReplaceContentModel(TDtdContentModel* newContentModel);

 private:
  TDtdOrigin fOrigin;
  TDtdContentModelTypes fAllowedChildTypes;
  // The root of the content model tree, null until one is set. Being a plain pointer, it does not
  // keep the model alive.
  TDtdContentModel* fContentModel = nullptr;
  TDtdContentType fContentType;
  // Lists the models this declaration created, whether or not they hang in the tree under
  // fContentModel. The list does not free them.
  std::unique_ptr<TDtdObjectList> fCreatedContentModels;
};

// (origin, base URI, public id, system id, out replacement text, out error kind)
using TDomResolveEntityProc = std::function<void(TDtdOrigin origin, const String& baseUri, const String& publicId,
                                                 const String& systemId, String& replacementText,
                                                 TXmlErrorType& error)>;

class TDtdEntityDecl : public TDtdObject {
 public:
  TDtdEntityDecl(TDtdModel* aOwner, const String& aName, const String& aReplacementText, const String& aPublicId,
                 const String& aSystemId, const String& aNotationName, const String& aBaseUri, TDtdOrigin aOrigin);
  const String& BaseUri() const { return fBaseUri; }
  const std::vector<String>& EntityRefs() const { return fEntityRefs; }
  const String& NotationName() const { return fNotationName; }
  TDtdOrigin Origin() const { return fOrigin; }
  const String& PublicId() const { return fPublicId; }
  const String& ReplacementText() const { return fReplacementText; }
  const String& SystemId() const { return fSystemId; }
  bool IsResolved() const { return fIsResolved; }

  virtual bool CheckNoRecursionAgainst(const std::vector<String>* ancestors) const;
  // An entity with a notation name is unparsed, meaning its content is not read as XML; an empty
  // name therefore marks a parsed entity.
  virtual bool IsParsedEntity() const { return fNotationName.empty(); }
  // Starts the check with no ancestors, so only a cycle among the references reached from this
  // entity counts, not one through entities a caller is already expanding.
  virtual bool CheckNoRecursion() const { return CheckNoRecursionAgainst(nullptr); }
  virtual TXmlErrorType ResolveReplacementText(const TDomResolveEntityProc& resolveEntityProc);
  void SetReplacementText(const String& text);
  TDtdEntityType EntityType() const;

 private:
  String fBaseUri;
  // Holds names and not pointers, so an entity can be referenced before it is declared; the walk
  // looks each name up in the model.
  std::vector<String> fEntityRefs;
  String fNotationName;
  TDtdOrigin fOrigin;
  String fPublicId;
  String fReplacementText;
  String fSystemId;
  // Kept apart from the text itself, since an empty replacement text is legal and could not be
  // told from one that is still unknown.
  bool fIsResolved = false;
};

// The outcome of walking the general entities that a replacement text references.
enum class TDtdExpansionCheck : uint8_t { Ok, Recursive, TooLarge };
// No size_t value is greater than this, so a test for exceeding the limit never succeeds and the
// depth stays unrestricted.
constexpr size_t kDtdNoDepthLimit = std::numeric_limits<size_t>::max();
// Expansion lengths need 64 bits because nested references multiply: if ten levels each name the
// next one ten times, the last text occurs 10,000,000,000 times, more than 32 bits can count.
constexpr uint64_t kDtdNoSizeLimit = std::numeric_limits<uint64_t>::max();

// Walks the references of Decl's replacement text, each declaration once however
// often it is referenced, so the cost is linear in the declarations and references.
// A reference back into the walk, or to one of Ancestors, is recursion; an expansion
// nested deeper than MaxDepth or longer than MaxChars (the replacement texts added
// up) is too large. Undeclared names and texts not yet known are not followed.
TDtdExpansionCheck CheckEntityExpansion(const TDtdModel* Model, const TDtdEntityDecl* Decl,
                                        const std::vector<String>* Ancestors = nullptr,
                                        size_t MaxDepth = kDtdNoDepthLimit, uint64_t MaxChars = kDtdNoSizeLimit);

class TDtdNotationDecl : public TDtdObject {
 public:
  TDtdNotationDecl(TDtdModel* aOwner, const String& aName, const String& aPublicId, const String& aSystemId,
                   TDtdOrigin aOrigin);
  TDtdOrigin Origin() const { return fOrigin; }
  const String& PublicId() const { return fPublicId; }
  const String& SystemId() const { return fSystemId; }

 private:
  TDtdOrigin fOrigin;
  String fPublicId;
  String fSystemId;
};

class TDtdModel : public TObject {
 public:
  TDtdModel();
  ~TDtdModel() override;

  const String& ExtSubsetSysId() const { return fExtSubsetSysId; }
  void SetExtSubsetSysId(const String& v) { fExtSubsetSysId = v; }
  const String& IntSubsetSysId() const { return fIntSubsetSysId; }
  void SetIntSubsetSysId(const String& v) { fIntSubsetSysId = v; }
  bool PEsInIntSubset() const { return fPEsInIntSubset; }
  void SetPEsInIntSubset(bool v) { fPEsInIntSubset = v; }
  TDomPreparationStatus PreparationStatus() const { return fPreparationStatus; }
  // Separate from the element map, so a collection can exist for an element name that has no
  // element declaration.
  TDtdNamedObjectMap* AttDeclCollections() const { return fAttDeclCollections.get(); }
  TDtdNamedObjectMap* ElementDecls() const { return fElementDeclarations.get(); }
  TDtdNamedObjectMap* EntityDecls() const { return fEntityDeclarations.get(); }
  TDtdNamedObjectMap* NotationDecls() const { return fNotationDeclarations.get(); }

  virtual void FreeDeclarations();
  // Stores the value without checking the transition, so the caller is responsible for moving
  // through the states in a sensible order.
  virtual void SetPreparationStatus(TDomPreparationStatus v) { fPreparationStatus = v; }
  virtual void Clear();
  virtual TDtdAttDeclCollection* FindAttDeclCollection(const String& name) const;
  // Needs two names because attributes are unique only within their collection: the first picks
  // the collection, the second the attribute in it.
  virtual TDtdAttributeDecl* FindAttributeDecl(const String& elementName, const String& attributeName) const;
  virtual TDtdElementDecl* FindElementDecl(const String& name) const;
  virtual TDtdEntityDecl* FindEntityDecl(const String& name) const;
  virtual TDtdNotationDecl* FindNotationDecl(const String& name) const;
  virtual bool RemoveAttributeDecl(const String& elementName, const String& attributeName);
  virtual bool RemoveElementDecl(const String& name);
  virtual bool RemoveEntityDecl(const String& name);
  virtual bool RemoveNotationDecl(const String& name);
  virtual bool SetAttributeDecl(const String& elementName, const String& attrName, const String& attrValue,
                                const std::vector<String>& enumeration, TXmlDataType attrType,
                                TDomAttrValueConstraint constraintType, TDtdOrigin origin,
                                TDtdAttributeDecl*& attributeDecl);
  virtual bool SetElementDecl(const String& name, TDtdContentType contentType, TDtdOrigin origin,
                              TDtdElementDecl*& elementDecl);
  virtual bool SetEntityDecl(const String& name, const String& replacementText, const String& publicId,
                             const String& systemId, const String& notationName, const String& baseUri,
                             TDtdOrigin origin, TDtdEntityDecl*& entityDecl);
  virtual bool SetNotationDecl(const String& name, const String& publicId, const String& systemId, TDtdOrigin origin,
                               TDtdNotationDecl*& notationDecl);
  // Increments before returning, so the first key is 1 and 0 is not handed out.
  Int64 NextKey() { return ++fLastKey; }

 protected:
  void AddPredefinedEntities();

 private:
  // Needed because the maps never free their entries; clearing or deleting a map alone would leak
  // the declarations.
  static void FreeMap(TDtdNamedObjectMap* map);
  // The maps store plain TDtdObject pointers, so the concrete declaration type has to be supplied
  // as T. It must match what the given map really holds.
  template <class T>
  static bool RemoveFromMap(TDtdNamedObjectMap* map, const String& name);

  String fExtSubsetSysId;
  String fIntSubsetSysId;
  Int64 fLastKey = 0;
  bool fPEsInIntSubset = false;
  TDomPreparationStatus fPreparationStatus = PS_UNPREPARED;
  bool fSetDefaults = false;
  // Each kind has its own map, so an element, an entity and a notation may share a name without
  // colliding. The smart pointers free the maps only, so the destructor has to deal with the
  // declarations before these members are destroyed.
  std::unique_ptr<TDtdNamedObjectMap> fAttDeclCollections;
  std::unique_ptr<TDtdNamedObjectMap> fElementDeclarations;
  std::unique_ptr<TDtdNamedObjectMap> fEntityDeclarations;
  std::unique_ptr<TDtdNamedObjectMap> fNotationDeclarations;
};
