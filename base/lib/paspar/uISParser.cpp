/*
 * Builds a tree of the names declared in Pascal texts and answers completion and parameter queries
 * from it. The rule overrides open a nameless entity when a declaration begins, name it when its
 * name is the current token, write types into it and climb back when it closes; the active entity
 * is the state they all share. All modules hang below one root and are told apart by their module
 * name, and a second parse of a module reuses the entities it finds. Queries walk that tree, so
 * texts have to be parsed first; their last answers are cached until the tree changes.
 */
#include "base/lib/paspar/uISParser.h"
#include "platform/graphics/Pictures.h"

#include <algorithm>
#include <set>

#include "nx/zud/streams/NRLMemoryStream.h"

namespace {

// Constructors and destructors do not count. IsLocalParam, OpenRoutine and the block counting in
// NextToken all ask here, so another kind added to this list changes which entities are local and
// which are closed by an end.
bool IsRoutineKind(TJBStatementType AKind) {
  return AKind == stFunction || AKind == stProcedure || AKind == stClassFunction || AKind == stClassProcedure;
}

// Parameters are left out on purpose of the callers: NextToken climbs from these kinds when a
// section ends, while a parameter is left by FormalParameterList.
bool IsLocalKind(TJBStatementType AKind) {
  return AKind == stLocalVar || AKind == stLocalType || AKind == stLocalConst;
}

// The fixed width is what IsCorrectParentClass and BeginsWithLevel rely on: 7 gives "07". Only the
// last two digits survive, so 123 would give "23"; the levels written here stay at 19 or below.
String TwoDigits(Integer AValue) {
  const char16_t d[2] = {static_cast<char16_t>(u'0' + AValue / 10 % 10), static_cast<char16_t>(u'0' + AValue % 10)};
  return String(d, 2);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A Pascal name cannot begin with a digit, so two leading digits can only be a level. The key of a
// local name begins with a blank and therefore does not count as levelled.
bool BeginsWithLevel(const String& AKey) { return AKey.size() >= 2 && IsDigit(AKey[0]) && IsDigit(AKey[1]); }

// The parts of a dotted name, empty parts left out.
std::vector<String> SplitDots(const String& AText) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = AText.find(u'.', start);
    const String part = AText.substr(start, dot == String::npos ? String::npos : dot - start);
    // Without this, ".SHOW" would give two parts and GetParameters would look for an owner with an
    // empty name; so it gives "SHOW" alone and is searched as a plain name.
    if (!part.empty()) parts.push_back(part);
    if (dot == String::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Depth first, a node before its children; the visitor answers false to stop the walk.
bool Walk(const TJBParEntity* AEntity, const std::function<bool(TJBParEntity*)>& AVisit) {
  // The live list and not a copy, so a visitor must not add or delete entities. The false of a
  // visitor is handed up through all levels and ends the whole walk, not just the current branch.
  const TJBParEntities& kids = AEntity->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i) {
    TJBParEntity* child = kids.Items(i);
    if (!AVisit(child)) return false;
    if (!Walk(child, AVisit)) return false;
  }
  return true;
}

// Steps of IsSameOrAncestor along type texts; type texts that name each other in a
// circle end there.
constexpr Integer MaxAncestorSteps = 64;
// The highest level GetTypeChain writes. It keeps the level within two digits and ends the chain
// when two types name each other as ancestor.
constexpr Integer MaxChainLevel = 19;

}  // namespace

// ---------------------------------------------------------------------------
// TJBParEntities, TJBParEntity

TJBParEntities::~TJBParEntities() {
  // The whole list goes: its name index first, so that no child leaving is looked up there
  // (a lookup meanwhile walks the list).
  fByName.reset();
  while (!fItems.empty()) delete fItems.back();  // each child leaves the list itself
}

namespace {
// Lists shorter than this are searched by walking them.
constexpr size_t kNameIndexFrom = 16;
}  // namespace

// Names are compared as they are written, whereas the queries further down fold case. ASkip lets
// an entity look for another one of its own name without finding itself.
TJBParEntity* TJBParEntities::FindByName(const String& AName, const TJBParEntity* ASkip) const {
  return FindByName(AName, [ASkip](const TJBParEntity* e) { return e != ASkip; });
}

TJBParEntity* TJBParEntities::FindByName(const String& AName,
                                         const std::function<bool(const TJBParEntity*)>& AAccept) const {
  // Short lists have no index. Both ways return the first accepted child in list order, so the
  // answer does not change when the list grows past the threshold.
  if (!fByName) {
    for (TJBParEntity* e : fItems)
      if (e->fNameEnt == AName && AAccept(e)) return e;
    return nullptr;
  }
  const auto it = fByName->find(AName);
  if (it == fByName->end()) return nullptr;
  for (TJBParEntity* e : it->second)
    if (AAccept(e)) return e;
  return nullptr;
}

void TJBParEntities::Add(TJBParEntity* AEntity) {
  // Numbers rise and are not given out twice within a list, so the list stays sorted by them even
  // after children have left. Remove and IndexAdd search by this order; inserting anywhere but at
  // the end would break both.
  AEntity->fOrder = fNextOrder++;
  fItems.push_back(AEntity);
  if (fByName) {
    IndexAdd(AEntity);
  } else if (fItems.size() >= kNameIndexFrom) {
    // Built once, when the sixteenth child arrives, and from the whole list, which already
    // contains the new child. The index is kept when the list becomes shorter again.
    fByName = std::make_unique<TNameIndex>();
    for (TJBParEntity* e : fItems) IndexAdd(e);
  }
}

void TJBParEntities::Remove(TJBParEntity* AEntity) {
  // The list is in order of the numbers; a child leaving is mostly the last one.
  if (!fItems.empty() && fItems.back() == AEntity) {
    fItems.pop_back();
  } else {
    auto it = std::lower_bound(fItems.begin(), fItems.end(), AEntity->fOrder,
                               [](const TJBParEntity* e, uint64_t order) { return e->fOrder < order; });
    // The search gives the first child whose number is not smaller, which may be a different one
    // if AEntity is not in this list; then nothing is removed.
    if (it == fItems.end() || *it != AEntity) return;
    fItems.erase(it);
  }
  // The entry is found under the current name. A name changed without Renamed would leave a
  // pointer to a deleted entity under the old one.
  if (fByName) IndexRemove(AEntity, AEntity->fNameEnt);
}

// Called after the entity has taken its new name: the old one is needed to find its entry, the new
// one is read from the entity.
void TJBParEntities::Renamed(TJBParEntity* AEntity, const String& AOldName) {
  if (!fByName) return;
  IndexRemove(AEntity, AOldName);
  IndexAdd(AEntity);
}

void TJBParEntities::IndexAdd(TJBParEntity* AEntity) {
  std::vector<TJBParEntity*>& same = (*fByName)[AEntity->fNameEnt];
  // In list order: a renamed child may stand before others of its new name.
  auto at = std::lower_bound(same.begin(), same.end(), AEntity->fOrder,
                             [](const TJBParEntity* e, uint64_t order) { return e->fOrder < order; });
  same.insert(at, AEntity);
}

void TJBParEntities::IndexRemove(TJBParEntity* AEntity, const String& AName) {
  const auto it = fByName->find(AName);
  if (it == fByName->end()) return;
  std::vector<TJBParEntity*>& same = it->second;
  same.erase(std::remove(same.begin(), same.end(), AEntity), same.end());
  // Empty groups go as well; otherwise the empty name, which new entities carry for a moment, and
  // the names of deleted entities would gather in the index.
  if (same.empty()) fByName->erase(it);
}

// A new entity joins its parent's list at once, still without a name, and belongs to the parent
// from then on. Without a parent it is a root that the creator has to delete.
TJBParEntity::TJBParEntity(TJBParEntity* AParent) : fParent(AParent) {
  if (fParent) fParent->fKindPars.Add(this);
}

// Leaves the parent's list while the entity is still whole. After this body the member fKindPars
// is destroyed and deletes the children, so deleting an entity deletes everything below it.
TJBParEntity::~TJBParEntity() { Detach(); }

void TJBParEntity::SetIcon(const nx_graphics::TIcon* AIcon) {
  if (!AIcon) {
    fIcon.reset();
    return;
  }
  // Guards against a caller handing back the entity's own icon. Any other icon is copied, so the
  // caller keeps ownership of what it passed.
  if (AIcon == fIcon.get()) return;
  if (!fIcon) fIcon = std::make_unique<nx_graphics::TIcon>();
  fIcon->Assign(*AIcon);
}

void TJBParEntity::Detach() {
  if (!fParent) return;
  fParent->fKindPars.Remove(this);
  fParent = nullptr;
}

// The entity goes to the end of the new parent's list with a fresh number and takes its subtree
// along. With null it stands alone and is no longer deleted by anyone but the caller.
void TJBParEntity::SetParent(TJBParEntity* Value) {
  Detach();
  fParent = Value;
  if (fParent) fParent->fKindPars.Add(this);
}

void TJBParEntity::SetNameEnt(const String& Value) {
  // An entity without a parent is named ROOT whatever the argument says, so a name has to be set
  // after the parent.
  if (!fParent) {
    fNameEnt = u"ROOT";
    return;
  }
  if (fNameEnt == Value) return;
  // Kept because the parent's index still holds the entity under this name; Renamed needs it to
  // take the entry out.
  const String old = std::move(fNameEnt);
  fNameEnt = Value;
  fParent->fKindPars.Renamed(this, old);
}

// The root is level 0, a declaration of a unit level 1, a method of a class level 2.
Integer TJBParEntity::Level() const {
  Integer n = 0;
  for (const TJBParEntity* p = fParent; p; p = p->fParent) ++n;
  return n;
}

// Despite the name this holds for whatever stands directly below a routine: parameters, local
// variables, types and constants, and nested routines.
bool TJBParEntity::IsLocalParam() const { return fParent && IsRoutineKind(fParent->fStatementKind); }

bool TJBParEntity::IsLocalParamAtLine(Integer ALine, const String& AModuleName) const {
  return IsLocalParam() && fModuleName == AModuleName && ALine >= fParent->fStartLineNumber &&
         (ALine < fParent->fEndLineNumber || fParent->fEndLineNumber == 0);
}

bool TJBParEntity::IsCorrectParentClass(const String& AClass, const String& AIdentifier, Integer& ALevel) const {
  ALevel = 0;
  if (!fParent) return false;
  if (fParent->fStatementKind == stClass) {
    // The class must stand as an element of the chain: two digits, its name, ";".
    const String chain = UpperCase(AClass);
    // In the chain "00TBtn;01TCtl;02" a member of TCtl looks for "TCTL;" and gets level 1, one of
    // TBtn gets level 0. The semicolon is no obstacle at the end of a chain: GetTypeChain appends
    // another element for each type it finds in the tree, so a class that has members there is
    // followed by one.
    const String wanted = UpperCase(fParent->fNameEnt) + u";";
    for (size_t p = chain.find(wanted); p != String::npos; p = chain.find(wanted, p + 1)) {
      // The digits and what stands before them keep a class name from matching the tail of a
      // longer one: "CTL;" occurs in "01TCTL;" but has "1T" in front of it. The search then goes
      // on one character further.
      if (p >= 2 && IsDigit(chain[p - 2]) && IsDigit(chain[p - 1]) && (p == 2 || chain[p - 3] == u';')) {
        ALevel = (chain[p - 2] - u'0') * 10 + (chain[p - 1] - u'0');
        return true;
      }
    }
    return false;
  }
  // Outside classes there is no chain to look in; the identifier must be the full dotted path of
  // the parent, and the level is a constant.
  ALevel = 1;
  return UpperCase(fParent->FullPath()) == UpperCase(AIdentifier);
}

String TJBParEntity::NameWithParent() const {
  if (fParent && fParent->fStatementKind == stClass) return fParent->fNameEnt + u"." + fNameEnt;
  return fNameEnt;
}

String TJBParEntity::ParentClass() const {
  return fParent && fParent->fStatementKind == stClass ? fParent->fNameEnt : String();
}

String TJBParEntity::FullPath() const {
  if (!fParent) return String();
  String path = fNameEnt;
  // Stops before the root, so its name does not appear: Show in class TForm gives "TForm.Show".
  // The root itself has an empty path.
  for (const TJBParEntity* p = fParent; p && p->fParent; p = p->fParent) path = p->fNameEnt + u"." + path;
  return path;
}

// The four methods from here on cut up a stored heading such as "function Foo(A: Integer):
// Boolean". This one gives the word before the first blank, "function"; a text without a blank
// gives an empty result.
String TJBParEntity::ParamTypeMethod() const {
  const size_t blank = fParam.find(u' ');
  return blank == String::npos ? String() : fParam.substr(0, blank);
}

String TJBParEntity::ParamNameMethod() const {
  const size_t blank = fParam.find(u' ');
  const size_t open = fParam.find(u'(');
  // The name lies between the first blank and the first parenthesis, so a heading without
  // parentheses yields no name here.
  if (blank == String::npos || open == String::npos || open <= blank) return String();
  return fParam.substr(blank + 1, open - blank - 1);
}

String TJBParEntity::ParamFormalParMethod() const {
  const size_t open = fParam.find(u'(');
  const size_t close = fParam.find(u')');
  // For "()" the positions are next to each other and the result is empty, the same as for a
  // heading without parentheses; Arguments then goes on to the type of the entity.
  if (open == String::npos || close == String::npos || close <= open) return String();
  return fParam.substr(open + 1, close - open - 1);
}

String TJBParEntity::ParamResultMethod() const {
  if (ParamTypeMethod() != u"function") return String();
  String rest;
  if (fParam.find(u'(') != String::npos) {
    // With parameters the first colon belongs to one of them, as in "Foo(A: Integer): Boolean", so
    // the search is for the closing parenthesis and colon together. They must stand without a
    // blank in between.
    const size_t p = fParam.find(u"):");
    if (p == String::npos) return String();
    rest = fParam.substr(p + 2);
  } else {
    const size_t p = fParam.find(u':');
    if (p == String::npos) return String();
    rest = fParam.substr(p + 1);
  }
  return Trim(rest.substr(0, 255));
}

// Works in two passes: the first lists the parameter children of a routine, the second adds the
// result type or replaces the text by a stored heading. A function with child A of type Integer
// and type Boolean gives "(A: Integer): Boolean"; constructors, destructors and class procedures
// get the parameter list alone.
String TJBParEntity::Arguments() const {
  String text;
  switch (fStatementKind) {
    case stFunction:
    case stProcedure:
    case stConstructor:
    case stDestructor:
    case stClassFunction:
    case stClassProcedure: {
      String params;
      for (Integer i = 0; i < fKindPars.Count(); ++i) {
        const TJBParEntity* child = fKindPars.Items(i);
        if (child->fStatementKind != stFormalParam) continue;
        if (!params.empty()) params += u"; ";
        params += child->fNameEnt + u": " + child->fTypeEnt;
      }
      if (!params.empty()) text = u"(" + params + u")";
      break;
    }
    default: break;
  }
  switch (fStatementKind) {
    case stFunction:
    case stProcedure:
    case stFormalParam:
    case stVar:
    case stType:
    case stConst:
    case stLocalVar:
    case stLocalType:
    case stLocalConst:
    case stClassFunction:
    case stProperty:
    case stIndexProperty:
    case stEnumVar:
    case stEnumSetVar:
    case stMethod: {
      const String formal = ParamFormalParMethod();
      if (!formal.empty()) {
        // An assignment and not an addition: the stored heading already names the parameters, and
        // together with the list built from the children they would appear twice.
        text = u"(" + formal + u")";
        const String result = ParamResultMethod();
        if (!result.empty()) text += u": " + result;
      } else if (!fTypeEnt.empty()) {
        text += u": " + fTypeEnt;
      }
      break;
    }
    default: break;
  }
  return text;
}

// ---------------------------------------------------------------------------
// TJBPasPar: life cycle and the tree

TJBPasPar::TJBPasPar() : fRootEntity(new TJBParEntity(nullptr)), fLastResultList(new TStringList) {
  fRootEntity->SetStatementKind(stRoot);
  fRootEntity->SetNameEnt(u"ROOT");
}

TJBPasPar::~TJBPasPar() {
  // Takes the whole tree along, and with it the entities that were handed out as objects in
  // completion lists.
  delete fRootEntity;
}

// Has to be called whenever entities are added or deleted, since the cached answers describe the
// tree as it was. There are two flags because CorrrectCompletion and GetParameters share the
// record but fill and test separate fields of it.
void TJBPasPar::InvalidateQueries() {
  fLastParamRec.Valid = false;
  fLastParamRec.ParamsValid = false;
  fLastResultList->Clear();
}

TJBParEntity* TJBPasPar::CreateNewEntity(TJBParEntity* AParent, TJBStatementType AStatementKind,
                                         const String& AName) {
  TJBParEntity* parent = AParent ? AParent : fRootEntity;
  InvalidateQueries();
  // A name that exists below the parent is returned as it is, whatever its kind or module.
  // DeclarationEntity is the stricter way, which the grammar rules use.
  if (TJBParEntity* same = parent->KindPars().FindByName(AName)) return same;
  return NewChild(parent, AStatementKind, AName);
}

TJBParEntity* TJBPasPar::NewChild(TJBParEntity* AParent, TJBStatementType AKind, const String& AName) {
  auto* entity = new TJBParEntity(AParent);
  entity->SetNameEnt(AName);
  entity->SetStatementKind(AKind);
  // Lines are stored as the lexer's number plus one, and the end line in NextToken likewise; the
  // ALine of the queries must count the same way.
  entity->SetStartLineNumber(Lexer()->LineNumber() + 1);
  entity->SetModuleName(fModuleName);
  return entity;
}

namespace {
// Whether an entity of kind AEarlier can stand for a declaration now of kind ANow: the same
// kind, or a class for a type declaration (a class is named while it is still a type).
bool SameDeclarationKind(TJBStatementType AEarlier, TJBStatementType ANow) {
  // One direction is enough. In a second parse "TFoo = class" opens as a type again, while the
  // entity left by the first parse has already become a class. A class is never looked for under
  // the kind of a type.
  return AEarlier == ANow || (ANow == stType && AEarlier == stClass);
}
}  // namespace

// Tied to the module being parsed, so equal names in two units stay two entities.
TJBParEntity* TJBPasPar::EarlierDeclaration(TJBParEntity* AParent, TJBStatementType AKind, const String& AName,
                                            const TJBParEntity* ASkip) const {
  return AParent->KindPars().FindByName(AName, [&](const TJBParEntity* e) {
    return e != ASkip && e->ModuleName() == fModuleName && SameDeclarationKind(e->StatementKind(), AKind);
  });
}

// The rules mostly call this with an empty name, before the name has been read. A nameless entity
// of the same kind left over from a faulty declaration is then taken up again instead of a further
// one being added.
TJBParEntity* TJBPasPar::DeclarationEntity(TJBParEntity* AParent, TJBStatementType AKind, const String& AName) {
  if (!AParent) AParent = fRootEntity;
  InvalidateQueries();
  if (TJBParEntity* earlier = EarlierDeclaration(AParent, AKind, AName)) return earlier;
  return NewChild(AParent, AKind, AName);
}

void TJBPasPar::ClearRootChildren(const std::function<bool(TJBParEntity*)>& AWhich) {
  InvalidateQueries();
  // The active entity and the work list may point into what is about to be deleted.
  fActiveEntity = nullptr;
  fWorkList.clear();
  const TJBParEntities& kids = fRootEntity->KindPars();
  // Backwards, because a deleted child leaves the list and moves those behind it; the ones still
  // to be visited keep their index.
  for (Integer i = kids.Count() - 1; i >= 0; --i) {
    if (i >= kids.Count()) continue;
    TJBParEntity* child = kids.Items(i);
    if (AWhich(child)) delete child;
  }
}

// An empty module name clears every module. Only the children of the root are tested; what lies
// below them goes with them.
void TJBPasPar::ClearEntitiesByModuleName(const String& AModuleName) {
  ClearRootChildren([&](TJBParEntity* e) { return AModuleName.empty() || e->ModuleName() == AModuleName; });
}

void TJBPasPar::ClearEntitiesByUnitName(const String& AModuleName) {
  if (!AModuleName.empty()) {
    // The names are copied first, since the uses entries that hold them are themselves deleted in
    // the loop below.
    std::vector<String> used;
    const TJBParEntities& kids = fRootEntity->KindPars();
    for (Integer i = 0; i < kids.Count(); ++i)
      if (kids.Items(i)->StatementKind() == stUses && kids.Items(i)->ModuleName() == AModuleName)
        used.push_back(kids.Items(i)->NameEnt());
    for (const String& name : used) ClearEntitiesByModuleName(name);
  }
  ClearEntitiesByModuleName(AModuleName);
}

void TJBPasPar::ClearEntitiesWithoutBasic() {
  ClearRootChildren([](TJBParEntity* e) {
    return e->ModuleName() != SysModuleName && e->ModuleName() != ReservedModuleName;
  });
}

void TJBPasPar::ClearReserved() {
  ClearRootChildren([](TJBParEntity* e) { return e->StatementKind() == stReserved; });
}

// A uses entry does not make its unit loaded, because it carries the name of the module that uses
// the unit. A unit counts from its first own declaration at the root.
bool TJBPasPar::IsModuleLoaded(const String& AModuleName) const {
  const TJBParEntities& kids = fRootEntity->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i)
    if (kids.Items(i)->ModuleName() == AModuleName) return true;
  return false;
}

