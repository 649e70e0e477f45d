// The screen shows what the layer paints: a form with the sample sheet of nxrender and a
// nested panel layout, read back from the X server, equals RenderToSurface of the same
// form pixel for pixel, at first and after a part of it was invalidated and painted again.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include "tools/SampleSheet.h"

namespace screen_test {
namespace {

using nx_graphics::Bounds;

class TSheet : public TWinControl {
 public:
  using TWinControl::TWinControl;
  bool Marked = false;
  void Paint(TCanvas& ACanvas) override {
    nx_graphics::DrawSampleSheet(ACanvas);
    if (!Marked) return;
    ACanvas.Pen = nx_graphics::TPen{nx_graphics::clRed, 3};
    ACanvas.Brush.Color = nx_graphics::clYellow;
    ACanvas.Ellipse(nx_graphics::Rect(300, 200, 420, 280));
  }
};

TWinControl* Panel(TForm& AForm, TWinControl* AParent, TAlign AAlign, TRect ABounds, TColor AColor) {
  auto* p = new TWinControl(&AForm);
  p->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  p->SetParent(AParent);
  p->SetAlign(AAlign);
  p->SetColor(AColor);
  return p;
}

using ScreenPictureTest = ScreenTest;

TEST_F(ScreenPictureTest, TheScreenEqualsTheHeadlessPictureBeforeAndAfterARepaint) {
  NX_SKIP_WITHOUT_SCREEN();
  TForm form(nullptr);
  form.SetText(u"Vzorový hárok");
  form.SetBounds(40, 40, 904, 496);
  auto* sheet = new TSheet(&form);
  sheet->SetBounds(8, 8, nx_graphics::kSampleSheetWidth, nx_graphics::kSampleSheetHeight);
  sheet->SetParent(&form);
  // A nested layout beside it, as in the alignment tests.
  TWinControl* side = Panel(form, &form, TAlign::alNone, Bounds(656, 8, 240, 480), nx_graphics::clWhite);
  side->SetPadding(TSpacing{4, 4, 4, 4});
  Panel(form, side, TAlign::alTop, Bounds(0, 0, 10, 40), nx_graphics::clNavy);
  TWinControl* bottom = Panel(form, side, TAlign::alNone, Bounds(0, 0, 10, 30), nx_graphics::clGreen);
  bottom->SetMargins(TSpacing{2, 2, 2, 2});
  bottom->SetAlignWithMargins(true);
  bottom->SetAlign(TAlign::alBottom);
  Panel(form, side, TAlign::alLeft, Bounds(0, 0, 50, 10), nx_graphics::clMaroon);
  TWinControl* client = Panel(form, side, TAlign::alClient, Bounds(0, 0, 10, 10), nx_graphics::clSilver);
  client->SetPadding(TSpacing{5, 5, 5, 5});
  TWinControl* inner = Panel(form, client, TAlign::alClient, Bounds(0, 0, 10, 10), nx_graphics::clAqua);
  Panel(form, client, TAlign::alTop, Bounds(0, 0, 10, 20), nx_graphics::clPurple);
  form.ShowForm();

  const uint32_t window = XWindow(form);
  ASSERT_NE(window, 0u) << "the form has no X window";
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(window); })) << "the form was not mapped";
  TSurface screen;
  TSurface expected;
  auto shown = [&] {
    expected = Opaque(RenderToSurface(form));
    screen = fX->Grab(window);
    return screen == expected;
  };
  PumpUntil(shown);
  EXPECT_TRUE(SamePicture(screen, expected, "sample-form"));

  // A part painted again: the mark on the sheet and the colour of an inner panel.
  sheet->Marked = true;
  sheet->InvalidateRect(nx_graphics::Rect(280, 180, 440, 300));
  inner->SetColor(nx_graphics::clYellow);
  fApp->ProcessMessages();
  PumpUntil(shown);
  EXPECT_TRUE(SamePicture(screen, expected, "sample-form-repainted"));
  EXPECT_EQ(nx_graphics::PixelToColor(screen.Pixel(8 + 360, 8 + 240)), nx_graphics::clYellow);
  if (const char* keep = std::getenv("NX_SCREEN_SHOTS")) nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/sample-form.png"), screen);
}

}  // namespace
}  // namespace screen_test
