// The interpreter's item model: everything a script can name is an item
// (TsxCustomVariable): variables and constants, registered types, parameters, script
// procedures, expressions, set constructors, class variables and their members.
// Statements, expressions and designators read and write every item through the same
// virtual operations (GetValue, SetValue, GetValuePointer); what an item does when it
// is read is its behaviour: a variable returns its value, a procedure runs, a class
// member calls the host.
//
// Values are Variants with the platform's variant rules (platform/classes/README.md); an
// object is carried as its address in a 64-bit integer or as a reference-counted object
// reference (nx/zud/text/uVariantARC); Null stands for no object.
//
// Items have no locks: a script object with its items is used by one thread at a time.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Variants.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <variant>
#include <vector>

// The type code of every script item; the order is fixed and stored in item fields.
enum TsxVarType : uint8_t {
  fvtInt,
  fvtBool,
  fvtFloat,
  fvtChar,
  fvtString,
  fvtClass,
  fvtArray,
  fvtVariant,
  fvtEnum,
  fvtConstructor,
  fvtInt64,
  fvtUnknown,
};

// The operators of expressions, in this order (the type checks take them as codes).
enum TsxOperatorType : uint8_t {
  opNone,
  opGreat,
  opLess,
  opLessEq,
  opGreatEq,
  opNonEq,
  opEq,
  opPlus,
  opMinus,
  opOr,
  opXor,
  opMul,
  opDivFloat,
  opDivInt,
  opMod,
  opAnd,
  opShl,
  opShr,
  opLeftBracket,
  opRightBracket,
  opNot,
  opUnMinus,
  opIn,
  opIs,
};

class TsxScript;
class TsxCustomVariable;
class TsxParamItem;
class TsxPropertyHelper;
class TsxMethodHelper;

// A host class as the script engine knows it: its name, the class it derives from,
// and how a blank instance is made (the reading of a class variable before a
// constructor call, see TsxClassVariable::GetValue).
struct TsxHostClass {
  String ClassName;
  const TsxHostClass* Parent = nullptr;
  std::function<TObject*()> NewInstance;
};
using TsxClassRef = const TsxHostClass*;

// An attribute attached to a registered item (deprecation marks and the like); the
// marks that may hide an item are in sx_ievents (TCustomProblematicSA).
class TScriptingAttribute : public TObject {
 public:
  explicit TScriptingAttribute(const String& ADescription = String(), const String& AValidFromVersion = String())
      : fDescription(ADescription), fValidFromVersion(AValidFromVersion) {}
  const String& Description() const { return fDescription; }
  const String& ValidFromVersion() const { return fValidFromVersion; }

 protected:
  String fDescription;
  String fValidFromVersion;
};
// Owns its attributes.
using TScriptingAttributeList = std::vector<std::unique_ptr<TScriptingAttribute>>;
using TsxAttributes = TScriptingAttributeList;

// ---------------------------------------------------------------------------
// Items

class TsxStatement;

// A list of sub-items, which it owns; also the base of statements and designator items.
class TsxItemList : public TObject {
 public:
  TsxItemList() = default;
  // The item as a statement, null when it is none (a block asks it of every child it runs).
  virtual TsxStatement* AsStatement() { return nullptr; }
  TsxItemList(const TsxItemList&) = delete;
  TsxItemList& operator=(const TsxItemList&) = delete;
  ~TsxItemList() override;
  // Frees the sub-items, first to last.
  virtual void Clear();
  // The line describing this item in the scripting call-stack text; empty here.
  virtual String GetCallstackInfo(const String& ASourcePos);
  virtual void Add(TsxItemList* AItem);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Takes the first occurrence out of the list without freeing it.
  void Remove(TsxItemList* AItem);
  TsxItemList* Item(Integer AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }

 protected:
  std::vector<TsxItemList*> FItems;
};

// The host hook consulted when a variable is read.
using TsxGetVariableValueEvent =
    std::function<Variant(const String& VarName, TsxVarType VarTyp, const Variant& OldValue)>;

class TsxCustomVariable : public TsxItemList {
 public:
  TsxCustomVariable(const String& AName, TsxVarType ATyp, const String& ATypeName);
  ~TsxCustomVariable() override;

  // The address of the value's payload, as a 64-bit integer.
  virtual Variant GetValuePointer();
  // Stores the value unchanged unless the item is read-only.
  virtual void SetValue(const Variant& Value);
  virtual Variant GetValue();
  // Releases object references the item holds after a call; nothing here.
  virtual void ClearARCVariables(const String& ASourcePos);

  TsxParamItem* GetParam(Integer Index) const;
  Integer GetNumberOfRequiredParams() const;
  // "Integer", "Boolean", "Extended", "Char", "String", "Array", "Variant", "Int64",
  // or the type name for fvtClass and fvtEnum.
  String GetFullTypeName() const;
  // For an object item: the script name of the object's actual class; else the type name.
  String GetAliasName(TsxScript* AScript);
  TScriptingAttribute* GetAttribute(Integer AIndex) const;
  Integer AttributeCount() const { return static_cast<Integer>(fAttributeList.size()); }
  // The item takes the attributes over.
  void AddAttributes(std::vector<std::unique_ptr<TScriptingAttribute>> AAtributes);

