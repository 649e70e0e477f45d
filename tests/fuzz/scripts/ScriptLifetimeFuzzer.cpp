// Structure-aware fuzz target for the lives of host objects as scripts meet them. The
// fuzzer's bytes are not script text: they are read as choices, first of a program of
// host operations over a small world, then, where an operation needs one, of a script
// written from a small grammar, so that every input is a program that compiles and runs.
//
// The world: a library script that registers the host's classes and routines (under a
// root script for inputs of an even length), up to three programs under it, and the
// host's objects. TThing is a component with a title, a default property, an object
// property (Buddy), a method, two events and Free; TPlain is an object that is no
// component, with a title, a default property and an event.
// Objects are kept by the host (registered as globals or handed out by address), owned
// by a host component, or made for the scripts as object references (which the counting
// frees).
//
// Host operations: compile and run a program, run it again, reload it (the same text
// again, a new text, its intermediate code into a new script object, or a compile over
// the old items), free it, fire a host object's event, free a host object behind the
// scripts' backs, free the owner with what it owns, register members again (the default
// property, a method, a property, an event member), take every script handler off an
// event, set an event property itself (to nothing or to its own handler), call a script
// procedure and evaluate an expression from the host, and start a new library. Scripts
// make objects, keep them in variables of every kind, attach and detach handlers, read
// and write properties, object properties and default properties, fire events and free
// objects themselves or through the host, and raise inside handlers.
//
// A script error that reaches the host as the engine's exception (class Exception) is
// fine. A sanitizer report, a crash, a run past the step limit, any other exception,
// or an object made for the scripts still alive when the scripts are gone, is a finding.
//
// NX_FUZZ_TRACE=1 prints the operations and the scripts of each input, so that a finding
// can be written down as a test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_ievents.h"
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/zud/text/uVariantARC.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Steps of one piece of host work: the scripts are short, and a run that reaches the
// limit (a handler firing itself, routines calling each other) costs seconds under the
// sanitizers.
constexpr Int64 kStepLimit = 2000;
constexpr int kPrograms = 3;
constexpr int kMaxOperations = 48;
constexpr int kMaxRegistrations = 12;
// Compiling is the costly part of an input (the grammar-driven parser): a few a input.
constexpr int kMaxCompiles = 4;

const bool kTrace = [] {
  const char* t = std::getenv("NX_FUZZ_TRACE");
  return t && *t && *t != '0';
}();

void Trace(const std::string& ALine) {
  if (kTrace) std::fprintf(stderr, "%s\n", ALine.c_str());
}

// The choices of one input; past its end every choice is the first.
class TChoices {
 public:
  TChoices(const uint8_t* AData, size_t ASize) : fData(AData), fSize(ASize) {}
  bool More() const { return fPos < fSize; }
  unsigned Pick(unsigned ACount) { return More() ? fData[fPos++] % ACount : 0; }
  bool Chance(unsigned AOutOf) { return Pick(AOutOf) == 0; }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
};

// ---------------------------------------------------------------------------
// The host's objects

// Every host object alive, in the order made; each leaves the list when it is freed,
// whoever frees it.
std::vector<TObject*>& Live() {
  static std::vector<TObject*> live;
  return live;
}
void Forget(TObject* AObject) { std::erase(Live(), AObject); }

void CallMethod(const TMethod& AMethod, TObject* ASender) {
  if (AMethod.Code) reinterpret_cast<void (*)(void*, TObject*)>(AMethod.Code)(AMethod.Data, ASender);
}

class TThing : public TComponent {
 public:
  explicit TThing(TComponent* AOwner) : TComponent(AOwner) { Live().push_back(this); }
  ~TThing() override;
  static TThing* NewKept() {
    auto* thing = new TThing(nullptr);
    thing->Kept = true;
    return thing;
  }
  // The events as a host fires them: the handler installed now, with this as the sender.
  void Click() { CallMethod(OnClick, this); }
  void Change() { CallMethod(OnChange, this); }
  TThing* Buddy() const { return fBuddy; }
  void SetBuddy(TThing* AValue) {
    if (fBuddy) fBuddy->RemoveFreeNotification(this);
    fBuddy = AValue;
    if (fBuddy) fBuddy->FreeNotification(this);
  }

  String Title = u"thing";
  TMethod OnClick;
  TMethod OnChange;
  bool Kept = false;     // the host's own: handed to scripts by address
  bool Counted = false;  // made for the scripts as an object reference

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == TOperation::opRemove && AComponent == fBuddy) fBuddy = nullptr;
  }

 private:
  TThing* fBuddy = nullptr;
};

