// Whole scripts over host objects: a script's reference to an object the host has freed,
// a number a script made up, and a control the script parented to a form must never let
// the engine touch freed or foreign memory, nor free what belongs to a parent.
#include <gtest/gtest.h>

#include "adopted/script/sx_ievents.h"
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace object_references_test {
namespace {

using nx_script_test::ScriptTest;

const String kGrammarDir = Utf8ToString(NX_SCRIPT_GRAMMAR_DIR);
const String kReleased = u"Objekt je použitý po svojom uvoľnení";

// A host component with a title and one event property.
class TThing : public TComponent {
 public:
  using TComponent::TComponent;
  String Title = u"thing";
  TMethod OnClick;
};

const bool kThingPublished = [] {
  NxPublishClass<TThing>(u"TThing").Method(
      u"OnClick", [](TThing& t) { return t.OnClick; }, [](TThing& t, const TMethod& m) { t.OnClick = m; });
  return true;
}();

class TNotifyScriptEvent : public TsxCustomEvent {
 public:
  using TsxCustomEvent::TsxCustomEvent;
  void* GetMethod() override { return reinterpret_cast<void*>(&Handle); }
  static void Handle(void* AData, TObject*) { static_cast<TNotifyScriptEvent*>(AData)->Handler()->GetValue(); }
};

const TsxEventClassInfo kNotifyEvent{u"TNotifyScriptEvent", u"TNotifyEvent",
                                     [](TObject* AObject, TsxProcVariable* AHandler) -> TsxCustomEvent* {
                                       return new TNotifyScriptEvent(AObject, AHandler);
                                     }};

// A control that tells when it is freed.
class TTrackedPanel : public nx_widgets::TWinControl {
 public:
  TTrackedPanel(bool* AFreed) : TWinControl(nullptr), fFreed(AFreed) {}
  ~TTrackedPanel() override { *fFreed = true; }

 private:
  bool* fFreed;
};

const TsxHostClass kObjectClass{u"TObject", nullptr, nullptr};
const TsxHostClass kThingClass{u"TThing", &kObjectClass, [] { return new TThing(nullptr); }};
const TsxHostClass kPanelClass{u"TPanel", &kObjectClass, nullptr};
const TsxHostClass kFormClass{u"TForm", &kObjectClass, nullptr};

Variant AddressOf(const TObject* AObject) { return Variant(int64_t(reinterpret_cast<intptr_t>(AObject))); }

// The host of these scripts: MakeThing hands out a new thing as an object reference,
// KillThing frees the last one behind the script's back; MakePanel hands out a control
// without owner, and a panel's Parent may be set to the form the host registered.
class ObjectReferences : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterLanguageGrammarFile(u"PascalScript", kGrammarDir + u"/PascalScript.xml");
    fForm = std::make_unique<nx_widgets::TForm>(nullptr);
    fForm->SetName(u"Form");
    auto* knob = new TThing(fForm.get());
    knob->SetName(u"Knob");
    knob->Title = u"knob";
    fShelf->Title = u"shelf";
    fFound->Title = u"found";
  }
  void TearDown() override {
    fScript.reset();
    fForm.reset();
    ScriptTest::TearDown();
  }
  // A new script object with the host's classes, routines and the form.
  void NewScript() {
    fScript = std::make_unique<TsxScript>();
    TsxScript& script = *fScript;
    RegisterBasicLibrary(&script);
    TsxClassVariable* object = script.AddClass(&kObjectClass, String());
    object->AddMethod(u"procedure Free", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                        TObject::Free(AInstance);
                        return Variant::Null();
                      }));
    TsxClassVariable* thing = script.AddClass(&kThingClass, u"TObject");
    thing->AddConstructor(u"constructor Create",
                          TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                            return AddressOf(AInstance);
                          }));
    thing->AddProperty(
        u"Title", u"String",
        [](TObject* AInstance, TsxClassRef, const String&) {
          return Variant(AInstance ? static_cast<TThing*>(AInstance)->Title : String(u"(nil)"));
        },
        [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
          static_cast<TThing*>(AInstance)->Title = AValue.AsString();
        });
    thing->AddMethod(u"function Describe: String",
                     TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                       return Variant(u"a thing called " + static_cast<TThing*>(AInstance)->Title);
                     }));
    thing->AddEvent(u"OnClick", &kNotifyEvent);
    script.AddEventClass(&kNotifyEvent);
    TsxClassVariable* panel = script.AddClass(&kPanelClass, u"TObject");
    script.AddClass(&kFormClass, u"TObject");
    panel->AddProperty(u"Parent", u"TForm", [](TObject*, TsxClassRef, const String&) { return Variant::Null(); },
                       [this](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
                         auto* control = static_cast<nx_widgets::TControl*>(AInstance);
                         control->SetParent(AValue.AsInt64() == AddressOf(fForm.get()).AsInt64() ? fForm.get()
                                                                                                 : nullptr);
                       });
    script.AddMethod(u"function MakeThing: TThing",
                     TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       fLast = new TThing(nullptr);
                       return TARCData::New(fLast);
                     }));
    script.AddMethod(u"procedure KillThing", TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       delete fLast;
                       fLast = nullptr;
                       return Variant::Null();
                     }));
    script.AddMethod(u"function MakePanel: TPanel",
                     TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       return TARCData::New(new TTrackedPanel(&fPanelFreed));
                     }));
    script.AddMethod(u"function PanelFreed: Boolean",
                     TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       return Variant(fPanelFreed);
                     }));
    script.AddMethod(u"function FindThing: TThing",
                     TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       return AddressOf(fFound.get());
                     }));
    script.AddMethod(u"procedure KillShelf", TsxCallMethodEvent([this](TObject*, TsxClassRef, const String&, Variant&) {
                       fShelf.reset();
                       return Variant::Null();
                     }));
    script.AddObject(u"Shelf", fShelf.get());
    script.AddComponent(fForm.get());
  }
  // Compiles and runs the program in a new script object; the class and message of the
  // error that ends it, empty when none.
  String Run(const String& ASource) {
    NewScript();
    fScript->Lines()->SetText(ASource);
    EXPECT_TRUE(fScript->Compile()) << StringToUtf8(fScript->ErrorMsg() + u" at " + fScript->ErrorPos());
    try {
      fScript->Execute();
    } catch (const Exception& e) {
      return e.ClassName() + u": " + e.Message();
    }
    return String();
  }
  static bool Contains(const String& AText, const String& APart) { return AText.find(APart) != String::npos; }

  nx_widgets::TApplication fApp;
  std::unique_ptr<TsxScript> fScript;
  std::unique_ptr<nx_widgets::TForm> fForm;
  std::unique_ptr<TThing> fShelf = std::make_unique<TThing>(nullptr);
  std::unique_ptr<TThing> fFound = std::make_unique<TThing>(nullptr);
  TThing* fLast = nullptr;
  bool fPanelFreed = false;
};