  TObject* AddedBy() const { return FAddedBy; }
  void SetAddedBy(TObject* AValue) { FAddedBy = AValue; }
  bool IsMacro() const { return FIsMacro; }
  void SetIsMacro(bool AValue) { FIsMacro = AValue; }
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsReadOnly(bool AValue) { FIsReadOnly = AValue; }
  const String& Name() const { return FName; }
  const String& UppercaseName() const { return FUppercaseName; }
  bool NeedResult() const { return FNeedResult; }
  void SetNeedResult(bool AValue) { FNeedResult = AValue; }
  Variant* PValue() { return &FValue; }
  TsxCustomVariable* RefItem() const { return FRefItem; }
  void SetRefItem(TsxCustomVariable* AValue) { FRefItem = AValue; }
  const String& SourcePos() const { return FSourcePos; }
  void SetSourcePos(const String& AValue) { FSourcePos = AValue; }
  const String& SourceUnit() const { return FSourceUnit; }
  void SetSourceUnit(const String& AValue) { FSourceUnit = AValue; }
  TsxVarType Typ() const { return FTyp; }
  void SetTyp(TsxVarType AValue) { FTyp = AValue; }
  const String& TypeName() const { return FTypeName; }
  void SetTypeName(const String& AValue) { FTypeName = AValue; }
  Variant Value() { return GetValue(); }
  void SetValueProp(const Variant& AValue) { SetValue(AValue); }
  Variant ValuePointer() { return GetValuePointer(); }
  const TsxGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(const TsxGetVariableValueEvent& AValue) { FOnGetVarValue = AValue; }
  const Variant& InitValue() const { return fInitValue; }
  void SetInitValue(const Variant& AValue) { fInitValue = AValue; }
  const String& Description() const { return fDescription; }
  void SetDescription(const String& AValue) { fDescription = AValue; }

 protected:
  TObject* FAddedBy = nullptr;
  bool FIsMacro = false;
  bool FIsReadOnly = false;
  String FName;
  bool FNeedResult = true;
  TsxCustomVariable* FRefItem = nullptr;
  String FSourcePos;
  String FSourceUnit;
  TsxVarType FTyp;
  String FTypeName;
  String FUppercaseName;
  Variant FValue;
  Variant fInitValue;
  TsxGetVariableValueEvent FOnGetVarValue;
  String fDescription;
  TScriptingAttributeList fAttributeList;
};

// A script variable or constant: assignments convert by the type code.
class TsxVariable : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
  void SetValue(const Variant& Value) override;
  Variant GetValue() override;
  // The value as stored, the read hook not asked: what a change of one of its parts
  // (one character of a string) starts from.
  virtual Variant StoredValue() const { return FValue; }
};

// How the interpreter's in-place paths may read and write an item's value: kOther only
// through GetValue and SetValue; kPlain as the base item does (the value as it is, a
// store refused when read-only: the constants of expressions); kVariable as TsxVariable
// does (the read hook asked first, a store converted to the variable's type).
enum class TsxValueAccess : uint8_t { kOther, kPlain, kVariable };
// kVariable for an item of the class TsxVariable itself, kOther for any other.
TsxValueAccess ValueAccessOf(TsxCustomVariable* AItem);

// The value GetValue would give, read in place; nil when it has to be asked for (another
// kind of item, or a variable with a read hook).
inline const Variant* PeekValue(TsxCustomVariable* AItem, TsxValueAccess AAccess) {
  if (AAccess == TsxValueAccess::kPlain || (AAccess == TsxValueAccess::kVariable && !AItem->OnGetVarValue()))
    return AItem->PValue();
  return nullptr;
}

// Whether a variant of the type holds its value in the record itself (nothing counted or
// owned to release when it is overwritten).
inline bool IsUncountedVarType(TVarType AType) {
  return AType <= varDate || AType == varError || AType == varBoolean || (AType >= varShortInt && AType <= varUInt64);
}

// Overwrites an uncounted value with the record of Variant(int) when the integer fits
// 32 bits and AInt64 is false, else of Variant(int64_t); false (nothing done) when the
// variant holds a counted value.
inline bool StoreIntegerInPlace(Variant& ADest, int64_t AValue, bool AInt64) {
  TVarData& d = ADest.MutableData();
  if (!IsUncountedVarType(d.VType)) return false;
  d.Reserved1 = d.Reserved2 = d.Reserved3 = 0;
  d.VPointer2 = nullptr;
  d.VInt64 = 0;
  if (VarIntegerFitsInteger(AValue, AInt64)) {
    d.VType = varInteger;
    d.VInteger = static_cast<int32_t>(AValue);
  } else {
    d.VType = varInt64;
    d.VInt64 = AValue;
  }
  return true;
}

// Stores the result of an operation on two Integer values (an Integer when it fits 32
// bits, else an Int64) as SetValue would, in place; false (nothing done) when SetValue
// has more to do: another kind of item, a read-only one, a variable whose type converts
// the value otherwise, a counted value held now.
bool StoreIntegerInPlace(TsxCustomVariable* AItem, TsxValueAccess AAccess, int64_t AValue);

class TsxCustomEnumVariable : public TsxVariable {
 public:
  using TsxVariable::TsxVariable;
  // The comma-separated value names given at registration.
  const String& Names() const { return fNames; }
  void SetNames(const String& AValue) { fNames = AValue; }

 private:
  String fNames;
};
class TsxEnumVariable : public TsxCustomEnumVariable {
 public:
  using TsxCustomEnumVariable::TsxCustomEnumVariable;
};
class TsxEnumSetVariable : public TsxCustomEnumVariable {
 public:
  using TsxCustomEnumVariable::TsxCustomEnumVariable;
};
class TsxEnumSetExVariable : public TsxEnumSetVariable {
 public:
  using TsxEnumSetVariable::TsxEnumSetVariable;
};

// A registered type name; the lookup of a type name gives its type code.
class TsxTypeVariable : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
};

// A script variable of type fvtChar or fvtString: the value is kept as a string.
class TsxStringVariable : public TsxVariable {
 public:
  using TsxVariable::TsxVariable;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  // The address of the first character of the string.
  Variant GetValuePointer() override;
  Variant StoredValue() const override { return Variant(FStr); }

 private:
  String FStr;
};

class TsxParamItem : public TsxCustomVariable {
 public:
  TsxParamItem(const String& AName, TsxVarType ATyp, const String& ATypeName, bool AIsOptional, bool AIsVarParam);
  const Variant& DefValue() const { return FDefValue; }
  void SetDefValue(const Variant& AValue) { FDefValue = AValue; }
  bool IsOptional() const { return FIsOptional; }
  void SetIsOptional(bool AValue) { FIsOptional = AValue; }
  bool IsVarParam() const { return FIsVarParam; }

