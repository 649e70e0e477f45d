// Class variables, member registration and the member helpers' host call-backs.
#include "adopted/script/sx_iinterpreter.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::NewTypedScript;
using nx_script_test::ScriptTest;
using nx_script_test::TTracked;

// TWidget adds nothing of its own; the tests need a second host class below TObject whose factory
// makes objects that answer "TWidget" as ClassName.
class TWidget : public TObject {};

// These records are constants at namespace scope because registration works with their addresses:
// a helper's ClassRef() and the class handed to a call-back are compared with &kWidgetClass. The
// last field is the factory that GetValue uses when a new instance is asked for; with nullptr
// there, that request raises EInvalidOperation.
const TsxHostClass kObjectClass{u"TObject", nullptr, [] { return new TObject; }};
const TsxHostClass kWidgetClass{u"TWidget", &kObjectClass, [] { return new TWidget; }};

// A script holds a host object as its address in an Int64, so expected values are built with the
// same conversion and compared through AsInt64.
Variant AddressOfObject(const TObject* AObject) { return Variant(int64_t(reinterpret_cast<intptr_t>(AObject))); }

// The order of the fields matters: script is initialised first because base and widget call
// AddClass on it, and TObject has to be registered before TWidget can name it as ancestor. The two
// class pointers are borrowed from the script and must not be used after script.reset().
struct TClassFixture {
  std::unique_ptr<TsxScript> script = NewTypedScript();
  TsxClassVariable* base = script->AddClass(&kObjectClass, String());
  TsxClassVariable* widget = script->AddClass(&kWidgetClass, u"TObject");
  // Handler for tests that look at registration alone: it ignores its arguments and answers 0.
  static Variant Nothing(TObject*, TsxClassRef, const String&, Variant&) { return Variant(0); }
  // The value a script reads from the variable under which the host registered the object.
  Variant Registered(const String& AName, TObject* AObject) {
    // Reading the variable back, instead of passing the pointer on, gives the value in the form a
    // script would hand to a helper as its parent value.
    script->AddObject(AName, AObject);
    return script->GetVariables(AName);
  }
};

// Methods get "()" after their name, so a property and a method that share a name stay apart in
// the expected lists. The order is that of the member list.
std::vector<String> MemberNames(TsxClassVariable* AClass) {
  std::vector<String> names;
  for (Integer i = 0; i < AClass->MembersCount(); ++i)
    names.push_back(AClass->GetMembers(i)->Name() + (dynamic_cast<TsxMethodHelper*>(AClass->GetMembers(i)) ? u"()" : u""));
  return names;
}

// Five registrations leave four members. The property Count and the method Count differ in kind,
// so both stay; "CLEAR" matches the earlier method "Clear" without regard to case, takes its place
// and lands at the end of the list, after Add, with the new spelling and description.
TEST(ClassVariables, MembersOfOneKindAreReplacedOthersCoexist) {
  TClassFixture f;
  f.widget->AddProperty(u"Count", u"Integer", [](TObject*, TsxClassRef, const String&) { return Variant(1); });
  f.widget->AddMethod(u"function Count: Integer", TsxCallMethodEvent(&TClassFixture::Nothing));
  f.widget->AddMethod(u"procedure Clear", TsxCallMethodEvent(&TClassFixture::Nothing), u"first");
  f.widget->AddMethod(u"procedure Add(S: String)", TsxCallMethodEvent(&TClassFixture::Nothing));
  f.widget->AddMethod(u"procedure CLEAR", TsxCallMethodEvent(&TClassFixture::Nothing), u"second");
  EXPECT_EQ(MemberNames(f.widget), (std::vector<String>{u"Count", u"Count()", u"Add()", u"CLEAR()"}));
  EXPECT_EQ(f.widget->GetMembers(3)->Description(), u"second");
  auto* add = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->Syntax(), u"procedure Add(S: String)");
  EXPECT_EQ(add->ClassRef(), &kWidgetClass);
  EXPECT_TRUE(add->IsReadOnly());
}

TEST(ClassVariables, FindWalksTheAncestors) {
  TClassFixture f;
  f.base->AddMethod(u"function ClassName: String", TsxCallMethodEvent(&TClassFixture::Nothing));
  // Both searches must give the same pointer: TWidget has no member ClassName, so the search
  // climbs to TObject and returns the ancestor's own helper, not a copy.
  EXPECT_EQ(f.widget->Find(u"classname"), f.base->Find(u"ClassName"));
  EXPECT_NE(f.widget->Find(u"ClassName"), nullptr);
  EXPECT_EQ(f.widget->Find(u"Nowhere"), nullptr);
  // An ancestor chain that loops ends the search instead of running forever.
  TsxHostClass loopA{u"TLoopA", nullptr, nullptr}, loopB{u"TLoopB", nullptr, nullptr};
  // (Registration refuses an ancestor that is not registered yet, so the loop is made by hand.)
  for (auto [host, ancestor] : {std::pair{&loopA, u"TLoopB"}, std::pair{&loopB, u"TLoopA"}}) {
    // The ancestor is passed as a name, which is why TLoopA can be built before TLoopB exists. The
    // search needs the program set here to turn that name into a class, and the loop closes once
    // the second variable has been added.
    auto* c = new TsxClassVariable(host, ancestor);
    c->SetProgram(f.script.get());
    f.script->Add(c->Name(), c);
  }
  // The walk goes from TLoopB to TLoopA and back to TLoopB, so it has to notice the repetition to
  // return at all. A search for a name that exists would stop early and prove nothing.
  EXPECT_EQ(f.script->FindClass(u"TLoopB")->Find(u"Nowhere"), nullptr);
}