bool TJBPasPar::Parse(TStrings* AStrings, const String& AModuleName, bool AWithImplementation) {
  // Both settings must stand before the first text is parsed. They are not reset, so the used
  // modules are read with or without implementation just like the main text.
  fWithImplementation = AWithImplementation;
  SetInterfaceOnly(!AWithImplementation);
  ParseStrings(AStrings, AModuleName);
  LoadUsedModules();
  return true;
}

// Does not clear the tree: declarations of the same module are matched by name, and those that
// have vanished from the text remain until one of the clear methods is called.
void TJBPasPar::ParseStrings(TStrings* AStrings, const String& AModuleName) {
  NX_ASSERT(AStrings != nullptr, u"Assertion failure");
  InvalidateQueries();
  const String text = AStrings->Text();
  TNRLMemoryStream stream;
  if (!text.empty()) {
    TBytes bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
      // Two bytes for a character, the low one first, as Run expects its UTF-16 text: "A" becomes
      // 41 00 in hexadecimal.
      bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  }
  // The whole parse state is set anew, because an earlier text may have ended in an ESyntaxError
  // in the middle of a routine and left counters and the active entity there.
  fActiveEntity = fRootEntity;
  fModuleName = AModuleName;
  fBeginLevel = 0;
  fMethodLevel = 0;
  // No token stands at -1, so the first token is not mistaken for one already seen, even at
  // position 0.
  fLastPos = -1;
  fWorkList.clear();
  fInClass = false;
  fStartIdentifierList = false;
  fNameInTypeDecl.clear();
  Run(String(), &stream);
}

