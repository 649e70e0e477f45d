// Fuzz target for drawing with a style read from a file: the input is read as the style-file
// fuzz target reads it (a file when it begins with "VCL_STYLE", else a body after one byte
// choosing the 1.0 or 2.0 form), and a style that reads is made the style services' source
// and asked to draw every element part the element drawing knows, with its text, on empty,
// inverted, one-pixel, normal and oversized rectangles at 96 and 144 dpi. Painting raises
// nothing whatever numbers, names and pictures the file carries, and reads no pixel outside
// a picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "nx/styles/uVclStyles.Services.h"
#include "nx/styles/uVclStyles.h"
#include "platform/archives/ZLib.h"
#include "platform/os/DebugOutput.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace nx_styles;
using namespace nx_widgets;
using nx_fuzz::Check;

namespace {

std::unique_ptr<TNVclCustomStyle> Load(const uint8_t* data, size_t size) {
  TMemoryStream m;
  if (size >= 9 && std::memcmp(data, "VCL_STYLE", 9) == 0) {
    m.WriteBuffer(data, NativeInt(size));
  } else {
    if (size == 0) return nullptr;
    m.WriteBuffer((data[0] & 1) ? kStyleSignature10 : kStyleSignature20, kStyleSignatureLength);
    TZCompressionStream z(&m, TZCompressionLevel::zcFastest);
    if (size > 1) z.WriteBuffer(data + 1, NativeInt(size - 1));
    z.Finish();
  }
  m.SetPosition(0);
  return TNVclCustomStyle::LoadFromStream(m);  // nil when the reader refuses the file
}

struct TPart {
  TThemedElement Element;
  int Part;
  int State;
};

// The parts the element drawing lists, with a typical state; the elements answered by element
// services with their first parts.
const TPart kParts[] = {
    {teButton, 1, 1},
    {teButton, 2, 5},
    {teButton, 3, 1},
    {teButton, 4, 1},
    {teButton, 218, 5},
    {teComboBox, 5, 1},
    {teComboBox, 219, 1},
    {teEdit, 11, 1},
    {teEdit, 12, 1},
    {teHeader, 0, 1},
    {teHeader, 13, 2},
    {teHeader, 14, 1},
    {teHeader, 15, 3},
    {tePage, 1, 1},
    {teProgress, 49, 1},
    {teProgress, 50, 1},
    {teProgress, 51, 1},
    {teProgress, 52, 1},
    {teRebar, 0, 1},
    {teRebar, 17, 1},
    {teRebar, 18, 1},
    {teRebar, 19, 1},
    {teRebar, 21, 2},
    {teScrollBar, 29, 201},
    {teScrollBar, 29, 210},
    {teScrollBar, 30, 2},
    {teScrollBar, 31, 3},
    {teScrollBar, 32, 1},
    {teScrollBar, 35, 1},
    {teScrollBar, 38, 1},
    {teSpin, 25, 1},
    {teSpin, 28, 2},
    {teStatus, 0, 1},
    {teStatus, 22, 1},
    {teStatus, 23, 1},
    {teStatus, 24, 1},
    {teTab, 39, 1},
    {teTab, 40, 2},
    {teTab, 41, 3},
    {teTab, 42, 4},
    {teTab, 45, 1},
    {teTab, 47, 1},
    {teTrackBar, 53, 1},
    {teTrackBar, 54, 1},
    {teTrackBar, 55, 2},
    {teTrackBar, 60, 1},
    {teWindow, 0, 1},
    {teWindow, 77, 1},
    {teWindow, 78, 2},
    {teWindow, 83, 1},
    {teWindow, 84, 1},
    {teWindow, 85, 1},
    {teWindow, 88, 2},
    {teWindow, 89, 1},
    {teWindow, 92, 1},
    {teWindow, 94, 2},
    {teWindow, 95, 1},
    {teWindow, 99, 1},
    {teMenu, 1, 1},
    {teMenu, 14, 2},
    {teMenu, 15, 1},
    {teToolBar, 1, 2},
    {teToolBar, 5, 1},
    {teGrid, 1, 1},
    {teCategoryButtons, 1, 1},
    {teCheckListBox, 1, 1},
    {teControlBar, 1, 1},
    {teDataNavButtons, 1, 1},
    {teHint, 1, 1},
    {tePanel, 1, 1},
    {teTabSet, 1, 1},
    {teTextLabel, 1, 1},
    {teToggleSwitch, 1, 1},
    {teListView, 1, 1},
    {teTreeview, 1, 1},
};

const TRect kRects[] = {TRect{4, 4, 60, 30}, TRect{20, 10, 20, 10}, TRect{50, 30, 10, 5}, TRect{3, 3, 4, 4},
                        TRect{-40, -40, 300, 200}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterStyleObjectKinds();
  SetDebugOutputHook([](const String&) {});  // skipped classes are reported there
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterStyleObjectKinds();
  std::unique_ptr<TNVclCustomStyle> style;
  try {
    style = Load(data, size);
  } catch (const Exception&) {
    return 0;  // the reader's refusal
  }
  if (!style) return 0;
  nx_graphics::TSurface surface(64, 40, nx_graphics::kOpaque);
  nx_graphics::TRasterCanvas canvas(surface);
  for (int dpi : {96, 144})
    for (const TRect& r : kRects)
      for (const TPart& p : kParts) {
        const TThemedElementDetails details{p.Element, p.Part, p.State};
        bool painted = true;
        try {
          style->DrawElement(canvas, details, r, nullptr, dpi);
          TRect text = r;
          style->DrawText(canvas, details, u"Aj", text, 0, TStyleTextOptions{}, dpi);
        } catch (const Exception&) {
          painted = false;
        }
        Check(painted, "painting with a loaded style raises nothing");
      }
  return 0;
}