TEST(ClassVariables, IndexedDefaultAndConstructorMembersAreBuiltAsMethods) {
  TClassFixture f;
  // An index property is turned into a function header: each type in the list gets a generated
  // name p0, p1 and so on, and the property type becomes the result. The final true makes the
  // member read-only although index members can otherwise be assigned.
  f.widget->AddIndexProperty(u"Items", u"Integer", u"String", TsxCallMethodEvent(&TClassFixture::Nothing), true);
  auto* items = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Items"));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Syntax(), u"function Items(p0: Integer): String");
  EXPECT_TRUE(items->IndexMethod());
  EXPECT_TRUE(items->IsReadOnly());
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->GetParam(0)->Name(), u"p0");
  EXPECT_EQ(items->GetParam(0)->Typ(), fvtInt);
  EXPECT_EQ(items->Typ(), fvtString);

  // Two types separated by a comma become two parameters separated by a semicolon in the syntax.
  // Without the read-only flag the helper accepts assignment, and the class also gives it out
  // through DefProperty.
  f.widget->AddDefaultProperty(u"Cells", u"Integer, String", u"Variant", TsxCallMethodEvent(&TClassFixture::Nothing));
  auto* cells = dynamic_cast<TsxMethodHelper*>(f.widget->DefProperty());
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->Syntax(), u"function Cells(p0: Integer; p1: String): Variant");
  EXPECT_FALSE(cells->IsReadOnly());
  // An empty type list is accepted; the syntax keeps its parentheses with nothing between them.
  f.widget->AddIndexProperty(u"Empty", String(), u"Integer", TsxCallMethodEvent(&TClassFixture::Nothing));
  EXPECT_EQ(dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Empty"))->Syntax(), u"function Empty(): Integer");

  // The constructor header is rewritten as a function whose result type is the word Constructor,
  // which is how Typ() comes to be fvtConstructor. The parameter keeps its type name, TComponent,
  // even though this fixture has not registered that class.
  f.widget->AddConstructor(u"constructor Create(AOwner: TComponent)", TsxCallMethodEvent(&TClassFixture::Nothing));
  auto* create = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Create"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->Syntax(), u"function Create(AOwner: TComponent): Constructor");
  EXPECT_EQ(create->Typ(), fvtConstructor);
  EXPECT_EQ(create->GetParam(0)->TypeName(), u"TComponent");
  EXPECT_EQ(create->GetParam(0)->Typ(), fvtClass);  // not registered: a class

  // A class method is found like the other members; its category "class" tells it apart.
  f.widget->AddClassMethod(u"function Make: TWidget", TsxCallMethodEvent(&TClassFixture::Nothing));
  EXPECT_EQ(dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Make"))->Category(), u"class");
}

TEST(ClassVariables, PropertiesReadOnlyUnknownTypesAndMissingTypes) {
  TClassFixture f;
  auto get = [](TObject*, TsxClassRef, const String&) { return Variant(1); };
  // Read-only follows from the missing setter: Tag is registered with a getter alone, Name below
  // with both.
  f.widget->AddProperty(u"Tag", u"Integer", get);
  auto* tag = dynamic_cast<TsxPropertyHelper*>(f.widget->Find(u"Tag"));
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->IsReadOnly());
  EXPECT_EQ(tag->Typ(), fvtInt);
  f.widget->AddProperty(u"Name", u"String", get, [](TObject*, TsxClassRef, const String&, const Variant&) {});
  EXPECT_FALSE(f.widget->Find(u"Name")->IsReadOnly());

  // An unknown type does not stop the registration. The property is added with fvtUnknown, and the
  // script records the pair of "Class.Member" and type name, so a host can list what it still has
  // to register.
  f.widget->AddProperty(u"Font", u"TFont", get);
  EXPECT_EQ(f.widget->Find(u"Font")->Typ(), fvtUnknown);
  EXPECT_EQ(f.script->UnRegisteredTypes(), (std::vector<std::pair<String, String>>{{u"TWidget.Font", u"TFont"}}));

  // The count is taken before the failing calls so the last check can show that a refused
  // registration leaves no half-built member behind. The empty type is refused for plain, extended
  // and default properties alike.
  Integer before = f.widget->MembersCount();
  String message = nx_test::MessageOf<EAssertionFailed>([&] { f.widget->AddProperty(u"Bad", String(), get); });
  EXPECT_NE(message.find(u"Premenná \"Bad\" nemá definovaný typ."), String::npos);
  EXPECT_THROW(f.widget->AddPropertyEx(u"Bad", String(), nullptr, nullptr), EAssertionFailed);
  EXPECT_THROW(f.widget->AddDefaultProperty(u"Bad", u"Integer", String(), TsxCallMethodEvent(&TClassFixture::Nothing),
                                            false, TsxAttributes(), String()),
               EAssertionFailed);
  EXPECT_EQ(f.widget->MembersCount(), before);
}

// An attribute that counts its own destruction. fFreed points to a counter in the test, which has
// to outlive every attribute made with it.
class TCountedAttribute : public TScriptingAttribute {
 public:
  TCountedAttribute(const String& AName, int* AFreed) : TScriptingAttribute(AName), fFreed(AFreed) {}
  ~TCountedAttribute() override { ++*fFreed; }
  int* fFreed;
};

TEST(ClassVariables, TheAttributeFilterRefusesDeprecatedMembers) {
  TClassFixture f;
  // The filter answers false to refuse a member. One attribute described as "Deprecated" is
  // enough; a member with an empty list passes, because the loop finds nothing to object to.
  f.script->SetAttributeFilter([](const std::vector<std::unique_ptr<TScriptingAttribute>>& AAttributes) {
    for (const auto& a : AAttributes)
      if (a->Description() == u"Deprecated") return false;
    return true;
  });
  int freed = 0;
  // Each call builds a fresh list: the attributes are held by unique_ptr, so a list is moved into
  // one registration and cannot be shared between several.
  auto attributes = [&](const char16_t* AName) {
    TsxAttributes list;
    list.push_back(std::make_unique<TCountedAttribute>(AName, &freed));
    return list;
  };
  auto get = [](TObject*, TsxClassRef, const String&) { return Variant(1); };
  f.widget->AddProperty2(u"Old", u"Integer", attributes(u"Deprecated"), get, nullptr);
  f.widget->AddMethod(u"procedure OldWay", TsxCallMethodEvent(&TClassFixture::Nothing), attributes(u"Deprecated"),
                      String());
  f.widget->AddDefaultProperty(u"OldItems", u"Integer", u"Integer", TsxCallMethodEvent(&TClassFixture::Nothing), false,
                               attributes(u"Deprecated"), String());
  f.widget->AddClassMethod(u"procedure OldMake", TsxCallMethodEvent(&TClassFixture::Nothing),
                           attributes(u"Deprecated"), String());
  EXPECT_EQ(f.widget->MembersCount(), 0);
  // Four members were refused with one attribute each, and all four attributes are already gone:
  // the registration takes ownership of the list even when it turns the member down.
  EXPECT_EQ(freed, 4);
  // A refused default property must not stay behind as the class's default either.
  EXPECT_EQ(f.widget->DefProperty(), nullptr);
  f.widget->AddProperty2(u"New", u"Integer", attributes(u"Preview"), get, nullptr);
  ASSERT_EQ(f.widget->MembersCount(), 1);
  EXPECT_EQ(f.widget->GetMembers(0)->AttributeCount(), 1);
  EXPECT_EQ(freed, 4);
  // The script is released by hand while the counter is still alive. freed is declared after f and
  // so ends before it; leaving the release to the fixture's destructor would make the attribute
  // count into a variable whose lifetime is over.
  f.script.reset();
  EXPECT_EQ(freed, 5);  // the member's attribute goes with it
}

