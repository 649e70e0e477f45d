/*
 * Holds the names a script can reach and runs its statements. The host registers classes,
 * constants, enumerations and routines in a TsxScript, a compile hook fills in the statements, and
 * Execute runs them until a control flag stops a block. Names resolve from a script up its chain
 * of parents; a script procedure owns a local script, so its locals hide outer names. Values
 * travel as Variants, and reading a procedure or method item performs the call. Run flags, the
 * running routine and the call stack live in the scripts, so a call restores or resets them on
 * leaving.
 */
#include "adopted/script/sx_iinterpreter.h"

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_ievents.h"
#include "adopted/script/sx_iconst.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/settings/iUlvexScriptingACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/text/Collation.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <typeinfo>

namespace {

// Addresses travel through scripts as Int64 Variants. HandOutObjectOf tests for exactly this
// Variant type before it takes a value for an object address, so a change of type here would make
// it pass objects over.
Variant AddressOf(const void* APointer) { return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(APointer))); }

// The items of a name list given as comma text, each trimmed: a blank splits an unquoted
// name as a comma does, a name in double quotes stands whole, and an empty place between
// two commas is an empty item.
std::vector<String> CommaTextItems(const String& AText) {
  TStringList list;
  list.SetCommaText(AText);
  std::vector<String> items;
  items.reserve(static_cast<size_t>(list.GetCount()));
  for (Integer i = 0; i < list.GetCount(); ++i) items.push_back(Trim(list.Get(i)));
  return items;
}

}  // namespace

// ---------------------------------------------------------------------------
// TsxItemList

TsxItemList::~TsxItemList() { TsxItemList::Clear(); }

// The list owns its items. Each one leaves the list before it is deleted, so a destructor that
// looks at this list does not meet the item being destroyed. Null entries, which set expressions
// use as range marks, are deleted harmlessly.
void TsxItemList::Clear() {
  while (!FItems.empty()) {
    TsxItemList* first = FItems.front();
    FItems.erase(FItems.begin());
    delete first;
  }
}

String TsxItemList::GetCallstackInfo(const String& ASourcePos) { return String(); }

// Takes ownership: Clear and the destructor delete what is still in the list.
void TsxItemList::Add(TsxItemList* AItem) { FItems.push_back(AItem); }

// Takes the item out without deleting it, so ownership passes back to the caller. An item that is
// not in the list is ignored.
void TsxItemList::Remove(TsxItemList* AItem) {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  if (it != FItems.end()) FItems.erase(it);
}

// ---------------------------------------------------------------------------
// TsxCustomVariable

TsxCustomVariable::TsxCustomVariable(const String& AName, TsxVarType ATyp, const String& ATypeName)
    : FName(AName), FTyp(ATyp), FTypeName(ATypeName), FUppercaseName(AnsiUpperCase(AName)), FValue(Variant::Null()) {}

TsxCustomVariable::~TsxCustomVariable() { fAttributeList.clear(); }

// The address points into this item's own Variant, so it is good only while the item exists.
Variant TsxCustomVariable::GetValuePointer() { return AddressOf(&FValue.MutableData().VPointer); }

// An assignment to a read-only item is dropped silently; no error tells the script about it.
void TsxCustomVariable::SetValue(const Variant& Value) {
  if (!FIsReadOnly) FValue = Value;
}

Variant TsxCustomVariable::GetValue() { return FValue; }

void TsxCustomVariable::ClearARCVariables(const String& ASourcePos) {}

// The index is checked, the kind of item is not: the cast relies on the list of this variable
// holding nothing but TsxParamItem objects.
TsxParamItem* TsxCustomVariable::GetParam(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw EArgumentOutOfRangeException(Format(u"Parameter index %d out of range", {Index}));
  return static_cast<TsxParamItem*>(FItems[static_cast<size_t>(Index)]);
}

// An entry that is not a TsxParamItem counts as required. For the parameters of an array helper
// built with DimCount -1, one required and two optional, the result is 1.
Integer TsxCustomVariable::GetNumberOfRequiredParams() const {
  Integer n = 0;
  for (TsxItemList* item : FItems)
    if (auto* p = dynamic_cast<TsxParamItem*>(item); !p || !p->IsOptional()) ++n;
  return n;
}

// Classes and enumerations answer with their own type name, the other listed codes with a fixed
// one. A code without a case, such as fvtUnknown, reads as Variant.
String TsxCustomVariable::GetFullTypeName() const {
  switch (FTyp) {
    case fvtInt: return u"Integer";
    case fvtBool: return u"Boolean";
    case fvtFloat: return u"Extended";
    case fvtChar: return u"Char";
    case fvtString: return u"String";
    case fvtClass:
    case fvtEnum: return FTypeName;
    case fvtArray: return u"Array";
    case fvtInt64: return u"Int64";
    default: return u"Variant";
  }
}

// For a class item holding an object, the object's run-time class decides: its host class name is
// looked up among the registered classes and the script name of that class is returned. Without a
// script, an object or a registered class, the declared type name stands.
String TsxCustomVariable::GetAliasName(TsxScript* AScript) {
  if (FTyp == fvtClass && AScript) {
    Variant v = GetValue();
    if (TObject* obj = v.IsNull() ? nullptr : TARCData::ObjectOfValue(v))
      if (TsxClassVariable* c = AScript->FindAliasClass(obj->ClassName())) return c->TypeName();
  }
  return FTypeName;
}

TScriptingAttribute* TsxCustomVariable::GetAttribute(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= AttributeCount())
    throw EArgumentOutOfRangeException(Format(u"Argument out of range (%d)", {AIndex}));
  return fAttributeList[static_cast<size_t>(AIndex)].get();
}

void TsxCustomVariable::AddAttributes(std::vector<std::unique_ptr<TScriptingAttribute>> AAtributes) {
  for (auto& a : AAtributes) fAttributeList.push_back(std::move(a));
}

// ---------------------------------------------------------------------------
// Variables

TsxValueAccess ValueAccessOf(TsxCustomVariable* AItem) {
  return AItem && typeid(*AItem) == typeid(TsxVariable) ? TsxValueAccess::kVariable : TsxValueAccess::kOther;
}

// A shortcut past SetValue for whole numbers. False means that nothing was stored here and the
// caller has to assign through SetValue. The kOther test comes first because AItem may be null in
// that case.
bool StoreIntegerInPlace(TsxCustomVariable* AItem, TsxValueAccess AAccess, int64_t AValue) {
  if (AAccess == TsxValueAccess::kOther || AItem->IsReadOnly()) return false;
  bool asInt64 = false;
  if (AAccess == TsxValueAccess::kVariable) {
    // TsxVariable::SetValue keeps an Integer or Int64 as it is for these types and
    // makes an Int64 of it for fvtInt64.
    switch (AItem->Typ()) {
      case fvtInt:
      case fvtVariant: break;
      case fvtInt64: asInt64 = true; break;
      // The remaining types need a conversion, for example to Boolean or text, which only SetValue
      // performs.
      default: return false;
    }
  }
  return StoreIntegerInPlace(*AItem->PValue(), AValue, asInt64);
}

// Converts the value to the declared type before storing it. The converted value is built apart
// and moved in at the end, so a conversion that throws leaves the old value in place.
void TsxVariable::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  Variant converted;
  switch (FTyp) {
    case fvtInt:
      // Counted references are kept as they are, since turning one into a number would lose the
      // reference. An Int64 also stays an Int64: 5000000000 put into an fvtInt variable is not cut
      // to 32 bits. Other values become a 32-bit integer.
      if (TARCData::IsARCData(Value)) converted = Value;
      else if (Value.VarType() == varInt64) converted = Variant(Value.AsInt64());
      else converted = Variant(static_cast<int>(Value.AsInteger()));
      break;
    case fvtInt64:
      converted = TARCData::IsARCData(Value) ? Value : Variant(Value.AsInt64());
      break;
    case fvtBool: converted = Variant(Value.AsBoolean()); break;
    case fvtFloat: converted = Variant(Value.AsDouble()); break;
    case fvtString: converted = Variant(Value.AsString()); break;
    default: converted = Value; break;
  }
  FValue = std::move(converted);
}

Variant TsxVariable::GetValue() {
  // The host's hook may supply another value for this read. Null from the hook means that it has
  // none, and the stored value is returned; a hook therefore cannot make a variable read as Null
  // unless Null is stored.
  if (FOnGetVarValue) {
    Variant hooked = FOnGetVarValue(FName, FTyp, FValue);
    if (!hooked.IsNull()) {
      HandOutObjectOf(FTyp, hooked);
      return hooked;
    }
  }
  return FValue;
}

Variant TsxStringVariable::GetValue() {
  if (FOnGetVarValue) {
    Variant hooked = FOnGetVarValue(FName, FTyp, Variant(FStr));
    if (!hooked.IsNull()) return hooked;
  }
  return Variant(FStr);
}

void TsxStringVariable::SetValue(const Variant& Value) { FStr = Value.AsString(); }

// The address of the text itself, good until FStr is assigned again or the item is freed.
Variant TsxStringVariable::GetValuePointer() { return AddressOf(FStr.c_str()); }