void TJBPasPar::LoadUsedModules() {
  if (!fOnGetUsesStreamEvent) return;
  // A copy of the names, since parsing a module adds children to the list being read. Uses found
  // in the modules loaded here are thus not followed in this call.
  std::vector<String> used;
  const TJBParEntities& kids = fRootEntity->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i)
    if (kids.Items(i)->StatementKind() == stUses) used.push_back(kids.Items(i)->NameEnt());
  for (const String& name : used) {
    if (IsModuleLoaded(name)) continue;
    TStringList list;
    fOnGetUsesStreamEvent(name, &list);
    // A text of a single line or none counts as not delivered, and the unit stays unloaded.
    if (list.Count() > 1) ParseStrings(&list, name);
  }
}

// ---------------------------------------------------------------------------
// Building the tree

void TJBPasPar::Up() {
  TJBParEntity* active = ActiveEntity();
  if (active->Parent()) fActiveEntity = active->Parent();
}

// Gives the entity opened by the current rule its name, or gives way to an earlier one. The active
// entity may be a different object afterwards, so a caller must fetch it again and not use a
// pointer taken before.
void TJBPasPar::NameActive(const String& AName) {
  TJBParEntity* active = ActiveEntity();
  TJBParEntity* parent = active->Parent();
  // An entity that already has children is not replaced, since deleting it would delete them too.
  if (parent && active->KindPars().Count() == 0) {
    if (TJBParEntity* sibling = EarlierDeclaration(parent, active->StatementKind(), AName, active)) {
      // The name is declared again in the same module (a second parse of the same text):
      // the earlier entity stands for it.
      sibling->SetStatementKind(active->StatementKind());
      // The declaration may have moved in the text since the first parse. The children of the
      // earlier entity stay and are matched in their turn as the parse reaches them.
      sibling->SetStartLineNumber(active->StartLineNumber());
      delete active;
      fActiveEntity = sibling;
      InvalidateQueries();
      return;
    }
  }
  active->SetNameEnt(AName);
}