TEST(ClassVariables, TheInstanceSlotIsReadOnce) {
  TClassFixture f;
  TWidget w;
  // Parameter 0 of a class variable is its instance slot. GetValue hands the stored address out
  // and empties the slot, so the second read gives Null and an old instance cannot be picked up by
  // a later call.
  f.widget->GetParam(0)->SetValue(AddressOfObject(&w));
  EXPECT_EQ(f.widget->GetValue().AsInt64(), AddressOfObject(&w).AsInt64());
  EXPECT_TRUE(f.widget->GetValue().IsNull());
  EXPECT_TRUE(f.widget->NewInstanceBeforeConstructor());
  // With this flag set, GetValue builds an object through the host class's factory instead of
  // reading the slot. The result is a bare address that nobody else owns here, hence the cast back
  // and the delete below.
  f.widget->SetDoNewInstance(true);
  Variant made = f.widget->GetValue();
  TObject* obj = reinterpret_cast<TObject*>(static_cast<intptr_t>(made.AsInt64()));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->ClassName(), u"TWidget");
  delete obj;
  // This host class has no factory, so the request for a new instance fails with an exception
  // instead of giving Null.
  TsxHostClass abstract{u"TAbstract", nullptr, nullptr};
  TsxClassVariable* a = f.script->AddClass(&abstract, String());
  a->SetDoNewInstance(true);
  EXPECT_THROW(a->GetValue(), EInvalidOperation);
}

// ---------------------------------------------------------------------------
// Helpers

// A library that registers the widget classes, a widget W, a widget variable Nothing that
// holds Null and the result variable Out; programs under it are compiled and run.
struct TMemberLibrary {
  // The library is created before the constructor body fills it, and it outlives the programs run
  // under it, which is why results are passed through its variable Out.
  std::unique_ptr<TsxScript> library = std::make_unique<TsxScript>();
  TsxClassVariable* widget;
  TWidget w;
  TMemberLibrary() {
    // The grammar has to be known before Run compiles Pascal text, so it is registered ahead of
    // the library contents.
    RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
    RegisterBasicLibrary(library.get());
    library->AddClass(&kObjectClass, String());
    widget = library->AddClass(&kWidgetClass, u"TObject");
    library->AddObject(u"W", &w);
    // The variable has the type TWidget but the value Null: the compiler can resolve members such
    // as Nothing.Visible, while at run time there is no object behind them.
    library->AddVariable(u"Nothing", u"TWidget", Variant::Null());
    // Out is a Variant so that a result arrives with its own type, and tests can check VarType as
    // well as the value.
    library->AddVariable(u"Out", u"Variant", Variant());
  }
  // Compiles and runs AText as a program under the library; its errors pass on.
  void Run(const String& AText) {
    // A fresh program for each run; setting the parent before compiling lets the text use the
    // library's classes and variables. The program is gone when Run returns, while Out remains in
    // the library. A failed ASSERT_TRUE leaves Run, not the calling test.
    TsxScript program;
    program.SetParent(library.get());
    program.Lines()->SetText(AText);
    ASSERT_TRUE(program.Compile()) << StringToUtf8(AText) << ": " << StringToUtf8(program.ErrorMsg());
    program.Execute();
  }
  Variant Out() const { return library->GetVariables(u"Out"); }
};

// A Boolean property reads as a Boolean, false only for 0; an object held as Null reaches
// the getter as a nil instance, with the upper-cased name and the registered class.
TEST(MemberHelpers, BooleanPropertiesAndNilInstances) {
  TMemberLibrary f;
  Variant answer;
  // A starting value that is neither nullptr nor a real object: the later check for nullptr then
  // proves that the getter ran and was given a nil instance. The pointer is compared and not
  // dereferenced.
  TObject* seen = reinterpret_cast<TObject*>(1);
  String seenName;
  TsxClassRef seenClass = nullptr;
  f.widget->AddProperty(u"Visible", u"Boolean", [&](TObject* AInstance, TsxClassRef AClass, const String& AName) {
    seen = AInstance, seenName = AName, seenClass = AClass;
    return answer;
  });
  // Each row pairs what the getter answers with the Boolean the script must see. -1 counts as
  // true, so the test is "not 0" and not "equals 1"; the string "0" is taken as a number and gives
  // false.
  const std::pair<Variant, bool> rows[] = {{Variant(1), true}, {Variant(0), false}, {Variant(-1), true},
                                           {Variant(false), false}, {Variant(String(u"0")), false}};
  for (const auto& r : rows) {
    // The getter captured answer by reference, so one registered property serves all rows.
    answer = r.first;
    f.Run(u"begin Out := Nothing.Visible; end.");
    // The type is checked apart from the value, since an Integer 1 passed through unconverted
    // would also read as true with AsBoolean.
    EXPECT_EQ(f.Out().VarType(), varBoolean) << StringToUtf8(r.first.AsString());
    EXPECT_EQ(f.Out().AsBoolean(), r.second) << StringToUtf8(r.first.AsString());
  }
  EXPECT_EQ(seen, nullptr);  // Null: a nil instance
  EXPECT_EQ(seenName, u"VISIBLE");
  EXPECT_EQ(seenClass, &kWidgetClass);
}

// Assigning a property of an object held as Null fails before the host is called; the
// object the script holds reaches the setter.
TEST(MemberHelpers, AssigningAPropertyOfNullFailsBeforeTheHost) {
  TMemberLibrary f;
  bool called = false;
  TObject* seen = nullptr;
  f.widget->AddProperty(
      u"Caption", u"String", [](TObject*, TsxClassRef, const String&) { return Variant(); },
      [&](TObject* AInstance, TsxClassRef, const String&, const Variant&) { called = true, seen = AInstance; });
  // Writing is stricter than reading: a getter is called with nil for a Null object, but here the
  // cast of Null fails first and the setter is not reached, as called shows.
  EXPECT_THROW(f.Run(u"begin Nothing.Caption := 'x'; end."), EVariantTypeCastError);
  EXPECT_FALSE(called);
  // The same setter with a registered object receives the very pointer that was passed to
  // AddObject.
  f.Run(u"begin W.Caption := 'x'; end.");
  EXPECT_EQ(seen, &f.w);
  // A read-only property ignores the assignment; a script cannot write one (the compile
  // refuses), so only the host reaches this.
  f.widget->AddProperty(u"Handle", u"Integer", [](TObject*, TsxClassRef, const String&) { return Variant(); });
  // There is nothing to compare here: the line passes by not throwing, although the helper has
  // neither a setter nor a parent value.
  f.widget->Find(u"Handle")->SetValue(Variant(1));
}

