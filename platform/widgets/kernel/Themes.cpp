/*
 * Answers how controls look when painted in a style: colours, sizes, text, edges and the numbers
 * that identify an element's part and state. A control's themed value first goes through
 * GetElementDetails to become an element, part and state; the drawing and query methods then
 * branch on those three numbers. The base class gives neutral answers, the system style replaces
 * some of them with a plain classic look, and the element services send their calls to that system
 * style. The manager holds the shared state: the list of registered styles and the active pointer,
 * where null stands for the system style. A style must be registered before it can be made active,
 * and its destructor takes it out again.
 */
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

#include "platform/os/Module.h"
#include "platform/graphics/FrameControls.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_widgets {

using namespace nx_graphics;

// Translates bit by bit through a table, because the two sets number their bits differently. For
// example, 0x4000 is tfSingleLine on the way in, but on the way out it is the flag for
// tfPathEllipsis, so a format passed on untranslated would be misread.
unsigned TextFormatToDrawTextFlags(TTextFormat AFormat) {
  static const std::pair<TTextFormatFlag, unsigned> flags[] = {
      {tfBottom, DT_BOTTOM},        {tfCalcRect, DT_CALCRECT},       {tfCenter, DT_CENTER},
      {tfEditControl, 0x2000},      {tfEndEllipsis, DT_END_ELLIPSIS}, {tfPathEllipsis, 0x4000},
      {tfExpandTabs, 0x40},         {tfExternalLeading, 0x200},       {tfNoClip, DT_NOCLIP},
      {tfNoPrefix, DT_NOPREFIX},    {tfRight, DT_RIGHT},              {tfRtlReading, 0x20000},
      {tfSingleLine, DT_SINGLELINE}, {tfVerticalCenter, DT_VCENTER},  {tfWordBreak, DT_WORDBREAK},
      {tfHidePrefix, DT_HIDEPREFIX},     {tfNoFullWidthCharBreak, 0x80000}, {tfPrefixOnly, DT_PREFIXONLY},
      {tfTabStop, 0x80},            {tfWordEllipsis, 0x40000}};
  unsigned result = 0;
  // Format bits without a row in the table, such as tfLeft, tfTop, tfModifyString and
  // tfComposited, add nothing to the result. A format of 0 gives 0.
  for (const auto& [flag, dt] : flags)
    if (AFormat & flag) result |= dt;
  return result;
}

// ---------------------------------------------------------------------------
// TCustomStyleServices

TCustomStyleServices::~TCustomStyleServices() { TStyleManager::UnRegisterStyle(this); }

