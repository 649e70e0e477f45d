// The control tree of the window layer. A control has an owner (the component that frees
// it) and a parent (the windowed control it lies in); windowed controls (TWinControl) get a
// window handle from the backend when one is needed, and keep their bounds, text, visibility
// and enabled state across a re-creation of the handle. Controls are aligned in their parent
// (top, bottom, left, right, client, with margins, the parent's padding and anchors), take
// part in the tab order and the focus, receive integer messages (Perform, and SendMessage or
// PostMessage of the application), and paint through the canvas into their window's surface;
// graphic controls (TGraphicControl) have no window and paint on their parent's.
//
// Coordinates: a control's bounds are in its parent's client area (a top-level or pop-up
// window's on the screen); the client area of every control starts at (0, 0). A windowed
// control may have a non-client area, a frame of NonClientWidths around its client area
// inside its window (a border, a sunken client edge): the window's pixels and its child
// windows' places are then taken from the frame's top-left corner, the client area lies at
// ClientOrigin in the window, the frame is painted by WM_NCPAINT and answered by the hit test
// WM_NCHITTEST. Without one (the default) the client area is the whole window. A top-level
// window's own frame on a screen is the window manager's, outside all of this.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/os/Messages.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/kernel/Observers.h"
#include "platform/widgets/backends/WindowBackend.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_widgets {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TFont;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_graphics::TRegion;
using nx_graphics::TSurface;

class TWinControl;
class TPopupMenu;
class TCustomForm;
class TBasicAction;
class TControlActionLink;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Whether a drag starts by itself when the mouse is pressed on the control (dmAutomatic) or
// only when the program starts it (dmManual). The layer only keeps the setting.
enum class TDragMode { dmManual, dmAutomatic };
// What dragging the control does: an ordinary drag (dkDrag), or moving it between dock sites
// (dkDock, platform/widgets/kernel/Docking.h).
enum class TDragKind { dkDrag, dkDock };
// The reading order of a control: bdRightToLeft mirrors its layout and alignment.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// Frames of panels, edits and memos: the bevel's cut and kind, a single border line or none.
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum class TBorderStyle { bsNone, bsSingle };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

// Space around a control (margins, used when AlignWithMargins) or inside a container
// (padding).
struct TSpacing {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TSpacing&, const TSpacing&) = default;
};

// ssDouble: the press is the second of a double-click.
enum TShiftStateBit : unsigned {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = unsigned;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;
// The cursor shown while dragging with copy: the first number after the platform's own
// cursors (its picture: DragCopyCursorImage, Cursors.h).
constexpr TCursor crDragCopy = -23;

using TNotifyEvent = std::function<void(TObject* ASender)>;
using TKeyEvent = std::function<void(TObject* ASender, Word& AKey, TShiftState AShift)>;
using TKeyPressEvent = std::function<void(TObject* ASender, WideChar& AKey)>;
using TMouseEvent = std::function<void(TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY)>;

// The shift state in the WParam of a mouse message.
TShiftState MouseKeysToShiftState(WPARAM AKeys);

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void BeforeDestruction() override;

  TWinControl* Parent() const { return fParent; }
  virtual void SetParent(TWinControl* AParent);
  // A control's parent component is its parent control.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }

