/*
 * Lays out and draws the parts of controls in the plainest way, as the base style, and builds the
 * small records that describe each part. A caller fills a record, often with one of the Make
 * functions, and hands it with a canvas to the method for that kind of control. In this base the
 * Is...Defined methods answer false and many drawing methods leave the canvas alone, while client
 * rectangles, text, menu items and a few glyphs have simple working forms. The text methods all
 * end in DrawStyleText, and the window hit test builds on the client, title and button rectangles.
 * The style owns its colours, fonts and other parts: the constructor makes them and
 * AfterConstruction gives colours and fonts their defaults.
 */
#include "nx/styles/uVclStyles.Drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/FrameControls.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// A glyph at its natural size at the corner of ARect, held within the engine's coordinates.
void DrawGlyphAt(TCanvas& ACanvas, const TseBitmap& AGlyph, const TRect& ARect) {
  // Only the left and top edges matter here: the glyph is neither stretched to ARect nor cut at
  // its right and bottom edges.
  const TRect r = SeCoordinates(ARect);
  AGlyph.Draw(ACanvas, r.Left, r.Top);
}

// Rounds to the nearest whole number, halves to the even one.
int RoundEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// The check mark of a menu item in R, in AColor, scaled by AScale.
void DrawCheckMark(TCanvas& ACanvas, const TRect& R, TColor AColor, double AScale) {
  // The caller's pen is kept and put back at the end, because a canvas holds its pen between calls
  // and the mark needs one of its own.
  const TPen saved = ACanvas.Pen;
  // The whole pen is replaced, not just its colour, so a wide, dashed or inverting pen left by the
  // caller has no effect on the mark.
  ACanvas.Pen = TPen{ColorToRGB(AColor), 1, TPenStyle::psSolid, TPenMode::pmCopy};
  // At scale 1, h is 5, b is 2 and n is 2. At scale 1.5 they are 15 / 2 = 7, 3 and 4, since 1.5
  // rounds to the even 2.
  const int h = RoundEven(10 * AScale) / 2;
  const int b = RoundEven(2 * AScale);
  const int n = 2 * RoundEven(AScale);
  // In a 16 x 16 rectangle at (0, 0) and scale 1 this gives x0 = 8 + 1 - 5 = 4 and y = 9. The
  // first stroke then runs from (4, 9) down to (7, 12) and up to (14, 5).
  const int x0 = R.Left + R.Width() / 2 + b / 2 - h;
  int y = R.Top + R.Height() / 2 + b / 2;
  // Each pass draws the mark, moves one row up and draws it again slightly shorter at both ends.
  // The passes overlap, so the number of passes sets how thick the mark becomes.
  for (int i = 0; i < n; ++i) {
    ACanvas.MoveTo(x0, y);
    ACanvas.LineTo(x0 + h - b, y + h - b);
    ACanvas.LineTo(x0 + 2 * h, y - 2 * b);
    --y;
    ACanvas.MoveTo(x0 + 1, y + 1);
    ACanvas.LineTo(x0 + h - b, y + h - b);
    ACanvas.LineTo(x0 + 2 * h - 1, y - 2 * b + 1);
  }
  ACanvas.Pen = saved;
}

// A right-pointing arrow of size ASize whose back edge stands at AAt (its middle row).
void DrawArrowRight(TCanvas& ACanvas, TPoint AAt, int ASize) {
  // One upright line for each column, each shorter than the one before by a row at both ends. For
  // ASize 3 the first line runs from Y - 3 to Y + 4 and the last, the tip, from Y to Y + 1. The
  // canvas's current pen is used, so the caller sets the colour first.
  for (int i = 0; i <= ASize; ++i) {
    ACanvas.MoveTo(AAt.X + i, AAt.Y - (ASize - i));
    ACanvas.LineTo(AAt.X + i, AAt.Y + (ASize - i) + 1);
  }
}

}  // namespace

// ---- record builders

TSeTextInfo MakeTextInfo(const TRect& ARect, const String& AText, unsigned AFlags) {
  // Turns DrawText style flags into the engine's own alignment and style bits. DrawStyleText later
  // makes the way back, but it places the text itself and does not hand the alignment flags on as
  // they came.
  TSeTextInfo info;
  info.Rect = ARect;
  info.Text = AText;
  // Left is what remains when neither DT_CENTER nor DT_RIGHT is set, because DT_LEFT is 0 and
  // cannot be tested for. With both bits set, centre wins.
  auto pick = [AFlags](TSeTextAlign2 ACenter, TSeTextAlign2 ARight, TSeTextAlign2 ALeft) {
    return (AFlags & DT_CENTER) ? ACenter : (AFlags & DT_RIGHT) ? ARight : ALeft;
  };
  // The same holds for the vertical place: DT_TOP is 0, so top is the last case, and DT_VCENTER
  // wins over DT_BOTTOM. DT_CENTER with DT_VCENTER gives ktxaMiddleCenter.
  if (AFlags & DT_VCENTER)
    info.Align = pick(ktxaMiddleCenter, ktxaMiddleRight, ktxaMiddleLeft);
  else if (AFlags & DT_BOTTOM)
    info.Align = pick(ktxaBottomCenter, ktxaBottomRight, ktxaBottomLeft);
  else
    info.Align = pick(ktxaTopCenter, ktxaTopRight, ktxaTopLeft);
  // Flags that are not in this table, apart from the alignment bits above, are dropped. A new text
  // style needs a row here and one in the matching table of DrawStyleText, or it gets lost on the
  // way.
  const std::pair<unsigned, TSeTextStyle> styles[] = {
      {DT_RTLREADING, ktxsRTLReading},     {DT_NOPREFIX, ktxsNoPrefix},        {DT_SINGLELINE, ktxsSingleLine},
      {DT_WORDBREAK, ktxsWordBreak},       {DT_END_ELLIPSIS, ktxsEndEllipsis}, {DT_EXPANDTABS, ktxsExpandTabs},
      {DT_WORD_ELLIPSIS, ktxsWordEllipsis}};
  for (const auto& [flag, style] : styles)
    if (AFlags & flag) info.Style |= TextStyle(style);
  // The flags carry no direction, so a caller that wants vertical text changes Orientation in the
  // record it gets back.
  info.Orientation = ktxoHorizontal;
  return info;
}