TColor TCustomStyleServices::ColorToRGB(TColor AColor, const TThemedElementDetails*) {
  // The namespace qualifier is needed: inside the class the bare name finds this method, which
  // would call itself without end.
  return nx_graphics::ColorToRGB(AColor);
}
bool TCustomStyleServices::DrawEdge(TCanvas& ADC, const TThemedElementDetails&, const TRect& AR, TElementEdges AEdges,
                                    TElementEdgeFlags AFlags, TRect* AContentRect) {
  // AR is const, so the canvas works on a copy. Whatever the canvas leaves in r is what the caller
  // receives as the content rectangle, if it asked for one.
  TRect r = AR;
  ADC.DrawEdge(r, AEdges, AFlags);
  if (AContentRect) *AContentRect = r;
  return true;
}
// False tells the caller that nothing was painted, so a derived style that draws must return true
// for the elements it handles.
bool TCustomStyleServices::DoDrawElement(TCanvas&, const TThemedElementDetails&, const TRect&, const TRect*, int) {
  return false;
}
bool TCustomStyleServices::DrawIcon(TCanvas& ADC, const TThemedElementDetails&, const TRect& AR,
                                    const TImageList* AImages, int AIndex) {
  // Valid indexes run from 0 to Count() - 1, so an empty list refuses each index. A false result
  // means nothing was drawn.
  if (!AImages || AIndex < 0 || AIndex >= AImages->Count()) return false;
  // Only the top left corner of AR is used; the image is not centred in the rectangle.
  AImages->Draw(ADC, AR.Left, AR.Top, AIndex);
  return true;
}
bool TCustomStyleServices::DrawParentBackground(HWND, TCanvas&, const TThemedElementDetails*, bool, const TRect*) {
  return false;
}
// Draws with the canvas's own font, changing only the text colour and only when stfTextColor is
// set. The border, shadow and glow options are not read here. AR goes to the canvas by reference,
// so a caller that measures with tfCalcRect should expect its rectangle to change.
bool TCustomStyleServices::DoDrawText(TCanvas& ADC, const TThemedElementDetails&, const String& AS, TRect& AR,
                                      TTextFormat AFlags, const TStyleTextOptions& AOptions, int) {
  // The whole font is saved before its colour is touched, so the caller's canvas comes back with
  // the font it had.
  const TFont saved = ADC.Font;
  if (AOptions.Flags & stfTextColor) ADC.Font.Color = AOptions.TextColor;
  const TBrush brush = ADC.Brush;
  // A clear brush keeps the text background from being filled, so what was painted under the text
  // stays visible between the letters.
  ADC.Brush.Style = TBrushStyle::bsClear;
  ADC.DrawText(AS, AR, TextFormatToDrawTextFlags(AFlags));
  ADC.Brush = brush;
  ADC.Font = saved;
  return true;
}
bool TCustomStyleServices::DoGetElementContentRect(TCanvas&, const TThemedElementDetails&, const TRect& ABoundingRect,
                                                   TRect& AContentRect, int) {
  // The output is filled in although the answer is false, so a caller that ignores the result
  // still works with the full bounding rectangle.
  AContentRect = ABoundingRect;
  return false;
}
bool TCustomStyleServices::GetElementColor(const TThemedElementDetails&, TElementColor, TColor&) { return false; }
bool TCustomStyleServices::GetElementMargins(TCanvas&, const TThemedElementDetails&, const TRect*, TElementMargin,
                                             TElementMargins& AMargins, int) {
  // Clears the output, so values left from an earlier query cannot be mistaken for an answer.
  // GetElementRegion and GetElementSize do the same.
  AMargins = TElementMargins{};
  return false;
}
bool TCustomStyleServices::GetElementRegion(TCanvas&, const TThemedElementDetails&, const TRect&,
                                            std::optional<TRegion>& ARegion) {
  ARegion.reset();
  return false;
}
bool TCustomStyleServices::GetElementSize(TCanvas&, const TThemedElementDetails&, const TRect*, TElementSize,
                                          TSize& ASize, int) {
  ASize = TSize{};
  return false;
}
// clNone marks the absence of an answer here. GetSystemColor differs: it hands its argument back,
// so a colour passes through a style that does not replace it.
TColor TCustomStyleServices::GetStyleColor(TStyleColor) { return clNone; }
TColor TCustomStyleServices::GetStyleFontColor(TStyleFont) { return clNone; }
TColor TCustomStyleServices::GetSystemColor(TColor AColor) { return AColor; }
bool TCustomStyleServices::GetTextExtent(TCanvas& ADC, const TThemedElementDetails&, const String& AText,
                                         TTextFormat AFlags, const TRect* ABoundingRect, TRect& AExtentRect) {
  // The bounding rectangle is the starting point for the measurement; without one, measuring
  // starts from a default TRect.
  AExtentRect = ABoundingRect ? *ABoundingRect : TRect{};
  // DT_CALCRECT is added whether or not the format has tfCalcRect, so this call measures and does
  // not paint.
  ADC.DrawText(AText, AExtentRect, TextFormatToDrawTextFlags(AFlags) | DT_CALCRECT);
  return true;
}
bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails&) { return false; }
bool TCustomStyleServices::HasElementFixedPosition(const TThemedElementDetails&) { return false; }
void TCustomStyleServices::PaintBorder(TWinControl*, bool) {}

// Defines one overload for each enumeration, giving part 0 and the value's ordinal as the state.
// The third value of an enumeration that starts at 0 becomes (element, 0, 2). The enumeration must
// convert to int implicitly.
#define NX_ORDINAL_DETAILS(Enum, Element) \
  TThemedElementDetails TCustomStyleServices::GetElementDetails(Enum ADetail) { return OrdinalDetails(Element, ADetail); }