  int Left() const { return fLeft; }
  int Top() const { return fTop; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  TRect BoundsRect() const { return TRect{fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }
  // The client area (0, 0, width and height less the non-client frame).
  TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // The widths of the non-client frame on each side; none for a graphic control.
  virtual TSpacing NonClientWidths() const { return TSpacing{}; }
  // The client area's top-left corner in the control's window (the frame's left and top).
  TPoint ClientOrigin() const;
  // The client area in window coordinates.
  TRect ClientRectInWindow() const;
  // Places are held within +-kMaxPlace and sizes within 0 to kMaxPlace (platform/graphics).
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // A control laid out at one resolution shown at another: its bounds (their edges) go from
  // AD to AM, a windowed control's children first, with their alignment held meanwhile; a
  // top-level form keeps its place and scales its client area. Controls with more design
  // sizes of their own (column widths, tab sizes) scale those too. Fonts are not touched:
  // they are made for the screen.
  virtual void ChangeScale(int AM, int AD);
  void SetLeft(int AValue) { SetBounds(AValue, fTop, fWidth, fHeight); }
  void SetTop(int AValue) { SetBounds(fLeft, AValue, fWidth, fHeight); }
  void SetWidth(int AValue) { SetBounds(fLeft, fTop, AValue, fHeight); }
  void SetHeight(int AValue) { SetBounds(fLeft, fTop, fWidth, AValue); }

  TAlign Align() const { return fAlign; }
  void SetAlign(TAlign AValue);
  TAnchors Anchors() const { return fAnchors; }
  void SetAnchors(TAnchors AValue);
  const TSpacing& Margins() const { return fMargins; }
  void SetMargins(const TSpacing& AValue);
  bool AlignWithMargins() const { return fAlignWithMargins; }
  void SetAlignWithMargins(bool AValue);

  bool Visible() const { return fVisible; }
  virtual void SetVisible(bool AValue);
  // Shows the control; its parents are asked first to bring it into view (ShowControl).
  void Show();
  void Hide() { SetVisible(false); }
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool AValue);
  // Visible itself and every parent up to a top-level control that is visible.
  bool Showing() const;

  // The text (caption); a windowed control with a handle keeps it in its window.
  virtual String Text() const;
  virtual void SetText(const String& AValue);
  // Renames the control; while it is designed (and not being loaded) a text that equalled
  // the old name follows the new one.
  void SetName(const String& AValue) override;
  TColor Color() const { return fColor; }
  void SetColor(TColor AValue);
  const TFont& Font() const { return fFont; }
  void SetFont(const TFont& AValue);
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor AValue) { fCursor = AValue; }
  TDragMode DragMode() const { return fDragMode; }
  void SetDragMode(TDragMode AValue) { fDragMode = AValue; }
  TDragKind DragKind() const { return fDragKind; }
  void SetDragKind(TDragKind AValue) { fDragKind = AValue; }
  // Docking (Docking.cpp). The windowed control the control is docked in (nil: none).
  TWinControl* HostDockSite() const { return fHostDockSite; }
  // Docks the control into ANewDockSite, which must be a dock site (nil: the control floats
  // on a window of its own at its place on the screen). The site it leaves hears
  // CM_UNDOCKCLIENT first (unless it docks into the same site again), the new one
  // CM_DOCKCLIENT. Answers whether the control is where it was asked to be.
  bool ManualDock(TWinControl* ANewDockSite);
  // Starts a dock drag while the left button is down: it begins once the mouse has moved
  // beyond the drag threshold (at once with AImmediate); the release docks the control into
  // the dock site under the mouse that takes it, floats it where there is none, and leaves it
  // where it is over its own site or when Esc cancels. A release before the threshold is an
  // ordinary click.
  void BeginDrag(bool AImmediate);
  TBiDiMode BiDiMode() const { return fBiDiMode; }
  // The control's hint and whether it is shown; an action hands its hint over. A control
  // shows hints as its parent does (ParentShowHint) until its own ShowHint is set.
  const String& Hint() const { return fHint; }
  void SetHint(const String& AValue) { fHint = AValue; }
  bool ShowHint() const;
  void SetShowHint(bool AValue) {
    fShowHint = AValue;
    fParentShowHint = false;
  }
  bool ParentShowHint() const { return fParentShowHint; }
  void SetParentShowHint(bool AValue) { fParentShowHint = AValue; }
  // Stores and repaints.
  void SetBiDiMode(TBiDiMode AValue);
  // The observers of the data-binding mechanism watching the control.
  TObservers& Observers() { return fObservers; }
  const TObservers& Observers() const { return fObservers; }
  // Whether the control aligns its text right to left: only on a Middle-East system
  // (SysLocaleMiddleEast) and with BiDiMode bdRightToLeft. Data-aware controls ask their
  // field as well.
  virtual bool UseRightToLeftAlignment() const;

  // The action the control shows (platform/widgets/kernel/ActnList); nil when none, also once the
  // action is freed. Setting one makes the control's link (CreateActionLink) and takes the
  // action's values over (ActionChange).
  TBasicAction* Action() const;
  void SetAction(TBasicAction* AValue);
  TControlActionLink* ActionLink() const { return fActionLink.get(); }
  // An action handed to the control: when the action handles the control as its target it
  // is executed (updated) on it, and the answer is True. Data-aware controls hand an action
  // the control declined on to their data link.
  virtual bool ExecuteAction(TBasicAction* AAction);
  virtual bool UpdateAction(TBasicAction* AAction);

