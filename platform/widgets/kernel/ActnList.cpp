/*
 * Carries an action's changed values out to the controls that show it, and a command from a click
 * back to the handler that runs it. Actions and links point at each other, and SetAction and both
 * destructors keep the two ends in step. A setter of TCustomAction goes through ChangeValue, which
 * asks each link whether its client takes the value before handing it over. Execute runs the other
 * way: from the link to the action, then its list, the application and at last OnExecute.
 */
#include "platform/widgets/kernel/ActnList.h"

#include "platform/classes/TypInfo.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_widgets {

void RegisterActionClasses() {
  // The static's initializer runs on the first call and later calls skip it. Each base is
  // published ahead of the class that names it.
  static const bool registered = [] {
    NxPublishClass<TBasicAction>(u"TBasicAction");
    NxPublishClass<TContainedAction, TBasicAction>(u"TContainedAction");
    NxPublishClass<TCustomAction, TContainedAction>(u"TCustomAction");
    NxPublishClass<TCustomActionList>(u"TCustomActionList");
    NxPublishClass<TActionList, TCustomActionList>(u"TActionList");
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------
// TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) { RegisterActionClasses(); }

TBasicAction::~TBasicAction() {
  // The list is moved out first, so the loop does not walk fClients while OnChange handlers run.
  // fAction is cleared before Change, so the handler gets a null action and the link's own
  // destructor has nothing left to unregister from.
  const std::vector<TBasicActionLink*> clients = std::move(fClients);
  fClients.clear();
  for (TBasicActionLink* link : clients) {
    link->fAction = nullptr;
    link->Change();
  }
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* ALink) { fClients.push_back(ALink); }

void TBasicAction::UnRegisterChanges(TBasicActionLink* ALink) {
  // The other links keep their order, and a link that is not in the list changes nothing.
  fClients.erase(std::remove(fClients.begin(), fClients.end(), ALink), fClients.end());
}

// ---------------------------------------------------------------------------
// TContainedAction and TCustomActionList

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* AValue) {
  if (fActionList == AValue) return;
  // Leaving the old list comes before joining the new one, so an action stands in one list at
  // most. A null AValue only takes it out, which is how the destructor uses this.
  if (fActionList) std::erase(fActionList->fActions, this);
  fActionList = AValue;
  if (AValue) AValue->fActions.push_back(this);
}

bool TContainedAction::Execute() {
  if (fActionList && fActionList->ExecuteAction(this)) return true;
  if (Application().ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

TCustomActionList::~TCustomActionList() {
  // Without this an action freed after its list would try to erase itself from a list that is
  // gone.
  for (TContainedAction* action : fActions) action->fActionList = nullptr;
  fActions.clear();
}

bool TCustomActionList::ExecuteAction(TBasicAction* AAction) {
  bool handled = false;
  // The handler is copied before the call, so it may assign OnExecute anew while it runs. One that
  // leaves AHandled alone passes the action on.
  if (const auto handler = OnExecute) handler(AAction, handled);
  return handled;
}

// ---------------------------------------------------------------------------
// TCustomAction

template <class T, class IsLinked, class Set>
void TCustomAction::ChangeValue(T& AField, const T& AValue, IsLinked AIsLinked, Set ASet) {
  if (AValue == AField) return;
  ForEachClient([&](TBasicActionLink& l) {
    // Links of another kind carry no such values and are passed over. The member pointers call
    // virtually, so a control's overrides decide.
    if (auto* link = dynamic_cast<TActionLink*>(&l); link && (link->*AIsLinked)()) (link->*ASet)(AValue);
  });
  // Stored last, because a control's link compares its client with the action's present value.
  // When the caption goes from Open to Close, a control showing Open still matches and gets Close,
  // while one showing Load keeps its own.
  AField = AValue;
}

void TCustomAction::SetCaption(const String& AValue) {
  ChangeValue(fCaption, AValue, &TActionLink::IsCaptionLinked, &TActionLink::SetCaption);
}

void TCustomAction::SetEnabled(bool AValue) {
  ChangeValue(fEnabled, AValue, &TActionLink::IsEnabledLinked, &TActionLink::SetEnabled);
}

void TCustomAction::SetVisible(bool AValue) {
  ChangeValue(fVisible, AValue, &TActionLink::IsVisibleLinked, &TActionLink::SetVisible);
}

void TCustomAction::SetChecked(bool AValue) {
  ChangeValue(fChecked, AValue, &TActionLink::IsCheckedLinked, &TActionLink::SetChecked);
}

void TCustomAction::SetGroupIndex(int AValue) {
  ChangeValue(fGroupIndex, AValue, &TActionLink::IsGroupIndexLinked, &TActionLink::SetGroupIndex);
}

void TCustomAction::SetHint(const String& AValue) {
  ChangeValue(fHint, AValue, &TActionLink::IsHintLinked, &TActionLink::SetHint);
}

void TCustomAction::SetImageIndex(int AValue) {
  ChangeValue(fImageIndex, AValue, &TActionLink::IsImageIndexLinked, &TActionLink::SetImageIndex);
}

void TCustomAction::SetShortCut(TShortCut AValue) {
  ChangeValue(fShortCut, AValue, &TActionLink::IsShortCutLinked, &TActionLink::SetShortCut);
}

bool TCustomAction::Execute() {
  // Switched before any handler runs, so OnExecute already sees the new Checked; it stays switched
  // even when nothing handles the action.
  if (fAutoCheck) SetChecked(!fChecked);
  return TContainedAction::Execute();
}

bool TCustomAction::DoHint(String& AHintStr) {
  bool canShow = true;
  if (OnHint) OnHint(AHintStr, canShow);
  return canShow;
}

// ---------------------------------------------------------------------------
// Links

TBasicActionLink::~TBasicActionLink() {
  if (fAction) fAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* AValue) {
  if (AValue == fAction) return;
  if (fAction) fAction->UnRegisterChanges(this);
  fAction = AValue;
  if (fAction) fAction->RegisterChanges(this);
  // Comes last, when both ends already agree. It is called for a null action too.
  Change();
}

bool TBasicActionLink::Execute() { return fAction && fAction->Execute(); }

bool TBasicActionLink::Update() { return fAction && fAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(fAction);
}

// Null without an action, and also when the action is not a TCustomAction.
TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

bool TActionLink::DoShowHint(String& AHintStr) {
  TCustomAction* action = CustomAction();
  return !action || action->DoHint(AHintStr);
}

bool TActionLink::IsCaptionLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() const { return CustomAction() != nullptr; }

bool TControlActionLink::IsCaptionLinked() const {
  // The base test must stand first: when it fails, CustomAction() is null.
  return TActionLink::IsCaptionLinked() && fClient->Text() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() const {
  // Linked means equal at this moment. A control disabled by hand ignores its action going from
  // True to False, but then both are False, so the action's next True enables it.
  return TActionLink::IsEnabledLinked() && fClient->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && fClient->Visible() == CustomAction()->Visible();
}

bool TControlActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && fClient->Hint() == CustomAction()->Hint();
}

void TControlActionLink::SetCaption(const String& AValue) { fClient->SetText(AValue); }
void TControlActionLink::SetHint(const String& AValue) { fClient->SetHint(AValue); }
void TControlActionLink::SetEnabled(bool AValue) { fClient->SetEnabled(AValue); }
void TControlActionLink::SetVisible(bool AValue) { fClient->SetVisible(AValue); }

}  // namespace nx_widgets
