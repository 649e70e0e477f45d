/*
 * Draws caption panels whose background follows a panel colour kind and the active style, and lays
 * out the button row at the bottom of modal dialogs. The base panel turns bevels and border into
 * one inset that both child alignment and automatic sizing use. On top of it, GetBackgroundColor
 * resolves the colour kind, and Paint uses the result unless the parent has to show through. When
 * the bottom-row flag is set, a resize builds a temporary tree of the child controls, first
 * normalises their sizes and then places them, in that order because the places are summed from
 * the final widths.
 */
#include "nx/nvcl/controls/uNCLPanel.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/style/uNCLOverlapControl.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Tables.h"
#include "platform/graphics/TextRender.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_graphics;
using namespace nx_widgets;

// ---------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) {
  RegisterNCLControlClasses();
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment AValue) {
  fAlignment = AValue;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut AValue) {
  fBevelInner = AValue;
  // Bevels and border width count in FrameInset, so the children have to be laid out again, not
  // just the panel repainted.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut AValue) {
  fBevelOuter = AValue;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int AValue) {
  // A bevel is at least one pixel wide; to have none, the cut is set to bvNone.
  fBevelWidth = std::max(1, AValue);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int AValue) {
  fBorderWidth = std::max(0, AValue);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  fBorderStyle = AValue;
  // The border line is part of the window's own frame through WindowStyle, not of the client
  // inset, so the frame is renewed here.
  FrameChanged();
}

void TCustomPanel::SetAutoSize(bool AValue) {
  fAutoSize = AValue;
  if (AValue) Realign();
}

uint32_t TCustomPanel::WindowStyle() const { return fBorderStyle == TBorderStyle::bsSingle ? WS_BORDER : 0; }

// The space on each side between client edge and children: a border of 2 with both bevels 3 wide
// gives 2 + 3 + 3 = 8. The sum is made in 64 bits so that large widths cannot overflow before the
// result is limited.
int TCustomPanel::FrameInset() const {
  int64_t inset = fBorderWidth;
  if (fBevelOuter != TBevelCut::bvNone) inset += fBevelWidth;
  if (fBevelInner != TBevelCut::bvNone) inset += fBevelWidth;
  return nx_graphics::HeldWithin(inset, 0, nx_graphics::kMaxPlace);
}