TSeWindowInfo MakeWindowInfo(const TRect& ARect, TSeWindowDrawStates AState, const TRect& AClipRect,
                             TSeWindowButtons AButtons, const String& ATitle, bool ADisableNCArea) {
  // The values follow the record's order, which is not that of the parameters: the buttons come
  // before the clip rectangle.
  return TSeWindowInfo{ARect, AState, AButtons, AClipRect, ATitle, ADisableNCArea};
}
TSeWindowButtonInfo MakeWindowButtonInfo(const TRect& ARect, TSeWindowButtonClass AButton,
                                         TSeWindowButtonDrawState ADrawState, TseBitmap* AIcon) {
  return TSeWindowButtonInfo{ARect, AButton, ADrawState, AIcon};
}
TSeWindowGripperInfo MakeWindowGripperInfo(const TRect& ARect, bool ASizeable) {
  return TSeWindowGripperInfo{ARect, ASizeable};
}
TSeButtonInfo MakeButtonInfo(const TRect& ARect, TSeButtonDrawState ADrawState) {
  return TSeButtonInfo{ARect, ADrawState};
}
TSeCheckInfo MakeCheckInfo(const TRect& ARect, TSeCheckDrawState ADrawState) { return TSeCheckInfo{ARect, ADrawState}; }
TSeEditInfo MakeEditInfo(const TRect& ARect, TSeEditDrawState ADrawState) { return TSeEditInfo{ARect, ADrawState}; }
TSeEditButtonInfo MakeEditButtonInfo(const TRect& ARect, TSeEditButtonDrawState ADrawState,
                                     TSeEditButtonClass AButtonClass) {
  return TSeEditButtonInfo{ARect, ADrawState, AButtonClass};
}
TSeScrollButtonInfo MakeScrollButtonInfo(const TRect& ARect, TSeScrollButtonDrawState ADrawState,
                                         TSeScrollButtonClass AButton) {
  // The button comes before the draw state in the record, the reverse of the parameters; the
  // scroll area below is built the same way.
  return TSeScrollButtonInfo{ARect, AButton, ADrawState};
}
TSeScrollAreaInfo MakeScrollAreaInfo(const TRect& ARect, TSeScrollAreaDrawState ADrawState, TSeScrollAreaClass AArea) {
  return TSeScrollAreaInfo{ARect, AArea, ADrawState};
}
TSeProgressInfo MakeProgressInfo(const TRect& ARect, TSeProgressPart APart, TSeProgressDrawState ADrawState) {
  return TSeProgressInfo{ARect, APart, ADrawState};
}
TSeTrackBarInfo MakeTrackBarInfo(const TRect& ARect, TSeTrackBarClass ABar, TSeTrackBarDrawState ADrawState) {
  return TSeTrackBarInfo{ARect, ABar, ADrawState};
}
TSeTrackThumbInfo MakeTrackThumbInfo(const TRect& ARect, TSeTrackThumbClass AThumb, TSeTrackThumbDrawState ADrawState) {
  return TSeTrackThumbInfo{ARect, AThumb, ADrawState};
}
TSeGroupInfo MakeGroupInfo(const TRect& ARect, const TRect& AEraseRect, TSeGroupDrawState ADrawState) {
  return TSeGroupInfo{ARect, AEraseRect, ADrawState};
}
TSeTabInfo MakeTabInfo(const TRect& ARect) { return TSeTabInfo{ARect}; }
TSeTabItemInfo MakeTabItemInfo(const TRect& ARect, TSeTabItemClass AItem, TSeTabItemDrawState ADrawState) {
  return TSeTabItemInfo{ARect, AItem, ADrawState};
}
TSeHeaderInfo MakeHeaderInfo(const TRect& ARect) { return TSeHeaderInfo{ARect}; }
TSeHeaderSectionInfo MakeHeaderSectionInfo(const TRect& ARect, TSeSectionState AState, TSeSectionDrawState ADrawState) {
  return TSeHeaderSectionInfo{ARect, AState, ADrawState};
}
TSeStatusInfo MakeStatusInfo(const TRect& ARect) { return TSeStatusInfo{ARect}; }
TSeStatusPanelInfo MakeStatusPanelInfo(const TRect& ARect, TSeStatusPanelClass APanel) {
  return TSeStatusPanelInfo{ARect, APanel};
}
TSeMenuInfo MakeMenuInfo(const TRect& ARect) { return TSeMenuInfo{ARect}; }
TSeMenuItemInfo MakeMenuItemInfo(const TRect& ARect, TSeMenuItemClass AItem, TSeMenuItemDrawState ADrawState) {
  return TSeMenuItemInfo{ARect, AItem, ADrawState};
}
TSeMenuGlyphInfo MakeMenuGlyphInfo(const TRect& ARect, TseBitmap* AGlyph, TSeGlyphAlign AAlign, TSeMenuGlyph AKind) {
  return TSeMenuGlyphInfo{ARect, AGlyph, AAlign, AKind};
}
TSeDockInfo MakeDockInfo(const TRect& ARect) { return TSeDockInfo{ARect}; }
TSeToolInfo MakeToolInfo(const TRect& ARect) { return TSeToolInfo{ARect}; }
TSeToolItemInfo MakeToolItemInfo(const TRect& ARect, TSeToolItemClass AItem, TSeToolItemDrawState ADrawState) {
  return TSeToolItemInfo{ARect, AItem, ADrawState};
}

// ---- TSeCustomStyle

TSeCustomStyle::TSeCustomStyle() : fName(u"Default theme") {
  // Each part is given a pointer back to this style. No colour or font default is set here: that
  // waits for AfterConstruction, so a style whose AfterConstruction has not run holds only what
  // the parts' own constructors put in them.
  fColors = std::make_unique<TSeStyleColors>(this);
  fSysColors = std::make_unique<TSeStyleSysColors>(this);
  fFonts = std::make_unique<TSeStyleFonts>(this);
  fMetrics = std::make_unique<TSeStyleMetrics>(this);
  fDrawing = std::make_unique<TSeStyleDrawing>(this);
  fOptions = std::make_unique<TSeStyleOptions>(this);
}

TSeCustomStyle::~TSeCustomStyle() {
  // The parts go in the order written here, whatever the order of the fields. Each was given a
  // pointer to this style, and as they are freed in the destructor's body, the style's fields
  // still exist while a part goes. Colours go last, so they outlive the other parts.
  fOptions.reset();
  fMetrics.reset();
  fDrawing.reset();
  fFonts.reset();
  fSysColors.reset();
  fColors.reset();
}

// The second half of making a style. ResetStyle reaches through fColors and fFonts, so it can run
// only after the constructor has made them.
void TSeCustomStyle::AfterConstruction() { ResetStyle(); }

void TSeCustomStyle::Assign(const TSeCustomStyle& ASource) {
  // Assigning a style to itself ends here, so no part is asked to copy from itself.
  if (&ASource == this) return;
  fName = ASource.fName;
  // The parts are copied by value into the ones this style already owns, and no pointer changes
  // hands. The metrics and the drawing part are not copied and stay this style's own.
  fColors->Assign(*ASource.fColors);
  fSysColors->Assign(*ASource.fSysColors);
  fFonts->Assign(*ASource.fFonts);
  fOptions->Assign(*ASource.fOptions);
}

