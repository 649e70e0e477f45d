// Every public drawing and geometry operation of the style services and their element services,
// asked with rectangles at the ends of the 32-bit plane and resolutions no screen has, with a
// loaded style (the kit through the services of a loaded style and through the brand style) on
// a real raster canvas: no call raises, none trips a sanitizer, none runs for long.
#include <chrono>
#include <climits>
#include <sstream>

#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;
using namespace nx_widgets;

using D = TThemedElementDetails;

struct TPlaneRect {
  const char* Name;
  TRect R;
};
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
const int kPlaneDpis[] = {96, 0, -1, INT_MAX};

// The part numbers the services draw per element (the table of uVclStyles.Services.h); part 0
// carries the themed value in its state for the elements without such a table.
std::vector<int> EnginePartsOf(TThemedElement AElement) {
  auto range = [](int AFrom, int ATo) {
    std::vector<int> v;
    for (int p = AFrom; p <= ATo; ++p) v.push_back(p);
    return v;
  };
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
    const int lastValue = std::max(LastServedValue(element), 1) + 1;
    for (int state = -1; state <= lastValue; ++state) all.push_back(D{element, 0, state});
    for (int part : EnginePartsOf(element)) {
      if (element == teScrollBar && part == 29)
        for (int state = 200; state <= 217; ++state) all.push_back(D{element, part, state});
      for (int state : {-1, 0, 1, 2, 3, 4, 5, 300}) all.push_back(D{element, part, state});
    }
  }
  return all;
}

// The slowest call of the sweep, to tell unbounded work from the ordinary.
struct TSlowest {
  double Seconds = 0;
  std::string What;
};

template <class F>
void Timed(TSlowest& ASlowest, F&& ACall, const std::function<std::string()>& AWhat) {
  const auto start = std::chrono::steady_clock::now();
  ACall();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (s > ASlowest.Seconds) ASlowest = TSlowest{s, AWhat()};
}

std::string Describe(const D& ADetails, const TPlaneRect& ARect, const char* AOperation, int ADpi) {
  std::ostringstream out;
  out << AOperation << " element " << int(ADetails.Element) << " part " << ADetails.Part << " state "
      << ADetails.State << " on " << ARect.Name << " at " << ADpi;
  return out.str();
}

// Every operation on every details record, rectangle and resolution; a raise is a failure.
void SweepServices(TCustomStyleServices& AStyle, const char* AName) {
  SetScreenPixelsPerInch(96);
  TSurface surface(160, 100, kOpaque);
  TRasterCanvas canvas(surface);
  nx_graphics::TImageList images(16, 16);
  images.Add(TSurface(32, 16, MakePixel(200, 40, 40)));
  const TTextFormat formats[] = {TTextFormat(tfCenter | tfVerticalCenter | tfWordBreak),
                                 TTextFormat(tfCalcRect | tfRight | tfBottom | tfWordBreak | tfEndEllipsis)};
  TStyleTextOptions shadowed;
  shadowed.Flags = stfTextColor | stfShadowColor | stfShadowOffset | stfGlowSize | stfBorderSize;
  shadowed.TextColor = clRed;
  shadowed.ShadowColor = clBlack;
  shadowed.ShadowOffset = TPoint{2, 2};
  shadowed.GlowSize = 3;
  shadowed.BorderSize = 1;
  TSlowest slowest;
  const auto started = std::chrono::steady_clock::now();
  for (const D& d : DetailsToSweep())
    for (const TPlaneRect& rc : kPlaneRects) {
      const TRect R = rc.R;
      const bool once = &rc == &kPlaneRects[0];  // the questions without a rectangle, once per details
      try {
        // The operations without a resolution.
        Timed(
            slowest,
            [&] {
              std::optional<TRegion> region;
              AStyle.GetElementRegion(canvas, d, R, region);
              TRect extent;
              AStyle.GetTextExtent(canvas, d, u"Abc\ndef", tfWordBreak, &R, extent);
              if (once) AStyle.GetTextExtent(canvas, d, u"Abc", 0, nullptr, extent);
              TRect content;
              AStyle.DrawEdge(canvas, d, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST, &content);
              AStyle.DrawEdge(canvas, d, R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_FLAT, nullptr);
              AStyle.DrawIcon(canvas, d, R, &images, 1);
              AStyle.DrawParentBackground(HWND(0), canvas, &d, false, &R);
            },
            [&] { return Describe(d, rc, "queries", 0); });
        for (int dpi : kPlaneDpis)
          Timed(
              slowest,
              [&] {
                AStyle.DrawElement(canvas, d, R, nullptr, dpi);
                AStyle.DrawElement(canvas, d, R, &R, dpi);
                for (TTextFormat f : formats) {
                  TRect r = R;
                  AStyle.DrawText(canvas, d, u"&Uložiť\nzmeny", r, f, f & tfCalcRect ? TStyleTextOptions{} : shadowed, dpi);
                }
                TRect content;
                AStyle.GetElementContentRect(canvas, d, R, content, dpi);
                for (TElementSize size : {esMinimum, esActual, esStretch}) {
                  TSize s;
                  AStyle.GetElementSize(canvas, d, &R, size, s, dpi);
                  if (once) AStyle.GetElementSize(canvas, d, nullptr, size, s, dpi);
                }
                for (TElementMargin margin : {emSizing, emContent, emCaption}) {
                  TElementMargins m;
                  AStyle.GetElementMargins(canvas, d, &R, margin, m, dpi);
                  if (once) AStyle.GetElementMargins(canvas, d, nullptr, margin, m, dpi);
                }
              },
              [&] { return Describe(d, rc, "drawing", dpi); });
      } catch (const Exception& x) {
        ADD_FAILURE() << AName << ": " << Describe(d, rc, "raised in", 0) << ": " << StringToUtf8(x.Message());
      }
    }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A check mark drawn line by line at a resolution of two billion dots per inch took minutes;
  // the slowest ordinary call takes milliseconds, also under the sanitizers.
  EXPECT_LT(slowest.Seconds, 0.5) << AName << ": " << slowest.What;
  testing::Test::RecordProperty(std::string(AName) + " seconds", std::to_string(total));
}

