// The brand style's own details: defaulted buttons, the explorer bar and start panel, empty
// content rectangles, the sort arrow, coloured labels, the tool-bar brightness rule, the
// push-button caption layout and the caption of a window; and golden pictures of a framed
// form and of the controls drawn through the style services at 96 and 144 dpi.
#include "tests/nx/styles/StyleBuilder.h"

#include <limits>

namespace {

using namespace styles_test;
using namespace nx_widgets;

using D = TThemedElementDetails;

struct TActiveKit {
  TKitServices Kit;
  TActiveKit() {
    TStyleManager::RegisterStyle(Kit.Style.Ptr);
    TStyleManager::SetStyle(Kit.Style.Ptr);
  }
  ~TActiveKit() { TStyleManager::UnRegisterStyle(Kit.Style.Ptr); }
  TNxWexoStyle& S() { return *Kit.Style; }
};

TEST(WexoStyle, DetailsAndContentRectangles) {
  TOwned<TNxWexoStyle> s;
  EXPECT_EQ(s->GetElementDetails(tbPushButtonDefaulted), (D{teButton, 1, 2}));
  EXPECT_EQ(s->GetElementDetails(tbPushButtonDefaultedAnimating), (D{teButton, 1, kbdsDefault}));
  EXPECT_EQ(s->GetElementDetails(tbPushButtonHot), (D{teButton, 1, kbdsHot}));
  for (TThemedExplorerBar v : {tebHeaderBackgroundNormal, tebSpecialGroupHead})
    EXPECT_EQ(s->GetElementDetails(v), (D{teButton, 1, 0}));
  EXPECT_EQ(s->GetElementDetails(tspLogOff), (D{tePanel, 0, 0}));
  TActiveKit kit;
  TRecordingCanvas dc;
  TRect r;
  // Zero width and height: the bounding rectangle; zero width alone stays.
  EXPECT_TRUE(kit.S().GetElementContentRect(dc, D{teHeader, 13, 0}, TRect{5, 6, 50, 30}, r));
  EXPECT_EQ(r, (TRect{5, 6, 50, 30}));
  EXPECT_TRUE(kit.S().GetElementContentRect(dc, D{teButton, 1, 0}, TRect{5, 6, 5, 30}, r));
  EXPECT_EQ(r, (TRect{5, 6, 5, 30}));
}

TEST(WexoStyle, SortArrowsAreFilledTrianglesInTheHeaderTextColour) {
  TActiveKit kit;
  const TColor c = RGB(30, 40, 120);
  TSurface surface(140, 50, MakePixel(255, 255, 255));
  TRasterCanvas canvas(surface);
  EXPECT_TRUE(kit.S().DrawElement(canvas, D{teHeader, 16, 0}, TRect{100, 20, 120, 40}));
  for (int x = 104; x <= 112; ++x) EXPECT_EQ(canvas.GetPixel(x, 31), c) << x;
  EXPECT_EQ(canvas.GetPixel(103, 31), clWhite);
  EXPECT_EQ(canvas.GetPixel(113, 31), clWhite);
  EXPECT_EQ(canvas.GetPixel(108, 27), c);
  EXPECT_EQ(canvas.GetPixel(108, 26), clWhite);
  EXPECT_EQ(canvas.GetPixel(108, 29), c);  // filled
  // Sorted down: mirrored, base on y = 7 below the top.
  EXPECT_TRUE(kit.S().DrawElement(canvas, D{teHeader, 16, 1}, TRect{0, 0, 20, 20}));
  for (int x = 4; x <= 12; ++x) EXPECT_EQ(canvas.GetPixel(x, 7), c) << x;
  EXPECT_EQ(canvas.GetPixel(8, 11), c);
  EXPECT_EQ(canvas.GetPixel(8, 12), clWhite);
}

// Rectangles at the ends of the coordinate range: the arrow lies off every surface, nothing is
// drawn and nothing overflows.
TEST(WexoStyle, SortArrowsAtTheEndsOfTheCoordinates) {
  TActiveKit kit;
  TSurface surface(40, 40, MakePixel(255, 255, 255));
  TRasterCanvas canvas(surface);
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  const TRect rects[] = {{hi - 5, hi - 5, hi, hi}, {hi - 11, 0, hi, 20}, {0, hi - 10, 20, hi}, {hi - 12, hi - 11, hi, hi}, {hi - 17, hi - 17, hi, hi},
                         {lo, lo, lo + 20, lo + 20}, {lo, 0, lo + 20, 20}};
  for (const TRect& r : rects)
    for (int state : {0, 1}) EXPECT_TRUE(kit.S().DrawElement(canvas, D{teHeader, 16, state}, r)) << r.Left << "," << r.Top;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.GetPixel(x, y), clWhite) << x << "," << y;
}