void TSeCustomStyle::ResetColors() {
  // Only the entries named below are set. A colour that is not listed keeps the value it had, so
  // this is not a full clearing when it is called on a style that has been changed.
  TSeStyleColors& c = *fColors;
  c.SetColor(ktcWindow, clSilver);
  for (TSeStyleColor e : {ktcButton, ktcButtonHot, ktcButtonPressed, ktcButtonFocused, ktcButtonDisabled})
    c.SetColor(e, clBtnFace);
  for (TSeStyleColor e : {ktcListBox, ktcTreeView, ktcGrid}) c.SetColor(e, clWindow);
  c.SetColor(ktcPanel, clBtnFace);
  c.SetColor(ktcPanelDisabled, clBtnFace);
  c.SetColor(ktcEdit, clWindow);
  c.SetColor(ktcEditDisabled, clBtnFace);
  c.SetColor(ktcHintGradientBase, clInfoBk);
  c.SetColor(ktcBorder, clWindowFrame);
  c.SetColor(ktcCategoryButtons, clBtnFace);
  // A colour value holds blue in its third byte and red in its lowest, so this one is red 160,
  // green 160 and blue 164. It is fixed, unlike clBtnFace or clWindow, which name system colours.
  c.SetColor(ktcCategoryPanelGroup, 0xA4A0A0);
  c.SetColor(ktcComboBox, clWindow);
  c.SetColor(ktcComboBoxDisabled, clWindow);
  c.SetColor(ktcGenericGradientBase, 0xF0F0F0);
  c.SetColor(ktcGenericGradientEnd, clSilver);
  c.SetColor(ktcListBoxDisabled, clWindow);
  c.SetColor(ktcListView, clWindow);
}

void TSeCustomStyle::ResetFonts() {
  struct TRow {
    // The list only refers to its elements. They live as long as the table below because the table
    // is initialised directly in braces; a row copied to somewhere that outlives the table would
    // point at nothing.
    std::initializer_list<TSeStyleFont> Fonts;
    unsigned Style;
    TColor Color;
  };
  // One row for each group of fonts that share style and colour. A font without a row is left as
  // it is, so a new font index needs an entry here to get a default.
  const TRow rows[] = {
      {{ktfCaptionTextNormal}, fsBold, clWhite},
      {{ktfCaptionTextInactive}, fsBold, clSilver},
      {{ktfSmCaptionTextNormal}, fsBold, clWhite},
      {{ktfSmCaptionTextInactive}, fsBold, clSilver},
      {{ktfButtonTextNormal, ktfButtonTextPressed, ktfButtonTextHot, ktfButtonTextFocused}, 0, clBlack},
      {{ktfButtonTextDisabled}, 0, clBtnShadow},
      {{ktfCheckBoxTextNormal, ktfCheckBoxTextPressed, ktfCheckBoxTextHot, ktfCheckBoxTextFocused,
        ktfCheckBoxTextDisabled, ktfRadioButtonTextNormal, ktfRadioButtonTextPressed, ktfRadioButtonTextHot,
        ktfRadioButtonTextFocused, ktfRadioButtonTextDisabled, ktfGroupBoxTextNormal},
       0,
       clBlack},
      {{ktfGroupBoxTextDisabled}, 0, clBtnShadow},
      {{ktfWindowTextNormal}, 0, clBlack},
      {{ktfWindowTextDisabled}, 0, clBtnShadow},
      {{ktfStaticTextNormal, ktfStaticTextHot, ktfStaticTextFocused, ktfStaticTextDisabled}, 0, clBlack},
      {{ktfEditBoxTextNormal, ktfEditBoxTextFocused, ktfEditBoxTextHot}, 0, clBlack},
      {{ktfEditBoxTextSelected}, 0, clWhite},
      {{ktfEditBoxTextDisabled, ktfMenuItemTextDisabled, ktfToolItemTextDisabled, ktfPopupMenuItemTextDisabled},
       0,
       clBtnShadow},
      {{ktfHeaderSectionTextHot}, 0, clBlack},
  };
  // Face and size are the same for the whole table, Tahoma at 8; only style and colour come from
  // the row.
  for (const TRow& row : rows)
    for (TSeStyleFont f : row.Fonts) SetFontParts(fFonts->GetFont(f), u"Tahoma", 8, row.Style, row.Color);
}

void TSeCustomStyle::AssignObjectFont(TFont& AFont, TSeStyleFont AFontIndex, const String& AObject) {
  // AObject is not looked at: the base style has one font for each index, whatever object asks.
  AFont.Assign(fFonts->GetFont(AFontIndex));
}

// The base style has no stored form. These four answer false without touching the stream or the
// file, so the style stays as it was.
bool TSeCustomStyle::LoadFromStream(TStream&) { return false; }
bool TSeCustomStyle::SaveToStream(TStream&) { return false; }
bool TSeCustomStyle::LoadFromFile(const String&) { return false; }
bool TSeCustomStyle::SaveToFile(const String&) { return false; }

void TSeCustomStyle::ResetStyle() {
  // Colours and fonts only; the system colours, metrics and options are not reset.
  // AfterConstruction runs this, and calling it again brings the listed defaults back.
  ResetColors();
  ResetFonts();
}

