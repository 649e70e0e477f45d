// The completion parser of the script editor: TJBPasPar walks Pascal source with the
// parser's rules and builds a tree of TJBParEntity objects (routines with their
// parameters and locals, variables, constants, types, classes with their members, used
// units), which the code-completion window fills further with the engine's own
// functions and reserved words and then asks which names fit where the user types.
//
// Every parse or clearing of the tree drops the answers kept from earlier queries, so a
// query after a reparse never hands out entities that were freed.
#pragma once

#include <memory>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/lib/paspar/aoPasParser.h"
#include "platform/classes/Classes.h"

enum TJBStatementType : uint8_t {
  stRoot, stUses, stFunction, stProcedure, stFormalParam, stVar, stType, stConst, stLocalVar, stLocalType,
  stLocalConst, stClass, stConstructor, stDestructor, stClassFunction, stClassProcedure, stEvent, stProperty,
  stIndexProperty, stEnum, stEnumSet, stEnumVar, stEnumSetVar, stMethod, stReserved, stUnknown, stDataField,
  stDataClass,
};

// Module markers: the engine's own functions and classes, reserved words, and the
// editor's own text when no module name is given.
inline constexpr std::u16string_view SysModuleName = u"-sys-";
inline constexpr std::u16string_view ReservedModuleName = u"-reserved-";
inline constexpr std::u16string_view LocalModuleName = u"-loc-";

class TJBParEntity;

// The children of an entity, in creation order; freeing the list frees them, last first.
// A long list also keeps its children by name, so finding a name does not walk every
// sibling (a unit declares thousands of names in one scope).
class TJBParEntities {
 public:
  TJBParEntities() = default;
  ~TJBParEntities();
  TJBParEntities(const TJBParEntities&) = delete;
  TJBParEntities& operator=(const TJBParEntities&) = delete;

  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  TJBParEntity* Items(Integer Index) const { return fItems.at(static_cast<size_t>(Index)); }
  TJBParEntity* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  // The first child in list order whose name is exactly AName, other than ASkip; null
  // when there is none.
  TJBParEntity* FindByName(const String& AName, const TJBParEntity* ASkip = nullptr) const;
  // The first child in list order whose name is exactly AName and that AAccept takes.
  TJBParEntity* FindByName(const String& AName, const std::function<bool(const TJBParEntity*)>& AAccept) const;

 private:
  friend class TJBParEntity;
  // Children of one name, in list order.
  using TNameIndex = std::unordered_map<String, std::vector<TJBParEntity*>>;

  void Add(TJBParEntity* AEntity);
  void Remove(TJBParEntity* AEntity);
  void Renamed(TJBParEntity* AEntity, const String& AOldName);
  void IndexAdd(TJBParEntity* AEntity);
  void IndexRemove(TJBParEntity* AEntity, const String& AName);

  std::vector<TJBParEntity*> fItems;
  uint64_t fNextOrder = 0;
  std::unique_ptr<TNameIndex> fByName;  // made once the list is long
};

namespace nx_graphics {
class TIcon;
}

class TJBParEntity : public TObject {
 public:
  // Appends the new entity to AParent's children (none for the root).
  explicit TJBParEntity(TJBParEntity* AParent);
  // Leaves the parent's list, then frees the children.
  ~TJBParEntity() override;
  TJBParEntity(const TJBParEntity&) = delete;
  TJBParEntity& operator=(const TJBParEntity&) = delete;