  // The menu the control's context menu request opens (not owned; nil once it is freed).
  TPopupMenu* PopupMenu() const { return fPopupMenu; }
  // A popup menu (platform/widgets/menus) is a component; the conversion is made where the
  // menu's class is known.
  template <class TMenuClass = TPopupMenu>
  void SetPopupMenu(TMenuClass* AValue) {
    SetPopupMenuComponent(AValue, AValue);
  }
  void SetPopupMenu(std::nullptr_t) { SetPopupMenuComponent(nullptr, nullptr); }
  TComponent* PopupMenuComponent() const { return fPopupMenuComponent; }

  // Points between this control's client area and its top-level control's.
  TPoint ClientToTop(TPoint APoint) const;
  TPoint TopToClient(TPoint APoint) const;

  // The message goes to this control's WndProc (a windowed control's first to the style
  // handler, see SetControlStyleHandlers); answers its Result. Every message of the layer
  // enters a control here.
  LRESULT Perform(Cardinal AMsg, WPARAM AWParam = 0, LPARAM ALParam = 0);
  // The same with the caller's message record, which keeps what the handlers wrote into it.
  // A press of a mouse button on the control (in its client area or on its frame) first tells
  // the active control of each form the control lies on (CM_CANCELMODE, LParam the pressed
  // control), so that a drop-down that control has open closes unless the press is its own.
  void PerformMessage(TMessage& AMessage);
  // The window procedure: handles the messages the layer knows and passes the rest to
  // DefaultHandler. Descendants override it for their own messages and call it for the rest.
  virtual void WndProc(TMessage& AMessage);
  virtual void DefaultHandler(TMessage& AMessage) {}

  // Marks the whole control for painting (painted by the pump or by Update).
  virtual void Invalidate();
  // Paints what is marked now.
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }

  // What a click does: OnClick, else the execution of the action the control shows.
  virtual void Click();
  // What a double-click does (the second press of it): OnDblClick.
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;

  // Paints the control's client area; ACanvas is clipped to the part to paint.
  virtual void Paint(TCanvas& ACanvas) {}

 protected:
  // The link a new action gets: the platform's control link; a control whose actions need
  // more of the link gives its own.
  virtual std::unique_ptr<TControlActionLink> CreateActionLink();
  // The action (Sender) was set or changed as a whole: its caption, enabled and visible
  // state and its hint are taken over; with ACheckDefaults only where the control still has
  // its default.
  virtual void ActionChange(TObject* Sender, bool ACheckDefaults);

  // After the bounds changed (before Resize): windowed controls move their window and align
  // their children.
  virtual void BoundsChanged(bool AResized) {}
  virtual void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY);
  virtual void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY);
  virtual void MouseMove(TShiftState AShift, int AX, int AY) {}
  // Called after the size changed.
  virtual void Resize();
  // The parent realigns when an aligned control changed.
  void RequestAlign();
  // The anchor distances are taken from the current bounds and the parent's client size.
  void UpdateAnchorRules();
  // Moved and sized by the parent's alignment (anchors are not taken again).
  void SetBoundsByAlign(int ALeft, int ATop, int AWidth, int AHeight);
  // Leaves the focus, capture and the application's other references.
  virtual void Forget();
  void Notification(TComponent* AComponent, TOperation AOperation) override;

  String fText;

 private:
  friend class TWinControl;
  friend class TApplication;
  friend struct TDockMachinery;
  void MouseMessage(TMessage& AMessage);
  // Tells the dock site the control is docked in of a message it heard (CM_DOCKNOTIFICATION).
  void DockNotify(Cardinal AMsg, WPARAM AWParam, LPARAM ALParam);
  // WM_CONTEXTMENU: the control's popup menu opens, else the request goes to the parent.
  void ContextMenu(TMessage& AMessage);
  void SetPopupMenuComponent(TPopupMenu* AMenu, TComponent* AComponent);

  TWinControl* fParent = nullptr;
  int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
  TAlign fAlign = TAlign::alNone;
  TAnchors fAnchors = akLeft | akTop;
  TSpacing fMargins{3, 3, 3, 3};
  bool fAlignWithMargins = false;
  bool fVisible = true;
  bool fEnabled = true;
  TColor fColor = nx_graphics::clBtnFace;
  TFont fFont;
  TCursor fCursor = crDefault;
  TDragMode fDragMode = TDragMode::dmManual;
  TDragKind fDragKind = TDragKind::dkDrag;
  TWinControl* fHostDockSite = nullptr;
  TBiDiMode fBiDiMode = TBiDiMode::bdLeftToRight;
  String fHint;
  bool fShowHint = false;
  bool fParentShowHint = true;
  TObservers fObservers;
  std::unique_ptr<TControlActionLink> fActionLink;
  TPopupMenu* fPopupMenu = nullptr;
  TComponent* fPopupMenuComponent = nullptr;
  // The anchor origin: the bounds and the parent's client size when the control was last
  // placed by its program; a parent of size 0 leaves it unset.
  TRect fAnchorBounds;
  int fAnchorParentWidth = 0, fAnchorParentHeight = 0;
  bool fAligning = false;
  bool fGone = false;
  // The left button went down here (not as a double-click): its release inside clicks.
  bool fClicked = false;
};