TsxParamItem::TsxParamItem(const String& AName, TsxVarType ATyp, const String& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TsxCustomVariable(AName, ATyp, ATypeName),
      FDefValue(Variant::Null()),
      FIsOptional(AIsOptional),
      FIsVarParam(AIsVarParam) {}

// ---------------------------------------------------------------------------
// Script procedures

TsxProcVariable::TsxProcVariable(const String& AName, TsxVarType ATyp, const String& ATypeName, TsxScript* AParent,
                                 bool AIsFunc)
    : TsxCustomVariable(AName, ATyp, ATypeName), FIsFunc(AIsFunc), FProgram(new TsxScript(nullptr)) {
  // Read-only makes the inherited SetValue ignore an assignment to the procedure's own name; the
  // value of a function goes through its Result variable instead.
  FIsReadOnly = true;
  FProgram->SetParent(AParent);
  if (AParent) FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
  // A procedure gets no Result variable, so FRefItem stays unset, and GetValue tests for it before
  // using it.
  if (!AIsFunc) return;
  TsxVariable* result;
  if (ATyp == fvtArray) {
    // ATypeName names the array type here. The item registered under it supplies the element type
    // name, which the array helper needs for indexed access to Result; an unknown name leaves the
    // element type name empty.
    TsxCustomVariable* element = FProgram->Find(ATypeName);
    String elementTypeName = element ? element->TypeName() : String();
    result = new TsxVariable(u"Result", fvtArray, ATypeName);
    result->SetRefItem(new TsxArrayHelper(String(), 1, TypeCodeOfName(elementTypeName, FProgram), elementTypeName));
    // The bounds 0 to 0 give an array of one element, so Result[0] exists before the body has run.
    result->SetValue(VarArrayCreate({0, 0}, varVariant));
  } else {
    result = new TsxVariable(u"Result", ATyp, ATypeName);
  }
  // The local program owns Result from here on; FRefItem is a second pointer to the same object
  // and must not be deleted by itself.
  FProgram->Add(u"Result", result);
  FRefItem = result;
}

TsxProcVariable::~TsxProcVariable() {
  // No host event may call this procedure any more.
  try {
    TsxEventHelper::DropHandler(this);
  } catch (const Exception&) {
    // A host property that cannot be written any more: its object is going.
  }
  // This has to come before the local program is deleted, because FRefItem is one of its items and
  // would be gone afterwards. For a Result that is not an array the cast gives null and nothing is
  // deleted.
  if (FRefItem) delete dynamic_cast<TsxArrayHelper*>(FRefItem->RefItem());
  // The parameters belong to the procedure, not to its local program.
  for (TsxItemList* param : FItems) FProgram->Remove(param);
  // The parameters were taken out of the program's table just above. Left there, they would be
  // deleted twice: here and by the item list of this object.
  delete FProgram;
}

String TsxProcVariable::GetCallstackInfo(const String& ASourcePos) {
  return Format(u"%0:s (%1:s)", {FName, ASourcePos});
}

// A script routine has no machine address to give, so its name stands in for one.
Variant TsxProcVariable::GetValuePointer() { return Variant(FName); }

// Reading the value performs the call: the body runs and Result is returned, or Null for a
// procedure. The arguments must already be in the parameter items, as CallProc puts them. The
// clean-up blocks run in reverse order of their declaration, also when the body throws.
Variant TsxProcVariable::GetValue() {
  // The earlier state is kept rather than assumed false. In a recursive call the inner return must
  // leave the outer call marked as executing, since CallProc reads that mark to decide whether to
  // save the locals.
  bool wasExecuting = FExecuting;
  FExecuting = true;
  TsxScript* main = nullptr;
  TsxScript* savedRunning = nullptr;
  TFinally restore([&] {
    if (main) main->SetProgRunning(savedRunning);
    FExecuting = wasExecuting;
  });
  // Result is emptied first, so a body that does not assign it cannot return the value of the
  // previous call.
  if (FIsFunc && FRefItem) {
    if (FRefItem->Typ() == fvtArray) FRefItem->SetValue(VarArrayCreate({0, 0}, varVariant));
    else FRefItem->SetValue(Variant());
  }
  // The nearest script marked as main records which routine is running, and Evaluate uses that to
  // see the routine's locals. When main calls A and A calls B, the record goes from none to A to
  // B, then back to A and to none.
  for (TsxScript* s = FProgram; s; s = s->Parent())
    if (s->MainProg()) {
      main = s;
      savedRunning = s->ProgRunning();
      s->SetProgRunning(FProgram);
      break;
    }
  {
    // A break or continue that no loop of the body took up ends with the call: it must
    // neither stop the caller's block nor the next call's.
    FProgram->ResetRunControl();
    FProgram->SetIsRunning(true);
    TFinally resetFlags([&] {
      FProgram->ResetRunControl();
      FProgram->SetIsRunning(false);
    });
    // Two separate stacks get an entry: the list shown to the host's call stack handler and the
    // frames of the scripting context. Each has its own clean-up, so both shrink again when the
    // body throws.
    FProgram->AddCallStackLine(FName + u" " + FSourceUnit, FSourcePos);
    TFinally removeLine([&] { FProgram->RemoveCallStackLine(); });
    TScriptingContext* context = GetScriptingContext();
    context->PushFrame(FSourceUnit, FSourcePos, FName);
    TFinally popFrame([&] { context->PopFrame(); });
    FProgram->Statement()->Execute();
  }
  // Result is read after the body's frame and call stack line are gone, but before the caller
  // clears the locals, Result among them.
  return FIsFunc && FRefItem ? FRefItem->GetValue() : Variant::Null();
}

// Clears the counted references in the routine's locals, Result and value parameters. Var
// parameters are passed over there, so CallProc can still copy them back afterwards.
void TsxProcVariable::ClearARCVariables(const String& ASourcePos) {
  ARCLog(TARCLogLevel::llDebug, [&] {
    return Format(u"clear procedure %0:s.%1:s (%2:s, called from %3:s)", {FSourceUnit, FName, FSourcePos, ASourcePos});
  });
  FProgram->ClearLocalARCVariables();
}

// ---------------------------------------------------------------------------
// Sets and addresses

Variant TsxSetExpression::GetValue() {
  // A range keeps its inner layout in the array: the set [1, 3..5] gives the four elements 1, 3,
  // Null, 5, with Null as the range mark.
  Variant result = VarArrayCreate({0, Count() - 1}, varVariant);
  for (Integer i = 0; i < Count(); ++i) {
    auto* entry = static_cast<TsxCustomVariable*>(FItems[static_cast<size_t>(i)]);
    VarArrayPut(result, entry ? entry->GetValue() : Variant::Null(), {i});
  }
  return result;
}

// Tests membership by walking the flat item list, where a null entry between two items marks a
// range. For [1, 3..5] the items are 1, 3, null, 5. The value 4 differs from 1, then 3, null, 5
// are taken together, and as 4 lies between 3 and 5 the answer is true.
bool TsxSetExpression::Check(const Variant& Value) {
  size_t n = FItems.size();
  size_t i = 0;
  while (i < n) {
    auto* entry = static_cast<TsxCustomVariable*>(FItems[i]);
    if (!entry) {  // a range mark without a lower bound: nothing to compare with
      ++i;
      continue;
    }
    // A following entry that is not null, or the end of the list, means that this entry stands
    // alone.
    if (i + 1 == n || FItems[i + 1]) {
      if (VarCompareOp(Value, entry->GetValue(), TVarOp::opCmpEQ)) return true;
      ++i;
    } else {
      // A range mark at the very end has no upper bound. Such a range matches nothing, and the
      // step of three then ends the loop.
      auto* upper = i + 2 < n ? static_cast<TsxCustomVariable*>(FItems[i + 2]) : nullptr;
      if (upper && VarCompareOp(Value, entry->GetValue(), TVarOp::opCmpGE) &&
          VarCompareOp(Value, upper->GetValue(), TVarOp::opCmpLE))
        return true;
      i += 3;
    }
  }
  return false;
}

// Null is returned for a range mark or an entry that is not an expression. An index outside the
// list throws from at(), a negative one too, because the cast turns it into a huge number.
TsxCustomExpression* TsxSetExpression::GetItem(Integer Index) const {
  return dynamic_cast<TsxCustomExpression*>(FItems.at(static_cast<size_t>(Index)));
}

// FValue holds the name of an item, not its address. The name is looked up again at each read, so
// the result follows an item that was replaced and is Null once the name is gone.
Variant TsxPointerVariable::GetValue() {
  if (!fProg || FValue.IsNull() || FValue.IsEmpty()) return Variant::Null();
  TsxCustomVariable* item = fProg->Find(FValue.AsString());
  return item ? item->GetValuePointer() : Variant::Null();
}

// ---------------------------------------------------------------------------
// Statements

namespace {
// One flag for each thread, so scripts running on different threads do not suppress each other's
// error reports.
thread_local bool tErrorAlreadyReported = false;
}  // namespace

bool ErrorAlreadyReported() { return tErrorAlreadyReported; }
void SetErrorAlreadyReported(bool AValue) { tErrorAlreadyReported = AValue; }

// Runs the statements in order and stops when a flag asks for it. A break, continue or exit flag
// is left set here, because the enclosing loop or routine still has to see it and take it up.
void TsxStatement::ExecuteBlock() {
  tErrorAlreadyReported = false;
  for (TsxItemList* item : FItems) {
    // Tested before each statement, so a script terminated while one statement runs does not begin
    // the next.
    if (Terminated()) break;
    if (TsxStatement* statement = item->AsStatement()) statement->Execute();
    // Without a program there are no flags to ask, and the block simply runs on.
    if (!FProgram) continue;
    if (FProgram->BreakCalled() || FProgram->ContinueCalled() || FProgram->ExitCalled()) break;
  }
}

void TsxStatement::Execute() { ExecuteBlock(); }

void TsxStatement::PreStep() {
  // Counted before the program is tested, so a statement without a program still adds to the step
  // count.
  GetScriptingContext()->CountStep();
  if (!FProgram) return;
  // The call stack position is updated before the host's line handler runs, so a handler that
  // looks at the stack sees the line about to be executed. The handler may sit on a parent script,
  // yet it receives the statement's own program.
  if (FProgram->HasLineHandlers()) {
    FProgram->UpdateCallStackLine(FSourcePos);
    if (TsxScript* s = FProgram->RunLineHandler()) s->OnRunLine()(FProgram, FUnitName, FSourcePos);
  }
  // Tested after the line handler, so a stop the handler requests during this call is raised here,
  // before the statement does its work.
  if (FProgram->CreateExceptionRequested()) RaiseRequestedStop();
}

void TsxStatement::RaiseRequestedStop() {
  String message;
  // Taking the request also clears it, so one request raises one exception.
  if (FProgram->TakeCreateExceptionRequest(message)) throw Exception(message);
}

// Passes on the first report after the flag was last cleared. While an exception climbs through
// nested statements, the outer ones find the flag set and stay silent. The flag is set even if
// there is no handler to receive the message.
void TsxStatement::ReportError(const String& AMessage) {
  if (tErrorAlreadyReported) return;
  tErrorAlreadyReported = true;
  if (!FProgram) return;
  if (TsxScript* s = FProgram->ErrorHandler()) s->OnError()(FProgram, FUnitName, FSourcePos, AMessage);
}

// The comparison is exact, including case. That is enough because names are saved and looked up
// from the same items.
Integer TNxTempVariables::IndexOfVarName(const String& AName) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].Name == AName) return static_cast<Integer>(i);
  return -1;
}

// Announces an object whose address is about to go to a script or the host. Values of other
// declared types, and values that are not Int64 such as Null, pass through untouched, so callers
// need not test first.
void HandOutObjectOf(TsxVarType ATyp, const Variant& AValue) {
  if ((ATyp != fvtClass && ATyp != fvtConstructor) || AValue.VarType() != varInt64) return;
  TARCData::HandOut(reinterpret_cast<TObject*>(static_cast<intptr_t>(AValue.Data().VInt64)));
}

// Empties a Variant that holds an automation object or a counted reference without letting a
// failing release escape, which is what allows a destructor to call it. Other values are left
// alone.
void ClearHeldReference(Variant& AValue) {
  if (AValue.VarType() == varDispatch) {
    try {
      AValue = Variant::Null();
    } catch (...) {
      // The automation object could not be released: drop the reference without it.
      AValue.MutableData().VType = varEmpty;
    }
  } else if (TARCData::IsARCData(AValue)) {
    try {
      AValue = Variant();
    } catch (const Exception&) {
      // A failing release leaves the value as it is.
    }
  }
}

// ---------------------------------------------------------------------------
// TsxScript

TsxScript::TsxScript(TComponent* AOwner)
    : TComponent(AOwner),
      FLines(std::make_unique<TStringList>()),
      FMacros(std::make_unique<TStringList>()),
      FStatement(std::make_unique<TsxStatement>(this)) {}

// Two passes free the whole table: first the items that do not belong to the library, while the
// library classes still exist, then the library items themselves.
TsxScript::~TsxScript() {
  Clear();
  ClearRTTI();
}

namespace {

// Names of the item table compare ignoring case, letters outside ASCII too: ordinally, each
// text upper-cased code unit by code unit (ASCII letters directly, the others through the
// platform's case mapping, which keeps the length).
Integer CompareItemNames(const String& A, const String& B) {
  auto ascii = [](const String& s) { return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; }); };
  if (ascii(A) && ascii(B)) return CompareText(A, B);
  return CompareStr(AnsiUpperCase(A), AnsiUpperCase(B));
}

}  // namespace