 private:
  Variant FDefValue;
  bool FIsOptional;
  bool FIsVarParam;
};

// A script procedure or function: it owns its local script object, whose parent is the
// script it is declared in; reading its value runs it.
class TsxProcVariable : public TsxCustomVariable {
 public:
  TsxProcVariable(const String& AName, TsxVarType ATyp, const String& ATypeName, TsxScript* AParent, bool AIsFunc);
  ~TsxProcVariable() override;
  // "name (pos)".
  String GetCallstackInfo(const String& ASourcePos) override;
  // The procedure's name: the address of a procedure is its name.
  Variant GetValuePointer() override;
  // The call; the caller has stored the argument values into the parameters.
  Variant GetValue() override;
  void ClearARCVariables(const String& ASourcePos) override;

  bool Executing() const { return FExecuting; }
  bool IsFunc() const { return FIsFunc; }
  TsxScript* Prog() const { return FProgram; }

 private:
  bool FExecuting = false;
  bool FIsFunc;
  TsxScript* FProgram;
};

// The base of expressions.
class TsxCustomExpression : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
};

// A set constructor: its entries are expressions in source order; an empty (nil)
// entry between two expressions marks a range ([1, 3..5] is held as 1, 3, nil, 5).
class TsxSetExpression : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
  // An array of the entries' values, Null at the empty entries.
  Variant GetValue() override;
  bool Check(const Variant& Value);
  TsxCustomExpression* GetItem(Integer Index) const;
  // Appends an entry; nil marks a range.
  void AddEntry(TsxCustomVariable* AEntry) { FItems.push_back(AEntry); }
};

// The address of a variable: its stored value is the variable's name.
class TsxPointerVariable : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
  Variant GetValue() override;
  TsxScript* Prog() const { return fProg; }
  void SetProg(TsxScript* AValue) { fProg = AValue; }

 private:
  TsxScript* fProg = nullptr;
};

// ---------------------------------------------------------------------------
// Statements (the kinds are in sx_istatements)

// A statement block: its items are the child statements, which it owns. Every statement
// knows its program (where the run-control flags live), its unit and its position.
class TsxStatement : public TsxItemList {
 public:
  explicit TsxStatement(TsxScript* AProgram, const String& UnitName = String(), const String& SourcePos = String())
      : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName) {}
  // Runs the children as a block: clears the thread's error-already-reported flag, then
  // runs each child while the program is not terminated, stopping after a child that
  // set break, continue or exit.
  virtual void Execute();
  TsxStatement* AsStatement() override { return this; }
  TsxStatement* GetItem(Integer Index) const { return static_cast<TsxStatement*>(Item(Index)); }
  TsxScript* Prog() const { return FProgram; }
  const String& SourcePos() const { return FSourcePos; }
  const String& UnitName() const { return FUnitName; }

 protected:
  // The block run of Execute, for kinds that run their children.
  void ExecuteBlock();
  // Before a statement's work: the call-stack line, the line hook, a requested stop.
  void PreStep();
  // The requested stop of PreStep: takes the request and raises its error.
  [[gnu::noinline]] void RaiseRequestedStop();
  // Reports the error once per propagation (OnError of the first script up the chain
  // that has one, with this statement's unit and position).
  void ReportError(const String& AMessage);
  // PreStep and the work (unless the program is terminated), an error of the standard
  // exception class reported and raised again.
  template <class F>
  void Guarded(F AWork) {
    try {
      PreStep();
      if (Terminated()) return;
      AWork();
    } catch (const Exception& e) {
      ReportError(e.Message());
      throw;
    }
  }
  inline bool Terminated() const;

  TsxScript* FProgram;
  String FSourcePos;
  String FUnitName;
};

// The thread's error-already-reported flag.
bool ErrorAlreadyReported();
void SetErrorAlreadyReported(bool AValue);

// A statement that runs a host procedure; the hand-made programs of the engine's own
// tests and hosts without a parser use it.
class TsxProcStmt : public TsxStatement {
 public:
  TsxProcStmt(TsxScript* AProgram, const std::function<void()>& AProc) : TsxStatement(AProgram), fProc(AProc) {}
  void Execute() override { fProc(); }

 private:
  std::function<void()> fProc;
};

// Saved values of a procedure's local variables and parameters around a recursive call.
struct TNxVariableDescriptor {
  String Name;
  Variant Value;
};
class TNxTempVariables {
 public:
  void Add(const String& AName, const Variant& AValue) { fItems.push_back({AName, AValue}); }
  // The first descriptor of exactly that name; -1 when none.
  Integer IndexOfVarName(const String& AName) const;
  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  const TNxVariableDescriptor& Item(Integer AIndex) const { return fItems.at(static_cast<size_t>(AIndex)); }

 private:
  std::vector<TNxVariableDescriptor> fItems;
};

// A value the host gives to an item of a class type (fvtClass, or a constructor's
// result): the object whose bare address (a 64-bit integer) it holds is handed out to
// scripts (TARCData::HandOut), so that the engine follows that address later. Other
// values, and object references, are left alone.
void HandOutObjectOf(TsxVarType ATyp, const Variant& AValue);

// Clears a value holding an automation object (to Null; when releasing fails the
// reference is dropped unreleased) or an object reference (to Unassigned, errors
// swallowed); other values stay.
void ClearHeldReference(Variant& AValue);

// ---------------------------------------------------------------------------
// Member helpers: the items that stand for one member of a registered class and turn
// a script's read, write or call into a call of the host. Instances are nil when the
// script holds Null. Member names reach the host upper-cased, with ".GET" or ".SET"
// added for index and default properties.

using TsxGetValueEvent = std::function<Variant(TObject* Instance, TsxClassRef ClassType, const String& PropName)>;
using TsxSetValueEvent =
    std::function<void(TObject* Instance, TsxClassRef ClassType, const String& PropName, const Variant& Value)>;
using TsxGetValueNewEvent = std::function<Variant(TObject* Instance, TsxClassRef ClassType, const String& PropName,
                                                  TsxPropertyHelper* Caler)>;