class TPlain : public TObject {
 public:
  TPlain() { Live().push_back(this); }
  static TPlain* NewKept() {
    auto* plain = new TPlain;
    plain->Kept = true;
    return plain;
  }
  // An object that is no component is forgotten by the scripts' table of handed-out
  // objects when it goes.
  ~TPlain() override {
    TARCData::Withdraw(this);
    Forget(this);
  }
  void Ping() { CallMethod(OnPing, this); }

  String Title = u"plain";
  TMethod OnPing;
  int64_t Cells[4] = {};
  bool Kept = false;
  bool Counted = false;  // made for the scripts as an object reference: only the counting frees it
};

const bool kPublished = [] {
  NxPublishClass<TThing>(u"TThing")
      .Method(
          u"OnClick", [](TThing& t) { return t.OnClick; }, [](TThing& t, const TMethod& m) { t.OnClick = m; })
      .Method(
          u"OnChange", [](TThing& t) { return t.OnChange; }, [](TThing& t, const TMethod& m) { t.OnChange = m; });
  NxPublishClass<TPlain>(u"TPlain").Method(
      u"OnPing", [](TPlain& p) { return p.OnPing; }, [](TPlain& p, const TMethod& m) { p.OnPing = m; });
  return true;
}();

// The notify event of both classes: the script procedure runs, then the next event of the
// chain, then (in the first event) the handler installed before the scripts.
class TNotifyScriptEvent : public TsxCustomEvent {
 public:
  using TsxCustomEvent::TsxCustomEvent;
  void* GetMethod() override { return reinterpret_cast<void*>(&Handle); }
  static void Handle(void* AData, TObject* ASender) {
    auto* self = static_cast<TNotifyScriptEvent*>(AData);
    TsxEventRun run(self);
    self->Handler()->GetValue();
    if (TsxCustomEvent* next = self->Next()) CallMethod(TMethod{next->GetMethod(), next}, ASender);
    CallMethod(self->Original(), ASender);
  }
};

const TsxEventClassInfo kNotifyEvent{u"TNotifyScriptEvent", u"TNotifyEvent",
                                     [](TObject* AObject, TsxProcVariable* AHandler) -> TsxCustomEvent* {
                                       return new TNotifyScriptEvent(AObject, AHandler);
                                     }};

// The component that owns the things made owned.
std::unique_ptr<TComponent>& Owner() {
  static std::unique_ptr<TComponent> owner;
  return owner;
}
TThing* gLastMade = nullptr;

TThing::~TThing() {
  if (gLastMade == this) gLastMade = nullptr;
  Forget(this);
}

// The host's own handler, installed on the first kept thing before any script.
void HostClick(void*, TObject*) {}

const TsxHostClass kObjectClass{u"TObject", nullptr, nullptr};
const TsxHostClass kThingClass{u"TThing", &kObjectClass, [] { return new TThing(nullptr); }};
const TsxHostClass kPlainClass{u"TPlain", &kObjectClass, [] { return new TPlain; }};

Variant AddressOf(const TObject* AObject) { return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(AObject))); }

Variant Argument(Variant& AParams, Integer AIndex) { return VarArrayGet(AParams, {AIndex}); }

TThing& ThingOf(TObject* AInstance) {
  auto* thing = dynamic_cast<TThing*>(AInstance);
  if (!thing) throw Exception(u"Not a thing");
  return *thing;
}
TPlain& PlainOf(TObject* AInstance) {
  auto* plain = dynamic_cast<TPlain*>(AInstance);
  if (!plain) throw Exception(u"Not a plain object");
  return *plain;
}

// Whether the host may free the object: any component (the scripts' references to it
// hear of it), and an object that is no component unless the counting owns it.
bool HostMayFree(TObject* AObject) {
  auto* plain = dynamic_cast<TPlain*>(AObject);
  return !plain || !plain->Counted;
}

// The host's kept object of the kind, the AIndex-th one; a new one when there is none.
template <class T>
T* Kept(int64_t AIndex) {
  std::vector<T*> kept;
  for (TObject* o : Live())
    if (auto* t = dynamic_cast<T*>(o); t && t->Kept) kept.push_back(t);
  if (kept.empty()) return T::NewKept();
  return kept[static_cast<size_t>((AIndex % static_cast<int64_t>(kept.size()) + kept.size()) % kept.size())];
}

Variant Made(TThing* AThing) {
  AThing->Counted = true;
  return TARCData::New(AThing);
}