TEST(WexoStyle, TextRules) {
  TActiveKit kit;
  TNxWexoStyle& s = kit.S();
  // The accelerator rule by the brightness under the text.
  EXPECT_EQ(s.ToolBarAcceleratorColor(RGB(200, 200, 200)), RGB(0, 0, 0));          // selected
  EXPECT_EQ(s.ToolBarAcceleratorColor(RGB(30, 30, 30)), RGB(255, 255, 255));       // normal
  TSurface surface(200, 60, MakePixel(200, 200, 200));
  TRasterCanvas canvas(surface);
  TRecordingCanvas log(200, 60);
  log.SetPixel(0, 0, RGB(30, 30, 30));
  TRect r{0, 0, 100, 20};
  TStyleTextOptions options;
  s.DrawText(log, s.GetElementDetails(ttbButtonNormal), u"&Save", r, tfLeft, options);
  EXPECT_NE(log.Log().find("$FFFFFF"), std::string::npos) << log.Log();
  log.Clear();
  log.SetPixel(0, 0, RGB(200, 200, 200));
  s.DrawText(log, s.GetElementDetails(ttbButtonNormal), u"&Save", r, tfLeft, options);
  EXPECT_NE(log.Log().find("font=$000000"), std::string::npos) << log.Log();
  // A label in its own colour is red whatever the style says.
  options.TextColor = clRed;
  s.DrawText(canvas, s.GetElementDetails(ttlTextLabelNormal), u"IIIII", r, tfLeft, options);
  bool red = false;
  for (int x = 0; x < 40 && !red; ++x)
    for (int y = 0; y < 16 && !red; ++y) {
      const TColor p = canvas.GetPixel(x, y);
      red = GetRValue(p) > GetGValue(p) + 80 && GetRValue(p) > GetBValue(p) + 80;
    }
  EXPECT_TRUE(red);
}

// The brightness rule at its edge: a mean of exactly 140 is light ground.
TEST(WexoStyle, AcceleratorColourAtTheEdgeOfTheBrightnessRule) {
  TActiveKit kit;
  EXPECT_EQ(kit.S().ToolBarAcceleratorColor(RGB(140, 140, 140)), RGB(0, 0, 0));
  EXPECT_EQ(kit.S().ToolBarAcceleratorColor(RGB(140, 140, 139)), RGB(255, 255, 255));
  EXPECT_EQ(kit.S().ToolBarAcceleratorColor(RGB(255, 165, 0)), RGB(0, 0, 0));  // 140 exactly
  EXPECT_EQ(kit.S().ToolBarAcceleratorColor(RGB(255, 164, 0)), RGB(255, 255, 255));
}

std::vector<int> LastDrawTextCall(TRecordingCanvas& ALog) {
  for (auto it = ALog.Calls().rbegin(); it != ALog.Calls().rend(); ++it)
    if (it->Name == "DrawText") return it->Args;
  return {};
}

// A window caption is drawn through the window object into its title rectangle, taken from
// the left and right of the caption's rectangle (a small caption keeps a title that starts
// further in), its bottom scaled up to a higher DPI and moved down by a caption above 0.
TEST(WexoStyle, WindowCaptionsAreDrawnIntoTheAdjustedTitleRectangle) {
  TActiveKit kit;
  TNxWexoStyle& s = kit.S();
  TSeStyle& style = *s.GetStyleSource();
  struct TCase {
    TThemedWindow Detail;
    TRect R;
    int DPI;
  } cases[] = {
      {twCaptionActive, TRect{10, 5, 210, 27}, 96},
      {twCaptionInactive, TRect{10, 5, 210, 27}, 96},
      {twCaptionActive, TRect{10, 5, 210, 27}, 144},
      {twCaptionActive, TRect{10, -7, 210, 15}, 96},
      {twSmallCaptionActive, TRect{10, 5, 210, 21}, 96},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Detail) << " " << c.R.Top << " " << c.DPI);
    const D d = s.GetElementDetails(c.Detail);
    TRecordingCanvas log(300, 100);
    TStyleTextOptions options;
    options.TextColor = clNavy;
    TRect r = c.R;
    EXPECT_TRUE(s.DrawText(log, d, u"Titulok", r, tfLeft, options, c.DPI));
    const TSeWindowSubclass sub = d.Part == 78 ? kwscToolWindow : kwscStandard;
    TSeWindowInfo info = MakeWindowInfo(c.R, d.State == 1 ? WindowDrawState(kwdsActive) : TSeWindowDrawStates{},
                                        TRect{-1, -1, -1, -1}, TSeWindowButtons{}, u"Titulok", false);
    TRect title = style.WindowGetTitleRect(sub, info, 0, u"default");
    if (96 < c.DPI) title.Bottom = MulDiv(title.Bottom, c.DPI, 96);
    if (sub == kwscStandard || title.Left < c.R.Left) title.Left = c.R.Left;
    title.Right = c.R.Right;
    if (c.R.Top < 0) title.Top = title.Top - c.R.Top;
    TRecordingCanvas expected(300, 100);
    expected.Font.Color = clNavy;
    style.WindowDrawText(sub, expected, info, title, false, 0, u"default");
    EXPECT_FALSE(LastDrawTextCall(log).empty()) << log.Log();
    EXPECT_EQ(LastDrawTextCall(log), LastDrawTextCall(expected)) << log.Log() << "\n--\n" << expected.Log();
  }
}

