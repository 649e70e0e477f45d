/*
 * Evaluates names written in a script by walking a list of steps, and offers shorter paths for
 * plain variables, string characters and array elements. Finalize derives the type and kind from
 * the finished steps and sets the references that the fast designators rely on. The general path
 * runs through DoCalc, which for each step saves locals, computes arguments, links the step to the
 * one before, reads or assigns it, and copies var parameters back. Items and their parameters are
 * shared between calls, so the order of saving, clearing and restoring matters. A designator with
 * a late-binding source swaps in freshly built steps on its first general read or assignment.
 */
#include "adopted/script/sx_idesignator.h"

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_iexpression.h"
#include "adopted/script/sx_itools.h"
#include "nx/zud/text/uVariantARC.h"

#include <atomic>

namespace {

// Atomic, because one thread may exchange the builder while another loads it in BindLate. The
// exchange returns the previous builder, so a caller can put it back.
std::atomic<TsxLateBindingBuilder> gLateBindingBuilder{nullptr};

// DoCalc looks for this text in an error message to tell whether an inner level has already added
// the call stack.
const char16_t* const kCallstackMarker = u"scripting callstack:";

}  // namespace

TsxLateBindingBuilder SetLateBindingBuilder(TsxLateBindingBuilder ABuilder) { return gLateBindingBuilder.exchange(ABuilder); }

// ---------------------------------------------------------------------------
// TsxDesignator