TEST_F(ScriptTest, VarParametersFlowBackThroughTheArgumentArray) {
  TClassFixture f;
  std::vector<Variant> seen;
  f.widget->AddMethod(u"function Swap(A: Integer; var B: Integer): Integer",
                      TsxCallMethodEvent([&](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
                        EXPECT_EQ(AName, u"SWAP");
                        seen = {VarArrayGet(AParams, {0}), VarArrayGet(AParams, {1})};
                        VarArrayPut(AParams, Variant(99), {1});
                        VarArrayPut(AParams, Variant(98), {0});
                        return Variant(7);
                      }));
  auto* swap = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Swap"));
  // Called from the host, a helper needs its parent value and parameters filled in before GetValue
  // makes the call; Null means a call without an instance.
  swap->SetParentValue(Variant::Null());
  swap->GetParam(0)->SetValue(Variant(1));
  swap->GetParam(1)->SetValue(Variant(2));
  EXPECT_EQ(swap->GetValue().AsInteger(), 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].AsInteger(), 1);
  EXPECT_EQ(seen[1].AsInteger(), 2);
  EXPECT_EQ(swap->GetParam(1)->Value().AsInteger(), 99);  // the var parameter
  EXPECT_EQ(swap->GetParam(0)->Value().AsInteger(), 1);   // not a var parameter
  // The argument array lets go of the arguments after the call: an object reference
  // passed in is held by the parameter alone.
  f.widget->AddMethod(u"procedure Keep(O: Variant)", TsxCallMethodEvent(&TClassFixture::Nothing));
  auto* keep = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Keep"));
  keep->SetParentValue(Variant::Null());
  TObject held;
  // held lives on the stack, so the reference gets a deleter that does nothing; the default one
  // would have to be kept away from this object.
  keep->GetParam(0)->SetValue(TARCData::New(&held, [](TObject*) {}));
  keep->GetValue();
  // One count is the parameter, the other the temporary returned by Value(). An argument array
  // that still held its element would make it 3.
  EXPECT_EQ(TARCData::RefCount(keep->GetParam(0)->Value()), 2);  // the parameter and the copy read here
  // The parameter has to let go of the reference here, because held is destroyed before the
  // fixture and its script.
  keep->GetParam(0)->SetValue(Variant());
  // Both elements are Null again; also after a failing call.
  f.widget->AddMethod(u"procedure Fail(A: Integer)",
                      TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant& AParams) -> Variant {
                        seen = {VarArrayGet(AParams, {0})};
                        throw Exception(u"host failed");
                      }));
  auto* fail = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Fail"));
  fail->SetParentValue(Variant::Null());
  fail->GetParam(0)->SetValue(Variant(5));
  // The host's exception passes through GetValue. It must not disturb the parameter, which still
  // holds 5 afterwards.
  EXPECT_THROW(fail->GetValue(), Exception);
  EXPECT_EQ(seen[0].AsInteger(), 5);
  EXPECT_EQ(fail->GetParam(0)->Value().AsInteger(), 5);
}

TEST_F(ScriptTest, IndexPropertiesCallTheHostWithGetAndSet) {
  TClassFixture f;
  std::vector<std::pair<String, std::vector<Variant>>> calls;
  // The recorder copies the arguments out during the call, because the array does not keep them
  // afterwards. The upper bound of a variant array is inclusive, hence the <= in the loop.
  auto record = [&](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
    std::vector<Variant> args;
    for (Integer i = 0; i <= VarArrayHighBound(AParams, 1); ++i) args.push_back(VarArrayGet(AParams, {i}));
    calls.emplace_back(AName, args);
    return Variant(String(u"item"));
  };
  f.widget->AddIndexProperty(u"Items", u"Integer", u"String", TsxCallMethodEvent(record));
  auto* items = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Items"));
  TWidget w;
  items->SetParentValue(f.Registered(u"W", &w));
  items->GetParam(0)->SetValue(Variant(3));
  EXPECT_EQ(items->GetValue().AsString(), u"item");
  // An assignment uses the same handler as a read. The name ends in .SET instead of .GET, and the
  // new value follows the indexes as an extra last element, so the call gets {3, "new"} where the
  // read got {3}.
  items->SetValue(Variant(String(u"new")));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, u"ITEMS.GET");
  EXPECT_EQ(calls[1].first, u"ITEMS.SET");
  ASSERT_EQ(calls[1].second.size(), 2u);
  EXPECT_EQ(calls[1].second[0].AsInteger(), 3);
  EXPECT_EQ(calls[1].second[1].AsString(), u"new");

  // The same with the handler that reads the arguments from the helper.
  std::vector<String> seen;
  // With this handler type the arguments are read from the helper. There is one index, so the
  // assigned value sits at position 1, just past the declared parameter, and index 4 with value
  // "v" is logged as "CELLS.SET:4:v".
  f.widget->AddIndexProperty(u"Cells", u"Integer", u"String",
                             TsxCallMethodNewEvent([&](TObject*, TsxClassRef, const String& AName, TsxMethodHelper* C) {
                               seen.push_back(AName + u":" + C->GetVParam(0).AsString() + u":" +
                                              C->GetVParam(1).AsString());
                               return Variant();
                             }));
  auto* cells = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Cells"));
  cells->SetParentValue(f.script->GetVariables(u"W"));
  cells->GetParam(0)->SetValue(Variant(4));
  cells->SetValue(Variant(String(u"v")));
  EXPECT_EQ(seen, std::vector<String>{u"CELLS.SET:4:v"});
  EXPECT_TRUE(cells->GetVParam(1).IsNull());  // the value is gone after the call
  // Assigning a method that is not an index method does nothing.
  f.widget->AddMethod(u"function Plain: Integer", TsxCallMethodEvent(record));
  // Plain uses the recorder too, so a call would add a third entry; the count staying at 2 shows
  // that the host was not asked.
  f.widget->Find(u"Plain")->SetValue(Variant(1));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ScriptTest, MethodsWithTheHandlerThatReadsFromTheHelper) {
  TClassFixture f;
  // By has a default, so one of the two parameters is required. The handler changes N by writing
  // it back through SetVParam: with 10 and 5 set below, N becomes 15, the same value is returned,
  // and the caller reads it from parameter 0. The default of 1 plays no part in that call.
  f.widget->AddMethod(u"function Inc(var N: Integer; By: Integer = 1): Integer",
                      TsxCallMethodNewEvent([](TObject*, TsxClassRef, const String&, TsxMethodHelper* C) {
                        C->SetVParam(0, VarBinaryOp(C->GetVParam(0), C->GetVParam(1), TVarOp::opAdd));
                        return C->GetVParam(0);
                      }));
  auto* inc = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Inc"));
  EXPECT_EQ(inc->GetNumberOfRequiredParams(), 1);
  EXPECT_EQ(inc->GetParam(1)->DefValue().AsInteger(), 1);
  auto parent = std::make_unique<TsxVariable>(u"W", fvtClass, u"TWidget");
  // The parent reference is the variable the call is made through. Its name supplies the "W" in
  // the call stack text; once it is cleared, the text begins with "Integer", the method's result
  // type, instead.
  inc->SetParentRef(parent.get());
  inc->SetParentValue(Variant::Null());
  inc->GetParam(0)->SetValue(Variant(10));
  inc->GetParam(1)->SetValue(Variant(5));
  EXPECT_EQ(inc->GetValue().AsInteger(), 15);
  EXPECT_EQ(inc->GetParam(0)->Value().AsInteger(), 15);
  EXPECT_EQ(GetScriptingContext()->LastNewType(), u"TWidget");
  EXPECT_EQ(inc->GetCallstackInfo(u"3:9"), u"W.Inc (3:9)");
  inc->SetParentRef(nullptr);
  EXPECT_EQ(inc->GetCallstackInfo(u"3:9"), u"Integer.Inc (3:9)");

  // Neither call-back: 0.
  f.widget->AddMethod(u"function Idle: Integer", TsxCallMethodEvent());
  auto* idle = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Idle"));
  // The event passed at registration was empty, and this removes the remaining call-back. The
  // result has to be an Integer 0, which the type check separates from Null or Empty.
  idle->SetOnCall(nullptr);
  idle->SetParentValue(Variant::Null());
  Variant zero = idle->GetValue();
  EXPECT_EQ(zero.VarType(), varInteger);
  EXPECT_EQ(zero.AsInteger(), 0);
}