TRect TCustomPanel::AdjustClientRect() const {
  TRect r = TWinControl::AdjustClientRect();
  const int inset = FrameInset();
  return TRect{r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

// With automatic size the panel takes the extent of its visible children after the base has placed
// them. fSizing keeps the SetBounds below from starting another round if it aligns the controls
// again.
void TCustomPanel::AlignControls() {
  TWinControl::AlignControls();
  if (!fAutoSize || fSizing) return;
  int right = 0, bottom = 0;
  bool any = false;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    any = true;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  // Without a visible child the size stays, as otherwise the panel would shrink to its bare frame.
  if (!any) return;
  const int inset = FrameInset();
  const TSpacing n = NonClientWidths();
  fSizing = true;
  // The children's positions already contain the left and top inset, so only the far side is
  // added: a child ending at 200 with inset 4, right padding 3 and a frame of 1 on both sides
  // gives a width of 209.
  SetBounds(Left(), Top(), right + inset + Padding().Right + n.Left + n.Right,
            bottom + inset + Padding().Bottom + n.Top + n.Bottom);
  fSizing = false;
}

// ---------------------------------------------------------------------------
// TNCLCustPanel

TNCLCustPanel::TNCLCustPanel(TComponent* AOwner) : TNxIntfControl(AOwner) {
  SetBevelInner(TBevelCut::bvNone);
  SetBevelOuter(TBevelCut::bvNone);
  fDesignFrame = true;
  SetParentBackground(false);
  fBottomInModalDialog = false;
}

void TNCLCustPanel::SetPanelColor(TNCLPanelColor AValue) {
  // A panel stored with its own colour left at the button face is a transparent one.
  if (!fDesigning && Reading() && AValue == TNCLPanelColor::pcCustom && Color() == clBtnFace)
    AValue = TNCLPanelColor::pcTransparent;
  // Compared after the substitution above, so a stored custom colour that turns into pcTransparent
  // is checked as what it becomes.
  if (AValue == fPanelColor) return;
  fPanelColor = AValue;
  PanelColorChanged();
  Invalidate();
}

void TNCLCustPanel::SetColorStyleDefName(const String& AValue) {
  if (AValue == fColorStyleDefName) return;
  fColorStyleDefName = AValue;
  UpdateStyleDefColor();
  Invalidate();
}

// Caches the looked-up colour, which GetBackgroundColor then returns without asking the style
// again. An empty name leaves the cached colour as it is.
void TNCLCustPanel::UpdateStyleDefColor() {
  if (!fColorStyleDefName.empty()) fStyleDefColor = NCLGetWEXOColor(fColorStyleDefName);
}

void TNCLCustPanel::SetPaintBorder(bool AValue) {
  fPaintBorder = AValue;
  // The window is made again with its new frame.
  FrameChanged();
  RecreateWnd();
}

uint32_t TNCLCustPanel::WindowStyle() const {
  // The client edge takes the place of the plain border line.
  if (fPaintBorder && BorderStyle() == TBorderStyle::bsSingle) return 0;
  return TCustomPanel::WindowStyle();
}

// Counterpart of WindowStyle: under the same condition one drops the border line and the other
// adds the client edge, so a window never gets both. The two conditions must be changed together.
uint32_t TNCLCustPanel::WindowExStyle() const {
  return fPaintBorder && BorderStyle() == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
}

void TNCLCustPanel::BottomInModalDialogAdjust() {
  if (fBottomInModalDialog) TAdjustInModalDialog::Adjust(this);
}

int TNCLCustPanel::GetOptimalWidth() {
  return fBottomInModalDialog ? TAdjustInModalDialog::GetOptimalWidth(this) : Width();
}

// A parent that offers the interface is asked for the colour it shows, which can differ from its
// Color property. Without a parent the result is 0, which is black.
TColor TNCLCustPanel::ParentColorOf() {
  TWinControl* parent = Parent();
  if (!parent) return 0;
  if (auto* intf = dynamic_cast<IInterface*>(parent))
    if (auto background = Supports<INCLCustPanelBackgroundColor>(intf)) return background->GetBackgroundColor();
  return parent->Color();
}

TColor TNCLCustPanel::GetBackgroundColor() {
  const TColor parentColor = ParentColorOf();
  if (NCLStylesEnabled()) {
    StyleServices().PaintBorder(this, false);
    // The bottom-row flag outranks the panel colour: such a panel gets the dialog colour below
    // even when it is set to pcCustom or pcTransparent.
    if (fPanelColor == TNCLPanelColor::pcDefault || fPanelColor == TNCLPanelColor::pcFormTitleBackground ||
        fBottomInModalDialog) {
      if (NCLSystemStyleActive()) return CFxTheme::CheckTabSheetParent(this) ? CFxTheme::GetTabSheetColor() : clBtnFace;
      if (fBottomInModalDialog || fPanelColor == TNCLPanelColor::pcFormTitleBackground)
        return NCLGetWEXOColor(u"acl_PanelBottomInModalDialog");
      return NCLGetWEXOColor(u"acl_PanelColorDefault");
    }
    switch (fPanelColor) {
      case TNCLPanelColor::pcCustom:
      case TNCLPanelColor::pcCustomStrict: return Color();
      case TNCLPanelColor::pcWizardWhite: return NCLGetWEXOColor(u"acl_PanelColorWizardWhite");
      case TNCLPanelColor::pcTabSheetGray: return NCLGetWEXOColor(u"acl_PanelTabSheetGrayColor");
      case TNCLPanelColor::pcStyleDefined: return fStyleDefColor;
      case TNCLPanelColor::pcTransparent: return parentColor;
      default: return Color();
    }
  }
  // Without styles, the kinds not listed, pcDefault and pcFormTitleBackground among them, use the
  // Color property.
  switch (fPanelColor) {
    case TNCLPanelColor::pcWizardWhite: return 0xFFFFFF;
    case TNCLPanelColor::pcTabSheetGray: return clAppWorkSpace;
    case TNCLPanelColor::pcStyleDefined: return fStyleDefColor;
    case TNCLPanelColor::pcTransparent: return parentColor;
    default: return Color();
  }
}

// With styles on, the client area is just filled or taken from the parent; bevels and border width
// are drawn only without styles. The caption and the design frame follow in both cases.
void TNCLCustPanel::Paint(TCanvas& ACanvas) {
  TRect r = ClientRect();
  if (NCLStylesEnabled()) {
    StyleServices().PaintBorder(this, false);
    if (fPanelColor == TNCLPanelColor::pcTransparent) {
      nx_styles::PaintParentBackground(this, ACanvas);
    } else {
      ACanvas.Brush.Color = GetBackgroundColor();
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.FillRect(r);
    }
  } else {
    // Draws one ring per pixel of bevel width and shrinks r, which it holds by reference, so that
    // the next part starts inside this one. From 0..100 a bevel of 2 leaves 2..98 for the border,
    // the inner bevel and the filling.
    auto bevel = [&](TBevelCut ACut) {
      if (ACut == TBevelCut::bvNone) return;
      const TColor light = ACut == TBevelCut::bvLowered ? clBtnShadow : clBtnHighlight;
      const TColor dark = ACut == TBevelCut::bvLowered ? clBtnHighlight : clBtnShadow;
      for (int i = 0; i < BevelWidth() && !r.IsEmpty(); ++i) {  // no line once nothing is left
        ACanvas.Pen.Color = light;
        ACanvas.MoveTo(r.Left, r.Bottom - 1);
        ACanvas.LineTo(r.Left, r.Top);
        ACanvas.LineTo(r.Right - 1, r.Top);
        ACanvas.Pen.Color = dark;
        ACanvas.LineTo(r.Right - 1, r.Bottom - 1);
        ACanvas.LineTo(r.Left - 1, r.Bottom - 1);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      }
    };
    ACanvas.Pen.Style = TPenStyle::psSolid;
    bevel(BevelOuter());
    if (BorderWidth() > 0) {
      // The border band is drawn in the Color property, whatever colour kind fills the inside.
      ACanvas.Brush.Color = Color();
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      for (int i = 0; i < BorderWidth() && !r.IsEmpty(); ++i) {
        ACanvas.FrameRect(r);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      }
    }
    bevel(BevelInner());
    if (fPanelColor == TNCLPanelColor::pcTransparent) {
      // Nothing of its own: the parent shows through.
      ACanvas.SaveClip();
      ACanvas.IntersectClipRect(r);
      nx_styles::PaintParentBackground(this, ACanvas);
      ACanvas.RestoreClip();
    } else {
      ACanvas.Brush.Color = GetBackgroundColor();
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.FillRect(r);
    }
  }
  // The caption, always, on one line in the middle.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Font = Font();
  // Set after the font assignment, which would undo it. A pcCustom panel keeps its own font
  // colour, to go with its own background.
  if (NCLStylesEnabled() && !NCLSystemStyleActive() && fPanelColor != TNCLPanelColor::pcCustom)
    ACanvas.Font.Color = StyleServices().GetSystemColor(clWindowText);
  // The height comes from a fixed letter, so the line sits at the same place whatever the caption
  // says. With r from 2 to 38 and a height of 16, the top is (2 + 38 - 16) / 2 = 12.
  const int h = ACanvas.TextHeight(u"W");
  r.Top = (r.Top + r.Bottom - h) / 2;
  r.Bottom = r.Top + h;
  // A panel laid out right to left shows a left-justified caption at its right edge and a
  // right-justified one at its left edge.
  TAlignment alignment = Alignment();
  if (UseRightToLeftAlignment() && alignment != taCenter)
    alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  const unsigned align = alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
  ACanvas.DrawText(Caption(), r, DT_VCENTER | DT_SINGLELINE | align);
  if (fDesigning && fDesignFrame) {
    ACanvas.Pen.Style = TPenStyle::psDot;
    ACanvas.Pen.Color = 0xC8C8C8;
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    // Uses the full client rectangle again, since r has been narrowed to the caption line by now.
    ACanvas.Rectangle(ClientRect());
  }
}

void TNCLCustPanel::Loaded() {
  TCustomPanel::Loaded();
  fReading = false;
  // A panel left at the default kind but stored with a well-known colour takes the matching kind,
  // so that its background follows the style from then on.
  if (fPanelColor == TNCLPanelColor::pcDefault && !fDesigning) {
    if (Color() == clWhite || Color() == clWindow)
      SetPanelColor(TNCLPanelColor::pcWizardWhite);
    else if (Color() == clAppWorkSpace)
      SetPanelColor(TNCLPanelColor::pcTabSheetGray);
  }
  // Comes after the test of the stored colour, which it would otherwise replace first.
  if (NCLStylesEnabled() && NCLSystemStyleActive() && CFxTheme::CheckTabSheetParent(this))
    SetColor(CFxTheme::GetTabSheetColor());
}

void TNCLCustPanel::StyleColorsChanged() {
  // Only this kind holds a cached colour; the others are resolved anew at each call of
  // GetBackgroundColor.
  if (fPanelColor == TNCLPanelColor::pcStyleDefined) {
    UpdateStyleDefColor();
    Invalidate();
  }
}

void TNCLCustPanel::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_STYLECOLORSCHANGED:
      TCustomPanel::WndProc(AMessage);
      StyleColorsChanged();
      break;
    case NXM_FORMACTIVITY:
      // Stored before the message is passed on, so that the base handling already finds the new
      // state.
      fFormActive = AMessage.WParam == 1;
      if (fPanelColor == TNCLPanelColor::pcFormTitleBackground && NCLStylesEnabled() && !NCLSystemStyleActive())
        Invalidate();
      TCustomPanel::WndProc(AMessage);
      break;
    case WM_NCPAINT:
      TCustomPanel::WndProc(AMessage);
      // The base paints the frame first; the overlaps are reset only after that.
      ResetOverlaps();
      break;
    default: TCustomPanel::WndProc(AMessage);
  }
  // Runs after the panel's own handling for every message, so a handler sees the result already
  // set and cannot keep the panel from acting.
  if (OnWndProc) OnWndProc(AMessage);
}