using TsxSetValueNewEvent = std::function<void(TObject* Instance, TsxClassRef ClassType, const String& PropName,
                                               const Variant& Value, TsxPropertyHelper* Caller)>;
using TsxCallMethodEvent =
    std::function<Variant(TObject* Instance, TsxClassRef ClassType, const String& MethodName, Variant& Params)>;
using TsxCallMethodNewEvent = std::function<Variant(TObject* Instance, TsxClassRef ClassType,
                                                    const String& MethodName, TsxMethodHelper* Caller)>;

using TsxCallEvent = std::variant<TsxCallMethodEvent, TsxCallMethodNewEvent>;

// ---------------------------------------------------------------------------
// The script object: the item table, the parent chain and the state of a run.

class TsxClassVariable;

using TsxRunLineEvent = std::function<void(TsxScript* Sender, const String& UnitName, const String& SourcePos)>;
using TsxErrorEvent =
    std::function<void(TsxScript* Sender, const String& UnitName, const String& SourcePos, const String& ErrorMessage)>;
using TsxCallStackEvent = std::function<void(TsxScript* Sender, const String& CallStack)>;
// Supplies the text of a used unit (source, or intermediate code for OnGetILUnit).
using TsxGetUnitEvent = std::function<void(TsxScript* Sender, const String& UnitName, String& UnitText)>;

// Event classes (sx_ievents): the adapters between a host event type and a script procedure.
struct TsxEventClassInfo;
using TsxEventClass = const TsxEventClassInfo*;

class INxApplicationContext;
class INxUlvexScriptingACe;

NX_DECLARE_EXCEPTION(ERegistrationDuplicityError, Exception);
NX_DECLARE_EXCEPTION(ERegistrationDuplicityConstantError, ERegistrationDuplicityError);
NX_DECLARE_EXCEPTION(ETypeRegistrationError, Exception);

// The steps of compiling that the intermediate-code parser carries out for a script:
// source to intermediate code and program (with the code saved into the stream when one
// is given), source to intermediate code saved into the stream, and intermediate code
// read from the stream to program.
enum class TsxCompileStep : uint8_t { csCompile, csSaveIL, csLoadIL };
// The compiler of scripts. The intermediate-code parser registers it when its unit is
// initialised (sx_iilparser: sxILParserUnitInitialization); until then compiling fails
// with SNoCompiler. It reports failures through the script's ErrorMsg and ErrorPos.
using TsxCompileHook = void (*)(TsxScript* AScript, TsxCompileStep AStep, TStream* AStream);
void sxSetCompileHook(TsxCompileHook AHook);

// The AddedBy stamp of items registered for the whole library: Clear keeps them.
inline TObject* LibraryItemsMarker() { return reinterpret_cast<TObject*>(static_cast<intptr_t>(1)); }

class TsxScript : public TComponent {
 public:
  explicit TsxScript(TComponent* AOwner = nullptr);
  // Clear, ClearRTTI, then the lists, the statement block and the placeholder classes.
  ~TsxScript() override;

  // ---- The item table