// A control without a window: painted on its parent's surface, mouse messages come from
// its parent.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  void Invalidate() override;
  void Update() override;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window handle, made when first asked for (with the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return fHandle != 0; }
  void HandleNeeded() { (void)Handle(); }
  // Destroys the window and makes it again; bounds, text, visibility, enabled state, the
  // children and the focus stay.
  void RecreateWnd();
  // True while RecreateWnd destroys and makes the window again (DestroyWnd and CreateWnd
  // can tell a re-creation from the end of the control).
  bool Recreating() const { return fRecreating; }
  void DestroyHandle();

  // A pop-up window: a top-level window although the control has a parent (a drop-down
  // beside its edit). It belongs to (is owned by) its parent's top-level window, its bounds
  // are on the screen, and it is neither drawn nor hit inside its parent. Set before the
  // window is made.
  bool PopupWindow() const { return fPopupWindow; }
  void SetPopupWindow(bool AValue);
  // The window was made never to take activation or the focus (TWindowParams::NoActivate).
  bool NoActivateWindow() const { return fNoActivateWindow; }

  void SetParent(TWinControl* AParent) override;
  void SetVisible(bool AValue) override;
  void SetEnabled(bool AValue) override;
  // The children first (pop-up windows keep their place on the screen), then the control.
  void ChangeScale(int AM, int AD) override;
  String Text() const override;
  void SetText(const String& AValue) override;

  // The children in z-order (first is lowest).
  int ControlCount() const { return static_cast<int>(fControls.size()); }
  TControl* Controls(int AIndex) const { return fControls.at(static_cast<size_t>(AIndex)); }
  // The child at APoint (client coordinates) that is visible (and enabled unless
  // AAllowDisabled): windowed children above graphic ones, the top-most first; nil if none.
  TControl* ControlAtPos(TPoint APoint, bool AAllowDisabled, bool AWinControlsOnly = false) const;

  // Alignment.
  const TSpacing& Padding() const { return fPadding; }
  void SetPadding(const TSpacing& AValue);
  // While the count is above 0 the children are not aligned; the last EnableAlign aligns
  // them when something asked for it meanwhile.
  void DisableAlign() { ++fAlignLevel; }
  void EnableAlign();
  bool AlignDisabled() const { return fAlignLevel > 0; }
  void Realign();

  // Tab order and focus.
  int TabOrder() const;
  void SetTabOrder(int AValue);
  bool TabStop() const { return fTabStop; }
  void SetTabStop(bool AValue) { fTabStop = AValue; }
  // A control inside this one is being shown (Show): here the request goes on to the parent,
  // with this control as the one to show; a container of pages brings the page forward.
  virtual void ShowControl(TControl* AControl);
  // Visible and enabled up to its form, the form visible and enabled.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The control that takes the focus given to this one: itself here (a radio group hands it
  // to its checked button).
  virtual TWinControl* FocusTarget() { return this; }
  // The windowed descendants in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& AList) const;
  // The control after (or before) ACurrent in the tab order that can take the focus, is a
  // tab stop when ACheckTabStop, and is a direct child when ACheckParent; going round the
  // end. Nil when there is none.
  TWinControl* FindNextControl(TWinControl* ACurrent, bool AGoForward, bool ACheckTabStop, bool ACheckParent) const;
  void SelectNext(TWinControl* ACurrent, bool AGoForward, bool ACheckTabStop);
  // The key-press dispatch of a WM_CHAR message: a form that previews its controls' keys
  // hears the character first, then the control (KeyPress); what they make of the character
  // is written back into the message. True when they used it up (made it 0).
  bool DoKeyPress(TMessage& AMessage);
  // Keys the control uses itself instead of the form (Tab, Enter, Escape, arrows); none by
  // default.
  virtual bool WantsKey(Word AKey) const { return false; }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Painting.
  void Invalidate() override;
  void InvalidateRect(const TRect& ARect);
  void Update() override;
  // What WM_PAINT paints in the client area (the background in Color, Paint, the graphic
  // children) painted on ASurface, which holds the client area; with AChild, what lies
  // behind that child: of the graphic children only those below it in the z-order (all of
  // them for a windowed child, which lies above them all).
  void PaintClientArea(TSurface& ASurface, const TControl* AChild = nullptr);
  // WM_SETREDRAW: while this control or a parent has redraw off, its window paints
  // nothing and keeps what is invalid for later.
  bool RedrawSuspended() const;
  // Invalidates the whole window (RDW_INVALIDATE), with RDW_ALLCHILDREN the windows of
  // all windowed descendants too; RDW_UPDATENOW paints them at once.
  void RedrawWindow(Cardinal AFlags);
  // Moves the children by (ADX, ADY) and the pixels of the client area with them; the
  // uncovered strip is invalidated.
  void ScrollBy(int ADX, int ADY);
  // Moves the pixels of AScroll by (ADX, ADY), changing only pixels inside AClip; children
  // stay. Answers the uncovered part, which is invalidated.
  TRegion ScrollRect(int ADX, int ADY, const TRect& AScroll, const TRect& AClip);

  void WndProc(TMessage& AMessage) override;

  // The window style bits of the control (WS_BORDER, WS_HSCROLL, WS_VSCROLL) and its
  // extended ones (WS_EX_CLIENTEDGE), for the painting of its border in a style; none here.
  virtual uint32_t WindowStyle() const { return 0; }
  virtual uint32_t WindowExStyle() const { return 0; }

  // The non-client frame: 2 pixels on each side for WS_EX_CLIENTEDGE, 1 for WS_BORDER,
  // none otherwise. A control whose style bits change calls FrameChanged.
  TSpacing NonClientWidths() const override;
  // The frame's widths (or the style bits behind them) changed: the children are aligned
  // again and the whole window, frame included, is painted anew.
  void FrameChanged();
  // Marks the frame for painting (the client area stays as it is).
  void InvalidateFrame();
  // The window's bounds in its parent's window (the bounds moved by the parent's client
  // origin; on the screen for a top-level or pop-up window).
  TRect WindowBoundsInParent() const;

  // A dock site takes controls docked into it (ManualDock, a dock drag).
  bool DockSite() const { return fDockSite; }
  void SetDockSite(bool AValue) { fDockSite = AValue; }
  // The controls docked here, in the order they came.
  const std::vector<TControl*>& DockClients() const { return fDockClients; }
  // Whether AClient may be dropped here with the mouse at AMousePos (screen); AInfluenceRect
  // comes in as the window's rectangle on the screen and is where the drop counts.
  virtual void GetSiteInfo(TControl* AClient, TRect& AInfluenceRect, TPoint AMousePos, bool& ACanDock);

 protected:
  // The parameters of the window about to be made: the layer's own (parent, bounds, text,
  // visibility, enabled state, the owner of a pop-up) come in; a descendant changes or
  // adds its kinds (owner, top-most, tool window, no activation, ...).
  virtual void CreateParams(TWindowParams& AParams) {}
  // Makes and frees the window through the application's backend. DestroyWnd keeps the
  // window's text in the control.
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The rectangle the children are aligned in: the client area less the padding.
  virtual TRect AdjustClientRect() const;
  virtual void AlignControls();
  virtual void KeyDown(Word& AKey, TShiftState AShift);
  virtual void KeyUp(Word& AKey, TShiftState AShift);
  virtual void KeyPress(WideChar& AKey);
  virtual void DoEnter();
  virtual void DoExit();
  // WM_PAINT: paints the update region: the frame part of it through WM_NCPAINT, the client
  // part (the background in Color, Paint, the graphic children) into the window's surface.
  virtual void PaintWindow();
  // The default painting of the frame (WM_NCPAINT): the canvas covers the whole window and
  // is clipped to the frame's part to paint. The frame is filled in Color; WS_EX_CLIENTEDGE
  // draws the sunken client edge, WS_BORDER a line in clWindowFrame.
  virtual void PaintNonClient(TCanvas& ACanvas);
  void Forget() override;
  void BoundsChanged(bool AResized) override;
  // A client docks (the default CM_DOCKCLIENT): it becomes a child of this control.
  virtual void DoAddDockClient(TControl* AClient, const TRect& ARect);
  // A client has left (its parent is no longer here and it is no longer a dock client).
  virtual void DoRemoveDockClient(TControl* AClient) {}

 private:
  friend class TControl;
  friend class TApplication;
  friend struct TDockMachinery;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void CreateHandle();
  // The graphic children up to AChild (excluded) in the z-order; all without AChild.
  void PaintGraphicChildren(TCanvas& ACanvas, TSurface& ASurface, const TRegion& AUpdate,
                            const TControl* AChild);
  // The client part of the update region (client coordinates) painted on ASurface, which
  // holds the client area; with AChild what lies behind it (PaintClientArea).
  void PaintClient(TSurface& ASurface, const TRegion& AUpdate, const TControl* AChild = nullptr);
  void KeyMessage(TMessage& AMessage);

  HWND fHandle = 0;
  bool fPopupWindow = false;
  bool fNoActivateWindow = false;
  std::vector<TControl*> fControls;
  std::vector<TWinControl*> fTabList;
  bool fTabStop = false;
  TSpacing fPadding;
  int fAlignLevel = 0;
  bool fAlignPending = false;
  bool fAligningChildren = false;
  bool fRedrawOff = false;
  bool fRecreating = false;
  bool fDockSite = false;
  std::vector<TControl*> fDockClients;
};

