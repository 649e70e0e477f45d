/*
 * Turns the state of three controls into pixels, and the mouse events of the splitter into a new
 * size for its neighbour. The progress bar's setters store a value and invalidate; painting later
 * derives the filled part from the position through BarRect. A splitter drag starts in MouseDown,
 * which picks the neighbour and fixes its start size and upper limit for the whole drag. NewSize
 * and ApplySize then run from MouseMove or from MouseUp, depending on the resize style, and
 * MouseUp ends the drag. The bevel only stores its shape and style and draws lines from them.
 */
#include "platform/widgets/controls/ExtControls.h"

#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <cstdint>

namespace nx_widgets {

using namespace nx_graphics;

// ---------------------------------------------------------------------------
// TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

// The position follows the range: at position 80, a new range of 0 to 50 moves it to 50 through
// SetPosition, which repaints and fires OnChange. A position that still fits needs only the
// repaint, since it now fills another share of the bar.
void TProgressBar::SetRange(int AMin, int AMax) {
  if (AMin > AMax) throw EInvalidOperation(u"Invalid progress bar range: minimum above maximum");
  if (AMin == fMin && AMax == fMax) return;
  fMin = AMin;
  fMax = AMax;
  const int kept = std::clamp(fPosition, fMin, fMax);
  if (kept != fPosition)
    SetPosition(kept);
  else
    Invalidate();
}

void TProgressBar::SetPosition(int AValue) {
  // Clamping before the comparison means that a value past the end, with the bar already there,
  // changes nothing and fires no event. std::clamp needs fMin to be at most fMax, which the check
  // in SetRange ensures.
  AValue = std::clamp(AValue, fMin, fMax);
  if (AValue == fPosition) return;
  fPosition = AValue;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TProgressBar::SetOrientation(TProgressBarOrientation AValue) {
  if (fOrientation == AValue) return;
  fOrientation = AValue;
  Invalidate();
}

void TProgressBar::SetSmooth(bool AValue) {
  if (fSmooth == AValue) return;
  fSmooth = AValue;
  Invalidate();
}

void TProgressBar::SetBarColor(TColor AValue) {
  if (fBarColor == AValue) return;
  fBarColor = AValue;
  Invalidate();
}

void TProgressBar::SetBackgroundColor(TColor AValue) {
  if (fBackgroundColor == AValue) return;
  fBackgroundColor = AValue;
  Invalidate();
}

// One pixel on each side is left free for the frame. At the default 150 by 16 pixels the inner
// width is 148, so position 25 of 0 to 100 gives 25 * 148 / 100 = 37 and a bar from x 1 to 38.
TRect TProgressBar::BarRect() const {
  const TRect inner{1, 1, std::max(1, Width() - 1), std::max(1, Height() - 1)};
  // The difference of two ints may not fit an int, nor may its product with a pixel width, hence
  // Int64. Equal minimum and maximum give a span of 0, which yields an empty bar instead of a
  // division by zero.
  const Int64 span = static_cast<Int64>(fMax) - fMin;
  const Int64 done = static_cast<Int64>(fPosition) - fMin;
  if (fOrientation == TProgressBarOrientation::pbHorizontal) {
    const int w = span > 0 ? static_cast<int>(done * inner.Width() / span) : 0;
    return TRect{inner.Left, inner.Top, inner.Left + w, inner.Bottom};
  }
  const int h = span > 0 ? static_cast<int>(done * inner.Height() / span) : 0;
  return TRect{inner.Left, inner.Bottom - h, inner.Right, inner.Bottom};
}

void TProgressBar::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  const TRect bar = BarRect();
  const bool horizontal = fOrientation == TProgressBarOrientation::pbHorizontal;
  // The style draws both the trough and the filled part, so the bar's own colours and fSmooth have
  // no effect on this path.
  if (TStyleManager::IsCustomStyleActive()) {
    TCustomStyleServices& style = StyleServices();
    style.DrawElement(ACanvas, style.GetElementDetails(horizontal ? tpBar : tpBarVert), client);
    if (!bar.IsEmpty()) style.DrawElement(ACanvas, style.GetElementDetails(horizontal ? tpChunk : tpChunkVert), bar);
    return;
  }
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = fBackgroundColor == clDefault ? clBtnFace : fBackgroundColor;
  ACanvas.FillRect(client);
  TRect edge = client;
  ACanvas.DrawEdge(edge, BDR_SUNKENOUTER, BF_RECT);
  if (bar.IsEmpty()) return;
  ACanvas.Brush.Color = fBarColor == clDefault ? clHighlight : fBarColor;
  if (fSmooth) {
    ACanvas.FillRect(bar);
    return;
  }
  // Blocks two thirds of the bar's thickness long with a gap of 2 pixels.
  const int thickness = horizontal ? bar.Height() : bar.Width();
  // A bar 14 pixels thick gets blocks of 14 * 2 / 3 = 9 pixels, one starting every 11. Filled from
  // x 1 to 38, they start at 1, 12, 23 and 34, and the last is cut off at 38. The minimum of 2
  // keeps blocks visible on a very thin bar.
  const int block = std::max(2, thickness * 2 / 3);
  if (horizontal) {
    for (int x = bar.Left; x < bar.Right; x += block + 2)
      ACanvas.FillRect(TRect{x, bar.Top, std::min(x + block, bar.Right), bar.Bottom});
  } else {
    // Vertical blocks are counted from the bottom, so the cut-off block is the top one, where the
    // bar grows.
    for (int y = bar.Bottom; y > bar.Top; y -= block + 2)
      ACanvas.FillRect(TRect{bar.Left, std::max(y - block, bar.Top), bar.Right, y});
  }
}

// ---------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 3, 100);
  SetSplitterAlign(TAlign::alLeft);
}