void TSeCustomStyle::DrawStyleText(TCanvas& Canvas, const TSeTextInfo& AText, int ADPI) {
  // Places the text itself: DrawText is first asked for the size, the measured block is moved to
  // its place in the rectangle and then drawn there. The text takes the canvas's current font, so
  // callers set that first. ADPI is not used, which is why the per-kind text methods can pass 0.
  unsigned flags = 0;
  TSeTextAlign2 align = AText.Align;
  // Text read from right to left starts at the right edge, so the three left alignments become
  // their right counterparts. Centred and right alignments stay as given.
  if (AText.Style & TextStyle(ktxsRTLReading)) {
    flags = DT_RTLREADING;
    if (align == ktxaTopLeft)
      align = ktxaTopRight;
    else if (align == ktxaMiddleLeft)
      align = ktxaMiddleRight;
    else if (align == ktxaBottomLeft)
      align = ktxaBottomRight;
  }
  // DT_CENTER centres each line of a text within the measured block, and only ktxaMiddleCenter
  // asks for it. For the other centred alignments just the block as a whole is moved. DT_RIGHT,
  // DT_VCENTER and DT_BOTTOM are never passed on, since the offsets below do their work.
  if (align == ktxaMiddleCenter) flags |= DT_CENTER;
  const std::pair<TSeTextStyle, unsigned> styles[] = {
      {ktxsNoPrefix, DT_NOPREFIX},        {ktxsWordBreak, DT_WORDBREAK},   {ktxsSingleLine, DT_SINGLELINE},
      {ktxsEndEllipsis, DT_END_ELLIPSIS}, {ktxsExpandTabs, DT_EXPANDTABS}, {ktxsWordEllipsis, DT_WORD_ELLIPSIS}};
  for (const auto& [style, flag] : styles)
    if (AText.Style & TextStyle(style)) flags |= flag;
  // The record may carry any 32-bit rectangle. Holding it first keeps the widths, heights and
  // offsets taken from it within range.
  const TRect box = SeCoordinates(AText.Rect);
  if (AText.Orientation == ktxoHorizontal) {
    TRect r = box;
    // Top left needs no measuring: the text is drawn straight into the whole box.
    if (align != ktxaTopLeft) {
      // With DT_CALCRECT nothing is drawn; r becomes the size of the text, still starting at the
      // box's top-left corner. The same flags must be used here and in the real drawing, or the
      // measured size would not be that of the text drawn.
      DrawTextTransparent(Canvas, AText.Text, r, flags | DT_CALCRECT);
      // In a box of 100 x 20 a text of 60 x 14 gets dx = 20 and dy = 3 when centred both ways, and
      // dx = 40 at the right. A text wider than the box gives a negative dx: 130 wide and centred
      // it starts 15 pixels left of the box.
      int dx = 0, dy = 0;
      if (align == ktxaTopCenter || align == ktxaMiddleCenter || align == ktxaBottomCenter)
        dx = (box.Width() - r.Width()) / 2;
      else if (align == ktxaTopRight || align == ktxaMiddleRight || align == ktxaBottomRight)
        dx = box.Width() - r.Width();
      if (align == ktxaMiddleLeft || align == ktxaMiddleCenter || align == ktxaMiddleRight)
        dy = (box.Height() - r.Height()) / 2;
      else if (align == ktxaBottomLeft || align == ktxaBottomCenter || align == ktxaBottomRight)
        dy = box.Height() - r.Height();
      // From here r is the text's own size and no longer the box, so a text larger than the box is
      // drawn past its edges and not cut to them.
      r = OffsetRect(r, dx, dy);
    }
    DrawTextTransparent(Canvas, AText.Text, r, flags);
    return;
  }
  // Any orientation other than ktxoHorizontal and ktxoVerticalTop turns the text
  // counter-clockwise.
  const bool clockwise = AText.Orientation == ktxoVerticalTop;
  // The alignment tested here is the one already mirrored. A right-to-left text given as
  // ktxaTopLeft is ktxaTopRight by now and meets neither branch.
  if (align == ktxaTopLeft) {
    DrawTextRotated(Canvas, AText.Text, box, flags, clockwise);
  } else if (align == ktxaMiddleCenter) {
    TRect m{box.Left, box.Top, box.Bottom, box.Right};
    DrawTextTransparent(Canvas, AText.Text, m, flags | DT_CALCRECT);
    // Turning the text exchanges its sides: the measured height becomes the width of the place and
    // the measured width its height. A text measured as 60 x 14 in a box of 20 x 100 gets a place
    // 14 wide and 60 high, moved by (3, 20).
    TRect r{box.Left, box.Top, box.Left + m.Height(), box.Top + m.Width()};
    r = OffsetRect(r, (box.Width() - m.Height()) / 2, (box.Height() - m.Width()) / 2);
    // Two pixels more at each end, along the direction the text runs: the 60 of the example become
    // 64, and the centre stays where it was.
    r.Top -= 2;
    r.Bottom += 2;
    DrawTextRotated(Canvas, AText.Text, r, flags, clockwise);
  }
  // Vertical text in the other alignments is not drawn.
}

// ---- per-kind operations

TSeWindowHitTest HitTestOfWindowButton(TSeWindowButtonClass AButton) {
  // A button and its restore form give the same answer, as they share one place in the title.
  // Buttons without a hit code of their own, such as kwbCustom, count as client area.
  switch (AButton) {
    case kwbSysMenu: return kwhtSysMenu;
    case kwbClose: return kwhtCloseButton;
    case kwbHelp: return kwhtHelpButton;
    case kwbMin:
    case kwbMinRestore: return kwhtMinButton;
    case kwbMax:
    case kwbMaxRestore: return kwhtMaxButton;
    case kwbRoll:
    case kwbRollRestore: return kwhtRollButton;
    case kwbTray: return kwhtTrayButton;
    default: return kwhtClient;
  }
}

TSeWindowHitTest TSeCustomStyle::WindowGetHitTest(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int X,
                                                  int Y, int ADPI, const String& AObject) {
  // Later tests overwrite earlier ones, so their order is the order of precedence: edges, then
  // corners, then the title, then the buttons. Moving the title test before the edges would turn
  // most of the caption into a top edge.
  TSeWindowHitTest result = kwhtClient;
  // The other subclasses have no frame in this base, so every point of theirs is client area.
  if (ASubclass != kwscStandard && ASubclass != kwscDialog && ASubclass != kwscBorder && ASubclass != kwscToolWindow)
    return result;
  // This class's geometry depends on neither the resolution nor the object name, so the fixed
  // values passed here and below make no difference to it.
  const TRect c = WindowGetClientRect(ASubclass, AWindow.Rect, 0, u"default");
  const TRect& w = AWindow.Rect;
  // The four bands run the full length of their sides and so overlap at the corners, where two of
  // these are true at once. For a window (0, 0, 200, 100) the client is (4, 22, 196, 96), so (2,
  // 50) is the left edge and (2, 10) lies in both left and top.
  const bool left = TRect{w.Left, w.Top, c.Left, w.Bottom}.Contains(X, Y);
  const bool top = TRect{w.Left, w.Top, w.Right, c.Top}.Contains(X, Y);
  const bool right = TRect{c.Right, w.Top, w.Right, w.Bottom}.Contains(X, Y);
  const bool bottom = TRect{w.Left, c.Bottom, w.Right, w.Bottom}.Contains(X, Y);
  if (left) result = kwhtLeft;
  if (top) result = kwhtTop;
  if (right) result = kwhtRight;
  if (bottom) result = kwhtBottom;
  // A point in two bands is a corner. The top band is 22 high, so the upper corners are 4 wide and
  // 22 high, the lower ones 4 by 4.
  if (left && top) result = kwhtTopLeft;
  if (right && top) result = kwhtTopRight;
  if (left && bottom) result = kwhtBottomLeft;
  if (right && bottom) result = kwhtBottomRight;
  // The title lies within the top band but starts at row 3, so rows 0 to 2 still answer the top
  // edge, for sizing.
  if (WindowGetTitleRect(ASubclass, AWindow, 0, u"default").Contains(X, Y)) result = kwhtCaption;
  // Walks the button values as numbers, so the enumeration must stay without gaps from kwbSysMenu
  // to kwbCustom, and a button placed outside that span would not be found. A button the window
  // does not have gives the empty kNullRect, which no point hits.
  for (int b = kwbSysMenu; b <= kwbCustom; ++b) {
    const auto button = static_cast<TSeWindowButtonClass>(b);
    if (WindowGetButtonRect(ASubclass, AWindow, button, 0, u"default").Contains(X, Y))
      return HitTestOfWindowButton(button);
  }
  return result;
}
TRect TSeCustomStyle::WindowGetClientRect(TSeWindowSubclass ASubclass, const TRect& ARect, int ADPI,
                                          const String& AObject) {
  const TRect r = SeCoordinates(ARect);
  // A frame of 4 pixels with 18 more above for the title. These numbers are also the base of the
  // title, the buttons and the hit test. A window narrower than 8 or lower than 26 gets a
  // rectangle with its edges crossed.
  return TRect{r.Left + 4, r.Top + 22, r.Right - 4, r.Bottom - 4};
}
TRect TSeCustomStyle::WindowGetTitleRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int ADPI,
                                         const String& AObject) {
  const TRect c = WindowGetClientRect(ASubclass, AWindow.Rect, 0, u"default");
  // The title is as wide as the client area and ends where that begins.
  return TRect{c.Left, 3, c.Right, c.Top};
}
TRect TSeCustomStyle::WindowGetButtonRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow,
                                          TSeWindowButtonClass AButton, int ADPI, const String& AObject) {
  const TRect c = WindowGetClientRect(ASubclass, AWindow.Rect, 0, u"default");
  // True when either form is among the window's buttons. A maximised window may carry
  // kwbMaxRestore in place of kwbMax, and both stand for the same place.
  auto has = [&AWindow](TSeWindowButtonClass A, TSeWindowButtonClass B) {
    return (AWindow.Buttons & (WindowButton(A) | WindowButton(B))) != 0;
  };
  // The system menu stands alone at the left end of the title and takes no part in the count from
  // the right. It has no restore form, so it is passed twice.
  if (AButton == kwbSysMenu)
    return has(kwbSysMenu, kwbSysMenu) ? TRect{c.Left, 4, c.Left + 22, c.Top - 1} : kNullRect;
  // The groups from right to left: close, max, min, roll, tray, help.
  const std::pair<TSeWindowButtonClass, TSeWindowButtonClass> groups[] = {
      {kwbClose, kwbClose}, {kwbMax, kwbMaxRestore}, {kwbMin, kwbMinRestore},
      {kwbRoll, kwbRollRestore}, {kwbTray, kwbTray}, {kwbHelp, kwbHelp}};
  // The rightmost place, 22 wide. With the client's right edge at 196 it spans 173 to 195.
  const TRect slot{c.Right - 23, 4, c.Right - 1, c.Top - 1};
  // Counts the groups present to the right of the one asked for, so a missing button leaves no
  // gap.
  int before = 0;
  for (const auto& [a, b] : groups) {
    const bool present = has(a, b);
    // Each group present before it moves the place left by 22. With only close and min in the
    // window, min has one before it and gets 151 to 173. The asked group must return here, before
    // it is counted itself.
    if (AButton == a || AButton == b) return present ? OffsetRect(slot, -22 * before, 0) : kNullRect;
    if (present) ++before;
  }
  // A button in none of the groups, such as kwbCustom, has no place in this base.
  return kNullRect;
}

