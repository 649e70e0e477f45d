// The data navigator: a bar of buttons bound to a data source. The moving buttons (First,
// Prior, Next, Last, Up, Down, Find) are small image buttons; the action buttons (Insert,
// Append, Delete and nine user buttons) are text links as wide as their captions, and those
// that do not fit into the bar move into the drop-down menu of a last button "Viac". The
// navigator moves through the dataset, enables its buttons from the dataset's state, asks
// before it deletes, and moves rows up and down (one row, or the selected rows of a
// multi-line grid at once, through the dataset's INxMoveRecord).
//
// What the navigator asks of a grid goes through INxNavigatorGrid, which the data grid and
// the multi-line grid implement; NxDBGrid and NxMultiGrid are components that offer it.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNxSpeedButton.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace nx_nvcl {

enum TNxNavigateBtn : int {
  nxnbFirst, nxnbPrior, nxnbNext, nxnbLast, nxnbUp, nxnbDown, nxnbFind, nxnbInsert, nxnbAppend, nxnbDelete,
  nxnbUser1, nxnbUser2, nxnbUser3, nxnbUser4, nxnbUser5, nxnbUser6, nxnbUser7, nxnbUser8, nxnbUser9
};
constexpr int kNxNavButtonCount = 19;
// Kinds up to this one are the moving buttons, the rest the action buttons.
constexpr TNxNavigateBtn kNxNavLastMoving = nxnbFind;

// A set of button kinds, one bit per kind.
using TNxButtonSet = uint32_t;
constexpr TNxButtonSet NavBtnBit(TNxNavigateBtn AKind) { return TNxButtonSet(1) << int(AKind); }
constexpr bool InNavButtonSet(TNxButtonSet ASet, TNxNavigateBtn AKind) { return (ASet & NavBtnBit(AKind)) != 0; }
// First .. Delete: the buttons a new navigator shows.
constexpr TNxButtonSet kNxNavDefaultButtons = (TNxButtonSet(1) << (int(nxnbDelete) + 1)) - 1;

enum class TNxNavButtonCaptionType { nxnbtText, nxnbtGlypth };
enum TNxNavButtonStyleBit : unsigned { nsAllowTimer = 1, nsFocusRect = 2 };
using TNxNavButtonStyle = unsigned;

// The navigator's private message (sent by the code that re-creates a grid's window): the
// navigator takes its panel colour again.
constexpr Cardinal NXM_NAVIGATORCOLOR = 0x440F;

// What the navigator asks of a connected grid.
class INxNavigatorGrid : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{87724462-C811-4D8E-8C90-313AB88BF964}");
  // Confirms and deletes the current row or all selected rows.
  virtual void DoDelete() = 0;
  // Opens the grid's find dialog.
  virtual void FindValueInGrid() = 0;
  virtual Integer GetSelectedRowCount() = 0;
  // The object ids of the selected rows, one per line.
  virtual void FillStringsFromSelectedRows(TStrings* AList) = 0;
  // Selects exactly the rows whose ids are the values of AIds' members.
  virtual void SelectRows(TNxParameters* AIds) = 0;
};

class TNxDBNavigator;

// One button of the navigator.
class TNxNavButton : public TNxSpeedButton {
 public:
  explicit TNxNavButton(TComponent* AOwner);

  TNxNavigateBtn Index() const { return FIndex; }
  void SetIndex(TNxNavigateBtn AValue) { FIndex = AValue; }
  TNxNavButtonStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(TNxNavButtonStyle AValue) { FNavStyle = AValue; }
  // The width the layout gives the button: its caption and margins (and the drop-down mark).
  int GetOptimalWidth();
  // The repeat timer, once a press made it.
  nx_widgets::TTimer* RepeatTimer() const { return FRepeatTimer; }

  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

  // After the enabled state changed (the overflow menu's entries mirror it).
  TNotifyEvent fOnEnabledChange;

 protected:
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseUp(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;

 private:
  void TimerExpired(TObject* ASender);
  TNxDBNavigator* Navigator() const;

  TNxNavigateBtn FIndex = nxnbFirst;
  TNxNavButtonStyle FNavStyle = 0;
  nx_widgets::TTimer* FRepeatTimer = nullptr;  // owned as a component of the button
};

// An entry of the overflow menu that stands for a hidden action button.
class TNxNavMenuItem : public nx_widgets::TMenuItem {
 public:
  explicit TNxNavMenuItem(TComponent* AOwner);
  ~TNxNavMenuItem() override;
  void BindNavButton(TNxNavButton* ANavButton);
  void UnbindNavButton();
  TNxNavButton* NavButton() const { return fNavButton; }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TNxNavButton* fNavButton = nullptr;
};

// The link that tells the navigator of the dataset's changes.
class TNxNavDataLink : public TNxDataLink {
 public:
  explicit TNxNavDataLink(TNxDBNavigator* ANav);
  ~TNxNavDataLink() override;

 private:
  TNxDBNavigator* FNavigator;
};

// A row of a multi-row move: its id and position.
struct NavPosRec {
  String fOID;
  Integer fPos = 0;
  static NavPosRec Create(const String& AOID, Integer APos) { return NavPosRec{AOID, APos}; }
};

class TNxCustomDBNavigator : public TNCLCustPanel {
 public:
  using TNCLCustPanel::TNCLCustPanel;
};

using ENxNavClick = std::function<void(TObject* Sender, TNxNavigateBtn Button)>;
using ENxChangeEnabled = std::function<void(TObject* Sender)>;
using ENxNavClickAllow = std::function<void(TObject* Sender, TNxNavigateBtn Button, bool& Allow)>;

class TNxDBNavigator : public TNxCustomDBNavigator, public virtual INxDataLinkControl {
 public:
  explicit TNxDBNavigator(TComponent* AOwner);
  ~TNxDBNavigator() override;