void TSplitter::SetSplitterAlign(TAlign AValue) {
  SetAlign(AValue);
  SetCursor(AValue == TAlign::alTop || AValue == TAlign::alBottom ? crVSplit : crHSplit);
}

// The edges must meet exactly: a gap of one pixel is no match. The first match in the parent's
// control order wins, and a splitter aligned to none of the four sides finds nothing.
TControl* TSplitter::FindControl() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool touches = false;
    switch (Align()) {
      case TAlign::alLeft: touches = c->Left() + c->Width() == Left(); break;
      case TAlign::alRight: touches = c->Left() == Left() + Width(); break;
      case TAlign::alTop: touches = c->Top() + c->Height() == Top(); break;
      case TAlign::alBottom: touches = c->Top() == Top() + Height(); break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TGraphicControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != TMouseButton::mbLeft) return;
  fControl = FindControl();
  if (!fControl) return;
  fDragging = true;
  // Adding Left and Top turns the point into parent coordinates, the same conversion NewSize makes
  // for each later point.
  fDownPoint = TPoint{AX + Left(), AY + Top()};
  fStartSize = Horizontal() ? fControl->Height() : fControl->Width();
  // The room of a client-aligned sibling may be taken down to MinSize; without one, the
  // room up to the parent's far edge.
  fMaxSize = -1;
  // The parent needs no null check here, because FindControl has just found a sibling in it.
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c->Visible() && c->Align() == TAlign::alClient) {
      // With a neighbour 100 wide, a client sibling 300 wide and a MinSize of 30, the limit is
      // 370, which leaves the sibling its 30 pixels.
      fMaxSize = fStartSize + (Horizontal() ? c->Height() : c->Width()) - fMinSize;
      break;
    }
  }
  if (fMaxSize < 0) {
    // Without one: the parent's room less MinSize and less what every control aligned along
    // the same edges takes (the splitter and the neighbour among them), so the neighbour
    // never grows over the controls aligned to the other side.
    const TRect area = parent->ClientRect();
    // The start size is added back because the loop below subtracts the neighbour too. In a parent
    // 500 wide with a neighbour of 100, a splitter of 3, a right-aligned panel of 80 and a MinSize
    // of 30, the limit is 500 - 30 + 100 - 100 - 3 - 80 = 387.
    int64_t room = static_cast<int64_t>(Horizontal() ? area.Height() : area.Width()) - fMinSize + fStartSize;
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!c->Visible()) continue;
      const TAlign a = c->Align();
      if (Horizontal() && (a == TAlign::alTop || a == TAlign::alBottom))
        room -= c->Height();
      else if (!Horizontal() && (a == TAlign::alLeft || a == TAlign::alRight))
        room -= c->Width();
    }
    fMaxSize = static_cast<int>(std::clamp<int64_t>(room, 0, INT32_MAX));
  }
  fMaxSize = std::max(fMaxSize, 0);
}