void TSeCustomStyle::WindowDrawText(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow,
                                    const TRect& ARect, bool RightToLeftReading, int ADPI, const String& AObject) {
  // Any window that is not active takes the inactive caption font, whatever its other state bits
  // are.
  const TSeStyleFont font =
      (AWindow.State & WindowDrawState(kwdsActive)) ? ktfCaptionTextNormal : ktfCaptionTextInactive;
  // Unlike the other text methods, which draw with the font already on the canvas, this one
  // chooses the font itself and leaves it set afterwards.
  Canvas.Font = fFonts->GetFont(font).CanvasFont();
  DrawStyleText(Canvas, MakeTextInfo(ARect, AWindow.Title, DT_CENTER | DT_VCENTER | DT_SINGLELINE), ADPI);
}

TPoint TSeCustomStyle::CheckGetSize(TSeCheckSubclass ASubclass, int ADPI, const String& AObject) {
  // The box never gets smaller than 13: a resolution of 0 or one below the design resolution gives
  // 13 as well. At twice the design resolution it is 26.
  const int size = ADPI <= kDesignPixelsPerInch ? 13 : MulDiv(13, ADPI, kDesignPixelsPerInch);
  return TPoint{size, size};
}

TRect TSeCustomStyle::ToolGetClientRect(TSeToolSubclass ASubclass, const TSeToolInfo& ATool, const String& AObject) {
  // With the inset of 2 the left margin comes to 11: an area of (0, 0, 100, 30) gives (11, 2, 98,
  // 28).
  TRect r = SeInset(ATool.Rect, 2, 2);
  r.Left += 9;
  return r;
}

void TSeCustomStyle::MenuDrawItem(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem, int ADPI,
                                  const String& AObject) {
  // A rectangle anywhere in the 32-bit plane is held within the engine's coordinates first,
  // as the text renderer does, so the sums below stay within 32 bits.
  TRect r = SeCoordinates(AItem.Rect);
  if (AItem.Item == kmicNormal) {
    // The colour for the normal state and for any state not named below.
    TColor fill = clSilver;
    if (AItem.DrawState == kmidsDisabled)
      fill = clWhite;
    else if (AItem.DrawState == kmidsSelected)
      fill = clGray;
    else if (AItem.DrawState == kmidsHot)
      fill = clYellow;
    // The fill must come first, as it covers the whole rectangle and would wipe out the frame.
    FillRectSolid(Canvas, r, fill);
    OutlineRect(Canvas, r, clRed);
  } else if (AItem.Item == kmicSeparator) {
    const int dy = r.Height() / 2;
    r = TRect{r.Left + 3, r.Top + dy, r.Right - 3, r.Bottom - dy};
    FillRectSolid(Canvas, r, clRed);
  }
}

