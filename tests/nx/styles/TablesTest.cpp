// Style tables: the colour text and the font text, the stream forms of the colour,
// system-colour, font and option tables, the fonts per object and the window margins.
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"
#include "tests/nx/styles/StyleTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_styles::TFont;

TEST(StyleColorText, IdentifiersAndHexadecimalValues) {
  struct TCase {
    TColor Color;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {0xA4A0A0, u"clMedGray"}, {0xF0F0F0, u"$00F0F0F0"},
      {0x000000, u"clBlack"},   {clBtnFace, u"clBtnFace"},
      {clNone, u"clNone"},      {clDefault, u"clDefault"},
      {0x123456, u"$00123456"}, {static_cast<TColor>(0xFF000040), u"$FF000040"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ColorToString(c.Color), c.Text);
    EXPECT_EQ(StringToColor(c.Text), c.Color) << StringToUtf8(c.Text);
  }
  EXPECT_EQ(StringToColor(u"CLMEDGRAY"), 0xA4A0A0);
  EXPECT_EQ(StringToColor(u"$00f0f0f0"), 0xF0F0F0);
  EXPECT_EQ(StringToColor(u"255"), 0xFF);
  EXPECT_THROW(StringToColor(u"clPink"), EConvertError);
  // Texts from a damaged file: no number, or past 32 bits, is a conversion error; a negative
  // number is the colour with the same 32 bits.
  for (const char16_t* bad : {u"", u"$", u"$1FFFFFFFF", u"4294967296", u"-2147483649", u"$FF FF"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << StringToUtf8(bad);
  EXPECT_EQ(StringToColor(u"-1"), static_cast<TColor>(0xFFFFFFFFu));
  EXPECT_EQ(StringToColor(u"$FFFFFFFF"), static_cast<TColor>(0xFFFFFFFFu));
}

TEST(StyleFontText, ExampleIsReadPartByPart) {
  const String text = u"Arial,9,238,255,0,0,bold,italic";
  EXPECT_EQ(FontNameFromText(text), u"Arial");
  EXPECT_EQ(FontSizeFromText(text), 9);
  EXPECT_EQ(FontColorFromText(text), 0x0000FF);
  EXPECT_EQ(FontStyleFromText(text), unsigned(fsBold | fsItalic));
  EXPECT_EQ(FontStyleFromText(u"Arial,9,238,1,2,3"), 0u);
  EXPECT_EQ(FontStyleFromText(u"Arial,9,238,1,2,3,Bold"), 0u) << "the flags are case-sensitive";

  TSeStyleFonts fonts;
  fonts.GetFont(ktfButtonTextNormal).SetCharset(77);
  TMemoryStream m;
  const Byte highest = 0;
  m.WriteBuffer(&highest, 1);
  WriteStyleString(m, u"CaptionTextNormal");
  WriteStyleString(m, u":");
  WriteStyleString(m, text);
  m.SetPosition(0);
  fonts.LoadFromStream(m);
  const TFont& f = fonts.GetFont(ktfCaptionTextNormal);
  EXPECT_EQ(f.Name(), u"Arial");
  EXPECT_EQ(f.Size(), 9);
  EXPECT_EQ(f.Color(), 0x0000FF);
  EXPECT_EQ(f.Style(), unsigned(fsBold | fsItalic));
  EXPECT_EQ(f.Charset(), kDefaultCharset) << "the character set is not read back";
}

TEST(StyleFontText, WritingAndItsErrors) {
  TFont f;
  f.SetName(u"Tahoma");
  f.SetSize(8);
  f.SetCharset(238);
  f.SetColor(RGB(1, 2, 3));
  f.SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(FontToText(f), u"Tahoma,8,238,1,2,3,bold,underline");
  f.SetColor(clBtnText);
  EXPECT_THROW(FontToText(f), ERangeError) << "a system colour cannot be written";
  // So a font table holding one cannot be saved.
  TSeStyleFonts fonts;
  fonts.GetFont(ktfWindowTextNormal).SetColor(clWindowText);
  TMemoryStream m;
  EXPECT_THROW(fonts.SaveToStream(m), ERangeError);

  EXPECT_THROW(FontSizeFromText(u"Arial,big,1,0,0,0"), EConvertError);
  EXPECT_THROW(FontColorFromText(u"Arial,9,1,0,x,0"), EConvertError);
  EXPECT_THROW(FontColorFromText(u"Arial,9,1,0,256,0"), ERangeError);
  // Damaged font texts: a size past 32 bits, a negative colour component, missing parts.
  EXPECT_THROW(FontSizeFromText(u"Arial,99999999999,1,0,0,0"), EConvertError);
  EXPECT_THROW(FontColorFromText(u"Arial,9,1,-1,0,0"), ERangeError);
  EXPECT_THROW(FontColorFromText(u"Arial,9,1,4294967296,0,0"), EConvertError);
  EXPECT_THROW(FontSizeFromText(u"Arial"), EConvertError);
  EXPECT_THROW(FontColorFromText(u"Arial,9"), EConvertError);
  EXPECT_EQ(FontNameFromText(String()), String());
}

TEST(StyleColors, FirstEntryOfAnAllBlackTable) {
  TSeStyleColors colors;
  TMemoryStream m;
  colors.SaveToStream(m);
  // 31, "Border", ":", "clBlack".
  EXPECT_EQ(Hex(m.Memory(), 41),
            "1F 06 00 00 00 42 00 6F 00 72 00 64 00 65 00 72 00 01 00 00 00 3A 00 07 00 00 00 63 00 6C 00 42 00 "
            "6C 00 61 00 63 00 6B 00");
}

// A colour stream of entries 0..AHighest, each set to AColor, then a marker byte.
TBytes ColourStream(int AHighest, TColor AColor) {
  TMemoryStream m;
  const Byte highest = static_cast<Byte>(AHighest);
  m.WriteBuffer(&highest, 1);
  for (int i = 0; i <= AHighest; ++i) {
    WriteStyleString(m, u"Entry");
    WriteStyleString(m, u":");
    WriteStyleString(m, ColorToString(AColor));
  }
  const Byte marker = 0xAB;
  m.WriteBuffer(&marker, 1);
  return Bytes(m);
}

TEST(StyleColors, CountByteDecidesHowManyEntriesAreRead) {
  TSeStyleColors colors;
  for (int i = 0; i < kSeStyleColorCount; ++i) colors.SetColor(TSeStyleColor(i), clAqua);
  auto five = StreamOf(ColourStream(5, clRed));
  colors.LoadFromStream(*five);
  for (int i = 0; i < kSeStyleColorCount; ++i)
    EXPECT_EQ(colors.GetColor(TSeStyleColor(i)), i <= 5 ? clRed : clAqua) << i;

  auto many = StreamOf(ColourStream(33, clLime));
  colors.LoadFromStream(*many);
  for (int i = 0; i < kSeStyleColorCount; ++i) EXPECT_EQ(colors.GetColor(TSeStyleColor(i)), clLime);
  Byte next = 0;
  many->ReadBuffer(&next, 1);
  EXPECT_EQ(next, 0xAB) << "the two extra entries are consumed";

  auto bad = StreamOf(ColourStream(3, clRed));
  bad->SetSize(bad->Size() - 10);
  EXPECT_THROW(colors.LoadFromStream(*bad), EReadError);
}

TEST(StyleSysColors, TableMapsTheTwentyThreeSystemColours) {
  TSeStyleSysColors sys;
  EXPECT_EQ(sys.GetColor(clBtnFace), clBtnFace) << "each entry starts as itself";
  EXPECT_EQ(sys.GetColor(clHotLight), clNone) << "not one of the 23";
  EXPECT_EQ(sys.GetColor(clRed), clNone);
  sys.SetColor(clBtnFace, 0x00F0F0F0);
  sys.SetColor(clRed, clBlue);  // ignored
  EXPECT_EQ(sys.GetColor(clBtnFace), 0x00F0F0F0);

  TMemoryStream m;
  sys.SaveToStream(m);
  EXPECT_EQ(Hex(m.Memory(), 4), "17 00 00 00");
  m.SetPosition(0);
  TSeStyleSysColors back;
  back.LoadFromStream(m);
  EXPECT_EQ(back.GetColor(clBtnFace), 0x00F0F0F0);
  EXPECT_EQ(m.Position(), m.Size());

  TMemoryStream huge;
  const int32_t count = 1000000;
  huge.WriteBuffer(&count, 4);
  huge.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(huge), EStyleFormatError);
}

// A count below the table's 23 reads that many entries and leaves the others; a count below
// zero reads none (and is no error): the stream goes on after the count.
TEST(StyleSysColors, ACountBelowTheTableReadsThatManyEntries) {
  struct TCase {
    int32_t Count;
    TColor ActiveBorder, ActiveCaption;
  };
  for (const TCase& c : {TCase{2, clRed, clBlue}, TCase{1, clRed, clActiveCaption}, TCase{0, clActiveBorder, clActiveCaption},
                         TCase{-4, clActiveBorder, clActiveCaption},
                         TCase{std::numeric_limits<int32_t>::min(), clActiveBorder, clActiveCaption}}) {
    SCOPED_TRACE(c.Count);
    TMemoryStream m;
    m.WriteBuffer(&c.Count, 4);
    for (int i = 0; i < std::max(c.Count, 0); ++i) {
      WriteStyleString(m, SysColorEntryName(i));
      WriteStyleString(m, u":");
      WriteStyleString(m, i == 0 ? u"clRed" : u"clBlue");
    }
    const Byte marker = 0xAB;
    m.WriteBuffer(&marker, 1);
    m.SetPosition(0);
    TSeStyleSysColors sys;
    EXPECT_NO_THROW(sys.LoadFromStream(m));
    EXPECT_EQ(sys.GetColor(clActiveBorder), c.ActiveBorder);
    EXPECT_EQ(sys.GetColor(clActiveCaption), c.ActiveCaption);
    EXPECT_EQ(sys.GetColor(clBtnFace), clBtnFace);
    EXPECT_EQ(m.Position(), m.Size() - 1) << "the table ends where its entries end";
  }
}

TEST(StyleFonts, TableRoundTripAndFontsForObjects) {
  TSeStyleFonts fonts;
  EXPECT_EQ(fonts.GetFont(ktfGridItemNormal).Name(), u"Tahoma");
  EXPECT_EQ(fonts.GetFont(ktfGridItemNormal).Color(), clBlack);
  SetFontParts(fonts.GetFont(ktFMBoxTextDisabled), u"Verdana", 11, fsStrikeOut, RGB(9, 8, 7));
  TMemoryStream m;
  fonts.SaveToStream(m);
  m.SetPosition(0);
  TSeStyleFonts back;
  back.LoadFromStream(m);
  EXPECT_TRUE(back.GetFont(ktFMBoxTextDisabled).SameAs(fonts.GetFont(ktFMBoxTextDisabled)));
  EXPECT_EQ(StyleFontStreamName(ktfCatgeoryButtonsNormal), u"CatgeoryButtonsNormal");

  // Without a style, and for "default", the table's own font; otherwise one scratch font.
  EXPECT_EQ(&fonts.GetFontForObject(ktfButtonTextHot, u"Button"), &fonts.GetFont(ktfButtonTextHot));
  auto* style = NxCreate<TSeCustomStyle>();
  TSeStyleFonts& owned = style->Fonts();
  EXPECT_EQ(&owned.GetFontForObject(ktfButtonTextHot, u"default"), &owned.GetFont(ktfButtonTextHot));
  TFont& a = owned.GetFontForObject(ktfButtonTextHot, u"Button");
  TFont& b = owned.GetFontForObject(ktfCaptionTextNormal, u"Other");
  EXPECT_EQ(&a, &b);
  EXPECT_NE(&a, &owned.GetFont(ktfCaptionTextNormal));
  EXPECT_TRUE(b.SameAs(owned.GetFont(ktfCaptionTextNormal)));
  TObject::Free(style);
}

TEST(StyleOptions, StreamSkipsOptionsBeyondTheTwo) {
  TSeStyleOptions options;
  options.SetOptions(ktoptOneComboBox, true);
  TMemoryStream m;
  options.SaveToStream(m);
  EXPECT_EQ(Hex(m), "01 00 01");
  TMemoryStream more;
  const Byte bytes[] = {3, 1, 0, 1, 1, 0x5A};
  more.WriteBuffer(bytes, sizeof bytes);
  more.SetPosition(0);
  TSeStyleOptions back;
  back.LoadFromStream(more);
  EXPECT_TRUE(back.GetOptions(ktoptOneEdit));
  EXPECT_FALSE(back.GetOptions(ktoptOneComboBox));
  EXPECT_EQ(more.Position(), 5);
}

TEST(StyleMetrics, StyleWithoutObjectsHasNoMargins) {
  auto* style = NxCreate<TSeCustomStyle>();
  for (TktlMarginId id : {ktmiWindowStandard, ktmiWindowToolbarHorz, ktmiWindowDialog})
    EXPECT_EQ(style->Metrics().GetMargin(id), TktlMargin{});
  TObject::Free(style);
}

// A style that defines a standard window with a frame of 4, 30, 5, 6.
class TFramedStyle : public TSeCustomStyle {
 public:
  std::vector<TSeWindowSubclass> Asked;
  bool IsWindowDefined(TSeWindowSubclass ASubclass, const String& AObject) override {
    Asked.push_back(ASubclass);
    return ASubclass == kwscStandard && AObject == u"default";
  }
  TRect WindowGetClientRect(TSeWindowSubclass, const TRect& ARect, int, const String&) override {
    return TRect{ARect.Left + 4, ARect.Top + 30, ARect.Right - 5, ARect.Bottom - 6};
  }
};

TEST(StyleMetrics, MarginsComeFromTheWindowObjectOrTheStandardOne) {
  auto* style = NxCreate<TFramedStyle>();
  EXPECT_EQ(style->Metrics().GetMargin(ktmiWindowToolbarHorz), (TktlMargin{4, 30, 5, 6}));
  EXPECT_EQ(style->Asked, (std::vector<TSeWindowSubclass>{kwscStandard, kwscStandard}));
  style->Asked.clear();
  EXPECT_EQ(style->Metrics().GetMargin(ktmiWindowToolWindow), (TktlMargin{4, 30, 5, 6}));
  EXPECT_EQ(style->Asked, (std::vector<TSeWindowSubclass>{kwscToolWindow, kwscStandard}));
  TObject::Free(style);
}


// A font stream that announces more fonts than the table has reads the 93 and skips the rest,
// so the stream stands after the table; the style flags are substring tests (",bolder" is
// bold).
TEST(StyleFonts, MoreFontsThanTheTableAreSkipped) {
  TSeStyleFonts fonts;
  TMemoryStream m;
  const Byte highest = 94;
  m.WriteBuffer(&highest, 1);
  for (int i = 0; i <= highest; ++i) {
    WriteStyleString(m, u"X");
    WriteStyleString(m, u":");
    WriteStyleString(m, u"Arial,9,0,1,2,3,bolder");
  }
  const Byte marker = 0xAB;
  m.WriteBuffer(&marker, 1);
  m.SetPosition(0);
  fonts.LoadFromStream(m);
  EXPECT_EQ(m.Position(), m.Size() - 1);
  const TFont& last = fonts.GetFont(ktFMBoxTextDisabled);
  EXPECT_EQ(last.Name(), u"Arial");
  EXPECT_EQ(last.Style(), unsigned(fsBold));
  EXPECT_EQ(last.Color(), RGB(1, 2, 3));
}

// A count byte of 0 reads the first colour only; the style flags are found anywhere as
// substrings; ";" separates the parts as "," does.
TEST(StyleColors, CountByteZeroReadsTheFirstEntryAndFontPartsSplitAtEitherSeparator) {
  TSeStyleColors colors;
  for (int i = 0; i < kSeStyleColorCount; ++i) colors.SetColor(TSeStyleColor(i), clAqua);
  TMemoryStream m;
  const Byte highest = 0;
  m.WriteBuffer(&highest, 1);
  WriteStyleString(m, u"Border");
  WriteStyleString(m, u":");
  WriteStyleString(m, u"clRed");
  const Byte marker = 0xAB;
  m.WriteBuffer(&marker, 1);
  m.SetPosition(0);
  colors.LoadFromStream(m);
  EXPECT_EQ(colors.GetColor(ktcBorder), clRed);
  EXPECT_EQ(colors.GetColor(ktcCategoryButtons), clAqua);
  EXPECT_EQ(m.Position(), m.Size() - 1);
  EXPECT_EQ(FontStyleFromText(u"Arial,9,1,0,0,0,bolder,italicx,strikeout"),
            unsigned(nx_graphics::fsBold | nx_graphics::fsItalic | nx_graphics::fsStrikeOut));
  EXPECT_EQ(FontSizeFromText(u"Arial,9"), 9);
  EXPECT_EQ(FontNameFromText(u"  Segoe UI ;9"), u"Segoe UI");
  EXPECT_EQ(FontColorFromText(u"Segoe UI;9;1;1;2;3"), nx_graphics::RGB(1, 2, 3));
}
}  // namespace

