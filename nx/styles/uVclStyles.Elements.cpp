// The drawing of TNVclCustomStyle: elements, texts, edges, icons, parent backgrounds and
// borders, each handed to the loaded style's drawing interface with the info record of the
// part (part numbers in uVclStyles.Services.h).
#include "nx/styles/uVclStyles.Services.h"

#include "platform/os/Threads.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/ScrollBars.h"

#include <cassert>

namespace nx_styles {

using namespace nx_graphics;
using namespace nx_widgets;

// Draws one element part and returns true when the part counts as handled, which includes some
// parts that paint nothing; false leaves it to the caller. The order is fixed: check the style,
// bring the coordinates and resolution into range, let an element service take over, and only then
// choose by element and part number. DrawWindowPart does the window parts.
bool TNVclCustomStyle::DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                                     const TRect* AClipRect, int ADPI) {
  // Style objects change state and bounds while they paint: painting is the main thread's.
  assert(nx_os::IsMainThread());
  // Must come before everything below, since fSource is dereferenced there without a further
  // check.
  if (!HasLoadedStyle(this)) return false;
  // A place anywhere in the 32-bit plane is held within the engine's coordinates first, as
  // the numbers of a style file are, so the sums of the drawing stay within 32 bits.
  // A resolution beyond any screen is held at the largest the engine scales to.
  if (SeCoordinates(AR) != AR || (AClipRect && SeCoordinates(*AClipRect) != *AClipRect) || ADPI > kSeMaxDpi) {
    // The held clip needs a local of its own because the nested call takes its address; without a
    // clip the local stays unused and null is passed on.
    const TRect clip = AClipRect ? SeCoordinates(*AClipRect) : TRect{};
    // Calls itself once with held values. That ends only because SeCoordinates gives a rectangle
    // already in range back unchanged, so the test above fails the second time.
    return DoDrawElement(ADC, ADetails, SeCoordinates(AR), AClipRect ? &clip : nullptr, std::min(ADPI, kSeMaxDpi));
  }
  // A registered service wins over the switch below and also decides the result. A null entry
  // means that the element is drawn here.
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->DrawElement(*this, ADC, ADetails.Part, ADetails.State, AR, AClipRect, ADPI);
  TCanvasStateScope scope(ADC);
  TSeStyle& style = *fSource;
  // State numbers are cast to the drawing enums unchecked in most branches, so a caller must pass
  // the enum's own value for that part. Scroll bar buttons are an exception with their own
  // numbering.
  const int part = ADetails.Part, state = ADetails.State;
  switch (ADetails.Element) {
    case teButton:
      switch (part) {
        case 1: style.ButtonDraw(kbscButton, ADC, MakeButtonInfo(AR, TSeButtonDrawState(state)), 0, kDefaultObject); return true;
        case 2:
          style.CheckDraw(kcscRadioButton, ADC, MakeCheckInfo(AR, TSeCheckDrawState(state)), ADPI, kDefaultObject);
          return true;
        case 3:
          style.CheckDraw(kcscCheckBox, ADC, MakeCheckInfo(AR, TSeCheckDrawState(state)), ADPI, kDefaultObject);
          return true;
        case 4:
          style.GroupDraw(kgscGroupBox, ADC, MakeGroupInfo(AR, kNullRect, TSeGroupDrawState(state)), kDefaultObject);
          return true;
        case 218:
          // The one branch of this switch that hands on the clip rectangle and names its style
          // object instead of taking kDefaultObject.
          PaintStyleElementObject(this, ADC, AR, AClipRect, u"Button", u"CommandLinkGlyph", TSeState(state), ADPI);
          return true;
        default: return false;
      }
    case teComboBox:
      if (part == 5) {
        // Drawn off screen over the window colour, then copied (an empty place takes nothing).
        if (!FitsOffScreen(AR.Width(), AR.Height())) return true;
        TseBitmap picture;
        picture.SetSize(AR.Width(), AR.Height());
        const TColor window = ColorToRGB(clWindow);
        // A TColor keeps red in the low byte, while the picture wants it in bits 16 to 23 under an
        // opaque alpha. The window colour 0x00332211 thus becomes 0xFF112233.
        picture.Clear(0xFF000000u | SwapRedBlue(static_cast<uint32_t>(window) & 0xFFFFFFu));
        // The picture has its own origin, so the button is drawn at 0,0 and the copy below moves
        // it to its place: a part at (10,20,27,41) is drawn as (0,0,17,21) and lands at 10,20.
        style.EditDrawButton(kescEdit, picture.Canvas(),
                             MakeEditButtonInfo(TRect{0, 0, AR.Width(), AR.Height()}, TSeEditButtonDrawState(state),
                                                kebcDropDown),
                             ADPI, kDefaultObject);
        picture.Draw(ADC, AR.Left, AR.Top);
        return true;
      }
      if (part == 219) {
        style.EditDraw(kescEdit, ADC, MakeEditInfo(AR, TSeEditDrawState(state)), kDefaultObject);
        return true;
      }
      return false;
    case teEdit:
      // Part 12 ignores the state and is drawn as normal; parts 11 and 219 take it from the
      // caller.
      if (part == 11 || part == 12 || part == 219) {
        style.EditDraw(kescEdit, ADC, MakeEditInfo(AR, part == 12 ? kedsNormal : TSeEditDrawState(state)), kDefaultObject);
        return true;
      }
      return false;
    case teHeader:
      if (part == 0) {
        style.HeaderDraw(khscHeader, ADC, MakeHeaderInfo(AR), kDefaultObject);
        return true;
      }
      // The range check guards the table index: 13 is a middle section, 14 the first, 15 the last.
      // DrawStyleElementText has the same table, and the two must stay equal or a section's text
      // is asked for another kind of section than the one drawn.
      if (part >= 13 && part <= 15) {
        static const TSeSectionState sections[] = {khssMiddle, khssFirst, khssLast};
        style.HeaderDrawSection(khscHeader, ADC,
                                MakeHeaderSectionInfo(AR, sections[part - 13], TSeSectionDrawState(state)), kDefaultObject);
        return true;
      }
      return false;
    case tePage: style.TabDraw(ktscTab, ADC, MakeTabInfo(AR), kDefaultObject); return true;
    case teProgress:
      // Parts 49 and 50 are the horizontal and vertical bar, 51 and 52 the chunks in the same
      // order. The state is not used.
      if (part >= 49 && part <= 52) {
        static const TSeProgressPart parts[] = {kppBarHorz, kppBarVert, kppChunkHorz, kppChunkVert};
        style.ProgressDraw(kpscProgressBar, ADC, MakeProgressInfo(AR, parts[part - 49], kpdsNormal), kDefaultObject);
        return true;
      }
      return false;
    case teRebar:
      switch (part) {
        case 0: style.DockDraw(kdscDock, ADC, MakeDockInfo(AR), 0, kDefaultObject); return true;
        case 17:
        case 18:
          style.ToolDrawItem(ktscToolBar, ADC,
                             MakeToolItemInfo(AR, part == 17 ? kticGripper : kticGripperVert, mtidsNormal), ADPI,
                             kDefaultObject);
          return true;
        case 19: style.ToolDraw(ktscToolBar, ADC, MakeToolInfo(AR), ADPI, kDefaultObject); return true;
        // Counts as handled though nothing is painted, so a caller that tests the result does not
        // draw a substitute.
        case 20: return true;
        case 21:
          style.ToolDrawItem(ktscToolBar, ADC, MakeToolItemInfo(AR, kticExpandButton, TSeToolItemDrawState(state)),
                             ADPI, kDefaultObject);
          return true;
        default: return false;
      }
    case teScrollBar:
      switch (part) {
        case 29:
          // One number holds both button and state, in groups of four: the quotient picks the
          // direction, the remainder the state. State 206 gives 5, so 5 / 4 = 1 is the down button
          // and 5 % 4 = 1 is hot. A number outside 201 to 216 draws nothing but still returns
          // true.
          if (state >= 201 && state <= 216) {
            static const TSeScrollButtonClass buttons[] = {ksbcUp, ksbcDown, ksbcLeft, ksbcRight};
            static const TSeScrollButtonDrawState states[] = {ksbdsNormal, ksbdsHot, ksbdsPressed, ksbdsDisabled};
            style.ScrollDrawButton(
                ksscScrollBar, ADC,
                MakeScrollButtonInfo(AR, states[(state - 201) % 4], buttons[(state - 201) / 4]), ADPI, kDefaultObject);
          }
          return true;
        case 30:
        case 31:
          style.ScrollDrawButton(ksscScrollBar, ADC,
                                 MakeScrollButtonInfo(AR, TSeScrollButtonDrawState(state),
                                                      part == 30 ? ksbcHorzSlider : ksbcVertSlider),
                                 ADPI, kDefaultObject);
          return true;
        case 32:
        case 33:
        case 34:
        case 35:
          // Parts 32 and 33 both draw the horizontal area, 34 and 35 both the vertical one; the
          // two parts of a pair look the same here.
          style.ScrollDrawArea(ksscScrollBar, ADC,
                               MakeScrollAreaInfo(AR, TSeScrollAreaDrawState(state),
                                                  part <= 33 ? ksacHorizontal : ksacVertical),
                               ADPI, kDefaultObject);
          return true;
        case 38:
          style.WindowDrawGripper(kwscStandard, ADC, MakeWindowGripperInfo(AR, true), ADPI, kDefaultObject);
          return true;
        // Unlike the default of the button, rebar and status cases, an unknown scroll bar part is
        // reported as handled.
        default: return true;
      }
    case teSpin:
      // The table runs up, down, right, left, so part 27 is right and 28 is left. This differs
      // from the scroll button table above, where left comes before right.
      if (part >= 25 && part <= 28) {
        static const TSeButtonSubclass spins[] = {kbscSpinUp, kbscSpinDown, kbscSpinRight, kbscSpinLeft};
        style.ButtonDraw(spins[part - 25], ADC, MakeButtonInfo(AR, TSeButtonDrawState(state)), ADPI, kDefaultObject);
        return true;
      }
      return false;
    case teStatus:
      switch (part) {
        case 0: style.StatusDraw(ksscStatusBar, ADC, MakeStatusInfo(AR), 0, kDefaultObject); return true;
        case 22: style.StatusDrawPanel(ksscStatusBar, ADC, MakeStatusPanelInfo(AR, kspcNormal), 0, kDefaultObject); return true;
        case 23:
          style.StatusDrawPanel(ksscStatusBar, ADC, MakeStatusPanelInfo(AR, kspcGripperPanel), ADPI, kDefaultObject);
          return true;
        case 24:
          style.StatusDrawPanel(ksscStatusBar, ADC, MakeStatusPanelInfo(AR, kspcGripper), ADPI, kDefaultObject);
          return true;
        default: return false;
      }
    case teTab:
      // The first four parts are middle tabs and the next four first tabs, each group in the order
      // top, left, right, bottom. Part 44 gives index 5, the first tab on the left side.
      // DrawStyleElementText repeats this table, and both must change together.
      if (part >= 39 && part <= 46) {
        static const TSeTabItemClass items[] = {ktisTopMiddle, ktisLeftMiddle, ktisRightMiddle, ktisBottomMiddle,
                                                ktisTopFirst,  ktisLeftFirst,  ktisRightFirst,  ktisBottomFirst};
        style.TabDrawItem(ktscTab, ADC, MakeTabItemInfo(AR, items[part - 39], TSeTabItemDrawState(state)), kDefaultObject);
        return true;
      }
      if (part == 47 || part == 48) {
        style.TabDraw(ktscTab, ADC, MakeTabInfo(AR), kDefaultObject);
        return true;
      }
      return false;
    case teTrackBar:
      if (part == 53 || part == 54) {
        style.TrackBarDraw(ktscTrackBar, ADC,
                           MakeTrackBarInfo(AR, part == 53 ? ktbcHorizontal : ktbcVertical, ktrbdsNormal), ADPI,
                           kDefaultObject);
        return true;
      }
      // Three horizontal thumbs come before three vertical ones: part 58 gives index 3, the
      // vertical thumb of the "both" kind.
      if (part >= 55 && part <= 60) {
        static const TSeTrackThumbClass thumbs[] = {ktbmHorzBoth, ktbmHorzBottom, ktbmHorzTop,
                                                    ktbmVertBoth, ktbmVertLeft,   ktbmVertRight};
        style.TrackDrawThumb(ktscTrackBar, ADC,
                             MakeTrackThumbInfo(AR, thumbs[part - 55], TSeTrackThumbDrawState(state)), ADPI, kDefaultObject);
        return true;
      }
      // Parts 61 and 62 are accepted without painting; other numbers are refused.
      return part == 61 || part == 62;
    // DrawWindowPart reports nothing back, so a window part counts as handled even when it paints
    // nothing.
    case teWindow: DrawWindowPart(ADC, ADetails, AR, ADPI); return true;
    default: return false;
  }
}

