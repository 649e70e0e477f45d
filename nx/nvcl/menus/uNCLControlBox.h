// The control box: a panel that lays out its children one after another in a line (top to
// bottom, left to right, bottom to top or right to left) with a fixed gap, ordered by their
// tab order (a label or separator follows the focusable control before it). A child keeps
// its own bounds when it is aligned, anchored other than left and top, or hidden. With
// MoreButtonShow, the controls that do not fit move into a small borderless pop-up beside
// the box that the more button at the end of the line opens; every layout pass brings them
// back first, so widening the box returns them.
//
// The pop-up is a window that never takes activation (it belongs to the box's form). What
// would deactivate a window of its own closes it: Escape (which goes no further), a mouse
// press anywhere but in the pop-up and on the more button, and a click on a control in it
// that runs an action. It is also closed when the box is hidden and freed with the box;
// CloseMorePopup closes it. (The window layer has no application activation: nothing closes
// it when another program is activated.)
#pragma once

#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <vector>

namespace nx_nvcl {

struct TControlBoxInputHook;
struct TControlBoxActionHook;

class TNCLCustControlBox : public TNCLPanel {
 public:
  enum class TLayoutType { ltFront, ltCenter, ltOpposite, ltAutosize };
  enum class TLayoutDirection { ldVertical, ldHorizontal, ldVerticalBottom, ldHorizontalRight };

  explicit TNCLCustControlBox(TComponent* AOwner);
  ~TNCLCustControlBox() override;
  void BeforeDestruction() override;

  TLayoutType LayoutType() const { return fLayoutType; }
  void SetLayoutType(TLayoutType AValue);
  TLayoutDirection LayoutDirection() const { return fLayoutDirection; }
  void SetLayoutDirection(TLayoutDirection AValue);
  int LayoutDistance() const { return fLayoutDistance; }
  void SetLayoutDistance(int AValue);
  bool MoreButtonShow() const { return fMoreButtonShow; }
  void SetMoreButtonShow(bool AValue);
  int MoreButtonSize() const { return fMoreButtonSize; }
  void SetMoreButtonSize(int AValue);
  int MoreButtonOffset() const { return fMoreButtonOffset; }
  void SetMoreButtonOffset(int AValue);
  const String& MoreButtonCaption() const { return fMoreButtonCaption; }
  void SetMoreButtonCaption(const String& AValue);
  const String& MoreButtonShortCaption() const { return fMoreButtonShortCaption; }
  void SetMoreButtonShortCaption(const String& AValue);
  // The empty band at the top; set before the box is shown (no new layout).
  int TopOffset() const { return fTopOffset; }
  void SetTopOffset(int AValue) { fTopOffset = AValue; }
  TColor TopOffsetColor() const { return fTopOffsetColor; }
  void SetTopOffsetColor(TColor AValue);

  bool IsVertical() const;
  // The overflow parts, nil until the first layout pass with MoreButtonShow on.
  nx_widgets::TNoActivatePopup* MorePopup() const { return fMoreFrm; }
  TNCLButton* MoreButton() const { return fMoreBtn; }
  TNCLCustControlBox* MoreBox() const { return fMoreCB; }
  // Opens the pop-up beside the more button (the more button's click); nothing when the
  // more box is empty.
  void OpenMorePopup();
  // Hides the pop-up; its controls stay in it until the next layout pass.
  void CloseMorePopup();

  void Loaded() override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;
  void SetVisible(bool AValue) override;

  // Puts the box's children in AList into layout order. Overridable.
  virtual void SortControls(std::vector<TControl*>& AList);

 protected:
  TRect AdjustClientRect() const override;
  void AlignControls() override;

 private:
  void LayoutChanged();
  void FreeOverflow();
  void PrepareMoreButton();
  void PlaceMoreButton(const std::vector<TControl*>& AList, TControl* AMoved, const TRect& AMovedBounds,
                       const TRect& ARect, int AMoreTop, int AMoreLeft);
  void BringBackFromMoreBox();
  void MoveIntoMoreBox(TControl* AControl);
  // The largest size the pop-up and the more box take: the screen the box stands on.
  nx_graphics::TSize MorePopupLimit() const;
  // The application's input seen before its window: what closes the open pop-ups.
  friend struct TControlBoxInputHook;
  static void MorePopupInput(TWindowMsg& AMsg, bool& AHandled);
  // An action the application executes: the open pop-ups holding a control with it close.
  friend struct TControlBoxActionHook;
  static void MorePopupAction(nx_widgets::TBasicAction* AAction);

  TLayoutType fLayoutType = TLayoutType::ltAutosize;
  TLayoutDirection fLayoutDirection = TLayoutDirection::ldVertical;
  int fLayoutDistance = 8;
  nx_widgets::TNoActivatePopup* fMoreFrm = nullptr;
  TNCLButton* fMoreBtn = nullptr;
  TNCLCustControlBox* fMoreCB = nullptr;
  bool fMoreButtonShow = false;
  int fMoreButtonSize = 18;
  int fMoreButtonOffset = 5;
  String fMoreButtonCaption = u">";
  String fMoreButtonShortCaption = u">";
  int fTopOffset = 0;
  TColor fTopOffsetColor = nx_graphics::clWindow;
};

class TNCLControlBox : public TNCLCustControlBox {
 public:
  using TNCLCustControlBox::TNCLCustControlBox;
};

class TNxControlBox : public TNCLControlBox {
 public:
  using TNCLControlBox::TNCLControlBox;
};

}  // namespace nx_nvcl