TEST_F(ObjectReferences, AControlTheScriptParentedStaysWithItsParent) {
  EXPECT_EQ(Run(u"var p: TPanel; begin p := MakePanel; p.Parent := Form; end."), u"");
  // The script's last reference went with the run; the form keeps its child.
  EXPECT_FALSE(fPanelFreed);
  ASSERT_EQ(fForm->ControlCount(), 1);
  fForm.reset();  // the parent frees it, and with it the reference's record
  fForm = std::make_unique<nx_widgets::TForm>(nullptr);
  EXPECT_TRUE(fPanelFreed);
  // A control without a parent is the script's to free.
  fPanelFreed = false;
  EXPECT_EQ(Run(u"var p: TPanel; begin p := MakePanel; end."), u"");
  EXPECT_TRUE(fPanelFreed);
}

// Every variable that holds the reference counts: the object lives while one of them
// does and goes with the last; two variables of one object compare equal.
TEST_F(ObjectReferences, TheObjectGoesWithTheLastVariableThatHoldsIt) {
  EXPECT_EQ(Run(u"var a, b, none: TPanel; s: String;\r\n"
                u"begin a := MakePanel; b := a;\r\n"
                u"if a = b then s := 'same' else s := 'other';\r\n"
                u"a := none; if PanelFreed then s := s + ' gone' else s := s + ' alive';\r\n"
                u"b := none; if PanelFreed then s := s + ' gone' else s := s + ' alive'; end."),
            u"");
  EXPECT_EQ(fScript->GetVariables(u"s").AsString(), u"same alive gone");
}