void RegisterThing(TsxScript* ALibrary) {
  TsxClassVariable* thing = ALibrary->AddClass(&kThingClass, u"TObject");
  thing->AddConstructor(u"constructor Create",
                        TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                          return Made(&ThingOf(AInstance));
                        }));
  thing->AddConstructor(u"constructor CreateOwned",
                        TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                          Owner()->InsertComponent(&ThingOf(AInstance));
                          return Made(&ThingOf(AInstance));
                        }));
  thing->AddMethod(u"procedure Free", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                     TObject::Free(&ThingOf(AInstance));
                     return Variant::Null();
                   }));
  thing->AddProperty(
      u"Title", u"String", [](TObject* AInstance, TsxClassRef, const String&) { return Variant(ThingOf(AInstance).Title); },
      [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
        ThingOf(AInstance).Title = AValue.AsString();
      });
  thing->AddProperty(
      u"Buddy", u"TThing",
      [](TObject* AInstance, TsxClassRef, const String&) { return AddressOf(ThingOf(AInstance).Buddy()); },
      [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
        TObject* buddy = AValue.IsNull() ? nullptr : TARCData::ObjectOfValue(AValue);
        ThingOf(AInstance).SetBuddy(buddy ? &ThingOf(buddy) : nullptr);
      });
  thing->AddDefaultProperty(u"Items", u"Integer", u"String",
                            TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String& AName, Variant& AParams) {
                              TThing& t = ThingOf(AInstance);
                              if (AName.ends_with(u".SET")) t.Title = Argument(AParams, 1).AsString();
                              return Variant(t.Title + Argument(AParams, 0).AsString());
                            }));
  thing->AddMethod(u"function Describe(Prefix: String): String",
                   TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant& AParams) {
                     return Variant(Argument(AParams, 0).AsString() + ThingOf(AInstance).Title);
                   }));
  thing->AddMethod(u"procedure Fire", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                     ThingOf(AInstance).Click();
                     return Variant::Null();
                   }));
  thing->AddMethod(u"procedure Change", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                     ThingOf(AInstance).Change();
                     return Variant::Null();
                   }));
  thing->AddEvent(u"OnClick", &kNotifyEvent);
  thing->AddEvent(u"OnChange", &kNotifyEvent);
  thing->AddEvent(u"Clicked", u"OnClick", &kNotifyEvent, TsxAttributes(), String());
}

void RegisterPlain(TsxScript* ALibrary) {
  TsxClassVariable* plain = ALibrary->AddClass(&kPlainClass, u"TObject");
  plain->AddConstructor(u"constructor Create",
                        TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                          return AddressOf(&PlainOf(AInstance));  // the host keeps it
                        }));
  plain->AddProperty(
      u"Title", u"String", [](TObject* AInstance, TsxClassRef, const String&) { return Variant(PlainOf(AInstance).Title); },
      [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
        PlainOf(AInstance).Title = AValue.AsString();
      });
  plain->AddDefaultProperty(u"Cells", u"Integer", u"Integer",
                            TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String& AName, Variant& AParams) {
                              int64_t& cell = PlainOf(AInstance).Cells[Argument(AParams, 0).AsInt64() & 3];
                              if (AName.ends_with(u".SET")) cell = Argument(AParams, 1).AsInt64();
                              return Variant(cell);
                            }));
  plain->AddMethod(u"procedure Ping", TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant&) {
                     PlainOf(AInstance).Ping();
                     return Variant::Null();
                   }));
  plain->AddEvent(u"OnPing", &kNotifyEvent);
}

// The host's routines: objects made for the scripts, the host's kept ones by address,
// and the host freeing and firing what a script names.
void RegisterRoutines(TsxScript* ALibrary) {
  ALibrary->AddMethod(u"function MakeThing: TThing", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        gLastMade = new TThing(nullptr);
                        return Made(gLastMade);
                      }));
  ALibrary->AddMethod(u"function MakeOwned: TThing", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        gLastMade = new TThing(Owner().get());
                        return Made(gLastMade);
                      }));
  ALibrary->AddMethod(u"function MakePlain: TPlain", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        auto* plain = new TPlain;
                        plain->Counted = true;
                        return TARCData::New(plain);
                      }));
  ALibrary->AddMethod(u"function FindThing(K: Integer): TThing",
                      TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant& AParams) {
                        return AddressOf(Kept<TThing>(Argument(AParams, 0).AsInt64()));
                      }));
  ALibrary->AddMethod(u"function FindPlain(K: Integer): TPlain",
                      TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant& AParams) {
                        return AddressOf(Kept<TPlain>(Argument(AParams, 0).AsInt64()));
                      }));
  ALibrary->AddMethod(u"procedure KillLast", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        delete gLastMade;
                        return Variant::Null();
                      }));
  ALibrary->AddMethod(u"procedure KillOwner", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) {
                        Owner() = std::make_unique<TComponent>(nullptr);
                        return Variant::Null();
                      }));
  ALibrary->AddMethod(u"procedure Kill(X: TObject)",
                      TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant& AParams) {
                        TObject* object = TARCData::ObjectOfValue(Argument(AParams, 0));
                        if (!object || !HostMayFree(object)) throw Exception(u"Not the host's to free");
                        delete object;
                        return Variant::Null();
                      }));
  ALibrary->AddMethod(u"procedure Click(X: TObject)",
                      TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant& AParams) {
                        TObject* object = TARCData::ObjectOfValue(Argument(AParams, 0));
                        if (auto* thing = dynamic_cast<TThing*>(object)) thing->Click();
                        else if (auto* plain = dynamic_cast<TPlain*>(object)) plain->Ping();
                        return Variant::Null();
                      }));
}

