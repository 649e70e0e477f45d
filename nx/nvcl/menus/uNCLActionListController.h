// The action-list controller: turns the actions of an action list into controls of a
// control box and into items under a menu item. Each shown action gets a control named
// "C" + the action's name (a button, a check box for a check action, a thin panel for a
// separator action, a combo button for a multi-action) and a menu item named "M" + the
// action's name. Actions kept apart (KeepApart) go into a second box at the end of the
// control box (tab order 32767, so last) and after a separator at the end of the menu. A
// short cut that two shown actions share is cleared on whichever of them is disabled
// (both get ClearShortCutWhenDisable). The box is widened to its widest control; tool
// controls that the actions name are connected to them. RefreshActions rebuilds all of it
// and does nothing when called while it runs.
//
// The controls are owned by their actions (and go with them); the controller frees them
// on every refresh and when it is freed. The window layer's menu items have no sub-menu
// image list: the menu item is not given the action list's images.
#pragma once

#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/menus/uNCLControlBox.h"

#include <map>
#include <vector>

namespace nx_nvcl {

class TNCLCustCheckBox;
class TNCLCustComboButton;

class TNCLCustActionListController : public TComponent {
 public:
  // A class reference: makes an object of the class with its owner.
  template <class T>
  using TClassOf = T* (*)(TComponent* AOwner);

  explicit TNCLCustActionListController(TComponent* AOwner);
  ~TNCLCustActionListController() override;

  nx_widgets::TCustomActionList* ActionList() const { return fActionList; }
  void SetActionList(nx_widgets::TCustomActionList* AValue);
  TNCLCustControlBox* ControlBox() const { return fControlBox; }
  void SetControlBox(TNCLCustControlBox* AValue);
  nx_widgets::TMenuItem* MenuItem() const { return fMenuItem; }
  void SetMenuItem(nx_widgets::TMenuItem* AValue);
  int ButtonHeight() const { return fButtonHeight; }
  void SetButtonHeight(int AValue) { fButtonHeight = AValue; }
  int SeparatorHeight() const { return fSeparatorHeight; }
  void SetSeparatorHeight(int AValue) { fSeparatorHeight = AValue; }
  int MarginWidth() const { return fMarginWidth; }
  void SetMarginWidth(int AValue) { fMarginWidth = AValue; }
  int ControlsDistance() const { return fControlsDistance; }
  void SetControlsDistance(int AValue) { fControlsDistance = AValue; }
  bool HiddenControlBox() const { return fHiddenControlBox; }
  // Hiding keeps the box's width and narrows it to 0; showing gives the width back.
  void SetHiddenControlBox(bool AValue);
  TNCLPrepareActionEvent OnPrepare;

  // Rebuilds the controls and menu items; nothing while a refresh runs.
  void RefreshActions();
  // The actions are cleaned, the made controls and menu items freed, the tool controls let
  // go of (without action and click handler, disabled, unless the controller is being
  // freed), the keep-apart box freed.
  void ClearControls();

  // What the last refresh made.
  const std::vector<TControl*>& Controls() const { return fControls; }
  const std::vector<nx_widgets::TMenuItem*>& MenuItems() const { return fMenuItems; }
  const std::vector<TControl*>& ToolControls() const { return fToolControls; }
  TNCLCustControlBox* KeepApartBox() const { return fKeepApartBox; }
  bool RefreshActionsIsRunning() const { return fRefreshActionsIsRunning; }

  // Whether the action is shown: OnPrepare may say no.
  virtual bool PrepareAction(nx_widgets::TContainedAction* AAction);
  virtual TControl* CreateActionControl(nx_widgets::TContainedAction* AAction) { return nullptr; }
  virtual void ActionControlCreated(nx_widgets::TContainedAction* AAction, TControl* AControl) {}
  virtual nx_widgets::TMenuItem* CreateActionMenuItem(nx_widgets::TContainedAction* AAction) { return nullptr; }
  virtual TControl* GetToolControl(nx_widgets::TContainedAction* AAction) { return nullptr; }
  // The class of the keep-apart box.
  virtual TClassOf<TNCLCustControlBox> GetControlBoxClass() const = 0;

 protected:
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;

 private:
  void FreeMadeControls();
  void FreeMadeMenuItems();
  void Forget(std::vector<TControl*>& AList, TComponent* AComponent);
  void AddControl(nx_widgets::TContainedAction* AAction, TControl* AControl);
  void ConnectToolControl(nx_widgets::TContainedAction* AAction, TControl* AControl);
  TNCLCustControlBox* KeepApartBoxMade();
  void ResumeAlign(TNCLCustControlBox* ABox);

  nx_widgets::TCustomActionList* fActionList = nullptr;
  TNCLCustControlBox* fControlBox = nullptr;
  nx_widgets::TMenuItem* fMenuItem = nullptr;
  std::vector<TControl*> fControls;
  std::vector<nx_widgets::TMenuItem*> fMenuItems;
  std::vector<TControl*> fToolControls;
  TNCLCustControlBox* fKeepApartBox = nullptr;
  int fHiddenControlBoxWidth = 0;
  bool fRefreshActionsIsRunning = false;
  // A short cut and the first shown action that uses it.
  std::map<TShortCut, TNCLCustAction*> fActiveShortCut;
  int fButtonHeight = 25;
  int fSeparatorHeight = 2;
  int fMarginWidth = 10;
  int fControlsDistance = 8;
  bool fHiddenControlBox = false;
};

// The controls of the control library.
class TNCLActionListController : public TNCLCustActionListController {
 public:
  using TNCLCustActionListController::TNCLCustActionListController;

  // Not for actions outside the library; an action of category "*" is always shown.
  bool PrepareAction(nx_widgets::TContainedAction* AAction) override;
  TControl* CreateActionControl(nx_widgets::TContainedAction* AAction) override;
  // Widens the box to the control's optimal width with the box's borders and gaps.
  void ActionControlCreated(nx_widgets::TContainedAction* AAction, TControl* AControl) override;
  nx_widgets::TMenuItem* CreateActionMenuItem(nx_widgets::TContainedAction* AAction) override;
  TControl* GetToolControl(nx_widgets::TContainedAction* AAction) override;
  TClassOf<TNCLCustControlBox> GetControlBoxClass() const override;

  virtual TClassOf<TNCLCustButton> GetButtonClass() const;
  virtual TClassOf<TNCLCustCheckBox> GetCheckBoxClass() const;
  virtual TClassOf<TNCLCustPanel> GetSeparatorClass() const;
  virtual TClassOf<TNCLCustComboButton> GetComboButtonClass() const;
};

// The application's controls (TNxButton, TNxCheckBox, TNxPanel, TNxComboButton, TNxControlBox).
class TNxActionListController : public TNCLActionListController {
 public:
  using TNCLActionListController::TNCLActionListController;
  TClassOf<TNCLCustControlBox> GetControlBoxClass() const override;
  TClassOf<TNCLCustButton> GetButtonClass() const override;
  TClassOf<TNCLCustCheckBox> GetCheckBoxClass() const override;
  TClassOf<TNCLCustPanel> GetSeparatorClass() const override;
  TClassOf<TNCLCustComboButton> GetComboButtonClass() const override;
};

}  // namespace nx_nvcl