  TJBParEntity* Parent() const { return fParent; }
  void SetParent(TJBParEntity* Value);
  TJBStatementType StatementKind() const { return fStatementKind; }
  void SetStatementKind(TJBStatementType Value) { fStatementKind = Value; }
  const String& NameEnt() const { return fNameEnt; }
  // An entity without a parent is always named "ROOT".
  void SetNameEnt(const String& Value);
  const String& TypeEnt() const { return fTypeEnt; }
  void SetTypeEnt(const String& Value) { fTypeEnt = Value; }
  const String& ValueEnt() const { return fValueEnt; }
  void SetValueEnt(const String& Value) { fValueEnt = Value; }
  Integer StartLineNumber() const { return fStartLineNumber; }
  void SetStartLineNumber(Integer Value) { fStartLineNumber = Value; }
  Integer EndLineNumber() const { return fEndLineNumber; }
  void SetEndLineNumber(Integer Value) { fEndLineNumber = Value; }
  const TJBParEntities& KindPars() const { return fKindPars; }
  const String& ModuleName() const { return fModuleName; }
  void SetModuleName(const String& Value) { fModuleName = Value; }
  const String& EnumPar() const { return fEnumPar; }
  void SetEnumPar(const String& Value) { fEnumPar = Value; }
  const String& Param() const { return fParam; }
  void SetParam(const String& Value) { fParam = Value; }
  const String& ResultText() const { return fResultText.empty() ? fNameEnt : fResultText; }
  void SetResultText(const String& Value) { fResultText = Value; }
  // The entity's picture in the completion list, owned; nil when it has none. SetIcon
  // copies the picture of AIcon into the entity's own icon; nil frees it.
  nx_graphics::TIcon* Icon() const { return fIcon.get(); }
  void SetIcon(const nx_graphics::TIcon* AIcon);

  Integer Level() const;
  bool IsFirstLevel() const { return Level() == 1; }
  bool IsLocalParam() const;
  bool IsLocalParamAtLine(Integer ALine, const String& AModuleName) const;
  bool IsCorrectParentClass(const String& AClass, const String& AIdentifier, Integer& ALevel) const;
  String NameWithParent() const;
  String ParentClass() const;
  String FullPath() const;
  String Arguments() const;
  String ParamTypeMethod() const;
  String ParamNameMethod() const;
  String ParamFormalParMethod() const;
  String ParamResultMethod() const;

 private:
  friend class TJBParEntities;
  void Detach();

  TJBParEntity* fParent = nullptr;
  uint64_t fOrder = 0;  // the place in the parent's list: later children have higher numbers
  TJBStatementType fStatementKind = stUnknown;
  String fNameEnt;
  String fTypeEnt;
  String fValueEnt;
  Integer fStartLineNumber = 0;
  Integer fEndLineNumber = 0;
  TJBParEntities fKindPars;
  String fModuleName;
  String fEnumPar;
  String fParam;
  String fResultText;
  std::unique_ptr<nx_graphics::TIcon> fIcon;
};

// Asks for the text of a used module: AStream receives its lines.
using TJBGetUsesStreamEvent = std::function<void(const String& AModuleName, TStrings* AStream)>;

struct TJBLastParamRec {
  String Filter;
  String Identifier;
  String LastType;
  String ModuleName;
  Integer Line = 0;
  bool FindAtBegin = false;
  bool LastResult = false;
  bool Valid = false;  // a computed completion is kept
  String LastFullname;
  Integer LastY = 0;
  String LastResultParams;
  bool ParamsValid = false;  // a computed parameter text is kept
};

class TJBPasPar : public TpxPasParser {
 public:
  TJBPasPar();
  ~TJBPasPar() override;

  TJBParEntity* RootEntity() const { return fRootEntity; }
  // Parses the lines as module AModuleName (only the interface part of a unit unless
  // AWithImplementation), then the used modules the event supplies. True; a fatal
  // syntax error raises ESyntaxError and leaves what was built so far.
  bool Parse(TStrings* AStrings, const String& AModuleName, bool AWithImplementation);
  // A child of AParent (nil: the root) of that exact name if there is one, else a new one.
  TJBParEntity* CreateNewEntity(TJBParEntity* AParent, TJBStatementType AStatementKind, const String& AName);
  void ClearEntitiesByModuleName(const String& AModuleName);
  void ClearEntitiesByUnitName(const String& AModuleName);
  void ClearEntitiesWithoutBasic();
  void ClearReserved();
  bool IsModuleLoaded(const String& AModuleName) const;
  // Drops the answers kept from earlier queries (after entities were added to the tree
  // from outside the parser).
  void InvalidateQueries();

  const TJBGetUsesStreamEvent& OnGetUsesStreamEvent() const { return fOnGetUsesStreamEvent; }
  void SetOnGetUsesStreamEvent(TJBGetUsesStreamEvent Value) { fOnGetUsesStreamEvent = std::move(Value); }