void TJBPasPar::NextToken() {
  TpxPasParser::NextToken();
  TpxPasLex* lex = Lexer();
  // The inherited method can return on the same token; counting a begin or end again would close a
  // routine at the wrong place.
  if (lex->TokenPos() == fLastPos) return;
  const TpxTokenKind k = lex->TokenID();
  // Marks that the word class has been met, so that the method heading after it becomes a class
  // method; the rules that read a name switch it off again.
  if (k == ptClass) fInClass = true;
  TJBStatementType kind = ActiveEntity()->StatementKind();
  const bool sectionWord = k == ptConst || k == ptType || k == ptVar;
  // A begin or a nested routine ends the local section, and the routine must be active again
  // before the block is counted or the nested routine opened.
  if (IsLocalKind(kind) && (k == ptBegin || k == ptFunction || k == ptProcedure)) Up();
  kind = ActiveEntity()->StatementKind();
  // The last declaration of a section stays active until something ends it. Here the next const,
  // type or var does, so that the new section does not become a child of the old one.
  if ((kind == stVar || kind == stType || kind == stConst) && sectionWord) Up();
  kind = ActiveEntity()->StatementKind();
  if (IsLocalKind(kind) && sectionWord) Up();
  if (k == ptBegin || k == ptCase || k == ptTry) {
    // These three words are each closed by an end, so they all count. In "begin case X of 1: ;
    // end; end" the level goes 1, 2, 1, and the second end, met at level 1, is the one that closes
    // the routine.
    ++fBeginLevel;
    if (fBeginLevel == 1 && !IsRoutineKind(ActiveEntity()->StatementKind())) Up();
  } else if (k == ptEnd) {
    TJBParEntity* active = ActiveEntity();
    if (IsRoutineKind(active->StatementKind()) && fBeginLevel == 1) {
      active->SetEndLineNumber(lex->LineNumber() + 1);
      // fMethodLevel counts the routines opened by a declaration with a possible body. Lowering it
      // here goes together with climbing; CloseOpenRoutine then finds the routine closed and its
      // caller does not lower it again.
      if (active->Parent() && fMethodLevel > 0) {
        Up();
        --fMethodLevel;
      }
    }
    // An end that closes a record or class has no counted opener, and the level must not fall
    // below 0.
    if (fBeginLevel > 0) --fBeginLevel;
  }
  fLastPos = lex->TokenPos();
}