std::unique_ptr<TsxScript> NewLibrary() {
  auto library = std::make_unique<TsxScript>();
  RegisterBasicLibrary(library.get());
  library->AddClass(&kObjectClass, String());
  RegisterThing(library.get());
  RegisterPlain(library.get());
  library->AddEventClass(&kNotifyEvent);
  RegisterRoutines(library.get());
  library->AddObject(u"Thing1", Kept<TThing>(0));
  library->AddObject(u"Plain1", Kept<TPlain>(0));
  return library;
}

// ---------------------------------------------------------------------------
// The script grammar

// The object variables a statement may use where it stands.
struct TScope {
  std::vector<const char16_t*> Things;      // of the class TThing, read
  std::vector<const char16_t*> Assignable;  // of the class TThing, assigned to
  bool InProcedure = false;
};

// Writes programs over the library's classes and routines: the same variables and
// routines in every program, their statements chosen.
class TScriptWriter {
 public:
  explicit TScriptWriter(TChoices& AChoices) : fChoices(AChoices) {}

  String Program() {
    String text = u"var a, b, none: TThing; p, q: TPlain; o: TObject; v: Variant; s: String; i, n: Integer;\r\n";
    const TScope local{{u"a", u"b", u"none", u"l"}, {u"a", u"b", u"l"}, true};
    for (const char16_t* name : {u"H0", u"H1", u"H2"})
      text += String(u"procedure ") + name + u"; var l: TThing; begin " + Block(local, 4) + u" end;\r\n";
    text += u"function F0(x: TThing): String; begin " + Block({{u"a", u"b", u"x"}, {u"a", u"b"}, true}, 2) +
            u" Result := x.Title; end;\r\n";
    text += u"procedure V0(var x: TThing); begin " + Block({{u"a", u"b", u"x"}, {u"a", u"b", u"x"}, true}, 2) +
            u" end;\r\n";
    text += u"begin " + Block({{u"a", u"b", u"none"}, {u"a", u"b"}, false}, 8) + u" end.\r\n";
    return text;
  }

  String Expression() {
    const char16_t* const kExpressions[] = {u"a.Title", u"Thing1.Title", u"a[1]", u"F0(a)", u"p.Title",
                                            u"v.Title", u"a.Buddy.Title", u"MakeThing.Title", u"p[2]"};
    return kExpressions[fChoices.Pick(std::size(kExpressions))];
  }

 private:
  // Statements, each followed by a semicolon; some guarded, so that one error does not end
  // the run.
  String Block(const TScope& AScope, unsigned AMax) {
    String text;
    for (unsigned n = fChoices.Pick(AMax + 1); n > 0; --n) {
      if (fChoices.Pick(2)) text += u"try " + Statement(AScope, 0) + u" except s := ExceptionMessage end; ";
      else text += Statement(AScope, 0) + u"; ";
    }
    return text;
  }

  String OneOf(const std::vector<const char16_t*>& AItems) {
    return AItems[fChoices.Pick(static_cast<unsigned>(AItems.size()))];
  }
  String Thing(const TScope& AScope) {
    switch (fChoices.Pick(8)) {
      case 0: return u"Thing1";
      case 1: return u"TThing(v)";
      case 2: return u"TThing(o)";
      case 3: return u"a.Buddy";
      case 4: return u"FindThing(" + Small() + u")";
      default: return OneOf(AScope.Things);
    }
  }
  String Plain() {
    if (fChoices.Chance(6)) return u"FindPlain(" + Small() + u")";
    return OneOf({u"p", u"q", u"p", u"Plain1", u"TPlain(v)", u"TPlain(o)"});
  }
  String Object(const TScope& AScope) { return fChoices.Pick(2) ? Thing(AScope) : Plain(); }
  String NewThing() { return OneOf({u"MakeThing", u"MakeOwned", u"TThing.Create", u"TThing.CreateOwned"}); }
  String NewPlain() { return fChoices.Pick(2) ? u"MakePlain" : u"TPlain.Create"; }
  String Small() { return IntToStr(static_cast<Integer>(fChoices.Pick(4))); }
  String Handler() { return OneOf({u"'H0'", u"'H1'", u"'H2'", u"'0'", u"'F0'", u"'0'"}); }