TEST_F(ScriptTest, AMethodOfAReleasedObjectNamesTheExpression) {
  TClassFixture f;
  f.widget->AddMethod(u"procedure Show", TsxCallMethodEvent(&TClassFixture::Nothing));
  auto* show = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Show"));
  auto* component = new TComponent(nullptr);
  // The reference does not keep the component alive against a direct delete. It does notice that
  // the component has gone, so the use below ends in an exception rather than in a call on freed
  // memory.
  Variant ref = TARCData::New(component);
  delete component;  // freed by someone else
  auto parent = std::make_unique<TsxVariable>(u"Form1", fvtClass, u"TForm");
  // Unit and position of the parent variable are what the error message quotes, so they are set as
  // the compiler would have left them.
  parent->SetSourceUnit(u"Unit1");
  parent->SetSourcePos(u"5:7");
  show->SetParentRef(parent.get());
  show->SetParentValue(ref);
  String message = nx_test::MessageOf<EVariantARCUseAfterInstanceRelease>([&] { show->GetValue(); });
  // rfind with position 0 asks whether the message starts with this text. The details follow it:
  // the expression joins the parent variable's name with the method, and the type in brackets is
  // the variable's TForm, not the TWidget that owns the method.
  EXPECT_EQ(message.rfind(u"Objekt je použitý po svojom uvoľnení", 0), 0u);
  EXPECT_NE(message.find(u"\r\nunit: Unit1, pos: 5:7, expression: Form1.Show (TForm)"), String::npos);
  // A property read reports the plain error.
  f.widget->AddProperty(u"Tag", u"Integer", [](TObject*, TsxClassRef, const String&) { return Variant(1); });
  auto* tag = f.widget->Find(u"Tag");
  tag->SetParentValue(ref);
  String plain = nx_test::MessageOf<EVariantARCUseAfterInstanceRelease>([&] { tag->GetValue(); });
  EXPECT_EQ(plain.find(u"expression:"), String::npos);
  // Both helpers stay in the script, so their hold on the dead reference is dropped before the
  // test ends.
  show->SetParentValue(Variant::Null());
  tag->SetParentValue(Variant::Null());
}

TEST_F(ScriptTest, ClearingAMethodHelperReleasesItsArguments) {
  TClassFixture f;
  f.widget->AddMethod(u"procedure Take(O: TObject; N: Integer)", TsxCallMethodEvent(&TClassFixture::Nothing));
  auto* take = dynamic_cast<TsxMethodHelper*>(f.widget->Find(u"Take"));
  int freed = 0;
  auto parent = std::make_unique<TsxVariable>(u"W", fvtClass, u"TWidget");
  take->SetParentRef(parent.get());
  // The parameter is the sole holder of this object, so the log shows "rc 1" and clearing the
  // parameter destroys the object at once, raising freed to 1.
  take->SetVParam(0, TARCData::New(new TTracked(&freed)));
  take->SetVParam(1, Variant(3));
  // Clearing touches the reference-counted argument and makes it Empty; the plain integer beside
  // it keeps its 3. The position given here turns up in the log as the caller, and the method is
  // logged under its class TWidget, not under the variable W.
  take->ClearARCVariables(u"8:8");
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(take->GetVParam(0).IsEmpty());
  EXPECT_EQ(take->GetVParam(1).AsInteger(), 3);
  EXPECT_TRUE(Logged(u"clear method helper TWidget.Take (called from 8:8)"));
  EXPECT_TRUE(Logged(u"  par O: TObject, rc 1"));
}