void TJBPasPar::Expected(TpxTokenKind Sym) {
  TJBParEntity* active = ActiveEntity();
  if (fStartIdentifierList && (active->StatementKind() == stType || active->StatementKind() == stLocalType)) {
    // Collects the names of an enumeration into the type text. TypeKind has left the opening "("
    // there; the first name follows it directly and the later ones after a comma and a blank.
    if (active->TypeEnt() == u"(")
      active->SetTypeEnt(active->TypeEnt() + TokenText());
    else
      active->SetTypeEnt(active->TypeEnt() + u", " + TokenText());
  }
  if (Sym == ptIdentifier) fInClass = false;
  // Comes last because the text above is that of the token now being matched, which the inherited
  // method moves past.
  TpxPasParser::Expected(Sym);
}

void TJBPasPar::IdentifierList() {
  // The old value is restored instead of false, so that a list inside another does not end the
  // outer one, and it is restored when ESyntaxError passes through as well.
  const bool was = fStartIdentifierList;
  fStartIdentifierList = true;
  try {
    TpxPasParser::IdentifierList();
  } catch (...) {
    fStartIdentifierList = was;
    throw;
  }
  fStartIdentifierList = was;
}

void TJBPasPar::UsedUnitName() {
  if (TokenID() == ptStringConst) {
    DeclarationEntity(ActiveEntity(), stUses, Lexer()->StringContent());
    NextToken();
    // A unit named by a string is consumed here and the inherited rule is not called, as it would
    // start on the token after it.
    return;
  }
  if (TokenID() == ptIdentifier) DeclarationEntity(ActiveEntity(), stUses, TokenText());
  TpxPasParser::UsedUnitName();
}

void TJBPasPar::TypeDeclaration() {
  // Kept for ClassType, which needs the name when the active entity is not a type and a class has
  // to be opened separately.
  fNameInTypeDecl = TokenText();
  TJBParEntity* active = ActiveEntity();
  // The preceding declaration is still active when the next one begins. After a type of the unit
  // the new one becomes its sibling and not its child; the same goes for local types, and inside a
  // routine the first local type becomes a child of the routine.
  if (active == fRootEntity)
    fActiveEntity = DeclarationEntity(fRootEntity, stType, String());
  else if (active->StatementKind() == stType)
    fActiveEntity = DeclarationEntity(active->Parent(), stType, String());
  else if (active->StatementKind() == stLocalType)
    fActiveEntity = DeclarationEntity(active->Parent(), stLocalType, String());
  else
    fActiveEntity = DeclarationEntity(active, stLocalType, String());
  TpxPasParser::TypeDeclaration();
}

void TJBPasPar::TypeName() {
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::TypeName();
}

void TJBPasPar::ClassType() {
  TJBParEntity* active = ActiveEntity();
  if (active->StatementKind() == stType) {
    active->SetStatementKind(stClass);
  } else {
    fActiveEntity = DeclarationEntity(active, stClass, fNameInTypeDecl);
    fActiveEntity->SetStatementKind(stClass);
  }
  fNameInTypeDecl.clear();
  // The members move the active entity about, so the class is remembered. Stepping up from it
  // leaves the parent active, and the next declaration in the type section starts there instead of
  // inside the class.
  TJBParEntity* cls = ActiveEntity();
  TpxPasParser::ClassType();
  fActiveEntity = cls;
  Up();
}

void TJBPasPar::ClassField() {
  // Fields get no entities; the class keeps its ancestor list.
  TJBParEntity* cls = ActiveEntity();
  // The type of a field reaches TypeKind and TypeId, which write to the active entity, and that is
  // the class here. Without saving the text, "FCount: Integer" would turn the ancestor into
  // Integer and break the type chains.
  const String ancestors = cls->TypeEnt();
  TpxPasParser::ClassField();
  cls->SetTypeEnt(ancestors);
  fWorkList.clear();
}

void TJBPasPar::QualifiedIdentifier() {
  TJBParEntity* active = ActiveEntity();
  if (active->StatementKind() == stClass) {
    const String token = TokenText();
    // Collects the ancestors in the order of the heading: "class(TBase, IFoo)" gives "TBase,IFoo".
    // In an empty heading the closing parenthesis is the current token and must not be stored.
    if (!active->TypeEnt().empty())
      active->SetTypeEnt(active->TypeEnt() + u"," + token);
    else if (TokenID() != ptRoundClose)
      active->SetTypeEnt(token);
  }
  TpxPasParser::QualifiedIdentifier();
}

void TJBPasPar::ClassMethodHeading() {
  TJBStatementType kind = stUnknown;
  switch (TokenID()) {
    case ptFunction: kind = fInClass ? stClassFunction : stFunction; break;
    case ptProcedure: kind = fInClass ? stClassProcedure : stProcedure; break;
    case ptConstructor: kind = stConstructor; break;
    case ptDestructor: kind = stDestructor; break;
    default: break;
  }
  // Spent once the kind is chosen; the names and parameters that follow must not see it.
  fInClass = false;
  if (kind != stUnknown) {
    // Opened without a name; the name rules for functions, procedures, constructors and
    // destructors fill it in once the inherited heading reaches the name. For an unknown token
    // nothing is opened and the class stays active.
    TJBParEntity* entity = DeclarationEntity(ActiveEntity(), kind, String());
    entity->SetStatementKind(kind);
    fActiveEntity = entity;
  }
  TpxPasParser::ClassMethodHeading();
}

void TJBPasPar::ClassMethodOrProperty() {
  // A member leaves itself or one of its parameters active. Returning to the class makes the next
  // member a sibling.
  TJBParEntity* cls = ActiveEntity();
  // Only a "class" prefix of this member makes a class method (the "class" of the type
  // heading must not reach the first member).
  fInClass = TokenID() == ptClass;
  TpxPasParser::ClassMethodOrProperty();
  fActiveEntity = cls;  // back to the class
}

void TJBPasPar::ClassProperty() {
  TJBParEntity* entity = DeclarationEntity(ActiveEntity(), stProperty, String());
  entity->SetStatementKind(stProperty);
  fActiveEntity = entity;
  TpxPasParser::ClassProperty();
}

void TJBPasPar::PropertyName() {
  fInClass = false;
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::PropertyName();
}

void TJBPasPar::FunctionMethodName() {
  // Read before the inherited rule passes the name. If another token stands here the entity stays
  // nameless, and the next declaration of its kind at this place takes it up.
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::FunctionMethodName();
}

void TJBPasPar::ProcedureMethodName() {
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::ProcedureMethodName();
}

void TJBPasPar::ConstructorName() {
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::ConstructorName();
}

void TJBPasPar::DestructorName() {
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::DestructorName();
}

void TJBPasPar::FunctionProcedureName() {
  if (TokenID() == ptIdentifier) NameActive(TokenText());
  TpxPasParser::FunctionProcedureName();
}

TJBParEntity* TJBPasPar::OpenRoutine(TJBStatementType AKind) {
  while (ActiveEntity() != fRootEntity && !IsRoutineKind(ActiveEntity()->StatementKind())) Up();
  // The nearest routine around the new one, or the root: a nested routine becomes a child of the
  // outer one, while an open variable, type or parameter is left first.
  TJBParEntity* where = ActiveEntity();
  TJBParEntity* entity = DeclarationEntity(where, AKind, String());
  entity->SetStatementKind(AKind);
  fActiveEntity = entity;
  return where;
}

