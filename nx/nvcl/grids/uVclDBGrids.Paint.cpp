// Painting of the data grid: the indicator column, the titles and the data cells.
#include "nx/nvcl/grids/uVclDBGrids.h"

#include "nx/nvcl/style/iDPIScaling.h"

#include "platform/graphics/FrameControls.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <climits>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TPoint;

// ---- the indicator glyphs: arrow, pencil, star, dot, arrow with dot (13 x 13)

namespace {

// Draws one glyph straight into the 13 by 13 box whose top left corner is AX, AY. Brush and pen
// are changed on the caller's canvas, so both are saved first and put back at the end, also for an
// index outside 0 to 4, which draws nothing.
void DrawDesignIndicatorGlyph(TCanvas& ACanvas, int AIndex, int AX, int AY, TColor AColor) {
  const nx_graphics::TBrush oldBrush = ACanvas.Brush;
  const nx_graphics::TPen oldPen = ACanvas.Pen;
  ACanvas.Brush.Color = AColor;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Pen.Color = AColor;
  ACanvas.Pen.Width = 1;
  auto arrow = [&](int x) {
    // A triangle pointing right, 7 wide, 9 high, centred vertically.
    ACanvas.Polygon({TPoint{x, AY + 2}, TPoint{x + 6, AY + 6}, TPoint{x, AY + 10}});
  };
  switch (AIndex) {
    case 0: arrow(AX + 4); break;
    case 1:  // a pencil: a slanted bar with its tip at the lower left
      // Eight overlapping 2 by 2 blocks climb one pixel per step: i = 0 covers x 3 to 4 and y 9 to
      // 10 of the box, i = 7 covers x 10 to 11 and y 2 to 3.
      for (int i = 0; i < 8; ++i) {
        ACanvas.FillRect(TRect{AX + 3 + i, AY + 9 - i, AX + 5 + i, AY + 11 - i});
      }
      ACanvas.SetPixel(AX + 2, AY + 11, AColor);
      break;
    case 2:  // a star: three crossing strokes
      ACanvas.FillRect(TRect{AX + 6, AY + 2, AX + 7, AY + 11});
      ACanvas.FillRect(TRect{AX + 2, AY + 6, AX + 11, AY + 7});
      // The diagonals run from 3 to 9 in both directions and meet at (6, 6), where the upright and
      // the level stroke also cross. They are one pixel shorter at each end than those strokes.
      for (int i = 0; i < 7; ++i) {
        ACanvas.SetPixel(AX + 3 + i, AY + 3 + i, AColor);
        ACanvas.SetPixel(AX + 9 - i, AY + 3 + i, AColor);
      }
      break;
    case 3: ACanvas.Ellipse(TRect{AX + 4, AY + 4, AX + 9, AY + 9}); break;
    case 4:
      // The arrow moves three pixels left of its place in glyph 0, to x 1 to 7, which frees x 8 to
      // 12 for the dot.
      arrow(AX + 1);
      ACanvas.Ellipse(TRect{AX + 8, AY + 4, AX + 13, AY + 9});
      break;
    default: break;
  }
  ACanvas.Brush = oldBrush;
  ACanvas.Pen = oldPen;
}

// The raised frame of a fixed cell in the classic look: bottom-right, then top-left.
void DrawRaisedEdges(TCanvas& ACanvas, const TRect& ARect) {
  TRect edge = ARect;
  ACanvas.DrawEdge(edge, nx_graphics::BDR_RAISEDINNER, nx_graphics::BF_BOTTOM | nx_graphics::BF_RIGHT);
  // The rectangle is taken afresh, so the second stroke starts from the full cell whatever the
  // first call did to its copy.
  edge = ARect;
  ACanvas.DrawEdge(edge, nx_graphics::BDR_RAISEDINNER, nx_graphics::BF_TOP | nx_graphics::BF_LEFT);
}

}  // namespace

int IndicatorGlyphSize() { return CFxDPIScaling::Scale(IndicatorImageSize); }