// Tries the part number against the client area, the window buttons, the menu bar buttons and at
// last the captions and frames. For these last it has the style draw a small whole window and
// keeps only the piece wanted. It needs a loaded style, which DoDrawElement checks before the
// call.
void TNVclCustomStyle::DrawWindowPart(TCanvas& ACanvas, const TThemedElementDetails& ADetails, const TRect& AR,
                                      int ADPI) {
  TSeStyle& style = *fSource;
  const int part = ADetails.Part, state = ADetails.State;
  if (part == 0) {
    style.WindowDrawClient(kwscStandard, ACanvas, AR, 0, kDefaultObject);
    return;
  }
  struct TButtonPart {
    int Part;
    TSeWindowButtonClass Button;
    TSeWindowSubclass Subclass;
  };
  // Found by part number, not by position, so the order is free. Parts 89 and 90 draw the same
  // button, and 95 is the only one taken from the tool window. Numbers 92, 96 and 98 are absent
  // because they are drawn as menu bar items below.
  static const TButtonPart buttons[] = {{89, kwbSysMenu, kwscStandard}, {90, kwbSysMenu, kwscStandard},
                                        {91, kwbMin, kwscStandard},     {93, kwbMax, kwscStandard},
                                        {94, kwbClose, kwscStandard},   {95, kwbClose, kwscToolWindow},
                                        {97, kwbMaxRestore, kwscStandard}, {99, kwbHelp, kwscStandard}};
  for (const TButtonPart& b : buttons)
    if (b.Part == part) {
      style.WindowDrawButton(b.Subclass, ACanvas,
                             MakeWindowButtonInfo(AR, b.Button, TSeWindowButtonDrawState(state), nullptr), ADPI,
                             kDefaultObject);
      return;
    }
  if (part == 92 || part == 96 || part == 98) {
    const TSeMenuItemClass item = part == 92 ? kmicMin : part == 96 ? kmicClose : kmicRestore;
    style.MenuDrawItem(kmscMenuBar, ACanvas, MakeMenuItemInfo(AR, item, TSeMenuItemDrawState(state)), ADPI, kDefaultObject);
    return;
  }
  // Captions and frames: drawn in window coordinates into a picture of the part's size (an
  // empty place takes nothing).
  if (part < 77 || part > 88 || !FitsOffScreen(AR.Width(), AR.Height())) return;
  // Parts 78, 80, 82 and 86 to 88 are the small forms; the rest of 77 to 88 are the large ones.
  const bool small = part == 78 || part == 80 || part == 82 || part >= 86;
  TSeWindowSubclass subclass = kwscStandard;
  // A style without a tool window object has its small parts drawn with the standard window, so
  // they still appear.
  if (small && style.IsObjectDefined(kwscToolWindow, kDefaultObject, nullptr)) subclass = kwscToolWindow;
  // The frame's thicknesses are measured on a sample window of 200 by 200. If its client area is
  // (4,30,196,196), the left, right and bottom edges are 4 thick and the top is 30.
  const TRect c = style.WindowGetClientRect(subclass, TRect{0, 0, 200, 200}, 0, kDefaultObject);
  const int mLeft = c.Left, mTop = c.Top, mRight = 200 - c.Right, mBottom = 200 - c.Bottom;
  const int w = AR.Width(), h = AR.Height();
  TSeWindowDrawStates drawState = WindowDrawState(kwdsActive);
  if (state == 1) drawState |= WindowDrawState(kwdsActive);
  // Only state 2 turns the active look off; any other number keeps the active start value.
  if (state == 2) drawState &= static_cast<TSeWindowDrawStates>(~WindowDrawState(kwdsActive));
  TSeWindowInfo info = MakeWindowInfo(TRect{}, drawState, kNullRect, 0, String(), false);
  TPoint shift{0, 0};
  int dpi = ADPI;
  String object = kDefaultObject;
  // Small captions lie one number above their large twin and small frames three above: 80 becomes
  // 79, 87 becomes 84. The branches below then need only the large numbers.
  const int base = small ? part - (part >= 86 ? 3 : 1) : part;  // the large twin
  if (base == 77 || base == 79 || base == 81) {
    // The window is only as high as its top and bottom edges together, with no client rows
    // between, and the clip keeps the top. The caption already starts at row 0, so no shift is
    // needed.
    info.Rect = TRect{0, 0, w, mTop + mBottom};
    info.ClipRect = TRect{0, 0, w, mTop};
    // Above the screen's resolution the caption is drawn from the object "Title" at the resolution
    // asked for. Otherwise the default window object is drawn with a resolution of 0.
    if (ADPI > ScreenPixelsPerInch()) {
      object = u"Title";
    } else {
      dpi = 0;
    }
  } else if (base == 83 || base == 84) {
    // The sample is just wide enough for both side edges, and high enough to leave a run of h rows
    // between top and bottom.
    info.Rect = TRect{0, 0, mLeft + mRight, h + mBottom + mTop};
    info.ClipRect = base == 83 ? TRect{0, mTop, mLeft, h} : TRect{mLeft, mTop, mLeft + mRight, h};
    // Brings the corner of the side edge to 0,0 of the part's picture. With a left edge of 4 and a
    // top of 30, the right side starts at 4,30 and is moved by -4,-30.
    shift = base == 83 ? TPoint{0, -mTop} : TPoint{-mLeft, -mTop};
  } else {
    info.Rect = TRect{0, 0, w, mTop + mBottom};
    info.ClipRect = TRect{0, mTop, w, mBottom};
    shift = TPoint{0, -mTop};
  }
  // The frame is drawn unshifted on its own picture, which lands on the part's picture
  // moved by the origin shift.
  // The frame's thicknesses come from the style's objects: a frame no picture can hold is
  // not drawn.
  const int frameWidth = std::max(info.Rect.Right, w - shift.X), frameHeight = std::max(info.Rect.Bottom, h - shift.Y);
  // The shift is zero or negative, so subtracting it makes the frame picture reach to the far
  // corner of the part's picture after the move. For a right side 4 wide and 100 high with edges
  // of 4, 30, 4 and 4, the size is max(8, 8) by max(134, 130). The part's own size was checked
  // before, but this sum can be larger.
  if (!FitsOffScreen(frameWidth, frameHeight)) return;
  TseBitmap frame;
  frame.SetSize(frameWidth, frameHeight);
  style.WindowDraw(subclass, frame.Canvas(), info, dpi, object);
  TseBitmap picture;
  picture.SetSize(w, h);
  picture.Canvas().Draw(shift.X, shift.Y, frame.Surface());
  picture.Draw(ACanvas, AR.Left, AR.Top);
}