  // Adds the pair to the item table; a variable item is stamped with AddedBy.
  void Add(const String& AName, TObject* AItem);
  // Takes the item out of the table (and a class item out of the host class map)
  // without freeing it.
  void Remove(TObject* AItem);
  // Frees and removes every item but the library ones (registration modules and items
  // added by LibraryItemsMarker), clears the main block, the executable lines and the
  // error fields.
  void Clear();
  // Frees the variable items added by Owner (last first).
  void RemoveItems(TObject* Owner);
  // RemoveItems, then the main block and the executable lines are cleared.
  void ClearItems(TObject* Owner);
  // Frees and removes exactly the library items.
  void ClearRTTI();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TObject* GetItem(Integer AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).second; }

  // Walks the item objects in table order: MoveNext steps on and answers whether an item is
  // there; GetCurrent is that item. The table must not change during the walk.
  class TsxScriptEnumerator {
   public:
    explicit TsxScriptEnumerator(const TsxScript* AScript) : fScript(AScript) {}
    bool MoveNext() { return ++fIndex < fScript->Count(); }
    TObject* GetCurrent() const { return fScript->GetItem(fIndex); }

   private:
    const TsxScript* fScript;
    Integer fIndex = -1;
  };
  TsxScriptEnumerator GetEnumerator() const { return TsxScriptEnumerator(this); }

  TsxCustomVariable* FindLocal(const String& AName) const;
  TsxCustomVariable* Find(const String& AName) const;
  TsxClassVariable* FindClass(const String& AName) const;
  // The class item registered for a host class name, here or up the parent chain.
  TsxClassVariable* FindAliasClassLocal(const String& AHostClassName) const;
  TsxClassVariable* FindAliasClass(const String& AHostClassName) const;
  // The event class registered for the event type name, here or up the parent chain.
  TsxEventClass FindEventClass(const String& ATypeName) const;

  // Releases the object references of the local variables and non-var parameters and
  // resets local arrays to their initial values.
  void ClearLocalARCVariables();

  // The registration filter: false (the attributes freed) when one of the attributes
  // hides the item under the scripting settings of the application context; true
  // without a context. A host may install its own filter in front (SetAttributeFilter).
  bool FilterAttributes(TsxAttributes& AAtributes);
  using TsxAttributeFilter = std::function<bool(const TsxAttributes&)>;
  void SetAttributeFilter(const TsxAttributeFilter& AFilter) { fAttributeFilter = AFilter; }

  // ---- Registration of host items (virtual, so a descendant script can replace them;
  // the overloads without attributes go through the ones with an empty list)

  // A class item named after the host class. Raises ERegistrationDuplicityError for a
  // class registered before or derived from itself; the ancestor must be registered.
  virtual TsxClassVariable* AddClass(TsxClassRef AClass, const String& Ancestor, const String& Description = String(),
                                     bool ANewInstanceBeforeConstructor = true);
  // The same through the filter; a refused class gets a placeholder item (not visible).
  virtual TsxClassVariable* AddClass(TsxClassRef AClass, const String& Ancestor, TsxAttributes AAtributes,
                                     const String& Description, bool ANewInstanceBeforeConstructor);
  // A host class under another script name.
  virtual TsxClassVariable* AddClass(TsxClassRef AClass, const String& ATypeName, const String& Ancestor,
                                     TsxAttributes AAtributes, const String& Description,
                                     bool ANewInstanceBeforeConstructor);
  virtual TsxCustomVariable* AddConst(const String& Name, const String& Typ, const Variant& Value,
                                      const String& Description = String());
  virtual TsxCustomVariable* AddConst(const String& Name, const String& Typ, const Variant& Value,
                                      TsxAttributes AAtributes, const String& Description);
  // An enumeration type from comma-separated value names (values 0, 1, ...).
  virtual void AddEnum(const String& Typ, const String& Names, const String& Description = String());
  virtual void AddEnumSet(const String& Typ, const String& Names, const String& Description = String());
  virtual void AddEnumSet(const String& Typ, const String& Names, TsxAttributes AAtributes,
                          const String& Description);
  virtual TsxMethodHelper* AddMethod(const String& Syntax, const TsxCallEvent& CallEvent,
                                     const String& Category = String(), const String& Description = String());
  virtual TsxMethodHelper* AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                                     const String& Category, const String& Description);
  // A global variable of the object's class holding its address.
  virtual TsxCustomVariable* AddObject(const String& Name, TObject* Obj, const String& Description = String());
  virtual TsxCustomVariable* AddVariable(const String& Name, const String& Typ, const Variant& Value,
                                         const String& Description = String());
  // A type item; a name already known does nothing.
  virtual void AddType(const String& TypeName, TsxVarType ParentType, const String& Description = String());
  virtual void AddType(const String& TypeName, const String& ASubTypeName, TsxVarType ParentType,
                       const String& Description);
  // A set type over a registered enumeration.
  void AddEnumSetEx(const String& Typ, const String& EnumName, const String& Description = String());
  // An enumeration from the type information of a host enumeration, one caption a value.
  void AddEnumType(PTypeInfo TypeInfo, const String& Description, const std::vector<String>& ANames);
  void AddEventClass(TsxEventClass AEventClass);
  // Registers a form, data module or frame: its class (when not yet known, with the
  // ancestor TForm, TDataModule or TFrame), the components it owns as members of that
  // class, and itself as a global object. Any other component of an unregistered
  // class registers nothing.
  void AddComponent(TComponent* Form, const String& Description = String());
  void AddForm(TComponent* Form, const String& Description = String());
  // Maps a further host class name to an existing class item.
  void ConnectDelphiToScriptigClass(TsxClassRef AClass, TsxClassVariable* AClassVariable);
  // Raises ETypeRegistrationError naming the items whose types are still not
  // registered; items whose type is registered now take its code.
  void CheckUnRegisteredTypes();

  // ---- Compiling

  // The source text.
  TStringList* Lines() const { return FLines.get(); }
  // Parses the source in the language SyntaxType and builds the program; with a stream,
  // the intermediate code is saved into it too. False (with ErrorMsg, ErrorPos and
  // ErrorUnit) on a compile error; a language that is not registered raises.
  bool Compile(TStream* AILCode = nullptr);
  // Parses only, saving the intermediate code into the stream on success.
  bool GetILCode(TStream* Stream);
  // Builds the program from intermediate code saved by GetILCode or Compile.
  bool SetILCode(TStream* Stream);
  // Records the line of APos ("line:column") as executable in the unit.
  void AddCodeLine(const String& UnitName, const String& APos);
  bool IsExecutableLine(Integer LineN, const String& UnitName = String()) const;

  // ---- Running

  // Runs the main program (one frame on the thread's scripting context); errors pass
  // to the caller after OnError was told once.
  void Execute();
  // Compile and, when it succeeds, Execute; the result of Compile.
  bool Run();
  // Calls the script procedure or function of that name (here, or with sGlobal also up
  // the parent chain) with the elements of Params as arguments; Null when there is no
  // such procedure. A recursive call keeps the caller's locals.
  Variant CallFunction(const String& Name, const Variant& Params, bool sGlobal = false);
  // The same, giving var parameters back in Params.
  Variant CallFunction1(const String& Name, Variant& Params, bool sGlobal = false);
  Variant CallFunction2(TsxProcVariable* Func, const Variant& Params);
  // The value of an expression in this script's language (with the running procedure's
  // locals in view); a compile error gives its message and sets EvaluteRiseError.
  Variant Evaluate(const String& Expression);
  // Assigns Value (an expression text) to Expression and gives the new value
  // (PascalScript only); a compile error gives its message.
  Variant Modify(const String& Expression, const String& Value);

  // ---- Application context

  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext);
  // This script's context, else the nearest ancestor's; nil when none.
  virtual TIntfPtr<INxApplicationContext> GetAppContext();
  // The scripting settings of the context (looked up once); nil without a context; the
  // context's error when it cannot serve them.
  virtual TIntfPtr<INxUlvexScriptingACe> GetScriptingACe();

  // ---- Call stack and handlers

  // The call-stack lines shown to an OnCallStackChange handler: kept by the first script
  // from this one up the chain that has the handler (nothing happens without one), which
  // is called with this script as Sender after each change. A line is the text, a tab
  // and the position.
  void AddCallStackLine(const String& AText, const String& ASourcePos);
  void RemoveCallStackLine();
  // Before each statement: the last line's position becomes ASourcePos.
  void UpdateCallStackLine(const String& ASourcePos);
  const std::vector<String>& CallStackLines() const { return FCallStack; }

  // The first script from this one up the parent chain with the handler; nil when none.
  TsxScript* RunLineHandler();
  TsxScript* ErrorHandler();
  TsxScript* CallStackHandler();
  // Whether a script from this one up the chain has a run-line or a call-stack handler
  // (the statements' pre-step has nothing to tell otherwise).
  inline bool HasLineHandlers() const;
  const TsxRunLineEvent& OnRunLine() const { return FOnRunLine; }
  void SetOnRunLine(const TsxRunLineEvent& AValue) { FOnRunLine = AValue; }
  const TsxErrorEvent& OnError() const { return FOnError; }
  void SetOnError(const TsxErrorEvent& AValue) { FOnError = AValue; }
  const TsxCallStackEvent& OnCallStackChange() const { return FOnCallStackChange; }
  void SetOnCallStackChange(const TsxCallStackEvent& AValue) { FOnCallStackChange = AValue; }
  const TsxGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
  void SetOnGetUnit(const TsxGetUnitEvent& AValue) { FOnGetUnit = AValue; }
  const TsxGetUnitEvent& OnGetILUnit() const { return FOnGetILUnit; }
  void SetOnGetILUnit(const TsxGetUnitEvent& AValue) { FOnGetILUnit = AValue; }
  const TsxGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(const TsxGetVariableValueEvent& AValue) { FOnGetVarValue = AValue; }

  // Sets exit and terminated here and in the local program of every procedure item.
  void Terminate();
  // The next statement of this program that starts raises an error with AMessage.
  void SetCreateExceptionBeforeNextStatementExecute(const String& AMessage);
  // Takes a pending request (clearing it); false when none is pending.
  bool TakeCreateExceptionRequest(String& AMessage);
  bool CreateExceptionRequested() const { return fCreateExceptionBeforeNextStatementExecute; }
  // The value of the item of that name up the chain; Null when none.
  Variant GetVariables(const String& Index);
  // Sets the item of that name up the chain, or adds a Variant variable here.
  void SetVariables(const String& Index, const Variant& Value);
  // Saves the values of the local variables and parameters; restores those found by name.
  void SaveLocalVariables(TNxTempVariables& ATemp);
  void RestoreLocalVariables(const TNxTempVariables& ATemp);

  TsxScript* Parent() const { return FParent; }
  void SetParent(TsxScript* AValue) { FParent = AValue; }
  TObject* AddedBy() const { return FAddedBy; }
  void SetAddedBy(TObject* AValue) { FAddedBy = AValue; }
  bool MainProg() const { return FMainProg; }
  void SetMainProg(bool AValue) { FMainProg = AValue; }
  TsxScript* ProgRunning() const { return FProgRunning; }
  void SetProgRunning(TsxScript* AValue) { FProgRunning = AValue; }
  bool BreakCalled() const { return FBreakCalled; }
  void SetBreakCalled(bool AValue) { FBreakCalled = AValue; }
  // Clears the break, continue, exit and terminated flags: at the start and the end of a
  // run of the main program or of a routine's body.
  void ResetRunControl();
  bool ContinueCalled() const { return FContinueCalled; }
  void SetContinueCalled(bool AValue) { FContinueCalled = AValue; }
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool AValue) { FExtendedCharset = AValue; }
  bool ExitCalled() const { return FExitCalled; }
  void SetExitCalled(bool AValue) { FExitCalled = AValue; }
  bool Terminated() const { return FTerminated; }
  void SetTerminated(bool AValue) { FTerminated = AValue; }
  bool IsRunning() const { return FIsRunning; }
  void SetIsRunning(bool AValue) { FIsRunning = AValue; }
  bool UseClassLateBinding() const { return FUseClassLateBinding; }
  void SetUseClassLateBinding(bool AValue) { FUseClassLateBinding = AValue; }
  TsxStatement* Statement() const { return FStatement.get(); }
  const String& ErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(const String& AValue) { FErrorMsg = AValue; }
  const String& ErrorPos() const { return FErrorPos; }
  void SetErrorPos(const String& AValue) { FErrorPos = AValue; }
  const String& ErrorUnit() const { return FErrorUnit; }
  void SetErrorUnit(const String& AValue) { FErrorUnit = AValue; }
  const String& SyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const String& AValue) { FSyntaxType = AValue; }
  // Folders searched for used units; one empty entry (the working folder) at start.
  std::vector<String>& IncludePath() { return FIncludePath; }
  TStringList* Macros() const { return FMacros.get(); }
  bool EvaluteRiseError() const { return FEvaluteRiseError; }
  const String& ScriptID() const { return fScriptID; }
  void SetScriptID(const String& AValue) { fScriptID = AValue; }
  // Item name to type name of items registered with a type not registered then.
  const std::vector<std::pair<String, String>>& UnRegisteredTypes() const { return fUnRegisteredTypes; }
  void AddUnRegisteredType(const String& AKey, const String& ATypeName) { fUnRegisteredTypes.emplace_back(AKey, ATypeName); }

 private:
  // On the handler's script: the last call-stack line's position becomes ASourcePos and
  // the handler hears of it with ASender.
  [[gnu::noinline]] void SetLastCallStackPos(TsxScript* ASender, const String& ASourcePos);
  TsxClassVariable* NewClassItem(TsxClassRef AClass, const String& Ancestor, const String& Description,
                                 bool ANewInstanceBeforeConstructor);
  TsxClassVariable* Placeholder(bool ANewInstanceBeforeConstructor);
  TsxCustomVariable* AddTypedVariable(const String& Name, const String& Typ, const Variant& Value,
                                      TsxAttributes AAtributes, const String& Description, bool AConst);
  void AddEnumItems(TsxCustomEnumVariable* AType, const String& Typ, const String& Names, const char16_t* AMessage);
  bool IsLibraryItem(TObject* AItem) const;
  void FreeItemsWhere(const std::function<bool(TObject*)>& APredicate);
  // ACopyBack: the var parameters' values are written back into AParams after the call.
  Variant CallProc(TsxProcVariable* AProc, Variant* AParams, bool ACopyBack = false);
  TsxScript* EvaluationParent();

  TObject* FAddedBy = nullptr;
  bool FBreakCalled = false;
  bool FContinueCalled = false;
  bool FExitCalled = false;
  String FErrorMsg;
  String FErrorPos;
  String FErrorUnit;
  bool FExtendedCharset = false;
  std::vector<std::pair<String, TObject*>> FItems;
  bool FIsRunning = false;
  std::unique_ptr<TStringList> FLines;
  std::unique_ptr<TStringList> FMacros;
  bool FMainProg = false;
  TsxGetUnitEvent FOnGetILUnit;
  TsxGetUnitEvent FOnGetUnit;
  TsxRunLineEvent FOnRunLine;
  TsxGetVariableValueEvent FOnGetVarValue;
  TsxScript* FParent = nullptr;
  TsxScript* FProgRunning = nullptr;
  std::unique_ptr<TsxStatement> FStatement;
  String FSyntaxType = u"PascalScript";
  bool FTerminated = false;
  // Unit name (upper-cased) to its executable line numbers.
  std::map<String, std::set<Integer>> FUnitLines;
  std::vector<String> FIncludePath{String()};
  bool FUseClassLateBinding = false;
  bool FEvaluteRiseError = false;
  String fScriptID;
  TsxErrorEvent FOnError;
  std::vector<String> FCallStack;
  TsxCallStackEvent FOnCallStackChange;
  bool fCreateExceptionBeforeNextStatementExecute = false;
  String fCreateExceptionBeforeNextStatementExecuteMessage;
  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxUlvexScriptingACe> fScriptingACe;
  std::vector<std::pair<String, TsxClassVariable*>> fRegisteredClasses;
  std::vector<std::unique_ptr<TsxClassVariable>> fUnregisteredClasses;
  std::vector<std::pair<String, TsxEventClass>> fEventClasses;
  std::vector<std::pair<String, String>> fUnRegisteredTypes;
  TsxAttributeFilter fAttributeFilter;
  // The host classes AddComponent registered for designed units; they live as long as
  // the script, since class items keep a reference to them.
  std::vector<std::unique_ptr<TsxHostClass>> fComponentClasses;
};