// At the design size the glyph is drawn directly. At another scale it is drawn into a small bitmap
// and stretched from there, because the shapes are laid out in fixed pixel steps and would not
// grow with the box.
void DrawIndicatorGlyph(TCanvas& ACanvas, int AIndex, int AX, int AY, TColor AColor) {
  const int size = IndicatorGlyphSize();
  if (size == IndicatorImageSize) {
    DrawDesignIndicatorGlyph(ACanvas, AIndex, AX, AY, AColor);
    return;
  }
  // Drawn at its design size on a key colour other than the glyph's, then stretched.
  const TColor ink = nx_graphics::ColorToRGB(AColor);
  // The key must differ from the ink, or the glyph would vanish with its background. Magenta is
  // the usual key and green stands in when the ink itself is 0xFF00FF. The comparison needs the
  // colour resolved to RGB, since a system colour could stand for the same value.
  const TColor key = ink == 0xFF00FF ? 0x00FF00 : 0xFF00FF;
  nx_graphics::TBitmap glyph(IndicatorImageSize, IndicatorImageSize);
  TCanvas& c = glyph.Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = key;
  c.FillRect(TRect{0, 0, IndicatorImageSize, IndicatorImageSize});
  DrawDesignIndicatorGlyph(c, AIndex, 0, 0, ink);
  ACanvas.TransparentDraw(TRect{AX, AY, AX + size, AY + size}, glyph.Surface(),
                          TRect{0, 0, IndicatorImageSize, IndicatorImageSize}, key);
}

// ---- text

String TNVclCustomDBGrid::GetFieldDisplayText(TField* AField) { return AField->DisplayText(); }

// Keeps a failing field from stopping the paint: the message of a caught Exception is shown in the
// cell in place of the value. A missing field gives an empty text.
String TNVclCustomDBGrid::SafeFieldText(TField* AField) {
  if (!AField) return String();
  try {
    return GetFieldDisplayText(AField);
  } catch (const Exception& e) {
    return e.Message();
  }
}

bool TNVclCustomDBGrid::IsFieldRightToLeft(TField* AField, TAlignment AAlignment) const {
  (void)AField;
  (void)AAlignment;
  // Right-to-left reading of a field follows the grid's layout only.
  return UseRightToLeftAlignment();
}

TAlignment TNVclCustomDBGrid::ColumnAlignment(int ACol) { return fColumns->Items(ACol)->Alignment(); }

// ARow counts from the top of the grid with the title rows included, while ACol is a column index
// without the indicator. ARow only tells titles from data: a data text comes from the data link's
// active record, so the caller must first make the wanted row active, as PaintColumnCell does.
String TNVclCustomDBGrid::GetCellText(int ARow, int ACol) {
  if (ACol < 0 || ACol >= fColumns->Count()) return String();
  TColumn* column = fColumns->Items(ACol);
  if (ARow < fTitleOffset) return column->Title().Caption();
  TField* field = column->Field();
  return field ? SafeFieldText(field) : String();
}

void TNVclCustomDBGrid::DrawStyleCellText(TCanvas& ACanvas, TRect ATextRect, const String& AText, bool ATitleText,
                                          unsigned ATextFormat) {
  (void)ATitleText;
  // A clear brush keeps the background painted before from being covered by the text's own.
  // Afterwards the brush is left solid, whatever style it had on entry.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.DrawText(AText, ATextRect, ATextFormat);
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
}

void TNVclCustomDBGrid::DrawCellText(TCanvas& ACanvas, const TRect& ARect, int ADX, int ADY, const String& AText,
                                     TAlignment AAlignment, bool ARightToLeft, int ARightClip) {
  // Every colour is shown exactly by the canvas: the text goes straight to the cell.
  TAlignment alignment = AAlignment;
  // Left and right change places only when the grid is laid out right to left and the text itself
  // is not. A caller that passes the grid's own direction therefore keeps its alignment.
  if (UseRightToLeftAlignment() && !ARightToLeft) {
    if (alignment == taLeftJustify)
      alignment = taRightJustify;
    else if (alignment == taRightJustify)
      alignment = taLeftJustify;
  }
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.FillRect(ARect);
  // A left-aligned text starts at the margin: its width is not needed.
  int x;
  // For a cell from 0 to 100, ADX 6 and a text 30 wide, x is 61 when right-aligned (100 - 6 - 30 -
  // 3), 32 when centred (47 - 15) and 6 when left-aligned.
  switch (alignment) {
    case taRightJustify: x = ARect.Right - ADX - ACanvas.TextWidth(AText) - 3; break;
    case taCenter: x = ARect.Left + ((ARect.Right - ADX) - ARect.Left) / 2 - ACanvas.TextWidth(AText) / 2; break;
    default: x = ARect.Left + ADX; break;
  }
  TRect clip = ARect;
  // The margin is kept free on the right and nothing is written beyond ARightClip. A right-aligned
  // text wider than the cell starts left of it and loses its beginning to the clip, not its end.
  clip.Right = std::min(ARect.Right - ADX, ARightClip);
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.TextRect(clip, x, ARect.Top + ADY, AText);
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
}