// Measures or draws a text. AR goes both ways: a measuring call returns the text's size in it.
// Measuring comes before the element services and before the check for a loaded style, so it works
// without either.
bool TNVclCustomStyle::DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR,
                                  TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) {
  assert(nx_os::IsMainThread());
  if (SeCoordinates(AR) != AR || ADPI > kSeMaxDpi) {
    // The nested call may change the rectangle, so it works on a copy that is then given back. The
    // caller therefore receives the held coordinates even when the text was only drawn.
    TRect held = SeCoordinates(AR);
    const bool result = DoDrawText(ADC, ADetails, AS, held, AFlags, AOptions, std::min(ADPI, kSeMaxDpi));
    AR = held;
    return result;
  }
  const unsigned flags = TextFormatToDrawTextFlags(AFlags);
  if (flags & DT_CALCRECT) {
    TCanvasStateScope scope(ADC);
    // DT_CALCRECT makes the call size the rectangle without painting. It measures with the font
    // the canvas has now, so the caller must select the font first.
    ADC.DrawText(AS, AR, flags);
    return true;
  }
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->DrawText(*this, ADC, ADetails.Part, ADetails.State, AS, AR, AFlags, AOptions, ADPI);
  // The rectangle is constant from here on, so the caller's AR stays as it is.
  return DrawStyleElementText(ADC, ADetails, AS, AR, flags, AOptions, ADPI);
}

