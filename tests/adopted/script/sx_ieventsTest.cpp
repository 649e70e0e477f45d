// Event members, their observers and chains, scripting attributes and the registration
// filter, and the registration calls of the script object.
#include "adopted/script/sx_ievents.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/settings/iUlvexScriptingACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::ScriptTest;

const String kGrammarDir = Utf8ToString(NX_SCRIPT_GRAMMAR_DIR);

// A host component with one event property.
class TTestButton : public TComponent {
 public:
  using TComponent::TComponent;
  TMethod OnClick;
  void Click() {
    if (OnClick.Code) reinterpret_cast<void (*)(void*, TObject*)>(OnClick.Code)(OnClick.Data, this);
  }
};

const bool kButtonPublished = [] {
  NxPublishClass<TTestButton>(u"TTestButton")
      .Method(
          u"OnClick", [](TTestButton& b) { return b.OnClick; },
          [](TTestButton& b, const TMethod& m) { b.OnClick = m; });
  return true;
}();

std::vector<String>* gCalls = nullptr;

// The host handler installed before any script.
void HostClick(void* AData, TObject*) { gCalls->push_back(u"host"); }

// The event class of the notify signature: the script procedure runs, then the next
// event of the chain, then (in the first event) the handler from before; all of it in a
// run of the event, as the engine asks of its hosts.
class TTestNotifyEvent : public TsxCustomEvent {
 public:
  using TsxCustomEvent::TsxCustomEvent;
  void* GetMethod() override { return reinterpret_cast<void*>(&Handle); }
  static void Handle(void* AData, TObject* ASender) {
    auto* self = static_cast<TTestNotifyEvent*>(AData);
    TsxEventRun run(self);
    self->Handler()->GetValue();
    if (TsxCustomEvent* next = self->Next())
      reinterpret_cast<void (*)(void*, TObject*)>(next->GetMethod())(next, ASender);
    if (self->Original().Code)
      reinterpret_cast<void (*)(void*, TObject*)>(self->Original().Code)(self->Original().Data, ASender);
  }
};

const TsxEventClassInfo kNotifyEvent{u"TTestNotifyEvent", u"TNotifyEvent",
                                     [](TObject* AObject, TsxProcVariable* AHandler) -> TsxCustomEvent* {
                                       return new TTestNotifyEvent(AObject, AHandler);
                                     }};

class Events : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gCalls = &fCalls;
  }
  void TearDown() override {
    gCalls = nullptr;
    ScriptTest::TearDown();
  }
  std::vector<String> Click(TTestButton& AButton) {
    fCalls.clear();
    AButton.Click();
    return fCalls;
  }
  std::vector<String> fCalls;
};

TEST(ScriptingAttributes, Texts) {
  TDeprecatedSA named(TCustomProblematicSA::smtFunc, u"NewFunc", u"5.1");
  EXPECT_EQ(named.RecomendedSubstitution(), u"Odporúčaná náhrada: NewFunc.");
  EXPECT_EQ(named.Description(), u"Funkcia je zastaralá a je určená na zrušenie. Odporúčaná náhrada: NewFunc.");
  EXPECT_EQ(named.ValidFromVersion(), u"5.1");
  TMalfunctionSA none(TCustomProblematicSA::smtProp, String(), String());
  EXPECT_EQ(none.RecomendedSubstitution(), u"Odporúčaná náhrada: nie je definovaná.");
  EXPECT_EQ(none.Description(),
            u"Properta je nefunkčná a je určená na zrušenie. Odporúčaná náhrada: nie je definovaná.");
  EXPECT_EQ(TExperimentalSA().Description(),
            u"Položka je experimentálne a rozhranie môže byť v budúcej verzii zmenené.");
  EXPECT_EQ(TDeprecatedSA(u"Own text", u"", u"Other").Description(), u"Own text");
  EXPECT_EQ(TDeprecatedSA(u"Own text", u"", u"Other").RecomendedSubstitution(), u"Other");
}

// Scripting settings that hide deprecated items only.
class THideDeprecatedACe : public TInterfaced<TNxApplicationContextExtension, INxUlvexScriptingACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  bool GetHideDeprecated() override { return true; }
  bool GetHideMalfunction() override { return false; }
  bool GetHideExperimental() override { return false; }
};

Variant NoCall(TObject*, TsxClassRef, const String&, Variant&) { return Variant::Null(); }

