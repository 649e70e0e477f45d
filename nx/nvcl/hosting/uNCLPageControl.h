// The page control of the control library and of the framework, over the core page control
// (uVclPageControl).
//
// TNCLCustPageControl / TNCLPageControl / TNCLTabSheet: the styled tab geometry, page
// changes through NxSetActivePage with OnChanging/OnChange, the sheet margins, the
// frame-controller hooks of a sheet and the interfaces other units find pages by.
// TNxCustomPageControl / TNxPageControl / TNxTabSheet: one frame controller per sheet
// (told in the order deactivate old, activate new), flicker-free switching, the actions
// that follow the current page (by their Category), pages with a hidden tab, the first
// focus of a page, data navigators visible only on their own page, and the active page
// kept over re-creation of the window. AssignModel takes the state of the headless page
// control of the properties-dialog model.
#pragma once

#include "nx/nvcl/style/iNCLOverlapControl.h"
#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/nvcl/base/iNxWinControl.h"
#include "nx/nvcl/menus/uNCLActionListController.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "platform/widgets/kernel/ThemedParts.h"
#include "nx/ncl/uNxControls.h"

#include <functional>

namespace nx_nvcl {

// Marker of modal dialog forms: page controls inside them draw in the dialog look.
class INxModalDialogLook : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{25427AE4-AB38-419B-B1D8-BE4C39CCA07B}");
};

// Offered by a form's active control that wants the page control to leave accelerator
// characters alone.
class INxPageAcceleratorsOff : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ED0FB0E0-604C-4BF0-BB9A-31036357DFA0}");
};

// Offered by a host (the page control, its owner or a parent): whether the frames of its
// pages may be edited.
class INxEditableState : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3A764B2C-2BA6-4191-9759-F4570AFC77AA}");
  virtual bool GetEditable() = 0;
};

class TNCLTabSheet;

class TNCLCustPageControl : public TNxIntfControl<TNVclPageControl, INCLPageControl, INxWinControl> {
 public:
  using TNxIntfControl::TNxIntfControl;
  // The page carrying the tab of that index among the visible tabs (pages with a hidden
  // tab are passed over); -1 when there is no such tab.
  int TabToPageIndex(int TabIndex) override;
};