// The system style overrides the overloads for buttons, list views and tree views with real part
// numbers; for the other enumerations it inherits these ordinal answers. A new enumeration needs a
// line here and a declaration in the class.
NX_ORDINAL_DETAILS(TThemedButton, teButton)
NX_ORDINAL_DETAILS(TThemedCategoryButtons, teCategoryButtons)
NX_ORDINAL_DETAILS(TThemedCategoryPanelGroup, teCategoryPanelGroup)
NX_ORDINAL_DETAILS(TThemedCheckListBox, teCheckListBox)
NX_ORDINAL_DETAILS(TThemedClock, teClock)
NX_ORDINAL_DETAILS(TThemedComboBox, teComboBox)
NX_ORDINAL_DETAILS(TThemedControlBar, teControlBar)
NX_ORDINAL_DETAILS(TThemedDataNavButtons, teDataNavButtons)
NX_ORDINAL_DETAILS(TThemedDatePicker, teDatePicker)
NX_ORDINAL_DETAILS(TThemedEdit, teEdit)
NX_ORDINAL_DETAILS(TThemedExplorerBar, teExplorerBar)
NX_ORDINAL_DETAILS(TThemedFlyOut, teFlyOut)
NX_ORDINAL_DETAILS(TThemedGrid, teGrid)
NX_ORDINAL_DETAILS(TThemedHeader, teHeader)
NX_ORDINAL_DETAILS(TThemedHint, teHint)
NX_ORDINAL_DETAILS(TThemedLink, teLink)
NX_ORDINAL_DETAILS(TThemedListview, teListView)
NX_ORDINAL_DETAILS(TThemedMenu, teMenu)
NX_ORDINAL_DETAILS(TThemedMenuBand, teMenuBand)
NX_ORDINAL_DETAILS(TThemedMonthCal, teMonthCal)
NX_ORDINAL_DETAILS(TThemedMPlayerButtons, teMPlayerButtons)
NX_ORDINAL_DETAILS(TThemedNavigation, teNavigation)
NX_ORDINAL_DETAILS(TThemedPage, tePage)
NX_ORDINAL_DETAILS(TThemedPanel, tePanel)
NX_ORDINAL_DETAILS(TThemedProgress, teProgress)
NX_ORDINAL_DETAILS(TThemedRebar, teRebar)
NX_ORDINAL_DETAILS(TThemedScrollBar, teScrollBar)
NX_ORDINAL_DETAILS(TThemedSearchIndicators, teSearchIndicators)
NX_ORDINAL_DETAILS(TThemedSpin, teSpin)
NX_ORDINAL_DETAILS(TThemedStartPanel, teStartPanel)
NX_ORDINAL_DETAILS(TThemedStatus, teStatus)
NX_ORDINAL_DETAILS(TThemedTab, teTab)
NX_ORDINAL_DETAILS(TThemedTabSet, teTabSet)
NX_ORDINAL_DETAILS(TThemedTaskBand, teTaskBand)
NX_ORDINAL_DETAILS(TThemedTaskBar, teTaskBar)
NX_ORDINAL_DETAILS(TThemedTaskDialog, teTaskDialog)
NX_ORDINAL_DETAILS(TThemedTextLabel, teTextLabel)
NX_ORDINAL_DETAILS(TThemedTextStyle, teTextStyle)
NX_ORDINAL_DETAILS(TThemedToggleSwitch, teToggleSwitch)
NX_ORDINAL_DETAILS(TThemedToolBar, teToolBar)
NX_ORDINAL_DETAILS(TThemedToolTip, teToolTip)
NX_ORDINAL_DETAILS(TThemedTrackBar, teTrackBar)
NX_ORDINAL_DETAILS(TThemedTrayNotify, teTrayNotify)
NX_ORDINAL_DETAILS(TThemedTreeview, teTreeview)
NX_ORDINAL_DETAILS(TThemedWindow, teWindow)
#undef NX_ORDINAL_DETAILS

// ---------------------------------------------------------------------------
// Element services

bool TCustomElementServices::DrawEdge(TCustomStyleServices&, TCanvas&, int, int, const TRect&, TElementEdges,
                                      TElementEdgeFlags, TRect*, int) {
  // The defaults of this class return false and leave the output parameters as they were, while
  // several base style methods reset theirs. Callers should initialise their outputs and test the
  // result.
  return false;
}
bool TCustomElementServices::DrawElement(TCustomStyleServices&, TCanvas&, int, int, const TRect&, const TRect*, int) {
  return false;
}
bool TCustomElementServices::DrawIcon(TCustomStyleServices&, TCanvas&, int, int, const TRect&, const TImageList*, int,
                                      int) {
  return false;
}
bool TCustomElementServices::DrawText(TCustomStyleServices&, TCanvas&, int, int, const String&, TRect&, TTextFormat,
                                      const TStyleTextOptions&, int) {
  return false;
}
bool TCustomElementServices::GetElementContentRect(TCustomStyleServices&, TCanvas&, int, int, const TRect&, TRect&,
                                                   int) {
  return false;
}
bool TCustomElementServices::GetElementColor(TCustomStyleServices&, int, int, TElementColor, TColor&) { return false; }
bool TCustomElementServices::GetElementMargins(TCustomStyleServices&, TCanvas&, int, int, const TRect*, TElementMargin,
                                               TElementMargins&, int) {
  return false;
}
bool TCustomElementServices::GetElementRegion(TCustomStyleServices&, TCanvas&, int, int, const TRect&,
                                              std::optional<TRegion>&, int) {
  return false;
}
bool TCustomElementServices::GetElementSize(TCustomStyleServices&, TCanvas&, int, int, const TRect*, TElementSize,
                                            TSize&, int) {
  return false;
}
bool TCustomElementServices::GetTextExtent(TCustomStyleServices&, TCanvas&, int, int, const String&, TTextFormat,
                                           const TRect*, TRect&, int) {
  return false;
}
bool TCustomElementServices::HasTransparentParts(TCustomStyleServices&, int, int) { return false; }

