/*
 * Registers the action classes for property access by name, and implements the actions' state
 * changes, delayed clicks, menu items and hints. Constructing an action triggers the registration.
 * A click on a menu item built by TNCLAction enters StandardClickEvent, which first puts itself in
 * the queue and on the second entry runs Execute; for a TNCLAction that passes through a
 * per-thread depth counter. The same object pointer keys queueing, ending and cancelling a click,
 * so the three must agree. Enabling and the ClearShortCutWhenDisable switch share one saved short
 * cut.
 */
#include "nx/nvcl/controls/uNCLActions.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "platform/runtime/Format.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using nx_widgets::Application;
using nx_widgets::TMenuItem;

void RegisterNCLActionClasses() {
  // A function-local static is initialised once, even when several threads arrive together, so
  // each action constructor can call this cheaply.
  static const bool done = [] {
    // Ancestors come first: the window layer's classes, then each class here after the one it
    // names as its parent.
    nx_widgets::RegisterActionClasses();
    using C = TNCLCustAction;
    // A ToolControl value that is not a control becomes nil in the dynamic_cast and so clears the
    // property.
    NxPublishClass<TNCLCustAction, TCustomAction>(u"TNCLCustAction")
        .Bool(u"AutoCheck", [](C& a) { return a.AutoCheck(); }, [](C& a, bool v) { a.SetAutoCheck(v); })
        .Str(u"Caption", [](C& a) { return a.Caption(); }, [](C& a, const String& v) { a.SetCaption(v); })
        .Bool(u"Checked", [](C& a) { return a.Checked(); }, [](C& a, bool v) { a.SetChecked(v); })
        .Bool(u"Enabled", [](C& a) { return a.Enabled(); }, [](C& a, bool v) { a.SetEnabled(v); })
        .Int(u"GroupIndex", [](C& a) { return a.GroupIndex(); }, [](C& a, Int64 v) { a.SetGroupIndex(int(v)); })
        .Int(u"HelpContext", [](C& a) { return a.HelpContext(); }, [](C& a, Int64 v) { a.SetHelpContext(int(v)); })
        .Str(u"Hint", [](C& a) { return a.Hint(); }, [](C& a, const String& v) { a.SetHint(v); })
        .Int(u"ImageIndex", [](C& a) { return a.ImageIndex(); }, [](C& a, Int64 v) { a.SetImageIndex(int(v)); })
        .Int(u"ShortCut", [](C& a) { return a.ShortCut(); }, [](C& a, Int64 v) { a.SetShortCut(TShortCut(v)); })
        .Bool(u"Visible", [](C& a) { return a.Visible(); }, [](C& a, bool v) { a.SetVisible(v); })
        .Bool(u"ShowMenuItem", [](C& a) { return a.ShowMenuItem(); }, [](C& a, bool v) { a.SetShowMenuItem(v); })
        .Bool(u"ShowControl", [](C& a) { return a.ShowControl(); }, [](C& a, bool v) { a.SetShowControl(v); })
        .Object(u"ToolControl", [](C& a) -> TObject* { return a.ToolControl(); },
                [](C& a, TObject* v) { a.SetToolControl(dynamic_cast<nx_widgets::TControl*>(v)); })
        .Bool(u"KeepApart", [](C& a) { return a.KeepApart(); }, [](C& a, bool v) { a.SetKeepApart(v); })
        .Str(u"ShortCaption", [](C& a) { return a.ShortCaption(); },
             [](C& a, const String& v) { a.SetShortCaption(v); });
    using A = TNCLAction;
    NxPublishClass<TNCLAction, TNCLCustAction>(u"TNCLAction")
        .Bool(u"Default", [](A& a) { return a.Default(); }, [](A& a, bool v) { a.SetDefault(v); })
        .Bool(u"Cancel", [](A& a) { return a.Cancel(); }, [](A& a, bool v) { a.SetCancel(v); })
        .Str(u"TextTag", [](A& a) { return a.TextTag(); }, [](A& a, const String& v) { a.SetTextTag(v); });
    NxPublishClass<TNCLCustCheckAction, TNCLAction>(u"TNCLCustCheckAction");
    NxPublishClass<TNCLCustSeparatorAction, TNCLCustAction>(u"TNCLCustSeparatorAction");
    return true;
  }();
  (void)done;
}

// ---------------------------------------------------------------------------
// TNCLCustAction

TNCLCustAction::TNCLCustAction(TComponent* AOwner) : TNxIntfControl(AOwner) { RegisterNCLActionClasses(); }

// The queued handler captures this, and the key must be the one StandardClickEvent passes to
// DelayNotifyEvent.
TNCLCustAction::~TNCLCustAction() { CancelDelayedNotifyEvent(this); }

TIntfPtr<INxApplicationContext> TNCLCustAction::GetAppContext() {
  if (auto owner = SupportsObject<INxAppContext>(Owner())) return owner->GetAppContext();
  return GlobalAppContext();
}

void TNCLCustAction::SetEnabled(bool AValue) {
  const bool was = Enabled();
  TCustomAction::SetEnabled(AValue);
  const bool disablingWithShortCut = !AValue && ShortCut() != 0 && fClearShortCutWhenDisable;
  // Disabling an already disabled action goes on only if it has received a short cut meanwhile,
  // which is then put aside too. With none it stops here; otherwise the saved short cut would be
  // overwritten with 0.
  if (was == Enabled() && !disablingWithShortCut) return;
  if (fClearShortCutWhenDisable) {
    if (Enabled()) {
      // A short cut assigned while the action was disabled wins over the saved one.
      if (fShortCut != 0 && ShortCut() == 0) SetShortCut(fShortCut);
    } else {
      fShortCut = ShortCut();
      SetShortCut(0);
    }
  }
  EnabledChanged();
}