// The table takes ownership of the item. Its place among duplicates matters, since FindLocal
// returns the first entry of a name: AddEnumItems adds the type and then a variable of the same
// name, and a lookup finds the type.
void TsxScript::Add(const String& AName, TObject* AItem) {
  // The table is sorted by name, ignoring case; a new duplicate goes after the others.
  auto it = std::upper_bound(FItems.begin(), FItems.end(), AName,
                             [](const String& n, const auto& e) { return CompareItemNames(n, e.first) < 0; });
  FItems.insert(it, {AName, AItem});
  if (auto* v = dynamic_cast<TsxCustomVariable*>(AItem)) v->SetAddedBy(FAddedBy);
}

// Takes the item out of both tables without deleting it. The class table may hold several entries
// for one item, hence erase_if there.
void TsxScript::Remove(TObject* AItem) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& e) { return e.second == AItem; });
  if (it != FItems.end()) FItems.erase(it);
  std::erase_if(fRegisteredClasses, [&](const auto& e) { return e.second == AItem; });
}

bool TsxScript::IsLibraryItem(TObject* AItem) const {
  if (dynamic_cast<TsxRTTIModule*>(AItem)) return true;
  auto* v = dynamic_cast<TsxCustomVariable*>(AItem);
  return v && v->AddedBy() == LibraryItemsMarker();
}

// Deletes the matching items in two stages. Both tables are brought up to date before the first
// destructor runs, so a destructor that searches the script cannot reach an item already freed.
// The kept items hold their order, so the table stays sorted.
void TsxScript::FreeItemsWhere(const std::function<bool(TObject*)>& APredicate) {
  std::vector<TObject*> freed;
  std::vector<std::pair<String, TObject*>> kept;
  for (auto& e : FItems) (APredicate(e.second) ? freed.push_back(e.second) : kept.push_back(e));
  FItems.swap(kept);
  std::erase_if(fRegisteredClasses, [&](const auto& e) {
    return std::find(freed.begin(), freed.end(), e.second) != freed.end();
  });
  for (TObject* item : freed) delete item;
}

// Drops the program but keeps the library items, so the script can be compiled again without
// registering the host's classes anew.
void TsxScript::Clear() {
  FreeItemsWhere([this](TObject* AItem) { return !IsLibraryItem(AItem); });
  FStatement->Clear();
  FUnitLines.clear();
  FErrorMsg.clear();
  FErrorPos.clear();
  FErrorUnit.clear();
}

void TsxScript::RemoveItems(TObject* Owner) {
  // Counting down matters: taking out an entry shifts the later ones, which have already been
  // visited.
  for (Integer i = Count() - 1; i >= 0; --i) {
    auto* v = dynamic_cast<TsxCustomVariable*>(GetItem(i));
    if (!v || v->AddedBy() != Owner) continue;
    Remove(v);
    delete v;
  }
}

// Unlike Clear, this leaves the error message, position and unit as they are, and frees just the
// items added by the given owner.
void TsxScript::ClearItems(TObject* Owner) {
  RemoveItems(Owner);
  FStatement->Clear();
  FUnitLines.clear();
}

void TsxScript::ClearRTTI() {
  FreeItemsWhere([this](TObject* AItem) { return IsLibraryItem(AItem); });
}

TsxCustomVariable* TsxScript::FindLocal(const String& AName) const {
  // The table is sorted ignoring case: the first entry of the name by bisection.
  auto it = std::lower_bound(FItems.begin(), FItems.end(), AName,
                             [](const auto& e, const String& n) { return CompareItemNames(e.first, n) < 0; });
  if (it == FItems.end() || CompareItemNames(it->first, AName) != 0) return nullptr;
  // The first entry of the name decides. If it is not a variable item the answer is null, even
  // when a later duplicate would be one.
  return dynamic_cast<TsxCustomVariable*>(it->second);
}

// The nearest scope wins: a local of a routine hides an item of the same name in the scripts above
// it.
TsxCustomVariable* TsxScript::Find(const String& AName) const {
  for (const TsxScript* s = this; s; s = s->FParent)
    if (TsxCustomVariable* v = s->FindLocal(AName)) return v;
  return nullptr;
}

// The name is resolved first and its kind tested afterwards, so a nearer variable with the name of
// a class hides the class and gives null.
TsxClassVariable* TsxScript::FindClass(const String& AName) const { return dynamic_cast<TsxClassVariable*>(Find(AName)); }

// Searches by the host's class name, which differs from the script name when a class was
// registered under another type name.
TsxClassVariable* TsxScript::FindAliasClassLocal(const String& AHostClassName) const {
  for (const auto& e : fRegisteredClasses)
    if (SameText(e.first, AHostClassName)) return e.second;
  return nullptr;
}

TsxClassVariable* TsxScript::FindAliasClass(const String& AHostClassName) const {
  for (const TsxScript* s = this; s; s = s->FParent)
    if (TsxClassVariable* c = s->FindAliasClassLocal(AHostClassName)) return c;
  return nullptr;
}

TsxEventClass TsxScript::FindEventClass(const String& ATypeName) const {
  for (const TsxScript* s = this; s; s = s->FParent)
    for (const auto& e : s->fEventClasses)
      if (SameText(e.first, ATypeName)) return e.second;
  return nullptr;
}

// Lets go of the counted references in local variables and value parameters when a run or a call
// ends, and puts arrays back to their initial value. Var parameters are skipped, because their
// value still has to go back to the caller.
void TsxScript::ClearLocalARCVariables() {
  for (const auto& e : FItems) {
    auto* item = dynamic_cast<TsxCustomVariable*>(e.second);
    auto* param = dynamic_cast<TsxParamItem*>(e.second);
    if (!dynamic_cast<TsxVariable*>(e.second) && !(param && !param->IsVarParam())) continue;
    const char16_t* prefix = param ? u"  par " : u"  var ";
    if (TARCData::IsARCData(*item->PValue())) {
      try {
        ARCLog(TARCLogLevel::llDebug, [&] {
          return prefix + Format(u"%0:s: %1:s, rc %2:d",
                                 {item->Name(), item->TypeName(), TARCData::RefCount(*item->PValue())});
        });
        item->SetValue(Variant());
      } catch (const Exception&) {
        // A failing release must not keep the other locals from being cleared.
      }
    } else if (item->Typ() == fvtArray) {
      ARCLog(TARCLogLevel::llDebug, [&] {
        return String(param ? u"  par(array) " : u"  var(array) ") +
               Format(u"%0:s: %1:s", {item->Name(), item->TypeName()});
      });
      // The elements may hold references too; replacing the whole array with the initial value
      // lets go of them together.
      item->SetValue(item->InitValue());
    }
  }
}


namespace {

template <class Has>
TsxScript* FirstUpTheChain(TsxScript* AFrom, Has AHas) {
  for (TsxScript* s = AFrom; s; s = s->Parent())
    if (AHas(s)) return s;
  return nullptr;
}

String JoinLines(const std::vector<String>& ALines) {
  String text;
  for (const String& l : ALines) text += l + u"\r\n";
  return text;
}

}  // namespace

TsxScript* TsxScript::RunLineHandler() {
  return FirstUpTheChain(this, [](TsxScript* s) { return static_cast<bool>(s->FOnRunLine); });
}
TsxScript* TsxScript::ErrorHandler() {
  return FirstUpTheChain(this, [](TsxScript* s) { return static_cast<bool>(s->FOnError); });
}
TsxScript* TsxScript::CallStackHandler() {
  return FirstUpTheChain(this, [](TsxScript* s) { return static_cast<bool>(s->FOnCallStackChange); });
}

// The stack is kept in the script that has the handler, not in the calling one, so nested routines
// add to one common list. An entry is text, a tab and the position; the handler gets the joined
// list after each change.
void TsxScript::AddCallStackLine(const String& AText, const String& ASourcePos) {
  TsxScript* handler = CallStackHandler();
  if (!handler) return;
  handler->FCallStack.push_back(AText + u"\t" + ASourcePos);
  handler->FOnCallStackChange(this, JoinLines(handler->FCallStack));
}

void TsxScript::RemoveCallStackLine() {
  TsxScript* handler = CallStackHandler();
  if (!handler) return;
  // The list can be empty if the handler was set after the call had begun, so there may be no
  // entry to take away.
  if (!handler->FCallStack.empty()) handler->FCallStack.pop_back();
  handler->FOnCallStackChange(this, JoinLines(handler->FCallStack));
}

void TsxScript::UpdateCallStackLine(const String& ASourcePos) {
  TsxScript* handler = CallStackHandler();
  if (!handler || handler->FCallStack.empty()) return;
  handler->SetLastCallStackPos(this, ASourcePos);
}

void TsxScript::SetLastCallStackPos(TsxScript* ASender, const String& ASourcePos) {
  String& last = FCallStack.back();
  size_t tab = last.find(u'\t');
  if (tab == String::npos) return;
  // What stands before the tab is kept. An entry "Foo Unit1", tab, "3:5" moved to position "7:1"
  // becomes "Foo Unit1", tab, "7:1".
  last = last.substr(0, tab + 1) + ASourcePos;
  FOnCallStackChange(ASender, JoinLines(FCallStack));
}

// Sets the flags in this script and, recursively, in the local program of its procedures. Routines
// hold flags of their own, so marking this script alone would not stop a body that is already
// running.
void TsxScript::Terminate() {
  FExitCalled = true;
  FTerminated = true;
  for (const auto& e : FItems)
    if (auto* proc = dynamic_cast<TsxProcVariable*>(e.second)) proc->Prog()->Terminate();
}

// Stores a request instead of raising at once. The exception comes from the next PreStep that sees
// it, inside the running script, and a second request before then replaces the message of the
// first.
void TsxScript::SetCreateExceptionBeforeNextStatementExecute(const String& AMessage) {
  fCreateExceptionBeforeNextStatementExecute = true;
  fCreateExceptionBeforeNextStatementExecuteMessage = AMessage;
}

bool TsxScript::TakeCreateExceptionRequest(String& AMessage) {
  if (!fCreateExceptionBeforeNextStatementExecute) return false;
  fCreateExceptionBeforeNextStatementExecute = false;
  AMessage = fCreateExceptionBeforeNextStatementExecuteMessage;
  return true;
}

Variant TsxScript::GetVariables(const String& Index) {
  TsxCustomVariable* item = Find(Index);
  return item ? item->GetValue() : Variant::Null();
}

// An unknown name is not an error: it becomes a new Variant variable in this script. A known one
// is found up the chain and may belong to a parent.
void TsxScript::SetVariables(const String& Index, const Variant& Value) {
  if (TsxCustomVariable* item = Find(Index)) {
    HandOutObjectOf(item->Typ(), Value);
    item->SetValue(Value);
    return;
  }
  AddVariable(Index, u"Variant", Value);
}

namespace {
bool IsLocalValueItem(TObject* AItem) {
  return dynamic_cast<TsxVariable*>(AItem) || dynamic_cast<TsxParamItem*>(AItem);
}
}  // namespace

// Together with RestoreLocalVariables this makes recursion possible. A routine has a single set of
// local items, so CallProc saves their values before an inner call overwrites them.
void TsxScript::SaveLocalVariables(TNxTempVariables& ATemp) {
  for (const auto& e : FItems)
    if (IsLocalValueItem(e.second)) {
      auto* item = static_cast<TsxCustomVariable*>(e.second);
      ATemp.Add(item->Name(), item->GetValue());
    }
}