void TSeCustomStyle::MenuDrawItemGlyph(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                       const TSeMenuGlyphInfo& AGlyph, int AGivenDPI, const String& AObject) {
  // Held as the style services hold them: a place within the engine's coordinates, a
  // resolution at most the largest they draw at (the check mark is drawn line by line).
  const TRect bounds = SeCoordinates(AGlyph.Rect);
  // From here only the held value is used. The cap also bounds the passes of DrawCheckMark, whose
  // number grows with the scale.
  const int ADPI = std::min(AGivenDPI, kSeMaxDpi);
  const int screen = ScreenPixelsPerInch();
  // The scale never falls below 1, so strokes do not vanish at a resolution below the screen's or
  // at 0. The cast keeps the fraction: 144 over 96 must give 1.5, where whole-number division
  // would give 1.
  const double scale = std::max(1.0, static_cast<double>(ADPI) / screen);
  const TColor normal = fFonts->GetFont(ktfPopupMenuItemTextNormal).Color();
  const TColor disabled = fFonts->GetFont(ktfPopupMenuItemTextDisabled).Color();
  // A resolution below 1 means that none was given, and sizes stay as they are. At 144 on a screen
  // of 96, 16 becomes 24. Unlike scale, this also shrinks sizes when ADPI is below the screen's
  // resolution.
  auto scaled = [&](int ASize) { return ADPI >= 1 ? MulDiv(ASize, ADPI, screen) : ASize; };
  switch (AGlyph.Kind) {
    case kmgCheckGlyph: {
      const int s = scaled(16);
      // When the item is smaller than the square, centring lets it stand out evenly on both sides;
      // the mark is not shrunk to fit.
      const TRect r = CenterRectIn(TRect{0, 0, s, s}, bounds);
      DrawCheckMark(Canvas, r, AItem.DrawState == kmidsDisabled ? disabled : normal, scale);
      break;
    }
    case kmgRadioGlyph: {
      // The dot is drawn for the normal and the disabled state only; in the other states the item
      // shows none.
      if (AItem.DrawState != kmidsNormal && AItem.DrawState != kmidsDisabled) break;
      const int s = scaled(6);
      const TRect r = CenterRectIn(TRect{0, 0, s, s}, bounds);
      // At scale 1 the side is 6 and the radius 1 + 3 = 4. At 1.5 the side is 9 and the radius 2 +
      // 4 = 6.
      FillRoundedRect(Canvas, r, RoundEven(scale) + s / 2, AItem.DrawState == kmidsNormal ? normal : disabled);
      break;
    }
    case kmgSubMenuGlyph: {
      // The arrow grows against the design resolution, not the screen's as the other two marks do,
      // and it never gets smaller than this size.
      TRect r{0, 0, 16, 16};
      int a = 3;
      if (ADPI > kDesignPixelsPerInch) {
        const int s = MulDiv(16, ADPI, kDesignPixelsPerInch);
        r = TRect{0, 0, s, s};
        a = MulDiv(3, ADPI, kDesignPixelsPerInch);
      }
      r = CenterRectIn(r, bounds);
      // In the states other than these two the arrow takes whatever colour the canvas's pen has.
      // The colour set here stays on the pen afterwards, while DrawCheckMark puts the pen back.
      if (AItem.DrawState == kmidsNormal)
        Canvas.Pen.Color = normal;
      else if (AItem.DrawState == kmidsDisabled)
        Canvas.Pen.Color = disabled;
      // The back edge stands two arrow sizes from the right, the tip one. In a square of 16 at 0
      // with size 3 the back is at x = 10, the tip at 13 and the middle row is 8. At double size
      // they are 20, 26 and 16.
      DrawArrowRight(Canvas, TPoint{r.Right - 2 * a, r.Top + r.Height() / 2}, a);
      break;
    }
    case kmgGlyph:
      // An item may come without a picture, and then nothing is drawn. The target has the
      // picture's own size, so the picture is centred and not stretched.
      if (AGlyph.Glyph)
        AGlyph.Glyph->Draw(Canvas,
                           CenterRectIn(TRect{0, 0, AGlyph.Glyph->Width(), AGlyph.Glyph->Height()}, bounds));
      break;
    default: break;
  }
}

void TSeCustomStyle::ToolDrawItemGlyph(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem,
                                       const TSeToolGlyphInfo& AGlyph, const String& AObject) {
  // This method gets no resolution, so its built-in marks keep fixed sizes of 16 and 6 pixels.
  const TRect bounds = SeCoordinates(AGlyph.Rect);
  switch (AGlyph.Kind) {
    case ktigCheckGlyph: {
      const TRect r = CenterRectIn(TRect{0, 0, 16, 16}, bounds);
      // The reference point is the bottom of the tick, a little left of and below the centre,
      // because the right arm is longer. In a square from 0 to 16 it is (6, 9).
      const TPoint c{(r.Left + r.Right) / 2 - 2, (r.Top + r.Bottom) / 2 + 1};
      // The tick takes the colour of the text, so setting the canvas's font for the item's state
      // also colours the mark. The pen keeps this colour afterwards.
      Canvas.Pen.Color = Canvas.Font.Color;
      // Turns offsets from that point into canvas points and draws them as one joined line. The
      // shape can be moved by changing c alone.
      auto path = [&](std::initializer_list<TPoint> AOffsets) {
        std::vector<TPoint> points;
        for (const TPoint& o : AOffsets) points.push_back(TPoint{c.X + o.X, c.Y + o.Y});
        Canvas.Polyline(points);
      };
      // The first line closes on its starting point and forms the body of the tick; the second
      // runs along its lower side and thickens it.
      path({{-2, -2}, {0, 0}, {4, -4}, {4, -3}, {0, 1}, {-2, -1}, {-2, -2}});
      path({{-3, -2}, {-3, -1}, {0, 2}, {5, -3}, {5, -5}});
      break;
    }
    // A radius of half the side makes the square a disc. Its colour is fixed at black, where the
    // other two built-in marks follow the font.
    case ktigRadioGlyph: FillRoundedRect(Canvas, CenterRectIn(TRect{0, 0, 6, 6}, bounds), 3, clBlack); break;
    case ktigSubMenuGlyph:
      DrawSystemGlyph(Canvas, CenterRectIn(TRect{0, 0, 16, 16}, bounds), DFC_MENU, DFCS_MENUARROW,
                      Canvas.Font.Color);
      break;
    case ktigGlyph:
      if (AGlyph.Glyph)
        AGlyph.Glyph->Draw(Canvas,
                           CenterRectIn(TRect{0, 0, AGlyph.Glyph->Width(), AGlyph.Glyph->Height()}, bounds));
      break;
    default: break;
  }
}

// The base style knows no objects by name, so this gives the empty rectangle for any name, and
// CustomColor gives clNone.
TRect TSeCustomStyle::GetBounds(const String& AObject) { return kNullRect; }
TColor TSeCustomStyle::CustomColor(const String& AColorName) { return clNone; }

// This and the other Is...Defined methods tell a caller whether the style has something of its own
// for a subclass or object. The base has nothing, so a derived style must override the question
// together with the drawing it offers.
bool TSeCustomStyle::IsWindowDefined(TSeWindowSubclass ASubclass, const String& AObject) { return false; }
std::optional<TRegion> TSeCustomStyle::WindowGetRegion(TSeWindowSubclass ASubclass, const TRect& ARect,
                                                       const String& AObject) {
  // No region at all, which a caller can tell apart from an empty one.
  return std::nullopt;
}
bool TSeCustomStyle::WindowGetFixPosition(TSeWindowSubclass ASubclass, TSeWindowButtonClass AButton, int ADPI,
                                          const String& AObject) {
  return false;
}
// An empty body leaves the canvas as it was. The same holds for the other empty drawing methods
// below, so whatever stood there before stays visible.
void TSeCustomStyle::WindowDraw(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow, int ADPI,
                                const String& AObject) {}
void TSeCustomStyle::WindowDrawClient(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TRect& ARect, int ADPI,
                                      const String& AObject) {}
void TSeCustomStyle::WindowDrawButton(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowButtonInfo& AButton,
                                      int ADPI, const String& AObject) {}
void TSeCustomStyle::WindowDrawGripper(TSeWindowSubclass ASubclass, TCanvas& Canvas,
                                       const TSeWindowGripperInfo& AGripper, int ADPI, const String& AObject) {}