void TNCLCustPanel::PaintNonClient(TCanvas& ACanvas) {
  TCustomPanel::PaintNonClient(ACanvas);
  if (NCLStylesEnabled() && !NCLSystemStyleActive()) StyleServices().PaintBorder(this, false);
}

void TNCLCustPanel::Resize() {
  TCustomPanel::Resize();
  // Left out during loading, design and destruction, when the children may be incomplete or should
  // stay where they were put.
  if (!Reading() && !fDesigning && !IsDestroying()) BottomInModalDialogAdjust();
}

// Read by TNCLCustLabel::ApplyParentFontColor. On false AColor is not written, and the label keeps
// its font.
bool TNCLCustPanel::GetLabelFontColor(TColor& AColor) {
  if (fPanelColor != TNCLPanelColor::pcTabSheetGray) return false;
  AColor = !NCLStylesEnabled() || NCLSystemStyleActive() ? clWindowText : StyleServices().GetSystemColor(clWindowText);
  return true;
}

String TNCLCustPanel::TabbedParentPath() { return TWinControlHelper::TabbedParentPath(this); }
bool TNCLCustPanel::IsOnVisiblePage() { return TWinControlHelper::IsOnVisiblePage(this); }

// ---- overlaps

TPoint TNCLCustPanel::GetScreenOrigin() { return ControlScreenOrigin(this); }