void TsxScript::RestoreLocalVariables(const TNxTempVariables& ATemp) {
  for (const auto& e : FItems)
    if (IsLocalValueItem(e.second)) {
      auto* item = static_cast<TsxCustomVariable*>(e.second);
      Integer i = ATemp.IndexOfVarName(item->Name());
      if (i >= 0) item->SetValue(ATemp.Item(i).Value);
    }
}

// ---------------------------------------------------------------------------
// Member helpers

TsxCustomHelper::~TsxCustomHelper() {
  // Only an automation reference is released here, through the function that swallows a failing
  // release, because this runs in a destructor.
  if (FParentValue.VarType() == varDispatch) ClearHeldReference(FParentValue);
}

String TsxCustomHelper::GetCallstackInfo(const String& ASourcePos) {
  return Format(u"%0:s.%1:s (%2:s)", {FParentRef ? FParentRef->Name() : FTypeName, FName, ASourcePos});
}

TsxPropertyHelper::TsxPropertyHelper(const String& AName, TsxVarType ATyp, const String& ATypeName,
                                     TsxScript* AProgram)
    : TsxCustomHelper(AName, ATyp, ATypeName) {
  FProgram = AProgram;
  // An array property needs a value with one element and a helper for its indexes, which the
  // destructor deletes. For other types FRefItem stays as it was.
  if (ATyp != fvtArray) return;
  TsxCustomVariable* element = AProgram ? AProgram->Find(ATypeName) : nullptr;
  String elementTypeName = element ? element->TypeName() : String();
  FValue = VarArrayCreate({0, 0}, varVariant);
  FRefItem = new TsxArrayHelper(String(), 1, TypeCodeOfName(elementTypeName, AProgram), elementTypeName);
}

TsxPropertyHelper::~TsxPropertyHelper() { delete FRefItem; }

Variant TsxPropertyHelper::GetValue() {
  // A property read without a parent value is passed on with a null instance, and it is left to
  // the handler what that means.
  TObject* instance = FParentValue.IsNull() ? nullptr : TARCData::ObjectOfValue(FParentValue);
  Variant result;
  if (FOnGetValue) result = FOnGetValue(instance, FClassRef, FUppercaseName);
  else if (FOnGetValueNew) result = FOnGetValueNew(instance, FClassRef, FUppercaseName, this);
  else result = Variant::Null();
  // Host getters may answer a Boolean property with a number. Comparing with zero turns 1, -1 or 5
  // into True and 0 into False, so scripts see a real Boolean.
  if (FTyp == fvtBool) result = Variant(!VarCompareOp(result, Variant(0), TVarOp::opCmpEQ));
  HandOutObjectOf(FTyp, result);
  return result;
}

void TsxPropertyHelper::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  TObject* instance = TARCData::ObjectOfValue(FParentValue);
  if (FOnSetValue) FOnSetValue(instance, FClassRef, FUppercaseName, Value);
  else if (FOnSetValueNew) FOnSetValueNew(instance, FClassRef, FUppercaseName, Value, this);
}

namespace {

std::unique_ptr<TsxCustomVariable> ParsedHeader(const String& Syntax, TsxScript* Script) {
  return std::unique_ptr<TsxCustomVariable>(ParseMethodSignature(Syntax, Script));
}

}  // namespace

// The syntax is parsed before this object is built, because the base class needs the name and type
// from the parsed header. The second constructor then takes the parameters over from that header.
TsxMethodHelper::TsxMethodHelper(const String& Syntax, TsxScript* Script)
    : TsxMethodHelper(Syntax, ParsedHeader(Syntax, Script)) {}

TsxMethodHelper::TsxMethodHelper(const String& Syntax, std::unique_ptr<TsxCustomVariable> AHeader)
    : TsxCustomHelper(AHeader->Name(), AHeader->Typ(), AHeader->TypeName()), FSyntax(Syntax) {
  FIsReadOnly = true;
  FIsMacro = AHeader->IsMacro();
  // The parameters change owner one at a time. Each is removed from the header before it is added
  // here; otherwise the header's destructor would delete parameters this helper still uses.
  while (AHeader->Count() > 0) {
    TsxItemList* param = AHeader->Item(0);
    AHeader->Remove(param);
    Add(param);
  }
  // One argument array is made in advance and reused by GetValue. A method without parameters has
  // none.
  if (Count() > 0) FVarArray = VarArrayCreate({0, Count() - 1}, varVariant);
}

TsxMethodHelper::~TsxMethodHelper() { FVarArray = Variant::Null(); }

// The index just past the last parameter gives the value being assigned. With one index parameter,
// 0 is the index and 1 the new value, which is present only while SetValue runs its handler.
Variant TsxMethodHelper::GetVParam(Integer Index) {
  if (Index == Count()) return FSetValue;
  return GetParam(Index)->GetValue();
}

void TsxMethodHelper::SetVParam(Integer Index, const Variant& Value) {
  TsxParamItem* param = GetParam(Index);
  HandOutObjectOf(param->Typ(), Value);
  param->SetValue(Value);
}

// One handler serves both directions of an indexed property, and the suffix tells it which one is
// wanted. SetValue uses ".SET" in the same place.
String TsxMethodHelper::HostName() const { return FIndexMethod ? FUppercaseName + u".GET" : FUppercaseName; }

// Turns the parent value into the object to call on. If the reference is no longer usable, the
// source position and the expression are added to the message and the same exception goes on.
TObject* TsxMethodHelper::InstanceForCall() {
  if (FParentValue.IsNull()) return nullptr;
  try {
    return TARCData::ObjectOfValue(FParentValue);
  } catch (EVariantARCInvalidUse& e) {
    String unit, pos, parentName, parentType;
    if (FParentRef) {
      unit = FParentRef->SourceUnit(), pos = FParentRef->SourcePos();
      parentName = FParentRef->Name(), parentType = FParentRef->TypeName();
    }
    e.SetMessage(Format(u"%0:s\r\nunit: %1:s, pos: %2:s, expression: %3:s.%4:s (%5:s)",
                        {e.Message(), unit, pos, parentName, FName, parentType}));
    throw;
  }
}

// Performs the call. The older handler kind gets the arguments in an array, the newer one reads
// them from this helper through GetVParam. With no handler set the result is 0.
Variant TsxMethodHelper::GetValue() {
  if (FOnCall) {
    Integer n = Count();
    for (Integer i = 0; i < n; ++i) VarArrayPut(FVarArray, GetParam(i)->GetValue(), {i});
    // The elements hold the arguments only during the call, also when it fails.
    auto emptyArguments = [&] {
      if (n > 0 && (VarArrayDimCount(FVarArray) != 1 || VarArrayLowBound(FVarArray, 1) != 0 ||
                    VarArrayHighBound(FVarArray, 1) != n - 1)) {
        FVarArray = VarArrayCreate({0, n - 1}, varVariant);  // the handler put another value in its place
        return;
      }
      for (Integer i = 0; i < n; ++i) VarArrayPut(FVarArray, Variant::Null(), {i});
    };
    Variant result;
    try {
      TObject* instance = InstanceForCall();
      result = FOnCall(instance, FClassRef, HostName(), FVarArray);
    } catch (...) {
      emptyArguments();
      throw;
    }
    // The handler may have put something else in the place of the array. Var parameters are read
    // back only if it still has one dimension, starts at 0 and reaches the last parameter.
    bool sameShape = n == 0 || (VarArrayDimCount(FVarArray) == 1 && VarArrayLowBound(FVarArray, 1) == 0 &&
                                VarArrayHighBound(FVarArray, 1) >= n - 1);
    try {
      // Only var parameters take the changed element back; changes the handler makes to other
      // arguments are dropped with the array contents.
      for (Integer i = 0; i < n && sameShape; ++i)
        if (GetParam(i)->IsVarParam()) SetVParam(i, VarArrayGet(FVarArray, {i}));
    } catch (...) {
      emptyArguments();
      throw;
    }
    emptyArguments();
    HandOutObjectOf(FTyp, result);
    return result;
  }
  if (FOnCallNew) {
    TObject* instance = InstanceForCall();
    // Set right before the handler runs, so the context holds the type name used for this call:
    // the parent's if there is one, otherwise the method's own result type.
    GetScriptingContext()->SetLastNewType(FParentRef ? FParentRef->TypeName() : FTypeName);
    Variant result = FOnCallNew(instance, FClassRef, HostName(), this);
    HandOutObjectOf(FTyp, result);
    return result;
  }
  return Variant(0);
}

// Assignment has a meaning for indexed properties only; for a plain method it does nothing.
void TsxMethodHelper::SetValue(const Variant& Value) {
  if (!FIndexMethod) return;
  if (FOnCall) {
    TObject* instance = TARCData::ObjectOfValue(FParentValue);
    Integer n = Count();
    // A fresh array with room for one more element than there are indexes. With two indexes the
    // bounds are 0 to 2, and the new value sits at 2. The reused array of GetValue is not touched.
    Variant args = VarArrayCreate({0, n}, varVariant);
    for (Integer i = 0; i < n; ++i) VarArrayPut(args, GetParam(i)->GetValue(), {i});
    VarArrayPut(args, Value, {n});
    FOnCall(instance, FClassRef, FUppercaseName + u".SET", args);
  } else if (FOnCallNew) {
    TObject* instance = TARCData::ObjectOfValue(FParentValue);
    FSetValue = Value;
    // The value is held only while the handler runs and is cleared even if the handler throws, so
    // no reference lingers in the helper.
    TFinally clear([&] { FSetValue = Variant::Null(); });
    FOnCallNew(instance, FClassRef, FUppercaseName + u".SET", this);
  }
}

void TsxMethodHelper::ClearARCVariables(const String& ASourcePos) {
  ARCLog(TARCLogLevel::llDebug, [&] {
    return Format(u"clear method helper %0:s.%1:s (called from %2:s)",
                  {FParentRef ? FParentRef->TypeName() : FTypeName, FName, ASourcePos});
  });
  for (Integer i = 0; i < Count(); ++i) {
    try {
      Variant v = GetVParam(i);
      if (!TARCData::IsARCData(v)) continue;
      int32_t rc = TARCData::RefCount(v) - 1;  // the copy just read holds one
      TsxParamItem* param = GetParam(i);
      ARCLog(TARCLogLevel::llDebug,
             [&] { return Format(u"  par %0:s: %1:s, rc %2:d", {param->Name(), param->TypeName(), rc}); });
      // The parameter is emptied before the local copy is cleared. The copy holds the last
      // reference from this helper, so a failing release happens inside the try block, with the
      // parameter already empty.
      SetVParam(i, Variant());
      v.Clear();
    } catch (const Exception&) {
      // Clearing goes on with the next parameter.
    }
  }
}

TsxComponentHelper::TsxComponentHelper(TComponent* Component)
    : TsxCustomHelper(Component->Name(), fvtClass, Component->ClassName()), FComponent(Component) {
  TARCData::HandOut(Component);
}

Variant TsxComponentHelper::GetValue() { return AddressOf(FComponent); }

TsxArrayHelper::TsxArrayHelper(const String& AName, Integer DimCount, TsxVarType Typ, const String& TypeName)
    : TsxCustomHelper(AName, Typ, TypeName) {
  // With -1 the number of dimensions is unknown until run time: one index is required and two more
  // are optional, which covers arrays of one to three dimensions.
  if (DimCount == -1) {
    Add(new TsxParamItem(String(), fvtInt64, String(), false, false));
    Add(new TsxParamItem(String(), fvtInt64, String(), true, false));
    Add(new TsxParamItem(String(), fvtInt64, String(), true, false));
    return;
  }
  for (Integer i = 0; i < DimCount; ++i) Add(new TsxParamItem(String(), fvtInt64, String(), false, false));
}

