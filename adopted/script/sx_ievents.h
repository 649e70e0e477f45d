// Events, observers and scripting attributes.
//
// Scripting attributes mark a registered item deprecated, malfunctioning or
// experimental (with a recommended substitution and the version from which the mark
// holds); the registration filter of the script object hides marked items when the
// scripting settings of the application context ask for it.
//
// Event hooking: a script assigns one of its procedures to an event property of a host
// object through an event member (TsxEventHelper). Several scripts may hook the same
// event of the same object: their custom events (one concrete class per host event
// type) form a chain kept by the object's observer; the first one sits in the event
// property and keeps the handler that was there before; removing the last restores it.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

#include <memory>

// ---------------------------------------------------------------------------
// Scripting attributes

class TCustomProblematicSA : public TScriptingAttribute {
 public:
  enum TScriptingItemType { smtConst, smtType, smtProc, smtFunc, smtMethod, smtProp, smtClass };

  const String& RecomendedSubstitution() const { return fRecomendedSubstitution; }
  // The template filled with "Položka".
  virtual String DefaultDescription() const;
  // The template filled with the caption of the item type.
  virtual String DescriptionFor(TScriptingItemType AItemType) const;
  // "Odporúčaná náhrada: %s."
  virtual String SubstitutionText(const String& ASubstitution) const;
  // "nie je definovaná"
  virtual String UndefinedSubstitution() const;

 protected:
  // ATemplate is the kind's text with one "%s" for the item's caption.
  TCustomProblematicSA(const String& ATemplate, const String& ADescription, const String& AValidFromVersion,
                       const String& ARecomendedSubstitution);
  TCustomProblematicSA(const String& ATemplate, TScriptingItemType AItemType, const String& ARecomendedSubstitution,
                       const String& AValidFromVersion);

 private:
  String fTemplate;
  String fRecomendedSubstitution;
};

#define SX_PROBLEMATIC_ATTRIBUTE(AName, ATemplate)                                                              \
  class AName : public TCustomProblematicSA {                                                                   \
   public:                                                                                                      \
    static constexpr const char16_t* Template = ATemplate;                                                      \
    explicit AName(const String& ADescription = String(), const String& AValidFromVersion = String(),           \
                   const String& ARecomendedSubstitution = String())                                            \
        : TCustomProblematicSA(Template, ADescription, AValidFromVersion, ARecomendedSubstitution) {}           \
    AName(TScriptingItemType AItemType, const String& ARecomendedSubstitution, const String& AValidFromVersion) \
        : TCustomProblematicSA(Template, AItemType, ARecomendedSubstitution, AValidFromVersion) {}              \
  };
SX_PROBLEMATIC_ATTRIBUTE(TDeprecatedSA, u"%s je zastaralá a je určená na zrušenie.")
SX_PROBLEMATIC_ATTRIBUTE(TMalfunctionSA, u"%s je nefunkčná a je určená na zrušenie.")
SX_PROBLEMATIC_ATTRIBUTE(TExperimentalSA, u"%s je experimentálne a rozhranie môže byť v budúcej verzii zmenené.")
#undef SX_PROBLEMATIC_ATTRIBUTE

// ---------------------------------------------------------------------------
// Event classes

class TsxCustomEvent;

// An event class: one per host event type, registered with TsxScript::AddEventClass.
struct TsxEventClassInfo {
  String ClassName;  // the event class's own name
  String TypeName;   // the host event type it serves
  // A new event of the class for the hooked object and the script procedure.
  std::function<TsxCustomEvent*(TObject* AObject, TsxProcVariable* AHandler)> Create;
};

