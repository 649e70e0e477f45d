/*
 * Stands in for a hosted form that is made at the first activation and replaced when the class id
 * changes. Calls such as Refresh or SetReadOnly go to the current behaviour state, which reaches
 * the form or the shared record of deferred operations, while set-up data goes to TNewAndDock,
 * which uses it when Execute builds and docks the form. Activate joins the two paths: it has the
 * form made, switches the state to visible and replays the record. Both parts registries must be
 * filled before the first frame is constructed, and Dispose ends a frame's use.
 */
#include "nx/nvcl/hosting/uNxFrame.h"

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "nx/nvcl/hosting/uNxFrameActivateEvent.h"
#include "nx/nvcl/hosting/uNxFrameBehavior.h"
#include "nx/nvcl/hosting/uNxNullFrame.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <exception>

namespace nx_nvcl {

namespace {

// Null before the unit starts and after it stops; NewFramePart turns a null registry into EFrame.
TIntfPtr<INxSimpleIOC> gFrameParts;
TIntfPtr<INxSimpleIOC> gNewAndDockParts;

const char16_t* const kFrameWasDisposed = u"Was disposed!";

void FrameUnitInitialization() {
  // A repeated call keeps a filled registry, and with it the factories exchanged there in the
  // meantime.
  if (!gFrameParts) {
    TIntfPtr<INxSimpleIOC> parts = NewSimpleIOC();
    parts->RegisterType(u"NewAndDock", [] {
      return TIntfPtr<IInterface>(static_cast<TNxFrame::INewAndDock*>(NxCreate<TNxFrame::TNewAndDock>()));
    });
    parts->RegisterType(u"NullFrame",
                        [] { return TIntfPtr<IInterface>(static_cast<INxFrame*>(NxCreate<TNxNullFrame>())); });
    parts->RegisterType(u"ActivateEvent", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameActivateEvent*>(NxCreate<TNxFrameActivateEvent>()));
    });
    parts->RegisterType(u"BehaviorNotCreated", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameBehavior*>(NxCreate<TNxFrameBehaviorNotCreated>()));
    });
    parts->RegisterType(u"BehaviorVisible", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameBehavior*>(NxCreate<TNxFrameBehaviorVisible>()));
    });
    parts->RegisterType(u"BehaviorNotVisible", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameBehavior*>(NxCreate<TNxFrameBehaviorNotVisible>()));
    });
    // Published only when complete: if a registration throws, the global stays null and no frame
    // is built from half a registry.
    gFrameParts = parts;
  }
  if (!gNewAndDockParts) {
    TIntfPtr<INxSimpleIOC> parts = NewSimpleIOC();
    parts->RegisterType(u"FrameContext", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameContextContainer*>(NxCreate<TNxFrameContextContainer>()));
    });
    gNewAndDockParts = parts;
  }
}

void FrameUnitFinalization() {
  gNewAndDockParts = nullptr;
  gFrameParts = nullptr;
}

// The unit's start and stop: the class-wide parts registries.
struct TNxFrameUnit {
  // gNxFrameUnit is defined after both registry pointers, so it is constructed after them and
  // destroyed before them; the finalization still finds live pointers to clear.
  TNxFrameUnit() { FrameUnitInitialization(); }
  ~TNxFrameUnit() { FrameUnitFinalization(); }
} gNxFrameUnit;

template <class I>
TIntfPtr<I> NewFramePart(const TIntfPtr<INxSimpleIOC>& AParts, const char16_t* AName) {
  if (!AParts) throw EFrame(u"The frame's parts registry is not available");
  return IntfCast<I>(AParts->New(AName));
}

}  // namespace

TIntfPtr<IInterface> NewFrameObjectByCLSID(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& ACLSID) {
  if (!AAppContext)
    throw ENewAndDock(Format(u"No application context is connected to make the object of class %s",
                             {ACLSID.ToString()}));
  TIntfPtr<INxObjectFactory> factory = IntfCast<INxObjectFactory>(AAppContext);
  // Starts empty, so a factory that returns without setting it is caught by the check below
  // instead of passing a null on.
  TIntfPtr<IInterface> object;
  factory->CreateByCLSID(object, ACLSID);
  if (!object) throw ENewAndDock(Format(u"The object factory made no object of class %s", {ACLSID.ToString()}));
  return object;
}

// ---------------------------------------------------------------------------
// TNxFrame

TIntfPtr<INxSimpleIOC> TNxFrame::Parts() { return gFrameParts; }

