#include "adopted/script/sx_ievents.h"

#include "adopted/script/sx_iconst.h"
#include "nx/zud/text/uVariantARC.h"

#include <algorithm>
#include <mutex>
#include <set>

// ---------------------------------------------------------------------------
// Scripting attributes

TCustomProblematicSA::TCustomProblematicSA(const String& ATemplate, const String& ADescription,
                                           const String& AValidFromVersion, const String& ARecomendedSubstitution)
    : fTemplate(ATemplate) {
  if (!ARecomendedSubstitution.empty()) fRecomendedSubstitution = ARecomendedSubstitution;
  fDescription = ADescription.empty() ? DefaultDescription() : ADescription;
  fValidFromVersion = AValidFromVersion;
}

TCustomProblematicSA::TCustomProblematicSA(const String& ATemplate, TScriptingItemType AItemType,
                                           const String& ARecomendedSubstitution, const String& AValidFromVersion)
    : fTemplate(ATemplate) {
  fRecomendedSubstitution =
      SubstitutionText(ARecomendedSubstitution.empty() ? UndefinedSubstitution() : ARecomendedSubstitution);
  fDescription = DescriptionFor(AItemType) + u" " + fRecomendedSubstitution;
  fValidFromVersion = AValidFromVersion;
}

String TCustomProblematicSA::DefaultDescription() const { return Format(fTemplate, {String(u"Položka")}); }

String TCustomProblematicSA::DescriptionFor(TScriptingItemType AItemType) const {
  const char16_t* caption = u"Položka";
  switch (AItemType) {
    case smtConst: caption = u"Konštanta"; break;
    case smtType: caption = u"Typ"; break;
    case smtProc: caption = u"Procedúra"; break;
    case smtFunc: caption = u"Funkcia"; break;
    case smtMethod: caption = u"Metóda"; break;
    case smtProp: caption = u"Properta"; break;
    case smtClass: caption = u"Trieda"; break;
  }
  return Format(fTemplate, {String(caption)});
}

String TCustomProblematicSA::SubstitutionText(const String& ASubstitution) const {
  return Format(u"Odporúčaná náhrada: %s.", {ASubstitution});
}

String TCustomProblematicSA::UndefinedSubstitution() const { return u"nie je definovaná"; }

// ---------------------------------------------------------------------------
// Observers

namespace {

String AddressText(const TObject* AObject) {
  return IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(AObject)));
}

PPropInfo EventProperty(TObject* AInstance, const String& AName) {
  PPropInfo prop = GetPropInfo(AInstance, AName);
  // A method is written only into a method property that exists.
  if (!prop || prop->Kind != tkMethod) throw EPropertyError(Format(u"Event property %s not found", {AName}));
  return prop;
}

}  // namespace

namespace {

// Every live event, so that one that goes can be taken out of the Originals that name it.
// Events belong to the thread of the scripts and the user interface; the lock only keeps
// the set whole.
std::mutex& LiveEventsLock() {
  static std::mutex lock;
  return lock;
}
std::set<TsxCustomEvent*>& LiveEvents() {
  static std::set<TsxCustomEvent*> events;
  return events;
}

}  // namespace

TsxCustomEvent::TsxCustomEvent(TObject* AObject, TsxProcVariable* AHandler) : FHandler(AHandler), FInstance(AObject) {
  std::lock_guard<std::mutex> guard(LiveEventsLock());
  LiveEvents().insert(this);
}

TsxCustomEvent::~TsxCustomEvent() {
  std::lock_guard<std::mutex> guard(LiveEventsLock());
  LiveEvents().erase(this);
}

bool TsxCustomEvent::Redirect(const TsxCustomEvent* AEvent, const TMethod& ATo) {
  std::lock_guard<std::mutex> guard(LiveEventsLock());
  bool found = false;
  for (TsxCustomEvent* e : LiveEvents())
    if (e != AEvent && e->fOriginal.Data == AEvent) {
      e->fOriginal = ATo;
      found = true;
    }
  return found;
}

void TsxCustomEvent::Release(TsxCustomEvent* AEvent) {
  if (!AEvent) return;
  Redirect(AEvent, AEvent->fOriginal);
  if (AEvent->fRuns == 0) {
    delete AEvent;
    return;
  }
  AEvent->fTakenOut = true;
  AEvent->fNext = nullptr;
  AEvent->fOriginal = TMethod();
}

TNxSxObserver::~TNxSxObserver() {
  while (!fEntries.empty()) fEntries.erase(fEntries.begin());
  if (fDestroyNotifier) fDestroyNotifier->SetObServer(nullptr);
}