void TNVclCustomDBGrid::DefaultDrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn,
                                              TGridDrawState AState) {
  (void)ADataCol;
  (void)AState;
  TCanvas* canvas = PaintCanvas();
  if (!canvas || !AColumn) return;
  const String text = SafeFieldText(AColumn->Field());
  // The height of a fixed sample with a tall and a descending letter centres the line, so the
  // baseline does not move with the content of the cell.
  const int dy = (ARect.Height() - canvas->TextHeight(u"Wg")) / 2;
  DrawCellText(*canvas, ARect, canvas->TextWidth(u" ") + 2, dy, text, AColumn->Alignment(),
               IsFieldRightToLeft(AColumn->Field(), AColumn->Alignment()), ClientWidth() - GetHorzEdgeWidth());
}

void TNVclCustomDBGrid::DefaultDrawDataCell(const TRect& ARect, TField* AField, TGridDrawState AState) {
  (void)AState;
  TCanvas* canvas = PaintCanvas();
  if (!canvas || !AField) return;
  DrawCellText(*canvas, ARect, canvas->TextWidth(u" ") + 2, 2, AField->DisplayText(), AField->Alignment(),
               IsFieldRightToLeft(AField, AField->Alignment()), ClientWidth() - GetHorzEdgeWidth());
}

void TNVclCustomDBGrid::DoDrawDataCell(const TRect& ARect, TField* AField, TGridDrawState AState) {
  if (OnDrawDataCell) OnDrawDataCell(this, ARect, AField, AState);
}

void TNVclCustomDBGrid::DrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) {
  // The default drawing comes first, so whatever the event handler paints lies on top of it.
  DrawColumnCellDefault(ARect, ADataCol, AColumn, AState);
  if (OnDrawColumnCell) OnDrawColumnCell(this, ARect, ADataCol, AColumn, AState);
}

// ---- selection and the indicator

bool TNVclCustomDBGrid::IsHighlighted(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState) {
  (void)ADataCol;
  (void)ADataRow;
  (void)AValue;
  // The bookmark is that of the data link's active record, not of ADataRow, so the answer fits the
  // painted row only while that row is the active record. A bookmarked row is highlighted whether
  // or not the grid has the focus.
  if (HasDBOption(dgMultiSelect) && fDataLink->Active() && fBookmarks->Find(fDataLink->DataSet()->GetBookmark()))
    return true;
  // The cursor cell shows only with the focus or with dgAlwaysShowSelection. While fUpdateLock is
  // above zero it is held back, except with row selection.
  return (AState & gdSelected) && (HasDBOption(dgAlwaysShowSelection) || Focused()) &&
         (fUpdateLock == 0 || HasDBOption(dgRowSelect));
}

void TNVclCustomDBGrid::DrawIndicator(const TRect& ARect, bool AStyleServicesEnabled, int ACode, TColor AColor,
                                      int AX) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  if (!AStyleServicesEnabled || !TStyleManager::IsCustomStyleActive()) {
    // Centres the glyph in the row: with a top of 20, a bottom of 37 and a glyph of 13, y is (57 -
    // 13) / 2 = 22, two pixels free above and below.
    const int y = (ARect.Top + ARect.Bottom - IndicatorGlyphSize()) / 2;
    // The glyph codes start at 33, so 33 gives index 0, the arrow, and 37 gives index 4, the arrow
    // with dot.
    DrawIndicatorGlyph(*canvas, ACode - 33, AX, y, AColor);
  }
}

TColor TNVclCustomDBGrid::GetInternalColor() {
  if (GreyIfReadOnly() && fReadOnly) return nx_graphics::cl3DLight;
  return TNVclCustomGrid::GetInternalColor();
}

void TNVclCustomDBGrid::DrawStyledCell(const TRect& ARect, TColor AColor, TGridDrawState AState, int ACol, int ARow,
                                       TNxSortState ASortState) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  // Only the exact cell is filled with the current brush; the inherited painter then gets a
  // rectangle one pixel wider on both sides. Outside the column just left of the data (ACol -1) it
  // is also one pixel higher and lower.
  canvas->FillRect(ARect);
  TRect r = ARect;
  --r.Left;
  ++r.Right;
  if (ACol != -1) {
    --r.Top;
    ++r.Bottom;
  }
  // Callers pass positions relative to the first data cell, and the inherited painter takes grid
  // positions, so the offsets taken off in DrawCellExt are added back here.
  TNVclCustomGrid::DrawStyledCell(r, AColor, AState, ACol + fIndicatorOffset, ARow + fTitleOffset, ASortState);
}

