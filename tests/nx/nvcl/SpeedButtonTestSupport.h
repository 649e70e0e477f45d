// Pieces of the picture-button tests: glyph strips, the colour a control shows at a point,
// a sheet of pictures in rows, and the three looks the buttons are drawn in: the plain
// system style (nothing to do), a style built in code (TKitStyle) and the classic look of
// style services that are off (TClassicLook).
#pragma once

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/styles/uVclStyles.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/styles/StyleBuilder.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace nvcl_test {

using nx_graphics::TColor;
using nx_graphics::TSurface;

// A strip of as many square-ish pictures as colours, each AWidth / n wide: a 1-pixel frame
// of fuchsia (the bottom-left pixel, so see-through) around a face of its colour.
inline TSurface StripOf(int AWidth, int AHeight, std::initializer_list<TColor> AColours) {
  const int n = int(AColours.size());
  TSurface strip(AWidth, AHeight, nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  const int slice = AWidth / n;
  int k = 0;
  for (TColor c : AColours) {
    for (int y = 1; y < AHeight - 1; ++y)
      for (int x = 1; x < slice - 1; ++x) strip.SetPixel(k * slice + x, y, nx_graphics::ColorToPixel(c));
    ++k;
  }
  return strip;
}

constexpr TColor kFourColours[4] = {nx_graphics::RGB(40, 110, 200), nx_graphics::RGB(150, 150, 150),
                                    nx_graphics::RGB(200, 60, 40), nx_graphics::RGB(40, 160, 80)};

// The four colours as a strip of four 16 x 16 pictures.
inline TSurface FourColourStrip() {
  return StripOf(64, 16, {kFourColours[0], kFourColours[1], kFourColours[2], kFourColours[3]});
}

inline TSurface Filled(int AWidth, int AHeight, TColor AColour) {
  return TSurface(AWidth, AHeight, nx_graphics::ColorToPixel(AColour));
}

// The colour a control shows at (AX, AY) of its client area.
inline TColor ColourAt(nx_widgets::TControl& AControl, int AX, int AY) {
  return nx_graphics::PixelToColor(nx_widgets::RenderToSurface(AControl).Pixel(AX, AY));
}

// A 64 x 16 glyph of four pictures: a disc with a light centre in the up, disabled, down and
// latched colours, on fuchsia.
inline TSurface GlyphPictures() {
  TSurface strip(64, 16, nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  nx_graphics::TRasterCanvas c(strip);
  for (int k = 0; k < 4; ++k) {
    c.Pen.Color = nx_graphics::RGB(20, 40, 70);
    c.Brush.Color = kFourColours[k];
    c.Ellipse(nx_graphics::Bounds(k * 16 + 1, 1, 14, 14));
    c.Brush.Color = nx_graphics::clWhite;
    c.Pen.Color = nx_graphics::clWhite;
    c.Ellipse(nx_graphics::Bounds(k * 16 + 5, 5, 6, 6));
  }
  return strip;
}

// Rows of pictures side by side, 8 pixels apart, on white.
inline TSurface Grid(const std::vector<std::vector<TSurface>>& ARows) {
  int w = 0, h = 0;
  for (const auto& row : ARows) {
    int rw = 0, rh = 0;
    for (const auto& p : row) rw += p.Width() + 8, rh = std::max(rh, p.Height());
    w = std::max(w, rw);
    h += rh + 8;
  }
  TSurface sheet(w, h, nx_graphics::ColorToPixel(nx_graphics::clWhite));
  nx_graphics::TRasterCanvas c(sheet);
  int y = 0;
  for (const auto& row : ARows) {
    int x = 0, rh = 0;
    for (const auto& p : row) {
      c.Draw(x, y, p);
      x += p.Width() + 8;
      rh = std::max(rh, p.Height());
    }
    y += rh + 8;
  }
  return sheet;
}

// A style built in code ("Kit") is the active style for the scope.
struct TKitStyle {
  styles_test::TOwned<nx_styles::TNVclCustomStyle> Style;
  TKitStyle() {
    styles_test::BuildKit(Style->Source());
    nx_widgets::TStyleManager::RegisterStyle(Style.Ptr);
    nx_widgets::TStyleManager::SetStyle(Style.Ptr);
  }
  ~TKitStyle() {
    nx_widgets::TStyleManager::SetStyle(nullptr);
    nx_widgets::TStyleManager::UnRegisterStyle(Style.Ptr);
  }
};

// Style services that are off: controls paint their classic look.
class TClassicServices : public nx_widgets::TCustomStyleServices {
 public:
  bool Available() const override { return true; }
  bool Enabled() const override { return false; }
  String Name() const override { return u"Classic"; }
};

struct TClassicLook {
  TClassicServices Services;
  TClassicLook() {
    nx_widgets::TStyleManager::RegisterStyle(&Services);
    nx_widgets::TStyleManager::SetStyle(&Services);
  }
  ~TClassicLook() {
    nx_widgets::TStyleManager::SetStyle(nullptr);
    nx_widgets::TStyleManager::UnRegisterStyle(&Services);
  }
};

// The named image-list registry in a context of its own, the global application context for
// the scope.
struct TImageListRegistry {
  TIntfPtr<INxApplicationContext> Context = NxCreate<TNxApplicationContext>();
  TIntfPtr<INxApplicationContext> Before;
  TImageListRegistry() {
    IntfCast<INxApplicationContextInternals>(Context)->RegisterExtension(
        INxImageListACe::IID, TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    Before = GlobalAppContext();
    SetGlobalAppContext(Context);
  }
  ~TImageListRegistry() {
    SetGlobalAppContext(Before);
    IntfCast<INxDisposable>(Context)->Dispose();
  }
};

}  // namespace nvcl_test