// Draws a text by the routine of its element, with the same info record as DoDrawElement builds
// for the part, so that text and picture agree in kind and state. Elements not listed use the
// style's general text routine. Within a listed element, a part without a text of its own returns
// false; window parts are all accepted.
bool TNVclCustomStyle::DrawStyleElementText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS,
                                            const TRect& AR, unsigned AFlags, const TStyleTextOptions& AOptions,
                                            int ADPI) {
  // Checked here because DoDrawText does not check before it calls.
  if (!HasLoadedStyle(this)) return false;
  TCanvasStateScope scope(ADC);
  // The wanted colour travels on the canvas font, since the text record is made from the
  // rectangle, string and flags alone. It must be set before any of the drawing calls.
  ADC.Font.Color = AOptions.TextColor;
  TSeStyle& style = *fSource;
  const TSeTextInfo text = MakeTextInfo(AR, AS, AFlags);
  const int part = ADetails.Part, state = ADetails.State;
  switch (ADetails.Element) {
    case teButton:
      switch (part) {
        case 1: style.ButtonDrawText(kbscButton, ADC, MakeButtonInfo(AR, TSeButtonDrawState(state)), text, kDefaultObject); return true;
        case 3:
          style.CheckDrawText(kcscCheckBox, ADC, MakeCheckInfo(AR, TSeCheckDrawState(state)), text, kDefaultObject);
          return true;
        case 2:
          style.CheckDrawText(kcscRadioButton, ADC, MakeCheckInfo(AR, TSeCheckDrawState(state)), text, kDefaultObject);
          return true;
        case 4:
          style.GroupDrawText(kgscGroupBox, ADC, MakeGroupInfo(AR, kNullRect, TSeGroupDrawState(state)), text,
                              kDefaultObject);
          return true;
        default: return false;
      }
    case teHeader:
      if (part >= 13 && part <= 15) {
        static const TSeSectionState sections[] = {khssMiddle, khssFirst, khssLast};
        style.HeaderDrawText(khscHeader, ADC,
                             MakeHeaderSectionInfo(AR, sections[part - 13], TSeSectionDrawState(state)), text,
                             kDefaultObject);
        return true;
      }
      return false;
    case teStatus:
      if (part != 22) return false;
      style.StatusDrawText(ksscStatusBar, ADC, MakeStatusPanelInfo(AR, kspcNormal), text, kDefaultObject);
      return true;
    case teTab:
      if (part >= 39 && part <= 46) {
        static const TSeTabItemClass items[] = {ktisTopMiddle, ktisLeftMiddle, ktisRightMiddle, ktisBottomMiddle,
                                                ktisTopFirst,  ktisLeftFirst,  ktisRightFirst,  ktisBottomFirst};
        style.TabDrawText(ktscTab, ADC, MakeTabItemInfo(AR, items[part - 39], TSeTabItemDrawState(state)), text,
                          kDefaultObject);
        return true;
      }
      return false;
    case teWindow: {
      const TSeWindowSubclass subclass = part == 78 ? kwscToolWindow : kwscStandard;
      // For the text only state 1 is active, while DrawWindowPart treats every state but 2 as
      // active.
      const TSeWindowInfo info =
          MakeWindowInfo(AR, state == 1 ? WindowDrawState(kwdsActive) : TSeWindowDrawStates(0), kNullRect, 0, AS, false);
      TRect title = style.WindowGetTitleRect(subclass, info, 0, kDefaultObject);
      const int screen = ScreenPixelsPerInch();
      // The title rectangle is measured with a resolution of 0, so its bottom is scaled here: 30
      // at 144 on a screen of 96 gives 45. The left and right sides come from AR or the style and
      // are not scaled.
      if (ADPI > screen) title.Bottom = MulDiv(title.Bottom, ADPI, screen);
      // The text starts at the left of AR, except that part 78 keeps the style's own start when it
      // lies further in. With AR.Left at 10, a title at 14 stays there and one at 6 moves to 10.
      if (part != 78 || title.Left < AR.Left) title.Left = AR.Left;
      title.Right = AR.Right;
      style.WindowDrawText(subclass, ADC, info, title, (AFlags & DT_RTLREADING) != 0, ADPI, kDefaultObject);
      return true;
    }
    default: style.DrawStyleText(ADC, text, ADPI); return true;
  }
}

