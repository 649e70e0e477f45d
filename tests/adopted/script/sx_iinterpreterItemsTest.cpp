// The item model: variables, parameters, procedures, sets and addresses.
#include "adopted/script/sx_iinterpreter.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_itools.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::NewTypedScript;
using nx_script_test::ScriptTest;
using nx_script_test::TTracked;

// A freshly built item starts with Null rather than a zero of its type, needs its result and can
// be written. The umlaut shows that the uppercase name folds letters beyond ASCII, and with no
// attributes even index 0 is out of range.
TEST(ItemModel, ANewItemIsNullAndNeedsItsResult) {
  TsxVariable v(u"Näme", fvtInt, u"Integer");
  EXPECT_TRUE(v.Value().IsNull());
  EXPECT_TRUE(v.NeedResult());
  EXPECT_FALSE(v.IsReadOnly());
  EXPECT_EQ(v.UppercaseName(), u"NÄME");
  EXPECT_EQ(v.AttributeCount(), 0);
  EXPECT_THROW(v.GetAttribute(0), EArgumentOutOfRangeException);
}

// Table-driven check that the item's type code, not the incoming variant, decides what is stored.
// The type name plays no part here: the loop passes an empty one for each row.
TEST(ItemModel, AssignmentsConvertByTheTypeCode) {
  struct Row {
    const char* name;
    TsxVarType typ;
    Variant value;
    TVarType storedType;  // 0: the assignment fails and the old value stays
    String storedText;
  };
  // Integer does not mean strictly 32 bits: 1 << 33 is 8589934592, which does not fit, so the
  // value is stored as varInt64 instead of failing or wrapping. The tie 2.5 must give 2, where
  // rounding halves up would give 3. Variant, Class and Enum rows keep the type that came in.
  const Row rows[] = {
      {"text 12 into Integer", fvtInt, Variant(String(u"12")), varInteger, u"12"},
      {"Int64 past 32 bits into Integer", fvtInt, Variant(int64_t(1) << 33), varInt64, u"8589934592"},
      {"Double into Integer (rounded)", fvtInt, Variant(2.5), varInteger, u"2"},
      {"text abc into Integer", fvtInt, Variant(String(u"abc")), 0, u""},
      {"Null into Integer", fvtInt, Variant::Null(), 0, u""},
      {"Integer into Int64", fvtInt64, Variant(7), varInt64, u"7"},
      {"text True into Boolean", fvtBool, Variant(String(u"True")), varBoolean, u"True"},
      {"Integer into Extended", fvtFloat, Variant(3), varDouble, u"3"},
      {"Integer into String", fvtString, Variant(42), varUString, u"42"},
      {"text into Variant unchanged", fvtVariant, Variant(String(u"x")), varUString, u"x"},
      {"Integer into Class unchanged", fvtClass, Variant(int64_t(0)), varInt64, u"0"},
      {"Boolean into Enum unchanged", fvtEnum, Variant(true), varBoolean, u"True"},
  };
  for (const Row& r : rows) {
    // A new variable for each row keeps one row's stored value from influencing the next.
    TsxVariable v(u"V", r.typ, String());
    if (r.storedType == 0) {
      // EXPECT_THROW also accepts derived classes, so the base error covers different kinds of
      // failed conversion, such as bad text and Null.
      EXPECT_THROW(v.SetValue(r.value), EVariantError) << r.name;
      continue;
    }
    v.SetValue(r.value);
    EXPECT_EQ(v.Value().VarType(), r.storedType) << r.name;
    EXPECT_EQ(v.Value().AsString(), r.storedText) << r.name;
  }
  // A failing conversion keeps the old value.
  TsxVariable n(u"N", fvtInt, u"Integer");
  // The 5 has to be stored first so that the failed assignment has something to preserve; the
  // conversion must succeed before the stored value is replaced.
  n.SetValue(Variant(5));
  EXPECT_THROW(n.SetValue(Variant(String(u"five"))), EVariantTypeCastError);
  EXPECT_EQ(n.Value().AsInteger(), 5);
  // A read-only item ignores every assignment.
  n.SetIsReadOnly(true);
  // The write is dropped silently: no exception, and 5 stays. Callers get no signal that nothing
  // was assigned.
  n.SetValue(Variant(6));
  EXPECT_EQ(n.Value().AsInteger(), 5);
  // An object reference is kept as it is in Integer and Int64 variables.
  for (TsxVarType typ : {fvtInt, fvtInt64}) {
    TsxVariable o(u"O", typ, String());
    // The wrapper holds no object, which is enough here: what counts is that the integer
    // conversion is skipped, since converting would lose the reference itself.
    o.SetValue(TARCData::New(nullptr));
    EXPECT_TRUE(TARCData::IsARCData(o.Value()));
  }
}

