// The framework's tab strip and page control.
//
// TNVclCustomTabControl is a windowed control over the window layer's tab window
// (platform/widgets/controls/TabWindow.h): a list of tab texts (TTabStrings, which stores nothing
// itself and goes to the tab window), tab images, multi-line layout, owner-drawn tabs, hit
// tests and keyboard accelerators. The tab window exists while the control's window does
// (or from the first use of the tab list); when it goes (a style change re-creates it) the
// tab texts, their objects and the selected index are kept in FSaveTabs/FSaveTabIndex and
// given to the next one.
//
// TNVclPageControl adds a list of pages (TNvclTabSheet), one of them active and visible:
// the mapping between tabs and pages (pages whose tab is hidden have no tab), page
// activation with the focus rules of the form, OnChanging/OnChange for changes made in the
// strip, by keyboard (accelerators, Ctrl+Tab, Ctrl+Shift+Tab) or by SelectNextPage, and the
// activation protocol of INxFrameControllerTabSheet. As a dock site (DockSite) each client
// docked into it gets a page of its own (of the class GetTabSheetClass answers), whose tab
// follows the client's text and visibility; a client's tab dragged away docks it elsewhere or
// floats it, a double click on it floats it.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/TabWindow.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TImageList;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_widgets::TNotifyEvent;
using nx_widgets::TWinControl;

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

enum THitTest : unsigned {
  htAbove = 0x1, htBelow = 0x2, htNowhere = 0x4, htOnItem = 0x8, htOnButton = 0x10, htOnIcon = 0x20,
  htOnIndent = 0x40, htOnLabel = 0x80, htOnRight = 0x100, htOnStateIcon = 0x200, htToLeft = 0x400,
  htToRight = 0x800
};
using THitTests = unsigned;

