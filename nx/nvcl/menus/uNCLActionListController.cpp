/*
 * Turns the actions of an action list into controls in a control box, items under a menu item and
 * wired-up tool controls. Changing the list, the box or the menu item drops what depended on the
 * old one and calls RefreshActions, which clears everything and builds it again in list order. The
 * controller deletes the controls and menu items it made, but only disconnects the tool controls.
 * It asks for a free notification from the components it points at, so one that is freed elsewhere
 * leaves its fields and lists. Descendants decide which actions are shown and which classes the
 * controls have.
 */
#include "nx/nvcl/menus/uNCLActionListController.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/menus/uNxComboButton.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"

#include <algorithm>

namespace nx_nvcl {

using nx_widgets::TAlign;
using nx_widgets::TContainedAction;
using nx_widgets::TMenuItem;
using TLayoutDirection = TNCLCustControlBox::TLayoutDirection;

namespace {

// The address of an instance serves as a class reference: calling it constructs a C and hands it
// back as the base type B.
template <class C, class B>
B* ActionListControllerNew(TComponent* AOwner) {
  return new C(AOwner);
}

// The first line of a text.
String ActionListControllerFirstLine(const String& AText) { return AText.substr(0, AText.find_first_of(u"\r\n")); }

}  // namespace

// ---------------------------------------------------------------------------
// TNCLCustActionListController

TNCLCustActionListController::TNCLCustActionListController(TComponent* AOwner) : TComponent(AOwner) {}

TNCLCustActionListController::~TNCLCustActionListController() {
  // Runs while fActionList is still set, because the actions are cleaned through it.
  ClearControls();
  if (fActionList) fActionList->RemoveFreeNotification(this);
  if (fControlBox) fControlBox->RemoveFreeNotification(this);
  if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
}

void TNCLCustActionListController::SetActionList(nx_widgets::TCustomActionList* AValue) {
  if (fActionList == AValue) return;
  // The old list's actions must be cleaned before the pointer moves on; the clearing inside
  // RefreshActions reaches only the new list.
  ClearControls();
  if (fActionList) fActionList->RemoveFreeNotification(this);
  fActionList = AValue;
  if (AValue) AValue->FreeNotification(this);
  RefreshActions();
}

void TNCLCustActionListController::SetControlBox(TNCLCustControlBox* AValue) {
  if (fControlBox == AValue) return;
  // The made controls and the keep-apart box sit inside the old box, so they go before the box is
  // exchanged. Menu items and tool controls stay until RefreshActions rebuilds them.
  FreeMadeControls();
  if (fKeepApartBox) {
    delete fKeepApartBox;
    fKeepApartBox = nullptr;
  }
  if (fControlBox) fControlBox->RemoveFreeNotification(this);
  fControlBox = AValue;
  if (AValue) {
    AValue->FreeNotification(this);
    AValue->SetLayoutDistance(fControlsDistance);
  }
  RefreshActions();
}

void TNCLCustActionListController::SetMenuItem(TMenuItem* AValue) {
  if (fMenuItem == AValue) return;
  FreeMadeMenuItems();
  if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
  fMenuItem = AValue;
  if (AValue) AValue->FreeNotification(this);
  RefreshActions();
}

// Hiding sets the width to 0 and remembers the old one: a box 120 wide goes to 0 and comes back as
// 120. While hidden, ActionControlCreated leaves the width alone, so a refresh does not open the
// box again.
void TNCLCustActionListController::SetHiddenControlBox(bool AValue) {
  if (fHiddenControlBox == AValue) return;
  fHiddenControlBox = AValue;
  if (!fControlBox) return;
  if (AValue) {
    fHiddenControlBoxWidth = fControlBox->Width();
    fControlBox->SetWidth(0);
  } else {
    fControlBox->SetWidth(fHiddenControlBoxWidth);
  }
}

// Compares addresses only, so it can be given a component that is already being destroyed.
void TNCLCustActionListController::Forget(std::vector<TControl*>& AList, TComponent* AComponent) {
  AList.erase(std::remove(AList.begin(), AList.end(), AComponent), AList.end());
}

// Clears each reference to a component that is being freed; otherwise the next ClearControls would
// touch or delete it a second time.
void TNCLCustActionListController::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation != ::TOperation::opRemove) return;
  if (AComponent == fActionList) fActionList = nullptr;
  if (AComponent == fControlBox) {
    fControlBox = nullptr;
    // The keep-apart box was a child of the box and goes with it.
    fKeepApartBox = nullptr;
  }
  if (AComponent == fKeepApartBox) fKeepApartBox = nullptr;
  if (AComponent == fMenuItem) fMenuItem = nullptr;
  Forget(fControls, AComponent);
  Forget(fToolControls, AComponent);
  fMenuItems.erase(std::remove(fMenuItems.begin(), fMenuItems.end(), AComponent), fMenuItems.end());
}

