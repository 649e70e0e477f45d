// The multi-action: an action with a list of items, executing it means executing one of them.
//
// In a menu it shows as a menu item with one sub-item per item; with SubItemsDelimiter the
// item texts "A|B" group the items into nested sub-menus. The items get short cuts of their
// own: the action's short cut for the first item, or Ctrl+1, Ctrl+2 ... (ShortCutCtrlNumber;
// a hidden copy of the first item keeps the action's short cut), or a list of extended short
// cuts; the action's short cut with Shift added opens the choice dialog over all items (the
// "..." item). A multi-action can also be made from a pop-up menu, whose items then become
// the action's items. TNxMultiAction reports its executions to the profiler and shows the
// choice dialog.
//
// Executing an item (ExecuteItem) asks, in this order until one handles it: the action
// list's step for the action, the application's step, the item handler (OnExecuteItem, else
// OnExecute), and last the action-execute message CM_ACTIONEXECUTE sent to the application.
#pragma once

#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/classes/Classes.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/os/Messages.h"
#include "platform/widgets/kernel/Forms.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using TComboButtonOnClickEvent = std::function<void(TObject* Sender, int Index)>;
using TComboButtonOnPopupEvent = std::function<void(TObject* ASender)>;

// The action-execute message to the application (a control message, CM_BASE + 64); LParam
// is the action.
constexpr Cardinal CM_ACTIONEXECUTE = 0xB000 + 64;

// The choice dialog: one radio button per non-empty item, ADefaultIndex preselected, AHints
// shown below; answers the chosen index, -1 when cancelled. The dialog is installed by the
// program (tests answer it by script); without one, showing it raises EInvalidOperation.
using TNCLChoiceDialog = std::function<int(nx_widgets::TCustomForm* AParentForm, const String& ACaption,
                                           const std::vector<String>& AItems, int ADefaultIndex, int AHelpContext,
                                           const String& AHints)>;
TNCLChoiceDialog SetChoiceDialog(TNCLChoiceDialog ADialog);
int ShowChoiceDialog(nx_widgets::TCustomForm* AParentForm, const String& ACaption, const std::vector<String>& AItems,
                     int ADefaultIndex, int AHelpContext, const String& AHints);

// A string list whose lines a component stream stores as the list "Strings" (left out while
// the list is empty); the objects of the items are not stored.
class TNCLStreamedStrings : public TStringList, public IDefinedProperties {
 public:
  void DefineProperties(TFiler& AFiler) override;
};

class TNCLCustMultiAction : public TNCLAction {
 public:
  // Short-cut texts; GetShortCuts answers the short cut a text names (0 for an empty one).
  class TNCLShortCutList : public TNCLStreamedStrings {
   public:
    TShortCut GetShortCuts(int AIndex) const;
  };

  class TNCLMultiMenuControl;

  // The link of the menu control: the caption, enabled state and visibility it hands to the
  // control go on to the action of the control's menu item.
  class TNCLMultiMenuActionLink : public nx_widgets::TControlActionLink {
   public:
    explicit TNCLMultiMenuActionLink(TNCLMultiMenuControl* AClient);

   protected:
    void SetCaption(const String& AValue) override;
    void SetEnabled(bool AValue) override;
    void SetVisible(bool AValue) override;

   private:
    TNCLMultiMenuControl* fMultiClient;
  };

  // The action of the menu item that CreateMenuItem makes: it executes nothing, so it is
  // never disabled for want of a handler.
  class TMenuItemAction : public TCustomAction {
   public:
    explicit TMenuItemAction(TComponent* AOwner);
  };

  // The invisible control behind the menu item that CreateMenuItem makes: it takes the
  // action's items and builds the item's sub-menu from them.
  class TNCLMultiMenuControl : public nx_widgets::TControl {
   public:
    explicit TNCLMultiMenuControl(TComponent* AOwner);
    ~TNCLMultiMenuControl() override;