// The page control of forms. Under a custom style it paints flat tabs itself, and its tab
// strip runs on through the frames of the containers around it; it is such a container
// itself for the page controls on its pages (the overlap interfaces).
class TNCLPageControl : public TNCLCustPageControl,
                        public virtual INCLOverlappedControlInfo,
                        public virtual INCLOverlappedControl {
 public:
  explicit TNCLPageControl(TComponent* AOwner);
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

  // The element state of a styled tab at that position: selected while the control has the
  // focus, selected, hot (under the mouse), or any other tab.
  static nx_widgets::TThemedTab TabElementState(TTabPosition APosition, bool ASelected, bool AFocused, bool AHot);
  // The tab under the mouse while the mouse is over the control; -1 otherwise.
  int HotTab() const { return fHotTab; }

  // Makes APage active as the user would: OnChanging may refuse; OnChange follows.
  // True when the page is the active one (or was already).
  virtual bool NxSetActivePage(TNCLTabSheet* APage);

  using TNVclPageControl::ActivePageIndex;
  // The platform setter; a change of index tells the new page it was activated.
  void SetActivePageIndex(int Value);
  using TNVclPageControl::SetActivePage;

  // A page control lies above it (at any depth).
  bool IsNested() const;
  // No active page, or no page control on the active page.
  bool Uppermost() const;

  nx_graphics::TColor TabSpecialColor() const { return fTabSpecialColor; }
  void SetTabSpecialColor(nx_graphics::TColor AValue) { fTabSpecialColor = AValue; Invalidate(); }
  bool ExpandTabsToTop() const { return fExpandTabsToTop; }
  void SetExpandTabsToTop(bool AValue);
  bool ForcedBorderLeft() const { return fForcedBorderLeft; }
  void SetForcedBorderLeft(bool AValue) { fForcedBorderLeft = AValue; Invalidate(); }
  bool ForcedBorderRight() const { return fForcedBorderRight; }
  void SetForcedBorderRight(bool AValue) { fForcedBorderRight = AValue; Invalidate(); }
  bool ForcedBorderTop() const { return fForcedBorderTop; }
  void SetForcedBorderTop(bool AValue) { fForcedBorderTop = AValue; Invalidate(); }
  bool ForcedBorderBottom() const { return fForcedBorderBottom; }
  void SetForcedBorderBottom(bool AValue) { fForcedBorderBottom = AValue; Invalidate(); }
  int StyledTabUnderlineThickness() const { return fStyledTabUnderlineThickness; }
  void SetStyledTabUnderlineThickness(int AValue) { fStyledTabUnderlineThickness = AValue; }
  int StyledTabUnderlineToClientOffset() const { return fStyledTabUnderlineToClientOffset; }
  void SetStyledTabUnderlineToClientOffset(int AValue) { fStyledTabUnderlineToClientOffset = AValue; }
  int StyledTabHighlightTopOffset() const { return fStyledTabHighlightTopOffset; }
  void SetStyledTabHighlightTopOffset(int AValue) { fStyledTabHighlightTopOffset = AValue; }
  int StyledTabTextTopOffset() const { return fStyledTabTextTopOffset; }
  void SetStyledTabTextTopOffset(int AValue) { fStyledTabTextTopOffset = AValue; }
  int StyledTabFontSize() const { return fStyledTabFontSize; }
  void SetStyledTabFontSize(int AValue) { fStyledTabFontSize = AValue; }
  int StyledTabUnderlineOverLapPct() const { return fStyledTabUnderlineOverLapPct; }
  void SetStyledTabUnderlineOverLapPct(int AValue) { fStyledTabUnderlineOverLapPct = AValue; }
  int StyledTabHeight() const { return fStyledTabHeight; }
  void SetStyledTabHeight(int AValue) { fStyledTabHeight = AValue; }
  int StyledTabPadding() const { return fStyledTabPadding; }
  void SetStyledTabPadding(int AValue) { fStyledTabPadding = AValue; }

  // INxWinControl
  TWinControl* GetParent() override { return Parent(); }
  void SetParent(TWinControl* AValue) override { TWinControl::SetParent(AValue); }
  TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // The wheel over the band along the tabs scrolls the tab row by one tab while the tabs
  // do not fit.
  void WndProc(TMessage& AMessage) override;
  // Under a custom style: flat tabs on the named colours, the selected tab drawn last with
  // its marker (and a focus mark while the control has the focus); else the strip's own.
  void Paint(TCanvas& ACanvas) override;
  // INCLPageControl
  bool NxSetActivePage(const TIntfPtr<INCLTabSheet>& APage) override;
  TIntfPtr<INCLTabSheet> GetActivePage() override;
  void SetActivePage(const TIntfPtr<INCLTabSheet>& APage) override;
  // INCLOverlappedControlInfo: the strip beside a rectangle is kept off the tab strip; the
  // area left free of strips is the page area (the active page's, when nested) inset by 4
  // and, on the tab side, by the tab height; strips are restored in the page control's
  // background colour.
  TPoint GetScreenOrigin() override;
  TRect GetSideRect(const TRect& ARect, TNCLOverlappingDirection ADirection) override;
  HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override;
  nx_graphics::TColor GetBackgroundColor() override;
  // INCLOverlappedControl (handed to the executor)
  bool PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                    nx_graphics::TColor AColor) override;
  void RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) override;
  void ResetOverlaps() override;

 protected:
  int DetermineTabHeight() override;
  int DetermineTabPadding() override;
  // The strips this control painted into its containers go with its window.
  void DestroyWnd() override;
  void MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) override;

 private:
  // The styled background: the whole control, the band beside the strip, the forced borders.
  void PaintStyledBackground(TCanvas& ACanvas);
  // The image index of a tab: its page's (-1 without a page).
  int TabImageIndex(int ATabIndex);
  TIntfPtr<INCLOverlappedControl> OverlappedExecutor();
  void SetHotTab(int AIndex);
  // The tab strip (window coordinates) and its colour; the strip's overlap into the
  // containers around the control in one direction.
  TRect TabStripRect();
  TRect ScreenTabStrip();
  nx_graphics::TColor StripColor() const;
  void OverlapAncestors(uint8_t ADirection);
  void DrawStyledTab(TCanvas& ACanvas, int AIndex);
  nx_graphics::TColor fTabSpecialColor = 0;
  bool fExpandTabsToTop = false;
  bool fForcedBorderLeft = false;
  bool fForcedBorderRight = false;
  bool fForcedBorderTop = false;
  bool fForcedBorderBottom = false;
  int fStyledTabUnderlineThickness = 3;
  int fStyledTabUnderlineToClientOffset = 10;
  int fStyledTabHighlightTopOffset = 5;
  int fStyledTabTextTopOffset = 12;
  int fStyledTabFontSize = 10;
  int fStyledTabUnderlineOverLapPct = 20;
  int fStyledTabHeight = 45;
  int fStyledTabPadding = 30;
  int fHotTab = -1;
  TIntfPtr<INCLOverlappedControl> fOverlappedExecutor;
};

