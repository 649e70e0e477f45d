/*
 * Keeps the declarations of a document type in four maps by name and matches lists of child names
 * against content models. Maps and lists only refer to their objects: the model deletes its
 * declarations, an attribute list its attribute declarations, and an element declaration the
 * particles it created. The Set methods keep the first declaration of a name and answer a second
 * one with false. Particles are linked into a tree under an in-use flag that holds each to one
 * place, and Match walks that tree. Entity texts are scanned for references when set, so the
 * expansion check can follow names without tokenizing again.
 */
#include "nx/nrtl/base/uRtlDtdModel.h"

#include <algorithm>
#include <unordered_set>

#include "nx/nrtl/base/uRtlXmlAttrValueTokenizer.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

namespace {
using nx_dom_texts::kInvalidCharacter;
const char16_t* const kInuse = u"Content model in use error.";

// Called from the base constructor's initialisers, so a derived constructor may pass null for a
// missing owner: the exception then stops the object from coming into being.
TDtdModel* CheckOwner(TDtdModel* owner) {
  if (!owner) throw EAccessViolation(u"Owner DTD subset model not specified.");
  return owner;
}
// Returns its argument so that the check can run inside a constructor's initialiser list, before
// the base object is built.
const String& CheckName(const String& name) {
  if (!IsXmlName(name)) throw EInvalid_Character_Err(kInvalidCharacter);
  return name;
}
}  // namespace

// ---------------------------------------------------------------------------
// Objects, lists, maps

TDtdObject::TDtdObject(TDtdModel* aOwner, const String& aName)
    : fName(aName), fOwnerModel(CheckOwner(aOwner)), fKey(aOwner->NextKey()) {}

// Takes no ownership and does not look for duplicates: an object appended twice is listed twice.
TDtdObject* TDtdObjectList::Append(TDtdObject* obj) {
  fNodeList.push_back(obj);
  return obj;
}

// An index outside the list is ignored. Remove relies on this when it passes on the -1 that
// IndexOf gives for an object not listed.
void TDtdObjectList::Delete(int index) {
  if (index >= 0 && index < Length()) fNodeList.erase(fNodeList.begin() + index);
}

int TDtdObjectList::IndexOf(const TDtdObject* obj) const {
  auto it = std::find(fNodeList.begin(), fNodeList.end(), obj);
  return it == fNodeList.end() ? -1 : static_cast<int>(it - fNodeList.begin());
}

// Without a refObj the new object goes to the end. A refObj that is not listed throws before the
// list has changed.
TDtdObject* TDtdObjectList::InsertBefore(TDtdObject* newObj, TDtdObject* refObj) {
  if (!refObj) return Append(newObj);
  int i = IndexOf(refObj);
  if (i < 0) throw EArgumentOutOfRangeException(u"Argument out of range");
  fNodeList.insert(fNodeList.begin() + i, newObj);
  return newObj;
}

// Only unlinks the object and hands it back; nothing is deleted, and an object that was not listed
// is returned just the same.
TDtdObject* TDtdObjectList::Remove(TDtdObject* obj) {
  Delete(IndexOf(obj));
  return obj;
}

TDtdObject* TDtdObjectList::Item(int index) const {
  return index >= 0 && index < Length() ? fNodeList[static_cast<size_t>(index)] : nullptr;
}

TDtdObject* TDtdNamedObjectMap::GetNamedItem(const String& name) const {
  auto it = fIndex.find(name);
  return it == fIndex.end() ? nullptr : it->second;
}

// Takes the object out of both the name index and the ordered list, which must hold the same
// objects, and hands it to the caller undeleted. An unknown name throws, so callers that want a
// plain false look the name up first.
TDtdObject* TDtdNamedObjectMap::RemoveNamedItem(const String& name) {
  auto it = fIndex.find(name);
  if (it == fIndex.end()) throw ENot_Found_Err(u"Not found error.");
  TDtdObject* o = it->second;
  fIndex.erase(it);
  fObjectList.erase(std::find(fObjectList.begin(), fObjectList.end(), o));
  return o;
}