bool TUxThemeElementServices::DrawEdge(TCustomStyleServices&, TCanvas& ADC, int APart, int AState, const TRect& AR,
                                       TElementEdges AEdges, TElementEdgeFlags AFlags, TRect* AContentRect, int) {
  // The style passed in is not consulted: the call goes to the system style, with Details putting
  // the served element in front of the part and state. The other methods of this class follow the
  // same pattern.
  return TStyleManager::SystemStyle().DrawEdge(ADC, Details(APart, AState), AR, AEdges, AFlags, AContentRect);
}
bool TUxThemeElementServices::DrawElement(TCustomStyleServices&, TCanvas& ADC, int APart, int AState, const TRect& AR,
                                          const TRect* AClipRect, int) {
  // The resolution is sent as 0, which has no effect on the system style, since its DoDrawElement
  // does not read that argument and asks for the screen's resolution itself.
  return TStyleManager::SystemStyle().DrawElement(ADC, Details(APart, AState), AR, AClipRect, 0);
}
bool TUxThemeElementServices::DrawIcon(TCustomStyleServices&, TCanvas& ADC, int APart, int AState, const TRect& AR,
                                       const TImageList* AImages, int AIndex, int) {
  return TStyleManager::SystemStyle().DrawIcon(ADC, Details(APart, AState), AR, AImages, AIndex);
}
bool TUxThemeElementServices::DrawText(TCustomStyleServices&, TCanvas& ADC, int APart, int AState, const String& AS,
                                       TRect& AR, TTextFormat AFlags, const TStyleTextOptions& AOptions, int) {
  return TStyleManager::SystemStyle().DrawText(ADC, Details(APart, AState), AS, AR, AFlags, AOptions, 0);
}
bool TUxThemeElementServices::GetElementContentRect(TCustomStyleServices&, TCanvas& ADC, int APart, int AState,
                                                    const TRect& ABoundingRect, TRect& AContentRect, int) {
  return TStyleManager::SystemStyle().GetElementContentRect(ADC, Details(APart, AState), ABoundingRect, AContentRect);
}
bool TUxThemeElementServices::GetElementColor(TCustomStyleServices&, int APart, int AState, TElementColor AElementColor,
                                              TColor& AColor) {
  return TStyleManager::SystemStyle().GetElementColor(Details(APart, AState), AElementColor, AColor);
}
bool TUxThemeElementServices::GetElementMargins(TCustomStyleServices&, TCanvas& ADC, int APart, int AState,
                                                const TRect* ARect, TElementMargin AMargin, TElementMargins& AMargins,
                                                int ADPI) {
  // The system style has no margins of its own, so this reaches the base method, which zeroes
  // AMargins and returns false.
  return TStyleManager::SystemStyle().GetElementMargins(ADC, Details(APart, AState), ARect, AMargin, AMargins, ADPI);
}
bool TUxThemeElementServices::GetElementRegion(TCustomStyleServices&, TCanvas& ADC, int APart, int AState,
                                               const TRect& ARect, std::optional<TRegion>& ARegion, int) {
  return TStyleManager::SystemStyle().GetElementRegion(ADC, Details(APart, AState), ARect, ARegion);
}
bool TUxThemeElementServices::GetElementSize(TCustomStyleServices&, TCanvas& ADC, int APart, int AState,
                                             const TRect* ARect, TElementSize AElementSize, TSize& ASize, int ADPI) {
  // Here the resolution is passed on, because the system style scales its check and radio boxes by
  // it.
  return TStyleManager::SystemStyle().GetElementSize(ADC, Details(APart, AState), ARect, AElementSize, ASize, ADPI);
}
bool TUxThemeElementServices::GetTextExtent(TCustomStyleServices&, TCanvas& ADC, int APart, int AState,
                                            const String& AText, TTextFormat AFlags, const TRect* ABoundingRect,
                                            TRect& AExtentRect, int) {
  return TStyleManager::SystemStyle().GetTextExtent(ADC, Details(APart, AState), AText, AFlags, ABoundingRect,
                                                    AExtentRect);
}
bool TUxThemeElementServices::HasTransparentParts(TCustomStyleServices&, int APart, int AState) {
  return TStyleManager::SystemStyle().HasTransparentParts(Details(APart, AState));
}