void TNVclCustomDBGrid::DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) {
  // AState is a copy, so the added flag reaches the inherited painter but not the caller's later
  // tests.
  if (HasDBOption(dgMultiSelect) && fDataLink->Active() && InternalDrawingStyle() != TGridDrawingStyle::gdsClassic)
    AState |= gdRowSelected;
  TNVclCustomGrid::DrawCellHighlight(ARect, AState, ACol + fIndicatorOffset, ARow + fTitleOffset);
}

// ---- titles

TRect TNVclCustomDBGrid::CalcTitleTextRect(TCanvas& ACanvas, const TRect& ARect, TGridDrawState AState,
                                           const String& AText, TAlignment AAlignment) {
  // Worked out in 64 bits: a rectangle may span the whole range (or be inverted); the edges
  // go back held within it.
  int64_t w = ACanvas.TextWidth(AText);
  // Room for the sort marker at the right end, scaled with the display; without a marker nothing
  // is held back.
  const int64_t reserve = (AState & gdSortMarker) ? CFxDPIScaling::Scale(13) : 0;
  const int64_t left = ARect.Left, right = ARect.Right, width = right - left;
  int64_t textLeft, textRight;
  // For a title from 0 to 100 with a text 40 wide and no marker, the text spans 3 to 43
  // left-aligned, 57 to 97 right-aligned and 30 to 70 centred. With a reserve of 13 the last two
  // become 44 to 84 and 23 to 63.
  switch (AAlignment) {
    case taRightJustify:
      textRight = right - reserve - 3;
      textLeft = std::max(textRight - w, left + 3);
      break;
    case taCenter:
      w = std::min(w, width - reserve - 6);
      textLeft = left + (width - w - reserve) / 2;
      textRight = textLeft + w;
      break;
    default:
      textLeft = left + 3;
      textRight = std::min(left + w + 3, right - reserve - 3);
      break;
  }
  TRect r = ARect;
  r.Left = nx_graphics::HeldWithinPlane(textLeft);
  r.Right = nx_graphics::HeldWithinPlane(textRight);
  return r;
}

// The width is measured with the font now on the canvas, so the title's font must be selected
// before the call, as DrawTitleCell does. An index without a column or field gives the whole
// rectangle back.
TRect TNVclCustomDBGrid::GetTitleTextRect(int AIndex, const TRect& ARect, TGridDrawState AState) {
  TCanvas* canvas = PaintCanvas();
  if (canvas && AIndex >= 0 && AIndex < FieldCount() && AIndex < fColumns->Count())
    return CalcTitleTextRect(*canvas, ARect, AState, fColumns->Items(AIndex)->Title().Caption(),
                             ColumnAlignment(AIndex));
  return ARect;
}

// Finds whose title fills a given title row: the column itself from its own depth downwards, and
// above that the nearest ancestor whose depth does not exceed the row. A column of depth 0 owns
// its title in every row. The result is null when the chain of parents ends first.
TColumn* TNVclCustomDBGrid::TitleOwnerAt(TColumn* AColumn, int ARow) {
  while (AColumn && AColumn->Depth() > ARow) AColumn = AColumn->ParentColumn();
  return AColumn;
}

TGridRect TNVclCustomDBGrid::CellToGridRect(TGridCoord ACell) {
  // Merged title cells need at least two title rows. With fewer, and for data cells or positions
  // out of range, the plain cell is the answer.
  if (fTitleOffset < 2 || ACell.Y < 0 || ACell.Y >= fTitleOffset || ACell.X < 0)
    return TNVclCustomGrid::CellToGridRect(ACell);
  // The indicator cells beside the titles count as one block over all title rows.
  if (ACell.X < fIndicatorOffset) return TGridRect(0, 0, fIndicatorOffset - 1, fTitleOffset - 1);
  const int index = ACell.X - fIndicatorOffset;
  if (index >= fColumns->Count()) return TNVclCustomGrid::CellToGridRect(ACell);
  // The cells under the title that CalcTitleCellRect paints: from the owner's column (or the
  // first scrolling one) over the following columns of the same owner, and down through the
  // rows below a column's own depth.
  TColumn* column = fColumns->Items(index);
  TColumn* master = TitleOwnerAt(column, ACell.Y);
  if (!master) return TNVclCustomGrid::CellToGridRect(ACell);
  // CalcTitleCellRect starts its span by the same calculation. The two must change together, or
  // the cells reported here would no longer match the area painted there.
  const int firstShown = fColumns->Count() - (ColCount() - FixedCols());
  const int masterRaw = master->Index() + fIndicatorOffset;
  const bool scrolled = masterRaw < firstShown;
  const int left = scrolled ? firstShown : masterRaw;
  const int top = scrolled ? std::min(ACell.Y, column->Depth()) : master->Depth();
  TGridRect r(left, top, left, top);
  // With an indicator offset of 1 and columns 2 to 4 under the same owner, column 2, a question
  // about grid column 4 starts at index 3. If the owner is not scrolled off, left is 3 and the
  // loop moves the right end to 4 and then 5.
  for (int i = index; i < fColumns->Count() && TitleOwnerAt(fColumns->Items(i), ACell.Y) == master; ++i)
    r.Right = std::max(r.Right, i + fIndicatorOffset);
  // A column that ends above the last title row fills the rows below it: with three title rows and
  // a depth of 1, rows 1 and 2 belong together.
  if (ACell.Y >= column->Depth() && column->Depth() < fTitleOffset - 1) r.Bottom = fTitleOffset - 1;
  return r;
}