class TNCLTabSheet : public TNxIntfControl<TNvclTabSheet, INCLTabSheet, INxWinControl, INxFrameControllerTabSheet,
                                           INCLOverlappedControlInfo, INCLOverlappedControl> {
 public:
  using TNxIntfControl::TNxIntfControl;

  INxFrameControllerTabSheet* FrameController() override { return this; }

  // INxWinControl
  TWinControl* GetParent() override { return Parent(); }
  void SetParent(TWinControl* AValue) override { TWinControl::SetParent(AValue); }
  TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // INCLTabSheet
  TIntfPtr<INCLPageControl> GetPageControl() override;
  // INxFrameControllerTabSheet: the hooks below (not while the sheet is being destroyed;
  // CanChange then answers true).
  void DeactivatePage() override;
  void ActivatePage() override;
  bool CanChange() override;

  // The margins the sheet takes when shown (AlignWithMargins and the margin on each side).
  void ApplyMargins();

  // INCLOverlappedControlInfo: a container whose strips run up to its client area, restored
  // in the blank colour.
  TPoint GetScreenOrigin() override;
  TRect GetSideRect(const TRect& ARect, TNCLOverlappingDirection ADirection) override;
  HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override { return ClientRectInWindow(); }
  nx_graphics::TColor GetBackgroundColor() override;
  // INCLOverlappedControl (handed to the executor)
  bool PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                    nx_graphics::TColor AColor) override;
  void RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) override;
  void ResetOverlaps() override;
  // After its frame was painted the windows that overlapped it are asked to paint again.
  void WndProc(TMessage& AMessage) override;

 protected:
  virtual void DoDeactivatePage() {}
  virtual void DoActivatePage() {}
  virtual bool DoCanChange() { return true; }
  void DoShow() override;

 private:
  TIntfPtr<INCLOverlappedControl> OverlappedExecutor();
  TIntfPtr<INCLOverlappedControl> fOverlappedExecutor;
};

class TNxTabSheet;
class TNxPageControl;

// The page control recognises the data navigators on its pages by their class,
// TNxCustomDBNavigator (uNxDBNavigator).
// The page control whose sheets carry frame controllers.
class TNxCustomPageControl : public TNCLPageControl,
                             public virtual INxFrameControllerInjection,
                             public virtual INxFrameControllerKeeper {
 public:
  explicit TNxCustomPageControl(TComponent* AOwner) : TNCLPageControl(AOwner) {}
  ~TNxCustomPageControl() override;

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  bool NxSetActivePage(TNCLTabSheet* APage) override;
  virtual bool ShowPage(TNxTabSheet* APage);
  // The active page; without one, the only visible page whose tab is hidden (nil when
  // there is none or more than one). The tool actions are prepared against it.
  TNvclTabSheet* CurrentSheet() const;

  // Whether an action of that Category is active on the page named APageName: "*" alone
  // names every page; otherwise the category is cut into names at punctuation, brackets
  // and white space and one of them must equal the page's name (ignoring case).
  static bool CategoryNamesPage(const String& ACategory, const String& APageName);

  // The tool actions follow the current page: the controller shows an action only while its
  // Category names the active page (none without one). The old controller loses the page
  // control's handler, the new one gets it, and both refresh their actions; every change of
  // the page refreshes the controller's actions. A freed controller is let go of.
  TNxActionListController* ActionListController() const { return fActionListController; }
  void SetActionListController(TNxActionListController* AValue);

  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override { fFrameController = AValue; }
  TIntfPtr<INxFrameController> GetFrameController() override { return fFrameController; }

  void WndProc(TMessage& AMessage) override;

 protected:
  void DoPageActivated() override;
  void ChangeActivePage(TNvclTabSheet* Page) override;
  void Change() override;
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;

 private:
  // The controller's OnPrepare while it is this page control's.
  void PrepareActionForPage(TObject* Sender, nx_widgets::TContainedAction* AAction, bool& Active);

  TIntfPtr<INxFrameController> fFrameController;
  TNxActionListController* fActionListController = nullptr;
};