class TNVclCustomTabControl;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = std::function<void(TNVclCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;
using TTabGetImageEvent = std::function<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

// The tab list of a tab strip: every read and write goes to the tab window.
class TTabStrings : public TStrings {
 public:
  explicit TTabStrings(TNVclCustomTabControl* ATabControl) : FTabControl(ATabControl) {}
  String Get(Integer Index) const override;
  Integer GetCount() const override;
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  nx_widgets::TTabWindow& Window() const;
  TNVclCustomTabControl* FTabControl;
};

class TNVclCustomTabControl : public TWinControl {
 public:
  explicit TNVclCustomTabControl(TComponent* AOwner);
  ~TNVclCustomTabControl() override;

  // The tab under a point of the client area; -1 outside it or over no tab.
  int IndexOfTabAt(int X, int Y);
  THitTests GetHitTestInfoAt(int X, int Y);
  TRect TabRect(int Index);
  int RowCount();
  // Clicks the scroll arrows |Delta| times (left for Delta < 0); nothing without arrows.
  void ScrollTabs(int Delta);

  // The canvas of owner drawing (the canvas being painted on; nil outside painting).
  TCanvas* Canvas() const { return FCanvas; }

  // ---- properties (published by the page control)
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  TImageList* Images() const { return FImageChangeLink.Sender(); }
  void SetImages(TImageList* Value);
  // The change link of the image list: the images changed (a freed list is let go of).
  void ImageListChange();
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  bool RaggedRight() const { return FRaggedRight; }
  void SetRaggedRight(bool Value);
  bool ScrollOpposite() const { return FScrollOpposite; }
  void SetScrollOpposite(bool Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  int TabHeight() { return DetermineTabHeight(); }
  void SetTabHeight(int Value);
  int TabWidth() const { return FTabSize.X; }
  void SetTabWidth(int Value);
  bool IsTabHeightStored();
  int TabIndex();
  void SetTabIndexProp(int Value) { SetTabIndex(Value); }
  void SetTabStop(bool Value);
  // The tab list (FSaveTabs while the tab window does not exist).
  TStrings& Tabs() { return GetTabs(); }

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;

  // Scaling of the bounds and the tab sizes by M/D.
  void ChangeScale(int M, int D) override;
  // After the control was read from a stream.
  void Loaded() override;
  // The reading of the control from a stream begins (Loaded ends it).
  void BeginLoading() { FLoading = true; }
  bool Loading() const { return FLoading; }
  bool Designing() const { return FDesigning; }
  void SetDesigning(bool Value) { FDesigning = Value; }

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;

  // The tab window's style bits for the current properties.
  uint32_t TabWindowStyle() const;
  // Whether the tab window exists now.
  bool TabWindowAllocated() const { return FTabWindow != nullptr; }

 protected:
  virtual bool IsTabSelectable(int TabIndex) { return true; }
  virtual void DrawTab(int TabIndex, const TRect& Rect, bool Active);
  virtual int GetImageIndex(int TabIndex);
  virtual void SyncImageIndexes() {}
  virtual void SetTabIndex(int Value);
  virtual void DoPageActivated() {}
  virtual bool DoPageCanChange() { return true; }
  virtual int DetermineTabHeight() { return FTabSize.Y; }
  virtual int DetermineTabPadding() { return 30; }
  virtual bool CanChange();
  virtual void Change();

  TStrings& GetTabs();
  void NotifyChange();
  void PageActivated() { DoPageActivated(); }
  void UpdateTabSize();
  void TabsChanged();
  void UpdateTabImages();
  // The tab window, made when first needed.
  nx_widgets::TTabWindow& TabWindow();

  void CreateWnd() override;
  void DestroyWnd() override;
  TRect AdjustClientRect() const override;
  void BoundsChanged(bool AResized) override;
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;

 private:
  friend class TTabStrings;
  // Re-creates the tab window with the current style (the control's window with it).
  void RecreateTabWindow();
  void CheckTabSize(int Value) const;
  void SaveTabs();
  void LayoutTabs();
  // A change of the selected tab as the user makes it: asks CanChange, selects, notifies.
  bool UserSelectTab(int AIndex);
  void PaintTab(TCanvas& ACanvas, int AIndex, const TRect& ARect, bool AActive);

  TCanvas* FCanvas = nullptr;
  bool FHotTrack = false;
  // The image list, through the link that follows it (nil once the list is freed).
  nx_graphics::TChangeLink FImageChangeLink;
  bool FMultiLine = false;
  bool FMultiSelect = false;
  bool FOwnerDraw = false;
  bool FRaggedRight = false;
  class TSavedTabs;
  int FSaveTabIndex = -1;
  std::unique_ptr<TSavedTabs> FSaveTabs;
  bool FScrollOpposite = false;
  TTabStyle FStyle = TTabStyle::tsTabs;
  TTabPosition FTabPosition = TTabPosition::tpTop;
  std::unique_ptr<TTabStrings> FTabs;
  struct {
    int16_t X = 0, Y = 0;
  } FTabSize;
  bool FUpdating = false;
  // Inside the constructor: the tab window is not made yet, so that it is made with the
  // descendant's tab height and padding (its own overrides) once the object is whole.
  bool FConstructing = true;
  TRect FSavedAdjustRect;
  std::unique_ptr<nx_widgets::TTabWindow> FTabWindow;
  bool FRedrawOff = false;
  bool FLoading = false;
  bool FDesigning = false;
};

class TNVclPageControl;

// A page of a frame controller: told when it is left and when it was activated by the user.
class INxFrameControllerTabSheet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{55B7F58A-7236-4704-ABF2-BFCF64892019}");
  virtual void DeactivatePage() = 0;
  virtual void ActivatePage() = 0;
  virtual bool CanChange() = 0;
};

class TNvclTabSheet : public TWinControl {
 public:
  explicit TNvclTabSheet(TComponent* AOwner);
  ~TNvclTabSheet() override;

  TNVclPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TNVclPageControl* APageControl);
  int PageIndex() const;
  void SetPageIndex(int Value);
  int TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  const String& ImageName() const { return FImageName; }
  void SetImageName(const String& Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value) { FBorderWidth = Value; }
  bool DoNotAutoResize() const { return FDoNotAutoResize; }
  void SetDoNotAutoResize(bool Value) { FDoNotAutoResize = Value; }
  // The sheet is being read from a stream (Highlighted is then only stored).
  void SetReading(bool Value) { FReading = Value; }

  // The frame-controller interface of the sheet, when it has one (nil by default).
  virtual INxFrameControllerTabSheet* FrameController() { return nullptr; }

  // CM_SHOWINGCHANGED fires OnShow or OnHide.
  void WndProc(TMessage& AMessage) override;

  // The sheet became showing (the user sees it) or hidden.
  TNotifyEvent OnHide;
  TNotifyEvent OnShow;

 protected:
  virtual void DoHide();
  virtual void DoShow();
  void Paint(TCanvas& ACanvas) override;

 private:
  friend class TNVclPageControl;
  void SetTabShowing(bool Value);
  void UpdateTabShowing();
  void SyncImageIndexAndName();

  int FImageIndex = 0;
  String FImageName;
  TNVclPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  bool FTabShowing = false;
  bool FHighlighted = false;
  bool FDoNotAutoResize = false;
  bool FReading = false;
  int FBorderWidth = 0;
};