    TStringList* Items() const { return fItems.get(); }
    // The menu item the control belongs to (its owner); nil otherwise.
    nx_widgets::TMenuItem* MenuItem() const { return fMenuItem; }
    TShortCut ShortCut() const { return fShortCut; }
    void SetShortCut(TShortCut AValue) { fShortCut = AValue; }
    TComboButtonOnClickEvent OnClick() const { return fOnClick; }
    void SetOnClick(TComboButtonOnClickEvent AValue);

    // Rebuilds the menu item's sub-items from the items.
    void ItemsChanged();
    // The click of a sub-item (or of the menu item itself when it stands for the only item).
    void MenuItemClick(TObject* Sender);
    void DoItemClick(TObject* Sender, int AIndex);
    // Lets the user choose an item; the base has no dialog and raises.
    virtual void Choice();
    // The control helper's operations as the control's own: the owner is still being made
    // or loaded; the control takes Enabled over from an action (Sender) that publishes it,
    // with ACheckDefaults only while the control is enabled.
    bool InProcessLoading() const;
    void NxActionChange(TObject* Sender, bool ACheckDefaults);
    // The control's colour, and the helper's interface queries (False for nil).
    nx_graphics::TColor GetColor() const { return TControlHelper::GetColor(this); }
    template <class I>
    static bool Supports(TObject* AInstance) {
      return TControlHelper::Supports<I>(AInstance);
    }
    template <class I>
    static bool Supports(TObject* AInstance, TIntfPtr<I>& AIntf) {
      return TControlHelper::Supports<I>(AInstance, AIntf);
    }
    template <class I, class U>
    static bool Supports(const TIntfPtr<U>& AInstance) {
      return TControlHelper::Supports<I>(AInstance);
    }
    template <class I, class U>
    static bool Supports(const TIntfPtr<U>& AInstance, TIntfPtr<I>& AIntf) {
      return TControlHelper::Supports<I>(AInstance, AIntf);
    }
    template <class I, class C>
    static constexpr bool Supports() {
      return TControlHelper::Supports<I, C>();
    }

   protected:
    std::unique_ptr<nx_widgets::TControlActionLink> CreateActionLink() override;
    void ActionChange(TObject* Sender, bool ACheckDefaults) override;

   private:
    friend class TNCLCustMultiAction;
    std::unique_ptr<TStringList> fItems;
    nx_widgets::TMenuItem* fMenuItem = nullptr;
    TShortCut fShortCut = 0;
    TComboButtonOnClickEvent fOnClick;
    // fOnClick is the action's OnExecuteItem (taken over by ActionChange).
    bool fOnClickFromAction = false;
  };

  explicit TNCLCustMultiAction(TComponent* AOwner);
  ~TNCLCustMultiAction() override;

  TStringList* Items() const { return fItems.get(); }
  void SetItems(const TStrings& AValue);
  TNCLMultiMenuControl* Control() const { return fControl; }
  bool ShortCutCtrlNumber() const { return fShortCutCtrlNumber; }
  void SetShortCutCtrlNumber(bool AValue) { fShortCutCtrlNumber = AValue; }
  String SubItemsDelimiter() const { return fSubItemsDelimiter; }
  void SetSubItemsDelimiter(const String& AValue) { fSubItemsDelimiter = AValue; }
  TNCLShortCutList* ExtendedShortCuts() const { return fExtendedShortCuts.get(); }
  void SetExtendedShortCuts(const TStrings& AValue);
  int ChoiceDefault() const { return fChoiceDefault; }
  void SetChoiceDefault(int AValue) { fChoiceDefault = AValue; }
  bool ForcedMenu() const { return fForcedMenu; }
  void SetForcedMenu(bool AValue) { fForcedMenu = AValue; }
  bool EnableShiftModify() const { return fEnableShiftModify; }
  void SetEnableShiftModify(bool AValue) { fEnableShiftModify = AValue; }
  // The item executed last.
  int ExecuteItem_Index() const { return fExecuteItem_Index; }
  // The first line of the hint, with the Enter key for a default action without a short
  // cut, and " - " with the first item's text.
  String ControlHint() const;

