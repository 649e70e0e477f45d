/*
 * Keeps services in a chain of contexts and finds them by interface GUID, making each ready on its
 * first lookup. fIIDs maps a GUID to a position in fExtensions, and a miss goes on to the parent.
 * A service that initialises is appended to fInitOrder, which Dispose walks backwards, so
 * dependents are finalised before the services they declared. A context and its initialised
 * services hold references to each other, so a context is let go only after an explicit Dispose.
 */
#include "base/lib/Core/frame/context/uAppContext.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>
#include <mutex>

namespace {
const char16_t* const kAlreadyRegistered = u"Doplnok %s je už zaregistrovaný.";
const char16_t* const kInParents = u"Doplnok %s obsahuje rodičovský kontext.";
const char16_t* const kNotRegistered = u"Doplnok %s nie je zaregistrovaný.";
const char16_t* const kDisposed = u"Operácia nie je vykonateľná, pretože inštancia už uvoľnila svoje zdroje!";
const char16_t* const kDependence = u"Inicializácia vyžaduje doplnok %s.";

String GuidText(const TGUID& g) { return ZUDGuid::ToString(g); }

std::mutex gRootLock;
// Held on the heap: a global with a destructor would let the root context go at process
// exit before the module's detach has disposed it (the detach runs after the static
// destructors when the module is never unloaded).
TIntfPtr<INxApplicationContext>* gRoot = nullptr;
}  // namespace

// A parent without the internals interface leaves fParentInternals nil, and registrations here are
// then not checked against it.
TNxApplicationContext::TNxApplicationContext(const TIntfPtr<INxApplicationContext>& AParent)
    : fParent(AParent), fParentInternals(Supports<INxApplicationContextInternals>(AParent)) {}

TNxApplicationContext::~TNxApplicationContext() { Dispose(); }

HRESULT TNxApplicationContext::QueryInterface(const TGUID& iid, void** obj) {
  if (!obj) return E_NOINTERFACE;
  *obj = nullptr;
  if (TInterfaced::QueryInterface(iid, obj) == S_OK) return S_OK;
  return QueryExtension(iid, obj);
}

HRESULT TNxApplicationContext::QueryExtension(const TGUID& aIID, void** aObj) {
  TIntfPtr<IInterface> found;
  return Lookup(aIID, aObj, found);
}

bool TNxApplicationContext::Serves(const TGUID& aIID) {
  void* out = nullptr;
  TIntfPtr<IInterface> found;
  if (Lookup(aIID, &out, found) != S_OK || !out) return false;
  found->_Release();  // the reference the answer carried (counts are per object)
  return true;
}

HRESULT TNxApplicationContext::Lookup(const TGUID& aIID, void** aObj, TIntfPtr<IInterface>& AFound) {
  if (!aObj) return E_NOINTERFACE;
  *aObj = nullptr;
  TIntfPtr<INxApplicationContext> parent;
  {
    TScopedLock g(fLock);
    Integer index = -1;
    if (fIIDs && fIIDs->TryGetValue(aIID, index)) {
      TIntfPtr<IInterface> ext = fExtensions.at(size_t(index));
      // A nil registration cannot be initialised: it fails like any other failed cast.
      if (!ext) RaiseIntfCastError();
      auto internals = IntfCast<INxApplicationContextExtensionInternals>(ext);
      // Init gets the context that holds the registration, not the child first asked, so the
      // service cannot see what only the child has. Its dependencies are looked up inside this
      // call, re-entering fLock on the same thread, and are appended first: if A needs B, the
      // order is B, A.
      if (internals->Init(TIntfPtr<INxApplicationContext>(this))) fInitOrder.push_back(internals);
      HRESULT r = ext->QueryInterface(aIID, aObj);
      if (r != S_OK) *aObj = nullptr;
      else AFound = ext;
      return r;
    }
    parent = fParent;
  }
  if (!parent) return E_NOINTERFACE;
  // Calling the parent's Lookup directly lets it fill AFound, for which QueryExtension has no
  // parameter.
  if (auto* own = dynamic_cast<TNxApplicationContext*>(parent.get())) return own->Lookup(aIID, aObj, AFound);
  return parent->QueryExtension(aIID, aObj);
}

void TNxApplicationContext::GetExtension(const TGUID& aIID, void** aObj) {
  if (QueryExtension(aIID, aObj) != S_OK)
    throw EApplicationContext(Exception::SafeFormat(kNotRegistered, {GuidText(aIID)}));
}

bool TNxApplicationContext::TryGetExtension(const TGUID& aIID, void** aObj) {
  return QueryExtension(aIID, aObj) == S_OK;
}

// Asks the ancestors first, up to the root, then looks at this context. The check goes upward
// only: a GUID registered in a child does not stop a later registration in its parent.
void TNxApplicationContext::CheckNotInParents(const TGUID& aIID) {
  TIntfPtr<INxApplicationContextInternals> parent = fParentInternals;
  if (parent) parent->CheckNotInParents(aIID);
  TScopedLock g(fLock);
  if (fIIDs && fIIDs->ContainsKey(aIID)) throw EApplicationContext(Exception::SafeFormat(kInParents, {GuidText(aIID)}));
}