  // One statement, without its semicolon.
  String Statement(const TScope& AScope, int ADepth) {
    auto inner = [&] { return Statement(AScope, ADepth + 1); };
    // Kinds 0 to 32 are simple, 33 to 39 compound (not past a depth of two); eight more
    // choices weigh the event statements (17 to 23) up.
    const unsigned simple = ADepth < 2 ? 40 : 33;
    unsigned kind = fChoices.Pick(simple + 8);
    if (kind >= simple) kind = 17 + (kind - simple) % 7;
    switch (kind) {
      // Objects into variables of every kind.
      case 0: return OneOf(AScope.Assignable) + u" := " + NewThing();
      case 1: return OneOf(AScope.Assignable) + u" := " + Thing(AScope);
      case 2: return OneOf({u"p := ", u"q := "}) + (fChoices.Pick(2) ? NewPlain() : Plain());
      case 3: return u"v := " + Object(AScope);
      case 4: return u"o := " + Object(AScope);
      case 5: return u"v := " + NewThing();
      case 6: return OneOf(AScope.Assignable) + u" := none";
      // Properties, object properties and default properties.
      case 7: return u"s := " + Thing(AScope) + u".Title";
      case 8: return Thing(AScope) + u".Title := 's" + Small() + u"'";
      case 9: return u"s := " + Thing(AScope) + u"[" + Small() + u"]";
      case 10: return Thing(AScope) + u"[" + Small() + u"] := 'd" + Small() + u"'";
      case 11: return u"s := " + Thing(AScope) + u".Describe('x')";
      case 12: return Thing(AScope) + u".Buddy := " + Thing(AScope);
      case 13: return u"s := v.Title";
      case 14: return u"s := " + Plain() + u".Title";
      case 15: return u"n := " + Plain() + u"[" + Small() + u"]";
      case 16: return Plain() + u"[" + Small() + u"] := " + Small();
      // Events attached and detached, fired by the script and through the host.
      case 17: return Thing(AScope) + u".OnClick := " + Handler();
      case 18: return Thing(AScope) + OneOf({u".OnChange := ", u".Clicked := "}) + Handler();
      case 19: return Plain() + u".OnPing := " + Handler();
      case 20: return u"v.OnClick := " + Handler();
      case 21: return Thing(AScope) + OneOf({u".Fire", u".Change"});
      case 22: return Plain() + u".Ping";
      case 23: return u"Click(" + Object(AScope) + u")";
      // Objects freed by the script and by the host.
      case 24: return Thing(AScope) + u".Free";
      case 25: return OneOf({u"KillLast", u"KillOwner"});
      case 26: return u"Kill(" + Object(AScope) + u")";
      // Errors, calls and the scripts' own routines.
      case 27: return u"RaiseException('boom')";
      case 28: return OneOf({u"H0", u"H1", u"H2"});
      case 29: return u"s := F0(" + Thing(AScope) + u")";
      case 30: return u"V0(" + OneOf(AScope.Assignable) + u")";
      case 31: return u"with " + Thing(AScope) + OneOf({u" do Title := 'w'", u" do Fire"});
      case 32: return AScope.InProcedure && fChoices.Pick(2) ? u"exit" : u"s := ExceptionMessage";
      // Compound statements.
      case 33:
      case 34: return u"try " + inner() + u"; " + inner() + u" except s := ExceptionMessage; " + inner() + u" end";
      case 35: return u"try " + inner() + u" finally " + inner() + u" end";
      case 36: return u"if " + Thing(AScope) + u" is TThing then " + inner();
      case 37: return u"if " + OneOf(AScope.Things) + u" = " + Thing(AScope) + u" then " + inner() + u" else " + inner();
      case 38: return u"for i := 1 to 2 do " + inner();
      default: return u"begin " + inner() + u"; " + inner() + u" end";
    }
  }

  TChoices& fChoices;
};

// ---------------------------------------------------------------------------
// The world of one input and the host's operations on it