TsxCustomEvent* TNxSxObserver::GetCustomevent(const String& AKey) const {
  for (const auto& e : fEntries)
    if (e.first == AKey) return e.second.get();
  return nullptr;
}

TsxCustomEvent* TNxSxObserver::GetLastEvent() const { return fEntries.back().second.get(); }

void TNxSxObserver::Append(const String& AKey, TsxCustomEvent* AEvent) { fEntries.emplace_back(AKey, AEvent); }

void TNxSxObserver::DeleteCustomEvent(const String& AScriptID) {
  auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const auto& e) { return e.first == AScriptID; });
  if (it == fEntries.end()) return;
  const size_t index = static_cast<size_t>(it - fEntries.begin());
  TsxCustomEvent* event = it->second.get();
  if (index > 0) {
    fEntries[index - 1].second->SetNext(index + 1 < fEntries.size() ? fEntries[index + 1].second.get() : nullptr);
    // Installed over what the host put in the property itself: that goes back.
    PPropInfo prop = EventProperty(fInstance, fEventName);
    if (GetMethodProp(fInstance, prop).Data == event) SetMethodProp(fInstance, prop, event->Original());
  } else {
    // The first event: the chain's next one, or the handler from before, takes its place,
    // in the property and where another member's chain passes the call on to it. When
    // such a chain is installed over it, the property stays with that chain.
    PPropInfo prop = EventProperty(fInstance, fEventName);
    TMethod successor = event->Original();
    if (fEntries.size() > 1) {
      TsxCustomEvent* second = fEntries[1].second.get();
      second->SetOriginal(event->Original());
      successor = TMethod{second->GetMethod(), second};
    }
    const bool held = GetMethodProp(fInstance, prop).Data == event;
    if (!TsxCustomEvent::Redirect(event, successor) || held) SetMethodProp(fInstance, prop, successor);
  }
  fEntries.erase(fEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

void TNxSxObserver::ObjectDestroyed() {
  fDestroyNotifier = nullptr;
  if (fEventHelper) fEventHelper->QueueDelete(this);
}

TNxSxObServerDestroyNotify::~TNxSxObServerDestroyNotify() {
  if (fObServer) fObServer->ObjectDestroyed();
}

// ---------------------------------------------------------------------------
// TsxEventHelper

namespace {

// Every live event member, so that a procedure going away can be taken out of the
// chains that would call it.
std::recursive_mutex& LiveHelpersLock() {
  static std::recursive_mutex lock;
  return lock;
}
std::set<TsxEventHelper*>& LiveHelpers() {
  static std::set<TsxEventHelper*> helpers;
  return helpers;
}

}  // namespace

void TsxEventHelper::DropHandler(TsxProcVariable* AHandler) {
  std::lock_guard<std::recursive_mutex> guard(LiveHelpersLock());
  for (TsxEventHelper* helper : LiveHelpers()) {
    helper->FreeQueuedObservers();
    for (auto& e : helper->FObservers) {
      TNxSxObserver* observer = e.second.get();
      for (Integer i = observer->Count() - 1; i >= 0; --i) {
        if (observer->GetCustomevent(observer->Key(i))->Handler() != AHandler) continue;
        observer->DeleteCustomEvent(observer->Key(i));
      }
    }
  }
}

TsxEventHelper::TsxEventHelper(const String& Name, const String& AOriginalName, TsxEventClass AEvent)
    : TsxCustomHelper(Name, fvtString, String()),
      FEvent(AEvent),
      fOriginalName(AOriginalName),
      fSelf(std::make_shared<TsxEventHelper*>(this)) {
  std::lock_guard<std::recursive_mutex> guard(LiveHelpersLock());
  LiveHelpers().insert(this);
}

TsxEventHelper::~TsxEventHelper() {
  {
    std::lock_guard<std::recursive_mutex> guard(LiveHelpersLock());
    LiveHelpers().erase(this);
  }
  *fSelf = nullptr;
  try {
    ClearAllCustomEvents();
  } catch (const Exception&) {
    // A property that cannot be restored any more (its object is going): the events go anyway.
  }
  FObservers.clear();
}

String TsxEventHelper::HostPropertyName() const { return Trim(fOriginalName).empty() ? FName : fOriginalName; }

String TsxEventHelper::ScriptKey() const {
  // The script program: the script whose grandparent is the root; the helper's own
  // script when the chain above it is shorter.
  TsxScript* s = FProgram;
  if (s && s->Parent() && s->Parent()->Parent())
    while (s->Parent()->Parent()->Parent()) s = s->Parent();
  return AddressText(s);
}

Variant TsxEventHelper::GetValue() { return Variant(String()); }

void TsxEventHelper::FreeQueuedObservers() {
  std::vector<TNxSxObserver*> queued;
  queued.swap(FDeleteList);
  for (TNxSxObserver* observer : queued)
    std::erase_if(FObservers, [&](const auto& e) { return e.second.get() == observer; });
}

TNxSxObserver* TsxEventHelper::GetObserver(TObject* Instance, const Variant& AInstanceValue) {
  FreeQueuedObservers();
  const String key = AddressText(Instance);
  for (const auto& e : FObservers)
    if (e.first == key) return e.second.get();
  auto observer = std::make_unique<TNxSxObserver>(Instance, this);
  std::shared_ptr<TsxEventHelper*> self = fSelf;
  auto drop = [self, Instance](TObject*) {
    if (*self) (*self)->DropEventsForInstance(Instance);
  };
  if (auto* component = dynamic_cast<TComponent*>(Instance)) {
    auto* notifier = new TNxSxObServerDestroyNotify(component, observer.get());
    notifier->SetName(u"ObServerDestroyNotifier_" + FName);
    observer->SetDestroyNotifier(notifier);
  } else if (TARCData::IsARCData(AInstanceValue)) {
    TARCData::AddFreeObserver(AInstanceValue, drop);
  } else {
    // An object given to scripts by its address: its host withdraws it when it frees it.
    TARCData::AddWithdrawObserver(Instance, drop);
  }
  observer->SetEventName(HostPropertyName());
  FObservers.emplace_back(key, std::move(observer));
  return FObservers.back().second.get();
}

bool TsxEventHelper::ExistObserverForInstance(TObject* Instance) const {
  const String key = AddressText(Instance);
  return std::any_of(FObservers.begin(), FObservers.end(), [&](const auto& e) { return e.first == key; });
}

void TsxEventHelper::DropEventsForInstance(TObject* AInstance) {
  const String key = AddressText(AInstance);
  std::erase_if(FObservers, [&](const auto& e) { return e.first == key; });
}

void TsxEventHelper::ChangeObServerInstance(TObject* AOldInstance, TObject* ANewInstance) {
  const String key = AddressText(AOldInstance);
  for (auto& e : FObservers)
    if (e.first == key) {
      e.first = AddressText(ANewInstance);
      e.second->SetInstance(ANewInstance);
      return;
    }
}

void TsxEventHelper::ClearAllCustomEvents() {
  FreeQueuedObservers();
  for (auto& e : FObservers) {
    TNxSxObserver* observer = e.second.get();
    while (observer->Count() > 0) observer->DeleteCustomEvent(observer->Key(observer->Count() - 1));
  }
}

void TsxEventHelper::NewCustomEvent(TNxSxObserver* AObserver, TObject* AInstance, TsxProcVariable* AHandler,
                                    const TMethod& AInstalled) {
  std::unique_ptr<TsxCustomEvent> event(FEvent->Create(AInstance, AHandler));
  event->SetNext(nullptr);
  if (AObserver->Count() > 0)
    AObserver->GetLastEvent()->SetNext(event.get());
  else
    event->SetOriginal(AInstalled);
  AObserver->Append(ScriptKey(), event.release());
}

void TsxEventHelper::SetValue(const Variant& Value) {
  // A released reference, or a number that is no object handed out, raises here.
  TObject* instance = TARCData::ObjectOfValue(FParentValue);
  PPropInfo prop = EventProperty(instance, HostPropertyName());
  const TMethod installed = GetMethodProp(instance, prop);
  const String key = ScriptKey();
  if (Value.AsString() != u"0") {
    TNxSxObserver* observer = GetObserver(instance, FParentValue);
    auto* handler = dynamic_cast<TsxProcVariable*>(FProgram ? FProgram->Find(Value.AsString()) : nullptr);
    if (!handler) throw Exception(SEventError);
    if (!installed.Code || !installed.Data || observer->Count() == 0) {
      // With events in the chain, the property holds what the host put there itself: the
      // new event keeps it, to pass the call on to and to give back when it goes.
      const bool overHostsOwn = observer->Count() > 0;
      NewCustomEvent(observer, instance, handler, installed);
      TsxCustomEvent* event = observer->GetLastEvent();
      if (overHostsOwn) event->SetOriginal(installed);
      SetMethodProp(instance, prop, TMethod{event->GetMethod(), event});
    } else if (TsxCustomEvent* own = observer->GetCustomevent(key)) {
      own->SetHandler(handler);
    } else {
      NewCustomEvent(observer, instance, handler, installed);
    }
    return;
  }
  if (installed.Code && installed.Data && ExistObserverForInstance(instance)) {
    TNxSxObserver* observer = GetObserver(instance, FParentValue);
    if (observer->GetCustomevent(key)) observer->DeleteCustomEvent(key);
  }
}