// Arrays of one to three dimensions are indexed element by element, the indexes taken as
// integers; an array keeps its own value when another variable had it assigned; an index
// outside the bounds fails; an array of four dimensions reads Null and takes nothing.
TEST(MemberHelpers, ArrayHelpersIndexOneToThreeDimensions) {
  TMemberLibrary f;
  // The second row uses the string '3' as an index, which must reach the same element as the
  // number 3. In the third, B takes the array while the element is 'x'; A's element then becomes
  // 5, and 'x' + '5' shows that B did not follow.
  const struct {
    const char16_t* Text;
    Variant Expected;
  } rows[] = {
      {u"var A: array[0..2] of Variant;\r\nbegin A[2] := 'x'; Out := A[2]; end.", Variant(String(u"x"))},
      {u"var A: array[0..2, 1..3] of Variant; S: Variant;\r\nbegin S := '3'; A[2, 3] := 'x'; Out := A[2, S]; end.",
       Variant(String(u"x"))},
      {u"var A, B: array[0..2, 1..3] of Variant;\r\nbegin A[2, 3] := 'x'; B := A; A[2, 3] := 5; "
       u"Out := B[2, 3] + IntToStr(A[2, 3]); end.",
       Variant(String(u"x5"))},
      {u"var A: array[0..1, 0..1, 0..1] of Variant;\r\nbegin A[1, 0, 1] := 7; Out := A[1, 0, 1]; end.", Variant(7)},
  };
  for (const auto& r : rows) {
    // Out is emptied before each run so that a row cannot pass on the result of the one before it.
    f.library->SetVariables(u"Out", Variant());
    f.Run(r.Text);
    EXPECT_TRUE(VarCompareOp(f.Out(), r.Expected, TVarOp::opCmpEQ))
        << StringToUtf8(r.Text) << ": " << StringToUtf8(f.Out().AsString());
  }
  // The second dimension runs from 1 to 3, so 4 is just past its end while the first index, 2, is
  // still valid.
  EXPECT_THROW(f.Run(u"var A: array[0..2, 1..3] of Variant;\r\nbegin Out := A[2, 4]; end."), EVariantBadIndexError);
  // Out starts as 1, so finding Null afterwards proves that the read took place and gave Null, and
  // not that the assignment was skipped.
  f.library->SetVariables(u"Out", Variant(1));
  f.Run(u"var A: array[0..1, 0..1, 0..1, 0..1] of Variant;\r\nbegin A[0, 0, 0, 0] := 1; Out := A[0, 0, 0, 0]; end.");
  EXPECT_TRUE(f.Out().IsNull());

  // The open form's counts: one index required, two more optional (no script declares one).
  TsxArrayHelper open(String(), -1, fvtVariant, u"Variant");
  EXPECT_EQ(open.Count(), 3);
  EXPECT_EQ(open.GetNumberOfRequiredParams(), 1);
}

// Indexes past the 32-bit range reach no element: a script that writes to one must not
// land on the element its low 32 bits name.
TEST(MemberHelpers, IndexesPast32BitsAreOutOfBounds) {
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
  TsxScript library;
  RegisterBasicLibrary(&library);
  library.AddVariable(u"Out", u"Variant", Variant());
  // 4294967297 is 2^32 + 1, whose low 32 bits are 1; -4294967296 has low bits of 0. The scripts
  // fill exactly the element that a cut-off index would hit: with A[1] at 7, a truncated read
  // would put 7 into Out instead of failing. The two-dimensional case has a valid second index, so
  // the first must be checked by itself.
  const char16_t* texts[] = {
      u"var A: array[0..2] of Integer; begin A[1] := 7; Out := A[4294967297]; end.",
      u"var A: array[0..2] of Integer; begin A[4294967297] := 5; Out := A[1]; end.",
      u"var A: array[0..2] of Integer; begin A[0] := 7; Out := A[-4294967296]; end.",
      u"var A: array[0..2, 0..2] of Integer; begin A[1, 1] := 3; Out := A[4294967297, 1]; end.",
      u"var A: array[0..2] of Integer; begin Out := A[9223372036854775807]; end.",
  };
  // This compiles and hands the program back without running it, so that the caller can tie the
  // expected exception to Execute alone.
  auto run = [&](const char16_t* AText) {
    library.SetVariables(u"Out", Variant());
    auto program = std::make_unique<TsxScript>();
    program->SetParent(&library);
    program->Lines()->SetText(AText);
    EXPECT_TRUE(program->Compile()) << StringToUtf8(program->ErrorMsg());
    return program;
  };
  for (const char16_t* text : texts) {
    auto program = run(text);
    EXPECT_THROW(program->Execute(), EVariantBadIndexError) << StringToUtf8(text);
    // Out still being Empty shows that the script stopped at the bad index, before the assignment
    // to Out was carried out.
    EXPECT_TRUE(library.GetVariables(u"Out").IsEmpty()) << StringToUtf8(text);
  }
  // A character of a string likewise.
  const char16_t* strings[] = {
      u"var S: String; begin S := 'abc'; Out := S[4294967298]; end.",
      u"var S: String; begin S := 'abc'; S[4294967298] := 'x'; Out := S; end.",
      u"var S: String; begin S := 'abc'; Out := S[-4294967295]; end.",
  };
  // Strings count from 1: 4294967298 has the low bits of 2 and would name 'b', and -4294967295
  // those of 1 and would name 'a'. The error differs from the one for arrays: ERangeError instead
  // of EVariantBadIndexError.
  for (const char16_t* text : strings) {
    auto program = run(text);
    EXPECT_THROW(program->Execute(), ERangeError) << StringToUtf8(text);
    EXPECT_TRUE(library.GetVariables(u"Out").IsEmpty()) << StringToUtf8(text);
  }
}

// A component registered on a class is a member of its name and class that gives the
// component itself, whatever the instance; components are appended without a test.
TEST(MemberHelpers, ComponentHelpersGiveTheComponent) {
  TMemberLibrary f;
  TComponent button(nullptr);
  // The component's name becomes the member's name, so it has to be set before the registration.
  // The script's "button1" finds it in spite of the case.
  button.SetName(u"Button1");
  f.widget->AddComponent(&button);
  // The second call adds another member of the same name, where methods and properties would
  // replace the first.
  f.widget->AddComponent(&button);
  EXPECT_EQ(f.widget->MembersCount(), 2);
  f.Run(u"begin Out := W.button1; end.");
  EXPECT_EQ(f.Out().AsInt64(), AddressOfObject(&button).AsInt64());
  f.library->SetVariables(u"Out", Variant());
  // No instance is needed to read the member, so a Null object gives the component too, unlike a
  // property write, which fails on Null.
  f.Run(u"begin Out := Nothing.Button1; end.");
  EXPECT_EQ(f.Out().AsInt64(), AddressOfObject(&button).AsInt64());
}