// Gives the pixel area of a merged title and, through AMasterColumn, the column whose title it
// shows. Without such a column the plain cell rectangle is returned and AMasterColumn is null,
// which the caller has to test.
TRect TNVclCustomDBGrid::CalcTitleCellRect(TColumn* AColumn, int ARow, TColumn*& AMasterColumn) {
  auto ancestorAt = [ARow](TColumn* AOf) { return TitleOwnerAt(AOf, ARow); };
  AMasterColumn = ancestorAt(AColumn);
  TRect r = CellRect(AColumn->Index() + fIndicatorOffset, ARow);
  if (!AMasterColumn) return r;
  const int firstShown = fColumns->Count() - (ColCount() - FixedCols());
  const int masterRaw = AMasterColumn->Index() + fIndicatorOffset;
  if (masterRaw < firstShown)
    r = CellRect(firstShown, std::min(ARow, AColumn->Depth()));
  else
    r = CellRect(masterRaw, AMasterColumn->Depth());
  // The title spans the following columns of the same master.
  const bool leftward = UseRightToLeftAlignment() && !CanvasMirrored();
  // Walks on from AColumn until the owner changes or a cell falls outside the view. In a
  // right-to-left grid without a mirroring canvas the following columns lie to the left, so the
  // left edge moves instead of the right one.
  for (int i = AColumn->Index(); i < fColumns->Count() && ancestorAt(fColumns->Items(i)) == AMasterColumn; ++i) {
    const TRect cell = CellRect(i + fIndicatorOffset, ARow);
    if (leftward) {
      if (cell.Left >= ClientWidth()) break;
      r.Left = cell.Left;
    } else {
      if (cell.Right == 0) break;
      r.Right = std::max(r.Right, cell.Right);
    }
  }
  TGridDrawInfo d;
  CalcFixedParts(d);
  if (ARow >= AColumn->Depth() && AColumn->Depth() < fTitleOffset - 1)
    r.Bottom = d.Vert.FixedBoundary - d.Vert.EffectiveLineWidth;
  // Taken off in both cases, so a title stretched down ends at the same distance from its line as
  // an ordinary one. With a fixed boundary of 60 and a line of 1, the bottom goes to 59 above and
  // to 58 here.
  r.Bottom -= d.Vert.EffectiveLineWidth;
  return r;
}

