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

// Each element's parts with their draw states and one beyond, and every themed value of the
// elements with element services and one beyond.
std::vector<D> DetailsToSweep() {
  std::vector<D> all;
  for (int e = 0; e < kThemedElementCount; ++e) {
    const auto element = static_cast<TThemedElement>(e);
    const int lastValue = std::max(LastServedValue(element), 1) + 1;
    for (int state = 0; state <= lastValue; ++state) all.push_back(D{element, 0, state});
    for (int part : EnginePartsOf(element)) {
      if (element == teScrollBar && part == 29)
        for (int state = 200; state <= 217; ++state) all.push_back(D{element, part, state});
      for (int state = 0; state <= 5; ++state) all.push_back(D{element, part, state});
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
  const TTextFormat formats[] = {TTextFormat(0), TTextFormat(tfCenter | tfVerticalCenter | tfWordBreak),
                                 TTextFormat(tfCalcRect | tfWordBreak | tfEndEllipsis)};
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
                  AStyle.DrawText(canvas, d, u"&Uložiť\nzmeny", r, f, f ? shadowed : TStyleTextOptions{}, dpi);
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

}  // namespace