TNxFrame::TNxFrame() {
  const TIntfPtr<INxSimpleIOC> parts = Parts();
  // The three states and the creator share this one record; that is why an operation recorded in
  // one state is found by the replay in Activate.
  fActivateEvent = NewFramePart<INxFrameActivateEvent>(parts, u"ActivateEvent");
  fBehaviorNotCreated = NewFramePart<INxFrameBehavior>(parts, u"BehaviorNotCreated");
  fBehaviorNotCreated->SetActivateEvent(fActivateEvent);
  fBehaviorNotVisible = NewFramePart<INxFrameBehavior>(parts, u"BehaviorNotVisible");
  fBehaviorNotVisible->SetActivateEvent(fActivateEvent);
  fBehaviorVisible = NewFramePart<INxFrameBehavior>(parts, u"BehaviorVisible");
  fBehaviorVisible->SetActivateEvent(fActivateEvent);
  // fBehavior is one of the three objects made above, and GetActivated and SetCLSID compare it by
  // identity to learn the state.
  fBehavior = fBehaviorNotCreated;
  // The null frame fills fFrame until Execute puts a form there, so an empty fFrame can serve as
  // the sign of a disposed frame.
  fFrame = NewFramePart<INxFrame>(parts, u"NullFrame");
  fNewAndDock = NewFramePart<INewAndDock>(parts, u"NewAndDock");
  fNewAndDock->SetActivateEvent(fActivateEvent);
  // The lambda holds a bare pointer to the frame, not a counted reference, so the handler must be
  // disposed of before the frame is gone.
  fHandlerOnAfterScroll = TIntfPtr<INxDataSetNotifyEventHandler>(NxCreate<TNxDataSetNotifyEventHandler>(
      neAfterScroll, true, [this](TDataSet* ADataSet) { DoAfterScroll(ADataSet); }));
}

TNxFrame::~TNxFrame() {
  try {
    Dispose();
  } catch (...) {
    // A destructor lets nothing out; the form's own disposal failed.
  }
}

void TNxFrame::CheckDisposed() {
  if (!fNewAndDock || !fFrame) throw EFrame(kFrameWasDisposed);
}

// Makes the form if needed, then replays the record directly on fFrame, past the behaviour state.
// When a step throws, the frame stays in the visible state and that step's flag stays on: if
// LoadProperties fails, the next Activate skips the name, already applied, and tries
// LoadProperties again.
void TNxFrame::Activate() {
  CheckDisposed();
  // A failing creation leaves the state, the target and the record as they were.
  fNewAndDock->Execute(fFrame);
  fBehavior = fBehaviorVisible;
  fActivateEvent->SetName(fFrame);
  // This step has no flag in the record, so it runs at every activation, between the name and the
  // properties.
  IntfCast<INxFrameForm>(fFrame)->ActivateDataSource();
  fActivateEvent->LoadProperties(fFrame);
  fActivateEvent->SetReadOnly(fFrame);
  fActivateEvent->Refresh(fFrame);
  fActivateEvent->Resync(fFrame);
  fActivateEvent->SetFirstFocus(fFrame);
  fBehavior->Activate(fFrame);
}

void TNxFrame::Deactivate() {
  CheckDisposed();
  // The state changes only when the behaviour answers true; an error from the form leaves the
  // frame in the state it had.
  if (fBehavior->Deactivate(fFrame)) fBehavior = fBehaviorNotVisible;
}

// Answers false for a disposed frame instead of throwing. The test of fNewAndDock is needed
// because Dispose does not reset fBehavior.
bool TNxFrame::GetActivated() { return fNewAndDock && fBehavior == fBehaviorVisible; }

void TNxFrame::Refresh() {
  CheckDisposed();
  fBehavior->Refresh(fFrame);
}

String TNxFrame::GetName() {
  CheckDisposed();
  return fBehavior->GetName(fFrame);
}

void TNxFrame::SetName(const String& AValue) {
  CheckDisposed();
  fBehavior->SetName(fFrame, AValue);
}

String TNxFrame::PropertiesKey() {
  TIntfPtr<INxWinControl> dock = GetDock();
  if (!dock) throw EFrame(Format(u"Frame \"%s\" has no dock to name its settings by", {GetName()}));
  // A dock path of "Main.Tab1" and the name "Orders" give "Main.Tab1.Orders". Renaming the frame
  // or moving it to another dock therefore makes it look for its settings under another key.
  return dock->TabbedParentPath() + u"." + GetName();
}