inline bool TsxStatement::Terminated() const { return FProgram && FProgram->Terminated(); }

inline bool TsxScript::HasLineHandlers() const {
  for (const TsxScript* s = this; s; s = s->FParent)
    if (s->FOnRunLine || s->FOnCallStackChange) return true;
  return false;
}

// A registration module: an object placed in a script's item table that registers a
// library of items; Clear keeps it, ClearRTTI frees it.
class TsxRTTIModule : public TObject {
 public:
  explicit TsxRTTIModule(TsxScript* AScript) : FScript(AScript) {}
  TsxScript* Script() const { return FScript; }

 private:
  TsxScript* FScript;
};

class TsxCustomHelper : public TsxCustomVariable {
 public:
  using TsxCustomVariable::TsxCustomVariable;
  ~TsxCustomHelper() override;
  // "parent.name (pos)"; without a parent item the helper's own type name stands first.
  String GetCallstackInfo(const String& ASourcePos) override;

  TsxCustomVariable* ParentRef() const { return FParentRef; }
  void SetParentRef(TsxCustomVariable* AValue) { FParentRef = AValue; }
  const Variant& ParentValue() const { return FParentValue; }
  void SetParentValue(const Variant& AValue) { FParentValue = AValue; }
  // An automation object or object reference held as the parent value is let go.
  void ClearParentReference() { ClearHeldReference(FParentValue); }
  TsxScript* Prog() const { return FProgram; }
  void SetProg(TsxScript* AValue) { FProgram = AValue; }