// Follows the same order as drawing: the element's service if there is one, otherwise the base
// class. This call brings no resolution, so the service gets 0.
bool TNVclCustomStyle::DrawEdge(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                                TElementEdges AEdges, TElementEdgeFlags AFlags, TRect* AContentRect) {
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->DrawEdge(*this, ADC, ADetails.Part, ADetails.State, AR, AEdges, AFlags, AContentRect, 0);
  return TCustomStyleServices::DrawEdge(ADC, ADetails, AR, AEdges, AFlags, AContentRect);
}

bool TNVclCustomStyle::DrawIcon(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                                const TImageList* AImages, int AIndex) {
  // Placed as elements are: within the engine's coordinates (the image's far corner is a sum).
  const TRect place = SeCoordinates(AR);
  // The service and the base class both receive the held place, not the caller's rectangle.
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->DrawIcon(*this, ADC, ADetails.Part, ADetails.State, place, AImages, AIndex, 0);
  return TCustomStyleServices::DrawIcon(ADC, ADetails, place, AImages, AIndex);
}

// The part, the flag and the rectangle are ignored. A window for which no control is found gets
// nothing painted, yet the result is still true.
bool TNVclCustomStyle::DrawParentBackground(HWND AWindow, TCanvas& ATarget, const TThemedElementDetails*, bool,
                                            const TRect*) {
  // Every window of the layer belongs to a control; its parent's look is painted behind
  // it. (The layer keeps no parent buffers and no window without a control has a parent.)
  if (TWinControl* control = Application().FindControl(AWindow)) PaintParentBackground(control, ATarget);
  return true;
}

