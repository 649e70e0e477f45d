// The control library's actions: the window layer's TCustomAction with what the framework's
// forms need of it.
//
// TNCLCustAction: whether the action gets a button (ShowControl) and a menu item
// (ShowMenuItem), a short caption for buttons, a tool control, a button kept apart, a short
// cut cleared while the action is disabled (ClearShortCutWhenDisable) and restored when it is
// enabled, the event asked before the action is shown (OnPrepare), and debounced clicks: the
// click handler of its controls (StandardClickEvent) runs the action once from the message
// queue, however many clicks arrived before it ran. TNCLAction adds the default and cancel
// flags and counts its executions per thread (TActionExecuteDeep). TNCLActionLink is the link
// of a control that shows such an action: its hint names the action's short cut.
#pragma once

#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/menus/Menus.h"

#include <functional>

namespace nx_nvcl {

using nx_widgets::TCustomAction;
using nx_widgets::TShiftState;
using nx_widgets::TShortCut;

// Asked before an action is shown: Active False hides it.
using TNCLPrepareActionEvent = std::function<void(TObject* Sender, nx_widgets::TContainedAction* Action, bool& Active)>;

class TNCLCustAction : public TNxIntfControl<TCustomAction, INxAppContext> {
 public:
  explicit TNCLCustAction(TComponent* AOwner);
  // A click still queued is dropped: it would run on a freed action.
  ~TNCLCustAction() override;

  // INxAppContext: the owner's context when the owner has one, else the global context.
  TIntfPtr<INxApplicationContext> GetAppContext() override;

  // With ClearShortCutWhenDisable, disabling keeps the short cut aside and clears it, and
  // enabling brings it back unless another short cut was given meanwhile.
  void SetEnabled(bool AValue) override;
  // While designed, an action without a caption and without clients takes its name as
  // caption.
  void SetName(const String& AValue) override;
  // The caption is stored unless it is empty or the action's name (case ignored).
  bool IsCaptionStored() const;

  bool ShowMenuItem() const { return fShowMenuItem; }
  void SetShowMenuItem(bool AValue) { fShowMenuItem = AValue; }
  bool ShowControl() const { return fShowControl; }
  void SetShowControl(bool AValue) { fShowControl = AValue; }
  // A control that stands for the action (not owned; nil once it is freed).
  nx_widgets::TControl* ToolControl() const { return fToolControl; }
  void SetToolControl(nx_widgets::TControl* AValue);
  bool KeepApart() const { return fKeepApart; }
  void SetKeepApart(bool AValue) { fKeepApart = AValue; }
  String ShortCaption() const { return fShortCaption; }
  void SetShortCaption(const String& AValue) { fShortCaption = AValue; }
  bool ClearShortCutWhenDisable() const { return fClearShortCutWhenDisable; }
  // Switching it off gives an action without a short cut its saved one back; switching
  // it on changes nothing until the action is disabled.
  void SetClearShortCutWhenDisable(bool AValue);
  String ScriptPackageName() const { return fScriptPackageName; }
  void SetScriptPackageName(const String& AValue) { fScriptPackageName = AValue; }
  // The short cut kept aside while the action is disabled (0: none).
  TShortCut SavedShortCut() const { return fShortCut; }

  // Called after SetEnabled changed the enabled state or the short cut.
  virtual void EnabledChanged() {}
  virtual void Clean() {}
  // A new menu item for the action, owned by the action.
  virtual nx_widgets::TMenuItem* CreateMenuItem() = 0;
  // A short cut beyond the action's own that it handles; none here.
  virtual bool HandleExtendedShortCuts(TShortCut AShortCut, TShiftState AShiftState) { return false; }
  // The click handler of the controls and menu items made for the action: the first click
  // schedules the execution through the message queue (NXM_DELAYEDCLICK), clicks while it is
  // pending are ignored; when it runs, the action's Execute runs with the first click's
  // sender, and the pending state ends (also when Execute raised) after the clicks that
  // arrived meanwhile were taken from the queue.
  virtual void StandardClickEvent(TObject* Sender);
  // The sender of the click that the running execution answers (nil outside).
  TObject* ClickSender() const { return fClickSender; }

  TNCLPrepareActionEvent OnPrepare;

 protected:
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;

 private:
  bool fShowMenuItem = true;
  bool fShowControl = true;
  nx_widgets::TControl* fToolControl = nullptr;
  bool fKeepApart = false;
  String fShortCaption;
  TShortCut fShortCut = 0;
  bool fClearShortCutWhenDisable = false;
  String fScriptPackageName;
  TObject* fClickSender = nullptr;
};

class TNCLAction : public TNCLCustAction {
 public:
  using TNCLCustAction::TNCLCustAction;

  bool Default() const { return fDefault; }
  void SetDefault(bool AValue) { fDefault = AValue; }
  bool Cancel() const { return fCancel; }
  void SetCancel(bool AValue) { fCancel = AValue; }
  String TextTag() const { return fTextTag; }
  void SetTextTag(const String& AValue) { fTextTag = AValue; }

  // A menu item owned by the action, showing it, whose click is StandardClickEvent.
  nx_widgets::TMenuItem* CreateMenuItem() override;
  // The inherited execution counted in TActionExecuteDeep (also when it raises).
  bool Execute() override;

 private:
  bool fDefault = false;
  bool fCancel = false;
  String fTextTag;
};

// An action with a check control (the action-list controller gives it one).
class TNCLCustCheckAction : public TNCLAction {
 public:
  using TNCLAction::TNCLAction;
};

// A separator among actions.
class TNCLCustSeparatorAction : public TNCLCustAction {
 public:
  using TNCLCustAction::TNCLCustAction;
  // A menu item "-" owned by the action.
  nx_widgets::TMenuItem* CreateMenuItem() override;
};

// The link of a control to a TNCLAction: its hint ends with the action's short cut (the
// Enter key for a default action without one) when the application shows short cuts in
// hints.
class TNCLActionLink : public nx_widgets::TControlActionLink {
 public:
  using TControlActionLink::TControlActionLink;
  bool DoShowHint(String& AHintStr) override;
};

// The number of action executions in progress on the calling thread (0 on a new thread).
class TActionExecuteDeep {
 public:
  TActionExecuteDeep() = delete;
  static void BeginExecute();
  static void EndExecute();
  // The outermost execution is running (the count is exactly 1).
  static bool IsRootExecute();
  static int Deep();
};

// Registers the action classes as published classes, once.
void RegisterNCLActionClasses();

}  // namespace nx_nvcl
