// Every public drawing and geometry operation of the style services and their element services,
// asked with rectangles at the ends of the 32-bit plane and resolutions no screen has, with a
// loaded style (the kit through the services of a loaded style and through the brand style) on
// a real raster canvas: no call raises, none trips a sanitizer, none runs without end (such
// a call shows as a sweep that does not finish).
#include <climits>
#include <sstream>

#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;
using namespace nx_widgets;

using D = TThemedElementDetails;

// One rectangle of the sweep with the name that failure messages print for it.
struct TPlaneRect {
  const char* Name;
  TRect R;
};
// Keep the normal rectangle first: SweepServices takes the first entry as the mark for questions
// asked once per details record. The others move one edge at a time to an end of the int range,
// where a width such as 110 - INT_MIN overflows. The last two have ordinary sizes at distant
// places: for "far away" the sum of left and right already exceeds INT_MAX, which a careless
// centring would run into.
const TPlaneRect kPlaneRects[] = {
    {"normal", TRect{10, 10, 110, 50}},
    {"empty", TRect{40, 20, 40, 20}},
    {"inverted", TRect{90, 60, 20, 10}},
    {"left at the bottom", TRect{INT_MIN, 10, 110, 50}},
    {"left at the top", TRect{INT_MAX, 10, 110, 50}},
    {"top at the bottom", TRect{10, INT_MIN, 110, 50}},
    {"top at the top", TRect{10, INT_MAX, 110, 50}},
    {"right at the bottom", TRect{10, 10, INT_MIN, 50}},
    {"right at the top", TRect{10, 10, INT_MAX, 50}},
    {"bottom at the bottom", TRect{10, 10, 110, INT_MIN}},
    {"bottom at the top", TRect{10, 10, 110, INT_MAX}},
    {"the whole plane", TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {"far above", TRect{INT_MAX - 100, INT_MAX - 40, INT_MAX, INT_MAX}},
    {"far away", TRect{1 << 30, -(1 << 30), (1 << 30) + 100, -(1 << 30) + 40}},
};
// After the usual 96 come a zero, which breaks a division by the resolution, a negative value,
// which turns sizes negative, and INT_MAX, with which even a length of 2 overflows when
// multiplied.
const int kPlaneDpis[] = {96, 0, -1, INT_MAX};

// The part numbers the services draw per element (the table of uVclStyles.Services.h); part 0
// carries the themed value in its state for the elements without such a table.
std::vector<int> EnginePartsOf(TThemedElement AElement) {
  // Both ends are included: range(49, 52) gives 49, 50, 51 and 52.
  auto range = [](int AFrom, int ATo) {
    std::vector<int> v;
    for (int p = AFrom; p <= ATo; ++p) v.push_back(p);
    return v;
  };
  // An element without a case here gets an empty list, and the sweep then asks it for part 0
  // alone.
  switch (AElement) {
    case teButton: return {1, 2, 3, 4, 218};
    case teComboBox: return {5, 219};
    case teEdit: return {11, 12, 219};
    case teHeader: return {13, 14, 15, 16};
    case teProgress: return range(49, 52);
    case teRebar: return range(17, 21);
    case teScrollBar: return range(29, 38);
    case teSpin: return range(25, 28);
    case teStatus: return range(22, 24);
    case teTab: return range(39, 48);
    case teTrackBar: return range(53, 62);
    case teWindow: return range(77, 114);
    default: return {};
  }
}

// The last themed value of the elements with element services (they carry it in the state of
// part 0); -1 for the others.
int LastServedValue(TThemedElement AElement) {
  // Each case names the value the sweep treats as the last of its enumeration. If values are added
  // after it, the case has to move along, or all but the first of the new ones stay unswept.
  switch (AElement) {
    case teListView: return tlEmptyText;
    case teMenu: return tmSystemRestoreDisabled;
    case teToolBar: return ttbDropDownButtonGlyphPressed;
    case teTreeview: return ttHotGlyphOpened;
    case teCategoryButtons: return tcbCategoryChevronClosed;
    case teCategoryPanelGroup: return tcpThemedChevronClosedPressed;
    case teCheckListBox: return tclHeaderItemDisabled;
    case teControlBar: return tcbGradientItemFrame;
    case teDataNavButtons: return tdnbCancelUpdatesDisabled;
    case teGrid: return tgIndicatorMultiArrow;
    case teHint: return thHintBalloon;
    case tePanel: return tpDockPanelCloseNormal;
    case teTabSet: return tbsTabSelected;
    case teTextLabel: return ttlTextLabelDisabled;
    case teMPlayerButtons: return tmpbEjectDisabled;
    case teToggleSwitch: return ttsThumbDisabled;
    case teSearchIndicators: return tsiAudioDisabled;
    default: return -1;
  }
}

// Each element's parts with their draw states and numbers beyond them, and every themed value
// of the elements with element services and one beyond on each side.
std::vector<D> DetailsToSweep() {
  std::vector<D> all;
  for (int e = 0; e < kThemedElementCount; ++e) {
    const auto element = static_cast<TThemedElement>(e);
    // The maximum gives elements without such values a small range too: -1 becomes 1, and with the
    // step beyond it the states run from -1 to 2.
    const int lastValue = std::max(LastServedValue(element), 1) + 1;
    // Starting at -1 asks for a value below the first one, and ending at lastValue asks for the
    // one past the last.
    for (int state = -1; state <= lastValue; ++state) all.push_back(D{element, 0, state});
    for (int part : EnginePartsOf(element)) {
      // This part gets the states 200 to 217 in addition to the common list below, not in place of
      // it: there is no else.
      if (element == teScrollBar && part == 29)
        for (int state = 200; state <= 217; ++state) all.push_back(D{element, part, state});
      // Negative, zero and far too large states stand among the ordinary ones, as a caller may
      // hand over any number. The status element, for example, has 3 parts with 8 states each and
      // 4 records for part 0, 28 in all.
      for (int state : {-1, 0, 1, 2, 3, 4, 5, 300}) all.push_back(D{element, part, state});
    }
  }
  return all;
}

// Elements, parts and states are printed as plain numbers, so a failing record can be rebuilt
// directly from the message.
std::string Describe(const D& ADetails, const TPlaneRect& ARect, const char* AOperation, int ADpi) {
  std::ostringstream out;
  out << AOperation << " element " << int(ADetails.Element) << " part " << ADetails.Part << " state " << ADetails.State
      << " on " << ARect.Name << " at " << ADpi;
  return out.str();
}

// Every operation on every details record, rectangle and resolution; a raise is a failure.
void SweepServices(TCustomStyleServices& AStyle, const char* AName) {
  // The operations without a resolution argument may depend on the screen's, so it is fixed first
  // and not taken over from whatever ran before.
  SetScreenPixelsPerInch(96);
  // One small surface takes the drawing of the whole sweep. Its pixels are not checked; what
  // counts is that the calls return.
  TSurface surface(160, 100, kOpaque);
  TRasterCanvas canvas(surface);
  nx_graphics::TImageList images(16, 16);
  // The picture is two images of 16 x 16 side by side, which makes 1, the index used by DrawIcon
  // below, the second one.
  images.Add(TSurface(32, 16, MakePixel(200, 40, 40)));
  // The first format draws and the second measures through tfCalcRect, so both ways through the
  // text code meet each rectangle.
  const TTextFormat formats[] = {TTextFormat(tfCenter | tfVerticalCenter | tfWordBreak),
                                 TTextFormat(tfCalcRect | tfRight | tfBottom | tfWordBreak | tfEndEllipsis)};
  TStyleTextOptions shadowed;
  // The flags name exactly the five fields filled below; a field added here needs its flag as
  // well.
  shadowed.Flags = stfTextColor | stfShadowColor | stfShadowOffset | stfGlowSize | stfBorderSize;
  shadowed.TextColor = clRed;
  shadowed.ShadowColor = clBlack;
  shadowed.ShadowOffset = TPoint{2, 2};
  shadowed.GlowSize = 3;
  shadowed.BorderSize = 1;
  for (const D& d : DetailsToSweep())
    for (const TPlaneRect& rc : kPlaneRects) {
      // A copy under a short name, constant so that its address can be passed on as the optional
      // rectangle.
      const TRect R = rc.R;
      // Comparing addresses works because rc is a reference into the table and not a copy of the
      // entry.
      const bool once = &rc == &kPlaneRects[0];  // the questions without a rectangle, once per details
      // The try block spans all operations of one record and rectangle. A raise skips the rest of
      // that pair, is reported, and the sweep goes on with the next rectangle.
      try {
        // The operations without a resolution.
        {
          // A new empty region per call, so an answer from an earlier record cannot pass for this
          // one.
          std::optional<TRegion> region;
          AStyle.GetElementRegion(canvas, d, R, region);
          TRect extent;
          AStyle.GetTextExtent(canvas, d, u"Abc\ndef", tfWordBreak, &R, extent);
          // The bounding rectangle is optional; the null form does not depend on rc and would
          // otherwise repeat the same call for all 14 rectangles.
          if (once) AStyle.GetTextExtent(canvas, d, u"Abc", 0, nullptr, extent);
          TRect content;
          // BF_ADJUST goes together with a place for the remaining rectangle; the second call
          // leaves both out and passes null.
          AStyle.DrawEdge(canvas, d, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST, &content);
          AStyle.DrawEdge(canvas, d, R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_FLAT, nullptr);
          AStyle.DrawIcon(canvas, d, R, &images, 1);
          // The window handle is null, so this call has to cope without a parent to take the
          // background from.
          AStyle.DrawParentBackground(HWND(0), canvas, &d, false, &R);
        }
        for (int dpi : kPlaneDpis) {
          // The fourth argument is an optional rectangle: it is left out first and then given as R
          // itself, so that its edges are extreme too.
          AStyle.DrawElement(canvas, d, R, nullptr, dpi);
          AStyle.DrawElement(canvas, d, R, &R, dpi);
          for (TTextFormat f : formats) {
            // Each format starts from its own copy. Measuring may write its result into the
            // rectangle, and the next format would then no longer see the extreme one.
            TRect r = R;
            // Measuring takes empty options, drawing the full set with shadow, glow and border.
            // The text holds an accelerator mark, letters outside ASCII and a line break, which
            // lead through the special cases of text layout.
            AStyle.DrawText(canvas, d, u"&Uložiť\nzmeny", r, f, f & tfCalcRect ? TStyleTextOptions{} : shadowed, dpi);
          }
          TRect content;
          AStyle.GetElementContentRect(canvas, d, R, content, dpi);
          for (TElementSize size : {esMinimum, esActual, esStretch}) {
            TSize s;
            // The answer in s is not looked at, as no size is right for such rectangles; the call
            // has to return without raising or overflowing.
            AStyle.GetElementSize(canvas, d, &R, size, s, dpi);
            if (once) AStyle.GetElementSize(canvas, d, nullptr, size, s, dpi);
          }
          for (TElementMargin margin : {emSizing, emContent, emCaption}) {
            TElementMargins m;
            // The margins are asked like the sizes: with the rectangle at each resolution, and
            // without one just for the first entry of the table.
            AStyle.GetElementMargins(canvas, d, &R, margin, m, dpi);
            if (once) AStyle.GetElementMargins(canvas, d, nullptr, margin, m, dpi);
          }
        }
      } catch (const Exception& x) {
        // The resolution is out of reach here, because its loop lies inside the try block, so the
        // message prints 0 for it. It does not name the operation either: run the record again to
        // find both.
        ADD_FAILURE() << AName << ": " << Describe(d, rc, "raised in", 0) << ": " << StringToUtf8(x.Message());
      }
    }
}

TEST(StyleSweep, EveryOperationAtTheEndsOfThePlane) {
  {
    // The inner block bounds the life of the loaded style: it is filled, registered, made current,
    // swept and unregistered, and leaves its scope only then. The manager must not be left with a
    // style that is gone.
    TOwned<TNVclCustomStyle> loaded;
    // The kit goes into the source before the style is registered and made current, so the manager
    // gets a style that already has its objects.
    BuildKit(loaded->Source());
    TStyleManager::RegisterStyle(loaded.Ptr);
    TStyleManager::SetStyle(loaded.Ptr);
    SweepServices(*loaded, "loaded style");
    TStyleManager::UnRegisterStyle(loaded.Ptr);
  }
  // The same sweep runs for the brand style with its own services. It starts when the loaded style
  // is no longer registered, so the two do not meet in the manager.
  TKitServices brand;
  TStyleManager::RegisterStyle(brand.Style.Ptr);
  TStyleManager::SetStyle(brand.Style.Ptr);
  SweepServices(*brand.Style, "brand style");
  TStyleManager::UnRegisterStyle(brand.Style.Ptr);
}

// A glyph record on its place with the picture.
template <class T>
T WithGlyph(T ARecord, TseBitmap& APicture) {
  // The record comes in by value, so a temporary can be completed inside a call's argument list.
  // It keeps just a pointer, and the picture has to outlive it.
  ARecord.Glyph = &APicture;
  return ARecord;
}

// Every drawing and geometry operation of a style's drawing interface, for every subclass and
// every value of each record's kinds and draw states, on records placed on r, at dpi; each call
// on a canvas of its own over the surface, as a caller hands one over.
void DrawEveryPart(TSeCustomStyle& s, TSurface& surface, const TRect& r, int dpi, TseBitmap& picture) {
  // The text argument is unnamed and unused; it labels the call for the reader. The canvas is new
  // for each call, so a font or clip left by one operation cannot reach the next, while the
  // surface below collects the pixels of them all. Nothing is caught here: a raise leaves
  // DrawEveryPart and ends the pass for this rectangle and resolution.
  const auto Run = [&](const char*, auto&& ACall) {
    TRasterCanvas canvas(surface);
    ACall(canvas);
  };
  // The text rectangle is r as well, so the text operations meet the extreme place even where
  // their other record has none.
  const TSeTextInfo text{r, u"&Uložiť\nzmeny", ktxaMiddleCenter};
  // The fields are given by position. The window carries three buttons, close, maximise and
  // minimise, while the loops below ask about all thirteen, so ten of them are asked of a window
  // that does not show them.
  const TSeWindowInfo window{r,
                             TSeWindowDrawStates(WindowDrawState(kwdsActive)),
                             TSeWindowButtons(WindowButton(kwbClose) | WindowButton(kwbMax) | WindowButton(kwbMin)),
                             r,
                             u"Výpis",
                             false};
  Run("DrawStyleText", [&](TCanvas& c) { s.DrawStyleText(c, text, dpi); });
  // From here on v0 is the subclass of a kind, v1 and v2 are the values put into the fields of the
  // record rec0, and the lists are written out by hand. A value added to an enumeration is swept
  // only once it is entered here, and often in two lists, one for the drawing and one for the
  // text.
  for (auto v0 : {kwscStandard, kwscDialog, kwscBorder, kwscMessage, kwscNoBorder, kwscTextured, kwscToolWindow}) {
    // The cast to void drops the answer on purpose: for a geometry question it is enough that it
    // comes back.
    Run("WindowGetRegion", [&](TCanvas& c) { (void)s.WindowGetRegion(v0, r, kDefaultObject); });
    // The point tested is the corner of the rectangle itself, so it lies at the ends of the plane
    // too: for "the whole plane" it is INT_MIN, INT_MIN.
    Run("WindowGetHitTest",
        [&](TCanvas& c) { (void)s.WindowGetHitTest(v0, window, r.Left, r.Top, dpi, kDefaultObject); });
    Run("WindowGetClientRect", [&](TCanvas& c) { (void)s.WindowGetClientRect(v0, r, dpi, kDefaultObject); });
    Run("WindowGetTitleRect", [&](TCanvas& c) { (void)s.WindowGetTitleRect(v0, window, dpi, kDefaultObject); });
    for (auto v1 : {kwbSysMenu, kwbClose, kwbHelp, kwbMin, kwbMinRestore, kwbMax, kwbMaxRestore, kwbRoll,
                    kwbRollRestore, kwbTray, kwbTopmost, kwbTopmostRestore, kwbCustom}) {
      Run("WindowGetButtonRect", [&](TCanvas& c) { (void)s.WindowGetButtonRect(v0, window, v1, dpi, kDefaultObject); });
    }
    for (auto v1 : {kwbSysMenu, kwbClose, kwbHelp, kwbMin, kwbMinRestore, kwbMax, kwbMaxRestore, kwbRoll,
                    kwbRollRestore, kwbTray, kwbTopmost, kwbTopmostRestore, kwbCustom}) {
      // The fixed position depends on the subclass, the button and the resolution but not on r, so
      // each rectangle repeats it.
      Run("WindowGetFixPosition", [&](TCanvas& c) { (void)s.WindowGetFixPosition(v0, v1, dpi, kDefaultObject); });
    }
    Run("WindowDraw", [&](TCanvas& c) { s.WindowDraw(v0, c, window, dpi, kDefaultObject); });
    Run("WindowDrawClient", [&](TCanvas& c) { s.WindowDrawClient(v0, c, r, dpi, kDefaultObject); });
    Run("WindowDrawText", [&](TCanvas& c) { s.WindowDrawText(v0, c, window, r, false, dpi, kDefaultObject); });
    for (auto v1 : {kwbSysMenu, kwbClose, kwbHelp, kwbMin, kwbMinRestore, kwbMax, kwbMaxRestore, kwbRoll,
                    kwbRollRestore, kwbTray, kwbTopmost, kwbTopmostRestore, kwbCustom})
      for (auto v2 : {kwbdsNormal, kwbdsHot, kwbdsPressed, kwbdsInactive}) {
        // Braces with r alone set the place and leave the other fields at their defaults; the kind
        // and the state are then set by name. The records below are made the same way.
        TSeWindowButtonInfo rec0{r};
        rec0.Button = v1;
        rec0.DrawState = v2;
        // Thirteen buttons in four states make 52 calls per window class, 364 for the seven
        // classes.
        Run("WindowDrawButton", [&](TCanvas& c) { s.WindowDrawButton(v0, c, rec0, dpi, kDefaultObject); });
      }
    Run("WindowDrawGripper",
        [&](TCanvas& c) { s.WindowDrawGripper(v0, c, TSeWindowGripperInfo{r}, dpi, kDefaultObject); });
  }
  // A kind with a single class is looped over all the same, so another class needs just one more
  // value in the list.
  for (auto v0 : {khscHintWindow}) {
    Run("HintGetClientRect", [&](TCanvas& c) { (void)s.HintGetClientRect(v0, c, TSeHintInfo{r}, kDefaultObject); });
    Run("HintDraw", [&](TCanvas& c) { s.HintDraw(v0, c, TSeHintInfo{r}, kDefaultObject); });
  }
  for (auto v0 : {klscLabel, klscHyperlink, klscHighlight}) {
    for (auto v1 : {kldsNormal, kldsHot, kldsDisabled}) {
      // The label record takes no rectangle here; the extreme place reaches the call through text.
      TSeLabelInfo rec0{};
      rec0.DrawState = v1;
      Run("LabelDrawText", [&](TCanvas& c) { s.LabelDrawText(v0, c, rec0, text, kDefaultObject); });
    }
  }
  for (auto v0 : {kpscPanel, kpscHeader}) {
    Run("PanelGetClientRect", [&](TCanvas& c) { (void)s.PanelGetClientRect(v0, TSePanelInfo{r}, kDefaultObject); });
    Run("PanelDraw", [&](TCanvas& c) { s.PanelDraw(v0, c, TSePanelInfo{r}, kDefaultObject); });
    // The state names are used as the enumeration spells them. Six buttons in four states give 24
    // calls for each of the two panel classes.
    for (auto v1 : {kpbcRollUp, kpbcRollDown, kpbcRollLeft, kpbcRollRight, kpbcClose, kpbcCustom})
      for (auto v2 : {kpbdsNormal, kpbdsHot, kpbdsPressed, kpbdsDiabled}) {
        TSePanelButtonInfo rec0{r};
        rec0.Button = v1;
        rec0.DrawState = v2;
        Run("PanelDrawButton", [&](TCanvas& c) { s.PanelDrawButton(v0, c, rec0, kDefaultObject); });
      }
    Run("PanelDrawText", [&](TCanvas& c) { s.PanelDrawText(v0, c, TSePanelInfo{r}, text, kDefaultObject); });
  }
  // The spin directions are classes of the button kind, not states, so the twelve draw states are
  // crossed with them as with an ordinary button.
  for (auto v0 : {kbscButton, kbscComboButton, kbscComboDropDown, kbscDropDown, kbscSpinUp, kbscSpinDown, kbscSpinLeft,
                  kbscSpinRight, kbscSpinPlus, kbscSpinMinus}) {
    for (auto v1 : {kbdsNormal, kbdsHot, kbdsPressed, kbdsDisabled, kbdsFocused, kbdsFocusedHot, kbdsDefault,
                    kbdsDefaultHot, kbdsChecked, kbdsCheckedDisabled, kbdsCheckedHot, kbdsCheckedFocused}) {
      TSeButtonInfo rec0{r};
      rec0.DrawState = v1;
      Run("ButtonDraw", [&](TCanvas& c) { s.ButtonDraw(v0, c, rec0, dpi, kDefaultObject); });
    }
    for (auto v1 : {kbdsNormal, kbdsHot, kbdsPressed, kbdsDisabled, kbdsFocused, kbdsFocusedHot, kbdsDefault,
                    kbdsDefaultHot, kbdsChecked, kbdsCheckedDisabled, kbdsCheckedHot, kbdsCheckedFocused}) {
      TSeButtonInfo rec0{r};
      rec0.DrawState = v1;
      // No resolution is passed, so the four passes of one rectangle repeat this call unchanged.
      // The same holds for the other operations below that do not take dpi.
      Run("ButtonDrawText", [&](TCanvas& c) { s.ButtonDrawText(v0, c, rec0, text, kDefaultObject); });
    }
    Run("ButtonDrawGlyph", [&](TCanvas& c) {
      // The button and its glyph share the rectangle r, and the button keeps its default draw
      // state, as the glyph is what this call is about.
      s.ButtonDrawGlyph(v0, c, TSeButtonInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
  for (auto v0 : {kcscCheckBox, kcscRadioButton}) {
    // The fifteen states are three marks, checked, unchecked and mixed, with five conditions each.
    for (auto v1 :
         {kcdsCheckedNormal, kcdsCheckedHot, kcdsCheckedPressed, kcdsCheckedDisabled, kcdsCheckedFocused,
          kcdsUncheckedNormal, kcdsUncheckedHot, kcdsUncheckedPressed, kcdsUncheckedDisabled, kcdsUncheckedFocused,
          kcdsMixedNormal, kcdsMixedHot, kcdsMixedPressed, kcdsMixedDisabled, kcdsMixedFocused}) {
      TSeCheckInfo rec0{r};
      rec0.DrawState = v1;
      Run("CheckDraw", [&](TCanvas& c) { s.CheckDraw(v0, c, rec0, dpi, kDefaultObject); });
    }
    for (auto v1 :
         {kcdsCheckedNormal, kcdsCheckedHot, kcdsCheckedPressed, kcdsCheckedDisabled, kcdsCheckedFocused,
          kcdsUncheckedNormal, kcdsUncheckedHot, kcdsUncheckedPressed, kcdsUncheckedDisabled, kcdsUncheckedFocused,
          kcdsMixedNormal, kcdsMixedHot, kcdsMixedPressed, kcdsMixedDisabled, kcdsMixedFocused}) {
      TSeCheckInfo rec0{r};
      rec0.DrawState = v1;
      Run("CheckDrawText", [&](TCanvas& c) { s.CheckDrawText(v0, c, rec0, text, kDefaultObject); });
    }
    // Here the resolution is the one extreme input: the size does not depend on r, and scaling a
    // glyph by INT_MAX / 96 is where it could overflow.
    Run("CheckGetSize", [&](TCanvas& c) { (void)s.CheckGetSize(v0, dpi, kDefaultObject); });
  }
  for (auto v0 : {ksscSplitter}) {
    Run("SplitterDraw", [&](TCanvas& c) { s.SplitterDraw(v0, c, TSeSplitterInfo{r}, kDefaultObject); });
  }
  for (auto v0 : {ksscScrollBar}) {
    Run("ScrollDraw", [&](TCanvas& c) { s.ScrollDraw(v0, c, TSeScrollInfo{r}, dpi, kDefaultObject); });
    // The sliders are among the button kinds, so they are swept here in the same four states as
    // the arrows; the area loop below covers the parts between them.
    for (auto v1 : {ksbcUp, ksbcDown, ksbcPageUp, ksbcPageDown, ksbcLeft, ksbcRight, ksbcPageLeft, ksbcPageRight,
                    ksbcHorzSlider, ksbcVertSlider, ksbcPlus, ksbcMinus, ksbcCustom})
      for (auto v2 : {ksbdsNormal, ksbdsPressed, ksbdsHot, ksbdsDisabled}) {
        TSeScrollButtonInfo rec0{r};
        rec0.Button = v1;
        rec0.DrawState = v2;
        Run("ScrollDrawButton", [&](TCanvas& c) { s.ScrollDrawButton(v0, c, rec0, dpi, kDefaultObject); });
      }
    for (auto v1 : {ksacVertical, ksacHorizontal})
      for (auto v2 : {ksadsNormal, ksadsPressed, ksadsHot, ksadsDisabled}) {
        TSeScrollAreaInfo rec0{r};
        rec0.Area = v1;
        rec0.DrawState = v2;
        Run("ScrollDrawArea", [&](TCanvas& c) { s.ScrollDrawArea(v0, c, rec0, dpi, kDefaultObject); });
      }
  }
  for (auto v0 : {kpscProgressBar, kpscSingleProgressBar}) {
    for (auto v1 : {kppBarVert, kppBarHorz, kppChunkVert, kppChunkHorz, kppSolidVert, kppSolidHorz})
      for (auto v2 : {kpdsNormal, kpdsDisabled}) {
        // Just the place, the part and the state are set; the remaining fields of the record keep
        // their defaults, and the drawing has to manage with them.
        TSeProgressInfo rec0{r};
        rec0.Part = v1;
        rec0.DrawState = v2;
        // The client rectangle is asked for each part and state, since the record handed over is
        // the same as for drawing.
        Run("ProgressGetClientRect", [&](TCanvas& c) { (void)s.ProgressGetClientRect(v0, rec0, kDefaultObject); });
      }
    for (auto v1 : {kppBarVert, kppBarHorz, kppChunkVert, kppChunkHorz, kppSolidVert, kppSolidHorz})
      for (auto v2 : {kpdsNormal, kpdsDisabled}) {
        TSeProgressInfo rec0{r};
        rec0.Part = v1;
        rec0.DrawState = v2;
        Run("ProgressDraw", [&](TCanvas& c) { s.ProgressDraw(v0, c, rec0, kDefaultObject); });
      }
  }
  for (auto v0 : {ktscTrackBar, ktscRangeBar}) {
    Run("TrackDraw", [&](TCanvas& c) { s.TrackDraw(v0, c, TSeTrackInfo{r}, dpi, kDefaultObject); });
    for (auto v1 : {ktbcVertical, ktbcHorizontal})
      for (auto v2 : {ktrbdsNormal, ktrbdsDisabled}) {
        TSeTrackBarInfo rec0{r};
        rec0.Bar = v1;
        rec0.DrawState = v2;
        Run("TrackBarDraw", [&](TCanvas& c) { s.TrackBarDraw(v0, c, rec0, dpi, kDefaultObject); });
      }
    // The six thumbs differ in direction and in the side they point to. A thumb without an object
    // of its own may be centred at its natural size, as PaintingTest shows, and that calculation
    // has to bear these rectangles.
    for (auto v1 : {ktbmVertBoth, ktbmVertRight, ktbmVertLeft, ktbmHorzBoth, ktbmHorzBottom, ktbmHorzTop})
      for (auto v2 : {kttdsNormal, kttdsHot, kttdsPressed, kttdsFocused, kttdsDisabled}) {
        TSeTrackThumbInfo rec0{r};
        rec0.Thumb = v1;
        rec0.DrawState = v2;
        Run("TrackDrawThumb", [&](TCanvas& c) { s.TrackDrawThumb(v0, c, rec0, dpi, kDefaultObject); });
      }
    for (auto v1 : {ktbmVertBoth, ktbmVertRight, ktbmVertLeft, ktbmHorzBoth, ktbmHorzBottom, ktbmHorzTop})
      for (auto v2 : {kttdsNormal, kttdsHot, kttdsPressed, kttdsFocused, kttdsDisabled}) {
        TSeTrackThumbInfo rec0{r};
        rec0.Thumb = v1;
        rec0.DrawState = v2;
        // The size question takes the full record with its extreme rectangle, not just the thumb
        // kind.
        Run("TrackGetThumbSize", [&](TCanvas& c) { (void)s.TrackGetThumbSize(v0, c, rec0, dpi, kDefaultObject); });
      }
  }
  for (auto v0 : {khscHeader}) {
    Run("HeaderDraw", [&](TCanvas& c) { s.HeaderDraw(v0, c, TSeHeaderInfo{r}, kDefaultObject); });
    // The place in the row and the draw state are independent fields, which gives 3 * 7 = 21
    // records for the sections and again for their text.
    for (auto v1 : {khssFirst, khssMiddle, khssLast})
      for (auto v2 : {khdsNormal, khdsPressed, khdsDraggedOut, khdsDragging, khdsHot, khdsUnderDrag, khdsDisabled}) {
        TSeHeaderSectionInfo rec0{r};
        rec0.State = v1;
        rec0.DrawState = v2;
        Run("HeaderDrawSection", [&](TCanvas& c) { s.HeaderDrawSection(v0, c, rec0, kDefaultObject); });
      }
    for (auto v1 : {khssFirst, khssMiddle, khssLast})
      for (auto v2 : {khdsNormal, khdsPressed, khdsDraggedOut, khdsDragging, khdsHot, khdsUnderDrag, khdsDisabled}) {
        TSeHeaderSectionInfo rec0{r};
        rec0.State = v1;
        rec0.DrawState = v2;
        Run("HeaderDrawText", [&](TCanvas& c) { s.HeaderDrawText(v0, c, rec0, text, kDefaultObject); });
      }
    Run("HeaderDrawGlyph", [&](TCanvas& c) {
      s.HeaderDrawGlyph(v0, c, TSeHeaderSectionInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
  for (auto v0 : {ksscStatusBar}) {
    Run("StatusGetClientRect", [&](TCanvas& c) { (void)s.StatusGetClientRect(v0, TSeStatusInfo{r}, kDefaultObject); });
    Run("StatusDraw", [&](TCanvas& c) { s.StatusDraw(v0, c, TSeStatusInfo{r}, dpi, kDefaultObject); });
    // A gripper panel's object reaches 7 pixels past its right edge in PaintingTest, from 50 to
    // 57. With the right edge at INT_MAX that addition is the one at risk.
    for (auto v1 : {kspcNormal, kspcDisabled, kspcGripperPanel, kspcGripper}) {
      TSeStatusPanelInfo rec0{r};
      rec0.Panel = v1;
      Run("StatusDrawPanel", [&](TCanvas& c) { s.StatusDrawPanel(v0, c, rec0, dpi, kDefaultObject); });
    }
    for (auto v1 : {kspcNormal, kspcDisabled, kspcGripperPanel, kspcGripper}) {
      TSeStatusPanelInfo rec0{r};
      rec0.Panel = v1;
      Run("StatusDrawText", [&](TCanvas& c) { s.StatusDrawText(v0, c, rec0, text, kDefaultObject); });
    }
    Run("StatusDrawGlyph", [&](TCanvas& c) {
      s.StatusDrawGlyph(v0, c, TSeStatusPanelInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
  // Nine edit classes, from the plain edit to the single combo box, each go through seven states
  // for the client rectangle and the drawing.
  for (auto v0 : {kescEdit, kescEditLeft, kescEditRight, kescEditBoth, kescComboBox, kescComboBoxLeft,
                  kescComboBoxRight, kescSingleEdit, kescSingleComboBox}) {
    for (auto v1 : {kedsNormal, kedsHot, kedsFocused, kedsFocusedHot, kedsDisabled, kedsReadOnly, kedsSelection}) {
      TSeEditInfo rec0{r};
      rec0.DrawState = v1;
      // An edit's client rectangle lies 4 pixels inside the frame in PaintingTest, so an edge at
      // INT_MIN or INT_MAX must not be moved past the end of the range.
      Run("EditGetClientRect", [&](TCanvas& c) { (void)s.EditGetClientRect(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kedsNormal, kedsHot, kedsFocused, kedsFocusedHot, kedsDisabled, kedsReadOnly, kedsSelection}) {
      TSeEditInfo rec0{r};
      rec0.DrawState = v1;
      Run("EditDraw", [&](TCanvas& c) { s.EditDraw(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kebdsNormal, kebdsHot, kebdsPressed, kebdsFocused, kebdsDisabled})
      for (auto v2 : {kebcDropDown, kebcUpDown, kebcUp, kebcDown, kebcLeft, kebcRight, kebcPlus, kebcMinus, kebcDialog,
                      kebcCustom}) {
        // The buttons of an edit are a second table, five states by ten kinds, so this loop makes
        // 450 calls over the nine classes.
        TSeEditButtonInfo rec0{r};
        rec0.DrawState = v1;
        rec0.ButtonClass = v2;
        Run("EditDrawButton", [&](TCanvas& c) { s.EditDrawButton(v0, c, rec0, dpi, kDefaultObject); });
      }
  }
  for (auto v0 : {kgscGroupBox, kgscRadioGroup}) {
    for (auto v1 : {kgdsNormal, kgdsDisabled}) {
      // The second rectangle is the one whose pixels a group box keeps, so it lies at the ends of
      // the plane together with the frame. PaintingTest checks the pixels; here the call just has
      // to end.
      TSeGroupInfo rec0{r, r};
      rec0.DrawState = v1;
      Run("GroupGetClientRect", [&](TCanvas& c) { (void)s.GroupGetClientRect(v0, rec0, kDefaultObject); });
    }
    for (auto v1 : {kgdsNormal, kgdsDisabled}) {
      TSeGroupInfo rec0{r, r};
      rec0.DrawState = v1;
      Run("GroupDraw", [&](TCanvas& c) { s.GroupDraw(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kgdsNormal, kgdsDisabled}) {
      TSeGroupInfo rec0{r, r};
      rec0.DrawState = v1;
      Run("GroupDrawText", [&](TCanvas& c) { s.GroupDrawText(v0, c, rec0, text, kDefaultObject); });
    }
  }
  for (auto v0 : {kmscMemo}) {
    // A memo has its own states: six, without the focused and hot one that an edit knows.
    for (auto v1 : {kmdsNormal, kmdsHot, kmdsFocused, kmdsDisabled, kmdsReadOnly, kmdsSelection}) {
      TSeMemoInfo rec0{r};
      rec0.DrawState = v1;
      Run("MemoGetClientRect", [&](TCanvas& c) { (void)s.MemoGetClientRect(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kmdsNormal, kmdsHot, kmdsFocused, kmdsDisabled, kmdsReadOnly, kmdsSelection}) {
      TSeMemoInfo rec0{r};
      rec0.DrawState = v1;
      Run("MemoDraw", [&](TCanvas& c) { s.MemoDraw(v0, c, rec0, kDefaultObject); });
    }
  }
  for (auto v0 : {kbscBox}) {
    // The box has two states, normal and disabled, and they are asked for its client rectangle and
    // for its drawing.
    for (auto v1 : {kbxdsNormal, kbxdsDisabled}) {
      TSeBoxInfo rec0{r};
      rec0.DrawState = v1;
      Run("BoxGetClientRect", [&](TCanvas& c) { (void)s.BoxGetClientRect(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kbxdsNormal, kbxdsDisabled}) {
      TSeBoxInfo rec0{r};
      rec0.DrawState = v1;
      Run("BoxDraw", [&](TCanvas& c) { s.BoxDraw(v0, c, rec0, kDefaultObject); });
    }
  }
  for (auto v0 : {kmscMenuBar, kmscPopupMenu}) {
    Run("MenuGetClientRect", [&](TCanvas& c) { (void)s.MenuGetClientRect(v0, TSeMenuInfo{r}, kDefaultObject); });
    Run("MenuDraw", [&](TCanvas& c) { s.MenuDraw(v0, c, TSeMenuInfo{r}, kDefaultObject); });
    // Ten kinds of menu item in five states are swept for the menu bar as well as the pop-up menu,
    // including pairs a real menu would hardly ask for, such as a separator that is hot.
    for (auto v1 : {kmicNormal, kmicSeparator, kmicSpace, kmicHomeButton, kmicEndButton, kmicExpandButton, kmicSysMenu,
                    kmicMin, kmicRestore, kmicClose})
      for (auto v2 : {kmidsNormal, kmidsHot, kmidsSelected, kmidsDisabled, kmidsUnused}) {
        TSeMenuItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("MenuDrawItem", [&](TCanvas& c) { s.MenuDrawItem(v0, c, rec0, dpi, kDefaultObject); });
      }
    for (auto v1 : {kmicNormal, kmicSeparator, kmicSpace, kmicHomeButton, kmicEndButton, kmicExpandButton, kmicSysMenu,
                    kmicMin, kmicRestore, kmicClose})
      for (auto v2 : {kmidsNormal, kmidsHot, kmidsSelected, kmidsDisabled, kmidsUnused}) {
        TSeMenuItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("MenuDrawItemText", [&](TCanvas& c) { s.MenuDrawItemText(v0, c, rec0, text, kDefaultObject); });
      }
    for (auto v1 : {kmgCheckGlyph, kmgRadioGlyph, kmgSubMenuGlyph, kmgGlyph, kmgSysMenu, kmgClose, kmgMin, kmgMax,
                    kmgRoll, kmgMinRestore, kmgMaxRestore, kmgRollRestore, kmgTray, kmgNone}) {
      TSeMenuGlyphInfo rec0{r};
      rec0.Kind = v1;
      // The picture is handed over for each of the fourteen kinds, even for kmgNone and for glyphs
      // the style draws itself, so a kind has to pick by Kind and not by the presence of a
      // picture.
      rec0.Glyph = &picture;
      Run("MenuDrawItemGlyph",
          [&](TCanvas& c) { s.MenuDrawItemGlyph(v0, c, TSeMenuItemInfo{r}, rec0, dpi, kDefaultObject); });
    }
  }
  for (auto v0 : {kdscDock}) {
    Run("DockGetClientRect", [&](TCanvas& c) { (void)s.DockGetClientRect(v0, TSeDockInfo{r}, kDefaultObject); });
    Run("DockDraw", [&](TCanvas& c) { s.DockDraw(v0, c, TSeDockInfo{r}, dpi, kDefaultObject); });
  }
  for (auto v0 : {ktscToolMenu, ktscToolBar, ktscToolPopup, ktscToolWindow, ktscRebar}) {
    Run("ToolGetClientRect", [&](TCanvas& c) { (void)s.ToolGetClientRect(v0, TSeToolInfo{r}, kDefaultObject); });
    // A pop-up tool bar is painted as the pop-up menu, as PaintingTest shows, so this call also
    // leads through the menu's frame.
    Run("ToolDraw", [&](TCanvas& c) { s.ToolDraw(v0, c, TSeToolInfo{r}, dpi, kDefaultObject); });
    for (auto v1 :
         {kticNormal, kticSeparator, kticSpace, kticComboButton, kticComboDropDown, kticDropDown, kticHomeButton,
          kticendButton, kticExpandButton, kticSysMenu, kticMin, kticRestore, kticClose, kticGripper, kticGripperVert})
      for (auto v2 : {mtidsNormal, mtidsHot, mtidsPressed, mtidsDisabled, mtidsUnused, mtidsChecked, mtidsCheckedHot,
                      mtidsCheckedPressed}) {
        TSeToolItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("ToolDrawItem", [&](TCanvas& c) { s.ToolDrawItem(v0, c, rec0, dpi, kDefaultObject); });
      }
    for (auto v1 :
         {kticNormal, kticSeparator, kticSpace, kticComboButton, kticComboDropDown, kticDropDown, kticHomeButton,
          kticendButton, kticExpandButton, kticSysMenu, kticMin, kticRestore, kticClose, kticGripper, kticGripperVert})
      for (auto v2 : {mtidsNormal, mtidsHot, mtidsPressed, mtidsDisabled, mtidsUnused, mtidsChecked, mtidsCheckedHot,
                      mtidsCheckedPressed}) {
        TSeToolItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("ToolDrawItemText", [&](TCanvas& c) { s.ToolDrawItemText(v0, c, rec0, text, kDefaultObject); });
      }
    for (auto v1 : {ktigCheckGlyph, ktigRadioGlyph, ktigSubMenuGlyph, ktigGlyph, ktigSysMenu, ktigClose, ktigMin,
                    ktigMax, ktigRoll, ktigMinRestore, ktigMaxRestore, ktigRollRestore, ktigTray, ktgNone}) {
      TSeToolGlyphInfo rec0{r};
      rec0.Kind = v1;
      // As with the menu, the picture goes with every kind. Unlike MenuDrawItemGlyph, this
      // operation takes no resolution.
      rec0.Glyph = &picture;
      Run("ToolDrawItemGlyph",
          [&](TCanvas& c) { s.ToolDrawItemGlyph(v0, c, TSeToolItemInfo{r}, rec0, kDefaultObject); });
    }
  }
  for (auto v0 : {kbdscBarDock}) {
    Run("BarDockGetClientRect",
        [&](TCanvas& c) { (void)s.BarDockGetClientRect(v0, c, TSeBarDockInfo{r}, kDefaultObject); });
    Run("BarDockDraw", [&](TCanvas& c) { s.BarDockDraw(v0, c, TSeBarDockInfo{r}, kDefaultObject); });
  }
  for (auto v0 : {kbscOutlookBar, kbscExplorerBar, kbscGroupBar}) {
    Run("BarGetClientRect", [&](TCanvas& c) { (void)s.BarGetClientRect(v0, c, TSeBarInfo{r}, kDefaultObject); });
    Run("BarDraw", [&](TCanvas& c) { s.BarDraw(v0, c, TSeBarInfo{r}, kDefaultObject); });
    for (auto v1 : {kbcdsNormal, kbcdsHot, kbcdsPressed, kbcdsDisabled, kbcdsRolled}) {
      TSeBarCaptionInfo rec0{r};
      rec0.DrawState = v1;
      // The caption operation takes two records, the bar and its caption, and both lie on r.
      Run("BarDrawCaption", [&](TCanvas& c) { s.BarDrawCaption(v0, c, TSeBarInfo{r}, rec0, kDefaultObject); });
    }
    for (auto v1 : {kbbcText, kbbcUp, kbbcDown, kbbcClose})
      for (auto v2 : {kbbdsNormal, kbbdsHot, kbbdsPressed, kbbdsDisabled}) {
        TSeBarButtonInfo rec0{r};
        rec0.Button = v1;
        rec0.DrawState = v2;
        Run("BarDrawButton", [&](TCanvas& c) { s.BarDrawButton(v0, c, rec0, kDefaultObject); });
      }
    for (auto v1 : {kbicNormal})
      for (auto v2 : {kbidsNormal, kbidsHot, kbidsPressed, kbidsDisabled}) {
        TSeBarItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("BarDrawItem", [&](TCanvas& c) { s.BarDrawItem(v0, c, rec0, kDefaultObject); });
      }
    // The bar's text is drawn without any bar record; its place comes from text alone.
    Run("BarDrawText", [&](TCanvas& c) { s.BarDrawText(v0, c, text, kDefaultObject); });
  }
  for (auto v0 : {ktscTab, ktscPage}) {
    Run("TabGetClientRect", [&](TCanvas& c) { (void)s.TabGetClientRect(v0, TSeTabInfo{r}, kDefaultObject); });
    Run("TabDraw", [&](TCanvas& c) { s.TabDraw(v0, c, TSeTabInfo{r}, kDefaultObject); });
    // All four sides are swept because they take different ways: PaintingTest shows bottom tabs
    // mirrored and side tabs turned a quarter. A turn exchanges width and height, so an extreme
    // horizontal edge becomes a vertical one.
    for (auto v1 : {ktisTopMiddle, ktisTopFirst, ktisTopLast, ktisLeftMiddle, ktisLeftFirst, ktisLeftLast,
                    ktisRightMiddle, ktisRightFirst, ktisRightLast, ktisBottomMiddle, ktisBottomFirst, ktisBottomLast})
      for (auto v2 : {ktidsNormal, ktidsHot, ktidsDisabled, ktidsActive, ktidsActiveHot, ktidsActiveDisabled}) {
        TSeTabItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        // Twelve places in six states for the two classes make 144 calls here and 144 more for the
        // text.
        Run("TabDrawItem", [&](TCanvas& c) { s.TabDrawItem(v0, c, rec0, kDefaultObject); });
      }
    for (auto v1 : {ktbcClose, ktbcLeft, ktbcDown, ktbcUp, ktbcRight, ktbcCustom})
      for (auto v2 : {ktbdsNormal, ktbdsHot, ktbdsPressed, ktbdsDisabled}) {
        TSeTabButtonInfo rec0{r};
        rec0.Button = v1;
        rec0.DrawState = v2;
        Run("TabDrawButton", [&](TCanvas& c) { s.TabDrawButton(v0, c, rec0, kDefaultObject); });
      }
    for (auto v1 : {ktisTopMiddle, ktisTopFirst, ktisTopLast, ktisLeftMiddle, ktisLeftFirst, ktisLeftLast,
                    ktisRightMiddle, ktisRightFirst, ktisRightLast, ktisBottomMiddle, ktisBottomFirst, ktisBottomLast})
      for (auto v2 : {ktidsNormal, ktidsHot, ktidsDisabled, ktidsActive, ktidsActiveHot, ktidsActiveDisabled}) {
        TSeTabItemInfo rec0{r};
        rec0.Item = v1;
        rec0.DrawState = v2;
        Run("TabDrawText", [&](TCanvas& c) { s.TabDrawText(v0, c, rec0, text, kDefaultObject); });
      }
    Run("TabDrawGlyph", [&](TCanvas& c) {
      s.TabDrawGlyph(v0, c, TSeTabItemInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
  for (auto v0 : {klscListBox}) {
    Run("ListGetClientRect", [&](TCanvas& c) { (void)s.ListGetClientRect(v0, TSeListInfo{r}, kDefaultObject); });
    Run("ListDraw", [&](TCanvas& c) { s.ListDraw(v0, c, TSeListInfo{r}, kDefaultObject); });
    // The column has a record of its own, without a state, and is drawn once per pass.
    Run("ListDrawColumn", [&](TCanvas& c) { s.ListDrawColumn(v0, c, TSeListColumnInfo{r}, kDefaultObject); });
    for (auto v1 : {klidsNormal, klidsHot, klidsSelected, klidsFocused, klidsDisabled}) {
      TSeListItemInfo rec0{r};
      rec0.DrawState = v1;
      Run("ListDrawItem", [&](TCanvas& c) { s.ListDrawItem(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {klidsNormal, klidsHot, klidsSelected, klidsFocused, klidsDisabled}) {
      TSeListItemInfo rec0{r};
      rec0.DrawState = v1;
      Run("ListDrawText", [&](TCanvas& c) { s.ListDrawText(v0, c, rec0, text, kDefaultObject); });
    }
    for (auto v1 : {klgChecked, klgUnchecked, klgMixed, klgCustom}) {
      // The three check marks are given a picture like the custom glyph. A mark missing in the
      // list may be taken from the check box, so this also leads through the objects of another
      // kind.
      TSeListGlyphInfo rec0{r};
      rec0.Kind = v1;
      rec0.Glyph = &picture;
      Run("ListDrawGlyph", [&](TCanvas& c) { s.ListDrawGlyph(v0, c, TSeListItemInfo{r}, rec0, kDefaultObject); });
    }
  }
  for (auto v0 : {ktscTreeList}) {
    Run("TreeGetClientRect", [&](TCanvas& c) { (void)s.TreeGetClientRect(v0, TSeTreeInfo{r}, kDefaultObject); });
    Run("TreeDraw", [&](TCanvas& c) { s.TreeDraw(v0, c, TSeTreeInfo{r}, kDefaultObject); });
    for (auto v1 : {kridsNormal, kridsHot, kridsSelected, kridsFocused, kridsDisabled}) {
      // The tree items have an enumeration of their own, though PaintingTest shows them drawn with
      // the "Item" leaf of "ListBox".
      TSeTreeItemInfo rec0{r};
      rec0.DrawState = v1;
      Run("TreeDrawItem", [&](TCanvas& c) { s.TreeDrawItem(v0, c, rec0, kDefaultObject); });
    }
    for (auto v1 : {kridsNormal, kridsHot, kridsSelected, kridsFocused, kridsDisabled}) {
      TSeTreeItemInfo rec0{r};
      rec0.DrawState = v1;
      Run("TreeDrawText", [&](TCanvas& c) { s.TreeDrawText(v0, c, rec0, text, kDefaultObject); });
    }
    Run("TreeDrawGlyph", [&](TCanvas& c) {
      s.TreeDrawGlyph(v0, c, TSeTreeItemInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
  for (auto v0 : {kgscGrid}) {
    Run("GridGetClientRect", [&](TCanvas& c) { (void)s.GridGetClientRect(v0, TSeGridInfo{r}, kDefaultObject); });
    Run("GridDraw", [&](TCanvas& c) { s.GridDraw(v0, c, TSeGridInfo{r}, kDefaultObject); });
    for (auto v1 : {kgidsNormal, kgidsHot, kgidsSelected, kgidsFocused, kgidsDisabled})
      for (auto v2 : {kgicNormal, kgicFixed}) {
        // The cell kind goes into Item and the state into DrawState, and fixed cells take the five
        // states as well as normal ones.
        TSeGridItemInfo rec0{r};
        rec0.DrawState = v1;
        rec0.Item = v2;
        Run("GridDrawItem", [&](TCanvas& c) { s.GridDrawItem(v0, c, rec0, kDefaultObject); });
      }
    for (auto v1 : {kgidsNormal, kgidsHot, kgidsSelected, kgidsFocused, kgidsDisabled})
      for (auto v2 : {kgicNormal, kgicFixed}) {
        TSeGridItemInfo rec0{r};
        rec0.DrawState = v1;
        rec0.Item = v2;
        Run("GridDrawText", [&](TCanvas& c) { s.GridDrawText(v0, c, rec0, text, kDefaultObject); });
      }
    Run("GridDrawGlyph", [&](TCanvas& c) {
      s.GridDrawGlyph(v0, c, TSeGridItemInfo{r}, WithGlyph(TSeGlyphInfo{r}, picture), kDefaultObject);
    });
  }
}

// The drawing interface itself, of the base style and of a loaded one: every operation on
// every rectangle at every resolution.
TEST(StyleSweep, EveryDrawingInterfaceOperationAtTheEndsOfThePlane) {
  SetScreenPixelsPerInch(96);
  // The base style has no source of objects and the loaded one below has many, so the pair covers
  // both the built-in answers and those taken from objects.
  TOwned<TSeCustomStyle> base;
  TOwned<TNVclCustomStyle> loaded;
  // The kit, text margins on its status panels, and the objects of the remaining control kinds,
  // each part with margins.
  BuildKit(loaded->Source(), [](TSeStyleSource& S) {
    // The result of both lookups is used unchecked, so the kit has to hold a "StatusBar" with a
    // "Panel" before this function runs.
    TSeStyleObject* panel = S.GetObjectByName(u"StatusBar")->FindObjectByName(u"Panel");
    // Text margins are separate from the margins given to the parts below: they narrow the place
    // of the text, which at the ends of the plane is one more calculation that can overflow.
    panel->SetTextMarginLeft(3);
    panel->SetTextMarginRight(3);
    panel->SetTextMarginTop(2);
    for (const char16_t* kind :
         {u"PopupMenu", u"MenuBar", u"ListBox", u"Grid", u"Hint", u"ToolBar", u"ControlBar", u"SpinButton", u"Splitter",
          u"ProgressBar", u"TrackBar", u"GroupBox", u"Container", u"ScrollBox", u"SpeedButton", u"ComboBox"}) {
      // The null parent puts the object at the top level, where the kinds look for it by name.
      TSeStyleObject* top = Add(S, nullptr, kind);
      // The same thirteen parts go under each of the sixteen kinds, 208 leaves in all. A name that
      // a kind does not ask for does no harm, and crossing the lists spares a table of what each
      // kind looks for.
      for (const char16_t* part : {u"Frame", u"Panel", u"Item", u"Separator", u"Bar", u"Track", u"Thumb", u"Cell",
                                   u"Fixed", u"Caption", u"Face", u"Button", u"DropDown"})
        Margins(Flat(S, top, part, RGB(200, 210, 225), TRect{0, 0, 12, 12}), 3);
    }
  });
  TSurface surface(160, 100, kOpaque);
  TseBitmap picture;
  // The picture gets a size so that the glyph operations have something to place and do not stop
  // at an empty one; its content does not matter.
  picture.SetSize(4, 4);
  // The casts give the two pointers one type, which the list needs. The loaded style is used
  // through its source directly, so unlike the services sweep this one registers nothing with the
  // style manager.
  for (TSeCustomStyle* style :
       {static_cast<TSeCustomStyle*>(base.Ptr), static_cast<TSeCustomStyle*>(&loaded->Source())})
    for (const TPlaneRect& rc : kPlaneRects)
      for (int dpi : kPlaneDpis) {
        // The place is described before the call, since after a raise DrawEveryPart cannot tell
        // how far it came. The text names the style, the rectangle and the resolution, but not the
        // operation.
        const std::string where =
            std::string(style == base.Ptr ? "base" : "loaded") + " on " + rc.Name + " at " + std::to_string(dpi);
        // Two styles, 14 rectangles and 4 resolutions make 112 passes. A raise of any type fails
        // its own pass, whose remaining operations are skipped, and the loop continues with the
        // next.
        EXPECT_NO_THROW(DrawEveryPart(*style, surface, rc.R, dpi, picture)) << where;
      }
}

}  // namespace