// ---------------------------------------------------------------------------
// TUxThemeStyle

namespace {

// The item state of a list or tree value from the first item value on.
int ItemState(int AOffset) { return AOffset + ITEM_NORMAL; }

}  // namespace

// Surfaces that hold editable text or items get the window colour; anything not named falls to the
// button face. scEditDisabled, for example, is not listed beside scEdit, so a disabled edit takes
// the button face.
TColor TUxThemeStyle::GetStyleColor(TStyleColor AColor) {
  switch (AColor) {
    case scBorder: return clWindowFrame;
    case scEdit:
    case scGrid:
    case scListBox:
    case scListView:
    case scTreeView:
    case scComboBox: return clWindow;
    case scHintGradientBase:
    // Both ends of the hint gradient are the same colour, so a hint painted from them comes out
    // flat.
    case scHintGradientEnd: return clInfoBk;
    case scGenericGradientBase: return clBtnHighlight;
    default: return clBtnFace;
  }
}

// Sorts the fonts into caption, selected and disabled groups, and the rest use the window text
// colour. A new disabled or selected font must be added to its group, or it will look like normal
// text.
TColor TUxThemeStyle::GetStyleFontColor(TStyleFont AFont) {
  switch (AFont) {
    case sfCaptionTextNormal:
    case sfSmCaptionTextNormal: return clCaptionText;
    case sfCaptionTextInactive:
    case sfSmCaptionTextInactive: return clInactiveCaptionText;
    case sfEditBoxTextSelected:
    case sfListItemTextSelected:
    case sfTreeItemTextSelected:
    case sfGridItemSelected:
    case sfComboBoxItemSelected: return clHighlightText;
    case sfTextLabelDisabled:
    case sfPanelTextDisabled:
    case sfButtonTextDisabled:
    case sfCheckBoxTextDisabled:
    case sfRadioButtonTextDisabled:
    case sfGroupBoxTextDisabled:
    case sfWindowTextDisabled:
    case sfEditBoxTextDisabled:
    case sfMenuItemTextDisabled:
    case sfToolItemTextDisabled:
    case sfHeaderSectionTextDisabled:
    case sfStatusPanelTextDisabled:
    case sfTabTextInactiveDisabled:
    case sfTabTextActiveDisabled:
    case sfListItemTextDisabled:
    case sfPopupMenuItemTextDisabled:
    case sfComboBoxItemDisabled:
    case sfTreeItemTextDisabled: return clGrayText;
    default: return clWindowText;
  }
}

bool TUxThemeStyle::DrawEdge(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                             TElementEdges AEdges, TElementEdgeFlags AFlags, TRect* AContentRect) {
  return TCustomStyleServices::DrawEdge(ADC, ADetails, AR, AEdges, AFlags, AContentRect);
}

// Resolutions at or below the design one, including 0 for an unknown resolution, give 13, so the
// box never shrinks. At twice the design resolution the side is 26.
int PlainCheckBoxSide(int APixelsPerInch) {
  constexpr int kDesignSide = 13;
  return APixelsPerInch > kDesignPixelsPerInch ? MulDiv(kDesignSide, APixelsPerInch, kDesignPixelsPerInch) : kDesignSide;
}