TEST(RegistrationFilter, SettingsOfTheContextHideMarkedItems) {
  auto attributes = [](TScriptingAttribute* AAttribute) {
    TsxAttributes list;
    list.emplace_back(AAttribute);
    return list;
  };
  // Without an application context every item is registered.
  TsxScript free;
  EXPECT_NE(free.AddMethod(u"function Old: Integer", TsxCallMethodEvent(&NoCall), attributes(new TDeprecatedSA()),
                           String(), String()),
            nullptr);
  const bool madeRoot = !RootAppContext();
  if (madeRoot) AppContextUnitInitialization();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(
      INxUlvexScriptingACe::IID,
      TIntfPtr<IInterface>(static_cast<INxUlvexScriptingACe*>(NxCreate<THideDeprecatedACe>())));
  {
    TsxScript parent, script;
    parent.ConnectToAppContext(RootAppContext());
    script.SetParent(&parent);  // the context is found up the chain
    EXPECT_EQ(script.AddMethod(u"function Old: Integer", TsxCallMethodEvent(&NoCall), attributes(new TDeprecatedSA()),
                               String(), String()),
              nullptr);
    EXPECT_EQ(script.FindLocal(u"Old"), nullptr);
    TsxMethodHelper* trial = script.AddMethod(u"function Trial: Integer", TsxCallMethodEvent(&NoCall),
                                              attributes(new TExperimentalSA()), String(), String());
    ASSERT_NE(trial, nullptr);
    EXPECT_EQ(trial->AttributeCount(), 1);
    EXPECT_EQ(script.AddConst(u"OldConst", u"Integer", Variant(1), attributes(new TDeprecatedSA()), String()), nullptr);
    TsxHostClass host{u"TOldClass", nullptr, nullptr};
    TsxClassVariable* placeholder = script.AddClass(&host, String(), attributes(new TDeprecatedSA()), String(), true);
    EXPECT_NE(placeholder, nullptr);
    EXPECT_EQ(script.FindClass(u"TOldClass"), nullptr);
  }
  internals->UnregisterExtension(INxUlvexScriptingACe::IID, true);
  {
    // A connected context that cannot serve the settings: every registration through
    // the filter raises the context's error, also for an item without attributes.
    TsxScript script;
    script.ConnectToAppContext(RootAppContext());
    EXPECT_THROW(script.AddMethod(u"function Plain: Integer", TsxCallMethodEvent(&NoCall), String(), String()),
                 EApplicationContext);
    EXPECT_THROW(script.AddConst(u"Plain", u"Integer", Variant(1)), EApplicationContext);
    EXPECT_EQ(script.FindLocal(u"Plain"), nullptr);
  }
  internals = nullptr;
  if (madeRoot) AppContextUnitFinalization();
}

TEST(Registration, DuplicatesAndTheirMessages) {
  TsxScript script;
  RegisterBasicLibrary(&script);
  TsxHostClass base{u"TFoo", nullptr, nullptr}, same{u"TBar", nullptr, nullptr};
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddClass(&base, u"TFoo"); }),
            u"Skriptingová trieda TFoo je definovaná ako potomok samého seba.");
  script.AddClass(&base, String());
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddClass(&base, String()); }),
            u"Skriptingová trieda TFoo() je už zaregistrovaná.");
  EXPECT_THROW(script.AddClass(&same, u"TMissing"), EAssertionFailed);
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>(
                [&] { script.AddClass(&base, u"TFooAlias", u"", TsxAttributes(), String(), true); }),
            u"Delphi trieda TFoo je už v skriptingu zaregistrovaná a pod skriptingovým názvom TFooAlias() ju nie "
            u"je možné znova pridať.");
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>(
                [&] { script.ConnectDelphiToScriptigClass(&base, script.FindClass(u"TFoo")); }),
            u"Delphi trieda TFoo je už v skriptingu zaregistrovaná.");

  script.AddConst(u"Answer", u"Integer", Variant(42));
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityConstantError>(
                [&] { script.AddConst(u"Answer", u"Integer", Variant(1)); }),
            u"Konštanta Answer je už zaregistrovaná.");
  EXPECT_EQ(
      nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddVariable(u"Answer", u"Integer", Variant(1)); }),
      u"Globálna premenná Answer je už zaregistrovaná.");
  EXPECT_THROW(script.AddConst(u"Untyped", String(), Variant(1)), EAssertionFailed);
  EXPECT_TRUE(script.FindLocal(u"Answer")->IsReadOnly());

  script.AddEnum(u"TColorKind", u"Red, Green ,Blue");
  EXPECT_EQ(script.GetVariables(u"Red").AsInteger(), 0);
  EXPECT_EQ(script.GetVariables(u"Blue").AsInteger(), 2);
  EXPECT_EQ(script.FindLocal(u"Green")->TypeName(), u"TColorKind");
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddEnum(u"TOther", u"Yellow, Green"); }),
            u"Identifikátor Green je už zaregistrovaný a do enumeračného typu TOther ho už nie je možné pridať.");
  EXPECT_NE(script.FindLocal(u"Yellow"), nullptr);  // added before the error
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddEnum(u"TColorKind", u"X"); }),
            u"Enumeračný typ TColorKind je už zaregistrovaný.");
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddEnumSet(u"TColorKind", u"X"); }),
            u"Množina TColorKind je už zaregistrovaná.");
  script.AddType(u"Integer", fvtString);  // an existing name: nothing happens
  EXPECT_EQ(script.FindLocal(u"Integer")->Typ(), fvtInt);
}

