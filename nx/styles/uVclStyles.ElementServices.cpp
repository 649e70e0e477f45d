/*
 * Answers colour, size, margin and drawing requests for themed elements such as grids, menus, tool
 * bars, panels and hints from the resources of a custom style. A request reaches an element class
 * with the style service as an argument. The class looks up the style's colours, fonts or painted
 * objects by state, and the classes built on a TUxTheme base pass states they don't cover to that
 * base. Colour requests mostly run through tables searched by FromRows, while drawing goes to the
 * PaintStyle functions or to the style's own menu and tool painters. The classes declare no data
 * members, so the accessor functions at the end can hand out one shared instance of each.
 */
#include "nx/styles/uVclStyles.ElementServices.h"

#include <algorithm>

namespace nx_styles {

using namespace nx_graphics;
using namespace nx_widgets;

// AAmount is a percentage. A positive one moves each channel that share of its remaining distance
// to 255, a negative one takes that share off the channel. With a channel of 100, an amount of 20
// gives 100 + 155 * 20 / 100 = 131, and -20 gives 100 - 20 = 80.
TColor ShiftColor(TColor AColor, int AAmount) {
  // A TColor may name a system colour instead of holding red, green and blue, so it is resolved
  // before the channels are split off.
  const TColor c = ColorToRGB(AColor);
  auto shift = [AAmount](int ch) {
    // The division is on integers and truncates towards zero, so small shifts can vanish: a
    // channel of 3 with an amount of -20 gives -60 / 100 = 0 and stays 3.
    const int v = AAmount >= 0 ? ch + (255 - ch) * AAmount / 100 : ch + ch * AAmount / 100;
    // Amounts beyond 100 either way would leave the byte range: a channel of 100 with -150 comes
    // to -50 and is held at 0.
    return std::clamp(v, 0, 255);
  };
  return RGB(shift(GetRValue(c)), shift(GetGValue(c)), shift(GetBValue(c)));
}

namespace {


// The cast is to a reference, so a service that is not a TNVclCustomStyle raises std::bad_cast
// instead of yielding null. The helpers below go through here and share that precondition.
TNVclCustomStyle& Own(TCustomStyleServices& AStyle) { return dynamic_cast<TNVclCustomStyle&>(AStyle); }
TSeStyle& Src(TCustomStyleServices& AStyle) { return Own(AStyle).Source(); }
TColor C(TCustomStyleServices& AStyle, TSeStyleColor AColor) { return Src(AStyle).Colors().GetColor(AColor); }
// Only the colour of the style's font is taken; its face and size play no part in the answers
// given here.
TColor F(TCustomStyleServices& AStyle, TSeStyleFont AFont) { return Src(AStyle).Fonts().GetFont(AFont).Color(); }
// The lookup goes through the style's own table of system colours, so clBtnFace here is the
// style's button face and not the desktop's.
TColor S(TCustomStyleServices& AStyle, TColor AColor) { return Src(AStyle).SysColors().GetColor(AColor); }
// Picks the border colour for grid cells. When the style gives button faces and windows the same
// colour, a border in the face colour would not stand out from a window-coloured surface, so the
// button shadow is used instead.
TColor FaceRule(TCustomStyleServices& AStyle) {
  return S(AStyle, clBtnFace) == S(AStyle, clWindow) ? S(AStyle, clBtnShadow) : S(AStyle, clBtnFace);
}

// A size or margin at ADPI when the screen's resolution is below it.
int Scaled(int AValue, int ADPI) {
  const int screen = ScreenPixelsPerInch();
  // Values are only ever enlarged. With a screen at 96 and ADPI at 144, 16 becomes 24; with a
  // screen at 144 and ADPI at 96, 16 stays 16. An ADPI of 0 also leaves the value alone.
  return screen < ADPI ? MulDiv(AValue, ADPI, screen) : AValue;
}

// Colour rows: per state, the colours of some kinds.
struct TColorRow {
  // Matched by equality with the requested state. Parts are not recorded, so the state value alone
  // has to identify the element.
  int State;
  // An initializer_list refers to its values without owning them. Rows must therefore be used
  // while the braces or the named list they came from are still alive, and must not be stored.
  std::initializer_list<std::pair<TElementColor, TColor>> Colors;
};
// AColor is written only on a match. On false it still holds what the caller passed, which lets
// the caller go on to its base class. The rows are built in full before the search starts, so each
// request evaluates the colours of the whole table and not just the one it returns.
bool FromRows(std::initializer_list<TColorRow> ARows, int AState, TElementColor AKind, TColor& AColor) {
  for (const TColorRow& row : ARows) {
    // A row whose state matches but which lacks the wanted kind does not end the search; a later
    // row for the same state could still supply it.
    if (row.State != AState) continue;
    for (const auto& [kind, colour] : row.Colors)
      if (kind == AKind) {
        AColor = colour;
        return true;
      }
  }
  return false;
}

// The plain edge painter: the edge on AR; a content rectangle receives AR's inside (what it
// held before is not read).
bool DrawEdgeInto(TCustomStyleServices& AStyle, TCanvas& ADC, const TRect& AR, TElementEdges AEdges,
                  TElementEdgeFlags AFlags, TRect* AContentRect) {
  // The qualified name calls the base implementation directly, without virtual dispatch, so an
  // override of DrawEdge in the style's class is not entered from here. The empty details carry no
  // element, part or state, which leaves the look of the edge to AEdges and AFlags.
  return AStyle.TCustomStyleServices::DrawEdge(ADC, TThemedElementDetails{}, AR, AEdges, AFlags, AContentRect);
}

// Button-like objects: four consecutive states normal, hot, pressed, disabled.
constexpr TSeState kButtonStates[] = {ssNormal, ssHot, ssPressed, ssDisabled};

// ---- tab set

class TCustomStyleTabSetElements : public TUxThemeTabSetElements {
 public:
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    // Selected and unselected tabs use the two generic gradient colours the other way round for
    // their fill: the end colour for a normal tab, the base colour for the selected one. That
    // contrast is what sets the active tab apart.
    if (FromRows({{tbsBackground, {{ecFillColor, C(s, ktcWindow)}}},
                  {tbsTabNormal,
                   {{ecFillColor, C(s, ktcGenericGradientEnd)},
                    {ecTextColor, F(s, ktfTabTextInactiveNormal)},
                    {ecEdgeShadowColor, C(s, ktcGenericGradientBase)},
                    {ecEdgeDkShadowColor, C(s, ktcGenericGradientEnd)},
                    {ecEdgeFillColor, S(s, clBtnShadow)}}},
                  {tbsTabSelected,
                   {{ecFillColor, C(s, ktcGenericGradientBase)},
                    {ecTextColor, F(s, ktfTabTextActiveNormal)},
                    {ecEdgeHighLightColor, Lighter(C(s, ktcGenericGradientBase), 19)},
                    {ecEdgeShadowColor, C(s, ktcGenericGradientBase)},
                    {ecEdgeDkShadowColor, C(s, ktcGenericGradientEnd)}}}},
                 AState, AKind, AColor))
      return true;
    // Reached for states without a row and also for kinds that a row leaves out. A request for
    // ecEdgeFillColor on the selected tab, for example, ends up here although tbsTabSelected has a
    // row.
    return TUxThemeTabSetElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- grid

class TCustomStyleGridElements : public TUxThemeGridElements {
 public:
  // Part, state and resolution are ignored: grid edges look the same for any cell and depend only
  // on the edges and flags asked for.
  bool DrawEdge(TCustomStyleServices& AStyle, TCanvas& ADC, int, int, const TRect& AR, TElementEdges AEdges,
                TElementEdgeFlags AFlags, TRect* AContentRect, int) override {
    return DrawEdgeInto(AStyle, ADC, AR, AEdges, AFlags, AContentRect);
  }
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    // Stays null only on the path that leaves through the default case, so the painting call below
    // the switch always has a name.
    const char16_t* name = nullptr;
    switch (AState) {
      case tgIndicatorArrow: name = u"curArrow"; break;
      case tgIndicatorEdit: name = u"curEdit"; break;
      case tgIndicatorInsert: name = u"curInsert"; break;
      case tgIndicatorMultiDot: name = u"curMultiDot"; break;
      case tgIndicatorMultiArrow: name = u"curMultiArrow"; break;
      default: return TUxThemeGridElements::DrawElement(AStyle, ADC, APart, AState, AR, AClipRect, ADPI);
    }
    // The row indicators are bitmaps of the style's DBGrid control, looked up by the name chosen
    // above; cells never get this far.
    return PaintStyleBitmapObject(&Own(AStyle), ADC, AR, AClipRect, u"DBGrid", name, ADPI);
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    // Fetched once up front because several rows below share them, in the themed, gradient and
    // classic variants of the cells.
    const TColor gBase = C(s, ktcGenericGradientBase), gEnd = C(s, ktcGenericGradientEnd);
    const TColor selected = F(s, ktfGridItemSelected), fixedN = F(s, ktfGridItemFixedNormal);
    const TColor fixedH = F(s, ktfGridItemFixedHot), fixedP = F(s, ktfGridItemFixedPressed);
    const TColor highlight = S(s, clHighlight);
    // The shared rows are named lists so that three normal states can reuse them. Copying such a
    // list into a row copies only a reference to its values, which is sound because these locals
    // outlive the FromRows call.
    const auto cellNormal = {std::pair{ecBorderColor, FaceRule(s)}, std::pair{ecFillColor, C(s, ktcGrid)},
                             std::pair{ecTextColor, F(s, ktfGridItemNormal)}};
    const auto gradientSelected = {std::pair{ecTextColor, selected},
                                   std::pair{ecGradientColor1, Lighter(highlight, 10)},
                                   std::pair{ecGradientColor2, Darker(highlight, -20)}};
    const auto classicSelected = {std::pair{ecFillColor, highlight}, std::pair{ecTextColor, selected}};
    // The three drawing variants differ in the kinds they answer. Themed selected cells give only
    // a text colour, gradient ones add two gradient colours, and classic ones add a flat fill. A
    // fill request for tgCellSelected therefore goes on to the base class, while
    // tgClassicCellSelected answers it with the highlight colour. The pressed gradient header
    // swaps the two colours of the normal one, which reverses its shading.
    if (FromRows({{tgCellNormal, cellNormal},
                  {tgGradientCellNormal, cellNormal},
                  {tgClassicCellNormal, cellNormal},
                  {tgCellSelected, {{ecTextColor, selected}}},
                  {tgCellRowSelectedLeft, {{ecTextColor, selected}}},
                  {tgCellRowSelectedCenter, {{ecTextColor, selected}}},
                  {tgCellRowSelectedRight, {{ecTextColor, selected}}},
                  {tgFixedCellNormal,
                   {{ecBorderColor, S(s, clBtnFace)}, {ecFillColor, C(s, ktcGrid)}, {ecTextColor, fixedN}}},
                  {tgFixedCellHot, {{ecTextColor, fixedH}}},
                  {tgFixedCellPressed, {{ecTextColor, fixedP}}},
                  {tgGradientCellSelected, gradientSelected},
                  {tgGradientCellRowSelectedLeft, gradientSelected},
                  {tgGradientCellRowSelectedCenter, gradientSelected},
                  {tgGradientCellRowSelectedRight, gradientSelected},
                  {tgGradientFixedCellNormal,
                   {{ecBorderColor, FaceRule(s)},
                    {ecTextColor, fixedN},
                    {ecGradientColor1, gBase},
                    {ecGradientColor2, gEnd}}},
                  {tgGradientFixedCellHot,
                   {{ecTextColor, fixedH}, {ecGradientColor1, Lighter(gBase, 19)}, {ecGradientColor2, Lighter(gEnd, 19)}}},
                  {tgGradientFixedCellPressed,
                   {{ecTextColor, fixedP}, {ecGradientColor1, gEnd}, {ecGradientColor2, gBase}}},
                  {tgClassicCellSelected, classicSelected},
                  {tgClassicCellRowSelectedLeft, classicSelected},
                  {tgClassicCellRowSelectedCenter, classicSelected},
                  {tgClassicCellRowSelectedRight, classicSelected},
                  {tgClassicFixedCellNormal,
                   {{ecBorderColor, S(s, clBtnShadow)}, {ecFillColor, gEnd}, {ecTextColor, fixedN}}},
                  {tgClassicFixedCellHot, {{ecFillColor, gBase}, {ecTextColor, fixedH}}},
                  {tgClassicFixedCellPressed, {{ecFillColor, gBase}, {ecTextColor, fixedP}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeGridElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- category panel group

class TCustomStyleCategoryPanelGroupElements : public TUxThemeCategoryPanelGroupElements {
 public:
  // Only the themed header and the themed chevrons come from the style's objects; the other
  // states, the gradient header among them, are left to the base class.
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    const TNVclCustomStyle* style = &Own(AStyle);
    if (AState == tcpThemedHeader)
      return PaintStyleBitmapObject(style, ADC, AR, AClipRect, u"CategoryPanelGroup", u"Header", ADPI);
    // The offset from the first state indexes kButtonStates, so the range has to stay consecutive
    // in the order normal, hot, pressed. An opened chevron two past normal is painted with
    // ssPressed. The closed chevrons follow the same rule.
    if (AState >= tcpThemedChevronOpenedNormal && AState <= tcpThemedChevronOpenedPressed)
      return PaintStyleElementObject(style, ADC, AR, AClipRect, u"CategoryPanelGroup", u"ChevronOpened",
                                     kButtonStates[AState - tcpThemedChevronOpenedNormal], ADPI);
    if (AState >= tcpThemedChevronClosedNormal && AState <= tcpThemedChevronClosedPressed)
      return PaintStyleElementObject(style, ADC, AR, AClipRect, u"CategoryPanelGroup", u"ChevronClosed",
                                     kButtonStates[AState - tcpThemedChevronClosedNormal], ADPI);
    return TUxThemeCategoryPanelGroupElements::DrawElement(AStyle, ADC, APart, AState, AR, AClipRect, ADPI);
  }
  bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AS, TRect& AR,
                TTextFormat AFlags, const TStyleTextOptions&, int) override {
    // Kept so that the canvas can be handed back with the font colour it came with.
    const TColor old = ADC.Font.Color;
    TColor colour = clNone;
    // The colour comes from this class's own GetElementColor, including its fallback to the base.
    // If there is no answer, or the answer is clNone, the text is drawn in the colour the canvas
    // already has.
    if (GetElementColor(AStyle, APart, AState, ecTextColor, colour) && colour != clNone)
      ADC.Font.Color = AStyle.ColorToRGB(colour);
    // Drawing works on a copy, so the caller's rectangle keeps its values.
    TRect r = AR;
    DrawTextTransparent(ADC, AS, r, TextFormatToDrawTextFlags(AFlags));
    ADC.Font.Color = old;
    return true;
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    const TColor normal = F(s, ktfCategoryPanelGroupHeaderNormal), hot = F(s, ktfCategoryPanelGroupHeaderHot);
    // The unthemed chevrons are drawn shapes and not text, yet they borrow the header's font
    // colours as their fill so that they match the caption beside them. Pressed uses the hot
    // colour as well.
    if (FromRows({{tcpBackground, {{ecFillColor, C(s, ktcCategoryPanelGroup)}}},
                  {tcpGradientHeader,
                   {{ecTextColor, normal},
                    {ecGradientColor1, C(s, ktcGenericGradientEnd)},
                    {ecGradientColor2, C(s, ktcGenericGradientBase)}}},
                  {tcpThemedHeader, {{ecTextColor, normal}}},
                  {tcpChevronOpenedNormal, {{ecFillColor, normal}}},
                  {tcpChevronClosedNormal, {{ecFillColor, normal}}},
                  {tcpChevronOpenedHot, {{ecFillColor, hot}}},
                  {tcpChevronOpenedPressed, {{ecFillColor, hot}}},
                  {tcpChevronClosedHot, {{ecFillColor, hot}}},
                  {tcpChevronClosedPressed, {{ecFillColor, hot}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeCategoryPanelGroupElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
  bool GetElementSize(TCustomStyleServices&, TCanvas&, int, int, const TRect*, TElementSize, TSize& ASize,
                      int ADPI) override {
    // One square serves any part, state and kind of size. It grows with the resolution: 16 by 16
    // becomes 24 by 24 when ADPI is 144 on a screen at 96.
    ASize = TSize{Scaled(16, ADPI), Scaled(16, ADPI)};
    return true;
  }
};

// ---- panel

class TCustomStylePanelElements : public TUxThemePanelElements {
 public:
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    const TColor text = F(s, ktfPanelTextNormal);
    // Horizontal and vertical dock captions look alike, so each pair of states shares one list,
    // and so do the pin and close buttons further down. A change to a list shows in both of its
    // states.
    const auto dockNormal = {std::pair{ecBorderColor, S(s, clWindowFrame)}, std::pair{ecFillColor, S(s, clBtnFace)},
                             std::pair{ecTextColor, text}};
    // Differs from the normal caption only in its fill, a lightened panel colour in place of the
    // button face; border and text stay the same.
    const auto dockSelected = {std::pair{ecBorderColor, S(s, clWindowFrame)},
                               std::pair{ecFillColor, Lighter(C(s, ktcPanel), 50)}, std::pair{ecTextColor, text}};
    const auto pin = {std::pair{ecFillColor, C(s, ktcWindow)}, std::pair{ecEdgeHighLightColor, S(s, cl3DLight)},
                      std::pair{ecEdgeShadowColor, S(s, clBtnShadow)},
                      std::pair{ecEdgeDkShadowColor, S(s, clBtnHighlight)},
                      std::pair{ecEdgeFillColor, F(s, ktfButtonTextDisabled)}};
    if (FromRows({{tpPanelBackground, {{ecFillColor, C(s, ktcPanel)}, {ecTextColor, text}}},
                  {tpPanelBevel,
                   {{ecEdgeHighLightColor, S(s, clBtnHighlight)}, {ecEdgeShadowColor, S(s, clBtnShadow)}}},
                  {tpDockPanelHorzNormal, dockNormal},
                  {tpDockPanelVertNormal, dockNormal},
                  {tpDockPanelHorzSelected, dockSelected},
                  {tpDockPanelVertSelected, dockSelected},
                  {tpDockPanelPinNormal, pin},
                  {tpDockPanelCloseNormal, pin}},
                 AState, AKind, AColor))
      return true;
    // Receives the dock button states that have no row, since the table holds just the normal
    // state of the pin and close buttons.
    return TUxThemePanelElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- category buttons

class TCustomStyleCategoryButtonElements : public TUxThemeCategoryButtonElements {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    const TNVclCustomStyle* style = &Own(AStyle);
    // The offset from tcbButtonNormal indexes kButtonStates, which has four entries, so the range
    // must stay consecutive and no longer than that. With the order normal, hot, selected, a
    // selected button sits at offset 2 and is painted with ssPressed.
    if (AState >= tcbButtonNormal && AState <= tcbButtonSelected)
      return PaintStyleElementObject(style, ADC, AR, AClipRect, u"CategoryButtons", u"Face",
                                     kButtonStates[AState - tcbButtonNormal], ADPI);
    // The glyphs are plain bitmaps with a single look, so no draw state is passed, unlike for the
    // button faces above.
    if (AState == tcbCategoryGlyphOpened || AState == tcbCategoryGlyphClosed)
      return PaintStyleBitmapObject(style, ADC, AR, AClipRect, u"CategoryButtons",
                                    AState == tcbCategoryGlyphOpened ? u"ChevronOpened" : u"ChevronClosed", ADPI);
    return TUxThemeCategoryButtonElements::DrawElement(AStyle, ADC, APart, AState, AR, AClipRect, ADPI);
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    const TColor border = S(s, clBtnHighlight);
    // A selected category takes its gradient from the generic colours in the order end, base,
    // whereas a normal one uses the category buttons' own pair in the order base, end. The
    // chevrons are filled with the button text colour, so they follow the captions.
    if (FromRows({{tcbBackground, {{ecFillColor, C(s, ktcCategoryButtons)}}},
                  {tcbCategoryNormal,
                   {{ecBorderColor, border},
                    {ecTextColor, F(s, ktfCatgeoryButtonsCategoryNormal)},
                    {ecEdgeShadowColor, C(s, ktcCategoryButtonsGradientEnd)},
                    {ecGradientColor1, C(s, ktcCategoryButtonsGradientBase)},
                    {ecGradientColor2, C(s, ktcCategoryButtonsGradientEnd)}}},
                  {tcbCategorySelected,
                   {{ecBorderColor, border},
                    {ecTextColor, F(s, ktfCatgeoryButtonsCategorySelected)},
                    {ecEdgeShadowColor, C(s, ktcGenericGradientEnd)},
                    {ecGradientColor1, C(s, ktcGenericGradientEnd)},
                    {ecGradientColor2, C(s, ktcGenericGradientBase)}}},
                  {tcbButtonNormal, {{ecBorderColor, border}, {ecTextColor, F(s, ktfCatgeoryButtonsNormal)}}},
                  {tcbButtonHot, {{ecBorderColor, border}, {ecTextColor, F(s, ktfCatgeoryButtonsHot)}}},
                  {tcbButtonSelected, {{ecBorderColor, border}, {ecTextColor, F(s, ktfCatgeoryButtonsSelected)}}},
                  {tcbCategoryChevronOpened, {{ecFillColor, F(s, ktfCatgeoryButtonsNormal)}}},
                  {tcbCategoryChevronClosed, {{ecFillColor, F(s, ktfCatgeoryButtonsNormal)}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeCategoryButtonElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- text label

class TCustomStyleTextLabelElements : public TUxThemeTextLabelElements {
 public:
  bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AS, TRect& AR,
                TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) override {
    // The table in GetElementColor covers just these two states, so other label states are drawn
    // wholly by the base class.
    if (AState != ttlTextLabelNormal && AState != ttlTextLabelDisabled)
      return TUxThemeTextLabelElements::DrawText(AStyle, ADC, APart, AState, AS, AR, AFlags, AOptions, 0);
    TColor colour = clNone;
    // The style's colour takes precedence; the caller's colour is considered only when the lookup
    // gives no answer.
    if (!GetElementColor(AStyle, APart, AState, ecTextColor, colour) && (AOptions.Flags & stfTextColor))
      colour = AOptions.TextColor;
    // Declared ahead of the font change so that its lifetime spans both that change and the
    // drawing.
    TCanvasStateScope scope(ADC);
    if (colour != clNone) ADC.Font.Color = AStyle.ColorToRGB(colour);
    // The text is laid out in a copy, which leaves the caller's AR as it was.
    TRect r = AR;
    DrawTextTransparent(ADC, AS, r, TextFormatToDrawTextFlags(AFlags));
    return true;
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    // A shadow colour exists only for disabled labels and is derived from the disabled text
    // colour, so the two change together. For a normal label a shadow request goes to the base
    // class.
    if (FromRows({{ttlTextLabelNormal, {{ecTextColor, F(s, ktfStaticTextNormal)}}},
                  {ttlTextLabelDisabled,
                   {{ecTextColor, F(s, ktfStaticTextDisabled)},
                    {ecShadowColor, Darker(F(s, ktfStaticTextDisabled), -50)}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeTextLabelElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- control bar, hint

class TCustomStyleControlBarElements : public TUxThemeControlBarElements {
 public:
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    // Only the frame around a gradient item is answered from the style, running from the light to
    // the dark shade of its 3D edge colours.
    if (FromRows({{tcbGradientItemFrame,
                   {{ecGradientColor1, S(AStyle, cl3DLight)}, {ecGradientColor2, S(AStyle, cl3DDkShadow)}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeControlBarElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// Gives ordinary and balloon hints the same text and gradient colours, with one difference: the
// border of a balloon comes from the style, that of an ordinary hint from the base class.
class TCustomStyleHintElements : public TUxThemeHintElements {
 public:
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    auto& s = AStyle;
    // Answered ahead of the table because the balloon's row below has no border entry, and the
    // request would otherwise fall through to the base class.
    if (AState == thHintBalloon && AKind == ecBorderColor) {
      AColor = C(s, ktcBorder);
      return true;
    }
    if (FromRows({{thHintNormal,
                   {{ecTextColor, S(s, clWindowText)},
                    {ecGradientColor1, C(s, ktcHintGradientBase)},
                    {ecGradientColor2, C(s, ktcHintGradientEnd)}}},
                  {thHintBalloon,
                   {{ecTextColor, S(s, clWindowText)},
                    {ecGradientColor1, C(s, ktcHintGradientBase)},
                    {ecGradientColor2, C(s, ktcHintGradientEnd)}}}},
                 AState, AKind, AColor))
      return true;
    return TUxThemeHintElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

// ---- named-object buttons: search box, data navigator, media player

struct TNamedButtons {
  // Name of the control in the style whose objects are painted; the entries of Names are looked up
  // within it.
  const char16_t* Control;
  // State value of the first button in its normal state. States are counted from here in steps of
  // four per button.
  int First;
  // The order has to follow the order of the buttons in the state enumeration, since a name is
  // found by position alone. An insertion in the middle shifts the pictures of the buttons after
  // it.
  std::initializer_list<const char16_t*> Names;
};

// Splits the state into a button and a draw state. For the navigator, a state six past
// tdnbFirstNormal gives 6 / 4 = 1, which is btnPrior, and 6 % 4 = 2, which is ssPressed. This
// relies on each button having exactly four consecutive states in the order of kButtonStates.
bool PaintNamedButton(TCustomStyleServices& AStyle, TCanvas& ADC, int AState, const TRect& AR, const TRect* AClipRect,
                      int ADPI, const TNamedButtons& AButtons) {
  const int index = AState - AButtons.First;
  // A state outside the named buttons paints nothing yet returns true, the same result as a
  // painted button. The bound follows from the list: twelve names allow offsets 0 to 47.
  if (index < 0 || index >= static_cast<int>(AButtons.Names.size()) * 4) return true;
  PaintStyleElementObject(&Own(AStyle), ADC, AR, AClipRect, AButtons.Control, AButtons.Names.begin()[index / 4],
                          kButtonStates[index % 4], ADPI);
  return true;
}

// Paints the text and audio buttons of a search box; with two names it covers eight consecutive
// states from tsiTextNormal.
class TCustomStyleSearchIndicatorElements : public TCustomElementServices {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    return PaintNamedButton(AStyle, ADC, AState, AR, AClipRect, ADPI,
                            {u"SearchBox", tsiTextNormal, {u"btnText", u"btnAudio"}});
  }
  bool GetElementContentRect(TCustomStyleServices&, TCanvas&, int, int, const TRect&, TRect& AContentRect,
                             int) override {
    // A fixed extent with its origin at zero: neither the bounding rectangle nor the resolution
    // enters into it, so callers have to position and scale it themselves. The navigator and media
    // player buttons do the same with 16 by 16.
    AContentRect = TRect{0, 0, 24, 16};
    return true;
  }
};

// Paints the navigator's buttons, twelve names with four states each, through PaintNamedButton.
class TCustomStyleDataNavButtonElements : public TCustomElementServices {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    return PaintNamedButton(AStyle, ADC, AState, AR, AClipRect, ADPI,
                            {u"DBNavigator",
                             tdnbFirstNormal,
                             {u"btnFirst", u"btnPrior", u"btnNext", u"btnLast", u"btnInsert", u"btnDelete", u"btnEdit",
                              u"btnPost", u"btnCancel", u"btnRefresh", u"btnApplyUpdates", u"btnCancelUpdates"}});
  }
  bool GetElementContentRect(TCustomStyleServices&, TCanvas&, int, int, const TRect&, TRect& AContentRect,
                             int) override {
    AContentRect = TRect{0, 0, 16, 16};
    return true;
  }
};

// Paints the media player's buttons; nine names cover the 36 states that start at tmpbPlayNormal.
class TCustomStyleMPlayerButtonElements : public TCustomElementServices {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    return PaintNamedButton(AStyle, ADC, AState, AR, AClipRect, ADPI,
                            {u"MediaPlayer",
                             tmpbPlayNormal,
                             {u"btnPlay", u"btnPause", u"btnStop", u"btnNext", u"btnPrev", u"btnStep", u"btnBack",
                              u"btnRecord", u"btnEject"}});
  }
  bool GetElementContentRect(TCustomStyleServices&, TCanvas&, int, int, const TRect&, TRect& AContentRect,
                             int) override {
    AContentRect = TRect{0, 0, 16, 16};
    return true;
  }
};

// Paints the off track, the on track and the thumb of a switch. Each has three states and none of
// them is pressed, so the four-step arithmetic of PaintNamedButton does not fit and the class does
// its own.
class TCustomStyleToggleSwitchElements : public TCustomElementServices {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    static const TSeState states[] = {ssNormal, ssHot, ssDisabled};
    // Nine states in groups of three: the quotient picks the object, the remainder the draw state.
    // Offset 5 gives 5 / 3 = 1, TrackOn, and 5 % 3 = 2, ssDisabled.
    const int index = AState - ttsTrackOffNormal;
    if (index < 0 || index >= 9)
      return TCustomElementServices::DrawElement(AStyle, ADC, APart, AState, AR, AClipRect, ADPI);
    static const char16_t* const names[] = {u"TrackOff", u"TrackOn", u"Thumb"};
    return PaintStyleElementObject(&Own(AStyle), ADC, AR, AClipRect, u"ToggleSwitch", names[index / 3],
                                   states[index % 3], ADPI);
  }
};

// ---- tool bar

class TCustomStyleToolBarElements : public TCustomElementServices {
 public:
  bool DrawEdge(TCustomStyleServices& AStyle, TCanvas& ADC, int, int, const TRect& AR, TElementEdges AEdges,
                TElementEdgeFlags AFlags, TRect* AContentRect, int) override {
    TCanvasStateScope scope(ADC);
    return DrawEdgeInto(AStyle, ADC, AR, AEdges, AFlags, AContentRect);
  }
  // Tries the button families first, then separators, then the drop-down glyph, and takes whatever
  // is left as the bar's background. It therefore always returns true, and a state value it does
  // not know is drawn as background. The clip rectangle is not used.
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const TRect& AR, const TRect*,
                   int ADPI) override {
    TCanvasStateScope scope(ADC);
    TSeStyle& style = Src(AStyle);
    // The order must match the six consecutive states of each button family, because an entry is
    // picked by its offset from the family's first state.
    static const TSeToolItemDrawState states[] = {mtidsNormal,   mtidsHot,     mtidsPressed,
                                                  mtidsDisabled, mtidsChecked, mtidsCheckedHot};
    // Pairs the first state of each family with the tool item it is drawn as. A state four past
    // ttbSplitButtonNormal becomes a kticComboButton drawn with mtidsChecked.
    const std::pair<int, TSeToolItemClass> items[] = {{ttbButtonNormal, kticNormal},
                                                      {ttbDropDownButtonNormal, kticDropDown},
                                                      {ttbSplitButtonNormal, kticComboButton},
                                                      {ttbSplitButtonDropDownNormal, kticComboDropDown}};
    for (const auto& [first, item] : items)
      if (AState >= first && AState < first + 6) {
        style.ToolDrawItem(ktscToolBar, ADC, MakeToolItemInfo(AR, item, states[AState - first]), ADPI, kDefaultObject);
        return true;
      }
    // The whole range, horizontal and vertical and whatever its state, is drawn as one separator
    // in its normal state, since a separator does not react to the mouse.
    if (AState >= ttbSeparatorNormal && AState <= ttbSeparatorVertCheckedHot) {
      style.ToolDrawItem(ktscToolBar, ADC, MakeToolItemInfo(AR, kticSeparator, mtidsNormal), ADPI, u"ToolBar");
      return true;
    }
    if (AState >= ttbDropDownButtonGlyphNormal && AState <= ttbDropDownButtonGlyphPressed) {
      // The drop-down glyph is taken from the speed button's chevron, so tool bars and speed
      // buttons show the same arrow. No clip rectangle is passed on.
      PaintStyleElementObject(&Own(AStyle), ADC, AR, nullptr, u"SpeedButton\\Chevron", u"Glyph",
                              kButtonStates[AState - ttbDropDownButtonGlyphNormal], ADPI);
      return true;
    }
    style.ToolDraw(ktscToolBar, ADC, MakeToolInfo(AR), ADPI, u"ToolBar");
    return true;
  }
  bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int, int, const String& AS, TRect& AR, TTextFormat AFlags,
                const TStyleTextOptions& AOptions, int) override {
    TCanvasStateScope scope(ADC);
    // The state does not affect the text drawn here. A caller that wants the hot or disabled
    // colour has to fetch it with GetElementColor and pass it in with stfTextColor; otherwise the
    // canvas's font colour stands.
    if (AOptions.Flags & stfTextColor) ADC.Font.Color = AOptions.TextColor;
    Src(AStyle).DrawStyleText(ADC, MakeTextInfo(AR, AS, TextFormatToDrawTextFlags(AFlags)), 0);
    return true;
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int, int AState, TElementColor AKind, TColor& AColor) override {
    // Only text colours are answered; for other kinds AColor is left untouched.
    if (AKind != ecTextColor) return false;
    // The default for states the switch does not list, such as those of split buttons and
    // separators, so a text colour request always succeeds.
    TSeStyleFont font = ktfToolItemTextNormal;
    switch (AState) {
      case ttbButtonHot:
      case ttbDropDownButtonHot: font = ktfToolItemTextHot; break;
      case ttbButtonDisabled:
      case ttbDropDownButtonDisabled: font = ktfToolItemTextDisabled; break;
      // Pressed, checked and checked-hot buttons share the selected font, so a button that is held
      // down and one that is latched show the same text colour.
      case ttbButtonPressed:
      case ttbButtonChecked:
      case ttbButtonCheckedHot:
      case ttbDropDownButtonPressed:
      case ttbDropDownButtonChecked:
      case ttbDropDownButtonCheckedHot: font = ktfToolItemTextSelected; break;
      default: break;
    }
    AColor = F(AStyle, font);
    return true;
  }
  bool GetElementContentRect(TCustomStyleServices&, TCanvas&, int, int, const TRect& ABoundingRect,
                             TRect& AContentRect, int) override {
    // No inset is taken off: the content may use the full bounding rectangle.
    AContentRect = ABoundingRect;
    return true;
  }
  bool HasTransparentParts(TCustomStyleServices&, int, int) override { return true; }
};

// ---- menu

// The item state of a menu-bar or popup-item value; nil for other values.
std::optional<std::pair<TSeMenuSubclass, TSeMenuItemDrawState>> MenuItemOf(int AState) {
  switch (AState) {
    case tmMenuBarItemNormal: return std::pair{kmscMenuBar, kmidsNormal};
    case tmMenuBarItemHot: return std::pair{kmscMenuBar, kmidsHot};
    case tmMenuBarItemPushed: return std::pair{kmscMenuBar, kmidsSelected};
    // Being disabled outweighs the mouse: hot and pushed variants of a disabled item are drawn as
    // plain disabled.
    case tmMenuBarItemDisabled:
    case tmMenuBarItemDisabledHot:
    case tmMenuBarItemDisabledPushed: return std::pair{kmscMenuBar, kmidsDisabled};
    case tmPopupItemNormal: return std::pair{kmscPopupMenu, kmidsNormal};
    // A popup item under the mouse counts as selected, whereas a menu bar item has a hot look of
    // its own. GetElementColor makes the same distinction in its fonts, so the two mappings must
    // be changed together.
    case tmPopupItemHot: return std::pair{kmscPopupMenu, kmidsSelected};
    case tmPopupItemDisabled:
    case tmPopupItemDisabledHot: return std::pair{kmscPopupMenu, kmidsDisabled};
    default: return std::nullopt;
  }
}

// Serves menu bars, popup menus and the system buttons shown in a menu bar. MenuItemOf decides
// which states are items, and both DrawElement and DrawText depend on it. States it does not know
// return false from DrawElement and the queries, which tells the caller there is no answer, as
// there is no themed base class behind this one.
class TCustomStyleMenuElements : public TCustomElementServices {
 public:
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override {
    TCanvasStateScope scope(ADC);
    TSeStyle& style = Src(AStyle);
    // Draws one menu item, limited to the clip rectangle if there is one. Saving and restoring the
    // clip hang on the same test, so the saved clips stay balanced when AClipRect is null.
    auto item = [&](TSeMenuSubclass ASub, TSeMenuItemClass AItem, TSeMenuItemDrawState ADraw) {
      if (AClipRect) {
        ADC.SaveClip();
        ADC.IntersectClipRect(*AClipRect);
      }
      try {
        style.MenuDrawItem(ASub, ADC, MakeMenuItemInfo(AR, AItem, ADraw), 0, kDefaultObject);
      } catch (...) {
        // The clip has to be undone on a failure as well, or the canvas would keep the narrowed
        // region after the exception has passed on.
        if (AClipRect) ADC.RestoreClip();
        throw;
      }
      if (AClipRect) ADC.RestoreClip();
      return true;
    };
    // Draws a glyph centred in AR. The popup menu's glyph set is used throughout, also for the
    // close, maximize, minimize and restore buttons.
    auto glyph = [&](TSeMenuGlyph AKind, TSeMenuItemDrawState ADraw) {
      style.MenuDrawItemGlyph(kmscPopupMenu, ADC, MakeMenuItemInfo(AR, kmicNormal, ADraw),
                              MakeMenuGlyphInfo(AR, nullptr, kgfaCenter, AKind), ADPI, kDefaultObject);
      return true;
    };
    // Items are settled first, so the switch below deals only with backgrounds, borders, glyphs
    // and separators.
    if (auto menuItem = MenuItemOf(AState)) return item(menuItem->first, kmicNormal, menuItem->second);
    switch (AState) {
      case tmMenuBarBackgroundActive:
      case tmMenuBarBackgroundInactive: style.MenuDraw(kmscMenuBar, ADC, MakeMenuInfo(AR), kDefaultObject); return true;
      case tmPopupBackground:
        // The menu is drawn two pixels larger on each side: for an AR of 0, 0, 100, 50 the
        // rectangle is -2, -2, 102, 52. The style's outermost two pixels thus fall outside AR and
        // only the interior shows in it. The borders state below draws at AR itself, which brings
        // the frame into view.
        style.MenuDraw(kmscPopupMenu, ADC, MakeMenuInfo(TRect{AR.Left - 2, AR.Top - 2, AR.Right + 2, AR.Bottom + 2}),
                       kDefaultObject);
        return true;
      case tmPopupBorders: style.MenuDraw(kmscPopupMenu, ADC, MakeMenuInfo(AR), kDefaultObject); return true;
      case tmPopupCheckNormal: return glyph(kmgCheckGlyph, kmidsNormal);
      case tmPopupCheckDisabled: return glyph(kmgCheckGlyph, kmidsDisabled);
      case tmPopupBulletNormal: return glyph(kmgRadioGlyph, kmidsNormal);
      case tmPopupBulletDisabled: return glyph(kmgRadioGlyph, kmidsDisabled);
      // Nothing is painted for the check background and the gutter, but true is returned, so these
      // states count as dealt with, unlike an unknown state.
      case tmPopupCheckBackgroundDisabled:
      case tmPopupCheckBackgroundNormal:
      case tmPopupCheckBackgroundBitmap:
      case tmPopupGutter: return true;
      case tmPopupSeparator: return item(kmscPopupMenu, kmicSeparator, kmidsNormal);
      case tmPopupSubMenuNormal: return glyph(kmgSubMenuGlyph, kmidsNormal);
      case tmPopupSubMenuDisabled: return glyph(kmgSubMenuGlyph, kmidsDisabled);
      case tmSystemCloseNormal: return glyph(kmgClose, kmidsNormal);
      case tmSystemCloseDisabled: return glyph(kmgClose, kmidsDisabled);
      case tmSystemMaximizeNormal: return glyph(kmgMax, kmidsNormal);
      case tmSystemMaximizeDisabled: return glyph(kmgMax, kmidsDisabled);
      case tmSystemMinimizeNormal: return glyph(kmgMin, kmidsNormal);
      case tmSystemMinimizeDisabled: return glyph(kmgMin, kmidsDisabled);
      case tmSystemRestoreNormal: return glyph(kmgMaxRestore, kmidsNormal);
      case tmSystemRestoreDisabled: return glyph(kmgMaxRestore, kmidsDisabled);
      default: return false;
    }
  }
  bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int, int AState, const String& AS, TRect& AR,
                TTextFormat AFlags, const TStyleTextOptions&, int) override {
    auto menuItem = MenuItemOf(AState);
    // Only items have text; for backgrounds, separators and glyphs the caller gets false and
    // nothing is drawn.
    if (!menuItem) return false;
    const unsigned flags = TextFormatToDrawTextFlags(AFlags);
    // A measuring request must come back through the caller's AR, so it goes straight to the
    // canvas with its current font and returns before any style drawing. AR is changed on this
    // path alone.
    if (AFlags & tfCalcRect) {
      ADC.DrawText(AS, AR, flags);
      return true;
    }
    TCanvasStateScope scope(ADC);
    Src(AStyle).MenuDrawItemText(menuItem->first, ADC, MakeMenuItemInfo(AR, kmicNormal, menuItem->second),
                                 MakeTextInfo(AR, AS, flags), kDefaultObject);
    return true;
  }
  bool GetElementColor(TCustomStyleServices& AStyle, int, int AState, TElementColor AKind, TColor& AColor) override {
    auto& s = AStyle;
    // Both background cases come before the text-only test further down, because they answer fill
    // and border kinds that the test would reject.
    if (AState == tmMenuBarBackgroundActive || AState == tmMenuBarBackgroundInactive) {
      if (AKind != ecFillColor) return false;
      AColor = S(s, clActiveCaption);
      return true;
    }
    if (AState == tmPopupBackground) {
      // The edge kinds double up with the plain ones: the dark shadow edge takes the border colour
      // and the highlight edge the window fill, so an edge drawn with them blends into a flat
      // popup.
      if (AKind == ecBorderColor || AKind == ecEdgeDkShadowColor) AColor = C(s, ktcBorder);
      else if (AKind == ecFillColor || AKind == ecEdgeHighLightColor) AColor = C(s, ktcWindow);
      else return false;
      return true;
    }
    if (AKind != ecTextColor) return false;
    switch (AState) {
      case tmMenuBarItemNormal: AColor = F(s, ktfMenuItemTextNormal); return true;
      case tmMenuBarItemHot: AColor = F(s, ktfMenuItemTextHot); return true;
      case tmMenuBarItemPushed: AColor = F(s, ktfMenuItemTextSelected); return true;
      case tmMenuBarItemDisabled:
      case tmMenuBarItemDisabledHot:
      case tmMenuBarItemDisabledPushed: AColor = F(s, ktfMenuItemTextDisabled); return true;
      case tmPopupItemNormal: AColor = F(s, ktfPopupMenuItemTextNormal); return true;
      // Uses the selected font to match MenuItemOf, which draws a hot popup item as selected.
      case tmPopupItemHot: AColor = F(s, ktfPopupMenuItemTextSelected); return true;
      case tmPopupItemDisabled:
      case tmPopupItemDisabledHot: AColor = F(s, ktfPopupMenuItemTextDisabled); return true;
      default: return false;
    }
  }
  bool GetElementMargins(TCustomStyleServices& AStyle, TCanvas&, int, int AState, const TRect*, TElementMargin AMargin,
                         TElementMargins& AMargins, int ADPI) override {
    // Stays empty when the state has no margins of the requested kind, and the method then returns
    // false without touching AMargins.
    std::optional<std::array<int, 4>> m;  // left, top, right, bottom
    // Reads the margins from the style's Item object of the given control, or gives nullopt when
    // the style has no such object, leaving the fallback to the caller.
    auto objectMargins = [&](const char16_t* AControl) -> std::optional<std::array<int, 4>> {
      if (TSeStyleObject* o = FindStyleElementObject(&Own(AStyle), AControl, u"Item"))
        return std::array<int, 4>{o->MarginLeft(), o->MarginTop(), o->MarginRight(), o->MarginBottom()};
      return std::nullopt;
    };
    const bool sizing = AMargin == emSizing, content = AMargin == emContent;
    // Several branches test ranges of states, so they depend on the order of the enumeration. A
    // value added inside a range takes on that range's margins.
    if (AState == tmMenuBarBackgroundActive || AState == tmMenuBarBackgroundInactive) {
      if (sizing) m = {1, 9, 1, 15};
    } else if (AState >= tmMenuBarItemNormal && AState <= tmMenuBarItemDisabledPushed) {
      // A style without a menu bar item object still gets margins of 2 on each side. For popup
      // items there is no such fallback, and a missing object makes the request return false.
      if (sizing) m = objectMargins(u"MenuBar").value_or(std::array<int, 4>{2, 2, 2, 2});
      if (content) m = {7, 3, 7, 3};
    } else if (AState == tmPopupBackground) {
      if (sizing) m = {0, 0, 0, 0};
    } else if (AState == tmPopupBorders) {
      if (sizing) m = {1, 1, 1, 1};
    } else if (AState >= tmPopupCheckNormal && AState <= tmPopupBulletDisabled) {
      if (content) m = {3, 3, 3, 3};
    } else if (AState >= tmPopupCheckBackgroundDisabled && AState <= tmPopupCheckBackgroundBitmap) {
      if (sizing) m = {0, 0, 0, 6};
      if (content) m = {3, 3, 3, 3};
    } else if (AState == tmPopupGutter) {
      if (content) m = {0, 0, 0, 0};
    } else if (AState >= tmPopupItemNormal && AState <= tmPopupItemDisabledHot) {
      if (sizing) m = objectMargins(u"PopupMenu");
      if (content) m = {0, 1, 0, 1};
    } else if (AState == tmPopupSeparator) {
      if (sizing) m = {0, 3, 0, 1};
    } else if (AState == tmPopupSubMenuNormal || AState == tmPopupSubMenuDisabled) {
      if (content) m = {2, 3, 7, 3};
    }
    if (!m) return false;
    // Scaling comes last and applies to fixed numbers and the style object's margins alike. With
    // ADPI at 144 on a screen at 96, the bar item's content margins of 7, 3, 7, 3 become 11, 5,
    // 11, 5, as MulDiv rounds to nearest.
    AMargins.cxLeftWidth = Scaled((*m)[0], ADPI);
    AMargins.cyTopHeight = Scaled((*m)[1], ADPI);
    AMargins.cxRightWidth = Scaled((*m)[2], ADPI);
    AMargins.cyBottomHeight = Scaled((*m)[3], ADPI);
    return true;
  }
  bool GetElementSize(TCustomStyleServices&, TCanvas&, int, int AState, const TRect*, TElementSize AKind, TSize& ASize,
                      int ADPI) override {
    struct TRow {
      // Both ends belong to the range, and single states repeat the same value. The first row that
      // contains the state is used.
      int First, Last;
      // Sizes before scaling, returned for esMinimum and esActual.
      TSize Minimum, Actual;
      // Governs any other kind of size: the actual size when set, 0 by 0 when not. Check marks and
      // submenu arrows set it, since their glyphs have a size of their own.
      bool StretchIsActual;
      // Makes any kind other than minimum and actual return false; this is tested before
      // StretchIsActual.
      bool NoStretch;
    };
    // For a popup item this gives 1 by 2 as minimum, 7 by 21 as actual size and 0 by 0 for other
    // kinds. With ADPI at 144 on a screen at 96, the actual size becomes 11 by 32.
    static const TRow rows[] = {
        {tmMenuItemNormal, tmSeparator, {2, 2}, {3, 3}, false, true},
        {tmMenuBarBackgroundActive, tmMenuBarBackgroundInactive, {2, 24}, {3, 25}, false, false},
        {tmMenuBarItemNormal, tmMenuBarItemDisabledPushed, {14, 6}, {9, 19}, false, false},
        {tmPopupBackground, tmPopupBackground, {1, 1}, {1, 1}, false, false},
        {tmPopupBorders, tmPopupBorders, {2, 2}, {3, 3}, false, false},
        {tmPopupCheckNormal, tmPopupBulletDisabled, {6, 6}, {16, 16}, true, false},
        {tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundBitmap, {6, 1}, {7, 7}, false, false},
        {tmPopupGutter, tmPopupGutter, {2, 1}, {3, 1}, false, false},
        {tmPopupItemNormal, tmPopupItemDisabledHot, {1, 2}, {7, 21}, false, false},
        {tmPopupSeparator, tmPopupSeparator, {1, 4}, {1, 6}, false, false},
        {tmPopupSubMenuNormal, tmPopupSubMenuDisabled, {16, 16}, {16, 16}, true, false},
        {tmSystemCloseNormal, tmSystemRestoreDisabled, {0, 0}, {0, 0}, true, false}};
    for (const TRow& row : rows) {
      if (AState < row.First || AState > row.Last) continue;
      TSize size;
      if (AKind == esMinimum) size = row.Minimum;
      else if (AKind == esActual) size = row.Actual;
      else if (row.NoStretch) return false;
      else size = row.StretchIsActual ? row.Actual : TSize{0, 0};
      ASize = TSize{Scaled(size.cx, ADPI), Scaled(size.cy, ADPI)};
      return true;
    }
    // No row covers the state; ASize is left as it was.
    return false;
  }
};

// ---- tree and list views: the system style's look with the style's item text colours

class TCustomStyleTreeViewElements : public TUxThemeStyleElements {
 public:
  // Tells the shared base class which element its answers are for, so requests passed on below are
  // looked up as tree view requests.
  TThemedElement GetServedElement() const override { return teTreeview; }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    // Normal and disabled tree items are the two cases taken from the style's fonts; other parts
    // and item states keep the base class's answer.
    if (APart == TVP_TREEITEM && (AState == ITEM_NORMAL || AState == ITEM_DISABLED)) {
      AColor = F(AStyle, AState == ITEM_NORMAL ? ktfTreeItemTextNormal : ktfTreeItemTextDisabled);
      return true;
    }
    return TUxThemeStyleElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

class TCustomStyleListViewElements : public TUxThemeStyleElements {
 public:
  // Plays the same role as in the tree view class, here naming the list view as the element
  // served.
  TThemedElement GetServedElement() const override { return teListView; }
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AKind,
                       TColor& AColor) override {
    // Mirrors the tree view's rule with the list item fonts, so a change in how items are coloured
    // usually concerns both classes.
    if (APart == LVP_LISTITEM && (AState == ITEM_NORMAL || AState == ITEM_DISABLED)) {
      AColor = F(AStyle, AState == ITEM_NORMAL ? ktfListItemTextNormal : ktfListItemTextDisabled);
      return true;
    }
    return TUxThemeStyleElements::GetElementColor(AStyle, APart, AState, AKind, AColor);
  }
};

}  // namespace

// Defines an accessor that builds its instance on the first call and returns the same one from
// then on. Initialisation of a local static is thread-safe in C++11 and later, and the object
// lives until the program ends. Callers borrow it and must not delete it. Since the instance is
// shared by whatever styles are in use, a class listed here must not keep data belonging to one
// style.
#define NX_ELEMENTS(Function, Class)  \
  TCustomElementServices& Function() { \
    static Class instance;             \
    return instance;                   \
  }
// The accessors sit outside the unnamed namespace, so other units can link to them while the
// classes stay private to this one. The check list box needs no overrides and uses its TUxTheme
// class directly.
NX_ELEMENTS(ListViewElements, TCustomStyleListViewElements)
NX_ELEMENTS(MenuElements, TCustomStyleMenuElements)
NX_ELEMENTS(ToolBarElements, TCustomStyleToolBarElements)
NX_ELEMENTS(TreeViewElements, TCustomStyleTreeViewElements)
NX_ELEMENTS(CategoryButtonElements, TCustomStyleCategoryButtonElements)
NX_ELEMENTS(CategoryPanelGroupElements, TCustomStyleCategoryPanelGroupElements)
NX_ELEMENTS(CheckListBoxElements, TUxThemeCheckListBoxElements)
NX_ELEMENTS(ControlBarElements, TCustomStyleControlBarElements)
NX_ELEMENTS(DataNavButtonElements, TCustomStyleDataNavButtonElements)
NX_ELEMENTS(GridElements, TCustomStyleGridElements)
NX_ELEMENTS(HintElements, TCustomStyleHintElements)
NX_ELEMENTS(PanelElements, TCustomStylePanelElements)
NX_ELEMENTS(TabSetElements, TCustomStyleTabSetElements)
NX_ELEMENTS(TextLabelElements, TCustomStyleTextLabelElements)
NX_ELEMENTS(MPlayerButtonElements, TCustomStyleMPlayerButtonElements)
NX_ELEMENTS(ToggleSwitchElements, TCustomStyleToggleSwitchElements)
NX_ELEMENTS(SearchIndicatorElements, TCustomStyleSearchIndicatorElements)
#undef NX_ELEMENTS

}  // namespace nx_styles