 protected:
  TsxCustomVariable* FParentRef = nullptr;
  Variant FParentValue;
  TsxScript* FProgram = nullptr;
};

class TsxPropertyHelper : public TsxCustomHelper {
 public:
  TsxPropertyHelper(const String& AName, TsxVarType ATyp, const String& ATypeName, TsxScript* AProgram);
  ~TsxPropertyHelper() override;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

  TsxClassRef ClassRef() const { return FClassRef; }
  void SetClassRef(TsxClassRef AValue) { FClassRef = AValue; }
  void SetOnGetValue(const TsxGetValueEvent& AValue) { FOnGetValue = AValue; }
  void SetOnSetValue(const TsxSetValueEvent& AValue) { FOnSetValue = AValue; }
  void SetOnGetValueNew(const TsxGetValueNewEvent& AValue) { FOnGetValueNew = AValue; }
  void SetOnSetValueNew(const TsxSetValueNewEvent& AValue) { FOnSetValueNew = AValue; }

 private:
  TsxClassRef FClassRef = nullptr;
  TsxGetValueEvent FOnGetValue;
  TsxSetValueEvent FOnSetValue;
  TsxGetValueNewEvent FOnGetValueNew;
  TsxSetValueNewEvent FOnSetValueNew;
};

class TsxMethodHelper : public TsxCustomHelper {
 public:
  // Parses the method header against the script (ParseMethodSignature).
  TsxMethodHelper(const String& Syntax, TsxScript* Script);
  ~TsxMethodHelper() override;
  // Index: the parameter count gives the value being assigned to an index property.
  Variant GetVParam(Integer Index);
  void SetVParam(Integer Index, const Variant& Value);
  // The call.
  Variant GetValue() override;
  // Assignment through an index method; nothing for other methods.
  void SetValue(const Variant& Value) override;
  void ClearARCVariables(const String& ASourcePos) override;

  const String& Category() const { return FCategory; }
  void SetCategory(const String& AValue) { FCategory = AValue; }
  TsxClassRef ClassRef() const { return FClassRef; }
  void SetClassRef(TsxClassRef AValue) { FClassRef = AValue; }
  bool IndexMethod() const { return FIndexMethod; }
  void SetIndexMethod(bool AValue) { FIndexMethod = AValue; }
  const TsxCallMethodEvent& OnCall() const { return FOnCall; }
  void SetOnCall(const TsxCallMethodEvent& AValue) { FOnCall = AValue; }
  const TsxCallMethodNewEvent& OnCallNew() const { return FOnCallNew; }
  void SetOnCallNew(const TsxCallMethodNewEvent& AValue) { FOnCallNew = AValue; }
  const String& Syntax() const { return FSyntax; }