TEST(MethodHeaders, ParsedForRegistration) {
  auto script = NewTypedScript();
  // The parser returns a new object that the caller owns, hence the unique_ptr. A and B share the
  // type Integer, but the default belongs to B alone, which leaves A required.
  std::unique_ptr<TsxCustomVariable> f(ParseMethodSignature(u"function Sum(A, B: Integer = 0): Integer", script.get()));
  EXPECT_EQ(f->Name(), u"Sum");
  EXPECT_EQ(f->Typ(), fvtInt);
  ASSERT_EQ(f->Count(), 2);
  EXPECT_FALSE(f->GetParam(0)->IsOptional());
  EXPECT_TRUE(f->GetParam(1)->IsOptional());
  EXPECT_EQ(f->GetParam(1)->DefValue().AsInteger(), 0);
  // The macro prefix of the header is kept as a flag. Inside the literal a doubled quote stands
  // for one, so the default is a'b; the sign belongs to the number in -1.5. const does not make S
  // a var parameter.
  std::unique_ptr<TsxCustomVariable> m(
      ParseMethodSignature(u"macroprocedure Log(const S: String = 'a''b'; var X: Extended = -1.5)", script.get()));
  EXPECT_TRUE(m->IsMacro());
  EXPECT_EQ(m->Typ(), fvtClass);  // a procedure's empty type name
  ASSERT_EQ(m->Count(), 2);
  EXPECT_EQ(m->GetParam(0)->DefValue().AsString(), u"a'b");
  EXPECT_FALSE(m->GetParam(0)->IsVarParam());
  EXPECT_TRUE(m->GetParam(1)->IsVarParam());
  EXPECT_DOUBLE_EQ(m->GetParam(1)->DefValue().AsDouble(), -1.5);
  // The colon after A is missing. The parser does not throw: it keeps the name it has read and
  // returns a method without parameters.
  std::unique_ptr<TsxCustomVariable> broken(ParseMethodSignature(u"function Bad(A Integer): String", script.get()));
  EXPECT_EQ(broken->Name(), u"Bad");
  EXPECT_EQ(broken->Count(), 0);
  // 2147483647 is the largest 32-bit integer and stays an Integer; one more moves the literal to
  // Int64 instead of wrapping round.
  EXPECT_EQ(LiteralToVariant(u"2147483648").VarType(), varInt64);
  EXPECT_EQ(LiteralToVariant(u"2147483647").VarType(), varInteger);
  EXPECT_TRUE(LiteralToVariant(String()).IsNull());
}

}  // namespace

namespace {

// Designed units as the widget layer makes them: each answers its root kind.
class TOrderForm : public TComponent {
 public:
  using TComponent::TComponent;
  // The answer given here is what sets a form apart from other components when it is registered.
  // TPlainHelper does not override it, and registering one adds nothing to the script.
  TComponentRootKind RootKind() const override { return TComponentRootKind::rkForm; }
};
class TAddressFrame : public TComponent {
 public:
  using TComponent::TComponent;
  TComponentRootKind RootKind() const override { return TComponentRootKind::rkFrame; }
};
// A data module needs no override of its own; descending from TDataModule is enough for it to be
// registered as a designed unit.
class TBankData : public TDataModule {
 public:
  using TDataModule::TDataModule;
};
class TPlainHelper : public TComponent {
 public:
  using TComponent::TComponent;
};

// The host's library: the designed-unit ancestors are registered first.
const TsxHostClass kComponentClass{u"TComponent", &kObjectClass, nullptr};
// The designed-unit ancestors have no factories: the tests create the units themselves, and the
// script merely needs the classes to hang the new unit classes on.
const TsxHostClass kFormClass{u"TForm", &kComponentClass, nullptr};
const TsxHostClass kDataModuleClass{u"TDataModule", &kComponentClass, nullptr};
const TsxHostClass kFrameClass{u"TFrame", &kComponentClass, nullptr};

// The base fixture has registered TObject by the time this constructor runs. TComponent follows,
// and then the three classes that name it, as an ancestor has to be registered before its
// descendants.
struct TDesignedFixture : TClassFixture {
  TDesignedFixture() {
    script->AddClass(&kComponentClass, u"TObject");
    script->AddClass(&kFormClass, u"TComponent");
    script->AddClass(&kDataModuleClass, u"TComponent");
    script->AddClass(&kFrameClass, u"TComponent");
  }
};

// With an owner, the new component is freed together with it; with nullptr, the caller has to take
// it over.
template <class T>
T* Named(TComponent* AOwner, const char16_t* AName) {
  auto* c = new T(AOwner);
  c->SetName(AName);
  return c;
}

TEST(DesignedUnits, FormsDataModulesAndFramesRegisterClassMembersAndThemselves) {
  struct Row {
    // A function rather than a finished object, so each row makes its unit inside the loop,
    // against a fixture of its own.
    std::function<TComponent*()> make;
    const char16_t* name;
    const char16_t* className;
  };
  const Row rows[] = {
      {[] { return Named<TOrderForm>(nullptr, u"OrderForm"); }, u"OrderForm", u"TOrderForm"},
      {[] { return Named<TBankData>(nullptr, u"BankData"); }, u"BankData", u"TBankData"},
      {[] { return Named<TAddressFrame>(nullptr, u"AddressFrame"); }, u"AddressFrame", u"TAddressFrame"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(String(row.className)));
    TDesignedFixture f;
    std::unique_ptr<TComponent> unit(row.make());
    // The unit owns these two, and it is this ownership that makes them members of its class, in
    // the order of creation.
    Named<TPlainHelper>(unit.get(), u"Query1");
    Named<TPlainHelper>(unit.get(), u"Source1");
    f.script->AddForm(unit.get(), u"popis");

    // One AddForm call gives two entries: the unit's class, found under its class name, and the
    // unit itself as a variable under its component name. The class is reached by both the alias
    // and the ordinary search, which must agree on one object.
    TsxClassVariable* classItem = f.script->FindAliasClass(row.className);
    ASSERT_NE(classItem, nullptr);
    EXPECT_EQ(MemberNames(classItem), (std::vector<String>{u"Query1", u"Source1"}));
    EXPECT_EQ(f.script->FindClass(row.className), classItem);
    TsxCustomVariable* object = f.script->Find(row.name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Description(), u"popis");
    EXPECT_EQ(object->Value().AsInt64(), AddressOfObject(unit.get()).AsInt64());
    // The member gives the component without a parent value having been set, and "query1" finds
    // Query1 whatever the case.
    EXPECT_EQ(classItem->Find(u"query1")->GetValue().AsInt64(), AddressOfObject(unit->Components(0)).AsInt64());
  }
}

TEST(DesignedUnits, AKnownClassIsReusedAndAPlainComponentRegistersNothing) {
  TDesignedFixture f;
  std::unique_ptr<TComponent> first(Named<TOrderForm>(nullptr, u"First"));
  std::unique_ptr<TComponent> second(Named<TOrderForm>(nullptr, u"Second"));
  Named<TPlainHelper>(second.get(), u"Grid");
  // The first form owns nothing, so its class starts without members. The second has the same
  // class: no new class variable is made, and its Grid is added to the existing one.
  f.script->AddComponent(first.get());
  TsxClassVariable* classItem = f.script->FindAliasClass(u"TOrderForm");
  f.script->AddComponent(second.get());
  EXPECT_EQ(f.script->FindAliasClass(u"TOrderForm"), classItem);
  EXPECT_EQ(MemberNames(classItem), (std::vector<String>{u"Grid"}));
  EXPECT_NE(f.script->Find(u"Second"), nullptr);

  std::unique_ptr<TComponent> plain(Named<TPlainHelper>(nullptr, u"Helper"));
  // The plain component gets a child of its own, to show that owning components does not turn it
  // into a designed unit.
  Named<TPlainHelper>(plain.get(), u"Inner");
  f.script->AddComponent(plain.get());
  EXPECT_EQ(f.script->Find(u"Helper"), nullptr);
  EXPECT_EQ(f.script->FindAliasClass(u"TPlainHelper"), nullptr);

  // Registering the same unit twice is the duplicate-variable error; the class stays.
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { f.script->AddComponent(first.get()); }),
            u"Globálna premenná First je už zaregistrovaná.");
}

}  // namespace