TEST(ItemModel, TheReadHookReplacesTheValueUnlessItAnswersNull) {
  TsxVariable v(u"Total", fvtInt, u"Integer");
  v.SetValue(Variant(1));
  String seenName;
  // The hook captures this variable by reference, so changing it between two reads switches the
  // hook from "keep the stored value" (Null) to "replace it" without installing a new one.
  Variant answer = Variant::Null();
  v.SetOnGetVarValue([&](const String& AName, TsxVarType ATyp, const Variant& AOld) {
    seenName = AName;
    EXPECT_EQ(ATyp, fvtInt);
    // Holds on both reads, also the one that answers 9: the hook is always handed the stored
    // value, never its own earlier answer.
    EXPECT_EQ(AOld.AsInteger(), 1);
    return answer;
  });
  EXPECT_EQ(v.Value().AsInteger(), 1);
  EXPECT_EQ(seenName, u"Total");
  answer = Variant(9);
  EXPECT_EQ(v.Value().AsInteger(), 9);
  EXPECT_EQ(v.PValue()->AsInteger(), 1);  // the stored value is not changed

  TsxStringVariable s(u"S", fvtString, u"String");
  s.SetValue(Variant(12));
  EXPECT_EQ(s.Value().AsString(), u"12");
  // The hook can build on the old value: the stored 12 is read as text and comes back as "12!".
  // Without a hook the same variable gave plain "12".
  s.SetOnGetVarValue([](const String&, TsxVarType, const Variant& AOld) { return Variant(AOld.AsString() + u"!"); });
  EXPECT_EQ(s.Value().AsString(), u"12!");
  // The address is carried as an integer inside a variant, so a real address shows as non-zero.
  EXPECT_NE(s.ValuePointer().AsInt64(), 0);
}

TEST(ItemModel, FullTypeNames) {
  const std::pair<TsxVarType, const char16_t*> rows[] = {
      {fvtInt, u"Integer"},   {fvtBool, u"Boolean"},   {fvtFloat, u"Extended"},      {fvtChar, u"Char"},
      {fvtString, u"String"}, {fvtClass, u"TMyClass"}, {fvtArray, u"Array"},         {fvtVariant, u"Variant"},
      {fvtEnum, u"TMyClass"}, {fvtConstructor, u"Variant"}, {fvtInt64, u"Int64"}, {fvtUnknown, u"Variant"}};
  // Only Class and Enum report the type name they were declared with. The other codes ignore
  // TMyClass and give a fixed name, and Constructor and Unknown fall back to Variant.
  for (const auto& r : rows) EXPECT_EQ(TsxVariable(u"X", r.first, u"TMyClass").GetFullTypeName(), r.second) << r.first;
  // Pins the numeric codes, so inserting or reordering enumerators ahead of these two makes the
  // test fail.
  EXPECT_EQ(fvtInt64, 10);
  EXPECT_EQ(fvtUnknown, 11);
}

TEST(ItemModel, RequiredParametersAndAttributes) {
  TsxCustomVariable proc(u"P", fvtClass, String());
  // The first flag makes a parameter optional, the second makes it a var parameter. A and C count
  // as required, which gives 2; B does not.
  proc.Add(new TsxParamItem(u"A", fvtInt, u"Integer", false, false));
  proc.Add(new TsxParamItem(u"B", fvtInt, u"Integer", true, false));
  proc.Add(new TsxParamItem(u"C", fvtInt, u"Integer", false, true));
  EXPECT_EQ(proc.GetNumberOfRequiredParams(), 2);
  EXPECT_EQ(proc.GetParam(2)->Name(), u"C");
  EXPECT_TRUE(proc.GetParam(2)->IsVarParam());
  // B is optional by its flag although its default value is Null, so a Null default must not be
  // read as "no default given".
  EXPECT_TRUE(proc.GetParam(1)->DefValue().IsNull());
  EXPECT_THROW(proc.GetParam(3), EArgumentOutOfRangeException);
  std::vector<std::unique_ptr<TScriptingAttribute>> attributes;
  attributes.push_back(std::make_unique<TScriptingAttribute>(u"Deprecated"));
  attributes.push_back(std::make_unique<TScriptingAttribute>(u"Hidden"));
  // The whole list is moved in, so the item owns the attributes afterwards; they keep their order,
  // with Hidden at index 1.
  proc.AddAttributes(std::move(attributes));
  EXPECT_EQ(proc.AttributeCount(), 2);
  EXPECT_EQ(proc.GetAttribute(1)->Description(), u"Hidden");
  EXPECT_THROW(proc.GetAttribute(-1), EArgumentOutOfRangeException);
}