void TNxApplicationContext::RegisterExtension(const TGUID& aIID, const TIntfPtr<IInterface>& aExtension) {
  if (fDisposed) throw EApplicationContext(kDisposed);
  if (fParentInternals) fParentInternals->CheckNotInParents(aIID);
  TScopedLock g(fLock);
  fExtensions.push_back(aExtension);
  try {
    // The index is that of the entry just pushed: with two entries already there it is 2. A
    // duplicate GUID fails here, and pop_back then undoes the push so that positions and entries
    // stay in step.
    fIIDs->Add(aIID, Integer(fExtensions.size() - 1));
  } catch (const EListError&) {
    fExtensions.pop_back();
    throw EApplicationContext(Exception::SafeFormat(kAlreadyRegistered, {GuidText(aIID)}));
  }
}

void TNxApplicationContext::UnregisterExtension(const TGUID& aIID, bool aDispose) {
  if (fDisposed) throw EApplicationContext(kDisposed);
  TIntfPtr<IInterface> found;
  {
    TScopedLock g(fLock);
    Integer index = -1;
    if (fIIDs->TryGetValue(aIID, index)) {
      fIIDs->Remove(aIID);
      found = std::move(fExtensions.at(size_t(index)));
      // The slot is emptied, not erased, because fIIDs holds positions: after entry 1 of 0, 1 and
      // 2 is removed, the last one is still found at 2.
      fExtensions[size_t(index)] = nullptr;
      if (auto internals = Supports<INxApplicationContextExtensionInternals>(found)) {
        auto it = std::find(fInitOrder.begin(), fInitOrder.end(), internals);
        if (it != fInitOrder.end()) fInitOrder.erase(it);
      }
    }
  }
  if (aDispose && found) IntfCast<INxDisposable>(found)->Dispose();
}

TIntfPtr<INxApplicationContext> TNxApplicationContext::NewChildContext() {
  return TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>(TIntfPtr<INxApplicationContext>(this)));
}

void TNxApplicationContext::Dispose() {
  fDisposed = true;
  {
    TScopedLock g(fLock);
    std::vector<TIntfPtr<INxApplicationContextExtensionInternals>> initOrder;
    initOrder.swap(fInitOrder);
    for (auto it = initOrder.rbegin(); it != initOrder.rend(); ++it) {
      // Caught for each service, so that one failure neither keeps the others from being disposed
      // nor escapes from the destructor, which also calls Dispose.
      try {
        IntfCast<INxDisposable>(*it)->Dispose();
      } catch (...) {
        ReportUnraisedFailure(u"Disposing an application context extension failed", std::current_exception());
      }
    }
    // Until this point finalisers can still find the services registered here; from now on lookups
    // go to the parent, which is dropped last.
    if (fIIDs) fIIDs->Clear();
    std::vector<TIntfPtr<IInterface>> extensions;
    extensions.swap(fExtensions);
    for (auto it = extensions.rbegin(); it != extensions.rend(); ++it) {
      // UnregisterExtension leaves such empty slots. A service from the first pass is disposed a
      // second time here, so DoFinalize must bear repeated calls.
      if (!*it) continue;
      try {
        IntfCast<INxDisposable>(*it)->Dispose();
      } catch (...) {
        ReportUnraisedFailure(u"Disposing an application context extension failed", std::current_exception());
      }
    }
    initOrder.clear();
    extensions.clear();
  }
  fParentInternals = nullptr;
  fParent = nullptr;
}

bool TNxApplicationContextExtension::Init(const TIntfPtr<INxApplicationContext>& aAppContext) {
  if (fIntialized) return false;
  // Set first because CheckDependencies searches through it. fIntialized follows only after
  // DoInit, so a failed attempt is repeated on the next lookup, and dependencies must not lead
  // back to this service.
  fAppContext = aAppContext;
  CheckDependencies();
  DoInit();
  fIntialized = true;
  return true;
}

void TNxApplicationContextExtension::Dispose() {
  DoFinalize();
  fAppContext = nullptr;
}

void TNxApplicationContextExtension::CheckDependencies() {
  TStringList list;
  GetDependencies(&list);
  for (Integer i = 0; i < list.GetCount(); ++i) {
    TGUID g = ZUDGuid::ToGuid(list.Get(i));
    auto* context = dynamic_cast<TNxApplicationContext*>(fAppContext.get());
    if (!context || !context->Serves(g))
      throw EApplicationContextDependenceNotFound(Exception::SafeFormat(kDependence, {GuidText(g)}));
  }
}

TIntfPtr<INxApplicationContext> RootAppContext() {
  std::lock_guard<std::mutex> g(gRootLock);
  return gRoot ? *gRoot : nullptr;
}

void AppContextUnitInitialization() {
  std::lock_guard<std::mutex> g(gRootLock);
  if (!gRoot) gRoot = new TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
}

void AppContextUnitFinalization() {
  TIntfPtr<INxApplicationContext> root;
  {
    std::lock_guard<std::mutex> g(gRootLock);
    if (gRoot) root = std::move(*gRoot);
    delete gRoot;
    gRoot = nullptr;
  }
  // Disposed after gRootLock is released: a finaliser that calls RootAppContext would otherwise
  // block on this non-recursive mutex. It gets nil instead.
  if (auto d = Supports<INxDisposable>(root)) d->Dispose();
}