// ---- the parent's background behind a control

// A parent that paints two bands: red left of x = 50, blue from there on.
struct TBandedParent : nx_widgets::TWinControl {
  using TWinControl::TWinControl;
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = clRed;
    ACanvas.FillRect(TRect{0, 0, 50, Height()});
    ACanvas.Brush.Color = clBlue;
    ACanvas.FillRect(TRect{50, 0, Width(), Height()});
  }
};
// A windowless control of the parent that fills itself in lime.
struct TSpot : nx_widgets::TGraphicControl {
  using TGraphicControl::TGraphicControl;
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = clLime;
    ACanvas.FillRect(TRect{0, 0, Width(), Height()});
  }
};
// A control that shows its parent through its client area; its frame (none, a border line,
// a sunken client edge) comes from its window style.
struct TSeeThrough : nx_widgets::TWinControl {
  using TWinControl::TWinControl;
  uint32_t Style = 0, ExStyle = 0;
  uint32_t WindowStyle() const override { return Style; }
  uint32_t WindowExStyle() const override { return ExStyle; }
  void Paint(TCanvas& ACanvas) override { PaintParentBackground(this, ACanvas); }
};
struct TSeeThroughGraphic : nx_widgets::TGraphicControl {
  using TGraphicControl::TGraphicControl;
  void Paint(TCanvas& ACanvas) override { PaintParentBackground(this, ACanvas); }
};