bool TSeCustomStyle::IsHintDefined(TSeHintSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::HintGetClientRect(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint,
                                        const String& AObject) {
  // Margins of 10 at the sides and 13 above and below: (0, 0, 100, 60) gives (10, 13, 90, 47).
  return SeInset(AHint.Rect, 10, 13);
}
void TSeCustomStyle::HintDraw(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint,
                              const String& AObject) {}
bool TSeCustomStyle::IsLabelDefined(TSeLabelSubclass ASubclass, const String& AObject) { return false; }
// Labels, check boxes, track bars, groups and tabs answer true in this base, and the other kinds
// false.
bool TSeCustomStyle::IsLabelTransparent(TSeLabelSubclass ASubclass, const String& AObject) { return true; }
void TSeCustomStyle::LabelDrawText(TSeLabelSubclass ASubclass, TCanvas& Canvas, const TSeLabelInfo& ALabel,
                                   const TSeTextInfo& AText, const String& AObject) {
  // The label's own record plays no part: place, alignment and style all come from AText, and the
  // font is the one already on the canvas. The other text methods that only forward to
  // DrawStyleText work the same way.
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsPanelDefined(TSePanelSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsPanelTransparent(TSePanelSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::PanelGetClientRect(TSePanelSubclass ASubclass, const TSePanelInfo& APanel,
                                         const String& AObject) {
  // The rectangle comes back unchanged, without the holding within the engine's coordinates that
  // the kinds using SeInset get.
  return APanel.Rect;
}
void TSeCustomStyle::PanelDraw(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelInfo& APanel,
                               const String& AObject) {}
void TSeCustomStyle::PanelDrawButton(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelButtonInfo& AButton,
                                     const String& AObject) {}
void TSeCustomStyle::PanelDrawText(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelInfo& APanel,
                                   const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsButtonDefined(TSeButtonSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsButtonTransparent(TSeButtonSubclass ASubclass, const String& AObject) { return false; }
void TSeCustomStyle::ButtonDraw(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton, int ADPI,
                                const String& AObject) {}
void TSeCustomStyle::ButtonDrawText(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                                    const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::ButtonDrawGlyph(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                                     const TSeGlyphInfo& AGlyph, const String& AObject) {
  // A button's glyph is drawn at its natural size from the corner of the rectangle; the header and
  // status glyphs are stretched to fill theirs. A missing glyph draws nothing.
  if (AGlyph.Glyph) DrawGlyphAt(Canvas, *AGlyph.Glyph, AGlyph.Rect);
}
bool TSeCustomStyle::IsCheckDefined(TSeCheckSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsCheckTransparent(TSeCheckSubclass ASubclass, const String& AObject) { return true; }
void TSeCustomStyle::CheckDraw(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck, int ADPI,
                               const String& AObject) {}
void TSeCustomStyle::CheckDrawText(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck,
                                   const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsSplitterDefined(TSeSplitterSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsSplitterTransparent(TSeSplitterSubclass ASubclass, const String& AObject) { return false; }
void TSeCustomStyle::SplitterDraw(TSeSplitterSubclass ASubclass, TCanvas& Canvas, const TSeSplitterInfo& ASplitter,
                                  const String& AObject) {}
bool TSeCustomStyle::IsScrollDefined(TSeScrollSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsScrollTransparent(TSeScrollSubclass ASubclass, const String& AObject) { return false; }
void TSeCustomStyle::ScrollDraw(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollInfo& AScroll, int ADPI,
                                const String& AObject) {}
void TSeCustomStyle::ScrollDrawButton(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollButtonInfo& AButton,
                                      int ADPI, const String& AObject) {}
void TSeCustomStyle::ScrollDrawArea(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollAreaInfo& AArea,
                                    int ADPI, const String& AObject) {}
bool TSeCustomStyle::IsProgressDefined(TSeProgressSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsProgressTransparent(TSeProgressSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::ProgressGetClientRect(TSeProgressSubclass ASubclass, const TSeProgressInfo& AProgress,
                                            const String& AObject) {
  return AProgress.Rect;
}
void TSeCustomStyle::ProgressDraw(TSeProgressSubclass ASubclass, TCanvas& Canvas, const TSeProgressInfo& AProgress,
                                  const String& AObject) {}
bool TSeCustomStyle::IsTrackDefined(TSeTrackSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsTrackTransparent(TSeTrackSubclass ASubclass, const String& AObject) { return true; }
void TSeCustomStyle::TrackDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackInfo& ATrack, int ADPI,
                               const String& AObject) {}
void TSeCustomStyle::TrackBarDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackBarInfo& ABar, int ADPI,
                                  const String& AObject) {}
void TSeCustomStyle::TrackDrawThumb(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb,
                                    int ADPI, const String& AObject) {}
TPoint TSeCustomStyle::TrackGetThumbSize(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb,
                                         int ADPI, const String& AObject) {
  // Zero by zero: the base has no thumb picture to take a size from, so a caller must be ready for
  // an empty size.
  return TPoint{0, 0};
}
bool TSeCustomStyle::IsHeaderDefined(TSeHeaderSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsHeaderTransparent(TSeHeaderSubclass ASubclass, const String& AObject) { return false; }
void TSeCustomStyle::HeaderDraw(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderInfo& AHeader,
                                const String& AObject) {}
void TSeCustomStyle::HeaderDrawSection(TSeHeaderSubclass ASubclass, TCanvas& Canvas,
                                       const TSeHeaderSectionInfo& ASection, const String& AObject) {}
void TSeCustomStyle::HeaderDrawText(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                                    const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::HeaderDrawGlyph(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                                     const TSeGlyphInfo& AGlyph, const String& AObject) {
  // The rectangle is the target here, so the picture is stretched whenever the sizes differ.
  if (AGlyph.Glyph) AGlyph.Glyph->Draw(Canvas, SeCoordinates(AGlyph.Rect));
}
bool TSeCustomStyle::IsStatusDefined(TSeStatusSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsStatusTransparent(TSeStatusSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::StatusGetClientRect(TSeStatusSubclass ASubclass, const TSeStatusInfo& AStatus,
                                          const String& AObject) {
  // SeInset does not check for small rectangles: a status bar narrower than 10 or lower than 4
  // gets one with its edges crossed. The same is true, with their own margins, of the other kinds
  // that use it.
  return SeInset(AStatus.Rect, 5, 2);
}
void TSeCustomStyle::StatusDraw(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusInfo& AStatus, int ADPI,
                                const String& AObject) {}
void TSeCustomStyle::StatusDrawPanel(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                                     int ADPI, const String& AObject) {}
void TSeCustomStyle::StatusDrawText(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                                    const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::StatusDrawGlyph(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                                     const TSeGlyphInfo& AGlyph, const String& AObject) {
  if (AGlyph.Glyph) AGlyph.Glyph->Draw(Canvas, SeCoordinates(AGlyph.Rect));
}
bool TSeCustomStyle::IsEditDefined(TSeEditSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsEditTransparent(TSeEditSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::EditGetClientRect(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit,
                                        const String& AObject) {
  return SeInset(AEdit.Rect, 3, 3);
}
void TSeCustomStyle::EditDraw(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit,
                              const String& AObject) {}
void TSeCustomStyle::EditDrawButton(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditButtonInfo& AButton,
                                    int ADPI, const String& AObject) {}
bool TSeCustomStyle::IsGroupDefined(TSeGroupSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsGroupTransparent(TSeGroupSubclass ASubclass, const String& AObject) { return true; }
TRect TSeCustomStyle::GroupGetClientRect(TSeGroupSubclass ASubclass, const TSeGroupInfo& AGroup,
                                         const String& AObject) {
  return AGroup.Rect;
}
void TSeCustomStyle::GroupDraw(TSeGroupSubclass ASubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup,
                               const String& AObject) {}
void TSeCustomStyle::GroupDrawText(TSeGroupSubclass ASubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup,
                                   const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsMemoDefined(TSeMemoSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsMemoTransparent(TSeMemoSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::MemoGetClientRect(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo,
                                        const String& AObject) {
  return AMemo.Rect;
}
void TSeCustomStyle::MemoDraw(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo,
                              const String& AObject) {}
bool TSeCustomStyle::IsBoxDefined(TSeBoxSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsBoxTransparent(TSeBoxSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::BoxGetClientRect(TSeBoxSubclass ASubclass, TCanvas& Canvas, const TSeBoxInfo& ABox,
                                       const String& AObject) {
  return ABox.Rect;
}
void TSeCustomStyle::BoxDraw(TSeBoxSubclass ASubclass, TCanvas& Canvas, const TSeBoxInfo& ABox, const String& AObject) {
}
bool TSeCustomStyle::IsMenuDefined(TSeMenuSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsMenuTransparent(TSeMenuSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::MenuGetClientRect(TSeMenuSubclass ASubclass, const TSeMenuInfo& AMenu, const String& AObject) {
  // The space kept free for a menu's frame, 3 at the sides and 5 above and below: (0, 0, 100, 50)
  // gives (3, 5, 97, 45).
  return SeInset(AMenu.Rect, 3, 5);
}
void TSeCustomStyle::MenuDraw(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuInfo& AMenu,
                              const String& AObject) {}
void TSeCustomStyle::MenuDrawItemText(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                      const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsDockDefined(TSeDockSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::DockGetClientRect(TSeDockSubclass ASubclass, const TSeDockInfo& ADock, const String& AObject) {
  return ADock.Rect;
}
void TSeCustomStyle::DockDraw(TSeDockSubclass ASubclass, TCanvas& Canvas, const TSeDockInfo& ADock, int ADPI,
                              const String& AObject) {}
bool TSeCustomStyle::IsToolDefined(TSeToolSubclass ASubclass, const String& AObject) { return false; }
void TSeCustomStyle::ToolDraw(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolInfo& ATool, int ADPI,
                              const String& AObject) {}
void TSeCustomStyle::ToolDrawItem(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem, int ADPI,
                                  const String& AObject) {}
void TSeCustomStyle::ToolDrawItemText(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem,
                                      const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsBarDockDefined(TSeBarDockSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::BarDockGetClientRect(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                                           const String& AObject) {
  return SeInset(ADock.Rect, 3, 3);
}
void TSeCustomStyle::BarDockDraw(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                                 const String& AObject) {}
bool TSeCustomStyle::IsBarDefined(TSeBarSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsBarTransparent(TSeBarSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::BarGetClientRect(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                                       const String& AObject) {
  return ABar.Rect;
}
void TSeCustomStyle::BarDraw(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar, const String& AObject) {
}
void TSeCustomStyle::BarDrawCaption(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                                    const TSeBarCaptionInfo& ACaption, const String& AObject) {}
void TSeCustomStyle::BarDrawButton(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarButtonInfo& AButton,
                                   const String& AObject) {}
void TSeCustomStyle::BarDrawItem(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarItemInfo& AItem,
                                 const String& AObject) {}
void TSeCustomStyle::BarDrawText(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeTextInfo& AText,
                                 const String& AObject) {
  // The bar passes no item record, so the text record alone decides place and style.
  DrawStyleText(Canvas, AText, 0);
}
bool TSeCustomStyle::IsTabDefined(TSeTabSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsTabTransparent(TSeTabSubclass ASubclass, const String& AObject) { return true; }
TRect TSeCustomStyle::TabGetClientRect(TSeTabSubclass ASubclass, const TSeTabInfo& ATab, const String& AObject) {
  return ATab.Rect;
}
void TSeCustomStyle::TabDraw(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabInfo& ATab, const String& AObject) {
}
void TSeCustomStyle::TabDrawItem(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                                 const String& AObject) {}
void TSeCustomStyle::TabDrawButton(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabButtonInfo& AButton,
                                   const String& AObject) {}
void TSeCustomStyle::TabDrawText(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                                 const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::TabDrawGlyph(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                                  const TSeGlyphInfo& AGlyph, const String& AObject) {
  // Drawn like a button's glyph, at natural size from the corner, so the size of the rectangle has
  // no effect.
  if (AGlyph.Glyph) DrawGlyphAt(Canvas, *AGlyph.Glyph, AGlyph.Rect);
}
bool TSeCustomStyle::IsListDefined(TSeListSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsListTransparent(TSeListSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::ListGetClientRect(TSeListSubclass ASubclass, const TSeListInfo& AList, const String& AObject) {
  return SeInset(AList.Rect, 4, 5);
}
void TSeCustomStyle::ListDraw(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListInfo& AList,
                              const String& AObject) {}
void TSeCustomStyle::ListDrawColumn(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListColumnInfo& AColumn,
                                    const String& AObject) {}
void TSeCustomStyle::ListDrawItem(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                                  const String& AObject) {}
void TSeCustomStyle::ListDrawText(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                                  const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
// Lists, trees and grids draw no glyphs in this base, even when the record carries one, unlike
// buttons, headers, status bars and tabs.
void TSeCustomStyle::ListDrawGlyph(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                                   const TSeListGlyphInfo& AGlyph, const String& AObject) {}
bool TSeCustomStyle::IsTreeDefined(TSeTreeSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsTreeTransparent(TSeTreeSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::TreeGetClientRect(TSeTreeSubclass ASubclass, const TSeTreeInfo& ATree, const String& AObject) {
  return SeInset(ATree.Rect, 2, 2);
}
void TSeCustomStyle::TreeDraw(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeInfo& ATree,
                              const String& AObject) {}
void TSeCustomStyle::TreeDrawItem(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                                  const String& AObject) {}
void TSeCustomStyle::TreeDrawText(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                                  const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::TreeDrawGlyph(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                                   const TSeGlyphInfo& AGlyph, const String& AObject) {}
bool TSeCustomStyle::IsGridDefined(TSeGridSubclass ASubclass, const String& AObject) { return false; }
bool TSeCustomStyle::IsGridTransparent(TSeGridSubclass ASubclass, const String& AObject) { return false; }
TRect TSeCustomStyle::GridGetClientRect(TSeGridSubclass ASubclass, const TSeGridInfo& AGrid, const String& AObject) {
  return SeInset(AGrid.Rect, 2, 2);
}
void TSeCustomStyle::GridDraw(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridInfo& AGrid,
                              const String& AObject) {}
void TSeCustomStyle::GridDrawItem(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                                  const String& AObject) {}
void TSeCustomStyle::GridDrawText(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                                  const TSeTextInfo& AText, const String& AObject) {
  DrawStyleText(Canvas, AText, 0);
}
void TSeCustomStyle::GridDrawGlyph(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                                   const TSeGlyphInfo& AGlyph, const String& AObject) {}

}  // namespace nx_styles