bool TJBPasPar::CloseOpenRoutine(TJBParEntity* AWhere) {
  // A routine without a body has no end to close it: it ends with its heading.
  for (TJBParEntity* e = ActiveEntity(); e; e = e->Parent())
    if (e->Parent() == AWhere) {
      fActiveEntity = AWhere;
      return true;
    }
  // Reached when the end of the body has already made AWhere active in NextToken. The result tells
  // the callers whether fMethodLevel is still to be lowered, so it goes down once for a routine in
  // either case.
  return false;
}

void TJBPasPar::FunctionMethodDeclaration() {
  ++fMethodLevel;
  TJBParEntity* where = OpenRoutine(stFunction);
  TpxPasParser::FunctionMethodDeclaration();
  if (CloseOpenRoutine(where) && fMethodLevel > 0) --fMethodLevel;
}

void TJBPasPar::ProcedureMethodDeclaration() {
  ++fMethodLevel;
  TJBParEntity* where = OpenRoutine(stProcedure);
  TpxPasParser::ProcedureMethodDeclaration();
  if (CloseOpenRoutine(where) && fMethodLevel > 0) --fMethodLevel;
}

void TJBPasPar::ExportedHeading() {
  // A routine of the unit with its parameters; the body in the implementation takes it over.
  TJBParEntity* where = OpenRoutine(TokenID() == ptFunction ? stFunction : stProcedure);
  TpxPasParser::ExportedHeading();
  // The result is of no use here, since a heading in the interface does not raise fMethodLevel.
  CloseOpenRoutine(where);
}

void TJBPasPar::FormalParameterList() {
  TpxPasParser::FormalParameterList();
  // The last parameter must be left before the result type is read; TypeId would otherwise write
  // the type of the function into that parameter.
  if (ActiveEntity()->StatementKind() == stFormalParam) Up();
}

void TJBPasPar::ParameterNameList() {
  TJBParEntity* active = ActiveEntity();
  // If a parameter is still active from the group before, the new one belongs beside it, below the
  // same routine.
  TJBParEntity* parent = active->StatementKind() == stFormalParam && active->Parent() ? active->Parent() : active;
  TJBParEntity* entity = DeclarationEntity(parent, stFormalParam, String());
  entity->SetStatementKind(stFormalParam);
  fActiveEntity = entity;
  TpxPasParser::ParameterNameList();
}

void TJBPasPar::NameOrNext(TJBStatementType AKind) {
  if (TokenID() != ptIdentifier) return;
  TJBParEntity* active = ActiveEntity();
  if (active->NameEnt().empty() && active != fRootEntity) {
    NameActive(TokenText());
    return;
  }
  // In "A, B: Integer" the first name goes to the nameless entity A. At B, entity A is put on the
  // work list and B becomes active; TypeId then gives Integer to B and to A.
  if (active != fRootEntity) fWorkList.push_back(active);
  TJBParEntity* parent = active->Parent() ? active->Parent() : fRootEntity;
  TJBParEntity* entity = DeclarationEntity(parent, AKind, TokenText());
  fActiveEntity = entity;
}

void TJBPasPar::ParameterName() {
  NameOrNext(stFormalParam);
  TpxPasParser::ParameterName();
}

void TJBPasPar::NewDeclaration(TJBStatementType AKind, TJBStatementType ALocalKind) {
  TJBParEntity* active = ActiveEntity();
  TJBParEntity* entity;
  if (active == fRootEntity) {
    entity = DeclarationEntity(fRootEntity, AKind, String());
  } else if (active->StatementKind() == AKind) {
    entity = DeclarationEntity(active->Parent(), AKind, String());
  } else if (active->StatementKind() == ALocalKind) {
    entity = DeclarationEntity(active->Parent(), ALocalKind, String());
  } else {
    // Neither the root nor a declaration of the same sort is active, so this is the first one of a
    // section inside a routine and becomes its local child.
    entity = DeclarationEntity(active, ALocalKind, String());
  }
  fActiveEntity = entity;
}

void TJBPasPar::ConstantDeclaration() {
  NewDeclaration(stConst, stLocalConst);
  TpxPasParser::ConstantDeclaration();
}

void TJBPasPar::VarDeclaration() {
  NewDeclaration(stVar, stLocalVar);
  TpxPasParser::VarDeclaration();
}

void TJBPasPar::ConstantName() {
  TJBParEntity* parent = ActiveEntity()->Parent();
  // The kind matters for the second and later names of a list; the first one keeps the kind that
  // NewDeclaration gave its entity.
  NameOrNext(parent && parent != fRootEntity ? stLocalConst : stConst);
  TpxPasParser::ConstantName();
}

void TJBPasPar::VarName() {
  TJBParEntity* parent = ActiveEntity()->Parent();
  NameOrNext(parent && parent != fRootEntity ? stLocalVar : stVar);
  TpxPasParser::VarName();
}

void TJBPasPar::ConstantValue() {
  TJBParEntity* active = ActiveEntity();
  // Stores the first token of the value only: for "1 + 2" that is "1".
  if (active != fRootEntity) active->SetValueEnt(TokenText());
  TpxPasParser::ConstantValue();
}

void TJBPasPar::TypeKind() {
  TJBParEntity* active = ActiveEntity();
  // The first token of the type. A type name reached further inside the type overwrites it through
  // TypeId as long as the same entity is active.
  if (active != fRootEntity) active->SetTypeEnt(TokenText());
  TpxPasParser::TypeKind();
}

void TJBPasPar::TypeId() {
  const String token = TokenText();
  TJBParEntity* active = ActiveEntity();
  if (active != fRootEntity) active->SetTypeEnt(token);
  for (TJBParEntity* e : fWorkList) e->SetTypeEnt(token);
  // Emptied here so that the type of the next declaration does not reach these names.
  fWorkList.clear();
  TpxPasParser::TypeId();
}

void TJBPasPar::ParameterTypeName() { TypeId(); }
void TJBPasPar::ReturnType() { TypeId(); }

void TJBPasPar::ImplementationSection() {
  // Without the inherited call nothing of the section is read and its tokens stay where they are,
  // so the tree holds the interface only.
  if (fWithImplementation) TpxPasParser::ImplementationSection();
}

// ---------------------------------------------------------------------------
// Queries

TJBParEntity* TJBPasPar::FindEntityByName(TJBParEntity* AParent, const String& AName, Integer ALine) const {
  if (AName.empty()) return nullptr;
  const TJBParEntity* parent = AParent ? AParent : fRootEntity;
  const String wanted = UpperCase(AName);
  const TJBParEntities& kids = parent->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i) {
    TJBParEntity* child = kids.Items(i);
    if (UpperCase(child->NameEnt()) == wanted) return child;
    // Looks into a routine only if the line lies within it, both ends included here. A local name
    // is thus found at its own lines, and with line -1 the search stays on the first level. An
    // entity earlier in the list wins, be it local or not.
    if ((child->StatementKind() == stFunction || child->StatementKind() == stProcedure) &&
        child->StartLineNumber() <= ALine && ALine <= child->EndLineNumber()) {
      if (TJBParEntity* found = FindEntityByName(child, AName, ALine)) return found;
    }
  }
  return nullptr;
}