bool TUxThemeStyle::DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                                  const TRect* AClipRect, int) {
  // Refused before the canvas is touched, so the caller can paint the element itself on an
  // unchanged canvas.
  if (ADetails.Element != teButton) return false;
  // Several branches replace the brush, so it is saved once here and restored at the single exit
  // below.
  const TBrush brush = ADC.Brush;
  TRect r = AR;
  bool drawn = true;
  switch (ADetails.Part) {
    case BP_PUSHBUTTON:
      ADC.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
      ADC.FillRect(r);
      // The default button gets a one pixel frame, and the rectangle then shrinks so that the
      // raised edge lies inside it. A button of (0, 0, 75, 25) has its edge drawn in (1, 1, 74,
      // 24).
      if (ADetails.State == PBS_DEFAULTED) {
        ADC.Brush.Color = clWindowFrame;
        ADC.FrameRect(r);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      }
      // Only the pressed state is sunken; normal, hot, disabled and defaulted buttons share the
      // raised edge.
      ADC.DrawEdge(r, ADetails.State == PBS_PRESSED ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      break;
    case BP_CHECKBOX:
    case BP_RADIOBUTTON: {
      // The box is cut to the smaller side of the rectangle so that it stays inside: a rectangle
      // 10 pixels high gets a box of 10, even where the plain side is 13.
      const int side = std::min(PlainCheckBoxSide(nx_graphics::ScreenPixelsPerInch()), std::min(r.Width(), r.Height()));
      // The box sits at the left and is centred vertically. With a height of 25 and a side of 13
      // it starts 6 pixels below the top. Right and bottom are placeholders until the next two
      // lines set them.
      TRect box{r.Left, r.Top + (r.Height() - side) / 2, 0, 0};
      box.Right = box.Left + side;
      box.Bottom = box.Top + side;
      ADC.Brush = TBrush{ADetails.State == PBS_DISABLED ? clBtnFace : clWindow, TBrushStyle::bsSolid};
      ADC.FillRect(box);
      TRect edge = box;
      ADC.DrawEdge(edge, EDGE_SUNKEN, BF_RECT);
      break;
    }
    case BP_GROUPBOX:
      // Only the frame is drawn and nothing is filled, so the background inside the group box
      // stays as it was.
      ADC.DrawEdge(r, EDGE_ETCHED, BF_RECT);
      break;
    case BP_COMMANDLINKGLYPH: {
      // An arrow pointing right, centred: green, darker when hot or pressed, grey disabled.
      const TColor colour = ADetails.State == PBS_DISABLED ? clGrayText
                            : ADetails.State == PBS_HOT || ADetails.State == PBS_PRESSED ? RGB(0x1E, 0x6B, 0x3A)
                                                                                         : RGB(0x2F, 0x85, 0x5A);
      const int side = std::min(20, std::min(r.Width(), r.Height()));
      // In a 40 by 30 rectangle at the origin, side is 20, x is 10, y is 5 and mid is 15. The
      // shaft below then fills (10, 13, 20, 18), and the head has its corners at (20, 8), (29, 15)
      // and (20, 21).
      const int x = r.Left + (r.Width() - side) / 2, y = r.Top + (r.Height() - side) / 2, mid = y + side / 2;
      // This branch alone changes the pen, so the pen is saved and restored here and not with the
      // brush.
      const TPen pen = ADC.Pen;
      ADC.Brush = TBrush{colour, TBrushStyle::bsSolid};
      // The polygon's outline takes the fill colour, so the head has no visible border against the
      // shaft.
      ADC.Pen.Color = colour;
      ADC.Pen.Style = TPenStyle::psSolid;
      ADC.Pen.Width = 1;
      // The extra 1 at the bottom makes the shaft an odd number of pixels high, even about mid,
      // and keeps it one pixel high when side is below 8 and side / 8 is 0.
      ADC.FillRect(TRect{x, mid - side / 8, x + side / 2, mid + side / 8 + 1});
      ADC.Polygon({TPoint{x + side / 2, y + side / 6}, TPoint{x + side - 1, mid}, TPoint{x + side / 2, y + side - 1 - side / 6}});
      ADC.Pen = pen;
      break;
    }
    // An unknown part still passes through the brush restore below, and false reports that nothing
    // was painted.
    default: drawn = false;
  }
  ADC.Brush = brush;
  return drawn;
}

// Chooses a text colour and leaves the drawing to the base method. A colour set by the caller
// wins, then the one for the element and state, and if neither exists the canvas font keeps its
// own colour.
bool TUxThemeStyle::DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR,
                               TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) {
  // The caller's options are const, so the colour is added to a copy.
  TStyleTextOptions options = AOptions;
  if (!(options.Flags & stfTextColor)) {
    TColor colour;
    if (GetElementColor(ADetails, ecTextColor, colour)) {
      options.Flags |= stfTextColor;
      options.TextColor = colour;
    }
  }
  return TCustomStyleServices::DoDrawText(ADC, ADetails, AS, AR, AFlags, options, ADPI);
}