TEST(StyleParentBackground, TheClientAreaShowsWhatLiesBehindItInTheParent) {
  struct TCase {
    uint32_t Style, ExStyle;
    int Frame;
  };
  const TCase cases[] = {{0, 0, 0}, {nx_widgets::WS_BORDER, 0, 1}, {0, nx_widgets::WS_EX_CLIENTEDGE, 2}};
  for (const TCase& c : cases) {
    nx_widgets::TForm form(nullptr);
    form.SetBounds(0, 0, 120, 80);
    auto* parent = new TBandedParent(&form);
    parent->SetBounds(5, 5, 100, 60);
    parent->SetParent(&form);
    auto* spot = new TSpot(&form);
    spot->SetBounds(55, 12, 5, 5);
    spot->SetParent(parent);
    auto* control = new TSeeThrough(&form);
    control->Style = c.Style;
    control->ExStyle = c.ExStyle;
    control->SetBounds(40, 10, 30, 20);
    control->SetParent(parent);
    // Two windowless controls that show their parent, one over the other.
    for (const TRect& r : {TRect{0, 40, 60, 50}, TRect{30, 35, 70, 55}}) {
      auto* windowless = new TSeeThroughGraphic(&form);
      windowless->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      windowless->SetParent(parent);
    }
    form.Show();
    const TSurface picture = nx_widgets::RenderToSurface(*control);
    // The pixel at window x lies over the parent's x = 40 + x: the last red one is the
    // parent's 49, the first blue one its 50, whatever the frame.
    const int y = c.Frame + 5;
    EXPECT_EQ(PixelToColor(picture.Pixel(49 - 40, y)), clRed) << c.Frame;
    EXPECT_EQ(PixelToColor(picture.Pixel(50 - 40, y)), clBlue) << c.Frame;
    EXPECT_EQ(PixelToColor(picture.Pixel(c.Frame, y)), clRed) << c.Frame;
    EXPECT_EQ(PixelToColor(picture.Pixel(29 - c.Frame, y)), clBlue) << c.Frame;
    // The parent's windowless controls behind it show too.
    EXPECT_EQ(PixelToColor(picture.Pixel(57 - 40, 14 - 10)), clLime) << c.Frame;
    // Windowless controls that show their parent: the bands, each painting only what lies
    // behind it (not itself again, nor the one above it).
    const TSurface all = nx_widgets::RenderToSurface(*parent);
    EXPECT_EQ(PixelToColor(all.Pixel(49, 45)), clRed) << c.Frame;
    EXPECT_EQ(PixelToColor(all.Pixel(50, 45)), clBlue) << c.Frame;
  }
}