TEST_F(ObjectReferences, EventsOverAReleasedReferenceRaise) {
  const char16_t* const kScripts[] = {
      u"var b: TThing; procedure Clicked; begin end;\r\n"
      u"begin b := MakeThing; KillThing; b.OnClick := 'Clicked'; end.",
      u"var b: TThing; procedure Clicked; begin end;\r\n"
      u"begin b := MakeThing; b.OnClick := 'Clicked'; KillThing; b.OnClick := '0'; end.",
  };
  for (const char16_t* source : kScripts) {
    String error = Run(source);
    EXPECT_TRUE(Contains(error, u"EVariantARCUseAfterInstanceRelease: " + kReleased)) << StringToUtf8(error);
  }
  // No object at all: refused, nothing written.
  String error = Run(u"var b: TThing; procedure Clicked; begin end;\r\nbegin b.OnClick := 'Clicked'; end.");
  EXPECT_EQ(error.rfind(u"EPropertyError: Event property OnClick not found", 0), 0u) << StringToUtf8(error);
}

TEST_F(ObjectReferences, LateBoundMembersOverAReleasedReferenceRaise) {
  String error = Run(u"var v: Variant; s: String; begin v := MakeThing; KillThing; s := v.Title; end.");
  EXPECT_TRUE(Contains(error, u"EVariantARCUseAfterInstanceRelease: " + kReleased)) << StringToUtf8(error);
}

TEST_F(ObjectReferences, AForgedAddressIsNoObject) {
  String error =
      Run(u"var i: Int64; v: Variant; s: String; begin i := 4000000000; i := i * 16 + 8; v := i; s := v.Title; end.");
  EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(error);
}

// Every road from a value to an object refuses a number that no object was handed out
// under: made up by the script, the address of an object the host never gave, or of one
// freed since it was given.
TEST_F(ObjectReferences, EveryRoadRefusesANumberThatIsNoObject) {
  const String kForged = u"var i: Int64; v: Variant; t: TThing; s: String;\r\n"
                         u"procedure Clicked; begin end;\r\n"
                         u"begin i := 4000000000; i := i * 16 + 8; v := i; t := v;\r\n";
  const char16_t* const kRoads[] = {
      u"s := v.Title;",                      // a late-bound member
      u"s := t.Title;",                      // a property read
      u"t.Title := 'x';",                    // a property write
      u"s := t.Describe;",                   // a method call
      u"if t is TThing then s := 'yes';",    // the is operator
      u"s := TThing(t).Title;",              // a type cast
      u"t.OnClick := 'Clicked';",            // an event attached
  };
  String error;
  for (const char16_t* road : kRoads) {
    error = Run(kForged + road + u" end.");
    EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(road + (u" -> " + error));
  }
  // Nor is a number of another type, taken as an object by the late binding.
  error = Run(u"var v: Variant; s: String; begin v := 12345; s := v.Title; end.");
  EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(error);
  // The address of a live object the host never handed to scripts is no object either.
  const int64_t unknown = AddressOf(fFound.get()).AsInt64();
  error = Run(u"var i: Int64; v: Variant; s: String; begin i := " + IntToStr(unknown) +
                     u"; v := i; s := v.Title; end.");
  EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(error);
}

// The roads on which the engine or the host hands objects to scripts by address still
// give the objects, and an object freed since is refused.
TEST_F(ObjectReferences, ObjectsHandedOutByAddressAreFollowedWhileTheyLive) {
  const std::pair<const char16_t*, const char16_t*> kRoads[] = {
      {u"s := Shelf.Title;", u"shelf"},                               // registered with AddObject
      {u"s := Form.Knob.Title;", u"knob"},                            // a component of a registered form
      {u"s := FindThing.Title;", u"found"},                           // a host method's object result
      {u"v := FindThing; s := v.Title;", u"found"},                   // the same, bound late
      {u"t := TThing.Create; s := t.Describe; t.Free;", u"a thing called thing"},  // made by the engine
      {u"s := t.Title;", u"(nil)"},                                   // nil stays nil
  };
  for (const auto& road : kRoads) {
    String source = String(u"var t: TThing; v: Variant; s: String; begin ") + road.first + u" end.";
    EXPECT_EQ(Run(source), u"") << StringToUtf8(road.first);
    EXPECT_EQ(fScript->GetVariables(u"s").AsString(), road.second) << StringToUtf8(road.first);
  }
  // Freed since it was handed out: refused, never followed.
  String error = Run(u"var t: TThing; s: String; begin t := TThing.Create; t.Free; s := t.Title; end.");
  EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(error);
  error = Run(u"var s: String; begin KillShelf; s := Shelf.Title; end.");
  EXPECT_EQ(error.rfind(u"EInvalidCast: Invalid class typecast", 0), 0u) << StringToUtf8(error);
}

}  // namespace
}  // namespace object_references_test