// Follows type texts upwards. With Btn of type TButton and TButton derived from TControl, the
// question for "Btn" and "TControl" goes from Btn to TButton and finds TControl there. An unknown
// name or an empty type ends it with false.
bool TJBPasPar::IsSameOrAncestor(const String& AName, const String& ATarget) const {
  String name = AName;
  for (Integer step = 0; step < MaxAncestorSteps; ++step) {
    if (SameText(name, ATarget)) return true;
    const TJBParEntity* found = FindEntityByName(fRootEntity, name, -1);
    if (!found) return false;
    if (SameText(found->TypeEnt(), ATarget)) return true;
    if (found->TypeEnt().empty()) return false;
    name = found->TypeEnt();
  }
  return false;
}

// AName works both ways: it must come in upper case, because only the entity's name is folded, and
// on success it holds the type of the entity in upper case, ready for the next step of a chain.
// Without a match it is unchanged.
TJBParEntity* TJBPasPar::FindTypedEntity(TScope AScope, String& AName, const String& AOwner, Integer ALine,
                                         const String& AModuleName) const {
  TJBParEntity* match = nullptr;
  Walk(fRootEntity, [&](TJBParEntity* e) {
    if (UpperCase(e->NameEnt()) != AName) return true;
    // The parent has to be the owner's type or one of its ancestors, so an inherited member is
    // found through a derived class too.
    if (!AOwner.empty() && !IsSameOrAncestor(AOwner, e->Parent() ? e->Parent()->NameEnt() : String())) return true;
    if (AScope == TScope::Local && !e->IsLocalParamAtLine(ALine, AModuleName)) return true;
    if (AScope == TScope::Outer && e->IsLocalParam()) return true;
    match = e;
    return false;
  });
  if (match) AName = UpperCase(match->TypeEnt());
  return match;
}

// Gives the type of an identifier followed by its ancestors, each behind a two-digit level. For a
// variable of type TBtn derived from TCtl the result is "00TBtn;01TCtl;02"; the last element is
// empty because TCtl has no ancestor. An unknown identifier gives an empty chain.
String TJBPasPar::GetTypeChain(const String& AIdentifier, Integer ALine, const String& AModuleName,
                               String& ATypeName) const {
  ATypeName.clear();
  if (AIdentifier.empty()) return String();
  const String module = AModuleName.empty() ? String(LocalModuleName) : AModuleName;
  TJBParEntity* found = nullptr;
  String search;
  const size_t dot = AIdentifier.rfind(u'.');
  if (dot == String::npos) {
    search = UpperCase(AIdentifier);
    const String name = search;
    // A name local to the routine at this line hides one of the same name outside, so the outer
    // search comes second.
    found = FindTypedEntity(TScope::Local, search, String(), ALine, module);
    if (!found) {
      search = name;
      found = FindTypedEntity(TScope::Outer, search, String(), ALine, module);
    }
  } else {
    String ownerType;
    // Resolves what stands before the last dot first. For "Form1.Btn" this gives the type of
    // Form1, and Btn is then sought among the members of that type and its ancestors.
    GetTypeChain(AIdentifier.substr(0, dot), ALine, String(LocalModuleName), ownerType);
    search = UpperCase(AIdentifier.substr(dot + 1));
    found = FindTypedEntity(TScope::Any, search, ownerType, ALine, module);
  }
  if (!found) return String();
  String chain;
  Integer level;
  if (found->StatementKind() == stClass) {
    // A class supplies two elements at once, its own name and its ancestors, hence level 2 next;
    // another entity supplies its type alone. In both cases search already holds the type to look
    // up next.
    chain = u"00" + found->NameEnt() + u";01" + found->TypeEnt();
    level = 2;
    ATypeName = found->NameEnt();
  } else {
    chain = u"00" + found->TypeEnt();
    level = 1;
    ATypeName = found->TypeEnt();
  }
  while (!search.empty() && level <= MaxChainLevel) {
    found = FindTypedEntity(TScope::Any, search, String(), ALine, module);
    if (!found) break;
    chain += u";" + TwoDigits(level) + found->TypeEnt();
    ++level;
  }
  return chain;
}

// Fills AResultList with the keys of the matching names and their entities as objects. The result
// is true if one of the names offered equals the filter without regard to case, not merely
// contains it.
bool TJBPasPar::CorrrectCompletion(const String& AFilter, const String& AIdentifier, const String& AType,
                                   const String& AModuleName, Integer ALine, bool AFindAtBegin,
                                   TStrings* AResultList) {
  NX_ASSERT(AResultList != nullptr, u"Assertion failure");
  TJBLastParamRec& last = fLastParamRec;
  // All six arguments must be the same, as each of them changes the list. The cached list is
  // copied, so a caller may alter what it gets.
  if (last.Valid && last.Filter == AFilter && last.Identifier == AIdentifier && last.LastType == AType &&
      last.ModuleName == AModuleName && last.Line == ALine && last.FindAtBegin == AFindAtBegin) {
    AResultList->Assign(*fLastResultList);
    return last.LastResult;
  }
  AResultList->Clear();
  String typeName;
  const String chain = GetTypeChain(AIdentifier, ALine, AModuleName, typeName);
  const String filter = UpperCase(AFilter);
  bool result = false;
  std::vector<std::pair<String, TJBParEntity*>> items;
  std::set<String> keys;
  Walk(fRootEntity, [&](TJBParEntity* e) {
    const String name = UpperCase(e->NameEnt());
    if (!filter.empty()) {
      if (AFindAtBegin ? name.compare(0, filter.size(), filter) != 0 : name.find(filter) == String::npos)
        return true;
    }
    Integer level = 0;
    if (!AIdentifier.empty()) {
      if (!e->IsCorrectParentClass(chain, AIdentifier, level)) return true;
    } else if (!e->IsFirstLevel() && !e->IsLocalParamAtLine(ALine, AModuleName)) {
      return true;
    }
    if (e->StatementKind() == stUses) return true;
    // A local name gets a blank in front and, when there is a chain, each name gets its level.
    // Show declared in TBtn and in its ancestor TCtl gives "00Show" and "01Show", two entries,
    // while two overloads in TBtn share one.
    String key = e->IsLocalParamAtLine(ALine, AModuleName) ? String(u" ") : String();
    if (!chain.empty()) key += TwoDigits(level);
    key += e->NameEnt();
    if (keys.insert(key).second) items.emplace_back(key, e);
    if (name == filter) result = true;
    return true;
  });
  // Keys that begin with a level are ordered by it (nearest class first); the others
  // keep their places.
  std::vector<size_t> slots;
  std::vector<std::pair<String, TJBParEntity*>> levelled;
  for (size_t i = 0; i < items.size(); ++i)
    if (BeginsWithLevel(items[i].first)) {
      slots.push_back(i);
      levelled.push_back(items[i]);
    }
  // Stable, so names of one level stay in the order of the tree.
  std::stable_sort(levelled.begin(), levelled.end(), [](const auto& a, const auto& b) {
    return (a.first[0] - u'0') * 10 + (a.first[1] - u'0') < (b.first[0] - u'0') * 10 + (b.first[1] - u'0');
  });
  for (size_t i = 0; i < slots.size(); ++i) items[slots[i]] = levelled[i];
  // The text is the key, level digits and blank included, and the object is a pointer into the
  // tree, good only until the entity is cleared.
  for (const auto& item : items) AResultList->AddObject(item.first, item.second);
  fLastResultList->Assign(*AResultList);
  last.Filter = AFilter;
  last.Identifier = AIdentifier;
  last.LastType = AType;
  last.ModuleName = AModuleName;
  last.Line = ALine;
  last.FindAtBegin = AFindAtBegin;
  last.LastResult = result;
  last.Valid = true;
  return result;
}