// Paints the band around a control on its window surface: first the corner between the scroll bars
// if asked, then the edge with the inside clipped out, and last the whole surface is presented.
void TNVclCustomStyle::PaintBorder(TWinControl* AControl, bool AEraseLRCorner) {
  // Without a handle there is no surface to draw on, so such a control is passed over.
  if (!AControl || !AControl->HandleAllocated()) return;
  const bool clientEdge = (AControl->WindowExStyle() & WS_EX_CLIENTEDGE) != 0;
  const bool border = (AControl->WindowStyle() & WS_BORDER) != 0;
  // Compared with the full mask, since a test for non-zero would also accept a single bar, which
  // leaves no empty corner.
  const bool bothBars = (AControl->WindowStyle() & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL);
  TRasterCanvas canvas(Application().Backend().Surface(AControl->Handle()));
  const TRect d{0, 0, AControl->Width(), AControl->Height()};
  // AInset is the border's thickness, which shifts the corner inward. In a window of 200 by 100
  // with an inset of 2 and bars of 17, the corner is (181,81,198,98).
  auto eraseCorner = [&](int AInset) {
    if (!AEraseLRCorner || !bothBars) return;
    const TRect inner{d.Left + AInset, d.Top + AInset, d.Right - AInset, d.Bottom - AInset};
    const TRect corner{inner.Right - ScrollBarSize(), inner.Bottom - ScrollBarSize(), inner.Right, inner.Bottom};
    FillRectSolid(canvas, corner, ColorToRGB(GetSystemColor(clBtnFace)));
  };
  if (clientEdge || border) {
    // Must run before the clip is narrowed, because the corner lies in the inside area that is
    // excluded next. A client edge is 2 thick and wins over a plain border of 1 when both styles
    // are set.
    eraseCorner(clientEdge ? 2 : 1);
    canvas.SaveClip();
    if (clientEdge) {
      // Leaves only a ring of 2 pixels open, so drawing the edit over the full rectangle does not
      // paint over the control's contents.
      canvas.ExcludeClipRect(TRect{d.Left + 2, d.Top + 2, d.Right - 2, d.Bottom - 2});
      DrawElement(canvas, TThemedElementDetails{teEdit, 11, kedsNormal}, d, nullptr, 0);
    } else {
      canvas.ExcludeClipRect(TRect{d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1});
      // The fill covers the whole window, but the excluded inside reduces it to an outline of 1
      // pixel.
      FillRectSolid(canvas, d, ColorToRGB(GetSystemColor(clWindowFrame)));
    }
    canvas.RestoreClip();
  } else {
    // With no border the bars reach the window's edge, so the corner is not moved in.
    eraseCorner(0);
  }
  // Runs for borderless controls too, as the corner may have been filled.
  Application().Backend().Present(AControl->Handle(), TRegion(d));
}

}  // namespace nx_styles