TEST(StyleSweep, EveryOperationAtTheEndsOfThePlane) {
  {
    TOwned<TNVclCustomStyle> loaded;
    BuildKit(loaded->Source());
    TStyleManager::RegisterStyle(loaded.Ptr);
    TStyleManager::SetStyle(loaded.Ptr);
    SweepServices(*loaded, "loaded style");
    TStyleManager::UnRegisterStyle(loaded.Ptr);
  }
  TKitServices brand;
  TStyleManager::RegisterStyle(brand.Style.Ptr);
  TStyleManager::SetStyle(brand.Style.Ptr);
  SweepServices(*brand.Style, "brand style");
  TStyleManager::UnRegisterStyle(brand.Style.Ptr);
}

// Every drawing and geometry operation of a style's drawing interface, on the records of a
// part placed on ARect, at ADpi.
void DrawEveryPart(TSeCustomStyle& s, TCanvas& c, const TRect& r, int dpi, TseBitmap& picture) {
  const TSeTextInfo text{r, u"&Uložiť\nzmeny", ktxaMiddleCenter};
  const TSeWindowInfo window{r,
                             TSeWindowDrawStates(WindowDrawState(kwdsActive)),
                             TSeWindowButtons(WindowButton(kwbClose) | WindowButton(kwbMax) | WindowButton(kwbMin)),
                             r,
                             u"Výpis",
                             false};
  s.DrawStyleText(c, text, dpi);
  (void)s.WindowGetRegion(TSeWindowSubclass{}, r, kDefaultObject);
  (void)s.WindowGetHitTest(TSeWindowSubclass{}, window, r.Left, r.Top, dpi, kDefaultObject);
  (void)s.WindowGetClientRect(TSeWindowSubclass{}, r, dpi, kDefaultObject);
  (void)s.WindowGetTitleRect(TSeWindowSubclass{}, window, dpi, kDefaultObject);
  (void)s.WindowGetButtonRect(TSeWindowSubclass{}, window, TSeWindowButtonClass{}, dpi, kDefaultObject);
  (void)s.WindowGetFixPosition(TSeWindowSubclass{}, TSeWindowButtonClass{}, dpi, kDefaultObject);
  s.WindowDraw(TSeWindowSubclass{}, c, window, dpi, kDefaultObject);
  s.WindowDrawClient(TSeWindowSubclass{}, c, r, dpi, kDefaultObject);
  s.WindowDrawText(TSeWindowSubclass{}, c, window, r, false, dpi, kDefaultObject);
  s.WindowDrawButton(TSeWindowSubclass{}, c, TSeWindowButtonInfo{r}, dpi, kDefaultObject);
  s.WindowDrawGripper(TSeWindowSubclass{}, c, TSeWindowGripperInfo{r}, dpi, kDefaultObject);
  (void)s.HintGetClientRect(TSeHintSubclass{}, c, TSeHintInfo{r}, kDefaultObject);
  s.HintDraw(TSeHintSubclass{}, c, TSeHintInfo{r}, kDefaultObject);
  s.LabelDrawText(TSeLabelSubclass{}, c, TSeLabelInfo{}, text, kDefaultObject);
  (void)s.PanelGetClientRect(TSePanelSubclass{}, TSePanelInfo{r}, kDefaultObject);
  s.PanelDraw(TSePanelSubclass{}, c, TSePanelInfo{r}, kDefaultObject);
  s.PanelDrawButton(TSePanelSubclass{}, c, TSePanelButtonInfo{r}, kDefaultObject);
  s.PanelDrawText(TSePanelSubclass{}, c, TSePanelInfo{r}, text, kDefaultObject);
  s.ButtonDraw(TSeButtonSubclass{}, c, TSeButtonInfo{r}, dpi, kDefaultObject);
  s.ButtonDrawText(TSeButtonSubclass{}, c, TSeButtonInfo{r}, text, kDefaultObject);
  s.ButtonDrawGlyph(TSeButtonSubclass{}, c, TSeButtonInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
  s.CheckDraw(TSeCheckSubclass{}, c, TSeCheckInfo{r}, dpi, kDefaultObject);
  s.CheckDrawText(TSeCheckSubclass{}, c, TSeCheckInfo{r}, text, kDefaultObject);
  (void)s.CheckGetSize(TSeCheckSubclass{}, dpi, kDefaultObject);
  s.SplitterDraw(TSeSplitterSubclass{}, c, TSeSplitterInfo{r}, kDefaultObject);
  s.ScrollDraw(TSeScrollSubclass{}, c, TSeScrollInfo{r}, dpi, kDefaultObject);
  s.ScrollDrawButton(TSeScrollSubclass{}, c, TSeScrollButtonInfo{r}, dpi, kDefaultObject);
  s.ScrollDrawArea(TSeScrollSubclass{}, c, TSeScrollAreaInfo{r}, dpi, kDefaultObject);
  (void)s.ProgressGetClientRect(TSeProgressSubclass{}, TSeProgressInfo{r}, kDefaultObject);
  s.ProgressDraw(TSeProgressSubclass{}, c, TSeProgressInfo{r}, kDefaultObject);
  s.TrackDraw(TSeTrackSubclass{}, c, TSeTrackInfo{r}, dpi, kDefaultObject);
  s.TrackBarDraw(TSeTrackSubclass{}, c, TSeTrackBarInfo{r}, dpi, kDefaultObject);
  s.TrackDrawThumb(TSeTrackSubclass{}, c, TSeTrackThumbInfo{r}, dpi, kDefaultObject);
  (void)s.TrackGetThumbSize(TSeTrackSubclass{}, c, TSeTrackThumbInfo{r}, dpi, kDefaultObject);
  s.HeaderDraw(TSeHeaderSubclass{}, c, TSeHeaderInfo{r}, kDefaultObject);
  s.HeaderDrawSection(TSeHeaderSubclass{}, c, TSeHeaderSectionInfo{r}, kDefaultObject);
  s.HeaderDrawText(TSeHeaderSubclass{}, c, TSeHeaderSectionInfo{r}, text, kDefaultObject);
  s.HeaderDrawGlyph(TSeHeaderSubclass{}, c, TSeHeaderSectionInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
  (void)s.StatusGetClientRect(TSeStatusSubclass{}, TSeStatusInfo{r}, kDefaultObject);
  s.StatusDraw(TSeStatusSubclass{}, c, TSeStatusInfo{r}, dpi, kDefaultObject);
  s.StatusDrawPanel(TSeStatusSubclass{}, c, TSeStatusPanelInfo{r}, dpi, kDefaultObject);
  s.StatusDrawText(TSeStatusSubclass{}, c, TSeStatusPanelInfo{r}, text, kDefaultObject);
  s.StatusDrawGlyph(TSeStatusSubclass{}, c, TSeStatusPanelInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
  (void)s.EditGetClientRect(TSeEditSubclass{}, c, TSeEditInfo{r}, kDefaultObject);
  s.EditDraw(TSeEditSubclass{}, c, TSeEditInfo{r}, kDefaultObject);
  s.EditDrawButton(TSeEditSubclass{}, c, TSeEditButtonInfo{r}, dpi, kDefaultObject);
  (void)s.GroupGetClientRect(TSeGroupSubclass{}, TSeGroupInfo{r, r}, kDefaultObject);
  s.GroupDraw(TSeGroupSubclass{}, c, TSeGroupInfo{r, r}, kDefaultObject);
  s.GroupDrawText(TSeGroupSubclass{}, c, TSeGroupInfo{r, r}, text, kDefaultObject);
  (void)s.MemoGetClientRect(TSeMemoSubclass{}, c, TSeMemoInfo{r}, kDefaultObject);
  s.MemoDraw(TSeMemoSubclass{}, c, TSeMemoInfo{r}, kDefaultObject);
  (void)s.BoxGetClientRect(TSeBoxSubclass{}, c, TSeBoxInfo{r}, kDefaultObject);
  s.BoxDraw(TSeBoxSubclass{}, c, TSeBoxInfo{r}, kDefaultObject);
  (void)s.MenuGetClientRect(TSeMenuSubclass{}, TSeMenuInfo{r}, kDefaultObject);
  s.MenuDraw(TSeMenuSubclass{}, c, TSeMenuInfo{r}, kDefaultObject);
  s.MenuDrawItem(TSeMenuSubclass{}, c, TSeMenuItemInfo{r}, dpi, kDefaultObject);
  s.MenuDrawItemText(TSeMenuSubclass{}, c, TSeMenuItemInfo{r}, text, kDefaultObject);
  s.MenuDrawItemGlyph(TSeMenuSubclass{}, c, TSeMenuItemInfo{r}, TSeMenuGlyphInfo{r, &picture}, dpi, kDefaultObject);
  (void)s.DockGetClientRect(TSeDockSubclass{}, TSeDockInfo{r}, kDefaultObject);
  s.DockDraw(TSeDockSubclass{}, c, TSeDockInfo{r}, dpi, kDefaultObject);
  (void)s.ToolGetClientRect(TSeToolSubclass{}, TSeToolInfo{r}, kDefaultObject);
  s.ToolDraw(TSeToolSubclass{}, c, TSeToolInfo{r}, dpi, kDefaultObject);
  s.ToolDrawItem(TSeToolSubclass{}, c, TSeToolItemInfo{r}, dpi, kDefaultObject);
  s.ToolDrawItemText(TSeToolSubclass{}, c, TSeToolItemInfo{r}, text, kDefaultObject);
  s.ToolDrawItemGlyph(TSeToolSubclass{}, c, TSeToolItemInfo{r}, TSeToolGlyphInfo{r, &picture}, kDefaultObject);
  (void)s.BarDockGetClientRect(TSeBarDockSubclass{}, c, TSeBarDockInfo{r}, kDefaultObject);
  s.BarDockDraw(TSeBarDockSubclass{}, c, TSeBarDockInfo{r}, kDefaultObject);
  (void)s.BarGetClientRect(TSeBarSubclass{}, c, TSeBarInfo{r}, kDefaultObject);
  s.BarDraw(TSeBarSubclass{}, c, TSeBarInfo{r}, kDefaultObject);
  s.BarDrawCaption(TSeBarSubclass{}, c, TSeBarInfo{r}, TSeBarCaptionInfo{r}, kDefaultObject);
  s.BarDrawButton(TSeBarSubclass{}, c, TSeBarButtonInfo{r}, kDefaultObject);
  s.BarDrawItem(TSeBarSubclass{}, c, TSeBarItemInfo{r}, kDefaultObject);
  s.BarDrawText(TSeBarSubclass{}, c, text, kDefaultObject);
  (void)s.TabGetClientRect(TSeTabSubclass{}, TSeTabInfo{r}, kDefaultObject);
  s.TabDraw(TSeTabSubclass{}, c, TSeTabInfo{r}, kDefaultObject);
  s.TabDrawItem(TSeTabSubclass{}, c, TSeTabItemInfo{r}, kDefaultObject);
  s.TabDrawButton(TSeTabSubclass{}, c, TSeTabButtonInfo{r}, kDefaultObject);
  s.TabDrawText(TSeTabSubclass{}, c, TSeTabItemInfo{r}, text, kDefaultObject);
  s.TabDrawGlyph(TSeTabSubclass{}, c, TSeTabItemInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
  (void)s.ListGetClientRect(TSeListSubclass{}, TSeListInfo{r}, kDefaultObject);
  s.ListDraw(TSeListSubclass{}, c, TSeListInfo{r}, kDefaultObject);
  s.ListDrawColumn(TSeListSubclass{}, c, TSeListColumnInfo{r}, kDefaultObject);
  s.ListDrawItem(TSeListSubclass{}, c, TSeListItemInfo{r}, kDefaultObject);
  s.ListDrawText(TSeListSubclass{}, c, TSeListItemInfo{r}, text, kDefaultObject);
  s.ListDrawGlyph(TSeListSubclass{}, c, TSeListItemInfo{r}, TSeListGlyphInfo{r, kgfaCenter, &picture}, kDefaultObject);
  (void)s.TreeGetClientRect(TSeTreeSubclass{}, TSeTreeInfo{r}, kDefaultObject);
  s.TreeDraw(TSeTreeSubclass{}, c, TSeTreeInfo{r}, kDefaultObject);
  s.TreeDrawItem(TSeTreeSubclass{}, c, TSeTreeItemInfo{r}, kDefaultObject);
  s.TreeDrawText(TSeTreeSubclass{}, c, TSeTreeItemInfo{r}, text, kDefaultObject);
  s.TreeDrawGlyph(TSeTreeSubclass{}, c, TSeTreeItemInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
  (void)s.GridGetClientRect(TSeGridSubclass{}, TSeGridInfo{r}, kDefaultObject);
  s.GridDraw(TSeGridSubclass{}, c, TSeGridInfo{r}, kDefaultObject);
  s.GridDrawItem(TSeGridSubclass{}, c, TSeGridItemInfo{r}, kDefaultObject);
  s.GridDrawText(TSeGridSubclass{}, c, TSeGridItemInfo{r}, text, kDefaultObject);
  s.GridDrawGlyph(TSeGridSubclass{}, c, TSeGridItemInfo{r}, TSeGlyphInfo{r, &picture}, kDefaultObject);
}

// The drawing interface itself, of the base style and of a loaded one: every operation on
// every rectangle at every resolution.
TEST(StyleSweep, EveryDrawingInterfaceOperationAtTheEndsOfThePlane) {
  SetScreenPixelsPerInch(96);
  TOwned<TSeCustomStyle> base;
  TOwned<TNVclCustomStyle> loaded;
  // The kit and the objects of the remaining control kinds, each part with margins.
  BuildKit(loaded->Source(), [](TSeStyleSource& S) {
    for (const char16_t* kind : {u"PopupMenu", u"MenuBar", u"ListBox", u"Grid", u"Hint", u"ToolBar", u"ControlBar",
                                 u"SpinButton", u"Splitter", u"ProgressBar", u"TrackBar", u"GroupBox", u"Container",
                                 u"ScrollBox", u"SpeedButton", u"ComboBox"}) {
      TSeStyleObject* top = Add(S, nullptr, kind);
      for (const char16_t* part : {u"Frame", u"Panel", u"Item", u"Separator", u"Bar", u"Track", u"Thumb", u"Cell",
                                   u"Fixed", u"Caption", u"Face", u"Button", u"DropDown"})
        Margins(Flat(S, top, part, RGB(200, 210, 225), TRect{0, 0, 12, 12}), 3);
    }
  });
  TSurface surface(160, 100, kOpaque);
  TRasterCanvas canvas(surface);
  TseBitmap picture;
  picture.SetSize(4, 4);
  for (TSeCustomStyle* style : {static_cast<TSeCustomStyle*>(base.Ptr), static_cast<TSeCustomStyle*>(&loaded->Source())})
    for (const TPlaneRect& rc : kPlaneRects)
      for (int dpi : kPlaneDpis) {
        SCOPED_TRACE(testing::Message() << (style == base.Ptr ? "base" : "loaded") << " on " << rc.Name << " at "
                                        << dpi);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(DrawEveryPart(*style, canvas, rc.R, dpi, picture));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
      }
}

}  // namespace