// The flags of TWinControl::RedrawWindow (the platform's values).
constexpr Cardinal RDW_INVALIDATE = 0x0001;
constexpr Cardinal RDW_INTERNALPAINT = 0x0002;
constexpr Cardinal RDW_ERASE = 0x0004;
constexpr Cardinal RDW_NOINTERNALPAINT = 0x0010;
constexpr Cardinal RDW_ALLCHILDREN = 0x0080;
constexpr Cardinal RDW_UPDATENOW = 0x0100;
constexpr Cardinal RDW_FRAME = 0x0400;

// The handlers of the style engine: the message handler sees each message of a windowed
// control before its WndProc and answers whether it handled it (the control then does not
// see it); the destroy handler hears of a windowed control being destroyed, before its
// children are. Nil handlers (the default) do nothing.
using TControlStyleMessageHandler = bool (*)(TWinControl* AControl, TMessage& AMessage);
using TControlDestroyHandler = void (*)(TWinControl* AControl);
void SetControlStyleHandlers(TControlStyleMessageHandler AOnMessage, TControlDestroyHandler AOnDestroy);

// The form a control lies on (itself for a form); nil if none.
TCustomForm* GetParentForm(const TControl* AControl);
// Sends the message to AControl and then, depth first, to each windowed control under it
// that AInto admits (nil: all); a child a handler removed meanwhile is skipped.
void PerformInWindowTree(TWinControl& AControl, Cardinal AMsg, WPARAM AWParam, LPARAM ALParam,
                         bool (*AInto)(const TWinControl&) = nullptr);