TEST(ItemModel, TheScriptEnumeratesItsItemsInTableOrder) {
  TsxScript script;
  auto walk = [&] {
    std::vector<TObject*> seen;
    // Each walk takes a new enumerator. It starts before the first item, so MoveNext must come
    // before GetCurrent, and on an empty script the first MoveNext already answers false.
    auto items = script.GetEnumerator();
    while (items.MoveNext()) seen.push_back(items.GetCurrent());
    return seen;
  };
  EXPECT_TRUE(walk().empty());
  auto* beta = new TObject;
  auto* alpha = new TObject;
  auto* gamma = new TObject;
  script.Add(u"Beta", beta);
  script.Add(u"gamma", gamma);
  script.Add(u"ALPHA", alpha);
  EXPECT_EQ(walk(), (std::vector<TObject*>{alpha, beta, gamma})) << "by name, ignoring case";
  auto items = script.GetEnumerator();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(items.MoveNext());
  EXPECT_FALSE(items.MoveNext());
  EXPECT_FALSE(items.MoveNext()) << "stays at the end";
}

TEST(ItemModel, SetConstructorChecks) {
  auto value = [](int v) {
    auto* e = new TsxCustomExpression(String(), fvtInt, u"Integer");
    e->SetValue(Variant(v));
    return e;
  };
  // A range is written as three entries: lower bound, a null entry as the marker, upper bound. The
  // four entries 1, 3, null, 5 therefore mean 1 or 3 to 5, so 4 is a member though no entry holds
  // it, while 2 is not.
  TsxSetExpression set(String(), fvtEnum, String());  // [1, 3..5]
  set.AddEntry(value(1));
  set.AddEntry(value(3));
  set.AddEntry(nullptr);
  set.AddEntry(value(5));
  const std::pair<int, bool> rows[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {0, false}};
  for (const auto& r : rows) EXPECT_EQ(set.Check(Variant(r.first)), r.second) << r.first;
  // The value is an array with one element per entry, markers included: four entries give a high
  // bound of 3, and the range marker at index 2 appears as Null.
  Variant all = set.GetValue();
  EXPECT_EQ(VarArrayHighBound(all, 1), 3);
  EXPECT_TRUE(VarArrayGet(all, {2}).IsNull());
  EXPECT_EQ(set.GetItem(1)->Value().AsInteger(), 3);
  EXPECT_EQ(set.GetItem(2), nullptr);
  // A set without entries contains nothing, not even 0, and its value is an array of zero
  // elements, hence the high bound of -1.
  TsxSetExpression empty(String(), fvtEnum, String());
  for (int v : {0, 1, 4}) EXPECT_FALSE(empty.Check(Variant(v)));
  EXPECT_EQ(VarArrayHighBound(empty.GetValue(), 1), -1);
}

// A script procedure whose body is a host step.
TsxProcVariable* AddProc(TsxScript* AScript, const String& AName, TsxVarType ATyp, const String& ATypeName, bool AFunc,
                         const std::function<void(TsxProcVariable*)>& ABody) {
  // Unit and position are set before any call because they end up in the stack frame and the log
  // text that the tests below compare.
  auto* proc = new TsxProcVariable(AName, ATyp, ATypeName, AScript, AFunc);
  proc->SetSourceUnit(u"Unit1");
  proc->SetSourcePos(u"10:3");
  AScript->Add(AName, proc);
  // The step copies ABody, since the reference parameter is gone once this function returns.
  // Locals that a test's body captures by reference must still outlive each call.
  proc->Prog()->Statement()->Add(new TsxProcStmt(proc->Prog(), [proc, ABody] { ABody(proc); }));
  return proc;
}

TEST_F(ScriptTest, RunawayRecursionEndsWithTheFrameLimit) {
  auto script = NewTypedScript();
  int depth = 0;
  TsxProcVariable* proc = AddProc(script.get(), u"Forever", fvtInt, u"Integer", true, [&](TsxProcVariable* p) {
    ++depth;
    EXPECT_TRUE(p->Executing());
    // Each body calls the same procedure again, so only the frame limit can end this.
    p->GetValue();
  });
  EXPECT_EQ(nx_test::MessageOf<EScriptingStackOverflow>([&] { proc->GetValue(); }),
            u"Scripting callstack overflow(max 1000)");
  // The first call sits at frame index 0, so the deepest body that still runs is at index 1000,
  // which makes 1001 bodies. The next call fails before its body starts.
  EXPECT_EQ(depth, 1001);
  EXPECT_FALSE(proc->Executing());
  // The exception passes through all the nested calls, and each must take back its frame, its call
  // stack line and its running state; -1 is the empty stack.
  EXPECT_EQ(GetScriptingContext()->FrameStackTop(), -1);
  EXPECT_TRUE(proc->Prog()->CallStackLines().empty());
  EXPECT_FALSE(proc->Prog()->IsRunning());
}

