/*
 * Runs a tree of controllers, each holding a list of frames and a list of child controllers, and
 * passes group operations down it; a child repeats the walk one level lower. New frames and
 * controllers are made by name through a registry filled at program start, then given the contexts
 * and a counted reference back to their owner. Disposal breaks these reference cycles and nulls
 * both lists, and those nulls are how the other methods recognise a disposed controller. Because a
 * frame may call back in and dispose the controller, the walks test the list again before each
 * step.
 */
#include "nx/nvcl/hosting/uNxFrameController.h"

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "nx/nvcl/hosting/uNxFrame.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <exception>

namespace nx_nvcl {

namespace {

// Must stay declared above gNxFrameControllerUnit: objects of one source file are constructed top
// to bottom and destroyed in reverse, so this pointer is ready when the unit fills it and still
// alive when the unit empties it.
TIntfPtr<INxSimpleIOC> gFrameControllerParts;

void FrameControllerUnitInitialization() {
  if (gFrameControllerParts) return;
  // Filled through a local and published only after both registrations, so an error in between
  // leaves the global null and a later call starts afresh.
  TIntfPtr<INxSimpleIOC> parts = NewSimpleIOC();
  parts->RegisterType(u"FrameController", [] {
    return TIntfPtr<IInterface>(static_cast<INxFrameController*>(NxCreate<TNxFrameController>()));
  });
  parts->RegisterType(u"Frame", [] { return TIntfPtr<IInterface>(static_cast<INxFrame*>(NxCreate<TNxFrame>())); });
  gFrameControllerParts = parts;
}

void FrameControllerUnitFinalization() { gFrameControllerParts = nullptr; }

// The unit's start and stop: the class-wide parts registry.
struct TNxFrameControllerUnit {
  TNxFrameControllerUnit() { FrameControllerUnitInitialization(); }
  ~TNxFrameControllerUnit() { FrameControllerUnitFinalization(); }
} gNxFrameControllerUnit;

TIntfPtr<IInterface> NewControllerPart(const char16_t* AName) {
  // Reached when a part is requested before the unit has started or after it has stopped.
  if (!gFrameControllerParts) throw EFrameController(u"The frame controller's parts registry is not available");
  return gFrameControllerParts->New(AName);
}

// Takes each item out of the list and disposes it, first to last, noting each failure and
// going on; then drops the list. An item may dispose the controller again from within its
// own disposal, which drops the list at once.
template <class T, class F>
void DisposeAllOf(TIntfPtr<INxList<TIntfPtr<T>>>& AList, F ANoteFailure) {
  while (AList && AList->GetCount() > 0) {
    // The local reference keeps the item alive once Delete has dropped the list's own. Deleting
    // before disposing also means that an item which removes itself from its owner is already out
    // of the list.
    TIntfPtr<T> item = AList->GetItem(0);
    AList->Delete(0);
    try {
      IntfCast<INxDisposable>(item)->Dispose();
    } catch (...) {
      ANoteFailure();
    }
  }
  AList = nullptr;
}

// A frame's dock is on the visible page; a frame without a dock is on none.
bool FrameIsOnVisiblePage(const TIntfPtr<INxFrame>& AFrame) {
  TIntfPtr<INxWinControl> dock = IntfCast<INxFrameSetup>(AFrame)->GetDock();
  return dock && dock->IsOnVisiblePage();
}

}  // namespace

TIntfPtr<INxSimpleIOC> TNxFrameController::Parts() { return gFrameControllerParts; }

TNxFrameController::TNxFrameController()
    : fControllers(CFxCollectionsFactory<TIntfPtr<INxFrameController>>::NewList()),
      fFrames(CFxCollectionsFactory<TIntfPtr<INxFrame>>::NewList()) {}

TNxFrameController::~TNxFrameController() {
  try {
    Dispose();
  } catch (...) {
    // A destructor lets nothing out; a frame's own disposal failed.
  }
}

void TNxFrameController::CheckDisposed() {
  // Both lists are made in the constructor and nulled by Dispose, frames first. The check
  // therefore still passes while the frames are being disposed and fails from the moment their
  // list is dropped.
  if (!fFrames || !fControllers) throw EFrameController(u"Was disposed!");
}

template <class I, class F>
void TNxFrameController::ForEach(F AAction) {
  CheckDisposed();
  // The count is read again at each step, so a frame added by the action is visited too.
  for (Integer i = 0; fFrames && i < fFrames->GetCount(); ++i) AAction(IntfCast<I>(fFrames->GetItem(i)));
  for (Integer i = 0; fControllers && i < fControllers->GetCount(); ++i)
    AAction(IntfCast<I>(fControllers->GetItem(i)));
}

// ---- INxFrameController

TIntfPtr<INxFrameController> TNxFrameController::New() {
  CheckDisposed();
  TIntfPtr<INxFrameController> child = IntfCast<INxFrameController>(NewControllerPart(u"FrameController"));
  IntfCast<INxAppContext2>(child)->ConnectToAppContext(fAppContext);
  IntfCast<INxFrameControllerInjection>(child)->SetFrameController(
      TIntfPtr<INxFrameController>(static_cast<INxFrameController*>(this)));
  // Listed last, so an error while connecting leaves no half-connected child in the list.
  fControllers->Add(child);
  return child;
}

TIntfPtr<INxFrameController> TNxFrameController::New(const String& AName) {
  TIntfPtr<INxFrameController> child = New();
  // Unlike frame names in Add, a child's name is not compared with those of its siblings.
  IntfCast<INxFrame>(child)->SetName(AName);
  return child;
}

void TNxFrameController::Remove(const TIntfPtr<INxFrameController>& AController) {
  // A child calls this from its own Dispose. If the parent is the one being disposed, the list may
  // already be gone, and the call then does nothing instead of raising.
  if (fControllers) fControllers->Remove(AController);
}

void TNxFrameController::Remove(const TIntfPtr<INxFrame>& AFrame) {
  if (fFrames) fFrames->Remove(AFrame);
}

void TNxFrameController::Add(const TIntfPtr<INxFrame>& AFrame) {
  CheckDisposed();
  if (!AFrame) throw EFrameController(u"Parameter AFrame is nil!");
  const String name = AFrame->GetName();
  // Names need to be unique only within this controller, since FindFrame does not look into
  // children. An empty name counts like any other, so a second unnamed frame is refused.
  if (FindFrame(name))
    throw EFrameController(Format(u"Parameter AFrame with name \"%s\" already exists in Frames collection", {name}));
  // From here on the frame is listed, and an error in a later step leaves it there; the Add that
  // builds its own frame tells the two cases apart with IndexOf.
  fFrames->Add(AFrame);
  IntfCast<INxAppContext2>(AFrame)->ConnectToAppContext(fAppContext);
  IntfCast<INxContextualObject2>(AFrame)->InitContext(fContext);
  IntfCast<INxFrameControllerInjection>(AFrame)->SetFrameController(
      TIntfPtr<INxFrameController>(static_cast<INxFrameController*>(this)));
}

TIntfPtr<INxFrame> TNxFrameController::NewFrame(const String& AFrameName, const TIntfPtr<INxWinControl>& ADock,
                                                const TGUID& ACLSID, const TArray<TIntfPtr<IInterface>>& AContexts,
                                                TDataSource* ADataSource, const TGUID& ADataConversionCLSID,
                                                const TIntfPtr<INxFrameDataStamp>& ADataStamp) {
  TIntfPtr<INxFrame> frame = IntfCast<INxFrame>(NewControllerPart(u"Frame"));
  // The name has to be set before the frame reaches Add, which checks it against the listed
  // frames. The application and host contexts are supplied there as well.
  frame->SetName(AFrameName);
  TIntfPtr<INxFrameSetup> setup = IntfCast<INxFrameSetup>(frame);
  setup->SetDock(ADock);
  setup->SetCLSID(ACLSID);
  setup->SetDataSource(ADataSource);
  setup->GetFrameContext()->Add(AContexts);
  setup->SetDataConversionCLSID(ADataConversionCLSID);
  setup->SetDataStamp(ADataStamp);
  return frame;
}

TIntfPtr<INxFrame> TNxFrameController::Add(const String& AFrameName, const TIntfPtr<INxWinControl>& ADock,
                                           const TGUID& ACLSID, const TArray<TIntfPtr<IInterface>>& AContexts,
                                           TDataSource* ADataSource, const TGUID& ADataConversionCLSID,
                                           const TIntfPtr<INxFrameDataStamp>& ADataStamp) {
  TIntfPtr<INxFrame> frame = NewFrame(AFrameName, ADock, ACLSID, AContexts, ADataSource, ADataConversionCLSID,
                                      ADataStamp);
  try {
    Add(frame);
  } catch (...) {
    // A refused frame is not kept; it holds no form yet, and goes with its last reference.
    if (!fFrames || fFrames->IndexOf(frame) < 0) {
      try {
        IntfCast<INxDisposable>(frame)->Dispose();
      } catch (...) {
        // Best-effort clean-up: the refusal, passed on next, is what the caller sees.
      }
    }
    // The inner handler has ended by now, so this passes on the error from Add, not one from the
    // clean-up.
    throw;
  }
  return frame;
}

void TNxFrameController::SetIsInteractive(bool AValue) {
  CheckDisposed();
  // Changing the flag does not activate or deactivate any frame; it is Activate that consults it.
  fIsInteractive = AValue;
  for (Integer i = 0; i < fControllers->GetCount(); ++i) fControllers->GetItem(i)->SetIsInteractive(AValue);
}

void TNxFrameController::FormShow() {
  CheckDisposed();
  for (Integer i = 0; fFrames && i < fFrames->GetCount(); ++i) {
    TIntfPtr<INxFrame> frame = fFrames->GetItem(i);
    // Frames already activated are skipped, so showing the form again does not activate them
    // twice. Unlike Activate, this does not depend on fIsInteractive.
    if (FrameIsOnVisiblePage(frame) && !frame->GetActivated()) frame->Activate();
  }
  for (Integer i = 0; fControllers && i < fControllers->GetCount(); ++i) fControllers->GetItem(i)->FormShow();
}

TIntfPtr<INxFrame> TNxFrameController::FindFrame(const String& AFrameName) {
  CheckDisposed();
  for (Integer i = 0; i < fFrames->GetCount(); ++i) {
    TIntfPtr<INxFrame> frame = fFrames->GetItem(i);
    if (frame->GetName() == AFrameName) return frame;
  }
  return nullptr;
}

TIntfPtr<INxFrame> TNxFrameController::FrameByName(const String& AFrameName) {
  TIntfPtr<INxFrame> frame = FindFrame(AFrameName);
  if (!frame) throw EFrameController(Format(u"Frame with name \"%s\" not found", {AFrameName}));
  return frame;
}

// ---- INxFrame

void TNxFrameController::Activate() {
  CheckDisposed();
  // The flag holds back only this controller's own frames; the children are called regardless and
  // each decides by its own flag.
  if (fIsInteractive) {
    for (Integer i = 0; fFrames && i < fFrames->GetCount(); ++i) {
      TIntfPtr<INxFrame> frame = fFrames->GetItem(i);
      if (FrameIsOnVisiblePage(frame)) frame->Activate();
    }
  }
  for (Integer i = 0; fControllers && i < fControllers->GetCount(); ++i)
    IntfCast<INxFrame>(fControllers->GetItem(i))->Activate();
}

void TNxFrameController::Deactivate() {
  // Not limited by page or by fIsInteractive, so a frame whose page was hidden after its
  // activation is reached as well.
  ForEach<INxFrame>([](const TIntfPtr<INxFrame>& AFrame) { AFrame->Deactivate(); });
}

bool TNxFrameController::GetActivated() {
  CheckDisposed();
  // Code that treats a controller as one frame must not ask this: it raises on a live controller
  // too.
  throw EFrame(u"The method is not intended to call.");
}

void TNxFrameController::Refresh() {
  ForEach<INxFrame>([](const TIntfPtr<INxFrame>& AFrame) { AFrame->Refresh(); });
}

void TNxFrameController::LoadProperties(TNxParameters* ACrate) {
  ForEach<INxFrame>([ACrate](const TIntfPtr<INxFrame>& AFrame) { AFrame->LoadProperties(ACrate); });
}

void TNxFrameController::SaveProperties(TNxParameters* ACrate) {
  ForEach<INxFrame>([ACrate](const TIntfPtr<INxFrame>& AFrame) { AFrame->SaveProperties(ACrate); });
}

void TNxFrameController::ResetToDefault() {
  ForEach<INxFrame>([](const TIntfPtr<INxFrame>& AFrame) { AFrame->ResetToDefault(); });
}

bool TNxFrameController::GetReadOnly() {
  CheckDisposed();
  throw EFrame(u"The method is not intended to call.");
}

void TNxFrameController::SetReadOnly(bool AReadOnly) {
  ForEach<INxFrame>([AReadOnly](const TIntfPtr<INxFrame>& AFrame) { AFrame->SetReadOnly(AReadOnly); });
}

void TNxFrameController::FocusControl(TDataSource* ADataSource, const String& AFieldName, bool& AFocused) {
  // Comes before the disposal check, so a request already satisfied returns quietly even on a
  // disposed controller.
  if (AFocused) return;
  CheckDisposed();
  // AFocused ends both loops: with frames A and B and one child, if B sets it, the child is not
  // asked.
  for (Integer i = 0; !AFocused && fFrames && i < fFrames->GetCount(); ++i)
    fFrames->GetItem(i)->FocusControl(ADataSource, AFieldName, AFocused);
  for (Integer i = 0; !AFocused && fControllers && i < fControllers->GetCount(); ++i)
    IntfCast<INxFrame>(fControllers->GetItem(i))->FocusControl(ADataSource, AFieldName, AFocused);
}

bool TNxFrameController::CanLeave() {
  CheckDisposed();
  // The first refusal ends the walk, so later frames and children are not asked; a controller with
  // neither may be left.
  for (Integer i = 0; fFrames && i < fFrames->GetCount(); ++i)
    if (!fFrames->GetItem(i)->CanLeave()) return false;
  for (Integer i = 0; fControllers && i < fControllers->GetCount(); ++i)
    if (!IntfCast<INxFrame>(fControllers->GetItem(i))->CanLeave()) return false;
  return true;
}

void TNxFrameController::Resync() {
  ForEach<INxFrame>([](const TIntfPtr<INxFrame>& AFrame) { AFrame->Resync(); });
}

void TNxFrameController::SetFirstFocus() {
  ForEach<INxFrame>([](const TIntfPtr<INxFrame>& AFrame) { AFrame->SetFirstFocus(); });
}

// ---- other interfaces

void TNxFrameController::DatasetChangedOn(TDataSource* ADataSource, const TIntfPtr<INxDatasetEvents>& ADataset) {
  ForEach<INxFrame2>(
      [ADataSource, &ADataset](const TIntfPtr<INxFrame2>& AFrame) { AFrame->DatasetChangedOn(ADataSource, ADataset); });
}

void TNxFrameController::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  CheckDisposed();  // a disposed controller takes no context back
  // Stored before the walk, because New and Add hand this field to whatever joins later; it stays
  // set even if a frame raises.
  fAppContext = AAppContext;
  ForEach<INxAppContext2>(
      [&AAppContext](const TIntfPtr<INxAppContext2>& AFrame) { AFrame->ConnectToAppContext(AAppContext); });
}