// The control whose window is the top-level window of AControl: the first one up the
// parents that has no parent or is a pop-up window (AControl itself when it has no parent).
TControl* TopLevelOf(const TControl* AControl);
// AControl is AAncestor or lies inside it (false for a null AControl).
bool IsWithin(const TControl* AControl, const TControl* AAncestor);
// A point of AControl's client area on the screen: through its top-level control, whose
// bounds are on the screen.
TPoint ClientToScreen(const TControl& AControl, TPoint APoint);
// The deepest windowed control under a point of ATop's window (window coordinates, through
// each window's frame); APoint comes back in that control's client coordinates.
TWinControl* DeepestWindowAt(TWinControl& ATop, TPoint& APoint);

// How a popup menu opens for a control's context menu request: the menus set it when the
// first popup menu is made. Answers whether the menu opened (a menu that does not pop up
// by itself passes the request on).
using TContextPopupHandler = bool (*)(TControl& AControl, TPopupMenu& AMenu, TPoint AScreenPoint);
void SetContextPopupHandler(TContextPopupHandler AHandler);
// How a menu answers a key press as a short cut: the menus set it when the first menu is
// made. Answers whether an item of the menu ran for the key.
using TMenuShortCutHandler = bool (*)(TComponent& AMenu, Word AKey, TShiftState AShift);
void SetMenuShortCutHandler(TMenuShortCutHandler AHandler);
// A windowed control with a pop-up window (TWinControl::PopupWindow).
bool IsPopupWindow(const TControl* AControl);

}  // namespace nx_widgets