TEST_F(ScriptTest, ACallRunsTheBodyInAFrameAndGivesTheResult) {
  auto script = NewTypedScript();
  script->SetMainProg(true);
  std::vector<String> shown;
  script->SetOnCallStackChange([&](TsxScript*, const String& ACallStack) { shown.push_back(ACallStack); });
  TsxProcVariable* proc = AddProc(script.get(), u"Twice", fvtInt, u"Integer", true, [&](TsxProcVariable* p) {
    TScriptingContext* c = GetScriptingContext();
    // ASSERT leaves only this lambda, not the test, but that is enough to avoid reading frame 0
    // when it does not exist.
    ASSERT_EQ(c->FrameStackTop(), 0);
    EXPECT_EQ(c->Frame(0).Func, u"Twice");
    EXPECT_EQ(c->Frame(0).Source, u"Unit1");
    EXPECT_EQ(c->Frame(0).Pos, u"10:3");
    EXPECT_EQ(script->ProgRunning(), p->Prog());
    EXPECT_TRUE(p->Prog()->IsRunning());
    EXPECT_EQ(script->CallStackLines(), std::vector<String>{u"Twice Unit1\t10:3"});
    TsxCustomVariable* result = p->Prog()->Find(u"Result");
    EXPECT_EQ(result->Value().AsInteger(), 0);  // reset by the call
    TsxCustomVariable* a = p->Prog()->Find(u"A");
    result->SetValue(VarBinaryOp(a->Value(), Variant(2), TVarOp::opMultiply));
  });
  auto* a = new TsxParamItem(u"A", fvtInt, u"Integer", false, false);
  proc->Add(a);
  // The same object is registered twice: with the procedure as its parameter, and with the
  // procedure's program under its name so that the body can find it. The 21 set on it is thus what
  // the body reads, and 21 * 2 gives 42.
  proc->Prog()->Add(u"A", a);
  a->SetValue(Variant(21));
  EXPECT_EQ(proc->GetValue().AsInteger(), 42);
  EXPECT_EQ(script->ProgRunning(), nullptr);
  // The handler saw the line come and go.
  EXPECT_EQ(shown, (std::vector<String>{u"Twice Unit1\t10:3\r\n", u""}));
  EXPECT_TRUE(script->CallStackLines().empty());
  // This text puts the position passed in into brackets, unlike the frame line, which has the
  // unit, a tab and the procedure's own position.
  EXPECT_EQ(proc->GetCallstackInfo(u"4:2"), u"Twice (4:2)");
  EXPECT_EQ(proc->ValuePointer().AsString(), u"Twice");  // the address of a procedure is its name
  EXPECT_TRUE(proc->IsReadOnly());
  // A procedure gives Null.
  TsxProcVariable* plain = AddProc(script.get(), u"Nothing", fvtClass, String(), false, [](TsxProcVariable*) {});
  EXPECT_TRUE(plain->GetValue().IsNull());
  // Only a function gets a Result variable in its program; code that looks it up must expect a
  // null pointer for a procedure.
  EXPECT_EQ(plain->Prog()->Find(u"Result"), nullptr);
}

TEST_F(ScriptTest, AFunctionReturningAnArrayStartsWithOneElement) {
  auto script = NewTypedScript();
  int calls = 0;
  TsxProcVariable* proc = AddProc(script.get(), u"Items", fvtArray, u"TArray", true, [&](TsxProcVariable* p) {
    Variant* result = p->Prog()->Find(u"Result")->PValue();
    EXPECT_EQ(VarArrayDimCount(*result), 1);
    EXPECT_EQ(VarArrayHighBound(*result, 1), 0);
    // Also holds in the second call, after the first one stored 1 here: the array is set up anew
    // for each call.
    EXPECT_TRUE(VarArrayGet(*result, {0}).IsEmpty());
    // Writing through PValue changes the variable's own array in place, which is how the count
    // reaches the caller: 1, then 2.
    VarArrayPut(*result, Variant(++calls), {0});
  });
  EXPECT_EQ(VarArrayGet(proc->GetValue(), {0}).AsInteger(), 1);
  EXPECT_EQ(VarArrayGet(proc->GetValue(), {0}).AsInteger(), 2);
  auto* helper = dynamic_cast<TsxArrayHelper*>(proc->Prog()->Find(u"Result")->RefItem());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->Count(), 1);
  EXPECT_EQ(helper->Typ(), fvtArray);  // TArray's own type name is TArray, an array type
}