void TNxFrame::LoadProperties(TNxParameters* ACrate) {
  CheckDisposed();
  // Without a crate this stays null and goes on to the behaviour as it is; no key is built, so no
  // dock is needed in that case.
  TNxParameters* member = nullptr;
  if (ACrate) {
    TNxParameters* frames = ACrate->GetOrCreateParam(dtList, u"Frames")->AsList();
    const String key = PropertiesKey();
    TNxParameter* found = frames->ParamByName(key);
    if (found) {
      member = found->AsList();  // a member of another type holds no settings of the frame
    } else {
      member = frames->NewFromDataType(dtList, key)->AsList();
      // Only a member created just now is converted; later loads find it in the tree and leave its
      // contents alone. Loading can thus add to the caller's tree.
      ConvertProperties(ACrate, member);
    }
  }
  fBehavior->LoadProperties(fFrame, member);
}

void TNxFrame::ConvertProperties(TNxParameters* ACrate, TNxParameters* ATarget) {
  const TGUID conversion = GetDataConversionCLSID();
  // Without a conversion class id the new member simply stays empty.
  if (ZUDGuid::IsNull(conversion)) return;
  TIntfPtr<INxFrameDataConversion> converter =
      IntfCast<INxFrameDataConversion>(NewFrameObjectByCLSID(GetAppContext(), conversion));
  converter->Convert(ACrate, ATarget);
}

void TNxFrame::SaveProperties(TNxParameters* ACrate) {
  CheckDisposed();
  // Unlike LoadProperties, saving does not accept a null crate, as there would be nowhere to
  // write.
  if (!ACrate) throw EArgumentNilException(u"Parameter ACrate must be specified");
  TNxParameters* frames = ACrate->GetOrCreateParam(dtList, u"Frames")->AsList();
  TNxParameters* member = frames->GetOrCreateParam(dtList, PropertiesKey())->AsList();
  fBehavior->SaveProperties(fFrame, member);
}

void TNxFrame::ResetToDefault() {
  CheckDisposed();
  fBehavior->ResetToDefault(fFrame);
}

bool TNxFrame::GetReadOnly() {
  CheckDisposed();
  return fBehavior->GetReadOnly(fFrame);
}

void TNxFrame::SetReadOnly(bool AReadOnly) {
  CheckDisposed();
  fBehavior->SetReadOnly(fFrame, AReadOnly);
}

void TNxFrame::FocusControl(TDataSource* ADataSource, const String& AFieldName, bool& AFocused) {
  CheckDisposed();
  // The frame passes itself as the sender because a state without a visible form must activate the
  // whole frame, not just the form, before it can focus a field.
  fBehavior->FocusControl(TIntfPtr<INxFrame>(this), fFrame, ADataSource, AFieldName, AFocused);
}

bool TNxFrame::CanLeave() {
  CheckDisposed();
  return fBehavior->CanLeave(fFrame);
}

void TNxFrame::Resync() {
  CheckDisposed();
  fBehavior->Resync(fFrame);
}

void TNxFrame::SetFirstFocus() {
  CheckDisposed();
  fBehavior->SetFirstFocus(fFrame);
}

void TNxFrame::DatasetChangedOn(TDataSource* ADataSource, const TIntfPtr<INxDatasetEvents>& ADataset) {
  CheckDisposed();
  // Changes of other data sources are ignored; only the source in the frame's own set-up data
  // counts.
  if (!ADataset || !ADataSource || ADataSource != GetDataSource()) return;
  // A source with a dataset gets the handler, so that scrolling refreshes the frame; a source that
  // has lost its dataset has the same handler object removed again.
  if (ADataSource->DataSet())
    ADataset->AddEvent(fHandlerOnAfterScroll);
  else
    ADataset->RemoveEvent(fHandlerOnAfterScroll);
}

void TNxFrame::DoAfterScroll(TDataSet*) {
  // Checks quietly instead of calling CheckDisposed, since a scroll may still be reported while
  // the frame is being taken down. In the not visible state the refresh is only recorded: 50
  // scrolls while hidden lead to one refresh at the next activation.
  if (fBehavior && fFrame) fBehavior->Refresh(fFrame);
}

TIntfPtr<INxWinControl> TNxFrame::GetDock() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetDock();
}

void TNxFrame::SetDock(const TIntfPtr<INxWinControl>& AValue) {
  CheckDisposed();
  // The creator only stores the dock and hands it to a form when Execute makes one; a form that
  // already exists is not moved by this call.
  IntfCast<INxFrameSetup>(fNewAndDock)->SetDock(AValue);
}