class TWorld {
 public:
  // With AUnderRoot the library has a root script above it, as in a host whose libraries
  // share one: the procedures of a program then hook events under the program's key;
  // without one each procedure hooks under its own.
  TWorld(TChoices& AChoices, bool AUnderRoot) : fChoices(AChoices), fWriter(AChoices), fUnderRoot(AUnderRoot) {
    Owner() = std::make_unique<TComponent>(nullptr);
    Kept<TThing>(0)->OnClick = TMethod{reinterpret_cast<void*>(&HostClick), nullptr};
    fLibrary = NewLibrary();
  }
  // Programs first, then the library, the owner with what it owns, and the host's own
  // objects. What was made for the scripts went with the scripts' last references.
  ~TWorld() {
    FireAll();
    for (TProgram& p : fPrograms) FreeProgram(p);
    // With the programs gone no script handler is left: every event property holds what
    // the host put there.
    for (TObject* o : Live()) {
      auto hostOnly = [](const TMethod& AMethod) {
        return !AMethod.Code || AMethod.Code == reinterpret_cast<void*>(&HostClick);
      };
      auto* thing = dynamic_cast<TThing*>(o);
      auto* plain = dynamic_cast<TPlain*>(o);
      const bool hostOnlyLeft = thing ? hostOnly(thing->OnClick) && hostOnly(thing->OnChange)
                                      : !plain || hostOnly(plain->OnPing);
      nx_fuzz::Check(hostOnlyLeft, "a script's handler stayed in an event property after every program went");
    }
    fLibrary.reset();
    Owner().reset();
    for (TObject* o : Live()) {
      auto* thing = dynamic_cast<TThing*>(o);
      auto* plain = dynamic_cast<TPlain*>(o);
      nx_fuzz::Check(!(thing && thing->Counted) && !(plain && plain->Counted),
                     "an object made for the scripts outlived every reference to it");
    }
    while (!Live().empty()) delete Live().back();
    gLastMade = nullptr;
  }

  void Run() {
    for (int n = 0; n < kMaxOperations && fChoices.More(); ++n) Operation();
  }

 private:
  struct TProgram {
    std::unique_ptr<TsxScript> Script;
    String Text;
    TBytes IL;
    bool Runnable = false;
  };

  // Runs a piece of host work that may run scripts: bounded, and the engine's errors
  // are the scripts' business.
  template <class F>
  void Guarded(const char* AWhat, F AWork) {
    GetScriptingContext()->SetStepLimit(kStepLimit);
    try {
      AWork();
    } catch (const EScriptingStepLimit&) {
      Trace(std::string("  ") + AWhat + ": step limit");
    } catch (const Exception& e) {
      Trace(std::string("  ") + AWhat + ": " + StringToUtf8(e.ClassName() + u": " + e.Message().substr(0, 80)));
    }
    GetScriptingContext()->SetStepLimit(0);
  }

  bool MayCompile() { return fCompiles < kMaxCompiles; }

  void Compile(TProgram& AProgram, const char* AWhat) {
    ++fCompiles;
    TBytesStream il;
    AProgram.Runnable = false;
    Guarded(AWhat, [&] { AProgram.Runnable = AProgram.Script->Compile(&il); });
    if (!AProgram.Runnable)
      Trace("  not compiled: " + StringToUtf8(AProgram.Script->ErrorMsg() + u" at " + AProgram.Script->ErrorPos()));
    AProgram.IL.assign(il.Bytes().begin(), il.Bytes().begin() + static_cast<std::ptrdiff_t>(il.Size()));
  }

  std::unique_ptr<TsxScript> NewScript() {
    auto script = std::make_unique<TsxScript>();
    script->SetParent(fLibrary.get());
    return script;
  }

  void FreeProgram(TProgram& AProgram) {
    AProgram.Script.reset();
    AProgram.Runnable = false;
  }

  // Fires the events of every host object once (handlers left pointing at freed memory
  // show at once).
  void FireAll() {
    const std::vector<TObject*> objects = Live();
    for (TObject* o : objects)
      for (int event = 0; event < 2; ++event)
        if (std::find(Live().begin(), Live().end(), o) != Live().end()) Fire(o, event == 1);
  }

  void Fire(TObject* AObject, bool AChange) {
    Trace(std::string("host fires ") + (AChange ? "OnChange" : "OnClick") + " of " +
          StringToUtf8(AObject->ClassName()));
    Guarded("fire", [&] {
      if (auto* thing = dynamic_cast<TThing*>(AObject)) AChange ? thing->Change() : thing->Click();
      else if (auto* plain = dynamic_cast<TPlain*>(AObject)) plain->Ping();
    });
  }