  TComboButtonOnClickEvent OnExecuteItem;
  TComboButtonOnPopupEvent OnPopup;

  virtual TNCLMultiMenuControl* CreateMultiMenuControl(TComponent* AOwner);
  virtual void ExecuteItem(int AIndex, bool AWithoutActionListCheck);

  // A menu item owned by the action, shown through a new menu control.
  nx_widgets::TMenuItem* CreateMenuItem() override;
  void StandardMultiClickEvent(TObject* Sender, int AIndex);
  // Debounced; the deferred call executes the item of the first click (0 for a click of the
  // tool control).
  void StandardClickEvent(TObject* Sender) override;
  // The handler of the action, or else its first item.
  bool Execute() override;
  bool HandleExtendedShortCuts(TShortCut AShortCut, TShiftState AShiftState) override;
  void EnabledChanged() override;
  void Clean() override;

  // A new multi-action owned by AOwner whose items are the items of AMenu (refilled before
  // it is shown and whenever the menu changes); executing an item clicks its menu item.
  static TNCLCustMultiAction* CreatePopupMenuAction(TComponent* AOwner, const String& ACaption, TNCLPopupMenu* AMenu);
  // Fills the items from the menu's tree (leaves only; levels joined by "\").
  void FillFromMenu(const nx_widgets::TMenu* AMenu);

 protected:
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;
  // Every control link of the action hears that the action changed.
  void NotifyClients();

 private:
  std::unique_ptr<TNCLStreamedStrings> fItems;
  int fDelayedIndex = 0;
  TNCLMultiMenuControl* fControl = nullptr;
  bool fShortCutCtrlNumber = false;
  String fSubItemsDelimiter;
  std::unique_ptr<TNCLShortCutList> fExtendedShortCuts;
  int fChoiceDefault = 0;
  bool fForcedMenu = false;
  bool fEnableShiftModify = true;
  int fExecuteItem_Index = 0;
  // False once the action is freed: a click still queued then does nothing.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

class TNCLMultiAction : public TNCLCustMultiAction {
 public:
  using TNCLCustMultiAction::TNCLCustMultiAction;
};

// Connects a multi-action made from a pop-up menu to that menu; owned by the action.
class TNCLPopupMenuActionEventHolder : public TComponent {
 public:
  explicit TNCLPopupMenuActionEventHolder(TNCLCustMultiAction* AAction);
  ~TNCLPopupMenuActionEventHolder() override;
  TNCLCustMultiAction* Action() const { return fAction; }
  void SetAction(TNCLCustMultiAction* AValue);
  TNCLPopupMenu* Menu() const { return fMenu; }
  void SetMenu(TNCLPopupMenu* AValue);

 protected:
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;

 private:
  void Detach();
  void Attach();
  TNCLCustMultiAction* fAction = nullptr;
  TNCLPopupMenu* fMenu = nullptr;
};

class TNxMultiAction : public TNCLMultiAction {
 public:
  // Its menu control asks the choice dialog.
  class TNxMultiMenuControl : public TNCLMultiMenuControl {
   public:
    using TNCLMultiMenuControl::TNCLMultiMenuControl;
    void Choice() override;
  };

  using TNCLMultiAction::TNCLMultiAction;

  TNCLMultiMenuControl* CreateMultiMenuControl(TComponent* AOwner) override;
  // Both reported to the action-list area of the profiler.
  bool Execute() override;
  void ExecuteItem(int AIndex, bool AWithoutActionListCheck) override;

 private:
  TIntfPtr<INxProfiler> Profiler();
  TIntfPtr<INxProfiler> fProfiler;
  bool fProfilerFetched = false;
};

// Registers the multi-action classes and their published properties, once; the
// constructor calls it.
void RegisterNCLMultiActionClasses();

}  // namespace nx_nvcl