class TNxTabSheet : public TNCLTabSheet,
                    public virtual INxFrameControllerInjection,
                    public virtual INxFrameControllerKeeper {
 public:
  explicit TNxTabSheet(TComponent* AOwner) : TNCLTabSheet(AOwner) {}
  ~TNxTabSheet() override;

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  TNxPageControl* NxPageControl() const;

  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override { fFrameController = AValue; }
  TIntfPtr<INxFrameController> GetFrameController() override { return fFrameController; }

 protected:
  void DoDeactivatePage() override;
  void DoActivatePage() override;
  bool DoCanChange() override;

 private:
  TIntfPtr<INxFrame> Frame() const;
  TIntfPtr<INxFrameController> fFrameController;
};

using TNxGetFirstFocusEvent = std::function<void(TObject* Sender, TNxTabSheet* ASheet, TWinControl*& AControl)>;
using TNxSetPageVisibleEvent = std::function<void(TObject* Sender, TNxTabSheet* ASheet, bool& CanVisible)>;

class TNxPageControl : public TNxCustomPageControl {
 public:
  explicit TNxPageControl(TComponent* AOwner) : TNxCustomPageControl(AOwner) {}

  TNxTabSheet* ActivePage() const { return dynamic_cast<TNxTabSheet*>(TNVclPageControl::ActivePage()); }
  TNxTabSheet* GetPage(int Index) const { return dynamic_cast<TNxTabSheet*>(TNVclPageControl::GetPage(Index)); }
  TNxTabSheet* FindNextPage(TNxTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    return dynamic_cast<TNxTabSheet*>(TNVclPageControl::FindNextPage(CurPage, GoForward, CheckTabVisible, false));
  }
  TNxTabSheet* CurrentPage() const { return dynamic_cast<TNxTabSheet*>(CurrentSheet()); }
  // Makes APage active: true when it is (or already was) the active or current page,
  // false when the change was refused (OnChanging or the old page's frames).
  bool ShowPage(TNxTabSheet* APage) override;
  // Shows or hides the page's tab; true when the request differs from the tab's state
  // (even when OnSetPageVisible refuses it). Hiding the active page's tab activates the
  // previous visible page.
  bool SetPageVisible(TNxTabSheet* APage, bool AVisible);
  // Draws the tabs itself (side and bottom tabs only: raises for top tabs): the caption
  // on the button face, turned along left and right tabs.
  void SetOwnerDrawTabs();
  // Moves the focus to the control OnGetFirstFocus names for the active page.
  void UpdateFirstFocus();
  // Takes the headless model's state: the visibility of each page's tab and the active
  // page (pages found by name).
  void AssignModel(const ::TNxPageControl& AModel);

  TNxGetFirstFocusEvent OnGetFirstFocus;
  TNxSetPageVisibleEvent OnSetPageVisible;

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void UpdateActivePage() override;
  void Change() override;

 private:
  void UpdateNavigators();
  // The tab captions as the style wants them (CFxTheme::UpdateTabsCaption), with a style manager.
  void UpdateTabsCaption();
  void DrawOwnTab(int TabIndex, const TRect& Rect, bool Active);
  int fRestorePageIndex = -1;
};

}  // namespace nx_nvcl
