// The profiler areas' default row colours are the drawing layer's system colours window
// text and window, so the data view paints them from the system-colour table.
#include "nx/profilere/iProfilerIntf.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace profiler_area_colors_test {

TEST(ProfilerAreaColors, TheDefaultsAreTheSystemColoursOfTheDrawingLayer) {
  TIntfPtr<TNxProfilerArea> area(NxCreate<TNxProfilerArea>(u"XX", u"Test"));
  EXPECT_EQ(static_cast<nx_graphics::TColor>(area->GetFontColor()), nx_graphics::clWindowText);
  EXPECT_EQ(static_cast<nx_graphics::TColor>(area->GetBackgroundColor()), nx_graphics::clWindow);
}

}  // namespace profiler_area_colors_test