// An object of the same name is replaced and returned for the caller to free; the new one goes to
// the end of the list, not to the old one's place. The old entry has to go first, because emplace
// leaves an existing key as it is. The Set methods below look the name up beforehand, so they get
// null here.
TDtdObject* TDtdNamedObjectMap::SetNamedItem(TDtdObject* obj) {
  TDtdObject* old = GetNamedItem(obj->Name()) ? RemoveNamedItem(obj->Name()) : nullptr;
  fObjectList.push_back(obj);
  fIndex.emplace(obj->Name(), obj);
  return old;
}

TDtdObject* TDtdNamedObjectMap::Item(int index) const {
  return index >= 0 && index < Length() ? fObjectList[static_cast<size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------
// Content models

TDtdContentModel::TDtdContentModel(TDtdElementDecl* aOwnerElementDecl, const String& aName,
                                   TDtdContentModelType aContentModelType)
    : TDtdObject(aOwnerElementDecl ? aOwnerElementDecl->OwnerModel() : nullptr,
                 aContentModelType == DTD_ELEMENT_CM ? aName : String()),
      fAllowedChildTypes(aContentModelType == DTD_ELEMENT_CM
                             ? 0
                             : CmSet(DTD_CHOICE_CM) | CmSet(DTD_ELEMENT_CM) | CmSet(DTD_SEQUENCE_CM)),
      fContentModelType(aContentModelType),
      fOwnerElementDecl(aOwnerElementDecl),
      fSubModels(std::make_unique<TDtdObjectList>()) {
  fObjectType = DTD_CONTENT_MODEL;
}

// Matches this particle with its frequency from names[index] on and moves index past the names it
// used. True does not mean that all names were used: the caller has to compare index with the
// length. An ambiguous model gives false with nonDeterministic set, which tells it from a plain
// mismatch.
bool TDtdContentModel::Match(const std::vector<String>& names, int& index, bool& nonDeterministic) {
  nonDeterministic = false;
  bool result;
  switch (fFrequency) {
    case DTD_REQUIRED_FRQ: result = MatchByType(names, index, false, nonDeterministic); break;
    case DTD_OPTIONAL_FRQ: result = MatchByType(names, index, true, nonDeterministic); break;
    case DTD_ONE_OR_MORE_FRQ:
    case DTD_ZERO_OR_MORE_FRQ: {
      // The first pass decides the result: only for zero-or-more may it fail to match and still
      // count. For (a, b)* on a b a b c the index goes from 0 to 2, then to 4; the next pass fails
      // at c, and the match ends true with index 4.
      result = MatchByType(names, index, fFrequency == DTD_ZERO_OR_MORE_FRQ, nonDeterministic);
      while (result && !nonDeterministic && index < static_cast<int>(names.size())) {
        int t = index;
        // A further pass is not optional and must move the index. Without the test t > index, a
        // particle whose parts can all match nothing, such as (a?)*, would loop here forever.
        if (MatchByType(names, t, false, nonDeterministic) && t > index)
          index = t;
        else
          break;
      }
      break;
    }
    default: result = false;
  }
  // An ambiguity met in a later pass also turns the result to false, although earlier passes
  // matched.
  return result && !nonDeterministic;
}

bool TDtdContentModel::MatchByType(const std::vector<String>& names, int& index, bool optional,
                                   bool& nonDeterministic) {
  switch (fContentModelType) {
    case DTD_CHOICE_CM: return MatchChoice(names, index, optional, nonDeterministic);
    case DTD_ELEMENT_CM: return MatchElement(names, index, optional, nonDeterministic);
    case DTD_SEQUENCE_CM: return MatchSequence(names, index, optional, nonDeterministic);
  }
  return true;
}

bool TDtdContentModel::MatchElement(const std::vector<String>& names, int& index, bool optional,
                                    bool& nonDeterministic) {
  nonDeterministic = false;
  // At the end of the names there is nothing to compare, so the result depends on optional alone,
  // and the index stays put.
  if (index >= 0 && index < static_cast<int>(names.size()) && names[static_cast<size_t>(index)] == fName) {
    ++index;
    return true;
  }
  return optional;
}

bool TDtdContentModel::MatchSequence(const std::vector<String>& names, int& index, bool optional,
                                     bool& nonDeterministic) {
  nonDeterministic = false;
  // Works on a copy of the index, so that a sequence failing halfway leaves the caller's index
  // where it was. For (a, b) on a c, t reaches 1, b fails, and index is still 0.
  int t = index;
  // A sequence without parts does not match by itself; it passes only when optional.
  bool all = fSubModels->Length() > 0;
  for (int i = 0; all && i < fSubModels->Length(); ++i) {
    auto* cm = static_cast<TDtdContentModel*>(fSubModels->Item(i));
    bool nd = false;
    // Each part takes what it can and is not tried again with less. With (a?, a) and a single a,
    // the first part takes the name and the second finds none, so the sequence fails.
    all = cm->Match(names, t, nd);
    if (nd) {
      nonDeterministic = true;
      return false;
    }
  }
  if (all) {
    index = t;
    return true;
  }
  return optional;
}

bool TDtdContentModel::MatchChoice(const std::vector<String>& names, int& index, bool optional,
                                   bool& nonDeterministic) {
  nonDeterministic = false;
  bool matched = false;
  bool consumed = false;
  int remembered = index;
  // Tries every alternative from the same start instead of stopping at the first match, since only
  // this shows whether two of them could use the same names.
  for (int i = 0; i < fSubModels->Length(); ++i) {
    auto* cm = static_cast<TDtdContentModel*>(fSubModels->Item(i));
    int t = index;
    bool nd = false;
    bool ok = cm->Match(names, t, nd);
    if (nd) {
      nonDeterministic = true;
      break;
    }
    if (!ok) continue;
    matched = true;
    // An alternative that matches without using a name counts as a match but is no rival to one
    // that does. For (a? | b) on b, a? matches nothing, b moves to 1, and index becomes 1. For (a
    // | (a, b)) on a b, both alternatives use names, so the model is reported as nondeterministic.
    if (t > index) {
      if (consumed) {
        nonDeterministic = true;
        break;
      }
      consumed = true;
      remembered = t;
    }
  }
  if (nonDeterministic) return false;
  if (matched) {
    index = remembered;
    return true;
  }
  return optional;
}

TDtdContentModel* TDtdContentModel::AppendSubModel(TDtdContentModel* newCM) {
  return InsertBeforeSubModel(newCM, nullptr);
}

// Links a particle into this one's list; its creator still owns it. A particle may have only one
// place at a time, so one already in use must be removed from there first.
TDtdContentModel* TDtdContentModel::InsertBeforeSubModel(TDtdContentModel* newCM, TDtdContentModel* refCM) {
  if (!newCM) throw ENot_Supported_Err(u"Not supported error.");
  if (newCM->fInuse) throw EInuse_Err(kInuse);
  // The flag is set only after the insertion: if refCM is not a part of this particle, the
  // insertion throws and newCM stays free for use.
  fSubModels->InsertBefore(newCM, refCM);
  newCM->fInuse = true;
  return newCM;
}

// Only unlinks: the particle stays in its creator's list, can be inserted again, and is deleted
// with the creator at the latest.
TDtdContentModel* TDtdContentModel::RemoveSubModel(TDtdContentModel* oldCM) {
  if (fSubModels->IndexOf(oldCM) < 0) throw ENot_Found_Err(u"Node not found error.");
  fSubModels->Remove(oldCM);
  oldCM->fInuse = false;
  return oldCM;
}

// ---------------------------------------------------------------------------
// Declarations

TDtdAttributeDecl::TDtdAttributeDecl(TDtdAttDeclCollection* aOwnerCollection, const String& aAttrName,
                                     const String& aDefaultValue, const std::vector<String>& aEnumeration,
                                     TXmlDataType aAttrType, TDomAttrValueConstraint aConstraintType,
                                     TDtdOrigin aOrigin)
    : TDtdObject(aOwnerCollection ? aOwnerCollection->OwnerModel() : nullptr, CheckName(aAttrName)),
      fAttrType(aAttrType),
      fDefaultValue(aDefaultValue),
      fConstraintType(aConstraintType),
      fEnumeration(aEnumeration),
      fOrigin(aOrigin),
      fOwnerCollection(aOwnerCollection) {
  fObjectType = DTD_ATTRIBUTE_DECLARATION;
}

TDtdAttDeclCollection::TDtdAttDeclCollection(TDtdModel* aOwner, const String& aName)
    : TDtdObject(aOwner, CheckName(aName)), fAttributeDeclarations(std::make_unique<TDtdNamedObjectMap>(aOwner)) {
  fObjectType = DTD_ATTLIST_DECLARATION;
}

TDtdAttDeclCollection::~TDtdAttDeclCollection() { Clear(); }

// The map does not own its entries, so they are deleted one by one before it is emptied. The map
// itself stays usable.
void TDtdAttDeclCollection::Clear() {
  for (int i = fAttributeDeclarations->Length() - 1; i >= 0; --i) delete fAttributeDeclarations->Item(i);
  fAttributeDeclarations->Clear();
}

TDtdAttributeDecl* TDtdAttDeclCollection::FindAttributeDecl(const String& name) const {
  return static_cast<TDtdAttributeDecl*>(fAttributeDeclarations->GetNamedItem(name));
}

bool TDtdAttDeclCollection::RemoveAttributeDecl(const String& name) {
  if (!FindAttributeDecl(name)) return false;
  delete fAttributeDeclarations->RemoveNamedItem(name);
  return true;
}

// The first declaration of an attribute is binding, as XML demands. For a repeated name the result
// is false, the existing declaration is left unchanged and attributeDecl points to it, so the
// caller can report the duplicate.
bool TDtdAttDeclCollection::SetAttributeDecl(const String& aAttrName, const String& aAttrValue,
                                             const std::vector<String>& aEnumeration, TXmlDataType aAttrType,
                                             TDomAttrValueConstraint aConstraintType, TDtdOrigin aOrigin,
                                             TDtdAttributeDecl*& attributeDecl) {
  attributeDecl = FindAttributeDecl(aAttrName);
  if (attributeDecl) return false;
  attributeDecl = new TDtdAttributeDecl(this, aAttrName, aAttrValue, aEnumeration, aAttrType, aConstraintType, aOrigin);
  fAttributeDeclarations->SetNamedItem(attributeDecl);
  return true;
}

TDtdElementDecl::TDtdElementDecl(TDtdModel* aOwner, const String& aName, TDtdContentType aContentType,
                                 TDtdOrigin aOrigin)
    : TDtdObject(aOwner, CheckName(aName)),
      fOrigin(aOrigin),
      fAllowedChildTypes(aContentType == DTD_ANY_CONTENTTYPE || aContentType == DTD_EMPTY_CONTENTTYPE
                             ? 0
                             : CmSet(DTD_CHOICE_CM) | CmSet(DTD_SEQUENCE_CM)),
      fContentType(aContentType),
      fCreatedContentModels(std::make_unique<TDtdObjectList>()) {
  fObjectType = DTD_ELEMENT_DECLARATION;
}

TDtdElementDecl::~TDtdElementDecl() { Clear(); }

// Frees the particles from the flat list of those created here, not by walking the tree, so
// particles that were never linked or were taken out again go too. The content model pointer would
// dangle afterwards and is reset.
void TDtdElementDecl::Clear() {
  for (int i = fCreatedContentModels->Length() - 1; i >= 0; --i) delete fCreatedContentModels->Item(i);
  fCreatedContentModels->Clear();
  fContentModel = nullptr;
}

// Records the particle for deletion at once, whether or not it ever gets into the tree. The name
// is kept only for DTD_ELEMENT_CM; the other types have an empty one.
TDtdContentModel* TDtdElementDecl::CreateContentModel(const String& name, TDtdContentModelType contentModelType) {
  auto* cm = new TDtdContentModel(this, name, contentModelType);
  fCreatedContentModels->Append(cm);
  return cm;
}

// Returns the previous model, which is not freed but is no longer in use, so it may be linked
// elsewhere or passed to FreeAndNilContentModel. Null just takes the model away. All checks come
// before the first change, so an exception leaves the declaration as it was.
TDtdContentModel* TDtdElementDecl::ReplaceContentModel(TDtdContentModel* newContentModel) {
  TDtdContentModel* previous = fContentModel;
  if (newContentModel == previous) return previous;
  if (newContentModel) {
    if (newContentModel->OwnerElementDecl() == nullptr ||
        newContentModel->OwnerElementDecl()->OwnerModel() != OwnerModel())
      throw ENot_Supported_Err(u"Not supported error: Wrong owner element declaration.");
    // The top of a model must be a choice or a sequence: even a model of one child, (a), needs a
    // group around its element particle. A declaration of type EMPTY or ANY allows no type at all,
    // so only null gets past this point.
    if (!(fAllowedChildTypes & CmSet(newContentModel->ContentModelType())))
      throw ENot_Supported_Err(u"Not supported error.");
    if (newContentModel->fInuse) throw EInuse_Err(kInuse);
    newContentModel->fInuse = true;
  }
  if (previous) previous->fInuse = false;
  fContentModel = newContentModel;
  return previous;
}

// Frees a whole subtree, last part first. The top must have been unlinked before; each part is
// unlinked by RemoveSubModel, which clears its flag and so lets the recursive call pass the in-use
// check.
void TDtdElementDecl::FreeAndNilContentModel(TDtdContentModel*& cm) {
  if (!cm) return;
  if (cm->fInuse) throw EInuse_Err(kInuse);
  while (cm->SubModels()->Length() > 0) {
    auto* sub = static_cast<TDtdContentModel*>(cm->SubModels()->Item(cm->SubModels()->Length() - 1));
    cm->RemoveSubModel(sub);
    FreeAndNilContentModel(sub);
  }
  // A particle made by another declaration of this model is freed by that one.
  if (TDtdElementDecl* owner = cm->OwnerElementDecl()) owner->fCreatedContentModels->Remove(cm);
  delete cm;
  cm = nullptr;
}

TDtdEntityDecl::TDtdEntityDecl(TDtdModel* aOwner, const String& aName, const String& aReplacementText,
                               const String& aPublicId, const String& aSystemId, const String& aNotationName,
                               const String& aBaseUri, TDtdOrigin aOrigin)
    : TDtdObject(aOwner, CheckName(aName)),
      fBaseUri(aBaseUri),
      fNotationName(aNotationName),
      fOrigin(aOrigin),
      fPublicId(aPublicId),
      fSystemId(aSystemId) {
  fObjectType = DTD_ENTITY_DECLARATION;
  // The type follows from the identifiers and the name, which the initialisers have set by now. An
  // internal text is scanned for references; a predefined one is stored as it is, with no
  // references; for an external one the text passed in is ignored until ResolveReplacementText
  // fetches it.
  switch (EntityType()) {
    case DTD_INTERNAL_ENTITY: SetReplacementText(aReplacementText); break;
    case DTD_EXTERNAL_ENTITY: break;
    case DTD_PREDEFINED_ENTITY:
      fReplacementText = aReplacementText;
      fIsResolved = true;
      break;
  }
}

// The order matters: any identifier or notation name makes the entity external, even under a
// predefined name. So lt without identifiers is predefined, and lt with a system identifier is
// external.
TDtdEntityType TDtdEntityDecl::EntityType() const {
  if (!fPublicId.empty() || !fSystemId.empty() || !fNotationName.empty()) return DTD_EXTERNAL_ENTITY;
  if (IsXmlPredefinedEntityName(fName)) return DTD_PREDEFINED_ENTITY;
  return DTD_INTERNAL_ENTITY;
}

void TDtdEntityDecl::SetReplacementText(const String& text) {
  fReplacementText = text;
  fIsResolved = true;
  // References of an earlier text must not remain, or the expansion check would follow names that
  // are no longer in it. A name that occurs twice in the text is recorded twice, which the size
  // count needs.
  fEntityRefs.clear();
  TXmlAttrValueTokenizer t(text);
  for (t.Next(); t.TokenType() != ATTR_END_OF_SOURCE_TOKEN; t.Next())
    if (t.TokenType() == ATTR_ENTITY_REF) fEntityRefs.push_back(t.TokenValue());
}

// Fetches the text of an external parsed entity through the callback, once: after a success,
// further calls return ET_NONE without asking again. After a failure the entity stays unresolved,
// so the next call tries anew.
TXmlErrorType TDtdEntityDecl::ResolveReplacementText(const TDomResolveEntityProc& resolveEntityProc) {
  if (EntityType() != DTD_EXTERNAL_ENTITY || fIsResolved) return ET_NONE;
  if (!IsParsedEntity()) return ET_REFERS_TO_UNPARSED_ENTITY;
  String text;
  TXmlErrorType error = ET_NONE;
  if (!resolveEntityProc) return ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  resolveEntityProc(fOrigin, fBaseUri, fPublicId, fSystemId, text, error);
  // Warnings count as success, so the text is stored, and the warning is still returned to the
  // caller.
  if (IsXmlWarningKind(error)) SetReplacementText(text);
  return error;
}

// False only for a recursion; an expansion found too large still passes here. A text without
// references cannot recurse and needs no walk.
bool TDtdEntityDecl::CheckNoRecursionAgainst(const std::vector<String>* ancestors) const {
  if (fEntityRefs.empty()) return true;
  return CheckEntityExpansion(fOwnerModel, this, ancestors) != TDtdExpansionCheck::Recursive;
}

TDtdExpansionCheck CheckEntityExpansion(const TDtdModel* Model, const TDtdEntityDecl* Decl,
                                        const std::vector<String>* Ancestors, size_t MaxDepth, uint64_t MaxChars) {
  // Depth first with an explicit stack: a chain of declarations may be long.
  struct TFrame {
    // One declaration on the current path: next is the reference to look at when the walk comes
    // back to it, size the characters counted so far.
    const TDtdEntityDecl* decl;
    size_t next;
    uint64_t size;
  };
  // Sizes saturate one above the limit, which is enough to show that it was passed and keeps the
  // sums from wrapping. With a limit of 100 the cap is 101: 90 plus 20 gives 101, and 101 > 100
  // means TooLarge.
  const uint64_t cap = MaxChars == kDtdNoSizeLimit ? MaxChars : MaxChars + 1;
  auto add = [cap](uint64_t a, uint64_t b) { return b > cap - std::min(a, cap) ? cap : std::min(a + b, cap); };
  // Each declaration is walked once and its size reused, so nested entities that repeat their
  // references cost time by the number of references, not by the size of the expanded text.
  std::unordered_map<String, uint64_t> finished;  // name -> expanded size
  std::unordered_set<String> onPath;
  if (Ancestors) onPath.insert(Ancestors->begin(), Ancestors->end());
  std::vector<TFrame> path;
  // The size starts with the whole text, the references included. If a is "&b;&b;" and b is "xx",
  // a starts with 6, gets 2 from walking b and 2 more from finished, and ends with 10.
  path.push_back({Decl, 0, Decl->ReplacementText().size()});
  onPath.insert(Decl->Name());
  while (!path.empty()) {
    TFrame& f = path.back();
    const std::vector<String>& refs = f.decl->EntityRefs();
    if (f.next < refs.size()) {
      const String& ref = refs[f.next++];
      // Only a name still on the path, or among the ancestors, closes a circle. A name met before
      // but finished is a harmless repetition.
      if (onPath.count(ref)) return TDtdExpansionCheck::Recursive;
      if (auto it = finished.find(ref); it != finished.end()) {
        f.size = add(f.size, it->second);
        continue;
      }
      const TDtdEntityDecl* r = Model->FindEntityDecl(ref);
      // An undeclared name adds nothing and is no error here.
      if (!r) continue;
      if (path.size() >= MaxDepth) return TDtdExpansionCheck::TooLarge;
      // The push may move the vector's storage and leave f dangling, so f must not be used after
      // it; its next was already advanced above.
      path.push_back({r, 0, r->ReplacementText().size()});
      onPath.insert(ref);
      continue;
    }
    // A copy, because pop_back ends the life of the frame that f refers to.
    TFrame done = f;
    path.pop_back();
    if (done.size > MaxChars) return TDtdExpansionCheck::TooLarge;
    onPath.erase(done.decl->Name());
    finished.emplace(done.decl->Name(), done.size);
    if (!path.empty()) path.back().size = add(path.back().size, done.size);
  }
  return TDtdExpansionCheck::Ok;
}

namespace {
// Checks all three values before the base object is built and returns the name for it.
const String& CheckNotation(const String& name, const String& publicId, const String& systemId) {
  if (!IsXmlName(name) || !IsXmlPubidChars(publicId) || !IsXmlSystemLiteral(systemId))
    throw EInvalid_Character_Err(kInvalidCharacter);
  return name;
}
}  // namespace

TDtdNotationDecl::TDtdNotationDecl(TDtdModel* aOwner, const String& aName, const String& aPublicId,
                                   const String& aSystemId, TDtdOrigin aOrigin)
    : TDtdObject(aOwner, CheckNotation(aName, aPublicId, aSystemId)),
      fOrigin(aOrigin),
      fPublicId(aPublicId),
      fSystemId(aSystemId) {
  fObjectType = DTD_NOTATION_DECLARATION;
}

// ---------------------------------------------------------------------------
// The model

TDtdModel::TDtdModel()
    : fAttDeclCollections(std::make_unique<TDtdNamedObjectMap>(this)),
      fElementDeclarations(std::make_unique<TDtdNamedObjectMap>(this)),
      fEntityDeclarations(std::make_unique<TDtdNamedObjectMap>(this)),
      fNotationDeclarations(std::make_unique<TDtdNamedObjectMap>(this)) {
  AddPredefinedEntities();
}

TDtdModel::~TDtdModel() { FreeDeclarations(); }

void TDtdModel::FreeMap(TDtdNamedObjectMap* map) {
  for (int i = map->Length() - 1; i >= 0; --i) delete map->Item(i);
  map->Clear();
}

void TDtdModel::FreeDeclarations() {
  FreeMap(fAttDeclCollections.get());
  FreeMap(fElementDeclarations.get());
  FreeMap(fEntityDeclarations.get());
  FreeMap(fNotationDeclarations.get());
}

// Brings the model back to its state after construction, with only the five predefined entities.
// Pointers to earlier declarations are invalid afterwards.
void TDtdModel::Clear() {
  FreeDeclarations();
  AddPredefinedEntities();
}

void TDtdModel::AddPredefinedEntities() {
  // SetEntityDecl accepts the origin DTD_PREDEFINED only while this flag is set, so it must be
  // cleared on every way out, the exception included.
  fSetDefaults = true;
  fPEsInIntSubset = false;
  SetPreparationStatus(PS_UNPREPARED);
  try {
    TDtdEntityDecl* d;
    // lt and amp hold a character reference, not the bare character: the replacement text is
    // parsed again, and a bare < or & would then be read as the start of markup.
    SetEntityDecl(u"lt", u"&#60;", {}, {}, {}, {}, DTD_PREDEFINED, d);
    SetEntityDecl(u"gt", u">", {}, {}, {}, {}, DTD_PREDEFINED, d);
    SetEntityDecl(u"amp", u"&#38;", {}, {}, {}, {}, DTD_PREDEFINED, d);
    SetEntityDecl(u"apos", u"'", {}, {}, {}, {}, DTD_PREDEFINED, d);
    SetEntityDecl(u"quot", u"\"", {}, {}, {}, {}, DTD_PREDEFINED, d);
  } catch (...) {
    fSetDefaults = false;
    throw;
  }
  fSetDefaults = false;
}

TDtdAttDeclCollection* TDtdModel::FindAttDeclCollection(const String& name) const {
  return static_cast<TDtdAttDeclCollection*>(fAttDeclCollections->GetNamedItem(name));
}

TDtdAttributeDecl* TDtdModel::FindAttributeDecl(const String& elementName, const String& attributeName) const {
  TDtdAttDeclCollection* c = FindAttDeclCollection(elementName);
  return c ? c->FindAttributeDecl(attributeName) : nullptr;
}

TDtdElementDecl* TDtdModel::FindElementDecl(const String& name) const {
  return static_cast<TDtdElementDecl*>(fElementDeclarations->GetNamedItem(name));
}

TDtdEntityDecl* TDtdModel::FindEntityDecl(const String& name) const {
  return static_cast<TDtdEntityDecl*>(fEntityDeclarations->GetNamedItem(name));
}

TDtdNotationDecl* TDtdModel::FindNotationDecl(const String& name) const {
  return static_cast<TDtdNotationDecl*>(fNotationDeclarations->GetNamedItem(name));
}

// Tests the name first because RemoveNamedItem throws on an unknown one, while the Remove methods
// answer false.
template <class T>
bool TDtdModel::RemoveFromMap(TDtdNamedObjectMap* map, const String& name) {
  if (!map->GetNamedItem(name)) return false;
  delete static_cast<T*>(map->RemoveNamedItem(name));
  return true;
}

bool TDtdModel::RemoveAttributeDecl(const String& elementName, const String& attributeName) {
  TDtdAttDeclCollection* c = FindAttDeclCollection(elementName);
  if (!c || !c->RemoveAttributeDecl(attributeName)) return false;
  // A collection is dropped with its last attribute, so FindAttDeclCollection then gives null for
  // this element, as if it had never had a list.
  if (c->AttributeDecls()->Length() == 0) RemoveFromMap<TDtdAttDeclCollection>(fAttDeclCollections.get(), elementName);
  return true;
}

bool TDtdModel::RemoveElementDecl(const String& name) {
  return RemoveFromMap<TDtdElementDecl>(fElementDeclarations.get(), name);
}

bool TDtdModel::RemoveEntityDecl(const String& name) {
  TDtdEntityDecl* d = FindEntityDecl(name);
  // Predefined entities cannot be removed one by one; only the clearing of the whole model frees
  // them, and Clear puts them back.
  if (!d || d->Origin() == DTD_PREDEFINED) return false;
  return RemoveFromMap<TDtdEntityDecl>(fEntityDeclarations.get(), name);
}

bool TDtdModel::RemoveNotationDecl(const String& name) {
  return RemoveFromMap<TDtdNotationDecl>(fNotationDeclarations.get(), name);
}

bool TDtdModel::SetAttributeDecl(const String& elementName, const String& attrName, const String& attrValue,
                                 const std::vector<String>& enumeration, TXmlDataType attrType,
                                 TDomAttrValueConstraint constraintType, TDtdOrigin origin,
                                 TDtdAttributeDecl*& attributeDecl) {
  TDtdAttDeclCollection* c = FindAttDeclCollection(elementName);
  // The collection is made with the first attribute, whether or not the element itself is
  // declared, since a DTD may give the attribute list first.
  if (!c) {
    c = new TDtdAttDeclCollection(this, elementName);
    fAttDeclCollections->SetNamedItem(c);
  }
  return c->SetAttributeDecl(attrName, attrValue, enumeration, attrType, constraintType, origin, attributeDecl);
}

bool TDtdModel::SetElementDecl(const String& name, TDtdContentType contentType, TDtdOrigin origin,
                               TDtdElementDecl*& elementDecl) {
  elementDecl = FindElementDecl(name);
  if (elementDecl) return false;
  elementDecl = new TDtdElementDecl(this, name, contentType, origin);
  fElementDeclarations->SetNamedItem(elementDecl);
  return true;
}

bool TDtdModel::SetEntityDecl(const String& name, const String& replacementText, const String& publicId,
                              const String& systemId, const String& notationName, const String& baseUri,
                              TDtdOrigin origin, TDtdEntityDecl*& entityDecl) {
  // Checked before the name is looked up, so a caller from outside gets the exception even for a
  // name that exists. With any other origin, a second lt just yields false and the predefined
  // declaration.
  if (origin == DTD_PREDEFINED && !fSetDefaults)
    throw ENot_Supported_Err(u"Setting of predefined entity declarations not supported.");
  entityDecl = FindEntityDecl(name);
  if (entityDecl) return false;
  entityDecl = new TDtdEntityDecl(this, name, replacementText, publicId, systemId, notationName, baseUri, origin);
  fEntityDeclarations->SetNamedItem(entityDecl);
  return true;
}

bool TDtdModel::SetNotationDecl(const String& name, const String& publicId, const String& systemId,
                                TDtdOrigin origin, TDtdNotationDecl*& notationDecl) {
  notationDecl = FindNotationDecl(name);
  if (notationDecl) return false;
  notationDecl = new TDtdNotationDecl(this, name, publicId, systemId, origin);
  fNotationDeclarations->SetNamedItem(notationDecl);
  return true;
}