// Popup-menu item texts: drawn as label texts unless the rectangle starts at or before 0 on
// both axes; measuring is the inherited one.
TEST(WexoStyle, PopupMenuItemTextsAreDrawnAsLabels) {
  TActiveKit kit;
  TNxWexoStyle& s = kit.S();
  TStyleTextOptions options;
  options.TextColor = clNavy;
  for (const TRect& r0 : {TRect{0, 0, 100, 20}, TRect{-3, 0, 100, 20}, TRect{0, 4, 100, 24}, TRect{5, 0, 100, 20}}) {
    SCOPED_TRACE(testing::Message() << r0.Left << "," << r0.Top);
    TRecordingCanvas log(300, 100);
    TRect r = r0;
    s.DrawText(log, s.GetElementDetails(tmPopupItemNormal), u"Položka", r, tfLeft, options);
    const bool drawn = !LastDrawTextCall(log).empty();
    EXPECT_EQ(drawn, r0.Left > 0 || r0.Top > 0) << log.Log();
  }
}

TEST(WexoStyle, PushButtonCaptionsAreCentredLineByLine) {
  TActiveKit kit;
  TNxWexoStyle& s = kit.S();
  TRecordingCanvas log(200, 100);
  TRect r{0, 0, 120, 60};
  TStyleTextOptions options;
  options.TextColor = clNavy;
  EXPECT_TRUE(s.DrawText(log, s.GetElementDetails(tbPushButtonNormal), u"Uložiť\nzmeny", r,
                         tfCenter | tfVerticalCenter | tfWordBreak, options));
  // Measured and drawn with DT_CENTER, placed in the middle.
  std::string text = log.Log();
  EXPECT_NE(text.find("DrawText"), std::string::npos) << text;
  EXPECT_EQ(log.Calls().back().Name, "DrawText");
  const std::vector<int>& args = log.Calls().back().Args;
  ASSERT_GE(args.size(), 5u);
  EXPECT_TRUE(args[4] & DT_CENTER);
  EXPECT_EQ(args[1] + (args[3] - args[1]) / 2, 30 - (60 - (args[3] - args[1])) % 2 / 2) << text;
  // Without a "Button" object nothing is drawn (the call still answers true).
  Registered();
  TOwned<TNxWexoStyle> bare;
  Frame(bare->GetStyleSource()->CleanCopy(), u"Form", 22, clNavy);
  Finish(*bare->GetStyleSource());
  log.Clear();
  EXPECT_TRUE(bare->DrawText(log, bare->GetElementDetails(tbPushButtonNormal), u"A\nB", r,
                             tfCenter | tfVerticalCenter | tfWordBreak, options));
  EXPECT_TRUE(log.Calls().empty()) << log.Log();
  // Before any style is loaded: false.
  TOwned<TNxWexoStyle> empty;
  EXPECT_FALSE(empty->DrawText(log, empty->GetElementDetails(tbPushButtonNormal), u"A", r,
                               tfCenter | tfWordBreak, options));
}