TsxDesignator::TsxDesignator(TsxScript* AProgram)
    : TsxCustomVariable(String(), fvtInt64, String()), FMainProg(AProgram), FProgram(AProgram) {
  // The search starts at AProgram itself and stops at the nearest script that reports MainProg; if
  // there is none, FMainProg stays AProgram.
  for (TsxScript* s = AProgram; s; s = s->Parent())
    if (s->MainProg()) {
      FMainProg = s;
      break;
    }
  if (FMainProg && FProgram) FProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TsxDesignator::~TsxDesignator() {
  FLateBindingXmlSource.reset();
  Clear();
}

void TsxDesignator::Finalize() {
  const Integer n = Count();
  if (n == 0) return;
  TsxCustomVariable* last = GetItem(n - 1)->Ref();
  if (last) {
    FTyp = last->Typ();
    FTypeName = last->TypeName();
    FIsReadOnly = last->IsReadOnly();
    // A constructor call yields an object, so the designator takes the class kind, and its type
    // name comes from the step before, the class the constructor is called on.
    if (FTyp == fvtConstructor) {
      FTyp = fvtClass;
      TsxCustomVariable* cls = n >= 2 ? GetItem(n - 2)->Ref() : nullptr;
      FTypeName = cls ? cls->TypeName() : String();
    }
  }
  TsxCustomVariable* first = GetItem(0)->Ref();
  // The kind depends on the number of steps and the first item: one variable step, or a string or
  // array variable followed by one index step. Longer chains stay dkOther and need the general
  // evaluation.
  FKind = dkOther;
  if (n == 1 && dynamic_cast<TsxVariable*>(first)) {
    FKind = dkVariable;
    FRefItem = first;
  } else if (n == 2 && dynamic_cast<TsxStringVariable*>(first)) {
    FKind = dkStringArray;
    FRefItem = first;
    FRef1 = GetItem(1)->Count() > 0 ? GetItem(1)->GetItem(0) : nullptr;
  } else if (n == 2 && dynamic_cast<TsxVariable*>(first) && first->Typ() == fvtArray) {
    FKind = dkArray;
    FRefItem = first;
    FRef1 = first->RefItem();
    FRef2 = GetItem(1);
  }
}

void TsxDesignator::Borrow(TsxDesignator* ADesignator) {
  // The steps are exchanged, not copied, so the other designator ends up owning the old ones and
  // frees them with itself. FRef1 and FRef2 may point into the steps, so they have to move along
  // with them.
  std::swap(FItems, ADesignator->FItems);
  FKind = ADesignator->FKind;
  FRef1 = ADesignator->FRef1;
  FRef2 = ADesignator->FRef2;
  FTyp = ADesignator->FTyp;
  FTypeName = ADesignator->FTypeName;
  FIsReadOnly = ADesignator->FIsReadOnly;
  FRefItem = ADesignator->FRefItem;
}

void TsxDesignator::SetDoNewInstance(TsxClassVariable* Item) {
  if (Item->NewInstanceBeforeConstructor()) Item->SetDoNewInstance(true);
}

void TsxDesignator::BindLate() {
  if (!FLateBindingXmlSource) return;
  // Binding is tried once: the source goes whether or not it succeeds.
  std::unique_ptr<TsxXMLItem> source = std::move(FLateBindingXmlSource);
  TsxLateBindingBuilder builder = gLateBindingBuilder.load();
  if (!builder) throw Exception(u"Late binding of a designator is not available");
  std::unique_ptr<TsxDesignator> built(builder(FProgram, source.get()));
  // A null result leaves the present steps in place, and evaluation goes on with those.
  if (built) Borrow(built.get());
}

Variant TsxDesignator::GetValue() {
  BindLate();
  return DoCalc(Variant::Null(), false);
}

void TsxDesignator::SetValue(const Variant& Value) {
  BindLate();
  DoCalc(Value, true);
}

Variant TsxDesignator::DoCalc(const Variant& AValue, bool AAssign) {
  Variant val = Variant::Null();
  TsxCustomVariable* ref = nullptr;
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    TsxDesignatorItem* step = GetItem(i);
    TsxCustomVariable* item = step->Ref();
    if (!item) throw Exception(u"Designator step without an item");
    // A nested designator does its own call-stack and clean-up work in GetValue, so only its value
    // and reference are passed on to the next step.
    if (auto* nested = dynamic_cast<TsxDesignator*>(item)) {
      ref = nested;
      val = nested->GetValue();
      continue;
    }
    TScriptingContext* context = GetScriptingContext();
    const String pos = step->SourcePos();
    // The function holds a bare pointer to the item and its own copy of the position; it runs only
    // if a text is built before PopCallstack.
    context->PushCallstack([item, pos] { return item->GetCallstackInfo(pos); });
    TNxTempVariables saved;
    // A routine that is running already shares its locals with this call: what the call
    // wrote into its var parameters is handed back only after those locals are restored.
    auto* proc = dynamic_cast<TsxProcVariable*>(item);
    const bool recursing = proc && proc->Executing();
    std::vector<std::pair<TsxCustomVariable*, Variant>> handBack;
    // Runs on success and on failure alike. References are cleared before the locals are restored,
    // so the clean-up acts on this call's values and not on those of the outer call.
    auto finallySteps = [&] {
      item->ClearARCVariables(pos);
      TsxDesignatorCalc::CleanDispatchVariables(item);
      TsxDesignatorCalc::CleanDispatchParams(item);
      if (proc && proc->Executing()) proc->Prog()->RestoreLocalVariables(saved);
      context->PopCallstack();
    };
    try {
      // This has to precede the parameter step, which overwrites the parameters of a routine that
      // may still be running.
      TsxDesignatorCalc::SaveLocalVariables(item, saved);
      try {
        TsxDesignatorCalc::CalculateItemParams(this, step, item);
        TsxDesignatorCalc::CopyValueAndVarRefence(this, item, ref, val);
        TsxDesignatorCalc::AssignValueToLastDesignatorNode(this, i, item, AAssign, AValue, val);
        TsxDesignatorCalc::CopyBackVarParams(step, item, recursing ? &handBack : nullptr);
      } catch (Exception& e) {
        // The text is added while this call is still on the call stack, so the failing call is
        // listed. Outer levels find the marker and pass the error on unchanged.
        if (e.Message().find(kCallstackMarker) == String::npos)
          e.SetMessage(e.Message() + u"\r\n\r\n" + kCallstackMarker + u"\r\n" + context->Callstack());
        throw;
      }
    } catch (...) {
      try {
        finallySteps();
      } catch (...) {
        // The first error is the one that propagates.
      }
      throw;
    }
    finallySteps();
    for (const auto& [argument, value] : handBack) argument->SetValue(value);
  }
  return val;
}

// ---------------------------------------------------------------------------
// The steps of the general evaluation

void TsxDesignatorCalc::SaveLocalVariables(TsxCustomVariable* AItem, TNxTempVariables& ATemp) {
  if (auto* proc = dynamic_cast<TsxProcVariable*>(AItem); proc && proc->Executing())
    proc->Prog()->SaveLocalVariables(ATemp);
}