// Needs a paint canvas, which DrawCellExt has checked before. The area painted can be larger than
// ACellRect, since every cell under a shared title paints the whole title.
void TNVclCustomDBGrid::DrawTitleCell(int ACol, int ARow, TColumn* AColumn, const TRect& ACellRect,
                                       TGridDrawState& AState) {
  TCanvas& canvas = *PaintCanvas();
  TColumn* master = nullptr;
  TRect titleRect = CalcTitleCellRect(AColumn, ARow, master);
  if (ARow > 0 || !master) canvas.FillRect(ACellRect);
  if (!master) return;
  // Selected before any text is measured, because GetTitleTextRect and the space width below
  // depend on it.
  canvas.Font = master->Title().Font();
  canvas.Brush.Color = master->Title().Color();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  const bool lines = HasDBOption(dgRowLines) && HasDBOption(dgColLines);
  // Makes room for the raised frame; the same pixel is given back on each side before the frame is
  // drawn.
  if (lines) {
    ++titleRect.Left;
    ++titleRect.Top;
    --titleRect.Right;
    --titleRect.Bottom;
  }
  // An object column's title keeps the button that shows or hides its child columns at its
  // right: the arrow points right while they are hidden. The mirroring canvas of a
  // right-to-left grid turns button and arrow round.
  const int buttonWidth = nx_widgets::ScrollBarSize();
  // A title no wider than the button goes without it. Otherwise the title rectangle is shortened
  // first, so the caption is laid out beside the button and not beneath it.
  if (master->Expandable() && titleRect.Width() > buttonWidth) {
    titleRect.Right -= buttonWidth;
    const TRect button{titleRect.Right, titleRect.Top, titleRect.Right + buttonWidth, titleRect.Bottom};
    // The ring the clipped button leaves is the title's.
    canvas.FillRect(button);
    canvas.SaveClip();
    canvas.IntersectClipRect(TRect{button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 1});
    nx_graphics::DrawFrameControl(
        canvas, button, nx_graphics::DFC_SCROLL,
        (master->Expanded() ? nx_graphics::DFCS_SCROLLLEFT : nx_graphics::DFCS_SCROLLRIGHT) | nx_graphics::DFCS_FLAT);
    canvas.RestoreClip();
  }
  DrawStyledCell(titleRect, FixedColor(), AState, ACol, ARow - fTitleOffset, sstNxNone);
  // A pressed title moves its caption one pixel right and down; only the branch without style
  // services uses this.
  const int offset = (AState & gdPressed) ? 1 : 0;
  // An object's title over its children's columns shows the object's caption.
  const int owner = master->Index();
  const TRect textRect = GetTitleTextRect(owner, titleRect, AState);
  if (StyleServices().Enabled()) {
    TColor fontColor = GetTitleFontColor(AColumn);
    // Only "no colour" (and the like above the RGB range) turns black; system colours are
    // negative and stay.
    if (fontColor > 0xFFFFFF) fontColor = nx_graphics::clBlack;
    canvas.Font.Color = fontColor;
    canvas.Brush.Color = GetTitleBackColor(AColumn);
    // The title rectangle stops a line and, with both lines, a pixel short of the cell's
    // edges: the fill reaches them.
    TRect back = titleRect;
    --back.Left;
    ++back.Right;
    back.Bottom += 2;
    canvas.FillRect(back);
    // Captions too long for the text rectangle end in an ellipsis, and an ampersand is shown as it
    // is. Left alignment needs no flag of its own.
    unsigned format = nx_graphics::DT_END_ELLIPSIS | nx_graphics::DT_SINGLELINE | nx_graphics::DT_VCENTER |
                      nx_graphics::DT_NOPREFIX;
    const TAlignment a = ColumnAlignment(owner);
    if (a == taRightJustify)
      format |= nx_graphics::DT_RIGHT;
    else if (a == taCenter)
      format |= nx_graphics::DT_CENTER;
    DrawStyleCellText(canvas, textRect, GetCellText(ARow, owner), true, format);
  } else {
    DrawCellText(canvas, textRect, offset + canvas.TextWidth(u" "), offset, master->Title().Caption(),
                 master->Title().Alignment(), UseRightToLeftAlignment(), ClientWidth() - GetHorzEdgeWidth());
  }
  if (lines && InternalDrawingStyle() == TGridDrawingStyle::gdsClassic && !(AState & gdPressed)) {
    --titleRect.Left;
    --titleRect.Top;
    ++titleRect.Right;
    ++titleRect.Bottom;
    if (!TStyleManager::IsCustomStyleActive()) DrawRaisedEdges(canvas, titleRect);
  }
  // AState is the caller's variable. With gdFixed cleared, DrawCellExt does not draw a second
  // raised frame around the single cell, which would cut through a title spanning several cells.
  AState &= ~TGridDrawState(gdFixed);
}

// ---- the cell painter