namespace {

// The member helpers as scripts reach them: properties, index properties, methods with
// var parameters, and objects held as Null.
TEST_F(ScriptTest, ScriptsReachHostMembers) {
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
  auto library = std::make_unique<TsxScript>();
  RegisterBasicLibrary(library.get());
  TsxClassVariable* base = library->AddClass(&kObjectClass, String());
  TsxClassVariable* widget = library->AddClass(&kWidgetClass, u"TObject");
  (void)base;
  std::vector<String> calls;
  // The log records whether the host was given an object at all, not which one.
  auto instance = [](TObject* AInstance) { return String(AInstance ? u"w" : u"nil"); };
  widget->AddProperty(
      u"Visible", u"Boolean",
      TsxGetValueEvent([&](TObject* I, TsxClassRef, const String& AName) {
        calls.push_back(AName + u".get:" + instance(I));
        return Variant(1);
      }),
      TsxSetValueEvent([&](TObject* I, TsxClassRef, const String& AName, const Variant& AValue) {
        calls.push_back(AName + u".set:" + instance(I) + u":" + AValue.AsString());
      }));
  widget->AddIndexProperty(u"Items", u"Integer", u"String",
                           TsxCallMethodEvent([&](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
                             String line = AName;
                             for (Integer i = 0; i <= VarArrayHighBound(AParams, 1); ++i)
                               line += u":" + VarArrayGet(AParams, {i}).AsString();
                             calls.push_back(line);
                             return Variant(String(u"item"));
                           }));
  widget->AddMethod(u"function Swap(A: Integer; var B: Integer): Integer",
                    TsxCallMethodEvent([&](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
                      calls.push_back(AName + u":" + VarArrayGet(AParams, {0}).AsString() + u":" +
                                      VarArrayGet(AParams, {1}).AsString());
                      // Writing element 1 is how the host hands a new value back to the script's
                      // variable B.
                      VarArrayPut(AParams, Variant(99), {1});
                      return Variant(7);
                    }));
  widget->AddProperty(u"Caption", u"String",
                      TsxGetValueEvent([&](TObject*, TsxClassRef, const String&) { return Variant(String(u"abc")); }));
  TWidget w;
  library->AddObject(u"W", &w);
  library->AddVariable(u"Out", u"Variant", Variant());
  auto run = [&](const char16_t* AText) {
    // The log is cleared for each run, so every comparison covers the calls of one program alone.
    calls.clear();
    TsxScript program;
    program.SetParent(library.get());
    program.Lines()->SetText(AText);
    EXPECT_TRUE(program.Compile()) << StringToUtf8(program.ErrorMsg());
    program.Execute();
    return library->GetVariables(u"Out").AsString();
  };
  // The getter's 1 satisfies the if, and the Boolean written afterwards reaches the setter as
  // False, after the read.
  EXPECT_EQ(run(u"begin if W.Visible then Out := 'yes'; W.Visible := False; end."), u"yes");
  EXPECT_EQ(calls, (std::vector<String>{u"VISIBLE.get:w", u"VISIBLE.set:w:False"}));
  // The assignment carries its index and value to the host as one call ("3", then "new"); the read
  // that follows passes its index alone.
  EXPECT_EQ(run(u"begin W.Items[3] := 'new'; Out := W.Items[4]; end."), u"item");
  EXPECT_EQ(calls, (std::vector<String>{u"ITEMS.SET:3:new", u"ITEMS.GET:4"}));
  // B goes in as 2 and comes back as 99, while the function result 7 travels separately: "7:99"
  // proves both ways at once.
  EXPECT_EQ(run(u"var B: Integer; R: Integer;\r\nbegin B := 2; R := W.Swap(1, B); Out := IntToStr(R) + ':' + IntToStr(B); end."),
            u"7:99");
  EXPECT_EQ(calls, (std::vector<String>{u"SWAP:1:2"}));
  // A class variable starts as 0, no object: the host sees no instance.
  EXPECT_EQ(run(u"var N: TWidget;\r\nbegin if N.Visible then Out := 'nil read'; N.Visible := True; end."),
            u"nil read");
  EXPECT_EQ(calls, (std::vector<String>{u"VISIBLE.get:nil", u"VISIBLE.set:nil:True"}));
  // The index applies to the string the getter returned, counted from 1, so 2 picks "b" from
  // "abc". Caption is an ordinary property, not an index property.
  EXPECT_EQ(run(u"begin Out := W.Caption[2]; end."), u"b");
  // 2^32 + 2 would name the same "b" if it were cut to 32 bits; a string read from a property is
  // held to the same range check as a string variable.
  EXPECT_THROW(run(u"begin Out := W.Caption[4294967298]; end."), ERangeError);
}

}  // namespace