void TsxDesignatorCalc::CalculateItemParams(TsxDesignator* ADesignator, TsxDesignatorItem* AStep,
                                            TsxCustomVariable* AItem) {
  if (AItem->Count() == 0) return;
  // All arguments are evaluated before any parameter is written, because an argument may call the
  // same routine. In f(1, f(2, 3)), writing directly would let the inner call replace the outer 1
  // with 2.
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(AStep->Count()));
  for (Integer j = 0; j < AStep->Count(); ++j) {
    TsxCustomVariable* argument = AStep->GetItem(j);
    auto* expression = dynamic_cast<TsxExpression*>(argument);
    // A macro receives the source text of the expression instead of its value.
    if (AItem->IsMacro() && expression) values.emplace_back(expression->Source());
    else values.push_back(argument ? argument->GetValue() : Variant::Null());
  }
  // A class item that is neither a method helper nor tied to a RefItem stands for a type cast, so
  // its argument is checked against the target class. An integer 0, the nil reference, passes
  // unchecked.
  const bool castCheck = AItem->Typ() == fvtClass && !dynamic_cast<TsxMethodHelper*>(AItem) && !AItem->RefItem();
  for (Integer j = 0; j < static_cast<Integer>(values.size()); ++j) {
    const Variant& v = values[static_cast<size_t>(j)];
    TsxCustomVariable* argument = AStep->GetItem(j);
    if (castCheck && argument && argument->Typ() == fvtClass &&
        ((v.VarType() == varInt64 && v.AsInt64() != 0) || TARCData::IsARCData(v))) {
      TsxScript* script = ADesignator->Prog();
      TObject* object = TARCData::ObjectOfValue(v);
      String target = AItem->TypeName().empty() ? AItem->Name() : AItem->TypeName();
      if (!InheritsFromScriptClass(object, target, script)) {
        TsxClassVariable* actual = object && script ? script->FindAliasClass(object->ClassName()) : nullptr;
        String actualName = actual ? actual->TypeName() : argument->TypeName();
        throw Exception(Format(u"Invalid scripting classes type cast %s to %s.", {actualName, target}));
      }
    }
    AItem->GetParam(j)->SetValue(v);
  }
}

void TsxDesignatorCalc::CopyValueAndVarRefence(TsxDesignator* ADesignator, TsxCustomVariable* AItem,
                                               TsxCustomVariable*& ARef, const Variant& AVal) {
  if (auto* helper = dynamic_cast<TsxCustomHelper*>(AItem)) {
    helper->SetParentRef(ARef);
    helper->SetProg(ADesignator->Prog());
    // An array helper works on the storage of the item before it, so the value read so far is
    // written there. Other helpers get the value itself as their parent value.
    if (dynamic_cast<TsxArrayHelper*>(helper)) {
      if (ARef) *ARef->PValue() = AVal;
    } else {
      helper->SetParentValue(AVal);
    }
  }
  // From here on this item is what the next step sees as its predecessor.
  ARef = AItem;
}

void TsxDesignatorCalc::AssignValueToLastDesignatorNode(TsxDesignator* ADesignator, Integer AIndex,
                                                        TsxCustomVariable* AItem, bool AAssign, const Variant& AValue,
                                                        Variant& AVal) {
  const bool last = AIndex == ADesignator->Count() - 1;
  if (AAssign && last) {
    AItem->SetValue(AValue);
    return;
  }
  // A step in the middle must deliver a result even if the caller wants none, since the next step
  // uses it as its instance.
  AItem->SetNeedResult(ADesignator->NeedResult() || !last);
  // The flag lives on the class item and outlasts one evaluation, so it is reset here and set
  // again only when a constructor step follows.
  if (auto* cls = dynamic_cast<TsxClassVariable*>(AItem)) cls->SetDoNewInstance(false);
  if (AItem->Typ() == fvtClass && !last) {
    TsxCustomVariable* next = ADesignator->GetItem(AIndex + 1)->Ref();
    if (next && next->Typ() == fvtConstructor) {
      auto* cls = dynamic_cast<TsxClassVariable*>(AItem);
      if (!cls) throw EInvalidCast(u"Invalid class typecast");
      ADesignator->SetDoNewInstance(cls);
    }
  }
  AVal = AItem->GetValue();
}