  TNxNavButton* GetButton(TNxNavigateBtn AIndex) const { return Buttons[size_t(AIndex)]; }
  TNxNavButton* DropDownButton() const { return fDropDownButton; }
  TNxNavigateBtn FocusedButton() const { return FFocusedButton; }
  // Runs the command of a button and the events around it.
  void BtnClick(TNxNavigateBtn Index);

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TNxButtonSet VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TNxButtonSet Value);
  TNxNavButtonCaptionType BtnCaptionType() const { return FBtnCaptionType; }
  void SetBtnCaptionType(TNxNavButtonCaptionType Value);
  TNxNavButtonCaptionType BtnMoveCaptionType() const { return FBtnMoveCaptionType; }
  void SetBtnMoveCaptionType(TNxNavButtonCaptionType Value);
  int BtnWidth() const { return FBtnWidth; }
  void SetBtnWidth(int Value);
  int BtnMoveWidth() const { return FBtnMoveWidth; }
  void SetBtnMoveWidth(int Value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool Value);
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }
  const String& ConfirmText() const { return fConfirmText; }
  void SetConfirmText(const String& Value) { fConfirmText = Value; }
  bool IsConfirmTextStored() const;
  // The grids are components that offer INxNavigatorGrid; at most one of the two is set.
  TComponent* NxMultiGrid() const { return fNxMultiGrid; }
  void SetNxMultiGrid(TComponent* Value);
  TComponent* NxDBGrid() const { return fNxDBGrid; }
  void SetNxDBGrid(TComponent* Value);
  // AllwaysEnabledUser1 .. 9 by the user button's kind.
  bool AllwaysEnabledUser(TNxNavigateBtn AUser) const;
  void SetAllwaysEnabledUser(TNxNavigateBtn AUser, bool Value);

  // Captions and hints by kind (CaptionFirst .. CaptionUser9, HintFirst .. HintUser9).
  const String& Caption(TNxNavigateBtn AKind) const { return fCaptions[size_t(AKind)]; }
  void SetCaption(TNxNavigateBtn AKind, const String& Value);
  const String& Hint(TNxNavigateBtn AKind) const { return fHints[size_t(AKind)]; }
  void SetHint(TNxNavigateBtn AKind, const String& Value);
  // A caption or hint is written to a form only when it differs from its default text.
  bool IsCaptionStored(TNxNavigateBtn AKind) const;
  bool IsHintStored(TNxNavigateBtn AKind) const;
  static String DefaultCaption(TNxNavigateBtn AKind);
  static String DefaultHint(TNxNavigateBtn AKind);

  ENxNavClick OnClick;           // FOnNavClick
  ENxNavClick OnBeforeClick;     // FOnNavBeforeClick
  ENxChangeEnabled OnChangeEnabled;
  ENxNavClickAllow BeforeAction;
  TNotifyEvent OnMoveUp, OnMoveDown;

  void Loaded() override;
  // A change of scale: the buttons' widths with the bounds, then the buttons arranged.
  void ChangeScale(int AM, int AD) override;
  // Lets go of the data link and the buttons' menu entries before the children go.
  void BeforeDestruction() override;
  void WndProc(TMessage& AMessage) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

  // INxDataLinkControl
  bool IsDataLinkActive() override { return true; }
  bool GetDataLinkEnabled() override { return FDataLink->GetEnabled(); }
  void SetDataLinkEnabled(bool AValue) override { FDataLink->SetEnabled(AValue); }

  // The link's reactions (also run after a change of data source, read-only or enabled).
  void DataChanged();
  void EditingChanged();
  void ActiveChanged();

  // Lays the buttons out (after a property change, after loading, on every size change).
  void ArrangeButtons();

  // The navigator's button-mouse-down reaction (every button of Buttons calls it).
  void BtnMouseDown(TNxNavButton* AButton);

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;
  void CreateWnd() override;
  // Every size change lays the buttons out again.
  void Resize() override;

 private:
  void InitButtons();
  void CreateDropDownButton(int AX);
  void ApplyCaptions();
  void ApplyVisibility();
  void OverflowIntoMenu(int AX);
  void BtnClickHandler(TObject* ASender);
  bool AncestorsAllowClick() const;
  bool Loading() const { return (ComponentState() & csLoading) != 0 || Reading(); }
  bool DesigningNav() const { return Designing() || (ComponentState() & csDesigning) != 0; }
  TIntfPtr<INxNavigatorGrid> Grid(TComponent* AComponent) const;
  void MoveRows(bool ADown);
  void ChangeEnabled();

  std::array<String, kNxNavButtonCount> fCaptions;
  std::array<String, kNxNavButtonCount> fHints;
  std::array<bool, 9> fAllwaysEnabledUser{};
  bool fReadOnly = false;
  std::unique_ptr<TNxNavDataLink> FDataLink;
  TNxButtonSet FVisibleButtons = kNxNavDefaultButtons;
  TNxNavButtonCaptionType FBtnCaptionType = TNxNavButtonCaptionType::nxnbtText;
  TNxNavButtonCaptionType FBtnMoveCaptionType = TNxNavButtonCaptionType::nxnbtGlypth;
  int FBtnWidth = 50;
  int FBtnMoveWidth = 24;
  String fConfirmText;
  TNxNavigateBtn FFocusedButton = nxnbFirst;
  bool FConfirmDelete = true;
  TComponent* fNxMultiGrid = nullptr;
  TComponent* fNxDBGrid = nullptr;
  std::array<TNxNavButton*, kNxNavButtonCount> Buttons{};
  TNxNavButton* fDropDownButton = nullptr;
  nx_widgets::TPopupMenu* fOverflowMenu = nullptr;
};

}  // namespace nx_nvcl