TDataSource* TNxFrame::GetDataSource() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetDataSource();
}

void TNxFrame::SetDataSource(TDataSource* AValue) {
  CheckDisposed();
  IntfCast<INxFrameSetup>(fNewAndDock)->SetDataSource(AValue);
}

TGUID TNxFrame::GetCLSID() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetCLSID();
}

// Puts the frame back into the not created state before the creator frees the old form, so a
// failing disposal of that form does not leave fFrame pointing at it.
void TNxFrame::SetCLSID(const TGUID& AValue) {
  CheckDisposed();
  TIntfPtr<INxFrameSetup> setup = IntfCast<INxFrameSetup>(fNewAndDock);
  if (AValue == setup->GetCLSID()) return;
  // Made before anything changes: if the registry is gone or the factory throws, the frame keeps
  // its form, state and class id.
  TIntfPtr<INxFrame> nullFrame = NewFramePart<INxFrame>(Parts(), u"NullFrame");
  // The name is the frame's, not its form's: the form of the new class gets the name the
  // old form had (also one given while it was shown), or it would be nameless and the
  // frame's settings would be stored under another key.
  const bool hadForm = fBehavior != fBehaviorNotCreated;
  // Must be read before the state and fFrame are replaced below. If the form was renamed to
  // "Orders" while shown, the record receives "Orders" and GetName keeps answering it until the
  // new form exists. A frame without a form needs no transfer, as its name is already in the
  // record.
  const String name = hadForm ? fBehavior->GetName(fFrame) : String();
  fBehavior = fBehaviorNotCreated;
  fFrame = nullFrame;
  if (hadForm) fActivateEvent->SwitchSetNameOn(name);
  setup->SetCLSID(AValue);
}

TIntfPtr<INxFrameContextContainer> TNxFrame::GetFrameContext() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetFrameContext();
}

TGUID TNxFrame::GetDataConversionCLSID() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetDataConversionCLSID();
}

void TNxFrame::SetDataConversionCLSID(const TGUID& AValue) {
  CheckDisposed();
  IntfCast<INxFrameSetup>(fNewAndDock)->SetDataConversionCLSID(AValue);
}

TIntfPtr<INxFrameDataStamp> TNxFrame::GetDataStamp() {
  CheckDisposed();
  return IntfCast<INxFrameSetup>(fNewAndDock)->GetDataStamp();
}

void TNxFrame::SetDataStamp(const TIntfPtr<INxFrameDataStamp>& AValue) {
  CheckDisposed();
  IntfCast<INxFrameSetup>(fNewAndDock)->SetDataStamp(AValue);
}

TIntfPtr<INxFrameController> TNxFrame::GetFrameController() {
  CheckDisposed();
  return IntfCast<INxFrameControllerKeeper>(fNewAndDock)->GetFrameController();
}

void TNxFrame::SetFrameController(const TIntfPtr<INxFrameController>& AValue) {
  CheckDisposed();
  IntfCast<INxFrameControllerInjection>(fNewAndDock)->SetFrameController(AValue);
}

TIntfPtr<INxApplicationContext> TNxFrame::GetAppContext() {
  CheckDisposed();
  return IntfCast<INxAppContext>(fNewAndDock)->GetAppContext();
}

void TNxFrame::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  CheckDisposed();
  // The creator keeps the context for forms it makes later, while the second call reaches the form
  // or null frame in use now.
  IntfCast<INxAppContext2>(fNewAndDock)->ConnectToAppContext(AAppContext);
  IntfCast<INxAppContext2>(fFrame)->ConnectToAppContext(AAppContext);
}

TIntfPtr<INxContext> TNxFrame::GetContext() {
  CheckDisposed();
  return IntfCast<INxContextualObject>(fNewAndDock)->GetContext();
}

void TNxFrame::InitContext(const TIntfPtr<INxContext>& AContext) {
  CheckDisposed();
  IntfCast<INxContextualObject2>(fNewAndDock)->InitContext(AContext);
  IntfCast<INxContextualObject2>(fFrame)->InitContext(AContext);
}