void TNVclCustomDBGrid::DrawCellExt(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, bool AFlag) {
  (void)AFlag;
  TCanvas* canvasPtr = PaintCanvas();
  if (!canvasPtr) return;
  TCanvas& canvas = *canvasPtr;
  const bool custom = TStyleManager::IsCustomStyleActive();
  // While the grid is loading, neither columns nor data link are consulted; the cell gets just its
  // background.
  if (IsLoading()) {
    canvas.Brush.Color = custom ? StyleServices().GetStyleColor(scGrid) : Color();
    canvas.FillRect(ARect);
    return;
  }
  const int rawRow = ARow;
  // From here on rows and columns count from the first data cell: with both offsets 1, grid cell
  // (3, 2) becomes column 2 and record 1. Titles have a negative row and the indicator a negative
  // column. The grid row is kept in rawRow for the calls that need it.
  ARow -= fTitleOffset;
  ACol -= fIndicatorOffset;
  TRect r = ARect;
  auto fixedWithLines = [&] {
    return (AState & gdFixed) && HasDBOption(dgRowLines) && HasDBOption(dgColLines);
  };
  if (fixedWithLines() && !custom) {
    ++r.Left;
    ++r.Top;
    --r.Right;
    --r.Bottom;
  }
  TColor fontColor = canvas.Font.Color;

  if ((AState & gdFixed) && ACol < 0) {
    if (!custom) {
      canvas.Brush.Color = FixedColor();
      canvas.Brush.Style = TBrushStyle::bsSolid;
      TRect fill = r;
      // Only the copy is widened, so the glyph below is still placed by the true cell edge.
      if (ARow >= 0) ++fill.Right;
      DrawStyledCell(fill, FixedColor(), AState, ACol, ARow, sstNxNone);
    } else {
      // The highlight test sets the row's colours; the glyph takes its font colour.
      (void)IsHighlighted(ACol, ARow, String(), AState);
      fontColor = canvas.Font.Color;
      if (!Enabled()) canvas.Font.Color = nx_graphics::clGrayText;
      DrawStyledCell(r, canvas.Brush.Color, AState, ACol, ARow, sstNxNone);
    }
    if (ARow >= 0 && fDataLink->Active()) {
      TDataSet* ds = fDataLink->DataSet();
      const bool current = ARow == fDataLink->ActiveRecord();
      // What the plain grid shows: the record state on the current row, the selection marks
      // with multi-select. Descendants decide through GetIndicatorKind.
      int kind = -1;
      bool selected = false;
      // The bookmark can be read only for the active record, so the row is made active for the
      // test and the former record is set again. Rows below the last record have no bookmark and
      // are skipped.
      if (HasDBOption(dgMultiSelect) && ARow < fDataLink->RecordCount()) {
        const int old = fDataLink->ActiveRecord();
        fDataLink->SetActiveRecord(ARow);
        selected = fBookmarks->Find(ds->GetBookmark());
        fDataLink->SetActiveRecord(old);
      }
      if (current) {
        // Editing and inserting take precedence over a selection mark: a selected current row
        // shows its combined mark only while browsing.
        kind = ds->State() == dsEdit ? ikEdit : ds->State() == dsInsert ? ikInsert : ikBrowse;
        if (selected && kind == ikBrowse) kind = ikSelectedCurrent;
      } else if (selected) {
        kind = ikSelected;
      }
      GetIndicatorKind(rawRow, r, kind);
      const bool isSelected = kind >= ikSelected;
      // A kind of -1 draws nothing. Rows other than the current one show a glyph only from
      // ikSelected upwards, so the order of the kinds matters: selection marks must come last.
      if (kind >= 0 && (current || isSelected)) {
        const int code = IndicatorCode(kind);
        int x = r.Right - IndicatorGlyphSize();
        if (UseRightToLeftAlignment()) ++x;
        DrawIndicator(r, StyleServices().Enabled(), code, fontColor, x);
      }
      DrawIndicatorLines(r, StyleServices().Enabled());
      // Painting also records in which grid row the current record was last drawn.
      if (current) fSelRow = rawRow;
    }
  } else {
    // A column that is not showing (hidden, or under a collapsed parent) is left alone.
    if (ACol >= 0 && ACol < fColumns->Count() && !fColumns->Items(ACol)->Showing()) return;
    PaintColumnCell(ACol, ARow, rawRow, r, AState);
  }

  if (fixedWithLines() && InternalDrawingStyle() == TGridDrawingStyle::gdsClassic && !(AState & gdPressed)) {
    --r.Left;
    --r.Top;
    ++r.Right;
    ++r.Bottom;
    if (!custom) DrawRaisedEdges(canvas, r);
  }
}