// Deletes from the last to the first. Each pointer leaves the list and its notification is
// withdrawn before the delete, so the list does not change through Notification during the loop. A
// control freed earlier together with its owning action has already left the list.
void TNCLCustActionListController::FreeMadeControls() {
  while (!fControls.empty()) {
    TControl* control = fControls.back();
    fControls.pop_back();
    control->RemoveFreeNotification(this);
    delete control;
  }
}

void TNCLCustActionListController::FreeMadeMenuItems() {
  while (!fMenuItems.empty()) {
    TMenuItem* item = fMenuItems.back();
    fMenuItems.pop_back();
    item->RemoveFreeNotification(this);
    delete item;
  }
}

// Brings the controller back to the state before a refresh, keeping the list, the box and the menu
// item themselves. Calling it twice in a row is harmless, since the lists are empty the second
// time.
void TNCLCustActionListController::ClearControls() {
  if (fActionList)
    for (int i = 0; i < fActionList->ActionCount(); ++i)
      if (auto* action = dynamic_cast<TNCLCustAction*>(fActionList->Actions(i))) action->Clean();
  FreeMadeControls();
  FreeMadeMenuItems();
  for (TControl* tool : fToolControls) {
    tool->RemoveFreeNotification(this);
    // While the controller is being destroyed the tool controls are only released from
    // notification, and their properties are left alone.
    if (IsDestroying()) continue;
    tool->SetAction(nullptr);
    tool->OnClick = nullptr;
    // Without an action a click would do nothing, so the tool control is disabled until a refresh
    // connects it again.
    tool->SetEnabled(false);
  }
  fToolControls.clear();
  if (fKeepApartBox) {
    TNCLCustControlBox* box = fKeepApartBox;
    fKeepApartBox = nullptr;
    box->RemoveFreeNotification(this);
    delete box;
  }
}

// An action counts as shown unless the handler says otherwise; without a handler all are shown.
bool TNCLCustActionListController::PrepareAction(TContainedAction* AAction) {
  bool active = true;
  if (OnPrepare) OnPrepare(this, AAction, active);
  return active;
}

// Made only when the first keep-apart action needs it, then shared by the others until the next
// clearing. It copies direction, distance and colours from the main box so that both look alike.
TNCLCustControlBox* TNCLCustActionListController::KeepApartBoxMade() {
  if (fKeepApartBox) return fKeepApartBox;
  // It has no owner: it goes with its parent box or is deleted by ClearControls or SetControlBox.
  TNCLCustControlBox* box = GetControlBoxClass()(nullptr);
  box->SetCaption(u"");
  box->SetParent(fControlBox);
  box->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  box->SetAutoSize(true);
  box->SetLayoutDirection(fControlBox->LayoutDirection());
  box->SetLayoutDistance(fControlsDistance);
  box->SetColor(fControlBox->Color());
  box->SetPanelColor(fControlBox->PanelColor());
  const TLayoutDirection direction = fControlBox->LayoutDirection();
  // Both vertical directions put it at the bottom edge, both horizontal ones at the right edge.
  box->SetAlign(direction == TLayoutDirection::ldVertical || direction == TLayoutDirection::ldVerticalBottom
                    ? TAlign::alBottom
                    : TAlign::alRight);
  box->FreeNotification(this);
  fKeepApartBox = box;
  return box;
}

// The name is "C" plus the action's name, so an action Save gives CSave, while its menu item is
// called MSave. The prefixes keep the names of the two apart.
void TNCLCustActionListController::AddControl(TContainedAction* AAction, TControl* AControl) {
  AControl->SetName(u"C" + AAction->Name());
  AControl->SetShowHint(true);
  auto* custAction = dynamic_cast<TNCLCustAction*>(AAction);
  TNCLCustControlBox* box = custAction && custAction->KeepApart() ? KeepApartBoxMade() : fControlBox;
  // At the end of the line before it joins the box.
  switch (box->LayoutDirection()) {
    // The position decides the place in the line: in a box 200 high, a top of 200 puts the control
    // below those already there. The two reversed directions use 0 instead, because their lines
    // grow from the far edge.
    case TLayoutDirection::ldVertical: AControl->SetTop(box->Height()); break;
    case TLayoutDirection::ldHorizontal: AControl->SetLeft(box->Width()); break;
    case TLayoutDirection::ldVerticalBottom: AControl->SetTop(0); break;
    case TLayoutDirection::ldHorizontalRight: AControl->SetLeft(0); break;
  }
  AControl->SetParent(box);
  // Called once the control has its parent, so that a descendant can measure it in place and widen
  // the box.
  ActionControlCreated(AAction, AControl);
  AControl->FreeNotification(this);
  fControls.push_back(AControl);
}