bool TUxThemeStyle::GetElementColor(const TThemedElementDetails& ADetails, TElementColor AElementColor,
                                    TColor& AColor) {
  // The element has to be known before the state is read, because the numbers overlap: state 3 is
  // ITEM_SELECTED for an item but PBS_PRESSED for a button.
  const bool item = ADetails.Element == teTreeview || ADetails.Element == teListView;
  if (AElementColor == ecTextColor) {
    if (item) {
      // Must stay in step with the fill colour below: highlight text is given only for
      // ITEM_SELECTED, the one state with a highlight fill. ITEM_SELECTEDNOTFOCUS gets window text
      // on the window colour.
      AColor = ADetails.State == ITEM_DISABLED   ? clGrayText
               : ADetails.State == ITEM_SELECTED ? clHighlightText
                                                 : clWindowText;
      return true;
    }
    if (ADetails.Element == teButton) {
      AColor = ADetails.State == PBS_DISABLED ? clGrayText : clBtnText;
      return true;
    }
    // False leaves the colour to the caller; in DoDrawText it means that the canvas font colour
    // stays.
    return false;
  }
  if (AElementColor == ecFillColor) {
    // Unlike the text colour, a fill colour exists for each element: whatever is not a list or
    // tree item gets the button face.
    AColor = item ? (ADetails.State == ITEM_SELECTED ? clHighlight : clWindow) : clBtnFace;
    return true;
  }
  return false;
}

// Only check and radio boxes have a size of their own. The rectangle and the kind of size asked
// for make no difference to it.
bool TUxThemeStyle::GetElementSize(TCanvas&, const TThemedElementDetails& ADetails, const TRect*, TElementSize,
                                   TSize& ASize, int ADPI) {
  if (ADetails.Element == teButton && (ADetails.Part == BP_CHECKBOX || ADetails.Part == BP_RADIOBUTTON)) {
    // DoDrawElement takes its side from the same function, so measured and drawn boxes agree when
    // ADPI is the screen's resolution. An ADPI of 0 gives 13.
    const int side = PlainCheckBoxSide(ADPI);
    ASize = TSize{side, side};
    return true;
  }
  ASize = TSize{};
  return false;
}

// Push buttons lose two pixels on each side to leave room for the edge, so a 75 by 25 button has a
// content area of 71 by 21. Other elements keep their full rectangle, and the answer is true for
// them too.
bool TUxThemeStyle::DoGetElementContentRect(TCanvas&, const TThemedElementDetails& ADetails,
                                            const TRect& ABoundingRect, TRect& AContentRect, int) {
  AContentRect = ABoundingRect;
  if (ADetails.Element == teButton && ADetails.Part == BP_PUSHBUTTON)
    AContentRect = TRect{ABoundingRect.Left + 2, ABoundingRect.Top + 2, ABoundingRect.Right - 2,
                         ABoundingRect.Bottom - 2};
  return true;
}

// Turns a button value into a part by range and into a state by its distance from the first value
// of that range. This relies on the enumerators of each range being consecutive and in the order
// of the state numbers; inserting one shifts the states after it.
TThemedElementDetails TUxThemeStyle::GetElementDetails(TThemedButton ADetail) {
  auto in = [ADetail](TThemedButton AFirst, TThemedButton ALast) { return ADetail >= AFirst && ADetail <= ALast; };
  // The cap folds values past the defaulted state into it: an offset of 5 would give state 6 and
  // is cut to PBS_DEFAULTED, which is 5.
  if (in(tbPushButtonNormal, tbPushButtonDefaultedAnimating))
    return {teButton, BP_PUSHBUTTON, std::min(int(ADetail - tbPushButtonNormal) + PBS_NORMAL, int(PBS_DEFAULTED))};
  // States count from 1 across the whole range, so the fifth radio button value, at offset 4, is
  // state 5. Check boxes are numbered the same way.
  if (in(tbRadioButtonUncheckedNormal, tbRadioButtonCheckedDisabled))
    return {teButton, BP_RADIOBUTTON, int(ADetail - tbRadioButtonUncheckedNormal) + 1};
  if (in(tbCheckBoxUncheckedNormal, tbCheckBoxExcludedDisabled))
    return {teButton, BP_CHECKBOX, int(ADetail - tbCheckBoxUncheckedNormal) + 1};
  if (in(tbGroupBoxNormal, tbGroupBoxDisabled)) return {teButton, BP_GROUPBOX, int(ADetail - tbGroupBoxNormal) + 1};
  if (in(tbCommandLinkGlyphNormal, tbCommandLinkGlyphDefaulted))
    return {teButton, BP_COMMANDLINKGLYPH, int(ADetail - tbCommandLinkGlyphNormal) + PBS_NORMAL};
  // Part 0 matches no case in DoDrawElement, so drawing such a value returns false.
  return {teButton, 0, 0};
}