// One script's handler of one event of one host object. A concrete class adapts the host
// event's signature: GetMethod gives the code of its handler function, which the chain
// installs in the event property with the event object as the data; that function runs
// the script procedure and passes the call on to Next, or, in the first event, to the
// handler remembered in Original. It does all that inside a TsxEventRun of its event:
// the script procedure may free the hooked object or detach its own handler, which takes
// the event out of its chain while it runs.
class TsxCustomEvent : public TObject {
 public:
  TsxCustomEvent(TObject* AObject, TsxProcVariable* AHandler);
  ~TsxCustomEvent() override;
  virtual void* GetMethod() = 0;
  TsxProcVariable* Handler() const { return FHandler; }
  void SetHandler(TsxProcVariable* AValue) { FHandler = AValue; }
  TObject* Instance() const { return FInstance; }
  TsxCustomEvent* Next() const { return fNext; }
  void SetNext(TsxCustomEvent* AValue) { fNext = AValue; }
  const TMethod& Original() const { return fOriginal; }
  void SetOriginal(const TMethod& AValue) { fOriginal = AValue; }
  // Taken out of its chain while a run of it was on: it passes the call on no further
  // (no Next, no Original) and goes when its last run ends.
  bool TakenOut() const { return fTakenOut; }
  // What takes an event out of its chain: the events that pass the call on to it (the
  // chains of other event members of the same property, installed over it) pass it on to
  // its Original instead; then it is freed, or, while it runs, left to the end of its
  // last run.
  static void Release(TsxCustomEvent* AEvent);
  // Every live event that passes the call on to AEvent as its Original passes it on to
  // ATo instead; whether there was one.
  static bool Redirect(const TsxCustomEvent* AEvent, const TMethod& ATo);

 private:
  friend class TsxEventRun;
  TsxProcVariable* FHandler;
  TObject* FInstance;
  TsxCustomEvent* fNext = nullptr;
  TMethod fOriginal;
  Integer fRuns = 0;
  bool fTakenOut = false;
};

// A run of an event's handler function, from its start to its end (runs may nest): the
// event stays whole until then, whatever the script procedure frees.
class TsxEventRun {
 public:
  explicit TsxEventRun(TsxCustomEvent* AEvent) : fEvent(AEvent) { ++fEvent->fRuns; }
  TsxEventRun(const TsxEventRun&) = delete;
  TsxEventRun& operator=(const TsxEventRun&) = delete;
  ~TsxEventRun() {
    if (--fEvent->fRuns == 0 && fEvent->fTakenOut) delete fEvent;
  }

 private:
  TsxCustomEvent* fEvent;
};

struct TsxCustomEventRelease {
  void operator()(TsxCustomEvent* AEvent) const { TsxCustomEvent::Release(AEvent); }
};

class TsxEventHelper;
class TNxSxObServerDestroyNotify;

// The chain of one hooked event of one object: entries keyed by script, in attach
// order, each owning its event. Entry 0's event is the one in the event property; each
// event's Next is the next entry's; only entry 0 keeps Original.
class TNxSxObserver : public TObject {
 public:
  TNxSxObserver(TObject* AInstance, TsxEventHelper* AEventHelper) : fInstance(AInstance), fEventHelper(AEventHelper) {}
  TNxSxObserver(const TNxSxObserver&) = delete;
  TNxSxObserver& operator=(const TNxSxObserver&) = delete;
  // Frees the events (first to last) and unlinks the notifier.
  ~TNxSxObserver() override;

  // The event of the script key; nil when none.
  TsxCustomEvent* GetCustomevent(const String& AKey) const;
  // The last entry's event; the observer must not be empty.
  TsxCustomEvent* GetLastEvent() const;
  // Takes the script's event out of the chain (restoring or handing over the event
  // property when it was the first); nothing for a key without an entry.
  void DeleteCustomEvent(const String& AScriptID);
  // Appends the event (owned) under the key.
  void Append(const String& AKey, TsxCustomEvent* AEvent);
  Integer Count() const { return static_cast<Integer>(fEntries.size()); }
  const String& Key(Integer AIndex) const { return fEntries.at(static_cast<size_t>(AIndex)).first; }
  // The notifier's call when the hooked component is being destroyed: the observer
  // queues itself on its event member's delete list.
  void ObjectDestroyed();