int TSplitter::NewSize(int AX, int AY) const {
  // In the parent's coordinates: the splitter itself moves while rsUpdate resizes.
  int delta = Horizontal() ? AY + Top() - fDownPoint.Y : AX + Left() - fDownPoint.X;
  // A neighbour on the right or bottom grows as the mouse moves left or up, so the sign turns
  // round.
  if (Align() == TAlign::alRight || Align() == TAlign::alBottom) delta = -delta;
  int size = std::min(fStartSize + delta, fMaxSize);
  // With a MinSize of 30, a computed size of 20 becomes 0 under AutoSnap and 30 without it, or
  // fMaxSize if even that is below 30.
  if (size < fMinSize) size = fAutoSnap ? 0 : std::min(fMinSize, fMaxSize);
  return std::max(size, 0);
}

void TSplitter::ApplySize(int ASize) {
  if (!fControl) return;
  const int current = Horizontal() ? fControl->Height() : fControl->Width();
  // An unchanged size ends here, so OnMoved fires only after a real resize.
  if (ASize == current) return;
  if (Horizontal())
    fControl->SetHeight(ASize);
  else
    fControl->SetWidth(ASize);
  // Realigning moves the splitter along with its neighbour's new edge before OnMoved is told.
  if (TWinControl* parent = Parent()) parent->Realign();
  if (OnMoved) OnMoved(this);
}

void TSplitter::MouseMove(TShiftState AShift, int AX, int AY) {
  TGraphicControl::MouseMove(AShift, AX, AY);
  if (!fDragging || fResizeStyle != TResizeStyle::rsUpdate) return;
  ApplySize(NewSize(AX, AY));
}

void TSplitter::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft && fDragging) {
    fDragging = false;
    // With rsUpdate the moves have already applied the size; the other styles do it once, here,
    // while fControl is still set.
    if (fResizeStyle != TResizeStyle::rsUpdate) ApplySize(NewSize(AX, AY));
    fControl = nullptr;
  }
  TGraphicControl::MouseUp(AButton, AShift, AX, AY);
}

void TSplitter::Paint(TCanvas& ACanvas) {
  ACanvas.Brush.Color = Color();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.FillRect(ClientRect());
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape AValue) {
  if (fShape == AValue) return;
  fShape = AValue;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle AValue) {
  if (fStyle == AValue) return;
  fStyle = AValue;
  Invalidate();
}

void TBevel::Paint(TCanvas& ACanvas) {
  const int w = Width(), h = Height();
  // The first colour draws the top and left lines, the second the bottom and right ones.
  const TColor first = fStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = fStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  auto line = [&](TColor AColor, int AX1, int AY1, int AX2, int AY2) {
    ACanvas.Pen.Color = AColor;
    ACanvas.MoveTo(AX1, AY1);
    ACanvas.LineTo(AX2, AY2);
  };
  auto box = [&](const TRect& R, TColor ATopLeft, TColor ABottomRight) {
    // The end coordinates lie one past the last pixel, which suits a LineTo that leaves out its
    // end point. The bottom line comes last and so gives the bottom left corner the second colour.
    line(ATopLeft, R.Left, R.Bottom - 1, R.Left, R.Top);
    line(ATopLeft, R.Left, R.Top, R.Right, R.Top);
    line(ABottomRight, R.Right - 1, R.Top + 1, R.Right - 1, R.Bottom);
    line(ABottomRight, R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1);
  };
  switch (fShape) {
    case bsBox: box(TRect{0, 0, w, h}, first, second); break;
    case bsFrame:
      // Two boxes offset by one pixel make the etched frame. The one in the first colour is drawn
      // second and wins wherever they cross.
      box(TRect{1, 1, w, h}, second, second);
      box(TRect{0, 0, w - 1, h - 1}, first, first);
      break;
    case bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

}  // namespace nx_widgets