// Texts of every own rule in places at the ends of the coordinates (as the sort arrow above):
// each is drawn or measured, and no sum leaves the 32 bits.
TEST(WexoStyle, TextsAtTheEndsOfTheCoordinates) {
  TActiveKit kit;
  TNxWexoStyle& s = kit.S();
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  TStyleTextOptions options;
  options.TextColor = clRed;
  const D details[] = {s.GetElementDetails(ttlTextLabelNormal), s.GetElementDetails(tbPushButtonNormal),
                       s.GetElementDetails(tmPopupItemNormal),  s.GetElementDetails(twCaptionActive),
                       s.GetElementDetails(twSmallCaptionActive), s.GetElementDetails(ttbButtonNormal)};
  const TRect rects[] = {{lo, lo, hi, hi}, {0, lo, 100, 20}, {lo, 0, lo + 10, 20}, {hi - 5, hi - 5, hi, hi}};
  const TTextFormat formats[] = {TTextFormat(tfCenter | tfVerticalCenter | tfWordBreak), TTextFormat(tfLeft),
                                 TTextFormat(tfCalcRect | tfCenter | tfWordBreak)};
  for (const D& d : details)
    for (const TRect& place : rects)
      for (TTextFormat f : formats) {
        SCOPED_TRACE(testing::Message() << int(d.Element) << "/" << d.State << " at " << place.Left << ","
                                        << place.Top << " flags " << unsigned(f));
        TRecordingCanvas log(100, 100);
        TRect r = place;
        EXPECT_TRUE(s.DrawText(log, d, u"&Uložiť\nzmeny", r, f, options, 144));
      }
}

// Content rectangles at the ends of the coordinates, whatever the rectangle held before the
// question: the zero-size rule compares the edges, and nothing overflows.
TEST(WexoStyle, ContentRectanglesAtTheEndsOfTheCoordinates) {
  TActiveKit kit;
  TRecordingCanvas dc;
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  const TRect whole{lo, lo, hi, hi};
  const D details[] = {D{teHeader, 13, 0}, D{teButton, 1, 0}, D{teWindow, 94, 0}, D{teWindow, 5, 0},
                       D{teEdit, 1, 0},   D{teClock, 0, 0},  D{teToolBar, 0, 1}};
  for (const D& d : details)
    for (const TRect& bounds : {whole, TRect{0, 0, 10, 10}}) {
      TRect r = whole;
      const bool answered = kit.S().GetElementContentRect(dc, d, bounds, r);
      if (d.Element == teButton) {
        EXPECT_TRUE(answered);
        EXPECT_EQ(r, bounds);
      }
    }
  // A content rectangle of no size at a far corner becomes the bounding rectangle.
  TRect r{lo, lo, lo, lo};
  EXPECT_TRUE(kit.S().GetElementContentRect(dc, D{teClock, 0, 0}, TRect{1, 2, 3, 4}, r));
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
}

// ---- golden pictures