String TJBPasPar::GetParameters(const String& AFullName, Integer ALine) {
  if (AFullName.empty()) return String();
  const String name = UpperCase(AFullName);
  TJBLastParamRec& last = fLastParamRec;
  if (last.ParamsValid && last.LastFullname == name && last.LastY == ALine) return last.LastResultParams;
  // A stored heading gives its parameters without parentheses, the children give them through
  // Arguments with parentheses and result type.
  auto textOf = [](const TJBParEntity* e) { return e->Param().empty() ? e->Arguments() : e->ParamFormalParMethod(); };
  String result;
  const std::vector<String> parts = SplitDots(name);
  if (parts.size() == 1) {
    if (const TJBParEntity* e = FindEntityByName(fRootEntity, parts[0], ALine)) result = textOf(e);
  } else if (parts.size() > 1) {
    String typeName;
    // Only the last two parts of a longer path are used: for "A.B.SHOW" the chain is that of B.
    const String chain = GetTypeChain(parts[parts.size() - 2], ALine, String(LocalModuleName), typeName);
    const String& wanted = parts.back();
    const TJBParEntity* best = nullptr;
    size_t bestPos = 0;
    Walk(fRootEntity, [&](TJBParEntity* e) {
      if (UpperCase(e->NameEnt()) != wanted || !e->Parent()) return true;
      const size_t p = chain.find(e->Parent()->NameEnt());
      if (p == String::npos || e->Parent()->NameEnt().empty()) return true;
      // The nearest class has the smallest position. In "00TBtn;01TCtl;02" TBtn stands at 3 and
      // TCtl at 10, so a Show of TBtn wins over the one it inherits.
      const size_t pos = p + 1;  // 1-based, as the chain's positions are read
      if (pos < 255 && (!best || pos < bestPos)) {
        best = e;
        bestPos = pos;
      }
      return true;
    });
    if (best) result = textOf(best);
  }
  last.LastFullname = name;
  last.LastY = ALine;
  last.LastResultParams = result;
  last.ParamsValid = true;
  return result;
}

String TJBPasPar::CorrectTextForNameFull(const String& AText) const {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = AText.find(u'.', start);
    // Empty parts are kept, unlike in SplitDots, so that the text put together again has the same
    // dots.
    parts.push_back(AText.substr(start, dot == String::npos ? String::npos : dot - start));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const TJBParEntity* found = nullptr;
    Walk(fRootEntity, [&](TJBParEntity* e) {
      // Classes are passed over since their type text is the list of ancestors; a part that names
      // a class is already a type. "Button1.Caption" becomes "TButton.Caption" when Button1 is a
      // variable of type TButton, and the last part is left alone.
      if (e->StatementKind() == stClass || !SameText(e->NameEnt(), parts[i])) return true;
      found = e;
      return false;
    });
    if (found) parts[i] = found->TypeEnt();
  }
  String text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? u"." : u"") + parts[i];
  return text;
}

TJBParEntity* TJBPasPar::CreateNewEntityByHeadFunc(const String& AModuleName, TJBParEntity* AParent,
                                                   const String& AFuncStr) {
  enum class TKind { Keyword, ResultWord, Char, End, Name };
  struct THeadToken {
    TKind Kind = TKind::End;
    String Text;
  };
  String rest = Trim(AFuncStr);
  // Takes the next token off the front of rest. A name takes at least one character, since blanks
  // and single characters have been dealt with before, so a call on a text that is not empty
  // always shortens it.
  auto next = [&rest]() {
    rest = TrimLeft(rest);
    THeadToken t;
    if (rest.empty()) return t;
    const String up = UpperCase(rest);
    for (const char16_t* kw : {u"PROCEDURE ", u"FUNCTION "}) {
      if (up.rfind(kw, 0) == 0) {
        const size_t n = std::char_traits<char16_t>::length(kw);
        t = {TKind::Keyword, rest.substr(0, n)};
        rest.erase(0, n);
        return t;
      }
    }
    static const std::pair<const char16_t*, const char16_t*> words[] = {
        {u"NUMERIC", u"Numeric"}, {u"VARIABLE", u"Variable"}, {u"STRING", u"String"}, {u"BOOLEAN", u"Boolean"}};
    for (const auto& [word, text] : words) {
      if (up.rfind(word, 0) == 0) {
        t = {TKind::ResultWord, text};
        rest.erase(0, std::char_traits<char16_t>::length(word));
        return t;
      }
    }
    static const String singles = u"(),:;<>";
    if (singles.find(rest[0]) != String::npos) {
      t = {TKind::Char, rest.substr(0, 1)};
      rest.erase(0, 1);
      return t;
    }
    size_t n = 0;
    while (n < rest.size() && rest[n] != u' ' && singles.find(rest[n]) == String::npos) ++n;
    t = {TKind::Name, rest.substr(0, n)};
    rest.erase(0, n);
    return t;
  };
  const THeadToken first = next();
  // The text must begin with the bare name of the function. Otherwise the result is null and the
  // tree is untouched.
  if (first.Kind != TKind::Name) return nullptr;
  TJBParEntity* entity = CreateNewEntity(fRootEntity, stFunction, first.Text);
  // CreateNewEntity may have returned an entity that existed already; it then passes to this
  // module and takes the parameters and type that follow.
  entity->SetModuleName(AModuleName);
  rest = TrimLeft(rest);
  if (!rest.empty() && rest[0] == u'(') {
    const size_t close = rest.find(u')');
    // Up to and including the first closing parenthesis, or the whole rest if there is none.
    // "Foo(A,B):NUMERIC" gives the name Foo, the parameters "(A,B)" and the type "Numeric".
    const size_t len = close == String::npos ? rest.size() : close + 1;
    entity->SetParam(rest.substr(0, len));
    rest.erase(0, len);
  }
  const THeadToken colon = next();
  if (colon.Kind == TKind::Char && colon.Text == u":") {
    const THeadToken type = next();
    // One of the four result words is stored in its fixed spelling, anything else after the colon
    // as "TRUE". Without a colon the type is left as it was.
    entity->SetTypeEnt(type.Kind == TKind::ResultWord ? type.Text : String(u"TRUE"));
  }
  return entity;
}