// A class of sheets: makes a sheet owned by AOwner.
using TNVclTabSheetClass = TNvclTabSheet* (*)(TComponent* AOwner);

class TNVclPageControl : public TNVclCustomTabControl {
 public:
  explicit TNVclPageControl(TComponent* AOwner);
  ~TNVclPageControl() override;

  TNvclTabSheet* FindNextPage(TNvclTabSheet* CurPage, bool GoForward, bool CheckTabVisible, bool CheckTabEnabled);
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  TNvclTabSheet* GetPage(int Index) const;
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TNvclTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TNvclTabSheet* Page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);

  // The tab showing a page's position: the page of tab n (-1 when none).
  virtual int TabToPageIndex(int TabIndex);
  void Loaded() override;
  void WndProc(TMessage& AMessage) override;
  // The streamed children are the pages, in page order; a page read in takes its place by
  // the order of its creation.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  void SetChildOrder(TComponent* aChild, int aOrder) override;

 protected:
  bool IsTabSelectable(int TabIndex) override;
  int GetImageIndex(int TabIndex) override;
  void SyncImageIndexes() override;
  void SetTabIndex(int Value) override;
  void DoPageActivated() override;
  bool DoPageCanChange() override;
  void Change() override;
  virtual void ChangeActivePage(TNvclTabSheet* Page);
  // Showing one of its sheets (or a control on one) makes that sheet the active page first.
  void ShowControl(nx_widgets::TControl* AControl) override;
  virtual void UpdateActivePage();
  // The class of the sheet made for a docked client.
  virtual TNVclTabSheetClass GetTabSheetClass();
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;
  void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;

 private:
  friend class TNvclTabSheet;
  void InsertPage(TNvclTabSheet* Page);
  void RemovePage(TNvclTabSheet* Page);
  void InsertTab(TNvclTabSheet* Page);
  void DeleteTab(TNvclTabSheet* Page, int Index);
  void MoveTab(int CurIndex, int NewIndex);
  void UpdateTab(TNvclTabSheet* Page);
  void UpdateTabHighlights();
  // The page a client docked here lies on (nil: none).
  TNvclTabSheet* PageOfDockClient(TControl* Client) const;
  // The docked client shown on the tab at the point of the strip (nil: none).
  TControl* DockClientAtTab(int X, int Y);

  std::vector<TNvclTabSheet*> FPages;
  TNvclTabSheet* FActivePage = nullptr;
  TNvclTabSheet* FUndockingPage = nullptr;
  bool FInSetActivePage = false;
  TNvclTabSheet* fLastInsertedPage = nullptr;
  TNvclTabSheet* FNewDockSheet = nullptr;
};

}  // namespace nx_nvcl