// Everything the pictures show, drawn through the style services at ADPI.
TSurface KitPicture(TNxWexoStyle& S, int ADPI) {
  auto sc = [ADPI](int v) { return MulDiv(v, ADPI, 96); };
  auto R = [&](int l, int t, int w, int h) { return TRect{sc(l), sc(t), sc(l) + sc(w), sc(t) + sc(h)}; };
  TSurface surface(sc(420), sc(260), MakePixel(236, 240, 245));
  TRasterCanvas canvas(surface);
  canvas.Font.Height = -sc(11);
  // A framed form: the style's frame around a client, the caption text and three buttons.
  TSeStyle& style = *S.GetStyleSource();
  const TRect form = R(8, 8, 200, 110);
  const TSeWindowButtons buttons = WindowButton(kwbClose) | WindowButton(kwbMax) | WindowButton(kwbMin);
  TSeWindowInfo info = MakeWindowInfo(form, WindowDrawState(kwdsActive), kNullRect, buttons, u"Príkaz", false);
  style.WindowDraw(kwscStandard, canvas, info, ADPI, u"default");
  const TRect client = style.WindowGetClientRect(kwscStandard, form, 0, u"default");
  style.WindowDrawClient(kwscStandard, canvas, client, ADPI, u"default");
  const TRect title = style.WindowGetTitleRect(kwscStandard, info, 0, u"default");
  style.WindowDrawText(kwscStandard, canvas, info, title, false, ADPI, u"default");
  for (TSeWindowButtonClass b : {kwbClose, kwbMax, kwbMin})
    style.WindowDrawButton(kwscStandard, canvas,
                           MakeWindowButtonInfo(style.WindowGetButtonRect(kwscStandard, info, b, 0, u"default"), b,
                                                b == kwbClose ? kwbdsHot : kwbdsNormal, nullptr),
                           ADPI, u"default");
  // Push buttons: normal, hot, pressed, defaulted, disabled.
  const TThemedButton pushes[] = {tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDefaulted,
                                  tbPushButtonDisabled};
  const char16_t* texts[] = {u"OK", u"Zrušiť", u"Áno", u"Nie", u"Pomoc"};
  TStyleTextOptions options;
  options.Flags = stfTextColor;
  for (int i = 0; i < 5; ++i) {
    TRect b = R(8 + i * 80, 130, 74, 26);
    const D d = S.GetElementDetails(pushes[i]);
    S.DrawElement(canvas, d, b, nullptr, ADPI);
    S.GetElementColor(d, ecTextColor, options.TextColor);
    S.DrawText(canvas, d, texts[i], b, tfCenter | tfVerticalCenter | tfWordBreak, options, ADPI);
  }
  // Check and radio boxes.
  const TThemedButton boxes[] = {tbCheckBoxCheckedNormal, tbCheckBoxUncheckedHot, tbRadioButtonCheckedNormal,
                                 tbRadioButtonUncheckedDisabled};
  for (int i = 0; i < 4; ++i) S.DrawElement(canvas, S.GetElementDetails(boxes[i]), R(8 + i * 24, 166, 16, 16), nullptr, ADPI);
  // An edit frame with its text.
  const TRect edit = R(110, 164, 120, 22);
  S.DrawElement(canvas, S.GetElementDetails(teEditTextNormal), edit, nullptr, ADPI);
  TRect editText = TRect{edit.Left + sc(4), edit.Top, edit.Right, edit.Bottom};
  options.TextColor = RGB(20, 30, 60);
  S.DrawText(canvas, S.GetElementDetails(teEditTextNormal), u"Suma 125,50", editText, tfVerticalCenter | tfSingleLine,
             options, ADPI);
  // A vertical scroll bar: arrows, track and thumb.
  S.DrawElement(canvas, S.GetElementDetails(tsUpperTrackVertNormal), R(396, 8, 16, 110), nullptr, ADPI);
  S.DrawElement(canvas, S.GetElementDetails(tsArrowBtnUpNormal), R(396, 8, 16, 16), nullptr, ADPI);
  S.DrawElement(canvas, S.GetElementDetails(tsArrowBtnDownHot), R(396, 102, 16, 16), nullptr, ADPI);
  S.DrawElement(canvas, S.GetElementDetails(tsThumbBtnVertNormal), R(396, 40, 16, 30), nullptr, ADPI);
  // A header with a sort arrow.
  S.DrawElement(canvas, S.GetElementDetails(thHeaderItemNormal), R(220, 8, 80, 22), nullptr, ADPI);
  S.DrawElement(canvas, S.GetElementDetails(thHeaderItemHot), R(300, 8, 80, 22), nullptr, ADPI);
  TRect h = R(224, 8, 60, 22);
  options.TextColor = RGB(30, 40, 120);
  S.DrawText(canvas, S.GetElementDetails(thHeaderItemNormal), u"Dátum", h, tfVerticalCenter | tfSingleLine, options,
             ADPI);
  S.DrawElement(canvas, S.GetElementDetails(thHeaderSortArrowSortedUp), R(280, 9, 16, 16), nullptr, ADPI);
  // A tab strip: the active tab and two others over the page.
  S.DrawElement(canvas, S.GetElementDetails(ttPane), R(220, 58, 170, 60), nullptr, ADPI);
  const TThemedTab tabs[] = {ttTopTabItemSelected, ttTabItemNormal, ttTabItemHot};
  const char16_t* names[] = {u"Účet", u"Banka", u"Export"};
  for (int i = 0; i < 3; ++i) {
    TRect t = R(222 + i * 56, i == 0 ? 36 : 38, 56, i == 0 ? 24 : 22);
    const D d = S.GetElementDetails(tabs[i]);
    S.DrawElement(canvas, d, t, nullptr, ADPI);
    S.DrawText(canvas, d, names[i], t, tfCenter | tfVerticalCenter | tfSingleLine, options, ADPI);
  }
  return surface;
}

TEST(WexoStyle, GoldenPicturesAt96And144Dpi) {
  for (int dpi : {96, 144}) {
    TActiveKit kit;
    EXPECT_TRUE(MatchesGolden(KitPicture(kit.S(), dpi), "kit_controls_" + std::to_string(dpi)));
  }
}

}  // namespace