// Connects a control that exists independently of the controller. It is listed in fToolControls,
// so clearing disconnects it and does not delete it.
void TNCLCustActionListController::ConnectToolControl(TContainedAction* AAction, TControl* AControl) {
  // The controls that show images of a list: buttons and speed buttons.
  if (fActionList && fActionList->Images()) {
    if (auto* button = dynamic_cast<TCustomButton*>(AControl)) button->SetImages(fActionList->Images());
    if (auto* speed = dynamic_cast<TVCLCustomSpeedButton*>(AControl)) speed->SetImages(fActionList->Images());
  }
  AControl->SetAction(AAction);
  // Read back after SetAction, which may have brought in the action's hint. Only the first line is
  // kept: "Save" followed by a line break and more text becomes "Save", and a hint without a break
  // stays whole.
  AControl->SetHint(ActionListControllerFirstLine(AControl->Hint()));
  if (auto* action = dynamic_cast<TNCLCustAction*>(AAction))
    AControl->OnClick = [action](TObject* ASender) { action->StandardClickEvent(ASender); };
  AControl->FreeNotification(this);
  fToolControls.push_back(AControl);
}

// The counterpart of the DisableAlign in RefreshActions, called on both its normal and its failing
// way out.
void TNCLCustActionListController::ResumeAlign(TNCLCustControlBox* ABox) {
  // A box freed meanwhile is no longer the controller's.
  if (!ABox || ABox != fControlBox) return;
  // The keep-apart box takes its size from its controls first, so that the box places it
  // by its final size.
  if (fKeepApartBox) fKeepApartBox->Realign();
  ABox->EnableAlign();
  // The box lays its new line out even when nothing asked for it while it was suspended.
  ABox->Realign();
}

// Rebuilds everything from the current list. Alignment of the box is suspended meanwhile, so that
// it is laid out once at the end and not for every control.
void TNCLCustActionListController::RefreshActions() {
  // A handler called during the rebuild may change the controller and so ask for another refresh;
  // that nested call returns at once instead of clearing the lists in use.
  if (fRefreshActionsIsRunning) return;
  fRefreshActionsIsRunning = true;
  // Remembered separately because fControlBox becomes null if the box is freed during the rebuild.
  TNCLCustControlBox* alignedBox = fControlBox;
  if (alignedBox) alignedBox->DisableAlign();
  std::vector<TMenuItem*> keptApart;
  try {
    ClearControls();
    if (fActionList) {
      fActiveShortCut.clear();
      for (int i = 0; i < fActionList->ActionCount(); ++i) {
        TContainedAction* action = fActionList->Actions(i);
        // An action that is not shown gets no control, menu item or tool connection, and takes no
        // part in the short cut check.
        if (!PrepareAction(action)) continue;
        auto* custAction = dynamic_cast<TNCLCustAction*>(action);
        // a. A short cut shared by shown actions belongs to whichever is enabled.
        if (custAction) {
          // Takes back the mark left by an earlier refresh, as the action may no longer share its
          // short cut.
          custAction->SetClearShortCutWhenDisable(false);
          // A short cut of 0 means none and is not registered.
          if (const TShortCut shortCut = custAction->ShortCut()) {
            auto found = fActiveShortCut.find(shortCut);
            if (found == fActiveShortCut.end()) {
              fActiveShortCut.emplace(shortCut, custAction);
            } else {
              // With three actions on Ctrl+S, the first is stored in the map, the second marks
              // itself and the first, and the third marks itself and the first again, so all three
              // end up marked.
              custAction->SetClearShortCutWhenDisable(true);
              found->second->SetClearShortCutWhenDisable(true);
            }
          }
        }
        // b. The control.
        if (fControlBox)
          if (TControl* control = CreateActionControl(action)) AddControl(action, control);
        // c. The menu item.
        if (fMenuItem)
          if (TMenuItem* item = CreateActionMenuItem(action)) {
            item->SetName(u"M" + action->Name());
            fMenuItem->Add(item);
            item->FreeNotification(this);
            fMenuItems.push_back(item);
            if (custAction && custAction->KeepApart()) keptApart.push_back(item);
            if (auto* multi = dynamic_cast<TNCLCustMultiAction*>(action); multi && multi->Control()) {
              // The control of a multi action is moved beside the box, into the box's own parent.
              if (fControlBox) multi->Control()->SetParent(fControlBox->Parent());
              multi->Control()->SetVisible(true);
            }
          }
        // d. The tool control.
        if (TControl* tool = GetToolControl(action)) ConnectToolControl(action, tool);
      }
      // The highest tab order, so the keep-apart controls are reached after the others in the box.
      if (fKeepApartBox) fKeepApartBox->SetTabOrder(32767);
      // Keep-apart items move behind a separator, in their own order. With A, K1, B, K2 the
      // separator is added last, then K1 and K2 go to the end in turn, giving A, B, separator, K1,
      // K2.
      if (fMenuItem && !keptApart.empty()) {
        auto* separator = new TMenuItem(this);
        separator->SetCaption(u"-");
        fMenuItem->Add(separator);
        separator->FreeNotification(this);
        // Listed with the made items so that the next clearing deletes it too.
        fMenuItems.push_back(separator);
        for (TMenuItem* item : keptApart) item->SetMenuIndex(fMenuItem->Count() - 1);
      }
    }
  } catch (...) {
    // Without these two steps a failed refresh would leave the box suspended and the guard set,
    // and later refreshes would do nothing. What was already listed stays until the next clearing.
    ResumeAlign(alignedBox);
    fRefreshActionsIsRunning = false;
    throw;
  }
  ResumeAlign(alignedBox);
  fRefreshActionsIsRunning = false;
}