  TObject* Instance() const { return fInstance; }
  void SetInstance(TObject* AValue) { fInstance = AValue; }
  const String& EventName() const { return fEventName; }
  void SetEventName(const String& AValue) { fEventName = AValue; }
  TsxEventHelper* EventHelper() const { return fEventHelper; }
  TNxSxObServerDestroyNotify* DestroyNotifier() const { return fDestroyNotifier; }
  void SetDestroyNotifier(TNxSxObServerDestroyNotify* AValue) { fDestroyNotifier = AValue; }

 private:
  std::vector<std::pair<String, std::unique_ptr<TsxCustomEvent, TsxCustomEventRelease>>> fEntries;
  TObject* fInstance;
  String fEventName;
  TsxEventHelper* fEventHelper;
  TNxSxObServerDestroyNotify* fDestroyNotifier = nullptr;
};

// Owned by the hooked component, so that it is destroyed with it and tells the observer.
class TNxSxObServerDestroyNotify : public TComponent {
 public:
  TNxSxObServerDestroyNotify(TComponent* AOwner, TNxSxObserver* AObServer) : TComponent(AOwner), fObServer(AObServer) {}
  ~TNxSxObServerDestroyNotify() override;
  void SetObServer(TNxSxObserver* AValue) { fObServer = AValue; }

 private:
  TNxSxObserver* fObServer;
};

// The event member of a registered class: assigning a script procedure's name to it
// attaches the procedure to the event of the object the designator gives; assigning 0
// detaches this script's handler. Reading gives the empty string.
class TsxEventHelper : public TsxCustomHelper {
 public:
  TsxEventHelper(const String& Name, const String& AOriginalName, TsxEventClass AEvent);
  // Restores every hooked event property first (ClearAllCustomEvents), so no host
  // property is left pointing at a freed event, then frees the observers.
  ~TsxEventHelper() override;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

  // The observer of the instance, made when missing (the queued observers of destroyed
  // objects are freed first).
  TNxSxObserver* GetObserver(TObject* Instance, const Variant& AInstanceValue);
  bool ExistObserver() const { return !FObservers.empty(); }
  bool ExistObserverForInstance(TObject* Instance) const;
  // Frees the instance's observer and its events; the host property is left alone.
  void DropEventsForInstance(TObject* AInstance);
  void ChangeObServerInstance(TObject* AOldInstance, TObject* ANewInstance);
  // Detaches every script handler, restoring each host property.
  void ClearAllCustomEvents();
  // Queues an observer whose object was destroyed (its notifier's call).
  void QueueDelete(TNxSxObserver* AObserver) { FDeleteList.push_back(AObserver); }
  // A script procedure is going away: every event of every event member that would call
  // it is taken out of its chain (restoring or handing over the host property as a
  // detach does), so that no host event calls a freed procedure.
  static void DropHandler(TsxProcVariable* AHandler);

  TsxClassRef ClassRef() const { return FClassRef; }
  void SetClassRef(TsxClassRef AValue) { FClassRef = AValue; }
  TsxEventClass Event() const { return FEvent; }

 private:
  String HostPropertyName() const;
  String ScriptKey() const;
  void FreeQueuedObservers();
  void NewCustomEvent(TNxSxObserver* AObserver, TObject* AInstance, TsxProcVariable* AHandler,
                      const TMethod& AInstalled);

  TsxClassRef FClassRef = nullptr;
  TsxEventClass FEvent;
  std::vector<std::pair<String, std::unique_ptr<TNxSxObserver>>> FObservers;
  std::vector<TNxSxObserver*> FDeleteList;
  String fOriginalName;
  // Free observers of object references hold this, not the helper itself.
  std::shared_ptr<TsxEventHelper*> fSelf;
};