TEST(Registration, ConstantsStayConstantAndEnumerationsFromTypeInformation) {
  TsxScript script;
  RegisterBasicLibrary(&script);
  script.AddConst(u"Greeting", u"String", Variant(String(u"hi")));
  script.AddConst(u"Letter", u"Char", Variant(String(u"a")));
  script.AddConst(u"Limit", u"Integer", Variant(String(u"12")));  // converted to the type
  for (const char16_t* name : {u"Greeting", u"Letter", u"Limit"}) {
    const Variant before = script.GetVariables(name);
    script.SetVariables(name, Variant(String(u"changed")));
    EXPECT_EQ(script.GetVariables(name).AsString(), before.AsString()) << StringToUtf8(name);
  }
  EXPECT_EQ(script.GetVariables(u"Limit").VarType(), varInteger);
  // A registered variable of a text type takes what is assigned.
  script.AddVariable(u"Caption", u"String", Variant(String(u"old")));
  script.SetVariables(u"Caption", Variant(5));
  EXPECT_EQ(script.GetVariables(u"Caption").AsString(), u"5");

  static const TTypeInfo kAlign = TTypeInfo::Enumeration(u"TAlignKind", {u"akLeft", u"akRight"});
  script.AddEnumType(&kAlign, u"Zarovnanie", {u"vľavo", u"vpravo"});
  TsxCustomVariable* type = script.FindLocal(u"TAlignKind");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Description(), u"Zarovnanie\r\nakLeft - vľavo(0)\r\nakRight - vpravo(1)\r\n");
  EXPECT_EQ(script.GetVariables(u"akRight").AsInteger(), 1);
  static const TTypeInfo kSingle = TTypeInfo::Enumeration(u"TSingle", {u"skOnly"});
  EXPECT_THROW(script.AddEnumType(&kAlign, String(), {u"one"}), EAssertionFailed);
  EXPECT_THROW(script.AddEnumType(&kSingle, String(), {u"one"}), EAssertionFailed);
}

TEST(Registration, UnregisteredTypesAreReportedUntilRegistered) {
  TsxScript script;
  RegisterBasicLibrary(&script);
  script.AddVariable(u"Later", u"TNotYet", Variant::Null());
  EXPECT_EQ(script.FindLocal(u"Later")->Typ(), fvtUnknown);
  EXPECT_EQ(nx_test::MessageOf<ETypeRegistrationError>([&] { script.CheckUnRegisteredTypes(); }),
            u"Zlyhala registrácia týchto položiek skriptovania: Later [type=TNotYet]  - chýba registrácia typu\r\n");
  script.AddType(u"TNotYet", fvtInt);
  script.CheckUnRegisteredTypes();
  EXPECT_EQ(script.FindLocal(u"Later")->Typ(), fvtInt);
}

TEST(Registration, ClearKeepsTheLibraryAndClearRTTIRemovesIt) {
  TsxScript script;
  RegisterBasicLibrary(&script);
  script.AddVariable(u"Mine", u"Integer", Variant(1));
  script.Clear();
  EXPECT_EQ(script.FindLocal(u"Mine"), nullptr);
  EXPECT_NE(script.FindLocal(u"Integer"), nullptr);
  EXPECT_NE(script.FindLocal(u"ExceptionMessage"), nullptr);
  script.ClearRTTI();
  EXPECT_EQ(script.Count(), 0);
}

}  // namespace