void TsxDesignatorCalc::CopyBackVarParams(TsxDesignatorItem* AStep, TsxCustomVariable* AItem,
                                          std::vector<std::pair<TsxCustomVariable*, Variant>>* AHandBackLater) {
  for (Integer j = 0; j < AItem->Count() && j < AStep->Count(); ++j) {
    auto* param = dynamic_cast<TsxParamItem*>(AItem->Item(j));
    TsxCustomVariable* argument = AStep->GetItem(j);
    if (!param || !param->IsVarParam() || !argument) continue;
    // The parameter's value is read now in both cases; once the locals are restored, the parameter
    // may no longer hold what this call wrote.
    if (AHandBackLater)
      AHandBackLater->emplace_back(argument, param->GetValue());
    else
      argument->SetValue(param->GetValue());
  }
}

void TsxDesignatorCalc::CleanDispatchVariables(TsxCustomVariable* AItem) {
  if (auto* helper = dynamic_cast<TsxCustomHelper*>(AItem)) helper->ClearParentReference();
}

void TsxDesignatorCalc::CleanDispatchParams(TsxCustomVariable* AItem) {
  auto* proc = dynamic_cast<TsxProcVariable*>(AItem);
  if (!proc) return;
  for (Integer j = 0; j < proc->Count(); ++j)
    if (auto* param = dynamic_cast<TsxParamItem*>(proc->Item(j))) ClearHeldReference(*param->PValue());
  // After a successful call the result has already been copied into the caller's value, so the
  // function's own result variable need not keep the object referenced.
  if (proc->IsFunc() && proc->RefItem()) ClearHeldReference(*proc->RefItem()->PValue());
}

// ---------------------------------------------------------------------------
// Fast designators

Variant TsxVariableDesignator::GetValue() { return FRefItem->GetValue(); }

void TsxVariableDesignator::SetValue(const Variant& Value) { FRefItem->SetValue(Value); }

// An index of 4294967297 is refused here, while cut to 32 bits it would be 1. With an empty text
// every index fails, as the range is 1..0.
Integer CheckedStringIndex(int64_t AIndex, const String& AText) {
  // Read whole: an index past the 32-bit range cut to 32 bits would name another character.
  if (AIndex < 1 || AIndex > static_cast<int64_t>(AText.size()))
    throw ERangeError(u"String index " + IntToStr(AIndex) + u" out of range 1.." +
                      IntToStr(static_cast<Integer>(AText.size())));
  return static_cast<Integer>(AIndex);
}

// AText is a private copy, and its length never changes: "abc" with index 2 and value "xy" gives
// "axc".
String WithCharacterAt(String AText, int64_t AIndex, const Variant& AValue) {
  CheckedStringIndex(AIndex, AText);
  String assigned = AValue.AsString();
  if (assigned.empty()) throw ERangeError(u"An empty text cannot be stored as a character");
  AText[static_cast<size_t>(AIndex - 1)] = assigned[0];
  return AText;
}

// Starting from the shown value would store the read hook's output in the variable along with the
// one changed character.
Variant ValueToChange(TsxCustomVariable* AItem, const Variant& AValueRead) {
  auto* variable = dynamic_cast<TsxVariable*>(AItem);
  return variable ? variable->StoredValue() : AValueRead;
}

// Without an index expression the result is 0, which CheckedStringIndex refuses.
int64_t TsxStringDesignator::Index() { return FRef1 ? FRef1->GetValue().AsInt64() : 0; }

Variant TsxStringDesignator::GetValue() {
  String text = FRefItem->GetValue().AsString();
  return Variant(String(1, text[static_cast<size_t>(CheckedStringIndex(Index(), text) - 1)]));
}

void TsxStringDesignator::SetValue(const Variant& Value) {
  FRefItem->SetValue(Variant(WithCharacterAt(ValueToChange(FRefItem, Variant()).AsString(), Index(), Value)));
}

// The indexer comes from the array variable, not from this designator, so its parent and index
// values are set again before each read or assignment. A missing argument becomes Null.
TsxCustomHelper* TsxArrayDesignator::PreparedIndexer() {
  auto* indexer = dynamic_cast<TsxCustomHelper*>(FRef1);
  if (!indexer || !FRef2) throw Exception(u"Array designator without its indexer");
  indexer->SetParentRef(FRefItem);
  for (Integer j = 0; j < FRef2->Count(); ++j) {
    TsxCustomVariable* argument = FRef2->GetItem(j);
    indexer->GetParam(j)->SetValue(argument ? argument->GetValue() : Variant::Null());
  }
  return indexer;
}

Variant TsxArrayDesignator::GetValue() { return PreparedIndexer()->GetValue(); }

void TsxArrayDesignator::SetValue(const Variant& Value) { PreparedIndexer()->SetValue(Value); }
