// Fuzz target for the script engine's whole pipeline: any text is compiled as a
// PascalScript program (grammar parser, intermediate code, program builder) and, when
// it compiles, run under a step limit and a small scripting stack; the intermediate
// code of what parses is also loaded into a second script object. Failures must be the
// engine's own exceptions; a crash, a leak, a runaway recursion or a run that does not
// end is a finding.
//
// A small host stands beside the library, so that scripts reach host objects the way
// hosts give them: TFuzzThing (a component with a property, a method, an event, a
// constructor and Free), MakeObj (a new thing as an object reference) and KillObj (the
// host frees the last one behind the script's back), FindObj (a thing the host keeps,
// by its address) and KillFound (the host frees that one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_ievents.h"
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/text/uVariantARC.h"

namespace {

constexpr Int64 kStepLimit = 20000;

// The host's things; the pointers to the last made and to the kept one are cleared when
// those go, whoever frees them.
class TFuzzThing;
TFuzzThing* gLast = nullptr;
TFuzzThing* gFound = nullptr;

class TFuzzThing : public TComponent {
 public:
  using TComponent::TComponent;
  ~TFuzzThing() override {
    if (gLast == this) gLast = nullptr;
    if (gFound == this) gFound = nullptr;
  }
  String Title = u"thing";
  TMethod OnClick;
};

const bool kThingPublished = [] {
  NxPublishClass<TFuzzThing>(u"TFuzzThing")
      .Method(
          u"OnClick", [](TFuzzThing& t) { return t.OnClick; }, [](TFuzzThing& t, const TMethod& m) { t.OnClick = m; });
  return true;
}();

class TFuzzNotifyEvent : public TsxCustomEvent {
 public:
  using TsxCustomEvent::TsxCustomEvent;
  void* GetMethod() override { return reinterpret_cast<void*>(&Handle); }
  static void Handle(void* AData, TObject*) { static_cast<TFuzzNotifyEvent*>(AData)->Handler()->GetValue(); }
};

const TsxEventClassInfo kNotifyEvent{u"TFuzzNotifyEvent", u"TNotifyEvent",
                                     [](TObject* AObject, TsxProcVariable* AHandler) -> TsxCustomEvent* {
                                       return new TFuzzNotifyEvent(AObject, AHandler);
                                     }};

const TsxHostClass kObjectClass{u"TObject", nullptr, nullptr};
const TsxHostClass kThingClass{u"TFuzzThing", &kObjectClass, [] { return new TFuzzThing(nullptr); }};

// The thing an instance stands for; a host checks what it is given.
TFuzzThing& Thing(TObject* AInstance) {
  auto* thing = dynamic_cast<TFuzzThing*>(AInstance);
  if (!thing) throw Exception(u"Not a thing");
  return *thing;
}

Variant AddressOf(const TObject* AObject) { return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(AObject))); }

void RegisterHost(TsxScript* AScript) {
  TsxClassVariable* object = AScript->AddClass(&kObjectClass, String());
  object->AddMethod(u"procedure Free", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                      TObject::Free(AInstance);
                      return Variant::Null();
                    }));
  TsxClassVariable* thing = AScript->AddClass(&kThingClass, u"TObject");
  thing->AddConstructor(u"constructor Create",
                        TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                          return TARCData::New(AInstance);  // the counting frees what the script made
                        }));
  thing->AddProperty(
      u"Name", u"String",
      [](TObject* AInstance, TsxClassRef, const String&) { return Variant(Thing(AInstance).Title); },
      [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
        Thing(AInstance).Title = AValue.AsString();
      });
  thing->AddMethod(u"function Describe(Prefix: String): String",
                   TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant& AParams) {
                     return Variant(VarArrayGet(AParams, {0}).AsString() + Thing(AInstance).Title);
                   }));
  thing->AddEvent(u"OnClick", &kNotifyEvent);
  AScript->AddEventClass(&kNotifyEvent);
  AScript->AddMethod(u"function MakeObj: TFuzzThing",
                     TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                       gLast = new TFuzzThing(nullptr);
                       return TARCData::New(gLast);
                     }));
  AScript->AddMethod(u"procedure KillObj", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                       delete gLast;
                       return Variant::Null();
                     }));
  AScript->AddMethod(u"function FindObj: TFuzzThing",
                     TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                       if (!gFound) gFound = new TFuzzThing(nullptr);
                       return AddressOf(gFound);
                     }));
  AScript->AddMethod(u"procedure KillFound", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                       delete gFound;
                       return Variant::Null();
                     }));
}

// Client settings with a scripting stack small enough for the fuzzing build's stack.
class TFuzzClientACe : public TNxUlvexClientACE {
 public:
  Integer ScriptingStackCount() override { return 64; }
};

bool Initialize() {
  sxILParserUnitInitialization();
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR "/PascalScript.xml"));
  if (!RootAppContext()) AppContextUnitInitialization();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxUlvexClientACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TFuzzClientACe>())));
  FreeScriptingContext();
  std::atexit([] {
    delete gFound;
    FreeScriptingContext();
    if (auto root = IntfCast<INxApplicationContextInternals>(RootAppContext()))
      root->UnregisterExtension(INxUlvexClientACe::IID, true);
    AppContextUnitFinalization();
  });
  return true;
}

std::unique_ptr<TsxScript> NewScript() {
  auto script = std::make_unique<TsxScript>();
  RegisterBasicLibrary(script.get());
  RegisterHost(script.get());
  // Used units come only from here: the fuzzer never opens files.
  script->SetOnGetUnit([](TsxScript*, const String& AName, String& AText) {
    if (AName == u"helper.pas") AText = u"function Helper(A: Integer): Integer; begin Result := A * 2; end; begin end.";
  });
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = Initialize();
  (void)initialized;
  if (size > 16 * 1024) return 0;
  String source;
  try {
    source = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    return 0;
  }
  auto script = NewScript();
  script->Lines()->SetText(source);
  TBytesStream il;
  bool compiled = false;
  try {
    GetScriptingContext()->SetStepLimit(kStepLimit);
    compiled = script->Compile(&il);
  } catch (const Exception&) {
    // Run-time errors of compile-time evaluation (constants, bounds) end the compile.
  }
  if (!compiled) return 0;
  try {
    GetScriptingContext()->SetStepLimit(kStepLimit);
    script->Execute();
  } catch (const Exception&) {
  }
  auto again = NewScript();
  try {
    il.SetPosition(0);
    GetScriptingContext()->SetStepLimit(kStepLimit);
    again->SetILCode(&il);
  } catch (const Exception&) {
  }
  GetScriptingContext()->SetStepLimit(0);
  return 0;
}