  TProgram* Program() {
    TProgram& p = fPrograms[fChoices.Pick(kPrograms)];
    return p.Script ? &p : nullptr;
  }

  TObject* LiveObject(bool AHostMayFree) {
    std::vector<TObject*> candidates;
    for (TObject* o : Live())
      if (!AHostMayFree || HostMayFree(o)) candidates.push_back(o);
    if (candidates.empty()) return nullptr;
    return candidates[fChoices.Pick(static_cast<unsigned>(candidates.size()))];
  }

  void Operation() {
    switch (fChoices.Pick(14)) {
      case 0:
      case 1: {  // a new program, compiled
        TProgram& p = fPrograms[fChoices.Pick(kPrograms)];
        if (!MayCompile()) break;
        FreeProgram(p);
        p.Text = fWriter.Program();
        Trace("new program:\n" + StringToUtf8(p.Text));
        p.Script = NewScript();
        p.Script->Lines()->SetText(p.Text);
        Compile(p, "compile");
        break;
      }
      case 2:
      case 3:
      case 4:  // a run, or a run again
        if (TProgram* p = Program(); p && p->Runnable) {
          Trace("run");
          Guarded("run", [&] { p->Script->Execute(); });
        }
        break;
      case 5:  // a reload
        if (TProgram* p = Program()) Reload(*p);
        break;
      case 6:  // a program freed
        if (TProgram* p = Program()) {
          Trace("free program");
          FreeProgram(*p);
        }
        break;
      case 7:  // the host fires an event
        if (TObject* o = LiveObject(false)) Fire(o, fChoices.Pick(2));
        break;
      case 8:  // the host frees an object
        if (TObject* o = LiveObject(true)) {
          Trace("host frees a " + StringToUtf8(o->ClassName()));
          delete o;
        }
        break;
      case 9:
        if (fChoices.Pick(2)) {
          Trace("host frees the owner");
          Owner() = std::make_unique<TComponent>(nullptr);
        } else {
          Register();
        }
        break;
      case 10:  // the host takes the scripts' handlers off an event member
        if (fLibrary) {
          const char16_t* const kMembers[] = {u"OnClick", u"OnChange", u"Clicked"};
          const char16_t* member = kMembers[fChoices.Pick(3)];
          Trace("host clears the handlers of " + StringToUtf8(member));
          if (auto* events = dynamic_cast<TsxEventHelper*>(fLibrary->FindClass(u"TThing")->Find(member)))
            Guarded("clear", [&] { events->ClearAllCustomEvents(); });
        }
        break;
      case 11:  // the host calls a script routine
        if (TProgram* p = Program(); p && p->Runnable) Call(*p);
        break;
      case 12:  // the host evaluates an expression
        if (TProgram* p = Program(); p && p->Runnable) {
          String expression = fWriter.Expression();
          Trace("evaluate " + StringToUtf8(expression));
          Guarded("evaluate", [&] { p->Script->Evaluate(expression); });
        }
        break;
      default:
        switch (fChoices.Pick(4)) {
          case 0:  // a new library, the programs gone first
            Trace("new library");
            for (TProgram& p : fPrograms) FreeProgram(p);
            fLibrary.reset();
            fLibrary = NewLibrary();
            break;
          case 1:  // the host sets an event property itself, hooked or not
            if (TObject* o = LiveObject(false)) SetEventByHost(o);
            break;
          default: break;
        }
        break;
    }
  }

  // To nothing or to its own handler (a function without data).
  void SetEventByHost(TObject* AObject) {
    const TMethod value = fChoices.Pick(2) ? TMethod{reinterpret_cast<void*>(&HostClick), nullptr} : TMethod();
    const unsigned event = fChoices.Pick(2);
    Trace(std::string("host sets ") + (value.Code ? "its handler" : "nothing") + " in an event of " +
          StringToUtf8(AObject->ClassName()));
    if (auto* thing = dynamic_cast<TThing*>(AObject)) (event ? thing->OnChange : thing->OnClick) = value;
    else if (auto* plain = dynamic_cast<TPlain*>(AObject)) plain->OnPing = value;
  }