// Reads as many index parameters as the array really has dimensions, so an optional parameter
// beyond that is not looked at.
std::vector<Integer> TsxArrayHelper::Indexes(Integer ADimCount) {
  std::vector<Integer> indexes;
  for (Integer i = 0; i < ADimCount; ++i) {
    // An index past the 32-bit range lies outside every array; cut to 32 bits it would
    // name another element.
    const int64_t index = GetParam(i)->GetValue().AsInt64();
    if (index < INT32_MIN || index > INT32_MAX)
      throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    indexes.push_back(static_cast<Integer>(index));
  }
  return indexes;
}

Variant TsxArrayHelper::GetValue() {
  if (!FParentRef) return Variant::Null();
  // The array is reached in the parent's own storage. Reading an element thus needs no copy of the
  // array, and SetValue can change the parent's array itself.
  const Variant& array = *FParentRef->PValue();
  Integer dims = VarArrayDimCount(array);
  if (dims < 1 || dims > 3) return Variant::Null();
  return VarArrayGet(array, Indexes(dims));
}

void TsxArrayHelper::SetValue(const Variant& Value) {
  if (!FParentRef) return;
  Variant& array = *FParentRef->PValue();
  Integer dims = VarArrayDimCount(array);
  // An assignment to a value that is not an array, or has more than three dimensions, is ignored;
  // reading such a value gives Null.
  if (dims < 1 || dims > 3) return;
  VarArrayPut(array, Value, Indexes(dims));
}

// ---------------------------------------------------------------------------
// Class variables

void TsxUniqueItemList::Add(TsxItemList* AItem) {
  // Property, method and event helpers replace a member of their own kind and name.
  if (dynamic_cast<TsxPropertyHelper*>(AItem) || dynamic_cast<TsxMethodHelper*>(AItem) ||
      dynamic_cast<TsxEventHelper*>(AItem)) {
    const String& name = static_cast<TsxCustomVariable*>(AItem)->Name();
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](TsxItemList* m) {
      return typeid(*m) == typeid(*AItem) && ZUDString::Same(static_cast<TsxCustomVariable*>(m)->Name(), name, false);
    });
    if (it != FItems.end()) {
      TsxItemList* old = *it;
      FItems.erase(it);
      // The replaced member is not deleted yet. It stays allocated until the list is destroyed, so
      // a pointer taken to it earlier remains valid after the class was registered again.
      fReplaced.push_back(old);
      if (fOnReplace) fOnReplace(old, AItem);
    }
  }
  // The new member goes to the end even when it replaces an older one. LastMember relies on this
  // to find what was just added.
  FItems.push_back(AItem);
}

TsxUniqueItemList::~TsxUniqueItemList() {
  Clear();
  for (TsxItemList* old : fReplaced) delete old;
}

TsxClassVariable::TsxClassVariable(TsxClassRef AClass, const String& Ancestor)
    : TsxCustomVariable(AClass ? AClass->ClassName : String(), fvtClass, AClass ? AClass->ClassName : String()),
      FAncestor(Ancestor),
      FClassRef(AClass),
      FMembers(std::make_unique<TsxUniqueItemList>()) {
  NX_ASSERT(AClass, u"TsxClassVariable: no class");
  Add(new TsxParamItem(String(), fvtVariant, String(), true, false));  // the instance slot
  // Keeps the class consistent when a member is registered again: a default property that was
  // replaced must be pointed at its successor, or it would go on calling the old one.
  FMembers->SetOnReplace([this](TsxItemList* AOld, TsxItemList* ANew) {
    if (AOld == FDefProperty) FDefProperty = dynamic_cast<TsxCustomHelper*>(ANew);
    // A replaced event member gives the host its event properties back now, as it would
    // when freed.
    if (auto* events = dynamic_cast<TsxEventHelper*>(AOld)) {
      try {
        events->ClearAllCustomEvents();
      } catch (const Exception&) {
        // A property that cannot be restored any more (its object is going).
      }
    }
  });
}

TsxClassVariable::~TsxClassVariable() { FMembers.reset(); }

TsxCustomHelper* TsxClassVariable::GetMembers(Integer Index) const {
  return dynamic_cast<TsxCustomHelper*>(FMembers->Item(Index));
}

// Asks this class and then its ancestors until one gives an answer. Ancestors are found by name at
// each step, so the walk needs the program; without one it ends after this class.
TsxCustomHelper* TsxClassVariable::FirstUpTheChain(
    const std::function<TsxCustomHelper*(const TsxClassVariable*)>& AOwn) const {
  std::set<const TsxClassVariable*> seen;  // a chain of ancestors that loops ends the search
  for (const TsxClassVariable* c = this; c && seen.insert(c).second;) {
    if (TsxCustomHelper* found = AOwn(c)) return found;
    c = c->FProgram ? c->FProgram->FindClass(c->FAncestor) : nullptr;
  }
  return nullptr;
}

// Names are compared ignoring case. A class's own members come before inherited ones, so a
// descendant hides an ancestor's member of the same name.
TsxCustomHelper* TsxClassVariable::Find(const String& Name) {
  return FirstUpTheChain([&](const TsxClassVariable* c) -> TsxCustomHelper* {
    for (Integer i = 0; i < c->FMembers->Count(); ++i) {
      auto* m = static_cast<TsxCustomVariable*>(c->FMembers->Item(i));
      if (ZUDString::Same(m->Name(), Name, false)) return dynamic_cast<TsxCustomHelper*>(m);
    }
    return nullptr;
  });
}

TsxCustomHelper* TsxClassVariable::DefProperty() const {
  // Looked up at each use: an ancestor's default property registered again or freed with
  // its class is never reached through a copy kept here.
  return FirstUpTheChain([](const TsxClassVariable* c) { return c->FDefProperty; });
}

// Takes the value in the instance slot if there is one, otherwise makes a new instance when that
// is asked for, otherwise gives Null. The slot is emptied on the way out, so one value serves one
// read and the next does not pick it up again.
Variant TsxClassVariable::GetValue() {
  TsxParamItem* slot = GetParam(0);
  Variant handed = slot->GetValue();
  Variant result;
  if (!handed.IsNull()) {
    result = handed;
  } else if (fDoNewInstance) {
    // Host classes without a way to make an instance are refused by name here; calling the missing
    // function would crash instead.
    if (!FClassRef->NewInstance)
      throw EInvalidOperation(Format(u"Class %s cannot make a new instance", {FClassRef->ClassName}));
    TObject* instance = FClassRef->NewInstance();
    TARCData::HandOut(instance);
    result = AddressOf(instance);
  } else {
    result = Variant::Null();
  }
  slot->SetValue(Variant::Null());
  return result;
}

void TsxClassVariable::AddComponent(TComponent* Component) { FMembers->Add(new TsxComponentHelper(Component)); }

namespace {

void SetCallEvent(TsxMethodHelper* AHelper, const TsxCallEvent& ACallEvent) {
  if (const auto* call = std::get_if<TsxCallMethodEvent>(&ACallEvent)) AHelper->SetOnCall(*call);
  else AHelper->SetOnCallNew(std::get<TsxCallMethodNewEvent>(ACallEvent));
}

// Without a program there is no filter to ask, so the item is let in. On a refusal the filter also
// clears the attributes.
bool Admitted(TsxScript* AProgram, TsxAttributes& AAtributes) {
  if (AProgram) return AProgram->FilterAttributes(AAtributes);
  return true;
}

void AssertTyped(const String& AName, const String& ATyp) {
  NX_ASSERT(!ATyp.empty(), Format(u"Premenná \"%s\" nemá definovaný typ.", {AName}));
}

}  // namespace

// Meant for use right after an add that went through. It gives null for an empty list or when the
// last member is not a method.
TsxMethodHelper* TsxClassVariable::LastMember() const {
  return FMembers->Count() ? dynamic_cast<TsxMethodHelper*>(FMembers->Item(FMembers->Count() - 1)) : nullptr;
}

void TsxClassVariable::AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, const String& Description) {
  AddMethod(Syntax, CallEvent, TsxAttributes(), Description);
}

// The filter is asked before the syntax is parsed, so a hidden method leaves nothing behind. The
// helper belongs to a unique_ptr until the list takes it, so an error on the way frees it.
void TsxClassVariable::AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                                 const String& Description) {
  if (!Admitted(FProgram, AAtributes)) return;
  auto helper = std::make_unique<TsxMethodHelper>(Syntax, FProgram);
  SetCallEvent(helper.get(), CallEvent);
  helper->SetClassRef(FClassRef);
  helper->AddAttributes(std::move(AAtributes));
  helper->SetDescription(Description);
  FMembers->Add(helper.release());
}

void TsxClassVariable::AddClassMethod(const String& Syntax, const TsxCallEvent& CallEvent,
                                      const String& Description) {
  auto helper = std::make_unique<TsxMethodHelper>(Syntax, FProgram);
  SetCallEvent(helper.get(), CallEvent);
  helper->SetClassRef(FClassRef);
  helper->SetDescription(Description);
  helper->SetCategory(u"class");
  FMembers->Add(helper.release());
}

void TsxClassVariable::AddClassMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                                      const String& Description) {
  if (!Admitted(FProgram, AAtributes)) return;
  AddMethod(Syntax, CallEvent, std::move(AAtributes), Description);
  LastMember()->SetCategory(u"class");
}

void TsxClassVariable::AddConstructor(const String& Syntax, const TsxCallEvent& CallEvent,
                                      const String& Description) {
  AddConstructor(Syntax, CallEvent, TsxAttributes(), Description);
}

void TsxClassVariable::AddConstructor(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                                      const String& Description) {
  if (!Admitted(FProgram, AAtributes)) return;
  // The leading keyword goes (the blank after it stays); the result type is Constructor.
  size_t blank = Syntax.find(u' ');
  String rest = blank == String::npos ? Syntax : Syntax.substr(blank);
  // Traced for "constructor Create(A: Integer)": the text from the blank on is " Create(A:
  // Integer)", and the method is registered as "function Create(A: Integer): Constructor".
  AddMethod(u"function" + rest + u": " + u"Constructor", CallEvent, std::move(AAtributes), Description);
}

void TsxClassVariable::AddEvent(const String& Name, TsxEventClass AEvent, const String& Description) {
  AddEvent(Name, String(), AEvent, TsxAttributes(), Description);
}

void TsxClassVariable::AddEvent(const String& Name, TsxEventClass AEvent, TsxAttributes AAtributes,
                                const String& Description) {
  AddEvent(Name, String(), AEvent, std::move(AAtributes), Description);
}

void TsxClassVariable::AddEvent(const String& Name, const String& AOriginalName, TsxEventClass AEvent,
                                TsxAttributes AAtributes, const String& Description) {
  if (!Admitted(FProgram, AAtributes)) return;
  auto helper = std::make_unique<TsxEventHelper>(Name, AOriginalName, AEvent);
  helper->AddAttributes(std::move(AAtributes));
  helper->SetClassRef(FClassRef);
  helper->SetDescription(Description);
  FMembers->Add(helper.release());
}