void TNCLCustAction::SetName(const String& AValue) {
  TCustomAction::SetName(AValue);
  // Only an empty caption is filled, so a later rename leaves the caption as it is.
  if ((ComponentState() & csDesigning) && Caption().empty() && ClientCount() == 0) SetCaption(AValue);
}

bool TNCLCustAction::IsCaptionStored() const {
  const String caption = Caption();
  return !caption.empty() && CompareText(caption, Name()) != 0;
}

void TNCLCustAction::SetToolControl(nx_widgets::TControl* AValue) {
  if (AValue == fToolControl) return;
  // The old control's notification is withdrawn before the new one is requested, so that
  // Notification hears of the control currently held and can drop the pointer when it is freed.
  if (fToolControl) fToolControl->RemoveFreeNotification(this);
  fToolControl = AValue;
  if (fToolControl) fToolControl->FreeNotification(this);
}

void TNCLCustAction::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TCustomAction::Notification(AComponent, AOperation);
  if (AOperation == ::TOperation::opRemove && AComponent == fToolControl) fToolControl = nullptr;
}

void TNCLCustAction::SetClearShortCutWhenDisable(bool AValue) {
  if (AValue == fClearShortCutWhenDisable) return;
  fClearShortCutWhenDisable = AValue;
  // The short cut must come back here even if the action is still disabled, because SetEnabled
  // restores it only while the flag is set.
  if (!AValue && fShortCut != 0 && ShortCut() == 0) SetShortCut(fShortCut);
}

void TNCLCustAction::StandardClickEvent(TObject* Sender) {
  TObject* sender = Sender;
  // True means the click was queued or ignored, and nothing more happens now. The queued lambda
  // calls this method again, and that time the result is false and execution continues below.
  if (DelayNotifyEvent([this](TObject* ASender) { StandardClickEvent(ASender); }, sender, this)) return;
  // The call from the queue. The pending state ends whatever Execute does; the action
  // itself may be gone by then (its identity is only a key).
  void* const ident = this;
  struct TStopGuard {
    void* Ident;
    ~TStopGuard() { StopDelayedNotifyEvent(Ident); }
  } stop{ident};
  fClickSender = sender;
  struct TSenderGuard {
    TObject*& Field;
    ~TSenderGuard() { Field = nullptr; }
  } clearSender{fClickSender};
  Execute();
}

// ---------------------------------------------------------------------------
// TNCLAction

TMenuItem* TNCLAction::CreateMenuItem() {
  auto* item = new TMenuItem(this);
  item->SetAction(this);
  // Set after SetAction so that this handler is the one that stays, and clicks take the delayed
  // path instead of executing directly.
  item->OnClick = [this](TObject* ASender) { StandardClickEvent(ASender); };
  return item;
}

bool TNCLAction::Execute() {
  // An action executed from within another on the same thread raises the count from 1 to 2, so
  // IsRootExecute is false until the inner one ends. The guard lowers the count on an exception as
  // well.
  TActionExecuteDeep::BeginExecute();
  struct TEndGuard {
    ~TEndGuard() { TActionExecuteDeep::EndExecute(); }
  } end;
  return TNCLCustAction::Execute();
}

TMenuItem* TNCLCustSeparatorAction::CreateMenuItem() {
  // The separator item gets neither the action nor a click handler, just the caption that menus
  // draw as a line.
  auto* item = new TMenuItem(this);
  item->SetCaption(u"-");
  return item;
}

// ---------------------------------------------------------------------------
// TNCLActionLink

bool TNCLActionLink::DoShowHint(String& AHintStr) {
  auto* action = dynamic_cast<TNCLAction*>(Action());
  if (!action) return true;
  TShortCut shortCut = action->ShortCut();
  if (shortCut == 0 && action->Default()) shortCut = nx_widgets::ShortCut(VK_RETURN, 0);
  // DoHint stands first so that it can alter the text even when short cuts are not displayed. A
  // hint "Save" with Ctrl+S becomes "Save (Ctrl+S)"; an empty hint stays empty.
  if (action->DoHint(AHintStr) && Application().HintShortCuts() && shortCut != 0 && !AHintStr.empty()) {
    const String text = nx_widgets::ShortCutToText(shortCut);
    if (!text.empty()) AHintStr = Format(u"%s (%s)", {AHintStr, text});
  }
  return true;
}

// ---------------------------------------------------------------------------
// TActionExecuteDeep

namespace {
// Being thread-local, the count needs no lock, but BeginExecute and EndExecute must be paired on
// the same thread.
thread_local int tActionExecuteDeep = 0;
}

void TActionExecuteDeep::BeginExecute() { ++tActionExecuteDeep; }
void TActionExecuteDeep::EndExecute() { --tActionExecuteDeep; }
bool TActionExecuteDeep::IsRootExecute() { return tActionExecuteDeep == 1; }
int TActionExecuteDeep::Deep() { return tActionExecuteDeep; }

}  // namespace nx_nvcl