TRect TNCLCustPanel::GetSideRect(const TRect& R, TNCLOverlappingDirection ADirection) {
  return OverlapSideRect(R, Width(), Height(), ADirection);
}

// The executor is made at the first request and then kept; it gets the panel as its source of
// information about the control.
TIntfPtr<INCLOverlappedControl> TNCLCustPanel::GetOverlappedExecutor() {
  if (!fOverlappedExecutor)
    fOverlappedExecutor = TIntfPtr<INCLOverlappedControl>(
        static_cast<INCLOverlappedControl*>(NxCreate<TNCLOverlappedExecutor>(static_cast<INCLOverlappedControlInfo*>(this))));
  return fOverlappedExecutor;
}

bool TNCLCustPanel::PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection, TColor AColor) {
  return GetOverlappedExecutor()->PaintOverlap(AWnd, AScreenRect, ADirection, AColor);
}

void TNCLCustPanel::RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) {
  GetOverlappedExecutor()->RemoveOverlap(AWnd, ADirection);
}

void TNCLCustPanel::ResetOverlaps() {
  // Does not go through GetOverlappedExecutor, since creating an executor merely to reset it would
  // be pointless.
  if (fOverlappedExecutor) fOverlappedExecutor->ResetOverlaps();
}

// ---------------------------------------------------------------------------
// TAdjustInModalDialog