 private:
  TsxMethodHelper(const String& Syntax, std::unique_ptr<TsxCustomVariable> AHeader);
  TObject* InstanceForCall();
  String HostName() const;

  String FCategory;
  TsxClassRef FClassRef = nullptr;
  bool FIndexMethod = false;
  TsxCallMethodEvent FOnCall;
  TsxCallMethodNewEvent FOnCallNew;
  Variant FSetValue;
  String FSyntax;
  Variant FVarArray;
};

class TsxComponentHelper : public TsxCustomHelper {
 public:
  explicit TsxComponentHelper(TComponent* Component);
  // The component's address as a 64-bit integer.
  Variant GetValue() override;

 private:
  TComponent* FComponent;
};

// The indexer of a variant array item (ParentRef): its parameters are the indexes.
class TsxArrayHelper : public TsxCustomHelper {
 public:
  // DimCount -1 adds three index parameters, the second and third optional.
  TsxArrayHelper(const String& AName, Integer DimCount, TsxVarType Typ, const String& TypeName);
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

 private:
  std::vector<Integer> Indexes(Integer ADimCount);
};

// ---------------------------------------------------------------------------
// Class variables and member registration

// Members in registration order; a property, method or event helper replaces the first
// member of the same class and name (ignoring case), which leaves the list. A replaced
// member is kept until the list goes: programs compiled before still refer to it. OnReplace
// hears of each replacement.
class TsxUniqueItemList : public TsxItemList {
 public:
  using TReplaceEvent = std::function<void(TsxItemList* AOld, TsxItemList* ANew)>;
  ~TsxUniqueItemList() override;
  void Add(TsxItemList* AItem) override;
  void SetOnReplace(TReplaceEvent AEvent) { fOnReplace = std::move(AEvent); }

 private:
  TReplaceEvent fOnReplace;
  std::vector<TsxItemList*> fReplaced;
};


class TsxClassVariable : public TsxCustomVariable {
 public:
  TsxClassVariable(TsxClassRef AClass, const String& Ancestor);
  ~TsxClassVariable() override;

  // The member of that name (ignoring case), here or up the ancestor chain; nil when none.
  TsxCustomHelper* Find(const String& Name);
  // The instance handed to the instance slot, else a new blank instance when
  // DoNewInstance is set, else Null; the slot is emptied.
  Variant GetValue() override;
  void SetProgram(TsxScript* AProgram) { FProgram = AProgram; }
  void AddComponent(TComponent* Component);

  void AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, const String& Description = String());
  void AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                 const String& Description);
  void AddClassMethod(const String& Syntax, const TsxCallEvent& CallEvent, const String& Description = String());
  void AddClassMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                      const String& Description);
  void AddConstructor(const String& Syntax, const TsxCallEvent& CallEvent, const String& Description = String());
  void AddConstructor(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                      const String& Description);
  void AddProperty(const String& Name, const String& Typ, const TsxGetValueEvent& GetEvent,
                   const TsxSetValueEvent& SetEvent, const String& Description = String());
  void AddProperty(const String& Name, const String& Typ, const TsxGetValueEvent& GetEvent,
                   const String& Description = String());
  void AddProperty2(const String& Name, const String& Typ, TsxAttributes AAtributes, const TsxGetValueEvent& GetEvent,
                    const TsxSetValueEvent& SetEvent, const String& Description = String());
  void AddPropertyEx(const String& Name, const String& Typ, const TsxGetValueNewEvent& GetEvent,
                     const TsxSetValueNewEvent& SetEvent, const String& Description = String());
  void AddIndexProperty(const String& Name, const String& Params, const String& Typ, const TsxCallEvent& CallEvent,
                        bool AReadOnly = false, const String& Description = String());
  void AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                          const TsxCallEvent& CallEvent, bool AReadOnly = false,
                          const String& Description = String());
  void AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                          const TsxCallEvent& CallEvent, bool AReadOnly, TsxAttributes AAtributes,
                          const String& Description);

  // An event member (TsxEventHelper) for the event class; AOriginalName names the host's
  // event property when it differs from Name.
  void AddEvent(const String& Name, TsxEventClass AEvent, const String& Description = String());
  void AddEvent(const String& Name, TsxEventClass AEvent, TsxAttributes AAtributes, const String& Description);
  void AddEvent(const String& Name, const String& AOriginalName, TsxEventClass AEvent, TsxAttributes AAtributes,
                const String& Description);

  const String& Ancestor() const { return FAncestor; }
  TsxClassRef ClassRef() const { return FClassRef; }
  // The class's own default property, else its nearest ancestor's; nil when none. A member
  // registered again under the default property's name takes its place.
  TsxCustomHelper* DefProperty() const;
  TsxCustomHelper* GetMembers(Integer Index) const;
  Integer MembersCount() const { return FMembers->Count(); }
  TsxScript* Prog() const { return FProgram; }
  bool DoNewInstance() const { return fDoNewInstance; }
  void SetDoNewInstance(bool AValue) { fDoNewInstance = AValue; }
  bool NewInstanceBeforeConstructor() const { return fNewInstanceBeforeConstructor; }
  void SetNewInstanceBeforeConstructor(bool AValue) { fNewInstanceBeforeConstructor = AValue; }

 private:
  void AddPropertyHelper(const String& Name, const String& Typ, TsxAttributes AAtributes, bool AFilter,
                         const std::function<void(TsxPropertyHelper*)>& ASetEvents, bool AReadOnly,
                         const String& Description);
  TsxMethodHelper* LastMember() const;
  // The first answer of AOwn for this class, then for each ancestor up the chain.
  TsxCustomHelper* FirstUpTheChain(const std::function<TsxCustomHelper*(const TsxClassVariable*)>& AOwn) const;

  String FAncestor;
  TsxClassRef FClassRef;
  TsxCustomHelper* FDefProperty = nullptr;
  std::unique_ptr<TsxUniqueItemList> FMembers;
  TsxScript* FProgram = nullptr;
  bool fDoNewInstance = false;
  bool fNewInstanceBeforeConstructor = true;
};