namespace {

// The registration rules that the other tables leave: classes under a script name, sets,
// the event-class and variable assertions, and the three lines of the final type check.
TEST(Registration, ScriptNamesSetsAssertionsAndTheTypeCheckLines) {
  TsxScript script;
  RegisterBasicLibrary(&script);
  TsxHostClass foo{u"TFoo", nullptr, nullptr}, bar{u"TBar", nullptr, nullptr}, baz{u"TBaz", nullptr, nullptr};
  // Derived from itself is refused before anything else; a taken script name names it.
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>(
                [&] { script.AddClass(&foo, u"Alias", u"tfoo", TsxAttributes(), String(), true); }),
            u"Skriptingová trieda TFoo je definovaná ako potomok samého seba.");
  TsxClassVariable* alias = script.AddClass(&foo, u"Alias", String(), TsxAttributes(), String(), true);
  EXPECT_EQ(script.FindLocal(u"Alias"), alias);
  EXPECT_EQ(alias->TypeName(), u"Alias");
  EXPECT_EQ(script.FindAliasClass(u"TFoo"), alias);
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>(
                [&] { script.AddClass(&bar, u"Alias", u"Alias", TsxAttributes(), String(), true); }),
            u"Skriptingová trieda Alias(Alias) je už zaregistrovaná.");
  EXPECT_THROW(script.AddClass(&baz, u"Other", u"TMissing", TsxAttributes(), String(), true), EAssertionFailed);

  script.AddEnumSet(u"TDays", u" Mon ,Tue");
  EXPECT_EQ(script.GetVariables(u"Tue").AsInteger(), 1);
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddEnumSet(u"TMore", u"Wed, Mon"); }),
            u"Identifikátor Mon je už zaregistrovaný a do množiny TMore ho už nie je možné pridať.");
  EXPECT_NE(script.FindLocal(u"Wed"), nullptr);
  script.AddEnum(u"TKind", u"kA, kB");
  script.AddEnumSetEx(u"TKinds", u"TKind");
  ASSERT_NE(script.FindLocal(u"TKinds"), nullptr);
  EXPECT_EQ(script.FindLocal(u"TKinds")->Typ(), fvtEnum);
  EXPECT_EQ(nx_test::MessageOf<ERegistrationDuplicityError>([&] { script.AddEnumSetEx(u"TKinds", u"TKind"); }),
            u"Množina TKinds je už zaregistrovaná.");
  script.AddEnum(u"TEmpty", String());  // no values: only the type

  // An assertion failure adds where it failed to the message.
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { script.AddVariable(u"Loose", String(), Variant(1)); }).find(
                u"Premenná \"Loose\" nemá definovaný typ. ("),
            0u);
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { script.AddConst(u"Loose", String(), Variant(1)); }).find(
                u"Konštanta \"Loose\" nemá definovaný typ. ("),
            0u);
  script.AddEventClass(&kNotifyEvent);
  EXPECT_EQ(script.FindEventClass(u"TNotifyEvent"), &kNotifyEvent);
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { script.AddEventClass(&kNotifyEvent); })
                .find(u"Skriptingová trieda TTestNotifyEvent (TNotifyEvent) je už zaregistrovaná. ("),
            0u);

  TsxMethodHelper* method = script.AddMethod(u"function Twice(A: Integer): Integer", TsxCallMethodEvent());
  EXPECT_EQ(method->Description(), u"Twice");

  // A type registered without a proper code, and one whose item cannot be found back.
  script.AddType(u"TVague", fvtUnknown);
  script.AddVariable(u"Vague", u"TVague", Variant::Null());
  script.AddVariable(u"Gone", u"TLater", Variant::Null());
  script.AddType(u"TLater", fvtInt);
  std::unique_ptr<TsxCustomVariable> gone(script.FindLocal(u"Gone"));
  script.Remove(gone.get());  // taken out, not freed
  EXPECT_EQ(nx_test::MessageOf<ETypeRegistrationError>([&] { script.CheckUnRegisteredTypes(); }),
            u"Zlyhala registrácia týchto položiek skriptovania: "
            u"Vague [type=TVague]   - typ je zaregistrovaný, ale nemá správne nastavené vlastnosti\r\n"
            u"Gone [type=TLater]   - typ je zaregistrovaný, ale nepodarilo sa spätne dohľadať položku\r\n");
}

}  // namespace