// Paints a title or data cell. AState is passed by reference so that DrawTitleCell can clear
// gdFixed for DrawCellExt.
void TNVclCustomDBGrid::PaintColumnCell(int ACol, int ARow, int ARawRow, const TRect& ARect, TGridDrawState& AState) {
  TCanvas& canvas = *PaintCanvas();
  const bool custom = TStyleManager::IsCustomStyleActive();
  const TRect& r = ARect;
  const int rawRow = ARawRow;
  if (ACol < 0 || ACol >= fColumns->Count()) {
    canvas.FillRect(r);
    return;
  }
  TColumn* column = fColumns->Items(ACol);
  // Fixed cells keep the font and brush already on the canvas; titles choose their own later.
  if (!(AState & gdFixed)) {
    canvas.Font = column->Font();
    canvas.Brush.Color = column->Color();
    if (custom) {
      TColor c;
      // The column's own font colour stays when the style has no text colour for a normal cell.
      if (StyleServices().GetElementColor(StyleServices().GetElementDetails(tgCellNormal), ecTextColor, c) &&
          c != nx_graphics::clNone)
        canvas.Font.Color = c;
      canvas.Brush.Color = StyleServices().GetStyleColor(scGrid);
    }
  }
  canvas.Brush.Style = TBrushStyle::bsSolid;
  if (ARow < 0) {
    DrawTitleCell(ACol, rawRow, column, r, AState);
  } else if (!fDataLink->Active()) {
    canvas.FillRect(r);
  } else {
    const int oldActive = fDataLink->ActiveRecord();
    try {
      // Field values and bookmarks are read from the active record, so the painted row is made
      // active for the whole drawing, event handlers included. The former record is set again both
      // at the normal end and before an exception is passed on.
      fDataLink->SetActiveRecord(ARow);
      const String value = column->Field() ? GetCellText(rawRow, ACol) : String();
      if (IsHighlighted(ACol, ARow, value, AState) && fDefaultDrawingDB) DrawCellHighlight(r, AState, ACol, ARow);
      // Comes after the highlight, so a disabled grid shows grey text on highlighted cells too.
      if (!Enabled()) canvas.Font.Color = nx_graphics::clGrayText;
      if (fDefaultDrawingDB && ColumnCellPaintedOver(column)) {
        // Painted over below: only the canvas state the text would leave behind.
        if (canvas.Brush.Style != TBrushStyle::bsClear) canvas.Brush.Style = TBrushStyle::bsSolid;
      } else if (fDefaultDrawingDB) {
        // A clear brush is the sign that the highlight has painted its own background.
        // DrawCellText would fill over it, so the text is placed here by the same margins and
        // alignment sums, without the fill.
        if (canvas.Brush.Style == TBrushStyle::bsClear) {
          // The highlight is painted: the text goes over it.
          const TColor keep = canvas.Brush.Color;
          TRect clip = r;
          clip.Right = std::min(r.Right - (canvas.TextWidth(u" ") + 2), ClientWidth() - GetHorzEdgeWidth());
          const int w = canvas.TextWidth(value);
          const int dx = canvas.TextWidth(u" ") + 2;
          const TAlignment a = column->Alignment();
          const int x = a == taRightJustify ? r.Right - dx - w - 3
                        : a == taCenter     ? r.Left + ((r.Right - dx) - r.Left) / 2 - w / 2
                                            : r.Left + dx;
          canvas.TextRect(clip, x, r.Top + 2, value);
          canvas.Brush.Color = keep;
        } else {
          DrawCellText(canvas, r, canvas.TextWidth(u" ") + 2, 2, value, column->Alignment(),
                       IsFieldRightToLeft(column->Field(), column->Alignment()), ClientWidth() - GetHorzEdgeWidth());
        }
      }
      // These calls are made even with default drawing off, when the handlers supply the content.
      // OnDrawDataCell is reached only while the columns are the default ones, and before the
      // column drawing.
      if (fColumns->State() == TDBGridColumnsState::csDefault) DoDrawDataCell(r, column->Field(), AState);
      DrawColumnCell(r, ACol, column, AState);
    } catch (...) {
      fDataLink->SetActiveRecord(oldActive);
      throw;
    }
    fDataLink->SetActiveRecord(oldActive);
    // The highlight may leave the brush clear, and the next cell's fill needs it solid.
    canvas.Brush.Style = TBrushStyle::bsSolid;
  }
  // The frame belongs to the grid while it is its form's active control, also while another
  // window is the active one (the selection is then shown with dgAlwaysShowSelection).
  const TCustomForm* form = GetParentForm(this);
  if (fDefaultDrawingDB && (AState & gdSelected) && (HasDBOption(dgAlwaysShowSelection) || Focused()) &&
      !Designing() && !HasDBOption(dgRowSelect) && fUpdateLock == 0 && form && form->ActiveControl() == this &&
      !custom && ARow >= 0) {
    TRect focus = r;
    // In the themed style the frame is drawn one pixel inside the cell.
    if (DrawingStyle() == TGridDrawingStyle::gdsThemed) {
      ++focus.Left;
      ++focus.Top;
      --focus.Right;
      --focus.Bottom;
    }
    canvas.DrawFocusRect(focus);
  }
}

}  // namespace nx_nvcl