  void Reload(TProgram& AProgram) {
    const unsigned kind = fChoices.Pick(4);
    if (kind != 2 && !MayCompile()) return;
    switch (kind) {
      case 0:  // cleared and compiled again
        Trace("reload the same text");
        AProgram.Script->Clear();
        AProgram.Script->Lines()->SetText(AProgram.Text);
        Compile(AProgram, "recompile");
        break;
      case 1:  // cleared and compiled from a new text
        AProgram.Text = fWriter.Program();
        Trace("reload a new text:\n" + StringToUtf8(AProgram.Text));
        AProgram.Script->Clear();
        AProgram.Script->Lines()->SetText(AProgram.Text);
        Compile(AProgram, "recompile");
        break;
      case 2: {  // the intermediate code into a new script object, which takes the old one's place
        Trace("reload the intermediate code");
        if (AProgram.IL.empty()) break;
        auto script = NewScript();
        TBytesStream il(AProgram.IL);
        bool loaded = false;
        Guarded("load", [&] { loaded = script->SetILCode(&il); });
        AProgram.Script = std::move(script);
        AProgram.Runnable = loaded;
        break;
      }
      default:  // compiled over the items of the old compile
        Trace("compile again without clearing");
        Compile(AProgram, "compile again");
        break;
    }
  }

  void Call(TProgram& AProgram) {
    switch (fChoices.Pick(3)) {
      case 0: {
        String name = String(u"H") + IntToStr(static_cast<Integer>(fChoices.Pick(3)));
        Trace("host calls " + StringToUtf8(name));
        Guarded("call", [&] { AProgram.Script->CallFunction(name, Variant::Null()); });
        break;
      }
      case 1:
        Trace("host calls F0");
        Guarded("call", [&] {
          AProgram.Script->CallFunction(u"F0", VarArrayOf({AddressOf(Kept<TThing>(fChoices.Pick(3)))}));
        });
        break;
      default:
        Trace("host calls V0");
        Guarded("call", [&] {
          Variant params = VarArrayOf({Variant::Null()});
          AProgram.Script->CallFunction1(u"V0", params);
        });
        break;
    }
  }

  // Members registered again on a class the programs may have compiled against.
  void Register() {
    if (!fLibrary || fRegistrations >= kMaxRegistrations) return;
    ++fRegistrations;
    TsxClassVariable* thing = fLibrary->FindClass(u"TThing");
    TsxClassVariable* plain = fLibrary->FindClass(u"TPlain");
    auto items = TsxCallMethodEvent([](TObject* AInstance, TsxClassRef, const String&, Variant& AParams) {
      return Variant(ThingOf(AInstance).Title + u"/" + Argument(AParams, 0).AsString());
    });
    switch (fChoices.Pick(7)) {
      case 0:
        Trace("register the default property Items again");
        thing->AddDefaultProperty(u"Items", u"Integer", u"String", items);
        break;
      case 1:
        Trace("register a default property Cells on TThing");
        thing->AddDefaultProperty(u"Cells", u"Integer", u"String", items);
        break;
      case 2:
        Trace("register Items again as an index property");
        thing->AddIndexProperty(u"Items", u"Integer", u"String", items);
        break;
      case 3:
        Trace("register Describe again");
        thing->AddMethod(u"function Describe(Prefix: String): String",
                         TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) { return Variant(u"again"); }));
        break;
      case 4:
        Trace("register Title again");
        thing->AddProperty(
            u"Title", u"String", [](TObject*, TsxClassRef, const String&) { return Variant(u"again"); },
            [](TObject* AInstance, TsxClassRef, const String&, const Variant& AValue) {
              ThingOf(AInstance).Title = u"again " + AValue.AsString();
            });
        break;
      case 5:
        Trace("register the event member OnClick again");
        thing->AddEvent(u"OnClick", &kNotifyEvent);
        break;
      default:
        Trace("register the event member OnPing again");
        plain->AddEvent(u"OnPing", &kNotifyEvent);
        break;
    }
  }

  TChoices& fChoices;
  TScriptWriter fWriter;
  std::unique_ptr<TsxScript> NewLibrary() {
    auto library = ::NewLibrary();
    if (fUnderRoot) library->SetParent(&fRoot);
    return library;
  }

  bool fUnderRoot;
  TsxScript fRoot;
  std::unique_ptr<TsxScript> fLibrary;
  TProgram fPrograms[kPrograms];
  int fRegistrations = 0;
  int fCompiles = 0;
};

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
    FreeScriptingContext();
    if (auto root = IntfCast<INxApplicationContextInternals>(RootAppContext()))
      root->UnregisterExtension(INxUlvexClientACe::IID, true);
    AppContextUnitFinalization();
  });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = Initialize();
  (void)initialized;
  (void)kPublished;
  if (size > 4096) return 0;
  TChoices choices(data, size);
  // Whether the library is under a root is the length's parity, so that no choice moves.
  TWorld world(choices, size % 2 == 0);
  world.Run();
  return 0;
}