void TNxFrameController::InitContext(const TIntfPtr<INxContext>& AContext) {
  CheckDisposed();
  fContext = AContext;
  ForEach<INxContextualObject2>(
      [&AContext](const TIntfPtr<INxContextualObject2>& AFrame) { AFrame->InitContext(AContext); });
}

void TNxFrameController::Dispose() {
  std::exception_ptr first;
  // Must be called from inside a catch block, where current_exception is the error being handled;
  // later errors are dropped.
  auto note = [&first] {
    if (!first) first = std::current_exception();
  };
  if (fParentController) {
    // Clearing the field before the call keeps a nested Dispose from going to the parent again,
    // while the local keeps the parent alive until Remove returns.
    TIntfPtr<INxFrameController> parent = std::move(fParentController);
    fParentController = nullptr;
    try {
      parent->Remove(TIntfPtr<INxFrameController>(static_cast<INxFrameController*>(this)));
    } catch (...) {
      note();
    }
  }
  // Every frame and child is disposed even when one of them fails.
  DisposeAllOf(fFrames, note);
  DisposeAllOf(fControllers, note);
  // Released after the lists, so frames and children can still ask for the contexts during their
  // own disposal.
  fAppContext = nullptr;
  fContext = nullptr;
  // Raised once everything is cleared; a second Dispose finds no parent and no lists, and does
  // nothing.
  if (first) std::rethrow_exception(first);
}

}  // namespace nx_nvcl