TEST_F(ScriptTest, ClearingAProcedureReleasesItsLocalReferences) {
  auto script = NewTypedScript();
  TsxProcVariable* proc = AddProc(script.get(), u"Work", fvtClass, String(), false, [](TsxProcVariable*) {});
  int freed = 0;
  auto* local = new TsxVariable(u"L", fvtClass, u"TTracked");
  proc->Prog()->Add(u"L", local);
  // The counter goes up when the tracked object is destroyed, so it shows exactly when the last
  // reference is dropped.
  local->SetValue(TARCData::New(new TTracked(&freed)));
  auto* varParam = new TsxParamItem(u"V", fvtClass, u"TTracked", false, true);
  proc->Add(varParam);
  proc->Prog()->Add(u"V", varParam);
  varParam->SetValue(TARCData::New(new TTracked(&freed)));
  auto* list = new TsxVariable(u"Arr", fvtArray, u"TArray");
  proc->Prog()->Add(u"Arr", list);
  // The initial value has one element and the current one five (0 to 4). Clearing goes back to the
  // initial value, so the high bound drops from 4 to 0.
  list->SetInitValue(VarArrayCreate({0, 0}, varVariant));
  list->SetValue(VarArrayCreate({0, 4}, varVariant));

  proc->ClearARCVariables(u"7:1");
  EXPECT_EQ(freed, 1);  // the local; the var parameter belongs to the caller
  EXPECT_TRUE(local->Value().IsEmpty());
  EXPECT_TRUE(TARCData::IsARCData(varParam->Value()));
  EXPECT_EQ(VarArrayHighBound(list->Value(), 1), 0);
  EXPECT_TRUE(Logged(u"clear procedure Unit1.Work (10:3, called from 7:1)"));
  // The count is logged before the release: 1 means the variable is the only holder, so clearing
  // it frees the object.
  EXPECT_TRUE(Logged(u"  var L: TTracked, rc 1"));
  EXPECT_TRUE(Logged(u"  var(array) Arr: TArray"));
  // Overwriting the last reference with an empty variant frees the second object, which proves
  // that it was still alive after the clearing.
  varParam->SetValue(Variant());
  EXPECT_EQ(freed, 2);
}

TEST(ItemModel, TheAddressOfAVariableComesFromItsScript) {
  auto script = NewTypedScript();
  auto* target = new TsxVariable(u"Target", fvtInt, u"Integer");
  script->Add(u"Target", target);
  TsxPointerVariable pointer(String(), fvtInt64, String());
  // The pointer variable stores a name, not an address. The lookup happens on each read and
  // ignores case, so "target" finds Target; an unknown name or a missing script gives Null instead
  // of an exception.
  pointer.SetValue(Variant(String(u"target")));
  EXPECT_TRUE(pointer.GetValue().IsNull());  // no script yet
  pointer.SetProg(script.get());
  EXPECT_EQ(pointer.GetValue().AsInt64(), target->ValuePointer().AsInt64());
  pointer.SetValue(Variant(String(u"Missing")));
  EXPECT_TRUE(pointer.GetValue().IsNull());
}

TEST(ItemModel, TheAliasNameNamesTheObjectsRegisteredClass) {
  auto script = NewTypedScript();
  TsxHostClass host{u"TComponent", nullptr, nullptr};
  TsxClassVariable* cls = script->AddClass(&host, String());
  // The script-side name differs from the host class name, so the result below shows which of the
  // two was used.
  cls->SetTypeName(u"TScriptComponent");
  TComponent component(nullptr);
  TsxCustomVariable& v = *script->AddVariable(u"C", u"TComponent", Variant::Null());
  EXPECT_EQ(v.GetAliasName(script.get()), u"TComponent");  // Null: no object
  // The object travels as its address in an Int64. The alias then comes from the class registered
  // for the object, while a Null value falls back to the declared type name.
  script->SetVariables(u"C", Variant(int64_t(reinterpret_cast<intptr_t>(&component))));  // the host hands it over
  EXPECT_EQ(v.GetAliasName(script.get()), u"TScriptComponent");
}

}  // namespace