// ---------------------------------------------------------------------------
// TNCLActionListController

bool TNCLActionListController::PrepareAction(TContainedAction* AAction) {
  auto* action = dynamic_cast<TNCLCustAction*>(AAction);
  if (!action) return false;
  bool active = true;
  if (OnPrepare) OnPrepare(this, AAction, active);
  if (action->OnPrepare) action->OnPrepare(this, AAction, active);
  return active || action->Category() == u"*";
}

// Chooses the control by the kind of action; null means that none is made. The action owns the
// control, so the click handlers that hold a plain pointer to the action do not outlive it.
TControl* TNCLActionListController::CreateActionControl(TContainedAction* AAction) {
  auto* action = dynamic_cast<TNCLCustAction*>(AAction);
  if (!action || !action->ShowControl()) return nullptr;
  // A percentage applied to the design sizes: at 80, a button width of 75 becomes 60.
  const int ratio = CFxDPIScaling::UnscaleByFontHeight(100);
  auto placeButton = [&](TNCLCustButton* AButton) {
    AButton->SetBounds(nx_graphics::MulDiv(MarginWidth(), ratio, 100), AButton->Top(), nx_graphics::MulDiv(75, ratio, 100),
                       nx_graphics::MulDiv(ButtonHeight(), ratio, 100));
    AButton->SetCaptionAlignment(taLeftJustify);
    // Replaces the caption taken from the action, so placeButton has to run after SetAction.
    if (!action->ShortCaption().empty()) AButton->SetCaption(action->ShortCaption());
  };
  if (auto* multi = dynamic_cast<TNCLCustMultiAction*>(action)) {
    TNCLCustComboButton* button = GetComboButtonClass()(action);
    button->SetDefault(multi->Default());
    button->SetCancel(multi->Cancel());
    button->SetAction(multi);
    button->SetHint(multi->ControlHint());
    placeButton(button);
    button->SetOnClick([multi](TObject* ASender, int AIndex) { multi->StandardMultiClickEvent(ASender, AIndex); });
    button->SetOnPopup(multi->OnPopup);
    button->SetForcedMenu(multi->ForcedMenu());
    return button;
  }
  if (dynamic_cast<TNCLCustSeparatorAction*>(action)) {
    TNCLCustPanel* separator = GetSeparatorClass()(action);
    separator->SetBounds(MarginWidth(), separator->Top(), 10, SeparatorHeight());
    separator->SetShowCaption(false);
    separator->SetCaption(u"");
    separator->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
    separator->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTransparent);
    return separator;
  }
  if (dynamic_cast<TNCLCustCheckAction*>(action)) {
    TNCLCustCheckBox* box = GetCheckBoxClass()(action);
    box->SetChecked(action->Checked());
    box->SetAction(action);
    if (!action->ShortCaption().empty()) box->SetCaption(action->ShortCaption());
    return box;
  }
  // An action of yet another kind gets no control.
  auto* plain = dynamic_cast<TNCLAction*>(action);
  if (!plain) return nullptr;
  TNCLCustButton* button = GetButtonClass()(action);
  button->SetAction(plain);
  placeButton(button);
  button->SetDefault(plain->Default());
  button->SetCancel(plain->Cancel());
  button->OnClick = [plain](TObject* ASender) { plain->StandardClickEvent(ASender); };
  return button;
}