namespace {

const TsxHostClass kButtonClass{u"TTestButton", nullptr, nullptr};

// A library script that registers the button class with its event member, the
// button itself and Record; programs are its children and attach from their code.
struct TEventLibrary {
  std::unique_ptr<TsxScript> lib = std::make_unique<TsxScript>();
  TTestButton button{nullptr};
  std::vector<String> errors;
  TEventLibrary() {
    RegisterLanguageGrammarFile(u"PascalScript", kGrammarDir + u"/PascalScript.xml");
    RegisterBasicLibrary(lib.get());
    lib->AddMethod(u"procedure Record(S: String)",
                   TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant& AParams) {
                     gCalls->push_back(VarArrayGet(AParams, {0}).AsString());
                     return Variant::Null();
                   }));
    TsxClassVariable* cls = lib->AddClass(&kButtonClass, String());
    cls->AddEvent(u"OnClick", &kNotifyEvent);
    cls->AddEvent(u"Click", u"OnClick", &kNotifyEvent, TsxAttributes(), String());  // the host name differs
    cls->AddEvent(u"Caption", &kNotifyEvent);  // no event property of the host
    lib->AddObject(u"Button1", &button);
    lib->SetOnError([this](TsxScript*, const String&, const String&, const String& AMessage) {
      errors.push_back(AMessage);
    });
  }
  // The event member of the button class registered under AName.
  TsxEventHelper* Member(const String& AName) {
    return dynamic_cast<TsxEventHelper*>(lib->FindClass(u"TTestButton")->Find(AName));
  }
  // A program under the library; false when its run failed.
  std::unique_ptr<TsxScript> Program(const String& AText, bool* AOk = nullptr) {
    auto p = std::make_unique<TsxScript>();
    p->SetParent(lib.get());
    p->Lines()->SetText(AText);
    bool ok = false;
    try {
      ok = p->Run();
      EXPECT_TRUE(ok) << StringToUtf8(p->ErrorMsg());
    } catch (const Exception&) {
      ok = false;
    }
    if (AOk) *AOk = ok;
    return p;
  }
};

// The event member as scripts reach it: procedures attached and detached by their
// names, names that are no procedures, objects that are Null or no objects at all, and
// a program that goes away while its handler is installed.
TEST_F(Events, ScriptsAttachAndDetachThroughTheirCode) {
  TEventLibrary host;
  const TMethod hostHandler{reinterpret_cast<void*>(&HostClick), &host.button};
  host.button.OnClick = hostHandler;
  auto a = host.Program(u"procedure Clicked; begin Record('A'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
  auto b = host.Program(u"procedure Clicked; begin Record('B'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"A", u"B", u"host"}));
  // The member is of a text type: a script detaches with the text '0'. Another program
  // has nothing of its own to detach.
  auto detachB = host.Program(u"begin Button1.OnClick := '0'; end.");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"A", u"B", u"host"}));

  struct TCase {
    const char16_t* Text;
    const char16_t* Error;  // the start of the message the run reports
  } failing[] = {
      {u"begin Button1.OnClick := 'Missing'; end.", u"Event handler must be a procedure"},
      {u"begin Button1.OnClick := 'Record'; end.", u"Event handler must be a procedure"},
      {u"var X: Integer;\r\nbegin Button1.OnClick := 'X'; end.", u"Event handler must be a procedure"},
      {u"var B: TTestButton;\r\nprocedure P; begin end;\r\nbegin B.OnClick := 'P'; end.", u""},
      {u"var B: TTestButton; V: Variant;\r\nprocedure P; begin end;\r\nbegin V := 123456; B := V; B.OnClick := 'P'; end.",
       u""},
  };
  for (const TCase& c : failing) {
    host.errors.clear();
    bool ok = true;
    auto p = std::make_unique<TsxScript>();
    p->SetParent(host.lib.get());
    p->Lines()->SetText(c.Text);
    ASSERT_TRUE(p->Compile()) << StringToUtf8(c.Text) << " " << StringToUtf8(p->ErrorMsg());
    try {
      p->Execute();
    } catch (const Exception&) {
      ok = false;
    }
    EXPECT_FALSE(ok) << StringToUtf8(c.Text);
    ASSERT_EQ(host.errors.size(), 1u) << StringToUtf8(c.Text);
    EXPECT_EQ(host.errors[0].find(c.Error), 0u) << StringToUtf8(host.errors[0]);
  }
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"A", u"B", u"host"}));

  // A program freed while its handler is installed takes the handler with it.
  a.reset();
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"B", u"host"}));
  b.reset();
  EXPECT_EQ(host.button.OnClick, hostHandler);
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"host"}));
  // Clearing a program frees its procedures.
  auto c = host.Program(u"procedure Clicked; begin Record('C'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"C", u"host"}));
  c->Clear();
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"host"}));
}