void TNxFrame::Dispose() {
  // With fFrame empty, CheckDisposed throws and DoAfterScroll does nothing from here on. The form
  // itself is disposed of by the creator, further down.
  fActivateEvent = nullptr;
  fFrame = nullptr;
  // The handler goes first: a dataset that still holds it no longer reaches the frame.
  std::exception_ptr first;
  try {
    ::Dispose<INxDataSetNotifyEventHandler>::Now(fHandlerOnAfterScroll);
  } catch (...) {
    first = std::current_exception();
  }
  try {
    ::Dispose<INewAndDock>::Now(fNewAndDock);
  } catch (...) {
    // Both steps run whatever happens, and the caller sees the first error; a second one is
    // dropped.
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

// ---------------------------------------------------------------------------
// TNxFrame::TNewAndDock

TIntfPtr<INxSimpleIOC> TNxFrame::TNewAndDock::Parts() { return gNewAndDockParts; }

TNxFrame::TNewAndDock::TNewAndDock() {
  fFrameContext = NewFramePart<INxFrameContextContainer>(Parts(), u"FrameContext");
}

TNxFrame::TNewAndDock::~TNewAndDock() {
  try {
    Dispose();
  } catch (...) {
    // A destructor lets nothing out; the form's own disposal failed.
  }
}

void TNxFrame::TNewAndDock::SetCLSID(const TGUID& AValue) {
  if (AValue == fCLSID) return;
  // Freed before the id is stored: if the disposal throws, fCLSID still has the old value, so
  // repeating the call with the new id is not taken for no change.
  FreeFrame();
  fCLSID = AValue;
}

void TNxFrame::TNewAndDock::CreateFrame(const TGUID& ACLSID) {
  if (ZUDGuid::IsNull(ACLSID)) throw ENewAndDock(u"Parameter ACLSID must be specified");
  // fFrame is assigned only after both the factory and the cast succeeded, so a failure here
  // leaves the creator without a form.
  fFrame = IntfCast<INxFrameForm>(NewFrameObjectByCLSID(fAppContext, ACLSID));
}

void TNxFrame::TNewAndDock::Execute(TIntfPtr<INxFrame>& AFrame) {
  // On later activations the form exists already and AFrame keeps the value it has.
  if (fFrame) return;
  CreateFrame(fCLSID);
  try {
    // The controller and the contexts are connected before docking, so the form has them when Dock
    // and AfterDocked run. The two context interfaces are asked for with Supports, and a form
    // lacking them is docked all the same.
    IntfCast<INxFrameControllerInjection>(fFrame)->SetFrameController(fFrameController);
    fFrame->SetFrameContext(fFrameContext);
    if (TIntfPtr<INxAppContext2> connect = Supports<INxAppContext2>(fFrame)) connect->ConnectToAppContext(fAppContext);
    if (TIntfPtr<INxContextualObject2> contextual = Supports<INxContextualObject2>(fFrame))
      contextual->InitContext(fContext);
    fFrame->Dock(fDock);
    fFrame->SetDataSource(fDataSource);
    fFrame->AfterDocked();
    // A new form gets a refresh in the replay that follows, and an older pending resync is
    // dropped.
    if (fActivateEvent) fActivateEvent->SwitchRefreshOn();
    // Comes last, so the caller's pointer changes only when every step before it has succeeded.
    AFrame = IntfCast<INxFrame>(fFrame);
  } catch (...) {
    // The half-made form goes again, so that a later activation can try anew.
    try {
      FreeFrame();
    } catch (...) {
      // An error from the clean-up is swallowed here, so that the rethrow below passes on the one
      // that made the creation fail.
      fFrame = nullptr;
    }
    throw;
  }
}

void TNxFrame::TNewAndDock::FreeFrame() {
  if (!fFrame) return;
  // The member is emptied before the form is disposed of. If that throws or calls back into the
  // creator, no half-disposed form is found and none is disposed of twice.
  TIntfPtr<INxFrameForm> form = std::move(fFrame);
  fFrame = nullptr;
  IntfCast<INxDisposable>(form)->Dispose();
}

void TNxFrame::TNewAndDock::Dispose() {
  // The form's error is kept until the links below are dropped; leaving early would keep
  // references such as the one to the controller, which is part of a reference cycle.
  std::exception_ptr first;
  try {
    FreeFrame();
  } catch (...) {
    first = std::current_exception();
  }
  fDataStamp = nullptr;
  fFrameContext = nullptr;
  fFrameController = nullptr;
  // A plain pointer that the creator does not own: it is forgotten, not deleted.
  fDataSource = nullptr;
  fActivateEvent = nullptr;
  fDock = nullptr;
  fContext = nullptr;
  fAppContext = nullptr;
  if (first) std::rethrow_exception(first);
}

}  // namespace nx_nvcl