// Widens the box to fit the new control and never narrows it, so the widest one decides.
// Separators report no width and change nothing.
void TNCLActionListController::ActionControlCreated(TContainedAction* AAction, TControl* AControl) {
  if (HiddenControlBox() || !dynamic_cast<TNCLCustAction*>(AAction)) return;
  int needed = 0;
  if (auto* button = dynamic_cast<TNCLCustButton*>(AControl)) {
    needed = button->GetOptimalWidth();
    if (!CFxDPIScaling::IsDefaultDPI()) button->SetHeight(CFxDPIScaling::Scale(button->Height()));
  } else if (auto* box = dynamic_cast<TNCLCheckBox*>(AControl)) {
    needed = box->GetOptimalWidth();
  }
  if (needed <= 0 || !ControlBox()) return;
  const int distance =
      CFxDPIScaling::IsDefaultDPI() ? ControlBox()->LayoutDistance() : CFxDPIScaling::Scale(ControlBox()->LayoutDistance());
  // For a button needing 90, a border of 2 and a distance of 4, the sum is 90 + 4 + 8 = 102: a box
  // 80 wide grows to 102, one 150 wide stays.
  needed += 2 * ControlBox()->BorderWidth() + 2 * distance;
  if (ControlBox()->Width() < needed) ControlBox()->SetWidth(needed);
}

TMenuItem* TNCLActionListController::CreateActionMenuItem(TContainedAction* AAction) {
  auto* action = dynamic_cast<TNCLCustAction*>(AAction);
  return action && action->ShowMenuItem() ? action->CreateMenuItem() : nullptr;
}

// The action names an existing control here; RefreshActions connects it even when the action shows
// no control or menu item of its own.
TControl* TNCLActionListController::GetToolControl(TContainedAction* AAction) {
  auto* action = dynamic_cast<TNCLCustAction*>(AAction);
  return action ? action->ToolControl() : nullptr;
}

// This and the following functions choose the classes to construct. A descendant overrides them to
// exchange the controls without repeating how they are set up.
auto TNCLActionListController::GetControlBoxClass() const -> TClassOf<TNCLCustControlBox> {
  return &ActionListControllerNew<TNCLControlBox, TNCLCustControlBox>;
}
auto TNCLActionListController::GetButtonClass() const -> TClassOf<TNCLCustButton> {
  return &ActionListControllerNew<TNCLButton, TNCLCustButton>;
}
auto TNCLActionListController::GetCheckBoxClass() const -> TClassOf<TNCLCustCheckBox> {
  return &ActionListControllerNew<TNCLCheckBox, TNCLCustCheckBox>;
}
auto TNCLActionListController::GetSeparatorClass() const -> TClassOf<TNCLCustPanel> {
  return &ActionListControllerNew<TNCLPanel, TNCLCustPanel>;
}
auto TNCLActionListController::GetComboButtonClass() const -> TClassOf<TNCLCustComboButton> {
  return &ActionListControllerNew<TNCLComboButton, TNCLCustComboButton>;
}

// ---------------------------------------------------------------------------
// TNxActionListController

auto TNxActionListController::GetControlBoxClass() const -> TClassOf<TNCLCustControlBox> {
  // The keep-apart box is constructed through this one, so it follows the descendant's choice as
  // well.
  return &ActionListControllerNew<TNxControlBox, TNCLCustControlBox>;
}
auto TNxActionListController::GetButtonClass() const -> TClassOf<TNCLCustButton> {
  return &ActionListControllerNew<TNxButton, TNCLCustButton>;
}
auto TNxActionListController::GetCheckBoxClass() const -> TClassOf<TNCLCustCheckBox> {
  return &ActionListControllerNew<TNxCheckBox, TNCLCustCheckBox>;
}
auto TNxActionListController::GetSeparatorClass() const -> TClassOf<TNCLCustPanel> {
  return &ActionListControllerNew<TNxPanel, TNCLCustPanel>;
}
auto TNxActionListController::GetComboButtonClass() const -> TClassOf<TNCLCustComboButton> {
  return &ActionListControllerNew<TNxComboButton, TNCLCustComboButton>;
}

}  // namespace nx_nvcl