namespace {

int AlignRank(TAlign AAlign) { return AAlign == TAlign::alLeft ? 0 : AAlign == TAlign::alRight ? 2 : 1; }
// Controls aligned to top, bottom or client are not part of the row and count neither for the
// width nor for the placing.
bool InRow(TAlign AAlign) { return AAlign == TAlign::alNone || AAlign == TAlign::alLeft || AAlign == TAlign::alRight; }
bool IsPanel(TControl* AControl) { return dynamic_cast<TNCLCustPanel*>(AControl) != nullptr; }

}  // namespace

// Takes a snapshot of the control and, through FillControls, of its whole subtree. The recorded
// positions fix the order of the row; the layout steps later read sizes from the live controls.
TNCLCustPanel::TAdjustInModalDialog::TAdjustInModalDialog(TControl* AControl, bool AHasParent)
    : FHasParent(AHasParent),
      FAlign(AControl->Align()),
      FTop(AControl->Top()),
      FLeft(AControl->Left()),
      FWidth(AControl->Width()),
      FHeight(AControl->Height()),
      FControl(AControl) {
  FillControls();
}

void TNCLCustPanel::TAdjustInModalDialog::FillControls() {
  FControls.clear();
  auto* win = dynamic_cast<TWinControl*>(FControl);
  // A control that cannot have children becomes a leaf with an empty list, which ends the
  // recursion.
  if (!win) return;
  for (int i = 0; i < win->ControlCount(); ++i)
    FControls.push_back(std::make_unique<TAdjustInModalDialog>(win->Controls(i), true));
  // Orders the row from left to right. At the same left edge, left-aligned controls come first and
  // right-aligned ones last, then the narrower one; full ties keep their child order.
  std::stable_sort(FControls.begin(), FControls.end(), [](const auto& A, const auto& B) {
    if (A->FLeft != B->FLeft) return A->FLeft < B->FLeft;
    if (AlignRank(A->FAlign) != AlignRank(B->FAlign)) return AlignRank(A->FAlign) < AlignRank(B->FAlign);
    return A->FWidth < B->FWidth;
  });
}

void TNCLCustPanel::TAdjustInModalDialog::Adjust(TControl* AControl) {
  TAdjustInModalDialog root(AControl, false);
  root.AdjustSizes();
  root.Arrange();
}

// Only measures: sizes are not normalised first, so the result rests on the widths the controls
// have now.
int TNCLCustPanel::TAdjustInModalDialog::GetOptimalWidth(TControl* AControl) {
  TAdjustInModalDialog root(AControl, false);
  return root.CalcOptimalWidth();
}

int TNCLCustPanel::TAdjustInModalDialog::GetButtonWidth() {
  auto* button = dynamic_cast<TNCLCustButton*>(FControl);
  if (!button) return FControl->Width();
  // The button's own optimal width counts, but never less than the scaled minimum: at a scale of
  // one, 60 becomes 75 and 90 stays 90.
  return std::max(button->GetOptimalWidth(), CFxDPIScaling::Scale(75));
}