// Programs attach in turn and make a chain; a program run again with another procedure
// replaces its handler in place; leaving ones relink the chain, and the last one restores
// the host's handler.
TEST_F(Events, ChainsOfThreeProgramsRelinkAndRestore) {
  TEventLibrary host;
  const TMethod hostHandler{reinterpret_cast<void*>(&HostClick), &host.button};
  host.button.OnClick = hostHandler;
  auto program = [&](const char16_t* AName) {
    return host.Program(String(u"procedure Clicked; begin Record('") + AName +
                        u"'); end;\r\nprocedure Other; begin Record('other'); end;\r\nvar Which: String;\r\n"
                        u"begin if Which = '' then Which := 'Clicked'; Button1.OnClick := Which; end.");
  };
  auto rerun = [&](TsxScript& AProgram, const char16_t* AWhich) {
    AProgram.SetVariables(u"Which", Variant(String(AWhich)));
    AProgram.Execute();
  };
  auto a = program(u"A"), b = program(u"B"), c = program(u"C");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"A", u"B", u"C", u"host"}));
  rerun(*a, u"Other");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"other", u"B", u"C", u"host"}));
  TsxEventHelper* member = host.Member(u"OnClick");
  ASSERT_NE(member, nullptr);
  ASSERT_EQ(member->GetObserver(&host.button, Variant())->Count(), 3);
  // The middle one goes: the first is linked to the third.
  rerun(*b, u"0");
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"other", u"C", u"host"}));
  // The first goes: the third is installed and keeps the host handler.
  rerun(*a, u"0");
  EXPECT_EQ(host.button.OnClick.Data, member->GetObserver(&host.button, Variant())->GetLastEvent());
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"C", u"host"}));
  // Detaching a program that has no handler changes nothing; the last one restores.
  rerun(*a, u"0");
  rerun(*c, u"0");
  EXPECT_EQ(host.button.OnClick, hostHandler);
  EXPECT_EQ(Click(host.button), (std::vector<String>{u"host"}));
  EXPECT_TRUE(member->ExistObserver());  // the observer stays for the object
}

// A member registered under another name than the host's event property attaches to that
// property; clearing the member restores it; a member whose host property is no event
// property fails the run and writes nothing.
TEST_F(Events, OtherNamesClearingAndPropertiesThatAreNoEvents) {
  TEventLibrary host;
  auto a = host.Program(u"procedure Clicked; begin Record('A'); end;\r\nbegin Button1.Click := 'Clicked'; end.");
  EXPECT_EQ(Click(host.button), std::vector<String>{u"A"});
  host.Member(u"Click")->ClearAllCustomEvents();
  EXPECT_EQ(host.button.OnClick, TMethod());
  EXPECT_EQ(Click(host.button), std::vector<String>{});
  bool ok = true;
  auto wrong = host.Program(u"procedure Clicked; begin Record('W'); end;\r\nbegin Button1.Caption := 'Clicked'; end.", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.button.OnClick, TMethod());
}