// Shared by the property registrars, which differ in the handlers that ASetEvents installs. They
// pass read-only when there is no set handler.
void TsxClassVariable::AddPropertyHelper(const String& Name, const String& Typ, TsxAttributes AAtributes,
                                         bool AFilter, const std::function<void(TsxPropertyHelper*)>& ASetEvents,
                                         bool AReadOnly, const String& Description) {
  if (AFilter && !Admitted(FProgram, AAtributes)) return;
  AssertTyped(Name, Typ);
  TsxVarType code = TypeCodeOfNameOrUnknown(Typ, FProgram);
  auto helper = std::make_unique<TsxPropertyHelper>(Name, code, Typ, FProgram);
  // The type may be registered later, so the property is noted under a key such as "TFoo.Color".
  // CheckUnRegisteredTypes splits the key at the dot and fills in the type code afterwards.
  if (code == fvtUnknown && FProgram) FProgram->AddUnRegisteredType(FTypeName + u"." + Name, Typ);
  helper->AddAttributes(std::move(AAtributes));
  helper->SetClassRef(FClassRef);
  ASetEvents(helper.get());
  helper->SetIsReadOnly(AReadOnly);
  helper->SetDescription(Description);
  FMembers->Add(helper.release());
}

void TsxClassVariable::AddProperty(const String& Name, const String& Typ, const TsxGetValueEvent& GetEvent,
                                   const TsxSetValueEvent& SetEvent, const String& Description) {
  AddProperty2(Name, Typ, TsxAttributes(), GetEvent, SetEvent, Description);
}

void TsxClassVariable::AddProperty(const String& Name, const String& Typ, const TsxGetValueEvent& GetEvent,
                                   const String& Description) {
  AddProperty2(Name, Typ, TsxAttributes(), GetEvent, nullptr, Description);
}

void TsxClassVariable::AddProperty2(const String& Name, const String& Typ, TsxAttributes AAtributes,
                                    const TsxGetValueEvent& GetEvent, const TsxSetValueEvent& SetEvent,
                                    const String& Description) {
  AddPropertyHelper(
      Name, Typ, std::move(AAtributes), true,
      [&](TsxPropertyHelper* h) {
        h->SetOnGetValue(GetEvent);
        h->SetOnSetValue(SetEvent);
      },
      !SetEvent, Description);
}

void TsxClassVariable::AddPropertyEx(const String& Name, const String& Typ, const TsxGetValueNewEvent& GetEvent,
                                     const TsxSetValueNewEvent& SetEvent, const String& Description) {
  AddPropertyHelper(
      Name, Typ, TsxAttributes(), false,
      [&](TsxPropertyHelper* h) {
        h->SetOnGetValueNew(GetEvent);
        h->SetOnSetValueNew(SetEvent);
      },
      !SetEvent, Description);
}

// Builds a function header out of the list of index types. For Name "Cells" with Params
// "Integer,String" and Typ "Variant" the text is "function Cells(p0: Integer; p1: String):
// Variant".
void TsxClassVariable::AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                                        const TsxCallEvent& CallEvent, bool AReadOnly, const String& Description) {
  String list;
  Integer index = 0;
  for (const String& typeName : CommaTextItems(Params))
    if (!typeName.empty()) list += u"p" + IntToStr(index++) + u": " + typeName + u"; ";
  // Cuts the separator after the last parameter, which is two characters long. An empty list has
  // none to cut.
  if (!list.empty()) list.resize(list.size() - 2);
  AddMethod(u"function " + Name + u"(" + list + u"): " + Typ, CallEvent, Description);
  // The member just added is the last one, because AddMethod is called without attributes here and
  // the filter admits such an item.
  TsxMethodHelper* helper = LastMember();
  helper->SetIsReadOnly(AReadOnly);
  helper->SetIndexMethod(true);
}

void TsxClassVariable::AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                          const TsxCallEvent& CallEvent, bool AReadOnly, const String& Description) {
  AddDefaultProperty(Name, Params, Typ, CallEvent, AReadOnly, TsxAttributes(), Description);
}

void TsxClassVariable::AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                          const TsxCallEvent& CallEvent, bool AReadOnly, TsxAttributes AAtributes,
                                          const String& Description) {
  // The attributes are filtered here because AddIndexProperty does not take them; they are
  // attached to the helper once it exists.
  if (!Admitted(FProgram, AAtributes)) return;
  if (std::holds_alternative<TsxCallMethodEvent>(CallEvent)) AssertTyped(Name, Typ);
  AddIndexProperty(Name, Params, Typ, CallEvent, AReadOnly, Description);
  TsxMethodHelper* helper = LastMember();
  FDefProperty = helper;
  helper->AddAttributes(std::move(AAtributes));
}

// ---------------------------------------------------------------------------
// Registration of host items

bool TsxScript::FilterAttributes(TsxAttributes& AAtributes) {
  // The settings are asked first, also for an item without attributes: a connected
  // context that cannot serve them raises its error.
  TIntfPtr<INxUlvexScriptingACe> settings = GetScriptingACe();
  if (AAtributes.empty()) return true;
  if (fAttributeFilter && !fAttributeFilter(AAtributes)) {
    AAtributes.clear();
    return false;
  }
  if (!settings) return true;
  for (const auto& a : AAtributes) {
    bool hides = (dynamic_cast<TDeprecatedSA*>(a.get()) && settings->GetHideDeprecated()) ||
                 (dynamic_cast<TMalfunctionSA*>(a.get()) && settings->GetHideMalfunction()) ||
                 (dynamic_cast<TExperimentalSA*>(a.get()) && settings->GetHideExperimental());
    if (hides) {
      AAtributes.clear();
      return false;
    }
  }
  return true;
}

namespace {

const char16_t* const kClassRegistered = u"Skriptingová trieda %s(%s) je už zaregistrovaná.";
const char16_t* const kClassOwnAncestor = u"Skriptingová trieda %s je definovaná ako potomok samého seba.";

}  // namespace

// Builds the item without entering it in a table. The caller receives ownership and has to add it,
// otherwise it leaks.
TsxClassVariable* TsxScript::NewClassItem(TsxClassRef AClass, const String& Ancestor, const String& Description,
                                          bool ANewInstanceBeforeConstructor) {
  auto c = std::make_unique<TsxClassVariable>(AClass, Ancestor);
  c->SetProgram(this);
  c->SetDescription(Description);
  c->SetNewInstanceBeforeConstructor(ANewInstanceBeforeConstructor);
  if (!Ancestor.empty()) {
    TsxClassVariable* ancestor = FindClass(Ancestor);
    // Ancestors are registered before their descendants.
    NX_ASSERT(ancestor, u"Assertion failure");
  }
  return c.release();
}

// Gives the caller of a filtered class something to register members on. The item is owned by this
// script but is not in the item table, so scripts cannot find it by name. Its host class is static
// because the item keeps the pointer.
TsxClassVariable* TsxScript::Placeholder(bool ANewInstanceBeforeConstructor) {
  static const TsxHostClass kPlaceholderClass{u"TObject", nullptr, nullptr};
  auto c = std::make_unique<TsxClassVariable>(&kPlaceholderClass, String());
  c->SetProgram(this);
  c->SetNewInstanceBeforeConstructor(ANewInstanceBeforeConstructor);
  fUnregisteredClasses.push_back(std::move(c));
  return fUnregisteredClasses.back().get();
}

// The name is searched up the whole chain, so a class already known to a parent script cannot be
// registered again here.
TsxClassVariable* TsxScript::AddClass(TsxClassRef AClass, const String& Ancestor, const String& Description,
                                      bool ANewInstanceBeforeConstructor) {
  const String& name = AClass->ClassName;
  if (Find(name)) throw ERegistrationDuplicityError(Format(kClassRegistered, {name, Ancestor}));
  if (SameText(name, Ancestor)) throw ERegistrationDuplicityError(Format(kClassOwnAncestor, {name}));
  TsxClassVariable* c = NewClassItem(AClass, Ancestor, Description, ANewInstanceBeforeConstructor);
  Add(c->Name(), c);
  fRegisteredClasses.emplace_back(name, c);
  return c;
}

TsxClassVariable* TsxScript::AddClass(TsxClassRef AClass, const String& Ancestor, TsxAttributes AAtributes,
                                      const String& Description, bool ANewInstanceBeforeConstructor) {
  if (!FilterAttributes(AAtributes)) return Placeholder(ANewInstanceBeforeConstructor);
  TsxClassVariable* c = AddClass(AClass, Ancestor, Description, ANewInstanceBeforeConstructor);
  c->AddAttributes(std::move(AAtributes));
  return c;
}

TsxClassVariable* TsxScript::AddClass(TsxClassRef AClass, const String& ATypeName, const String& Ancestor,
                                      TsxAttributes AAtributes, const String& Description,
                                      bool ANewInstanceBeforeConstructor) {
  const String& name = AClass->ClassName;
  if (SameText(name, Ancestor)) throw ERegistrationDuplicityError(Format(kClassOwnAncestor, {name}));
  // A filtered class is sent away before the duplicate checks, so a hidden registration does not
  // collide with a visible one of the same name.
  if (!FilterAttributes(AAtributes)) return Placeholder(ANewInstanceBeforeConstructor);
  if (Find(ATypeName)) throw ERegistrationDuplicityError(Format(kClassRegistered, {ATypeName, Ancestor}));
  // Within one script a host class may have one script name only; otherwise FindAliasClass could
  // not tell which one an object belongs to.
  if (FindAliasClassLocal(name))
    throw ERegistrationDuplicityError(
        Format(u"Delphi trieda %s je už v skriptingu zaregistrovaná a pod skriptingovým názvom %s(%s) ju nie je "
               u"možné znova pridať.",
               {name, ATypeName, Ancestor}));
  TsxClassVariable* c = NewClassItem(AClass, Ancestor, Description, ANewInstanceBeforeConstructor);
  c->AddAttributes(std::move(AAtributes));
  // The item is entered under the script name, and its type name is set to match. Its Name()
  // remains the host's class name, so lookups must go by the key of the table.
  c->SetTypeName(ATypeName);
  Add(ATypeName, c);
  fRegisteredClasses.emplace_back(name, c);
  return c;
}

TsxCustomVariable* TsxScript::AddTypedVariable(const String& Name, const String& Typ, const Variant& Value,
                                               TsxAttributes AAtributes, const String& Description, bool AConst) {
  if (Find(Name)) {
    if (AConst) throw ERegistrationDuplicityConstantError(Format(u"Konštanta %s je už zaregistrovaná.", {Name}));
    throw ERegistrationDuplicityError(Format(u"Globálna premenná %s je už zaregistrovaná.", {Name}));
  }
  NX_ASSERT(!Typ.empty(),
            Format(AConst ? u"Konštanta \"%s\" nemá definovaný typ." : u"Premenná \"%s\" nemá definovaný typ.", {Name}));
  // An unknown type is accepted for now and noted, so that registrations can come in an order
  // where the type follows the variable.
  TsxVarType code = TypeCodeOfNameOrUnknown(Typ, this);
  // A plain variable item for every type: a constant's setter then refuses every
  // assignment (the text variables of scripts do not test for read-only).
  auto v = std::make_unique<TsxVariable>(Name, code, Typ);
  if (code == fvtUnknown) AddUnRegisteredType(Name, Typ);
  v->AddAttributes(std::move(AAtributes));
  HandOutObjectOf(code, Value);
  v->SetValue(Value);
  // This has to follow the assignment of the value, because a read-only variable ignores SetValue
  // and a constant would keep no value.
  v->SetIsReadOnly(AConst);
  v->SetDescription(Description);
  if (!AConst) v->SetOnGetVarValue(FOnGetVarValue);
  TsxVariable* item = v.release();
  Add(Name, item);
  return item;
}