void TNCLCustPanel::TAdjustInModalDialog::AdjustSizes() {
  // Goes down to the deepest controls before touching this one.
  for (auto& child : FControls) child->AdjustSizes();
  if (auto* panel = dynamic_cast<TNCLPanel*>(FControl)) {
    panel->SetPanelColor(TNCLPanelColor::pcFormTitleBackground);
    panel->SetBevelInner(TBevelCut::bvNone);
    panel->SetBevelKind(TBevelKind::bkNone);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetBorderWidth(0);
    // Only the outermost panel gets the fixed row height; nested panels keep theirs.
    if (!FHasParent) panel->SetHeight(CFxDPIScaling::Scale(33));
  } else if (dynamic_cast<TNCLCustButton*>(FControl)) {
    FControl->SetBounds(FControl->Left(), FControl->Top(), GetButtonWidth(), CFxDPIScaling::Scale(25));
  }
}

void TNCLCustPanel::TAdjustInModalDialog::Arrange() {
  if (!IsPanel(FControl)) return;
  // Nested panels are settled first because their final widths enter this panel's CalcOptimalWidth
  // and placing.
  for (auto& child : FControls) child->Arrange();
  // A panel aligned to bottom, top or client gets its width from its parent, so it is not set
  // here.
  if (InRow(FControl->Align())) FControl->SetWidth(CalcOptimalWidth());
  if (FHasParent && FControl->Align() == TAlign::alLeft)
    ArrangeFromLeft();
  else
    ArrangeFromRight();
}

// Each visible control of the row adds its width and, unless it is a panel, a gap of 6. Two
// buttons of 75 make 162 in a nested panel and 162 + 42 = 204 in the outermost one.
int TNCLCustPanel::TAdjustInModalDialog::CalcOptimalWidth() {
  int result = 0;
  for (auto& child : FControls) {
    TControl* c = child->FControl;
    if (!c->Visible() || !InRow(c->Align())) continue;
    result += c->Width();
    if (!IsPanel(c)) result += 6;
  }
  if (!FHasParent) result += 42;
  return result;
}

void TNCLCustPanel::TAdjustInModalDialog::ArrangeFromLeft() {
  int x = 0;
  // Left-aligned controls are not moved; their widths are summed wherever they stand in the order,
  // and the free ones start behind them.
  for (auto& child : FControls)
    if (child->FControl->Visible() && child->FControl->Align() == TAlign::alLeft) x += child->FControl->Width();
  for (auto& child : FControls) {
    TControl* c = child->FControl;
    if (!c->Visible() || c->Align() != TAlign::alNone) continue;
    // The gap precedes the button: after a left-aligned control of 50, a button of 75 stands at 56
    // and the next one at 56 + 75 + 6 = 137.
    if (!IsPanel(c)) x += 6;
    c->SetBounds(x, (FControl->Height() - c->Height()) / 2, c->Width(), c->Height());
    x += c->Width();
  }
}

void TNCLCustPanel::TAdjustInModalDialog::ArrangeFromRight() {
  int x = FControl->Width();
  for (auto& child : FControls)
    if (child->FControl->Visible() && child->FControl->Align() == TAlign::alRight) x -= child->FControl->Width();
  // Walks backwards so that the rightmost control is placed first and the order on screen is kept.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = (*it)->FControl;
    if (!c->Visible() || c->Align() != TAlign::alNone) continue;
    x -= c->Width();
    // Here the gap lies to the right of the button: in a width of 300, buttons of 75 go to 300 -
    // 75 - 6 = 219 and then to 138.
    if (!IsPanel(c)) x -= 6;
    c->SetBounds(x, (FControl->Height() - c->Height()) / 2, c->Width(), c->Height());
  }
}

// ---------------------------------------------------------------------------

TNCLPanel::TNCLPanel(TComponent* AOwner) : TNCLCustPanel(AOwner) {}

}  // namespace nx_nvcl