// The host sets a hooked event property itself (to nothing, or to a handler without
// data) while a program's handler is on it: the next program's handler is installed over
// what the host put there and passes the call on to it; when that program goes, the
// property gets the host's value back, never the freed event.
TEST_F(Events, AHandlerInstalledOverTheHostsOwnChangeGivesItBack) {
  const TMethod hostHandler{reinterpret_cast<void*>(&HostClick), nullptr};
  for (const TMethod& hostValue : {TMethod(), hostHandler}) {
    TEventLibrary host;
    auto a = host.Program(u"procedure Clicked; begin Record('A'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
    host.button.OnClick = hostValue;
    auto b = host.Program(u"procedure Clicked; begin Record('B'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
    const std::vector<String> hostCalls = hostValue.Code ? std::vector<String>{u"host"} : std::vector<String>{};
    std::vector<String> withB{u"B"};
    withB.insert(withB.end(), hostCalls.begin(), hostCalls.end());
    EXPECT_EQ(Click(host.button), withB);
    b.reset();
    EXPECT_EQ(host.button.OnClick, hostValue);
    EXPECT_EQ(Click(host.button), hostCalls);
    // The first program's handler was the first of the chain: its going restores what was
    // there before any script.
    a.reset();
    EXPECT_EQ(host.button.OnClick, TMethod());
  }
}

// Two event members of one host property (OnClick, and Click standing for it): each
// keeps its own chain, the second installed over the first. Whichever program goes
// first, the property never keeps an event that went, and with both gone it holds the
// host's handler again.
TEST_F(Events, TwoMembersOfOneHostPropertyLeaveItWhole) {
  for (bool firstGoesFirst : {true, false}) {
    TEventLibrary host;
    const TMethod hostHandler{reinterpret_cast<void*>(&HostClick), &host.button};
    host.button.OnClick = hostHandler;
    auto a = host.Program(u"procedure Clicked; begin Record('A'); end;\r\nbegin Button1.OnClick := 'Clicked'; end.");
    auto b = host.Program(u"procedure Clicked; begin Record('B'); end;\r\nbegin Button1.Click := 'Clicked'; end.");
    EXPECT_EQ(Click(host.button), (std::vector<String>{u"B", u"A", u"host"}));
    (firstGoesFirst ? a : b).reset();
    EXPECT_EQ(Click(host.button), (std::vector<String>{firstGoesFirst ? u"B" : u"A", u"host"}));
    (firstGoesFirst ? b : a).reset();
    EXPECT_EQ(host.button.OnClick, hostHandler);
    EXPECT_EQ(Click(host.button), std::vector<String>{u"host"});
  }
}

// An object destroyed while a program's handler is on it leaves its observer queued; the
// next attach drops it, and only the live object's observer is left.
TEST_F(Events, ADestroyedComponentsObserverIsDroppedLater) {
  TEventLibrary host;
  const char16_t* text = u"procedure Clicked; begin Record('A'); end;\r\nbegin Button2.OnClick := 'Clicked'; end.";
  std::unique_ptr<TsxScript> first;
  {
    TComponent owner;
    auto* button = new TTestButton(&owner);
    host.lib->AddObject(u"Button2", button);
    first = host.Program(text);
    EXPECT_TRUE(host.Member(u"OnClick")->ExistObserverForInstance(button));
  }  // the owner frees the button and with it the notifier
  TTestButton other;
  host.lib->AddObject(u"Button3", &other);
  auto second = host.Program(u"procedure Clicked; begin Record('A'); end;\r\nbegin Button3.OnClick := 'Clicked'; end.");
  EXPECT_EQ(Click(other), std::vector<String>{u"A"});
  host.Member(u"OnClick")->ClearAllCustomEvents();
  EXPECT_EQ(other.OnClick, TMethod());
}

// An object that is no component, with one event property; its host takes it back from
// the scripts (TARCData::Withdraw) when it frees it.
class TTestPlain : public TObject {
 public:
  ~TTestPlain() override {
    TARCData::Withdraw(this);
    if (gCalls) gCalls->push_back(u"freed");
  }
  void Ping() {
    if (OnPing.Code) reinterpret_cast<void (*)(void*, TObject*)>(OnPing.Code)(OnPing.Data, this);
  }
  TMethod OnPing;
};

const bool kPlainPublished = [] {
  NxPublishClass<TTestPlain>(u"TTestPlain")
      .Method(
          u"OnPing", [](TTestPlain& p) { return p.OnPing; }, [](TTestPlain& p, const TMethod& m) { p.OnPing = m; });
  return true;
}();

const TsxHostClass kPlainClass{u"TTestPlain", nullptr, nullptr};

// An object given to scripts by its address and freed by the host while a program's
// handler is on its event: its observer goes with it, and neither the program going nor
// the member clearing its handlers touches the freed object.
TEST_F(Events, AnObjectTheHostFreesTakesItsObserverWithIt) {
  TEventLibrary host;
  host.lib->AddClass(&kPlainClass, String())->AddEvent(u"OnPing", &kNotifyEvent);
  auto* plain = new TTestPlain;
  host.lib->AddObject(u"Plain1", plain);
  auto program = host.Program(u"procedure Pinged; begin Record('A'); end;\r\nbegin Plain1.OnPing := 'Pinged'; end.");
  fCalls.clear();
  plain->Ping();
  EXPECT_EQ(fCalls, std::vector<String>{u"A"});
  auto* member = dynamic_cast<TsxEventHelper*>(host.lib->FindClass(u"TTestPlain")->Find(u"OnPing"));
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(member->ExistObserverForInstance(plain));
  delete plain;
  EXPECT_FALSE(member->ExistObserverForInstance(plain));
  member->ClearAllCustomEvents();
  program.reset();
  // A new object at work: the member attaches to it as to any other.
  TTestPlain other;
  host.lib->AddObject(u"Plain2", &other);
  auto second = host.Program(u"procedure Pinged; begin Record('B'); end;\r\nbegin Plain2.OnPing := 'Pinged'; end.");
  fCalls.clear();
  other.Ping();
  EXPECT_EQ(fCalls, std::vector<String>{u"B"});
  second.reset();
  EXPECT_EQ(other.OnPing, TMethod());
}

// A handler that frees the object whose event runs it, or detaches itself: the event
// that runs it is taken out of its chain while it runs. It stays whole until its run
// ends, and the run passes the call on no further (the handler from before would be
// handed a freed sender); the next firing finds the chain as the script left it.
TEST_F(Events, AHandlerThatFreesItsSenderOrDetachesItselfEndsItsRunWhole) {
  // The library under a root, so that the procedures of a program share its key.
  TsxScript root;
  TEventLibrary host;
  host.lib->SetParent(&root);
  host.lib->AddClass(&kPlainClass, String())->AddEvent(u"OnPing", &kNotifyEvent);
  static TTestPlain* made = nullptr;
  static TTestButton* button = nullptr;
  host.lib->AddMethod(u"function MakePlain: TTestPlain",
                      TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        made = new TTestPlain;
                        return TARCData::New(made);
                      }));
  host.lib->AddMethod(u"procedure KillPlain", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        delete made;
                        made = nullptr;
                        return Variant::Null();
                      }));
  host.lib->AddMethod(u"procedure PingMade", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        made->Ping();
                        return Variant::Null();
                      }));
  host.lib->AddMethod(u"procedure KillButton", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        delete button;
                        button = nullptr;
                        return Variant::Null();
                      }));
  TComponent owner;
  button = new TTestButton(&owner);
  host.lib->AddObject(u"Button2", button);
  const TMethod hostHandler{reinterpret_cast<void*>(&HostClick), nullptr};
  auto fire = [&](TObject* AObject) {
    fCalls.clear();
    if (auto* plain = dynamic_cast<TTestPlain*>(AObject)) plain->Ping();
    else static_cast<TTestButton*>(AObject)->Click();
    return fCalls;
  };

  // Given by its address and freed by the host.
  made = new TTestPlain;
  made->OnPing = hostHandler;
  host.lib->AddObject(u"Plain1", made);
  auto byAddress = host.Program(
      u"procedure Pinged; begin Record('A'); KillPlain; Record('B'); end;\r\nbegin Plain1.OnPing := 'Pinged'; end.");
  EXPECT_EQ(fire(made), (std::vector<String>{u"A", u"freed", u"B"}));
  EXPECT_EQ(made, nullptr);
  // Held by a script's reference, its last one dropped.
  fCalls.clear();
  auto counted = host.Program(
      u"var p, none: TTestPlain;\r\nprocedure Pinged; begin Record('A'); p := none; Record('B'); end;\r\n"
      u"begin p := MakePlain; p.OnPing := 'Pinged'; PingMade; end.");
  EXPECT_EQ(fCalls, (std::vector<String>{u"A", u"freed", u"B"}));
  // A component freed by the host; the handler goes on to attach elsewhere, which drops
  // the freed component's observer with the event that runs.
  button->OnClick = hostHandler;
  auto component = host.Program(
      u"procedure Other; begin end;\r\n"
      u"procedure Clicked; begin Record('A'); KillButton; Button1.OnClick := 'Other'; Record('B'); end;\r\n"
      u"begin Button2.OnClick := 'Clicked'; end.");
  TTestButton* freed = button;
  EXPECT_EQ(fire(button), (std::vector<String>{u"A", u"B"}));
  EXPECT_EQ(button, nullptr);
  EXPECT_FALSE(host.Member(u"OnClick")->ExistObserverForInstance(freed));
  // A handler that detaches itself: the handler from before is back for the next firing.
  component.reset();
  EXPECT_EQ(host.button.OnClick, TMethod());
  host.button.OnClick = hostHandler;
  auto detach = host.Program(
      u"procedure Clicked; begin Record('A'); Button1.OnClick := '0'; Record('B'); end;\r\n"
      u"begin Button1.OnClick := 'Clicked'; end.");
  EXPECT_EQ(fire(&host.button), (std::vector<String>{u"A", u"B"}));
  EXPECT_EQ(host.button.OnClick, hostHandler);
  EXPECT_EQ(fire(&host.button), std::vector<String>{u"host"});
}

}  // namespace