TThemedElementDetails TUxThemeStyle::GetElementDetails(TThemedListview ADetail) {
  // Item values share one part and differ in state: the first is ITEM_NORMAL, the third
  // ITEM_SELECTED. GetElementColor depends on that numbering.
  if (ADetail >= tlListItemNormal && ADetail <= tlListItemSelectedNotFocus)
    return {teListView, LVP_LISTITEM, ItemState(ADetail - tlListItemNormal)};
  // Values after the items become parts of their own in state 1. The first of them is part 1 + 1 =
  // 2, so it cannot collide with LVP_LISTITEM, which is 1. Values before the items give part 0.
  return {teListView, ADetail > tlListItemSelectedNotFocus ? int(ADetail - tlListItemSelectedNotFocus) + 1 : 0, 1};
}

TThemedElementDetails TUxThemeStyle::GetElementDetails(TThemedTreeview ADetail) {
  if (ADetail >= ttItemNormal && ADetail <= ttItemSelectedNotFocus)
    return {teTreeview, TVP_TREEITEM, ItemState(ADetail - ttItemNormal)};
  // The closed glyph is state 1, and the opened one is state 2 if it directly follows it in the
  // enumeration. Hot glyphs repeat this under part 4.
  if (ADetail == ttGlyphClosed || ADetail == ttGlyphOpened) return {teTreeview, 2, int(ADetail - ttGlyphClosed) + 1};
  if (ADetail == ttBranch) return {teTreeview, 3, 0};
  if (ADetail == ttHotGlyphClosed || ADetail == ttHotGlyphOpened)
    return {teTreeview, 4, int(ADetail - ttHotGlyphClosed) + 1};
  return {teTreeview, 0, 0};
}

// ---------------------------------------------------------------------------
// TStyleManager

TUxThemeStyle& TStyleManager::SystemStyle() {
  // Built on the first call, so code that runs during static initialisation can already ask for
  // it.
  static TUxThemeStyle style;
  return style;
}

// The reference holds only while that style lives and stays active; after SetStyle or the style's
// destruction, callers should ask again.
TCustomStyleServices& TStyleManager::ActiveStyle() { return fActive ? *fActive : SystemStyle(); }

std::vector<TCustomStyleServices*>& TStyleManager::RegisteredStyles() {
  // The system style's own destructor also runs UnRegisterStyle when the process ends, so the list
  // must still exist at that point.
  static auto* styles = NeverDestroyed(new std::vector<TCustomStyleServices*>());
  return *styles;
}

void TStyleManager::SetStyle(TCustomStyleServices* AStyle) {
  // The check comes before the assignment, so a refused style leaves the current one in force.
  // Null and the system style pass without being registered.
  if (AStyle && AStyle != &SystemStyle() && !IsRegistered(AStyle))
    throw EInvalidOperation(u"The style is not registered");
  // The system style is stored as null, which lets IsCustomStyleActive decide by a plain null
  // test.
  fActive = AStyle == &SystemStyle() ? nullptr : AStyle;
}

void TStyleManager::RegisterStyle(TCustomStyleServices* AStyle) {
  // Registering the same object twice does nothing. This test must come before the name test, or
  // the style would clash with its own name and throw.
  if (!AStyle || IsRegistered(AStyle)) return;
  if (Style(AStyle->Name())) throw EInvalidOperation(u"A style named \"" + AStyle->Name() + u"\" is already registered");
  RegisteredStyles().push_back(AStyle);
}

// Runs from the base destructor, when the derived part of the style is already gone, so it
// compares addresses only and must not call Name or another virtual method.
void TStyleManager::UnRegisterStyle(TCustomStyleServices* AStyle) {
  // Without this, ActiveStyle would go on returning a style that is being destroyed.
  if (fActive == AStyle) fActive = nullptr;
  std::erase(RegisteredStyles(), AStyle);
}

bool TStyleManager::IsRegistered(const TCustomStyleServices* AStyle) {
  const std::vector<TCustomStyleServices*>& styles = RegisteredStyles();
  // Compares addresses and does not look into the style, so a pointer to an unknown object simply
  // gives false.
  return std::find(styles.begin(), styles.end(), AStyle) != styles.end();
}

// Asks each registered style for its name at the time of the call, so the listed objects must be
// alive. The system style is not in the list and is not found here by its name.
TCustomStyleServices* TStyleManager::Style(const String& AName) {
  for (TCustomStyleServices* s : RegisteredStyles())
    if (SameText(s->Name(), AName)) return s;
  return nullptr;
}

// Names come in order of registration, as copies, and without the system style; a caller offering
// a choice of styles has to add that one itself.
std::vector<String> TStyleManager::StyleNames() {
  std::vector<String> names;
  for (TCustomStyleServices* s : RegisteredStyles()) names.push_back(s->Name());
  return names;
}

}  // namespace nx_widgets