TsxCustomVariable* TsxScript::AddConst(const String& Name, const String& Typ, const Variant& Value,
                                       const String& Description) {
  return AddConst(Name, Typ, Value, TsxAttributes(), Description);
}

TsxCustomVariable* TsxScript::AddConst(const String& Name, const String& Typ, const Variant& Value,
                                       TsxAttributes AAtributes, const String& Description) {
  // Callers get null when the filter refuses the constant, so the result has to be tested before
  // use.
  if (!FilterAttributes(AAtributes)) return nullptr;
  return AddTypedVariable(Name, Typ, Value, std::move(AAtributes), Description, true);
}

TsxCustomVariable* TsxScript::AddVariable(const String& Name, const String& Typ, const Variant& Value,
                                          const String& Description) {
  return AddTypedVariable(Name, Typ, Value, TsxAttributes(), Description, false);
}

// Registers a form, data module or frame with its components as members of its class, and then the
// object itself as a variable. A class that is not known yet is created below the ancestor
// matching the kind of root; for a component that is no root nothing is registered.
void TsxScript::AddComponent(TComponent* Form, const String& Description) {
  NX_ASSERT(Form != nullptr, u"Assertion failure");
  TsxClassVariable* classItem = FindAliasClass(Form->ClassName());
  if (!classItem) {
    const char16_t* ancestor = nullptr;
    switch (Form->RootKind()) {
      case TComponentRootKind::rkForm: ancestor = u"TForm"; break;
      case TComponentRootKind::rkDataModule: ancestor = u"TDataModule"; break;
      case TComponentRootKind::rkFrame: ancestor = u"TFrame"; break;
      case TComponentRootKind::rkNone: return;
    }
    auto hostClass = std::make_unique<TsxHostClass>();
    hostClass->ClassName = Form->ClassName();
    classItem = AddClass(hostClass.get(), ancestor, String(), true);
    // The class item keeps a pointer to this record, so the script holds on to it. Freed at the
    // end of the block, the record would leave the item pointing at nothing.
    fComponentClasses.push_back(std::move(hostClass));
  }
  for (int i = 0; i < Form->ComponentCount(); ++i) classItem->AddComponent(Form->Components(i));
  AddObject(Form->Name(), Form, Description);
}

void TsxScript::AddForm(TComponent* Form, const String& Description) { AddComponent(Form, Description); }

TsxCustomVariable* TsxScript::AddObject(const String& Name, TObject* Obj, const String& Description) {
  TARCData::HandOut(Obj);
  return AddVariable(Name, Obj->ClassName(), AddressOf(Obj), Description);
}

void TsxScript::AddEnumItems(TsxCustomEnumVariable* AType, const String& Typ, const String& Names,
                             const char16_t* AMessage) {
  Add(Typ, AType);
  auto* typeVariable = new TsxVariable(Typ, fvtEnum, Typ);
  typeVariable->SetDescription(AType->Description());
  // Added after the type itself, and therefore behind it among equal names: a lookup by the type's
  // name still gives the type.
  Add(Typ, typeVariable);
  // A value's number is its place in the list; a place without a name gives no item.
  const std::vector<String> names = CommaTextItems(Names);
  for (size_t i = 0; i < names.size(); ++i) {
    const String& name = names[i];
    // The place still counts although no item is made: the list "A,,C" gives A the value 0 and C
    // the value 2.
    if (name.empty()) continue;
    if (Find(name)) throw ERegistrationDuplicityError(Format(AMessage, {name, Typ}));
    auto* value = new TsxVariable(name, fvtEnum, Typ);
    value->SetValue(Variant(static_cast<Integer>(i)));
    value->SetIsReadOnly(true);
    Add(name, value);
  }
}

void TsxScript::AddEnum(const String& Typ, const String& Names, const String& Description) {
  if (Find(Typ)) throw ERegistrationDuplicityError(Format(u"Enumeračný typ %s je už zaregistrovaný.", {Typ}));
  auto* type = new TsxEnumVariable(Typ, fvtEnum, Typ);
  type->SetDescription(Description);
  type->SetNames(Names);
  AddEnumItems(type, Typ, Names,
               u"Identifikátor %s je už zaregistrovaný a do enumeračného typu %s ho už nie je možné pridať.");
}

void TsxScript::AddEnumSet(const String& Typ, const String& Names, const String& Description) {
  AddEnumSet(Typ, Names, TsxAttributes(), Description);
}

void TsxScript::AddEnumSet(const String& Typ, const String& Names, TsxAttributes AAtributes,
                           const String& Description) {
  if (!FilterAttributes(AAtributes)) return;
  if (Find(Typ)) throw ERegistrationDuplicityError(Format(u"Množina %s je už zaregistrovaná.", {Typ}));
  auto* type = new TsxEnumSetVariable(Typ, fvtEnum, Typ);
  type->AddAttributes(std::move(AAtributes));
  type->SetDescription(Description);
  type->SetNames(Names);
  AddEnumItems(type, Typ, Names,
               u"Identifikátor %s je už zaregistrovaný a do množiny %s ho už nie je možné pridať.");
}

// The set refers to an enumeration by name instead of listing values, so no value items are added
// here.
void TsxScript::AddEnumSetEx(const String& Typ, const String& EnumName, const String& Description) {
  if (Find(Typ)) throw ERegistrationDuplicityError(Format(u"Množina %s je už zaregistrovaná.", {Typ}));
  auto* type = new TsxEnumSetExVariable(Typ, fvtEnum, Typ);
  type->SetDescription(Description);
  type->SetNames(EnumName);
  Add(Typ, type);
}

void TsxScript::AddEnumType(PTypeInfo TypeInfo, const String& Description, const std::vector<String>& ANames) {
  const Integer count = static_cast<Integer>(TypeInfo->EnumNames.size());
  // The display names are matched to the values by position, so both lists must have the same
  // length, and an enumeration with fewer than two values is refused.
  NX_ASSERT(count > 1 && static_cast<Integer>(ANames.size()) == count, u"Assertion failure");
  String list, description = Description + u"\r\n";
  for (Integer v = 0; v < count; ++v) {
    const String& name = TypeInfo->EnumNames[static_cast<size_t>(v)];
    // Builds two texts in one pass. For values vaA and vaB with display names First and Second the
    // list is "vaA, vaB", and the description gets the lines "vaA - First(0)" and "vaB -
    // Second(1)".
    list += (v ? u", " : u"") + name;
    description += name + u" - " + ANames[static_cast<size_t>(v)] + u"(" + IntToStr(v) + u")\r\n";
  }
  AddEnum(TypeInfo->Name, list, description);
}

TsxMethodHelper* TsxScript::AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, const String& Category,
                                      const String& Description) {
  return AddMethod(Syntax, CallEvent, TsxAttributes(), Category, Description);
}

TsxMethodHelper* TsxScript::AddMethod(const String& Syntax, const TsxCallEvent& CallEvent, TsxAttributes AAtributes,
                                      const String& Category, const String& Description) {
  if (!FilterAttributes(AAtributes)) return nullptr;
  auto helper = std::make_unique<TsxMethodHelper>(Syntax, this);
  helper->AddAttributes(std::move(AAtributes));
  if (const auto* call = std::get_if<TsxCallMethodEvent>(&CallEvent)) helper->SetOnCall(*call);
  else helper->SetOnCallNew(std::get<TsxCallMethodNewEvent>(CallEvent));
  helper->SetDescription(Description.empty() ? helper->Name() : Description);
  helper->SetCategory(Category);
  helper->SetProg(this);
  TsxMethodHelper* item = helper.release();
  Add(item->Name(), item);
  return item;
}

void TsxScript::AddType(const String& TypeName, TsxVarType ParentType, const String& Description) {
  AddType(TypeName, String(), ParentType, Description);
}

void TsxScript::AddType(const String& TypeName, const String& ASubTypeName, TsxVarType ParentType,
                        const String& Description) {
  // A name that is already known is left as it is and no error is raised, unlike in the other
  // registrations.
  if (Find(TypeName)) return;
  auto* type = new TsxTypeVariable(TypeName, ParentType, ASubTypeName);
  type->SetDescription(Description);
  Add(TypeName, type);
}

void TsxScript::AddEventClass(TsxEventClass AEventClass) {
  const String typeName = AEventClass->TypeName;
  for (const auto& e : fEventClasses)
    NX_ASSERT(!SameText(e.first, typeName),
              Format(u"Skriptingová trieda %s (%s) je už zaregistrovaná.", {AEventClass->ClassName, typeName}));
  fEventClasses.emplace_back(typeName, AEventClass);
}

// Connects a further host class to an existing class item, so objects of both classes show the
// same script type. The item is not owned a second time; this table holds only pointers.
void TsxScript::ConnectDelphiToScriptigClass(TsxClassRef AClass, TsxClassVariable* AClassVariable) {
  if (FindAliasClassLocal(AClass->ClassName))
    throw ERegistrationDuplicityError(
        Format(u"Delphi trieda %s je už v skriptingu zaregistrovaná.", {AClass->ClassName}));
  fRegisteredClasses.emplace_back(AClass->ClassName, AClassVariable);
}

// Run once the registrations are done: it looks up the types that were unknown when their items
// were added and fills in the type codes. Problems are gathered over the whole list and raised as
// one error, so the host sees them together.
void TsxScript::CheckUnRegisteredTypes() {
  String lines;
  for (const auto& entry : fUnRegisteredTypes) {
    const String& key = entry.first;
    const String& typeName = entry.second;
    auto note = [&](const char16_t* AWhat) {
      lines += Format(u"%s [type=%s] %s", {key, typeName, String(AWhat)}) + u"\r\n";
    };
    TsxCustomVariable* type = Find(typeName);
    if (!type) {
      note(u" - chýba registrácia typu");
      continue;
    }
    if (type->Typ() == fvtUnknown) {
      note(u"  - typ je zaregistrovaný, ale nemá správne nastavené vlastnosti");
      continue;
    }
    TsxCustomVariable* item = nullptr;
    size_t dot = key.find(u'.');
    if (dot != String::npos) {
      // The member is searched through the ancestors too, using the class's script name that was
      // stored in the key.
      if (TsxClassVariable* c = FindClass(key.substr(0, dot))) item = c->Find(key.substr(dot + 1));
    } else {
      item = Find(key);
    }
    if (item) item->SetTyp(type->Typ());
    else note(u"  - typ je zaregistrovaný, ale nepodarilo sa spätne dohľadať položku");
  }
  if (!lines.empty())
    throw ETypeRegistrationError(Format(u"Zlyhala registrácia týchto položiek skriptovania: %s", {lines}));
}

// ---------------------------------------------------------------------------
// Application context

void TsxScript::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) { fAppContext = AAppContext; }

// The nearest script with a context decides; a child without one shares its parent's.
TIntfPtr<INxApplicationContext> TsxScript::GetAppContext() {
  for (TsxScript* s = this; s; s = s->FParent)
    if (s->fAppContext) return s->fAppContext;
  return nullptr;
}