  // Queries.
  TJBParEntity* FindEntityByName(TJBParEntity* AParent, const String& AName, Integer ALine) const;
  bool CorrrectCompletion(const String& AFilter, const String& AIdentifier, const String& AType,
                          const String& AModuleName, Integer ALine, bool AFindAtBegin, TStrings* AResultList);
  String GetParameters(const String& AFullName, Integer ALine);
  String CorrectTextForNameFull(const String& AText) const;
  TJBParEntity* CreateNewEntityByHeadFunc(const String& AModuleName, TJBParEntity* AParent, const String& AFuncStr);
  // The type chain of an identifier at a line («00TFoo;01TBar;02TObject») and its type name.
  String GetTypeChain(const String& AIdentifier, Integer ALine, const String& AModuleName, String& ATypeName) const;

 protected:
  void NextToken() override;
  void Expected(TpxTokenKind Sym) override;
  void IdentifierList() override;
  void UsedUnitName() override;
  void TypeDeclaration() override;
  void TypeName() override;
  void ClassType() override;
  void ClassField() override;
  void QualifiedIdentifier() override;
  void ClassMethodHeading() override;
  void ClassMethodOrProperty() override;
  void ClassProperty() override;
  void PropertyName() override;
  void FunctionMethodName() override;
  void ProcedureMethodName() override;
  void ConstructorName() override;
  void DestructorName() override;
  void FunctionProcedureName() override;
  void FunctionMethodDeclaration() override;
  void ProcedureMethodDeclaration() override;
  void ExportedHeading() override;
  void FormalParameterList() override;
  void ParameterNameList() override;
  void ParameterName() override;
  void ConstantDeclaration() override;
  void VarDeclaration() override;
  void ConstantName() override;
  void VarName() override;
  void ConstantValue() override;
  void TypeKind() override;
  void TypeId() override;
  void ParameterTypeName() override;
  void ReturnType() override;
  void ImplementationSection() override;

 private:
  enum class TScope { Local, Outer, Any };

  TJBParEntity* ActiveEntity() const { return fActiveEntity ? fActiveEntity : fRootEntity; }
  void SetActiveEntity(TJBParEntity* Value) { fActiveEntity = Value; }
  void Up();
  // The active entity takes the name; a sibling of that exact name takes its place.
  void NameActive(const String& AName);
  // The child of AParent that stands for a declaration of AName of that kind in the module
  // being parsed: the one an earlier parse of the same module made (same module, a kind the
  // declaration can have, not ASkip), else a new one. Entities of other modules or kinds,
  // the engine's own among them, are never taken over.
  TJBParEntity* EarlierDeclaration(TJBParEntity* AParent, TJBStatementType AKind, const String& AName,
                                   const TJBParEntity* ASkip = nullptr) const;
  TJBParEntity* DeclarationEntity(TJBParEntity* AParent, TJBStatementType AKind, const String& AName);
  TJBParEntity* NewChild(TJBParEntity* AParent, TJBStatementType AKind, const String& AName);
  // The naming step shared by parameters, variables and constants.
  void NameOrNext(TJBStatementType AKind);
  void NewDeclaration(TJBStatementType AKind, TJBStatementType ALocalKind);
  // A new routine entity of AKind, made active, under the entity where routines are
  // declared now; returns that entity.
  TJBParEntity* OpenRoutine(TJBStatementType AKind);
  // Makes AWhere active again when a routine declared under it is still open.
  bool CloseOpenRoutine(TJBParEntity* AWhere);
  void ParseStrings(TStrings* AStrings, const String& AModuleName);
  void LoadUsedModules();
  void ClearRootChildren(const std::function<bool(TJBParEntity*)>& AWhich);
  TJBParEntity* FindTypedEntity(TScope AScope, String& AName, const String& AOwner, Integer ALine,
                                const String& AModuleName) const;
  bool IsSameOrAncestor(const String& AName, const String& ATarget) const;

  TJBParEntity* fRootEntity;
  TJBParEntity* fActiveEntity = nullptr;
  std::vector<TJBParEntity*> fWorkList;
  Integer fBeginLevel = 0;
  Integer fMethodLevel = 0;
  String fModuleName;
  String fNameInTypeDecl;
  TJBGetUsesStreamEvent fOnGetUsesStreamEvent;
  bool fWithImplementation = false;
  bool fStartIdentifierList = false;
  bool fInClass = false;
  Integer fLastPos = -1;
  std::unique_ptr<TStringList> fLastResultList;
  TJBLastParamRec fLastParamRec;
};