TIntfPtr<INxUlvexScriptingACe> TsxScript::GetScriptingACe() {
  // The settings are kept once found. As long as there is no context the search is repeated at
  // each call, so a context connected later is still picked up.
  if (!fScriptingACe)
    if (TIntfPtr<INxApplicationContext> context = GetAppContext())
      fScriptingACe = GetExtension<INxUlvexScriptingACe>(context);
  return fScriptingACe;
}

// ---------------------------------------------------------------------------
// Compiling

namespace {
std::atomic<TsxCompileHook> gCompileHook{nullptr};

// One compile step through the registered compiler, reported as Compile reports it.
bool RunCompileStep(TsxScript* AScript, TsxCompileStep AStep, TStream* AStream) {
  // The message is emptied first, because an empty message after the hook has run is the sign of
  // success. A message left from an earlier compile would turn a good one into a failure.
  AScript->SetErrorMsg(String());
  const TsxCompileHook hook = gCompileHook.load(std::memory_order_acquire);
  if (!hook) {
    AScript->SetErrorMsg(SNoCompiler);
    return false;
  }
  hook(AScript, AStep, AStream);
  if (!AScript->ErrorMsg().empty()) return false;
  // On success an old error position is cleared; on failure the position set by the compiler stays
  // for the caller to read.
  AScript->SetErrorPos(String());
  return true;
}
}  // namespace

// The release store pairs with the acquire load in RunCompileStep, so a thread that sees the hook
// also sees what was written before it was installed.
void sxSetCompileHook(TsxCompileHook AHook) { gCompileHook.store(AHook, std::memory_order_release); }

bool TsxScript::Compile(TStream* AILCode) { return RunCompileStep(this, TsxCompileStep::csCompile, AILCode); }

bool TsxScript::GetILCode(TStream* Stream) { return RunCompileStep(this, TsxCompileStep::csSaveIL, Stream); }

bool TsxScript::SetILCode(TStream* Stream) { return RunCompileStep(this, TsxCompileStep::csLoadIL, Stream); }

void TsxScript::AddCodeLine(const String& UnitName, const String& APos) {
  Integer line;
  if (TryStrToInt(APos.substr(0, APos.find(u':')), line)) FUnitLines[AnsiUpperCase(UnitName)].insert(line);
}

bool TsxScript::IsExecutableLine(Integer LineN, const String& UnitName) const {
  auto it = FUnitLines.find(AnsiUpperCase(UnitName));
  return it != FUnitLines.end() && it->second.count(LineN) > 0;
}

// ---------------------------------------------------------------------------
// Running

void TsxScript::ResetRunControl() {
  FBreakCalled = false;
  FContinueCalled = false;
  FExitCalled = false;
  FTerminated = false;
}

void TsxScript::Execute() {
  // A break or continue that no loop took up ends with the run, like an exit.
  ResetRunControl();
  FIsRunning = true;
  // Marks the top of the chain for procedure calls, which search upwards for this flag to record
  // the running routine.
  FMainProg = true;
  // Declared first, so it runs last: the context frame is popped, then the locals are cleared, and
  // the flags are reset at the end, whether the statements finish or throw.
  TFinally resetFlags([this] {
    ResetRunControl();
    FIsRunning = false;
  });
  TScriptingContext* context = GetScriptingContext();
  context->PushFrame(fScriptID, String(), ClassName() + u".Execute");
  TFinally clearLocals([this] {
    ARCLog(TARCLogLevel::llDebug, [] { return String(u"clear script execute"); });
    ClearLocalARCVariables();
  });
  TFinally popFrame([context] { context->PopFrame(); });
  FStatement->Execute();
}

bool TsxScript::Run() {
  bool compiled = Compile();
  if (compiled) Execute();
  return compiled;
}

// Calls a script routine with arguments from a one-dimensional array that starts at 0. The order
// is fixed: save the locals if the routine is already running, set the parameters, run, clear
// references, copy back var parameters, restore the locals.
Variant TsxScript::CallProc(TsxProcVariable* AProc, Variant* AParams, bool ACopyBack) {
  TNxTempVariables saved;
  const bool recursive = AProc->Executing();
  if (recursive) AProc->Prog()->SaveLocalVariables(saved);
  if (AParams && AParams->IsArray() && VarArrayDimCount(*AParams) == 1) {
    Integer n = VarArrayHighBound(*AParams, 1);
    // Surplus arguments are ignored, and parameters without an argument keep the value they had
    // before.
    for (Integer i = 0; i <= n && i < AProc->Count(); ++i) {
      TsxParamItem* param = AProc->GetParam(i);
      Variant value = VarArrayGet(*AParams, {i});
      HandOutObjectOf(param->Typ(), value);
      param->SetValue(value);
    }
  }
  // A routine without a unit of its own is reported under the script's id in call stacks and logs.
  if (AProc->SourceUnit().empty()) AProc->SetSourceUnit(fScriptID);
  Variant result;
  {
    // The result is copied out before this clean-up runs, so clearing Result with the other locals
    // does not take the returned reference away.
    TFinally clearParams([&] { AProc->ClearARCVariables(AProc->SourcePos()); });
    result = AProc->GetValue();
  }
  // Only the var parameters come back: the call has already let go of the object
  // references its value parameters held, and the caller keeps what it passed by value.
  // They are read before a running routine's own values are restored.
  if (ACopyBack && AParams && AParams->IsArray() && VarArrayDimCount(*AParams) == 1) {
    Integer n = VarArrayHighBound(*AParams, 1);
    for (Integer i = 0; i <= n && i < AProc->Count(); ++i)
      if (AProc->GetParam(i)->IsVarParam()) VarArrayPut(*AParams, AProc->GetParam(i)->GetValue(), {i});
  }
  // Restoring comes last. Done before the copy back, it would overwrite the var parameters with
  // the outer call's values, and the caller would get those.
  if (recursive) AProc->Prog()->RestoreLocalVariables(saved);
  return result;
}

Variant TsxScript::CallFunction(const String& Name, const Variant& Params, bool sGlobal) {
  // With sGlobal false the routine must be in this script itself; otherwise parent scripts are
  // searched too. A name that is missing or is no script routine gives Null, not an error.
  auto* proc = dynamic_cast<TsxProcVariable*>(sGlobal ? Find(Name) : FindLocal(Name));
  if (!proc) return Variant::Null();
  // The parameters are copied because CallProc takes a changeable array; CallFunction1 passes the
  // caller's own one and so returns var parameters.
  Variant params = Params;
  return CallProc(proc, &params);
}

Variant TsxScript::CallFunction1(const String& Name, Variant& Params, bool sGlobal) {
  auto* proc = dynamic_cast<TsxProcVariable*>(sGlobal ? Find(Name) : FindLocal(Name));
  if (!proc) return Variant::Null();
  return CallProc(proc, &Params, true);
}

Variant TsxScript::CallFunction2(TsxProcVariable* Func, const Variant& Params) {
  if (!Func) return Variant::Null();
  Variant params = Params;
  return CallProc(Func, &params);
}

// While a routine runs, its local program becomes the parent of an evaluated expression, so the
// expression can use the routine's locals and parameters. Otherwise the script itself is the
// parent.
TsxScript* TsxScript::EvaluationParent() {
  return FProgRunning ? FProgRunning : this;
}

namespace {

// Takes the handler off the first script up the chain that has it, and puts it back.
template <class TEvent>
class THandlerPause {
 public:
  THandlerPause(TsxScript* AFrom, TsxScript* (TsxScript::*AFind)(), const TEvent& (TsxScript::*AGet)() const,
                void (TsxScript::*ASet)(const TEvent&))
      : fSet(ASet) {
    fScript = (AFrom->*AFind)();
    if (!fScript) return;
    fEvent = (fScript->*AGet)();
    (fScript->*ASet)(nullptr);
  }
  ~THandlerPause() {
    if (fScript) (fScript->*fSet)(fEvent);
  }
  THandlerPause(const THandlerPause&) = delete;
  THandlerPause& operator=(const THandlerPause&) = delete;

 private:
  TsxScript* fScript;
  TEvent fEvent;
  void (TsxScript::*fSet)(const TEvent&);
};

}  // namespace

// Wraps the expression in a small function, compiles that in a child script and reads the
// function's value, which runs it. For the Pascal syntax and "a + 1" the body is "Result := a +
// 1". An unknown syntax gives Null.
Variant TsxScript::Evaluate(const String& Expression) {
  FEvaluteRiseError = false;
  Variant result = Variant::Null();
  TsxScript* parent = EvaluationParent();
  TsxScript child;
  child.SetParent(parent);
  child.SetOnGetVarValue(parent->OnGetVarValue());
  // The child's statements search up the chain for a line handler and would reach the host's.
  // Taking it off for the time of the call keeps an evaluation from being reported as running
  // lines.
  THandlerPause<TsxRunLineEvent> noRunLine(this, &TsxScript::RunLineHandler, &TsxScript::OnRunLine,
                                           &TsxScript::SetOnRunLine);
  child.SetSyntaxType(FSyntaxType);
  String text;
  if (SameText(FSyntaxType, u"PascalScript"))
    text = u"function sxEvaluateFUNC: Variant; begin Result := " + Expression + u" end; begin end.";
  else if (SameText(FSyntaxType, u"C++Script"))
    text = u"Variant sxEvaluateFUNC() { return " + Expression + u"; } {}";
  else if (SameText(FSyntaxType, u"BasicScript"))
    text = u"function sxEvaluateFUNC\r\nreturn " + Expression + u"\r\nend function";
  else if (SameText(FSyntaxType, u"JScript"))
    text = u"function sxEvaluateFUNC() { return (" + Expression + u"); }";
  else
    return result;
  child.Lines()->SetText(text);
  if (child.Compile()) {
    // The search is local on purpose: it can only find the function just compiled and not one of
    // that name in a parent.
    if (TsxCustomVariable* f = child.FindLocal(u"sxEvaluateFUNC")) result = f->GetValue();
  } else {
    // A compile error comes back as the result text. The flag tells the caller that this text is a
    // message and not the value of the expression.
    result = Variant(child.ErrorMsg());
    FEvaluteRiseError = true;
  }
  return result;
}

// Assigns a new value by compiling "Expression := Value" and returns what the expression reads
// afterwards, so the caller sees the value really stored. Other syntaxes than Pascal give Null,
// and a compile error returns its message.
Variant TsxScript::Modify(const String& Expression, const String& Value) {
  Variant result = Variant::Null();
  TsxScript child;
  child.SetParent(EvaluationParent());
  THandlerPause<TsxRunLineEvent> noRunLine(this, &TsxScript::RunLineHandler, &TsxScript::OnRunLine,
                                           &TsxScript::SetOnRunLine);
  // Errors during the change would otherwise go to the host's error handler as if the main script
  // had failed.
  THandlerPause<TsxErrorEvent> noError(this, &TsxScript::ErrorHandler, &TsxScript::OnError, &TsxScript::SetOnError);
  if (!SameText(FSyntaxType, u"PascalScript")) return result;
  child.SetSyntaxType(FSyntaxType);
  child.Lines()->SetText(u"function __modify__: Variant; begin " + Expression + u" := " + Value + u"; Result := " +
                         Expression + u"; end; begin end.");
  if (child.Compile()) {
    if (TsxCustomVariable* f = child.FindLocal(u"__modify__")) result = f->GetValue();
  } else {
    result = Variant(child.ErrorMsg());
  }
  return result;
}
